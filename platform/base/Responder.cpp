/*
 * Keeps one process-wide stack of modal responders and offers requests to it from the innermost
 * outward. A ScopedResponder pushes its responder when built and takes it out when destroyed. The
 * AskResponders functions hand AskEach a pointer to the matching IModalResponder method, and
 * AskEach walks a copy of the stack, so the stack's lock is not held while a responder answers.
 * StrictResponder puts itself on the same stack through m_scope, records what reaches it under its
 * own lock and answers as if the request had been cancelled or left at its default.
 */
#include "platform/base/Responder.h"

#include <algorithm>

#include "platform/base/Thread.h"

namespace {

// The pointers are borrowed, so a responder must outlive the ScopedResponder that installed it.
struct ResponderStack {
    std::mutex lock;
    std::vector<dyvex::IModalResponder*> responders; // innermost last
};

ResponderStack& Stack()
{
    // Allocated on first use and not deleted, so a responder scope that ends during static
    // destruction still finds the stack.
    static ResponderStack* stack = new ResponderStack;
    return *stack;
}

// A copy, so a responder may install or remove responders while it answers.
std::vector<dyvex::IModalResponder*> Snapshot()
{
    ResponderStack& s = Stack();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.responders;
}

// Innermost responder first; the first answer that is not kNotHandled wins.
template <typename Method, typename... Args>
int AskEach(Method method, Args&... args)
{
    // With A installed before B, B is asked first and A follows if B returns kNotHandled. A
    // responder installed during the walk is not in this copy and first sees the next request; one
    // removed meanwhile is still asked, so it must stay alive until the walk ends.
    auto responders = Snapshot();
    for (auto it = responders.rbegin(); it != responders.rend(); ++it) {
        int answer = ((*it)->*method)(args...);
        if (answer != dyvex::IModalResponder::kNotHandled)
            return answer;
    }
    return dyvex::IModalResponder::kNotHandled;
}

} // namespace

namespace dyvex {

ScopedResponder::ScopedResponder(IModalResponder& responder) : m_responder(responder)
{
    ResponderStack& s = Stack();
    std::lock_guard<std::mutex> guard(s.lock);
    s.responders.push_back(&m_responder);
}

ScopedResponder::~ScopedResponder()
{
    ResponderStack& s = Stack();
    std::lock_guard<std::mutex> guard(s.lock);
    // Scopes may end out of order, so the entry is searched for instead of popped. Searching from
    // the back removes the innermost entry of a responder installed twice.
    auto it = std::find(s.responders.rbegin(), s.responders.rend(), &m_responder);
    // A reverse iterator's base() is one past its element: in {A, B, C} with it at B, it.base() is
    // C and std::next(it).base() is B, the one to erase.
    if (it != s.responders.rend())
        s.responders.erase(std::next(it).base());
}

int AskRespondersMessageBox(const CString& text, const CString& caption, UINT type)
{
    return AskEach(&IModalResponder::OnMessageBox, text, caption, type);
}

int AskRespondersPrompt(PromptRequest& request)
{
    // The request travels by reference, so what a responder writes into it reaches the caller, and
    // also the next responder outward if this one returns kNotHandled.
    return AskEach(&IModalResponder::OnPrompt, request);
}

int AskRespondersPopupMenu(const PopupMenuRequest& request)
{
    return AskEach(&IModalResponder::OnPopupMenu, request);
}

int AskRespondersDialog(DialogRequest& request)
{
    return AskEach(&IModalResponder::OnDialog, request);
}

int AskRespondersFileDialog(FileDialogRequest& request)
{
    return AskEach(&IModalResponder::OnFileDialog, request);
}

int AskRespondersFolderPicker(FolderPickerRequest& request)
{
    return AskEach(&IModalResponder::OnFolderPicker, request);
}

int AskRespondersColorDialog(ColorDialogRequest& request)
{
    return AskEach(&IModalResponder::OnColorDialog, request);
}

int AskRespondersFontDialog(FontDialogRequest& request)
{
    return AskEach(&IModalResponder::OnFontDialog, request);
}

int StrictResponder::OnFileDialog(FileDialogRequest& request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.push_back(Request{false, CString(L"(file dialog)"), request.title, request.flags, GetCurrentThreadId()});
    return IDCANCEL;
}

int StrictResponder::OnFolderPicker(FolderPickerRequest& request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.push_back(Request{false, CString(L"(folder picker)"), request.title, request.flags, GetCurrentThreadId()});
    return IDCANCEL;
}

int StrictResponder::OnColorDialog(ColorDialogRequest& request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A colour request carries no title, so the text stays empty.
    m_requests.push_back(Request{false, CString(L"(colour dialog)"), CString(), request.flags, GetCurrentThreadId()});
    return IDCANCEL;
}

int StrictResponder::OnFontDialog(FontDialogRequest& request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.push_back(Request{false, CString(L"(font dialog)"), request.faceName, request.flags, GetCurrentThreadId()});
    return IDCANCEL;
}

int StrictResponder::OnDialog(DialogRequest& request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // DialogRequest has no flags, hence the type of 0.
    m_requests.push_back(Request{false, CString(L"(dialog)"), request.caption, 0, GetCurrentThreadId()});
    return IDCANCEL;
}

int StrictResponder::OnPopupMenu(const PopupMenuRequest& request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.push_back(Request{false, CString(L"(popup menu)"), CString(), request.flags, GetCurrentThreadId()});
    // Returning 0 here would equal kNotHandled and pass the menu on outward.
    return kMenuDismissed;
}

// m_scope is the last member, so it is built after m_lock and m_requests and destroyed before
// them: the object is on the stack only while both exist.
StrictResponder::StrictResponder() : m_scope(*this) {}

StrictResponder::~StrictResponder() = default;

int StrictResponder::OnMessageBox(const CString& text, const CString& caption, UINT type)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Request takes the caption before the text, the reverse of this method's parameters.
    m_requests.push_back(Request{false, caption, text, type, GetCurrentThreadId()});
    return DefaultMessageBoxAnswer(type);
}

int StrictResponder::OnPrompt(PromptRequest& request)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(Request{true, request.caption, request.message, request.type, GetCurrentThreadId()});
    }
    // Cleared so that the cancelled prompt does not also count as a lasting choice.
    request.dontAskAgain = FALSE;
    return IDCANCEL;
}

std::vector<StrictResponder::Request> StrictResponder::Requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void StrictResponder::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.clear();
}

CString StrictResponder::Describe() const
{
    CString out;
    // Requests() takes m_lock itself and returns a copy. Holding the lock here as well would
    // deadlock, because std::mutex is not recursive.
    for (const auto& request : Requests()) {
        out += request.caption;
        out += L": ";
        out += request.text;
        out += L"\n";
    }
    return out;
}

} // namespace dyvex

/*
 * Carries message boxes and prompts from any thread to whoever can answer them, and supplies
 * metrics, colours, the font and the application name with fallbacks. A box or prompt goes through
 * AskOnUiThread, which picks the thread, then BoxHere or PromptHere, which tries the responders,
 * then the provider, then logs and gives a fixed answer. The provider pointer is shared atomic
 * state loaded afresh for each request, so calls made before SetUiProvider get the fallbacks. The
 * application name is separate state under its own mutex.
 */
#include "platform/base/UiHooks.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/base/CodePage.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Responder.h"

namespace {

// Not owned: SetUiProvider only swaps the pointer, so an installed provider must outlive the calls
// made through it. Callers load it once into a local, so the null test and the call see the same
// pointer.
std::atomic<dyvex::IUiProvider*> g_provider{nullptr};

struct AppName {
    std::mutex lock;
    // Tells an empty name that was set from no name at all: SetAppName(L"") gives an empty
    // caption, SetAppName(nullptr) brings the fallback back.
    bool set = false;
    CString name;
};

// Created on first use and never deleted, so the mutex and the name stay usable while other static
// objects are being destroyed.
AppName& TheAppName()
{
    static AppName* name = new AppName;
    return *name;
}

void LogUnanswered(const CString& caption, const CString& text)
{
    const std::string line = "Dyvex: " + dyvex::WideToUtf8(std::wstring(caption.GetString())) + ": " +
                             dyvex::WideToUtf8(std::wstring(text.GetString())) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Runs a modal request on the UI thread and hands its answer back. onUi is told whether
// it runs there; when the UI thread is gone the request is answered here without the
// provider, which belongs to the UI thread.
template <class Ask>
int AskOnUiThread(Ask ask)
{
    if (dyvex::IsUiThread())
        return ask(true);
    // Shared, so a handler that answers early (ReplyMessage) cannot write to a frame
    // that is gone.
    auto answer = std::make_shared<int>(0);
    if (dyvex::RunOnUiThread([answer, ask] { *answer = ask(true); }, true))
        return *answer;
    return ask(false);
}

int BoxHere(HWND owner, const CString& text, const CString& caption, UINT type, bool onUi)
{
    // Responders come first on either thread; any answer but kNotHandled ends the request, so
    // nothing reaches the provider or the log.
    int answer = dyvex::AskRespondersMessageBox(text, caption, type);
    if (answer != dyvex::IModalResponder::kNotHandled)
        return answer;
    if (onUi)
        if (dyvex::IUiProvider* provider = g_provider.load())
            return provider->MessageBox(owner, text, caption, type);
    LogUnanswered(caption, text);
    return dyvex::DefaultMessageBoxAnswer(type);
}

int PromptHere(PromptRequest& request, bool onUi)
{
    int answer = dyvex::AskRespondersPrompt(request);
    if (answer != dyvex::IModalResponder::kNotHandled)
        return answer;
    if (onUi)
        if (dyvex::IUiProvider* provider = g_provider.load())
            return provider->Prompt(request);
    LogUnanswered(request.caption, request.message);
    // The caller may have passed TRUE as the initial state; left alone, it would come back looking
    // like a choice someone made.
    request.dontAskAgain = FALSE;
    return IDCANCEL;
}

} // namespace

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    // Copies are taken before the thread switch, so the request does not depend on the caller's
    // buffers. Null text becomes an empty string.
    const CString text(lpText ? lpText : L"");
    const CString caption(lpCaption ? lpCaption : L"Error");
    return AskOnUiThread([=](bool onUi) { return BoxHere(hWnd, text, caption, uType, onUi); });
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT)
{
    const CString caption = dyvex::GetAppName();
    return MessageBoxW(nullptr, lpszText, caption.GetString(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text.GetString(), nType, 0);
}

int AfxPrompt(PromptRequest& request)
{
    if (dyvex::IsUiThread())
        return PromptHere(request, true);
    // The request is copied over and back, so the worker's object is only touched by
    // the worker.
    auto shared = std::make_shared<PromptRequest>(request);
    int answer = AskOnUiThread([shared](bool onUi) { return PromptHere(*shared, onUi); });
    // Only the check box state travels back; other changes made to the copy are dropped.
    request.dontAskAgain = shared->dontAskAgain;
    return answer;
}

// Begin and End are each sent only if this is the UI thread and a provider is installed at that
// moment, so they pair up only when the object lives and dies there under one provider.
CWaitCursor::CWaitCursor()
{
    if (dyvex::IsUiThread())
        if (dyvex::IUiProvider* provider = g_provider.load())
            provider->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    if (dyvex::IsUiThread())
        if (dyvex::IUiProvider* provider = g_provider.load())
            provider->EndWaitCursor();
}

void CWaitCursor::Restore()
{
    if (dyvex::IsUiThread())
        if (dyvex::IUiProvider* provider = g_provider.load())
            provider->RestoreWaitCursor();
}

int GetSystemMetrics(int nIndex)
{
    // No thread check here, unlike the boxes: a worker calls the provider directly. The table
    // below serves both a missing provider and one that returns false for this index.
    if (dyvex::IUiProvider* provider = g_provider.load()) {
        int value = 0;
        if (provider->SystemMetric(nIndex, value))
            return value;
    }
    // Aliases such as SM_CXFIXEDFRAME share a number with a listed name, so they are answered too,
    // and a case of their own would not compile. The virtual screen's origin falls to default, 0,
    // which fits one 1920 by 1080 screen at 0,0.
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
        return 1920;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return 1080;
    case SM_CYFULLSCREEN:
        return 1017;
    case SM_CXMAXIMIZED:
        return 1936;
    case SM_CYMAXIMIZED:
        return 1056;
    case SM_CXVSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CYSMCAPTION:
        return 17;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDRAG:
    case SM_CYDRAG:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 20;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 19;
    case SM_CXSIZE:
        return 36;
    case SM_CYSIZE:
        return 22;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 136;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 39;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 15;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}

COLORREF GetSysColor(int nIndex)
{
    if (dyvex::IUiProvider* provider = g_provider.load()) {
        COLORREF value = 0;
        if (provider->SysColor(nIndex, value))
            return value;
    }
    // One case covers names with equal numbers: COLOR_3DFACE is 15 like COLOR_BTNFACE and gives
    // 240, 240, 240. An unknown index gives black, which a caller cannot tell from a real black
    // such as COLOR_WINDOWTEXT.
    switch (nIndex) {
    case COLOR_SCROLLBAR:
        return RGB(200, 200, 200);
    case COLOR_ACTIVECAPTION:
        return RGB(153, 180, 209);
    case COLOR_INACTIVECAPTION:
        return RGB(191, 205, 219);
    case COLOR_MENU:
    case COLOR_BTNFACE:
    case COLOR_MENUBAR:
        return RGB(240, 240, 240);
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return RGB(100, 100, 100);
    case COLOR_ACTIVEBORDER:
        return RGB(180, 180, 180);
    case COLOR_INACTIVEBORDER:
        return RGB(244, 247, 252);
    case COLOR_APPWORKSPACE:
        return RGB(171, 171, 171);
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT:
        return RGB(0, 120, 215);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    case COLOR_INFOBK:
        return RGB(255, 255, 225);
    case COLOR_HOTLIGHT:
        return RGB(0, 102, 204);
    case COLOR_GRADIENTACTIVECAPTION:
        return RGB(185, 209, 234);
    case COLOR_GRADIENTINACTIVECAPTION:
        return RGB(215, 228, 242);
    case COLOR_BACKGROUND:
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT:
    case COLOR_CAPTIONTEXT:
    case COLOR_BTNTEXT:
    case COLOR_INACTIVECAPTIONTEXT:
    case COLOR_INFOTEXT:
    default:
        return RGB(0, 0, 0);
    }
}

namespace dyvex {

void SetUiProvider(IUiProvider* provider)
{
    g_provider.store(provider);
}

IUiProvider* GetUiProvider()
{
    return g_provider.load();
}

HFONT GetDefaultGuiFont()
{
    IUiProvider* provider = g_provider.load();
    return provider ? provider->DefaultGuiFont() : nullptr;
}

void SetAppName(LPCWSTR name)
{
    AppName& app = TheAppName();
    std::lock_guard<std::mutex> guard(app.lock);
    app.set = name != nullptr;
    app.name = name ? name : L"";
}

CString GetAppName()
{
    {
        AppName& app = TheAppName();
        std::lock_guard<std::mutex> guard(app.lock);
        // The copy to return is made while the guard still holds the lock, so a SetAppName on
        // another thread cannot change the name halfway.
        if (app.set)
            return app.name;
    }
    // Reached with the lock released, so loading the string does not hold up threads that set or
    // read the name.
    CString title;
    if (title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty())
        return title;
    return CString(L"Dyvex");
}

int DefaultMessageBoxAnswer(UINT type)
{
    // Icon, default-button and modality bits are masked off: MB_YESNO | MB_ICONQUESTION is 0x24,
    // which leaves 4 and answers IDNO, whatever the default button is.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    case MB_CANCELTRYCONTINUE:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        // No Cancel and no No: Abort is the answer that stops, as Cancel would.
        return IDABORT;
    default:
        return IDOK;
    }
}

} // namespace dyvex

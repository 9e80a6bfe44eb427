// Modal responders: what answers a modal request instead of a person, in tests and in
// unattended runs.
//
// Responders form a stack. Every modal request (a message box, a prompt; platform/ui
// adds its dialogs and menus by extending IModalResponder) is offered to the innermost
// responder first; one that returns kNotHandled passes it outward. Requests are offered
// on the UI thread; install and remove responders there too.
#pragma once

#include <mutex>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/UiHooks.h"
#include "platform/base/WinTypes.h"

class CWnd;

namespace dyvex {

// A popup menu about to be shown (TrackPopupMenu).
struct PopupMenuRequest {
    HMENU menu = nullptr;
    UINT flags = 0; // TPM_ flags
    POINT point = {0, 0};
    CWnd* owner = nullptr;
};

// A modal dialog about to run its loop. The dialog is live (created, initialised and
// shown): a responder may drive it through messages (set its controls, click its
// buttons) and return any answer; when the dialog ended meanwhile, its EndDialog result
// is what DoModal returns. Otherwise the answer is pressed as the dialog's button of
// that id (IDOK goes through OnOK and its data checks); a dialog that still does not
// end is ended with IDCANCEL, so an answer never leaves a loop waiting.
struct DialogRequest {
    CWnd* dialog = nullptr;
    HWND hwnd = nullptr;
    UINT templateId = 0;  // 0 for a dialog built from a template given as data
    CString caption;
};

// A file open or save dialog about to be shown. A responder that answers IDOK puts the
// chosen full paths in `paths` (one unless multiSelect) and may set `filterIndex`; the
// default extension is appended to names without one after the answer.
struct FileDialogRequest {
    bool open = true;
    HWND owner = nullptr;
    CString title;
    CString initialFolder;
    CString fileName;       // the initial name (or path)
    CString filter;         // "Text (*.txt)|*.txt|All (*.*)|*.*||"
    int filterIndex = 1;    // 1-based, as offered and as chosen
    CString defaultExt;     // without "*." ("" for none)
    DWORD flags = 0;        // OFN_ flags
    bool multiSelect = false;
    std::vector<CString> paths; // out
};

// A folder picker about to be shown. IDOK with `folder` set chooses that folder.
struct FolderPickerRequest {
    HWND owner = nullptr;
    CString title;
    CString initialFolder;
    UINT flags = 0;          // BIF_ flags
    CString folder;          // out
};

// A colour dialog about to be shown. IDOK with `color` set chooses it; a responder may
// also change the 16 custom colours.
struct ColorDialogRequest {
    HWND owner = nullptr;
    COLORREF color = 0;      // in: the initial colour; out: the chosen one
    COLORREF* customColors = nullptr; // 16 entries, or null
    DWORD flags = 0;         // CC_ flags
};

// A font dialog about to be shown, the font described as a LOGFONT's fields (platform/ui
// owns LOGFONT). IDOK with the fields changed chooses that font.
struct FontDialogRequest {
    HWND owner = nullptr;
    CString faceName;
    LONG height = 0;         // lfHeight (negative: em height in pixels)
    LONG weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int pointSize = 0;       // out: tenths of a point, filled by the dialog
    COLORREF color = 0;      // with CF_EFFECTS
    DWORD flags = 0;         // CF_ flags
};

class IModalResponder {
public:
    // Not an answer any request has: the request goes to the next responder outward.
    static constexpr int kNotHandled = 0;
    // OnPopupMenu's answer for a menu closed without choosing anything.
    static constexpr int kMenuDismissed = -1;

    virtual ~IModalResponder() = default;
    virtual int OnMessageBox(const CString& text, const CString& caption, UINT type) { return kNotHandled; }
    virtual int OnPrompt(PromptRequest& request) { return kNotHandled; }
    // The command id chosen from the menu, kMenuDismissed, or kNotHandled.
    virtual int OnPopupMenu(const PopupMenuRequest& request) { return kNotHandled; }
    // A dialog's answer (IDOK, IDCANCEL, …), or kNotHandled for the real modal loop.
    virtual int OnDialog(DialogRequest& request) { return kNotHandled; }
    // The common dialogs: IDOK (with the request's out fields set), IDCANCEL, or
    // kNotHandled for the real dialog.
    virtual int OnFileDialog(FileDialogRequest& request) { return kNotHandled; }
    virtual int OnFolderPicker(FolderPickerRequest& request) { return kNotHandled; }
    virtual int OnColorDialog(ColorDialogRequest& request) { return kNotHandled; }
    virtual int OnFontDialog(FontDialogRequest& request) { return kNotHandled; }
};

// Installs a responder as the innermost one for its lifetime.
class ScopedResponder {
public:
    explicit ScopedResponder(IModalResponder& responder);
    ~ScopedResponder();
    ScopedResponder(const ScopedResponder&) = delete;
    ScopedResponder& operator=(const ScopedResponder&) = delete;

private:
    IModalResponder& m_responder;
};

// For tests: installs itself (create it first, so it is the outermost), answers each
// request that reaches it as nobody pressed anything, and keeps it, so the test can
// assert that no request it did not expect was made.
class StrictResponder : public IModalResponder {
public:
    struct Request {
        bool prompt = false;
        CString caption;
        CString text;
        UINT type = 0;
        DWORD threadId = 0; // the thread that answered (the UI thread)
    };

    StrictResponder();
    ~StrictResponder() override;

    int OnMessageBox(const CString& text, const CString& caption, UINT type) override;
    int OnPrompt(PromptRequest& request) override;
    // Kept with the caption "(popup menu)" and dismissed.
    int OnPopupMenu(const PopupMenuRequest& request) override;
    // Kept with the caption "(dialog)" and the dialog's caption as text; cancelled.
    int OnDialog(DialogRequest& request) override;
    // Kept with the captions "(file dialog)" (the title as text), "(folder picker)",
    // "(colour dialog)" and "(font dialog)"; cancelled.
    int OnFileDialog(FileDialogRequest& request) override;
    int OnFolderPicker(FolderPickerRequest& request) override;
    int OnColorDialog(ColorDialogRequest& request) override;
    int OnFontDialog(FontDialogRequest& request) override;

    std::vector<Request> Requests() const;
    bool Empty() const { return Requests().empty(); }
    // Forgets the requests so far, once a test has checked the ones it expected.
    void Clear();
    // "caption: text" of each request, one a line, for a failure message.
    CString Describe() const;

private:
    mutable std::mutex m_lock;
    std::vector<Request> m_requests;
    ScopedResponder m_scope;
};

// Offers a request to the responders, innermost first. kNotHandled when none answers.
int AskRespondersMessageBox(const CString& text, const CString& caption, UINT type);
int AskRespondersPrompt(PromptRequest& request);
int AskRespondersPopupMenu(const PopupMenuRequest& request);
int AskRespondersDialog(DialogRequest& request);
int AskRespondersFileDialog(FileDialogRequest& request);
int AskRespondersFolderPicker(FolderPickerRequest& request);
int AskRespondersColorDialog(ColorDialogRequest& request);
int AskRespondersFontDialog(FontDialogRequest& request);

} // namespace dyvex

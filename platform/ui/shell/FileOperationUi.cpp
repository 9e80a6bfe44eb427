/*
 * Answers the questions of file operations with dialogs of its own for overwriting and progress,
 * and passes the rest to a fallback. The overwrite question runs a modal dialog whose button id
 * becomes the answer. Progress keeps one modeless window, made on demand, updated at each call and
 * destroyed when the work is done or by a message it posts to itself. Progress reports also go on
 * to the fallback, whose result decides what the caller gets. Installation captures the previous
 * handler as that fallback.
 */
#include "platform/ui/shell/FileOperationUi.h"

#include "platform/base/MessageQueue.h"
#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/DialogManager.h"

namespace dyvex::ui {
namespace {

DialogItem Item(LPCWSTR cls, int id, const CString& text, DWORD style, int x, int y, int cx, int cy)
{
    return dyvex::MakeDialogItem(cls, id, text.GetString(), style, x, y, cx, cy);
}

// Modal question built from a template in memory; the id that ends it is the result of DoModal,
// which ConfirmOverwrite maps to an answer.
class OverwriteDialog : public CDialog {
public:
    OverwriteDialog(CWnd* parent, const CString& target)
    {
        m_pParentWnd = parent;
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        t.cx = 260;
        t.cy = 78;
        t.caption = L"Confirm File Replace";
        t.fontName = L"MS Shell Dlg";
        t.fontSize = 8;
        // Positions are in dialog units with a margin of 7: the text is 246 wide in 260, and
        // Cancel ends at 197 + 56 = 253. The first three buttons stand 6 apart (7 + 56 + 6 = 69),
        // and Cancel is set off from them by 10.
        t.items = {
            Item(DialogClass::kStatic, IDC_FILEOP_TEXT,
                 L"\"" + target + L"\" already exists.\n\nDo you want to replace it?", SS_LEFT, 7, 7, 246, 40),
            Item(DialogClass::kButton, IDYES, L"&Yes", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 7, 57, 56, 14),
            Item(DialogClass::kButton, IDC_FILEOP_YESTOALL, L"Yes to &All", BS_PUSHBUTTON | WS_TABSTOP, 69, 57, 56, 14),
            Item(DialogClass::kButton, IDNO, L"&No", BS_PUSHBUTTON | WS_TABSTOP, 131, 57, 56, 14),
            Item(DialogClass::kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 197, 57, 56, 14),
        };
        SetTemplate(t);
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const UINT id = LOWORD(wParam);
        // Yes to All has an id of this program's own, so the dialog has to be ended with it here.
        // Cancel is left to the base class.
        if (HIWORD(wParam) == BN_CLICKED && (id == IDYES || id == IDNO || id == IDC_FILEOP_YESTOALL)) {
            EndDialog(static_cast<int>(id));
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

// Closes the progress window once the operation is over: posted when the window is
// made, it runs when the UI thread takes its next posted message, after the
// operation has returned (nothing pumps meanwhile).
constexpr UINT kCloseProgress = WM_APP + 0x3F0;

// Modeless window with a line of text and a bar. It has no buttons and ignores WM_CLOSE, so the
// user cannot stop the operation from it.
class ProgressDialog : public CDialog {
public:
    ProgressDialog()
    {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        t.cx = 260;
        t.cy = 50;
        t.caption = L"File Operation";
        t.fontName = L"MS Shell Dlg";
        t.fontSize = 8;
        t.items = {
            Item(DialogClass::kStatic, IDC_FILEOP_TEXT, L"", SS_LEFT | SS_NOPREFIX, 7, 7, 246, 10),
            Item(DialogClass::kProgress, IDC_FILEOP_PROGRESS, L"", 0, 7, 24, 246, 12),
        };
        // Kept as a member because the window is created later, in Open, and not by the
        // constructor.
        m_template = t;
    }
    BOOL Open(CWnd* owner) { return CreateIndirect(m_template, owner); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kCloseProgress) {
            DestroyWindow();
            return 0;
        }
        // Closing it by hand would only hide it; it goes with the operation.
        if (message == WM_CLOSE)
            return 0;
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    DialogTemplate m_template;
};

} // namespace

// The fallback is not owned: the destructor leaves it alone, so it must outlive this object.
CFileOperationUi::CFileOperationUi(IFileOperationUi* fallback) : m_fallback(fallback) {}

CFileOperationUi::~CFileOperationUi()
{
    delete m_progress;
}

// The dialog object outlives its window, which may have been destroyed by the posted message or at
// the last item. A non-null m_progress therefore does not prove that there is a window, and
// callers have to ask here.
HWND CFileOperationUi::ProgressWindow() const
{
    return m_progress && ::IsWindow(m_progress->m_hWnd) ? m_progress->m_hWnd : nullptr;
}

IFileOperationUi& CFileOperationUi::Fallback()
{
    // With itself as fallback, each forwarded question would call itself without end, so that case
    // is resolved like a null one.
    if (m_fallback == nullptr || m_fallback == this) {
        // The message-box default of platform/base is what answers while none is set.
        IFileOperationUi* installed = &GetFileOperationUi();
        // Clearing the installed handler for a moment makes GetFileOperationUi return the default.
        // The line that restores it passes null if the default was what answered before, so the
        // default is not installed as if it were a custom handler. The result is kept, so this
        // happens once.
        SetFileOperationUi(nullptr);
        m_fallback = &GetFileOperationUi();
        SetFileOperationUi(installed == m_fallback ? nullptr : installed);
    }
    return *m_fallback;
}

IFileOperationUi::Answer CFileOperationUi::ConfirmOverwrite(HWND owner, const CString& target)
{
    // Without an owner the dialog has no parent window.
    OverwriteDialog dialog(owner ? CWnd::FromHandle(owner) : nullptr, target);
    switch (dialog.DoModal()) {
    case IDYES:
        return Yes;
    case IDC_FILEOP_YESTOALL:
        return YesToAll;
    case IDNO:
        return No;
    default:
        return Cancel; // Cancel, Escape, closing, or a dialog that could not be shown
    }
}

bool CFileOperationUi::ConfirmCreateFolder(HWND owner, const CString& folder)
{
    return Fallback().ConfirmCreateFolder(owner, folder);
}

bool CFileOperationUi::ConfirmDelete(HWND owner, const std::vector<CString>& paths, bool toTrash)
{
    return Fallback().ConfirmDelete(owner, paths, toTrash);
}

bool CFileOperationUi::ConfirmPermanentDelete(HWND owner, const CString& path)
{
    return Fallback().ConfirmPermanentDelete(owner, path);
}

bool CFileOperationUi::Progress(HWND owner, std::size_t done, std::size_t total, const CString& current)
{
    // A single item gets no window, and calls from other threads skip it because windows belong to
    // the UI thread. The fallback is told in either case.
    if (total > 1 && dyvex::IsUiThread()) {
        if (ProgressWindow() == nullptr) {
            // Frees the object left from an earlier window, or from one that could not be created,
            // before the pointer is replaced.
            delete m_progress;
            auto* dialog = new ProgressDialog();
            m_progress = dialog;
            if (dialog->Open(owner ? CWnd::FromHandle(owner) : nullptr)) {
                dialog->ShowWindow(SW_SHOW);
                dialog->PostMessage(kCloseProgress);
            }
        }
        if (HWND h = ProgressWindow()) {
            // The range is sent at each call, so a window still open follows a changed total. With
            // a total of 5 and 2 done, the bar stands at two fifths.
            SendDlgItemMessageW(h, IDC_FILEOP_PROGRESS, PBM_SETRANGE32, 0, static_cast<LPARAM>(total));
            SendDlgItemMessageW(h, IDC_FILEOP_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(done), 0);
            SetDlgItemTextW(h, IDC_FILEOP_TEXT, current);
            // Painted at once, children included: no messages are pumped during the operation, so
            // an ordinary invalidation would not show until it was over.
            m_progress->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            // Only the window goes here. The object stays until the next window is made or the
            // destructor runs.
            if (done >= total)
                m_progress->DestroyWindow();
        }
    }
    return Fallback().Progress(owner, done, total, current);
}

void CFileOperationUi::ShowError(HWND owner, const CString& text, DWORD code)
{
    Fallback().ShowError(owner, text, code);
}

void InstallFileOperationUi()
{
    static CFileOperationUi* ui = nullptr;
    // Made once and never deleted, since it stays installed. A second call must not capture the
    // current handler again: that could be this very object. It only puts the same one back in
    // place.
    if (ui == nullptr) {
        // What answered until now answers the questions this one leaves to it.
        IFileOperationUi* previous = &GetFileOperationUi();
        ui = new CFileOperationUi(previous);
    }
    SetFileOperationUi(ui);
}

} // namespace dyvex::ui

/*
 * Gets a folder from the responders or from a Qt dialog, for two entry points that share
 * RunFolderPicker. SHBrowseForFolderW also serves a caller's callback: once before the picker
 * opens, to learn the start folder, and once after a choice. The callback talks to a window whose
 * procedure finds the current PickerSession through a thread-local pointer, set only while a
 * callback runs. CShellManager::BrowseForFolder has no callback and returns a plain path.
 */
#include "platform/ui/dialogs/FolderPicker.h"

#include <QDir>
#include <QFileDialog>

#include "platform/base/Responder.h"
#include "platform/base/com/CoApi.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

namespace {

QString ToQ(const CString& s)
{
    return QString::fromWCharArray(s.GetString(), s.GetLength());
}

// The picker's stand-in window for a BROWSEINFO callback: it keeps what the callback
// asks for while the picker starts.
struct PickerSession {
    CString selection;
    // Kept apart from the text, so that an empty selection still replaces the start folder taken
    // from pidlRoot.
    bool selectionSet = false;
};
// Null outside a callback. Each thread has its own, so pickers on different threads do not mix
// their selections.
thread_local PickerSession* t_session = nullptr;

LRESULT CALLBACK PickerWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BFFM_SETSELECTIONW && t_session) {
        // A nonzero wParam means lParam is a path string; with zero it is an item list. A null
        // lParam leaves the selection's text as it was.
        if (wParam && lParam) {
            t_session->selection = reinterpret_cast<LPCWSTR>(lParam);
        } else if (lParam) {
            t_session->selection = dyvex::PathFromIDList(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
        }
        t_session->selectionSet = true;
        return TRUE;
    }
    // The text is not shown anywhere; the message is only reported as handled.
    if (message == BFFM_SETSTATUSTEXTW)
        return TRUE;
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

// The static's initializer registers the class on the first call only, even when several threads
// arrive together.
LPCWSTR PickerClass()
{
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PickerWndProc;
        wc.lpszClassName = L"DyvexFolderPicker";
        RegisterClassW(&wc);
        return L"DyvexFolderPicker";
    }();
    return name;
}

int RunQt(dyvex::FolderPickerRequest& request)
{
    dyvex::ui::WindowRecord* r = request.owner ? dyvex::ui::Record(request.owner) : nullptr;
    QFileDialog dialog(r ? r->widget : nullptr, ToQ(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!request.initialFolder.IsEmpty())
        dialog.setDirectory(ToQ(request.initialFolder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    std::wstring folder = QDir::cleanPath(dialog.selectedFiles().front()).toStdWString();
    request.folder = folder.c_str();
    return IDOK;
}

} // namespace

namespace dyvex::ui {

int RunFolderPicker(FolderPickerRequest& request)
{
    int answer = AskRespondersFolderPicker(request);
    if (answer == IModalResponder::kNotHandled)
        answer = RunQt(request);
    // An accepted answer without a folder counts as a cancel, so IDOK means the folder is not
    // empty.
    if (answer != IDOK || request.folder.IsEmpty())
        return IDCANCEL;
    // A folder is a path without a trailing slash (but "/" stays).
    while (request.folder.GetLength() > 1 && request.folder.Right(1) == L"/")
        request.folder = request.folder.Left(request.folder.GetLength() - 1);
    return IDOK;
}

} // namespace dyvex::ui

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi)
{
    if (!lpbi)
        return nullptr;
    dyvex::FolderPickerRequest request;
    request.owner = lpbi->hwndOwner;
    request.title = lpbi->lpszTitle ? CString(lpbi->lpszTitle) : CString();
    request.flags = lpbi->ulFlags;
    if (lpbi->pidlRoot)
        request.initialFolder = dyvex::PathFromIDList(lpbi->pidlRoot);

    HWND stand = nullptr;
    PickerSession session;
    // Has to run before the picker, which reads initialFolder when it starts. The window is
    // created without WS_VISIBLE and gives the callback a handle to send to.
    if (lpbi->lpfn) {
        // The callback may open a picker of its own on this thread; putting the old pointer back
        // keeps the outer session in place.
        PickerSession* outer = t_session;
        t_session = &session;
        stand = CreateWindowExW(0, PickerClass(), request.title.GetString(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                nullptr, nullptr);
        lpbi->lpfn(stand, BFFM_INITIALIZED, 0, lpbi->lParam);
        t_session = outer;
        if (session.selectionSet)
            request.initialFolder = session.selection;
    }
    int answer = dyvex::ui::RunFolderPicker(request);
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (answer == IDOK) {
        pidl = ILCreateFromPathW(request.folder.GetString());
        if (pidl && lpbi->lpfn) {
            PickerSession* outer = t_session;
            t_session = &session;
            // The callback only borrows the list, which is returned to the caller below, so it
            // must not free it. A selection it sets now has no effect, as the start folder was
            // read earlier.
            lpbi->lpfn(stand, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl), lpbi->lParam);
            t_session = outer;
        }
    }
    // Destroyed only here, since both callback calls use the same window.
    if (stand)
        DestroyWindow(stand);
    if (pidl && lpbi->pszDisplayName) {
        int slash = request.folder.ReverseFind(L'/');
        // "/home/docs" gives "docs"; the root has no name after its slash, so "/" itself is used.
        CString name = slash >= 0 && request.folder.GetLength() > 1 ? request.folder.Mid(slash + 1) : request.folder;
        size_t n = std::min<size_t>(name.GetLength(), MAX_PATH - 1);
        std::copy(name.GetString(), name.GetString() + n, lpbi->pszDisplayName);
        lpbi->pszDisplayName[n] = L'\0';
    }
    return pidl;
}

BOOL CShellManager::BrowseForFolder(CString& strOutFolder, CWnd* pWndParent, LPCTSTR lplszInitialFolder,
                                    LPCTSTR lpszTitle, UINT ulFlags, LPINT piFolderImage)
{
    // A parent without a window is passed over for the main window. The owner is then the
    // top-level window above it, or null when there is none.
    CWnd* parent = pWndParent && pWndParent->GetSafeHwnd() ? pWndParent : AfxGetMainWnd();
    dyvex::FolderPickerRequest request;
    request.owner = parent && parent->GetSafeHwnd() ? GetAncestorTopLevel(parent->GetSafeHwnd()) : nullptr;
    request.title = lpszTitle ? CString(lpszTitle) : CString();
    request.initialFolder = lplszInitialFolder ? CString(lplszInitialFolder) : CString();
    request.flags = ulFlags;
    // Set before the picker runs, so it is 0 after a cancel too, while strOutFolder changes only
    // on success.
    if (piFolderImage)
        *piFolderImage = 0;
    if (dyvex::ui::RunFolderPicker(request) != IDOK)
        return FALSE;
    strOutFolder = request.folder;
    return TRUE;
}

// The folder picker: SHBrowseForFolderW (a PIDL-as-path record, see
// platform/base/com/ShellInterfaces.h; read it with SHGetPathFromIDListW and free it with
// CoTaskMemFree or ILFree) and CShellManager::BrowseForFolder. The responders answer
// first (FolderPickerRequest); otherwise a non-native Qt folder dialog runs.
//
// A BROWSEINFO callback gets BFFM_INITIALIZED with a window of ours that takes
// BFFM_SETSELECTIONW (a path, wParam TRUE) to choose the start folder, then
// BFFM_SELCHANGED with the folder chosen.
#pragma once

#include "platform/base/Responder.h"
#include "platform/base/com/ShellInterfaces.h"
#include "platform/ui/dialogs/CommonDialog.h"

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_RETURNFSANCESTORS 0x00000008
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_NONEWFOLDERBUTTON 0x00000200

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSTATUSTEXTW (WM_USER + 104)
#define BFFM_SETSELECTIONW (WM_USER + 103)
#define BFFM_SETSELECTION BFFM_SETSELECTIONW

typedef int (*BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

typedef struct _browseinfoW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    LPWSTR pszDisplayName; // MAX_PATH characters: the chosen folder's name
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOW, *LPBROWSEINFOW;
typedef BROWSEINFOW BROWSEINFO;
typedef LPBROWSEINFOW LPBROWSEINFO;

// The chosen folder as an item list, or null on cancel.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);
#define SHBrowseForFolder SHBrowseForFolderW

class CShellManager {
public:
    // TRUE with strOutFolder set when a folder was chosen.
    BOOL BrowseForFolder(CString& strOutFolder, CWnd* pWndParent = nullptr, LPCTSTR lplszInitialFolder = nullptr,
                         LPCTSTR lpszTitle = nullptr, UINT ulFlags = BIF_RETURNONLYFSDIRS, LPINT piFolderImage = nullptr);
};

namespace dyvex::ui {
// The picker itself: asks the responders, else runs Qt's dialog. IDOK or IDCANCEL.
int RunFolderPicker(FolderPickerRequest& request);
} // namespace dyvex::ui

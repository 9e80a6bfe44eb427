// The file open and save dialogs: CFileDialog and GetOpenFileNameW/GetSaveFileNameW.
//
// Filters are "Description|patterns|…" (CFileDialog) or NUL-separated pairs ending in
// two NULs (OPENFILENAME); patterns split on ";" and "*.*" means every file. A default
// extension given as "htm", ".htm" or "*.htm" is appended to a chosen name that has no
// extension; "*.*" or "" means none. OFN_OVERWRITEPROMPT asks through AfxMessageBox
// before an existing file is chosen for saving. The responders answer first
// (FileDialogRequest); otherwise a non-native Qt file dialog runs.
//
// The result buffer follows the system's convention: one full path, or with
// OFN_ALLOWMULTISELECT and several files the folder, then each name, each NUL-ended,
// and a final NUL. A buffer too small fails with FNERR_BUFFERTOOSMALL.
#pragma once

#include <vector>

#include "platform/ui/dialogs/CommonDialog.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;
typedef OPENFILENAMEW OPENFILENAME;
typedef LPOPENFILENAMEW LPOPENFILENAME;

// TRUE when a file was chosen; FALSE on cancel (CommDlgExtendedError() 0) or failure.
BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
#define GetOpenFileName GetOpenFileNameW
#define GetSaveFileName GetSaveFileNameW

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);

    // IDOK or IDCANCEL.
    INT_PTR DoModal() override;

    // The first chosen file: its full path, its name, its extension (no dot), its name
    // without the extension, and its folder.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    // Every chosen file in order: pos = GetStartPosition(); while (pos) GetNextPathName(pos).
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }

    OPENFILENAMEW m_ofn{};
    BOOL m_bOpenFileDialog;

private:
    std::wstring m_filter;      // NUL-separated pairs, two NULs at the end
    CString m_defExt;
    wchar_t m_szFileName[MAX_PATH * 8] = {};
    wchar_t m_szFileTitle[MAX_PATH] = {};
    std::vector<CString> m_paths;
};

namespace dyvex::ui {
// "Text (*.txt)|*.txt|All (*.*)|*.*||" from NUL-separated pairs, and back.
CString FilterFromPairs(LPCWSTR pairs);
std::wstring PairsFromFilter(const CString& filter);
// The default extension without "*." or "."; empty for "*", "*.*" and "".
CString NormalizeDefaultExt(const CString& ext);
// The path with ".ext" appended when its file name has no extension (and ext is set).
CString WithDefaultExt(const CString& path, const CString& ext);
// The dialog itself over an OPENFILENAME: asks the responders, else runs Qt's dialog;
// fills the buffer and the paths. IDOK, IDCANCEL, or -1 on failure (error set).
int RunFileDialog(OPENFILENAMEW& ofn, bool open, std::vector<CString>& paths);
} // namespace dyvex::ui

// SHGetFileInfoW and the system image list.
//
// The process has one system image list of small icons (16 × 16) and one of large
// icons (32 × 32); both are built up as paths are asked about and an index means the
// same kind of item in both. A folder has the folder icon; a file has the icon of its
// MIME type, chosen by its name and extension only, never by reading the file. Once
// an icon is in the list its index never changes, so tree and list items can keep it.
// The lists belong to the process: callers borrow them and never destroy them.
#pragma once

#include "platform/base/WinTypes.h"

#define SHGFI_LARGEICON 0x00000000
#define SHGFI_SMALLICON 0x00000001
#define SHGFI_OPENICON 0x00000002
#define SHGFI_SHELLICONSIZE 0x00000004
#define SHGFI_PIDL 0x00000008
#define SHGFI_USEFILEATTRIBUTES 0x00000010
#define SHGFI_ICON 0x00000100
#define SHGFI_DISPLAYNAME 0x00000200
#define SHGFI_TYPENAME 0x00000400
#define SHGFI_ATTRIBUTES 0x00000800
#define SHGFI_ICONLOCATION 0x00001000
#define SHGFI_EXETYPE 0x00002000
#define SHGFI_SYSICONINDEX 0x00004000
#define SHGFI_LINKOVERLAY 0x00008000
#define SHGFI_SELECTED 0x00010000

typedef struct _SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
} SHFILEINFOW, *LPSHFILEINFOW;
typedef SHFILEINFOW SHFILEINFO;

// Describes a path. With SHGFI_USEFILEATTRIBUTES the path need not exist and nothing
// on disk is touched: dwFileAttributes says whether it is a folder
// (FILE_ATTRIBUTE_DIRECTORY). Otherwise the path must exist (0 and
// ERROR_FILE_NOT_FOUND when it does not).
//   SHGFI_SYSICONINDEX: iIcon is the index; the result is the system image list
//     (small with SHGFI_SMALLICON, else large).
//   SHGFI_ICON: hIcon is a new icon of that size (DestroyIcon frees it), iIcon its index.
//   SHGFI_DISPLAYNAME: the last component of the path. SHGFI_TYPENAME: the MIME type's
//     description ("File folder"-like texts come from the desktop's MIME database).
//   SHGFI_OPENICON: the open-folder icon for a folder.
// Without SHGFI_SYSICONINDEX the result is nonzero on success. SHGFI_PIDL is not
// offered (a null result with ERROR_NOT_SUPPORTED). UI thread, or any thread once
// the icon asked for is in the list (a new icon is made on the UI thread).
DWORD_PTR SHGetFileInfoW(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo,
                         UINT uFlags);
#define SHGetFileInfo SHGetFileInfoW

namespace dyvex::ui {
// The system image list of small (16) or large (32) icons.
HIMAGELIST GetSystemImageList(bool small);
} // namespace dyvex::ui

// Shell file operations: copying, moving, renaming and deleting lists of files and
// folders in one request, with the confirmations, progress and error display that the
// flags allow.
//
// The engine never follows symbolic links (a link is copied, moved or deleted as the
// link), walks trees without recursion, and never leaves half a result: a file is
// copied to a temporary name and renamed into place, a new folder tree is built under
// a temporary name and renamed into place when complete, and a move across file
// systems deletes the source only after the copy is complete. Lists are double-NUL
// terminated. Wildcards in the source names are not expanded.
#pragma once

#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_MULTIDESTFILES 0x0001
#define FOF_CONFIRMMOUSE 0x0002
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_WANTMAPPINGHANDLE 0x0020
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400

// Results other than 0 (success) and the system's own error codes.
#define DE_SAMEFILE 0x71
#define DE_MANYSRC1DEST 0x72
#define DE_DIFFDIR 0x73
#define DE_ROOTDIR 0x74
#define DE_OPCANCELLED 0x75
#define DE_DESTSUBTREE 0x76
#define DE_ACCESSDENIEDSRC 0x78
#define DE_PATHTOODEEP 0x79
#define DE_MANYDEST 0x7A
#define DE_INVALIDFILES 0x7C
#define DE_DESTSAMETREE 0x7D
#define DE_FLDDESTISFILE 0x7E
#define DE_FILEDESTISFLD 0x80
#define DE_FILENAMETOOLONG 0x81
#define DE_ERROR_MAX 0xB7

#ifndef ERROR_CANCELLED
#define ERROR_CANCELLED 1223L
#endif

typedef WORD FILEOP_FLAGS;
typedef const wchar_t* PCZZWSTR;

typedef struct _SHFILEOPSTRUCTW {
    HWND hwnd;
    UINT wFunc;
    PCZZWSTR pFrom;
    PCZZWSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted; // out: something was skipped or the user cancelled
    LPVOID hNameMappings;
    PCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW;
typedef SHFILEOPSTRUCTW SHFILEOPSTRUCT;

// 0 when everything asked was done (or skipped by the user's answer); ERROR_CANCELLED
// when the user cancelled; a DE_ value for a request that cannot be carried out as
// given; otherwise the system's error code of the first failure. The operation stops
// at the first failure; what was completed before it stays.
//
// FO_DELETE with FOF_ALLOWUNDO moves the items to the trash (Trash.h). When an item
// has no usable trash it is never deleted silently: the user is asked once whether to
// delete permanently, and with FOF_NOCONFIRMATION (where nobody is asked) the request
// fails with ERROR_NOT_SUPPORTED and deletes nothing more.
int SHFileOperationW(LPSHFILEOPSTRUCTW lpFileOp);
#define SHFileOperation SHFileOperationW

namespace dyvex {

// What an operation asks of the user. The default goes through the message-box hooks
// (UiHooks.h), so a responder answers it in tests and unattended runs; platform/ui
// installs its dialogs with SetFileOperationUi.
class IFileOperationUi {
public:
    enum Answer { Yes, YesToAll, No, Cancel };

    virtual ~IFileOperationUi() = default;
    // The target exists: replace it (Yes, YesToAll), skip this item (No) or stop.
    virtual Answer ConfirmOverwrite(HWND owner, const CString& target) = 0;
    // The target folder does not exist: make it (true) or stop.
    virtual bool ConfirmCreateFolder(HWND owner, const CString& folder) = 0;
    // Before a deletion, once for the request.
    virtual bool ConfirmDelete(HWND owner, const std::vector<CString>& paths, bool toTrash) = 0;
    // There is no trash for path: delete it for good (true) or stop.
    virtual bool ConfirmPermanentDelete(HWND owner, const CString& path) = 0;
    // After each item; false cancels. current is empty with FOF_SIMPLEPROGRESS.
    virtual bool Progress(HWND owner, std::size_t done, std::size_t total, const CString& current) = 0;
    virtual void ShowError(HWND owner, const CString& text, DWORD code) = 0;
};

// Null restores the default.
void SetFileOperationUi(IFileOperationUi* ui);
IFileOperationUi& GetFileOperationUi();

// The names of a double-NUL list.
std::vector<CString> SplitDoubleNulList(PCZZWSTR list);
// A double-NUL list of the names.
std::wstring MakeDoubleNulList(const std::vector<CString>& names);

} // namespace dyvex

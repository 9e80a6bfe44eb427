// The item data of the shell picker controls, and the file-system folder object they
// hand out as an item's parent. An item identifier list is a path record
// (ShellInterfaces.h): pidlFQ holds the item's full path, pidlRel its name. There are
// no virtual folders: every item is a file or a folder on disk.
#pragma once

#include "platform/base/String.h"
#include "platform/base/com/ShellInterfaces.h"

typedef struct _AFX_SHELLITEMINFO {
    LPSHELLFOLDER pParentFolder;
    LPITEMIDLIST pidlFQ;
    LPITEMIDLIST pidlRel;
} AFX_SHELLITEMINFO, *LPAFX_SHELLITEMINFO;

namespace dyvex::ui {

// A folder object for a folder path, with one reference for the caller. It answers
// GetAttributesOf (SFGAO_FOLDER for folders), GetDisplayNameOf, BindToObject (a child
// folder), ParseDisplayName and CompareIDs; listing is done by the controls.
IShellFolder* CreateFileSystemFolder(const CString& folderPath);

// An item's record for the folder it is in; null parts when the path is empty.
AFX_SHELLITEMINFO* NewShellItemInfo(IShellFolder* parent, const CString& fullPath, const CString& name);
void FreeShellItemInfo(AFX_SHELLITEMINFO* info);

}  // namespace dyvex::ui

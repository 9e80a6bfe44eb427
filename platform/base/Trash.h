// The desktop trash, in the freedesktop.org layout that file managers share: an
// item goes to <trash>/files/<name>, and <trash>/info/<name>.trashinfo records where
// it came from and when.
//
// The trash is $XDG_DATA_HOME/Trash for items on the same file system as that folder.
// Items elsewhere go to $topdir/.Trash/$uid (when the administrator made $topdir/.Trash
// with the sticky bit, and it is not a link) or else $topdir/.Trash-$uid, where $topdir
// is the top of the item's file system; a trash folder that exists must be a real
// folder owned by us with no access for others. When none is usable there is no trash
// for the item: nothing is moved, and the caller decides what to do.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace dyvex {

// Moves the file, folder or link (never what a link points to) into the trash. The
// info file is created exclusively first, so two processes never take the same name;
// a name taken already gets ".2", ".3", … FALSE with GetLastError on failure:
// ERROR_NOT_SUPPORTED when there is no usable trash for the item, otherwise the
// system's reason; the item is then where it was.
BOOL MoveToTrash(const CString& path);

// The trash folder the item would go to, or empty when there is none.
CString TrashFolderFor(const CString& path);

// "%XX" for every byte outside the unreserved characters and "/", as the Path= line
// of an info file holds it.
std::string EscapeTrashPath(const std::string& nativePath);

} // namespace dyvex

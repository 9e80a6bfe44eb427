// Showing a file in the desktop's file manager. (Opening documents, URLs and programs
// is ShellExecuteW in platform/base/Process.h.)
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace dyvex {

// Opens the folder that holds path with the desktop's handler: xdg-open with that
// folder as its one argument, never a command line built from the path. The file
// manager is not asked to select the item (that needs its D-Bus interface, which this
// program does not use). A name without a folder opens the current folder; a folder
// given with a trailing separator opens its parent. FALSE with the last error set
// for an empty path or when the handler cannot be started.
BOOL ShowInFileManager(const CString& path);

} // namespace dyvex

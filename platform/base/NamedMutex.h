// Named mutexes shared between processes, as lock files in a private per-user folder:
// $XDG_RUNTIME_DIR/dyvex, or <temp folder>/dyvex-<uid> when XDG_RUNTIME_DIR is not
// set. The folder must be a real folder (not a symlink) owned by us with no access
// for others; otherwise every call fails with ERROR_ACCESS_DENIED.
//
// Each name has one file, whose name escapes every character outside [A-Za-z0-9_-],
// so a mutex name can never reach outside the folder. The files carry
// open-file-description locks, which belong to the open file rather than the process:
//   - byte 0 is held shared by every open handle, so a name exists exactly while some
//     live handle holds it; stale files left behind are harmless;
//   - byte 1, held exclusively, is ownership;
//   - byte 2 is held for a moment while a handle joins, so that two processes that
//     create the same name at once cannot both see it as new.
// The kernel drops the locks of a process that ends in any way, so the mutex of a
// process that dies is free at once: a wait for it then returns WAIT_OBJECT_0 (there
// is no WAIT_ABANDONED here).
//
// Ownership belongs to the handle a thread acquired it through, and nests for that
// thread. Any other handle of the same name, even one of the same thread, is excluded
// like another process. Closing the handle (CloseHandle) drops its locks, and with
// them an ownership it still holds.
#pragma once

#include "platform/base/WinTypes.h"

#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000
#endif
#ifndef MUTEX_MODIFY_STATE
#define MUTEX_MODIFY_STATE 0x0001
#endif
#ifndef MUTEX_ALL_ACCESS
#define MUTEX_ALL_ACCESS 0x1F0001
#endif

namespace dyvex {

// Opens the mutex of this name, creating it when no live handle holds it. The last
// error is ERROR_ALREADY_EXISTS when it existed (initialOwner is then ignored, as a
// creation that found the mutex does not take it), ERROR_SUCCESS otherwise. Waiting is
// WaitForSingleObject; the handle closes with CloseHandle.
HANDLE CreateNamedMutex(LPCWSTR name, BOOL initialOwner);
// Opens an existing mutex; null with ERROR_FILE_NOT_FOUND when no live handle is left.
HANDLE OpenNamedMutex(LPCWSTR name);
// Gives up one level of ownership; ERROR_NOT_OWNER when the calling thread does not own
// the mutex through this handle.
BOOL ReleaseNamedMutex(HANDLE mutex);

} // namespace dyvex

// Only named mutexes can be opened; the access and inheritance are accepted as given.
HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);

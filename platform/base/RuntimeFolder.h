// The per-user folder for sockets and lock files: $XDG_RUNTIME_DIR/dyvex, or
// <temp folder>/dyvex-<uid> when XDG_RUNTIME_DIR is not an absolute path.
#pragma once

#include "platform/base/String.h"

namespace dyvex {

// Creates the folder when it is missing and checks it as EnsurePrivateDirectory does
// (a real folder, ours, no access for others). Without a trailing separator; empty,
// with GetLastError, when it is refused.
CString GetRuntimeFolder();

} // namespace dyvex

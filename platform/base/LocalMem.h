// Local memory: the blocks some system calls hand back for the caller to free with
// LocalFree (CommandLineToArgvW's argument array). They are plain heap blocks.
#pragma once

#include "platform/base/WinTypes.h"

#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Returns null on success, as the system does; freeing null is harmless.
HLOCAL LocalFree(HLOCAL hMem);

/*
 * Maps LocalAlloc and LocalFree onto the C heap.
 */
#include "platform/base/LocalMem.h"

#include <cstdlib>
#include <cstring>

#include "platform/base/WinError.h"

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    // Zero bytes are rounded up to 1, since malloc(0) may return null, which would read as out of
    // memory.
    void* block = std::malloc(uBytes ? uBytes : 1);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (uFlags & LMEM_ZEROINIT)
        std::memset(block, 0, uBytes ? uBytes : 1);
    return block;
}

HLOCAL LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}

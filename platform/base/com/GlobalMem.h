// Global memory blocks: the containers of clipboard data, file drops and streams.
//
// Every block, fixed or movable, is known to a table, so a freed or foreign handle is
// refused (ERROR_INVALID_HANDLE) rather than used. A fixed block's handle is its
// address; a movable block's handle is an opaque value that GlobalLock turns into the
// address. "Shareable" means nothing more here: data leaves the process only through
// the clipboard and the drop code, which copy it.
#pragma once

#include "platform/base/WinTypes.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_INVALID_HANDLE 0x8000
#define GMEM_LOCKCOUNT 0x00FF

// Null with ERROR_NOT_ENOUGH_MEMORY when the memory cannot be had. A block of 0 bytes
// is allowed and locks to a valid (unusable) address.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The address of the data; the lock count goes up for movable blocks.
LPVOID GlobalLock(HGLOBAL hMem);
// TRUE while the block is still locked; FALSE with NO_ERROR when this was the last
// lock, FALSE with ERROR_NOT_LOCKED when it was not locked.
BOOL GlobalUnlock(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
// Null on success, the handle on failure. A block is freed even when still locked.
HGLOBAL GlobalFree(HGLOBAL hMem);
// A movable block keeps its handle; a fixed one may move only with GMEM_MOVEABLE and
// then gets a new handle. A locked movable block does not move (a growth that would
// need to fails), so addresses handed out stay valid. Grown bytes are zero with
// GMEM_ZEROINIT.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// The handle of the block whose data starts at pMem.
HGLOBAL GlobalHandle(LPCVOID pMem);
// The lock count in the low byte; GMEM_INVALID_HANDLE for an unknown handle.
UINT GlobalFlags(HGLOBAL hMem);

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

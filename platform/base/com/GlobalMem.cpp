/*
 * Implements movable and fixed memory blocks over malloc, with one table from handle to block as
 * the shared state. GlobalAlloc enters a block, GlobalFree removes it, and the rest search the
 * table, so a handle it lacks is turned away before any memory is touched. The table's mutex
 * covers each access to an entry, but callers use the address from GlobalLock after the mutex is
 * released. A movable block's lock count is what keeps GlobalReAlloc from moving the data
 * meanwhile.
 */
#include "platform/base/com/GlobalMem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/base/WinError.h"

namespace {

struct Block {
    bool movable;
    SIZE_T size;
    // Counts locks of movable blocks only; a fixed block stays at 0.
    unsigned locks;
    char* data;
};

struct Table {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, Block> blocks;
    std::uintptr_t nextMovable = 0;
};

Table& GetTable()
{
    static Table* table = new Table; // outlives every static destructor that frees a block
    return *table;
}

// Movable handles are odd numbers in the top half of the address space, never valid
// addresses, so they cannot collide with a fixed block's address.
std::uintptr_t NewMovableKey(Table& t)
{
    // Steps of 2 leave bit 0 free for the odd mark: with 64-bit addresses the first handle is
    // 0x8000000000000003. The caller holds the table lock, which also guards this counter.
    t.nextMovable += 2;
    return (static_cast<std::uintptr_t>(1) << (sizeof(std::uintptr_t) * 8 - 1)) | t.nextMovable | 1;
}

// The block behind a handle; an unknown handle is reported as ERROR_INVALID_HANDLE.
std::unordered_map<std::uintptr_t, Block>::iterator FindBlock(Table& t, HGLOBAL hMem)
{
    auto it = t.blocks.find(reinterpret_cast<std::uintptr_t>(hMem));
    if (it == t.blocks.end())
        SetLastError(ERROR_INVALID_HANDLE);
    return it;
}

char* AllocateData(SIZE_T bytes, bool zero)
{
    // One byte at least, so even an empty block has an address of its own.
    return static_cast<char*>(zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1));
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    char* data = AllocateData(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    bool movable = (uFlags & GMEM_MOVEABLE) != 0;
    std::uintptr_t key = movable ? NewMovableKey(t) : reinterpret_cast<std::uintptr_t>(data);
    t.blocks[key] = Block{movable, dwBytes, 0, data};
    return reinterpret_cast<HGLOBAL>(key);
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = FindBlock(t, hMem);
    if (it == t.blocks.end())
        return nullptr;
    // The count stops at 255 so that it fits the low byte GlobalFlags reports.
    if (it->second.movable && it->second.locks < GMEM_LOCKCOUNT)
        ++it->second.locks;
    return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = FindBlock(t, hMem);
    if (it == t.blocks.end())
        return FALSE;
    if (it->second.locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--it->second.locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = FindBlock(t, hMem);
    if (it == t.blocks.end())
        return 0;
    return it->second.size;
}

UINT GlobalFlags(HGLOBAL hMem)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.blocks.find(reinterpret_cast<std::uintptr_t>(hMem));
    if (it == t.blocks.end())
        return GMEM_INVALID_HANDLE;
    return it->second.locks & GMEM_LOCKCOUNT;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return nullptr;
    char* data = nullptr;
    {
        Table& t = GetTable();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = FindBlock(t, hMem);
        if (it == t.blocks.end())
            return hMem;
        data = it->second.data;
        // The entry goes before the memory. Were the memory freed first, another thread could be
        // given the same address for a fixed block and have its new entry erased here.
        t.blocks.erase(it);
    }
    std::free(data);
    return nullptr;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = FindBlock(t, hMem);
    if (it == t.blocks.end())
        return nullptr;
    Block& b = it->second;
    if (uFlags & GMEM_MODIFY)
        return hMem; // no attributes worth changing here
    // A movable block may move while unlocked, a fixed one only when the caller passes
    // GMEM_MOVEABLE. If moving is barred, growth fails and a smaller or equal size is handled in
    // place.
    bool mayMove = b.movable ? b.locks == 0 : (uFlags & GMEM_MOVEABLE) != 0;
    if (dwBytes > b.size && !mayMove) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (dwBytes <= b.size && !mayMove) {
        // Shrinking in place: the address stays, only the size changes.
        b.size = dwBytes;
        return hMem;
    }
    char* data = AllocateData(dwBytes, false);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Growing from 10 to 16 bytes copies 10 and, with GMEM_ZEROINIT, clears the last 6; shrinking
    // to 4 copies 4.
    SIZE_T keep = dwBytes < b.size ? dwBytes : b.size;
    std::memcpy(data, b.data, keep);
    if (dwBytes > keep && (uFlags & GMEM_ZEROINIT))
        std::memset(data + keep, 0, dwBytes - keep);
    std::free(b.data);
    b.data = data;
    b.size = dwBytes;
    if (b.movable)
        return hMem;
    // A fixed block's handle is its address, so the entry must go under a new key. It is copied
    // first because b refers to the entry that erase destroys.
    Block moved = b;
    t.blocks.erase(it);
    std::uintptr_t key = reinterpret_cast<std::uintptr_t>(data);
    t.blocks[key] = moved;
    return reinterpret_cast<HGLOBAL>(key);
}

HGLOBAL GlobalHandle(LPCVOID pMem)
{
    Table& t = GetTable();
    std::lock_guard<std::mutex> guard(t.lock);
    // A movable block's key is not its address, so the data pointers are compared one by one. An
    // address inside a block does not match.
    for (const auto& [key, block] : t.blocks)
        if (block.data == pMem)
            return reinterpret_cast<HGLOBAL>(key);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

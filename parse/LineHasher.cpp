/*
 * Keeps one process-wide hasher pointer, and default line hashing built on a hasher's
 * ComputeLineHashes.
 */
#include "parse/LineHasher.h"

#include <atomic>

namespace {
std::atomic<const ILineHasher*> g_hasher{nullptr};
}

void SetLineHasher(const ILineHasher* hasher)
{
    // Pairs with the acquire load, so a thread that sees the pointer sees what was written before
    // it.
    g_hasher.store(hasher, std::memory_order_release);
}

const ILineHasher* GetLineHasher()
{
    return g_hasher.load(std::memory_order_acquire);
}

void ILineHasher::ComputeStoredLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator) const
{
    // The unmarked pass advances a copy; only the marked pass may move the caller's accumulator.
    DWORD scratch = accumulator;
    ComputeLineHashes(text, normHash, exactHash, scratch, false);
    DWORD markedNorm = 0, markedExact = 0;
    ComputeLineHashes(text, markedNorm, markedExact, accumulator, true);
}

void ILineHasher::ComputeStoredHashesOfLines(const CLineInfo* lines, int count, TLineHashPair* out,
                                             DWORD& accumulator) const
{
    for (int k = 0; k < count; ++k) {
        int length = 0;
        const LPCWSTR text = StoredLineText(lines[k], length);
        // Each line's hashes start from 0; the accumulator alone carries over.
        DWORD norm = 0, exact = 0;
        ComputeStoredLineHashesOfLength(text, length, norm, exact, accumulator);
        out[k] = TLineHashPair{static_cast<int>(norm), static_cast<int>(exact)};
        StepOverLineBreak(accumulator, true);
    }
}

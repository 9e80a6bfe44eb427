/*
 * Hashes lines with the engine's functions under the compare's ignore options, which it holds by
 * reference, so they must outlive it. Without options, the accumulator can also be moved over a
 * line from its exact hash and length alone; with them, the base class or the caller does that
 * work character by character or refuses the shortcut.
 */
#include "diff/EngineLineHasher.h"

#include <cwchar>

#include "diff/LineHash.h"

void CEngineLineHasher::ComputeLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator,
                                          bool markEmpty) const
{
    ::ComputeLineHashes(text, normHash, exactHash, accumulator, markEmpty, m_Options.GIO);
}

void CEngineLineHasher::ComputeStoredLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash,
                                                DWORD& accumulator) const
{
    ::ComputeMarkedLineHashes(text, normHash, exactHash, accumulator, m_Options.GIO);
}

// Without ignore options the hash runs on to the first 0 character at or after the length, so the
// text needs a 0 right there; with options it stops at the length.
void CEngineLineHasher::ComputeLineHashesOfLength(LPCWSTR text, int length, DWORD& normHash, DWORD& exactHash,
                                                  DWORD& accumulator, bool markEmpty) const
{
    ::ComputeLineHashes(text, normHash, exactHash, accumulator, markEmpty, m_Options.GIO, length);
}

void CEngineLineHasher::ComputeStoredLineHashesOfLength(LPCWSTR text, int length, DWORD& normHash, DWORD& exactHash,
                                                        DWORD& accumulator) const
{
    ::ComputeMarkedLineHashes(text, normHash, exactHash, accumulator, m_Options.GIO, length);
}

void CEngineLineHasher::ComputeStoredHashesOfLines(const CLineInfo* lines, int count, TLineHashPair* out,
                                                   DWORD& accumulator) const
{
    if (m_Options.GIO != 0 || count <= 0) {
        ILineHasher::ComputeStoredHashesOfLines(lines, count, out, accumulator);
        return;
    }
    ComputePlainStoredLineHashes(lines, static_cast<size_t>(count), out, accumulator);
}

bool CEngineLineHasher::ContinueContentHash(DWORD exactHash, LPCWSTR text, DWORD& accumulator) const
{
    return ContinueContentHashOfLength(exactHash, text, static_cast<int>(std::wcslen(text)), accumulator);
}

// The exact hash must have been started from 0. For "ab" it is 97·131 + 98 = 12805, so an
// accumulator of 1 becomes 131² + 12805 = 29966, then 29966·131 + 10 = 3925556 over the line
// break. On false the accumulator is unchanged.
bool CEngineLineHasher::ContinueContentHashOfLength(DWORD exactHash, LPCWSTR, int length, DWORD& accumulator) const
{
    // Ignore options drop characters the stored hash does not count, so only the plain
    // compare can go on from it.
    if (m_Options.GIO != 0 || length < 0)
        return false;
    ContinuePlainContentHash(exactHash, static_cast<size_t>(length), accumulator);
    return true;
}

void CEngineLineHasher::StepOverLineBreak(DWORD& accumulator, bool markEmpty) const
{
    // Without ignore options the break is one character the accumulator takes, marked or
    // not: an empty line goes on from the accumulator as it is.
    if (m_Options.GIO != 0) {
        ILineHasher::StepOverLineBreak(accumulator, markEmpty);
        return;
    }
    ContinuePlainContentHash(0, 0, accumulator);
}

// Names are hashed without the ignore options, so case counts even when the compare ignores it;
// null hashes like an empty name, to 0.
DWORD CEngineLineHasher::HashName(LPCWSTR name) const
{
    return HashLine(name ? name : L"", 0, 0);
}

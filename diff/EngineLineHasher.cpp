#include "diff/EngineLineHasher.h"

#include "diff/LineHash.h"

void CEngineLineHasher::ComputeLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator,
                                          bool markEmpty) const
{
    ::ComputeLineHashes(text, normHash, exactHash, accumulator, markEmpty, m_Options.GIO);
}

DWORD CEngineLineHasher::HashName(LPCWSTR name) const
{
    return HashLine(name ? name : L"", 0, 0);
}

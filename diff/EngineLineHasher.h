// The line hasher the code-object trees use while a compare runs: the engine's own line
// hashes under the ignore options of the compare.
#pragma once

#include "diff/CompareOptions.h"
#include "parse/LineHasher.h"

class CEngineLineHasher : public ILineHasher {
public:
    explicit CEngineLineHasher(const TCompareOptions& options) : m_Options(options) {}
    void ComputeLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator,
                           bool markEmpty) const override;
    void ComputeStoredLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator) const override;
    void ComputeLineHashesOfLength(LPCWSTR text, int length, DWORD& normHash, DWORD& exactHash, DWORD& accumulator,
                                   bool markEmpty) const override;
    void ComputeStoredLineHashesOfLength(LPCWSTR text, int length, DWORD& normHash, DWORD& exactHash,
                                         DWORD& accumulator) const override;
    void ComputeStoredHashesOfLines(const CLineInfo* lines, int count, TLineHashPair* out,
                                    DWORD& accumulator) const override;
    DWORD GetHashStamp() const override { return m_Options.GIO; }
    bool ContinueContentHash(DWORD exactHash, LPCWSTR text, DWORD& accumulator) const override;
    bool ContinueContentHashOfLength(DWORD exactHash, LPCWSTR text, int length, DWORD& accumulator) const override;
    void StepOverLineBreak(DWORD& accumulator, bool markEmpty) const override;
    DWORD HashName(LPCWSTR name) const override;

private:
    const TCompareOptions& m_Options;
};

// Installs a hasher for the life of a scope and puts back the one before.
class CLineHasherScope {
public:
    explicit CLineHasherScope(const ILineHasher* pHasher) : m_pSaved(GetLineHasher()) { SetLineHasher(pHasher); }
    ~CLineHasherScope() { SetLineHasher(m_pSaved); }
    CLineHasherScope(const CLineHasherScope&) = delete;
    CLineHasherScope& operator=(const CLineHasherScope&) = delete;

private:
    const ILineHasher* m_pSaved;
};

// A line source over a vector of lines and a line hasher whose hashes a test can
// predict, for the code-object tree tests.
#pragma once

#include <string>
#include <vector>

#include "parse/CodeLineSource.h"
#include "parse/LineHasher.h"

class CVectorLineSource : public ICodeLineSource {
public:
    explicit CVectorLineSource(std::vector<std::wstring> lines = {}) : m_lines(std::move(lines)) {}
    LPCWSTR GetLineText(int line) const override
    {
        return line >= 0 && line < static_cast<int>(m_lines.size()) ? m_lines[line].c_str() : L"";
    }
    int GetLineLength(int line) const override
    {
        return line >= 0 && line < static_cast<int>(m_lines.size()) ? static_cast<int>(m_lines[line].size()) : 0;
    }
    std::vector<std::wstring> m_lines;
};

// h * 131 + c, masked to 31 bits. The normalised hash drops blanks; a line left
// empty by that takes one blank into the normalised hash and the accumulator when
// marked, as the engine's hashes do.
class CTestLineHasher : public ILineHasher {
public:
    CTestLineHasher() { SetLineHasher(this); }
    ~CTestLineHasher() override { SetLineHasher(nullptr); }

    static DWORD Step(DWORD h, wchar_t c) { return (h * 131 + static_cast<DWORD>(c)) & 0x7fffffff; }
    static bool IsDropped(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n'; }

    void ComputeLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator,
                           bool markEmpty) const override
    {
        bool kept = false;
        for (LPCWSTR p = text; *p; ++p) {
            exactHash = Step(exactHash, *p);
            accumulator = Step(accumulator, *p);
            if (!IsDropped(*p)) {
                normHash = Step(normHash, *p);
                kept = true;
            }
        }
        if (!kept && markEmpty) {
            normHash = Step(normHash, L' ');
            accumulator = Step(accumulator, L' ');
        }
    }
    DWORD HashName(LPCWSTR name) const override
    {
        DWORD h = 7;
        for (LPCWSTR p = name; *p; ++p)
            h = Step(h, *p);
        return h;
    }
};

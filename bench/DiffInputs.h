// Generated file pairs for the line-diff benchmark and for timing GNU diff on the same
// inputs: 100 000 code-like lines, and a second version with few scattered changes,
// with many changes, or full of duplicate lines (blank lines and lone braces).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diff/LineHash.h"
#include "diff/SequenceDiff.h"

namespace diffbench {

// Repetitive: blank lines and lone braces only, the worst case for a diff that anchors
// on common runs (a line pair only, no sections).
enum class TScenario { Scattered, Many, Duplicates, Repetitive };

struct TFilePair {
    std::vector<std::wstring> left;
    std::vector<std::wstring> right;
};

class CRandom {
public:
    explicit CRandom(std::uint64_t seed) : m_State(seed) {}
    std::uint32_t Next()
    {
        m_State = m_State * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_State >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t m_State;
};

inline std::wstring CodeLine(CRandom& rng)
{
    static const wchar_t* const kinds[] = {L"int", L"auto", L"const char*", L"size_t", L"bool", L"double"};
    std::wstring line(static_cast<size_t>(4 * (1 + rng.Below(3))), L' ');
    line += kinds[rng.Below(6)];
    line += L" v" + std::to_wstring(rng.Below(5000));
    line += L" = f" + std::to_wstring(rng.Below(3000)) + L"(x" + std::to_wstring(rng.Below(800));
    if (rng.Below(2))
        line += L", y" + std::to_wstring(rng.Below(800));
    line += L");";
    return line;
}

inline std::wstring BaseLine(CRandom& rng, TScenario scenario)
{
    if (scenario == TScenario::Repetitive) {
        static const wchar_t* const lines[] = {L"", L"{", L"}", L"    {", L"    }", L""};
        return lines[rng.Below(6)];
    }
    const int roll = rng.Below(100);
    if (scenario == TScenario::Duplicates) {
        if (roll < 30)
            return L"";
        if (roll < 40)
            return L"{";
        if (roll < 50)
            return L"}";
        return CodeLine(rng);
    }
    if (roll < 8)
        return L"";
    if (roll < 11)
        return L"    {";
    if (roll < 14)
        return L"    }";
    return CodeLine(rng);
}

inline TFilePair MakeFilePair(TScenario scenario, int lines = 100000)
{
    CRandom rng(1234567 + static_cast<int>(scenario));
    TFilePair pair;
    pair.left.reserve(lines);
    for (int k = 0; k < lines; ++k)
        pair.left.push_back(BaseLine(rng, scenario));
    // Per mille of lines that start an edit.
    const int rate = scenario == TScenario::Scattered     ? 1
                     : scenario == TScenario::Many       ? 100
                     : scenario == TScenario::Repetitive ? 10
                                                         : 20;
    for (int k = 0; k < lines; ++k) {
        if (rng.Below(1000) >= rate) {
            pair.right.push_back(pair.left[k]);
            continue;
        }
        switch (rng.Below(4)) {
        case 0: break; // deleted
        case 1:        // inserted before
            pair.right.push_back(BaseLine(rng, scenario));
            pair.right.push_back(pair.left[k]);
            break;
        default: // changed
            pair.right.push_back(scenario == TScenario::Repetitive ? BaseLine(rng, scenario) : CodeLine(rng));
        }
    }
    return pair;
}

inline const char* ScenarioName(TScenario scenario)
{
    switch (scenario) {
    case TScenario::Scattered: return "scattered";
    case TScenario::Many: return "many";
    case TScenario::Repetitive: return "repetitive";
    default: return "duplicates";
    }
}

inline bool WriteLines(const std::string& path, const std::vector<std::wstring>& lines)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::string buffer;
    for (const std::wstring& line : lines) {
        buffer.assign(line.begin(), line.end()); // the generated text is ASCII
        buffer += '\n';
        std::fwrite(buffer.data(), 1, buffer.size(), f);
    }
    return std::fclose(f) == 0;
}

// Equal line keys are confirmed against the line texts.
class CLineKeyCheck : public IEqualElementCheck {
public:
    explicit CLineKeyCheck(const TFilePair& pair) : m_Pair(pair) {}
    bool AreElementsEqual(int side1, int index1, int side2, int index2) const override
    {
        const std::wstring& a = Text(side1, index1);
        const std::wstring& b = Text(side2, index2);
        return m_Comparer.IsSameKeyText(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                        0, true);
    }

private:
    const std::wstring& Text(int side, int index) const { return (side == 1 ? m_Pair.left : m_Pair.right)[index]; }
    const TFilePair& m_Pair;
    mutable CLineTextComparer m_Comparer;
};

inline std::vector<std::uint32_t> HashLines(const std::vector<std::wstring>& lines)
{
    std::vector<std::uint32_t> keys;
    keys.reserve(lines.size());
    for (const std::wstring& line : lines) {
        DWORD key = 0, exact = 0, accumulator = 0;
        keys.push_back(ComputeLineHashes(line.c_str(), key, exact, accumulator, true, 0));
    }
    return keys;
}

// The line diff of a text compare: line keys, the weak-run rule for empty and blank
// lines, windows of 2000.
template <class Diff>
size_t DiffLines(const TFilePair& pair, TDiffItemVector& rows)
{
    const std::vector<std::uint32_t> left = HashLines(pair.left);
    const std::vector<std::uint32_t> right = HashLines(pair.right);
    CLineKeyCheck check(pair);
    Diff diff(SEQDIFF_DEFAULT_OPTIONS | SEQDIFF_WEAK_RUN_RULE, false, 0, 2000);
    diff.SetEqualElementCheck(&check);
    rows.clear();
    diff.DiffInWindows(left.data(), static_cast<int>(left.size()), 0, right.data(), static_cast<int>(right.size()), 0,
                       rows);
    return rows.size();
}

} // namespace diffbench

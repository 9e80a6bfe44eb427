// Engines with nothing but what the tests ask of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "diff/BaseMatchEngine.h"
#include "diff/CompareTime.h"
#include "diff/LineSource.h"

// Lines held as strings.
class CVectorLineSource : public ILineSource {
public:
    CVectorLineSource() = default;
    CVectorLineSource(std::initializer_list<std::wstring> lines) : lines(lines) {}
    explicit CVectorLineSource(std::vector<std::wstring> lines_) : lines(std::move(lines_)) {}

    int GetTextLineCount(bool) const override { return static_cast<int>(lines.size()); }
    // Any line number may be asked for: one outside the list, such as -1, reads as an empty line,
    // in step with the length 0 below.
    LPCWSTR GetLineText(int line) const override
    {
        return line >= 0 && line < static_cast<int>(lines.size()) ? lines[line].c_str() : L"";
    }
    int GetLineLength(int line) const override
    {
        return line >= 0 && line < static_cast<int>(lines.size()) ? static_cast<int>(lines[line].size()) : 0;
    }

    std::vector<std::wstring> lines;
};

// A clock the test moves by hand, or by a step on every reading.
class CFakeCompareClock : public ICompareClock {
public:
    // Returns the time before the step is added. With a step of 2 the first two readings are
    // 1000000 and 1000002. The members are mutable because reading the clock is a const call.
    TCompareTime NowSeconds() const override
    {
        const TCompareTime t = now;
        now += stepPerReading;
        ++readings;
        return t;
    }

    mutable TCompareTime now = 1000000;
    TCompareTime stepPerReading = 0;
    mutable int readings = 0;
};

// Installs a fake clock for the life of a test, and leaves no compare marked running.
class CFakeClockScope {
public:
    // The clock is handed over by address, so it has to outlive this scope; declare it first.
    explicit CFakeClockScope(const ICompareClock& clock) { SetCompareClock(&clock); }
    ~CFakeClockScope()
    {
        SetCompareStartTime(0);
        SetCompareClock(nullptr);
    }
};

// An engine whose decisions come from the function members below. An empty one falls back to a
// neutral answer, so a test sets just those it is about and then calls the base class's steps
// itself.
class CFakeMatchEngine : public CBaseMatchEngine {
public:
    explicit CFakeMatchEngine(TCompareOptions& options, ILineSource* pLeft = nullptr, ILineSource* pRight = nullptr,
                              int language = 0)
        : CBaseMatchEngine(pLeft, pRight, language, options)
    {
        // Within the constructor this call reaches this class's own version. The thresholds are
        // worked out at this point, so a test that changes the coefficients later has to call it
        // again.
        UpdateThresholds();
    }

    void Run(bool) override {}
    void UpdateThresholds() override
    {
        m_LinePercent = m_Options.GeneralMinLineCoef;
        m_LineThreshold = ComputeThreshold(m_Options.GeneralMaxMatchingCoef, m_LinePercent);
    }
    int GetSideLineCount(bool bLeft) override
    {
        // A side without a source counts as having no lines.
        const ILineSource* source = bLeft ? m_pLeftSource : m_pRightSource;
        return source ? source->GetTextLineCount(true) : 0;
    }
    // A score equal to the threshold passes; the line positions play no part.
    bool IsBelowLineThreshold(int score, int, int, int, int) override { return score < m_LineThreshold; }
    void ToBufferLines(int leftIndex, int rightIndex, int& leftLine, int& rightLine) override
    {
        // Indexes and buffer lines are the same here, with no offset or hidden lines between them.
        leftLine = leftIndex;
        rightLine = rightIndex;
    }
    int CompareLinePairs(int leftA, int rightA, int leftB, int rightB) override
    {
        // Without a tie-break function all candidate pairs rank equal.
        return tieBreak ? tieBreak(leftA, rightA, leftB, rightB) : 0;
    }
    void DiffWordsOfLines(int leftLine, int rightLine, std::wstring& leftText, std::wstring& rightText,
                          int& score) override
    {
        // Hands back the raw line texts with no tokens joined or comments removed. The score is
        // the keyword score alone, and scoredPairs lets a test see how many pairs were really
        // examined.
        leftText = m_pLeftSource ? m_pLeftSource->GetLineText(leftLine) : L"";
        rightText = m_pRightSource ? m_pRightSource->GetLineText(rightLine) : L"";
        score = keywordScore ? keywordScore(leftLine, rightLine) : 0;
        ++scoredPairs;
    }
    // Equal texts are identical; a pair the test names unrelated must not share a row.
    int CompareLineHashes(int leftLine, int rightLine, const TLineMatch& match, bool) override
    {
        // A test's function has the last word here; the texts are not looked at.
        if (lineKind)
            return lineKind(leftLine, rightLine, match);
        // A missing source reads as empty text, so without any sources two lines come out
        // identical.
        const std::wstring a = m_pLeftSource ? m_pLeftSource->GetLineText(leftLine) : L"";
        const std::wstring b = m_pRightSource ? m_pRightSource->GetLineText(rightLine) : L"";
        return a == b ? DIFF_IDENTICAL : DIFF_CHANGED;
    }
    bool TestItemSpan(TIgnoreFlags flags, TDiffItem& row, DWORD& reason, bool flag) override
    {
        return itemSpan ? itemSpan(flags, row, reason, flag) : false;
    }
    // The two unnamed numbers are not passed on to the test's function.
    bool TestRowSpan(TIgnoreFlags flags, int leftStart, int rightStart, int leftCount, int rightCount, int, int,
                     DWORD& reason) override
    {
        return rowSpan ? rowSpan(flags, leftStart, rightStart, leftCount, rightCount, reason) : false;
    }
    // One shared bit is enough. With the mask at its initial 0 no ignore option applies.
    bool IsIgnoreApplicable(TIgnoreFlags mask) override { return (applicableMask & mask) != 0; }

    // Gives out the engine's own rows, so a test can lay them out before a step and read them
    // afterwards.
    TDiffItemVector& Rows() { return m_Rows; }
    std::vector<TDiffBlock>& Blocks() { return m_Blocks; }
    void SetLanguage(int language) { m_Language = language; }

    std::function<int(int, int, int, int)> tieBreak;
    std::function<int(int, int)> keywordScore;
    std::function<int(int, int, const TLineMatch&)> lineKind;
    std::function<bool(TIgnoreFlags, TDiffItem&, DWORD&, bool)> itemSpan;
    std::function<bool(TIgnoreFlags, int, int, int, int, DWORD&)> rowSpan;
    TIgnoreFlags applicableMask = 0;
    int scoredPairs = 0;
};

// The base of every object that holds compare rows: the compare-tree pairs, the
// three-way pair and the section matcher. It owns the rows and blocks and keeps the
// matching thresholds.
#pragma once

#include <vector>

#include "diff/CompareOptions.h"
#include "diff/DiffItem.h"

class CBaseTextBuffer;

class CBaseMatchEngine {
public:
    // The options must outlive the engine; the language is 0 for a text-oriented compare.
    CBaseMatchEngine(CBaseTextBuffer* pLeft, CBaseTextBuffer* pRight, int language, TCompareOptions& options);
    virtual ~CBaseMatchEngine();

    CBaseMatchEngine(const CBaseMatchEngine&) = delete;
    CBaseMatchEngine& operator=(const CBaseMatchEngine&) = delete;

    virtual void Run(bool flag) = 0;
    // 1 when pair a (left a, right a) is the better pairing, -1 when pair b is, 0 for no preference.
    virtual int CompareLinePairs(int leftA, int rightA, int leftB, int rightB);
    virtual void UpdateThresholds() = 0;
    virtual bool TestItemSpan(TIgnoreFlags flags, TDiffItem& row, DWORD& reason, bool flag);
    virtual bool TestRowSpan(TIgnoreFlags flags, int leftStart, int rightStart, int leftCount, int rightCount,
                             int blockWord1, int blockWord2, DWORD& reason);
    virtual bool IsIgnoreApplicable(TIgnoreFlags mask);
    virtual bool IsIgnoreBit4Applicable();
    virtual void Clear();
    virtual int GetSideLineCount(bool bLeft) = 0;
    virtual bool IsBelowLineThreshold(int score, int leftStart, int leftCount, int rightStart, int rightCount) = 0;
    virtual void ToBufferLines(int leftIndex, int rightIndex, int& leftLine, int& rightLine) = 0;
    virtual int GetLineThreshold() { return m_LineThreshold; }

    DWORD TestIgnoreBit(TIgnoreFlags mask, TDiffItem& row, bool flag);
    DWORD FindIgnoreReason(TDiffItem& row, bool flag);
    DWORD TestIgnoreBitOnSpan(TIgnoreFlags mask, int leftStart, int rightStart, int leftCount, int rightCount,
                              int blockWord1, int blockWord2);
    DWORD FindIgnoreReasonForSpan(int leftStart, int rightStart, int leftCount, int rightCount, int diffmarkId,
                                  DWORD givenReason);
    int GetDifferenceRatio(bool byRows, int fromLeft, int stopLeft, int fromRight, int stopRight) const;

    // trunc(scale × percent / 100), the percentage divided in double precision first.
    static int ComputeThreshold(UINT scale, int percent);

    const TDiffItemVector& GetRows() const { return m_Rows; }
    const std::vector<TDiffBlock>& GetBlocks() const { return m_Blocks; }
    TCompareOptions& GetOptions() const { return m_Options; }

protected:
    int m_Language;
    bool m_bUseGlobalThresholds = true;
    int m_LinePercent = 0;
    int m_LineThreshold = 0;
    int m_WordPercent = 0;
    int m_WordThreshold = 0;
    CBaseTextBuffer* m_pLeftSource;
    CBaseTextBuffer* m_pRightSource;
    TDiffItemVector m_Rows;
    std::vector<TDiffBlock> m_Blocks;
    TCompareOptions& m_Options;
};

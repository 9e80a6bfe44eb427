// An engine with nothing but what the tests ask of it: a tie-break answer.
#pragma once

#include <functional>

#include "diff/BaseMatchEngine.h"

class CFakeMatchEngine : public CBaseMatchEngine {
public:
    explicit CFakeMatchEngine(TCompareOptions& options) : CBaseMatchEngine(nullptr, nullptr, 0, options) {}

    void Run(bool) override {}
    void UpdateThresholds() override {}
    int GetSideLineCount(bool) override { return 0; }
    bool IsBelowLineThreshold(int, int, int, int, int) override { return false; }
    void ToBufferLines(int leftIndex, int rightIndex, int& leftLine, int& rightLine) override
    {
        leftLine = leftIndex;
        rightLine = rightIndex;
    }
    int CompareLinePairs(int leftA, int rightA, int leftB, int rightB) override
    {
        return tieBreak ? tieBreak(leftA, rightA, leftB, rightB) : 0;
    }

    TDiffItemVector& Rows() { return m_Rows; }
    std::vector<TDiffBlock>& Blocks() { return m_Blocks; }

    std::function<int(int, int, int, int)> tieBreak;
};

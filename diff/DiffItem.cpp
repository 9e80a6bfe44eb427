#include "diff/DiffItem.h"

#include <utility>

void TDiffItem::Init(int nLeft, int nRight, TDiffItemKind nKind, int nOrigin)
{
    left = nLeft;
    right = nRight;
    kind = nKind;
    origin = nOrigin;
    ignoreFlags = 0;
    leftRuns.clear();
    rightRuns.clear();
}

void TDiffItem::AddInlineRun(bool bLeft, TInlineRun run)
{
    (bLeft ? leftRuns : rightRuns).push_back(run);
}

void TDiffItem::Reset()
{
    TInlineRunList().swap(leftRuns);
    TInlineRunList().swap(rightRuns);
    ignoreFlags = 0;
}

void FreeDiffItems(TDiffItemVector& rows, size_t from)
{
    if (from < rows.size())
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end());
}

void TDiffBlock::SwapSides()
{
    std::swap(leftStart, rightStart);
    std::swap(leftCount, rightCount);
}

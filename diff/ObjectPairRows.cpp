// The rows, lines and blocks of a pair.
#include <algorithm>

#include "diff/ObjectPair.h"

// Looks up, groups, classifies and builds the rows that set the left lines of a pair against the
// right ones. A row holds one line index for each side, negative for a gap, and is addressed
// either by its item index in m_Rows or by an absolute row, which adds GetFirstRow(true). Blocks
// are ranges of items. The span methods cut such ranges into runs of one kind for merging, and the
// resolved tests walk the blocks of the leaves below a pair.
void TMergeBlock::SwapSides()
{
    std::swap(leftStart, rightStart);
    std::swap(leftCount, rightCount);
    if (kind == SPAN_LEFT_ONLY)
        kind = SPAN_RIGHT_ONLY;
    else if (kind == SPAN_RIGHT_ONLY)
        kind = SPAN_LEFT_ONLY;
}

namespace {
int SideLine(const TDiffItem& row, int side)
{
    return side == 0 ? row.left : row.right;
}
} // namespace

int CObjectPair::RowToItem(int absoluteRow) const
{
    // With a first row of 10, absolute row 12 is item 2. Rows above or below the pair give -1,
    // which callers must test before indexing m_Rows.
    const int item = absoluteRow - GetFirstRow(true);
    return item >= 0 && item < static_cast<int>(m_Rows.size()) ? item : -1;
}

int CObjectPair::FindRowOfLine(int side, int line, int firstItem, int lastItem) const
{
    // This is a binary search that tolerates gaps. It needs the lines of the side to ascend over
    // the items, and a line of 0 or more, because -1 would match a gap at hi.
    int lo = std::max(firstItem, 0);
    int hi = std::min(lastItem, static_cast<int>(m_Rows.size()) - 1);
    auto at = [&](int item) { return SideLine(m_Rows[item], side); };
    while (lo <= hi) {
        // Gaps at the low end are skipped first, so at(lo) is a real line from here on.
        while (lo <= hi && at(lo) < 0)
            ++lo;
        if (lo > hi)
            return -1;
        if (at(lo) == line)
            return lo;
        if (at(hi) == line)
            return hi;
        const int mid = (lo + hi) / 2;
        // At most two items are left, and both have just been compared.
        if (mid == lo)
            return -1;
        int probe = mid;
        while (probe > lo && at(probe) < 0)
            --probe;
        if (probe == lo) {
            probe = mid;
            while (probe < hi && at(probe) < 0)
                ++probe;
            // Only gaps lie between lo and hi, whose own lines did not match.
            if (probe == hi)
                return -1;
        }
        if (at(probe) == line)
            return probe;
        if (at(probe) > line) {
            // Both ends were compared above, so the range also shrinks by one at the end away from
            // the probe.
            lo = lo + 1;
            hi = probe - 1;
        } else {
            lo = probe + 1;
            hi = hi - 1;
        }
    }
    return -1;
}

void CObjectPair::GetLineBoundsOfRows(int firstItem, int lastItem, int& leftMin, int& leftMax, int& rightMin,
                                      int& rightMax) const
{
    // All four stay -1 when the range is empty; a side without lines keeps its two at -1.
    leftMin = leftMax = rightMin = rightMax = -1;
    const int last = std::min(lastItem, static_cast<int>(m_Rows.size()) - 1);
    for (int item = std::max(firstItem, 0); item <= last; ++item) {
        const TDiffItem& row = m_Rows[item];
        if (row.left >= 0) {
            // The minimum needs the extra test because the starting -1 would always win; the
            // maximum can start from it.
            leftMin = leftMin < 0 ? row.left : std::min(leftMin, row.left);
            leftMax = std::max(leftMax, row.left);
        }
        if (row.right >= 0) {
            rightMin = rightMin < 0 ? row.right : std::min(rightMin, row.right);
            rightMax = std::max(rightMax, row.right);
        }
    }
}

int CObjectPair::GetRowKind(int, int absoluteRow) const
{
    const int item = RowToItem(absoluteRow);
    if (item < 0)
        return DIFF_IDENTICAL;
    const TDiffItem& row = m_Rows[item];
    // An ignored row is reported as identical, but its stored kind is left unchanged.
    return row.ignoreFlags != 0 ? DIFF_IDENTICAL : row.kind;
}

void CObjectPair::AddRowFlags(int absoluteRow, DWORD bits)
{
    const int item = RowToItem(absoluteRow);
    if (item >= 0)
        m_Rows[item].ignoreFlags |= bits;
}

bool CObjectPair::GetChangedRunAt(int absoluteRow, int& firstItem, int& lastItem) const
{
    const int item = RowToItem(absoluteRow);
    // Both ends are set even when the result is false, and they are -1 for a row outside the pair.
    firstItem = lastItem = item;
    if (item < 0 || m_Rows[item].kind == DIFF_IDENTICAL)
        return false;
    // The run goes by the stored kind alone, so ignored rows do not interrupt it.
    while (firstItem > 0 && m_Rows[firstItem - 1].kind != DIFF_IDENTICAL)
        --firstItem;
    while (lastItem + 1 < static_cast<int>(m_Rows.size()) && m_Rows[lastItem + 1].kind != DIFF_IDENTICAL)
        ++lastItem;
    return true;
}

void CObjectPair::GetBlockRows(int blockIndex, int& leftRow, int& leftCount, int& rightRow, int& rightCount) const
{
    // A bad index leaves the four outputs untouched.
    if (blockIndex < 0 || blockIndex >= static_cast<int>(m_Blocks.size()))
        return;
    const TDiffBlock& block = m_Blocks[blockIndex];
    const int first = GetFirstRow(true);
    leftRow = first + block.leftStart;
    leftCount = block.leftCount;
    rightRow = first + block.rightStart;
    rightCount = block.rightCount;
}

int CObjectPair::CompareRowToBlock(int absoluteRow, int blockIndex) const
{
    // A bad index answers as if the row lay after the block.
    if (blockIndex < 0 || blockIndex >= static_cast<int>(m_Blocks.size()))
        return 1;
    const TDiffBlock& block = m_Blocks[blockIndex];
    const int start = GetFirstRow(true) + block.leftStart;
    if (absoluteRow < start)
        return -1;
    // For a block of 3 rows from row 20, row 19 gives -1, rows 20 to 22 give 0 and row 23 gives 1.
    return absoluteRow < start + block.leftCount ? 0 : 1;
}

bool CObjectPair::CollectBlockRowSpans(int blockIndex, std::vector<TMergeBlock>& spans) const
{
    if (blockIndex < 0 || blockIndex >= static_cast<int>(m_Blocks.size()))
        return false;
    const TDiffBlock& block = m_Blocks[blockIndex];
    // CollectRowSpans takes an inclusive last item, hence the minus one; an empty block yields no
    // span.
    CollectRowSpans(block.leftStart, block.leftStart + block.leftCount - 1, spans);
    return true;
}

void CObjectPair::CollectRowSpans(int firstItem, int lastItem, std::vector<TMergeBlock>& spans) const
{
    const int last = std::min(lastItem, static_cast<int>(m_Rows.size()) - 1);
    const int first = GetFirstRow(true);
    for (int item = std::max(firstItem, 0); item <= last;) {
        const TDiffItem& row = m_Rows[item];
        int end = item + 1;
        int kind;
        if (row.ignoreFlags != 0) {
            item = end;
            continue;
        }
        if (row.kind == DIFF_CHANGED) {
            while (end <= last && m_Rows[end].kind == DIFF_CHANGED)
                ++end;
            kind = SPAN_CHANGED;
        } else if (row.kind == DIFF_EQUAL_NORMALISED) {
            while (end <= last && m_Rows[end].kind == DIFF_EQUAL_NORMALISED)
                ++end;
            kind = SPAN_NORMALISED;
        } else if (row.kind == DIFF_ONE_SIDE) {
            if (row.left < 0) {
                while (end <= last && (m_Rows[end].left < 0 || m_Rows[end].right < 0))
                    ++end;
                kind = SPAN_RIGHT_ONLY;
            } else {
                while (end <= last && m_Rows[end].right < 0)
                    ++end;
                kind = SPAN_LEFT_ONLY;
            }
        } else {
            item = end;
            continue;
        }
        TMergeBlock span;
        // Both sides share the row numbering, so they get the same start and count. With first 10,
        // items 3 to 5 become start 13 and count 3.
        span.leftStart = span.rightStart = first + item;
        span.leftCount = span.rightCount = end - item;
        span.kind = kind;
        spans.push_back(span);
        item = end;
    }
}

bool CObjectPair::IsBlockResolved(int blockIndex) const
{
    if (blockIndex < 0 || blockIndex >= static_cast<int>(m_Blocks.size()))
        return false;
    const TDiffBlock& block = m_Blocks[blockIndex];
    // The stored mark settles it; without it, a block counts as resolved once each of its rows is
    // ignored or identical, which also holds for a block with no rows.
    if (block.resolved != 0)
        return true;
    const int last = std::min(block.leftStart + block.leftCount, static_cast<int>(m_Rows.size()));
    for (int item = std::max(block.leftStart, 0); item < last; ++item) {
        const TDiffItem& row = m_Rows[item];
        if (row.ignoreFlags == 0 && row.kind != DIFF_IDENTICAL)
            return false;
    }
    return true;
}

bool CObjectPair::AreAllBlocksResolved() const
{
    // However deep the sections nest: a work list, not recursion.
    std::vector<const CObjectPair*> pending{this};
    while (!pending.empty()) {
        const CObjectPair* pair = pending.back();
        pending.pop_back();
        // Blocks are asked for only at leaves; other pairs just pass on their shown children.
        if (pair->IsLeaf()) {
            for (int k = 0; k < pair->GetBlockCount(); ++k) {
                if (!pair->IsBlockResolved(k))
                    return false;
            }
            continue;
        }
        pending.insert(pending.end(), pair->m_ShownChildren.begin(), pair->m_ShownChildren.end());
    }
    return true;
}

int CObjectPair::ClassifyCandidateLines(const TLineMatch& match, bool bUseStrongFlag, bool bExactEqual,
                                        bool bNormalisedEqual, bool bLeftBlank, bool bRightBlank)
{
    // A full score without the strong flag means the lines match, and bExactEqual only decides
    // which kind of equal they are.
    if (static_cast<UINT>(match.score) == m_Options.GeneralMaxMatchingCoef && !match.strong)
        return bExactEqual ? DIFF_IDENTICAL : DIFF_EQUAL_NORMALISED;
    if (bNormalisedEqual)
        return bExactEqual ? DIFF_IDENTICAL : DIFF_EQUAL_NORMALISED;
    const bool bOneBlank = bLeftBlank != bRightBlank;
    // Lines too unlike are split into one-sided rows. A score of 0, a single blank line, or a
    // strong match while bUseStrongFlag is set keeps them together as changed.
    if (match.score != 0 && !bOneBlank && (!match.strong || !bUseStrongFlag) &&
        IsBelowLineThreshold(match.score, 0, 0, 0, 0))
        return DIFF_ONE_SIDE;
    return DIFF_CHANGED;
}

void CObjectPair::BuildIdenticalRows()
{
    m_Status = PAIR_STATUS_IDENTICAL;
    const int leftLines = GetSideLineCount(true);
    const int rightLines = GetSideLineCount(false);
    const int common = std::min(leftLines, rightLines);
    m_Rows.reserve(m_Rows.size() + static_cast<size_t>(std::max(leftLines, rightLines)));
    for (int i = 0; i < common; ++i)
        m_Rows.emplace_back(i, i, DIFF_IDENTICAL);
    // Surplus lines of the longer side still get rows. With 5 left and 3 right lines, the rows are
    // 0 to 2 paired, then left 3 and 4 alone.
    for (int i = common; i < leftLines; ++i)
        m_Rows.emplace_back(i, -1, DIFF_ONE_SIDE);
    for (int i = common; i < rightLines; ++i)
        m_Rows.emplace_back(-1, i, DIFF_ONE_SIDE);
}

void CObjectPair::BuildOneSideRows()
{
    m_Status = PAIR_STATUS_ONE_SIDE;
    // The left object decides the side, so the right one is used only when the left is null.
    const bool bLeft = m_pLeftObject != nullptr;
    const int lines = GetSideLineCount(bLeft);
    for (int i = 0; i < lines; ++i)
        m_Rows.emplace_back(bLeft ? i : -1, bLeft ? -1 : i, DIFF_ONE_SIDE);
}

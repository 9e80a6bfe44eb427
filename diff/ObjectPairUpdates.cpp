// Keeping a leaf's rows in step with edits of one side, without comparing the files
// again: new lines become one-side rows or fill gaps, the rows around an edit are aligned
// again, kinds and runs of touched rows are recomputed from the stored line hashes, and
// the line numbers of the rows below move with the edit.
#include <algorithm>
#include <cwchar>

#include "diff/CharDiff.h"
#include "diff/ObjectPair.h"
#include "parse/CodeObject.h"

namespace {
int& SideLineRef(TDiffItem& row, bool bLeft)
{
    // The reference lets callers write the line of a side; SideLineOf is the read-only counterpart
    // for const rows.
    return bLeft ? row.left : row.right;
}

int SideLineOf(const TDiffItem& row, bool bLeft)
{
    return bLeft ? row.left : row.right;
}

TDiffItem OneSideRow(bool bLeft, int line)
{
    return bLeft ? TDiffItem(line, -1, DIFF_ONE_SIDE) : TDiffItem(-1, line, DIFF_ONE_SIDE);
}
} // namespace

// --- Claimed lines ---------------------------------------------------------------------

void CObjectPair::ShiftClaimedLinesInTree(ILineSource* pSource, int atLine, int delta)
{
    if (!pSource || delta == 0)
        return;
    CObjectPair* root = this;
    // Claims on the same source can sit in any pair, so the walk starts at the root whichever pair
    // was edited.
    while (root->m_pParent)
        root = root->m_pParent;
    std::vector<CObjectPair*> stack{root};
    while (!stack.empty()) {
        CObjectPair* pair = stack.back();
        stack.pop_back();
        for (TClaimedRange& range : pair->m_Claimed) {
            if (range.pSource != pSource)
                continue;
            // For 3 lines inserted at 10, a range 12-15 becomes 15-18, a range 8-11 grows to 8-14,
            // and a range 5-9 stays as it is.
            if (range.first >= atLine) {
                range.first += delta;
                range.last += delta;
            } else if (range.last >= atLine) {
                // Lines inserted inside a range become part of it.
                range.last += delta;
            }
        }
        for (const auto& child : pair->m_AllChildren)
            stack.push_back(child.get());
    }
}

void CObjectPair::DropClaimedLinesInTree(ILineSource* pSource, int firstLine, int lastLine)
{
    if (!pSource || lastLine < firstLine)
        return;
    const int count = lastLine - firstLine + 1;
    // Where a line of the old numbering now stands; a removed line maps onto the first
    // line after the removed ones.
    auto mapStart = [&](int line) { return line < firstLine ? line : line > lastLine ? line - count : firstLine; };
    // A removed end maps onto the line before the removed ones. Dropping 10-12 turns 8-11 into 8-9
    // and 11-15 into 10-12, while 10-12 itself becomes 10-9 and is recognised as empty.
    auto mapEnd = [&](int line) { return line < firstLine ? line : line > lastLine ? line - count : firstLine - 1; };
    CObjectPair* root = this;
    while (root->m_pParent)
        root = root->m_pParent;
    std::vector<CObjectPair*> stack{root};
    while (!stack.empty()) {
        CObjectPair* pair = stack.back();
        stack.pop_back();
        auto& claimed = pair->m_Claimed;
        for (TClaimedRange& range : claimed) {
            if (range.pSource != pSource)
                continue;
            range.first = mapStart(range.first);
            range.last = mapEnd(range.last);
        }
        // Ranges that lost all their lines now end before they start and are erased, so that later
        // shifts cannot revive them.
        claimed.erase(std::remove_if(claimed.begin(), claimed.end(),
                                     [](const TClaimedRange& range) { return range.last < range.first; }),
                      claimed.end());
        for (const auto& child : pair->m_AllChildren)
            stack.push_back(child.get());
    }
}

// --- Row helpers -----------------------------------------------------------------------

void CObjectPair::ShiftSideLines(bool bLeft, int firstItem, int delta)
{
    if (delta == 0)
        return;
    for (size_t i = static_cast<size_t>(std::max(firstItem, 0)); i < m_Rows.size(); ++i) {
        int& line = SideLineRef(m_Rows[i], bLeft);
        if (line >= 0)
            line += delta;
    }
}

void CObjectPair::RecomputeRowKind(int item)
{
    if (item < 0 || item >= GetItemCount())
        return;
    TDiffItem& row = m_Rows[item];
    // The old kind and runs must not survive, but the two line numbers have to, since they are
    // read just below.
    row.Reset();
    if (!m_pLeftObject || !m_pRightObject)
        return;
    if (row.left < 0 || row.right < 0) {
        row.kind = DIFF_ONE_SIDE;
        return;
    }
    row.kind = GetLinePairKind(row.left, row.right);
    // Identical lines have no differing characters, so only other pairs go on to the character
    // comparison.
    if (row.kind == DIFF_IDENTICAL)
        return;
    ComputeRowCharDiff(row);
}

void CObjectPair::RecomputeRowKinds(int firstItem, int lastItem)
{
    // Both ends are clamped, so callers may pass a range that reaches past the rows.
    const int last = std::min(lastItem, GetItemCount() - 1);
    for (int item = std::max(firstItem, 0); item <= last; ++item)
        RecomputeRowKind(item);
}

void CObjectPair::ReDiffRows(int firstItem, int& lastItem, int leftFirst, int leftLast, int rightFirst,
                             int rightLast)
{
    const int count = GetItemCount();
    // The value count is allowed, so that new rows can be appended at the end; an empty item range
    // makes this a pure insertion.
    const int first = std::clamp(firstItem, 0, count);
    const int last = std::min(lastItem, count - 1);
    if (last >= first)
        m_Rows.erase(m_Rows.begin() + first, m_Rows.begin() + last + 1);
    // Lines are relative to the objects, and a last line before the first means that the side has
    // none.
    const int leftCount = leftLast >= leftFirst && leftFirst >= 0 ? leftLast - leftFirst + 1 : 0;
    const int rightCount = rightLast >= rightFirst && rightFirst >= 0 ? rightLast - rightFirst + 1 : 0;
    // The old rows are already gone and nothing takes their place, so lastItem no longer names a
    // rebuilt row here.
    if (leftCount == 0 && rightCount == 0) {
        lastItem = first;
        return;
    }
    TDiffItemVector rows;
    // A side without lines is passed as -1 for both start and count.
    DiffLineRanges(leftCount ? leftFirst : -1, leftCount ? leftCount : -1, rightCount ? rightFirst : -1,
                   rightCount ? rightCount : -1, rows, false);
    // Every line of both ranges must keep a row: an alignment that gives none leaves the
    // lines one-sided rather than dropping them.
    if (rows.empty()) {
        for (int i = 0; i < leftCount; ++i)
            rows.push_back(OneSideRow(true, leftFirst + i));
        for (int i = 0; i < rightCount; ++i)
            rows.push_back(OneSideRow(false, rightFirst + i));
    }
    const int added = static_cast<int>(rows.size());
    m_Rows.insert(m_Rows.begin() + first, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    // The caller gets back the new end of the range: 3 rows put at item 4 give 6, however many
    // rows stood there before.
    lastItem = first + added - 1;
    if (m_bInLineCompare)
        ComputeInlineDiffForRows(true, first, lastItem);
}

void CObjectPair::GetEditRowRange(CPoint rowPosition, int& firstItem, int& lastItem) const
{
    const int count = GetItemCount();
    const int i = rowPosition.y - GetFirstRow(true);
    // Below the last row the edit counts as touching that row; with no rows at all both ends
    // become -1.
    if (i >= count) {
        firstItem = lastItem = count - 1;
        return;
    }
    if (i < 0) {
        firstItem = lastItem = 0;
        return;
    }
    // An identical row stands alone, unless the edit is at column 0 and the row above differs.
    // Then the edit borders on that run, and the range takes in both the run and this row.
    if (m_Rows[i].kind == DIFF_IDENTICAL &&
        (rowPosition.x != 0 || i == 0 || m_Rows[i - 1].kind == DIFF_IDENTICAL)) {
        firstItem = lastItem = i;
        return;
    }
    firstItem = i;
    while (firstItem > 0 && m_Rows[firstItem - 1].kind != DIFF_IDENTICAL)
        --firstItem;
    lastItem = i;
    while (lastItem + 1 < count && m_Rows[lastItem + 1].kind != DIFF_IDENTICAL)
        ++lastItem;
}

void CObjectPair::FindDeletedRows(bool bLeft, CPoint rowPosition, CPoint, CPoint afterDeleted, int& firstItem,
                                  int& lastItem) const
{
    const int count = GetItemCount();
    firstItem = std::clamp(rowPosition.y - GetFirstRow(true), 0, std::max(count - 1, 0));
    // If the last deleted line is found on no row, the range runs to the end of the rows.
    lastItem = count - 1;
    const CCodeObject* object = bLeft ? m_pLeftObject : m_pRightObject;
    if (!object)
        return;
    const int lastDeleted = (afterDeleted.x != 0 ? afterDeleted.y : afterDeleted.y - 1) - object->GetOuterStart(true).y;
    for (int item = firstItem; item < count; ++item) {
        if (SideLineOf(m_Rows[item], bLeft) == lastDeleted) {
            lastItem = item;
            return;
        }
    }
}

// --- The four updates ------------------------------------------------------------------

int CObjectPair::UpdateAfterLineEdit(bool bInserted, ILineSource* pBuffer, int firstLine, int lastLine, int& row,
                                     int& row2, int& out1, int& out2, int& out3)
{
    // The fifth and sixth arguments change meaning with the direction: row2 receives the last new
    // row after an insertion, but the first changed row after a deletion.
    return bInserted ? UpdateAfterLinesInsert(pBuffer, firstLine, lastLine, row, row2, out1, out2, out3)
                     : UpdateAfterLinesDelete(pBuffer, firstLine, lastLine, row, row2, out1, out2, out3);
}

int CObjectPair::UpdateAfterTextEdit(bool bInserted, ILineSource* pBuffer, CPoint start, CPoint end,
                                     CPoint& startRow, CPoint& endRow, int& firstChanged, int& oldLastChanged,
                                     int& newLastChanged)
{
    return bInserted
               ? UpdateAfterTextInsert(pBuffer, start, end, startRow, endRow, firstChanged, oldLastChanged,
                                       newLastChanged)
               : UpdateAfterTextDelete(pBuffer, start, end, startRow, endRow, firstChanged, oldLastChanged,
                                       newLastChanged);
}

int CObjectPair::UpdateAfterLinesInsert(ILineSource* pBuffer, int firstLine, int lastLine, int& row,
                                        int& lastNewRow, int& firstChanged, int& oldLastChanged,
                                        int& newLastChanged)
{
    const int c = lastLine - firstLine + 1;
    if (c <= 0)
        return 0;
    const int oldCount = GetItemCount();
    // Whatever is not the left source is treated as the right side.
    const bool bLeft = pBuffer == m_pLeftSource;
    const CCodeObject* object = bLeft ? m_pLeftObject : m_pRightObject;
    // Existing claims move out of the way before the new lines get their owner, as both calls use
    // the numbering after the insertion.
    ShiftClaimedLinesInTree(pBuffer, firstLine, c);
    SetOwnerOfLines(pBuffer, firstLine, lastLine);

    const int base = GetFirstRow(true);
    // Without the side's object the new lines can only stand on rows of their own.
    const int m = object ? firstLine - object->GetOuterStart(true).y : 0;
    const int i = row - base;
    int f = 0, l = -1;
    GetEditRowRange(CPoint(0, row), f, l);
    // This is the item the last new line would take if the lines were laid on the existing rows
    // from i on.
    const int d = i + c - 1;
    int first = 0, oldLast = 0, newLast = 0;
    // The test of oldCount has to come first: with no rows f can be -1, and m_Rows[f] must not be
    // read.
    if (oldCount == 0 || !object || (f == l && m_Rows[f].kind == DIFF_IDENTICAL)) {
        if (oldCount == 0 || !object) {
            f = oldCount == 0 ? 0 : std::clamp(i, 0, oldCount);
            ShiftSideLines(bLeft, f, c);
        } else if (f == oldCount - 1 && m == SideLineOf(m_Rows[f], bLeft) + 1) {
            f = f + 1;
        } else {
            // The lines go in above f, so the row at f moves down too. Shifting has to precede the
            // insertion, or the new rows would be renumbered as well.
            ShiftSideLines(bLeft, f, c);
        }
        TDiffItemVector rows;
        for (int k = 0; k < c; ++k)
            rows.push_back(OneSideRow(bLeft, m + k));
        m_Rows.insert(m_Rows.begin() + f, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        if (m_bInLineCompare)
            ComputeInlineDiffForRows(true, f, f + c - 1);
        first = f;
        // An old end one before the start says that no old row was replaced.
        oldLast = f - 1;
        newLast = f + c - 1;
    } else {
        // Only the rows below the run are shifted; the run itself is rebuilt from its old bounds
        // further down.
        ShiftSideLines(bLeft, l + 1, c);
        int leftMin, leftMax, rightMin, rightMax;
        GetLineBoundsOfRows(f, l, leftMin, leftMax, rightMin, rightMax);
        const int editedMin = bLeft ? leftMin : rightMin;
        const int editedMax = bLeft ? leftMax : rightMax;
        const int otherMin = bLeft ? rightMin : leftMin;
        const int otherMax = bLeft ? rightMax : leftMax;
        // The edited side is all gaps here and there is room for all new lines, so they fill the
        // gaps and the number of rows stays the same.
        if (editedMin < 0 && l >= d && i >= f) {
            for (int k = 0; k < c; ++k) {
                TDiffItem& target = m_Rows[i + k];
                // Runs that belonged to the gap do not fit the new line, so both sides are cleared
                // before the kind is set.
                target.leftRuns.clear();
                target.rightRuns.clear();
                SideLineRef(target, bLeft) = m + k;
                target.kind = GetLinePairKind(target.left, target.right);
            }
            if (m_bInLineCompare)
                ComputeInlineDiffForRows(true, i, d);
            first = i;
            oldLast = d;
            newLast = d;
        } else {
            const int editedFirst = editedMin < 0 ? m : editedMin;
            const int editedLast = editedMin < 0 ? m + c - 1 : editedMax + c;
            // The pair 0 and -1 stands for an empty range, which ReDiffRows reads as no lines.
            const int otherFirst = otherMin < 0 ? 0 : otherMin;
            const int otherLast = otherMin < 0 ? -1 : otherMax;
            // A copy is passed because ReDiffRows overwrites it, while l is still needed as the
            // old end.
            int last = l;
            if (bLeft)
                ReDiffRows(f, last, editedFirst, editedLast, otherFirst, otherLast);
            else
                ReDiffRows(f, last, otherFirst, otherLast, editedFirst, editedLast);
            first = f;
            oldLast = l;
            newLast = last;
        }
    }
    firstChanged = base + first;
    oldLastChanged = base + oldLast;
    newLastChanged = base + newLast;
    row = firstChanged;
    // The layout is renewed before LineToRow looks up the row of the last new line.
    Relayout();
    lastNewRow = LineToRow(bLeft ? 0 : 1, lastLine);
    // The result is the change in the number of rows, which is 0 when gaps were filled.
    return GetItemCount() - oldCount;
}

int CObjectPair::UpdateAfterLinesDelete(ILineSource* pBuffer, int firstLine, int lastLine, int& row,
                                        int& firstChanged, int& firstChanged2, int& oldLastChanged,
                                        int& newLastChanged)
{
    const int n = lastLine - firstLine + 1;
    if (n <= 0)
        return 0;
    const int oldCount = GetItemCount();
    const bool bLeft = pBuffer == m_pLeftSource;
    const CCodeObject* object = bLeft ? m_pLeftObject : m_pRightObject;
    DropClaimedLinesInTree(pBuffer, firstLine, lastLine);
    const int base = GetFirstRow(true);
    if (oldCount == 0) {
        row = firstChanged = firstChanged2 = oldLastChanged = base;
        // With no rows there is no new range to report, which -1 expresses.
        newLastChanged = -1;
        Relayout();
        return 0;
    }
    int f = 0, l = oldCount - 1;
    // The position after the deletion is column 0 of the next line, so FindDeletedRows looks for
    // lastLine itself.
    if (object)
        FindDeletedRows(bLeft, CPoint(0, row), CPoint(0, firstLine), CPoint(0, lastLine + 1), f, l);
    // Rows below the range are renumbered first; the surviving lines inside it are renumbered
    // through lo and hi.
    ShiftSideLines(bLeft, l + 1, -n);
    int leftMin, leftMax, rightMin, rightMax;
    GetLineBoundsOfRows(f, l, leftMin, leftMax, rightMin, rightMax);
    const int editedMin = bLeft ? leftMin : rightMin;
    const int editedMax = bLeft ? leftMax : rightMax;
    // The rows normally hold exactly the deleted lines on the edited side; any line of
    // theirs that was not deleted keeps a row, renumbered, instead of vanishing.
    int editedFirst = 0, editedLast = -1;
    if (object && editedMin >= 0) {
        const int relFirst = firstLine - object->GetOuterStart(true).y;
        const int relLast = relFirst + n - 1;
        const int lo = editedMin < relFirst ? editedMin : std::max(editedMin, relLast + 1) - n;
        const int hi = editedMax > relLast ? editedMax - n : std::min(editedMax, relFirst - 1);
        if (hi >= lo) {
            editedFirst = lo;
            editedLast = hi;
        }
    }
    const int otherFirst = bLeft ? rightMin : leftMin;
    const int otherLast = bLeft ? rightMax : leftMax;
    // If neither side has a line left, the rows disappear altogether and newLastChanged becomes -1
    // below.
    const bool bAnyLine = editedLast >= editedFirst || otherFirst >= 0;
    int last = l;
    if (bLeft)
        ReDiffRows(f, last, editedFirst, editedLast, otherFirst < 0 ? 0 : otherFirst, otherFirst < 0 ? -1 : otherLast);
    else
        ReDiffRows(f, last, otherFirst < 0 ? 0 : otherFirst, otherFirst < 0 ? -1 : otherLast, editedFirst, editedLast);
    row = firstChanged = firstChanged2 = base + f;
    oldLastChanged = base + l;
    newLastChanged = bAnyLine ? base + last : -1;
    Relayout();
    return GetItemCount() - oldCount;
}

int CObjectPair::UpdateAfterTextInsert(ILineSource* pBuffer, CPoint start, CPoint end, CPoint& startRow,
                                       CPoint& endRow, int& firstChanged, int& oldLastChanged, int& newLastChanged)
{
    const int oldCount = GetItemCount();
    const bool bLeft = pBuffer == m_pLeftSource;
    const CCodeObject* object = bLeft ? m_pLeftObject : m_pRightObject;
    // This is the number of line breaks inserted, and so the number of new lines.
    const int k = std::max(end.y - start.y, 0);
    const bool bIntoGap = pBuffer && pBuffer->IsInsertingIntoGap();
    // A split line keeps its start where it was; text inserted at a line start pushes the
    // whole line down.
    ShiftClaimedLinesInTree(pBuffer, start.x == 0 ? start.y : start.y + 1, k);
    SetOwnerOfLines(pBuffer, start.y, bIntoGap ? end.y - 1 : end.y);
    startRow.x = start.x;
    endRow.x = end.x;
    const int base = GetFirstRow(true);
    const int i = std::max(startRow.y - base, 0);
    const int m = object ? start.y - object->GetOuterStart(true).y : 0;

    // A row with a gap on the edited side takes the line; otherwise a one-sided row is inserted,
    // at the end if item lies beyond it.
    auto placeOrInsert = [&](int item, int line) {
        if (item < GetItemCount() && SideLineOf(m_Rows[item], bLeft) < 0)
            SideLineRef(m_Rows[item], bLeft) = line;
        else
            m_Rows.insert(m_Rows.begin() + std::min(item, GetItemCount()), OneSideRow(bLeft, line));
    };

    if (i >= GetItemCount() || SideLineOf(m_Rows[i], bLeft) < 0) {
        // Typing into a gap: the rows of the gap take the new lines first.
        int placed = 0;
        int item = i;
        while (placed < k && item < GetItemCount() && SideLineOf(m_Rows[item], bLeft) < 0)
            SideLineRef(m_Rows[item++], bLeft) = m + placed++;
        for (; placed < k; ++placed)
            m_Rows.insert(m_Rows.begin() + std::min(item++, GetItemCount()), OneSideRow(bLeft, m + placed));
        RecomputeRowKinds(i, i + k - 1);
        // The new rows already have their final numbers, so shifting starts below them.
        ShiftSideLines(bLeft, i + k, k);
    } else if (k > 0) {
        if (start.x != 0) {
            // The row of the split line keeps its number, and the k lines after it go on the rows
            // that follow.
            for (int j = 1; j <= k; ++j)
                placeOrInsert(i + j, m + j);
            // The range begins with row i, because the split line has lost its tail or gained
            // text.
            RecomputeRowKinds(i, i + k);
            ShiftSideLines(bLeft, i + k + 1, k);
        } else {
            TDiffItemVector rows;
            for (int j = 0; j < k; ++j)
                rows.push_back(OneSideRow(bLeft, m + j));
            m_Rows.insert(m_Rows.begin() + i, std::make_move_iterator(rows.begin()),
                          std::make_move_iterator(rows.end()));
            // The old line now stands at item i + k. It has to get its new number before its kind
            // is recomputed, since the comparison looks the line up by number.
            ShiftSideLines(bLeft, i + k, k);
            RecomputeRowKind(i + k);
        }
    } else {
        // Without a line break no number changes; only the kind and runs of this row can.
        RecomputeRowKind(i);
    }
    endRow.y = startRow.y + k;
    firstChanged = startRow.y;
    // In a gap the row at endRow.y lies after the new lines and is not counted. From row 20 with 2
    // new lines the last changed row is 21 in a gap and 22 otherwise.
    oldLastChanged = newLastChanged = endRow.y - (bIntoGap ? 1 : 0);
    Relayout();
    return GetItemCount() - oldCount;
}

int CObjectPair::UpdateAfterTextDelete(ILineSource* pBuffer, CPoint start, CPoint end, CPoint& startRow,
                                       CPoint& endRow, int& firstChanged, int& oldLastChanged, int& newLastChanged)
{
    const int oldCount = GetItemCount();
    const bool bLeft = pBuffer == m_pLeftSource;
    const int k = std::max(end.y - start.y, 0);
    // The start line survives, joined with the rest of the end line, so the claims lose the lines
    // after it.
    if (k > 0)
        DropClaimedLinesInTree(pBuffer, start.y + 1, end.y);
    const int base = GetFirstRow(true);
    const int i1 = std::max(startRow.y - base, 0);
    // The end is never allowed above the start, which keeps the loop counts below from turning
    // negative.
    const int i2 = std::max(endRow.y - base, i1);
    if (k == 0) {
        for (int item = i1; item <= i2 && item < GetItemCount(); ++item) {
            // One-sided rows and gaps are skipped, since an edit within a line cannot change their
            // kind.
            if (SideLineOf(m_Rows[item], bLeft) >= 0 && m_Rows[item].kind != DIFF_ONE_SIDE)
                RecomputeRowKind(item);
        }
    } else {
        // The row of the end line is included: if it survives, it takes the number of the start
        // line.
        ShiftSideLines(bLeft, i2, -k);
        // Deleting from mid-line keeps the start row and takes the lines from the rows after it;
        // deleting from column 0 keeps the end row instead. For items 4 to 6 the rows visited are
        // 5 and 6, or 4 and 5.
        int item = start.x != 0 ? i1 + 1 : i1;
        // The loop counts old rows rather than comparing item with i2, because an erased row
        // brings the next one to the same index.
        for (int visited = 0; visited < i2 - i1 && item < GetItemCount(); ++visited) {
            TDiffItem& row = m_Rows[item];
            if (SideLineOf(row, bLeft) < 0) {
                ++item;
            } else if (row.kind == DIFF_ONE_SIDE) {
                // The row held nothing but the deleted line, so it goes entirely.
                m_Rows.erase(m_Rows.begin() + item);
            } else {
                // The other side still needs its row, so only the deleted line is cleared and the
                // row becomes one-sided.
                SideLineRef(row, bLeft) = -1;
                RecomputeRowKind(item);
                ++item;
            }
        }
        // After a deletion from column 0, item has come to rest on the row of the old end line,
        // wherever the erasing moved it.
        const int joined = start.x != 0 ? i1 : item;
        if (joined < GetItemCount() && m_Rows[joined].kind != DIFF_ONE_SIDE)
            RecomputeRowKind(joined);
    }
    firstChanged = startRow.y;
    oldLastChanged = endRow.y;
    newLastChanged = startRow.y;
    // The end row is overwritten only after oldLastChanged has been read from it.
    endRow = startRow;
    Relayout();
    // The result is zero or negative here: the number of erased rows with a minus sign.
    return GetItemCount() - oldCount;
}

// Walking the compare tree, diffmark ids, and the edits of the tree and its rows.
#include <algorithm>

#include "diff/ObjectPair.h"
#include "parse/CodeDomain.h"

// With bInherit an id set higher up wins: the nearest ancestor with an id, then this pair, then
// the block. Ancestors are asked before blockIndex is checked, so an index past the last block
// still gives their id; without one it gives -1. If the parent holds 5 and the block 2, the answer
// is 5 with bInherit and 2 without.
int CObjectPair::GetDiffmarkId(int blockIndex, bool bInherit) const
{
    if (bInherit) {
        for (const CObjectPair* p = m_pParent; p; p = p->m_pParent) {
            if (p->m_DiffmarkId >= 0)
                return p->m_DiffmarkId;
        }
    }
    if (blockIndex < 0)
        return m_DiffmarkId;
    if (blockIndex >= GetBlockCount())
        return -1;
    if (bInherit && m_DiffmarkId >= 0)
        return m_DiffmarkId;
    return m_Blocks[static_cast<size_t>(blockIndex)].diffmarkId;
}

bool CObjectPair::SetDiffmarkId(int blockIndex, int id)
{
    if (blockIndex < 0) {
        m_DiffmarkId = id;
        return true;
    }
    if (blockIndex >= GetBlockCount())
        return false;
    m_Blocks[static_cast<size_t>(blockIndex)].diffmarkId = id;
    return true;
}

// Returns the size of the list when this pair is not in it, so callers have to compare before they
// index. The bisection relies on first rows rising along the list, but it is only a shortcut:
// whatever it misses goes to the scan at the end.
int CObjectPair::IndexInList(const std::vector<CObjectPair*>& pairs) const
{
    const int size = static_cast<int>(pairs.size());
    const int row = GetFirstRow(true);
    int lo = 0, hi = size - 1;
    while (hi >= lo) {
        if (pairs[lo] == this)
            return lo;
        if (pairs[hi] == this)
            return hi;
        const int mid = (lo + hi) / 2;
        // mid equals lo once at most two entries are left, and both were just compared.
        if (mid == lo)
            break;
        if (pairs[mid] == this)
            return mid;
        const int midRow = pairs[mid]->GetFirstRow(true);
        if (midRow == row) {
            // Pairs without rows share a first row: look through the rest in order.
            for (int i = mid - 1; i > lo; --i) {
                if (pairs[i] == this)
                    return i;
            }
            for (int i = mid + 1; i < hi; ++i) {
                if (pairs[i] == this)
                    return i;
            }
            break;
        }
        if (row < midRow) {
            // Both ends have been ruled out by now, so each turn drops them along with half of the
            // rest: from 0..8 with mid 4, the upper half continues as 5..7.
            lo = lo + 1;
            hi = mid - 1;
        } else {
            lo = mid + 1;
            hi = hi - 1;
        }
    }
    // The order may not hold before a first layout: a plain scan settles it.
    const auto it = std::find(pairs.begin(), pairs.end(), this);
    return static_cast<int>(it - pairs.begin());
}

// The path runs from the root, which counts as 0, down to this pair: the third child of the root's
// first child gives 0, 0, 2. It is gathered on the climb and therefore reversed at the end.
void CObjectPair::GetIndexPath(std::vector<int>& path, bool bShown) const
{
    path.clear();
    for (const CObjectPair* p = this; p->m_pParent; p = p->m_pParent) {
        const CObjectPair* parent = p->m_pParent;
        int index;
        if (bShown) {
            index = p->IndexInList(parent->m_ShownChildren);
        } else {
            index = static_cast<int>(parent->m_AllChildren.size());
            for (size_t i = 0; i < parent->m_AllChildren.size(); ++i) {
                if (parent->m_AllChildren[i].get() == p) {
                    index = static_cast<int>(i);
                    break;
                }
            }
        }
        path.push_back(index);
    }
    path.push_back(0);
    std::reverse(path.begin(), path.end());
}

// Returns the deepest shown pair that holds the row, or null when the row is outside this pair or
// belongs to no shown child on the way down, even though the pair above holds it.
CObjectPair* CObjectPair::FindPairAtRow(int absoluteRow, bool bSectionParent)
{
    CObjectPair* pair = this;
    if (!pair->IsRowInPair(absoluteRow))
        return nullptr;
    // Down the tree level by level; each level is a bisection over the shown children.
    for (;;) {
        // The grandparent test keeps the root from being returned here. The check comes before the
        // descent, so it covers the starting pair as well and may then return a pair above it.
        if (bSectionParent && pair->m_pParent && pair->m_pParent->m_pParent) {
            for (const CCodeObject* object : {pair->m_pLeftObject, pair->m_pRightObject}) {
                if (object && object->GetKind() != COK_NAMED_SECTION)
                    return pair->m_pParent;
            }
        }
        const auto& shown = pair->m_ShownChildren;
        if (shown.empty())
            return pair;
        CObjectPair* next = nullptr;
        int lo = 0, hi = static_cast<int>(shown.size()) - 1;
        while (hi >= lo && !next) {
            if (shown[lo]->IsRowInPair(absoluteRow)) {
                next = shown[lo];
                break;
            }
            if (shown[hi]->IsRowInPair(absoluteRow)) {
                next = shown[hi];
                break;
            }
            const int mid = (lo + hi) / 2;
            if (mid == lo)
                break;
            if (shown[mid]->IsRowInPair(absoluteRow)) {
                next = shown[mid];
                break;
            }
            if (absoluteRow < shown[mid]->GetFirstRow(true)) {
                lo = lo + 1;
                hi = mid - 1;
            } else {
                lo = mid + 1;
                hi = hi - 1;
            }
        }
        if (!next)
            return nullptr;
        pair = next;
    }
}

// Searches all children, shown or not, a parent before its children. A null pObject matches the
// first pair that has nothing on that side.
CObjectPair* CObjectPair::FindPairByObject(const CCodeObject* pObject, bool bLeft)
{
    std::vector<CObjectPair*> pending{this};
    while (!pending.empty()) {
        CObjectPair* pair = pending.back();
        pending.pop_back();
        if ((bLeft ? pair->m_pLeftObject : pair->m_pRightObject) == pObject)
            return pair;
        for (auto it = pair->m_AllChildren.rbegin(); it != pair->m_AllChildren.rend(); ++it)
            pending.push_back(it->get());
    }
    return nullptr;
}

// Looks for the next shown sibling, and with bClimb for that of each ancestor in turn. A sibling
// found on the way up is returned itself, not its first leaf; the root has none and ends in null.
CObjectPair* CObjectPair::GetNextPair(bool bDomainsOnly, bool bClimb)
{
    for (CObjectPair* pair = this; pair->m_pParent; pair = pair->m_pParent) {
        const auto& shown = pair->m_pParent->m_ShownChildren;
        const auto it = std::find(shown.begin(), shown.end(), pair);
        if (it != shown.end()) {
            for (auto next = it + 1; next != shown.end(); ++next) {
                if (!bDomainsOnly || dynamic_cast<CCodeDomain*>((*next)->m_pLeftObject) ||
                    dynamic_cast<CCodeDomain*>((*next)->m_pRightObject))
                    return *next;
            }
        }
        if (!bClimb)
            return nullptr;
    }
    return nullptr;
}

CObjectPair* CObjectPair::GetNextSectionPair()
{
    if (!m_pParent)
        return nullptr;
    CObjectPair* next = GetNextPair(false, true);
    return next ? next->GetFirstLeaf() : nullptr;
}

CObjectPair* CObjectPair::GetFirstLeaf()
{
    CObjectPair* pair = this;
    while (!pair->m_ShownChildren.empty())
        pair = pair->m_ShownChildren.front();
    return pair;
}

// Works through m_AllChildren so that pairs not shown are turned round too. Each pair is popped
// once and thus swapped once. Row kinds and the pair's own diffmark id stay as they are.
void CObjectPair::SwapSides()
{
    std::vector<CObjectPair*> pending{this};
    while (!pending.empty()) {
        CObjectPair* pair = pending.back();
        pending.pop_back();
        std::swap(pair->m_pLeftObject, pair->m_pRightObject);
        std::swap(pair->m_pLeftSource, pair->m_pRightSource);
        for (TDiffItem& row : pair->m_Rows) {
            std::swap(row.left, row.right);
            std::swap(row.leftRuns, row.rightRuns);
        }
        for (TDiffBlock& block : pair->m_Blocks)
            block.SwapSides();
        for (auto& child : pair->m_AllChildren) {
            if (child)
                pending.push_back(child.get());
        }
    }
}

// Deletes nothing in either mode: the shown list holds plain pointers, and for m_AllChildren
// ownership is released to the caller, which has to take it up. A pair that is not listed is
// passed over without a sign.
void CObjectPair::RemoveChild(CObjectPair* pPair, bool bShown)
{
    if (bShown) {
        const int index = pPair->IndexInList(m_ShownChildren);
        if (index < static_cast<int>(m_ShownChildren.size()))
            m_ShownChildren.erase(m_ShownChildren.begin() + index);
        return;
    }
    for (auto it = m_AllChildren.begin(); it != m_AllChildren.end(); ++it) {
        if (it->get() == pPair) {
            it->release(); // the caller owns it from now on
            m_AllChildren.erase(it);
            return;
        }
    }
}

// Takes this pair out and then each ancestor below the root that this leaves empty. The shown and
// the owning lists are climbed separately, as one may be empty before the other. With bFromAll the
// result owns the removed pairs, this one first, so dropping it destroys the object the method was
// called on.
std::vector<std::unique_ptr<CObjectPair>> CObjectPair::DetachFromParent(bool bFromShown, bool bFromAll)
{
    std::vector<std::unique_ptr<CObjectPair>> owned;
    if (bFromShown) {
        for (CObjectPair* pair = this; pair->m_pParent; pair = pair->m_pParent) {
            CObjectPair* parent = pair->m_pParent;
            parent->RemoveChild(pair, true);
            if (!parent->m_ShownChildren.empty())
                break;
        }
    }
    if (bFromAll) {
        for (CObjectPair* pair = this; pair->m_pParent; pair = pair->m_pParent) {
            CObjectPair* parent = pair->m_pParent;
            // An emptied parent taken out in turn would still own the pair below it
            // through nothing: each one taken out is handed to the caller.
            const bool bListed = std::any_of(parent->m_AllChildren.begin(), parent->m_AllChildren.end(),
                                             [&](const auto& child) { return child.get() == pair; });
            // RemoveChild does nothing for a pair it cannot find; going on would put a pair that
            // was never released into owned.
            if (!bListed)
                break;
            parent->RemoveChild(pair, false);
            owned.emplace_back(pair);
            if (!parent->m_AllChildren.empty())
                break;
        }
    }
    return owned;
}

// Takes the rows as in and out values: -1 at one end stands for the other end, and -1 at both
// leaves all bounds at -1. A negative mode moves startRow back over one-sided rows, a positive one
// moves endRow forward. With endRow 5, exclusive, rows 3 and 4 one-sided and row 2 not, mode -1
// gives startRow 3.
void CObjectPair::ScanRowLines(int& leftMin, int& leftMax, int& rightMin, int& rightMax, int& startRow, int& endRow,
                               int mode, bool bInclusive) const
{
    leftMin = leftMax = rightMin = rightMax = -1;
    if (startRow == -1)
        startRow = endRow;
    if (endRow == -1)
        endRow = startRow;
    if (startRow == -1)
        return;
    const int count = GetItemCount();
    // The rows to take: the run of one-sided rows before or after the stretch, or the
    // stretch itself.
    int first = std::max(bInclusive ? startRow : startRow + 1, 0);
    int last = std::min(bInclusive ? endRow : endRow - 1, count - 1);
    if (mode < 0) {
        first = last;
        while (first >= 0 && m_Rows[static_cast<size_t>(first)].kind == DIFF_ONE_SIDE)
            --first;
        startRow = ++first;
    } else if (mode > 0) {
        last = first;
        while (last < count && m_Rows[static_cast<size_t>(last)].kind == DIFF_ONE_SIDE)
            ++last;
        endRow = --last;
    }
    GetLineBoundsOfRows(first, last, leftMin, leftMax, rightMin, rightMax);
}

// Both ends are inclusive. The clamp lets lastItem be firstItem - 1, which removes nothing and
// makes this a plain insertion. newRows is moved from and comes back empty.
void CObjectPair::ReplaceRows(int firstItem, int lastItem, TDiffItemVector& newRows)
{
    const int count = GetItemCount();
    firstItem = std::clamp(firstItem, 0, count);
    lastItem = std::clamp(lastItem, firstItem - 1, count - 1);
    // The new rows take the places of the old ones first, so that the rows after them
    // move once (a long pair has many rows after a join), not out and back in.
    const int removed = lastItem - firstItem + 1;
    const int inserted = static_cast<int>(newRows.size());
    const int overwrite = std::min(removed, inserted);
    // Good for a single insert or erase, since either one invalidates it. With 5 rows out and 3
    // in, 3 are overwritten and 2 erased.
    const auto target = m_Rows.begin() + firstItem;
    std::move(newRows.begin(), newRows.begin() + overwrite, target);
    if (inserted > removed)
        m_Rows.insert(target + overwrite, std::make_move_iterator(newRows.begin() + overwrite),
                      std::make_move_iterator(newRows.end()));
    else if (removed > inserted)
        m_Rows.erase(target + overwrite, target + removed);
    newRows.clear();
    if (m_bInLineCompare && inserted > 0)
        ComputeInlineDiffForRows(true, firstItem, firstItem + inserted - 1);
}

// A negative count works as its absolute value, still counting up from firstItem. Counts past the
// end are cut: of 10 rows, 5 from row 8 on erase rows 8 and 9.
void CObjectPair::EraseRows(int firstItem, int count)
{
    count = std::abs(count);
    if (count == 0 || firstItem < 0 || firstItem >= GetItemCount())
        return;
    const int last = std::min(firstItem + count, GetItemCount());
    m_Rows.erase(m_Rows.begin() + firstItem, m_Rows.begin() + last);
}

// Puts the left line of one row and the right line of another on a single row and lays out the
// rows around them again. Example: rows 4 to 6 show 10/7, 11/8 and 12/9, with no one-sided rows
// around; joining left 10 with right 9 gives right 7 and 8 alone, 10/9, then left 11 and 12 alone.
// So firstChanged is 4, oldLast 6 and newLast 8. On false no row has changed and the three outputs
// are not set.
bool CObjectPair::JoinRows(int firstRow, int secondRow, bool bOrder, bool bAbsolute, int& firstChanged,
                           int& oldLast, int& newLast)
{
    if (!bOrder)
        std::swap(firstRow, secondRow);
    const int base = bAbsolute ? GetFirstRow(true) : 0;
    const int row1 = firstRow - base;  // holds the chosen left line
    const int row2 = secondRow - base; // holds the chosen right line
    const int count = GetItemCount();
    if (row1 < 0 || row1 >= count || row2 < 0 || row2 >= count)
        return false;
    const int L = m_Rows[static_cast<size_t>(row1)].left;
    const int R = m_Rows[static_cast<size_t>(row2)].right;
    if (L < 0 || R < 0)
        return false;

    // s: the side whose chosen line sits in the earlier row, o the other side.
    const bool bLeftFirst = row1 <= row2;
    const int early = bLeftFirst ? row1 : row2;
    const int late = bLeftFirst ? row2 : row1;
    struct TBounds {
        int lines[2][2]; // [side][min, max]
    };
    auto scan = [&](int start, int end, int mode, int& outStart, int& outEnd) {
        TBounds b;
        outStart = start;
        outEnd = end;
        ScanRowLines(b.lines[0][0], b.lines[0][1], b.lines[1][0], b.lines[1][1], outStart, outEnd, mode, false);
        return b;
    };
    // A is the run of one-sided rows right before the early row, B the rows strictly between, C
    // the run right after the late one. The scans of A and C also widen the stretch that is
    // replaced; early and late themselves are in no scan, so lineOf supplies their lines.
    int stretchStart = early, stretchEnd = late, dummyStart = 0, dummyEnd = 0;
    const TBounds A = scan(-1, early, -1, stretchStart, dummyEnd);
    const TBounds B = scan(early, late, 0, dummyStart, dummyEnd);
    const TBounds C = scan(late, -1, 1, dummyStart, stretchEnd);
    if (stretchEnd < late)
        stretchEnd = late;
    const int s = bLeftFirst ? 0 : 1;
    const int o = 1 - s;
    auto lineOf = [&](int item, int side) {
        const TDiffItem& row = m_Rows[static_cast<size_t>(item)];
        return side == 0 ? row.left : row.right;
    };
    auto firstOf = [](int a, int b, int c) { return a >= 0 ? a : b >= 0 ? b : c; };
    TDiffItemVector rows;
    auto diffRanges = [&](int sideSMin, int sideSMax, int sideOMin, int sideOMax) {
        const int sCount = sideSMin >= 0 && sideSMax >= sideSMin ? sideSMax - sideSMin + 1 : 0;
        const int oCount = sideOMin >= 0 && sideOMax >= sideOMin ? sideOMax - sideOMin + 1 : 0;
        const int leftStart = s == 0 ? sideSMin : sideOMin, leftCount = s == 0 ? sCount : oCount;
        const int rightStart = s == 0 ? sideOMin : sideSMin, rightCount = s == 0 ? oCount : sCount;
        if (leftCount == 0 && rightCount == 0)
            return;
        const size_t before = rows.size();
        if (leftCount == 0 || rightCount == 0 ||
            !DiffLineRanges(leftCount ? leftStart : -1, leftCount ? leftCount : -1, rightCount ? rightStart : -1,
                            rightCount ? rightCount : -1, rows, false)) {
            // No line may be lost: what the pairing could not place stands on its own rows.
            FreeDiffItems(rows, before);
            EmitOneSidedRanges(leftStart, leftCount, rightStart, rightCount, rows);
        }
    };
    // Before the joined row: side s of A against side o up to the end of B.
    diffRanges(A.lines[s][0], A.lines[s][1], firstOf(A.lines[o][0], lineOf(early, o), B.lines[o][0]),
               firstOf(B.lines[o][1], lineOf(early, o), A.lines[o][1]));
    rows.emplace_back(L, R, GetLinePairKind(L, R), ORIGIN_SEQUENCE);
    // After it: side s from B on against side o of C.
    diffRanges(firstOf(B.lines[s][0], lineOf(late, s), C.lines[s][0]),
               firstOf(C.lines[s][1], lineOf(late, s), B.lines[s][1]), C.lines[o][0], C.lines[o][1]);
    // ReplaceRows empties rows, so the count is taken first.
    const int inserted = static_cast<int>(rows.size());
    ReplaceRows(stretchStart, stretchEnd, rows);
    firstChanged = stretchStart + base;
    oldLast = stretchEnd + base;
    newLast = stretchStart + inserted - 1 + base;
    return true;
}

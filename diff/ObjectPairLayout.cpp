// The layout of the compare tree into screen lines, and the row shifts that keep a laid
// out tree consistent when rows or child pairs are added.
#include <algorithm>

#include "diff/MergeDocument.h"
#include "diff/ObjectPair.h"

// Assigns row ranges to the pairs of the compare tree and moves them when the tree grows. A pair's
// rows count from the start of its parent, so a pair that moves carries its subtree along, and
// only later siblings and the last rows of ancestors need a change. LayoutRows clears old rows
// through ResetRows, walks the children in order and rebuilds the shown lists, which the shifting
// and inserting methods then search to find their place. Hidden children stay in the owning list
// but get no rows.
void CObjectPair::ResetRows()
{
    // Iterative: only shown children were laid out, and they nest as deep as the sections.
    std::vector<CObjectPair*> pending{this};
    while (!pending.empty()) {
        CObjectPair* pair = pending.back();
        pending.pop_back();
        pair->m_FirstRow = 0;
        pair->m_LastRow = 0;
        pending.insert(pending.end(), pair->m_ShownChildren.begin(), pair->m_ShownChildren.end());
        pair->m_ShownChildren.clear();
    }
}

// Returns the row after the pair's last one. With two children of 3 and 2 rows under a pair that
// starts at 10, the children get 0 to 2 and 3 to 4, the pair ends at 10 + 5 - 1 = 14 and the
// result is 15.
int CObjectPair::LayoutRows(IMergeDocument& doc, int firstRow, bool bRegister)
{
    ResetRows();
    // Each frame is an inner pair whose children are being laid out, with its running row.
    struct TFrame {
        CObjectPair* pPair;
        size_t next;
        int row;
    };
    const TCompareMode mode = doc.GetCompareMode();
    // In the modes above this one the pair gets the single row firstRow, and its children are not
    // visited.
    const bool bLayout = mode <= COMPARE_MODE_WHOLE_FILE_TEXT;
    auto begin = [&](CObjectPair* pair, int start, std::vector<TFrame>& stack) -> bool {
        pair->m_FirstRow = start;
        pair->m_LastRow = start;
        if (!bLayout)
            return true;
        // False means the range is still open: the last row of an inner pair is known only when
        // its frame is popped.
        if (!pair->m_AllChildren.empty()) {
            stack.push_back({pair, 0, 0});
            return false;
        }
        const int f = pair->GetFirstRow(true);
        const int end = doc.InsertScreenLines(f, pair->GetItemCount(), pair, false);
        // The end is one past the last inserted line. A pair without lines ends one row before it
        // starts, so its next sibling starts on the same row.
        pair->m_LastRow += end - f - 1;
        if (bRegister && pair->m_Status != PAIR_STATUS_IDENTICAL)
            doc.InsertDiffPair(pair);
        return true;
    };
    std::vector<TFrame> stack;
    if (begin(this, firstRow, stack))
        return m_LastRow + 1;
    while (!stack.empty()) {
        TFrame& top = stack.back();
        CObjectPair* pair = top.pPair;
        if (top.next < pair->m_AllChildren.size()) {
            CObjectPair* child = pair->m_AllChildren[top.next++].get();
            if (doc.IsPairHidden(child))
                continue;
            pair->m_ShownChildren.push_back(child);
            // The reset at the top reaches only children that were shown before. One that was
            // hidden may still hold an old shown list, to which this layout would append.
            child->ResetRows();
            // A push can move the stack's storage and leave top dangling, so top is used again
            // only after true, when nothing was pushed.
            if (begin(child, top.row, stack))
                top.row = child->m_LastRow + 1;
            continue;
        }
        pair->m_LastRow += top.row - 1;
        const int after = pair->m_LastRow + 1;
        stack.pop_back();
        if (!stack.empty())
            stack.back().row = after;
    }
    return m_LastRow + 1;
}

void CObjectPair::Relayout()
{
    BuildBlocks(false);
    ComputeStatus();
    // Only this pair's own range is set here; ShiftFollowingSiblings is what moves the pairs after
    // it.
    m_LastRow = m_FirstRow + GetItemCount() - 1;
}

// Moves the shown children from index on and grows this pair by delta, then does the same for the
// later siblings at each level above. A negative index counts as 0.
void CObjectPair::ShiftChildRows(int index, int delta)
{
    // Up the tree level by level rather than by recursion.
    CObjectPair* pair = this;
    for (;;) {
        for (size_t i = static_cast<size_t>(std::max(index, 0)); i < pair->m_ShownChildren.size(); ++i) {
            pair->m_ShownChildren[i]->m_FirstRow += delta;
            pair->m_ShownChildren[i]->m_LastRow += delta;
        }
        pair->m_LastRow += delta;
        if (delta == 0 || !pair->m_pParent)
            return;
        CObjectPair* parent = pair->m_pParent;
        auto it = std::find(parent->m_ShownChildren.begin(), parent->m_ShownChildren.end(), pair);
        // A pair its parent does not show takes up no rows there, so nothing above it moves.
        if (it == parent->m_ShownChildren.end())
            return;
        index = static_cast<int>(it - parent->m_ShownChildren.begin()) + 1;
        pair = parent;
    }
}

void CObjectPair::ShiftFollowingSiblings(int delta)
{
    if (delta == 0 || !m_pParent)
        return;
    auto& shown = m_pParent->m_ShownChildren;
    auto it = std::find(shown.begin(), shown.end(), this);
    if (it == shown.end())
        return;
    m_pParent->ShiftChildRows(static_cast<int>(it - shown.begin()) + 1, delta);
}

void CObjectPair::AddChildPair(std::unique_ptr<CObjectPair> pair)
{
    pair->m_pParent = this;
    m_ShownChildren.push_back(pair.get());
    m_AllChildren.push_back(std::move(pair));
}

// Walks the shown children along the path and hands the new pairs to the parent it reaches. Path
// {0, 2, 1} at depth 1 enters shown child 2 and inserts at position 1 there; entry 0 is not read.
void CObjectPair::InsertChildPairsAtPath(const std::vector<int>& path, int depth,
                                         std::vector<std::unique_ptr<CObjectPair>>& pairs)
{
    depth = std::max(depth, 1);
    std::vector<CObjectPair*> visited;
    CObjectPair* pair = this;
    for (;;) {
        if (static_cast<int>(path.size()) <= depth)
            break;
        visited.push_back(pair);
        int a = path[static_cast<size_t>(depth)];
        if (static_cast<int>(path.size()) == depth + 1) {
            a = std::clamp(a, 0, static_cast<int>(pair->m_ShownChildren.size()));
            // The index in the all-children list of the shown child at a.
            int allIndex = static_cast<int>(pair->m_AllChildren.size());
            // Positions in the two lists differ once a child is hidden, so the new pairs go right
            // before the same child in both.
            if (a < static_cast<int>(pair->m_ShownChildren.size())) {
                for (size_t i = 0; i < pair->m_AllChildren.size(); ++i) {
                    if (pair->m_AllChildren[i].get() == pair->m_ShownChildren[static_cast<size_t>(a)]) {
                        allIndex = static_cast<int>(i);
                        break;
                    }
                }
            }
            int total = 0;
            for (auto& newPair : pairs) {
                CObjectPair* p = newPair.get();
                const int first = p->GetFirstRow(true);
                const int last = p->GetLastRow(true);
                // The rows the pair laid out: a pair with child pairs has none of its
                // own, its children hold them.
                total += std::max(last - first + 1, 0);
                p->m_pParent = pair;
                // Rows are relative to the parent, so the absolute rows read before the parent
                // changed are written back under the new one.
                p->SetFirstRow(first, true);
                p->SetLastRow(last, true);
                pair->m_AllChildren.insert(pair->m_AllChildren.begin() + allIndex++, std::move(newPair));
                pair->m_ShownChildren.insert(pair->m_ShownChildren.begin() + a++, p);
            }
            pairs.clear();
            // By now a points past the inserted pairs, so only the children after them move.
            pair->ShiftChildRows(a, total);
            break;
        }
        // A step that leads nowhere inserts nothing and leaves the new pairs with the caller.
        if (a < 0 || a >= static_cast<int>(pair->m_ShownChildren.size()))
            break;
        pair = pair->m_ShownChildren[static_cast<size_t>(a)];
        ++depth;
    }
    // Deepest first, so each parent's status is computed after that of the child below it on the
    // path.
    for (auto it = visited.rbegin(); it != visited.rend(); ++it)
        (*it)->ComputeStatus();
}

// Binary search in a list sorted by absolute first row. True means this pair was met at index,
// false that index is where it belongs. For row 15 among 0, 10, 20, 30 the middle is 10, both
// bounds move to 2, and 20 gives index 2.
bool CObjectPair::FindInsertPosition(const std::vector<CObjectPair*>& pairs, int& index) const
{
    const int row = GetFirstRow(true);
    int lo = 0;
    int hi = static_cast<int>(pairs.size()) - 1;
    while (hi >= lo) {
        if (pairs[lo] == this) {
            index = lo;
            return true;
        }
        if (pairs[lo]->GetFirstRow(true) >= row) {
            index = lo;
            return false;
        }
        if (pairs[hi] == this) {
            index = hi;
            return true;
        }
        const int hiRow = pairs[hi]->GetFirstRow(true);
        if (hiRow < row) {
            index = hi + 1;
            return false;
        }
        if (hiRow == row) {
            index = hi;
            return false;
        }
        const int mid = (lo + hi) / 2;
        // The bounds are neighbours here, one starting before this pair and one after it, so its
        // place is between them.
        if (mid == lo) {
            index = hi;
            return false;
        }
        if (pairs[mid] == this) {
            index = mid;
            return true;
        }
        const int midRow = pairs[mid]->GetFirstRow(true);
        if (midRow == row) {
            index = mid;
            return false;
        }
        if (midRow > row) {
            lo = lo + 1;
            hi = mid;
        } else {
            lo = mid + 1;
            hi = hi - 1;
        }
    }
    // The bounds crossed: everything before lo starts before this pair and everything
    // after the last hi after it, so lo keeps the list in row order. An empty list
    // leaves the index as the caller set it.
    if (!pairs.empty())
        index = lo;
    return false;
}

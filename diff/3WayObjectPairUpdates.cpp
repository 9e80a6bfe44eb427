// Edits of the merged pane of a three-way merge, the only pane that can be edited: the
// rows keep their merged lines on the text the user sees, and a row the user typed in
// counts as decided by the merged text itself.
#include <algorithm>

#include "diff/3WayObjectPair.h"
#include "parse/CodeObject.h"

namespace {
// Builds a row for merged text that has no row to go to. Both kinds are one-sided because neither
// other side has a counterpart, and only the merged slot is given a line here.
std::unique_ptr<T3WayItem> NewMergedItem(int mergedLine)
{
    auto item = std::make_unique<T3WayItem>();
    item->theirKind = item->mineKind = DIFF_ONE_SIDE;
    item->mergeSource = MERGE_SOURCE_MERGED;
    item->mergeState = MERGE_STATE_MERGED;
    item->lines[SIDE_MERGED] = mergedLine;
    return item;
}
} // namespace

// Drops rows in the inclusive item range whose four line slots are all negative, and returns how
// many went. A row that still holds a line on one side stays as a gap in the others.
int C3WayObjectPair::RemoveLinelessRows(int firstItem, int lastItem)
{
    int removed = 0;
    // Walking backwards keeps the indexes still to be visited valid after an erase. The bounds are
    // clipped to the item list, so an empty list gives no pass at all.
    for (int i = std::min(lastItem, GetItemCount() - 1); i >= std::max(firstItem, 0); --i) {
        const T3WayItem& item = *m_Items[static_cast<size_t>(i)];
        if (item.lines[0] < 0 && item.lines[1] < 0 && item.lines[2] < 0 && item.lines[3] < 0) {
            m_Items.erase(m_Items.begin() + i);
            ++removed;
        }
    }
    return removed;
}

int C3WayObjectPair::UpdateAfterLinesInsert(ILineSource* pBuffer, int firstLine, int lastLine, int& row,
                                            int& lastRow, int& firstChanged, int& oldLastChanged,
                                            int& newLastChanged)
{
    // An empty line range returns before the output arguments are written, so a caller must not
    // read them after a 0 that came from here.
    if (lastLine < firstLine)
        return 0;
    if (lastRow < 0)
        lastRow = row + lastLine - firstLine;
    ShiftClaimedLinesInTree(pBuffer, firstLine, lastLine - firstLine + 1);
    const int delta = UpdateAfterLinesInsert(firstLine, lastLine, row);
    firstChanged = row;
    oldLastChanged = lastRow;
    newLastChanged = lastRow + delta;
    return delta;
}

int C3WayObjectPair::UpdateAfterLinesDelete(ILineSource* pBuffer, int firstLine, int lastLine, int& row,
                                            int& lastRow, int& firstChanged2, int& oldLastChanged,
                                            int& newLastChanged)
{
    if (lastLine < firstLine)
        return 0;
    DropClaimedLinesInTree(pBuffer, firstLine, lastLine);
    const int delta = UpdateAfterLinesDelete(firstLine, lastLine, row, lastRow);
    firstChanged2 = row;
    oldLastChanged = lastRow;
    newLastChanged = lastRow + delta;
    return delta;
}

int C3WayObjectPair::UpdateAfterTextInsert(ILineSource* pBuffer, CPoint start, CPoint end, CPoint& startRow,
                                           CPoint& endRow, int& firstChanged, int& oldLastChanged,
                                           int& newLastChanged)
{
    const int before = GetItemCount();
    const int breaks = std::max(end.y - start.y, 0);
    const bool bIntoGap = pBuffer && pBuffer->IsInsertingIntoGap();
    const int lastLine = bIntoGap ? end.y - 1 : end.y;
    // Text inserted at column 0 pushes the whole start line down, so claims move from start.y on.
    // Further right, the head of that line stays where it is and only the lines after it move.
    ShiftClaimedLinesInTree(pBuffer, start.x == 0 ? start.y : start.y + 1, breaks);
    // Inserting into a gap leaves the line at end.y outside the new text, so ownership stops one
    // line earlier than for an insert into an existing line.
    SetOwnerOfLines(pBuffer, start.y, lastLine);
    startRow.x = start.x;
    endRow.x = end.x;

    // Item slots count merged lines from MergedStartLine, while the buffer positions are absolute,
    // hence the subtraction for next and lastNew.
    const int mergedStart = MergedStartLine();
    const int firstItem = std::clamp(startRow.y - GetFirstRow(true), 0, GetItemCount());
    int next = start.y - mergedStart;
    const int lastNew = lastLine - mergedStart;
    int i = firstItem;
    for (; i < GetItemCount() && next <= lastNew; ++i) {
        T3WayItem& item = *m_Items[i];
        // The first row is exempt because it is the row being edited and may already hold the
        // start line. Any later row with a merged line shows text below the insert and must not be
        // overwritten.
        if (i > firstItem && item.lines[SIDE_MERGED] >= 0)
            break;
        item.mergeSource = MERGE_SOURCE_MERGED;
        item.mergeState = MERGE_STATE_MERGED;
        item.lines[SIDE_MERGED] = next++;
        if (item.theirKind != DIFF_IDENTICAL || item.mineKind != DIFF_IDENTICAL)
            item.runs[SIDE_MERGED].reset();
    }
    // Lines left over when the gap rows run out get rows of their own, inserted in order before
    // the row that stopped the loop. Advancing i with each one leaves it just past the new text.
    for (; next <= lastNew; ++i)
        m_Items.insert(m_Items.begin() + i, NewMergedItem(next++));
    for (int later = i; later < GetItemCount(); ++later) {
        if (m_Items[later]->lines[SIDE_MERGED] >= 0)
            m_Items[later]->lines[SIDE_MERGED] += breaks;
    }
    const int removed = RemoveEmptyRows(firstItem, i - 1);
    endRow.y = startRow.y + breaks;
    firstChanged = startRow.y;
    oldLastChanged = newLastChanged = endRow.y - removed;
    Relayout();
    return GetItemCount() - before;
}

int C3WayObjectPair::UpdateAfterTextDelete(ILineSource* pBuffer, CPoint start, CPoint end, CPoint& startRow,
                                           CPoint& endRow, int& firstChanged, int& oldLastChanged,
                                           int& newLastChanged)
{
    const int before = GetItemCount();
    const int breaks = std::max(end.y - start.y, 0);
    // The text left after a delete is joined onto start.y, so that line keeps its claim and only
    // the lines below it, through end.y, lose theirs.
    if (breaks > 0)
        DropClaimedLinesInTree(pBuffer, start.y + 1, end.y);
    const int count = GetItemCount();
    // Both indexes are clamped to an existing item. With no items they become 0, and the i < count
    // test in the loop below prevents the access.
    const int firstItem = std::clamp(startRow.y - GetFirstRow(true), 0, std::max(count - 1, 0));
    const int lastItem = std::clamp(endRow.y - GetFirstRow(true), firstItem, std::max(count - 1, 0));
    for (int i = lastItem; i >= firstItem && i < count; --i) {
        T3WayItem& item = *m_Items[i];
        item.mergeSource = MERGE_SOURCE_MERGED;
        item.mergeState = MERGE_STATE_MERGED;
        item.runs[SIDE_MERGED].reset();
        if (i > firstItem)
            item.lines[SIDE_MERGED] = -1;
    }
    for (int later = lastItem + 1; later < count; ++later) {
        if (m_Items[later]->lines[SIDE_MERGED] >= 0)
            m_Items[later]->lines[SIDE_MERGED] -= breaks;
    }
    // This has to follow the renumbering above, which relies on lastItem and count from before any
    // row is erased. Cleared rows survive if another side still has a line in them.
    const int removed = count > 0 ? RemoveLinelessRows(firstItem, lastItem) : 0;
    firstChanged = startRow.y;
    oldLastChanged = endRow.y;
    newLastChanged = endRow.y - removed;
    // The caret collapses to the start only now, since the changed range above is computed from
    // the old end row.
    endRow = startRow;
    Relayout();
    return GetItemCount() - before;
}

// Takes a snapshot of line slots, kinds and merge decisions for RestoreRows. The runs are not part
// of it.
std::vector<T3WayRowState> C3WayObjectPair::SaveRows() const
{
    std::vector<T3WayRowState> rows;
    rows.reserve(m_Items.size());
    for (const auto& item : m_Items) {
        T3WayRowState& row = rows.emplace_back();
        std::copy(std::begin(item->lines), std::end(item->lines), std::begin(row.lines));
        row.theirKind = item->theirKind;
        row.mineKind = item->mineKind;
        row.mergeSource = item->mergeSource;
        row.mergeState = item->mergeState;
    }
    return rows;
}

// Puts a snapshot back and sets delta to the change in row count. If the merged lines do not
// match, it returns false with delta 0 and the rows untouched.
bool C3WayObjectPair::RestoreRows(const std::vector<T3WayRowState>& rows, int& delta)
{
    delta = 0;
    // The merged lines must be those the pair shows now, in order: rows saved over other
    // text would point at the wrong lines.
    auto mergedLines = [](auto first, auto last, auto line) {
        std::vector<int> out;
        for (; first != last; ++first)
            if (line(*first) >= 0)
                out.push_back(line(*first));
        return out;
    };
    // Gaps are skipped on both sides, so rows holding 4, -1, 5 match rows holding 4, 5: the layout
    // may differ, but the sequence of merged lines may not.
    const auto saved =
        mergedLines(rows.begin(), rows.end(), [](const T3WayRowState& r) { return r.lines[SIDE_MERGED]; });
    const auto current = mergedLines(m_Items.begin(), m_Items.end(),
                                     [](const T3WayItemPtr& i) { return i->lines[SIDE_MERGED]; });
    if (saved != current)
        return false;
    const int before = GetItemCount();
    std::vector<T3WayItemPtr> items;
    items.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const T3WayRowState& row = rows[i];
        T3WayItemPtr item;
        if (i < m_Items.size()) {
            const T3WayItem& old = *m_Items[i];
            const bool same = std::equal(std::begin(row.lines), std::end(row.lines), std::begin(old.lines)) &&
                              row.theirKind == old.theirKind && row.mineKind == old.mineKind &&
                              row.mergeSource == old.mergeSource && row.mergeState == old.mergeState;
            // An unchanged row at the same index is moved over whole, which keeps its runs. The
            // moved-from entries in m_Items are null until the list is replaced after the loop, so
            // nothing may walk it before then.
            if (same)
                item = std::move(m_Items[i]);
        }
        if (!item) {
            item = std::make_unique<T3WayItem>();
            std::copy(std::begin(row.lines), std::end(row.lines), std::begin(item->lines));
            item->theirKind = row.theirKind;
            item->mineKind = row.mineKind;
            item->mergeSource = row.mergeSource;
            item->mergeState = row.mergeState;
        }
        items.push_back(std::move(item));
    }
    m_Items = std::move(items);
    Relayout();
    delta = GetItemCount() - before;
    return true;
}

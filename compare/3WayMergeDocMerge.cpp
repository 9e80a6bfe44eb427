// The merge commands of the three-way document and the upkeep of the four panes'
// rows after the merged pane was edited.
#include <algorithm>

#include "compare/3WayMergeDoc.h"
#include "platform/base/UiHooks.h"
#include "settings/AppServices.h"

// --- Merge commands -------------------------------------------------------------------

bool C3WayMergeDoc::ApplyMergeCommand(int firstRow, int lastRow, int kind)
{
    // Line kinds take just the given rows, block kinds widen them to the whole diff block around
    // them. A kind not listed here returns false before any pane is touched.
    switch (kind) {
    case MERGE_LINES_FROM_THEIR:
        return UseLinesFromSide(firstRow, lastRow, SIDE_THEIR);
    case MERGE_LINES_FROM_MINE:
        return UseLinesFromSide(firstRow, lastRow, SIDE_MINE);
    case MERGE_BLOCK_FROM_THEIR:
        return UseBlockFromSide(firstRow, lastRow, SIDE_THEIR);
    case MERGE_BLOCK_FROM_MINE:
        return UseBlockFromSide(firstRow, lastRow, SIDE_MINE);
    case MERGE_BLOCK_THEIR_THEN_MINE:
        return UseBlockFromBoth(firstRow, lastRow, false);
    case MERGE_BLOCK_MINE_THEN_THEIR:
        return UseBlockFromBoth(firstRow, lastRow, true);
    default:
        return false;
    }
}

// The owner is read from the merged buffer's screen line, so the rows must already be laid out
// when this is asked. A row out of range, or one whose owner is not a three-way pair, gives null,
// and callers have to test for it.
C3WayObjectPair* C3WayMergeDoc::PairAtRow(int row) const
{
    const C3WayTextBuffer* merged = GetMergedBuffer();
    if (row < 0 || row >= merged->GetScreenLineCount())
        return nullptr;
    return dynamic_cast<C3WayObjectPair*>(merged->GetScreenLineInfo(row).m_pOwner);
}

// Testing the two end rows is enough: blocks are ordered and disjoint, so when both ends lie in
// one block the rows between them do too. An end row outside the blocks gives false silently; the
// message appears just for two different blocks. The out values may name a block even after false,
// so use them only after true.
bool C3WayMergeDoc::FindBlockOfRows(int firstRow, int lastRow, int& pairIndex, int& blockIndex)
{
    int lastPair = -1, lastBlock = -1;
    if (!FindBlockAtRow(firstRow, pairIndex, blockIndex) || pairIndex < 0)
        return false;
    if (!FindBlockAtRow(lastRow, lastPair, lastBlock) || lastPair < 0)
        return false;
    if (lastPair != pairIndex || lastBlock != blockIndex) {
        dyvex::AppMessageBox(L"Please select lines in the same block.", MB_OK);
        return false;
    }
    return true;
}

void C3WayMergeDoc::GetBlockRange(int pairIndex, int blockIndex, int& firstRow, int& count) const
{
    int mineRow = 0, mineCount = 0;
    // An unknown pair leaves 0, 0, from which first + count - 1 gives a last row of -1. The block
    // index is not checked here; FindBlockOfRows has to supply it.
    firstRow = count = 0;
    if (const CObjectPair* pair = GetDiffPair(pairIndex))
        pair->GetBlockRows(blockIndex, firstRow, count, mineRow, mineCount);
}

bool C3WayMergeDoc::UseLinesFromSide(int firstRow, int lastRow, int side)
{
    if (side != SIDE_THEIR && side != SIDE_MINE)
        return false;
    // The two rows may come in either order; the row arithmetic below needs the smaller one first.
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    int p = -1, k = -1;
    if (!FindBlockOfRows(firstRow, lastRow, p, k))
        return false;
    C3WayTextBuffer* merged = GetMergedBuffer();
    // Deletion and insertion share this undo group, so one undo takes back the whole merge step.
    merged->BeginUndoGroup(UNDO_ACTION_MERGE, false);
    const int rowsBefore = merged->GetScreenLineCount();
    const bool done = ReplaceMergedRows(firstRow, lastRow, side);
    // CopySideRowsToMerged leaves the buffer set to the source side. It is put back on success and
    // failure alike, or later edits of the merged pane would be recorded under that side.
    merged->SetSide(SIDE_MERGED);
    // Flushed also after a failure: a deletion that went through stays one undo step.
    merged->FlushUndoGroup();
    // The last row follows the change in height: rows 10 to 14 with the pane going from 100 to 97
    // rows end at 14 - 3 = 11. If the range shrank away altogether, the max below still repaints
    // the first row.
    lastRow += merged->GetScreenLineCount() - rowsBefore;
    InvalidateLinesInViews(firstRow, std::max(firstRow, lastRow));
    if (done)
        PlaceMergedCaret(lastRow);
    return done;
}

bool C3WayMergeDoc::UseBlockFromSide(int firstRow, int lastRow, int side)
{
    int p = -1, k = -1;
    if (!FindBlockOfRows(std::min(firstRow, lastRow), std::max(firstRow, lastRow), p, k))
        return false;
    int blockRow = 0, count = 0;
    GetBlockRange(p, k, blockRow, count);
    // A block at row 10 with 4 rows is passed on as 10 to 13. UseLinesFromSide looks the block up
    // again and opens the undo group, so none is opened here.
    return UseLinesFromSide(blockRow, blockRow + count - 1, side);
}

// Runs inside the caller's undo group. When the copy fails after the deletion went through, the
// deletion stays in place, and the caller must still flush the group.
bool C3WayMergeDoc::ReplaceMergedRows(int firstRow, int lastRow, int side)
{
    C3WayTextBuffer* merged = GetMergedBuffer();
    int firstText = -1, lastText = -1;
    // Every merged line on the rows goes, wherever in the range it stands: a line left
    // between gaps would otherwise stay beside the side's copy of it.
    merged->ScreenRangeToTextRange(firstRow, lastRow, firstText, lastText, false);
    // Rows that hold no merged line yield no usable text range; the deletion is then skipped and
    // the side's lines go straight in.
    if (firstText >= 0 && lastText >= firstText) {
        const int rowsBefore = merged->GetScreenLineCount();
        if (!merged->DeleteLineBlock(firstRow, lastRow, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes))
            return false;
        // Deleting can take rows away as well as text, so the end of the range moves before the
        // copy uses it.
        lastRow += merged->GetScreenLineCount() - rowsBefore;
    }
    return CopySideRowsToMerged(firstRow, std::max(firstRow, lastRow), side);
}

// Translates rows into the side's own text lines, so gaps drop out and there can be fewer lines
// than rows. The two arrays run parallel to the lines. Callers read false as a side that has
// nothing on these rows.
bool C3WayMergeDoc::CollectSideLines(int side, int firstRow, int lastRow, CStringArray& lines,
                                     std::unique_ptr<CArray<int>>& exact,
                                     std::unique_ptr<CArray<int>>& normalised) const
{
    const C3WayTextBuffer* buffer = m_pSides[side];
    int firstText = -1, lastText = -1;
    buffer->ScreenRangeToTextRange(firstRow, lastRow, firstText, lastText, false);
    if (firstText < 0 || lastText < firstText)
        return false;
    return buffer->CopyLinesForUndo(firstText, lastText, lines, exact, normalised);
}

// Expects the merged lines on these rows to be gone already, and leaves the buffer set to the
// given side; both callers set it back to SIDE_MERGED.
bool C3WayMergeDoc::CopySideRowsToMerged(int firstRow, int lastRow, int side)
{
    C3WayTextBuffer* merged = GetMergedBuffer();
    // The undo record of the insertion names the side it brought in.
    merged->SetSide(side);
    CStringArray lines;
    std::unique_ptr<CArray<int>> exact, normalised;
    if (!CollectSideLines(side, firstRow, lastRow, lines, exact, normalised)) {
        // The side deleted these lines: taking its change inserts nothing and decides
        // the rows for it.
        if (!merged->ResolveRowsForSide(firstRow, lastRow, side))
            return false;
        UpdateOverviewRows(firstRow, lastRow, lastRow);
        return true;
    }
    int endLine = firstRow;
    const int rowsBefore = merged->GetScreenLineCount();
    if (!merged->InsertLineBlock(firstRow, endLine, lines, exact.get(), normalised.get(), TAddUndo::Yes,
                                 TEditFlag::Edit, TUpdateViews::Yes))
        return false;
    // Fewer lines than rows (the side deleted a line of the block and inserted another):
    // the rows the lines did not fill are decided for the side as well.
    lastRow += merged->GetScreenLineCount() - rowsBefore;
    // endLine is the last row the insertion filled. Two lines put into rows 10 to 13 with the
    // height unchanged give endLine 11, and rows 12 and 13 are resolved here; without that they
    // would stay undecided.
    if (lastRow > endLine && !merged->ResolveRowsForSide(endLine + 1, lastRow, side))
        return false;
    return true;
}

bool C3WayMergeDoc::UseBlockFromBoth(int firstRow, int lastRow, bool mineFirst)
{
    int p = -1, k = -1;
    if (!FindBlockOfRows(std::min(firstRow, lastRow), std::max(firstRow, lastRow), p, k))
        return false;
    int blockRow = 0, count = 0;
    GetBlockRange(p, k, blockRow, count);
    const int blockLast = blockRow + count - 1;
    CStringArray lines;
    // The arrays below are indexed by position in this order, not by side number: entry 0 belongs
    // to the side whose lines come first.
    const int order[2] = {mineFirst ? SIDE_MINE : SIDE_THEIR, mineFirst ? SIDE_THEIR : SIDE_MINE};
    std::unique_ptr<CArray<int>> exact[2], normalised[2];
    CStringArray sideLines[2];
    bool has[2] = {false, false};
    // Both sides are copied out before the merged pane is edited, because an edit there can add or
    // drop rows in all the panes and the block's rows would no longer match.
    for (int i = 0; i < 2; ++i)
        has[i] = CollectSideLines(order[i], blockRow, blockLast, sideLines[i], exact[i], normalised[i]);
    CArray<int> joinedExact, joinedNormalised;
    const bool hashes = (has[0] && exact[0] && normalised[0]) || (has[1] && exact[1] && normalised[1]);
    for (int i = 0; i < 2; ++i) {
        if (!has[i])
            continue;
        for (int n = 0; n < sideLines[i].GetSize(); ++n) {
            lines.Add(sideLines[i][n]);
            // A side without arrays contributes zeros, which keeps both joined arrays index for
            // index with the lines.
            joinedExact.Add(exact[i] ? (*exact[i])[n] : 0);
            joinedNormalised.Add(normalised[i] ? (*normalised[i])[n] : 0);
        }
    }

    C3WayTextBuffer* merged = GetMergedBuffer();
    merged->BeginUndoGroup(UNDO_ACTION_MERGE, false);
    const int rowsBefore = merged->GetScreenLineCount();
    // The block's merged lines are replaced whole; the rows are decided for the side
    // whose lines come first, the other's following them.
    bool done = true;
    int last = blockLast;
    int firstText = -1, lastText = -1;
    merged->ScreenRangeToTextRange(blockRow, blockLast, firstText, lastText, false);
    if (firstText >= 0 && lastText >= firstText) {
        const int before = merged->GetScreenLineCount();
        done = merged->DeleteLineBlock(blockRow, blockLast, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes);
        last += merged->GetScreenLineCount() - before;
    }
    if (done) {
        // If the side meant to come first has no lines, the rows are decided for the other one:
        // their-then-mine with nothing on their side counts as mine.
        const int side = has[0] ? order[0] : order[1];
        // Neither side has lines, so CopySideRowsToMerged finds none either and resolves the rows
        // without inserting.
        if (lines.GetSize() == 0) {
            done = CopySideRowsToMerged(blockRow, std::max(blockRow, last), side);
        } else {
            merged->SetSide(side);
            int endLine = blockRow;
            done = merged->InsertLineBlock(blockRow, endLine, lines, hashes ? &joinedExact : nullptr,
                                           hashes ? &joinedNormalised : nullptr, TAddUndo::Yes, TEditFlag::Edit,
                                           TUpdateViews::Yes);
        }
    }
    merged->SetSide(SIDE_MERGED);
    merged->FlushUndoGroup();
    if (!done)
        return false;
    // Counted afresh from the block's old end, since rowsBefore predates the deletion and the
    // difference covers both steps: a block ending at row 13 in a pane that grew from 50 to 53
    // rows now ends at 16.
    last = blockLast + merged->GetScreenLineCount() - rowsBefore;
    InvalidateLinesInViews(blockRow, std::max(blockRow, last));
    PlaceMergedCaret(std::max(blockRow, last));
    return true;
}

void C3WayMergeDoc::PlaceMergedCaret(int row)
{
    IMergeView* view = GetMergedView();
    if (!view)
        return;
    const C3WayTextBuffer* merged = GetMergedBuffer();
    // The clamp keeps the caret on a real row after the pane shrank; an empty buffer gives row 0.
    row = std::clamp(row, 0, std::max(merged->GetScreenLineCount() - 1, 0));
    const CPoint end(merged->GetScreenLineLength(row), row);
    view->SetCursorPos(end);
    view->SetSelection(end, end);
    view->TakeFocus();
}

// --- Upkeep after edits -------------------------------------------------------------------

void C3WayMergeDoc::Relayout(int firstRow, int delta, CObjectPair* pair, bool shift)
{
    if (delta == 0)
        return;
    for (C3WayTextBuffer* buffer : m_pSides) {
        if (delta < 0) {
            // Removal stays at one index because the rows below move up each time: delta -3 at row
            // 10 takes the old rows 10, 11 and 12. The buffers must all change alike, or equal row
            // numbers would stop lining up across the panes.
            for (int i = 0; i < -delta; ++i)
                buffer->RemoveScreenLine(firstRow, false);
        } else {
            buffer->ReserveScreenLines(buffer->GetScreenLineCount() + delta);
            for (int i = 0; i < delta; ++i)
                buffer->InsertScreenLine(pair, 0, firstRow + i);
        }
    }
    // Pairs after this one store their own first rows, which go stale unless they move by the same
    // delta.
    if (shift && pair)
        pair->ShiftFollowingSiblings(delta);
    for (IMergeView* view : m_pViews)
        if (view)
            view->AdjustSelectionForRows(firstRow, delta);
}

int C3WayMergeDoc::OnLinesEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, int firstLine,
                                 int lastLine, int& firstRow, int& lastRow, bool notify)
{
    if (!pair || !pair->IsLeaf() || !buffer)
        return 0;
    // Read before the update, which changes the count; FollowPairEdit needs the old height to
    // place the row change.
    const int oldItems = pair->GetItemCount();
    int first = 0, oldLast = 0, newLast = 0;
    const int delta = pair->UpdateAfterLineEdit(inserted, GetLineSource(buffer->GetSideIndex()), firstLine, lastLine,
                                                firstRow, lastRow, first, oldLast, newLast);
    FollowPairEdit(pair, oldItems, delta, first, oldLast, newLast, notify);
    return delta;
}

void C3WayMergeDoc::FollowPairEdit(CObjectPair* pair, int oldItems, int delta, int first, int oldLast, int newLast,
                                   bool notify)
{
    if (delta != 0) {
        // Screen lines carry only their owner: where inside the pair's old rows they
        // come or go makes no difference.
        const int pairFirst = pair->GetFirstRow(true);
        // The smaller of the two heights bounds the position. A pair at row 20 shrinking from 5
        // rows to 3 with first at 24 gives 23, so rows 23 and 24 go and the next pair's rows stay
        // untouched.
        const int at = std::clamp(first, pairFirst, pairFirst + std::min(oldItems, pair->GetItemCount()));
        Relayout(at, delta, pair, true);
    }
    // Comes after Relayout because UpdateOverviewRows finds the pair through the merged buffer's
    // screen lines.
    if (notify)
        UpdateOverviewRows(first, oldLast, newLast);
}

int C3WayMergeDoc::OnTextEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, CPoint textStart,
                                CPoint textEnd, CPoint& start, CPoint& end, bool notify)
{
    if (!pair || !buffer)
        return 0;
    const int oldItems = pair->GetItemCount();
    int first = 0, oldLast = 0, newLast = 0;
    const int delta = pair->UpdateAfterTextEdit(inserted, GetLineSource(buffer->GetSideIndex()), textStart, textEnd,
                                                start, end, first, oldLast, newLast);
    // Text inserted into a gap can end at column 0 of the following row. The end is pulled back to
    // the end of the inserted text's last row: from (0, 7) to (0, 8) becomes the end of row 7. It
    // does not go above the start row.
    if (inserted && buffer->IsInsertingIntoGap() && end.x == 0 && end.y > 0) {
        if (end.y > start.y)
            --end.y;
        end.x = buffer->GetScreenLineLength(end.y);
    }
    FollowPairEdit(pair, oldItems, delta, first, oldLast, newLast, notify);
    return delta;
}

void C3WayMergeDoc::UpdateOverviewRows(int firstRow, int oldLastRow, int newLastRow)
{
    IOverviewBar* bar = m_pFrame ? m_pFrame->GetOverviewBar() : nullptr;
    if (!bar)
        return;
    // A new last row of -1 means the rows are gone, so the bar drops them instead of getting new
    // marks.
    if (newLastRow == -1) {
        bar->DeleteLines(firstRow, oldLastRow);
    } else {
        std::vector<TOverviewMark> marks;
        if (C3WayObjectPair* pair = PairAtRow(firstRow)) {
            const int pairFirst = pair->GetFirstRow(true);
            std::vector<TMergeBlock> spans;
            // The spans are asked for in rows relative to the pair: rows 43 to 45 of a pair
            // starting at 40 become 3 to 5. Without a three-way pair on the row the marks stay
            // empty, but the bar still replaces the rows.
            pair->CollectRowSpans(firstRow - pairFirst, newLastRow - pairFirst, spans);
            for (const TMergeBlock& span : spans)
                marks.push_back(MakeChangeMark(span, true));
        }
        bar->ReplaceLines(firstRow, oldLastRow, newLastRow, marks);
    }
    bar->InvalidateMarker();
}

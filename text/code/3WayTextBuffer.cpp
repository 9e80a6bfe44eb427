/*
 * Edits a three-way merge pane and keeps the merge rows in step with its text through undo and
 * redo. The four text and block edits run inside EditKeepingRows, which brackets their undo
 * records with one copy of the rows from before and one from after. Undo plays a group backwards
 * and redo forwards, so in both directions the matching copy is restored after the text has
 * changed. RestoreMergeRows then writes the rows back and adjusts the screen lines. The Sync
 * functions update the pair's code object and tell the document; m_nResolutionSide must be set
 * before a block goes in, as it decides the filled rows.
 */
#include "text/code/3WayTextBuffer.h"

#include "diff/3WayObjectPair.h"
#include "diff/MergeDocument.h"

namespace {
// The merge rows of the pair an edit started in, as they stood before the edit (put
// back when it is undone) or after it (put back when it is redone). Replaying the text
// alone would let the rows decide afresh where the lines go: an open conflict would
// stay decided and lines given back could land on other rows.
class CUndo3WayRows : public CUndoObject {
public:
    CUndo3WayRows(std::vector<T3WayRowState> rows, bool before) : m_rows(std::move(rows)), m_bBefore(before) {}
    int GetType() const override { return 4; }
    // Replaces the base version altogether: no text changes, and the record is not announced to
    // the buffer.
    bool Undo(CBaseTextBuffer* buffer, CPoint&) override
    {
        // The copy from before the edit stands ahead of the edit's records, so undo reaches it
        // last, when the old text is back.
        if (m_bBefore)
            Restore(buffer);
        return true;
    }
    bool Redo(CBaseTextBuffer* buffer, CPoint&) override
    {
        // The copy from after the edit is the one redo reaches last; the earlier copy does nothing
        // in this direction.
        if (!m_bBefore)
            Restore(buffer);
        return true;
    }
    // The base class requires both functions, but this record's Undo and Redo do not go through
    // them.
    bool ApplyAsDelete(CBaseTextBuffer*, CPoint&, TEditFlag) override { return true; }
    bool ApplyAsInsert(CBaseTextBuffer*, CPoint&, TEditFlag) override { return true; }

private:
    void Restore(CBaseTextBuffer* buffer) const
    {
        // The pair is not stored but found again by the screen line in m_ptStart, so that line
        // must belong to the same pair at replay time.
        if (auto* merged = dynamic_cast<C3WayTextBuffer*>(buffer))
            merged->RestoreMergeRows(m_ptStart.y, m_rows);
    }

    std::vector<T3WayRowState> m_rows;
    bool m_bBefore;
};
} // namespace

C3WayTextBuffer::C3WayTextBuffer(IBufferDocument* document) : CCodeTextBuffer(document) {}

// Runs the edit and, when it recorded something, puts rows records around it. In a group that
// already has two records, an edit adding one ends as: before at index 2, the edit at 3, after at
// 4.
template <typename Edit>
bool C3WayTextBuffer::EditKeepingRows(CPoint start, TAddUndo addUndo, Edit edit)
{
    // A replay passes TAddUndo::No and so skips the rows copies; the rows records already in the
    // group do that work.
    CUndoGroup* group = addUndo == TAddUndo::Yes ? GetOpenUndoGroup() : nullptr;
    auto* pair = group ? dynamic_cast<C3WayObjectPair*>(GetPairOfLine(start.y, false, false, false)) : nullptr;
    if (!pair)
        return edit();
    const int first = group->GetRecordCount();
    // Copied before the edit runs, because the edit itself changes the rows.
    std::vector<T3WayRowState> before = pair->SaveRows();
    if (!edit())
        return false;
    // An edit that left no record needs no rows records either.
    if (group->GetRecordCount() == first)
        return true;
    // The rows records carry the edit's points: the typing that joins this group later
    // looks at the end of its last record.
    const CUndoObject* editRecord = group->GetLastRecord();
    // editRecord stays valid through the Insert below: the group holds pointers, so shifting them
    // does not move the records.
    auto make = [&](std::vector<T3WayRowState> rows, bool isBefore) {
        auto record = std::make_unique<CUndo3WayRows>(std::move(rows), isBefore);
        record->m_nKind = editRecord->m_nKind;
        record->m_ptStart = start;
        record->m_ptEnd = editRecord->m_ptEnd;
        return record;
    };
    group->Insert(first, make(std::move(before), true));
    group->Add(make(pair->SaveRows(), false));
    return true;
}

bool C3WayTextBuffer::InsertText(CPoint start, LPCWSTR text, CPoint& end, TAddUndo addUndo, TEditFlag edit,
                                 TUpdateViews update)
{
    // The lambda names the base class because a plain InsertText would call this override again
    // without end.
    return EditKeepingRows(start, addUndo,
                           [&] { return CCodeTextBuffer::InsertText(start, text, end, addUndo, edit, update); });
}

bool C3WayTextBuffer::DeleteText(CPoint start, CPoint end, TAddUndo addUndo, TEditFlag edit, TUpdateViews update)
{
    return EditKeepingRows(start, addUndo,
                           [&] { return CCodeTextBuffer::DeleteText(start, end, addUndo, edit, update); });
}

bool C3WayTextBuffer::RestoreMergeRows(int screenLine, const std::vector<T3WayRowState>& rows)
{
    auto* pair = dynamic_cast<C3WayObjectPair*>(GetPairOfLine(screenLine, false, false, false));
    // RestoreRows reports in delta how many rows the pair gained, or lost when negative.
    int delta = 0;
    if (!pair || !pair->RestoreRows(rows, delta))
        return false;
    const int firstRow = pair->GetFirstRow(true);
    // The rows' kinds and marks changed on every pane, not only on this one's edited
    // lines: each pane draws the pair's rows again.
    if (m_pDocument)
        m_pDocument->UpdateBufferViews(nullptr, nullptr, 0, CPoint(0, firstRow), firstRow);
    // With the row count unchanged, redrawing was enough.
    if (delta == 0)
        return true;
    if (auto* document = dynamic_cast<IMergeDocument*>(m_pDocument)) {
        // Added rows go at the pair's end: with last row 12 and a delta of 2, insertion starts at
        // row 11. Removal starts at the pair's first row.
        document->InsertScreenLines(delta > 0 ? pair->GetLastRow(true) - delta + 1 : firstRow, delta, pair, true);
        return true;
    }
    // Without a merge document this pane adjusts its own lines. One loop at most has passes: a
    // delta of -2 skips the first and removes twice at firstRow.
    for (int i = 0; i < delta; ++i)
        InsertScreenLine(pair, 0, firstRow);
    for (int i = 0; i < -delta; ++i)
        RemoveScreenLine(firstRow, false);
    return true;
}

bool C3WayTextBuffer::ResolveRowsForSide(int firstRow, int lastRow, int side)
{
    auto* pair = dynamic_cast<C3WayObjectPair*>(GetPairOfLine(firstRow, false, false, false));
    if (!pair)
        return false;
    // The rows are copied before the loop decides them. The pair is looked up from firstRow alone
    // and is given every row to lastRow inclusive.
    std::vector<T3WayRowState> before = pair->SaveRows();
    for (int row = firstRow; row <= lastRow; ++row)
        pair->ResolveConflictRow(row, side);
    // Without an open group the rows are still decided, just not recorded.
    if (CUndoGroup* group = GetOpenUndoGroup()) {
        auto make = [&](std::vector<T3WayRowState> rows, bool isBefore) {
            auto record = std::make_unique<CUndo3WayRows>(std::move(rows), isBefore);
            // The row is what Restore uses to find the pair again.
            record->m_ptStart = record->m_ptEnd = CPoint(0, firstRow);
            return record;
        };
        group->Add(make(std::move(before), true));
        group->Add(make(pair->SaveRows(), false));
    }
    // There is no text edit here that could mark the buffer, so it is done directly.
    SetModified(true);
    return true;
}

CObjectPair* C3WayTextBuffer::GetPairOfLine(int index, bool asTextLine, bool deepest, bool) const
{
    return CCodeTextBuffer::GetPairOfLine(index, asTextLine, deepest, false);
}

DWORD C3WayTextBuffer::GetLineFlags(int screenLine, bool rowKindOnly)
{
    const DWORD flags = CCodeTextBuffer::GetLineFlags(screenLine, rowKindOnly);
    // Compared as a whole: a line with further flags beside the gap is returned unchanged. A plain
    // gap changes only when its owner reports row kind 4.
    if (flags != kScreenLineGap)
        return flags;
    const CObjectPair* owner = GetScreenLineInfo(screenLine).m_pOwner;
    return owner && owner->GetRowKind(m_nSide, screenLine) == 4 ? kScreenLineConflictGap : flags;
}

bool C3WayTextBuffer::InsertLineBlock(int screenLine, int& endLine, const CStringArray& lines,
                                      const CArray<int>* exact, const CArray<int>* normalised, TAddUndo addUndo,
                                      TEditFlag edit, TUpdateViews update)
{
    // The row must already exist; a row equal to the line count is refused.
    if (screenLine < 0 || screenLine >= GetScreenLineCount())
        return false;
    return EditKeepingRows(PairStart(screenLine), addUndo, [&] {
        if (!CCodeTextBuffer::InsertLineBlock(screenLine, endLine, lines, exact, normalised, addUndo, edit, update))
            return false;
        // This has to happen inside the lambda: once EditKeepingRows appends its rows record, the
        // merge record is no longer the group's last. The stored side is set again by
        // CUndo3WayMerge on replay.
        CUndoGroup* group = GetOpenUndoGroup();
        if (auto* record = group ? dynamic_cast<CUndo3WayMerge*>(group->GetLastRecord()) : nullptr)
            record->m_nResolutionSide = m_nResolutionSide;
        return true;
    });
}

bool C3WayTextBuffer::DeleteLineBlock(int firstScreenLine, int lastScreenLine, TAddUndo addUndo, TEditFlag edit,
                                      TUpdateViews update)
{
    return EditKeepingRows(PairStart(firstScreenLine), addUndo, [&] {
        return CCodeTextBuffer::DeleteLineBlock(firstScreenLine, lastScreenLine, addUndo, edit, update);
    });
}

CPoint C3WayTextBuffer::PairStart(int screenLine) const
{
    // A block's rows record is found again through the pair's first row: the block's
    // own row may belong to another pair once the block is undone.
    const CObjectPair* pair = GetPairOfLine(screenLine, false, false, false);
    // Without a pair the row itself is returned; EditKeepingRows then finds no pair there and
    // simply runs the edit.
    return CPoint(0, pair ? pair->GetFirstRow(true) : screenLine);
}

int C3WayTextBuffer::SyncLinesInserted(int& line, int& endLine, int textFirst, int textLast, const CArray<int>* exact,
                                       const CArray<int>* normalised, bool applied, bool propagate)
{
    CObjectPair* pair =
        line >= 0 && line < GetScreenLineCount() ? m_screenLines[static_cast<std::size_t>(line)].m_pOwner : nullptr;
    if (!pair)
        return 0;
    const int count = textLast - textFirst + 1;
    // Hashes are used only when there is one for each line; a shorter array is treated as absent,
    // so nothing reads past its end.
    const int* exactData = exact && exact->GetSize() >= count ? exact->GetData() : nullptr;
    const int* normalisedData = normalised && normalised->GetSize() >= count ? normalised->GetData() : nullptr;
    // An existing code object takes the lines in; a side without one gets the first object parsed
    // from them.
    if (CCodeObject* object = pair->GetObject(m_nSide)) {
        object->OnLinesInserted(GetEditSource(), textFirst, textLast, exactData, normalisedData, applied, propagate);
    } else {
        std::vector<int> path;
        TCodeObjectVector objects;
        ParseLinesIntoTree(textFirst, textLast, path, objects);
        if (!objects.empty())
            pair->SetObject(m_nSide, objects.front());
    }
    if (endLine < line || endLine - line + 1 < count)
        endLine = line + count - 1;
    // The rows are decided before the document hears of the edit.
    if (auto* merge = dynamic_cast<C3WayObjectPair*>(pair))
        for (int row = line; row <= endLine; ++row)
            merge->ResolveConflictRow(row, m_nResolutionSide);
    if (!m_pDocument)
        return 0;
    return m_pDocument->OnLinesEdited(true, pair, this, textFirst, textLast, line, endLine, true);
}

void C3WayTextBuffer::SyncTextInserted(CPoint start, CPoint& end, CPoint textStart, CPoint textEnd, bool applied,
                                       bool propagate)
{
    CObjectPair* pair = GetPairOfLine(start.y, false, false, false);
    if (CCodeObject* object = pair ? pair->GetObject(m_nSide) : nullptr) {
        object->OnTextInserted(GetEditSource(), textStart, textEnd, applied, propagate);
        // The object first takes in the inserted range, then is parsed again, and only then is the
        // document told.
        ReparseObject(object, pair);
        if (m_pDocument)
            m_pDocument->OnTextEdited(true, pair, this, textStart, textEnd, start, end, true);
        return;
    }
    const int lastLine = textEnd.y - (IsInsertingIntoGap() ? 1 : 0);
    std::vector<int> path;
    TCodeObjectVector objects;
    ParseLinesIntoTree(textStart.y, lastLine, path, objects);
    // Without a pair the lines only join the tree: no pairs are made here.
    if (!pair)
        return;
    if (!objects.empty())
        pair->SetObject(m_nSide, objects.front());
    if (m_pDocument)
        m_pDocument->OnTextEdited(true, pair, this, textStart, textEnd, start, end, true);
}

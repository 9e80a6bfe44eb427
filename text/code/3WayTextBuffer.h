// C3WayTextBuffer: the buffer of one pane of a three-way merge (their, base, mine and
// the merged result). It edits as the two-way buffer does, except that it refuses a
// deletion over more than one section, never asks another side for a pair, creates no
// pairs, and marks the merge rows that a block of lines fills as resolved with the
// side the lines came from.
#pragma once

#include <vector>

#include "text/Undo.h"
#include "text/code/CodeTextBuffer.h"

struct T3WayRowState;

class C3WayTextBuffer : public CCodeTextBuffer, public IResolutionSideTarget {
public:
    explicit C3WayTextBuffer(IBufferDocument* document);

    // The side whose lines the next block insertion brings into this pane.
    void SetSide(int side) { m_nResolutionSide = side; }
    int GetResolutionSide() const { return m_nResolutionSide; }
    void SetResolutionSide(int side) override { SetSide(side); }

    // A text edit also keeps the merge rows it changes, for its undo and redo.
    bool InsertText(CPoint start, LPCWSTR text, CPoint& end, TAddUndo addUndo, TEditFlag edit,
                    TUpdateViews update) override;
    bool DeleteText(CPoint start, CPoint end, TAddUndo addUndo, TEditFlag edit, TUpdateViews update) override;
    // Puts the rows of the pair that owns the screen line back as saved; false when they
    // no longer fit the text.
    bool RestoreMergeRows(int screenLine, const std::vector<T3WayRowState>& rows);
    // Decides the rows for the side without a change of text (the side deleted their
    // lines), recorded in the open undo group so that undoing it opens them again.
    // False when the rows have no three-way pair.
    bool ResolveRowsForSide(int firstRow, int lastRow, int side);

    // A block of whole lines keeps the merge rows too: undone, the rows it decided open
    // again exactly as they stood.
    bool InsertLineBlock(int screenLine, int& endLine, const CStringArray& lines, const CArray<int>* exact,
                         const CArray<int>* normalised, TAddUndo addUndo, TEditFlag edit,
                         TUpdateViews update) override;
    bool DeleteLineBlock(int firstScreenLine, int lastScreenLine, TAddUndo addUndo, TEditFlag edit,
                         TUpdateViews update) override;
    int SyncLinesInserted(int& line, int& endLine, int textFirst, int textLast, const CArray<int>* exact,
                          const CArray<int>* normalised, bool applied, bool propagate) override;
    void SyncTextInserted(CPoint start, CPoint& end, CPoint textStart, CPoint textEnd, bool applied,
                          bool propagate) override;
    CObjectPair* GetPairOfLine(int index, bool asTextLine, bool deepest, bool askOther) const override;
    CBaseTextBufferEx* GetOtherBuffer() const override { return nullptr; }
    // A gap on a conflict row reads as one.
    DWORD GetLineFlags(int screenLine, bool rowKindOnly) override;

protected:
    bool EmptiesCompareWithoutPairs() const override { return false; }
    bool DeletesAcrossPairs() const override { return false; }
    bool MakesThreeWayUndoRecords() const override { return true; }
    int GetOtherSideIndex() const override { return m_nSide == 0 ? 1 : 0; }

private:
    template <typename Edit>
    bool EditKeepingRows(CPoint start, TAddUndo addUndo, Edit edit);
    CPoint PairStart(int screenLine) const;

    int m_nResolutionSide = 3;
};

// A gap of the merged pane on a conflict row.
inline constexpr DWORD kScreenLineConflictGap = 0x8400000;

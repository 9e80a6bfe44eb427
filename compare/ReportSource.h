// What the report writer reads of a two-way compare. The two-way compare document
// implements it; the writer never includes the document's header, so it is tested
// against a compare of two buffers alone.
#pragma once

#include "platform/base/String.h"

class CCodeTextBuffer;
class CLaidOutRows;
class CObjectPair;

class IReportSource {
public:
    // The root of the compare tree; null before the first compare.
    virtual CObjectPair* GetRootPair() const = 0;
    // The leaf pairs with differences, ordered by their absolute first row.
    virtual bool HasDiffPairs() const = 0;
    virtual int GetDiffPairCount() const = 0;
    // Null for an index outside the list.
    virtual CObjectPair* GetDiffPair(int index) const = 0;
    // The absolute rows of a block: its first row, and the first row plus the larger of
    // its two row counts less one. False for a negative index or an empty list.
    virtual bool GetBlockRowRange(int pairIndex, int blockIndex, int& firstRow, int& lastRow) const = 0;
    // The next block after the given one, in list order, that is not resolved; false
    // when none is left.
    virtual bool NextUnresolvedBlock(int pairIndex, int blockIndex, int& nextPair, int& nextBlock) const = 0;
    // Side 0 left, 1 right.
    virtual CCodeTextBuffer* GetBuffer(int side) const = 0;
    virtual bool IsCodeOriented() const = 0;
    virtual CString GetLeftFileName() const = 0;
    virtual CString GetRightFileName() const = 0;
    // The longest display length of the side's view over all rows, tabs expanded.
    virtual int GetMaxLineLength(int side) const = 0;
    // The number a status pane shows for this compare. Pane 311 is its total of
    // difference blocks; it is the compare's own count, so that a report of a tab that
    // did not report last to the status bar still gives its own total.
    virtual int GetStatusValue(int pane) const = 0;
    // The rows' owners, when the compare laid its rows out without screen lines (a
    // document no window shows); null when the buffers' screen lines hold them.
    virtual const CLaidOutRows* GetLaidOutRows() const { return nullptr; }

protected:
    ~IReportSource() = default;
};

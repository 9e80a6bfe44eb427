// What the compare tree asks of the compare document that owns it. The two-way and the
// three-way documents implement it; the engine never includes their headers.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CObjectPair;

// How a compare runs.
typedef BYTE TCompareMode;
const TCompareMode COMPARE_MODE_WHOLE_FILE_CODE = 0;
const TCompareMode COMPARE_MODE_SAME_NAME_LEFT = 1;
const TCompareMode COMPARE_MODE_SAME_NAME_RIGHT = 2;
const TCompareMode COMPARE_MODE_SAME_NAME_ALPHA = 3;
const TCompareMode COMPARE_MODE_WHOLE_FILE_TEXT = 4;

// A diffmark of the two-way document. The document allocates the numbers; the compare
// tree only stores them (a pair's diffmark id, a block's diffmark id).
const DWORD DIFFMARK_KIND_MASK = 0xF;
const DWORD DIFFMARK_BLOCK = 0;         // what: pair index in the list of differing pairs, block index
const DWORD DIFFMARK_LISTED_SECTION = 1; // what: pair index in the list of differing pairs
const DWORD DIFFMARK_SECTION = 2;       // the pair itself

struct TDiffmark {
    int number = 0; // 0-based; shown plus 1
    DWORD flags = DIFFMARK_BLOCK;
    int pairIndex = -1;
    int blockIndex = -1;
    CObjectPair* pPair = nullptr;
    CString name;
    CString note;

    DWORD GetKind() const { return flags & DIFFMARK_KIND_MASK; }
};

class IMergeDocument {
public:
    virtual TCompareMode GetCompareMode() const = 0;
    // A positive count inserts that many screen lines at the absolute row into every side
    // buffer, owned by the pair; a negative count removes them. With bShift the pair's
    // following siblings move by the count. Returns the row after the inserted lines.
    virtual int InsertScreenLines(int row, int count, CObjectPair* pPair, bool bShift) = 0;
    // True when the document's section filter hides the pair.
    virtual bool IsPairHidden(const CObjectPair* pPair) const = 0;
    // Enters the pair into the list of differing pairs at its place; never twice.
    virtual void InsertDiffPair(CObjectPair* pPair) = 0;
    // Removes every listed pair whose rows overlap [firstRow, lastRow].
    virtual void RemoveDiffPairsInRange(int firstRow, int lastRow) = 0;
    virtual bool HasDiffPairs() const = 0;

protected:
    ~IMergeDocument() = default;
};

// What a compare buffer asks of the compare document that owns it. The two-way and
// three-way documents implement it; the buffers never include the documents' headers
// (the documents sit above the buffers).
#pragma once

#include <vector>

#include "parse/CodeObject.h"
#include "platform/base/Geometry.h"

class CBaseTextBufferEx;
class CObjectPair;
class CUpdateContext;
class ITextBufferView;

class IBufferDocument {
public:
    // The root of the compare tree; null before the first compare.
    virtual CObjectPair* GetRootPair() const = 0;
    // The buffer of a side; null when there is none.
    virtual CBaseTextBufferEx* GetBuffer(int side) const = 0;
    // A buffer's change notice, fanned out to every view of the document.
    virtual void UpdateBufferViews(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                                   int line) = 0;
    // Whole text lines [firstLine, lastLine] of the buffer were inserted (or deleted)
    // within the pair: the pair is compared again and the screen lines laid out again.
    // The screen rows of the edit come in and go out. Gives the change of the row count.
    virtual int OnLinesEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, int firstLine,
                              int lastLine, int& firstRow, int& lastRow, bool notify) = 0;
    // Text inside lines was inserted (or deleted) from textStart to textEnd; start and
    // end are the edit's screen points, end leaving as the new screen point of its end.
    virtual int OnTextEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, CPoint textStart,
                             CPoint textEnd, CPoint& start, CPoint& end, bool notify) = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    // The pair at an index path from the root, in display order or in the full lists.
    virtual CObjectPair* GetPairByPath(const std::vector<int>& path, bool displayOrder) const = 0;
    // Pairs for sections new on one side where no pair held them: the other side's
    // index, the first screen row, the last row they end on (out), the path at which
    // the sections went into this side's tree and the sections.
    virtual void ApplyToPairPath(int otherSide, int firstRow, int& lastRow, const std::vector<int>& path,
                                 const TCodeObjectVector& objects) = 0;
    // The undo of one of the buffer's records has run whole.
    virtual void OnRecordUndone(CBaseTextBufferEx*, const void*) {}
    // The lexer line state at the start of the screen line, from the attached view's
    // parse cookies; false when it is not known.
    virtual bool GetLineStartState(const CBaseTextBufferEx* buffer, int screenLine, int& state) const = 0;

protected:
    ~IBufferDocument() = default;
};

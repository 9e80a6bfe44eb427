// What a compare document asks of the views of its sides. The views are window classes
// (compare/ui) and implement this; the document, which runs without windows, reaches
// them only through it, and tests give fakes.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CBaseTextBuffer;
class ITextBufferView;

class IMergeView {
public:
    // The side the view shows (two-way: 0 left, 1 right; three-way: 0 their … 3 merged).
    virtual int GetSide() const = 0;
    virtual void SetSide(int side) = 0;
    // The view as its buffer knows it (the buffer's attached view).
    virtual ITextBufferView* GetBufferView() = 0;
    // Detaching lets go of the buffer; attaching resets the view's display.
    virtual void DetachBuffer() = 0;
    virtual void AttachBuffer(CBaseTextBuffer* buffer) = 0;

    // Caret (character, screen line) and selection (ordered bounds).
    virtual CPoint GetCursorPos() const = 0;
    virtual void SetCursorPos(CPoint point) = 0;
    virtual void GetSelection(CPoint& start, CPoint& end) const = 0;
    virtual void SetSelection(CPoint start, CPoint end) = 0;
    // A selection that spans more than one line or one whole line from column 0.
    virtual bool HasLineSelection() const = 0;
    virtual void TakeFocus() = 0;

    // The rows the view shows.
    virtual int GetTopLine() const = 0;
    virtual void ScrollToLine(int line) = 0;
    virtual int GetVisibleLineCount() const = 0;
    virtual int GetLineCount() const = 0;
    virtual int GetVisibleColumnCount() const = 0;
    virtual int GetTabSize() const = 0;

    // Repaints and caches.
    virtual void InvalidateLines(int firstRow, int lastRow) = 0;
    virtual void InvalidateVisibleLines() = 0;
    virtual void ResetLineCaches(int fromRow) = 0;

    // Moves to a row (selecting it and scrolling it into view when asked).
    virtual void GoToLine(int row, bool select, bool scroll) = 0;
    // Selects and shows the rows of a diff block.
    virtual void SelectBlock(int firstRow, int lastRow) = 0;
    // Rows were inserted (delta > 0) or removed at the row: caret and selection follow.
    virtual void AdjustSelectionForRows(int row, int delta) = 0;
    // The row at which the view last placed its margin copy button; -1 when none.
    virtual int GetCopyButtonRow() const = 0;
    virtual void UpdateMarginButtons() = 0;
    virtual void RefreshPopups() = 0;
    // The view becomes the frame's active view.
    virtual void Activate() = 0;

protected:
    ~IMergeView() = default;
};

// CVxEditView: the editor view that edits its buffer. Every command is one undo group of
// the buffer: typing, Enter with automatic indentation, Tab and Shift+Tab (at the caret
// or over whole lines), Delete, Backspace, Cut, Paste, Undo, Redo and the replacement
// of the selection that find and replace uses. It is the base of the compare views,
// which narrow IsEditable and hand commands to their frame.
#pragma once

#include "platform/base/CmdUI.h"
#include "text/ui/VxTextView.h"

// The undo action codes of the edit commands.
enum : int {
    kUndoPaste = 1,
    kUndoEnter = 2,
    kUndoCut = 3,
    kUndoTyping = 4,
    kUndoBackspace = 5,
    kUndoTab = 6,
    kUndoReplace = 8,
    kUndoDelete = 9,
    kUndoTabLines = 10,
    kUndoUntab = 11,
};

class CVxEditView : public CVxTextView {
    DECLARE_DYNCREATE(CVxEditView)
public:
    CVxEditView();

    void ResetDisplayState(bool keepCaret, bool recalc) override;
    void OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                         int line) override;
    // True with a buffer that holds text (a binary file's placeholder is never edited).
    virtual bool IsEditable();

    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CCmdUI* cmdUI);
    void OnUpdateEditRedo(CCmdUI* cmdUI);
    void OnEditCut();
    void OnEditPaste();
    void OnEditDelete();
    void OnEditBackspace();
    void OnEditTab();
    void OnEditUntab();
    // The Delete command for a view the key did not go to.
    void DeleteSelection();
    // Replaces the selection by the text as one undo group; false without a selection
    // or when the buffer refuses.
    bool ReplaceSelection(const CString& text);
    // Deletes the selection inside the caller's undo group; false without a selection or
    // when the buffer refuses.
    bool DeleteSelectedText();

protected:
    // A command that arrives while the focus is elsewhere goes to the frame, which
    // deletes in its own focused box or forwards to the focused view. True when the
    // frame took it; without a frame the view handles it.
    virtual bool ForwardToFrame(UINT command) { return false; }
    // After Delete, Backspace, Tab and Shift+Tab the frame gives the other panes this
    // view's horizontal scroll position.
    virtual void SyncFrameHorzScroll() {}

    void OnChar(UINT ch, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    bool CanEdit();
    void MoveCaret(CPoint point);
    CPoint ClampedCaret();
    bool Insert(CPoint at, LPCWSTR text, CPoint& end);
    bool Delete(CPoint start, CPoint end);
    // Deletes the range as one undo step and leaves the caret at its start; false
    // (group discarded, caret untouched) when the buffer refuses.
    bool DeleteInGroup(int action, CPoint start, CPoint end);
    // Opens the group, deletes a selection and inserts the text at the caret; false
    // (group discarded) when the buffer refuses.
    bool InsertAtCaret(int action, bool merge, LPCWSTR text, CPoint& end);
    void OnEnter();
    void OnTypedChar(wchar_t ch);
    // The lines of a line selection for Tab and Shift+Tab, and the selection end moved
    // to the start of the line after the last one. False in caret mode.
    bool GetLineSelection(int& first, int& last, CPoint& start, CPoint& movedEnd);
    bool IsGapLine(int line) const;

    bool m_bTypingRun = false;
};

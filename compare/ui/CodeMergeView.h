// CCodeMergeView: the left or right pane of a two-way file compare. Beside the compare
// rows of its base it colours by side, draws the margin with line numbers and the marks
// of the difference rows, keeps its scroll position in step with the other pane and
// reports its caret to the status bar.
#pragma once

#include <memory>
#include <vector>

#include "compare/ui/BaseMergeView.h"
#include "text/ui/WrapTable.h"

class CCodeMergeDoc;
class CDiffFrame;
class CGdipButton;

class CCodeMergeView : public CBaseMergeView {
    DECLARE_DYNCREATE(CCodeMergeView)
public:
    CCodeMergeView();
    ~CCodeMergeView() override;

    CCodeMergeDoc* GetCodeDoc() const;
    CDiffFrame* GetDiffFrame() const;
    // The caret's text line on this side, 1-based; 1 without a caret line.
    int GetCaretLineNumber(bool keepCutLines) const;

    COLORREF GetColorByIndex(int index) override;
    void QueryLineColors(int line, COLORREF& background, COLORREF& text, bool& fill) override;
    void DrawMargin(CDC* dc, const CRect& rect, int line) override;
    bool IsGapAfterLine(int line) override;
    bool IsDiffRow(int line) override;
    void SelectDiffBlock(bool scroll, bool select, int pairIndex, int blockIndex) override;
    void RefreshCaret() override;
    // The caret's row, line and column in the main frame's status panes.
    void ShowCaretStatus();
    void SyncSplitterScroll(bool vertical) override;
    bool IsEditable() override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;

    // Word wrap as the document says, its rows from the table both views share, so that
    // a line takes as many rows on both sides.
    void ApplyWordWrap();
    // A buffer change moves rows: once the edits are over, the shared wrap table is built
    // again from the first changed line on, and the top row and the vertical bar follow.
    void OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                         int line) override;
    // Posted to itself after a buffer change under word wrap.
    static constexpr UINT kMsgRefreshWrapRows = WM_APP + 0x1A0;
    // Whether the caret row exists and shows a text line of this side.
    bool CaretRowHasTextLine() const;
    // The caret to the start of a row, selected, scrolled into view and centred.
    void MoveCaretToRow(int row);
    // Set on the view whose caret row is the first row of a waiting manual alignment.
    void SetFirstAlignAnchor(bool on) { m_bFirstAlignAnchor = on; }
    bool IsFirstAlignAnchor() const { return m_bFirstAlignAnchor; }

    // ---- Margin copy and jump buttons (MarginButtons.cpp) --------------------------------
    // While the pointer moves over the view, one small button stands in its selection
    // margin beside the pointer: on a difference row a copy button that copies the row's
    // block (or the copyable selected lines) to the other side, with those rows
    // bracketed in the margin; elsewhere a jump to the previous block (upper third of
    // the view) or to the next one.
    enum : UINT { kIdCopyButton = 1136, kIdNextJumpButton = 1197, kIdPrevJumpButton = 1198 };
    // The keys the copy-line entries of the context menus name (Ctrl+Shift+R, +L): the
    // lines at the caret (or the selected ones) of whichever view has the focus.
    enum : UINT { kIdCopyLinesToRightKey = 37840, kIdCopyLinesToLeftKey = 37841 };
    enum : int { kMarginCopy = 0x100, kMarginPrevious = 0x01, kMarginNext = 0x10, kMarginAll = 0x111 };
    static constexpr UINT_PTR kJumpButtonTimer = 1003;
    // The 15 x 15 square beside a pointer at y, inside the selection margin, 3 pixels
    // from its inner edge.
    static CRect MarginButtonRect(CPoint pointer, int selectionMargin, int clientWidth, bool marginLeft);
    void TrackMarginHover(CPoint client);
    void OnMarginMouse(CPoint point, bool client, bool fromButton, int bits);
    CGdipButton* GetCopyButton() const { return m_pCopyButton.get(); }
    CGdipButton* GetJumpButton(bool previous) const { return m_pJumpButtons[previous ? 0 : 1].get(); }
    bool IsCopyButtonForLines() const { return m_bCopyLinesKind; }
    int GetCopyButtonRow() const override { return m_nCopyRow; }
    int GetJumpButtonRow(bool previous) const { return m_nJumpRow[previous ? 0 : 1]; }
    // Both jump buttons hidden.
    void UpdateMarginButtons() override;
    // The copy button hidden.
    void RefreshPopups() override;
    void DestroyPopups() override;
    // A display reset takes the buttons away: the rows they stood on may be gone.
    void ResetDisplayState(bool keepCaret, bool recalc) override;
    // A new width (size, margin, font) wraps the shared rows anew for both views, so
    // that no row is wider than the narrower view.
    void ResetDisplayCache() override;
    // Whether the margin brackets the row as one the copy button copies.
    bool IsInHighlightRange(int line) const;
    void GetHighlightRange(int& first, int& last) const { first = m_highlight[0], last = m_highlight[1]; }
    // After the buffer changed: a button whose row no longer differs goes.
    void RefreshCopyButton();
    // What the copy button tells the status bar.
    const CString& GetCopyStatusText() const { return m_strCopyStatus; }

protected:
    // A click in the other view picks the second row of a waiting manual alignment.
    void OnLButtonUp(UINT flags, CPoint point);

    // The document's shared wrap table seen from this view.
    class CDocWrapRows : public IWrapRowSource {
    public:
        explicit CDocWrapRows(CCodeMergeView* view) : m_pView(view) {}
        int GetFirstWrapRow(int line) override;
        int GetExtraWrapRowCount(int line) override;
        int GetWrapRowStart(int line, int k) override;

    private:
        CCodeMergeView* m_pView;
    };
    CDocWrapRows m_docWrapRows{this};
    bool m_bFirstAlignAnchor = false;

    // The button of the kind placed at the row; true when it then shows for the pointer
    // and the caller brackets its rows.
    bool PlaceCopyButtonOfKind(CPoint point, int line, const CRect& rect, bool fromButton, bool linesKind);
    void PlaceCopyButtonForBlock(CPoint point, int line, const CRect& rect, bool fromButton);
    void PlaceCopyButtonForSelection(CPoint point, int line, const CRect& rect, bool fromButton);
    void PlaceCopyButton(CPoint point, int line, const CRect& rect, bool linesKind);
    void CreateCopyButton(const CRect& rect, bool linesKind);
    void PlaceJumpButtons(CPoint point, int line, const CRect& rect, bool fromButton);
    void PlaceJumpButton(bool previous, CPoint point, int line, const CRect& rect);
    void CreateJumpButton(bool previous, const CRect& rect);
    void SetJumpButtonVisible(bool previous, bool enabled, bool decide, bool drawDisabled = false);
    void SetCopyButtonState(bool enabled, bool shown, bool drawDisabled = false);
    void SetHighlightRange(int firstRow, int lastRow, int firstLine, int lastLine);
    void HighlightBlockAt(int line);
    void ClearOtherViewsHighlight();
    bool IsSelectionCopyable();
    bool IsInSelectedRows(int line);
    bool InSelectionMargin(CPoint point);
    // Whether a client point lies on the line numbers: the margin without its selection strip.
    bool InLineNumberArea(CPoint point);
public:
    bool IsMarginLeft() const { return m_bMarginLeft != 0; }
protected:
    bool NextFileCondition(bool both);
    void SetStatusPaneText(const CString& text);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnTimer(UINT_PTR id);
    LRESULT OnCopyButtonMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnRefreshWrapRows(WPARAM wParam, LPARAM lParam);
    LRESULT OnPrevButtonMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnNextButtonMove(WPARAM wParam, LPARAM lParam);
    LRESULT ButtonMove(CGdipButton* button, WPARAM wParam, LPARAM lParam, int bits);
    void OnCopyButton();
    void OnPrevJumpButton();
    void OnNextJumpButton();
    void JumpThroughButton();

    // A button taken away while it may be in one of its own handlers (it reports the
    // pointer to the view, which may replace it) is hidden and kept until the view's
    // next own mouse move.
    void RetireButton(std::unique_ptr<CGdipButton>& button);
    void DeleteRetiredButtons();

    std::unique_ptr<CGdipButton> m_pCopyButton;
    std::unique_ptr<CGdipButton> m_pJumpButtons[2]; // previous, next
    std::vector<std::unique_ptr<CGdipButton>> m_retiredButtons;
    int m_nCopyRow = -1;
    int m_nCopyWrapRow = -1;
    bool m_bCopyLinesKind = false;
    int m_nJumpRow[2] = {-1, -1};
    int m_nJumpWrapRow[2] = {-1, -1};
    int m_highlight[4] = {-1, -1, -1, -1};
    // The visible columns the wrapped rows were last laid out for (-1: not yet).
    int m_nWrapColumns = -1;
    bool m_bWrapRefreshPosted = false;
    int m_nWrapResetLine = -1; // the first line changed since the last refresh, -1 for none
    bool m_bTrackingLeave = false;
    CString m_strCopyStatus;
    // ---- end of margin buttons ---------------------------------------------------------

protected:
    // The views stand in a splitter whose shared bars stand in for their own.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    CCodeMergeView* OtherView() const;
    // Whether the Left items of the compare style colour this view.
    bool UsesLeftColours() const;

    void OnSaveSide();
    void OnUpdateSaveSide(CCmdUI* cmdUI);
    void OnSelectLine();
    void OnSelectDiffBlock();
    // A focused view is the frame's active view, whatever gave it the focus.
    void OnSetFocus(CWnd* old);
    // While a manual alignment waits for its second line, the pointer is a hand.
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

    // ---- Own commands and context menus (CodeMergeViewCommands.cpp) ---------------------
public:
    // The texts of a context menu's entries for this side and the frame's picks.
    void PrepareContextMenu(HMENU popup);
    // Whether a client point lies in the margin (line numbers and selection strip).
    bool InMarginArea(CPoint client);
    // The folder of this side's file in the desktop's file manager; false when the side
    // has no file or the file manager cannot be started.
    bool OpenContainingFolder();
    // The text line of the nearest modified line past the caret's run of them, or
    // before it; -1 when none.
    int FindModifiedLine(bool next) const;

protected:
    void OnContextMenu(CWnd* wnd, CPoint point);
    // Edits are allowed and a copy from this view's side to the other can act.
    bool CanCopyFromHere() const;
    bool CanCopyCaretBlock();
    void CopyCaretBlock(bool sameChanges);
    CObjectPair* CaretSectionPair() const;
    CString SideFileName() const;
    bool IsModifiedTextLine(int textLine) const;
    void OnCopyBlockToOther();
    void OnCopyAllSameChanges();
    void OnUpdateCaretBlockCopy(CCmdUI* cmdUI);
    void OnCopyLinesToOther();
    void CopyLinesTo(bool toRight);
    void OnCopyLinesToRightKey() { CopyLinesTo(true); }
    void OnCopyLinesToLeftKey() { CopyLinesTo(false); }
    void OnUpdateCopyLinesKey(CCmdUI* cmdUI);
    void OnUpdateCopyLinesToOther(CCmdUI* cmdUI);
    void OnCopySectionToOther();
    void OnUpdateCopySectionToOther(CCmdUI* cmdUI);
    void OnIgnoreAllSameChanges();
    void OnUpdateIgnoreAllSameChanges(CCmdUI* cmdUI);
    void OnAutoGoNext();
    void OnAutoGoPrevious();
    void OnUpdateAutoGoNext(CCmdUI* cmdUI);
    void OnUpdateAutoGoPrevious(CCmdUI* cmdUI);
    void OnUpdateSelectLine(CCmdUI* cmdUI);
    void OnUpdateSelectDiffBlock(CCmdUI* cmdUI);
    void OnSelectSection();
    void OnUpdateSelectSection(CCmdUI* cmdUI);
    void OnPickCompareLine();
    void OnUpdatePickCompareLine(CCmdUI* cmdUI);
    void OnCancelCompareLines();
    void OnUpdateCancelCompareLines(CCmdUI* cmdUI);
    void OnSectionWithClipboard();
    void OnUpdateSectionWithClipboard(CCmdUI* cmdUI);
    void OnSelectionWithClipboard();
    void OnUpdateSelectionWithClipboard(CCmdUI* cmdUI);
    void OnModifiedBlock(bool next);
    void OnNextModifiedBlock() { OnModifiedBlock(true); }
    void OnPrevModifiedBlock() { OnModifiedBlock(false); }
    void OnUpdateModifiedBlock(CCmdUI* cmdUI);
    void OnOpenContainingFolder() { OpenContainingFolder(); }
    void OnUpdateHasDocument(CCmdUI* cmdUI) { cmdUI->Enable(GetCodeDoc() != nullptr); }
    void OnCompareContainingFolders();
    DECLARE_MESSAGE_MAP()
};

// C3WayMergeView: one of the four panes of a three-way merge, their, base and mine
// above, the merged result below. Only the merged pane is editable and has the
// selection margin; rows in conflict get a colour of their own and a "?" in the merged
// pane's margin (a decided difference gets "√"); the base pane shows no line numbers;
// all four panes scroll together through the merged one.
#pragma once

#include "compare/ui/BaseMergeView.h"

class C3WayMergeDoc;
class C3WaysFrame;

// Screen-line flag of a three-way row that is still in conflict.
inline constexpr DWORD kScreenLineConflict = 0x8000000;

// The colour indices (text, background) of a row from its screen-line flags, or false
// when the editor's own colours apply.
bool ThreeWayRowColours(DWORD flags, int& textIndex, int& backIndex);

class C3WayMergeView : public CBaseMergeView {
    DECLARE_DYNCREATE(C3WayMergeView)
public:
    C3WayMergeView();
    ~C3WayMergeView() override;

    C3WayMergeDoc* GetThreeWayDoc() const;
    C3WaysFrame* GetThreeWaysFrame() const;
    bool IsMergedView() const { return m_nSide == 3; }
    bool IsMergedConflictRow(int line) const;

    int GetSelectionMarginWidth() const override;
    int GetMarginWidth() override;
    void QueryLineColors(int line, COLORREF& background, COLORREF& text, bool& fill) override;
    void DrawMargin(CDC* dc, const CRect& rect, int line) override;
    void SyncSplitterScroll(bool vertical) override;
    bool IsEditable() override;
    bool IsUnignoredDiffLine(int line) override;
    void SelectDiffBlock(bool scroll, bool select, int pairIndex, int blockIndex) override;
    // Places the caret and tells the status bar its row, text line and character.
    void RefreshCaret() override;
    // The status bar's row, text line and character panes show this pane's caret, also
    // while another window (the find window) has the keyboard.
    void ShowCaretStatus();
    // The texts of the two line items of the context menu: "selected" ones while the
    // selection spans more than one line.
    CString LineItemText(bool fromMine);

protected:
    // An input pane in a splitter with shared scroll bars has none of its own.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // A scroll bar moves every pane alike: the shared bar of a row or column once for
    // all the panes it serves, a pane's own bar its pane and then the others.
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSetFocus(CWnd* old);
    void OnContextMenu(CWnd* wnd, CPoint point);
    // Shift with the wheel scrolls sideways; the wheel alone as in any text view.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnNextConflict();
    void OnPrevConflict();
    void OnUpdateNextConflict(CCmdUI* cmdUI);
    void OnUpdatePrevConflict(CCmdUI* cmdUI);
    void OnSaveMerged();
    void OnSaveMergedAs();
    void OnUpdateSaveMerged(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()
};

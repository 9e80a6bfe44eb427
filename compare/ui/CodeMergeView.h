// CCodeMergeView: the left or right pane of a two-way file compare. Beside the compare
// rows of its base it colours by side, draws the margin with line numbers and the marks
// of the difference rows, keeps its scroll position in step with the other pane and
// reports its caret to the status bar.
#pragma once

#include "compare/ui/BaseMergeView.h"

class CCodeMergeDoc;
class CDiffFrame;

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
    void SyncSplitterScroll(bool vertical) override;
    bool IsEditable() override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;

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
    DECLARE_MESSAGE_MAP()
};

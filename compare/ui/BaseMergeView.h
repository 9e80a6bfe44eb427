// CBaseMergeView: the base of every pane that shows one side of a compare. Each screen
// line of the side's buffer is one row of the compare layout; the row's kind lives in
// the upper bits of its screen-line flags and decides its colours. The view draws the
// rows (row colours, the changed characters of a row, hatched rows where this side has
// no text, the change bar beside the margin), colours the syntax of each line with the
// document's lexer, matches brackets within the section that holds the caret, tells
// its frame where the caret went, and is what the document knows as a merge view.
#pragma once

#include <memory>

#include "compare/MergeView.h"
#include "compare/ui/CompareSyntax.h"
#include "diff/DiffItem.h"
#include "text/ui/VxEditView.h"

class CBaseMergeDoc;
class CObjectPair;

// Sent by a compare view to its frame: wParam the screen line, lParam 0 the caret
// moved there, 1 the view scrolled and it is the new top line.
inline constexpr UINT WM_VIEW_CURSOR_LINE = 0x0400 + 53;

// Colour indices of the compare views beside the editor view's own.
enum : int {
    kColorBlank = 7,
    kColorKeyword = 8,
    kColorComment = 9,
    kColorNumber = 10,
    kColorString = 12,
    kColorRunText = 20,
    kColorRunBack = 21,
    kColorChangedBack = 22,
    kColorGapText = 23,
    kColorGapBack = 24,
    kColorLoneText = 25,
    kColorLoneBack = 26,
    kColorCurrentBlockBack = 27,
    kColorCommentRowText = 30,
    kColorCommentRowBack = 31,
    kColorAlmostText = 32,
    kColorAlmostBack = 33,
    kColorChangeBarUnsaved = 34,
    kColorChangeBarSaved = 35,
    kColorHatchKind3 = 36,
};

// Fills the rectangle with outlined diamonds of one pixel in fore on back, 8 pixels
// apart, anchored to the DC's origin so that neighbouring rows join up.
void FillOutlinedDiamonds(CDC* dc, const CRect& rect, COLORREF fore, COLORREF back);

class CBaseMergeView : public CVxEditView, public IMergeView {
public:
    CBaseMergeView();
    ~CBaseMergeView() override;

    CBaseMergeDoc* GetMergeDoc() const;
    // The pane arrangement of the frame: 0 side by side, 1 stacked.
    void SetLayoutMode(int mode) { m_nLayoutMode = mode; }
    int GetLayoutMode() const { return m_nLayoutMode; }
    // While set, the margin buttons stay on their rows: after a jump through them, and
    // in the tab that comes forward after a step to the next tab, so the pointer that
    // pressed there finds them where they were.
    void SetHoverSuppressed(bool on) { m_bHoverSuppressed = on; }
    bool IsHoverSuppressed() const { return m_bHoverSuppressed; }

    // ---- IMergeView ---------------------------------------------------------------------
    int GetSide() const override { return m_nSide; }
    void SetSide(int side) override { m_nSide = side; }
    ITextBufferView* GetBufferView() override { return this; }
    void DetachBuffer() override { CVxTextView::DetachBuffer(); }
    void AttachBuffer(CBaseTextBuffer* buffer) override { CVxTextView::AttachBuffer(buffer); }
    CPoint GetCursorPos() const override { return m_ptCursor; }
    void SetCursorPos(CPoint point) override;
    void GetSelection(CPoint& start, CPoint& end) const override;
    void SetSelection(CPoint start, CPoint end) override { SetSelection(start, end, true); }
    bool HasLineSelection() const override { return IsLineSelection(); }
    void TakeFocus() override;
    int GetTopLine() const override { return m_nTopLine; }
    void ScrollToLine(int line) override { ScrollToLine(line, false, true); }
    int GetVisibleLineCount() const override;
    int GetLineCount() const override { return CVxTextView::GetLineCount(); }
    int GetVisibleColumnCount() const override;
    int GetTabSize() const override { return CVxTextView::GetTabSize(); }
    void InvalidateLines(int firstRow, int lastRow) override;
    void InvalidateVisibleLines() override;
    void ResetLineCaches(int fromRow) override { CVxTextView::ResetLineCaches(fromRow); }
    void GoToLine(int row, bool select, bool scroll) override;
    void SelectBlock(int firstRow, int lastRow) override;
    void AdjustSelectionForRows(int row, int delta) override;
    int GetCopyButtonRow() const override { return -1; }
    void UpdateMarginButtons() override {}
    void RefreshPopups() override {}
    void Activate() override { ActivateView(); }

    // ---- Editor-view overrides ----------------------------------------------------------
    bool FindMatchingBracket(CPoint point, CPoint& first, CPoint& second) override;
    void SetSelection(CPoint start, CPoint end, bool notify) override;
    COLORREF GetColorByIndex(int index) override;
    void DrawLine(CDC* dc, const CRect& rect, int line) override;
    void DrawLineOverlay(CDC* dc, const CRect& rect, int line, bool selected) override;
    void DrawMarginGap(CDC* dc, const CRect& rect, int line) override;
    void OnDraw(CDC* dc) override;
    void OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                         int line) override;
    DWORD ParseLineBlocks(DWORD previousCookie, int line, const wchar_t* chars, int length, TTextBlock* blocks,
                          int& count) override;
    CBaseTextBuffer* LocateBuffer() override;
    // The row's kind from its owner, and the text line's flags with its blank and
    // comment class.
    DWORD GetLineFlags(int line, BYTE flag) const override;
    TIgnoreFlags GetLineIgnoreOptions(int line) const override;
    void SetCursorPos(CPoint& point, bool notify) override;
    void ScrollToLine(int line, bool immediate, bool track) override;
    void ScrollToWrapRow(int row, bool immediate, bool track) override;

    // ---- Compare operations -------------------------------------------------------------
    virtual bool IsUnignoredDiffLine(int line);
    // Moves to a line (a text line of this side with textLine), optionally at the top,
    // scrolled into view, selected and with the caret.
    virtual void GoToLine(int line, bool top, bool scroll, bool selectLine, bool textLine, bool moveCaret);
    virtual void SelectDiffBlock(bool scroll, bool select, int pairIndex, int blockIndex) = 0;
    // Whether the row is drawn with its changed characters.
    virtual bool IsDiffRow(int line);
    virtual void DestroyPopups() {}

    // The main frame's active child when it is a compare frame.
    CWnd* GetActiveCompareFrame() const;
    int ConvertLineIndex(int index, bool fromScreen, bool keepCutLines) const;
    void GetSelectedLineRange(int& firstLine, int& count);
    bool IsLineSelection() const;
    const TInlineRunList* GetRowInlineRuns(int line) const;
    bool IsScreenLineSame(int line) const;
    void ShowDiffBlock(int pairIndex, int blockIndex, bool scroll, bool select);
    void ActivateView();
    void CollapseSelectionToCaret();
    void RefreshStyle();

    // Commands shared by the compare panes; the derived views route them.
    void OnPrevDiffBlock();
    void OnNextDiffBlock();
    void OnViewLineNumbers();
    void OnViewMargin();
    void OnViewSyntaxHighlight();
    void OnUpdateViewLineNumbers(CCmdUI* cmdUI);
    void OnUpdateViewMargin(CCmdUI* cmdUI);
    void OnUpdateViewSyntaxHighlight(CCmdUI* cmdUI);
    void OnViewCopyToButton();
    void OnUpdateViewCopyToButton(CCmdUI* cmdUI);
    void OnUpdatePrevDiffBlock(CCmdUI* cmdUI);
    void OnUpdateNextDiffBlock(CCmdUI* cmdUI);

    // Room for the whole line numbers, drawn in their own font, which may be wider than
    // the text's characters the editor counts them in.
    int GetMarginWidth() override;

protected:
    void NotifyCursorLine(int line, int kind);
    // Shows a pane's context menu at a screen point through the application's menu
    // manager; the frame takes the chosen command and routes it to this pane, made
    // its active view first.
    void ShowPaneContextMenu(CMenu* popup, CPoint point, CFrameWnd* frame);
    // The text line's number of a screen line in the margin's number area, right-aligned
    // for a margin on the left; nothing for a gap row or the rest of a cut line.
    void DrawLineNumber(CDC* dc, const CRect& numbers, int line);
    // The view's highlight state, read for the colour blocks of a line.
    TCompareLexState LexState(int line) const;
    TLanguageId LanguageId() const;
    // Each toggle gives its value to every other view of the document, then the views
    // are redrawn.
    void ApplyToggle(int TViewOptions::*flag, int value);
    int FindBracketPartner(CPoint point, TBracketSearch& search);
    // Whether this view is the first of the panes a splitter's shared bar sends its
    // message to: that one moves for all of them and brings the others along, so all
    // keep the same top row even where a page or a thumb position reads differently in
    // each. Any other bar (a view's own) is this view's to act on.
    bool IsFirstPaneOfSharedBar(CScrollBar* bar, bool vertical) const;

    int m_nSide = 0;
    int m_nLayoutMode = 0;
    bool m_bHoverSuppressed = false;
    CPen m_penHighlightMark;
    CPen m_penPlainMark;
    CPen m_penSelectionMark;
    // The width of a digit in the line-number font, measured once per font.
    int NumberDigitWidth();
    LOGFONT m_measuredNumberFont{};
    int m_nNumberDigitWidth = 0;
    std::unique_ptr<CFont> m_pLineNumberFont;
    // The margin's width as last painted: rows that change past a power of ten widen or
    // narrow the line numbers, which moves the text of every row.
    int m_nPaintedMarginWidth = -1;
};

/*
 * Runs one pane of a two-sided text compare: it routes the pane's commands, colours its rows,
 * draws its margin and keeps both panes in step. The document, the frame and the other pane are
 * looked up on each use and may be null, so callers test them. A scroll or jump moves this view
 * first and SyncSplitterScroll then brings the other along. With word wrap both panes read one
 * table in the document; edits just note the first changed line and post a message whose handler
 * rebuilds it. A linked view skips much of this and takes its colours from m_pPartner.
 */
#include "compare/ui/CodeMergeView.h"

#include <algorithm>
#include <utility>

#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/DiffFrame.h"
#include "controls/GdipButton.h"
#include "res/Resource.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "text/LineInfo.h"
#include "text/code/BaseTextBufferEx.h"

// CBaseMergeView declares no runtime class of its own, so the chain has to name CVxEditView here,
// while the message map below does name CBaseMergeView.
IMPLEMENT_DYNCREATE(CCodeMergeView, CVxEditView)

namespace {

enum : UINT {
    kCmdNextDiffBlock = 32773,
    kCmdPrevDiffBlock = 32775,
    kCmdSelectLine = 32920,
    kCmdSelectDiffBlock = 32921,
    kCmdViewLineNumbers = 32929,
    kCmdViewMargin = 32930,
    kCmdViewSyntax = 32971,
    kCmdFileSave = 57603,
    kCmdEditCopy = 57634,
    kCmdSelectAll = 57642,
};

constexpr int kStyleGroupCompare = 2;

// Without application settings every item comes back white, so painting needs no null test of its
// own.
COLORREF Style(int item)
{
    CAppSettings* s = GetAppSettings();
    return s ? s->GetStyleColor(kStyleGroupCompare, item) : RGB(255, 255, 255);
}

} // namespace

// CBaseMergeView implements the shared commands but declares no message map, so each of them needs
// an entry here to be reached. A new command also needs its update handler listed if its menu item
// is to be greyed or ticked.
BEGIN_MESSAGE_MAP(CCodeMergeView, CBaseMergeView)
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_COMMAND(kCmdNextDiffBlock, &CCodeMergeView::OnNextDiffBlock)
ON_COMMAND(kCmdPrevDiffBlock, &CCodeMergeView::OnPrevDiffBlock)
ON_UPDATE_COMMAND_UI(kCmdNextDiffBlock, &CCodeMergeView::OnUpdateNextDiffBlock)
ON_UPDATE_COMMAND_UI(kCmdPrevDiffBlock, &CCodeMergeView::OnUpdatePrevDiffBlock)
ON_COMMAND(kCmdViewLineNumbers, &CCodeMergeView::OnViewLineNumbers)
ON_COMMAND(kCmdViewMargin, &CCodeMergeView::OnViewMargin)
ON_COMMAND(kCmdViewSyntax, &CCodeMergeView::OnViewSyntaxHighlight)
ON_UPDATE_COMMAND_UI(kCmdViewLineNumbers, &CCodeMergeView::OnUpdateViewLineNumbers)
ON_UPDATE_COMMAND_UI(kCmdViewMargin, &CCodeMergeView::OnUpdateViewMargin)
ON_UPDATE_COMMAND_UI(kCmdViewSyntax, &CCodeMergeView::OnUpdateViewSyntaxHighlight)
ON_COMMAND(ID_VIEW_SHOW_COPY_BUTTON, &CCodeMergeView::OnViewCopyToButton)
ON_UPDATE_COMMAND_UI(ID_VIEW_SHOW_COPY_BUTTON, &CCodeMergeView::OnUpdateViewCopyToButton)
ON_COMMAND(kCmdSelectLine, &CCodeMergeView::OnSelectLine)
ON_COMMAND(kCmdSelectDiffBlock, &CCodeMergeView::OnSelectDiffBlock)
ON_COMMAND(kCmdFileSave, &CCodeMergeView::OnSaveSide)
ON_COMMAND(kCmdEditCopy, &CCodeMergeView::Copy)
ON_COMMAND(kCmdSelectAll, &CCodeMergeView::OnEditSelectAll)
ON_UPDATE_COMMAND_UI(kCmdFileSave, &CCodeMergeView::OnUpdateSaveSide)
ON_WM_LBUTTONUP()
ON_WM_SETFOCUS()
ON_WM_SETCURSOR()
// ---- Own commands and context menus (CodeMergeViewCommands.cpp) ----
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_COMPARE_COPY_BLOCK_TO_OTHER, &CCodeMergeView::OnCopyBlockToOther)
ON_UPDATE_COMMAND_UI(ID_COMPARE_COPY_BLOCK_TO_OTHER, &CCodeMergeView::OnUpdateCaretBlockCopy)
ON_COMMAND(ID_COMPARE_COPY_LINES_TO_OTHER, &CCodeMergeView::OnCopyLinesToOther)
ON_UPDATE_COMMAND_UI(ID_COMPARE_COPY_LINES_TO_OTHER, &CCodeMergeView::OnUpdateCopyLinesToOther)
ON_COMMAND(CCodeMergeView::kIdCopyLinesToRightKey, &CCodeMergeView::OnCopyLinesToRightKey)
ON_COMMAND(CCodeMergeView::kIdCopyLinesToLeftKey, &CCodeMergeView::OnCopyLinesToLeftKey)
ON_UPDATE_COMMAND_UI(CCodeMergeView::kIdCopyLinesToRightKey, &CCodeMergeView::OnUpdateCopyLinesKey)
ON_UPDATE_COMMAND_UI(CCodeMergeView::kIdCopyLinesToLeftKey, &CCodeMergeView::OnUpdateCopyLinesKey)
ON_COMMAND(ID_COMPARE_COPY_SECTION_TO_OTHER, &CCodeMergeView::OnCopySectionToOther)
ON_UPDATE_COMMAND_UI(ID_COMPARE_COPY_SECTION_TO_OTHER, &CCodeMergeView::OnUpdateCopySectionToOther)
ON_COMMAND(ID_COMPARE_COPY_ALL_SAME_CHANGES, &CCodeMergeView::OnCopyAllSameChanges)
ON_UPDATE_COMMAND_UI(ID_COMPARE_COPY_ALL_SAME_CHANGES, &CCodeMergeView::OnUpdateCaretBlockCopy)
ON_COMMAND(ID_COMPARE_COPY_ALL_SAME_CHANGES_ALT, &CCodeMergeView::OnCopyAllSameChanges)
ON_UPDATE_COMMAND_UI(ID_COMPARE_COPY_ALL_SAME_CHANGES_ALT, &CCodeMergeView::OnUpdateCaretBlockCopy)
ON_COMMAND(ID_COMPARE_IGNORE_ALL_SAME_CHANGES, &CCodeMergeView::OnIgnoreAllSameChanges)
ON_UPDATE_COMMAND_UI(ID_COMPARE_IGNORE_ALL_SAME_CHANGES, &CCodeMergeView::OnUpdateIgnoreAllSameChanges)
ON_COMMAND(ID_GO_AUTO_NEXT_AFTER_COPY, &CCodeMergeView::OnAutoGoNext)
ON_UPDATE_COMMAND_UI(ID_GO_AUTO_NEXT_AFTER_COPY, &CCodeMergeView::OnUpdateAutoGoNext)
ON_COMMAND(ID_GO_AUTO_PREVIOUS_AFTER_COPY, &CCodeMergeView::OnAutoGoPrevious)
ON_UPDATE_COMMAND_UI(ID_GO_AUTO_PREVIOUS_AFTER_COPY, &CCodeMergeView::OnUpdateAutoGoPrevious)
ON_UPDATE_COMMAND_UI(kCmdSelectLine, &CCodeMergeView::OnUpdateSelectLine)
ON_UPDATE_COMMAND_UI(kCmdSelectDiffBlock, &CCodeMergeView::OnUpdateSelectDiffBlock)
ON_COMMAND(ID_EDIT_SELECT_SECTION, &CCodeMergeView::OnSelectSection)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_SECTION, &CCodeMergeView::OnUpdateSelectSection)
ON_COMMAND(ID_COMPARE_LINES_SELECT_LEFT, &CCodeMergeView::OnPickCompareLine)
ON_UPDATE_COMMAND_UI(ID_COMPARE_LINES_SELECT_LEFT, &CCodeMergeView::OnUpdatePickCompareLine)
ON_COMMAND(ID_COMPARE_LINES_CANCEL, &CCodeMergeView::OnCancelCompareLines)
ON_UPDATE_COMMAND_UI(ID_COMPARE_LINES_CANCEL, &CCodeMergeView::OnUpdateCancelCompareLines)
ON_COMMAND(ID_COMPARE_SECTION_WITH_CLIPBOARD, &CCodeMergeView::OnSectionWithClipboard)
ON_UPDATE_COMMAND_UI(ID_COMPARE_SECTION_WITH_CLIPBOARD, &CCodeMergeView::OnUpdateSectionWithClipboard)
ON_COMMAND(ID_COMPARE_SELECTED_TEXT_WITH_CLIPBOARD, &CCodeMergeView::OnSelectionWithClipboard)
ON_UPDATE_COMMAND_UI(ID_COMPARE_SELECTED_TEXT_WITH_CLIPBOARD, &CCodeMergeView::OnUpdateSelectionWithClipboard)
ON_COMMAND(ID_GO_NEXT_MODIFIED, &CCodeMergeView::OnNextModifiedBlock)
ON_COMMAND(ID_GO_PREVIOUS_MODIFIED, &CCodeMergeView::OnPrevModifiedBlock)
ON_UPDATE_COMMAND_UI(ID_GO_NEXT_MODIFIED, &CCodeMergeView::OnUpdateModifiedBlock)
ON_UPDATE_COMMAND_UI(ID_GO_PREVIOUS_MODIFIED, &CCodeMergeView::OnUpdateModifiedBlock)
ON_COMMAND(ID_COMPARE_OPEN_CONTAINING_FOLDER, &CCodeMergeView::OnOpenContainingFolder)
ON_UPDATE_COMMAND_UI(ID_COMPARE_OPEN_CONTAINING_FOLDER, &CCodeMergeView::OnUpdateHasDocument)
ON_COMMAND(ID_COMPARE_CONTAINING_FOLDER, &CCodeMergeView::OnCompareContainingFolders)
ON_UPDATE_COMMAND_UI(ID_COMPARE_CONTAINING_FOLDER, &CCodeMergeView::OnUpdateHasDocument)
// ---- Margin copy and jump buttons (MarginButtons.cpp) ----
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_TIMER()
ON_MESSAGE(WM_GDIPBUTTON_MOVE_COPY, &CCodeMergeView::OnCopyButtonMove)
ON_MESSAGE(kMsgRefreshWrapRows, &CCodeMergeView::OnRefreshWrapRows)
ON_MESSAGE(WM_GDIPBUTTON_MOVE_UP, &CCodeMergeView::OnPrevButtonMove)
ON_MESSAGE(WM_GDIPBUTTON_MOVE_DOWN, &CCodeMergeView::OnNextButtonMove)
ON_COMMAND(CCodeMergeView::kIdCopyButton, &CCodeMergeView::OnCopyButton)
ON_COMMAND(CCodeMergeView::kIdPrevJumpButton, &CCodeMergeView::OnPrevJumpButton)
ON_COMMAND(CCodeMergeView::kIdNextJumpButton, &CCodeMergeView::OnNextJumpButton)
// ---- end of margin buttons ----
END_MESSAGE_MAP()

CCodeMergeView::CCodeMergeView() = default;

// Inside a destructor a virtual call goes no further down than this class, so a class derived from
// this one would have to destroy popups of its own in its own destructor.
CCodeMergeView::~CCodeMergeView() { DestroyPopups(); }

BOOL CCodeMergeView::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL ok = CBaseMergeView::PreCreateWindow(cs);
    // Cleared after the base call so that scroll styles the base leaves in cs go as well; the
    // window is then created without bars of its own.
    cs.style &= ~static_cast<DWORD>(WS_HSCROLL | WS_VSCROLL);
    return ok;
}

// A shared bar moves the first view of its row or column and brings the other along;
// a bar of this view's own moves this view, and the other follows, in either
// arrangement.
void CCodeMergeView::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // With a shared bar both panes get the message; only the first acts, otherwise the second
    // would scroll again on top of being brought along.
    if (IsLinked() || !IsFirstPaneOfSharedBar(bar, true))
        return;
    CVxTextView::OnVScroll(code, pos, bar);
    // SB_ENDSCROLL just reports that the bar was let go. Nothing has moved since the previous
    // code, which already synchronised the other view.
    if (code != SB_ENDSCROLL)
        SyncSplitterScroll(true);
}

void CCodeMergeView::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Same order as in OnVScroll: this view scrolls first, then the other takes over its
    // horizontal position.
    if (IsLinked() || !IsFirstPaneOfSharedBar(bar, false))
        return;
    CVxTextView::OnHScroll(code, pos, bar);
    if (code != SB_ENDSCROLL)
        SyncSplitterScroll(false);
}

// Null without a document and also for a document of another type, so the result needs a test
// before use.
CCodeMergeDoc* CCodeMergeView::GetCodeDoc() const { return dynamic_cast<CCodeMergeDoc*>(GetDocument()); }

CDiffFrame* CCodeMergeView::GetDiffFrame() const { return dynamic_cast<CDiffFrame*>(GetParentFrame()); }

CCodeMergeView* CCodeMergeView::OtherView() const
{
    CCodeMergeDoc* doc = GetCodeDoc();
    // The sides are 0 and 1, so 1 - m_nSide turns either into the other.
    return doc ? dynamic_cast<CCodeMergeView*>(doc->GetMergeView(1 - m_nSide)) : nullptr;
}

// Gives the one-based text line at the caret: a row that holds text index 6 yields 7. A caret
// outside the rows yields 1. A negative index from the conversion passes through the + 1, so -1
// comes back as 0, which no real line has.
int CCodeMergeView::GetCaretLineNumber(bool keepCutLines) const
{
    if (m_ptCursor.y < 0 || m_ptCursor.y >= GetLineCount())
        return 1;
    return ConvertLineIndex(m_ptCursor.y, true, keepCutLines) + 1;
}

// A setting of 1 gives both panes the left colours and 2 gives both the right ones. With another
// value, or without settings, each pane uses the colours of its own side.
bool CCodeMergeView::UsesLeftColours() const
{
    CAppSettings* s = GetAppSettings();
    const int same = s ? s->GeneralColorSameAsFlag : 0;
    if (same == 1)
        return true;
    if (same == 2)
        return false;
    return m_nSide == 0;
}

COLORREF CCodeMergeView::GetColorByIndex(int index)
{
    // A linked view asks its partner before looking at its own side, so both paint alike whatever
    // m_nSide holds here.
    if (IsLinked() && m_pPartner)
        return m_pPartner->GetColorByIndex(index);
    const bool left = UsesLeftColours();
    // Takes the left and right style items of one colour; kColorRunText, for example, reads item 5
    // under the left colours and item 6 under the right.
    auto pick = [left](int leftItem, int rightItem) { return Style(left ? leftItem : rightItem); };
    switch (index) {
    case 0:
    case 1: return pick(3, 4);
    case 2: return pick(1, 2);
    case kColorRunText: return pick(5, 6);
    case kColorRunBack: return pick(7, 8);
    case kColorGapText: return pick(17, 18);
    case kColorGapBack: return pick(19, 20);
    case kColorLoneText: return pick(13, 14);
    case kColorLoneBack: return pick(15, 16);
    case kColorAlmostText: return pick(9, 10);
    case kColorAlmostBack: return pick(11, 12);
    // Indices without a left and right pair end here, among them kColorChangedBack, the current
    // block's background and both comment row colours.
    default: return CBaseMergeView::GetColorByIndex(index);
    }
}

// Chooses a row's colours from its kind flags. The background goes by precedence: the current
// block first, then comment, then the kind's own colour. The text colour ignores the current
// block, so a gap row classed as comment inside that block gets comment text on the current
// block's background.
void CCodeMergeView::QueryLineColors(int line, COLORREF& background, COLORREF& text, bool& fill)
{
    if (IsLinked() && m_pPartner) {
        m_pPartner->QueryLineColors(line, background, text, fill);
        return;
    }
    const DWORD flags = GetLineFlags(line, 0);
    CAppSettings* s = GetAppSettings();
    CCodeMergeDoc* doc = GetCodeDoc();
    // A result of 0 from the document is taken as the row lying in the current block; the
    // highlight also depends on its own setting.
    const bool current = s && s->GeneralSetBkClrForCurrDiff && doc && doc->CompareWithCurrentBlock(line, true, this) == 0;
    const bool comment = (flags & kLineComment) != 0;
    auto set = [&](int textIndex, int backIndex) {
        text = GetColorByIndex(textIndex);
        background = GetColorByIndex(current ? kColorCurrentBlockBack : comment ? kColorCommentRowBack : backIndex);
        fill = true;
    };
    // A changed comment row takes the comment text colour only when IsDiffRow refuses to draw its
    // changed characters; otherwise it keeps the normal text colour. The flag tests run in order,
    // so the first kind that matches decides.
    if (flags & kScreenLineChanged)
        set(comment && !IsDiffRow(line) ? int(kColorCommentRowText) : int(kColorText), kColorChangedBack);
    else if (flags & kScreenLineGap)
        set(comment ? kColorCommentRowText : kColorGapText, kColorGapBack);
    else if (flags & kScreenLineOneSide)
        set(comment ? kColorCommentRowText : kColorLoneText, kColorLoneBack);
    else if (flags & kScreenLineEqualNormalised)
        set(comment ? kColorCommentRowText : kColorAlmostText, kColorAlmostBack);
    else
        CVxTextView::QueryLineColors(line, background, text, fill);
}

// Only changed, one-sided and equal-after-normalising rows can qualify; gap rows and plain equal
// rows are turned away at once. For a comment row the class of the same row in the other view is
// weighed as well.
bool CCodeMergeView::IsDiffRow(int line)
{
    const DWORD flags = GetLineFlags(line, 0);
    if (!(flags & (kScreenLineChanged | kScreenLineEqualNormalised | kScreenLineOneSide)))
        return false;
    if (!(flags & kLineComment))
        return true;
    CCodeMergeView* other = OtherView();
    if (!other)
        return true;
    // A row that is comment on one side and blank on the other differs only in class.
    const DWORD otherFlags = other->GetLineFlags(line, 0);
    if ((flags & kLineComment) && (otherFlags & kLineBlank))
        return false;
    if ((flags & kLineBlank) && (otherFlags & kLineComment))
        return false;
    return true;
}

// Splits the margin into a number area and a mark strip, the strip on the outer edge. For a margin
// from 0 to 60 with a strip of 20, a left margin puts the strip at 0 to 20 and the numbers at 20
// to 60; a right margin puts the numbers at 0 to 40 and the strip at 40 to 60. A line outside the
// buffer gets the backgrounds but no number or mark.
void CCodeMergeView::DrawMargin(CDC* dc, const CRect& rect, int line)
{
    const int selection = GetSelectionMarginWidth();
    CRect numbers = rect, strip = rect;
    if (m_bMarginLeft) {
        strip.right = strip.left + selection;
        numbers.left = strip.right;
    } else {
        strip.left = strip.right - selection;
        numbers.right = strip.left;
    }
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!numbers.IsRectEmpty()) {
        COLORREF fillNumbers = m_opt.lineNumbers ? RGB(240, 240, 240) : GetColorByIndex(kColorBackground);
        if (!IsLinked() && doc && line >= 0 && doc->IsRowDiffmarked(line))
            fillNumbers = RGB(190, 239, 251);
        dc->FillSolidRect(&numbers, fillNumbers);
    }
    if (line >= 0 && line < GetLineCount())
        DrawLineNumber(dc, numbers, line);
    if (strip.IsRectEmpty())
        return;
    dc->FillSolidRect(&strip, m_opt.selectionMargin ? RGB(230, 230, 230) : GetColorByIndex(kColorBackground));
    if (line < 0 || line >= GetLineCount())
        return;
    // The bar stands 2 pixels in from the strip's inner edge and the ticks run from it to that
    // edge. With a strip from 0 to 20 on the left, x is 18 and edge is 20; LineTo leaves out its
    // end point, so a tick covers pixels 18 and 19.
    const int x = m_bMarginLeft ? strip.right - 2 : strip.left + 2;
    const int edge = m_bMarginLeft ? strip.right : strip.left;
    auto mark = [&](CPen& pen, bool topTick, bool bottomTick) {
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(x, strip.top);
        dc->LineTo(x, strip.bottom);
        if (topTick) {
            dc->MoveTo(x, strip.top);
            dc->LineTo(edge, strip.top);
        }
        if (bottomTick) {
            // The rectangle's bottom is already outside the row, so the last tick goes one pixel
            // higher.
            dc->MoveTo(x, strip.bottom - 1);
            dc->LineTo(edge, strip.bottom - 1);
        }
        // The pens are members that outlive this call, so the DC must get its old pen back before
        // it is used elsewhere.
        dc->SelectObject(old);
    };
    // The rows the margin's copy button would copy are bracketed.
    if (IsInHighlightRange(line)) {
        int first = -1, last = -1;
        GetHighlightRange(first, last);
        mark(m_penHighlightMark, line == first, line == last);
        return;
    }
    // While whole lines are selected the plain difference bars are left out, also on rows outside
    // the selection, because this branch returns either way. The range excludes its end: first 4
    // with count 3 marks rows 4, 5 and 6, with ticks at 4 and 6.
    if (IsLineSelection()) {
        int first = 0, count = 0;
        GetSelectedLineRange(first, count);
        if (doc && line >= first && line < first + count && doc->SelectionTouchesBlock(this))
            mark(m_penSelectionMark, line == first, line == first + count - 1);
        return;
    }
    if (IsUnignoredDiffLine(line))
        mark(m_penPlainMark, false, false);
}

// Tells whether text lines are left out between this row and the next, by comparing their text
// indices: 7 followed by 8 is no gap, 7 followed by 12 is one. The last row has no successor and
// so never has a gap after it.
bool CCodeMergeView::IsGapAfterLine(int line)
{
    CBaseTextBuffer* buffer = GetBuffer();
    if (!buffer || line < 0 || line >= GetLineCount() - 1)
        return false;
    const int a = ConvertLineIndex(line, true, true);
    const int b = ConvertLineIndex(line + 1, true, true);
    if (a >= 0 && b >= 0)
        return b != a + 1;
    // Here at least one of the two rows has no text line on this side. Only the active view then
    // asks the other side, whose indices for the same two rows must both be real and not
    // consecutive.
    if (GetActiveView() != this)
        return false;
    CCodeMergeView* other = OtherView();
    if (!other)
        return false;
    const int c = other->ConvertLineIndex(line, true, true);
    const int d = other->ConvertLineIndex(line + 1, true, true);
    return c >= 0 && d >= 0 && d != c + 1;
}

void CCodeMergeView::SelectDiffBlock(bool scroll, bool select, int pairIndex, int blockIndex)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!doc)
        return;
    // A -1 in either index stands for the document's current block, and both are replaced
    // together.
    if (pairIndex == -1 || blockIndex == -1)
        doc->GetCurrentBlock(pairIndex, blockIndex);
    if (doc->CountChanges(false) <= 0 || pairIndex < 0)
        return;
    int first = -1, last = -1;
    if (!doc->GetBlockRowRange(pairIndex, blockIndex, first, last))
        return;
    doc->InvalidateVisibleLinesInViews();
    CCodeMergeView* views[2] = {this, OtherView()};
    if (scroll) {
        // Puts the block about a third of the way down. With 30 visible rows and a block starting
        // at wrap row 100 the top becomes 90; a block at row 5 would give a negative top, so 0 is
        // used. Wrap rows are needed because a wrapped line takes more than one.
        const int offset = GetVisibleLineCount() / 3;
        const int row = GetFirstWrapRow(first);
        CBaseMergeView::ScrollToWrapRow(row < offset ? 0 : row - offset, false, true);
        SyncSplitterScroll(true);
    }
    for (CCodeMergeView* view : views) {
        if (!view)
            continue;
        CPoint at(0, first);
        // The qualified calls go straight to the base versions, past any override in this class.
        // Both views get the caret and an empty selection at the block's first row, which drops an
        // older selection even when select is false.
        view->CBaseMergeView::SetCursorPos(at, true);
        view->SetAnchor(at);
        view->CBaseMergeView::SetSelection(at, at, true);
        if (select) {
            // The block's last row is limited to the rows this view has. The selection ends at
            // that row's text length, so it doesn't reach into the next row.
            const int end = std::min(last, view->GetLineCount() - 1);
            view->CBaseMergeView::SetSelection(at, CPoint(view->CVxTextView::GetLineLength(end), end), true);
            view->RefreshCaret();
        }
    }
}

void CCodeMergeView::RefreshCaret()
{
    CVxTextView::RefreshCaret();
    // Both panes write to the same status fields of the frame, so only the focused one reports its
    // caret.
    if (IsLinked() || !m_bFocused || !GetBuffer())
        return;
    CDiffFrame* frame = GetDiffFrame();
    if (!frame)
        return;
    ShowCaretStatus();
    // Done last, after the editor has refreshed the caret, so that a frame that forbids editing
    // ends up with it hidden.
    if (!frame->CanEdit())
        HideCaret();
}

// The screen line, text line and column are shown counting from 1: row 4 holding text index 2 with
// the caret at x 9 shows 5, 3 and 10. On a row without a text line the text line is reported as -1
// and the column as 1.
void CCodeMergeView::ShowCaretStatus()
{
    CDiffFrame* frame = GetDiffFrame();
    if (IsLinked() || !frame || !GetBuffer())
        return;
    const int row = m_ptCursor.y;
    const int textLine = ConvertLineIndex(row, true, false);
    frame->SetStatusValue(STATUS_PANE_SCREEN_LINE, row + 1);
    frame->SetStatusValue(STATUS_PANE_TEXT_LINE, textLine >= 0 ? textLine + 1 : -1);
    frame->SetStatusValue(STATUS_PANE_COLUMN, textLine >= 0 ? m_ptCursor.x + 1 : 1);
}

void CCodeMergeView::SyncSplitterScroll(bool vertical)
{
    if (IsLinked())
        return;
    // The other view may exist without a window, so its handle is tested before it is asked to
    // follow.
    if (CCodeMergeView* other = OtherView(); other && other->m_hWnd)
        other->SyncScrollPosition(this, vertical);
}

// The frame can only forbid editing; when it allows it, or there is no frame, the editor's own
// rule still decides.
bool CCodeMergeView::IsEditable()
{
    if (CDiffFrame* frame = GetDiffFrame(); frame && !frame->CanEdit())
        return false;
    return CVxEditView::IsEditable();
}

void CCodeMergeView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView)
{
    CVxEditView::OnActivateView(activate, activateView, deactiveView);
    if (!activate)
        return;
    // The other view's copy button belongs to its rows, not to this view's.
    if (CCodeMergeView* other = OtherView())
        other->RefreshPopups();
    // The pane that becomes active leaves the other without a selection, so at most one of them
    // offers text to commands. The other's selection shrinks to its caret, which stays where it
    // was, and its rows are repainted to remove the highlight.
    if (CCodeMergeView* other = OtherView(); other && other->HasSelection()) {
        CPoint caret = other->m_ptCursor;
        other->CVxTextView::SetSelection(caret, caret, false);
        other->InvalidateVisibleLines();
    }
}

void CCodeMergeView::OnSetFocus(CWnd* old)
{
    CVxTextView::OnSetFocus(old);
    if (IsLinked())
        return;
    // The frame routes commands to its active view, so that view has to follow the focus. The
    // comparison avoids activating a view that already is active, which would run the activation
    // code again.
    if (CDiffFrame* frame = GetDiffFrame(); frame && frame->GetActiveView() != this)
        frame->SetActiveView(this);
}

BOOL CCodeMergeView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    // While the manual alignment waits for its second line, a hand shows over the text. Returning
    // TRUE stops further handling, which would put the editor's cursor back.
    if (!IsLinked() && hitTest == HTCLIENT && doc && doc->IsWaitingForSecondAnchor()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CVxTextView::OnSetCursor(wnd, hitTest, message);
}

void CCodeMergeView::OnSaveSide()
{
    // The frame expects true for side 0.
    if (CDiffFrame* frame = GetDiffFrame())
        frame->SaveSideCommand(m_nSide == 0);
}

void CCodeMergeView::OnUpdateSaveSide(CCmdUI* cmdUI)
{
    CBaseTextBuffer* buffer = GetBuffer();
    cmdUI->Enable(buffer && buffer->IsModified());
}

void CCodeMergeView::OnSelectLine()
{
    const int row = m_ptCursor.y;
    if (row < 0 || row >= GetLineCount() || ConvertLineIndex(row, true, true) < 0)
        return;
    // The selection runs to the start of the next row and so includes the line end. The last row
    // has no successor and is selected up to its text length instead: of 10 rows, row 5 ends at
    // (0, 6) but row 9 ends within itself.
    const CPoint end = row + 1 < GetLineCount() ? CPoint(0, row + 1) : CPoint(CVxTextView::GetLineLength(row), row);
    CBaseMergeView::SetSelection(CPoint(0, row), end, true);
}

void CCodeMergeView::OnSelectDiffBlock()
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!doc || !IsUnignoredDiffLine(m_ptCursor.y))
        return;
    int pair = -1, block = -1;
    // The block under the caret becomes the document's current one first; the selection below is
    // set afterwards, so it is the one this view keeps.
    if (doc->FindBlockAtRow(m_ptCursor.y, pair, block))
        doc->SetCurrentBlock(pair, block, false, true);
    int first = -1, last = -1;
    if (pair >= 0 && doc->GetBlockRowRange(pair, block, first, last)) {
        last = std::min(last, GetLineCount() - 1);
        CBaseMergeView::SetSelection(CPoint(0, first), CPoint(CVxTextView::GetLineLength(last), last), true);
    }
}

// ---- Word wrap and manual alignment ---------------------------------------------------

int CCodeMergeView::CDocWrapRows::GetFirstWrapRow(int line)
{
    // These three methods let the editor read its wrap rows from the document's table. Without a
    // document each line counts as one unwrapped row: its own number, no extra rows, start 0.
    CCodeMergeDoc* doc = m_pView->GetCodeDoc();
    return doc ? doc->GetFirstWrapRow(line, false) : line;
}

int CCodeMergeView::CDocWrapRows::GetExtraWrapRowCount(int line)
{
    CCodeMergeDoc* doc = m_pView->GetCodeDoc();
    return doc ? doc->GetExtraWrapRowCount(line, false) : 0;
}

int CCodeMergeView::CDocWrapRows::GetWrapRowStart(int line, int k)
{
    CCodeMergeDoc* doc = m_pView->GetCodeDoc();
    // The view is passed here, unlike in the two calls above: the number of rows is common to both
    // sides, but where a row starts depends on the side's own text.
    return doc ? doc->GetWrapRowStart(m_pView, line, k, false) : 0;
}

void CCodeMergeView::ResetDisplayCache()
{
    CBaseMergeView::ResetDisplayCache();
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!m_hWnd || IsLinked() || !doc || !doc->GetWordWrap() || !IsWordWrap())
        return;
    const int columns = CVxTextView::GetVisibleColumnCount();
    // The table depends on the width in columns, so a reset that leaves the width as it was has
    // nothing to rebuild.
    if (columns == m_nWrapColumns)
        return;
    // Stored before the rebuild, so a call that comes back here during it finds the widths equal
    // and returns.
    m_nWrapColumns = columns;
    // The table is shared: both views take the new rows, each keeping its top text line.
    doc->ResetWrapTable(this, 0, -1);
    for (CCodeMergeView* view : {this, OtherView()}) {
        if (!view || !view->m_hWnd || !view->IsWordWrap())
            continue;
        view->m_nTopWrapRow = view->GetFirstWrapRow(view->m_nTopLine);
        view->RecalcVertScrollBar(false);
        view->Invalidate(FALSE);
    }
}

void CCodeMergeView::OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags,
                                     CPoint point, int line)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    const bool wrapped = !IsLinked() && doc && doc->GetWordWrap() && IsWordWrap();
    // The table is built again once the edit is over, from the first line it changed:
    // an operation of many edits, as a copy of everything, would otherwise build it for
    // each of them, and in the middle of an edit the rows of the other side may still
    // belong to the pairs before it.
    if (wrapped) {
        const int changed = (flags & kUpdateAll) ? 0 : std::max(line, 0);
        m_nWrapResetLine = m_nWrapResetLine < 0 ? changed : std::min(m_nWrapResetLine, changed);
        // The vertical update is taken out of the flags because the table is still the old one;
        // OnRefreshWrapRows works the scroll bar out once the new rows exist.
        flags &= ~static_cast<DWORD>(kUpdateVertical);
        // One message serves all edits until it is handled. The flag is set only when the post
        // succeeds, so after a failed one the next edit tries again, and the pending line is kept
        // meanwhile.
        if (m_hWnd && !m_bWrapRefreshPosted && PostMessage(kMsgRefreshWrapRows))
            m_bWrapRefreshPosted = true;
    }
    CBaseMergeView::OnBufferChanged(source, context, flags, point, line);
}

LRESULT CCodeMergeView::OnRefreshWrapRows(WPARAM, LPARAM)
{
    // Both pending values are cleared before the rebuild, so an edit reported during it can post a
    // fresh message. If wrapping has been switched off since, the pending line is dropped.
    m_bWrapRefreshPosted = false;
    const int changed = std::exchange(m_nWrapResetLine, -1);
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!IsWordWrap() || !doc)
        return 0;
    // A negative value means the other view's rebuild already covered this one's lines. The top
    // row, scroll bar and painting below are still needed, since they belong to this view alone.
    if (changed >= 0) {
        doc->ResetWrapTable(this, changed, -1);
        // The table is shared: the other view's reset from a later line is done too.
        if (CCodeMergeView* other = OtherView(); other && other->m_nWrapResetLine >= changed)
            other->m_nWrapResetLine = -1;
    }
    m_nTopWrapRow = GetFirstWrapRow(m_nTopLine);
    RecalcVertScrollBar(false);
    Invalidate(FALSE);
    return 0;
}

void CCodeMergeView::ApplyWordWrap()
{
    CCodeMergeDoc* doc = GetCodeDoc();
    const bool on = doc && doc->GetWordWrap();
    // The row source is handed over only while wrapping is on. It is a member, so the pointer
    // stays valid as long as this view does.
    SetWordWrap(on, on ? &m_docWrapRows : nullptr);
}

bool CCodeMergeView::CaretRowHasTextLine() const
{
    const int row = m_ptCursor.y;
    return row >= 0 && row < GetLineCount() && ConvertLineIndex(row, true, true) >= 0;
}

void CCodeMergeView::MoveCaretToRow(int row)
{
    MoveCursorTo(CPoint(0, row), true, true, true, true);
    // The overload with the notify flag takes its point by non-const reference, so it needs a
    // named variable.
    CPoint at(0, row);
    SetCursorPos(at, true);
}

void CCodeMergeView::OnLButtonUp(UINT flags, CPoint point)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    // Read before the editor handles the click, so the decision rests on the state in which the
    // button was released.
    const bool waiting = !IsLinked() && doc && doc->IsWaitingForSecondAnchor();
    // The editor's own handling ends a mouse selection in progress either way.
    CVxTextView::OnLButtonUp(flags, point);
    if (!waiting)
        return;
    // This flag marks the view that holds the first anchor. A second click in the same view gets
    // the hint and changes nothing, so the document goes on waiting.
    if (m_bFirstAlignAnchor) {
        dyvex::AppMessageBox(L"Click a line on the other side to do alignment manually or click \"Cancel manual "
                             L"alignment\" in context menu to exit.",
                             MB_OK);
        return;
    }
    // A row without a text line can't serve as an anchor; the wait goes on here too.
    if (!CaretRowHasTextLine()) {
        dyvex::AppMessageBox(L"Should click a real line.", MB_OK);
        return;
    }
    // The first anchor lies in the other view, so its flag is cleared there before the rows are
    // aligned.
    if (CCodeMergeView* other = OtherView())
        other->m_bFirstAlignAnchor = false;
    doc->SetSecondAlignAnchor(this, m_ptCursor.y);
    // A negative result gives no row to go to, and the caret stays where the click put it.
    const int row = doc->AlignRows(true);
    if (row >= 0)
        MoveCaretToRow(row);
}

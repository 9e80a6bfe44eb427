/*
 * Shows one of the four panes of a three-way compare: sides 0 to 2 are the inputs and side 3 is
 * the merged text, the one that can be edited. Row flags decide the colours and the margin marks,
 * and input panes also ask the merged pane whether a row is in conflict. Panes find each other
 * through the document, which lets a scroll or a block selection in one reach its siblings.
 * Conflict commands go on to the document and saving goes to the frame, so they work from
 * whichever pane has the focus.
 */
#include "compare/ui/3WayMergeView.h"

#include <algorithm>

#include "app/ui/MainFrame.h"
#include "compare/3WayMergeDoc.h"
#include "compare/ui/3WaysFrame.h"
#include "platform/base/Menu.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/frames/SplitterWnd.h"
#include "res/Resource.h"
#include "text/LineInfo.h"

IMPLEMENT_DYNCREATE(C3WayMergeView, CVxEditView)

namespace {

enum : UINT {
    kCmdNextDiffBlock = 32773,
    kCmdPrevDiffBlock = 32775,
    kCmdViewLineNumbers = 32929,
    kCmdViewMargin = 32930,
    kCmdViewSyntax = 32971,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdEditCopy = 57634,
    kCmdSelectAll = 57642,
};


// A splitter shows the scroll bars of its rows and columns itself when it has the
// scroll-bar styles.
bool OwnsSharedScrollBars(HWND splitter)
{
    // FromHandlePermanent answers only for windows that already have a lasting CWnd object, so any
    // other parent gives null and the pane keeps its own bars.
    auto* wnd = dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(splitter));
    return wnd && (wnd->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) != 0;
}

} // namespace

// The order of the tests is the priority when a row carries several flags: changed, conflict, gap,
// one side, equal after normalising. A row that is both changed and a gap therefore gets the
// changed colours. Comment and blank rows take the comment colours, except in a conflict, which
// looks the same for all text. On false both indexes are left as they were and the caller must
// choose its own colours.
bool ThreeWayRowColours(DWORD flags, int& textIndex, int& backIndex)
{
    const bool comment = (flags & (kLineComment | kLineBlank)) != 0;
    if (flags & kScreenLineChanged) {
        textIndex = kColorText;
        backIndex = comment ? kColorCommentRowBack : kColorChangedBack;
    } else if (flags & kScreenLineConflict) {
        textIndex = kColorText;
        backIndex = kColorHatchKind3;
    } else if (flags & kScreenLineGap) {
        textIndex = comment ? kColorCommentRowText : kColorGapText;
        backIndex = comment ? kColorCommentRowBack : kColorGapBack;
    } else if (flags & kScreenLineOneSide) {
        textIndex = comment ? kColorCommentRowText : kColorLoneText;
        backIndex = comment ? kColorCommentRowBack : kColorLoneBack;
    } else if (flags & kScreenLineEqualNormalised) {
        textIndex = comment ? kColorCommentRowText : kColorAlmostText;
        backIndex = comment ? kColorCommentRowBack : kColorAlmostBack;
    } else {
        return false;
    }
    return true;
}

BEGIN_MESSAGE_MAP(C3WayMergeView, CBaseMergeView)
ON_WM_SETFOCUS()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_CONTEXTMENU()
ON_WM_MOUSEWHEEL()
ON_COMMAND(kCmdNextDiffBlock, &C3WayMergeView::OnNextDiffBlock)
ON_COMMAND(kCmdPrevDiffBlock, &C3WayMergeView::OnPrevDiffBlock)
ON_UPDATE_COMMAND_UI(kCmdNextDiffBlock, &C3WayMergeView::OnUpdateNextDiffBlock)
ON_UPDATE_COMMAND_UI(kCmdPrevDiffBlock, &C3WayMergeView::OnUpdatePrevDiffBlock)
ON_COMMAND(kCmdViewLineNumbers, &C3WayMergeView::OnViewLineNumbers)
ON_COMMAND(kCmdViewMargin, &C3WayMergeView::OnViewMargin)
ON_COMMAND(kCmdViewSyntax, &C3WayMergeView::OnViewSyntaxHighlight)
ON_UPDATE_COMMAND_UI(kCmdViewLineNumbers, &C3WayMergeView::OnUpdateViewLineNumbers)
ON_UPDATE_COMMAND_UI(kCmdViewMargin, &C3WayMergeView::OnUpdateViewMargin)
ON_UPDATE_COMMAND_UI(kCmdViewSyntax, &C3WayMergeView::OnUpdateViewSyntaxHighlight)
ON_COMMAND(ID_GO_NEXT_CONFLICT, &C3WayMergeView::OnNextConflict)
ON_COMMAND(ID_GO_PREVIOUS_CONFLICT, &C3WayMergeView::OnPrevConflict)
ON_UPDATE_COMMAND_UI(ID_GO_NEXT_CONFLICT, &C3WayMergeView::OnUpdateNextConflict)
ON_UPDATE_COMMAND_UI(ID_GO_PREVIOUS_CONFLICT, &C3WayMergeView::OnUpdatePrevConflict)
ON_COMMAND(kCmdFileSave, &C3WayMergeView::OnSaveMerged)
ON_COMMAND(kCmdFileSaveAs, &C3WayMergeView::OnSaveMergedAs)
ON_UPDATE_COMMAND_UI(kCmdFileSave, &C3WayMergeView::OnUpdateSaveMerged)
ON_UPDATE_COMMAND_UI(kCmdFileSaveAs, &C3WayMergeView::OnUpdateSaveMerged)
ON_COMMAND(kCmdEditCopy, &C3WayMergeView::Copy)
ON_COMMAND(kCmdSelectAll, &C3WayMergeView::OnEditSelectAll)
END_MESSAGE_MAP()

C3WayMergeView::C3WayMergeView() = default;

C3WayMergeView::~C3WayMergeView() = default;

C3WayMergeDoc* C3WayMergeView::GetThreeWayDoc() const { return dynamic_cast<C3WayMergeDoc*>(GetDocument()); }

C3WaysFrame* C3WayMergeView::GetThreeWaysFrame() const { return dynamic_cast<C3WaysFrame*>(GetParentFrame()); }

BOOL C3WayMergeView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The base runs first, so that scroll-bar styles it may set in cs are removed below as well.
    const BOOL ok = CBaseMergeView::PreCreateWindow(cs);
    // A bar of its own beside the splitter's would leave one of the two idle and the
    // panes out of step with it.
    if (OwnsSharedScrollBars(cs.hwndParent))
        cs.style &= ~static_cast<DWORD>(WS_HSCROLL | WS_VSCROLL);
    return ok;
}

// A pane that fails the first-pane test leaves the message alone; it is moved by
// SyncSplitterScroll from the pane that did scroll, so that one turn of a shared bar is not
// applied twice.
void C3WayMergeView::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (!IsFirstPaneOfSharedBar(bar, true))
        return;
    CBaseMergeView::OnVScroll(code, pos, bar);
    // The caret goes with its text: a caret left where it stood would mark a row the
    // scroll brought under it.
    RefreshCaret();
    // SB_ENDSCROLL only reports that the user let go and brings no new position to pass on.
    if (code != SB_ENDSCROLL)
        SyncSplitterScroll(true);
}

void C3WayMergeView::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (!IsFirstPaneOfSharedBar(bar, false))
        return;
    CBaseMergeView::OnHScroll(code, pos, bar);
    if (code != SB_ENDSCROLL)
        SyncSplitterScroll(false);
}

bool C3WayMergeView::IsMergedConflictRow(int line) const
{
    return IsMergedView() && (GetLineFlags(line, 0) & kScreenLineConflict) != 0;
}

// A width of 0 in the input panes also makes the strip in DrawMargin empty, which leaves their
// whole margin to the line numbers.
int C3WayMergeView::GetSelectionMarginWidth() const
{
    return IsMergedView() ? CBaseMergeView::GetSelectionMarginWidth() : 0;
}

int C3WayMergeView::GetMarginWidth()
{
    // The base's rows are numbered by their and mine already.
    return m_nSide == 1 ? 0 : CBaseMergeView::GetMarginWidth();
}

// Lets the flags pick the colours after a look at the same row of the merged pane. Only rows with
// a difference flag are looked up, so a plain row or a mere gap keeps its own look beside a
// conflict.
void C3WayMergeView::QueryLineColors(int line, COLORREF& background, COLORREF& text, bool& fill)
{
    int textIndex = 0, backIndex = 0;
    DWORD flags = GetLineFlags(line, 0);
    // A row still in conflict shows so in every pane, not in the merged one alone: the
    // input panes' rows only know how they differ from base.
    constexpr DWORD kDiffKinds = kScreenLineChanged | kScreenLineOneSide | kScreenLineEqualNormalised;
    if (!IsMergedView() && (flags & kDiffKinds) != 0)
        if (C3WayMergeDoc* doc = GetThreeWayDoc())
            if (auto* merged = dynamic_cast<C3WayMergeView*>(doc->GetView(3));
                merged && merged != this && merged->GetBuffer() && merged->IsMergedConflictRow(line))
                flags = (flags & ~kDiffKinds) | kScreenLineConflict;
    if (!ThreeWayRowColours(flags, textIndex, backIndex)) {
        // The call names CVxTextView, so a row without a difference is coloured there and not
        // through CBaseMergeView.
        CVxTextView::QueryLineColors(line, background, text, fill);
        return;
    }
    text = GetColorByIndex(textIndex);
    background = GetColorByIndex(backIndex);
    fill = true;
}

// Conflict rows are answered before the base is asked, so none of its rules can make one pass for
// an ignored difference.
bool C3WayMergeView::IsUnignoredDiffLine(int line)
{
    if (IsMergedConflictRow(line))
        return true;
    return CBaseMergeView::IsUnignoredDiffLine(line);
}

void C3WayMergeView::DrawMargin(CDC* dc, const CRect& rect, int line)
{
    const int selection = GetSelectionMarginWidth();
    CRect numbers = rect, strip = rect;
    // The strip takes the outer edge and the numbers get the rest. For a margin from 0 to 60 and a
    // strip 18 wide, a left margin has the strip at 0 to 18 and the numbers at 18 to 60; a right
    // margin has the numbers at 0 to 42 and the strip at 42 to 60.
    if (m_bMarginLeft) {
        strip.right = strip.left + selection;
        numbers.left = strip.right;
    } else {
        strip.left = strip.right - selection;
        numbers.right = strip.left;
    }
    const bool valid = line >= 0 && line < GetLineCount();
    const bool conflict = valid && IsMergedConflictRow(line);
    // IsUnignoredDiffLine is true for conflicts too, so they are taken out here and at most one of
    // the two holds. Rows past the last line have neither: they are filled but get no number and
    // no mark.
    const bool diff = valid && !conflict && IsMergedView() && IsUnignoredDiffLine(line);
    if (!numbers.IsRectEmpty()) {
        COLORREF fillNumbers = m_opt.lineNumbers ? RGB(240, 240, 240) : GetColorByIndex(kColorBackground);
        if (conflict)
            fillNumbers = GetColorByIndex(kColorHatchKind3);
        else if (diff)
            fillNumbers = GetColorByIndex(kColorChangedBack);
        dc->FillSolidRect(&numbers, fillNumbers);
    }
    if (valid && !numbers.IsRectEmpty())
        DrawLineNumber(dc, numbers, line);
    if (strip.IsRectEmpty() || !IsMergedView())
        return;
    dc->FillSolidRect(&strip, m_opt.selectionMargin ? RGB(230, 230, 230) : GetColorByIndex(kColorBackground));
    if (!conflict && !diff)
        return;
    // The box is 12 wide and stands 3 in from the outer edge: a left strip starting at 0 gives 3
    // to 15. The mark is set against the box's inner side, so one 7 wide starts at 8, and it is
    // clipped to the box.
    CRect box(m_bMarginLeft ? strip.left + 3 : strip.right - 15, strip.top + 1,
              m_bMarginLeft ? strip.left + 15 : strip.right - 3, strip.bottom - 1);
    dc->FillSolidRect(&strip, GetColorByIndex(conflict ? kColorHatchKind3 : kColorChangedBack));
    const CString mark = conflict ? L"?" : L"\x221A";
    const COLORREF oldText = dc->SetTextColor(GetColorByIndex(kColorRunText));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const int width = GetStringWidth(dc, mark);
    const int x = m_bMarginLeft ? box.right - width : box.left;
    dc->ExtTextOut(x, box.top, ETO_CLIPPED, &box, mark.GetString(), static_cast<UINT>(mark.GetLength()), nullptr);
    // The device context belongs to the caller, so its background mode and text colour go back as
    // they were found.
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
}

// Each sibling is told to take its position from this pane. Called sideways from the merged pane,
// the loop skips every sibling.
void C3WayMergeView::SyncSplitterScroll(bool vertical)
{
    C3WayMergeDoc* doc = GetThreeWayDoc();
    if (!doc)
        return;
    // The inputs follow the merged pane, and it follows any input; sideways only the
    // three inputs move together.
    for (int side = 0; side < 4; ++side) {
        // A side may have no view, or one whose window does not exist; both are passed over.
        auto* other = dynamic_cast<C3WayMergeView*>(doc->GetView(side));
        if (!other || other == this || !other->m_hWnd)
            continue;
        if (!vertical && (IsMergedView() || other->IsMergedView()))
            continue;
        other->SyncScrollPosition(this, vertical);
    }
}

BOOL C3WayMergeView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Only Shift, no other key or button: Ctrl or a held button keep their own meaning.
    if (flags != MK_SHIFT || IsWordWrap())
        return CBaseMergeView::OnMouseWheel(flags, delta, point);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_HORZ, &si);
    // The last column that still fills the page: a range of 0 to 199 with a page of 80 ends at
    // 120. The outer maximum keeps last from falling below nMin, which std::clamp requires.
    const int last = std::max(si.nMin, si.nMax - std::max(static_cast<int>(si.nPage), 1) + 1);
    // From the shown column: a pane that followed a sibling may not have moved its bar.
    const int column = std::clamp(GetFirstVisibleColumn() - delta / 40, si.nMin, last);
    ScrollToColumn(column, true, true);
    RefreshCaret();
    SyncSplitterScroll(false);
    return TRUE;
}

// The input panes are read-only whatever the base says; the merged pane still has to pass the
// base's own test.
bool C3WayMergeView::IsEditable() { return IsMergedView() && CBaseMergeView::IsEditable(); }

// Puts the caret of all four panes on a block's first row, and selects the block's rows if asked.
// An index of -1 in either place means the document's current block, and nothing happens if there
// is none or it has no rows.
void C3WayMergeView::SelectDiffBlock(bool scroll, bool select, int pairIndex, int blockIndex)
{
    C3WayMergeDoc* doc = GetThreeWayDoc();
    if (!doc)
        return;
    if (pairIndex == -1 || blockIndex == -1)
        doc->GetCurrentBlock(pairIndex, blockIndex);
    if (pairIndex < 0)
        return;
    int first = -1, last = -1;
    if (!doc->GetBlockRowRange(pairIndex, blockIndex, first, last))
        return;
    doc->InvalidateVisibleLinesInViews();
    if (scroll) {
        // The block is shown a third of the way down, to leave some lines above it. With 30
        // visible lines, row 42 puts row 32 at the top, while row 6 is nearer the start than 10
        // and scrolls to 0.
        const int offset = GetVisibleLineCount() / 3;
        const int row = GetFirstWrapRow(first);
        CBaseMergeView::ScrollToWrapRow(row < offset ? 0 : row - offset, false, true);
        SyncSplitterScroll(true);
    }
    for (int side = 0; side < 4; ++side) {
        auto* view = dynamic_cast<C3WayMergeView*>(doc->GetView(side));
        if (!view || !view->GetBuffer())
            continue;
        CPoint at(0, first);
        // Caret, anchor and selection all collapse onto the first row, so an older selection is
        // gone even when select is false. The calls name the base class and so run its versions
        // directly in each pane.
        view->CBaseMergeView::SetCursorPos(at, true);
        view->SetAnchor(at);
        view->CBaseMergeView::SetSelection(at, at, true);
        if (select) {
            // Limited to the pane's own last line, since the row is used to ask for a line length.
            const int end = std::min(last, view->GetLineCount() - 1);
            view->CBaseMergeView::SetSelection(at, CPoint(view->CVxTextView::GetLineLength(end), end), true);
        }
    }
}

void C3WayMergeView::RefreshCaret()
{
    if (!GetBuffer())
        return;
    CBaseMergeView::RefreshCaret();
    CMainFrame* main = GetMainFrameWnd();
    C3WayMergeDoc* doc = GetThreeWayDoc();
    // Without its document or frame the pane has no position to report, so the caret is hidden and
    // the panes are set to 0.
    if (!doc || !GetThreeWaysFrame()) {
        HideCaret();
        if (main)
            for (UINT pane : {STATUS_PANE_SCREEN_LINE, STATUS_PANE_TEXT_LINE, STATUS_PANE_COLUMN})
                main->SetStatusValue(pane, 0);
        return;
    }
    // Only the pane the user works in speaks for the caret.
    if (m_bFocused)
        ShowCaretStatus();
}

void C3WayMergeView::ShowCaretStatus()
{
    CMainFrame* main = GetMainFrameWnd();
    if (!GetBuffer() || IsLinked() || !main || !GetThreeWayDoc())
        return;
    const int row = m_ptCursor.y;
    const int textLine = ConvertLineIndex(row, true, false);
    main->SetStatusValue(STATUS_PANE_SCREEN_LINE, row + 1);
    main->SetStatusValue(STATUS_PANE_TEXT_LINE, textLine >= 0 ? textLine + 1 : -1);
    main->SetStatusValue(STATUS_PANE_COLUMN, textLine >= 0 ? m_ptCursor.x + 1 : 1);
}

void C3WayMergeView::OnSetFocus(CWnd* old)
{
    CBaseMergeView::OnSetFocus(old);
    C3WaysFrame* frame = GetThreeWaysFrame();
    if (!frame)
        return;
    // The pane with the keyboard is the one the frame's commands act on, whatever gave
    // it the focus (a click, the keyboard, a command of the frame).
    if (frame->GetActiveView() != this)
        frame->SetActiveView(this);
    frame->HighlightActivePathBox(m_nSide);
}

// The wording follows the rows the selection touches: a selection inside one row still reads as a
// single line change.
CString C3WayMergeView::LineItemText(bool fromMine)
{
    CPoint start, end;
    GetSelection(start, end);
    const wchar_t* side = fromMine ? L"\"mine\"" : L"\"their\"";
    CString text;
    text.Format(start.y != end.y ? L"Use selected line change from %s" : L"Use line change from %s", side);
    return text;
}

void C3WayMergeView::OnContextMenu(CWnd* wnd, CPoint point)
{
    C3WaysFrame* frame = GetThreeWaysFrame();
    if (wnd != this || !frame) {
        // Messages from a child window, or from a pane outside a three-way frame, get the default
        // handling.
        Default();
        return;
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_THREEWAY_MERGE_POPUP))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // Only the captions change; the command ids stay the same, so the items still reach their
    // handlers.
    popup->ModifyMenu(ID_MERGE_LINES_FROM_THEIR, MF_BYCOMMAND | MF_STRING, ID_MERGE_LINES_FROM_THEIR,
                      LineItemText(false));
    popup->ModifyMenu(ID_MERGE_LINES_FROM_MINE, MF_BYCOMMAND | MF_STRING, ID_MERGE_LINES_FROM_MINE,
                      LineItemText(true));
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the caret.
        point = TextPointToClient(m_ptCursor);
        // A mouse message already brings screen coordinates, so the caret's client position is
        // converted to match before both ways meet.
        ClientToScreen(&point);
    }
    ShowPaneContextMenu(popup, point, frame);
}

void C3WayMergeView::OnNextConflict()
{
    if (C3WayMergeDoc* doc = GetThreeWayDoc())
        doc->GoToNextConflict();
}

void C3WayMergeView::OnPrevConflict()
{
    if (C3WayMergeDoc* doc = GetThreeWayDoc())
        doc->GoToPrevConflict();
}

void C3WayMergeView::OnUpdateNextConflict(CCmdUI* cmdUI)
{
    C3WayMergeDoc* doc = GetThreeWayDoc();
    // The same document that carries out the jump decides whether there is one to make, and
    // without a document the item is off.
    cmdUI->Enable(doc && doc->HasNextConflict());
}

void C3WayMergeView::OnUpdatePrevConflict(CCmdUI* cmdUI)
{
    C3WayMergeDoc* doc = GetThreeWayDoc();
    cmdUI->Enable(doc && doc->HasPrevConflict());
}

void C3WayMergeView::OnSaveMerged()
{
    if (C3WaysFrame* frame = GetThreeWaysFrame())
        frame->SaveMergedFile();
}

void C3WayMergeView::OnSaveMergedAs()
{
    if (C3WaysFrame* frame = GetThreeWaysFrame())
        frame->SaveMergedFileAs();
}

void C3WayMergeView::OnUpdateSaveMerged(CCmdUI* cmdUI)
{
    C3WaysFrame* frame = GetThreeWaysFrame();
    // Serves both save commands: inside a three-way frame they need the merged pane, side 3, to be
    // there.
    cmdUI->Enable(!frame || frame->GetView(3) != nullptr);
}

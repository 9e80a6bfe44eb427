// The margin buttons of a two-way compare view. As the pointer moves over the view one
// small image button follows it vertically inside the selection margin: on a difference
// row the copy button, which copies that row's block (or, over a copyable line
// selection, the selected lines) to the other side, the rows it would copy bracketed
// in the margin and named in the status bar; elsewhere a jump button, to the previous
// block in the upper third of the view and to the next one below. At most one view of
// the document shows a copy button and at most one shows a jump button.
#include <algorithm>

#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "controls/GdipButton.h"
#include "platform/base/Module.h"
#include "platform/base/Styles.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/core/WindowExtras.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"

namespace {

// Edge of the square button in pixels. MarginButtonRect centres it on the pointer with a fixed 7,
// half of 15 rounded down, so the two numbers have to change together.
constexpr int kButtonSize = 15;
constexpr int kButtonInset = 3;

// Reads one integer setting as a flag, where a nonzero value means on. The fallback counts only
// while there is no settings object, so each caller states its own default.
bool Option(int CAppSettings::*option, bool fallback)
{
    const CAppSettings* s = GetAppSettings();
    return s ? s->*option != 0 : fallback;
}

// Copy buttons may stand in the view at all.
bool CopyButtonsAllowed()
{
    // Either setting is enough. The jump buttons depend on this answer too: when it is false,
    // difference rows are no longer kept for the copy button and a jump button may stand on them.
    return Option(&CAppSettings::AllowShowCpyBtnInMidWin, true) || Option(&CAppSettings::GeneralIsShowCpyBtnWhenMIM, false);
}

HCURSOR ButtonCursor(LPCWSTR standard, bool marginCursor)
{
    // The margin cursor comes from the program's resources. If it is not asked for or fails to
    // load, the system cursor is used, so a button does not end up without one.
    HCURSOR cursor = marginCursor ? ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_MARGIN_CURSOR)) : nullptr;
    return cursor ? cursor : ::LoadCursorW(nullptr, standard);
}

bool IsShown(const CGdipButton* button) { return button && button->m_hWnd && button->IsWindowVisible(); }

} // namespace

// Works in client pixels. With a selection margin of 20 and the pointer at y 100, a left margin
// gives x 2 to 17 and y 93 to 108; a right margin in a 500 wide client gives x 483 to 498. Near
// the upper edge the top is held at 0, so the button keeps its full height.
CRect CCodeMergeView::MarginButtonRect(CPoint pointer, int selectionMargin, int clientWidth, bool marginLeft)
{
    CRect rect;
    if (marginLeft) {
        rect.right = selectionMargin - kButtonInset;
        rect.left = rect.right - kButtonSize;
    } else {
        rect.left = clientWidth - selectionMargin + kButtonInset;
        rect.right = rect.left + kButtonSize;
    }
    rect.top = std::max(static_cast<int>(pointer.y) - 7, 0);
    rect.bottom = rect.top + kButtonSize;
    return rect;
}

// ---- Hiding and destroying ----------------------------------------------------------------

void CCodeMergeView::UpdateMarginButtons()
{
    // With the decide argument false, SetJumpButtonVisible does not look for blocks and hides the
    // button, so these two calls take both jump buttons away while leaving them enabled for the
    // next hover.
    SetJumpButtonVisible(true, true, false);
    SetJumpButtonVisible(false, true, false);
}

// Disables and hides the copy button but keeps the object and its highlight rows.
// IsInHighlightRange ignores the rows while the button is hidden, and the next hover enables and
// shows it again.
void CCodeMergeView::RefreshPopups() { SetCopyButtonState(false, false); }

// A button may be retired while its own message is being handled: a move over the copy button runs
// through ButtonMove and OnMarginMouse to PlaceCopyButton, which retires it when the kind changes.
// So it is hidden and parked here instead of destroyed. The caller's pointer is null afterwards,
// which the placing code reads as "create a new one".
void CCodeMergeView::RetireButton(std::unique_ptr<CGdipButton>& button)
{
    if (!button)
        return;
    if (button->m_hWnd)
        button->ShowWindow(SW_HIDE);
    m_retiredButtons.push_back(std::move(button));
}

void CCodeMergeView::DeleteRetiredButtons()
{
    // Called from the view's own mouse move, not from a button's message. The windows are
    // destroyed before clear() frees the objects that wrap them.
    for (auto& button : m_retiredButtons)
        if (button && button->m_hWnd)
            button->DestroyWindow();
    m_retiredButtons.clear();
}

void CCodeMergeView::DestroyPopups()
{
    for (auto* button : {&m_pCopyButton, &m_pJumpButtons[0], &m_pJumpButtons[1]})
        RetireButton(*button);
    // Minus one means "no row" throughout. The remembered rows must go with the buttons, or a
    // newly created button would be compared with positions from an earlier layout.
    m_nCopyRow = m_nCopyWrapRow = -1;
    m_nJumpRow[0] = m_nJumpRow[1] = m_nJumpWrapRow[0] = m_nJumpWrapRow[1] = -1;
    for (int& value : m_highlight)
        value = -1;
}

void CCodeMergeView::ResetDisplayState(bool keepCaret, bool recalc)
{
    CBaseMergeView::ResetDisplayState(keepCaret, recalc);
    // Runs after the base class has reset the view, because remembered rows may no longer fit.
    // Later pointer moves create the buttons again where they are needed.
    DestroyPopups();
}

// ---- What the pointer asks for ------------------------------------------------------------

bool CCodeMergeView::InSelectionMargin(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const int margin = GetSelectionMarginWidth();
    // With a margin of 20 in a 500 wide client, a left margin covers x 0 to 19 and a right margin
    // x 481 and up.
    return m_bMarginLeft ? point.x < margin : point.x > client.Width() - margin;
}

// Combines two ways to go on to another file: through a folder compare and through several open
// file compares, each needing its setting as well. OnMarginMouse asks for both when the pointer is
// below the last row; the next button is content with either.
bool CCodeMergeView::NextFileCondition(bool both)
{
    CDiffFrame* frame = GetDiffFrame();
    if (!frame)
        return false;
    const bool folder = Option(&CAppSettings::GeneralAutoGotoNextDiffFile, true) && frame->HasFolderLink();
    const bool tabs = Option(&CAppSettings::GotoNextFileForMulTab, true) && frame->HasSeveralFileCompares();
    return both ? folder && tabs : folder || tabs;
}

bool CCodeMergeView::IsSelectionCopyable()
{
    CCodeMergeDoc* doc = GetCodeDoc();
    return doc && IsLineSelection() && doc->SelectionTouchesBlock(this);
}

bool CCodeMergeView::IsInSelectedRows(int line)
{
    int first = 0, count = 0;
    GetSelectedLineRange(first, count);
    // The range is half open: first 10 and count 3 accept rows 10 to 12, and a count of 0 accepts
    // none.
    return line >= first && line < first + count;
}

void CCodeMergeView::TrackMarginHover(CPoint point)
{
    // Leave tracking is a one-shot request in Windows, so OnMouseLeave clears the flag and the
    // next move asks again. If the request fails, the flag stays false and PlaceCopyButtonOfKind
    // does not show a copy button for view moves, since nothing would report the pointer leaving.
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        m_bTrackingLeave = ::TrackMouseEvent(&track) != FALSE;
    }
    if (IsLinked())
        return;
    CRect client;
    GetClientRect(&client);
    // While the mouse is captured, moves also arrive for points outside the client area; those
    // must not place a button.
    if (client.PtInRect(point))
        OnMarginMouse(point, true, false, kMarginAll);
    // Resting on a line number asks for the whole-line window; anywhere else takes it away.
    if (CDiffFrame* frame = GetDiffFrame()) {
        const int line = InLineNumberArea(point) ? ClientToTextPoint(point).y : -1;
        frame->SetWholeLineHover(frame->ShouldShowWholeLine(line) ? line : -1);
    }
}

bool CCodeMergeView::InLineNumberArea(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point) || YToWrapRow(point.y) >= GetWrapRowCount())
        return false;
    const int margin = GetMarginWidth();
    const int selection = GetSelectionMarginWidth();
    // The line numbers lie between the selection margin and the inner edge of the whole margin.
    // With widths 20 and 60, that is x 20 to 59 on the left, or x 440 to 479 on the right of a 500
    // wide client.
    return m_bMarginLeft ? point.x >= selection && point.x < margin
                         : point.x >= client.Width() - margin && point.x < client.Width() - selection;
}

// The common entry for moves over the view, moves over a button and the pointer leaving. The point
// is in screen coordinates when client is false; bits selects which kinds of button are updated,
// so a button's own move leaves the other kinds to the view.
void CCodeMergeView::OnMarginMouse(CPoint point, bool client, bool fromButton, int bits)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!client) {
        CRect window;
        GetWindowRect(&window);
        if (!window.PtInRect(point)) {
            if (doc) {
                doc->RefreshPopupsInViews(nullptr, true);
                doc->UpdateMarginButtonsInViews(nullptr, true);
            }
            return;
        }
        ScreenToClient(&point);
    }
    const bool beyond = YToWrapRow(point.y) >= GetWrapRowCount();
    // Below the last row the call goes on just for the jump buttons, and just when both ways to
    // another file are open. The copy part below then sees beyond set and takes the hiding branch.
    if (beyond && !((bits & (kMarginPrevious | kMarginNext)) && NextFileCondition(true)))
        return;
    const int line = ClientToTextPoint(point).y;
    CRect clientRect;
    GetClientRect(&clientRect);
    const CRect rect = MarginButtonRect(point, GetSelectionMarginWidth(), clientRect.Width(), m_bMarginLeft != 0);
    if (!doc)
        return;
    if (bits & kMarginCopy) {
        // The margin-only setting wins when it is on: the pointer must then be in the selection
        // margin, whatever the other setting says. When it is off, the other setting alone decides
        // for the whole view.
        const bool show = !beyond && (Option(&CAppSettings::GeneralIsShowCpyBtnWhenMIM, false)
                                          ? InSelectionMargin(point)
                                          : Option(&CAppSettings::AllowShowCpyBtnInMidWin, true));
        if (!show || doc->IsWaitingForSecondAnchor())
            doc->RefreshPopupsInViews(nullptr, true);
        else if (IsLineSelection())
            PlaceCopyButtonForSelection(point, line, rect, fromButton);
        else
            PlaceCopyButtonForBlock(point, line, rect, fromButton);
    }
    if (bits & (kMarginPrevious | kMarginNext)) {
        if (Option(&CAppSettings::GeneralIsShowJmpBtnWhenMIM, false) && !InSelectionMargin(point)) {
            doc->UpdateMarginButtonsInViews(nullptr, true);
        } else {
            // Below the last row the text row under the pointer must not withhold the jump button
            // as a difference row. Raising the suppression flag skips those tests in
            // PlaceJumpButtons and SetJumpButtonVisible; the saved value is put back so that a
            // suppression started by a click lives on.
            const bool suppressed = m_bHoverSuppressed;
            if (beyond)
                m_bHoverSuppressed = true;
            PlaceJumpButtons(point, line, rect, fromButton);
            m_bHoverSuppressed = suppressed;
        }
    }
}

// ---- The copy button ------------------------------------------------------------------------

void CCodeMergeView::CreateCopyButton(const CRect& rect, bool linesKind)
{
    auto button = std::make_unique<CGdipButton>(this, CGdipButton::kModeCopy, true);
    const bool left = GetSide() == 0;
    // The button is stored in the member after its window exists. On failure the member stays
    // null, and PlaceCopyButtonOfKind checks for that after placing.
    if (!button->Create(left ? L">" : L"<", WS_CHILD | WS_VISIBLE | BS_LEFT, rect, this, kIdCopyButton))
        return;
    const UINT image = left ? (linesKind ? IDB_PNG_LEFT_COPY_LINES : IDB_PNG_LEFT_COPY_BLOCK)
                            : (linesKind ? IDB_PNG_RIGHT_COPY_LINES : IDB_PNG_RIGHT_COPY_BLOCK);
    button->LoadStdImage(image, L"PNG");
    button->UseAlternateImage(FALSE);
    button->SendMessage(BM_SETIMAGE, IMAGE_CURSOR,
                        reinterpret_cast<LPARAM>(ButtonCursor(IDC_ARROW, left)));
    m_pCopyButton = std::move(button);
}

void CCodeMergeView::PlaceCopyButton(CPoint point, int line, const CRect& rect, bool linesKind)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (doc)
        doc->RefreshPopupsInViews(this, false);
    // The image is chosen at creation, so a change between copying a block and copying lines needs
    // a new button rather than a move.
    if (m_pCopyButton && m_bCopyLinesKind != linesKind) {
        RetireButton(m_pCopyButton);
        m_nCopyRow = m_nCopyWrapRow = -1;
    }
    m_bCopyLinesKind = linesKind;
    if (m_pCopyButton) {
        // The test for a negative row matters: with no highlight both bounds are -1, and a
        // remembered row of -1 would otherwise count as inside.
        const auto inHighlight = [this](int row) { return row >= 0 && row >= m_highlight[0] && row <= m_highlight[1]; };
        // Moving within one bracketed range needs no margin repaint. With rows 10 to 14
        // highlighted, going from 11 to 13 repaints nothing, while going from 14 to 20 repaints
        // rows 14 and 20.
        const bool moved = !(inHighlight(m_nCopyRow) && inHighlight(line));
        if (moved && m_nCopyRow >= 0)
            InvalidateMargin(m_nCopyRow, m_nCopyRow);
        m_pCopyButton->MoveWindow(rect);
        if (moved)
            InvalidateMargin(line, line);
    } else {
        CreateCopyButton(rect, linesKind);
    }
    m_nCopyRow = line;
    m_nCopyWrapRow = YToWrapRow(point.y);
}

// Returns true when the button stands ready and the caller should bracket the rows it would copy.
// While hovering is suppressed it returns before touching the button or the highlight, so both
// stay as they are.
bool CCodeMergeView::PlaceCopyButtonOfKind(CPoint point, int line, const CRect& rect, bool fromButton, bool linesKind)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!GetBuffer() || !doc || m_bHoverSuppressed)
        return false;
    const bool wanted = linesKind ? IsSelectionCopyable() && IsInSelectedRows(line) : IsUnignoredDiffLine(line);
    // Without leave tracking the pointer is no longer over the view itself, so the button may stay
    // just when the message came from a button. This is how the call from OnMouseLeave hides it.
    if (!wanted || (!m_bTrackingLeave && !fromButton)) {
        if (m_pCopyButton && m_pCopyButton->m_hWnd)
            m_pCopyButton->ShowWindow(SW_HIDE);
        SetHighlightRange(-1, -1, -1, -1);
        return false;
    }
    doc->UpdateMarginButtonsInViews(nullptr, true);
    const bool existed = m_pCopyButton != nullptr;
    PlaceCopyButton(point, line, rect, linesKind);
    // A move over the button merely shifts it; the highlight set by the view's own hover remains.
    if (fromButton || !m_pCopyButton)
        return false;
    if (!CanCopyFromHere()) {
        m_pCopyButton->EnableWindow(TRUE);
        m_pCopyButton->ShowWindow(SW_HIDE);
        return false;
    }
    if (!m_pCopyButton->IsWindowVisible() || !m_pCopyButton->IsWindowEnabled() || m_pCopyButton->IsDrawDisabled())
        SetCopyButtonState(true, true);
    else if (!existed)
        ClearOtherViewsHighlight();
    return true;
}

void CCodeMergeView::PlaceCopyButtonForBlock(CPoint point, int line, const CRect& rect, bool fromButton)
{
    // The button has to be visible before the highlight is set, because SetHighlightRange writes
    // the status text just for a shown button.
    if (PlaceCopyButtonOfKind(point, line, rect, fromButton, false))
        HighlightBlockAt(line);
}

void CCodeMergeView::PlaceCopyButtonForSelection(CPoint point, int line, const CRect& rect, bool fromButton)
{
    if (!PlaceCopyButtonOfKind(point, line, rect, fromButton, true))
        return;
    int first = 0, count = 0;
    GetSelectedLineRange(first, count);
    // Turns first and count into an inclusive last row: first 5 and count 3 give 7. The buffer
    // used below was already checked by PlaceCopyButtonOfKind.
    const int last = first + std::max(count, 1) - 1;
    int firstText = -1, lastText = -1;
    GetBuffer()->ScreenRangeToTextRange(first, last, firstText, lastText, false);
    SetHighlightRange(first, last, firstText, lastText);
}

void CCodeMergeView::SetCopyButtonState(bool enabled, bool shown, bool drawDisabled)
{
    // Comes before the check for a button, so the other view loses its highlight even if this view
    // has none to show.
    if (shown)
        ClearOtherViewsHighlight();
    if (!m_pCopyButton || !m_pCopyButton->m_hWnd)
        return;
    m_pCopyButton->SetDrawDisabled(drawDisabled ? TRUE : FALSE);
    m_pCopyButton->EnableWindow(enabled ? TRUE : FALSE);
    m_pCopyButton->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CCodeMergeView::SetStatusPaneText(const CString& text)
{
    m_strCopyStatus = text;
    if (CMainFrame* main = GetMainFrameWnd())
        main->SetStatusText(0, text);
}

// Rows 0 and 1 of m_highlight hold the bracketed screen rows, 2 and 3 the matching text lines.
// Four times -1 clears the range. An unchanged row range returns at once, so hovering inside one
// block neither repaints the margin nor rewrites the status text.
void CCodeMergeView::SetHighlightRange(int firstRow, int lastRow, int firstLine, int lastLine)
{
    if (firstRow == m_highlight[0] && lastRow == m_highlight[1])
        return;
    if (IsShown(m_pCopyButton.get()) && firstLine >= 0 && lastLine >= 0) {
        CString lines, text;
        lines.Format(L" original line %d ~ %d ", firstLine + 1, lastLine + 1);
        text.Format(L"Copy the selected lines(%s) to %s", lines.GetString(), GetSide() == 1 ? L"left" : L"right");
        SetStatusPaneText(text);
    }
    // The old rows are invalidated before they are overwritten; otherwise their brackets would
    // stay on screen.
    if (m_highlight[0] >= 0)
        InvalidateMargin(m_highlight[0], m_highlight[1]);
    m_highlight[0] = firstRow;
    m_highlight[1] = lastRow;
    m_highlight[2] = firstLine;
    m_highlight[3] = lastLine;
    if (firstRow >= 0)
        InvalidateMargin(firstRow, lastRow);
}

void CCodeMergeView::HighlightBlockAt(int line)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    int p = -1, k = -1, first = -1, last = -1;
    // If no block covers the row, the earlier highlight is left as it is rather than cleared.
    if (!doc || !GetBuffer() || !doc->FindBlockAtRow(line, p, k) || !doc->GetBlockRowRange(p, k, first, last))
        return;
    int firstText = -1, lastText = -1;
    GetBuffer()->ScreenRangeToTextRange(first, last, firstText, lastText, false);
    SetHighlightRange(first, last, firstText, lastText);
}

void CCodeMergeView::ClearOtherViewsHighlight()
{
    if (CCodeMergeView* other = OtherView())
        other->SetHighlightRange(-1, -1, -1, -1);
}

bool CCodeMergeView::IsInHighlightRange(int line) const
{
    // The stored range can outlive the button, so it counts just while the button is visible and
    // enabled and no second anchor is awaited.
    const CCodeMergeDoc* doc = GetCodeDoc();
    return line >= 0 && doc && !doc->IsWaitingForSecondAnchor() && IsShown(m_pCopyButton.get()) &&
           m_pCopyButton->IsWindowEnabled() && m_highlight[0] <= line && line <= m_highlight[1];
}

void CCodeMergeView::RefreshCopyButton()
{
    if (!IsShown(m_pCopyButton.get()))
        return;
    // After a copy the row under the button may no longer be a difference. The button then goes
    // along with its status text, and hiding it is enough to end the highlight.
    if (!IsUnignoredDiffLine(m_nCopyRow)) {
        SetStatusPaneText(CString());
        m_pCopyButton->ShowWindow(SW_HIDE);
    }
    HighlightBlockAt(m_nCopyRow);
}

// ---- The jump buttons -----------------------------------------------------------------------

void CCodeMergeView::CreateJumpButton(bool previous, const CRect& rect)
{
    auto button = std::make_unique<CGdipButton>(this, previous ? CGdipButton::kModeUp : CGdipButton::kModeDown, true);
    if (!button->Create(previous ? L"/\\" : L"\\/", WS_CHILD | WS_VISIBLE | BS_LEFT, rect, this,
                        previous ? kIdPrevJumpButton : kIdNextJumpButton))
        return;
    button->LoadStdImage(previous ? IDB_PNG_PREVIOUS_JUMP : IDB_PNG_NEXT_JUMP, L"PNG");
    button->UseAlternateImage(FALSE);
    button->SendMessage(BM_SETIMAGE, IMAGE_CURSOR,
                        reinterpret_cast<LPARAM>(ButtonCursor(previous ? IDC_UPARROW : IDC_ARROW, !previous)));
    m_pJumpButtons[previous ? 0 : 1] = std::move(button);
}

void CCodeMergeView::PlaceJumpButton(bool previous, CPoint point, int line, const CRect& rect)
{
    if (CCodeMergeDoc* doc = GetCodeDoc())
        doc->UpdateMarginButtonsInViews(this, false);
    // Slot 0 of the button and row arrays belongs to the previous button, slot 1 to the next one.
    const int index = previous ? 0 : 1;
    if (CGdipButton* button = m_pJumpButtons[index].get()) {
        if (m_nJumpRow[index] >= 0)
            InvalidateMargin(m_nJumpRow[index], m_nJumpRow[index]);
        button->MoveWindow(rect);
        InvalidateMargin(line, line);
    } else {
        CreateJumpButton(previous, rect);
    }
    m_nJumpRow[index] = line;
    m_nJumpWrapRow[index] = YToWrapRow(point.y);
}

void CCodeMergeView::PlaceJumpButtons(CPoint point, int line, const CRect& rect, bool)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!doc)
        return;
    // Difference rows and the copyable selected rows belong to the copy button.
    if (!m_bHoverSuppressed && CopyButtonsAllowed() &&
        (IsUnignoredDiffLine(line) || (IsSelectionCopyable() && IsInSelectedRows(line))))
        return;
    doc->RefreshPopupsInViews(nullptr, true);
    const int visible = std::max(GetVisibleLineCount(), 1);
    CPoint below;
    WrapRowToTextPoint(CPoint(0, GetTopWrapRow() + visible), below);
    // The first text row below the view, or the row count when the view already reaches the end.
    const int bottom = GetTopWrapRow() + visible >= GetWrapRowCount() ? GetLineCount() : below.y;
    bool previous = false;
    // Measured in wrap rows, and multiplied rather than divided to avoid rounding. With 30 visible
    // rows, offset 9 gives 27 and the previous button, offset 10 gives 30 and the next one.
    if ((GetFirstWrapRow(line) - GetTopWrapRow()) * 3 < visible) {
        if (!doc->HasPreviousBlockAtRow(GetCursorPos().y))
            return;
        previous = true;
    } else {
        // With 100 rows and 80 as the first row below the view, 99 >= 80 holds and the text goes
        // on. At the end bottom is 100 and the test fails, so the next button then depends on
        // there being another file to go to.
        const bool textGoesOn = GetLineCount() > 1 && GetLineCount() - 1 >= bottom;
        if (!((doc->HasNextBlockAtRow(line) && textGoesOn) || NextFileCondition(false)))
            return;
    }
    PlaceJumpButton(previous, point, line, rect);
    // Must follow PlaceJumpButton, which stores the row that the decision is based on. The
    // opposite button is hidden in the same step, so the two do not stand together.
    SetJumpButtonVisible(previous, true, true);
    SetJumpButtonVisible(!previous, true, false);
}

// With decide false, or without a document, the button is hidden. Otherwise the block lookup at
// the button's remembered row settles it.
void CCodeMergeView::SetJumpButtonVisible(bool previous, bool enabled, bool decide, bool drawDisabled)
{
    const int index = previous ? 0 : 1;
    CGdipButton* button = m_pJumpButtons[index].get();
    if (!button || !button->m_hWnd)
        return;
    bool show = false;
    CCodeMergeDoc* doc = GetCodeDoc();
    if (decide && doc) {
        int p = -1, k = -1;
        const bool inside = doc->FindBlockAtRow(m_nJumpRow[index], p, k);
        if (!m_bHoverSuppressed && inside && CopyButtonsAllowed())
            show = false;
        else if (previous)
            show = (p > 0 || k > 0) || (doc->HasDiffPairs() && p < 0);
        else
            show = p >= 0 || NextFileCondition(false);
    }
    button->SetDrawDisabled(drawDisabled ? TRUE : FALSE);
    button->EnableWindow(enabled ? TRUE : FALSE);
    button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- Messages -------------------------------------------------------------------------------

void CCodeMergeView::OnMouseMove(UINT flags, CPoint point)
{
    DeleteRetiredButtons();
    TrackMarginHover(point);
    // Cleared after the hover was handled, so the first move following a click still runs under
    // the suppression and the one after it is treated normally. With this setting off, the timer
    // alone ends the suppression.
    if (Option(&CAppSettings::InertialJumpBtnNoMove, true))
        m_bHoverSuppressed = false;
    CBaseMergeView::OnMouseMove(flags, point);
}

void CCodeMergeView::OnMouseLeave()
{
    // Must be cleared first, since PlaceCopyButtonOfKind reads it in the call below.
    m_bTrackingLeave = false;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (IsShown(m_pCopyButton.get())) {
        CRect button;
        m_pCopyButton->GetWindowRect(&button);
        // Moving onto the button, a child window, also counts as leaving the view. Without this
        // test the button would vanish just as the pointer reached it.
        if (!button.PtInRect(CPoint(cursor.x, cursor.y)))
            OnMarginMouse(CPoint(cursor.x, cursor.y), false, false, kMarginAll);
    }
    // A pending window is not opened once the pointer left; a shown one stays, so that
    // the pointer can reach its buttons.
    // The other view, when the pointer went there, has taken the hover over already.
    CRect other;
    if (CCodeMergeView* view = OtherView(); view && view->m_hWnd)
        view->GetWindowRect(&other);
    CDiffFrame* frame = GetDiffFrame();
    if (frame && !other.PtInRect(CPoint(cursor.x, cursor.y))) {
        frame->KillTimer(1001);
        if (!frame->IsWholeLineWindowVisible())
            frame->SetWholeLineHover(-1);
    }
}

void CCodeMergeView::OnTimer(UINT_PTR id)
{
    if (id != kJumpButtonTimer) {
        CBaseMergeView::OnTimer(id);
        return;
    }
    // Windows timers repeat until killed; this one is wanted once per click.
    KillTimer(kJumpButtonTimer);
    m_bHoverSuppressed = false;
}

LRESULT CCodeMergeView::ButtonMove(CGdipButton* button, WPARAM wParam, LPARAM lParam, int bits)
{
    if (!button || !button->m_hWnd)
        return 0;
    CRect rect;
    button->GetWindowRect(&rect);
    ScreenToClient(&rect);
    // The parameters are the pointer's offsets within the button. A button at client position 2,
    // 93 with offsets 5 and 9 gives the point 7, 102, from which the button is placed anew.
    const CPoint point(rect.left + static_cast<int>(wParam), rect.top + static_cast<int>(lParam));
    OnMarginMouse(point, true, true, bits);
    return 0;
}

LRESULT CCodeMergeView::OnCopyButtonMove(WPARAM wParam, LPARAM lParam)
{
    return ButtonMove(m_pCopyButton.get(), wParam, lParam, kMarginCopy);
}

LRESULT CCodeMergeView::OnPrevButtonMove(WPARAM wParam, LPARAM lParam)
{
    return ButtonMove(m_pJumpButtons[0].get(), wParam, lParam, kMarginPrevious);
}

LRESULT CCodeMergeView::OnNextButtonMove(WPARAM wParam, LPARAM lParam)
{
    return ButtonMove(m_pJumpButtons[1].get(), wParam, lParam, kMarginNext);
}

void CCodeMergeView::OnCopyButton()
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!doc)
        return;
    // The range is decided at the moment of the click: a copyable line selection goes before the
    // block. Both views are refreshed afterwards, because the copy can end the difference under
    // either one's button.
    doc->CopyToOtherSide(GetSide() == 0, IsSelectionCopyable() ? COPY_RANGE_SELECTION : COPY_RANGE_BUTTON_BLOCK, -1);
    for (CCodeMergeView* view : {this, OtherView()})
        if (view)
            view->RefreshCopyButton();
}

void CCodeMergeView::JumpThroughButton()
{
    // The buttons stay on the block the user came from, so that repeated clicks hit
    // the same button.
    if (GetCursorPos().y < 0) {
        CPoint origin(0, 0);
        CBaseMergeView::SetCursorPos(origin, true);
    }
    // Ends the wait left from an earlier click, so that each click starts its own.
    KillTimer(kJumpButtonTimer);
    m_bHoverSuppressed = false;
    if (Option(&CAppSettings::InertialJumpBtn, false)) {
        m_bHoverSuppressed = true;
        const CAppSettings* s = GetAppSettings();
        // Twice the configured delay, with at least 10 taken for it: 500 gives 1000 milliseconds,
        // 3 gives 20.
        SetTimer(kJumpButtonTimer, static_cast<UINT>(2 * std::max(s ? static_cast<int>(s->LineDlgDelay) : 500, 10)), nullptr);
    }
    // Needs no timer, since the next mouse move lifts it. With both settings on, whichever comes
    // first ends the suppression.
    if (Option(&CAppSettings::InertialJumpBtnNoMove, true))
        m_bHoverSuppressed = true;
}

void CCodeMergeView::OnPrevJumpButton()
{
    // Comes before the jump so that the caret has a valid row to start from and a mouse move
    // arriving after the jump already finds the suppression set.
    JumpThroughButton();
    OnPrevDiffBlock();
}

void CCodeMergeView::OnNextJumpButton()
{
    JumpThroughButton();
    OnNextDiffBlock();
}

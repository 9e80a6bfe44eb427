// Keys and movement commands; mouse selection, the drag-scroll timer, cursor shapes
// and focus.
#include <algorithm>
#include <cwctype>

#include "parse/LexChars.h"
#include "platform/base/CommandIds.h"
#include "platform/base/MessageMap.h"
#include "platform/base/VirtualKeys.h"
#include "text/ui/VxTextView.h"

namespace {
// Orders points by line, then by character: (x 9, y 2) comes before (x 0, y 3). Equal points are
// not before each other, so a pointer exactly on the anchor takes the branch for dragging
// forwards.
bool Before(CPoint a, CPoint b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }
bool IsWordClass(wchar_t ch) { return IsDigitChar(ch) || IsWordChar(ch) || ch == L'_'; }
bool IsBlank(wchar_t ch) { return std::iswspace(static_cast<wint_t>(ch)) != 0; }
// GetKeyState sets the high bit while a key is down; the low bit is its toggle state and is masked
// off.
bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Whole words from the anchor to the point, whichever way the point lies.
void WordSpan(CVxTextView& view, CPoint anchor, CPoint point, CPoint& start, CPoint& end)
{
    // The word at the anchor stays selected in full on both branches. Dragging back over it takes
    // its end from the anchor instead of its start, so start still comes before end.
    if (Before(point, anchor)) {
        start = view.GetWordStart(point);
        end = view.GetWordEnd(anchor);
    } else {
        start = view.GetWordStart(anchor);
        end = view.GetWordEnd(point);
    }
}

// The movement commands, plain then extending.
struct MoveCommand {
    // One step function serves both ids of a pair; which id matched becomes its extend argument.
    UINT plain;
    UINT extend;
    void (CVxTextView::*step)(bool);
};
} // namespace

enum : UINT {
    kCmdDelete = 32793,
    kCmdBackspace = 32794,
    kCmdDeleteWordLeft = 32795,
    kCmdScrollLineUp = 32811,
    kCmdScrollLineDown = 32812,
    kCmdDeleteLine = 32830,
    kCmdDeleteWordRight = 32831,
    kCmdDeleteWordRight2 = 32859,
    kCmdSelectLine = 32920,
    kCmdCut = 57635,
};

// The three ranges cover 28 ids, the same 14 pairs that OnMoveCommand holds in its table. A new
// movement id needs a place in both, or it is either never routed there or silently ignored. The
// scroll ids 32811 and 32812 lie between two ranges and have their own entries.
BEGIN_MESSAGE_MAP(CVxTextView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETCURSOR()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_TIMER()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_KEYDOWN()
ON_COMMAND_RANGE(32799, 32810, &CVxTextView::OnMoveCommand)
ON_COMMAND_RANGE(32813, 32824, &CVxTextView::OnMoveCommand)
ON_COMMAND_RANGE(32826, 32829, &CVxTextView::OnMoveCommand)
ON_COMMAND(kCmdScrollLineUp, &CVxTextView::OnScrollLineUp)
ON_COMMAND(kCmdScrollLineDown, &CVxTextView::OnScrollLineDown)
ON_COMMAND(kCmdDeleteLine, &CVxTextView::OnEditDeleteLine)
ON_COMMAND(kCmdSelectLine, &CVxTextView::OnSelectLine)
ON_COMMAND(kCmdDeleteWordLeft, &CVxTextView::OnDeleteWordLeft)
ON_COMMAND(kCmdDeleteWordRight, &CVxTextView::OnDeleteWordRight)
ON_COMMAND(kCmdDeleteWordRight2, &CVxTextView::OnDeleteWordRight)
END_MESSAGE_MAP()

// ---- Keys --------------------------------------------------------------------------------

void CVxTextView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const bool ctrl = KeyDown(VK_CONTROL);
    const bool shift = KeyDown(VK_SHIFT);
    // Plain, Shift, Ctrl, Ctrl+Shift; 0 for a vertical scroll by one line.
    struct Row {
        UINT key;
        UINT ids[4];
    };
    // Ctrl+Shift with Up or Down repeats the Shift id, so it extends by a line, while Ctrl alone
    // scrolls and leaves the caret where it is.
    static const Row rows[] = {
        {VK_BACK, {kCmdBackspace, kCmdBackspace, kCmdDeleteWordLeft, kCmdDeleteWordLeft}},
        {VK_PRIOR, {32813, 32814, 32827, 32829}},
        {VK_NEXT, {32815, 32816, 32826, 32828}},
        {VK_END, {32817, 32818, 32823, 32824}},
        {VK_HOME, {32819, 32820, 32821, 32822}},
        {VK_LEFT, {32799, 32800, 32803, 32804}},
        {VK_UP, {32807, 32808, 0, 32808}},
        {VK_RIGHT, {32801, 32802, 32805, 32806}},
        {VK_DOWN, {32809, 32810, 0, 32810}},
        {VK_DELETE, {kCmdDelete, kCmdCut, kCmdDeleteWordRight, kCmdCut}},
    };
    for (const Row& row : rows) {
        if (row.key != key)
            continue;
        // Ctrl adds 2 and Shift adds 1. Ctrl+Shift+Left gives index 3, id 32804, which
        // OnMoveCommand runs as StepCaretWordLeft(true).
        const UINT id = row.ids[(ctrl ? 2 : 0) + (shift ? 1 : 0)];
        // The zeros stand in the Up and Down rows alone, so testing for VK_UP is enough to pick
        // the direction.
        if (id == 0)
            SendMessage(WM_VSCROLL, key == VK_UP ? SB_LINEUP : SB_LINEDOWN, 0);
        else
            SendMessage(WM_COMMAND, id, 0);
        // A key found in the table ends here; the base class sees just the keys that have no row.
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

void CVxTextView::OnMoveCommand(UINT id)
{
    // The pairs are not all neighbours: page top is 32827 with 32829, page bottom 32826 with
    // 32828. That is why the extend id is looked up and not computed as plain plus one.
    static const MoveCommand table[] = {
        {32799, 32800, &CVxTextView::StepCaretLeft},     {32801, 32802, &CVxTextView::StepCaretRight},
        {32803, 32804, &CVxTextView::StepCaretWordLeft}, {32805, 32806, &CVxTextView::StepCaretWordRight},
        {32807, 32808, &CVxTextView::StepCaretLineUp},   {32809, 32810, &CVxTextView::StepCaretLineDown},
        {32813, 32814, &CVxTextView::StepCaretPageUp},   {32815, 32816, &CVxTextView::StepCaretPageDown},
        {32817, 32818, &CVxTextView::StepCaretRowEnd},   {32819, 32820, &CVxTextView::StepCaretRowHome},
        {32821, 32822, &CVxTextView::StepCaretDocStart}, {32823, 32824, &CVxTextView::StepCaretDocEnd},
        {32827, 32829, &CVxTextView::StepCaretPageTop},  {32826, 32828, &CVxTextView::StepCaretPageBottom},
    };
    for (const MoveCommand& c : table) {
        if (c.plain == id || c.extend == id) {
            (this->*c.step)(c.extend == id);
            return;
        }
    }
}

// Shared end of the caret steps. The caller has already put m_ptCursor in place; this brings it
// into view and derives the selection from it. With extend the anchor stays, so the selection runs
// from the old anchor to the new caret. changeSelection has no effect when extend is set.
void CVxTextView::FinishMove(bool extend, bool keepIdeal, bool changeSelection)
{
    // The ideal column is what line up and line down aim for. They pass keepIdeal, so a caret at
    // column 40 that crosses a line of 10 characters returns to column 40 on the next long line.
    // Other moves set it afresh from the new caret.
    if (!keepIdeal)
        m_nIdealColumn = CharPosToColumn(m_ptCursor.y, m_ptCursor.x);
    EnsurePointVisible(m_ptCursor, false);
    RefreshCaret();
    // This must come before SetSelection: with the anchor on the caret the selection becomes
    // empty, otherwise a plain move would leave the old text selected.
    if (!extend)
        m_ptAnchor = m_ptCursor;
    SetSelection(m_ptAnchor, m_ptCursor);
    if (!extend && changeSelection)
        ChangeSelection(m_ptCursor, m_ptCursor);
    NotifyFrame();
}

void CVxTextView::StepCaretLeft(bool extend)
{
    // Anchor and caret may lie either way round; the ordered pair is brought up to date here
    // because the next branch reads its start.
    UpdateOrderedSelection();
    if (HasSelection() && !extend) {
        // A plain Left with a selection drops the selection and lands on its start, without also
        // moving a character.
        m_ptCursor = m_ptOrderedStart;
    } else if (m_ptCursor.x > 0) {
        --m_ptCursor.x;
    } else if (m_ptCursor.y > 0) {
        // The line break counts as one step. The line number must change first, as the length read
        // next is that of the new line.
        --m_ptCursor.y;
        m_ptCursor.x = GetLineLength(m_ptCursor.y);
    }
    FinishMove(extend, false, true);
}

void CVxTextView::StepCaretRight(bool extend)
{
    UpdateOrderedSelection();
    if (HasSelection() && !extend) {
        m_ptCursor = m_ptOrderedEnd;
    } else if (m_ptCursor.x < GetLineLength(m_ptCursor.y)) {
        // The caret may stand at x equal to the line length, after the last character; the next
        // step from there goes to the following line.
        ++m_ptCursor.x;
    } else if (m_ptCursor.y < GetLineCount() - 1) {
        ++m_ptCursor.y;
        m_ptCursor.x = 0;
    }
    FinishMove(extend, false, true);
}

void CVxTextView::StepCaretWordRight(bool extend)
{
    UpdateOrderedSelection();
    if (HasSelection() && !extend) {
        // StepCaretRight(false) collapses the selection to its end, so the first plain word step
        // after selecting does not skip a word.
        StepCaretRight(false);
        return;
    }
    const int last = GetLineCount() - 1;
    if (m_ptCursor.x >= GetLineLength(m_ptCursor.y)) {
        if (m_ptCursor.y >= last)
            return;
        ++m_ptCursor.y;
        m_ptCursor.x = 0;
        // An empty line has no character to classify, so chars[x] must not be read. The caret sits
        // at its start and one step right takes it to the next line, or leaves it there on the
        // last line.
        if (GetLineLength(m_ptCursor.y) == 0) {
            StepCaretRight(extend);
            return;
        }
    }
    const wchar_t* chars = GetLineChars(m_ptCursor.y);
    const int length = GetLineLength(m_ptCursor.y);
    int x = m_ptCursor.x;
    if (chars) {
        // Here x is below the length, so the read is in range. A run of word characters or of
        // punctuation is skipped, then the blanks after it. In "foo  = bar" the caret goes from 0
        // to 5, the equals sign, and then to 7, the b.
        if (IsWordClass(chars[x])) {
            while (x < length && IsWordClass(chars[x]))
                ++x;
        } else {
            while (x < length && !IsWordClass(chars[x]) && !IsBlank(chars[x]))
                ++x;
        }
        while (x < length && IsBlank(chars[x]))
            ++x;
    }
    m_ptCursor.x = x;
    FinishMove(extend, false, false);
}

void CVxTextView::StepCaretWordLeft(bool extend)
{
    UpdateOrderedSelection();
    if (HasSelection() && !extend) {
        StepCaretLeft(false);
        return;
    }
    if (m_ptCursor.x == 0) {
        if (m_ptCursor.y == 0)
            return;
        --m_ptCursor.y;
        // Unlike the step to the right, the search goes on from the end of the previous line, so
        // the caret lands at the start of its last run. If that line is empty, x is 0, the loops
        // do nothing and the caret stops there.
        m_ptCursor.x = GetLineLength(m_ptCursor.y);
    }
    const wchar_t* chars = GetLineChars(m_ptCursor.y);
    int x = m_ptCursor.x;
    if (chars) {
        // Blanks are skipped before the run, the reverse of the step right, so the caret stops at
        // the start of a run. In "foo  = bar" it goes from 7 to 5, then to 0. Testing x before
        // chars[x - 1] keeps the index from falling below 0.
        while (x > 0 && IsBlank(chars[x - 1]))
            --x;
        if (x > 0 && IsWordClass(chars[x - 1])) {
            while (x > 0 && IsWordClass(chars[x - 1]))
                --x;
        } else {
            while (x > 0 && !IsWordClass(chars[x - 1]) && !IsBlank(chars[x - 1]))
                --x;
        }
    }
    m_ptCursor.x = x;
    FinishMove(extend, false, false);
}

void CVxTextView::StepCaretLineUp(bool extend)
{
    UpdateOrderedSelection();
    if (HasSelection() && !extend)
        m_ptCursor = m_ptOrderedStart;
    // The step counts screen rows, not text lines: within a wrapped line the caret moves to the
    // row above in the same line.
    CPoint w;
    TextPointToWrapPoint(m_ptCursor, w);
    if (w.y > 0) {
        // A value of -1 means no ideal column is set, so it is taken from the caret before the
        // first vertical step.
        if (m_nIdealColumn == -1)
            m_nIdealColumn = CharPosToColumn(m_ptCursor.y, m_ptCursor.x);
        WrapColumnToTextPoint(CPoint(m_nIdealColumn, w.y - 1), m_ptCursor);
        m_ptCursor.x = std::min<int>(m_ptCursor.x, GetLineLength(m_ptCursor.y));
    }
    FinishMove(extend, true, true);
}

void CVxTextView::StepCaretLineDown(bool extend)
{
    UpdateOrderedSelection();
    if (HasSelection() && !extend)
        m_ptCursor = m_ptOrderedEnd;
    CPoint w;
    TextPointToWrapPoint(m_ptCursor, w);
    const int rows = GetWrapRowCount();
    if (w.y < rows - 1) {
        if (m_nIdealColumn == -1)
            m_nIdealColumn = CharPosToColumn(m_ptCursor.y, m_ptCursor.x);
        // The empty rows below a line shorter than its rows lead back to that line's
        // end: go on to the first row that takes the caret further down.
        CPoint target = m_ptCursor;
        // If row 6 only leads back to row 5, where the caret is, the loop tries row 7 and stops if
        // that is really further down. When no row qualifies, target keeps the point of the last
        // row tried.
        for (int row = w.y + 1; row < rows; ++row) {
            WrapColumnToTextPoint(CPoint(m_nIdealColumn, row), target);
            target.x = std::min<int>(target.x, GetLineLength(target.y));
            CPoint reached;
            TextPointToWrapPoint(target, reached);
            if (reached.y > w.y)
                break;
        }
        m_ptCursor = target;
    }
    FinishMove(extend, true, true);
}

void CVxTextView::StepCaretPageDown(bool extend)
{
    const int rows = GetWrapRowCount();
    const int visible = GetVisibleLineCount();
    // Moving by one row less than the page keeps one row of context: with 30 visible rows, top 0
    // becomes 29. The inner max keeps the limit at 0 when there are no rows.
    const int top = std::min(m_nTopWrapRow + visible - 1, std::max(rows - 1, 0));
    if (top != m_nTopWrapRow) {
        ScrollToWrapRow(top, false, true);
        SyncSplitterScroll(true);
    }
    CPoint w;
    TextPointToWrapPoint(m_ptCursor, w);
    // The caret moves by the same number of rows as the view, so it keeps its height on the screen
    // unless either hits the end of the text.
    w.y = std::min(w.y + visible - 1, std::max(rows - 1, 0));
    w.x = std::min<int>(w.x, GetWrapRowLength(w, -1));
    WrapRowToTextPoint(w, m_ptCursor);
    FinishMove(extend, false, true);
}

void CVxTextView::StepCaretPageUp(bool extend)
{
    const int visible = GetVisibleLineCount();
    // The mirror of page down: with 30 visible rows, top 29 goes back to 0, and anything less also
    // stops at 0.
    const int top = std::max(m_nTopWrapRow - visible + 1, 0);
    if (top != m_nTopWrapRow) {
        ScrollToWrapRow(top, false, true);
        SyncSplitterScroll(true);
    }
    CPoint w;
    TextPointToWrapPoint(m_ptCursor, w);
    w.y = std::max(w.y - visible + 1, 0);
    w.x = std::min<int>(w.x, GetWrapRowLength(w, -1));
    WrapRowToTextPoint(w, m_ptCursor);
    FinishMove(extend, false, true);
}

void CVxTextView::StepCaretRowEnd(bool extend)
{
    CPoint w;
    // The return value is used as the character index at which the caret's row begins in its line.
    // A row that begins at 80 and holds 75 characters puts the caret at 155.
    const int s = TextPointToWrapPoint(m_ptCursor, w);
    m_ptCursor.x = s + GetWrapRowLength(w, m_ptCursor.y);
    FinishMove(extend, false, true);
}

void CVxTextView::StepCaretRowHome(bool extend)
{
    CPoint w;
    const int s = TextPointToWrapPoint(m_ptCursor, w);
    const wchar_t* chars = GetLineChars(m_ptCursor.y);
    const int length = GetLineLength(m_ptCursor.y);
    int i = s;
    while (chars && i < length && IsBlank(chars[i]))
        ++i;
    // Home switches between the first non-blank character and the row start. In a line indented by
    // 4, a caret at 10 goes to 4, then to 0, then to 4 again. With nothing but blanks up to the
    // line end it goes to the row start.
    m_ptCursor.x = (i == length || m_ptCursor.x == i) ? s : i;
    FinishMove(extend, false, true);
}

void CVxTextView::StepCaretDocStart(bool extend)
{
    m_ptCursor = CPoint(0, 0);
    FinishMove(extend, false, true);
}

void CVxTextView::StepCaretDocEnd(bool extend)
{
    // The max keeps the line number at 0 if the text has no lines.
    const int last = std::max(GetLineCount() - 1, 0);
    m_ptCursor = CPoint(GetLineLength(last), last);
    FinishMove(extend, false, false);
}

void CVxTextView::StepCaretPageTop(bool extend)
{
    m_ptCursor.y = m_nTopLine;
    // The caret keeps its character index where the new line is long enough and otherwise goes to
    // that line's end.
    m_ptCursor.x = std::min<int>(m_ptCursor.x, GetLineLength(m_ptCursor.y));
    FinishMove(extend, false, false);
}

void CVxTextView::StepCaretPageBottom(bool extend)
{
    m_ptCursor.y = std::min(m_nTopLine + GetVisibleLineCount() - 1, std::max(GetLineCount() - 1, 0));
    m_ptCursor.x = std::min<int>(m_ptCursor.x, GetLineLength(m_ptCursor.y));
    FinishMove(extend, false, false);
}

void CVxTextView::OnScrollLineDown()
{
    // The view may scroll until the last line is at the top. The caret and selection are not
    // touched.
    if (m_nTopLine < GetLineCount() - 1) {
        ScrollToLine(m_nTopLine + 1, false, true);
        SyncSplitterScroll(true);
    }
    NotifyFrame();
}

void CVxTextView::OnScrollLineUp()
{
    if (m_nTopLine > 0) {
        ScrollToLine(m_nTopLine - 1, false, true);
        SyncSplitterScroll(true);
    }
    NotifyFrame();
}

void CVxTextView::OnEditDeleteLine()
{
    // An existing selection is deleted as it is. SendMessage returns after the command has run, so
    // the second test sees whether a line was really selected.
    if (!HasSelection())
        SendMessage(WM_COMMAND, kCmdSelectLine, 0);
    if (HasSelection())
        SendMessage(WM_COMMAND, kCmdDelete, 0);
}

void CVxTextView::OnDeleteWordLeft()
{
    // The word is found by extending the selection with the caret step. At the very start of the
    // text the step returns without selecting, and the second test then prevents a delete.
    if (!HasSelection())
        StepCaretWordLeft(true);
    if (HasSelection())
        SendMessage(WM_COMMAND, kCmdDelete, 0);
}

void CVxTextView::OnDeleteWordRight()
{
    // The step also passes the blanks after the word, so from the start of "foo bar" the text
    // deleted is "foo " with its space.
    if (!HasSelection())
        StepCaretWordRight(true);
    if (HasSelection())
        SendMessage(WM_COMMAND, kCmdDelete, 0);
}

// ---- Mouse ---------------------------------------------------------------------------------

bool CVxTextView::InMargin(CPoint point, bool withGap)
{
    CRect rc;
    GetClientRect(&rc);
    const int m = GetMarginWidth() + (withGap ? GetMarginGap() : 0);
    // On the left, negative x counts as margin too, so a pointer dragged out past that edge is
    // still in it. On the right, points beyond the client width do not count.
    return m_bMarginLeft ? point.x < m : (point.x > rc.Width() - m && point.x < rc.Width());
}

void CVxTextView::OnLButtonDown(UINT flags, CPoint point)
{
    CRect rc;
    GetClientRect(&rc);
    const int s = GetSelectionMarginWidth();
    if (m_bMarginLeft ? point.x < s : point.x > rc.Width() - s)
        return;
    HideCaret();
    Default();
    if (IsLinked())
        return;
    const bool shift = (flags & MK_SHIFT) != 0 || KeyDown(VK_SHIFT);
    const bool ctrl = (flags & MK_CONTROL) != 0 || KeyDown(VK_CONTROL);
    if (InMargin(point, false)) {
        m_ptCursor = ClientToTextPoint(point);
        // The anchor at column 0 makes the later comparisons with it depend on the line alone.
        m_ptAnchor = CPoint(0, m_ptCursor.y);
        SetSelection(CPoint(0, m_ptCursor.y), CPoint(GetLineLength(m_ptCursor.y), m_ptCursor.y));
        m_bWordSelection = 0;
        m_bLineSelection = 1;
        m_bDragSelection = 1;
    } else {
        RoundToCharCentre(point);
        m_ptCursor = ClientToTextPoint(point);
        // With Shift the old anchor stays, so the click extends the selection to the clicked
        // point.
        if (!shift)
            m_ptAnchor = m_ptCursor;
        CPoint start = m_ptAnchor, end = m_ptCursor;
        if (ctrl)
            WordSpan(*this, m_ptAnchor, m_ptCursor, start, end);
        m_ptCursor = end;
        EnsurePointVisible(m_ptCursor, false);
        SetSelection(start, end);
        // Capture keeps mouse messages coming once the pointer leaves the window, and the 100 ms
        // timer lets the view scroll while the pointer rests there. OnLButtonUp ends both, as does
        // OnKillFocus when the pointer is outside the window.
        SetCapture();
        m_nDragTimer = SetTimer(kTimerDragScroll, 100);
        m_bWordSelection = ctrl ? 1 : 0;
        m_bLineSelection = 0;
        m_bDragSelection = 1;
    }
    ClampTextPoint(m_ptCursor);
    RefreshCaret();
}

void CVxTextView::OnMouseMove(UINT flags, CPoint point)
{
    Default();
    m_ptLastMouse = point;
    if (m_bDragSelection) {
        // The margin is tested with the raw pointer, before rounding alters it. The gap is
        // included, so a line drag that strays slightly towards the text goes on selecting lines.
        const bool inMargin = InMargin(point, true);
        RoundToCharCentre(point);
        const CPoint p = ClientToTextPoint(point);
        const int last = GetLineCount() - 1;
        // A line selection ends at the start of the following line, so the line break is included.
        // The last line has none after it and ends at its own length.
        auto lineAfter = [&](int line) {
            return line < last ? CPoint(0, line + 1) : CPoint(GetLineLength(line), line);
        };
        bool handled = false;
        if (m_bLineSelection) {
            if (inMargin) {
                if (Before(p, m_ptAnchor))
                    SetSelection(CPoint(0, p.y), lineAfter(m_ptAnchor.y));
                else
                    SetSelection(CPoint(0, m_ptAnchor.y), lineAfter(p.y));
                m_ptCursor = CPoint(0, p.y);
                RefreshCaret();
                handled = true;
            } else {
                ::SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
                // Once the pointer leaves the margin the drag selects by character until the
                // button is released; coming back does not restore line mode. The code below then
                // handles this same move.
                m_bWordSelection = m_bLineSelection = 0;
            }
        }
        if (!handled) {
            CPoint start = m_ptAnchor, end = p;
            // The span is worked out anew from the unchanged anchor at every move, so words are
            // released again when the pointer turns back.
            if (m_bWordSelection)
                WordSpan(*this, m_ptAnchor, p, start, end);
            m_ptCursor = end;
            RefreshCaret();
            SetSelection(start, end);
            NotifyFrame();
        }
    }
    (void)flags;
    ClampTextPoint(m_ptCursor);
}

void CVxTextView::OnLButtonUp(UINT, CPoint point)
{
    Default();
    if (IsLinked())
        return;
    if (m_bDragSelection) {
        RoundToCharCentre(point);
        const CPoint p = ClientToTextPoint(point);
        const int last = GetLineCount() - 1;
        auto lineAfter = [&](int line) {
            return line < last ? CPoint(0, line + 1) : CPoint(GetLineLength(line), line);
        };
        if (m_bLineSelection) {
            CPoint start, end;
            if (Before(p, m_ptAnchor)) {
                start = CPoint(0, p.y);
                end = lineAfter(m_ptAnchor.y);
                m_ptCursor = CPoint(0, p.y);
            } else {
                start = CPoint(0, m_ptAnchor.y);
                end = lineAfter(p.y);
                // After a drag downwards the caret ends behind the last selected line; after one
                // upwards it is at the start of the first.
                m_ptCursor = end;
            }
            EnsurePointVisible(m_ptCursor, false);
            SetSelection(start, end);
        } else if (m_bWordSelection) {
            CPoint start, end;
            WordSpan(*this, m_ptAnchor, p, start, end);
            m_ptCursor = end;
            EnsurePointVisible(m_ptCursor, false);
            SetSelection(start, end);
        } else {
            // The caret still on the anchor means a click without a drag, which highlights the
            // word there in place of reporting a selection.
            if (m_ptAnchor == m_ptCursor)
                HighlightWordAt(m_ptCursor);
            else
                ChangeSelection(m_ptAnchor, m_ptCursor);
            EnsurePointVisible(m_ptCursor, false);
            SetSelection(m_ptAnchor, m_ptCursor);
        }
        if (GetCapture() == this)
            ReleaseCapture();
        if (m_nDragTimer)
            KillTimer(kTimerDragScroll);
        // The timer id and the drag flag are cleared together; while the flag is set, OnMouseMove
        // goes on changing the selection.
        m_nDragTimer = 0;
        m_bDragSelection = 0;
    }
    RefreshCaret();
    ClampTextPoint(m_ptCursor);
    NotifyFrame();
}

void CVxTextView::OnLButtonDblClk(UINT, CPoint point)
{
    Default();
    if (IsLinked() || m_bDragSelection)
        return;
    RoundToCharCentre(point);
    m_ptCursor = ClientToTextPoint(point);
    // The anchor stays at the clicked point while the caret goes to the word end; the selected
    // range is passed separately as start and end.
    m_ptAnchor = m_ptCursor;
    const CPoint start = GetWordStart(m_ptAnchor);
    const CPoint end = GetWordEnd(m_ptCursor);
    m_ptCursor = end;
    RefreshCaret();
    EnsurePointVisible(m_ptCursor, false);
    SetSelection(start, end);
    m_bWordSelection = 1;
    ChangeSelection(start, end);
    m_bLineSelection = 0;
}

void CVxTextView::OnRButtonDown(UINT flags, CPoint point)
{
    // Rounding works on a copy, because the base class must get the point as it came.
    CPoint rounded = point;
    RoundToCharCentre(rounded);
    const CPoint p = ClientToTextPoint(rounded);
    UpdateOrderedSelection();
    // A right click inside the selection leaves it alone, so a command chosen next can still act
    // on it. A click elsewhere moves the caret there and empties the selection.
    if (!IsInsideSelection(p)) {
        m_ptCursor = m_ptAnchor = p;
        SetSelection(p, p);
        EnsurePointVisible(p, false);
        RefreshCaret();
    }
    CWnd::OnRButtonDown(flags, point);
}

void CVxTextView::OnDragTimer()
{
    CPoint mouse;
    ::GetCursorPos(&mouse);
    ScreenToClient(&mouse);
    CRect rc;
    GetClientRect(&rc);
    const int h = GetLineHeight();
    bool scrolled = false;
    int top = m_nTopLine;
    // The speed depends on the distance. With a line height of 16, a pointer 10 pixels above the
    // window scrolls by 1 line per tick, one 20 pixels above by 5.
    if (mouse.y < rc.top) {
        top -= 1;
        if (mouse.y < rc.top - h)
            top -= 4;
    } else if (mouse.y >= rc.bottom) {
        top += 1;
        if (mouse.y >= rc.bottom + h)
            top += 4;
    }
    top = std::clamp(top, 0, std::max(GetLineCount() - 1, 0));
    if (top != m_nTopLine) {
        ScrollToLine(top, false, true);
        SyncSplitterScroll(true);
        scrolled = true;
    }
    int column = m_nFirstVisibleColumn;
    if (mouse.x < rc.left)
        column -= 5;
    else if (mouse.x >= rc.right)
        column += 5;
    // The upper limit is applied first and 0 last. With a longest line of 0 the limit is -1, and
    // the second step still brings the column back to 0; std::clamp would not allow limits in that
    // order.
    column = std::min(column, GetMaxLineLength(true) - 1);
    column = std::max(column, 0);
    if (column != m_nFirstVisibleColumn) {
        ScrollToColumn(column, false, true);
        RefreshCaret();
        SyncSplitterScroll(false);
        scrolled = true;
    }
    // A pointer at rest sends no mouse moves, yet scrolling puts other text under it, so the caret
    // and selection must follow here.
    if (scrolled) {
        RoundToCharCentre(mouse);
        const CPoint p = ClientToTextPoint(mouse);
        if (p != m_ptCursor) {
            m_ptCursor = p;
            RefreshCaret();
        }
        SetSelection(m_ptAnchor, m_ptCursor);
    }
}

BOOL CVxTextView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // Borders, scroll bars and other parts outside the client area keep the base class's cursors.
    if (hitTest != HTCLIENT)
        return CWnd::OnSetCursor(wnd, hitTest, message);
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (InMargin(point, false)) {
        // The margin cursor: an arrow that points right, as the platform's standard set
        // has no other; the resource module has none on this platform.
        ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    }
    UpdateOrderedSelection();
    // The arrow shows over selected text and the I-beam elsewhere. Returning TRUE marks the
    // message as handled, so the cursor set here stays.
    const bool inside = IsInsideSelection(ClientToTextPoint(point));
    ::SetCursor(LoadCursorW(nullptr, inside ? IDC_ARROW : IDC_IBEAM));
    return TRUE;
}

void CVxTextView::OnSetFocus(CWnd* old)
{
    CWnd::OnSetFocus(old);
    // The flag changes before the repaint is requested, so the selected lines are drawn with the
    // new focus state.
    m_bFocused = 1;
    if (HasSelection())
        InvalidateLines(m_ptSelStart.y, m_ptSelEnd.y);
    RefreshCaret();
}

void CVxTextView::OnKillFocus(CWnd* next)
{
    CWnd::OnKillFocus(next);
    m_bFocused = 0;
    RefreshCaret();
    if (HasSelection())
        InvalidateLines(m_ptSelStart.y, m_ptSelEnd.y);
    // Losing focus ends a drag if the pointer is outside the window; inside it the drag goes on
    // until the button is released. Both the pointer and the window rectangle are in screen
    // coordinates, so no conversion is needed.
    if (m_bDragSelection) {
        CPoint mouse;
        ::GetCursorPos(&mouse);
        CRect wr;
        GetWindowRect(&wr);
        if (!wr.PtInRect(mouse)) {
            if (GetCapture() == this)
                ReleaseCapture();
            if (m_nDragTimer)
                KillTimer(kTimerDragScroll);
            m_nDragTimer = 0;
            m_bDragSelection = 0;
        }
    }
}

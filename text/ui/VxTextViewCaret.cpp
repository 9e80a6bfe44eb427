// Caret, selection and coordinates; scrolling, the wheel and the word-wrap mapping.
#include <algorithm>
#include <cwctype>

#include "parse/LexChars.h"
#include "platform/base/MessageMap.h"
#include "settings/AppSettings.h"
#include "settings/ui/ClipboardHelpers.h"
#include "text/ui/VxTextView.h"

namespace {
// Strict document order, line first and then column; equal points are not before each other, so an
// empty selection takes the else branch in UpdateOrderedSelection.
bool Before(CPoint a, CPoint b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }
bool IsWordClass(wchar_t ch) { return IsDigitChar(ch) || IsWordChar(ch) || ch == L'_'; }
// Without a settings object the answer is yes, so an unfocused view still shows its selection.
bool ShowSelInactive()
{
    CAppSettings* s = GetAppSettings();
    return s ? s->GeneralIsShowSelInactive != 0 : true;
}
} // namespace

// ---- Caret and selection -----------------------------------------------------------------

void CVxTextView::ClampTextPoint(CPoint& point) const
{
    // A column equal to the line length is valid: it is the caret place after the last character.
    // With no lines there is nothing to clamp against, and the point becomes (0, 0).
    const int n = GetLineCount();
    if (n < 1) {
        point = CPoint(0, 0);
        return;
    }
    point.y = std::clamp<int>(point.y, 0, n - 1);
    point.x = std::clamp<int>(point.x, 0, GetLineLength(point.y));
}

void CVxTextView::SetAnchor(CPoint point)
{
    ClampTextPoint(point);
    m_ptAnchor = point;
}

// Stores the two ends as given, in either order; the ordered pair is not touched here and follows
// at the next UpdateOrderedSelection. A linked view keeps its own selection points unchanged.
void CVxTextView::SetSelection(CPoint start, CPoint end, bool)
{
    if (IsLinked())
        return;
    ClampTextPoint(start);
    ClampTextPoint(end);
    if (m_hWnd)
        InvalidateVisibleLines();
    m_ptSelStart = start;
    m_ptSelEnd = end;
}

// The raw pair keeps the direction of the selection, while the ordered pair runs forwards for
// range tests and text extraction.
void CVxTextView::UpdateOrderedSelection()
{
    if (Before(m_ptSelStart, m_ptSelEnd)) {
        m_ptOrderedStart = m_ptSelStart;
        m_ptOrderedEnd = m_ptSelEnd;
    } else {
        m_ptOrderedStart = m_ptSelEnd;
        m_ptOrderedEnd = m_ptSelStart;
    }
}

void CVxTextView::GetSelection(CPoint& start, CPoint& end)
{
    UpdateOrderedSelection();
    start = m_ptOrderedStart;
    end = m_ptOrderedEnd;
}

bool CVxTextView::IsInsideSelection(CPoint point)
{
    ClampTextPoint(point);
    const CPoint s = m_ptOrderedStart;
    const CPoint e = m_ptOrderedEnd;
    if (s == e)
        return false;
    if (point.y < s.y || point.y > e.y)
        return false;
    if (s.y < point.y && point.y < e.y)
        return true;
    if (s.y < e.y) {
        if (point.y == e.y)
            return point.x < e.x;
        return point.x >= s.x;
    }
    return s.x <= point.x && point.x < e.x;
}

// The caller's point is clamped in place, so it holds the real caret position on return. The ideal
// column is measured from the start of the wrapped row, and WrapColumnToTextPoint aims for it
// later, so passing through a short row does not lose it.
void CVxTextView::SetCursorPos(CPoint& point, bool)
{
    ClampTextPoint(point);
    m_ptCursor = point;
    m_nIdealColumn = CharPosToColumn(point.y, point.x);
    RefreshCaret();
}

// Rebuilds the system caret from the caret point, the scroll position and the focus. Code that
// changes any of these calls it afterwards, because the caret does not follow the text by itself.
void CVxTextView::RefreshCaret()
{
    if (IsLinked() || !m_hWnd)
        return;
    ClampTextPoint(m_ptCursor);
    if (!m_bFocused) {
        HideCaret();
        return;
    }
    CAppSettings* s = GetAppSettings();
    const int width = s ? std::clamp(s->CompareViewCaretWidth, 1, 5) : 2;
    CreateSolidCaret(width, GetLineHeight());
    // The bar straddles the boundary between two characters, leaning left, so it does
    // not cover the start of the glyph after it; never left of the text (the margin may
    // stand there, or on the right of a mirrored view).
    CPoint at = TextPointToClient(m_ptCursor);
    // Half the width, rounded down, goes to the left: a width of 2 moves the bar by 1 pixel, a
    // width of 5 by 2, a width of 1 not at all.
    at.x = std::max(at.x - width / 2, m_bMarginLeft ? GetMarginWidth() + GetMarginGap() : 0);
    SetCaretPos(at);
    // A caret whose row or column is scrolled out of sight stays hidden (a new caret is),
    // rather than marking whatever text the scroll brought under its old place.
    CRect client;
    GetClientRect(&client);
    // A row that is partly inside the client area still counts as shown.
    const bool rowShown = at.y + GetLineHeight() > client.top && at.y < client.bottom;
    if (rowShown && CharPosToColumn(m_ptCursor.y, m_ptCursor.x) >= m_nFirstVisibleColumn)
        ShowCaret();
}

// The base view knows no brackets; an override that does makes FindBracketAtCaret and the
// highlight in ChangeSelection work.
bool CVxTextView::FindMatchingBracket(CPoint, CPoint&, CPoint&) { return false; }

bool CVxTextView::FindBracketAtCaret()
{
    // Both marks are reset first, so a search that fails without writing its results leaves (-1,
    // -1), which stands for no bracket.
    m_ptBracket1 = m_ptBracket2 = CPoint(-1, -1);
    return FindMatchingBracket(m_ptCursor, m_ptBracket1, m_ptBracket2);
}

// Leaves the selection points alone: it updates the bracket and same-text highlights for the given
// range and drops the cached blocks that were built with the old ones. The bracket test reads the
// caret and the anchor, so callers move those first and call SetSelection separately.
void CVxTextView::ChangeSelection(CPoint start, CPoint end)
{
    // The highlight state below is read by the blocks of every line, the worker's too:
    // the worker stops before it changes, and the cookies it would have written are
    // dropped with the others.
    ArrayOwner()->StopParseWorker();
    // The first line whose caches are dropped. It starts at the top visible line and is lowered to
    // any bracket line above that; the negative line of an unset mark is skipped.
    int first = m_nTopLine;
    bool changed = false;
    auto lower = [&first](CPoint p) {
        if (p.y >= 0)
            first = std::min<int>(first, p.y);
    };
    // The lines of the old bracket pair count too, otherwise their cached blocks would keep the
    // highlight after the caret has left.
    if (m_bBracketHighlight) {
        lower(m_ptBracket1);
        lower(m_ptBracket2);
        m_ptBracket1 = m_ptBracket2 = CPoint(-1, -1);
        changed = true;
    }
    CAppSettings* s = GetAppSettings();
    if (start.y == end.y) {
        // Brackets are looked up for an empty range at the caret, or when anchor and caret
        // coincide outside word selection. The second case also holds for a hit set by
        // SelectFoundText, and a bracket pair found there takes precedence over the same-text
        // highlight.
        if (((start == end && m_ptCursor == start) || (m_ptAnchor == m_ptCursor && !m_bWordSelection)) &&
            FindBracketAtCaret()) {
            lower(m_ptBracket1);
            lower(m_ptBracket2);
            m_bBracketHighlight = 1;
            changed = true;
        } else {
            m_bBracketHighlight = 0;
        }
    }
    if (start.y == end.y && start != end && !m_bBracketHighlight) {
        m_bSameTextHighlight = s ? s->HAOOFSW : 1;
        GetTextRange(start, end, m_strHighlight);
        changed = true;
        first = 0;
    } else {
        m_bSameTextHighlight = 0;
        if (!m_strHighlight.IsEmpty()) {
            m_strHighlight.Empty();
            changed = true;
            first = 0;
        }
    }
    if (changed) {
        CVxTextView* owner = ArrayOwner();
        // The caches belong to the partner when the view is linked. They are cleared through to
        // the end because each line is lexed from the cookie of the line before, so a stale one
        // further down would carry old state on.
        std::lock_guard<std::recursive_mutex> hold(owner->m_lock);
        for (size_t i = static_cast<size_t>(std::max(first, 0)); i < owner->m_cookies.size(); ++i)
            owner->m_cookies[i] = -1;
        owner->m_blocks.Drop(static_cast<size_t>(std::max(first, 0)), owner->m_cookies.size());
    }
}

// Walks back while the character before the point is a digit, a word character or an underscore.
// In "int foo_1;" column 6 gives 4. A line without text returns the clamped point.
CPoint CVxTextView::GetWordStart(CPoint point)
{
    ClampTextPoint(point);
    const wchar_t* chars = GetLineChars(point.y);
    while (chars && point.x > 0 && IsWordClass(chars[point.x - 1]))
        --point.x;
    ClampTextPoint(point);
    NotifyFrame();
    return point;
}

// The counterpart of GetWordStart: it stops on the first character outside the word or at the line
// end, so the result is exclusive. In "int foo_1;" column 6 gives 9.
CPoint CVxTextView::GetWordEnd(CPoint point)
{
    ClampTextPoint(point);
    const wchar_t* chars = GetLineChars(point.y);
    const int length = GetLineLength(point.y);
    while (chars && point.x < length && IsWordClass(chars[point.x]))
        ++point.x;
    ClampTextPoint(point);
    NotifyFrame();
    return point;
}

// Changes the highlight, not the selection. Away from any word both ends coincide, and the
// previous same-text highlight is cleared.
void CVxTextView::HighlightWordAt(CPoint point) { ChangeSelection(GetWordStart(point), GetWordEnd(point)); }

// The caret goes to the end of the text, but the view does not scroll there and the anchor keeps
// its place.
void CVxTextView::OnEditSelectAll()
{
    const int last = std::max(GetLineCount() - 1, 0);
    m_ptCursor = CPoint(GetLineLength(last), last);
    SetSelection(CPoint(0, 0), m_ptCursor);
    RefreshCaret();
}

// Selects a hit within one line and puts the caret at its end; a length that runs past the line is
// cut at the line end. Caret and anchor are set before ChangeSelection because its bracket test
// reads them.
bool CVxTextView::SelectFoundText(CPoint start, int length, bool centre)
{
    ClampTextPoint(start);
    m_ptCursor = CPoint(start.x + length, start.y);
    ClampTextPoint(m_ptCursor);
    m_ptAnchor = m_ptCursor;
    ChangeSelection(start, m_ptCursor);
    SetSelection(start, m_ptCursor);
    RefreshCaret();
    EnsurePointVisible(m_ptCursor, centre);
    return true;
}

// An empty selection leaves the clipboard as it was.
void CVxTextView::Copy()
{
    if (m_ptSelStart == m_ptSelEnd)
        return;
    UpdateOrderedSelection();
    CString text;
    GetTextRange(m_ptOrderedStart, m_ptOrderedEnd, text);
    SetClipboardText(text, m_hWnd);
}

void CVxTextView::OnSelectLine()
{
    // The caret's line with its line end; the last line has none to take.
    CBaseTextBuffer* b = GetBuffer();
    if (!b)
        return;
    CPoint caret = m_ptCursor;
    ClampTextPoint(caret);
    // A negative text line marks a gap line, which has no text of its own to select.
    if (b->ScreenLineToTextLine(caret.y) < 0 || !GetLineChars(caret.y))
        return;
    const CPoint start(0, caret.y);
    // Ending at column 0 of the next line is what takes the line end into the selection; the last
    // line stops at its own length.
    const CPoint end = caret.y + 1 < GetLineCount() ? CPoint(0, caret.y + 1) : CPoint(GetLineLength(caret.y), caret.y);
    m_ptCursor = end;
    m_ptAnchor = start;
    ChangeSelection(start, end);
    SetSelection(start, end);
    RefreshCaret();
    EnsurePointVisible(end, false);
}

// ---- Coordinates ---------------------------------------------------------------------

int CVxTextView::YToWrapRow(int y)
{
    const int h = GetLineHeight();
    const int row = y >= 0 ? y / h : -((-y + h - 1) / h);
    return row + m_nTopWrapRow;
}

// ClientToTextPoint returns the character that covers x; adding half a cell first makes it pick
// the nearer boundary. With 8 pixel cells, x = 3 becomes 7 and stays on character 0, while x = 5
// becomes 9 and gives character 1.
void CVxTextView::RoundToCharCentre(CPoint& point) { point.x += GetCharWidth() / 2; }

// The result may lie outside the client area, above or to the left of it included; RefreshCaret
// relies on that to tell whether the caret is in sight.
CPoint CVxTextView::TextPointToClient(CPoint point)
{
    ClampTextPoint(point);
    CPoint wrap;
    const int rowStart = TextPointToWrapPoint(point, wrap);
    const int h = GetLineHeight();
    const int cw = GetCharWidth();
    const int y = (wrap.y - m_nTopWrapRow) * h;
    int x = 0;
    if (point.x != rowStart) {
        const wchar_t* chars = GetLineChars(point.y);
        const int tabWidth = cw * GetTabSize();
        int widthToPoint = 0;
        int widthToRowStart = 0;
        // Measures from the start of the line, not of the row, because tab stops count from there;
        // the width up to the row start is subtracted afterwards. With tab stops every 32 pixels,
        // a tab at 16 adds 16 and a tab at 32 adds a full 32.
        for (int i = 0; chars && i < point.x; ++i) {
            if (i == rowStart)
                widthToRowStart = widthToPoint;
            if (chars[i] == L'\t')
                widthToPoint += tabWidth - widthToPoint % tabWidth;
            else
                widthToPoint += GetTextWidth(m_pPaintDC, chars + i, 1);
        }
        x = widthToPoint - widthToRowStart;
    }
    // Horizontal scrolling is kept in whole character cells. A margin on the right does not shift
    // the text, so an offset is added for a left margin alone.
    CPoint result(x - cw * m_nFirstVisibleColumn, y);
    if (m_bMarginLeft)
        result.x += GetMarginWidth() + GetMarginGap();
    return result;
}

// The inverse of TextPointToClient. Points outside the text land on the nearest valid place: left
// of it on the row start, right of it on the row end, below the last row on the last line.
CPoint CVxTextView::ClientToTextPoint(CPoint point)
{
    CPoint text;
    const int k = WrapRowToTextPoint(CPoint(0, YToWrapRow(point.y)), text);
    const int n = GetLineCount();
    // A row that belongs to no line comes back unchanged as the line number, which can be negative
    // or past the end.
    text.y = std::clamp<int>(text.y, 0, std::max(n - 1, 0));
    const int cw = GetCharWidth();
    int x = cw * m_nFirstVisibleColumn + point.x;
    if (m_bMarginLeft)
        x -= GetMarginWidth() + GetMarginGap();
    if (x < 0)
        x = 0;
    const int rowStart = GetWrapBreak(text.y, k - 1);
    const int rowEnd = GetWrapBreak(text.y, k);
    const wchar_t* chars = GetLineChars(text.y);
    const int tabWidth = cw * GetTabSize();
    // Tab stops count from the line start: measure up to the row start first.
    int lineX = 0;
    for (int i = 0; chars && i < rowStart; ++i)
        lineX += chars[i] == L'\t' ? tabWidth - lineX % tabWidth : GetTextWidth(m_pPaintDC, chars + i, 1);
    const int base = lineX;
    // The first character whose right edge lies beyond x is the hit: with 8 pixel characters, x =
    // 7 gives the first of the row and x = 8 the second.
    for (int i = rowStart; chars && i < rowEnd; ++i) {
        lineX += chars[i] == L'\t' ? tabWidth - lineX % tabWidth : GetTextWidth(m_pPaintDC, chars + i, 1);
        if (lineX - base > x)
            return CPoint(i, text.y);
    }
    return CPoint(rowEnd, text.y);
}

// ---- Word wrap ------------------------------------------------------------------------------

int CVxTextView::GetFirstWrapRow(int line)
{
    if (IsLinked() && m_pPartner->m_pWrapSource)
        return m_pPartner->m_pWrapSource->GetFirstWrapRow(line);
    if (!m_bWordWrap || !m_pWrapSource)
        return line;
    return m_pWrapSource->GetFirstWrapRow(line);
}

// Counts the rows after the first, so 0 means a line that fits in one row.
int CVxTextView::GetExtraWrapRowCount(int line)
{
    if (IsLinked() && m_pPartner->m_pWrapSource)
        return m_pPartner->m_pWrapSource->GetExtraWrapRowCount(line);
    if (!m_bWordWrap || !m_pWrapSource)
        return 0;
    return m_pWrapSource->GetExtraWrapRowCount(line);
}

// Row k of a line covers the characters from break k - 1 up to, but not including, break k. For 25
// characters broken at 10 and 20, breaks -1 to 2 are 0, 10, 20 and 25, so callers need no special
// case for the first or last row.
int CVxTextView::GetWrapBreak(int line, int k)
{
    if (k < 0)
        return 0;
    // The same source as the row counts above: a linked view whose partner has none
    // wraps by its own.
    IWrapRowSource* source = IsLinked() && m_pPartner->m_pWrapSource ? m_pPartner->m_pWrapSource
                                                                     : (m_bWordWrap ? m_pWrapSource : nullptr);
    if (!source)
        return GetLineLength(line);
    if (k >= source->GetExtraWrapRowCount(line))
        return GetLineLength(line);
    return source->GetWrapRowStart(line, k);
}

// The last line's first row plus its extra rows gives the last row index: a last line that starts
// at row 12 with 2 extra rows makes 15 rows.
int CVxTextView::GetWrapRowCount()
{
    const int n = GetLineCount();
    if (!m_bWordWrap || n <= 0 || !m_pWrapSource)
        return n;
    return GetFirstWrapRow(n - 1) + GetExtraWrapRowCount(n - 1) + 1;
}

// Returns the character at which the point's row starts, and sets wrap to the offset within that
// row and the absolute row number. Without wrapping, or for a line out of range, the point passes
// through unchanged and the row start is 0.
int CVxTextView::TextPointToWrapPoint(CPoint point, CPoint& wrap)
{
    if (!m_bWordWrap || !m_pWrapSource || point.y < 0 || point.y >= GetLineCount()) {
        wrap = point;
        return 0;
    }
    const int row = GetFirstWrapRow(point.y);
    const int extra = GetExtraWrapRowCount(point.y);
    // Searches from the last row back, so a point exactly on a break belongs to the row that
    // begins there. With breaks at 10 and 20, column 10 gives the second row at offset 0.
    int k = extra;
    while (k > 0 && GetWrapBreak(point.y, k - 1) > point.x)
        --k;
    // A table shared with the other side gives a line as many rows as the longer side
    // needs; the rows this side's text does not fill are empty and start at its end.
    // The line's end belongs to the last row that holds text, not to those.
    while (k > 0 && GetWrapBreak(point.y, k - 1) == GetWrapBreak(point.y, k))
        --k;
    const int s = GetWrapBreak(point.y, k - 1);
    wrap = CPoint(point.x - s, row + k);
    return s;
}

// Returns which row of its line was hit, 0 being the first. The visible lines are tried as a range
// of their own, since the rows asked for are mostly on screen; rows above or below fall to the
// remaining ranges.
int CVxTextView::WrapRowToTextPoint(CPoint wrap, CPoint& text)
{
    if (!m_bWordWrap || !m_pWrapSource) {
        text = wrap;
        return 0;
    }
    const int n = GetLineCount();
    const int top = m_nTopLine;
    const int last = std::min(top + GetVisibleLineCount(), n - 1);
    if (wrap.y < GetFirstWrapRow(top))
        return FindWrapRowLine(wrap, text, 0, top - 1);
    if (wrap.y < GetFirstWrapRow(last))
        return FindWrapRowLine(wrap, text, top, last - 1);
    return FindWrapRowLine(wrap, text, last, n - 1);
}

// The range is cut to existing lines first. When no line in it holds the row, text is set to wrap
// unchanged and 0 is returned, so callers that may ask for such rows must clamp the result.
int CVxTextView::FindWrapRowLine(CPoint wrap, CPoint& text, int lo, int hi)
{
    const int n = GetLineCount();
    if (hi > n - 1)
        hi = n - 1;
    if (lo < 0)
        lo = 0;
    const int row = wrap.y;
    auto within = [&](int line) {
        const int f = GetFirstWrapRow(line);
        return row >= f && row <= f + GetExtraWrapRowCount(line);
    };
    int found = -1;
    // A plain bisection: the rows of the lines rise with the line index.
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (within(mid)) {
            found = mid;
            break;
        }
        if (GetFirstWrapRow(mid) > row)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (found < 0) {
        text = wrap;
        return 0;
    }
    const int k = row - GetFirstWrapRow(found);
    // The offset is added without a limit, so the column can lie past the end of the row.
    text = CPoint(GetWrapBreak(found, k - 1) + wrap.x, found);
    return k;
}

// Passing -1 as the line has it looked up from the row. A row this side's text does not fill has
// length 0.
int CVxTextView::GetWrapRowLength(CPoint wrap, int line)
{
    if (line == -1) {
        CPoint text;
        WrapRowToTextPoint(wrap, text);
        line = text.y;
    }
    const int k = wrap.y - GetFirstWrapRow(line);
    return GetWrapBreak(line, k) - GetWrapBreak(line, k - 1);
}

// Finds the place in a row for a vertical move: the column comes from the ideal column, and the
// offset in wrap.x is overwritten.
void CVxTextView::WrapColumnToTextPoint(CPoint wrap, CPoint& text)
{
    const int k = WrapRowToTextPoint(wrap, text);
    const int line = text.y;
    const int rowStart = GetWrapBreak(line, k - 1);
    const int rowEnd = GetWrapBreak(line, k);
    text.x = dyvex::view::CharAtColumn(GetLineChars(line), rowStart, rowEnd, m_nIdealColumn, GetTabSize(),
                                       ColumnMeasure());
}

// Both positions are measured from the start of the line and subtracted, so tabs keep their true
// width while the result counts from the start of the wrapped row.
int CVxTextView::CharPosToColumn(int line, int character)
{
    character = std::clamp(character, 0, GetLineLength(line));
    CPoint wrap;
    const int rowStart = TextPointToWrapPoint(CPoint(character, line), wrap);
    const wchar_t* chars = GetLineChars(line);
    const auto measure = ColumnMeasure();
    return dyvex::view::ColumnOfChar(chars, character, GetTabSize(), measure) -
           dyvex::view::ColumnOfChar(chars, rowStart, GetTabSize(), measure);
}

// ---- Invalidation ----------------------------------------------------------------------

void CVxTextView::InvalidateLines(int first, int last, bool)
{
    if (!m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int h = GetLineHeight();
    if (last == -1) {
        rc.top = std::max<int>(rc.top, (GetFirstWrapRow(first) - m_nTopWrapRow) * h);
    } else {
        if (last < first)
            std::swap(first, last);
        rc.top = std::max<int>(rc.top, (GetFirstWrapRow(first) - m_nTopWrapRow) * h);
        rc.bottom = std::min<int>(rc.bottom,
                                  (GetFirstWrapRow(last) + GetExtraWrapRowCount(last) - m_nTopWrapRow + 1) * h);
    }
    if (rc.top < rc.bottom)
        InvalidateRect(&rc, TRUE);
}

void CVxTextView::InvalidateVisibleLines(bool)
{
    // When the view reaches past the last line, -1 includes the empty area below the text.
    const int last = m_nTopLine + GetVisibleLineCount();
    InvalidateLines(m_nTopLine, last < GetLineCount() ? last : -1);
}

// Covers the margin and its gap on whichever side they stand. Unlike InvalidateLines it does not
// swap the lines, so first must not lie after last.
void CVxTextView::InvalidateMargin(int first, int last)
{
    if (!m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int w = GetMarginWidth() + GetMarginGap();
    if (m_bMarginLeft)
        rc.right = rc.left + w;
    else
        rc.left = rc.right - w;
    const int h = GetLineHeight();
    rc.top = std::max<int>(rc.top, (GetFirstWrapRow(first) - m_nTopWrapRow) * h);
    if (last != -1)
        rc.bottom = std::min<int>(rc.bottom,
                                  (GetFirstWrapRow(last) + GetExtraWrapRowCount(last) - m_nTopWrapRow + 1) * h);
    if (rc.top < rc.bottom)
        InvalidateRect(&rc, FALSE);
}

// ---- Scrolling ----------------------------------------------------------------------------

void CVxTextView::RecalcVertScrollBar(bool positionOnly)
{
    if (!m_hWnd || IsLinked())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    if (positionOnly) {
        si.fMask = SIF_POS;
        si.nPos = m_nTopWrapRow;
    } else {
        const int rows = GetWrapRowCount();
        const int visible = GetVisibleLineCount();
        // Once everything fits, the view returns to the top; otherwise rows scrolled off above
        // could no longer be reached with a disabled bar.
        if (rows <= visible && m_nTopWrapRow > 0) {
            m_nTopLine = m_nTopWrapRow = 0;
            Invalidate();
            RefreshCaret();
        }
        si.fMask = SIF_DISABLENOSCROLL | SIF_PAGE | SIF_POS | SIF_RANGE;
        si.nMin = 0;
        // The maximum is inclusive, and the system stops the thumb at maximum - page + 1: 100 rows
        // with 30 visible give a range of 0 to 99 and a last position of 70.
        si.nMax = std::max(rows - 1, 0);
        si.nPage = static_cast<UINT>(std::max(visible, 0));
        si.nPos = GetFirstWrapRow(m_nTopLine);
    }
    SetScrollInfo(SB_VERT, &si);
}

void CVxTextView::RecalcHorzScrollBar(bool positionOnly)
{
    if (!m_hWnd || IsLinked())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    // Wrapped text never scrolls sideways. The range, page and position keep their zeros, so the
    // bar stays in place but disabled.
    if (m_bWordWrap) {
        m_nFirstVisibleColumn = 0;
        RefreshCaret();
        si.fMask = SIF_DISABLENOSCROLL | SIF_PAGE | SIF_POS | SIF_RANGE;
    } else if (positionOnly) {
        si.fMask = SIF_POS;
        si.nPos = m_nFirstVisibleColumn;
    } else {
        // Only the visible lines count, so the range changes with vertical scrolling;
        // ScrollToWrapRow recalculates this bar for that reason.
        const int longest = GetMaxLineLength(true);
        const int columns = GetVisibleColumnCount();
        if (longest <= columns && m_nFirstVisibleColumn > 0) {
            m_nFirstVisibleColumn = 0;
            Invalidate();
            RefreshCaret();
        }
        si.fMask = SIF_DISABLENOSCROLL | SIF_PAGE | SIF_POS | SIF_RANGE;
        si.nMin = 0;
        si.nMax = std::max(longest - 1, 0);
        si.nPage = static_cast<UINT>(std::max(columns, 0));
        si.nPos = m_nFirstVisibleColumn;
    }
    SetScrollInfo(SB_HORZ, &si);
}

// Keeps the top row and the top line in step, the line being the one that holds the row. There is
// no upper limit here, so callers clamp the row to the existing ones first.
void CVxTextView::ScrollToWrapRow(int row, bool, bool track)
{
    if (row < 0 || row == m_nTopWrapRow)
        return;
    m_nTopWrapRow = row;
    CPoint text;
    WrapRowToTextPoint(CPoint(0, row), text);
    m_nTopLine = text.y;
    if (m_hWnd) {
        // The layer has no window scrolling: the client area is repainted.
        Invalidate(FALSE);
        // Painting at once keeps the text close behind the scroll; while a CDeferScrollPaint
        // lives, the invalidated area waits for the next paint message.
        if (!IsScrollPaintDeferred())
            UpdateWindow();
        if (track)
            RecalcVertScrollBar(true);
        if (!m_bWordWrap)
            RecalcHorzScrollBar(false);
    }
}

void CVxTextView::ScrollToLine(int line, bool immediate, bool track)
{
    if (line != m_nTopLine)
        ScrollToWrapRow(GetFirstWrapRow(line), immediate, track);
}

// Only the text area is invalidated, as the margin does not move sideways. Under word wrap the
// call does nothing.
void CVxTextView::ScrollToColumn(int column, bool, bool track)
{
    if (m_bWordWrap || column == m_nFirstVisibleColumn)
        return;
    m_nFirstVisibleColumn = column;
    if (m_hWnd) {
        CRect rc;
        GetClientRect(&rc);
        const int w = GetMarginWidth() + GetMarginGap();
        if (m_bMarginLeft)
            rc.left += w;
        else
            rc.right -= w;
        InvalidateRect(&rc, FALSE);
        if (!IsScrollPaintDeferred())
            UpdateWindow();
        if (track)
            RecalcHorzScrollBar(true);
    }
}

void CVxTextView::OnVScroll(UINT code, UINT, CScrollBar*)
{
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    // The position is read from the scroll info because the one in the message carries just 16
    // bits, too few for a file with more than 65535 rows.
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, &si);
    const int visible = GetVisibleLineCount();
    const int rows = GetWrapRowCount();
    const int t = m_nTopWrapRow;
    const int page = static_cast<int>(si.nPage);
    int target;
    bool immediate = true;
    switch (code) {
    case SB_LINEUP: target = t - 1; break;
    case SB_LINEDOWN: target = t + 1; break;
    // A page step keeps one row in common with the page before: from row 100 with a page of 30, up
    // goes to 71 and down to 129.
    case SB_PAGEUP: target = t - page + 1; immediate = false; break;
    case SB_PAGEDOWN: target = t + page - 1; immediate = false; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = si.nTrackPos; break;
    case SB_TOP: target = 0; immediate = false; break;
    case SB_BOTTOM: target = rows - visible + 1; immediate = false; break;
    default: return;
    }
    // The last row may come to the top of the view here, while the wheel stops at the last full
    // page.
    target = std::clamp(target, 0, std::max(rows - 1, 0));
    ScrollToWrapRow(target, immediate, true);
    // The caret goes with its text.
    RefreshCaret();
}

void CVxTextView::OnHScroll(UINT code, UINT, CScrollBar*)
{
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_HORZ, &si);
    int p = si.nPos;
    const int page = static_cast<int>(si.nPage);
    switch (code) {
    case SB_LINELEFT: if (p > si.nMin) --p; break;
    case SB_LINERIGHT: if (p < si.nMax) ++p; break;
    case SB_PAGELEFT: p = std::max(si.nMin, p - page + 1); break;
    case SB_PAGERIGHT: p = std::min(si.nMax, p + page - 1); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = si.nTrackPos; break;
    case SB_LEFT: p = si.nMin; break;
    case SB_RIGHT: p = si.nMax; break;
    // Other codes, such as the end of a scroll, keep the bar's current position.
    default: break;
    }
    ScrollToColumn(p, true, true);
    RefreshCaret();
}

BOOL CVxTextView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (IsLinked())
        return CWnd::OnMouseWheel(flags, delta, point);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_PAGE | SIF_RANGE;
    GetScrollInfo(SB_VERT, &si);
    // One wheel notch is 120, which makes 3 rows; a positive delta turns towards the start of the
    // text.
    int row = m_nTopWrapRow - delta / 40;
    // Stops where the last page is full: a maximum of 99 with a page of 30 gives row 70.
    row = std::clamp(row, 0, std::max(0, si.nMax - static_cast<int>(si.nPage) + 1));
    ScrollToWrapRow(row, true, true);
    RefreshCaret();
    SyncSplitterScroll(true);
    return TRUE;
}

// Scrolls as little as needed, and not at all when the point is already in view. The vertical part
// comes first because the horizontal limit depends on the lines then visible.
void CVxTextView::EnsurePointVisible(CPoint point, bool centred)
{
    CPoint w;
    TextPointToWrapPoint(point, w);
    const int rows = GetWrapRowCount();
    const int visible = GetVisibleLineCount();
    int top = m_nTopWrapRow;
    // With 30 visible rows and the point on row 100, centred puts row 90 at the top and leaves a
    // third of the page above the point; otherwise row 71 goes to the top and the point sits on
    // the last row.
    if (w.y >= top + visible)
        top = centred ? w.y - visible / 3 : w.y - visible + 1;
    if (w.y < top)
        top = w.y;
    top = std::clamp(top, 0, std::max(rows - 1, 0));
    if (top != m_nTopWrapRow) {
        ScrollToWrapRow(top, false, true);
        SyncSplitterScroll(true);
    }
    if (m_bWordWrap)
        return;
    const int c = CharPosToColumn(point.y, point.x);
    const int columns = GetVisibleColumnCount();
    int column = m_nFirstVisibleColumn;
    if (c > column + columns)
        column = c - columns;
    // Going left, the view returns to column 0 if the point fits there, else it puts the point
    // mid-width: with 80 columns, column 50 scrolls to 0 and column 200 to 160.
    if (c < column)
        column = c < columns ? 0 : c - columns / 2;
    column = std::min(column, GetMaxLineLength(true) - 1);
    column = std::max(column, 0);
    if (column != m_nFirstVisibleColumn) {
        ScrollToColumn(column, false, true);
        RefreshCaret();
        SyncSplitterScroll(false);
    }
}

void CVxTextView::MoveCursorTo(CPoint point, bool collapse, bool setAnchor, bool makeVisible, bool centred)
{
    CPoint p = point;
    // With no lines this gives -1, which ClampTextPoint then turns into (0, 0).
    p.y = std::min<int>(p.y, GetLineCount() - 1);
    ClampTextPoint(p);
    if (setAnchor)
        m_ptAnchor = p;
    if (collapse)
        SetSelection(p, p);
    SetCursorPos(point);
    if (makeVisible)
        EnsurePointVisible(p, centred);
    NotifyFrame();
}

// Called after the wheel or EnsurePointVisible has moved the view; an override passes the new
// position on to other panes. The base view has none to tell.
void CVxTextView::SyncSplitterScroll(bool) {}

void CVxTextView::SyncScrollPosition(CVxTextView* other, bool vertical)
{
    if (GetLineCount() <= 0 || other == this || !other)
        return;
    // The follower's own bar moves too: where each pane has a bar of its own, a bar left
    // behind would show the wrong place and jump the view back at the next drag. The
    // rows are counted only for a move: under word wrap that reads the whole table.
    if (vertical) {
        // The other view's row is taken over only if it exists here, so a shorter text stays where
        // it is. The scroll methods do not call SyncSplitterScroll themselves, so following does
        // not echo back.
        if (other->m_nTopWrapRow != m_nTopWrapRow && other->m_nTopWrapRow < GetWrapRowCount()) {
            ScrollToWrapRow(other->m_nTopWrapRow, true, true);
            RefreshCaret();
        }
    } else if (other->m_nFirstVisibleColumn != m_nFirstVisibleColumn) {
        ScrollToColumn(other->m_nFirstVisibleColumn, true, true);
        RefreshCaret();
    }
}

bool CVxTextView::ShowsSelection() const { return m_bFocused || ShowSelInactive(); }

// Painting: one memory bitmap per view, each line drawn at its top and copied to the
// window, so the screen never shows a half-drawn line.
#include <algorithm>
#include <vector>

#include "parse/Token.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/ImageList.h"
#include "settings/AppSettings.h"
#include "text/ui/TextLayout.h"
#include "text/ui/VxTextView.h"

namespace {
// Upper limit on the characters passed to one ExtTextOut call. DrawExpandedText splits longer
// runs, so 5000 characters go out as 4040 and then 960.
constexpr int kMaxTextPiece = 4040;
} // namespace

// GetAppSettings() is treated as possibly null, so each case that asks the settings has a system
// colour or black to fall back on. An index without a case of its own takes the default.
COLORREF CVxTextView::GetColorByIndex(int index)
{
    // The compare views answer every index; these are fallbacks that keep a plain
    // view readable: window background, window text, highlight for the selection.
    CAppSettings* s = GetAppSettings();
    switch (index) {
    case kColorTextAreaEmpty:
    case kColorBackground: return GetSysColor(COLOR_WINDOW);
    case kColorText: return GetSysColor(COLOR_WINDOWTEXT);
    case kColorSelectionMargin: return s ? s->GetColorByIndex(40) : GetSysColor(COLOR_SCROLLBAR);
    case kColorSelection: return GetSysColor(COLOR_HIGHLIGHT);
    case kColorSelectionText: return GetSysColor(COLOR_HIGHLIGHTTEXT);
    case 6: return s ? s->GetColorByIndex(43) : GetSysColor(COLOR_WINDOWTEXT);
    case 11: return s ? s->GetColorByIndex(42) : RGB(0, 0, 0);
    case 13: return s ? s->GetStyleColor(2, 101) : GetSysColor(COLOR_WINDOWTEXT);
    default: return s ? s->GetColorByIndex(44) : GetSysColor(COLOR_WINDOWTEXT);
    }
}

// A colour of -1 means the line has none of its own: DrawLine then takes the window background,
// and the text keeps its token or default colours. With fill false, the space right of the text
// gets kColorTextAreaEmpty instead of the line's background.
void CVxTextView::QueryLineColors(int, COLORREF& background, COLORREF& text, bool& fill)
{
    background = static_cast<COLORREF>(-1);
    text = static_cast<COLORREF>(-1);
    fill = false;
}

bool CVxTextView::IsGapAfterLine(int) { return false; }

// Only a marked block, one with a background or bold, can count as ignored. An unmarked block
// answers false under either option.
bool CVxTextView::IsTokenIgnored(const TTextBlock& block) const
{
    CAppSettings* s = GetAppSettings();
    const bool marked = block.m_bHasBackground || block.m_bBold;
    if (s && s->HAOOFSW && block.m_nKind == kBlockSameText && marked)
        return true;
    if (m_bBracketHighlight && block.m_nKind == kBlockBracket && marked)
        return true;
    // The ignore options of a code-oriented compare belong to the compare views.
    return false;
}

// A true answer makes DrawLine split the line into blocks even with syntax colouring off, because
// the ignore tests work on blocks.
bool CVxTextView::HasIgnoreOptions() const
{
    CAppSettings* s = GetAppSettings();
    return (s && s->HAOOFSW) || m_bBracketHighlight;
}

void CVxTextView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CVxTextView::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    int n = GetLineCount();
    const int h = GetLineHeight();
    // DrawTextPiece compares text against m_ptOrderedStart and m_ptOrderedEnd, so they have to be
    // brought up to date before the first line is drawn.
    UpdateOrderedSelection();

    // Each line is drawn at the top of the memory bitmap and copied out, so the bitmap
    // is as tall as the tallest line drawn (a wrapped line spans rows), never taller than
    // the window.
    CDC mem;
    mem.CreateCompatibleDC(dc);
    const int bitmapWidth = std::max<int>(client.Width(), 1);
    CBitmap* oldBitmap = nullptr;
    bool selected = false;
    // Keeps the bitmap in m_pBitmap from one paint to the next and replaces it only when it is
    // missing, has another width or is too short. Within a paint it can therefore grow but never
    // shrink.
    auto ensureBitmapRows = [&](int height) {
        const int want = std::clamp(height, 1, std::max<int>(client.Height(), 1));
        BITMAP held{};
        if (!m_pBitmap || !m_pBitmap->GetBitmap(&held) || held.bmWidth != bitmapWidth || held.bmHeight < want) {
            auto next = std::make_unique<CBitmap>();
            next->CreateCompatibleBitmap(dc, bitmapWidth, want);
            // The new bitmap goes into the DC before m_pBitmap lets go of the old one, since GDI
            // does not delete a bitmap that is still selected into a DC.
            if (selected)
                mem.SelectObject(next.get());
            m_pBitmap = std::move(next);
        }
        if (!selected) {
            // Taken on the first call only, so oldBitmap stays the DC's own initial bitmap however
            // often the view's bitmap is replaced. The end of OnDraw puts it back.
            oldBitmap = mem.SelectObject(m_pBitmap.get());
            selected = true;
        }
    };
    ensureBitmapRows(h);
    // Points at a local DC, so it is valid only during this call and is cleared before mem goes
    // away.
    m_pPaintDC = &mem;
    if (!m_pFont || !m_pBoldFont)
        CreateViewFont();
    CFont* oldFont = mem.SelectObject(m_pFont.get());
    mem.SetBkMode(OPAQUE);

    // A linked view shows text for its top line only. Capping n makes the loop below treat the
    // lines after it as past the end and paint them empty.
    if (IsLinked() && n >= m_nTopLine + 1)
        n = m_nTopLine + 1;

    const int M = GetMarginWidth();
    const int G = GetMarginGap();
    const int W = client.Width();
    CRect lineRect(client.left, client.top, client.right, client.top + h);
    CRect marginRect, gapRect, textRect;
    if (m_bMarginLeft) {
        marginRect = CRect(0, 0, M, h);
        gapRect = CRect(M, 0, M + G, h);
        textRect = CRect(M + G, 0, W, h);
    } else {
        marginRect = CRect(W - M, 0, W, h);
        gapRect = CRect(W - M - G, 0, W - M, h);
        textRect = CRect(0, 0, W - M - G, h);
    }
    // Wrap rows of the top line that are scrolled off above the window. If that line starts at
    // wrap row 10 and m_nTopWrapRow is 12, two rows are hidden.
    const int hidden = std::max(0, m_nTopWrapRow - GetFirstWrapRow(m_nTopLine));

    // Runs to the bottom of the window, not to the last line, so the space after the text is
    // painted as well. Each pass moves on by the height of the line, which is why the line height
    // must be positive.
    for (int line = m_nTopLine; lineRect.top < client.bottom; ++line) {
        const int rows = line < n ? 1 + GetExtraWrapRowCount(line) : 1;
        const int height = h * rows;
        // Only the top line can be partly hidden. With h 16 and two hidden rows the shift is 32,
        // so the rectangles start at -32, the hidden rows fall above the bitmap, and a line of
        // five rows takes 48 pixels of the window.
        const int shift = line == m_nTopLine ? hidden * h : 0;
        for (CRect* r : {&marginRect, &gapRect, &textRect}) {
            r->top = -shift;
            r->bottom = r->top + height;
        }
        lineRect.bottom = lineRect.top + height - shift;
        // Lines outside the area being repainted are skipped, but lineRect still advances past
        // them so that the later lines land in the right place.
        if (dc->RectVisible(&lineRect)) {
            ensureBitmapRows(height - shift);
            if (line < n) {
                DrawMargin(&mem, marginRect, line);
                DrawMarginGap(&mem, gapRect, line);
                DrawLine(&mem, textRect, line);
                DrawLineSeparators(&mem, textRect, line);
            } else {
                // Line -1 stands for a row after the last line. There is no text and no caret
                // there, so no separators are drawn.
                DrawMargin(&mem, marginRect, -1);
                DrawMarginGap(&mem, gapRect, -1);
                DrawLine(&mem, textRect, -1);
            }
            dc->BitBlt(lineRect.left, lineRect.top, lineRect.Width(), lineRect.Height(), &mem, 0, 0, SRCCOPY);
        }
        lineRect.top = lineRect.bottom;
        lineRect.bottom = lineRect.top + h;
    }

    m_pPaintDC = nullptr;
    // The view's font and bitmap outlive this call, so both are taken out of the DC before it is
    // deleted.
    mem.SelectObject(oldFont);
    mem.SelectObject(oldBitmap);
    mem.DeleteDC();
}

void CVxTextView::DrawMargin(CDC* dc, const CRect& rect, int)
{
    dc->FillSolidRect(&rect, GetColorByIndex(m_opt.selectionMargin ? kColorSelectionMargin : kColorBackground));
}

void CVxTextView::DrawMarginGap(CDC* dc, const CRect& rect, int) { dc->FillSolidRect(&rect, GetColorByIndex(1)); }

// Empty here. DrawLine calls it for the rows below the first one of an empty line, and
// DrawWrappedText for rows that hold none of the line's text.
void CVxTextView::DrawLineOverlay(CDC*, const CRect&, int, bool) {}

// The gap and caret positions come from the active view, not from this one, so every view that
// draws the same line number marks it alike. Without an active view nothing is drawn.
void CVxTextView::DrawLineSeparators(CDC* dc, const CRect& rect, int line)
{
    CVxTextView* ref = GetActiveView();
    if (!ref)
        return;
    const int h = GetLineHeight();
    CPen* old = dc->SelectObject(&m_penDotted);
    if (ref->IsGapAfterLine(line)) {
        const int y = rect.top + (1 + GetExtraWrapRowCount(line)) * h;
        dc->MoveTo(rect.left, y);
        dc->LineTo(rect.right, y);
    }
    // The gap after the previous line is the upper edge of this one, so it is drawn on this line's
    // first pixel row.
    if (line > 0 && ref->IsGapAfterLine(line - 1)) {
        dc->MoveTo(rect.left, rect.top);
        dc->LineTo(rect.right, rect.top);
    }
    dc->SelectObject(&m_penGrey);
    const int caretLine = ref->GetCursorPos().y;
    if (line == caretLine) {
        // Each wrap row of the caret line is underlined on its own last pixel row: with h 16, at
        // 15, 31 and so on from the top of the line.
        for (int r = 1; r <= 1 + GetExtraWrapRowCount(line); ++r) {
            const int y = rect.top + r * h - 1;
            dc->MoveTo(rect.left, y);
            dc->LineTo(rect.right, y);
        }
    } else if (line == caretLine + 1) {
        dc->MoveTo(rect.left, rect.top);
        dc->LineTo(rect.right, rect.top);
    }
    // old holds the pen from before the dotted one was selected, so this one call undoes both pen
    // changes.
    dc->SelectObject(old);
}

namespace {

// Whether every block is blank or of the kinds, with at least one of them.
bool IsOnlyBlocksOf(const TTextBlock* blocks, int count, bool (*isKind)(int))
{
    bool seen = false;
    for (int i = 0; i < count; ++i) {
        if (isKind(blocks[i].m_nKind))
            seen = true;
        else if (blocks[i].m_nKind != TT_BLANK)
            return false;
    }
    return seen;
}

} // namespace

TIgnoreFlags CVxTextView::GetLineIgnoreOptions(int) const
{
    return 0;
}

// The test is a range, so it relies on the comment kinds lying next to each other in the
// enumeration. A kind added between its two ends would count as a comment too.
bool CVxTextView::IsCommentOnlyBlocks(const TTextBlock* blocks, int count)
{
    return IsOnlyBlocksOf(blocks, count, [](int kind) { return kind >= TT_LINE_COMMENT && kind <= TT_COMMENT_CLOSE; });
}

bool CVxTextView::IsStringOnlyBlocks(const TTextBlock* blocks, int count)
{
    return IsOnlyBlocksOf(blocks, count, [](int kind) { return kind == TT_STRING || kind == TT_STRING_CONTINUED; });
}

// Each option covers only lines made up entirely of its own kind. A line with both a comment and a
// string is not ignored, even when both options are set.
bool CVxTextView::IsIgnoredLine(int line, const TTextBlock* blocks, int count) const
{
    const TIgnoreFlags options = GetLineIgnoreOptions(line);
    return ((options & IGNORE_COMMENTS) && IsCommentOnlyBlocks(blocks, count)) ||
           ((options & IGNORE_STRINGS) && IsStringOnlyBlocks(blocks, count));
}

// Settles the line's colours, draws the text through DrawLineBlocks or DrawWrappedText, and leaves
// the space after it to DrawTextSegment. Line -1 only fills the rectangle. The origin is passed
// along by reference, so each step starts where the one before it stopped.
void CVxTextView::DrawLine(CDC* dc, const CRect& rect, int line)
{
    if (line == -1) {
        dc->FillSolidRect(&rect, GetColorByIndex(kColorTextAreaEmpty));
        return;
    }
    COLORREF back, text;
    bool fill;
    QueryLineColors(line, back, text, fill);
    if (back == static_cast<COLORREF>(-1))
        back = GetColorByIndex(kColorBackground);
    const int h = GetLineHeight();
    const int cw = GetCharWidth();
    const int length = GetLineLength(line);
    if (length == 0) {
        CRect rest = rect;
        rest.bottom = rect.top + h;
        const bool selected = IsInsideSelection(CPoint(0, line));
        // An empty line has no characters to highlight, so one column is painted in the selection
        // colour. Scrolled sideways, that column is out of view and is left out.
        if (m_nFirstVisibleColumn == 0 && ShowsSelection() && selected) {
            CRect cell(rest.left, rest.top, rest.left + cw, rest.top + h);
            dc->FillSolidRect(&cell, GetColorByIndex(kColorSelection));
            rest.left += cw;
        }
        dc->FillSolidRect(&rest, fill ? back : GetColorByIndex(kColorTextAreaEmpty));
        // Even an empty line can span several rows when it has extra wrap rows. These are filled
        // in one go and then offered to the overlay.
        if (rect.Height() > h) {
            CRect below(rect.left, rect.top + h, rect.right, rect.bottom);
            dc->FillSolidRect(&below, fill ? back : GetColorByIndex(kColorTextAreaEmpty));
            DrawLineOverlay(dc, below, line, selected);
        }
        return;
    }
    // Text starts left of the rectangle when scrolled sideways: at 8 pixels a column and a first
    // visible column of 10, x0 is 80 pixels before rect.left. Clipping removes the hidden part.
    const int x0 = rect.left - cw * m_nFirstVisibleColumn;
    const wchar_t* chars = IsLinked() ? m_pPartner->GetLineChars(line) : GetLineChars(line);
    CPoint origin(x0, rect.top);
    const COLORREF oldBack = dc->SetBkColor(back);
    // When true, tokens keep the line's text colour and DrawBlockPiece leaves their own text
    // colours unused. Block backgrounds and bold still apply.
    bool forceText = false;
    if (text != static_cast<COLORREF>(-1)) {
        dc->SetTextColor(text);
        forceText = true;
    }
    // Either of these flag bits gives the tokens their own colours back, even where the line has a
    // text colour.
    if (GetLineFlags(line, 0) & 0x6000000)
        forceText = false;
    bool drawn = false;
    if (m_opt.syntaxColouring || HasIgnoreOptions()) {
        // One entry per character is the room GetLineBlocks gets, so it must not write more than
        // length blocks.
        std::vector<TTextBlock> blocks(static_cast<size_t>(length));
        int count = 0;
        GetLineBlocks(line, blocks.data(), count);
        if (IsIgnoredLine(line, blocks.data(), count)) {
            // Drawn as unchanged: the difference lies only in what the options ignore.
            forceText = false;
            back = GetColorByIndex(kColorBackground);
            dc->SetBkColor(back);
        } else if (!m_opt.syntaxColouring) {
            if (text == static_cast<COLORREF>(-1))
                dc->SetTextColor(GetColorByIndex(kColorText));
            // The blocks were fetched only for the ignore test. With colouring off, forcing the
            // text colour keeps their token colours from showing.
            forceText = true;
        }
        if (count > 0) {
            DrawLineBlocks(dc, rect, line, length, chars, blocks.data(), count, forceText,
                           GetColorByIndex(kColorText), back, origin);
            drawn = true;
        }
    }
    if (!drawn) {
        if (text == static_cast<COLORREF>(-1))
            dc->SetTextColor(GetColorByIndex(kColorText));
        DrawWrappedText(dc, origin, rect, chars, 0, length, CPoint(0, line), back);
    }
    dc->SetBkColor(oldBack);
    // By now origin is just after the last character drawn, on the row where the text ended, so
    // the remaining space is filled from there.
    DrawTextSegment(dc, rect, origin, line, length, h, fill, back);
}

// A block stores only its start and runs up to the next one, the last up to the end of the line.
// Starts 0, 4 and 9 in a line of 12 characters give the pieces 0-4, 4-9 and 9-12.
void CVxTextView::DrawLineBlocks(CDC* dc, const CRect& rect, int line, int length, const wchar_t* chars,
                                 const TTextBlock* blocks, int count, bool forceText, COLORREF defaultText,
                                 COLORREF background, CPoint& origin)
{
    if (count < 1)
        return;
    if (!forceText)
        dc->SetTextColor(defaultText);
    if (blocks[0].m_nStart > 0)
        DrawTextWithColors(dc, origin, rect, chars, 0, blocks[0].m_nStart, CPoint(0, line), defaultText, background);
    for (int i = 0; i < count; ++i) {
        const int start = std::clamp(blocks[i].m_nStart, 0, length);
        // The lower bound of start keeps the count from going negative when a block starts before
        // its predecessor; such a predecessor is drawn with no characters.
        const int end = i + 1 < count ? std::clamp(blocks[i + 1].m_nStart, start, length) : length;
        DrawBlockPiece(dc, rect, line, chars, blocks[i], start, end - start, forceText, background, origin);
    }
}

// Font and colours are put back after the piece, so nothing set for one block carries over to the
// next.
void CVxTextView::DrawBlockPiece(CDC* dc, const CRect& rect, int line, const wchar_t* chars,
                                 const TTextBlock& block, int first, int count, bool forceText, COLORREF background,
                                 CPoint& origin)
{
    CFont* oldFont = block.m_bBold ? dc->SelectObject(m_pBoldFont.get()) : nullptr;
    COLORREF fill = background;
    const COLORREF oldBack = dc->GetBkColor();
    const COLORREF oldText = dc->GetTextColor();
    if (block.m_bHasBackground) {
        fill = GetColorByIndex(block.m_nBackColor);
        dc->SetBkColor(fill);
    }
    if (!forceText && block.m_bHasTextColor)
        dc->SetTextColor(GetColorByIndex(block.m_nTextColor));
    DrawWrappedText(dc, origin, rect, chars, first, count, CPoint(first, line), fill);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
    if (oldFont)
        dc->SelectObject(oldFont);
}

void CVxTextView::DrawTextWithColors(CDC* dc, CPoint& origin, const CRect& rect, const wchar_t* chars, int first,
                                     int count, CPoint textPoint, COLORREF text, COLORREF background)
{
    const COLORREF oldText = dc->SetTextColor(text);
    const COLORREF oldBack = dc->SetBkColor(background);
    DrawWrappedText(dc, origin, rect, chars, first, count, textPoint, background);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}

// Splits a run at the line's wrap breaks. The current row comes from origin.y, which lets
// successive blocks continue one another. With breaks at 10 and 20, the run 8-22 is drawn as 8-10,
// 10-20 and 20-22 on three rows, and origin ends after character 22 on the third.
void CVxTextView::DrawWrappedText(CDC* dc, CPoint& origin, const CRect& rect, const wchar_t* chars, int first,
                                  int count, CPoint textPoint, COLORREF fill)
{
    const int line = textPoint.y;
    const int extra = m_bWordWrap ? GetExtraWrapRowCount(line) : 0;
    if (!m_bWordWrap || extra == 0) {
        DrawTextPiece(dc, origin, rect, chars, first, count, textPoint);
        return;
    }
    const int h = GetLineHeight();
    const int cw = GetCharWidth();
    const int x0 = rect.left - cw * m_nFirstVisibleColumn;
    const int e = first + count;
    int prev = 0;
    int r = (origin.y - rect.top) / h;
    if (r > 0) {
        prev = GetWrapBreak(line, r - 1);
        if (prev < 0) {
            DrawTextPiece(dc, origin, rect, chars, first, count, textPoint);
            return;
        }
    }
    // Fills from the end of the drawn text to the right edge of the row. It reads origin by
    // reference, so it has to run after DrawTextPiece has advanced it and before origin moves to
    // the next row.
    auto fillRowRest = [&](int brk) {
        CRect rest(std::max<int>(origin.x, rect.left), origin.y, rect.right, origin.y + h);
        if (ShowsSelection() && IsInsideSelection(CPoint(brk, line))) {
            CRect cell(rest.left, rest.top, rest.left + cw, rest.bottom);
            dc->FillSolidRect(&cell, GetColorByIndex(kColorSelection));
            rest.left += cw;
        }
        if (rest.left < rest.right)
            dc->FillSolidRect(&rest, fill);
    };
    for (int k = r; k < extra; ++k) {
        const int brk = GetWrapBreak(line, k);
        if (prev < brk && first < brk) {
            const int s = std::max(first, prev);
            // The comparison is strict on purpose of the next block: a run ending exactly at the
            // break goes on below, fills its row and moves origin down, so that block begins on
            // the new row. The next pass then has zero characters to draw, which DrawTextPiece
            // skips.
            if (e < brk) {
                DrawTextPiece(dc, origin, rect, chars, s, e - s, CPoint(s, line));
                return;
            }
            DrawTextPiece(dc, origin, rect, chars, s, brk - s, CPoint(s, line));
            fillRowRest(brk);
            prev = brk;
            origin = CPoint(x0, origin.y + h);
        } else if (prev < brk) {
            prev = brk;
            origin = CPoint(x0, origin.y + h);
        } else {
            CRect row(rect.left, origin.y, rect.right, origin.y + h);
            DrawLineOverlay(dc, row, line, IsInsideSelection(CPoint(prev, line)));
            origin = CPoint(x0, origin.y + h);
        }
    }
    if (prev < e) {
        const int s = std::max(first, prev);
        DrawTextPiece(dc, origin, rect, chars, s, e - s, CPoint(s, line));
    }
}

// Cuts the piece into the parts before, inside and after the selection and draws them in that
// order, since each call advances origin for the next.
void CVxTextView::DrawTextPiece(CDC* dc, CPoint& origin, const CRect& clip, const wchar_t* chars, int first,
                                int count, CPoint textPoint)
{
    if (count < 1)
        return;
    if (!ShowsSelection()) {
        DrawExpandedText(dc, origin, clip, chars, first, count);
        return;
    }
    const CPoint s = m_ptOrderedStart;
    const CPoint e = m_ptOrderedEnd;
    const int line = textPoint.y;
    const int x = textPoint.x;
    // Turns a selection end into an offset within the piece, from 0 to count. For a piece at
    // column 5 with 10 characters, a selection from 8 to 12 on the same line gives 3 and 7. On a
    // line strictly between the two ends the offsets are 0 and count, so the whole piece is
    // selected.
    auto cut = [&](CPoint p) {
        if (line < p.y)
            return count;
        if (line == p.y)
            return std::clamp(p.x - x, 0, count);
        return 0;
    };
    const int a = cut(s);
    const int b = cut(e);
    if (a == b) {
        DrawExpandedText(dc, origin, clip, chars, first, count);
        return;
    }
    DrawExpandedText(dc, origin, clip, chars, first, a);
    if (a < b) {
        const COLORREF old = dc->SetBkColor(GetColorByIndex(kColorSelection));
        const COLORREF selText = GetColorByIndex(kColorSelectionText);
        // A selection text colour of CLR_NONE leaves the text in the colour it already has.
        // oldText then stays CLR_NONE, which tells the code below that there is nothing to
        // restore.
        const COLORREF oldText = selText == CLR_NONE ? CLR_NONE : dc->SetTextColor(selText);
        DrawExpandedText(dc, origin, clip, chars, first + a, b - a);
        if (oldText != CLR_NONE)
            dc->SetTextColor(oldText);
        dc->SetBkColor(old);
    }
    if (b < count)
        DrawExpandedText(dc, origin, clip, chars, first + b, count - b);
}

void CVxTextView::DrawExpandedText(CDC* dc, CPoint& origin, const CRect& clipRect, const wchar_t* chars, int first,
                                   int count)
{
    if (count < 1 || !chars)
        return;
    CString text;
    ExpandTabs(chars, first, count, text);
    // Past the right edge nothing is drawn and origin.x stays put. It is then no measure of the
    // full text width, but it is still at or beyond the edge, so the fills after the text come out
    // empty.
    if (clipRect.right <= origin.x)
        return;
    CRect clip = clipRect;
    // Starting the clip at origin.x keeps this run's background and glyphs off the text already
    // drawn to its left.
    clip.left = std::max<int>(clip.left, origin.x);
    const int total = text.GetLength();
    // Plain characters are one column each: each is set in its own cell, so that the text
    // stays on the column grid the caret, the selection and wrapping count by even when
    // the font's advance is not a whole number of pixels. The white-space marks stand for
    // one blank column each, whatever the width of the font that has their glyphs.
    const int cell = GetCharWidth();
    std::vector<int> cells;
    for (int done = 0; done < total && origin.x < clip.right;) {
        const int rest = total - done;
        const int piece = rest < kMaxTextPiece + 1 ? rest : kMaxTextPiece;
        const wchar_t* run = text.GetString() + done;
        const bool plain = std::all_of(run, run + piece, [](wchar_t c) {
            return (c >= 0x20 && c < 0x7F) || c == dyvex::view::kTabMark || c == dyvex::view::kSpaceMark;
        });
        if (plain) {
            cells.assign(static_cast<size_t>(piece), cell);
            dc->ExtTextOut(origin.x, origin.y, ETO_CLIPPED, &clip, run, static_cast<UINT>(piece), cells.data());
            origin.x += piece * cell;
        } else {
            // Other characters may be wider or narrower than a column, so they keep the font's own
            // advances. The width is measured on the same DC, with the same font selected, so the
            // next run starts where this one ends.
            dc->ExtTextOut(origin.x, origin.y, ETO_CLIPPED, &clip, run, static_cast<UINT>(piece), nullptr);
            origin.x += GetTextWidth(dc, run, piece);
        }
        done += piece;
    }
}

void CVxTextView::DrawTextSegment(CDC* dc, const CRect& rect, CPoint origin, int line, int length, int h, bool fill,
                                  COLORREF background)
{
    const COLORREF rest = fill ? background : GetColorByIndex(kColorTextAreaEmpty);
    const int cw = GetCharWidth();
    CRect tail(std::max<int>(origin.x, rect.left), origin.y, rect.right, origin.y + h);
    if (!tail.IsRectEmpty()) {
        // The selection reaches past the last character here, so one column after the text is
        // highlighted to show that the line end is included.
        if (m_nFirstVisibleColumn == 0 && ShowsSelection() && IsInsideSelection(CPoint(length, line))) {
            CRect cell(tail.left, tail.top, tail.left + cw, tail.bottom);
            dc->FillSolidRect(&cell, GetColorByIndex(kColorSelection));
            tail.left += cw;
        }
        if (tail.left < tail.right)
            dc->FillSolidRect(&tail, rest);
    }
    // The line's last row, when the text ended on an earlier one.
    if (rect.bottom - h > origin.y) {
        CRect last(rect.left, rect.bottom - h, rect.right, rect.bottom);
        dc->FillSolidRect(&last, rest);
    }
}

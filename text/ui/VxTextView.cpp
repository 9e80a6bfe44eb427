// The view's life cycle, buffer link, measurements and the per-line caches with the
// parse-cookie worker.
#include "platform/ui/shell/Clipboard.h"
#include "text/ui/VxTextView.h"

#include <algorithm>
#include <cwchar>

#include "platform/base/CommandIds.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/frames/SplitterWnd.h"
#include "settings/AppSettings.h"
#include "settings/ui/FontHelpers.h"

// Connects a text view to a buffer, or to a partner view, and works out what drawing and scrolling
// need: cell size, visible counts, line lengths, parse cookies and syntax blocks. Measurements
// hold -1 until first asked for, so a change of font, window size or text has to reset them before
// the scroll bars are recalculated. A line's parse cookie depends on the line before it; short
// gaps are filled at once, long ones in timer slices that end in a repaint. A linked view takes
// buffer, cell size and cookies from its partner but keeps its own display lengths and scroll
// position.
IMPLEMENT_DYNCREATE(CVxTextView, CView)

namespace {
CVxTextView::ActiveViewHook g_activeViewHook = nullptr;

int DigitCount(int n)
{
    int digits = 0;
    // The counter is a long long because it has to pass n: for 2147483647 the loop ends at
    // 10000000000, beyond the int range. 99 gives 2 and 100 gives 3; zero and negative numbers
    // give 0.
    for (long long p = 1; p <= n; p *= 10)
        ++digits;
    return digits;
}
} // namespace

void CVxTextView::SetActiveViewHook(ActiveViewHook hook) { g_activeViewHook = hook; }
CVxTextView* CVxTextView::GetActiveView() { return g_activeViewHook ? g_activeViewHook() : nullptr; }

CVxTextView::CVxTextView()
{
    // Views of this class also live as members and on the stack; a frame that makes one
    // from its run-time class sets the flag again.
    m_bAutoDelete = FALSE;
    if (CAppSettings* s = GetAppSettings()) {
        m_opt.showWhiteSpace = s->GeneralIsViewTab;
        m_opt.selectionMargin = s->GeneralIsViewMargin;
        m_opt.marginGap = s->GeneralIsViewGap;
        m_opt.lineNumbers = s->GeneralIsViewLineNumber;
        m_opt.syntaxColouring = s->GeneralIsViewHighlight;
    }
    m_penGrey.CreatePen(PS_SOLID, 0, RGB(150, 150, 150));
    m_penDotted.CreatePen(PS_DOT, 0, RGB(0, 169, 170));
    // A virtual call in a constructor runs this class's version, so the override of a derived
    // class is not reached and that class has to set up its own state.
    ResetDisplayState(false, true);
}

CVxTextView::~CVxTextView()
{
    StopParseWorker();
    if (m_hWnd)
        DestroyWindow();
    // A view that never had a window did not pass through OnDestroy, so it lets go of the buffer
    // here. The comparison keeps a link that another view has since taken over.
    if (m_pBuffer && m_pBuffer->GetView() == this)
        m_pBuffer->SetView(nullptr);
}

// ---- Buffer and life cycle -------------------------------------------------------------

CBaseTextBuffer* CVxTextView::GetBuffer() const { return IsLinked() ? m_pPartner->GetBuffer() : m_pBuffer; }

// Null means the buffer that LocateBuffer finds. A linked view ignores the call, since its buffer
// is the partner's.
void CVxTextView::AttachBuffer(CBaseTextBuffer* buffer)
{
    if (IsLinked())
        return;
    if (m_pBuffer && m_pBuffer->GetView() == this)
        m_pBuffer->SetView(nullptr);
    m_pBuffer = buffer ? buffer : LocateBuffer();
    if (m_pBuffer)
        m_pBuffer->SetView(this);
    // No recalculation is asked for here because the bars are enabled and recalculated just below,
    // from the reset measurements.
    ResetDisplayState(false, false);
    if (m_hWnd) {
        const bool vert = GetVisibleLineCount() < GetWrapRowCount();
        EnableScrollBar(SB_VERT, vert ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        // The reset set the cached maximum to -1, so passing true measures just the lines from the
        // top line down to the bottom of the window. Wrapped text needs no horizontal bar.
        const bool horz = !m_bWordWrap && GetVisibleColumnCount() < GetMaxLineLength(true);
        EnableScrollBar(SB_HORZ, horz ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    }
    RecalcVertScrollBar(false);
    RecalcHorzScrollBar(false);
    // What was shown belongs to the previous buffer (or to none).
    if (m_hWnd)
        Invalidate(FALSE);
}

void CVxTextView::DetachBuffer()
{
    // The run reads its lines through GetBuffer, so it has to end before the pointer is cleared.
    StopParseWorker();
    if (m_pBuffer) {
        if (m_pBuffer->GetView() == this)
            m_pBuffer->SetView(nullptr);
        m_pBuffer = nullptr;
        // This runs after the pointer is cleared, so the scroll bars are worked out with the
        // single line that GetLineCount reports without a buffer.
        ResetDisplayState(false, true);
        if (m_hWnd)
            Invalidate(FALSE);
    }
}

bool CVxTextView::BufferHasCutLines() const
{
    CBaseTextBuffer* b = GetBuffer();
    return b && b->HasCutLines();
}

// Turns this view into a linked one that asks the partner for buffer, cell size and cookies. The
// view uses the partner through a plain pointer, so the partner has to live as long as the link is
// used.
void CVxTextView::SetWholeLineMode(CVxTextView* partner)
{
    m_bLinked = 1;
    m_opt.marginGap = 0;
    m_bWordWrap = 1;
    m_pPartner = partner;
}

void CVxTextView::SetWordWrap(bool on, IWrapRowSource* source)
{
    m_bWordWrap = on ? 1 : 0;
    m_pWrapSource = source;
    // Row numbers depend on the wrap mode and its source, so both are stored before the row of the
    // top line is looked up again.
    m_nTopWrapRow = GetFirstWrapRow(m_nTopLine);
    if (m_bWordWrap)
        m_nFirstVisibleColumn = 0;
    ResetDisplayCache();
    if (m_hWnd) {
        RecalcVertScrollBar(false);
        RecalcHorzScrollBar(false);
        Invalidate();
        RefreshCaret();
    }
}

void CVxTextView::SetShowWhiteSpace(bool on)
{
    if ((m_opt.showWhiteSpace != 0) == on)
        return;
    m_opt.showWhiteSpace = on ? 1 : 0;
    // The constructor reads this setting, so views created later start with the same choice.
    if (CAppSettings* s = GetAppSettings())
        s->GeneralIsViewTab = m_opt.showWhiteSpace;
    if (m_hWnd)
        Invalidate();
}

// Puts scrolling, measurements, line caches and any drag back to their starting state. With
// keepCaret the caret and selection stay; without recalc the caller has to refresh the scroll bars
// itself, as AttachBuffer does.
void CVxTextView::ResetDisplayState(bool keepCaret, bool recalc)
{
    m_nTopLine = m_nTopWrapRow = m_nFirstVisibleColumn = 0;
    m_nLineHeight = m_nCharWidth = m_nMaxLineLength = m_nVisibleLines = m_nVisibleColumns = -1;
    m_nIdealColumn = -1;
    m_ptAnchor = CPoint(0, 0);
    CreateViewFont();
    StopParseWorker();
    // The cookies and blocks of a linked view are the partner's and may still be in use there, so
    // they are left alone. The display lengths below belong to each view and are dropped in both
    // cases.
    if (!IsLinked()) {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_cookies.clear();
        m_blocks.Clear();
        m_nCookiesHigh = 0;
        m_bHaveCookies = false;
    }
    m_displayLengths.clear();
    m_nDisplayLengthsHigh = 0;
    m_bHaveDisplayLengths = false;
    if (!keepCaret) {
        m_ptCursor = m_ptSelStart = m_ptSelEnd = CPoint(0, 0);
        m_ptOrderedStart = m_ptOrderedEnd = CPoint(0, 0);
    }
    // A drag that is cut short would otherwise leave the mouse captured and its scroll timer
    // running.
    if (m_bDragSelection) {
        if (m_hWnd && GetCapture() == this)
            ReleaseCapture();
        if (m_hWnd && m_nDragTimer)
            KillTimer(m_nDragTimer);
        m_nDragTimer = 0;
    }
    m_bDragSelection = m_bWordSelection = m_bLineSelection = 0;
    m_bSuppressHorzRecalc = 0;
    m_bBracketHighlight = 0;
    m_bSameTextHighlight = 0;
    if (recalc) {
        if (m_hWnd)
            RefreshCaret();
        ResetDisplayCache();
        RecalcVertScrollBar(false);
        RecalcHorzScrollBar(false);
    }
}

void CVxTextView::ResetDisplayCache()
{
    m_pBitmap.reset();
    m_nVisibleLines = -1;
    m_nVisibleColumns = -1;
}

// Forgets what is cached from firstLine to the end. Later lines go too, because lines may have
// moved and because a cookie depends on the cookies above it.
void CVxTextView::ResetLineCaches(int firstLine)
{
    if (firstLine < 0)
        firstLine = 0;
    const size_t n = static_cast<size_t>(std::max(GetLineCount(), 0));
    // A linked view keeps its partner's caches: the partner's worker must stop too, or
    // it would write cookies computed from the old lines after the reset.
    CVxTextView* owner = ArrayOwner();
    owner->StopParseWorker();
    {
        std::lock_guard<std::recursive_mutex> hold(owner->m_lock);
        if (owner->m_bHaveCookies) {
            if (owner->m_cookies.size() != n) {
                owner->m_cookies.resize(n, -1);
                owner->m_blocks.Resize(n);
            }
            // Entries from the high mark on were not computed and still hold -1, so the loop can
            // stop there. With 1000 lines, a mark of 300 and firstLine 200, entries 200 to 299 are
            // cleared and the mark becomes 200.
            const size_t end = std::min(n, owner->m_nCookiesHigh);
            for (size_t i = static_cast<size_t>(firstLine); i < end; ++i) {
                owner->m_cookies[i] = -1;
            }
            if (static_cast<size_t>(firstLine) < end)
                owner->m_blocks.Drop(static_cast<size_t>(firstLine), end);
            owner->m_nCookiesHigh = std::min(owner->m_nCookiesHigh, std::min(n, static_cast<size_t>(firstLine)));
        }
    }
    // Display lengths are kept per view, so this part works on the view itself and not on the
    // owner of the cookies.
    if (m_bHaveDisplayLengths) {
        if (m_displayLengths.size() != n)
            m_displayLengths.resize(n, -1);
        const size_t end = std::min(n, m_nDisplayLengthsHigh);
        for (size_t i = static_cast<size_t>(firstLine); i < end; ++i)
            m_displayLengths[i] = -1;
        m_nDisplayLengthsHigh = std::min(m_nDisplayLengthsHigh, std::min(n, static_cast<size_t>(firstLine)));
    }
}

BOOL CVxTextView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!IsLinked())
        cs.style |= WS_HSCROLL | WS_VSCROLL;
    // CS_DBLCLKS is what makes Windows send double-click messages. The class has no background
    // brush, so Windows does not erase the client area before painting.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, nullptr, nullptr);
    return CView::PreCreateWindow(cs);
}

int CVxTextView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    m_ownBarStyle = cs ? cs->style & (WS_HSCROLL | WS_VSCROLL) : 0;
    if (!IsLinked()) {
        // For a bar the window was created without, a scroll bar control that is not visible
        // stands in, and GetScrollBarCtrl hands it out. If its creation fails the entry stays
        // null.
        for (int bar : {SB_HORZ, SB_VERT}) {
            if (m_ownBarStyle & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))
                continue;
            auto hidden = std::make_unique<CScrollBar>();
            if (hidden->Create(WS_CHILD | (bar == SB_HORZ ? SBS_HORZ : SBS_VERT), CRect(), this, 0))
                m_pHiddenBars[bar] = std::move(hidden);
        }
    }
    return 0;
}

// Looks first for a bar the base class supplies, then at the window's own bar, and last at the
// hidden control. Null for a bar in the window style means that the window's own bar is the one to
// use.
CScrollBar* CVxTextView::GetScrollBarCtrl(int nBar) const
{
    if (CScrollBar* shared = CView::GetScrollBarCtrl(nBar))
        return shared;
    if (nBar != SB_HORZ && nBar != SB_VERT)
        return nullptr;
    if (m_ownBarStyle & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))
        return nullptr;
    CScrollBar* hidden = m_pHiddenBars[nBar].get();
    return hidden && hidden->m_hWnd ? hidden : nullptr;
}

void CVxTextView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    AttachBuffer(nullptr);
    if (!dynamic_cast<CSplitterWnd*>(GetParent()))
        return;
    // A pane opened by a split shows the part of the text its neighbour shows: one
    // below takes the column of the pane above, one to the right the rows of the pane
    // to its left.
    const int id = GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    if (id < 0)
        return;
    // Pane ids run in rows of 16, so an offset of 17 is row 1, column 1. Such a pane takes its
    // column from pane (0, 1) and its rows from pane (1, 0).
    const int row = id / 16;
    const int col = id % 16;
    bool moved = false;
    if (row > 0)
        if (const CVxTextView* above = GetSiblingPane(0, col)) {
            m_nFirstVisibleColumn = above->m_nFirstVisibleColumn;
            moved = true;
        }
    if (col > 0)
        if (const CVxTextView* left = GetSiblingPane(row, 0)) {
            // Keeps the neighbour's top line inside this view's text: with 10 lines a value of 12
            // becomes 9. The inner maximum keeps the upper bound from falling below 0 when there
            // are no lines.
            m_nTopLine = std::clamp(left->m_nTopLine, 0, std::max(0, GetLineCount() - 1));
            m_nTopWrapRow = left->m_nTopWrapRow;
            moved = true;
        }
    if (moved) {
        RecalcVertScrollBar(false);
        RecalcHorzScrollBar(false);
        Invalidate();
    }
}

// Gives null when the parent is not a splitter, when the pane is not a text view, and when it is
// this view itself, so a pane never copies its own position.
CVxTextView* CVxTextView::GetSiblingPane(int row, int col) const
{
    auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent());
    if (!splitter)
        return nullptr;
    auto* pane = dynamic_cast<CVxTextView*>(splitter->GetPane(row, col));
    return pane == this ? nullptr : pane;
}

void CVxTextView::OnDestroy()
{
    if (!IsLinked()) {
        // The buffer belongs to its document: the view lets go of it without freeing
        // its lines, so that a document with another view keeps its text.
        DetachBuffer();
    }
    CView::OnDestroy();
    m_pBitmap.reset();
}

void CVxTextView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The visible counts come from the old client area and have to be dropped before the scroll
    // bars use them.
    ResetDisplayCache();
    RecalcVertScrollBar(false);
    RecalcHorzScrollBar(false);
}

void CVxTextView::OnSysColorChange()
{
    Default();
    Invalidate();
}

BOOL CVxTextView::PreTranslateMessage(MSG* pMsg)
{
    // This is the keyboard range, WM_KEYFIRST to WM_KEYLAST. Returning FALSE at once skips the
    // base class's translation and lets the key be dispatched to the window.
    if (pMsg->message >= 0x100 && pMsg->message <= 0x109)
        return FALSE;
    return CWnd::PreTranslateMessage(pMsg);
}

// Applies a change reported by the buffer. A full update resets everything, caret included;
// otherwise the caches from the given line on are dropped first, so that the repaint and the
// scroll bars work from the new text. A linked view does nothing here.
void CVxTextView::OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                                  int line)
{
    if (IsLinked())
        return;
    if (flags & kUpdateAll) {
        ResetDisplayState(false, true);
        if (m_hWnd)
            Invalidate();
        return;
    }
    if (line < 0)
        line = 0;
    ResetLineCaches(line);
    if (m_hWnd)
        InvalidateLines(line, -1);
    if (context) {
        m_ptCursor = m_ptSelStart = m_ptSelEnd = m_ptAnchor = point;
        ClampTextPoint(m_ptCursor);
        // The clamped caret is copied to the selection ends and the anchor, so all four agree and
        // no selection is left.
        m_ptSelStart = m_ptSelEnd = m_ptAnchor = m_ptCursor;
        CPoint top(0, m_nTopLine);
        // The top line is passed through the change as well, so scrolling can follow lines that
        // the edit moved. Its wrap row is looked up again only if the line differs.
        context->RecalcPoint(GetBuffer(), top);
        ClampTextPoint(top);
        if (top.y != m_nTopLine) {
            m_nTopLine = top.y;
            m_nTopWrapRow = GetFirstWrapRow(m_nTopLine);
        }
        if (m_hWnd)
            RefreshCaret();
    }
    if (flags & kUpdateVertical)
        RecalcVertScrollBar(false);
    if (flags & kUpdateHorizontal) {
        // The maximum is forgotten even while the recalculation is suppressed, so the next one
        // measures the new text.
        m_nMaxLineLength = -1;
        if (!m_bSuppressHorzRecalc)
            RecalcHorzScrollBar(false);
    }
    SyncSplitterScroll(true);
}

// ---- Line access ---------------------------------------------------------------------------

int CVxTextView::GetLineCount() const
{
    CBaseTextBuffer* b = GetBuffer();
    return b ? b->GetScreenLineCount() : 1;
}

// Takes a screen line and maps it to a line of the text. A screen line with no text behind it
// gives null, and GetLineLength gives 0 for the same line, so callers check the pointer before
// reading.
const wchar_t* CVxTextView::GetLineChars(int line) const
{
    CBaseTextBuffer* b = GetBuffer();
    if (!b)
        return nullptr;
    const int textLine = b->ScreenLineToTextLine(line);
    if (textLine < 0 || textLine >= b->GetTextLineCount())
        return nullptr;
    return b->GetLineText(textLine);
}

int CVxTextView::GetLineLength(int line) const
{
    CBaseTextBuffer* b = GetBuffer();
    if (!b)
        return 0;
    const int textLine = b->ScreenLineToTextLine(line);
    if (textLine < 0 || textLine >= b->GetTextLineCount())
        return 0;
    return b->GetLineLength(textLine);
}

// Joins the flags of the screen line with those of the text line behind it, if there is one. A
// flag of 0 asks for all of them; another value works as a mask.
DWORD CVxTextView::GetLineFlags(int line, BYTE flag) const
{
    CBaseTextBuffer* b = GetBuffer();
    if (!b || line < 0 || line >= b->GetScreenLineCount())
        return 0;
    DWORD flags = b->GetScreenLineInfo(line).m_dwFlags;
    const int textLine = b->ScreenLineToTextLine(line);
    if (textLine >= 0 && textLine < b->GetTextLineCount())
        flags |= b->GetTextLineFlags(textLine);
    return flag ? (flags & flag) : flags;
}

void CVxTextView::GetTextRange(CPoint start, CPoint end, CString& text)
{
    text.Empty();
    if (!GetBuffer())
        return;
    if (end.y < start.y || (end.y == start.y && end.x < start.x))
        std::swap(start, end);
    ClampTextPoint(start);
    ClampTextPoint(end);
    CBaseTextBuffer* b = GetBuffer();
    // The buffer's current line end style joins the lines, whatever ending each of them had.
    const CString eol = b->GetLineEndString(b->GetLineEndStyle());
    std::wstring out;
    for (int line = start.y; line <= end.y; ++line) {
        const wchar_t* chars = GetLineChars(line);
        const int length = GetLineLength(line);
        const int from = line == start.y ? start.x : 0;
        const int to = line == end.y ? end.x : length;
        if (chars && to > from)
            out.append(chars + from, static_cast<size_t>(to - from));
        if (line != end.y)
            out.append(eol.GetString(), static_cast<size_t>(eol.GetLength()));
    }
    text = CString(out.c_str(), static_cast<int>(out.size()));
}

bool CVxTextView::CanPaste()
{
    // Paste reads Unicode text, so that is what has to be there.
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

// ---- Measurements ------------------------------------------------------------------------

void CVxTextView::CreateViewFont()
{
    if (!m_pFont)
        m_pFont = std::make_unique<CFont>();
    m_pFont->DeleteObject();
    CVxFontItem* item = GetAppSettings() ? GetAppSettings()->GetFontItem(FONT_ITEM_TEXT) : nullptr;
    MakeTextViewFont(item, m_pFont.get());
    if (!m_pBoldFont)
        m_pBoldFont = std::make_unique<CFont>();
    LOGFONT lf{};
    // The bold font is made from what the normal font really became, so both have the same face
    // and height. If the description cannot be read, the earlier bold font stays.
    if (m_pFont->GetLogFont(&lf)) {
        m_pBoldFont->DeleteObject();
        lf.lfWeight = 700;
        m_pBoldFont->CreateFontIndirect(&lf);
    }
}

void CVxTextView::RefreshViewFonts()
{
    CreateViewFont();
    // These values and the display lengths depend on the font. Parse cookies and blocks do not, so
    // they are kept and nothing is parsed again.
    m_nLineHeight = m_nCharWidth = m_nMaxLineLength = -1;
    m_displayLengths.clear();
    m_nDisplayLengthsHigh = 0;
    m_bHaveDisplayLengths = false;
    ResetDisplayCache();
    if (!m_hWnd)
        return;
    RecalcVertScrollBar(false);
    RecalcHorzScrollBar(false);
    RefreshCaret();
    Invalidate(FALSE);
}

// During painting the paint DC is reused, and both holder and oldFont stay empty to show that
// nothing has to be restored. Otherwise the caller has to select oldFont back before the holder
// releases its DC. Without a window the screen's DC serves.
CDC* CVxTextView::MeasuringDC(std::unique_ptr<CClientDC>& holder, CFont*& oldFont)
{
    oldFont = nullptr;
    if (m_pPaintDC)
        return m_pPaintDC;
    holder = std::make_unique<CClientDC>(m_hWnd ? this : nullptr);
    oldFont = holder->SelectObject(m_pFont.get());
    return holder.get();
}

void CVxTextView::MeasureCharCell()
{
    std::unique_ptr<CClientDC> holder;
    CFont* old = nullptr;
    CDC* dc = MeasuringDC(holder, old);
    const CSize size = dc->GetTextExtent(L" ", 1);
    // The space sets the cell size. Both values are at least 1 because the visible line and column
    // counts divide by them.
    m_nLineHeight = std::max<int>(size.cy, 1);
    m_nCharWidth = std::max<int>(size.cx, 1);
    if (holder && old)
        holder->SelectObject(old);
}

int CVxTextView::GetLineHeight()
{
    if (IsLinked())
        return m_pPartner->GetLineHeight();
    if (m_nLineHeight == -1)
        MeasureCharCell();
    return m_nLineHeight;
}

int CVxTextView::GetCharWidth()
{
    if (IsLinked())
        return m_pPartner->GetCharWidth();
    if (m_nCharWidth == -1)
        MeasureCharCell();
    return m_nCharWidth;
}

int CVxTextView::GetVisibleLineCount()
{
    if (m_nVisibleLines == -1) {
        CRect rc;
        if (m_hWnd)
            GetClientRect(&rc);
        // Only whole lines count: a height of 305 with lines of 16 gives 19.
        m_nVisibleLines = rc.Height() / GetLineHeight();
    }
    return m_nVisibleLines;
}

int CVxTextView::GetVisibleColumnCount()
{
    if (m_nVisibleColumns == -1) {
        CRect rc;
        if (m_hWnd)
            GetClientRect(&rc);
        // With 800 pixels, a margin of 61, a gap of 5 and cells of 8 this gives 734 / 8 = 91
        // columns. A window narrower than its margin gives 0 instead of a negative count.
        m_nVisibleColumns = std::max(0, rc.Width() - GetMarginWidth() - GetMarginGap()) / GetCharWidth();
    }
    return m_nVisibleColumns;
}

int CVxTextView::GetMaxLineLength(bool visibleOnly)
{
    if (m_nMaxLineLength != -1)
        return m_nMaxLineLength;
    const int n = GetLineCount();
    int first = 0;
    int last = n - 1;
    if (visibleOnly) {
        first = m_nTopLine;
        last = std::min(n - 1, m_nTopLine + GetVisibleLineCount());
    }
    int longest = -1;
    for (int i = first; i <= last; ++i)
        longest = std::max(longest, GetLineDisplayLength(i));
    if (visibleOnly)
        return longest;
    // Only the maximum over the whole text is cached; the visible one changes with scrolling.
    // Storing at least 0 keeps an empty text from looking like the unknown value -1.
    m_nMaxLineLength = std::max(longest, 0);
    return m_nMaxLineLength;
}

int CVxTextView::GetTabSize() const
{
    CAppSettings* s = GetAppSettings();
    const int t = s ? s->GenTabSize : 4;
    return t > 0 ? t : 4;
}

int CVxTextView::GetMarginGap() const { return m_opt.marginGap && !IsLinked() ? 5 : 0; }

int CVxTextView::GetSelectionMarginWidth() const { return m_opt.selectionMargin && !IsLinked() ? 20 : 0; }

int CVxTextView::GetMarginWidth()
{
    if (IsLinked())
        return DigitCount(m_nTopLine) * GetCharWidth() + 1;
    int width = 0;
    if (m_opt.lineNumbers) {
        CBaseTextBuffer* b = GetBuffer();
        // The larger of the two counts sets the width, so it does not change between lines: 12000
        // lines need 5 digits, which at 8 pixels makes 41.
        const int n = std::max(GetLineCount(), b ? b->GetTextLineCount(true) : 0);
        width = DigitCount(n) * GetCharWidth() + 1;
    }
    return width + GetSelectionMarginWidth();
}

// A negative count means that the text ends with a null character. A DC passed in is used with the
// font already selected in it; without one, the view's font is measured.
int CVxTextView::GetTextWidth(CDC* dc, const wchar_t* chars, int count)
{
    if (!chars)
        return 0;
    if (IsLinked())
        return m_pPartner->GetTextWidth(dc, chars, count);
    if (count < 0)
        count = static_cast<int>(std::wcslen(chars));
    std::unique_ptr<CClientDC> holder;
    CFont* old = nullptr;
    if (!dc)
        dc = MeasuringDC(holder, old);
    int width = 0;
    for (int done = 0; done < count;) {
        // Long text is measured in pieces of at most 2048 characters and the widths are added:
        // 5000 characters are measured as 2048, 2048 and 904.
        const int piece = std::min(2048, count - done);
        width += dc->GetTextExtent(chars + done, piece).cx;
        done += piece;
    }
    if (holder && old)
        holder->SelectObject(old);
    return width;
}

int CVxTextView::GetStringWidth(CDC* dc, const CString& text)
{
    return GetTextWidth(dc, text.GetString(), text.GetLength());
}

int CVxTextView::RunColumnsOf(const wchar_t* chars, int count)
{
    if (count <= 0)
        return 0;
    // Plain printable ASCII in the fixed font is one column each; anything else is
    // measured.
    bool plain = true;
    for (int i = 0; i < count && plain; ++i)
        plain = chars[i] >= 0x20 && chars[i] < 0x7F;
    if (plain)
        return count;
    // The pixel width is turned into whole cells, rounding down: a character 16 pixels wide counts
    // as 2 columns when the cell is 8.
    return GetTextWidth(m_pPaintDC, chars, count) / GetCharWidth();
}

dyvex::view::RunColumns CVxTextView::ColumnMeasure()
{
    // The function returned holds a pointer to this view and must not be kept beyond the view's
    // life.
    return [this](const wchar_t* chars, int count) { return RunColumnsOf(chars, count); };
}

int CVxTextView::GetLineDisplayLength(int line)
{
    const int n = GetLineCount();
    if (line < 0 || line >= n)
        return 0;
    if (!m_bHaveDisplayLengths || static_cast<int>(m_displayLengths.size()) != n) {
        m_displayLengths.assign(static_cast<size_t>(n), -1);
        m_nDisplayLengthsHigh = 0;
        m_bHaveDisplayLengths = true;
    }
    int& cached = m_displayLengths[static_cast<size_t>(line)];
    if (cached == -1) {
        cached = dyvex::view::LineDisplayLength(GetLineChars(line), GetLineLength(line), GetTabSize(), ColumnMeasure());
        // The mark has to cover each filled entry, because ResetLineCaches does not clear beyond
        // it.
        m_nDisplayLengthsHigh = std::max(m_nDisplayLengthsHigh, static_cast<size_t>(line) + 1);
    }
    return cached;
}

void CVxTextView::ExpandTabs(const wchar_t* chars, int first, int count, CString& out) const
{
    dyvex::view::ExpandTabs(chars, first, count, GetTabSize(), m_opt.showWhiteSpace != 0, out);
}

// ---- Syntax blocks and parse cookies -------------------------------------------------------

DWORD CVxTextView::ParseLineBlocks(DWORD, int, const wchar_t*, int, TTextBlock*, int& count)
{
    // Plain text has no blocks. The cookie 0 still differs from -1, so the line counts as parsed.
    count = 0;
    return 0;
}

void CVxTextView::EnsureCookieArrays()
{
    CVxTextView* owner = ArrayOwner();
    std::lock_guard<std::recursive_mutex> hold(owner->m_lock);
    if (owner->m_bHaveCookies)
        return;
    const size_t n = static_cast<size_t>(std::max(owner->GetLineCount(), 0));
    owner->m_cookies.assign(n, -1);
    owner->m_nCookiesHigh = 0;
    owner->m_blocks.Clear();
    owner->m_blocks.Resize(n);
    owner->m_bHaveCookies = true;
}

// Looks without computing: -1 means that the cookie is not known yet or that the line does not
// exist.
int CVxTextView::PeekParseCookie(int line)
{
    CVxTextView* owner = ArrayOwner();
    std::lock_guard<std::recursive_mutex> hold(owner->m_lock);
    if (!owner->m_bHaveCookies || line < 0 || line >= static_cast<int>(owner->m_cookies.size()))
        return -1;
    return owner->m_cookies[static_cast<size_t>(line)];
}

// Returns the parse state at the end of the line, or 0 for a line outside the text. A long gap
// also gives 0 for the moment, while a timed run fills it; the repaint at the end of the run asks
// again.
DWORD CVxTextView::GetParseCookie(int line)
{
    if (IsLinked())
        return m_pPartner->GetParseCookie(line);
    EnsureCookieArrays();
    if (line < 0)
        return 0;
    int firstMissing = line;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (line >= static_cast<int>(m_cookies.size()))
            return 0;
        if (m_cookies[static_cast<size_t>(line)] != -1)
            return static_cast<DWORD>(m_cookies[static_cast<size_t>(line)]);
        while (firstMissing > 0 && m_cookies[static_cast<size_t>(firstMissing - 1)] == -1)
            --firstMissing;
    }
    if (line - firstMissing < kSyncCookieLines) {
        ComputeParseCookies(firstMissing, line);
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        const int c = m_cookies[static_cast<size_t>(line)];
        return c == -1 ? 0 : static_cast<DWORD>(c);
    }
    if (!m_job.running)
        StartParseWorker(firstMissing, line);
    return 0;
}

void CVxTextView::ComputeParseCookies(int first, int last)
{
    // On the user-interface thread: each line is read from the buffer and published
    // at once, so that a stop between lines leaves every line consistent.
    std::vector<TTextBlock> scratch;
    for (int line = first; line <= last; ++line) {
        DWORD previous = 0;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            if (last >= static_cast<int>(m_cookies.size()))
                return;
            if (line > 0)
                previous = static_cast<DWORD>(std::max(m_cookies[static_cast<size_t>(line - 1)], 0));
        }
        const int length = GetLineLength(line);
        // The scratch space allows one block per character, and at least one so that an empty line
        // still gets a valid pointer.
        if (scratch.size() < static_cast<size_t>(std::max(length, 1)))
            scratch.resize(static_cast<size_t>(std::max(length, 1)));
        int count = 0;
        const DWORD cookie = ParseLineBlocks(previous, line, GetLineChars(line), length, scratch.data(), count);
        // Parsing is done without the lock. Blocks and cookie are then stored under one hold,
        // because GetLineBlocks takes a known cookie as the sign that the blocks are there too.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_blocks.Set(static_cast<size_t>(line), scratch.data(), std::min(count, std::max(length, 1)));
        m_cookies[static_cast<size_t>(line)] = static_cast<int>(cookie);
        m_nCookiesHigh = std::max(m_nCookiesHigh, static_cast<size_t>(line) + 1);
    }
}

void CVxTextView::StartParseWorker(int first, int last)
{
    // Each slice continues from the cookie of the line before it, which the slice before
    // wrote (or which was known when the run started), so the cookies are those of one
    // pass from the first line.
    m_job.running = true;
    m_job.next = first;
    m_job.last = last;
    // Without a window there is no timer, and the run moves on only when LexCookieSlice or
    // WaitForParseWorker is called.
    if (m_hWnd)
        SetTimer(kTimerParseCookies, kCookieSliceMs);
}

// Does the next part of the run and returns true when nothing is left of it.
bool CVxTextView::LexCookieSlice(int lines)
{
    if (!m_job.running)
        return true;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_job.last >= static_cast<int>(m_cookies.size()))
            return true; // the lines went away under the run: nothing is left to lex
    }
    // Both ends are inclusive. With next 100, last 120 and 50 lines, the slice ends at 120 and
    // next becomes 121, which finishes the run.
    const int end = std::min(m_job.last, m_job.next + std::max(lines, 1) - 1);
    ComputeParseCookies(m_job.next, end);
    m_job.next = end + 1;
    return m_job.next > m_job.last;
}

void CVxTextView::EndParseWorker()
{
    m_job = TCookieRun{};
    if (m_hWnd) {
        KillTimer(kTimerParseCookies);
        // Lines may have been drawn with the provisional cookie 0 during the run, so everything
        // from the top line down is painted again.
        InvalidateLines(m_nTopLine, -1);
    }
}

// Drops the run without a repaint. Cookies already written stay, so a later request resumes at the
// first missing line.
void CVxTextView::StopParseWorker()
{
    if (!m_job.running)
        return;
    m_job = TCookieRun{};
    if (m_hWnd)
        KillTimer(kTimerParseCookies);
}

void CVxTextView::WaitForParseWorker()
{
    if (!m_job.running)
        return;
    // The rest of the run is done as one slice on the calling thread, so a long text blocks the
    // caller until it is finished.
    LexCookieSlice(m_job.last - m_job.next + 1);
    EndParseWorker();
}

// Copies the blocks of a line into the caller's array, which needs room for as many entries as the
// line has characters. Stored blocks are used if the line's cookie is known; otherwise the line is
// parsed here and the result is kept for the next call.
void CVxTextView::GetLineBlocks(int line, TTextBlock* blocks, int& count)
{
    count = 0;
    const DWORD previous = line > 0 ? GetParseCookie(line - 1) : 0;
    CVxTextView* owner = ArrayOwner();
    owner->EnsureCookieArrays();
    {
        std::lock_guard<std::recursive_mutex> hold(owner->m_lock);
        if (line < 0 || line >= static_cast<int>(owner->m_cookies.size()))
            return;
        if (owner->m_cookies[static_cast<size_t>(line)] != -1) {
            if (const CLineBlockStore::Line* held = owner->m_blocks.Find(static_cast<size_t>(line))) {
                count = std::min(held->count, GetLineLength(line));
                std::copy(held->blocks.get(), held->blocks.get() + count, blocks);
            }
            return;
        }
    }
    const int length = GetLineLength(line);
    auto fresh = std::make_unique<TTextBlock[]>(static_cast<size_t>(std::max(length, 1)));
    int n = 0;
    const DWORD cookie = ParseLineBlocks(previous, line, GetLineChars(line), length, fresh.get(), n);
    n = std::min(n, length);
    std::copy(fresh.get(), fresh.get() + n, blocks);
    count = n;
    std::lock_guard<std::recursive_mutex> hold(owner->m_lock);
    // The lock was free during parsing, so the size is checked again before storing.
    if (line < static_cast<int>(owner->m_cookies.size())) {
        owner->m_blocks.Set(static_cast<size_t>(line), fresh.get(), n);
        owner->m_cookies[static_cast<size_t>(line)] = static_cast<int>(cookie);
        owner->m_nCookiesHigh = std::max(owner->m_nCookiesHigh, static_cast<size_t>(line) + 1);
    }
}

void CVxTextView::OnTimer(UINT_PTR id)
{
    if (id == kTimerParseCookies) {
        // A timer message already in the queue can arrive after the run was stopped; it then only
        // ends the timer. A live run does one slice per tick, which leaves time for input in
        // between.
        if (!m_job.running || LexCookieSlice(kCookieSliceLines))
            EndParseWorker();
        return;
    }
    if (id == kTimerDragScroll) {
        OnDragTimer();
        return;
    }
    CWnd::OnTimer(id);
}

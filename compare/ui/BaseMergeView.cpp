/*
 * Implements one pane of a compare or merge document: painting rows by their difference flags,
 * moving the caret and selection, matching brackets, and handling compare commands and view
 * toggles. Rows are screen rows of a CBaseTextBufferEx, which also counts gap rows that have no
 * text line behind them, so ConvertLineIndex translates wherever a user-visible number is
 * involved. Caret, selection and scroll changes pass through overrides that call the editor base
 * first and then send WM_VIEW_CURSOR_LINE to the active compare frame. Painting starts in
 * DrawLine, which sends a row to the hatching, to the base editor or to the inline-run drawing. A
 * linked view has no buffer of its own and works through its partner.
 */
#include "compare/ui/BaseMergeView.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/ui/VxMDIChildWndEx.h"
#include "compare/BaseMergeDoc.h"
#include "diff/ObjectPair.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/frames/ContextMenuManager.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/SplitterWnd.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "settings/AppSettings.h"
#include "settings/ColorMath.h"
#include "text/LineInfo.h"
#include "text/code/BaseTextBufferEx.h"

namespace {

constexpr int kStyleGroupCompare = 2;
constexpr int kFontLineNumber = 3;
constexpr int kDiamondStep = 8;

// Falls back to white when there is no settings object, so colour lookups still return a usable
// value.
COLORREF Style(int item)
{
    CAppSettings* s = GetAppSettings();
    return s ? s->GetStyleColor(kStyleGroupCompare, item) : RGB(255, 255, 255);
}

// The pointer to member lets each caller name the option together with the value that applies
// while no settings object exists.
int Option(int CAppSettings::*member, int fallback)
{
    CAppSettings* s = GetAppSettings();
    return s ? s->*member : fallback;
}

// Gap rows are left out of this mask; IsUnignoredDiffLine adds them itself.
constexpr DWORD kDiffRowKinds = kScreenLineChanged | kScreenLineEqualNormalised | kScreenLineOneSide;

} // namespace

// Each diagonal is clipped by arithmetic to the rectangle instead of through a clip region. The
// lines are placed by absolute coordinates, so the pattern continues unbroken from one row's
// rectangle into the next.
void FillOutlinedDiamonds(CDC* dc, const CRect& rect, COLORREF fore, COLORREF back)
{
    dc->FillSolidRect(&rect, back);
    CPen pen;
    pen.CreatePen(PS_SOLID, 0, fore);
    CPen* old = dc->SelectObject(&pen);
    // Two families of diagonals, x + y = k·step and x - y = k·step, cut by the rectangle.
    const int h = rect.Height();
    const int w = rect.Width();
    auto mod = [](int a, int m) { return ((a % m) + m) % m; };
    // The start value moves the first line onto a multiple of the step. With left + top = 13 and a
    // step of 8, mod gives 5, so k starts at -5 and the first line is x + y = 8.
    for (int k = -mod(rect.left + rect.top, kDiamondStep); k < w + h; k += kDiamondStep) {
        // x + y = rect.left + rect.top + k: from (left + k, top) down-left.
        int x0 = rect.left + k, y0 = rect.top;
        // A start beyond the right edge slides down along the same diagonal. With left 0, top 0,
        // right 10 and k = 12, x0 goes from 12 to 9 and y0 from 0 to 3, so the sum stays 12.
        if (x0 >= rect.right) {
            y0 += x0 - (rect.right - 1);
            x0 = rect.right - 1;
        }
        int x1 = rect.left + k - h + 1, y1 = rect.bottom - 1;
        if (x1 < rect.left) {
            y1 -= rect.left - x1;
            x1 = rect.left;
        }
        if (y0 <= y1) {
            // LineTo leaves out its end point, so the target lies one pixel further along the
            // diagonal to get the last inside pixel drawn.
            dc->MoveTo(x0, y0);
            dc->LineTo(x1 - 1, y1 + 1);
        }
    }
    // This family starts h further left than the first, because down-right lines that begin left
    // of the rectangle can still enter it through the left edge.
    for (int k = -mod(rect.left - rect.top, kDiamondStep) - h; k < w; k += kDiamondStep) {
        // x - y = rect.left - rect.top + k: from (left + k, top) down-right.
        int x0 = rect.left + k, y0 = rect.top;
        if (x0 < rect.left) {
            y0 += rect.left - x0;
            x0 = rect.left;
        }
        int x1 = rect.left + k + h - 1, y1 = rect.bottom - 1;
        if (x1 >= rect.right) {
            y1 -= x1 - (rect.right - 1);
            x1 = rect.right - 1;
        }
        if (y0 <= y1) {
            dc->MoveTo(x0, y0);
            dc->LineTo(x1 + 1, y1 + 1);
        }
    }
    // The pen must be out of the device context before the local CPen is destroyed, since GDI does
    // not delete an object that is still selected.
    dc->SelectObject(old);
}

// The line number font object exists from here on, but it has a GDI handle only if the settings
// supplied a font item. Code that uses it therefore tests m_hObject as well as the pointer.
CBaseMergeView::CBaseMergeView()
{
    m_penHighlightMark.CreatePen(PS_SOLID, 2, RGB(238, 173, 14));
    m_penPlainMark.CreatePen(PS_SOLID, 0, RGB(192, 192, 192));
    m_penSelectionMark.CreatePen(PS_SOLID, 2, RGB(233, 233, 0));
    m_pLineNumberFont = std::make_unique<CFont>();
    if (CAppSettings* s = GetAppSettings()) {
        if (CVxFontItem* item = s->GetFontItem(kFontLineNumber))
            CVxStyleItem::RecreateFont(item, m_pLineNumberFont.get());
    }
}

CBaseMergeView::~CBaseMergeView() { DestroyPopups(); }

// Gives null when the view has no document or one of another type, so callers test the result.
CBaseMergeDoc* CBaseMergeView::GetMergeDoc() const { return dynamic_cast<CBaseMergeDoc*>(GetDocument()); }

// ---- IMergeView ---------------------------------------------------------------------------

void CBaseMergeView::SetCursorPos(CPoint point) { SetCursorPos(point, true); }

// Returns the ends in document order, whichever way the selection was made: a start of row 7 and
// an end of row 3 come back as 3 and 7. On one row the columns decide.
void CBaseMergeView::GetSelection(CPoint& start, CPoint& end) const
{
    start = m_ptSelStart;
    end = m_ptSelEnd;
    if (end.y < start.y || (end.y == start.y && end.x < start.x))
        std::swap(start, end);
}

void CBaseMergeView::TakeFocus()
{
    if (m_hWnd)
        SetFocus();
}

int CBaseMergeView::GetVisibleLineCount() const
{
    // The cast is needed because the base method is not const, and naming the base class keeps the
    // call from coming back to this method.
    return const_cast<CBaseMergeView*>(this)->CVxTextView::GetVisibleLineCount();
}

int CBaseMergeView::GetVisibleColumnCount() const
{
    return const_cast<CBaseMergeView*>(this)->CVxTextView::GetVisibleColumnCount();
}

void CBaseMergeView::InvalidateLines(int firstRow, int lastRow) { CVxTextView::InvalidateLines(firstRow, lastRow); }

void CBaseMergeView::InvalidateVisibleLines() { CVxTextView::InvalidateVisibleLines(); }

// The row is a screen row here, and select and scroll change places in the longer overload. The
// caret moves along.
void CBaseMergeView::GoToLine(int row, bool select, bool scroll) { GoToLine(row, false, scroll, select, false, true); }

// Shows the block about a third of the way down: with 30 visible rows and a first wrap row of 50,
// the top becomes 40. Offset and top come from this pane and are applied to the others, so they
// line up. The last row is not used.
void CBaseMergeView::SelectBlock(int firstRow, int)
{
    CBaseMergeDoc* doc = GetMergeDoc();
    if (!doc || firstRow < 0)
        return;
    const int offset = GetVisibleLineCount() / 3;
    const int top = std::max(0, GetFirstWrapRow(firstRow) - offset);
    // Every pane of the document: a merge has four, and one left behind shows other rows.
    for (int side = 0; side < 4; ++side) {
        auto* view = dynamic_cast<CBaseMergeView*>(doc->GetView(side));
        if (!view)
            continue;
        // A pane whose rows all fit is left unscrolled. Calling the base version passes over this
        // class's override, and with it the range check and the kind 1 message.
        if (view->GetWrapRowCount() > view->CVxTextView::GetVisibleLineCount())
            view->CVxTextView::ScrollToWrapRow(top, false, true);
        CPoint at(0, firstRow);
        view->CVxTextView::SetCursorPos(at, true);
        view->SetAnchor(at);
        // The document sets the selection it wants once the block is shown.
        view->SetSelection(at, at, true);
        view->RefreshCaret();
        view->InvalidateVisibleLines();
    }
    NotifyCursorLine(firstRow, 0);
}

// Keeps the selection on the same text after a row change at r, where d is the number of rows
// added, or removed when negative. It works on the ordered ends, so the stored start is afterwards
// the upper one.
void CBaseMergeView::AdjustSelectionForRows(int r, int d)
{
    if (!HasSelection())
        return;
    CPoint s, e;
    GetSelection(s, e);
    const int lines = GetLineCount();
    // The start moves only if the rows go in above it, the end also if they go in at its own row.
    // Rows 5 to 8 with r = 5 and d = 2 become 5 to 10, so the selection grows over the new rows.
    if (d > 0) {
        if (r < s.y)
            s.y += d;
        if (r <= e.y)
            e.y += d;
    } else {
        // With r = 10 and d = -3, q is 13. A selection of rows 5 to 20 then ends at 17, one of 5
        // to 12 is cut back to the end of row 9, and one of 15 to 20 moves to 12 to 17.
        const int q = r - d;
        if (s.y < r && r <= e.y) {
            if (e.y > q)
                e.y += d;
            else
                e = CPoint(r - 1 >= 0 ? CVxTextView::GetLineLength(r - 1) : 0, r - 1);
        } else if (s.y >= r && e.y <= q) {
            // The whole selection lay in the removed range, so it collapses to a caret at r, or at
            // the row before when r is no longer below the row count.
            s = e = CPoint(0, r < lines ? r : r - 1);
        } else if (r <= s.y && s.y <= q && q < e.y) {
            s = CPoint(0, r);
            e.y += d;
        } else if (s.y > q) {
            s.y += d;
            e.y += d;
        }
    }
    SetSelection(s, e, true);
}

// ---- Editor-view overrides --------------------------------------------------------------

CBaseTextBuffer* CBaseMergeView::LocateBuffer()
{
    // A linked view asks its partner, which may itself be linked, so the request travels along
    // until a view with its own side of the document answers.
    if (IsLinked())
        return m_pPartner ? m_pPartner->LocateBuffer() : nullptr;
    CBaseMergeDoc* doc = GetMergeDoc();
    return doc ? doc->GetBuffer(m_nSide) : nullptr;
}

// A flag of 0 returns the full set. Since the parameter is a BYTE it can select only the low eight
// bits, so the callers here pass 0 and test the wider flags themselves. A row out of range reads
// as having no flags.
DWORD CBaseMergeView::GetLineFlags(int line, BYTE flag) const
{
    auto* buffer = dynamic_cast<CBaseTextBufferEx*>(GetBuffer());
    if (!buffer)
        return CVxTextView::GetLineFlags(line, flag);
    if (line < 0 || line >= buffer->GetScreenLineCount())
        return 0;
    const DWORD flags = buffer->GetLineFlags(line, false);
    return flag ? (flags & flag) : flags;
}

TIgnoreFlags CBaseMergeView::GetLineIgnoreOptions(int line) const
{
    auto* buffer = dynamic_cast<CBaseTextBufferEx*>(GetBuffer());
    CObjectPair* pair = buffer ? buffer->GetPairOfLine(line, false, true, false) : nullptr;
    if (!pair)
        return 0;
    TIgnoreFlags options = 0;
    // Only these two options concern the colouring of tokens within a row; the result is the
    // subset that applies to the section pair holding the line.
    for (const TIgnoreFlags flag : {IGNORE_COMMENTS, IGNORE_STRINGS})
        if (pair->IsIgnoreApplicable(flag))
            options |= flag;
    return options;
}

// Returns null unless the parent is a file compare or three-way merge frame. If the main window is
// not an MDI frame, the test for the active child is skipped and the frame is returned.
CWnd* CBaseMergeView::GetActiveCompareFrame() const
{
    auto* frame = dynamic_cast<CVxMDIChildWndEx*>(GetParentFrame());
    if (!frame)
        return nullptr;
    const TChildKind kind = frame->GetChildKind();
    if (kind != kChildFileCompare && kind != kChildThreeWayMerge)
        return nullptr;
    // Only the frame the user works in hears of its caret.
    if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()); main && main->MDIGetActive() != frame)
        return nullptr;
    return frame;
}

// Kind 0 reports a caret row, kind 1 the top line after a scroll. SendMessage waits for the
// handler, so the frame has reacted before this call returns.
void CBaseMergeView::NotifyCursorLine(int line, int kind)
{
    if (CWnd* frame = GetActiveCompareFrame(); frame && frame->m_hWnd)
        frame->SendMessage(WM_VIEW_CURSOR_LINE, static_cast<WPARAM>(line), kind);
}

// The message carries the caret's row and not an end of the selection, so code that moves both
// sets the caret first.
void CBaseMergeView::SetSelection(CPoint start, CPoint end, bool notify)
{
    CVxTextView::SetSelection(start, end, notify);
    if (notify)
        NotifyCursorLine(m_ptCursor.y, 0);
}

// The point is corrected in place and the caller sees the result. With 10 rows, (200, 14) becomes
// row 9 at no more than its length; a negative row or an empty text gives (0, 0).
void CBaseMergeView::SetCursorPos(CPoint& point, bool notify)
{
    const int lines = GetLineCount();
    if (lines <= 0 || point.y < 0) {
        point = CPoint(0, 0);
    } else {
        point.y = std::min(point.y, lines - 1);
        point.x = std::clamp<int>(point.x, 0, CVxTextView::GetLineLength(point.y));
    }
    CVxTextView::SetCursorPos(point, notify);
    if (notify)
        NotifyCursorLine(point.y, 0);
}

void CBaseMergeView::ScrollToLine(int line, bool immediate, bool track)
{
    if (line >= GetLineCount())
        return;
    CVxTextView::ScrollToLine(line, immediate, track);
}

void CBaseMergeView::ScrollToWrapRow(int row, bool immediate, bool track)
{
    // Rows past the end are ignored, not clamped, so the view stays where it is.
    if (row >= GetWrapRowCount())
        return;
    const int before = m_nTopWrapRow;
    CVxTextView::ScrollToWrapRow(row, immediate, track);
    // The frame hears only of a real change of the top row, so repeating a scroll to the same
    // place sends nothing. The message gives the line, not the wrap row.
    if (m_nTopWrapRow != before)
        NotifyCursorLine(m_nTopLine, 1);
}

// Combines colours from the style table with fixed ones; an index without a case gets the base
// editor's colour.
COLORREF CBaseMergeView::GetColorByIndex(int index)
{
    switch (index) {
    case 0:
    case 1: return Style(4);
    case 2: return Style(2);
    case 4: return RGB(233, 233, 0);
    case 5: return RGB(254, 255, 170);
    case kColorBlank: return RGB(170, 170, 170);
    case kColorKeyword: return Style(101);
    case kColorComment: return Style(100);
    case kColorNumber: return Style(103);
    case kColorString: return Style(102);
    // A light selection: every token keeps its own colour inside it.
    case kColorSelectionText: return CLR_NONE;
    case kColorRunText: return Style(2);
    case kColorRunBack: return Style(8);
    // Derived from the run background through this same method, so it follows a change of that
    // style.
    case kColorChangedBack: return AdjustColorLightness(GetColorByIndex(kColorRunBack), false, true);
    case kColorGapText: return Style(18);
    case kColorGapBack: return Style(20);
    case kColorLoneText: return Style(2);
    case kColorLoneBack: return Style(16);
    case kColorCurrentBlockBack: return RGB(200, 247, 200);
    case kColorCommentRowText: return RGB(0, 0, 240);
    case kColorCommentRowBack: return RGB(240, 240, 255);
    case kColorAlmostText: return Style(10);
    case kColorAlmostBack: return Style(12);
    case kColorChangeBarUnsaved: return RGB(255, 215, 0);
    case kColorChangeBarSaved: return RGB(115, 230, 115);
    case kColorHatchKind3: return RGB(254, 211, 208);
    default: return CVxTextView::GetColorByIndex(index);
    }
}

// Rows that exist on one side only do not count here, unlike in kDiffRowKinds. They have no
// counterpart to compare within the line, so DrawLine leaves them to the base editor.
bool CBaseMergeView::IsDiffRow(int line)
{
    return (GetLineFlags(line, 0) & (kScreenLineChanged | kScreenLineEqualNormalised)) != 0;
}

const TInlineRunList* CBaseMergeView::GetRowInlineRuns(int line) const
{
    auto* buffer = dynamic_cast<CBaseTextBufferEx*>(GetBuffer());
    return buffer ? buffer->GetRowDetail(line) : nullptr;
}

bool CBaseMergeView::IsScreenLineSame(int line) const
{
    auto* buffer = dynamic_cast<CBaseTextBufferEx*>(GetBuffer());
    return buffer && line >= 0 && line < buffer->GetScreenLineCount() && buffer->IsScreenLineSame(line);
}

// Decides per row who paints it. Empty gap rows are hatched; equal rows, and rows without usable
// inline runs, go to the base editor; only the remaining difference rows are drawn here run by
// run.
void CBaseMergeView::DrawLine(CDC* dc, const CRect& rect, int line)
{
    if (line < 0) {
        CVxTextView::DrawLine(dc, rect, line);
        return;
    }
    const DWORD flags = GetLineFlags(line, 0);
    const int length = CVxTextView::GetLineLength(line);
    if (length == 0 && (flags & kScreenLineGap)) {
        DrawLineOverlay(dc, rect, line, IsInsideSelection(CPoint(0, line)));
        return;
    }
    if (!IsDiffRow(line)) {
        CVxTextView::DrawLine(dc, rect, line);
        return;
    }
    const TInlineRunList* runs = GetRowInlineRuns(line);
    if (!Option(&CAppSettings::GeneralEnableInLineComparison, 1) || !runs || runs->empty()) {
        CVxTextView::DrawLine(dc, rect, line);
        return;
    }
    COLORREF back, text;
    bool fill;
    QueryLineColors(line, back, text, fill);
    // A value of -1 from QueryLineColors means the row has no colour of its own, so the editor's
    // default is filled in before the device context is set.
    if (back == static_cast<COLORREF>(-1))
        back = GetColorByIndex(kColorBackground);
    if (text == static_cast<COLORREF>(-1))
        text = GetColorByIndex(kColorText);
    const bool commentLine = (flags & kLineComment) != 0;
    const COLORREF runText = GetColorByIndex(commentLine ? kColorCommentRowText : kColorRunText);
    const COLORREF runBack = GetColorByIndex(Option(&CAppSettings::GHDBG, 1) ? kColorRunBack : kColorChangedBack);
    const wchar_t* chars = CVxTextView::GetLineChars(line);
    const int cw = GetCharWidth();
    // The origin moves left by the columns scrolled out of view: with a left edge of 100, 8 pixels
    // per character and 5 hidden columns, it is 60. Drawing can then count from column 0.
    CPoint origin(rect.left - cw * m_nFirstVisibleColumn, rect.top);
    const COLORREF oldText = dc->SetTextColor(text);
    const COLORREF oldBack = dc->SetBkColor(back);
    if (HasIgnoreOptions()) {
        // Tokens the options ignore keep their syntax colours inside the runs.
        std::vector<TTextBlock> blocks(static_cast<size_t>(length));
        int count = 0;
        GetLineBlocks(line, blocks.data(), count);
        std::vector<TRowRun> rowRuns;
        for (const TInlineRun& run : *runs)
            rowRuns.push_back({run.start, run.length});
        const int runTextIndex = commentLine ? kColorCommentRowText : kColorRunText;
        const int runBackIndex = Option(&CAppSettings::GHDBG, 1) ? kColorRunBack : kColorChangedBack;
        // The callback captures nothing, so the view reaches it through the void pointer passed as
        // the last argument.
        const std::vector<TTextBlock> merged = MergeRunsIntoBlocks(
            blocks.data(), count, rowRuns, length, runTextIndex, runBackIndex,
            [](const TTextBlock& block, void* view) { return static_cast<CBaseMergeView*>(view)->IsTokenIgnored(block); },
            this);
        DrawLineBlocks(dc, rect, line, length, chars, merged.data(), static_cast<int>(merged.size()), false, text,
                       back, origin);
        DrawTextSegment(dc, rect, origin, line, length, GetLineHeight(), fill, back);
        dc->SetTextColor(oldText);
        dc->SetBkColor(oldBack);
        return;
    }
    int prev = 0;
    for (const TInlineRun& run : *runs) {
        // Clamping to prev keeps overlapping runs from painting a character twice, and clamping to
        // length cuts runs that reach past the text. With length 10, runs at 2 for 4 and at 4 for
        // 20 paint 2 to 6 and then 6 to 10.
        const int start = std::clamp(run.start, prev, length);
        const int end = std::clamp(run.start + run.length, start, length);
        if (start > prev)
            DrawTextWithColors(dc, origin, rect, chars, prev, start - prev, CPoint(prev, line), text, back);
        if (end > start)
            DrawTextWithColors(dc, origin, rect, chars, start, end - start, CPoint(start, line), runText, runBack);
        prev = end;
    }
    if (prev < length)
        DrawTextWithColors(dc, origin, rect, chars, prev, length - prev, CPoint(prev, line), text, back);
    DrawTextSegment(dc, rect, origin, line, length, GetLineHeight(), fill, back);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}

// Paints a row without text. Rows the buffer marks as same get a plain fill in the row's
// background; the others get the diamond pattern.
void CBaseMergeView::DrawLineOverlay(CDC* dc, const CRect& rect, int line, bool selected)
{
    if (IsScreenLineSame(line)) {
        COLORREF back, text;
        bool fill;
        QueryLineColors(line, back, text, fill);
        dc->FillSolidRect(&rect, back == static_cast<COLORREF>(-1) ? GetColorByIndex(kColorBackground) : back);
        return;
    }
    int backIndex = kColorGapBack;
    CBaseMergeDoc* doc = GetMergeDoc();
    // The order of these tests is the priority: this flag wins over the selection, and the
    // selection over the current block. A selection shows without focus only if the option allows
    // it.
    if ((GetLineFlags(line, 0) & 0x8000000) != 0)
        backIndex = kColorHatchKind3;
    else if (selected && (m_bFocused || Option(&CAppSettings::GeneralIsShowSelInactive, 1)))
        backIndex = kColorSelection;
    else if (Option(&CAppSettings::GeneralSetBkClrForCurrDiff, 0) && doc &&
             doc->CompareWithCurrentBlock(line, true, this) == 0)
        backIndex = kColorCurrentBlockBack;
    FillOutlinedDiamonds(dc, rect, GetColorByIndex(kColorGapText), GetColorByIndex(backIndex));
}

// The background is filled first, so a bar left from an earlier state disappears once the row has
// no change flag. If both flags are set, the unsaved colour wins.
void CBaseMergeView::DrawMarginGap(CDC* dc, const CRect& rect, int line)
{
    dc->FillSolidRect(&rect, GetColorByIndex(kColorBackground));
    if (GetMarginGap() <= 0 || line < 0)
        return;
    const DWORD flags = GetLineFlags(line, 0);
    int bar = -1;
    if (flags & kLineChanged)
        bar = kColorChangeBarUnsaved;
    else if (flags & kLineChangedSaved)
        bar = kColorChangeBarSaved;
    if (bar < 0)
        return;
    // The bar stands at the strip's edge next to the margin.
    CRect strip = rect;
    // In a strip from 0 to 6 the bar covers 0 to 2 with the margin on the left and 4 to 6 with it
    // on the right; min and max keep it inside a narrower strip.
    if (m_bMarginLeft)
        strip.right = std::min<int>(rect.right, rect.left + 2);
    else
        strip.left = std::max<int>(rect.left, rect.right - 2);
    dc->FillSolidRect(&strip, GetColorByIndex(bar));
}

TLanguageId CBaseMergeView::LanguageId() const
{
    CBaseMergeDoc* doc = GetMergeDoc();
    const TLanguageRecord* record = doc ? doc->GetLanguageRecord() : nullptr;
    return record ? record->languageId : LANG_NONE;
}

// Gathers what the tokenizer needs into one value. The highlighted word is passed by pointer to
// the member, so the result must not outlive the view or be used while that string changes.
TCompareLexState CBaseMergeView::LexState(int line) const
{
    TCompareLexState st;
    CBaseMergeDoc* doc = GetMergeDoc();
    st.hasLanguage = doc && doc->GetLanguageRecord() != nullptr;
    st.language = LanguageId();
    st.highlightWord = m_bSameTextHighlight != 0;
    st.word = &m_strHighlight;
    st.hasSelection = HasSelection();
    st.bracketValid = m_bBracketHighlight != 0;
    st.bracket1 = m_ptBracket1;
    st.bracket2 = m_ptBracket2;
    st.line = line;
    return st;
}

DWORD CBaseMergeView::ParseLineBlocks(DWORD cookie, int line, const wchar_t* chars, int length, TTextBlock* blocks,
                                      int& count)
{
    // A linked view shows its partner's text, so the partner's language, selection and brackets
    // decide the colours as well.
    if (IsLinked() && m_pPartner)
        return m_pPartner->ParseLineBlocks(cookie, line, chars, length, blocks, count);
    // The highlight state is read while the user-interface thread cannot change it:
    // the view stops its cookie worker before it changes the selection.
    return CompareLineBlocks(LexState(line), cookie, chars, length, blocks, count);
}

bool CBaseMergeView::FindMatchingBracket(CPoint point, CPoint& first, CPoint& second)
{
    CBaseTextBuffer* buffer = GetBuffer();
    if (!buffer)
        return false;
    // The pair already highlighted is reused when the point is its first bracket, which saves the
    // scan. A negative row in the second point means no partner is recorded.
    if (m_bBracketHighlight && m_ptBracket1 == point && m_ptBracket2.y >= 0) {
        first = m_ptBracket1;
        second = m_ptBracket2;
        return true;
    }
    TBracketSearch search;
    if (!FindBracketPartner(point, search))
        return false;
    first = search.first;
    second = search.second;
    return true;
}

// Scans token by token from the bracket at the caret and returns 1 once its partner is found.
// Working on tokens instead of raw characters lets the language rules decide what each bracket
// belongs to.
int CBaseMergeView::FindBracketPartner(CPoint point, TBracketSearch& s)
{
    const int y = point.y;
    const int lines = GetLineCount();
    if (y < 0 || y >= lines)
        return 0;
    const wchar_t* text = CVxTextView::GetLineChars(y);
    const int len = CVxTextView::GetLineLength(y);
    if (!text)
        return 0;
    int x = -1;
    // The character before the caret is tried first, then the one after it. In "f(a)" a caret at
    // column 2 takes the opening bracket at 1; at column 1 the "f" does not qualify, so the same
    // bracket is found on the right.
    if (point.x > 0 && point.x - 1 < len && IsBracketChar(text[point.x - 1]))
        x = point.x - 1;
    else if (point.x < len && IsBracketChar(text[point.x]))
        x = point.x;
    if (x < 0)
        return 0;
    s.bracket = text[x];
    s.partner = GetMatchingBracketChar(s.bracket);
    s.forward = IsOpeningBracket(s.bracket);
    s.start = CPoint(x, y);
    s.first = s.start;

    // The search stays inside the section pair that holds the line.
    int lo = 0, hi = lines - 1;
    if (auto* ex = dynamic_cast<CBaseTextBufferEx*>(GetBuffer())) {
        if (CObjectPair* pair = ex->GetPairOfLine(y, false, true, false)) {
            lo = std::max(0, pair->GetFirstRow(true));
            hi = std::min(lines - 1, pair->GetLastRow(true));
        }
    }
    const TLanguageId language = LanguageId();
    CBaseMergeDoc* doc = GetMergeDoc();
    const bool hasLanguage = doc && doc->GetLanguageRecord() != nullptr;
    TTokenList tokens;
    if (s.forward) {
        // A bracket that is the last character has nothing after it on its row, so the scan starts
        // on the next one.
        int line = x == len - 1 ? y + 1 : y;
        // The cookie of the row before is the state in which this row begins. Negative values
        // become 0, the state also used for the first row.
        DWORD cookie = line > 0 ? static_cast<DWORD>(std::max(PeekParseCookie(line - 1), 0)) : 0;
        for (; line <= hi; ++line) {
            // Gap rows hold no text, so the cookie is carried across them unchanged.
            if (GetLineFlags(line, 0) & kScreenLineGap)
                continue;
            const wchar_t* chars = CVxTextView::GetLineChars(line);
            const int n = CVxTextView::GetLineLength(line);
            cookie = CompareLineTokens(language, hasLanguage, cookie, chars, n, tokens);
            for (const TToken& token : tokens)
                if (!MatchBracketToken(s, line, token, chars))
                    return s.found ? 1 : 0;
        }
    } else {
        int line = x == 0 ? y - 1 : y;
        for (; line >= lo; --line) {
            if (GetLineFlags(line, 0) & kScreenLineGap)
                continue;
            const wchar_t* chars = CVxTextView::GetLineChars(line);
            const int n = CVxTextView::GetLineLength(line);
            // Going upwards, the state cannot be carried from row to row as in the forward scan,
            // so each row looks up the cookie of the row above it.
            const DWORD cookie = line > 0 ? static_cast<DWORD>(std::max(PeekParseCookie(line - 1), 0)) : 0;
            CompareLineTokens(language, hasLanguage, cookie, chars, n, tokens);
            // Tokens are visited from the right, so that the bracket nearest to the start is met
            // first.
            for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
                if (!MatchBracketToken(s, line, *it, chars))
                    return s.found ? 1 : 0;
        }
    }
    // The scan reached the edge of the section pair without a decision, which counts as no
    // partner.
    return 0;
}

// ---- Compare operations -------------------------------------------------------------------

bool CBaseMergeView::IsUnignoredDiffLine(int line)
{
    const DWORD flags = GetLineFlags(line, 0);
    if (!(flags & (kDiffRowKinds | kScreenLineGap)))
        return false;
    auto* buffer = dynamic_cast<CBaseTextBufferEx*>(GetBuffer());
    // Without a screen row to ask about its owner, the flags alone decide and the row counts as a
    // difference.
    if (!buffer || line < 0 || line >= buffer->GetScreenLineCount())
        return true;
    CObjectPair* owner = buffer->GetScreenLineInfo(line).m_pOwner;
    // A row kind of 0 for this side means the owning pair does not count the row as a difference
    // although its flags are set.
    return !owner || owner->GetRowKind(m_nSide, line) != 0;
}

// With fromScreen true a screen row becomes a text line, otherwise the reverse. The result is -1
// without a suitable buffer, so callers test for a negative value.
int CBaseMergeView::ConvertLineIndex(int index, bool fromScreen, bool keepCutLines) const
{
    auto* buffer = dynamic_cast<CBaseTextBufferEx*>(GetBuffer());
    return buffer ? buffer->ConvertLineIndex(index, fromScreen, keepCutLines) : -1;
}

// With textLine set, the line is a zero-based text line that is converted to a screen row, and a
// bad number brings up a message. A bad screen row is ignored silently.
void CBaseMergeView::GoToLine(int line, bool top, bool scroll, bool selectLine, bool textLine, bool moveCaret)
{
    if (textLine) {
        CBaseTextBuffer* buffer = GetBuffer();
        if (!buffer || line < 0 || line >= buffer->GetTextLineCount(true)) {
            AfxMessageBox(L"The line number is invalid.", MB_OK);
            return;
        }
        line = ConvertLineIndex(line, false, false);
    } else if (line < 0 || line >= GetLineCount()) {
        return;
    }
    if (line < 0)
        return;
    const CPoint p(0, line);
    if (scroll) {
        // With top set the row goes to the upper edge; otherwise a third of the visible rows stay
        // above it as context.
        const int offset = top ? 0 : GetVisibleLineCount() / 3;
        if (GetWrapRowCount() > GetVisibleLineCount()) {
            ScrollToWrapRow(std::max(0, GetFirstWrapRow(line) - offset), false, true);
            SyncSplitterScroll(true);
        }
    }
    if (moveCaret) {
        CPoint at = p;
        // The caret moves before the selection is set, because SetSelection reports the caret's
        // row to the frame.
        SetCursorPos(at, true);
        SetAnchor(p);
        SetSelection(p, p, true);
    }
    if (selectLine) {
        SetSelection(p, CPoint(CVxTextView::GetLineLength(line), line), true);
        RefreshCaret();
    } else if (m_hWnd) {
        Invalidate(FALSE);
    }
    TakeFocus();
}

void CBaseMergeView::GetSelectedLineRange(int& firstLine, int& count)
{
    CPoint s, e;
    GetSelection(s, e);
    firstLine = s.y;
    // A selection that ends at column 0 does not count that last row. From row 3 to row 6 it gives
    // 3 rows if the end column is 0 and 4 otherwise; a bare caret gives 1.
    count = e.y - s.y + ((e.x == 0 && e.y > s.y) ? 0 : 1);
}

// A selection over several rows always qualifies, even with partial first and last rows. Within
// one row it must reach from column 0 to the end of the text.
bool CBaseMergeView::IsLineSelection() const
{
    CPoint s, e;
    GetSelection(s, e);
    if (s == e)
        return false;
    if (e.y > s.y)
        return true;
    return s.x == 0 && e.x == CVxTextView::GetLineLength(s.y);
}

void CBaseMergeView::ShowDiffBlock(int pairIndex, int blockIndex, bool scroll, bool select)
{
    CollapseSelectionToCaret();
    SelectDiffBlock(scroll, select, pairIndex, blockIndex);
    SyncSplitterScroll(true);
}

void CBaseMergeView::ActivateView()
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    // The previous view has to be read before SetActiveView replaces it. FALSE keeps the frame
    // from notifying this view, so OnActivateView is called directly with both views.
    CView* previous = frame->GetActiveView();
    frame->SetActiveView(this, FALSE);
    OnActivateView(TRUE, this, previous);
}

void CBaseMergeView::CollapseSelectionToCaret()
{
    SetSelection(m_ptCursor, m_ptCursor, true);
    RefreshCaret();
}

// The font is rebuilt inside the existing CFont object, so the pointer stays valid.
// NumberDigitWidth notices the change by comparing font descriptions.
void CBaseMergeView::RefreshStyle()
{
    if (CAppSettings* s = GetAppSettings()) {
        if (CVxFontItem* item = s->GetFontItem(kFontLineNumber))
            CVxStyleItem::RecreateFont(item, m_pLineNumberFont.get());
    }
    // The text font may have changed with the style: an open compare takes it at once.
    RefreshViewFonts();
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CBaseMergeView::OnPrevDiffBlock()
{
    if (CBaseMergeDoc* doc = GetMergeDoc())
        doc->GoToPrevDiff();
}

void CBaseMergeView::OnNextDiffBlock()
{
    if (CBaseMergeDoc* doc = GetMergeDoc())
        doc->GoToNextDiff();
}

// The caller works out the new value once and it is assigned to every pane, not flipped in each,
// so panes that differed before agree afterwards. Without a document only this view changes.
void CBaseMergeView::ApplyToggle(int TViewOptions::*flag, int value)
{
    CBaseMergeDoc* doc = GetMergeDoc();
    for (int side = 0; doc && side < 4; ++side) {
        if (auto* view = dynamic_cast<CBaseMergeView*>(doc->GetView(side))) {
            view->Options().*flag = value;
            view->ResetDisplayCache();
            if (view->m_hWnd)
                view->Invalidate(FALSE);
        }
    }
    if (!doc) {
        Options().*flag = value;
        ResetDisplayCache();
        if (m_hWnd)
            Invalidate(FALSE);
    }
}

void CBaseMergeView::OnViewLineNumbers()
{
    const int value = m_opt.lineNumbers ? 0 : 1;
    if (CAppSettings* s = GetAppSettings())
        s->GeneralIsViewLineNumber = value;
    ApplyToggle(&TViewOptions::lineNumbers, value);
}

void CBaseMergeView::OnViewMargin()
{
    const int value = m_opt.selectionMargin ? 0 : 1;
    if (CAppSettings* s = GetAppSettings())
        s->GeneralIsViewMargin = value;
    ApplyToggle(&TViewOptions::selectionMargin, value);
}

void CBaseMergeView::OnViewSyntaxHighlight()
{
    const int value = m_opt.syntaxColouring ? 0 : 1;
    if (CAppSettings* s = GetAppSettings())
        s->GeneralIsViewHighlight = value;
    ApplyToggle(&TViewOptions::syntaxColouring, value);
}

void CBaseMergeView::OnUpdateViewLineNumbers(CCmdUI* cmdUI) { cmdUI->SetCheck(m_opt.lineNumbers ? 1 : 0); }

void CBaseMergeView::OnUpdateViewMargin(CCmdUI* cmdUI) { cmdUI->SetCheck(m_opt.selectionMargin ? 1 : 0); }

void CBaseMergeView::OnUpdateViewSyntaxHighlight(CCmdUI* cmdUI) { cmdUI->SetCheck(m_opt.syntaxColouring ? 1 : 0); }

// Only the option changes: the margin asks for it when it next places a button.
void CBaseMergeView::OnViewCopyToButton()
{
    if (CAppSettings* s = GetAppSettings())
        s->AllowShowCpyBtnInMidWin = s->AllowShowCpyBtnInMidWin ? 0 : 1;
}

void CBaseMergeView::OnUpdateViewCopyToButton(CCmdUI* cmdUI)
{
    const CAppSettings* s = GetAppSettings();
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck(s && s->AllowShowCpyBtnInMidWin ? 1 : 0);
}

void CBaseMergeView::OnUpdatePrevDiffBlock(CCmdUI* cmdUI)
{
    CBaseMergeDoc* doc = GetMergeDoc();
    // With the prompt option on, the command stays enabled even when there is no earlier block;
    // otherwise it is greyed out there.
    cmdUI->Enable(doc && (Option(&CAppSettings::PromptNoUpNextDiffBlock, 1) || doc->CanGoPrevious()));
}

void CBaseMergeView::OnUpdateNextDiffBlock(CCmdUI* cmdUI)
{
    CBaseMergeDoc* doc = GetMergeDoc();
    cmdUI->Enable(doc && (Option(&CAppSettings::PromptNoUpNextDiffBlock, 1) || doc->CanGoNext()));
}

void CBaseMergeView::OnDraw(CDC* dc)
{
    // Remembers the margin width this paint uses, so that OnBufferChanged can tell whether an edit
    // has changed it. Until the first paint the comparison there is held back by the test for a
    // negative value.
    m_nPaintedMarginWidth = GetMarginWidth();
    CVxEditView::OnDraw(dc);
}

void CBaseMergeView::OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags,
                                     CPoint point, int line)
{
    CVxEditView::OnBufferChanged(source, context, flags, point, line);
    // The editor repaints the rows from the change on; a margin of another width moves
    // the rows above it as well.
    if (m_hWnd && !IsLinked() && m_nPaintedMarginWidth >= 0 && GetMarginWidth() != m_nPaintedMarginWidth)
        Invalidate(FALSE);
}

int CBaseMergeView::GetMarginWidth()
{
    const int width = CVxEditView::GetMarginWidth();
    if (!m_opt.lineNumbers || IsLinked())
        return width;
    // The editor sizes the numbers by the text's characters; they are drawn in their
    // own font, which may be wider, and then lost their first digit at the left edge.
    const int selection = GetSelectionMarginWidth();
    // Works back from the editor's width to the number of digits. With width 53, selection margin
    // 20 and characters of 8, (53 - 20 - 1) / 8 gives 4 digits; at 9 pixels per digit the margin
    // becomes 20 + 36 + 3 = 59.
    const int digits = std::max(1, (width - selection - 1) / std::max(1, GetCharWidth()));
    return std::max(width, selection + digits * NumberDigitWidth() + 3);
}

// Measures the widest of the ten digits, as they may differ in a proportional font. Without a
// window there is no device context to measure with, so the text's character width serves.
int CBaseMergeView::NumberDigitWidth()
{
    if (!m_hWnd)
        return GetCharWidth();
    if (!m_pFont)
        CreateViewFont();
    // The numbers are drawn in their own font when it exists, else in the text's.
    const bool own = m_pLineNumberFont && m_pLineNumberFont->m_hObject;
    CFont* font = own ? m_pLineNumberFont.get() : m_pFont.get();
    if (!font || !font->m_hObject)
        return GetCharWidth();
    LOGFONT described{};
    font->GetLogFont(&described);
    // The measured width is kept until the font description differs, so that margin calculations
    // need no device context each time. The structure starts zeroed because the comparison covers
    // all its bytes.
    if (m_nNumberDigitWidth > 0 && std::memcmp(&described, &m_measuredNumberFont, sizeof described) == 0)
        return m_nNumberDigitWidth;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(font);
    int widest = 0;
    for (wchar_t digit = L'0'; digit <= L'9'; ++digit)
        widest = std::max<int>(widest, dc.GetTextExtent(&digit, 1).cx);
    if (old)
        dc.SelectObject(old);
    m_measuredNumberFont = described;
    // At least 1, so that the cached value passes the test for being greater than 0.
    m_nNumberDigitWidth = std::max(1, widest);
    return m_nNumberDigitWidth;
}

void CBaseMergeView::DrawLineNumber(CDC* dc, const CRect& numbers, int line)
{
    if (!m_opt.lineNumbers || (GetLineFlags(line, 0) & kScreenLineGap))
        return;
    // The rows after the first of a line the buffer holds cut carry no number.
    if (BufferHasCutLines()) {
        // Looks back past gap rows to the nearest row with text. If row 10 has no line end and row
        // 11 is a gap, row 12 continues the line of row 10 and stays without a number.
        for (int prev = line - 1; prev >= 0; --prev) {
            const DWORD f = GetLineFlags(prev, 0);
            if (f & kScreenLineGap)
                continue;
            if (f & kLineNoLineEnd)
                return;
            break;
        }
    }
    const int textLine = ConvertLineIndex(line, true, false);
    if (textLine < 0)
        return;
    CString number;
    number.Format(L"%d", textLine + 1);
    CFont* oldFont = m_pLineNumberFont && m_pLineNumberFont->m_hObject ? dc->SelectObject(m_pLineNumberFont.get()) : nullptr;
    const COLORREF oldText = dc->SetTextColor(RGB(170, 170, 170));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const int width = GetStringWidth(dc, number);
    // Numbers are aligned towards the text: to the right edge when the margin is on the left, to
    // the left edge when it is on the right.
    const int x = m_bMarginLeft ? numbers.right - width - 1 : numbers.left + 1;
    dc->ExtTextOut(x, numbers.top, ETO_CLIPPED, &numbers, number.GetString(), static_cast<UINT>(number.GetLength()),
                   nullptr);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    if (oldFont)
        dc->SelectObject(oldFont);
}

void CBaseMergeView::ShowPaneContextMenu(CMenu* popup, CPoint point, CFrameWnd* frame)
{
    // The pane becomes active before the menu opens, because the frame routes menu commands
    // through its active view.
    if (frame->GetActiveView() != this)
        frame->SetActiveView(this);
    auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
    if (CContextMenuManager* manager = app ? app->GetContextMenuManager() : nullptr)
        manager->ShowPopupMenu(popup->GetSafeHmenu(), point.x, point.y, frame, TRUE);
    else
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, frame);
}

// Panes in one splitter row share a vertical bar, and those in one column a horizontal one. Only
// the first pane answers true, so a scroll can be handled once. A bar that does not belong to the
// splitter is not shared and gives true.
bool CBaseMergeView::IsFirstPaneOfSharedBar(CScrollBar* bar, bool vertical) const
{
    CSplitterWnd* splitter = CView::GetParentSplitter(this, TRUE);
    if (!bar || !splitter || bar->GetParent() != splitter)
        return true;
    // The offset of the control ID is the row of a vertical bar or the column of a horizontal one.
    // For the second vertical bar it is 1, and with two columns the pane at row 1, column 0 gets
    // true and its neighbour false.
    const int index = bar->GetDlgCtrlID() - (vertical ? AFX_IDW_VSCROLL_FIRST : AFX_IDW_HSCROLL_FIRST);
    const int count = vertical ? splitter->GetColumnCount() : splitter->GetRowCount();
    for (int i = 0; i < count; ++i) {
        CWnd* pane = vertical ? splitter->GetPane(index, i) : splitter->GetPane(i, index);
        // Panes without a window are passed over, so the first live one takes the role.
        if (pane && pane->m_hWnd)
            return pane == this;
    }
    return true;
}

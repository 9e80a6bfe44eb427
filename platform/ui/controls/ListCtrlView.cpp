// The list control class (SysListView32), report view: the model (columns, rows,
// states), geometry and hit tests, scrolling by rows, selection by mouse and keys with
// LVN_ITEMCHANGING/LVN_ITEMCHANGED, the header's notifications passed on, and painting
// with NM_CUSTOMDRAW per item and per cell.
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "platform/base/StringUtil.h"
#include "platform/ui/controls/CommonCtrlSupport.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/ListCtrlState.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/qt/ControlHost.h"

namespace dyvex::ui {

namespace {

// Room left of a cell's text and added to the widest text by auto-sizing.
constexpr int kCellPadding = 6;
// Twice kCellPadding, because DrawCellText takes the padding off both sides. A widest text of 80
// pixels gives a column of 92, and deflating that cell by 6 on each side leaves exactly 80, so an
// auto-sized column does not end in an ellipsis. Change the two constants together.
constexpr int kAutoSizeExtra = 12;
// Pixels left of the icon and again between the icon and the label. FirstColumnParts applies both
// gaps only with a small image list, and ContentWidth adds both when it measures column 0.
constexpr int kIconGap = 2;
// Pixels moved by one horizontal line request; the vertical line step is one row instead.
constexpr int kHScrollLine = 8;
constexpr WPARAM kMaxReservedRows = 1000000;

// The list's state, or null when the window no longer has one. Notifications run handlers that can
// change the list or destroy the window, so the functions here call this again after sending one
// instead of trusting a pointer, a row reference or an index taken before.
ListViewState* StateFor(HWND hwnd)
{
    return StateOf<ListViewState>(hwnd);
}

// Read from the window at each call rather than kept in the state, so a change to the LVS_ bits
// counts from the next use.
DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
}

// Signed on purpose: callers subtract a page or compare with -1, which would wrap around with
// size_t.
int Count(const ListViewState& s)
{
    return static_cast<int>(s.rows.size());
}

// The check that must come before indexing rows. Row numbers arrive from callers' messages and go
// stale when handlers delete rows, so it is repeated after notifications.
bool ValidRow(const ListViewState& s, int row)
{
    return row >= 0 && row < Count(s);
}

// Gives 0 x 0 without a small image list. Callers test cx > 0 to decide whether column 0 has an
// icon part at all, so the width must stay 0 in that case.
CSize SmallIconSize(const ListViewState& s)
{
    int cx = 0, cy = 0;
    if (s.images[LVSIL_SMALL] != nullptr)
        ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy);
    return CSize(cx, cy);
}

// The state is const here, but textHeight is mutable and serves as a cache. WM_SETFONT puts it
// back to 0, which forces a new measurement; any other way of changing the font would have to do
// the same.
int TextHeight(HWND hwnd, const ListViewState& s)
{
    // Measured once per font: every geometry question needs it.
    if (s.textHeight <= 0)
        s.textHeight = ControlTextHeight(hwnd);
    return s.textHeight;
}

// Uses rowImageHeight and not the current image list's size, so taking the list away does not
// shrink the rows. With text 13 pixels high and an image height of 20 the row is 20; with no image
// height it is 15.
int RowHeight(HWND hwnd, const ListViewState& s)
{
    return std::max(TextHeight(hwnd, s) + 2, s.rowImageHeight);
}

// The y coordinate where the first row starts. Painting, hit tests and page counts all subtract or
// add it, and 0 also tells Layout to hide the header window.
int HeaderHeight(HWND hwnd, const ListViewState& s)
{
    if (s.header == nullptr || (StyleOf(hwnd) & LVS_NOCOLUMNHEADER))
        return 0;
    return HeaderHeightFor(s.header);
}

// Column indexes in the order they are shown: element 0 is the leftmost column. The order is kept
// by the header alone, so the identity order filled in first stands when there is no header. The
// header must have as many items as there are columns.
std::vector<int> ColumnOrder(const ListViewState& s)
{
    std::vector<int> order(s.columns.size());
    std::iota(order.begin(), order.end(), 0);
    if (s.header != nullptr && !order.empty())
        SendMessageW(s.header, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    return order;
}

// Each column's left edge in client coordinates, by column index.
std::vector<int> ColumnLefts(const ListViewState& s, int* totalRight = nullptr)
{
    // Walks the columns as shown but stores by column index. With widths 100, 50, 80, order 2, 0,
    // 1 and xScroll 30, x starts at -30: column 2 gets -30, column 0 gets 50, column 1 gets 150,
    // so the result is {50, 150, -30} and totalRight is 200.
    std::vector<int> lefts(s.columns.size(), 0);
    int x = -s.xScroll;
    for (int c : ColumnOrder(s)) {
        lefts[static_cast<size_t>(c)] = x;
        x += s.columns[static_cast<size_t>(c)].width;
    }
    if (totalRight)
        *totalRight = x;
    return lefts;
}

// The sum depends on neither the order nor the scroll position, so it can serve as the horizontal
// scroll range without asking the header.
int TotalWidth(const ListViewState& s)
{
    int total = 0;
    for (const ListColumn& c : s.columns)
        total += c.width;
    return total;
}

// Counts rows that fit completely. A client height of 215 with a header of 20 and rows of 16 gives
// 195 / 16 = 12, leaving out the partly visible thirteenth. A window lower than its header gives
// 0, so callers that step by a page raise the result to at least 1.
int CountPerPage(HWND hwnd, const ListViewState& s)
{
    CRect client;
    GetClientRect(hwnd, &client);
    const int h = client.Height() - HeaderHeight(hwnd, s);
    return std::max(0, h / std::max(1, RowHeight(hwnd, s)));
}

// Client coordinates, worked out without checking the row. With a header of 20, rows of 16 and top
// 5, row 7 spans 52 to 68, while row 4 spans 4 to 20 and lies behind the header. The right edge is
// the end of the last shown column, not that of the window.
CRect RowBounds(HWND hwnd, const ListViewState& s, int row)
{
    int right = 0;
    ColumnLefts(s, &right);
    const int h = RowHeight(hwnd, s);
    const int y = HeaderHeight(hwnd, s) + (row - s.top) * h;
    return CRect(-s.xScroll, y, right, y + h);
}

// Column 0's icon and label parts of a row.
void FirstColumnParts(HWND hwnd, const ListViewState& s, int row, CRect* icon, CRect* label)
{
    // The row must be valid, since its indent is read below. One indent step is an icon's width,
    // or 1 pixel without an image list. With the column at 0, width 100, icon width 16 and indent
    // 1, the icon spans 18 to 34 and the label 36 to 100.
    const CRect bounds = RowBounds(hwnd, s, row);
    const std::vector<int> lefts = ColumnLefts(s);
    const int left = s.columns.empty() ? bounds.left : lefts[0];
    const int right = s.columns.empty() ? bounds.left : left + s.columns[0].width;
    const CSize iconSize = SmallIconSize(s);
    const int indent = s.rows[static_cast<size_t>(row)].indent * std::max(1, static_cast<int>(iconSize.cx));
    // Each edge is limited to the column's right side, so a narrow column gives shrunken or empty
    // parts and not ones that reach into the next column. With width 20 in the example above the
    // icon spans 18 to 20 and the label is empty at 20.
    const int iconLeft = std::min(right, left + (iconSize.cx > 0 ? kIconGap : 0) + indent);
    const int iconRight = iconSize.cx > 0 ? std::min(right, iconLeft + static_cast<int>(iconSize.cx)) : iconLeft;
    if (icon)
        *icon = CRect(iconLeft, bounds.top, iconRight, bounds.bottom);
    if (label)
        *label = CRect(std::min(right, iconRight + (iconSize.cx > 0 ? kIconGap : 0)), bounds.top, right, bounds.bottom);
}

// False leaves *out untouched. An unknown area code is not an error here, unlike in ItemRect:
// column 0 then answers with icon and label together, and other columns with the whole cell.
bool SubItemRect(HWND hwnd, const ListViewState& s, int row, int column, int area, RECT* out)
{
    if (!ValidRow(s, row) || column < 0 || column >= static_cast<int>(s.columns.size()))
        return false;
    const CRect bounds = RowBounds(hwnd, s, row);
    if (column == 0) {
        CRect icon, label;
        FirstColumnParts(hwnd, s, row, &icon, &label);
        switch (area) {
        case LVIR_BOUNDS: *out = bounds; break;  // the whole row, as the control has it
        case LVIR_ICON: *out = icon; break;
        case LVIR_LABEL: *out = label; break;
        default: *out = CRect(icon.left, bounds.top, label.right, bounds.bottom); break;
        }
        return true;
    }
    const int left = ColumnLefts(s)[static_cast<size_t>(column)];
    const CRect cell(left, bounds.top, left + s.columns[static_cast<size_t>(column)].width, bounds.bottom);
    // Images belong to column 0, so the icon part of another cell is an empty rectangle at its
    // left edge.
    if (area == LVIR_ICON)
        *out = CRect(cell.left, cell.top, cell.left, cell.bottom);
    else
        *out = cell;
    return true;
}

// The row is checked first because FirstColumnParts indexes the rows unchecked. LVIR_SELECTBOUNDS
// follows LVS_EX_FULLROWSELECT, and PaintState uses that same code for the focus rectangle, so the
// two agree. An unknown code returns false without writing *out.
bool ItemRect(HWND hwnd, const ListViewState& s, int row, int code, RECT* out)
{
    if (!ValidRow(s, row))
        return false;
    CRect icon, label;
    FirstColumnParts(hwnd, s, row, &icon, &label);
    const CRect bounds = RowBounds(hwnd, s, row);
    switch (code) {
    case LVIR_BOUNDS: *out = bounds; break;
    case LVIR_ICON: *out = icon; break;
    case LVIR_LABEL: *out = label; break;
    case LVIR_SELECTBOUNDS:
        *out = (s.exStyle & LVS_EX_FULLROWSELECT) ? bounds : CRect(icon.left, bounds.top, label.right, bounds.bottom);
        break;
    default: return false;
    }
    return true;
}

// The row and column under a point; -1 for both outside every cell.
int CellAt(HWND hwnd, const ListViewState& s, POINT pt, int* column, UINT* flags)
{
    *column = -1;
    CRect client;
    GetClientRect(hwnd, &client);
    const int headerH = HeaderHeight(hwnd, s);
    // Must come before the row division. Integer division rounds toward zero, so with a header of
    // 20 and rows of 16 a point at y = 10 would give -10 / 16 = 0 and be taken for the top row.
    if (pt.y < headerH) {
        *flags = pt.y < 0 ? LVHT_ABOVE : LVHT_NOWHERE;
        return -1;
    }
    if (pt.y >= client.bottom) {
        *flags = LVHT_BELOW;
        return -1;
    }
    // With top 5, a header of 20 and rows of 16, y = 60 gives 5 + 40 / 16 = row 7. A partly
    // visible row at the bottom is hit as well. Below the last row the number is out of range and
    // the next test rejects it.
    const int row = s.top + (pt.y - headerH) / std::max(1, RowHeight(hwnd, s));
    if (!ValidRow(s, row)) {
        *flags = LVHT_NOWHERE;
        return -1;
    }
    const std::vector<int> lefts = ColumnLefts(s);
    // A cell includes its left edge and excludes its right one, so a point on a border belongs to
    // a single column. Columns of width 0 cannot be hit.
    for (int c : ColumnOrder(s)) {
        const int left = lefts[static_cast<size_t>(c)];
        const int w = s.columns[static_cast<size_t>(c)].width;
        if (w > 0 && pt.x >= left && pt.x < left + w) {
            *column = c;
            *flags = LVHT_ONITEMLABEL;
            // Only column 0 can answer LVHT_ONITEMICON. The indent space and the gaps around the
            // icon count as label.
            if (c == 0) {
                CRect icon;
                FirstColumnParts(hwnd, s, row, &icon, nullptr);
                if (icon.Width() > 0 && icon.PtInRect(pt))
                    *flags = LVHT_ONITEMICON;
            }
            return row;
        }
    }
    *flags = pt.x < 0 ? LVHT_TOLEFT : LVHT_NOWHERE;
    // Reached for a point level with a valid row but beside the columns, usually to the right of
    // the last one.
    return -1;
}

// Returns the parent's answer, which ChangeState and DeleteAll act on. lParam is looked up from
// the row before sending, so the row has to be in place at that moment: LVN_INSERTITEM goes out
// after the insertion and LVN_DELETEITEM before the removal. For item -1 it stays 0.
LRESULT NotifyList(HWND hwnd, UINT code, int item, int subItem, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                   POINT pt = {-1, -1})
{
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = pt;
    if (ListViewState* s = StateFor(hwnd); s && ValidRow(*s, item))
        nm.lParam = s->rows[static_cast<size_t>(item)].param;
    return SendNotify(hwnd, code, &nm.hdr);
}

// Widened to the whole client width, because RowBounds ends at the last column. A row that is out
// of range is ignored, so callers may pass an index that a handler has just made stale.
void InvalidateRow(HWND hwnd, int row)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr || !ValidRow(*s, row))
        return;
    CRect client;
    GetClientRect(hwnd, &client);
    CRect rc = RowBounds(hwnd, *s, row);
    rc.left = client.left;
    rc.right = client.right;
    InvalidateRect(hwnd, &rc, TRUE);
}

// Changes a row's state: asked (LVN_ITEMCHANGING, nonzero refuses), made, announced.
// The list may have changed under the notifications: the state is looked up again.
bool ChangeState(HWND hwnd, int row, UINT state, UINT mask)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr || !ValidRow(*s, row))
        return false;
    // Bits outside the mask are kept. A row that is focused (1) and gets state LVIS_SELECTED (2)
    // with mask 2 ends as 3; with mask 3 it ends as 2 and loses the focus.
    const UINT oldState = s->rows[static_cast<size_t>(row)].state;
    const UINT newState = (oldState & ~mask) | (state & mask);
    // Nothing to change counts as success and sends no notification, so callers can set a state
    // without testing it first.
    if (newState == oldState)
        return true;
    // Asked while the row still has its old state; a refusal leaves the row as it was, with
    // nothing to undo.
    if (NotifyList(hwnd, LVN_ITEMCHANGING, row, 0, newState, oldState, LVIF_STATE) != 0)
        return false;
    if ((s = StateFor(hwnd)) == nullptr || !ValidRow(*s, row))
        return false;
    // One focused row at most.
    if ((newState & LVIS_FOCUSED) && !(oldState & LVIS_FOCUSED)) {
        for (int i = 0; i < Count(*s); ++i)
            if (i != row && (s->rows[static_cast<size_t>(i)].state & LVIS_FOCUSED))
                ChangeState(hwnd, i, 0, LVIS_FOCUSED);
        if ((s = StateFor(hwnd)) == nullptr || !ValidRow(*s, row))
            return false;
    }
    // Stored before LVN_ITEMCHANGED is sent, so a handler that reads the state or the selected
    // count back gets the new one.
    s->rows[static_cast<size_t>(row)].state = newState;
    InvalidateRow(hwnd, row);
    NotifyList(hwnd, LVN_ITEMCHANGED, row, 0, newState, oldState, LVIF_STATE);
    return true;
}

// The focus is a bit in the row and not an index in the state. Inserting, deleting and sorting
// therefore carry it along without any adjustment, at the price of this search.
int FocusedRow(const ListViewState& s)
{
    for (int i = 0; i < Count(s); ++i)
        if (s.rows[static_cast<size_t>(i)].state & LVIS_FOCUSED)
            return i;
    return -1;
}

void SyncScrollBars(HWND hwnd);

// Vertical scrolling by wheel, scroll bar, keys and messages goes through here, so callers may
// pass a top that is out of range. The largest top leaves a full last page: 100 rows with 12 to a
// page give 88.
void SetTop(HWND hwnd, int top)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr)
        return;
    const int maxTop = std::max(0, Count(*s) - CountPerPage(hwnd, *s));
    top = std::clamp(top, 0, maxTop);
    if (top == s->top)
        return;
    // Positive when moving toward the first row. From top 10 to top 7 the delta is 3, and with
    // rows of 16 the pixels move down by 48.
    const int delta = s->top - top;
    s->top = top;
    // The editor is a window placed over a row and would stay behind when the rows move. The text
    // is committed, not dropped, which notifies the parent; hence the new look at the state below.
    if (s->edit != nullptr)
        EndListLabelEdit(hwnd, false);
    if ((s = StateFor(hwnd)) == nullptr)
        return;
    // A short scroll moves the rows' pixels and repaints only what came into view.
    CRect rows;
    GetClientRect(hwnd, &rows);
    // The scrolled area starts below the header, so the header's pixels are neither moved nor
    // overwritten by rows.
    rows.top = HeaderHeight(hwnd, *s);
    const int rowH = RowHeight(hwnd, *s);
    if (std::abs(delta) * rowH < rows.Height())
        ScrollWindowEx(hwnd, 0, delta * rowH, &rows, &rows, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    else
        InvalidateRect(hwnd, nullptr, TRUE);
    // Last, because the bar's position is taken from the new top.
    SyncScrollBars(hwnd);
}

void SetXScroll(HWND hwnd, int x);

// Scrolls as little as needed. With top 5 and a page of 12, rows 5 to 16 are fully shown, and
// asking for row 20 sets top to 9, which makes 20 the last full row. With partialOk row 17 is
// accepted as it is, since it is the one cut off by the bottom edge.
void EnsureRowVisible(HWND hwnd, int row, bool partialOk)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr || !ValidRow(*s, row))
        return;
    const int page = std::max(1, CountPerPage(hwnd, *s));
    if (row < s->top)
        SetTop(hwnd, row);
    else if (row >= s->top + page && !(partialOk && row == s->top + page))
        SetTop(hwnd, row - page + 1);
}

// Places the header and sets the scroll bars from the rows and the columns.
void Layout(HWND hwnd)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr || s->layoutDepth > 0)
        return;
    // Showing or hiding a scroll bar can change the client size, and WM_SIZE calls Layout again.
    // The counter makes such a nested call return at once; the outer one reads the client
    // rectangle after the bars are settled.
    ++s->layoutDepth;
    SyncScrollBars(hwnd);
    if ((s = StateFor(hwnd)) == nullptr)
        return;
    CRect client;
    GetClientRect(hwnd, &client);
    if (s->header != nullptr) {
        const int h = HeaderHeight(hwnd, *s);
        // Wide enough to reach the window's right edge even when scrolled. With a client width of
        // 300, xScroll 50 and columns totalling 320, the header is 350 wide at x = -50 and ends at
        // 300.
        const int width = std::max(static_cast<int>(client.Width()) + s->xScroll, TotalWidth(*s));
        // Moved left by xScroll, which keeps each heading above its column.
        SetWindowPos(s->header, nullptr, -s->xScroll, 0, width, h, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(s->header, h > 0 ? SW_SHOWNA : SW_HIDE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    --s->layoutDepth;
}

void SyncScrollBars(HWND hwnd)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr)
        return;
    // With LVS_NOSCROLL neither the bars nor the positions are touched here.
    const DWORD style = StyleOf(hwnd);
    if (style & LVS_NOSCROLL)
        return;
    // Twice: showing one bar can take the room that made the other unnecessary.
    for (int pass = 0; pass < 2; ++pass) {
        const int page = CountPerPage(hwnd, *s);
        // Also the place where the position is repaired after rows went away or the window grew:
        // deleting rows needs no scrolling code of its own, because Layout gets here.
        s->top = std::clamp(s->top, 0, std::max(0, Count(*s) - page));
        // A scroll bar's largest position is nMax - nPage + 1. With 100 rows and a page of 12 that
        // is 99 - 12 + 1 = 88, the same limit as the clamp above. If everything fits on one page,
        // the range is used up and the bar disappears.
        SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count(*s) - 1),
                     static_cast<UINT>(page), s->top, 0};
        SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
        if ((s = StateFor(hwnd)) == nullptr)
            return;
        CRect client;
        GetClientRect(hwnd, &client);
        const int total = TotalWidth(*s);
        // The same scheme in pixels: columns totalling 500 in a client width of 300 allow xScroll
        // from 0 to 200. The client rectangle is read after the vertical bar was set, because that
        // bar may have narrowed it.
        s->xScroll = std::clamp(s->xScroll, 0, std::max(0, total - static_cast<int>(client.Width())));
        SCROLLINFO hz{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, total - 1),
                      static_cast<UINT>(std::max(0, static_cast<int>(client.Width()))), s->xScroll, 0};
        SetScrollInfo(hwnd, SB_HORZ, &hz, TRUE);
        if ((s = StateFor(hwnd)) == nullptr)
            return;
    }
}

// Goes through Layout, unlike SetTop, because the header window has to move together with the
// columns. Layout also repaints the whole list and updates the bars.
void SetXScroll(HWND hwnd, int x)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr)
        return;
    CRect client;
    GetClientRect(hwnd, &client);
    x = std::clamp(x, 0, std::max(0, TotalWidth(*s) - static_cast<int>(client.Width())));
    if (x == s->xScroll)
        return;
    s->xScroll = x;
    if (s->edit != nullptr)
        EndListLabelEdit(hwnd, false);
    Layout(hwnd);
}

// ---- Columns ------------------------------------------------------------------------

int ContentWidth(HWND hwnd, const ListViewState& s, int column)
{
    // Measures each row's text in the column, so the cost grows with the rows. For a widest text
    // of 80 pixels the result is 92, or 112 in column 0 with icons 16 wide (16 plus two gaps of
    // 2). An empty column still gets the extra.
    int widest = 0;
    if (HDC hdc = GetDC(hwnd)) {
        // The control's own font has to be selected, since a fresh DC would measure with its
        // default one. The old font goes back before the DC is released.
        HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd));
        for (const ListRow& row : s.rows) {
            // A row can hold fewer texts than there are columns; a missing one counts as empty.
            if (static_cast<size_t>(column) >= row.texts.size())
                continue;
            const CString& text = row.texts[static_cast<size_t>(column)];
            SIZE size{0, 0};
            if (!text.IsEmpty() && GetTextExtentPoint32W(hdc, text.GetString(), text.GetLength(), &size))
                widest = std::max(widest, static_cast<int>(size.cx));
        }
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
    }
    int extra = kAutoSizeExtra;
    if (column == 0 && SmallIconSize(s).cx > 0)
        extra += static_cast<int>(SmallIconSize(s).cx) + 2 * kIconGap;
    return widest + extra;
}

// The list and the header each keep a width, and HeaderNotify copies the header's back into the
// list. Both must therefore get the same clamped value here. The state pointer is not used after
// the message to the header; Layout looks it up itself.
void SetColumnWidthNow(HWND hwnd, int column, int width)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr || column < 0 || column >= static_cast<int>(s->columns.size()))
        return;
    s->columns[static_cast<size_t>(column)].width = std::max(0, width);
    if (s->header != nullptr) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = std::max(0, width);
        SendMessageW(s->header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    }
    Layout(hwnd);
}

// Works out the width without setting it. The column must be in range, which the callers check.
// With LVSCW_AUTOSIZE the content alone decides; LVSCW_AUTOSIZE_USEHEADER also makes room for the
// heading.
int AutoWidth(HWND hwnd, const ListViewState& s, int column, int how)
{
    int width = ContentWidth(hwnd, s, column);
    if (how == LVSCW_AUTOSIZE_USEHEADER) {
        width = std::max(width, static_cast<int>(ControlTextExtent(hwnd, s.columns[static_cast<size_t>(column)].text).cx) +
                                    kAutoSizeExtra);
        // The last column fills what is left of the window.
        if (column == static_cast<int>(s.columns.size()) - 1) {
            CRect client;
            GetClientRect(hwnd, &client);
            const int others = TotalWidth(s) - s.columns[static_cast<size_t>(column)].width;
            // With a client width of 500 and other columns totalling 250, the last column gets 250
            // unless its content or heading needs more. Last means the highest index, whatever
            // order the columns are shown in.
            width = std::max(width, static_cast<int>(client.Width()) - others);
        }
    }
    return width;
}

// ---- Selection by the user ----------------------------------------------------------

// Makes row the only selected row and the focused one: the rows that lose the selection
// are told first, in row order, then the new row.
void SelectOnly(HWND hwnd, int row)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr)
        return;
    for (int i = 0; i < Count(*s); ++i) {
        if (i == row)
            continue;
        // An invalid row, such as the -1 from a click on empty space, clears the selection but
        // leaves the focused row alone, so the keyboard can go on from there. With a valid row the
        // focus is taken away in the same change, which saves a second pair of notifications.
        const UINT mask = LVIS_SELECTED | (ValidRow(*s, row) ? LVIS_FOCUSED : 0);
        if (s->rows[static_cast<size_t>(i)].state & mask) {
            ChangeState(hwnd, i, 0, mask);
            // The handlers may have changed the list.
            if ((s = StateFor(hwnd)) == nullptr)
                return;
        }
    }
    // Tested again because the handlers called above may have deleted rows. The mark is set here,
    // so a following Shift selection starts from this row.
    if (ValidRow(*s, row)) {
        ChangeState(hwnd, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if ((s = StateFor(hwnd)) != nullptr)
            s->mark = row;
    }
}

// Selects everything between the two rows, in either direction, and drops the rest first. The mark
// is not touched, so repeated Shift selections turn around the same anchor: with mark 3, going to
// 6 selects 3 to 6, and then going to 1 selects 1 to 3.
void SelectRange(HWND hwnd, int from, int to)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr)
        return;
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int i = 0; i < Count(*s); ++i) {
        if (i >= lo && i <= hi)
            continue;
        if (s->rows[static_cast<size_t>(i)].state & LVIS_SELECTED) {
            ChangeState(hwnd, i, 0, LVIS_SELECTED);
            if ((s = StateFor(hwnd)) == nullptr)
                return;
        }
    }
    // The focus goes to the row at the moving end only, which is the first one visited when
    // selecting upward. The row test ends the loop if handlers shorten the list.
    for (int i = lo; i <= hi && ValidRow(*s, i); ++i) {
        ChangeState(hwnd, i, LVIS_SELECTED | (i == to ? LVIS_FOCUSED : 0), LVIS_SELECTED | (i == to ? LVIS_FOCUSED : 0));
        if ((s = StateFor(hwnd)) == nullptr)
            return;
    }
}

// GetKeyState has its high bit set, and so is negative, while a key is held down.
UINT KeyFlags()
{
    UINT flags = 0;
    if (GetKeyState(VK_MENU) < 0)
        flags |= LVKF_ALT;
    if (GetKeyState(VK_CONTROL) < 0)
        flags |= LVKF_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        flags |= LVKF_SHIFT;
    return flags;
}

// Hit-tests the point anew, so NM_CLICK reports the cell under the release and not the one under
// the press. Outside every cell iItem is -1 and iSubItem 0. The parent's answer is returned for
// WM_RBUTTONUP, which depends on it.
LRESULT NotifyActivate(HWND hwnd, UINT code, POINT pt)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr)
        return 0;
    NMITEMACTIVATE nm{};
    UINT flags = 0;
    int column = -1;
    nm.iItem = CellAt(hwnd, *s, pt, &column, &flags);
    nm.iSubItem = nm.iItem >= 0 ? column : 0;
    nm.ptAction = pt;
    nm.uKeyFlags = KeyFlags();
    if (ValidRow(*s, nm.iItem))
        nm.lParam = s->rows[static_cast<size_t>(nm.iItem)].param;
    return SendNotify(hwnd, code, &nm.hdr);
}

void ClickSelect(HWND hwnd, POINT pt, UINT keys, bool right)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr)
        return;
    int column = -1;
    UINT flags = 0;
    const int row = CellAt(hwnd, *s, pt, &column, &flags);
    const bool multi = (StyleOf(hwnd) & LVS_SINGLESEL) == 0;
    // Empty space clears the selection only for a plain left click. With Ctrl or Shift held, or
    // with the right button, the selection stays.
    if (row < 0) {
        if (!(keys & (MK_CONTROL | MK_SHIFT)) && !right)
            SelectOnly(hwnd, -1);
        return;
    }
    const bool selected = (s->rows[static_cast<size_t>(row)].state & LVIS_SELECTED) != 0;
    // A right click inside a selection keeps all of it and just moves the focus, so a context menu
    // can work on every selected row. A right click on an unselected row falls through and is
    // treated like a left click.
    if (right && selected) {
        ChangeState(hwnd, row, LVIS_FOCUSED, LVIS_FOCUSED);
        return;
    }
    // Shift wins over Ctrl when both are held. Without a usable mark, for example before the first
    // selection, the click is handled by the branches below, which set one.
    if (multi && (keys & MK_SHIFT) && ValidRow(*s, s->mark)) {
        SelectRange(hwnd, s->mark, row);
    } else if (multi && (keys & MK_CONTROL)) {
        // Toggles this row and focuses it in one change, leaving the other rows selected. The mark
        // moves here even when the click deselected the row.
        ChangeState(hwnd, row, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if ((s = StateFor(hwnd)) != nullptr)
            s->mark = row;
    } else {
        SelectOnly(hwnd, row);
    }
}

void KeyMove(HWND hwnd, int target)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr || Count(*s) == 0)
        return;
    // Callers step past the ends freely: Up on row 0 asks for -1 and stays on 0, and Page Down
    // near the end stops at the last row. Count is nonzero here, so the range is valid.
    target = std::clamp(target, 0, Count(*s) - 1);
    const bool multi = (StyleOf(hwnd) & LVS_SINGLESEL) == 0;
    if (multi && GetKeyState(VK_SHIFT) < 0 && ValidRow(*s, s->mark)) {
        SelectRange(hwnd, s->mark, target);
    } else if (multi && GetKeyState(VK_CONTROL) < 0) {
        // Ctrl with a movement key moves the focus without selecting, so that Ctrl+Space can then
        // toggle single rows.
        ChangeState(hwnd, target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(hwnd, target);
    }
    // Done after the selection, whose handlers may have changed the list; the row is checked again
    // inside.
    EnsureRowVisible(hwnd, target, false);
}

// ---- Painting ---------------------------------------------------------------------------

// The font selected into a DC (what a custom-draw handler chose).
HGDIOBJ CurrentFont(HDC hdc)
{
    // SelectObject returns the object it replaces, so a stock font is selected for a moment and
    // the found one put straight back. A stock object needs no deletion.
    HGDIOBJ current = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    SelectObject(hdc, current);
    return current;
}

// The rectangle is a copy, so the padding does not affect the caller's cell. DT_NOPREFIX keeps an
// ampersand in the data from becoming an underline, and text that is too long ends in an ellipsis.
void DrawCellText(CDC* dc, const CString& text, CRect rc, int fmt)
{
    rc.DeflateRect(kCellPadding, 0);
    if (rc.Width() <= 0 || text.IsEmpty())
        return;
    UINT align = DT_LEFT;
    if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
        align = DT_RIGHT;
    else if ((fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
        align = DT_CENTER;
    dc->DrawText(text, &rc, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Where a scroll bar request moves a position, given the line and page steps and the
// far end; false for the requests that move nothing. The vertical and horizontal codes
// share their values (SB_LINEUP is SB_LINELEFT, SB_TOP is SB_LEFT, ...).
bool ScrollTarget(HWND hwnd, int bar, WPARAM wParam, int pos, int line, int page, int end, int* target)
{
    // The result is not limited to a range: SetTop and SetXScroll clamp it. This is why the end
    // can be passed as the whole row count or total width, although the last valid position lies a
    // page earlier.
    switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = end; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The position is asked from the bar because the one packed into wParam has 16 bits and
        // would wrap beyond 65535, which a long list can exceed.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, bar, &si);
        pos = si.nTrackPos;
        break;
    }
    default: return false;
    }
    *target = pos;
    return true;
}

// Draws background, rows, grid lines and finally the parent's post-paint step. The parent is asked
// by NM_CUSTOMDRAW at several points, and its handler may destroy the list; after those calls the
// state is looked up again and painting ends if it is gone.
void PaintState(HWND hwnd, const PAINTSTRUCT& ps, HDC hdc, CDC* dc, ListViewState* s, CRect client)
{
    dc->FillSolidRect(&client, s->bkColor);
    HFONT font = ControlFont(hwnd);
    HGDIOBJ oldFont = SelectObject(hdc, font);
    const bool focused = GetFocus() == hwnd;
    // Without the focus the selection is drawn only under LVS_SHOWSELALWAYS, and then in the
    // button colours instead of the highlight ones.
    const bool showSel = focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS);
    const bool fullRow = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;

    NMLVCUSTOMDRAW nm{};
    nm.nmcd.dwDrawStage = CDDS_PREPAINT;
    nm.nmcd.hdc = hdc;
    nm.nmcd.rc = client;
    // The answer governs the whole paint: whether rows are drawn at all, whether items are asked
    // about one by one, and whether a post-paint call follows.
    const LRESULT pre = SendNotify(hwnd, NM_CUSTOMDRAW, &nm.nmcd.hdr);
    if ((s = StateFor(hwnd)) == nullptr) {
        return;
    }
    if (!(pre & CDRF_SKIPDEFAULT)) {
        const int rowH = RowHeight(hwnd, *s);
        const int headerH = HeaderHeight(hwnd, *s);
        // One past the last row to draw, with the partly visible row included. A client height of
        // 215, a header of 20, rows of 16 and top 5 give 5 + 12 + 1 = 18, so rows 5 to 17 are
        // drawn.
        const int last = std::min(Count(*s), s->top + (client.Height() - headerH) / std::max(1, rowH) + 1);
        const std::vector<int> order = ColumnOrder(*s);
        const std::vector<int> lefts = ColumnLefts(*s);
        const CSize iconSize = SmallIconSize(*s);
        for (int row = s->top; row < last; ++row) {
            const ListRow rowData = s->rows[static_cast<size_t>(row)];  // a copy: handlers may change the list
            const CRect bounds = RowBounds(hwnd, *s, row);
            // Rows outside the update rectangle are neither drawn nor announced, so a custom-draw
            // handler cannot count on being called for each visible row.
            if (!CRect().IntersectRect(&bounds, &ps.rcPaint))
                continue;
            const bool selected = (rowData.state & LVIS_SELECTED) && showSel;
            nm = NMLVCUSTOMDRAW{};
            nm.nmcd.hdc = hdc;
            nm.nmcd.rc = bounds;
            nm.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
            // Already takes showSel and the focus into account: the handler sees the state that
            // would be drawn. It may clear CDIS_SELECTED to keep the highlight away.
            nm.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | ((rowData.state & LVIS_FOCUSED) && focused ? CDIS_FOCUS : 0);
            nm.nmcd.lItemlParam = rowData.param;
            nm.clrText = s->textColor;
            nm.clrTextBk = s->textBkColor;
            LRESULT itemReply = CDRF_DODEFAULT;
            if (pre & CDRF_NOTIFYITEMDRAW) {
                nm.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                itemReply = SendNotify(hwnd, NM_CUSTOMDRAW, &nm.nmcd.hdr);
                if ((s = StateFor(hwnd)) == nullptr) {
                    return;
                }
            }
            // Kept aside because the cells share the one structure. If the handler turns the text
            // of cell 2 red, cell 3 starts again from the colours chosen for the item.
            const COLORREF itemText = nm.clrText, itemBk = nm.clrTextBk;
            const UINT itemState = nm.nmcd.uItemState;
            // With CDRF_NEWFONT the handler has selected its own font into the DC; it is read back
            // here so that it can be selected again for each cell.
            HGDIOBJ itemFont = (itemReply & CDRF_NEWFONT) ? CurrentFont(hdc) : font;
            if (!(itemReply & CDRF_SKIPDEFAULT)) {
                for (int c : order) {
                    const ListColumn& col = s->columns[static_cast<size_t>(c)];
                    if (col.width <= 0)
                        continue;
                    CRect cell(lefts[static_cast<size_t>(c)], bounds.top, lefts[static_cast<size_t>(c)] + col.width, bounds.bottom);
                    nm.clrText = itemText;
                    nm.clrTextBk = itemBk;
                    nm.nmcd.uItemState = itemState;
                    nm.iSubItem = c;
                    // Undoes a font that the handler selected for the previous cell.
                    SelectObject(hdc, itemFont);
                    if (itemReply & CDRF_NOTIFYSUBITEMDRAW) {
                        nm.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                        nm.nmcd.rc = cell;
                        const LRESULT cellReply = SendNotify(hwnd, NM_CUSTOMDRAW, &nm.nmcd.hdr);
                        if ((s = StateFor(hwnd)) == nullptr) {
                            return;
                        }
                        if (cellReply & CDRF_SKIPDEFAULT)
                            continue;
                    }
                    // CLR_DEFAULT in an answer stands for the list's own colour. A cell background
                    // of CLR_NONE is not filled, so the list background painted at the start shows
                    // through.
                    COLORREF text = nm.clrText == CLR_DEFAULT ? s->textColor : nm.clrText;
                    const COLORREF cellBk = nm.clrTextBk == CLR_DEFAULT ? s->textBkColor : nm.clrTextBk;
                    if (cellBk != CLR_NONE)
                        dc->FillSolidRect(&cell, cellBk);
                    // The selection shows over the parent's colours, on the label or
                    // on the whole row, unless the parent took the selected state away.
                    if ((nm.nmcd.uItemState & CDIS_SELECTED) && (fullRow || c == 0)) {
                        CRect highlight = cell;
                        // Without LVS_EX_FULLROWSELECT the highlight covers the label part only,
                        // and the icon stays on the cell's background.
                        if (c == 0 && !fullRow)
                            FirstColumnParts(hwnd, *s, row, nullptr, &highlight);
                        text = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
                        dc->FillSolidRect(&highlight, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
                    }
                    CRect textRect = cell;
                    if (c == 0) {
                        CRect icon, label;
                        FirstColumnParts(hwnd, *s, row, &icon, &label);
                        // An image index of -1 draws nothing but keeps the icon's space, so labels
                        // stay aligned between rows with and without an image. The icon is centred
                        // vertically: 16 pixels in a row of 20 start 2 pixels down.
                        if (iconSize.cx > 0 && rowData.image >= 0)
                            ImageList_Draw(s->images[LVSIL_SMALL], rowData.image, hdc, icon.left,
                                           icon.top + (icon.Height() - iconSize.cy) / 2, 0);
                        // DrawCellText adds 6 pixels of padding, which would be too wide next to
                        // an icon. With the label at 20 the rectangle starts at 16 and the text at
                        // 22, one kIconGap into the label. Without icons the normal padding
                        // applies.
                        textRect.left = label.left - kCellPadding + kIconGap;
                        if (iconSize.cx == 0)
                            textRect.left = label.left;
                    }
                    dc->SetBkMode(TRANSPARENT);
                    dc->SetTextColor(text);
                    // Texts missing from a short row are skipped. Column 0 is drawn left-aligned
                    // whatever its format says.
                    if (static_cast<size_t>(c) < rowData.texts.size())
                        DrawCellText(dc, rowData.texts[static_cast<size_t>(c)], textRect, c == 0 ? LVCFMT_LEFT : col.fmt);
                    SelectObject(hdc, itemFont);
                }
                // Drawn after all cells, since their backgrounds would cover it.
                if ((rowData.state & LVIS_FOCUSED) && focused) {
                    CRect focusRect;
                    ItemRect(hwnd, *s, row, LVIR_SELECTBOUNDS, &focusRect);
                    dc->DrawFocusRect(&focusRect);
                }
            }
            if (itemReply & CDRF_NOTIFYPOSTPAINT) {
                nm.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                nm.nmcd.rc = bounds;
                nm.iSubItem = 0;
                SendNotify(hwnd, NM_CUSTOMDRAW, &nm.nmcd.hdr);
                if ((s = StateFor(hwnd)) == nullptr) {
                    return;
                }
            }
            // Back to the control's font, so a font chosen for this row does not reach the next
            // one.
            SelectObject(hdc, font);
        }
        if (s->exStyle & LVS_EX_GRIDLINES) {
            const COLORREF grid = GetSysColor(COLOR_BTNFACE);
            int right = 0;
            ColumnLefts(*s, &right);
            // Lines lie on the bottom pixel of each row, at 35, 51 and so on for a header of 20
            // and rows of 16, and go on below the last row down to the window's edge. They are
            // drawn after the rows, which would otherwise paint over them.
            for (int y = headerH + rowH - 1; y < client.bottom; y += rowH)
                dc->FillSolidRect(client.left, y, std::min(right, static_cast<int>(client.right)) - client.left, 1, grid);
            for (int c : order) {
                const int x = lefts[static_cast<size_t>(c)] + s->columns[static_cast<size_t>(c)].width - 1;
                dc->FillSolidRect(x, headerH, 1, client.bottom - headerH, grid);
            }
        }
    }
    // Outside the block above, so a parent that skipped the default drawing can still get its
    // post-paint call.
    if (pre & CDRF_NOTIFYPOSTPAINT) {
        nm = NMLVCUSTOMDRAW{};
        nm.nmcd.dwDrawStage = CDDS_POSTPAINT;
        nm.nmcd.hdc = hdc;
        nm.nmcd.rc = client;
        SendNotify(hwnd, NM_CUSTOMDRAW, &nm.nmcd.hdr);
    }
    SelectObject(hdc, oldFont);
}

void Paint(HWND hwnd)
{
    PaintControl(hwnd, StateFor, PaintState);
}

// ---- Items --------------------------------------------------------------------------

void ReadItem(HWND hwnd, const ListViewState& s, LVITEMW* item)
{
    // The caller has checked the row and that iSubItem is not negative. A subitem beyond the row's
    // texts reads as empty text.
    const ListRow& row = s.rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        const CString text = static_cast<size_t>(item->iSubItem) < row.texts.size()
                                 ? row.texts[static_cast<size_t>(item->iSubItem)]
                                 : CString();
        CopyTextOut(text, item->pszText, item->cchTextMax);
    }
    // Subitems have no image of their own and answer -1.
    if (item->mask & LVIF_IMAGE)
        item->iImage = item->iSubItem == 0 ? row.image : -1;
    if (item->mask & LVIF_PARAM)
        item->lParam = row.param;
    // Limited to the bits in stateMask; a caller that leaves the mask at 0 gets 0.
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    if (item->mask & LVIF_INDENT)
        item->iIndent = row.indent;
    (void)hwnd;
}

// Rows grow on demand, so setting column 4 of a row with one text adds empty ones between.
// LPSTR_TEXTCALLBACKW is a marker value and not a pointer to text, so it has to be compared before
// the string is read; it is stored as empty, as null is.
void SetText(ListRow& row, int sub, LPCWSTR text)
{
    if (sub < 0)
        return;
    if (row.texts.size() <= static_cast<size_t>(sub))
        row.texts.resize(static_cast<size_t>(sub) + 1);
    row.texts[static_cast<size_t>(sub)] = (text == nullptr || text == LPSTR_TEXTCALLBACKW) ? L"" : text;
}

BOOL WriteItem(HWND hwnd, const LVITEMW& item)
{
    ListViewState* s = StateFor(hwnd);
    // Subitem 0 is accepted even when the list has no columns yet, because a row has its label
    // from the start. Other subitems need an existing column.
    if (s == nullptr || !ValidRow(*s, item.iItem) || item.iSubItem < 0 ||
        (item.iSubItem > 0 && item.iSubItem >= static_cast<int>(s->columns.size())))
        return FALSE;
    ListRow& row = s->rows[static_cast<size_t>(item.iItem)];
    if (item.mask & LVIF_TEXT)
        SetText(row, item.iSubItem, item.pszText);
    // Image, item data and indent belong to the row as a whole and are ignored when the call names
    // another subitem.
    if (item.iSubItem == 0) {
        if (item.mask & LVIF_IMAGE)
            row.image = item.iImage;
        if (item.mask & LVIF_PARAM)
            row.param = item.lParam;
        if (item.mask & LVIF_INDENT)
            row.indent = item.iIndent;
    }
    InvalidateRow(hwnd, item.iItem);
    // Last, because ChangeState sends notifications whose handlers may change the rows, after
    // which the reference above must not be used. If the parent refuses the state, the result is
    // FALSE although text and image have been written.
    if ((item.mask & LVIF_STATE) && item.iSubItem == 0)
        return ChangeState(hwnd, item.iItem, item.state, item.stateMask) ? TRUE : FALSE;
    return TRUE;
}

int InsertRow(HWND hwnd, const LVITEMW& item)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr || item.iItem < 0 || item.iSubItem != 0)
        return -1;
    // An index beyond the end appends: 99 in a list of 3 rows becomes 3. The return value is the
    // index really used, so callers should use that one.
    const int at = std::min(item.iItem, Count(*s));
    ListRow row;
    // At least one text, so that the label exists in a list without columns.
    row.texts.resize(std::max<size_t>(1, s->columns.size()));
    if (item.mask & LVIF_TEXT)
        SetText(row, 0, item.pszText);
    if (item.mask & LVIF_IMAGE)
        row.image = item.iImage;
    if (item.mask & LVIF_PARAM)
        row.param = item.lParam;
    if (item.mask & LVIF_INDENT)
        row.indent = item.iIndent;
    // The initial state is stored without LVN_ITEMCHANGING or LVN_ITEMCHANGED. The focus bit is
    // removed because giving it here would bypass ChangeState, which takes the focus from the
    // other row.
    if (item.mask & LVIF_STATE)
        row.state = item.state & item.stateMask & ~LVIS_FOCUSED;
    s->rows.insert(s->rows.begin() + at, std::move(row));
    // The anchor and the edited row stay on the same rows when one is put before them: a mark of 4
    // becomes 5 after inserting at 4. The value -1 for none is below any position and does not
    // move.
    if (s->mark >= at)
        ++s->mark;
    if (s->editRow >= at)
        ++s->editRow;
    Layout(hwnd);
    NotifyList(hwnd, LVN_INSERTITEM, at, 0);
    return at;
}

bool DeleteRow(HWND hwnd, int row)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr || !ValidRow(*s, row))
        return false;
    // Cancelled rather than committed, since the row that would receive the text is going away.
    // This comes before the erase, while editRow still names the right row.
    if (s->editRow == row)
        EndListLabelEdit(hwnd, true);
    // Sent while the row exists, so that the handler gets its item data in lParam and can free it.
    // The handler may itself delete rows, so the index is tested again before the erase.
    NotifyList(hwnd, LVN_DELETEITEM, row, 0);
    if ((s = StateFor(hwnd)) == nullptr || !ValidRow(*s, row))
        return false;
    s->rows.erase(s->rows.begin() + row);
    // A mark on the deleted row is lost; one further down moves up by one. The top row needs no
    // care here because Layout clamps it.
    if (s->mark == row)
        s->mark = -1;
    else if (s->mark > row)
        --s->mark;
    if (s->editRow > row)
        --s->editRow;
    Layout(hwnd);
    return true;
}

void DeleteAll(HWND hwnd)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr)
        return;
    if (s->edit != nullptr)
        EndListLabelEdit(hwnd, true);
    // Nonzero from LVN_DELETEALLITEMS: no LVN_DELETEITEM per row.
    const bool perRow = NotifyList(hwnd, LVN_DELETEALLITEMS, -1, 0) == 0;
    if (perRow) {
        // All rows stay in place during the loop, so each notification has the right index and
        // item data. The state is looked up at each step in case a handler destroyed the list.
        for (int i = 0; (s = StateFor(hwnd)) != nullptr && i < Count(*s); ++i)
            NotifyList(hwnd, LVN_DELETEITEM, i, 0);
    }
    if ((s = StateFor(hwnd)) == nullptr)
        return;
    s->rows.clear();
    s->mark = -1;
    s->top = 0;
    Layout(hwnd);
}

struct SortCall {
    PFNLVCOMPARE compare;
    LPARAM data;
};

void SortRows(HWND hwnd, PFNLVCOMPARE compare, LPARAM data)
{
    ListViewState* s = StateFor(hwnd);
    if (s == nullptr || compare == nullptr)
        return;
    // Ended before the rows move, since editRow is an index and would point at another row
    // afterwards. The text is committed, which notifies the parent.
    if (s->edit != nullptr)
        EndListLabelEdit(hwnd, false);
    if ((s = StateFor(hwnd)) == nullptr)
        return;
    std::vector<LPARAM> params;
    params.reserve(s->rows.size());
    for (const ListRow& r : s->rows)
        params.push_back(r.param);
    // perm[i] is the old index of the row that goes to position i. Sorting indexes keeps the rows
    // themselves untouched until the comparison calls are over. The sort is stable, so rows that
    // compare equal keep their order.
    std::vector<int> perm(s->rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    // The comparison is the caller's: it sees item data only and must not change the
    // list, so it runs on a copy of the data.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        return compare(params[static_cast<size_t>(a)], params[static_cast<size_t>(b)], data) < 0;
    });
    // If the callback changed the number of rows after all, the permutation no longer fits and the
    // list is left unsorted.
    if ((s = StateFor(hwnd)) == nullptr || perm.size() != s->rows.size())
        return;
    std::vector<ListRow> sorted;
    sorted.reserve(perm.size());
    int newMark = -1;
    for (size_t i = 0; i < perm.size(); ++i) {
        sorted.push_back(std::move(s->rows[static_cast<size_t>(perm[i])]));
        // The mark follows its row: with perm {2, 0, 1} and mark 0, the row lands at position 1
        // and the mark becomes 1. Selection and focus are stored in the rows and move with them,
        // so no notification is sent.
        if (perm[i] == s->mark)
            newMark = static_cast<int>(i);
    }
    s->rows = std::move(sorted);
    s->mark = newMark;
    InvalidateRect(hwnd, nullptr, TRUE);
}

int FindRow(const ListViewState& s, int start, const LVFINDINFOW& info)
{
    const int n = Count(s);
    if (n == 0)
        return -1;
    const int first = start + 1;
    // The search starts after the given row, and -1 starts at the first. With 5 rows and start 2
    // it visits 3 and 4; with LVFI_WRAP it takes 5 steps, 3, 4, 0, 1, 2, so the start row itself
    // comes last. A start at or beyond the end finds nothing without wrapping.
    const int steps = (info.flags & LVFI_WRAP) ? n : n - std::max(0, first);
    for (int k = 0; k < steps; ++k) {
        const int i = (std::max(0, first) + k) % n;
        const ListRow& row = s.rows[static_cast<size_t>(i)];
        // A search by item data ignores any text given along with it.
        if (info.flags & LVFI_PARAM) {
            if (row.param == info.lParam)
                return i;
            continue;
        }
        if ((info.flags & (LVFI_STRING | LVFI_PARTIAL)) && info.psz != nullptr) {
            const CString text = row.texts.empty() ? CString() : row.texts[0];
            const CString wanted(info.psz);
            // Compares the beginning of the label with the wanted text, ignoring case. Only the
            // label, column 0, is searched.
            if (info.flags & LVFI_PARTIAL) {
                if (text.Left(wanted.GetLength()).CompareNoCase(wanted) == 0)
                    return i;
            } else if (text.CompareNoCase(wanted) == 0) {
                return i;
            }
        }
    }
    return -1;
}

// The header's notifications: first the list's own answer (its parent's, passed on),
// then what the list does by default.
LRESULT HeaderNotify(HWND hwnd, WPARAM wParam, NMHDR* hdr)
{
    ListViewState* s = StateFor(hwnd);
    HWND parent = GetParent(hwnd);
    // The parent is asked before the list acts, and its answer is returned in every case, so the
    // header sees what the parent decided. The handler may destroy the list, hence the check that
    // follows.
    const LRESULT answer = parent != nullptr ? SendMessageW(parent, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(hdr)) : 0;
    if ((s = StateFor(hwnd)) == nullptr)
        return answer;
    auto* nm = reinterpret_cast<NMHEADERW*>(hdr);
    switch (hdr->code) {
    case HDN_ITEMCHANGEDW:
    case HDN_ITEMCHANGEDA:
        if (nm->iItem >= 0 && nm->iItem < static_cast<int>(s->columns.size())) {
            // The width is read back from the header instead of from the notification, so the code
            // does not depend on which fields that carries.
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            if (SendMessageW(s->header, HDM_GETITEMW, static_cast<WPARAM>(nm->iItem), reinterpret_cast<LPARAM>(&item)))
                s->columns[static_cast<size_t>(nm->iItem)].width = item.cxy;
            if (s->edit != nullptr)
                EndListLabelEdit(hwnd, false);
            Layout(hwnd);
        }
        return answer;
    case HDN_ITEMCLICKW:
    case HDN_ITEMCLICKA:
        // The column travels in iSubItem, and iItem is -1 because no row is involved.
        NotifyList(hwnd, LVN_COLUMNCLICK, -1, nm->iItem);
        return answer;
    case HDN_DIVIDERDBLCLICKW:
    case HDN_DIVIDERDBLCLICKA:
        if (answer == 0 && nm->iItem >= 0 && nm->iItem < static_cast<int>(s->columns.size()))
            SetColumnWidthNow(hwnd, nm->iItem, AutoWidth(hwnd, *s, nm->iItem, LVSCW_AUTOSIZE));
        return answer;
    default:
        return answer;
    }
}

}  // namespace

// The window's state is created on WM_NCCREATE and belongs to its window record; until then
// messages take the default route. The pointer s is good at the start of a case. A case that sends
// notifications and then needs s again has to look it up anew.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    if (message == WM_NCCREATE) {
        auto state = std::make_unique<ListViewState>();
        state->bkColor = GetSysColor(COLOR_WINDOW);
        state->textColor = GetSysColor(COLOR_WINDOWTEXT);
        state->textBkColor = GetSysColor(COLOR_WINDOW);
        r->controlState = std::move(state);
        return TRUE;
    }
    ListViewState* s = dynamic_cast<ListViewState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        const DWORD style = r->style;
        DWORD headerStyle = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
        if (!(style & LVS_NOSORTHEADER))
            headerStyle |= HDS_BUTTONS;
        if (!(style & LVS_NOCOLUMNHEADER))
            headerStyle |= WS_VISIBLE;
        // Created with no size; Layout places it once it is stored in the state. The header may be
        // null if the creation fails, and the code that uses it allows for that.
        HWND header = CreateWindowExW(0, kHeaderClass, nullptr, headerStyle, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        if ((s = StateFor(hwnd)) == nullptr)
            return -1;
        s->header = header;
        Layout(hwnd);
        return 0;
    }
    case WM_DESTROY:
        // The rows go with their notifications, so owners of item data can free it.
        if (!s->rows.empty() || s->edit != nullptr)
            DeleteAll(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    // Reported as erased without drawing, because PaintState fills the whole client area itself.
    // Erasing first would make the list flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SIZE:
        Layout(hwnd);
        return 0;
    case WM_SETFONT: {
        // The order matters: the font is stored first, then the cached text height is dropped and
        // the header gets the same font, and only then does Layout compute sizes from both.
        const LRESULT res = DefWindowProcW(hwnd, message, wParam, lParam);
        if ((s = StateFor(hwnd)) != nullptr)
            s->textHeight = 0;
        if (s != nullptr && s->header != nullptr)
            SendMessageW(s->header, WM_SETFONT, wParam, lParam);
        Layout(hwnd);
        return res;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The highlight colours and the focus rectangle depend on the focus, so the list is
        // repainted when it comes or goes.
        InvalidateRect(hwnd, nullptr, TRUE);
        NMHDR hdr{};
        SendNotify(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
        return 0;
    }
    case WM_GETDLGCODE:
        // Inside a dialog, makes the arrow keys reach the list instead of moving to the next
        // control.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr != nullptr && hdr->hwndFrom == s->header)
            return HeaderNotify(hwnd, wParam, hdr);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        // An open edit is committed first, then the focus is taken, and then the selection
        // changes, so the parent hears of the new label before it hears of the new selection.
        if (s->edit != nullptr)
            EndListLabelEdit(hwnd, false);
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClickSelect(hwnd, pt, static_cast<UINT>(wParam), message == WM_RBUTTONDOWN);
        if ((s = StateFor(hwnd)) == nullptr)
            return 0;
        if (message == WM_LBUTTONDBLCLK) {
            // The release that follows a double click must not send another NM_CLICK.
            s->pressed = false;
            NotifyActivate(hwnd, NM_DBLCLK, pt);
            if ((s = StateFor(hwnd)) != nullptr) {
                // Tested again because the NM_DBLCLK handler may have changed the rows.
                // LVN_ITEMACTIVATE is sent only for a double click on a cell.
                int column = -1;
                UINT flags = 0;
                if (CellAt(hwnd, *s, pt, &column, &flags) >= 0)
                    NotifyActivate(hwnd, LVN_ITEMACTIVATE, pt);
            }
        } else if (message == WM_LBUTTONDOWN) {
            s->pressed = true;
        } else {
            s->rpressed = true;
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (s->pressed) {
            // Cleared before the notification, whose handler may destroy the list. A release
            // without a press begun here, for instance after a drag from another window, sends
            // nothing.
            s->pressed = false;
            NotifyActivate(hwnd, NM_CLICK, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        }
        return 0;
    case WM_RBUTTONUP:
        if (s->rpressed) {
            s->rpressed = false;
            // A zero answer lets the context menu follow.
            if (NotifyActivate(hwnd, NM_RCLICK, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != 0)
                return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_MOUSEWHEEL: {
        s->wheel += GET_WHEEL_DELTA_WPARAM(wParam);
        // Three rows a notch.
        const int rows = s->wheel / 40;
        // One notch is 120 units, so 40 make a row, and the rest is kept for fine-grained wheels.
        // A delta of -50 scrolls one row down and leaves -10; another -30 completes the next row.
        s->wheel -= rows * 40;
        if (rows != 0)
            SetTop(hwnd, s->top - rows);
        return 0;
    }
    case WM_VSCROLL: {
        const int page = std::max(1, CountPerPage(hwnd, *s));
        int top = 0;
        if (!ScrollTarget(hwnd, SB_VERT, wParam, s->top, 1, page, Count(*s), &top))
            return 0;
        SetTop(hwnd, top);
        return 0;
    }
    case WM_HSCROLL: {
        CRect client;
        GetClientRect(hwnd, &client);
        int x = 0;
        if (!ScrollTarget(hwnd, SB_HORZ, wParam, s->xScroll, kHScrollLine, client.Width(), TotalWidth(*s), &x))
            return 0;
        SetXScroll(hwnd, x);
        return 0;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN key{};
        key.wVKey = static_cast<WORD>(wParam);
        // The answer is not looked at: the list handles the key whatever the parent returns.
        SendNotify(hwnd, LVN_KEYDOWN, &key.hdr);
        if ((s = StateFor(hwnd)) == nullptr)
            return 0;
        const int focus = FocusedRow(*s);
        const int page = std::max(1, CountPerPage(hwnd, *s));
        switch (wParam) {
        case VK_UP: KeyMove(hwnd, focus < 0 ? 0 : focus - 1); break;
        case VK_DOWN: KeyMove(hwnd, focus < 0 ? 0 : focus + 1); break;
        case VK_HOME: KeyMove(hwnd, 0); break;
        case VK_END: KeyMove(hwnd, Count(*s) - 1); break;
        // First to the top row shown, then a page back with one row of overlap. With top 20, a
        // page of 12 and the focus on 20, the target is 9, and row 20 becomes the last full row.
        case VK_PRIOR: KeyMove(hwnd, focus == s->top ? focus - page + 1 : s->top); break;
        case VK_NEXT: {
            // The mirror image of Page Up: with top 20 and a page of 12 the focus goes to 31
            // first, and from there to 42.
            const int bottom = s->top + page - 1;
            KeyMove(hwnd, focus == bottom ? focus + page - 1 : bottom);
            break;
        }
        case VK_SPACE:
            if (focus >= 0) {
                // Ctrl+Space toggles the focused row and keeps the others, unless the list is
                // single-selection; plain Space makes it the only selected row.
                const bool toggle = GetKeyState(VK_CONTROL) < 0 && !(StyleOf(hwnd) & LVS_SINGLESEL);
                const bool selected = (s->rows[static_cast<size_t>(focus)].state & LVIS_SELECTED) != 0;
                if (toggle)
                    ChangeState(hwnd, focus, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
                else
                    SelectOnly(hwnd, focus);
            }
            break;
        case VK_F2:
            if ((StyleOf(hwnd) & LVS_EDITLABELS) && focus >= 0)
                SendMessageW(hwnd, LVM_EDITLABELW, static_cast<WPARAM>(focus), 0);
            break;
        case VK_RETURN: {
            NMHDR hdr{};
            // A nonzero answer to NM_RETURN suppresses the activation. The focused row is looked
            // up after the notification, since the handler may have moved it.
            if (SendNotify(hwnd, NM_RETURN, &hdr) == 0 && (s = StateFor(hwnd)) != nullptr && FocusedRow(*s) >= 0) {
                NMITEMACTIVATE nm{};
                nm.iItem = FocusedRow(*s);
                nm.uKeyFlags = KeyFlags();
                SendNotify(hwnd, LVN_ITEMACTIVATE, &nm.hdr);
            }
            break;
        }
        default: break;
        }
        return 0;
    }
    // ---- Messages ----------------------------------------------------------------------
    case LVM_GETITEMCOUNT:
        return Count(*s);
    case LVM_SETITEMCOUNT:
        // Only a hint: a count beyond what a list holds reserves nothing.
        if (wParam <= kMaxReservedRows)
            s->rows.reserve(static_cast<size_t>(wParam));
        return TRUE;
    case LVM_INSERTITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        return item ? InsertRow(hwnd, *item) : -1;
    }
    case LVM_DELETEITEM:
        return DeleteRow(hwnd, static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
        DeleteAll(hwnd);
        return TRUE;
    case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (item == nullptr || !ValidRow(*s, item->iItem) || item->iSubItem < 0)
            return FALSE;
        ReadItem(hwnd, *s, item);
        return TRUE;
    }
    case LVM_SETITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        return item ? WriteItem(hwnd, *item) : FALSE;
    }
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        const int row = static_cast<int>(wParam);
        if (item == nullptr || !ValidRow(*s, row) || item->iSubItem < 0)
            return 0;
        const ListRow& data = s->rows[static_cast<size_t>(row)];
        const CString text = static_cast<size_t>(item->iSubItem) < data.texts.size()
                                 ? data.texts[static_cast<size_t>(item->iSubItem)]
                                 : CString();
        CopyTextOut(text, item->pszText, item->cchTextMax);
        // The number of characters copied without the terminator: 7 characters into a buffer of 5
        // give 4. Callers can tell from a full buffer that the text may be longer.
        return item->cchTextMax > 0 ? std::min(text.GetLength(), item->cchTextMax - 1) : 0;
    }
    case LVM_SETITEMTEXTW: {
        auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        if (in == nullptr)
            return FALSE;
        // Works on a copy, because the row comes from wParam and the mask is forced to text,
        // whatever the caller's structure says about them.
        LVITEMW item = *in;
        item.iItem = static_cast<int>(wParam);
        item.mask = LVIF_TEXT;
        return WriteItem(hwnd, item);
    }
    case LVM_GETITEMSTATE: {
        const int row = static_cast<int>(wParam);
        return ValidRow(*s, row) ? (s->rows[static_cast<size_t>(row)].state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (item == nullptr)
            return FALSE;
        const int row = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (row == -1) {
            bool ok = true;
            // ChangeState stands before the && so that it is called for each row even after one
            // refused; the result is TRUE only if none did.
            for (int i = 0; (s = StateFor(hwnd)) != nullptr && i < Count(*s); ++i)
                ok = ChangeState(hwnd, i, item->state, item->stateMask) && ok;
            return ok ? TRUE : FALSE;
        }
        // In a single-selection list the other rows lose the selection first, so two rows are not
        // selected at once when the new one is announced.
        if ((item->state & item->stateMask & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL)) {
            for (int i = 0; (s = StateFor(hwnd)) != nullptr && i < Count(*s); ++i)
                if (i != row && (s->rows[static_cast<size_t>(i)].state & LVIS_SELECTED))
                    ChangeState(hwnd, i, 0, LVIS_SELECTED);
        }
        return ChangeState(hwnd, row, item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETNEXTITEM: {
        const int start = static_cast<int>(static_cast<INT_PTR>(wParam));
        const UINT flags = LOWORD(lParam);
        // A row must have all the wanted states: selected and focused together finds the focused
        // row only if it is selected too. With neither flag the mask is 0 and simply the next row
        // is returned.
        const UINT want = (flags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
        for (int i = std::max(0, start + 1); i < Count(*s); ++i)
            if ((s->rows[static_cast<size_t>(i)].state & want) == want)
                return i;
        return -1;
    }
    case LVM_GETSELECTEDCOUNT: {
        int n = 0;
        for (const ListRow& row : s->rows)
            n += (row.state & LVIS_SELECTED) ? 1 : 0;
        return n;
    }
    case LVM_GETSELECTIONMARK:
        return s->mark;
    case LVM_SETSELECTIONMARK: {
        const int old = s->mark;
        // Stored unchecked; the selection code tests the mark with ValidRow before it uses it.
        s->mark = static_cast<int>(lParam);
        return old;
    }
    case LVM_INSERTCOLUMNW: {
        auto* in = reinterpret_cast<const LVCOLUMNW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (in == nullptr || index < 0)
            return -1;
        const int at = std::min(index, static_cast<int>(s->columns.size()));
        ListColumn col;
        if ((in->mask & LVCF_TEXT) && in->pszText != nullptr && in->pszText != LPSTR_TEXTCALLBACKW)
            col.text = in->pszText;
        if (in->mask & LVCF_WIDTH)
            col.width = std::max(0, in->cx);
        if (in->mask & LVCF_FMT)
            col.fmt = in->fmt;
        if (in->mask & LVCF_IMAGE)
            col.image = in->iImage;
        // Rows and header have to follow, since texts and header items are found by column index.
        // A row with texts a, b, c becomes a, empty, b, c after an insertion at 1. Shorter rows
        // need no change, because missing texts read as empty.
        s->columns.insert(s->columns.begin() + at, col);
        for (ListRow& row : s->rows)
            if (row.texts.size() > static_cast<size_t>(at))
                row.texts.insert(row.texts.begin() + at, CString());
        if (s->header != nullptr) {
            HDITEMW item{};
            item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
            item.pszText = const_cast<LPWSTR>(col.text.GetString());
            item.cxy = col.width;
            item.fmt = HDF_STRING | (col.fmt & LVCFMT_JUSTIFYMASK);
            SendMessageW(s->header, HDM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
        }
        Layout(hwnd);
        return at;
    }
    case LVM_DELETECOLUMN: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(s->columns.size()))
            return FALSE;
        // The reverse of the insertion: the texts of the column go from the rows and the item from
        // the header, so that the indexes in all three still match before Layout uses them.
        s->columns.erase(s->columns.begin() + index);
        for (ListRow& row : s->rows)
            if (row.texts.size() > static_cast<size_t>(index))
                row.texts.erase(row.texts.begin() + index);
        if (s->header != nullptr)
            SendMessageW(s->header, HDM_DELETEITEM, static_cast<WPARAM>(index), 0);
        Layout(hwnd);
        return TRUE;
    }
    case LVM_GETCOLUMNW: {
        auto* out = reinterpret_cast<LVCOLUMNW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (out == nullptr || index < 0 || index >= static_cast<int>(s->columns.size()))
            return FALSE;
        const ListColumn& col = s->columns[static_cast<size_t>(index)];
        if (out->mask & LVCF_TEXT)
            CopyTextOut(col.text, out->pszText, out->cchTextMax);
        if (out->mask & LVCF_WIDTH)
            out->cx = col.width;
        if (out->mask & LVCF_FMT)
            out->fmt = col.fmt;
        if (out->mask & LVCF_SUBITEM)
            out->iSubItem = index;
        if (out->mask & LVCF_IMAGE)
            out->iImage = col.image;
        if (out->mask & LVCF_ORDER) {
            const std::vector<int> order = ColumnOrder(*s);
            // The position at which the column is shown: with order 2, 0, 1, column 0 answers 1.
            out->iOrder = static_cast<int>(std::find(order.begin(), order.end(), index) - order.begin());
        }
        return TRUE;
    }
    case LVM_SETCOLUMNW: {
        auto* in = reinterpret_cast<const LVCOLUMNW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (in == nullptr || index < 0 || index >= static_cast<int>(s->columns.size()))
            return FALSE;
        ListColumn& col = s->columns[static_cast<size_t>(index)];
        // The mask collects what really changed; text and format are filled in regardless, but the
        // header looks only at fields named in the mask. The width goes separately through
        // SetColumnWidthNow, which also lays out the list.
        HDITEMW item{};
        if ((in->mask & LVCF_TEXT) && in->pszText != nullptr && in->pszText != LPSTR_TEXTCALLBACKW) {
            col.text = in->pszText;
            item.mask |= HDI_TEXT;
        }
        if (in->mask & LVCF_FMT) {
            col.fmt = in->fmt;
            item.mask |= HDI_FORMAT;
        }
        if (in->mask & LVCF_IMAGE)
            col.image = in->iImage;
        item.pszText = const_cast<LPWSTR>(col.text.GetString());
        item.fmt = HDF_STRING | (col.fmt & LVCFMT_JUSTIFYMASK);
        if (s->header != nullptr && item.mask != 0)
            SendMessageW(s->header, HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        if (in->mask & LVCF_WIDTH)
            SetColumnWidthNow(hwnd, index, in->cx);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        const int index = static_cast<int>(wParam);
        return index >= 0 && index < static_cast<int>(s->columns.size()) ? s->columns[static_cast<size_t>(index)].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(s->columns.size()))
            return FALSE;
        // Sign-extended because the automatic widths are negative: LVSCW_AUTOSIZE arrives as
        // 0xFFFF and has to become -1 again. This limits pixel widths to 32767.
        int width = static_cast<short>(LOWORD(lParam));
        if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
            width = AutoWidth(hwnd, *s, index, width);
        SetColumnWidthNow(hwnd, index, width);
        return TRUE;
    }
    case LVM_GETCOLUMNORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        const std::vector<int> order = ColumnOrder(*s);
        // A buffer with fewer places than there are columns is refused, and nothing is written to
        // it.
        if (out == nullptr || static_cast<size_t>(wParam) < order.size())
            return FALSE;
        std::copy(order.begin(), order.end(), out);
        return TRUE;
    }
    case LVM_SETCOLUMNORDERARRAY: {
        if (s->header == nullptr)
            return FALSE;
        // The order is stored in the header alone; Layout then repaints the cells in their new
        // places.
        const LRESULT ok = SendMessageW(s->header, HDM_SETORDERARRAY, wParam, lParam);
        Layout(hwnd);
        return ok;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(s->header);
    case LVM_SETIMAGELIST: {
        const int which = static_cast<int>(wParam);
        if (which < 0 || which > 2)
            return 0;
        HIMAGELIST old = s->images[which];
        s->images[which] = reinterpret_cast<HIMAGELIST>(lParam);
        // The rows take the height of the last small image list set; taking the list
        // away keeps it (programs set a row height this way).
        if (which == LVSIL_SMALL && s->images[which] != nullptr)
            s->rowImageHeight = static_cast<int>(SmallIconSize(*s).cy);
        Layout(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: {
        const int which = static_cast<int>(wParam);
        return which >= 0 && which <= 2 ? reinterpret_cast<LRESULT>(s->images[which]) : 0;
    }
    case LVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        // The RECT carries the request in and the answer out: left holds the area code. It is
        // passed by value, so writing the result into the same structure does no harm.
        return rc != nullptr && ItemRect(hwnd, *s, static_cast<int>(wParam), rc->left, rc) ? TRUE : FALSE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        // Here top holds the column and left the area code, both read before the rectangle is
        // overwritten.
        return rc != nullptr && SubItemRect(hwnd, *s, static_cast<int>(wParam), rc->top, rc->left, rc) ? TRUE : FALSE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (info == nullptr)
            return -1;
        int column = -1;
        // Both messages fill in the row and the flags; only LVM_SUBITEMHITTEST writes iSubItem,
        // which keeps its old content after LVM_HITTEST.
        info->iItem = CellAt(hwnd, *s, info->pt, &column, &info->flags);
        if (message == LVM_SUBITEMHITTEST)
            info->iSubItem = info->iItem >= 0 ? column : -1;
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        EnsureRowVisible(hwnd, static_cast<int>(wParam), LOWORD(lParam) != 0);
        return ValidRow(*s, static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_SCROLL: {
        const int dy = static_cast<int>(lParam);
        // Pixels become rows below: with rows of 16, dy = 1 scrolls one row and dy = -17 scrolls
        // back two. The horizontal amount is used as pixels.
        const int rowH = std::max(1, RowHeight(hwnd, *s));
        // Whole rows, rounded away from zero as the control does.
        const int rows = dy >= 0 ? (dy + rowH - 1) / rowH : -((-dy + rowH - 1) / rowH);
        if (rows != 0)
            SetTop(hwnd, s->top + rows);
        if ((s = StateFor(hwnd)) != nullptr && wParam != 0)
            SetXScroll(hwnd, s->xScroll + static_cast<int>(static_cast<INT_PTR>(wParam)));
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return s->top;
    case LVM_GETCOUNTPERPAGE:
        return CountPerPage(hwnd, *s);
    case LVM_REDRAWITEMS:
        // Both ends are included, and indexes outside the list are skipped by InvalidateRow.
        for (int i = static_cast<int>(wParam); i <= static_cast<int>(lParam); ++i)
            InvalidateRow(hwnd, i);
        return TRUE;
    case LVM_UPDATE:
        InvalidateRow(hwnd, static_cast<int>(wParam));
        return TRUE;
    case LVM_SORTITEMS:
        SortRows(hwnd, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
        return TRUE;
    case LVM_FINDITEMW: {
        auto* info = reinterpret_cast<const LVFINDINFOW*>(lParam);
        return info ? FindRow(*s, static_cast<int>(static_cast<INT_PTR>(wParam)), *info) : -1;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = s->exStyle;
        // A mask of 0 means that all bits are replaced. Otherwise the others are kept: old 0x21
        // with mask 0x20 and value 0 gives 0x01.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return s->exStyle;
    case LVM_GETBKCOLOR:
        return s->bkColor;
    case LVM_SETBKCOLOR:
        // PaintState fills the window with this colour, so CLR_NONE is turned into the system
        // window colour. The text background may stay CLR_NONE, since painting tests for it.
        s->bkColor = static_cast<COLORREF>(lParam) == CLR_NONE ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return s->textColor;
    case LVM_SETTEXTCOLOR:
        s->textColor = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return s->textBkColor;
    case LVM_SETTEXTBKCOLOR:
        s->textBkColor = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(s->edit);
    case LVM_EDITLABELW:
        return reinterpret_cast<LRESULT>(BeginListLabelEdit(hwnd, static_cast<int>(static_cast<INT_PTR>(wParam))));
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

namespace dyvex::ui {

// For the label editor, which lies outside this file's unnamed namespace and cannot call ItemRect.
// Client coordinates at the current scroll position, so the result is out of date after any
// scrolling or column change; false for a row out of range.
bool ListLabelRect(HWND list, int row, RECT* out)
{
    ListViewState* s = StateFor(list);
    return s != nullptr && ItemRect(list, *s, row, LVIR_LABEL, out);
}

}  // namespace dyvex::ui

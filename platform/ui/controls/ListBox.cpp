// The ListBox class, drawn by us: single selection, item data, sorted insertion, the
// searches of ItemList, a vertical scroll bar, mouse and keyboard selection. The drop
// list of a combo box is one too: it tracks the pointer and tells its combo box what
// was chosen.
#include <QFontMetrics>

#include <algorithm>

#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ItemList.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/ControlColours.h"
#include "platform/ui/qt/ControlHost.h"
#include "platform/ui/qt/GdiRecords.h"

// Keeps a list box's whole state in a ListBoxState hung on the window's record, and lets
// ListBoxProc turn messages into changes to it. Mouse and keyboard input goes through Choose,
// which may notify the parent; program requests go through SetCur, which stays silent. Both end in
// EnsureVisible and SetTop, where the top row is clamped and the scroll bar brought up to date. A
// non-null combo in the state switches the same window to drop-list behaviour: hovering selects,
// and the result goes to ComboListChosen. Calls that can run outside handlers may destroy the
// window, so code that goes on using the state afterwards fetches it again.
IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace dyvex::ui {

// Created on WM_NCCREATE and owned by the window record. cur is -1 when nothing is selected, top
// is the index of the first row drawn, and an itemHeight of 0 means the height comes from the
// font.
struct ListBoxState : ControlState {
    ItemList items;
    int cur = -1;
    int top = 0;
    int itemHeight = 0;
    bool focus = false;
    HWND combo = nullptr;  // the combo box whose drop list this is
};

// Height of one text row in the window's font, or in the default GUI font when none is set. It is
// at least 1 because callers divide by it; 16 stands in when the handle has no font record.
int FontItemHeight(const WindowRecord& r)
{
    HFONT font = r.font ? r.font : GetDefaultGuiFont();
    if (GdiObjectRecord* g = GdiRecord(font); g && g->kind == GdiKind::Font)
        return std::max(1, QFontMetrics(g->font).height());
    return 16;
}

namespace {

ListBoxState* State(HWND hwnd)
{
    return StateOf<ListBoxState>(hwnd);
}

int ItemHeight(const WindowRecord& r, const ListBoxState& s)
{
    return s.itemHeight > 0 ? s.itemHeight : FontItemHeight(r);
}

// Counts whole rows: a client height of 100 with rows of 16 gives 6. A window lower than one row
// still counts as 1, so the scroll page and the paging keys never work with zero.
int VisibleRows(HWND hwnd, const WindowRecord& r, const ListBoxState& s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, static_cast<int>(rc.bottom - rc.top) / ItemHeight(r, s));
}

// Copies the item count, page and top row to the scroll bar; it does nothing without WS_VSCROLL.
// With 20 items and 6 visible rows the range is 0 to 19 and the page 6, so the furthest position
// is 14, the same limit that SetTop applies.
void SyncScroll(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    ListBoxState* s = State(hwnd);
    if (r == nullptr || s == nullptr || !(r->style & WS_VSCROLL))
        return;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    si.nMax = std::max(0, s->items.Count() - 1);
    si.nPage = static_cast<UINT>(VisibleRows(hwnd, *r, *s));
    si.nPos = s->top;
    if (r->style & LBS_DISABLENOSCROLL)
        si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Accepts any number and clamps it, so callers may pass top - 1 or the item count without
// checking. The last page stays full: 20 items and 6 rows limit top to 14, and a list that fits
// entirely stays at 0.
void SetTop(HWND hwnd, int top)
{
    WindowRecord* r = Record(hwnd);
    ListBoxState* s = State(hwnd);
    if (r == nullptr || s == nullptr)
        return;
    const int rows = VisibleRows(hwnd, *r, *s);
    top = std::clamp(top, 0, std::max(0, s->items.Count() - rows));
    if (top != s->top) {
        s->top = top;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // Runs even when top is unchanged, because the item count or the window height may have
    // changed; WM_SIZE and LB_DELETESTRING rely on this.
    SyncScroll(hwnd);
}

// Scrolls by the least amount that shows the row whole. With top 0 and 6 rows, index 8 moves top
// to 3, so rows 3 to 8 show. A negative index leaves the scroll position alone.
void EnsureVisible(HWND hwnd, int index)
{
    WindowRecord* r = Record(hwnd);
    ListBoxState* s = State(hwnd);
    if (r == nullptr || s == nullptr || index < 0)
        return;
    const int rows = VisibleRows(hwnd, *r, *s);
    if (index < s->top)
        SetTop(hwnd, index);
    else if (index >= s->top + rows)
        SetTop(hwnd, index - rows + 1);
}

// Sets the selection without notifying anyone. An invalid index clears it, whereas Choose ignores
// such an index.
void SetCur(HWND hwnd, int index)
{
    ListBoxState* s = State(hwnd);
    if (s == nullptr)
        return;
    if (!s->items.Valid(index))
        index = -1;
    if (s->cur != index) {
        s->cur = index;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    EnsureVisible(hwnd, index);
}

// A selection made by the user.
void Choose(HWND hwnd, int index)
{
    WindowRecord* r = Record(hwnd);
    ListBoxState* s = State(hwnd);
    if (r == nullptr || s == nullptr || !s->items.Valid(index))
        return;
    // Compared before SetCur overwrites cur, so that choosing the selected row again sends no
    // LBN_SELCHANGE.
    const bool changed = s->cur != index;
    SetCur(hwnd, index);
    if (changed && (r->style & LBS_NOTIFY) && s->combo == nullptr)
        NotifyParent(hwnd, LBN_SELCHANGE);
}

// Turns a client point into an item index, or -1. With top 3 and rows of 16, y = 40 gives 3 + 2 =
// 5. The x coordinate and the lower edge are not checked, so a point below the window can name a
// row further down; callers that care use Inside as well.
int IndexAt(HWND hwnd, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    ListBoxState* s = State(hwnd);
    if (r == nullptr || s == nullptr)
        return -1;
    const int y = GET_Y_LPARAM(lParam);
    // Integer division rounds towards zero, so without this test a point just above the window
    // would count as the top row.
    if (y < 0)
        return -1;
    const int index = s->top + y / ItemHeight(*r, *s);
    return s->items.Valid(index) ? index : -1;
}

bool Inside(HWND hwnd, LPARAM lParam)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

void Paint(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    ListBoxState* s = State(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (r && s) {
        CDC* dc = CDC::FromHandle(hdc);
        RECT rc;
        GetClientRect(hwnd, &rc);
        const bool enabled = !(r->style & WS_DISABLED);
        // A combo box's drop list asks the combo box, which passes the request on.
        const ControlColours colours = AskControlColours(hwnd, WM_CTLCOLORLISTBOX, hdc, s->combo);
        // Asking for the colours sends a message whose handler may destroy this window, so both
        // pointers are fetched again. The early return still pairs BeginPaint with EndPaint.
        if ((r = Record(hwnd)) == nullptr || (s = State(hwnd)) == nullptr) {
            EndPaint(hwnd, &ps);
            return;
        }
        FillControlBackground(*r, colours);
        HGDIOBJ oldFont = SelectObject(hdc, r->font ? r->font : GetDefaultGuiFont());
        const int h = ItemHeight(*r, *s);
        // The drop list of an owner-drawn combo box: the combo box's parent draws each
        // entry, as the combo box's item.
        const HWND ownerCombo = s->combo && ComboOwnerDrawn(s->combo) ? s->combo : nullptr;
        const HWND drawer = ownerCombo ? GetParent(ownerCombo) : nullptr;
        for (int i = s->top; i < s->items.Count(); ++i) {
            CRect item(rc.left, (i - s->top) * h, rc.right, (i - s->top + 1) * h);
            // Stops at the first row that starts below the client area; a row cut by the lower
            // edge is still drawn.
            if (item.top >= rc.bottom)
                break;
            const bool selected = i == s->cur;
            if (ownerCombo) {
                DRAWITEMSTRUCT dis{};
                // Everything here names the combo box rather than this list, so the handler sees
                // the control it knows, while rcItem and hDC refer to the list's own window.
                dis.CtlType = ODT_COMBOBOX;
                dis.CtlID = static_cast<UINT>(GetDlgCtrlID(ownerCombo));
                dis.itemID = static_cast<UINT>(i);
                dis.itemAction = ODA_DRAWENTIRE;
                dis.itemState = (selected ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
                dis.hwndItem = ownerCombo;
                dis.hDC = hdc;
                dis.rcItem = item;
                dis.itemData = static_cast<ULONG_PTR>(SendMessageW(ownerCombo, CB_GETITEMDATA, i, 0));
                if (drawer)
                    SendMessageW(drawer, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
                // The handler may have destroyed the list, and the loop condition reads s. Leaving
                // with break rather than return lets the font be restored and EndPaint run.
                if ((r = Record(hwnd)) == nullptr || (s = State(hwnd)) == nullptr)
                    break;
                continue;
            }
            const CString& t = s->items.At(i).text;
            if (selected) {
                dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
                dc->SetTextColor(GetSysColor(enabled ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
                // ETO_OPAQUE fills the full row with the highlight colour; unselected rows omit it
                // because the background has already been filled.
                dc->ExtTextOut(item.left + 2, item.top, ETO_OPAQUE | ETO_CLIPPED, &item, t, nullptr);
            } else {
                dc->SetBkColor(colours.back);
                dc->SetBkMode(colours.backMode);
                dc->SetTextColor(enabled ? colours.text : GetSysColor(COLOR_GRAYTEXT));
                dc->ExtTextOut(item.left + 2, item.top, ETO_CLIPPED, &item, t, nullptr);
            }
            if (selected && s->focus && s->combo == nullptr)
                dc->DrawFocusRect(&item);
        }
        SelectObject(hdc, oldFont);
    }
    EndPaint(hwnd, &ps);
}

// The message carries no buffer size, so the caller must provide room for the text and its
// terminator, LB_GETTEXTLEN plus one. The returned length leaves out the terminator.
LRESULT CopyItemText(const ListBoxState& s, WPARAM index, LPARAM buffer)
{
    const int i = static_cast<int>(index);
    if (!s.items.Valid(i) || buffer == 0)
        return LB_ERR;
    const CString& t = s.items.At(i).text;
    auto* out = reinterpret_cast<LPWSTR>(buffer);
    std::copy(t.GetString(), t.GetString() + t.GetLength(), out);
    out[t.GetLength()] = 0;
    return t.GetLength();
}

}  // namespace

// For the combo box: its drop list's state.
ListBoxState* DropListState(HWND list)
{
    return State(list);
}

// Gives -1 both for no selection and for a window without list box state.
int DropListCur(HWND list)
{
    ListBoxState* s = State(list);
    return s ? s->cur : -1;
}

// Goes through SetCur, so the row is scrolled into view and no notification is sent.
void DropListSetCur(HWND list, int index)
{
    SetCur(list, index);
}

// From here on the list sends its parent no selection, focus or double-click notifications, and
// the mouse messages take their combo branches.
void AttachDropList(HWND list, HWND combo)
{
    if (ListBoxState* s = State(list))
        s->combo = combo;
}

// The combo box's answer to a click in its list (ComboBox.cpp).
void ComboListChosen(HWND combo, bool ok);

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    if (message == WM_NCCREATE) {
        r->controlState = std::make_unique<ListBoxState>();
        return TRUE;
    }
    // A record holding no state, or that of another control class, falls back to default handling
    // instead of being misread.
    ListBoxState* s = dynamic_cast<ListBoxState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const bool sorted = (r->style & LBS_SORT) != 0;
    switch (message) {
    case WM_CREATE:
        SyncScroll(hwnd);
        return 0;
    case WM_SIZE:
        // Passing the current top clamps it again: a taller window shows more rows, so the old top
        // may now lie too far down.
        SetTop(hwnd, s->top);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase as done, since Paint fills the background itself; erasing first would
        // make the list flicker.
        return 1;
    case WM_SETFONT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        // The row height may follow the font, so the page size is worked out again after the
        // default handling.
        SyncScroll(hwnd);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Keeps arrow keys and characters from being used by a dialog for navigation; Tab and
        // Enter are not claimed.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focus = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        if ((r->style & LBS_NOTIFY) && s->combo == nullptr)
            NotifyParent(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (s->combo) {
            // For a drop list, a press outside the client area ends the choice without accepting
            // it. A press inside merely highlights, and the release commits.
            if (!Inside(hwnd, lParam)) {
                ComboListChosen(s->combo, false);
                return 0;
            }
            SetCur(hwnd, IndexAt(hwnd, lParam));
            return 0;
        }
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // SetFocus sends focus messages and notifications, whose handlers may have destroyed the
        // window.
        if ((s = State(hwnd)) == nullptr)
            return 0;
        Choose(hwnd, IndexAt(hwnd, lParam));
        // Capture keeps the drag selection going outside the window. Below the lower edge IndexAt
        // names later rows, and selecting one scrolls it into view.
        SetCapture(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (s->combo) {
            // Over empty space or outside the list the last highlighted entry stays selected.
            if (Inside(hwnd, lParam) && IndexAt(hwnd, lParam) >= 0)
                SetCur(hwnd, IndexAt(hwnd, lParam));
            return 0;
        }
        if (GetCapture() == hwnd && (wParam & MK_LBUTTON) && IndexAt(hwnd, lParam) >= 0)
            Choose(hwnd, IndexAt(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (s->combo) {
            // Releasing anywhere else neither accepts nor cancels, so the list waits for another
            // click.
            if (Inside(hwnd, lParam) && IndexAt(hwnd, lParam) >= 0)
                ComboListChosen(s->combo, true);
            return 0;
        }
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK:
        if (s->combo)
            return 0;
        Choose(hwnd, IndexAt(hwnd, lParam));
        // Choose may already have sent LBN_SELCHANGE, and its handler may have destroyed the
        // window. Double-clicking empty space sends nothing.
        if ((s = State(hwnd)) != nullptr && (r->style & LBS_NOTIFY) && IndexAt(hwnd, lParam) >= 0)
            NotifyParent(hwnd, LBN_DBLCLK);
        return 0;
    // Computes a target row and clamps it to the list. Paging moves rows - 1, which keeps one row
    // in common: with 6 rows and row 8 selected, Page Up goes to 3 and Page Down to 13. With no
    // selection, Up and Down both start at row 0.
    case WM_KEYDOWN: {
        const int rows = VisibleRows(hwnd, *r, *s);
        const int last = s->items.Count() - 1;
        int next = s->cur;
        switch (wParam) {
        case VK_UP: next = s->cur < 0 ? 0 : s->cur - 1; break;
        case VK_DOWN: next = s->cur + 1; break;
        case VK_PRIOR: next = s->cur - rows + 1; break;
        case VK_NEXT: next = s->cur + rows - 1; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = last; break;
        default: return 0;
        }
        // With an empty list last is -1, and std::clamp must not be given an upper bound below its
        // lower one.
        if (last >= 0)
            Choose(hwnd, std::clamp(next, 0, last));
        return 0;
    }
    case WM_CHAR: {
        const wchar_t c[2] = {static_cast<wchar_t>(wParam), 0};
        // The search starts after the current row and wraps round, so pressing the same letter
        // repeatedly steps through the items beginning with it. Without a match Find gives -1,
        // which Choose ignores. Control characters are skipped.
        if (wParam >= 0x20)
            Choose(hwnd, s->items.Find(s->cur, c, false));
        return 0;
    }
    case WM_VSCROLL: {
        const int rows = VisibleRows(hwnd, *r, *s);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: SetTop(hwnd, s->top - 1); break;
        case SB_LINEDOWN: SetTop(hwnd, s->top + 1); break;
        case SB_PAGEUP: SetTop(hwnd, s->top - rows); break;
        case SB_PAGEDOWN: SetTop(hwnd, s->top + rows); break;
        case SB_TOP: SetTop(hwnd, 0); break;
        case SB_BOTTOM: SetTop(hwnd, s->items.Count()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The position packed in wParam has 16 bits; SIF_TRACKPOS reads the full value, so
            // long lists can be dragged correctly.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, SB_VERT, &si);
            SetTop(hwnd, si.nTrackPos);
            break;
        }
        default: break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // One wheel notch is 120, hence 3 rows. The cast to short restores the sign: turning
        // towards the user gives -120, and top grows by 3.
        SetTop(hwnd, s->top - static_cast<short>(HIWORD(wParam)) / 40);
        return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        const CString text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        // LBS_SORT affects LB_ADDSTRING alone; LB_INSERTSTRING puts the item exactly where asked,
        // and a negative index appends.
        const int index = message == LB_ADDSTRING ? s->items.Add(text, sorted)
                                                  : s->items.Insert(static_cast<int>(wParam), text);
        if (index < 0)
            return LB_ERR;
        // Keeps the same item selected when one is inserted at or before it: with row 2 selected,
        // inserting at 1 moves the selection to 3.
        if (s->cur >= index)
            ++s->cur;
        SyncScroll(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return index;
    }
    case LB_DELETESTRING: {
        const int index = static_cast<int>(wParam);
        if (!s->items.Delete(index))
            return LB_ERR;
        // Deleting the selected item clears the selection; deleting an earlier one shifts it, so
        // row 5 becomes 4 when row 2 goes.
        if (s->cur == index)
            s->cur = -1;
        else if (s->cur > index)
            --s->cur;
        // Fewer items may leave top past the last full page; SetTop corrects that and updates the
        // scroll bar.
        SetTop(hwnd, s->top);
        InvalidateRect(hwnd, nullptr, TRUE);
        return s->items.Count();
    }
    case LB_RESETCONTENT:
        s->items.Clear();
        s->cur = -1;
        s->top = 0;
        SyncScroll(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return s->items.Count();
    case LB_SETCURSEL:
        SetCur(hwnd, static_cast<int>(wParam));
        // Clearing with -1 also answers LB_ERR, so that result does not prove a failure.
        return static_cast<int>(wParam) == -1 || !s->items.Valid(static_cast<int>(wParam)) ? LB_ERR
                                                                                           : static_cast<LRESULT>(wParam);
    case LB_GETCURSEL:
    case LB_GETCARETINDEX:
        return s->cur;
    case LB_SETSEL:
        // Here wParam says select or deselect and lParam holds the index. Deselecting a row that
        // is not the selected one changes nothing.
        if (wParam)
            SetCur(hwnd, static_cast<int>(lParam));
        else if (static_cast<int>(lParam) == s->cur || static_cast<int>(lParam) == -1)
            SetCur(hwnd, -1);
        return 0;
    case LB_GETSEL:
        // The second test stops an index of -1 from matching the "no selection" value.
        return static_cast<int>(wParam) == s->cur && s->cur >= 0 ? 1 : 0;
    case LB_GETSELCOUNT:
        return s->cur >= 0 ? 1 : 0;
    case LB_GETTEXT:
        return CopyItemText(*s, wParam, lParam);
    case LB_GETTEXTLEN:
        return s->items.Valid(static_cast<int>(wParam)) ? s->items.At(static_cast<int>(wParam)).text.GetLength()
                                                        : LB_ERR;
    case LB_GETITEMDATA:
        // Item data of -1 cannot be told apart from LB_ERR.
        return s->items.Valid(static_cast<int>(wParam)) ? static_cast<LRESULT>(s->items.At(static_cast<int>(wParam)).data)
                                                        : LB_ERR;
    case LB_SETITEMDATA:
        if (!s->items.Valid(static_cast<int>(wParam)))
            return LB_ERR;
        s->items.At(static_cast<int>(wParam)).data = static_cast<DWORD_PTR>(lParam);
        return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        // Find reports no match as -1, which is the value of LB_ERR.
        return lParam ? s->items.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam),
                                      message == LB_FINDSTRINGEXACT)
                      : LB_ERR;
    case LB_SELECTSTRING: {
        const int index = lParam ? s->items.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false) : -1;
        // Without a match the existing selection is kept.
        if (index < 0)
            return LB_ERR;
        SetCur(hwnd, index);
        return index;
    }
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETTOPINDEX:
        SetTop(hwnd, static_cast<int>(wParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return ItemHeight(*r, *s);
    case LB_SETITEMHEIGHT:
        // Zero brings back the font's height, because ItemHeight uses values above 0.
        s->itemHeight = static_cast<int>(LOWORD(lParam));
        SyncScroll(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETITEMRECT: {
        if (!s->items.Valid(static_cast<int>(wParam)) || lParam == 0)
            return LB_ERR;
        RECT rc;
        GetClientRect(hwnd, &rc);
        const int h = ItemHeight(*r, *s);
        // Rows scrolled out of view get coordinates outside the client area: row 1 with top 3 and
        // a height of 16 starts at -32.
        const int y = (static_cast<int>(wParam) - s->top) * h;
        *reinterpret_cast<RECT*>(lParam) = RECT{rc.left, y, rc.right, y + h};
        return 0;
    }
    case LB_ITEMFROMPOINT: {
        const int index = IndexAt(hwnd, lParam);
        // The high word is 1 when no item lies under the point; the low word is then the last
        // index, or 0 for an empty list.
        return index < 0 ? MAKELRESULT(std::max(0, s->items.Count() - 1), 1) : MAKELRESULT(index, 0);
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::DialogClass::kListBox, nullptr, dwStyle, rect, pParentWnd, nID);
}

// Asks for the length first, so an invalid index yields an empty string and the buffer has room
// for the terminator that LB_GETTEXT writes.
CString CListBox::GetTextString(int nIndex) const
{
    CString s;
    const int n = GetTextLen(nIndex);
    if (n < 0)
        return s;
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 1);
    SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buf.data()));
    return CString(buf.data());
}

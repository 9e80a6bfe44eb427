// The tab control class (SysTabControl32): items, the current tab, the layout of the
// tab row and the display area, painting, and the selection notifications.
#include "platform/ui/controls/TabCtrl.h"

#include <algorithm>
#include <vector>

#include "platform/ui/controls/CommonCtrlSupport.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/qt/ControlColours.h"
#include "platform/ui/qt/ControlHost.h"

// Runs a tab control window: it stores the items, lays them out in one row, paints them and
// handles selection. TabControlProc creates a TabState in WM_NCCREATE, and the later messages work
// on it. TabRects supplies the tab rectangles to painting, hit testing and TCM_GETITEMRECT, so
// what is drawn and what is clicked agree. Mouse, keyboard and TCM_SETCURFOCUS go through
// ChooseTab, which asks and tells the parent, while TCM_SETCURSEL writes the index directly.
// CTabCtrl wraps the messages for callers.
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

namespace dyvex::ui {

namespace {

struct TabItem {
    CString text;
    // Index into the control's image list; a negative value means no image, and no room is then
    // reserved for one.
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

// cur and focus are indexes into items, with -1 for none. Inserting or deleting an item has to
// shift both, or they would point at a different tab.
struct TabState : ControlState {
    std::vector<TabItem> items;
    int cur = -1;
    int focus = -1;
    HIMAGELIST images = nullptr;
    CSize fixedSize{0, 0};  // TCM_SETITEMSIZE; 0 keeps the measured size
};

// Room around a tab's label and between the tab row and the window edge.
constexpr int kLabelPadding = 6;
// TabRects, PaintState and TCM_ADJUSTRECT all build on this margin plus RowHeight, and the panel
// edge meets the tabs only while they use the same sum.
constexpr int kRowMargin = 2;
constexpr int kPanelInset = 4;

TabState* StateFor(HWND hwnd)
{
    return StateOf<TabState>(hwnd);
}

// A fixed height wins over measurement. Otherwise the row fits the taller of text and icon: a
// 13-pixel text gives 13 + 12 - 2 = 23, a 16-pixel icon needs 22, so the row is 23; a 32-pixel
// icon raises it to 38.
int RowHeight(HWND hwnd, const TabState& s)
{
    if (s.fixedSize.cy > 0)
        return s.fixedSize.cy;
    int h = ControlTextHeight(hwnd) + 2 * kLabelPadding - 2;
    if (s.images != nullptr) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images, &cx, &cy);
        h = std::max(h, cy + 6);
    }
    return h;
}

bool AtBottom(HWND hwnd)
{
    return (GetWindowLongPtrW(hwnd, GWL_STYLE) & TCS_BOTTOM) != 0;
}

// The tabs' rectangles in client coordinates, in item order.
std::vector<CRect> TabRects(HWND hwnd, const TabState& s)
{
    std::vector<CRect> rects;
    CRect client;
    GetClientRect(hwnd, &client);
    const int h = RowHeight(hwnd, s);
    // With a client height of 200 and a row of 23, bottom tabs start at 200 - 2 - 23 = 175; top
    // tabs start at 2.
    const int top = AtBottom(hwnd) ? client.bottom - kRowMargin - h : kRowMargin;
    int imageWidth = 0;
    if (s.images != nullptr) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s.images, &cx, &cy);
        // The 3 is the gap between icon and text. PaintState advances the label by the same cx +
        // 3, and the two must change together or the text will not fit its tab.
        imageWidth = cx + 3;
    }
    int x = kRowMargin;
    for (const TabItem& item : s.items) {
        int w = s.fixedSize.cx;
        // A 40-pixel label measures 40 + 12 = 52, or 71 with a 16-pixel icon. The first tab then
        // covers x from 2 up to 54, and the next starts at 54 with no gap.
        if (w <= 0)
            w = ControlTextExtent(hwnd, item.text).cx + 2 * kLabelPadding + (item.image >= 0 ? imageWidth : 0);
        rects.emplace_back(x, top, x + w, top + h);
        x += w;
    }
    return rects;
}

int HitTab(HWND hwnd, const TabState& s, POINT pt)
{
    // PtInRect leaves out the right and bottom edges, so a point on the border between two tabs
    // belongs to the right-hand one. The result is -1 beside the tabs or in the display area.
    const std::vector<CRect> rects = TabRects(hwnd, s);
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].PtInRect(pt))
            return static_cast<int>(i);
    return -1;
}

// The user's choice of a tab: asked first, then made and announced.
void ChooseTab(HWND hwnd, int index)
{
    TabState* s = StateFor(hwnd);
    // Choosing the current tab again ends here, without a notification. Callers can therefore pass
    // a clamped index and let this test drop the cases where nothing changes.
    if (s == nullptr || index < 0 || index >= static_cast<int>(s->items.size()) || index == s->cur)
        return;
    NMHDR hdr{};
    if (SendNotify(hwnd, TCN_SELCHANGING, &hdr) != 0)
        return;
    // The TCN_SELCHANGING handler may have destroyed the window or deleted items, so the state is
    // fetched again and the index checked against the new count before it is stored.
    if ((s = StateFor(hwnd)) == nullptr || index >= static_cast<int>(s->items.size()))
        return;
    s->cur = index;
    s->focus = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    NMHDR done{};
    // Sent last, after the new index is stored, so a handler that asks for the current selection
    // gets the new tab. The state is not touched afterwards, because this handler too may destroy
    // the window.
    SendNotify(hwnd, TCN_SELCHANGE, &done);
}

void PaintState(HWND hwnd, const PAINTSTRUCT&, HDC hdc, CDC* dc, TabState* s, CRect client)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    // The display area and the strip beside the tabs are the background of the window
    // the control sits on (a dialog's own colour answer), so the labels and check boxes
    // placed over the pages, which ask the same window, lie on the same colour.
    HWND parent = GetParent(hwnd);
    const ControlColours body = AskControlColours(hwnd, WM_CTLCOLORDLG, hdc, parent ? parent : hwnd);
    // Asking for the colours runs the parent's code, so the state passed in may be gone by now and
    // is looked up again before use.
    if ((s = StateFor(hwnd)) == nullptr)
        return;
    // A hollow answer carries no usable fill, so the button face colour stands in for it here and
    // behind the selected tab.
    FillRect(hdc, &client, body.hollow ? GetSysColorBrush(COLOR_BTNFACE) : body.brush);
    const std::vector<CRect> rects = TabRects(hwnd, *s);
    const bool bottom = AtBottom(hwnd);
    const int h = RowHeight(hwnd, *s);
    // The panel is the client area without the tab row. With a 23-pixel row on top it starts at y
    // = 25, exactly where the unselected tabs end.
    CRect panel = client;
    if (bottom)
        panel.bottom = client.bottom - kRowMargin - h;
    else
        panel.top = kRowMargin + h;
    dc->Draw3dRect(&panel, light, shadow);
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(hwnd));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < rects.size(); ++i) {
        CRect tab = rects[i];
        const bool selected = static_cast<int>(i) == s->cur;
        if (selected) {
            // The chosen tab stands out and joins the panel.
            tab.InflateRect(2, 0);
            // Growing one pixel towards the panel covers the panel's border line, which is why the
            // panel is drawn before the tabs. With a row of 23 on top, the tab goes from 2..25 to
            // 0..26 and hides the line at y = 25. Away from the panel it grows by 2, the whole of
            // kRowMargin.
            if (bottom)
                tab.bottom += 2, tab.top -= 1;
            else
                tab.top -= 2, tab.bottom += 1;
        }
        if (selected)
            FillRect(hdc, &tab, body.hollow ? GetSysColorBrush(COLOR_BTNFACE) : body.brush);
        else
            dc->FillSolidRect(&tab, face);
        dc->FillSolidRect(tab.left, tab.top, 1, tab.Height(), light);
        dc->FillSolidRect(tab.right - 1, tab.top, 1, tab.Height(), shadow);
        if (bottom)
            dc->FillSolidRect(tab.left, tab.bottom - 1, tab.Width(), 1, shadow);
        else
            dc->FillSolidRect(tab.left, tab.top, tab.Width(), 1, light);
        // Taken from the plain rectangle, not the enlarged one, so the label does not move when
        // its tab is selected.
        CRect label = rects[i];
        label.DeflateRect(kLabelPadding, 0);
        if (s->images != nullptr && s->items[i].image >= 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(s->images, &cx, &cy);
            // Centres the icon vertically: a 16-pixel icon in a 23-pixel row that starts at 2 is
            // drawn at 2 + (23 - 16) / 2 = 5.
            ImageList_Draw(s->images, s->items[i].image, hdc, label.left, label.top + (label.Height() - cy) / 2, 0);
            label.left += cx + 3;
        }
        dc->DrawText(s->items[i].text, &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (selected && GetFocus() == hwnd) {
            CRect focusRect = rects[i];
            focusRect.DeflateRect(3, 3);
            dc->DrawFocusRect(&focusRect);
        }
    }
    SelectObject(hdc, oldFont);
}

void Paint(HWND hwnd)
{
    PaintControl(hwnd, StateFor, PaintState);
}

// Fills in only the fields named in out->mask and leaves the others alone. The caller supplies the
// text buffer and its size in cchTextMax.
void ReadItem(const TabItem& item, TCITEMW* out)
{
    if (out->mask & TCIF_TEXT)
        CopyTextOut(item.text, out->pszText, out->cchTextMax);
    if (out->mask & TCIF_IMAGE)
        out->iImage = item.image;
    if (out->mask & TCIF_PARAM)
        out->lParam = item.param;
    if (out->mask & TCIF_STATE)
        out->dwState = item.state & out->dwStateMask;
}

void WriteItem(TabItem& item, const TCITEMW& in)
{
    // LPSTR_TEXTCALLBACKW is a marker value, not a pointer to text, so it must be ruled out before
    // the copy. With it or with null the item keeps its text.
    if ((in.mask & TCIF_TEXT) && in.pszText != nullptr && in.pszText != LPSTR_TEXTCALLBACKW)
        item.text = in.pszText;
    if (in.mask & TCIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & TCIF_PARAM)
        item.param = in.lParam;
    // Replaces only the bits in dwStateMask: state 5 with mask 1 and new state 0 becomes 4.
    if (in.mask & TCIF_STATE)
        item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    if (message == WM_NCCREATE) {
        r->controlState = std::make_unique<TabState>();
        return TRUE;
    }
    TabState* s = dynamic_cast<TabState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Taken before the message is handled. The cases below use it before they change the items or
    // call out to the parent, and new cases must do the same.
    const int count = static_cast<int>(s->items.size());
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase, because PaintState fills the whole client area itself.
        return TRUE;
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Without this answer a dialog would use the arrow keys to move between controls, and
        // WM_KEYDOWN would not see them.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int hit = HitTab(hwnd, *s, pt);
        // SetFocus sends messages that can run other code, so s is not used after it; ChooseTab
        // looks the state up for itself.
        if (hit >= 0 && !(r->style & TCS_FOCUSNEVER) && GetFocus() != hwnd)
            SetFocus(hwnd);
        if (hit >= 0)
            ChooseTab(hwnd, hit);
        return 0;
    }
    case WM_KEYDOWN:
        if (count == 0)
            return 0;
        // The clamps keep the index valid at both ends, and ChooseTab ignores a step that stays on
        // the same tab. With no tab chosen (cur is -1), Left and Right both arrive at tab 0.
        if (wParam == VK_LEFT)
            ChooseTab(hwnd, std::max(0, s->cur - 1));
        else if (wParam == VK_RIGHT)
            ChooseTab(hwnd, std::min(count - 1, s->cur + 1));
        else if (wParam == VK_HOME)
            ChooseTab(hwnd, 0);
        else if (wParam == VK_END)
            ChooseTab(hwnd, count - 1);
        return 0;
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_INSERTITEMW: {
        auto* in = reinterpret_cast<const TCITEMW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (in == nullptr || index < 0)
            return -1;
        // An index past the end appends: index 10 with 3 tabs inserts at 3, and 3 is returned.
        const int at = std::min(index, count);
        TabItem item;
        WriteItem(item, *in);
        s->items.insert(s->items.begin() + at, item);
        // With nothing chosen, tab 0 becomes current without a notification, whichever position
        // the new tab took. Otherwise the selection follows its tab: inserting at 1 while tab 1 is
        // current makes it tab 2.
        if (s->cur < 0)
            s->cur = 0;
        else if (at <= s->cur)
            ++s->cur;
        // A focus of -1 stays as it is, since at is 0 or more.
        if (s->focus >= at)
            ++s->focus;
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case TCM_DELETEITEM: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count)
            return FALSE;
        s->items.erase(s->items.begin() + index);
        // The selection moves with the tabs after it; deleting the chosen tab leaves
        // none chosen.
        if (s->cur == index)
            s->cur = -1;
        else if (s->cur > index)
            --s->cur;
        // Follows the same rule as the selection: with focus on tab 2, deleting tab 0 moves it to
        // 1, and deleting tab 2 clears it.
        if (s->focus == index)
            s->focus = -1;
        else if (s->focus > index)
            --s->focus;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->cur = s->focus = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMW: {
        auto* out = reinterpret_cast<TCITEMW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (out == nullptr || index < 0 || index >= count)
            return FALSE;
        ReadItem(s->items[static_cast<size_t>(index)], out);
        return TRUE;
    }
    case TCM_SETITEMW: {
        auto* in = reinterpret_cast<const TCITEMW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (in == nullptr || index < 0 || index >= count)
            return FALSE;
        WriteItem(s->items[static_cast<size_t>(index)], *in);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_GETCURSEL:
        return s->cur;
    case TCM_SETCURSEL: {
        const int index = static_cast<int>(wParam);
        // An index out of range, -1 included, leaves the selection as it is, so this message
        // cannot clear it. A result of -1 can also mean that no tab was chosen before.
        if (index < 0 || index >= count)
            return -1;
        const int old = s->cur;
        s->cur = index;
        s->focus = index;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS:
        // focus can be unset while a tab is current, for example after the first insertion, which
        // sets only cur; the current tab is then the answer.
        return s->focus >= 0 ? s->focus : s->cur;
    case TCM_SETCURFOCUS: {
        // Without buttons the focus tab is the chosen tab: moving it is a user choice.
        const int index = static_cast<int>(wParam);
        if (index >= 0 && index < count)
            ChooseTab(hwnd, index);
        return 0;
    }
    case TCM_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        const int index = static_cast<int>(wParam);
        if (out == nullptr || index < 0 || index >= count)
            return FALSE;
        *out = TabRects(hwnd, *s)[static_cast<size_t>(index)];
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (info == nullptr)
            return -1;
        const int hit = HitTab(hwnd, *s, info->pt);
        info->flags = hit >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
        return hit;
    }
    case TCM_ADJUSTRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (rc == nullptr)
            return 0;
        const int row = kRowMargin + RowHeight(hwnd, *s);
        const bool bottom = AtBottom(hwnd);
        // One formula serves both directions by flipping the sign. With a 23-pixel row on top, the
        // window rectangle 0,0,300,200 becomes the display area 4,29,296,196, and a nonzero wParam
        // turns that back into 0,0,300,200.
        const int sign = wParam ? -1 : 1;
        rc->left += sign * kPanelInset;
        rc->right -= sign * kPanelInset;
        rc->top += sign * (bottom ? kPanelInset : row + kPanelInset);
        rc->bottom -= sign * (bottom ? row + kPanelInset : kPanelInset);
        return 0;
    }
    case TCM_SETITEMSIZE: {
        // The old size has to be measured before fixedSize changes. The width reported is that of
        // the first tab, or the stored width when there are no tabs.
        const std::vector<CRect> rects = TabRects(hwnd, *s);
        const int oldWidth = rects.empty() ? s->fixedSize.cx : rects.front().Width();
        const LRESULT old = MAKELRESULT(static_cast<WORD>(oldWidth), static_cast<WORD>(RowHeight(hwnd, *s)));
        // The words are read as signed, so a negative size is not taken for a huge one; zero or
        // less brings the measured size back.
        s->fixedSize = CSize(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = s->images;
        // Only the handle is stored. The control does not destroy the old or the new list, so the
        // caller must keep the list alive while it is set and dispose of the one returned.
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_SETFONT: {
        const LRESULT res = DefWindowProcW(hwnd, message, wParam, lParam);
        // Row height and measured tab widths come from the font, so the whole control is repainted
        // whatever redraw flag lParam carries.
        InvalidateRect(hwnd, nullptr, TRUE);
        return res;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::DialogClass::kTabControl, nullptr, dwStyle, rect, pParentWnd, nID);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    // The mask decides which arguments count: the zeros passed here are not read, and the new item
    // keeps its default image of -1.
    return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
}

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam)
{
    TCITEMW item{};
    item.mask = nMask;
    // TCITEMW has a writable text pointer because it also serves for reading items back. Insertion
    // only copies from it, so the cast does not lead to a write.
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(nItem, &item);
}

CSize CTabCtrl::SetItemSize(CSize size)
{
    // Width and height travel as 16-bit halves in both directions, so sizes beyond that range do
    // not survive the trip.
    const LRESULT old = SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
    return CSize(LOWORD(old), HIWORD(old));
}

CImageList* CTabCtrl::GetImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)));
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    // A null pImageList sends a null handle, which removes the images; RowHeight and TabRects then
    // stop reserving room for them.
    HIMAGELIST h = pImageList ? pImageList->GetSafeHandle() : nullptr;
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(h))));
}

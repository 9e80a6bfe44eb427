// The header class (SysHeader32): the columns, divider tracking with its
// notifications, heading clicks, the layout message, and painting with sort marks.
#include "platform/ui/controls/HeaderCtrl.h"

#include <algorithm>
#include <vector>

#include "platform/ui/controls/CommonCtrlSupport.h"
#include "platform/ui/controls/ListCtrlState.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/qt/ControlHost.h"

// Runs a column header as a window procedure over state kept per window: the columns, their
// display order and the mouse action in progress. Mouse input goes through one hit test and
// becomes notifications to the parent, whose answer can refuse a drag or a change of width. A
// notification can run code that alters or destroys the control, so state needed after one is
// fetched again. Painting and hit testing share the same computed rectangles, and sort marks come
// from the CMFCHeaderCtrl object if there is one, otherwise from the column's format flags.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CMFCHeaderCtrl, CHeaderCtrl)

namespace dyvex::ui {

namespace {

// One column, stored by item index, which is independent of its place on screen. The defaults are
// what an insertion leaves for fields its mask doesn't name: no width, left-aligned text and no
// image.
struct HeaderItem {
    CString text;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM param = 0;
    int image = -1;
};

// Per-window state, created at WM_NCCREATE. The order vector is a permutation of 0 to items.size()
// - 1, and code here indexes items and rectangles with its values unchecked, so an insertion or
// deletion must update both vectors together. The image list is only borrowed: replacing it hands
// the old handle back and destroys nothing.
struct HeaderState : ControlState {
    std::vector<HeaderItem> items;
    std::vector<int> order;  // display order: item indexes
    HIMAGELIST images = nullptr;
    int tracking = -1;  // the item whose divider is dragged
    // The press position and the width at that moment stay fixed for the whole drag; trackWidth is
    // the width it has reached, which need not be applied to the item yet.
    int trackStartX = 0;
    int trackStartWidth = 0;
    int trackWidth = 0;
    int pressed = -1;  // a heading pressed and not yet released
};

// How far from a divider a press still takes it.
constexpr int kDividerSlop = 4;

HeaderState* StateFor(HWND hwnd)
{
    return StateOf<HeaderState>(hwnd);
}

// Returns rectangles by item index, though they are laid out in display order. Widths 50, 30 and
// 20 with order {2, 0, 1} put item 2 at 0-20, item 0 at 20-70 and item 1 at 70-100.
std::vector<CRect> ItemRects(HWND hwnd, const HeaderState& s)
{
    CRect client;
    GetClientRect(hwnd, &client);
    std::vector<CRect> rects(s.items.size());
    int x = 0;
    for (int index : s.order) {
        const int w = std::max(0, s.items[static_cast<size_t>(index)].width);
        rects[static_cast<size_t>(index)] = CRect(x, 0, x + w, client.bottom);
        x += w;
    }
    return rects;
}

// HDM_HITTEST: the divider wins over the heading it ends; from the right, so a
// zero-width column's divider is found under the next column's left edge only when
// nothing to its right claims the point.
int HitTestAt(HWND hwnd, const HeaderState& s, POINT pt, UINT* flags)
{
    CRect client;
    GetClientRect(hwnd, &client);
    // The vertical test comes first, so a point above or below the header never reaches a divider,
    // and its horizontal position isn't reported.
    if (pt.y < client.top || pt.y >= client.bottom) {
        *flags = pt.y < client.top ? HHT_ABOVE : HHT_BELOW;
        return -1;
    }
    const std::vector<CRect> rects = ItemRects(hwnd, s);
    // With widths 100, 0 and 50, the right edges are 100, 100 and 150. A press at x = 100 misses
    // the third divider (146 to 154) and then meets the zero-width second column, which is
    // returned with HHT_ONDIVOPEN so that a drag can open it again.
    for (auto it = s.order.rbegin(); it != s.order.rend(); ++it) {
        const CRect& rc = rects[static_cast<size_t>(*it)];
        if (pt.x >= rc.right - kDividerSlop && pt.x <= rc.right + kDividerSlop) {
            *flags = rc.Width() == 0 ? HHT_ONDIVOPEN : HHT_ONDIVIDER;
            return *it;
        }
    }
    for (int index : s.order) {
        if (rects[static_cast<size_t>(index)].PtInRect(pt)) {
            *flags = HHT_ONHEADER;
            return index;
        }
    }
    *flags = pt.x < 0 ? HHT_TOLEFT : HHT_NOWHERE;
    return -1;
}

// Returns the parent's answer; callers take nonzero from the "begin", "track" and "changing" codes
// as a refusal. The item pointer goes out as it is, so a handler can edit the caller's structure.
LRESULT NotifyHeader(HWND hwnd, UINT code, int item, HDITEMW* pitem, int button = 0)
{
    NMHEADERW nm{};
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = pitem;
    return SendNotify(hwnd, code, &nm.hdr);
}

// Writes just the fields named in the caller's mask. The display position isn't part of an item,
// so HDM_GETITEM adds it separately.
void FillItem(const HeaderItem& item, HDITEMW* out)
{
    if (out->mask & HDI_WIDTH)
        out->cxy = item.width;
    if (out->mask & HDI_TEXT)
        CopyTextOut(item.text, out->pszText, out->cchTextMax);
    if (out->mask & HDI_FORMAT)
        out->fmt = item.fmt;
    if (out->mask & HDI_LPARAM)
        out->lParam = item.param;
    if (out->mask & HDI_IMAGE)
        out->iImage = item.image;
}

void ApplyItem(HeaderItem& item, const HDITEMW& in)
{
    // A negative width is stored as 0, so a stored width can be added up without further checks.
    if (in.mask & HDI_WIDTH)
        item.width = std::max(0, in.cxy);
    // A null or callback text pointer leaves the old caption in place, as neither points to
    // characters that can be copied.
    if ((in.mask & HDI_TEXT) && in.pszText != nullptr && in.pszText != LPSTR_TEXTCALLBACKW)
        item.text = in.pszText;
    if (in.mask & HDI_FORMAT)
        item.fmt = in.fmt;
    if (in.mask & HDI_LPARAM)
        item.param = in.lParam;
    if (in.mask & HDI_IMAGE)
        item.image = in.iImage;
}

// A change asked for through HDM_SETITEM or made by a drag: the parent may refuse it
// (HDN_ITEMCHANGING nonzero) and is told after (HDN_ITEMCHANGED).
bool ChangeItem(HWND hwnd, int index, HDITEMW change)
{
    // The parent gets the address of this local copy, so any edit it makes during HDN_ITEMCHANGING
    // is what gets applied below.
    if (NotifyHeader(hwnd, HDN_ITEMCHANGING, index, &change) != 0)
        return false;
    // The handler may have destroyed the window or deleted columns, so both the state and the
    // index are checked again before the write.
    HeaderState* s = StateFor(hwnd);
    if (s == nullptr || index < 0 || index >= static_cast<int>(s->items.size()))
        return false;
    ApplyItem(s->items[static_cast<size_t>(index)], change);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyHeader(hwnd, HDN_ITEMCHANGED, index, &change);
    return true;
}

bool SetWidth(HWND hwnd, int index, int width)
{
    HDITEMW change{};
    change.mask = HDI_WIDTH;
    change.cxy = width;
    return ChangeItem(hwnd, index, change);
}

// Gives 1 for ascending, -1 for descending and 0 for no mark. A state held by a CMFCHeaderCtrl
// wins over the format flags, which count only when it has none for this column; a plain
// CHeaderCtrl fails the cast and uses the flags alone.
int SortMark(HWND hwnd, const HeaderItem& item, int index)
{
    if (auto* mfc = dynamic_cast<CMFCHeaderCtrl*>(CWnd::FromHandlePermanent(hwnd))) {
        if (const int state = mfc->GetColumnState(index))
            return state;
    }
    if (item.fmt & HDF_SORTUP)
        return 1;
    if (item.fmt & HDF_SORTDOWN)
        return -1;
    return 0;
}

// The room a sort mark takes at the right of a heading.
constexpr int kSortMarkRoom = 12;

// A small triangle, point up for ascending and down for descending: at the right of the
// heading, or over the middle of its top edge where the caption needs the whole width.
void DrawSortMark(CDC* dc, const CRect& rc, int mark, bool onTop)
{
    const COLORREF color = GetSysColor(COLOR_BTNSHADOW);
    const int size = onTop ? 3 : 4;
    // At the right, the widest row is 7 pixels and runs from rc.right - 13 to rc.right - 7, clear
    // of the caption, which then ends at rc.right - 18.
    const int cx = onTop ? rc.left + rc.Width() / 2 : rc.right - 6 - size;
    const int top = onTop ? rc.top + 1 : rc.top + (rc.Height() - size) / 2;
    for (int row = 0; row < size; ++row) {
        // Each row is 2 * half + 1 pixels wide: with size 4, ascending gives 1, 3, 5, 7 and
        // descending 7, 5, 3, 1.
        const int half = mark > 0 ? row : size - 1 - row;
        dc->FillSolidRect(cx - half, top + row, 2 * half + 1, 1, color);
    }
}

void PaintState(HWND hwnd, const PAINTSTRUCT&, HDC hdc, CDC* dc, HeaderState* s, CRect client)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    dc->FillSolidRect(&client, face);
    // The previous font is kept so that it can be selected back at the end; the caption
    // measurement below depends on the control's font being in the DC.
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(hwnd));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    const std::vector<CRect> rects = ItemRects(hwnd, *s);
    int end = 0;
    for (size_t i = 0; i < s->items.size(); ++i) {
        const CRect& rc = rects[i];
        end = std::max(end, static_cast<int>(rc.right));
        if (rc.Width() <= 0)
            continue;
        const bool pressed = static_cast<int>(i) == s->pressed;
        dc->Draw3dRect(&rc, GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
                       GetSysColor(COLOR_BTNSHADOW));
        CRect label = rc;
        label.DeflateRect(6, 0);
        const HeaderItem& item = s->items[i];
        const int mark = SortMark(hwnd, item, static_cast<int>(i));
        if ((item.fmt & HDF_IMAGE) && s->images != nullptr && item.image >= 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(s->images, &cx, &cy);
            ImageList_Draw(s->images, item.image, hdc, label.left, label.top + (label.Height() - cy) / 2, 0);
            label.left += cx + 3;
        }
        if (mark != 0) {
            // The mark never cuts a caption that the heading has the width for.
            const int caption = dc->GetTextExtent(item.text).cx;
            // For a label 60 wide, a caption up to 48 leaves room for the mark at the right, and
            // one of 49 to 60 sends it to the top edge. Above 60 the caption gets an ellipsis in
            // any case, so the mark returns to the right.
            const bool onTop = caption > label.Width() - kSortMarkRoom && caption <= label.Width();
            DrawSortMark(dc, rc, mark, onTop);
            if (!onTop)
                label.right -= kSortMarkRoom;
        }
        UINT align = DT_LEFT;
        if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
            align = DT_RIGHT;
        else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
            align = DT_CENTER;
        // The shift comes after the mark is drawn, so a pressed heading moves its caption but not
        // its image or mark.
        if (pressed)
            label.OffsetRect(1, 1);
        dc->DrawText(item.text, &label, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    // The strip past the last column is framed like a heading, so the header looks continuous
    // across the whole client width.
    if (end < client.right) {
        CRect rest(end, client.top, client.right, client.bottom);
        dc->Draw3dRect(&rest, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    SelectObject(hdc, oldFont);
}

void Paint(HWND hwnd)
{
    PaintControl(hwnd, StateFor, PaintState);
}

// Ends a drag, if one is active, and tells the parent with HDN_ENDTRACK. Only a commit then sets
// the width, and the parent can still refuse that through HDN_ITEMCHANGING.
void EndTracking(HWND hwnd, bool commit)
{
    HeaderState* s = StateFor(hwnd);
    if (s == nullptr || s->tracking < 0)
        return;
    const int index = s->tracking;
    const int width = s->trackWidth;
    // Cleared before the capture is released: ReleaseCapture causes WM_CAPTURECHANGED, which would
    // otherwise find the drag active and end it a second time as cancelled.
    s->tracking = -1;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    NotifyHeader(hwnd, HDN_ENDTRACK, index, &item);
    if (commit)
        SetWidth(hwnd, index, width);
}

}  // namespace

// Adds 6 pixels to the text height, so text 16 high gives a header of 22. HDM_LAYOUT reserves this
// height.
int HeaderHeightFor(HWND hwnd)
{
    return ControlTextHeight(hwnd) + 6;
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    // The state must exist before the other cases run; until then, messages go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        r->controlState = std::make_unique<HeaderState>();
        return TRUE;
    }
    HeaderState* s = dynamic_cast<HeaderState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Taken on entry, so it is the old count throughout an insertion or deletion, and it can be
    // out of date after a notification.
    const int count = static_cast<int>(s->items.size());
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    // Painting fills the whole client area, so a separate erase would only add flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SETCURSOR: {
        POINT pt;
        // WM_SETCURSOR carries no mouse coordinates, so the position is read from the system and
        // converted for the hit test.
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        UINT flags = 0;
        HitTestAt(hwnd, *s, pt, &flags);
        if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        UINT flags = 0;
        const int hit = HitTestAt(hwnd, *s, pt, &flags);
        if (hit < 0)
            return 0;
        if (flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            item.cxy = s->items[static_cast<size_t>(hit)].width;
            // A double click on a divider is only reported and starts no drag; what to do with it,
            // such as fitting the column, is left to the parent.
            if (message == WM_LBUTTONDBLCLK) {
                NotifyHeader(hwnd, HDN_DIVIDERDBLCLICK, hit, &item);
                return 0;
            }
            if (NotifyHeader(hwnd, HDN_BEGINTRACK, hit, &item) != 0)
                return 0;
            // The HDN_BEGINTRACK handler may have deleted columns or destroyed the window. The
            // width is also read anew below, in case the handler changed it.
            if ((s = StateFor(hwnd)) == nullptr || hit >= static_cast<int>(s->items.size()))
                return 0;
            s->tracking = hit;
            s->trackStartX = pt.x;
            s->trackStartWidth = s->trackWidth = s->items[static_cast<size_t>(hit)].width;
            SetCapture(hwnd);
            return 0;
        }
        // The second press is reported and then falls through to be handled as an ordinary press,
        // so with HDS_BUTTONS its release can still send HDN_ITEMCLICK.
        if (message == WM_LBUTTONDBLCLK) {
            HDITEMW item{};
            NotifyHeader(hwnd, HDN_ITEMDBLCLICK, hit, &item);
            if ((s = StateFor(hwnd)) == nullptr)
                return 0;
        }
        // Without HDS_BUTTONS no heading is ever marked as pressed, and so no HDN_ITEMCLICK is
        // sent. The capture brings the release here even when the mouse has left the header.
        if (r->style & HDS_BUTTONS) {
            s->pressed = hit;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking >= 0) {
            const int x = GET_X_LPARAM(lParam);
            // Measured from the start of the drag, not from the last move, so clamping loses
            // nothing. Pressed at 200 with width 80, a move to 100 gives -20, held at 0, and a
            // move back to 230 gives 110.
            s->trackWidth = std::max(0, s->trackStartWidth + x - s->trackStartX);
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            item.cxy = s->trackWidth;
            const int index = s->tracking;
            if (NotifyHeader(hwnd, HDN_TRACK, index, &item) != 0) {
                EndTracking(hwnd, false);
                return 0;
            }
            // With HDS_FULLDRAG the column follows the mouse; otherwise its width waits for the
            // release. The record is looked up again and locals are used, as the HDN_TRACK handler
            // may have destroyed the window.
            if ((r = Record(hwnd)) != nullptr && (r->style & HDS_FULLDRAG))
                SetWidth(hwnd, index, item.cxy);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (s->tracking >= 0) {
            EndTracking(hwnd, true);
            return 0;
        }
        const int pressed = s->pressed;
        if (pressed < 0)
            return 0;
        // Reset before the capture is released, so that the WM_CAPTURECHANGED this causes finds no
        // press left to cancel.
        s->pressed = -1;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        UINT flags = 0;
        // A click counts only if the release is on the heading that was pressed and outside any
        // divider's reach; dragging off a heading cancels it.
        if (HitTestAt(hwnd, *s, pt, &flags) == pressed && (flags & HHT_ONHEADER)) {
            HDITEMW item{};
            NotifyHeader(hwnd, HDN_ITEMCLICK, pressed, &item);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels a drag without committing its width. The
        // state is fetched again after that because EndTracking notifies the parent.
        if (reinterpret_cast<HWND>(lParam) != hwnd) {
            if (s->tracking >= 0)
                EndTracking(hwnd, false);
            if ((s = StateFor(hwnd)) != nullptr && s->pressed >= 0) {
                s->pressed = -1;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    case HDM_GETITEMCOUNT:
        return count;
    case HDM_INSERTITEMW: {
        auto* in = reinterpret_cast<const HDITEMW*>(lParam);
        const int pos = static_cast<int>(wParam);
        if (in == nullptr || pos < 0)
            return -1;
        // A position past the end appends, and the result is the index really used: inserting at
        // 99 among 3 columns returns 3.
        const int at = std::min(pos, count);
        HeaderItem item;
        ApplyItem(item, *in);
        s->items.insert(s->items.begin() + at, item);
        // Existing indexes from the new one upward move by one before the new index goes in.
        // Inserting at 1 into order {1, 0, 2} first gives {2, 0, 3}, then {2, 1, 0, 3} if no
        // HDI_ORDER places it elsewhere.
        for (int& index : s->order)
            if (index >= at)
                ++index;
        int orderAt = (in->mask & HDI_ORDER) ? std::clamp(in->iOrder, 0, count) : at;
        s->order.insert(s->order.begin() + std::min<int>(orderAt, static_cast<int>(s->order.size())), at);
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case HDM_DELETEITEM: {
        const int index = static_cast<int>(wParam);
        if (index < 0 || index >= count)
            return FALSE;
        s->items.erase(s->items.begin() + index);
        // The index is certain to be found because order is a permutation. Later indexes then
        // close the gap: deleting 1 from {2, 0, 3, 1} leaves {2, 0, 3} and then {1, 0, 2}.
        s->order.erase(std::find(s->order.begin(), s->order.end(), index));
        for (int& i : s->order)
            if (i > index)
                --i;
        if (s->tracking == index)
            EndTracking(hwnd, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case HDM_GETITEMW: {
        auto* out = reinterpret_cast<HDITEMW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (out == nullptr || index < 0 || index >= count)
            return FALSE;
        FillItem(s->items[static_cast<size_t>(index)], out);
        // The display position is found by searching order for the index, the reverse of
        // HDM_ORDERTOINDEX.
        if (out->mask & HDI_ORDER)
            out->iOrder = static_cast<int>(std::find(s->order.begin(), s->order.end(), index) - s->order.begin());
        return TRUE;
    }
    case HDM_SETITEMW: {
        auto* in = reinterpret_cast<const HDITEMW*>(lParam);
        const int index = static_cast<int>(wParam);
        if (in == nullptr || index < 0 || index >= count)
            return FALSE;
        return ChangeItem(hwnd, index, *in) ? TRUE : FALSE;
    }
    case HDM_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        const int index = static_cast<int>(wParam);
        if (out == nullptr || index < 0 || index >= count)
            return FALSE;
        *out = ItemRects(hwnd, *s)[static_cast<size_t>(index)];
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (info == nullptr)
            return -1;
        info->iItem = HitTestAt(hwnd, *s, info->pt, &info->flags);
        return info->iItem;
    }
    case HDM_LAYOUT: {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (layout == nullptr || layout->prc == nullptr || layout->pwpos == nullptr)
            return FALSE;
        // Moves nothing itself: it fills in the position for the caller to apply and cuts the
        // header's strip off the caller's rectangle. With a height of 22, a rectangle of
        // 0,0-300,200 gives a header 300 by 22 at the top and leaves 0,22-300,200. wp.y must be
        // read before rc.top changes.
        RECT& rc = *layout->prc;
        const int height = (r->style & HDS_HIDDEN) ? 0 : HeaderHeightFor(hwnd);
        WINDOWPOS& wp = *layout->pwpos;
        wp.hwnd = hwnd;
        wp.hwndInsertAfter = nullptr;
        wp.x = rc.left;
        wp.y = rc.top;
        wp.cx = rc.right - rc.left;
        wp.cy = height;
        wp.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        rc.top += height;
        return TRUE;
    }
    case HDM_GETORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        // wParam is the room in the caller's array, so a larger array is accepted; setting the
        // order demands the exact count.
        if (out == nullptr || static_cast<int>(wParam) < count)
            return FALSE;
        std::copy(s->order.begin(), s->order.end(), out);
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        auto* in = reinterpret_cast<const int*>(lParam);
        if (in == nullptr || static_cast<int>(wParam) != count)
            return FALSE;
        std::vector<int> order(in, in + count);
        // Once sorted, a permutation has i at each place i: {2, 0, 1} passes, while {0, 0, 2}
        // fails at 1. Accepting a duplicate or an out-of-range value would break the unchecked
        // indexing by order elsewhere.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < count; ++i)
            if (sorted[static_cast<size_t>(i)] != i)
                return FALSE;  // not a permutation
        s->order = order;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case HDM_ORDERTOINDEX: {
        const int order = static_cast<int>(wParam);
        // A position out of range is returned unchanged, so the result alone doesn't show that it
        // was valid.
        return order >= 0 && order < count ? s->order[static_cast<size_t>(order)] : order;
    }
    case HDM_SETIMAGELIST: {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case WM_SETFONT: {
        const LRESULT res = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return res;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::ui::kHeaderClass, nullptr, dwStyle, rect, pParentWnd, nID);
}

// Null detaches the current list. The return value stands for the list that was set before, which
// the header leaves undestroyed.
CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList)
{
    HIMAGELIST h = pImageList ? pImageList->GetSafeHandle() : nullptr;
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(h))));
}

CImageList* CHeaderCtrl::GetImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST)));
}

// Records which marks to show and sorts no data. The column is the key, so setting it again
// replaces its direction. Unless both bAdd and multiple sort are on, earlier columns are dropped
// first, and a negative column then just clears the marks.
void CMFCHeaderCtrl::SetSortColumn(int iColumn, BOOL bIsAscending, BOOL bAdd)
{
    if (!(bAdd && m_bMultipleSort))
        m_sorted.clear();
    if (iColumn >= 0)
        m_sorted[iColumn] = bIsAscending != FALSE;
    // Sort columns may be set before the window exists; the first paint picks them up through
    // GetColumnState.
    if (m_hWnd != nullptr)
        Invalidate();
}

void CMFCHeaderCtrl::RemoveSortColumn(int iColumn)
{
    m_sorted.erase(iColumn);
    if (m_hWnd != nullptr)
        Invalidate();
}

void CMFCHeaderCtrl::RemoveAllSortColumns()
{
    m_sorted.clear();
    if (m_hWnd != nullptr)
        Invalidate();
}

// Gives the first entry held in m_sorted, or -1 if there is none; IsAscending reports on the same
// entry.
int CMFCHeaderCtrl::GetSortColumn() const
{
    return m_sorted.empty() ? -1 : m_sorted.begin()->first;
}

// FALSE also means that no column is sorted, so check GetSortColumn for -1 to tell the two apart.
BOOL CMFCHeaderCtrl::IsAscending() const
{
    return !m_sorted.empty() && m_sorted.begin()->second;
}

// The signed result is what SortMark expects, with 0 letting it fall back to the format flags.
int CMFCHeaderCtrl::GetColumnState(int iColumn) const
{
    auto it = m_sorted.find(iColumn);
    if (it == m_sorted.end())
        return 0;
    return it->second ? 1 : -1;
}

void CMFCHeaderCtrl::EnableMultipleSort(BOOL bEnable)
{
    m_bMultipleSort = bEnable;
    if (!bEnable && m_sorted.size() > 1) {
        // Copied by value because clear() destroys the entry. The one kept is the one
        // GetSortColumn already reported, so its answer doesn't change.
        auto first = *m_sorted.begin();
        m_sorted.clear();
        m_sorted.insert(first);
    }
}

// The ComboBox class: drop-down (with an edit, id 1001) and drop-list combo boxes. Its
// edit and its drop list are real windows (an Edit child, a ListBox popup), so they
// can be subclassed and watched. The items live in the combo box; the list is filled
// from them each time it drops.
#include <QComboBox>

#include <algorithm>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ItemList.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/qt/ControlHost.h"

// ComboBoxProc turns messages into changes of ComboState, whose item list and current index are
// the truth; the edit, the drop list and the Qt widget only show them. Drop copies the items into
// the list and opens it, and CloseUp takes the choice back through Choose, SetCur and ShowText.
// Program changes go through SetCur and notify nobody of a selection, while user choices go
// through Choose and send CBN_SELCHANGE. WM_NCCREATE makes the state and WM_CREATE the child
// windows, so that order is required. Sent messages may destroy the box, so the state is looked up
// again by HWND before further use.
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace dyvex::ui {

int FontItemHeight(const WindowRecord& r);
void AttachDropList(HWND list, HWND combo);
int DropListCur(HWND list);
void DropListSetCur(HWND list, int index);

namespace {

// Held by the window record. The edit is null for a drop-list box, and the painter is null for an
// owner-drawn box without an edit.
struct ComboState : ControlState {
    ItemList items;
    // An index into items, or -1 for no selection. Inserting and deleting items must shift it so
    // that it stays on the same item.
    int cur = -1;
    HWND edit = nullptr;
    HWND list = nullptr;
    bool dropped = false;
    // A count rather than a flag, so that nested changes keep the edit's notifications muted until
    // the outermost one is done.
    int quietEdit = 0;  // edit changes the combo box makes itself
    // The room the open list may take, in pixels; 0 sets no limit.
    int droppedHeight = 0;
    // Caps the rows the open list shows; a list with fewer items is shorter.
    int minVisible = 30;
    QComboBox* painter = nullptr;
    // Owner-drawn boxes: the heights their parent measured (field: item -1).
    bool ownerDraw = false;
    int fieldHeight = 0;
    int itemHeight = 0;
};

ComboState* State(HWND hwnd)
{
    return StateOf<ComboState>(hwnd);
}

bool HasEdit(const WindowRecord& r)
{
    // The type is a two-bit number. CBS_DROPDOWNLIST is 3 and contains the bit of CBS_DROPDOWN,
    // which is 2, so testing that bit alone would give a drop-list box an edit.
    return (r.style & 3) == CBS_DROPDOWN || (r.style & 3) == CBS_SIMPLE;
}

// Painting, the edit's width and the click test all use this one width, so the arrow that is seen
// is the arrow that is hit.
int ArrowWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

bool IsOwnerDraw(const WindowRecord& r)
{
    return (r.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

// An owner-drawn drop-list box without CBS_HASSTRINGS keeps a value per item, not a
// text: what the string messages carry is that value. A box with an edit always keeps
// texts, since its edit shows them.
bool KeepsValues(const WindowRecord& r)
{
    return IsOwnerDraw(r) && !(r.style & CBS_HASSTRINGS) && !HasEdit(r);
}

// Looks for an item by its value, starting after the given index and wrapping round; -1 when none
// matches.
int FindValue(const ItemList& items, int after, DWORD_PTR value)
{
    const int n = items.Count();
    for (int k = 1; k <= n; ++k) {
        // With 3 items and after = 1 the order is 2, 0, 1, so the starting item is tried last. A
        // negative start gives 0, 1, 2. An empty list never enters the loop, so there is no
        // division by zero.
        const int i = ((after < 0 ? -1 : after) + k) % n;
        if (items.At(i).data == value)
            return i;
    }
    return -1;
}

// The parent measures the selection field (item -1) and then the list's items (0).
void MeasureItems(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    ComboState* s = State(hwnd);
    if (r == nullptr || s == nullptr || r->parent == nullptr)
        return;
    // Copied out because the parent's handler may destroy the box between the two messages, which
    // would leave r dangling.
    const HWND parent = r->parent;
    const UINT id = r->id;
    const int fontHeight = FontItemHeight(*r);
    RECT rc;
    GetClientRect(hwnd, &rc);
    int heights[2] = {fontHeight, fontHeight};
    const UINT items[2] = {static_cast<UINT>(-1), 0};
    for (int i = 0; i < 2; ++i) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = id;
        mis.itemID = items[i];
        mis.itemWidth = static_cast<UINT>(std::max(0, static_cast<int>(rc.right)));
        // The font's height is filled in beforehand, so a parent that ignores the message leaves a
        // usable height.
        mis.itemHeight = static_cast<UINT>(fontHeight);
        SendMessageW(parent, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
        // Kept at 1 or more, so a parent that answers 0 does not give rows without height.
        heights[i] = std::max(1, static_cast<int>(mis.itemHeight));
    }
    if ((s = State(hwnd)) != nullptr) {
        s->fieldHeight = heights[0];
        s->itemHeight = heights[1];
    }
}

// An owner-drawn drop-list box: a sunken frame, the arrow button, and the selection
// field drawn by the parent (ODS_COMBOBOXEDIT).
void PaintOwnerDrawn(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    ComboState* s = State(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (r == nullptr || s == nullptr) {
        EndPaint(hwnd, &ps);
        return;
    }
    CDC* dc = CDC::FromHandle(hdc);
    CRect rc;
    GetClientRect(hwnd, &rc);
    const bool enabled = !(r->style & WS_DISABLED);
    dc->FillSolidRect(&rc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    dc->Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    // In a client area of 120 by 22 with an arrow width of 16, the button spans x 102 to 118 and y
    // 2 to 20, and the field given to the parent spans x 3 to 101 and y 3 to 19.
    CRect button(rc.right - 2 - ArrowWidth(), rc.top + 2, rc.right - 2, rc.bottom - 2);
    dc->FillSolidRect(&button, GetSysColor(COLOR_BTNFACE));
    dc->Draw3dRect(&button, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    const CPoint mid = button.CenterPoint();
    const POINT arrow[3] = {{mid.x - 3, mid.y - 1}, {mid.x + 4, mid.y - 1}, {mid.x, mid.y + 3}};
    CBrush arrowBrush(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    CPen noPen(PS_NULL, 0, RGB(0, 0, 0));
    CBrush* oldBrush = dc->SelectObject(&arrowBrush);
    CPen* oldPen = dc->SelectObject(&noPen);
    dc->Polygon(arrow, 3);
    // The old pen and brush go back before the local objects are destroyed, since a GDI object
    // should not be deleted while a DC holds it.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);

    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = r->id;
    // With no selection this is -1 as an unsigned number, and itemData is 0; the owner must check
    // for it before using the index.
    dis.itemID = static_cast<UINT>(s->cur);
    dis.itemAction = ODA_DRAWENTIRE;
    // While the list is open the highlight belongs to the list, so the field is drawn without
    // selection or focus.
    const bool focused = GetFocus() == hwnd && !s->dropped;
    dis.itemState = ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = CRect(rc.left + 3, rc.top + 3, button.left - 1, rc.bottom - 3);
    dis.itemData = s->items.Valid(s->cur) ? s->items.At(s->cur).data : 0;
    // The owner draws with the box's font on the window colours.
    HGDIOBJ oldFont = SelectObject(hdc, r->font ? r->font : GetDefaultGuiFont());
    dc->SetBkColor(GetSysColor(COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    if (r->parent)
        SendMessageW(r->parent, WM_DRAWITEM, r->id, reinterpret_cast<LPARAM>(&dis));
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

CString CurText(const ComboState& s)
{
    return s.items.Valid(s.cur) ? s.items.At(s.cur).text : CString();
}

// Call this after the current item or its text changes. The text goes to the edit if there is one,
// else to the widget's single item.
void ShowText(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    ComboState* s = State(hwnd);
    if (r == nullptr || s == nullptr)
        return;
    const CString text = CurText(*s);
    if (s->edit) {
        // Setting the text makes the edit report EN_UPDATE and EN_CHANGE; while the count is above
        // 0 they are not passed on to the parent as user edits.
        ++s->quietEdit;
        SetWindowTextW(s->edit, text);
        // The edit's messages may have destroyed the box, so the count is lowered only if the
        // state is still there.
        if ((s = State(hwnd)) != nullptr)
            --s->quietEdit;
    } else if (s->painter) {
        s->painter->setItemText(0, ToQt(text));
    }
    // s may have become null in the edit branch above.
    if (s && s->ownerDraw)
        InvalidateRect(hwnd, nullptr, FALSE);
}

void SetCur(HWND hwnd, int index)
{
    ComboState* s = State(hwnd);
    if (s == nullptr)
        return;
    // An index outside the list clears the selection.
    s->cur = s->items.Valid(index) ? index : -1;
    ShowText(hwnd);
    // The whole text is selected, so typing replaces it.
    if ((s = State(hwnd)) != nullptr && s->edit && s->cur >= 0)
        SendMessageW(s->edit, EM_SETSEL, 0, -1);
}

// A choice made by the user.
void Choose(HWND hwnd, int index)
{
    ComboState* s = State(hwnd);
    // Picking the item that is already current changes nothing and sends no CBN_SELCHANGE.
    if (s == nullptr || !s->items.Valid(index) || index == s->cur)
        return;
    SetCur(hwnd, index);
    // Sent after SetCur, so a handler that asks for CB_GETCURSEL gets the new item.
    NotifyParent(hwnd, CBN_SELCHANGE);
}

// The height of the field alone: the box is one line high whatever height it is given.
int FieldHeight(const WindowRecord& r, const ComboState& s)
{
    // The 6 is the inset of 3 above and below that PaintOwnerDrawn leaves round the field: a
    // measured height of 16 makes a box 22 high.
    return s.ownerDraw ? s.fieldHeight + 6 : FontItemHeight(r) + 8;
}

void FitHeight(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    ComboState* s = State(hwnd);
    if (r == nullptr || s == nullptr)
        return;
    const int height = FieldHeight(*r, *s);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // The test also ends the recursion: SetWindowPos leads to WM_SIZE, which finds the height
    // already right and does not come back here.
    if (wr.bottom - wr.top != height)
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (s->edit) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // At 120 pixels wide with an arrow width of 16, the edit is 98 wide and ends at 101, three
        // pixels short of the arrow. The lower bound of 0 guards boxes narrower than that.
        MoveWindow(s->edit, 3, 3, std::max(0, static_cast<int>(rc.right) - ArrowWidth() - 6),
                   std::max(0, static_cast<int>(rc.bottom) - 6), TRUE);
    }
}

void Drop(HWND hwnd)
{
    ComboState* s = State(hwnd);
    if (s == nullptr || s->dropped || s->list == nullptr)
        return;
    // The parent hears first, so that it can fill the box just before the list is copied. Its
    // handler may also destroy the box or open the list itself, hence the second test.
    NotifyParent(hwnd, CBN_DROPDOWN);
    if ((s = State(hwnd)) == nullptr || s->dropped)
        return;
    // The list shows the combo box's items as they are now.
    SendMessageW(s->list, LB_RESETCONTENT, 0, 0);
    // In a box that keeps values the texts are empty, and these calls serve to give the list the
    // right number of rows.
    for (int i = 0; i < s->items.Count(); ++i)
        SendMessageW(s->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s->items.At(i).text.GetString()));
    if (s->ownerDraw)
        SendMessageW(s->list, LB_SETITEMHEIGHT, 0, MAKELPARAM(s->itemHeight, 0));
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const int itemHeight = static_cast<int>(SendMessageW(s->list, LB_GETITEMHEIGHT, 0, 0));
    // With 20 items, a cap of 30, a room of 100 and rows of 16, this gives 20 and the next step
    // cuts it to 100 / 16 = 6. The list is then 6 * 16 + 2 = 98 high. An empty list still shows
    // one row.
    int rows = std::max(1, std::min(s->items.Count(), s->minVisible));
    if (s->droppedHeight > 0)
        rows = std::max(1, std::min(rows, std::max(s->droppedHeight / std::max(1, itemHeight), 1)));
    SetWindowPos(s->list, HWND_TOP, wr.left, wr.bottom, wr.right - wr.left, rows * itemHeight + 2,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    DropListSetCur(s->list, s->cur);
    s->dropped = true;
    // With the capture, the list also gets mouse clicks made outside it.
    SetCapture(s->list);
}

// Closes the list, taking the highlighted row when ok is true. The parent hears CBN_SELCHANGE if
// the item changed, then CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP. A closed list makes
// this a no-op, so callers need not check.
void CloseUp(HWND hwnd, bool ok)
{
    ComboState* s = State(hwnd);
    if (s == nullptr || !s->dropped)
        return;
    // Cleared before the capture is released and the list hidden, so a call back into CloseUp from
    // either step returns at once.
    s->dropped = false;
    const int chosen = DropListCur(s->list);
    if (GetCapture() == s->list)
        ReleaseCapture();
    ShowWindow(s->list, SW_HIDE);
    if (ok) {
        Choose(hwnd, chosen);
        NotifyParent(hwnd, CBN_SELENDOK);
    } else {
        NotifyParent(hwnd, CBN_SELENDCANCEL);
    }
    NotifyParent(hwnd, CBN_CLOSEUP);
}

void MoveBy(HWND hwnd, int key)
{
    ComboState* s = State(hwnd);
    if (s == nullptr || s->items.Count() == 0)
        return;
    const int last = s->items.Count() - 1;
    // While the list is open, movement starts from its highlighted row, which the mouse may have
    // moved away from the current item.
    const int from = s->dropped ? DropListCur(s->list) : s->cur;
    int next = from;
    switch (key) {
    // With nothing selected, Up goes to the first item; Down reaches the same one, since -1 + 1 is
    // 0.
    case VK_UP: next = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: next = from + 1; break;
    case VK_PRIOR: next = from - 10; break;
    case VK_NEXT: next = from + 10; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = last; break;
    // Keys that do not move the selection leave here, as ComboBoxProc passes on every key it does
    // not handle itself.
    default: return;
    }
    // Stops at the ends without wrapping: Page Down from 3 in a list of 9 asks for 13 and gets 8.
    next = std::clamp(next, 0, last);
    if (s->dropped)
        DropListSetCur(s->list, next);
    // The choice takes effect at once even with the list open, so the parent gets CBN_SELCHANGE
    // for each step.
    Choose(hwnd, next);
}

void CreateParts(HWND hwnd, WindowRecord& r, const CREATESTRUCT* cs)
{
    auto* s = dynamic_cast<ComboState*>(r.controlState.get());
    // The height given at creation is meant for the open list; FitHeight below shrinks the box
    // itself to one line.
    s->droppedHeight = cs ? cs->cy : 0;
    s->ownerDraw = IsOwnerDraw(r);
    // An owner-drawn drop list draws its own face; with an edit Qt still paints the frame.
    if (!s->ownerDraw || HasEdit(r)) {
        s->painter = new QComboBox;
        // ShowText writes to item 0, so one item has to exist from the start.
        s->painter->addItem(QString());
        AttachControlWidget(r, s->painter, false);
    }
    if (s->ownerDraw) {
        // Must come before FitHeight, which computes an owner-drawn box's height from the measured
        // field.
        MeasureItems(hwnd);
        if ((s = State(hwnd)) == nullptr)
            return;
    }
    if (HasEdit(r)) {
        // Created without a size; FitHeight places it at the end.
        s->edit = CreateWindowExW(0, dyvex::DialogClass::kEdit, r.text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                  0, 0, hwnd, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(IDC_COMBO_EDIT)),
                                  nullptr, nullptr);
        // The Qt widget that paints the frame goes to the back, or it would cover the edit.
        if (WindowRecord* self = Record(hwnd); self && self->control)
            self->control->lower();
    }
    if ((s = State(hwnd)) == nullptr)
        return;
    // A popup, not a child, so it can reach beyond the box and its parent. It stays hidden until
    // Drop shows it.
    s->list = CreateWindowExW(0, dyvex::DialogClass::kListBox, nullptr, WS_POPUP | WS_BORDER | WS_VSCROLL, 0, 0, 10,
                              10, hwnd, nullptr, nullptr, nullptr);
    AttachDropList(s->list, hwnd);
    FitHeight(hwnd);
}

}  // namespace

bool ComboOwnerDrawn(HWND combo)
{
    ComboState* s = State(combo);
    return s && s->ownerDraw;
}

bool ComboDropped(HWND combo)
{
    ComboState* s = State(combo);
    return s && s->dropped;
}

// Tells whether a window is the edit of one of these boxes. The class procedure is checked before
// the state is read, and *combo is written only on success.
bool IsComboEdit(HWND edit, HWND* combo)
{
    HWND parent = GetParent(edit);
    WindowRecord* p = Record(parent);
    if (p == nullptr || p->wndClass == nullptr || p->wndClass->proc != &ComboBoxProc)
        return false;
    ComboState* s = State(parent);
    if (s == nullptr || s->edit != edit)
        return false;
    *combo = parent;
    return true;
}

void ComboListChosen(HWND combo, bool ok)
{
    CloseUp(combo, ok);
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    if (message == WM_NCCREATE) {
        r->controlState = std::make_unique<ComboState>();
        // WS_VSCROLL and WS_HSCROLL belong to the drop-down list; the box itself shows
        // no window scroll bar beside its field.
        r->ownScrollBars = true;
        LayoutWidget(*r);
        return TRUE;
    }
    ComboState* s = dynamic_cast<ComboState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const bool sorted = (r->style & CBS_SORT) != 0;
    switch (message) {
    case WM_CREATE:
        CreateParts(hwnd, *r, reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    case WM_DESTROY:
        // The list is a popup and does not go away as a child would, so it is destroyed here if it
        // still exists.
        if (s->list && IsWindow(s->list))
            DestroyWindow(s->list);
        return 0;
    case WM_SIZE: {
        // As at creation, a height beyond the field's is the room the drop list may take:
        // a box moved to its list's height must not grow into a tall field whose text sits
        // below its parent's edge.
        RECT wr;
        GetWindowRect(hwnd, &wr);
        const int given = static_cast<int>(wr.bottom - wr.top);
        // For a field height of 22, a resize to 200 stores 200 as the list's room and puts the box
        // back to 22. A resize to 22 or less keeps the stored room and only refits the edit.
        if (given > FieldHeight(*r, *s)) {
            s->droppedHeight = given;
            FitHeight(hwnd);
            return 0;
        }
        if (s->edit) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            MoveWindow(s->edit, 3, 3, std::max(0, static_cast<int>(rc.right) - ArrowWidth() - 6),
                       std::max(0, static_cast<int>(rc.bottom) - 6), TRUE);
        }
        return 0;
    }
    case WM_SETFONT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        if ((r = Record(hwnd)) != nullptr && r->control)
            ApplyFont(*r, r->control);
        if (s->edit)
            SendMessageW(s->edit, WM_SETFONT, wParam, lParam);
        if (s->list)
            SendMessageW(s->list, WM_SETFONT, wParam, lParam);
        // Runs after the new font is in place, because the field's height may follow from it.
        FitHeight(hwnd);
        return 0;
    case WM_ENABLE:
        if (s->ownerDraw)
            InvalidateRect(hwnd, nullptr, FALSE);
        if (r->control)
            r->control->setEnabled(wParam != 0);
        if (s->edit)
            EnableWindow(s->edit, wParam != 0);
        return 0;
    case WM_SETTEXT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        if (s->edit) {
            ++s->quietEdit;
            SetWindowTextW(s->edit, reinterpret_cast<LPCWSTR>(lParam));
            if ((s = State(hwnd)) != nullptr)
                --s->quietEdit;
            return TRUE;
        } else {
            // Without an edit, setting the text means choosing the item whose whole text matches.
            // With no match the selection stays and CB_ERR comes back.
            const int index = lParam ? s->items.Find(-1, reinterpret_cast<LPCWSTR>(lParam), true) : -1;
            if (index < 0)
                return CB_ERR;
            SetCur(hwnd, index);
            return TRUE;
        }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (s->edit)
            return SendMessageW(s->edit, message, wParam, lParam);
        const CString text = CurText(*s);
        if (message == WM_GETTEXTLENGTH)
            return text.GetLength();
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        const int cap = static_cast<int>(wParam);
        if (buf == nullptr || cap <= 0)
            return 0;
        // One place is kept for the terminating null: a buffer of 4 for "Hello" receives "Hel" and
        // the result is 3.
        const int n = std::min(cap - 1, text.GetLength());
        std::copy(text.GetString(), text.GetString() + n, buf);
        buf[n] = 0;
        return n;
    }
    case WM_GETDLGCODE:
        // While the list is open the box asks for all keys, so Enter and Escape close the list
        // here instead of acting on the dialog.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        if (s->edit) {
            // The edit takes the focus and reports EN_SETFOCUS, from which the parent gets its one
            // CBN_SETFOCUS; the return skips the one below.
            SetFocus(s->edit);
            return 0;
        }
        if (s->ownerDraw)
            InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s->edit)
            return 0;
        if (s->ownerDraw)
            InvalidateRect(hwnd, nullptr, FALSE);
        CloseUp(hwnd, false);
        NotifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_COMMAND:
        // The second test matters for a box without an edit: a command with no control window has
        // lParam 0, which would equal the null handle.
        if (reinterpret_cast<HWND>(lParam) == s->edit && s->edit) {
            switch (HIWORD(wParam)) {
            case EN_CHANGE:
                if (s->quietEdit == 0)
                    NotifyParent(hwnd, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                if (s->quietEdit == 0)
                    NotifyParent(hwnd, CBN_EDITUPDATE);
                break;
            case EN_SETFOCUS:
                NotifyParent(hwnd, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS:
                CloseUp(hwnd, false);
                NotifyParent(hwnd, CBN_KILLFOCUS);
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // With an edit, the focus is already where it belongs if the edit has it; sending it to
        // the box again would only make it go round.
        HWND focusTarget = s->edit ? s->edit : hwnd;
        if (GetFocus() != focusTarget)
            SetFocus(hwnd);
        if ((s = State(hwnd)) == nullptr)
            return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        const bool onArrow = GET_X_LPARAM(lParam) >= rc.right - ArrowWidth();
        // A click on an open box closes it without taking the highlighted row. A closed one opens
        // on a click anywhere if it has no edit, else only on the arrow.
        if (s->dropped)
            CloseUp(hwnd, false);
        else if (!s->edit || onArrow)
            Drop(hwnd);
        return 0;
    }
    case WM_SYSKEYDOWN:
        // Alt with Up or Down opens the list, or closes it and takes the highlighted row, as F4
        // does.
        if (wParam == VK_DOWN || wParam == VK_UP) {
            if (s->dropped)
                CloseUp(hwnd, true);
            else
                Drop(hwnd);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_F4:
            if (s->dropped)
                CloseUp(hwnd, true);
            else
                Drop(hwnd);
            return 0;
        case VK_RETURN:
            CloseUp(hwnd, true);
            return 0;
        case VK_ESCAPE:
            CloseUp(hwnd, false);
            return 0;
        default:
            MoveBy(hwnd, static_cast<int>(wParam));
            return 0;
        }
    case WM_CHAR:
        // Control characters below the space are ignored, and a box with an edit leaves typing to
        // the edit. The search goes on from the current item.
        if (!s->edit && wParam >= 0x20) {
            const wchar_t c[2] = {static_cast<wchar_t>(wParam), 0};
            const int index = s->items.Find(s->cur, c, false);
            if (index >= 0) {
                if (s->dropped)
                    DropListSetCur(s->list, index);
                Choose(hwnd, index);
            }
        }
        return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const bool values = KeepsValues(*r);
        const CString text = (lParam && !values) ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        // Items that keep values are never sorted, as their texts are all empty; they stay in the
        // order they were added.
        const int index = message == CB_ADDSTRING ? s->items.Add(text, sorted && !values)
                                                  : s->items.Insert(static_cast<int>(wParam), text);
        if (index < 0)
            return CB_ERR;
        if (values)
            s->items.At(index).data = static_cast<DWORD_PTR>(lParam);
        // An item put at or before the selection moves it down by one: with item 2 selected,
        // inserting at 1 makes it 3. No selection is -1 and stays so, since index is at least 0
        // here.
        if (s->cur >= index)
            ++s->cur;
        return index;
    }
    case CB_DELETESTRING: {
        const int index = static_cast<int>(wParam);
        if (!s->items.Delete(index))
            return CB_ERR;
        // Deleting the selected item clears the selection, but text in an edit stays. Deleting an
        // earlier one shifts the index: with 3 selected, deleting 1 makes it 2.
        if (s->cur == index) {
            s->cur = -1;
            if (!s->edit)
                ShowText(hwnd);
        } else if (s->cur > index) {
            --s->cur;
        }
        return s->items.Count();
    }
    case CB_RESETCONTENT:
        s->items.Clear();
        s->cur = -1;
        ShowText(hwnd);
        return CB_OKAY;
    case CB_GETCOUNT:
        return s->items.Count();
    case CB_SETCURSEL: {
        const int index = static_cast<int>(wParam);
        SetCur(hwnd, index);
        // An index of -1 is the way to clear the selection, and it returns CB_ERR although it did
        // its work.
        return s->items.Valid(index) ? index : CB_ERR;
    }
    case CB_GETCURSEL:
        return s->cur;
    case CB_GETLBTEXT: {
        const int index = static_cast<int>(wParam);
        if (!s->items.Valid(index) || lParam == 0)
            return CB_ERR;
        const CString& t = s->items.At(index).text;
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        // The message carries no buffer size, so the caller must provide CB_GETLBTEXTLEN
        // characters plus one for the null.
        std::copy(t.GetString(), t.GetString() + t.GetLength(), out);
        out[t.GetLength()] = 0;
        return t.GetLength();
    }
    case CB_GETLBTEXTLEN:
        return s->items.Valid(static_cast<int>(wParam)) ? s->items.At(static_cast<int>(wParam)).text.GetLength()
                                                        : CB_ERR;
    case CB_GETITEMDATA:
        return s->items.Valid(static_cast<int>(wParam)) ? static_cast<LRESULT>(s->items.At(static_cast<int>(wParam)).data)
                                                        : CB_ERR;
    case CB_SETITEMDATA:
        if (!s->items.Valid(static_cast<int>(wParam)))
            return CB_ERR;
        s->items.At(static_cast<int>(wParam)).data = static_cast<DWORD_PTR>(lParam);
        return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        if (KeepsValues(*r))
            return FindValue(s->items, static_cast<int>(wParam), static_cast<DWORD_PTR>(lParam));
        return lParam ? s->items.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam),
                                      message == CB_FINDSTRINGEXACT)
                      : CB_ERR;
    case CB_SELECTSTRING: {
        const int index = KeepsValues(*r) ? FindValue(s->items, static_cast<int>(wParam), static_cast<DWORD_PTR>(lParam))
                          : lParam ? s->items.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false)
                                   : -1;
        if (index < 0)
            return CB_ERR;
        SetCur(hwnd, index);
        return index;
    }
    case CB_LIMITTEXT:
        if (s->edit)
            SendMessageW(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return s->edit ? SendMessageW(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!s->edit)
            return CB_ERR;
        // The casts through short keep the sign: 0xFFFF in the high word becomes -1, so a start of
        // 0 with an end of -1 selects all.
        SendMessageW(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                     static_cast<short>(HIWORD(lParam)));
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam)
            Drop(hwnd);
        else
            CloseUp(hwnd, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam && s->list)
            GetWindowRect(s->list, reinterpret_cast<RECT*>(lParam));
        return TRUE;
    case CB_SETMINVISIBLE:
        s->minVisible = std::max(1, static_cast<int>(wParam));
        return TRUE;
    case CB_GETMINVISIBLE:
        return s->minVisible;
    case CB_SETCUEBANNER:
        if (s->edit)
            return SendMessageW(s->edit, EM_SETCUEBANNER, wParam, lParam);
        return FALSE;
    case CB_GETITEMHEIGHT:
        if (s->ownerDraw)
            return static_cast<int>(wParam) == -1 ? s->fieldHeight : s->itemHeight;
        return FontItemHeight(*r);
    case CB_SETITEMHEIGHT:
        // Heights can be set only for owner-drawn boxes, and 0 is refused. A new item height
        // reaches the list the next time it opens.
        if (!s->ownerDraw || LOWORD(lParam) == 0)
            return CB_ERR;
        if (static_cast<int>(wParam) == -1)
            s->fieldHeight = LOWORD(lParam);
        else
            s->itemHeight = LOWORD(lParam);
        FitHeight(hwnd);
        return 0;
    case WM_PAINT:
        // An owner-drawn box that has an edit is not painted here; its frame comes from the Qt
        // widget and its text from the edit.
        if (s->ownerDraw && !s->edit) {
            PaintOwnerDrawn(hwnd);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // The requests of the box's edit and drop list go on to the box's parent.
        if (r->IsChild() && r->parent)
            return SendMessageW(r->parent, message, wParam, lParam);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::DialogClass::kComboBox, nullptr, dwStyle, rect, pParentWnd, nID);
}

// Both owner-draw messages count as handled, even when the virtual methods are not overridden.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    } else if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    } else {
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
// Doing nothing keeps the font height that MeasureItems filled in.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString.Empty();
    const int n = GetLBTextLen(nIndex);
    // A bad index gives CB_ERR, which is negative, and rString is left empty.
    if (n < 0)
        return;
    // One element more than the text, for the null that CB_GETLBTEXT writes after it.
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 1);
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buf.data()));
    rString = buf.data();
}

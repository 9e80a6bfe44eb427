// CListCtrl's members that do more than send one message, and the label editor: an
// edit over the row's label that ends with Enter (commit), Esc (cancel) or the loss of
// the focus (commit).
#include "platform/ui/controls/ListCtrl.h"

#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/CommonCtrlSupport.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/HeaderCtrl.h"
#include "platform/ui/controls/ListCtrlState.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/qt/ControlHost.h"

// Packs arguments into the structures that the list view messages expect, and runs the in-place
// label editor. BeginListLabelEdit asks the parent, places a LabelEdit over the label and records
// it in ListViewState; the editor's keys or loss of focus lead to EndListLabelEdit, which removes
// it, reports the result and stores an accepted text. Notifications can destroy the list or change
// its rows, so the state is looked up again after them. The header wrapper made by GetHeaderCtrl
// belongs to the CListCtrl, while LabelEdit objects delete themselves.
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace dyvex::ui {

namespace {

// The editor's id, as the list control gives it.
constexpr UINT kLabelEditId = 1;

// Allocated with new and deleted by its own PostNcDestroy once the window is gone, so no one else
// may delete it after creation or keep a pointer beyond the edit.
class LabelEdit : public CEdit {
public:
    explicit LabelEdit(HWND list) : m_list(list) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_GETDLGCODE:
            // In a dialog, Enter and Esc would otherwise go to the default and cancel buttons and
            // not reach the editor.
            return DLGC_WANTALLKEYS | CEdit::WindowProc(message, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                // This destroys the window and with it this object, so the handler must return
                // without touching a member.
                EndListLabelEdit(m_list, wParam == VK_ESCAPE);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == 13 || wParam == 27)
                return 0;  // no beep, no new line
            break;
        case WM_KILLFOCUS: {
            // The base class handles the message first, because the editor may no longer exist
            // after EndListLabelEdit.
            const LRESULT res = CEdit::WindowProc(message, wParam, lParam);
            EndListLabelEdit(m_list, false);
            return res;
        }
        default:
            break;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { delete this; }

private:
    HWND m_list;
};

// Sends a label notification and returns the answer. A null text tells the handler that the edit
// was cancelled; otherwise cchTextMax counts the terminator, so "abc" gives 4.
LRESULT SendDispInfo(HWND list, UINT code, int row, LPWSTR text, LPARAM param)
{
    NMLVDISPINFOW nm{};
    nm.item.mask = LVIF_TEXT | LVIF_PARAM;
    nm.item.iItem = row;
    nm.item.iSubItem = 0;
    nm.item.pszText = text;
    nm.item.cchTextMax = text ? static_cast<int>(std::wcslen(text)) + 1 : 0;
    nm.item.lParam = param;
    return SendNotify(list, code, &nm.hdr);
}

}  // namespace

// Returns the editor's window, or null when the row is invalid, the parent refuses or the window
// cannot be made.
HWND BeginListLabelEdit(HWND list, int row)
{
    auto* s = StateOf<ListViewState>(list);
    if (s == nullptr)
        return nullptr;
    // An edit still open is committed first, since the state has room for one. Its notification
    // may remove rows or the list itself, which is why state and row are tested afterwards.
    if (s->edit != nullptr)
        EndListLabelEdit(list, false);
    if ((s = StateOf<ListViewState>(list)) == nullptr || row < 0 || row >= static_cast<int>(s->rows.size()))
        return nullptr;
    CString text = s->rows[static_cast<size_t>(row)].texts.empty() ? CString() : s->rows[static_cast<size_t>(row)].texts[0];
    const LPARAM param = s->rows[static_cast<size_t>(row)].param;
    // A writable copy with its terminator, because pszText is not const and the handler may write
    // to it.
    std::vector<wchar_t> buffer(text.GetString(), text.GetString() + text.GetLength() + 1);
    // A nonzero answer refuses the edit.
    if (SendDispInfo(list, LVN_BEGINLABELEDITW, row, buffer.data(), param) != 0)
        return nullptr;
    if ((s = StateOf<ListViewState>(list)) == nullptr || row >= static_cast<int>(s->rows.size()))
        return nullptr;
    // Scrolling has to come before the label is measured, or the editor would be placed at the old
    // position.
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    CRect rc;
    ListLabelRect(list, row, &rc);
    CRect client;
    GetClientRect(list, &client);
    // Wide enough for the text, within the window.
    const int wanted = ControlTextExtent(list, text).cx + 16;
    // Grows to fit the text but stops at the client edge. With left 10, right 60 and 90 wanted,
    // right becomes 100, or 80 in a client area 80 wide.
    rc.right = std::min(static_cast<int>(client.right), std::max(static_cast<int>(rc.right), static_cast<int>(rc.left) + wanted));
    auto* edit = new LabelEdit(list);
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rc, CWnd::FromHandle(list), kLabelEditId)) {
        delete edit;
        return nullptr;
    }
    if ((s = StateOf<ListViewState>(list)) == nullptr) {
        edit->DestroyWindow();
        return nullptr;
    }
    // EndListLabelEdit does nothing until this is set, so the window and its row are recorded
    // before the editor takes the focus.
    s->edit = edit->m_hWnd;
    s->editRow = row;
    edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(list)), FALSE);
    edit->SetWindowText(text);
    // Selects the full text, so typing replaces it.
    edit->SetSel(0, -1);
    edit->SetFocus();
    return s->edit;
}

// Closes the editor and then reports the result. Enter, Esc and loss of focus all arrive here, and
// closing itself causes a loss of focus, so nested calls must be harmless: they return while
// editEnding is set or when no editor is recorded.
void EndListLabelEdit(HWND list, bool cancel)
{
    auto* s = StateOf<ListViewState>(list);
    if (s == nullptr || s->edit == nullptr || s->editEnding)
        return;
    s->editEnding = true;
    HWND edit = s->edit;
    const int row = s->editRow;
    CString text;
    {
        // The text has to be read while the window still exists.
        const int n = GetWindowTextLengthW(edit);
        std::vector<wchar_t> buf(static_cast<size_t>(n) + 1, L'\0');
        GetWindowTextW(edit, buf.data(), n + 1);
        text = buf.data();
    }
    // Rows may have been removed while the editor was open; without a row the editor closes and no
    // notification is sent.
    const bool valid = row >= 0 && row < static_cast<int>(s->rows.size());
    const LPARAM param = valid ? s->rows[static_cast<size_t>(row)].param : 0;
    // The editor goes before the answer, so a handler that opens a new one finds the
    // list free.
    s->edit = nullptr;
    s->editRow = -1;
    // Moves the focus to the list only if the editor still has it; when the user has clicked
    // elsewhere, the focus stays there.
    if (GetFocus() == edit)
        SetFocus(list);
    DestroyWindow(edit);
    if (valid) {
        std::vector<wchar_t> buffer(text.GetString(), text.GetString() + text.GetLength() + 1);
        const LRESULT keep = SendDispInfo(list, LVN_ENDLABELEDITW, row, cancel ? nullptr : buffer.data(), param);
        // The new text is stored only if the parent answers nonzero. It is taken from the buffer
        // the handler saw, so changes made there in place are kept.
        if (!cancel && keep != 0) {
            LVITEMW item{};
            item.iSubItem = 0;
            item.pszText = buffer.data();
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        }
    }
    // The handler may have destroyed the list, and the flag with it.
    if ((s = StateOf<ListViewState>(list)) != nullptr)
        s->editEnding = false;
}

}  // namespace dyvex::ui

CListCtrl::~CListCtrl()
{
    // The header window belongs to the list window: it outlives this object when the
    // list does.
    if (m_ownedHeader && m_ownedHeader->m_hWnd != nullptr)
        m_ownedHeader->UnsubclassWindow();
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::DialogClass::kListView, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPWSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    // A width or subitem of -1 means "not given": its mask bit stays clear, so the control does
    // not read the field.
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount) const
{
    // A count of -1 stands for all columns, as counted by the header; piArray must have room for
    // that many.
    if (iCount == -1)
        iCount = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
    return static_cast<BOOL>(
        SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(piArray)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header == nullptr)
        return nullptr;
    // A header a subclass attached (CMFCListCtrl's) is that object; otherwise the list
    // keeps a plain one for the header.
    if (auto* own = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(header)))
        return own;
    // Wraps the list's existing header window. The wrapper is handed to m_ownedHeader once
    // subclassing succeeds, so callers must not delete it, and later calls find it through the
    // permanent map.
    auto* plain = new CHeaderCtrl;
    if (!plain->SubclassWindow(header)) {
        delete plain;
        return nullptr;
    }
    m_ownedHeader.reset(plain);
    return plain;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Grown until the text fits.
    std::vector<wchar_t> buf(256);
    for (;;) {
        LVITEM item{};
        item.iSubItem = nSubItem;
        item.pszText = buf.data();
        item.cchTextMax = static_cast<int>(buf.size());
        const int n = static_cast<int>(
            SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        // A result that fills the buffer may have been cut off, so the size doubles and the text
        // is read again: 254 characters fit in the first 256, while 255 cause a second pass with
        // 512.
        if (n < static_cast<int>(buf.size()) - 1)
            return CString(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPWSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

// Gives 0 when the item cannot be read, the same as for stored data of 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    // The mask names LVIF_PARAM alone, so the null text and zero state passed along are not
    // applied.
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return SetItemState(nItem, &item);
}

// A POSITION holds the index plus one, so that item 0 is not mistaken for the end: item 4 becomes
// 5, and no selection (-1) becomes null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}

// Returns the item that pos stands for and moves pos to the next selected one. With items 4 and 7
// selected, pos 5 returns 4 and becomes 8; the next call returns 7 and leaves null. Call it while
// pos is not null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int current = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    const int next = GetNextItem(current, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
    return current;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (lpRect == nullptr)
        return FALSE;
    // The rectangle also carries input: the message reads from left which part of the item is
    // wanted.
    lpRect->left = static_cast<LONG>(nCode);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    RECT rc{};
    // The subitem travels in top and the requested area in left; the reply overwrites both. A
    // local rectangle is used so that ref stays unchanged on failure.
    rc.top = iSubItem;
    rc.left = nArea;
    const BOOL ok = static_cast<BOOL>(
        SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), reinterpret_cast<LPARAM>(&rc)));
    if (ok)
        ref = rc;
    return ok;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    const int row = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return row;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    HIMAGELIST h = pImageList ? pImageList->GetSafeHandle() : nullptr;
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(h))));
}

CImageList* CListCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageList))));
}

// The object returned may delete itself when editing ends, so use it at once and do not store it.
// Null means that no edit started or that its window has no CEdit object.
CEdit* CListCtrl::EditLabel(int nItem)
{
    HWND edit = reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELW, static_cast<WPARAM>(nItem)));
    return edit ? dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(edit)) : nullptr;
}

CEdit* CListCtrl::GetEditControl() const
{
    HWND edit = reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL));
    return edit ? dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(edit)) : nullptr;
}

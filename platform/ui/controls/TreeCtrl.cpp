/*
 * Wraps a tree-view window in typed methods, each of which ends in a TVM_ message to the control.
 * Item data goes through TVITEMW structures whose mask says which fields count, and the
 * convenience overloads fill one in and pass it to the general GetItem, SetItem or InsertItem.
 * Moving around the tree and selecting go through GetNextItem and Select, with a TVGN_ code naming
 * the relation or the kind of selection. The class keeps no copy of the tree, so results reflect
 * the control at the time of the call.
 */
#include "platform/ui/controls/TreeCtrl.h"

#include <cstring>
#include <cwchar>
#include <vector>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// Puts a pointer or item handle into the lParam of a message. It drops const, as the message
// interface has no const form.
LPARAM Ptr(const void* p)
{
    return reinterpret_cast<LPARAM>(p);
}

// Turns a message result back into an item handle; a zero result becomes a null handle, meaning no
// item.
HTREEITEM Item(LRESULT r)
{
    return reinterpret_cast<HTREEITEM>(r);
}

}  // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(WC_TREEVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(dwExStyle, WC_TREEVIEWW, nullptr, dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct)
{
    return Item(SendMessage(TVM_INSERTITEMW, 0, Ptr(lpInsertStruct)));
}

// General form behind the shorter overloads. nMask decides which of the values the control uses,
// so arguments outside the mask can be any filler. The structure is local, which is enough because
// SendMessage returns only after the message has been handled.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTW tis{};
    tis.hParent = hParent;
    tis.hInsertAfter = hInsertAfter;
    tis.item.mask = nMask;
    tis.item.pszText = const_cast<LPWSTR>(lpszItem);
    tis.item.iImage = nImage;
    tis.item.iSelectedImage = nSelectedImage;
    tis.item.state = nState;
    tis.item.stateMask = nStateMask;
    tis.item.lParam = lParam;
    return InsertItem(&tis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    // Only TVIF_TEXT is set, so the zeros for images, state and data are placeholders rather than
    // values to store.
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, Ptr(hItem)));
}

BOOL CTreeCtrl::DeleteAllItems()
{
    // TVI_ROOT stands for the invisible root, so deleting it empties the tree.
    return DeleteItem(TVI_ROOT);
}

// The caller fills in hItem and mask first, and for text also pszText and cchTextMax.
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    return static_cast<BOOL>(SendMessage(TVM_GETITEMW, 0, Ptr(pItem)));
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    return static_cast<BOOL>(SendMessage(TVM_SETITEMW, 0, Ptr(pItem)));
}

// Changes only the fields named in nMask. The short setters below rely on this and pass zeros or
// null for the rest without disturbing them.
BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    TVITEMW item{};
    item.hItem = hItem;
    item.mask = nMask;
    item.pszText = const_cast<LPWSTR>(lpszItem);
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // Grows the buffer until the text fits.
    for (int size = 256;; size *= 4) {
        std::vector<wchar_t> buffer(static_cast<size_t>(size), L'\0');
        TVITEMW item{};
        item.hItem = hItem;
        item.mask = TVIF_TEXT;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        // A failed query gives an empty string, which the caller cannot tell from an item with
        // empty text.
        if (!GetItem(&item))
            return CString();
        size_t len = wcsnlen(buffer.data(), buffer.size());
        // A buffer filled to its last usable character may hold cut text, so it is tried again
        // larger. A text of 300 characters first comes back as 255, which is not below 255; with
        // 1024 the length is 300 and it is returned.
        if (static_cast<int>(len) < size - 1 || size >= (1 << 24))
            return CString(buffer.data());
    }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMW item{};
    item.hItem = hItem;
    item.mask = TVIF_PARAM;
    // 0 stands both for a failed query and for an item whose data is 0.
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(dwData));
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TVITEMW item{};
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // On failure the caller's two variables keep their old values.
    if (!GetItem(&item))
        return FALSE;
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
}

// Takes the item in wParam and the mask in lParam, unlike the TVITEMW queries, and needs no
// structure.
UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), nStateMask));
}

// nStateMask picks the bits to change and nState gives their new values. TVIS_BOLD in both makes
// the item bold; 0 with a mask of TVIS_BOLD makes it normal again, leaving other bits alone.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
}

// Answers from the item's cChildren field instead of looking for a first child, so it need not
// agree with GetChildItem when the application sets that field itself. A failed query counts as no
// children.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEMW item{};
    item.hItem = hItem;
    item.mask = TVIF_CHILDREN;
    return GetItem(&item) && item.cChildren != 0;
}

UINT CTreeCtrl::GetCount() const
{
    return static_cast<UINT>(SendMessage(TVM_GETCOUNT));
}

// Common path of the navigation getters; nCode is a TVGN_ relation and null means there is no such
// item. To walk one level, start with GetChildItem, or GetRootItem at the top, and call
// GetNextSiblingItem until it returns null.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    return Item(SendMessage(TVM_GETNEXTITEM, nCode, Ptr(hItem)));
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_CHILD);
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_NEXT);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_PREVIOUS);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_PARENT);
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    // No starting item is needed, as the code alone identifies the result. The same holds for the
    // other getters that pass nullptr.
    return GetNextItem(nullptr, TVGN_ROOT);
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    return GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_NEXTVISIBLE);
}

HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE);
}

HTREEITEM CTreeCtrl::GetLastVisibleItem() const
{
    return GetNextItem(nullptr, TVGN_LASTVISIBLE);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    return GetNextItem(nullptr, TVGN_CARET);
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    return GetNextItem(nullptr, TVGN_DROPHILITE);
}

// Common path of the three selecting methods: the TVGN_ code decides whether the item becomes the
// selection, the drop highlight or the top line of the window.
BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, nCode, Ptr(hItem)));
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    // A null item clears the selection.
    return Select(hItem, TVGN_CARET);
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem)
{
    // A null item removes the drop highlight, which is how a drag should end.
    return Select(hItem, TVGN_DROPHILITE);
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem)
{
    return Select(hItem, TVGN_FIRSTVISIBLE);
}

// nCode is a TVE_ action such as expand, collapse or toggle.
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, nCode, Ptr(hItem)));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, Ptr(hItem)));
}

// lpRect serves as both input and output. Since the handle is written over its first bytes, the
// caller's earlier coordinates are lost even if the message then fails. bTextOnly narrows the
// result to the label instead of the full line.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    if (lpRect == nullptr)
        return FALSE;
    // The item goes in through the rectangle, as the message expects.
    std::memcpy(lpRect, &hItem, sizeof(hItem));
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, bTextOnly, Ptr(lpRect)));
}

// pt is in client coordinates of the tree. info starts zeroed, and pFlags may be null when only
// the item matters.
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM h = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return h;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const
{
    return Item(SendMessage(TVM_HITTEST, 0, Ptr(pHitTestInfo)));
}

UINT CTreeCtrl::GetVisibleCount() const
{
    return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT));
}

UINT CTreeCtrl::GetIndent() const
{
    return static_cast<UINT>(SendMessage(TVM_GETINDENT));
}

void CTreeCtrl::SetIndent(UINT nIndent)
{
    SendMessage(TVM_SETINDENT, nIndent);
}

// A null pImageList takes the current list away. The result is the list used before, or null if
// there was none; nImageListType keeps the normal and state lists apart.
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    HIMAGELIST h = pImageList ? pImageList->GetSafeHandle() : nullptr;
    auto old = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), Ptr(h)));
    return old ? CImageList::FromHandle(old) : nullptr;
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const
{
    auto h = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(nImageListType)));
    return h ? CImageList::FromHandle(h) : nullptr;
}

// The colour travels in lParam and the previous one is returned, so a caller can put it back
// later. The text and line colour setters work the same way.
COLORREF CTreeCtrl::SetBkColor(COLORREF clr)
{
    return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(clr)));
}

COLORREF CTreeCtrl::GetBkColor() const
{
    return static_cast<COLORREF>(SendMessage(TVM_GETBKCOLOR));
}

COLORREF CTreeCtrl::SetTextColor(COLORREF clr)
{
    return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(clr)));
}

COLORREF CTreeCtrl::GetTextColor() const
{
    return static_cast<COLORREF>(SendMessage(TVM_GETTEXTCOLOR));
}

COLORREF CTreeCtrl::SetLineColor(COLORREF clrNew)
{
    return static_cast<COLORREF>(SendMessage(TVM_SETLINECOLOR, 0, static_cast<LPARAM>(clrNew)));
}

COLORREF CTreeCtrl::GetLineColor() const
{
    return static_cast<COLORREF>(SendMessage(TVM_GETLINECOLOR));
}

SHORT CTreeCtrl::SetItemHeight(SHORT cyHeight)
{
    // Going through USHORT stops sign extension: -1 is sent as 0xFFFF rather than as a full-width
    // value with its upper bits set.
    return static_cast<SHORT>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(static_cast<USHORT>(cyHeight))));
}

SHORT CTreeCtrl::GetItemHeight() const
{
    return static_cast<SHORT>(SendMessage(TVM_GETITEMHEIGHT));
}

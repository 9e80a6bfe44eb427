// CTreeCtrl and the "SysTreeView32" class: a tree of items drawn by us (lines, buttons,
// images, labels), whose members send the TVM_ messages so that a subclass can
// intercept them.
//
// Selection: the caret (TVGN_CARET) is the tree's own TVIS_SELECTED item; other items
// may carry TVIS_SELECTED/TVIS_FOCUSED set through TVM_SETITEM and are drawn selected.
// Clicks and keys move the caret with TVN_SELCHANGING (nonzero vetoes), then
// TVN_SELCHANGED. A click on a button only toggles the item; a double-click toggles
// unless NM_DBLCLK returns nonzero; NM_CLICK and NM_RCLICK come on the release, and a
// zero NM_RCLICK leads to WM_CONTEXTMENU.
//
// Expansion: the user's expansion sends TVN_ITEMEXPANDING (nonzero vetoes) and
// TVN_ITEMEXPANDED; TVM_EXPAND sends them only while the item has not been expanded
// once (TVIS_EXPANDEDONCE, cleared again by TVE_COLLAPSE | TVE_COLLAPSERESET, which also
// deletes the children).
//
// Scrolling: the vertical unit is one row, the horizontal unit one pixel; WM_VSCROLL
// with SB_THUMBPOSITION sets the top row. The bars are the window's own, inside it.
//
// Custom draw: CDDS_PREPAINT to the parent, then with CDRF_NOTIFYITEMDRAW a
// CDDS_ITEMPREPAINT per row painted (rc the full row, clrText/clrTextBk preset to the
// selection colours), whose reply may change the colours, select a font
// (CDRF_NEWFONT), skip the default drawing or ask for CDDS_ITEMPOSTPAINT.
//
// A label cut off at the tree's edge shows whole in a tip while the pointer rests on it,
// unless TVS_NOTOOLTIPS. WM_PAINT with a DC in wParam paints the whole tree into that DC.
//
// Not offered: label editing, check boxes and state images, TVM_SORTCHILDREN, search by
// typed prefix, drag notifications.
#pragma once

#include "platform/base/Notify.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/ImageList.h"

#define WC_TREEVIEWW L"SysTreeView32"
#define WC_TREEVIEW WC_TREEVIEWW

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // ---- Items ---------------------------------------------------------------------
    HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
    HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                         LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem);
    BOOL DeleteAllItems();
    BOOL GetItem(TVITEM* pItem) const;
    BOOL SetItem(TVITEM* pItem);
    BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                 UINT nStateMask, LPARAM lParam);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL ItemHasChildren(HTREEITEM hItem) const;
    UINT GetCount() const;

    // ---- Navigation ---------------------------------------------------------------------
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
    HTREEITEM GetChildItem(HTREEITEM hItem) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
    HTREEITEM GetParentItem(HTREEITEM hItem) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const;
    HTREEITEM GetLastVisibleItem() const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetDropHilightItem() const;
    BOOL Select(HTREEITEM hItem, UINT nCode);
    BOOL SelectItem(HTREEITEM hItem);
    BOOL SelectDropTarget(HTREEITEM hItem);
    BOOL SelectSetFirstVisible(HTREEITEM hItem);
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL EnsureVisible(HTREEITEM hItem);

    // ---- Geometry and look -----------------------------------------------------------
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
    UINT GetVisibleCount() const;
    UINT GetIndent() const;
    void SetIndent(UINT nIndent);
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    COLORREF SetBkColor(COLORREF clr);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF clr);
    COLORREF GetTextColor() const;
    COLORREF SetLineColor(COLORREF clrNew = CLR_DEFAULT);
    COLORREF GetLineColor() const;
    SHORT SetItemHeight(SHORT cyHeight);
    SHORT GetItemHeight() const;
};

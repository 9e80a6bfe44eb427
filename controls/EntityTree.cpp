/*
 * Turns trees of CEntityItem into rows and keeps two such controls in step through their partner
 * pointers. A row carries its item as row data and the item keeps the row in treeItem; mirroring
 * follows that link from a row to its item, to the item's counterpart, and on to the counterpart's
 * row in the partner. The wheel and key handlers let the control act first and then copy the
 * outcome across. Painting refreshes the shared scroll bars, which Activate moves from the partner
 * to the tree being activated.
 */
#include "controls/EntityTree.h"

#include <vector>

#include "platform/base/UiHooks.h"
#include "platform/ui/controls/ScrollBar.h"

namespace {

// The tree view's image index for "no image".
constexpr int kNoImage = -2;

// The row data is the raw item pointer that InsertEntity and ApplyEntity stored, so the items must
// live as long as the rows that show them. A null row gives a null item.
CEntityItem* EntityOf(const CTreeCtrl& tree, HTREEITEM row)
{
    return row ? reinterpret_cast<CEntityItem*>(tree.GetItemData(row)) : nullptr;
}

// Clears treeItem in all descendants but not in the item itself, which InsertEntity has already
// cleared. A work list takes the place of recursion, so depth is limited only by memory.
void ForgetRows(CEntityItem* item)
{
    std::vector<CEntityItem*> pending(item->children.begin(), item->children.end());
    while (!pending.empty()) {
        CEntityItem* at = pending.back();
        pending.pop_back();
        at->treeItem = nullptr;
        pending.insert(pending.end(), at->children.begin(), at->children.end());
    }
}

// An unset kind means no image, even if the item has an icon. Otherwise the item's own icon wins
// over the image of its kind.
int ImageOf(const CEntityItem* item)
{
    if (item->kind == CEntityItem::kUnset)
        return kNoImage;
    return item->icon != CEntityItem::kUnset ? item->icon : CEntityTree::GetEntityImage(item->kind);
}

} // namespace

IMPLEMENT_DYNCREATE(CEntityTree, CTreeCtrl)

BEGIN_MESSAGE_MAP(CEntityTree, CTreeCtrl)
    ON_WM_PAINT()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYUP()
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, &CEntityTree::OnItemExpanded)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CEntityTree::OnSelChanged)
END_MESSAGE_MAP()

CEntityTree::CEntityTree() = default;

// The back link is cut only if it still points here, so a partner since paired with another tree
// keeps that pairing.
CEntityTree::~CEntityTree()
{
    // A partner that outlives this tree must not reach it.
    if (partner && partner->partner == this)
        partner->partner = nullptr;
}

BOOL CEntityTree::PreCreateWindow(CREATESTRUCT& cs)
{
    // The base class has to see a class name, so the tree view's is filled in first; a caller's
    // own choice is kept.
    if (!cs.lpszClass)
        cs.lpszClass = WC_TREEVIEW;
    return CTreeCtrl::PreCreateWindow(cs);
}

int CEntityTree::GetEntityImage(int kind)
{
    if (kind == 0)
        return 1;
    if (kind == 5)
        return 5;
    return 3;
}

// An item gets its row before its children are queued, because each child needs that row as its
// parent. The item passed in is handled first, so if the filter rejects it nothing is inserted and
// the result is null.
HTREEITEM CEntityTree::InsertEntity(CEntityItem* item, HTREEITEM parentRow, TEntityFilter filter, BOOL viaCounterpart)
{
    if (!item)
        return nullptr;
    // The filter's answer for a folder depends on its whole subtree; one test object for
    // the whole insertion works each answer out once.
    CEntityFilterTest test(filter, side);
    struct Pending {
        CEntityItem* item;
        HTREEITEM parent;
    };
    // Depth-first without recursion: folder trees can be deeper than a call stack.
    std::vector<Pending> pending{{item, parentRow}};
    // Holds parents ahead of their children, so walking it backwards expands the deepest rows
    // first.
    std::vector<HTREEITEM> inserted;
    HTREEITEM first = nullptr;
    std::vector<CEntityItem*> children;
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        // Cleared before the test, so a rejected item does not keep the handle of an earlier fill.
        at.item->treeItem = nullptr;
        if (!test.Passes(at.item)) {
            // Rows of an earlier fill are gone: no item below may keep a handle that a
            // new row could come to reuse.
            ForgetRows(at.item);
            continue;
        }
        CString text;
        UINT mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        if (!noItemText) {
            text = at.item->GetDisplayText(displayFlags);
            // An empty label becomes one space, so a row that has text never gets an empty string.
            if (text.IsEmpty())
                text = L" ";
            mask |= TVIF_TEXT;
        }
        const int image = ImageOf(at.item);
        HTREEITEM row = InsertItem(mask, noItemText ? nullptr : text.GetString(), image, image, 0, 0,
                                   reinterpret_cast<LPARAM>(at.item), at.parent ? at.parent : TVI_ROOT, TVI_LAST);
        at.item->treeItem = row;
        if (!first)
            first = row;
        if (!row)
            continue;
        inserted.push_back(row);
        children.clear();
        // In counterpart order, children without a counterpart on the other side get no row here,
        // and an item that has no counterpart itself gets no child rows.
        if (!viaCounterpart) {
            children.assign(at.item->children.begin(), at.item->children.end());
        } else if (at.item->counterpart) {
            for (CEntityItem* other : at.item->counterpart->children)
                if (other->counterpart)
                    children.push_back(other->counterpart);
        }
        // The list is taken from its end, so children go in backwards: A, B, C are pushed as C, B,
        // A and A is taken first. Its whole subtree is inserted before B, and TVI_LAST then keeps
        // siblings in order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, row});
    }
    // A row is expanded once its subtree is in, the deepest rows first.
    if (expandAll)
        for (auto it = inserted.rbegin(); it != inserted.rend(); ++it)
            Expand(*it, TVE_EXPAND);
    return first;
}

void CEntityTree::ApplyEntity(HTREEITEM row, CEntityItem* item)
{
    TVITEM tvi{};
    tvi.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    tvi.hItem = row;
    tvi.iImage = tvi.iSelectedImage = ImageOf(item);
    tvi.lParam = reinterpret_cast<LPARAM>(item);
    // Declared outside the branch because tvi.pszText points into this string until SetItem has
    // run.
    CString text;
    // Without TVIF_TEXT in the mask, SetItem leaves the row's text alone.
    if (!noItemText) {
        text = item->GetDisplayText(displayFlags);
        if (text.IsEmpty())
            text = L" ";
        tvi.mask |= TVIF_TEXT;
        tvi.pszText = const_cast<LPWSTR>(text.GetString());
    }
    SetItem(&tvi);
    item->treeItem = row;
}

int CEntityTree::SetItemFromEntity(CEntityItem* item, HTREEITEM row)
{
    // A null item is refused here, whereas RefreshItem falls back on the row's own item.
    if (!row || !item)
        return 0;
    ApplyEntity(row, item);
    InvalidateItem(row, TRUE);
    return 1;
}

// Child rows and child items are matched by position, not by identity. With three items and five
// rows, three rows are given new contents and two are deleted; with five items and three rows, two
// are inserted with their subtrees. Rows that are reused get only their own contents refreshed,
// not those of the rows below them.
void CEntityTree::RefreshItem(HTREEITEM row, CEntityItem* item, BOOL withChildren)
{
    if (!row)
        return;
    if (!item)
        item = EntityOf(*this, row);
    if (!item)
        return;
    ApplyEntity(row, item);
    if (withChildren && !item->children.IsEmpty()) {
        HTREEITEM childRow = GetChildItem(row);
        for (CEntityItem* child : item->children) {
            if (childRow) {
                SetItemFromEntity(child, childRow);
                childRow = GetNextSiblingItem(childRow);
            } else {
                InsertEntity(child, row, 1, FALSE);
            }
        }
        while (childRow) {
            // The next sibling is read first, because the handle is no longer valid once the row
            // is deleted.
            HTREEITEM next = GetNextSiblingItem(childRow);
            DeleteItem(childRow);
            childRow = next;
        }
    }
    InvalidateItem(row, TRUE);
}

// GetItemRect fails for a row that is not visible, such as one under a collapsed parent; there is
// nothing to repaint then.
void CEntityTree::InvalidateItem(HTREEITEM row, BOOL textOnly)
{
    CRect rc;
    if (!row || !GetItemRect(row, &rc, textOnly))
        return;
    InvalidateRect(&rc, TRUE);
}

void CEntityTree::RaiseStateToRoot(HTREEITEM row, TEntityState state, BOOL exact)
{
    // The exact comparison holds for the first row only. With states as numbers, exact and state
    // 2, a row at 3 is lowered to 2, a parent at 1 is raised to 2, and the walk ends at a parent
    // already at 2 or more. Without exact, the row at 3 ends it at once.
    for (bool onlyEqual = exact != FALSE; row; row = GetParentItem(row), onlyEqual = false) {
        CEntityItem* item = EntityOf(*this, row);
        if (!item)
            return;
        if (onlyEqual ? item->state == state : item->state >= state)
            return;
        item->state = state;
        InvalidateItem(row, FALSE);
    }
}

// Windows keeps only one window locked at a time, so each call needs its EndUpdateUnlocked before
// another window is locked. isUpdating is a flag and not a count, so calls do not nest.
void CEntityTree::BeginUpdate()
{
    LockWindowUpdate();
    isUpdating = 1;
}

void CEntityTree::EndUpdateUnlocked()
{
    UnlockWindowUpdate();
    isUpdating = 0;
}

// Does nothing on a tree that is already active. The partner's isActive is not touched; that is
// left to its own Deactivate.
void CEntityTree::Activate(BOOL setBackground)
{
    if (isActive)
        return;
    if (setBackground)
        SetBkColor(RGB(255, 255, 255));
    isActive = 1;
    if (!partner)
        return;
    // Each bar is taken over and cleared in the partner, so only one of the two trees updates it.
    // If the partner holds none, this tree keeps the pointer it has.
    if (partner->verticalBar) {
        verticalBar = partner->verticalBar;
        partner->verticalBar = nullptr;
    }
    if (partner->horizontalBar) {
        horizontalBar = partner->horizontalBar;
        partner->horizontalBar = nullptr;
    }
}

// The bars stay with this tree until the partner's Activate fetches them.
void CEntityTree::Deactivate(BOOL restoreBackground)
{
    if (!isActive)
        return;
    isActive = 0;
    if (restoreBackground)
        SetBkColor(GetSysColor(COLOR_WINDOW));
}

// Returns false if neither tree shows this bar. The partner's values win only with a larger
// maximum: 40 here against 60 there takes the partner's, while 40 against 40 keeps this tree's.
bool CEntityTree::ChooseScrollInfo(int bar, SCROLLINFO& info)
{
    const DWORD shown = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    bool have = false;
    info = SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (GetStyle() & shown)
        have = GetScrollInfo(bar, &info, SIF_ALL) != FALSE;
    if (partner && ::IsWindow(partner->m_hWnd) && (partner->GetStyle() & shown)) {
        SCROLLINFO other{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        if (partner->GetScrollInfo(bar, &other, SIF_ALL) && (!have || other.nMax > info.nMax)) {
            info = other;
            have = true;
        }
    }
    return have;
}

void CEntityTree::UpdateSharedScrollBars()
{
    for (int bar : {SB_VERT, SB_HORZ}) {
        CScrollBar* shared = bar == SB_VERT ? verticalBar : horizontalBar;
        // A tree that holds no bars passes over both here, so it does not overwrite what the other
        // one set.
        if (!shared || !::IsWindow(shared->m_hWnd))
            continue;
        SCROLLINFO info;
        if (ChooseScrollInfo(bar, info)) {
            // Live only while there is something to scroll, as a window's own bar is.
            const bool scrolls = info.nMax - info.nMin + 1 > static_cast<int>(info.nPage);
            // A range of 0 to 99 with a page of 20 gives 100 > 20, so the bar is live; 0 to 9 with
            // a page of 10 gives 10 > 10, so it is disabled.
            shared->EnableScrollBar(scrolls ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            shared->SetScrollInfo(&info, TRUE);
        } else {
            shared->EnableScrollBar(ESB_DISABLE_BOTH);
        }
    }
}

void CEntityTree::SyncScrollToPartner()
{
    if (!partner || !::IsWindow(partner->m_hWnd))
        return;
    for (int bar : {SB_VERT, SB_HORZ}) {
        // Only a tree holding the shared bar moves its partner in that direction.
        if (!(bar == SB_VERT ? verticalBar : horizontalBar))
            continue;
        SCROLLINFO info;
        if (!ChooseScrollInfo(bar, info))
            continue;
        // SetScrollPos moves only the thumb; the message after it makes the partner scroll its
        // rows.
        partner->SetScrollPos(bar, info.nPos, TRUE);
        partner->SendMessage(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, info.nPos), 0);
    }
}

// Unlike SyncScrollToPartner, this does not depend on holding the shared bars and reads the
// position straight from this tree.
void CEntityTree::SyncPartnerVertical()
{
    if (!partner || !::IsWindow(partner->m_hWnd))
        return;
    const int pos = GetScrollPos(SB_VERT);
    partner->SetScrollPos(SB_VERT, pos, TRUE);
    partner->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
}

CWnd* CEntityTree::GetOwnerPane() const
{
    CWnd* at = GetParent();
    // Two steps up from the parent reach the third ancestor; a shorter chain ends the loop early
    // and gives null.
    for (int i = 0; i < 2 && at; ++i)
        at = at->GetParent();
    return at;
}

void CEntityTree::OnPaint()
{
    UpdateSharedScrollBars();
    Default();
}

BOOL CEntityTree::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // The control scrolls first, so that SyncPartnerVertical reads the new position. The partner
    // receives WM_VSCROLL and not a wheel message, so its own wheel handler does not answer back.
    const BOOL result = static_cast<BOOL>(Default());
    if (syncWithPartner)
        SyncPartnerVertical();
    return result;
}

void CEntityTree::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    Default();
    SyncScrollToPartner();
    if (nChar != VK_RETURN)
        return;
    if (CWnd* pane = GetOwnerPane())
        pane->SendMessage(WM_ENTITY_ACTIVATE, 0, 0);
    // SendMessage returns only after the pane has handled the activation, so this brings the focus
    // back from wherever that moved it.
    SetFocus();
}

void CEntityTree::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!syncWithPartner || !partner || !::IsWindow(partner->m_hWnd))
        return;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    const CEntityItem* item = EntityOf(*this, nm->itemNew.hItem);
    const CEntityItem* other = item ? item->counterpart : nullptr;
    // The counterpart has no row if the partner's filter left it out.
    if (!other || !other->treeItem)
        return;
    // The notification arrives after the change, so this reads the state the row has now.
    const bool expanded = (GetItemState(nm->itemNew.hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    // The partner's own notification of this expansion must not come back here.
    partner->syncWithPartner = 0;
    partner->Expand(other->treeItem, expanded ? TVE_EXPAND : TVE_COLLAPSE);
    partner->syncWithPartner = 1;
}

void CEntityTree::RepaintCounterparts(const NMHDR* pNMHDR, BOOL textOnly)
{
    if (!partner || !::IsWindow(partner->m_hWnd))
        return;
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    // The item data travels with the notification: the old row may be gone already.
    for (const TVITEM* changed : {&nm->itemOld, &nm->itemNew}) {
        const auto* item = (changed->mask & TVIF_PARAM) ? reinterpret_cast<const CEntityItem*>(changed->lParam) : nullptr;
        if (item && item->counterpart && item->counterpart->treeItem)
            partner->InvalidateItem(item->counterpart->treeItem, textOnly);
    }
}

void CEntityTree::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // This only repaints; the partner's own selection does not move, so no selection notification
    // comes back from it.
    RepaintCounterparts(pNMHDR, FALSE);
}

/*
 * Shows one side of a folder comparison as a multi-column tree and keeps it in step with the view
 * linked as its peer. Each row's item data is an entity pointer, and the entity's counterpart and
 * treeItem lead to the matching row of the other tree. Sorting runs from a header click through a
 * posted message: rows are saved by key, the model is sorted, the owner rebuilds the trees and the
 * saved rows are restored. Code that expands rows in both trees first sets syncWithPartner to 0,
 * so that the notices it causes are not mirrored back. Column widths live in the view and are
 * pushed to the header, while the row text is painted here after the control has drawn its own.
 */
#include "folder/ui/ColumnTreeView.h"

#include <algorithm>
#include <vector>

#include "folder/FolderScan.h"
#include "platform/ui/gdi/DC.h"
#include "settings/AppSettings.h"
#include "settings/ColorMath.h"

IMPLEMENT_DYNCREATE(CColumnTreeCtrl, CMultiSelTree)
IMPLEMENT_DYNAMIC(CTreeHeaderCtrl, CMFCHeaderCtrl)
IMPLEMENT_DYNCREATE(CColumnTreeView, CWnd)

namespace {

// Indexed by column number, in the same order as the cases of ColumnText and the entries of the
// width arrays.
constexpr const wchar_t* kColumnTitles[CColumnTreeView::kColumns] = {L"Name", L"Ext. Name", L"Size(Byte)",
                                                                      L"Modified Time"};

// Every row of a tree, each before its children and its children before its next
// sibling, without recursion.
template <class Visit>
void WalkRows(const CTreeCtrl& tree, Visit visit)
{
    // Used as a stack: the row at the back is visited next.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextSiblingItem(row))
        pending.push_back(row);
    // Reversed because rows are taken from the back: roots A, B, C are stored as C, B, A, so A
    // comes out first.
    std::reverse(pending.begin(), pending.end());
    std::vector<HTREEITEM> children;
    while (!pending.empty()) {
        const HTREEITEM row = pending.back();
        pending.pop_back();
        // The visit runs before the children are gathered, so rows it inserts below this one are
        // walked too. It must not delete rows that are still pending.
        visit(row);
        children.clear();
        for (HTREEITEM child = tree.GetChildItem(row); child; child = tree.GetNextSiblingItem(child))
            children.push_back(child);
        // Going in backwards puts the first child on top. With C, B pending and children a1, a2 of
        // A, the stack becomes C, B, a2, a1, so A's whole branch is done before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// A tree with no background colour of its own answers -1, which is no paintable colour; the system
// window colour stands in for it, so callers can fill with the result directly.
COLORREF WindowColour(const CTreeCtrl& tree)
{
    const COLORREF bk = tree.GetBkColor();
    return bk == CLR_INVALID || bk == static_cast<COLORREF>(-1) ? GetSysColor(COLOR_WINDOW) : bk;
}

// The tree's font (the default GUI font when it has none of its own).
HGDIOBJ TreeFont(const CWnd& tree)
{
    // WM_GETFONT answers null when the control uses the system font. Callers select the result but
    // must not delete it, since it belongs to the window or is a stock object.
    const auto font = reinterpret_cast<HGDIOBJ>(tree.SendMessage(WM_GETFONT));
    return font ? font : GetStockObject(DEFAULT_GUI_FONT);
}

// Paints two pixels, the shadow at x - 1 and the highlight at x; bottom is exclusive.
void SunkenVertical(CDC& dc, int x, int top, int bottom)
{
    dc.FillSolidRect(x - 1, top, 1, bottom - top, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(x, top, 1, bottom - top, GetSysColor(COLOR_BTNHIGHLIGHT));
}

} // namespace

// Gives one column whatever the others leave. With a view of 500 and widths 0, 60, 100, 120,
// firstTakesRest sets the first to 500 - 280 = 220; otherwise the last is the one recomputed. An
// empty view or no columns leaves the widths untouched.
void FitColumnWidths(int viewWidth, int margin, int* widths, int count, bool firstTakesRest)
{
    if (count <= 0 || viewWidth <= 0)
        return;
    const int rest = firstTakesRest ? 0 : count - 1;
    int used = 0;
    for (int c = 0; c < count; ++c) {
        if (c == rest)
            continue;
        // Each column is held against the whole view, not against what is still free, so in a very
        // narrow view the columns together can exceed it.
        if (viewWidth < widths[c] + margin)
            widths[c] = std::max(0, viewWidth - margin);
        used += widths[c];
    }
    // When the others already use more than the view, the rest column becomes 0 and never
    // negative.
    widths[rest] = std::max(0, viewWidth - used);
}

// The result is an index DrawRow passes to the settings for the row's text colour; 0 means the
// tree's ordinary text colour stays.
int ColumnTreeStateColourIndex(TEntityState state)
{
    switch (state) {
    case kEntityStateSame: return 1;
    case 3: return 9;
    case kEntityStateIsolated: return 13;
    case kEntityStateDifferent: return 5;
    default: return 0;
    }
}

// ---- The tree -------------------------------------------------------------------------

LRESULT CColumnTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        // A click makes this tree the active side of the pair; a right click ends a
        // pick of "Compare with ...".
        if (message == WM_RBUTTONDOWN) {
            compareWithMode = 0;
            // The pick is cleared in both trees because each view picks its help cursor by its own
            // tree's compareWithMode.
            if (auto* other = dynamic_cast<CColumnTreeCtrl*>(partner))
                other->compareWithMode = 0;
        }
        if (partner)
            static_cast<CMultiSelTree*>(partner)->Deactivate(FALSE);
        // Both calls come before the base class handles the press, so the selection it makes
        // already belongs to the active tree.
        Activate(FALSE);
        const LRESULT result = CMultiSelTree::WindowProc(message, wParam, lParam);
        RepaintPartner();
        return result;
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN && view && view->m_owner) {
        // Return opens the selected pairs: the frame's command.
        view->m_owner->OnTreeReturn(view->m_side);
        // The key is used up here: the base class does not see it.
        return 0;
    }
    const LRESULT result = CMultiSelTree::WindowProc(message, wParam, lParam);
    // These are further points where the selection may have moved, so the other tree's linked band
    // is redrawn after the base class has dealt with the message.
    if (message == WM_LBUTTONUP || message == WM_KEYDOWN)
        RepaintPartner();
    return result;
}

void CColumnTreeCtrl::RepaintPartner()
{
    // The other tree marks the rows opposite this tree's selection (the linked band);
    // the selection just made or moved is news to it.
    if (partner && ::IsWindow(partner->m_hWnd))
        partner->Invalidate(FALSE);
}

void CColumnTreeCtrl::OnMouseSelectionDone(BOOL leftButton, UINT keyFlags, CPoint point)
{
    // The frame hears of a left click once this tree's own selection is made (a pick
    // of "Compare with ..." reads it).
    if (leftButton && view && view->m_owner && ::IsWindow(m_hWnd))
        view->m_owner->OnTreeLeftButtonDown(view->m_side);
}

// ---- The view -------------------------------------------------------------------------

CColumnTreeView::CColumnTreeView()
{
    // The tree reaches the owner and the side number through this pointer. The tree is a member of
    // the view, so the pointer cannot outlive its target.
    m_tree.view = this;
}

CColumnTreeView::~CColumnTreeView() = default;

void CColumnTreeView::SetSide(int side)
{
    // View and tree each hold a copy, so the side must be changed through here. Side 0 is filled
    // in its own model's order, the other side in the peer's.
    m_side = side;
    m_tree.side = side;
}

void CColumnTreeView::LinkPeer(CColumnTreeView* peer)
{
    // One call links both directions, views as well as trees, so the peer needs no call of its
    // own.
    m_peer = peer;
    m_tree.partner = peer ? &peer->m_tree : nullptr;
    if (peer) {
        peer->m_peer = this;
        peer->m_tree.partner = &m_tree;
    }
}

CEntityItem* CColumnTreeView::GetItemEntity(const CTreeCtrl& tree, HTREEITEM row)
{
    return row ? reinterpret_cast<CEntityItem*>(tree.GetItemData(row)) : nullptr;
}

CString CColumnTreeView::GetTreeItemPath(HTREEITEM row) const
{
    // The path is empty when there is no row, no entity behind it or no model.
    const CEntityItem* item = GetItemEntity(m_tree, row);
    return item && m_model ? GetItemPath(m_model->root, item) : CString();
}

bool CColumnTreeView::FillTree(TEntityFilter filter)
{
    if (!m_model || !::IsWindow(m_tree.m_hWnd))
        return false;
    // The rows are made anew, so expansion and selection are lost here; SaveRows before and
    // RestoreRows after a rebuild carry them over.
    m_tree.DeleteAllItems();
    // Without a peer model there is no other order to follow, so either side then lists its own
    // roots.
    if (m_side == 0 || !m_peer || !m_peer->m_model) {
        for (CEntityItem* item : m_model->roots)
            m_tree.InsertEntity(item, nullptr, filter, FALSE);
        MarkUnreadFolders();
        return true;
    }
    // The right side shows its rows in the left side's order, through the counterparts.
    for (CEntityItem* item : m_peer->m_model->roots) {
        if (item->counterpart)
            m_tree.InsertEntity(item->counterpart, nullptr, filter, FALSE);
    }
    MarkUnreadFolders();
    return true;
}

void CColumnTreeView::MarkUnreadFolders()
{
    // A folder pair not read yet (recursion off) shows its expand button: expanding it
    // is what reads it.
    WalkRows(m_tree, [&](HTREEITEM row) {
        const CEntityItem* item = GetItemEntity(m_tree, row);
        const TFileItemInfo* info = item ? item->EffectivePayload() : nullptr;
        // One side being read is enough for the pair to count as read.
        const bool read = item && (item->childrenLoaded || (item->counterpart && item->counterpart->childrenLoaded));
        // A row that already has children gets its button from them and needs no help.
        if (!info || !info->isDirectory || read || m_tree.GetChildItem(row))
            return;
        TVITEM one{};
        one.mask = TVIF_HANDLE | TVIF_CHILDREN;
        one.hItem = row;
        // With a count of 1 the control draws the button although no child row exists, so the user
        // can ask for the expansion that makes OnNotify call the owner.
        one.cChildren = 1;
        m_tree.SetItem(&one);
    });
}

void CColumnTreeView::ExpandAll()
{
    if (!::IsWindow(m_tree.m_hWnd))
        return;
    // Remembered because rows opened above it push it out of sight; EnsureVisible brings it back
    // into view, though not necessarily to the top.
    const HTREEITEM firstVisible = m_tree.GetFirstVisibleItem();
    m_tree.SetRedraw(FALSE);
    // Rows inserted while expanding (a folder read as it opens) are walked too.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM row = m_tree.GetRootItem(); row; row = m_tree.GetNextSiblingItem(row))
        pending.push_back(row);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const HTREEITEM row = pending.back();
        pending.pop_back();
        m_tree.Expand(row, TVE_EXPAND);
        std::vector<HTREEITEM> children;
        for (HTREEITEM child = m_tree.GetChildItem(row); child; child = m_tree.GetNextSiblingItem(child))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    m_tree.SetRedraw(TRUE);
    if (firstVisible)
        m_tree.EnsureVisible(firstVisible);
    m_tree.Invalidate();
}

void CColumnTreeView::CollapseAll()
{
    if (!::IsWindow(m_tree.m_hWnd))
        return;
    m_tree.SetRedraw(FALSE);
    // Nested rows are closed as well, so a parent opened later shows its children collapsed.
    WalkRows(m_tree, [&](HTREEITEM row) { m_tree.Expand(row, TVE_COLLAPSE); });
    m_tree.SetRedraw(TRUE);
    m_tree.Invalidate();
}

bool CColumnTreeView::HasSelectedAncestor(HTREEITEM row) const
{
    // The climb starts at the parent, so the row's own selection does not count; a null row gives
    // false.
    for (HTREEITEM up = row ? m_tree.GetParentItem(row) : nullptr; up; up = m_tree.GetParentItem(up)) {
        if (m_tree.IsSelected(up))
            return true;
    }
    return false;
}

// ---- Columns --------------------------------------------------------------------------

CString CColumnTreeView::ColumnText(const CEntityItem* item, int column)
{
    // Reads the row's own payload and does not fall back on the counterpart, which is why a
    // placeholder row has no text in any column.
    const TFileItemInfo* info = item ? item->payload : nullptr;
    if (!info)
        return CString();
    switch (column) {
    case 0: return info->name;
    case 1: return info->extension;
    case 2: return info->sizeText;
    case 3: return info->timeText;
    default: return CString();
    }
}

void CColumnTreeView::ApplyWidthsToHeader()
{
    if (!::IsWindow(m_header.m_hWnd))
        return;
    // Setting a width makes the header send HDN_ITEMCHANGED. Without this flag OnNotify would take
    // it for a user's change and call UpdateColumns, which comes back here.
    m_settingWidths = true;
    for (int c = 0; c < kColumns; ++c) {
        HDITEM item{};
        item.mask = HDI_WIDTH;
        item.cxy = m_widths[static_cast<size_t>(c)];
        m_header.SetItem(c, &item);
    }
    m_settingWidths = false;
}

void CColumnTreeView::UpdateColumns(bool resized)
{
    CRect client;
    GetClientRect(&client);
    // A view without width leaves m_widthsFitted alone, so the first fit still happens at the
    // first real size.
    if (client.Width() <= 0)
        return;
    if (resized && m_widthsFitted) {
        // On a later resize the other columns keep their widths and "Name" absorbs the change:
        // 220, 60, 100, 120 in a view of 500 becomes 320, 60, 100, 120 at 600.
        m_widths = m_remembered;
        FitColumnWidths(client.Width(), kColumnMargin, m_widths.data(), kColumns, true);
    } else {
        // After a divider drag the last column takes what is left. The first fit gives
        // it to "Name", which starts with no width: a tab that is never compared (one
        // folder given, or none) would otherwise show no name column and no heading.
        FitColumnWidths(client.Width(), kColumnMargin, m_widths.data(), kColumns, !m_widthsFitted);
        m_widthsFitted = true;
    }
    // After a drag OnNotify has already put the new width into m_widths. Widening the second
    // column from 60 to 80 in 220, 60, 100, 120 leaves the last 500 - 400 = 100, and that set is
    // where the next resize starts.
    m_remembered = m_widths;
    ApplyWidthsToHeader();
    PlaceControls();
    if (::IsWindow(m_tree.m_hWnd))
        m_tree.Invalidate();
}

void CColumnTreeView::ResetColumnWidths()
{
    // The defaults include the time column as WM_CREATE widened it for the font. Marking the
    // widths as fitted makes the next resize start from them.
    m_widths = m_defaults;
    CRect client;
    GetClientRect(&client);
    FitColumnWidths(client.Width(), kColumnMargin, m_widths.data(), kColumns, true);
    m_remembered = m_widths;
    m_widthsFitted = true;
    ApplyWidthsToHeader();
    if (::IsWindow(m_tree.m_hWnd))
        m_tree.Invalidate();
}

void CColumnTreeView::FitColumn(int column)
{
    if (column < 0 || column >= kColumns || !::IsWindow(m_tree.m_hWnd))
        return;
    // The text must be measured in the tree's own font, as a fresh DC carries a different one; the
    // old font goes back before the DC is released.
    CClientDC dc(&m_tree);
    const HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), TreeFont(m_tree));
    int widest = 0;
    // Only the rows shown count: the children of expanded rows.
    for (HTREEITEM row = m_tree.GetRootItem(); row; row = m_tree.GetNextVisibleItem(row)) {
        const CEntityItem* item = GetItemEntity(m_tree, row);
        int width = dc.GetTextExtent(ColumnText(item, column)).cx;
        if (column == 0) {
            int level = 1;  // lines at the root
            for (HTREEITEM up = m_tree.GetParentItem(row); up; up = m_tree.GetParentItem(up))
                ++level;
            // "Name" also needs room for the indentation. A row two levels below a root has level
            // 3; with an indent of 19 and an image list, 19 * 4 = 76 pixels are added.
            width += static_cast<int>(m_tree.GetIndent()) * (level + (m_tree.GetImageList(TVSIL_NORMAL) ? 1 : 0));
        }
        widest = std::max(widest, width);
    }
    ::SelectObject(dc.GetSafeHdc(), old);
    // Only this column changes here, so the columns may be wider or narrower together than the
    // view until the next resize hands the rest to "Name".
    m_widths[static_cast<size_t>(column)] = widest + 20;
    m_remembered = m_widths;
    ApplyWidthsToHeader();
    m_tree.Invalidate();
}

void CColumnTreeView::PlaceControls()
{
    // Both windows must exist: a size message can come while the view is still creating them.
    if (!::IsWindow(m_tree.m_hWnd) || !::IsWindow(m_header.m_hWnd))
        return;
    CRect client;
    GetClientRect(&client);
    m_header.MoveWindow(0, 0, client.Width(), m_headerHeight);
    // The tree's own vertical bar lies just outside the view: the frame's shared bar
    // and the wheel scroll it.
    m_tree.MoveWindow(0, m_headerHeight, client.Width() + GetSystemMetrics(SM_CXVSCROLL),
                      std::max(0, static_cast<int>(client.Height()) - m_headerHeight));
}

// ---- Sorting and keeping the expansion ------------------------------------------------

std::wstring CColumnTreeView::RowKey(const CEntityItem* item)
{
    // No entity gives an empty key; SaveRows and RestoreRows skip such rows before asking.
    if (!item)
        return std::wstring();
    // A placeholder has no payload of its own, so its path is taken from the counterpart.
    const bool placeholder = item->payload == nullptr;
    const CEntityItem* real = placeholder ? item->counterpart : item;
    // The key is built from the path, so it still fits after a rebuild has replaced the row
    // handles. The first character keeps the kinds apart: a.txt gives "1a.txt" for a real row and
    // "0a.txt" for a placeholder.
    std::wstring key = placeholder ? L"0" : L"1";
    key += GetRelativeItemPath(real).StdString();
    return key;
}

void CColumnTreeView::SaveRows(bool merge)
{
    // Merging keeps the keys saved earlier, including those of rows the tree does not hold at the
    // moment.
    if (!merge) {
        m_savedExpanded.clear();
        m_savedSelected.clear();
    }
    // Checked after the clearing, so a plain save without a window leaves nothing for RestoreRows
    // to act on.
    if (!::IsWindow(m_tree.m_hWnd))
        return;
    // The selection of whichever tree is active, by the rows of this tree.
    const bool peerActive = m_peer && IsActiveTree(&m_peer->m_tree) && !IsActiveTree(&m_tree);
    WalkRows(m_tree, [&](HTREEITEM row) {
        const CEntityItem* item = GetItemEntity(m_tree, row);
        if (!item)
            return;
        // A pair is open when either of its rows is.
        const CEntityItem* other = item->counterpart;
        const bool peerExpanded = m_peer && other && other->treeItem &&
                                  (m_peer->m_tree.GetItemState(other->treeItem, TVIS_EXPANDED) & TVIS_EXPANDED);
        if ((m_tree.GetItemState(row, TVIS_EXPANDED) & TVIS_EXPANDED) || peerExpanded)
            m_savedExpanded.insert(RowKey(item));
        // With the peer active, a row counts as selected when its counterpart's row is; a row
        // without one is then not saved as selected.
        const bool selected =
            peerActive ? (item->counterpart && item->counterpart->treeItem &&
                          m_peer->m_tree.IsSelected(item->counterpart->treeItem))
                       : m_tree.IsSelected(row) != FALSE;
        if (selected)
            m_savedSelected.insert(RowKey(item));
    });
}

void CColumnTreeView::RestoreRows()
{
    // The saved sets are read and not emptied, so a later merging save can add to them. Keys that
    // match no row are passed over.
    if (!::IsWindow(m_tree.m_hWnd) || (m_savedExpanded.empty() && m_savedSelected.empty()))
        return;
    const bool peerActive = m_peer && IsActiveTree(&m_peer->m_tree) && !IsActiveTree(&m_tree);
    CColumnTreeCtrl* peerTree = m_peer ? &m_peer->m_tree : nullptr;
    // Both rows of a pair are expanded here, so the trees' own mirroring stays out.
    const BYTE sync = m_tree.syncWithPartner;
    const BYTE peerSync = peerTree ? peerTree->syncWithPartner : 0;
    // At 0 these flags also keep OnNotify from calling the owner's OnRowExpanding for the
    // expansions below.
    m_tree.syncWithPartner = 0;
    if (peerTree)
        peerTree->syncWithPartner = 0;
    m_tree.SetRedraw(FALSE);
    if (peerTree)
        peerTree->SetRedraw(FALSE);
    HTREEITEM firstSelected = nullptr;
    WalkRows(m_tree, [&](HTREEITEM row) {
        CEntityItem* item = GetItemEntity(m_tree, row);
        if (!item)
            return;
        const std::wstring key = RowKey(item);
        if (m_savedExpanded.count(key)) {
            m_tree.Expand(row, TVE_EXPAND);
            if (peerTree && item->counterpart && item->counterpart->treeItem)
                peerTree->Expand(item->counterpart->treeItem, TVE_EXPAND);
        }
        if (m_savedSelected.count(key)) {
            CColumnTreeCtrl& into = peerActive && peerTree ? *peerTree : m_tree;
            // If the peer is active and the row has no counterpart there, there is nothing to
            // select and the row is skipped.
            const HTREEITEM target = peerActive ? (item->counterpart ? item->counterpart->treeItem : nullptr) : row;
            if (target) {
                // Only this row's state bit is set, so rows selected earlier in the walk stay
                // selected.
                into.SetItemState(target, TVIS_SELECTED, TVIS_SELECTED);
                if (!firstSelected)
                    firstSelected = target;
            }
        }
    });
    m_tree.SetRedraw(TRUE);
    m_tree.syncWithPartner = sync;
    if (peerTree) {
        peerTree->SetRedraw(TRUE);
        peerTree->syncWithPartner = peerSync;
        peerTree->Invalidate();
    }
    m_tree.Invalidate();
    (void)firstSelected;
}

void CColumnTreeView::SortModel(int column, int order)
{
    if (!m_model)
        return;
    // Both sides list the same pairs, so the peer's roots are handed to the sort together with
    // this side's.
    CEntityList* other = m_peer && m_peer->m_model ? &m_peer->m_model->roots : nullptr;
    m_model->roots.SortByColumn(column, order, other);
    // Stored for an order of 0 too, so that ResortAndRestore repeats the unsorted state as well.
    if (CAppSettings* settings = GetAppSettings()) {
        settings->FolderSortColumn = column;
        settings->FolderSortedType = order;
    }
}

void CColumnTreeView::SortByColumn(int column)
{
    // Sorting reorders the lists a running status pass walks: it waits for the pass.
    if (!m_model || column < 0 || column > 4 || (m_owner && m_owner->IsModelBusy()))
        return;
    CWaitCursor wait;
    // Must come before the activation below: SaveRows takes the selection from whichever tree is
    // active, and that may still be the peer.
    SaveRows();
    m_tree.SetFocus();
    if (m_peer)
        m_peer->m_tree.Deactivate(FALSE);
    m_tree.Activate(FALSE);
    // The sort arrow is shown on one side only, the one that was asked to sort.
    if (m_peer && ::IsWindow(m_peer->m_header.m_hWnd))
        m_peer->m_header.RemoveAllSortColumns();
    // The header's state serves directly as the order: 1 ascending, -1 descending, 0 none. Column
    // 4 does not consult the header and always uses 1.
    const int order = column == 4 ? 1 : (::IsWindow(m_header.m_hWnd) ? m_header.GetColumnState(column) : 1);
    SortModel(column, order);
    if (m_owner)
        m_owner->RebuildTrees();
    RestoreRows();
    if (HTREEITEM first = m_tree.GetFirstSelectedItem())
        m_tree.EnsureVisible(first);
    if (m_peer && ::IsWindow(m_peer->m_tree.m_hWnd)) {
        const int pos = m_tree.GetScrollPos(SB_VERT);
        // SetScrollPos moves just the bar's thumb; the scroll message after it makes the peer's
        // rows follow to the same position.
        m_peer->m_tree.SetScrollPos(SB_VERT, pos);
        m_peer->m_tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
    }
}

void CColumnTreeView::ResortAndRestore(bool mergeSaved)
{
    if (!m_model)
        return;
    const CAppSettings* settings = GetAppSettings();
    // Without settings the fallback is column 3 in order 1.
    const int column = settings ? settings->FolderSortColumn : 3;
    int order = settings ? settings->FolderSortedType : 1;
    if (column == 4)
        order = 1;
    SaveRows(mergeSaved);
    // The peer may be null, hence the test on each view.
    for (CColumnTreeView* view : {this, m_peer}) {
        if (view && ::IsWindow(view->m_header.m_hWnd))
            view->m_header.RemoveAllSortColumns();
    }
    // Order 0 and column 4 leave both headers without an arrow. An order of -1 fails the test for
    // greater than 0 and gives the descending one.
    if (column >= 0 && column < kColumns && order != 0 && ::IsWindow(m_header.m_hWnd))
        m_header.SetSortColumn(column, order > 0);
    SortModel(column, order);
    if (m_owner)
        m_owner->RebuildTrees();
    RestoreRows();
}

void CColumnTreeView::OnHeaderClick(int column)
{
    // A divider drag sets this flag, and the click notice that follows it is swallowed once, so
    // that resizing a column does not sort it.
    if (m_header.dividerDragged) {
        m_header.dividerDragged = false;
        return;
    }
    if ((m_owner && m_owner->IsModelBusy()) || column < 0 || column >= kColumns)
        return;
    // None, then ascending, then descending, then none again.
    switch (m_header.GetColumnState(column)) {
    case 0: m_header.SetSortColumn(column, TRUE); break;
    case 1: m_header.SetSortColumn(column, FALSE); break;
    // Reached in the descending state, -1. With the arrow removed, SortByColumn reads 0 from the
    // header.
    default: m_header.RemoveSortColumn(column); break;
    }
    // Posted, not called, so the header finishes its own click handling before the sort moves the
    // focus and has the trees rebuilt. SortByColumn then reads the state just set.
    PostMessage(kMsgSortByColumn, static_cast<WPARAM>(column));
}

// ---- Messages -------------------------------------------------------------------------

LRESULT CColumnTreeView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT created = CWnd::WindowProc(message, wParam, lParam);
        // An answer of -1 to WM_CREATE makes the creation of the window fail.
        if (created == -1)
            return -1;
        const DWORD treeStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                                TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | TVS_FULLROWSELECT |
                                TVS_NOTOOLTIPS | TVS_NOHSCROLL;
        // The tree is made before the measuring below, which needs its window and font.
        if (!m_tree.Create(treeStyle, CRect(0, 0, 0, 0), this, kTreeId))
            return -1;
        if (!m_header.Create(WS_CHILD | WS_VISIBLE | HDS_HORZ | HDS_BUTTONS | HDS_FULLDRAG, CRect(0, 0, 0, 0), this,
                             kHeaderId))
            return -1;
        {
            CClientDC dc(&m_tree);
            const HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), TreeFont(m_tree));
            m_headerHeight = dc.GetTextExtent(CString(L"A")).cy + 8;
            // A time text is drawn inside the margin and 2 pixels on the right; in a
            // font wider than the one the 120 pixels were meant for it would lose its
            // minutes and seconds to an ellipsis.
            const int stamp = dc.GetTextExtent(CString(L"0000-00-00 00:00:00")).cx + kColumnMargin + 2 + 4;
            // The wider of the two wins, so a small font keeps the built-in width.
            m_defaults[3] = std::max(kDefaultWidths[3], stamp);
            m_widths = m_defaults;
            m_remembered = m_defaults;
            ::SelectObject(dc.GetSafeHdc(), old);
        }
        for (int c = 0; c < kColumns; ++c) {
            HDITEM item{};
            item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
            // "Name" starts at 0 and gets its width from the first UpdateColumns.
            item.cxy = c == 0 ? 0 : m_defaults[static_cast<size_t>(c)];
            item.fmt = HDF_LEFT | HDF_STRING;
            // HDITEM declares its text pointer as writable because it also serves queries;
            // inserting an item only reads the text.
            item.pszText = const_cast<LPWSTR>(kColumnTitles[c]);
            m_header.InsertItem(c, &item);
        }
        return created;
    }
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // Called on its own because UpdateColumns returns before placing anything when the view
        // has no width.
        PlaceControls();
        UpdateColumns(true);
        return result;
    }
    case WM_NOTIFY:
        // The result must go back to the control as it is: custom drawing depends on it.
        return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case kMsgSortByColumn:
        SortByColumn(static_cast<int>(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        if (::IsWindow(m_tree.m_hWnd))
            return m_tree.SendMessage(message, wParam, lParam);
        return 0;
    case WM_CONTEXTMENU:
        // Screen coordinates can be negative on a monitor left of or above the primary one, so
        // they are taken as signed. From the keyboard both are -1 and are passed on like that.
        if (m_owner)
            m_owner->OnTreeContextMenu(m_side, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_SETCURSOR:
        if (m_tree.compareWithMode) {
            ::SetCursor(LoadCursorW(nullptr, IDC_HELP));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CColumnTreeView::OnNotify(NMHDR* header)
{
    if (header == nullptr)
        return 0;
    if (header->hwndFrom == m_header.m_hWnd) {
        const auto* nm = reinterpret_cast<const NMHEADER*>(header);
        switch (header->code) {
        case HDN_ITEMCLICK:
            OnHeaderClick(nm->iItem);
            return 0;
        case HDN_BEGINTRACK:
        case HDN_ENDTRACK:
            m_header.dividerDragged = true;
            return 0;
        case HDN_ITEMCHANGED:
            if (!m_settingWidths && nm->pitem && (nm->pitem->mask & HDI_WIDTH) && nm->iItem >= 0 &&
                nm->iItem < kColumns) {
                // The width in pitem is valid only with HDI_WIDTH in the mask, which the test
                // above ensures. UpdateColumns then refits the rest around it.
                m_widths[static_cast<size_t>(nm->iItem)] = nm->pitem->cxy;
                UpdateColumns(false);
            }
            return 0;
        case HDN_DIVIDERDBLCLICK:
            FitColumn(nm->iItem);
            return 0;
        default:
            return 0;
        }
    }
    if (header->hwndFrom != m_tree.m_hWnd)
        return 0;
    switch (header->code) {
    case NM_CUSTOMDRAW:
        return OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(header));
    case TVN_ITEMEXPANDINGW: {
        const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(header);
        // With the flag at 0 the code that started the expansion deals with the owner itself, as
        // OnDoubleClick does.
        if (m_owner && nm->action == TVE_EXPAND && m_tree.syncWithPartner)
            m_owner->OnRowExpanding(m_side, nm->itemNew.hItem);
        return 0;  // always allowed
    }
    case TVN_ITEMEXPANDEDW: {
        // The user opened or closed a row (its button, a key): the matching row of the
        // other tree follows, so that both trees keep row for row in step.
        const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(header);
        if (m_tree.syncWithPartner)
            MirrorExpansion(nm->itemNew.hItem);
        return 0;
    }
    case NM_DBLCLK:
        OnDoubleClick();
        return 1;  // the rows are toggled here, both together
    default:
        return 0;
    }
}

void CColumnTreeView::MirrorExpansion(HTREEITEM row)
{
    CEntityItem* item = GetItemEntity(m_tree, row);
    if (!m_peer || !item || !item->counterpart || !item->counterpart->treeItem)
        return;
    CColumnTreeCtrl& peerTree = m_peer->m_tree;
    const bool expanded = (m_tree.GetItemState(row, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    const HTREEITEM other = item->counterpart->treeItem;
    // Nothing to do when the other row already stands the same way.
    if (((peerTree.GetItemState(other, TVIS_EXPANDED) & TVIS_EXPANDED) != 0) == expanded)
        return;
    const BYTE sync = m_tree.syncWithPartner;
    const BYTE peerSync = peerTree.syncWithPartner;
    // With the flags off, the notice the peer sends for this change is not mirrored back here.
    m_tree.syncWithPartner = 0;
    peerTree.syncWithPartner = 0;
    peerTree.Expand(other, expanded ? TVE_EXPAND : TVE_COLLAPSE);
    m_tree.syncWithPartner = sync;
    peerTree.syncWithPartner = peerSync;
}

void CColumnTreeView::OnDoubleClick()
{
    const HTREEITEM row = m_tree.GetSelectedItem();
    CEntityItem* item = GetItemEntity(m_tree, row);
    if (!item)
        return;
    CColumnTreeCtrl* peerTree = m_peer ? &m_peer->m_tree : nullptr;
    const BYTE sync = m_tree.syncWithPartner;
    // Left on, opening this row would let MirrorExpansion open the peer's row, and the toggle
    // below would close it again.
    m_tree.syncWithPartner = 0;
    if (peerTree)
        peerTree->syncWithPartner = 0;
    // Reading a folder pair on its first expansion happens before the rows toggle.
    if (m_owner && !(m_tree.GetItemState(row, TVIS_EXPANDED) & TVIS_EXPANDED))
        m_owner->OnRowExpanding(m_side, row);
    m_tree.Expand(row, TVE_TOGGLE);
    if (peerTree && item->counterpart && item->counterpart->treeItem)
        peerTree->Expand(item->counterpart->treeItem, TVE_TOGGLE);
    m_tree.syncWithPartner = sync;
    if (peerTree)
        peerTree->syncWithPartner = sync;
    if (m_owner)
        m_owner->OnRowDoubleClicked(m_side, row);
}

LRESULT CColumnTreeView::OnCustomDraw(NMTVCUSTOMDRAW* draw)
{
    // During an update no item notices are asked for, so DrawRow is not called while rows come and
    // go.
    if (IsTreeUpdating(&m_tree))
        return CDRF_DODEFAULT;
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Each stage must ask for the next: this answer brings the item stage, whose answer in
        // turn brings the post-paint stage that calls DrawRow.
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        // The tree's own text is drawn in the background colour: the row is drawn
        // whole after it.
        draw->clrText = WindowColour(m_tree);
        draw->clrTextBk = WindowColour(m_tree);
        // CDRF_NEWFONT makes the control take up the changed colours.
        return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT:
        DrawRow(draw);
        return CDRF_DODEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

void CColumnTreeView::DrawRow(NMTVCUSTOMDRAW* draw)
{
    const auto row = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
    CDC* dc = CDC::FromHandle(draw->nmcd.hdc);
    if (!dc || !row)
        return;
    const CEntityItem* item = GetItemEntity(m_tree, row);
    const CAppSettings* settings = GetAppSettings();
    const bool active = IsActiveTree(&m_tree);
    const bool selected = m_tree.IsSelected(row) != FALSE;
    // True in the inactive tree when the row opposite is selected; it gives the band at the bottom
    // of the row.
    const bool linked = !active && item && item->counterpart && item->counterpart->treeItem && m_peer &&
                        m_peer->m_tree.IsSelected(item->counterpart->treeItem);

    COLORREF background = WindowColour(m_tree);
    // A selection in the inactive tree keeps the window colour and is not highlighted.
    if (selected && active)
        background = settings ? settings->GetTreeSelColor() : GetSysColor(COLOR_HIGHLIGHT);
    COLORREF text = m_tree.GetTextColor();
    if (text == CLR_INVALID || text == static_cast<COLORREF>(-1))
        text = GetSysColor(COLOR_WINDOWTEXT);
    if (item && settings) {
        if (const int index = ColumnTreeStateColourIndex(item->state))
            text = settings->GetStyleColor(3, index);
    }
    // Applied last, so it lightens whichever colour was chosen above.
    if (item && (item->flags & 0x1))
        text = MakeLighterColor(text);

    CRect label;
    // TRUE asks for the rectangle of the text alone, whose left edge follows the indentation. The
    // call fails for a row that is not visible, and nothing is drawn then.
    if (!m_tree.GetItemRect(row, &label, TRUE))
        return;
    const CRect full(draw->nmcd.rc);
    int right = 0;
    for (int width : m_widths)
        right += width;
    // Starting at the label leaves the buttons and lines the control drew. A label indented past
    // the "Name" column is held at its last pixel: left 300 with a width of 220 gives 219, so the
    // other columns are still filled.
    CRect rowRect(std::min(static_cast<int>(label.left), m_widths[0] - 1), full.top, right - 1, full.bottom);
    dc->FillSolidRect(&rowRect, background);
    int x = 0;
    // The lines go on after the fill, which would wipe them out. A first column of 220 gets its
    // shadow at 218 and its highlight at 219.
    for (int c = 0; c < kColumns; ++c) {
        x += m_widths[static_cast<size_t>(c)];
        SunkenVertical(*dc, x - 1, full.top, full.bottom);
    }
    dc->FillSolidRect(rowRect.left, full.bottom - 2, rowRect.Width(), 1, GetSysColor(COLOR_BTNSHADOW));
    dc->FillSolidRect(rowRect.left, full.bottom - 1, rowRect.Width(), 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    // Covers the two separator rows just drawn, so it has to come after them.
    if (linked)
        dc->FillSolidRect(rowRect.left, full.bottom - 2, rowRect.Width(), 2,
                          settings ? settings->GetTreeLinkedSelColor() : RGB(23, 132, 23));
    if (active && row == m_tree.GetSelectedItem() && GetFocus() == &m_tree) {
        CRect focus = rowRect;
        // Keeps the focus frame clear of the two line rows at the bottom.
        focus.bottom -= 2;
        dc->DrawFocusRect(&focus);
    }
    if (!item || !item->payload)
        return;  // a placeholder shows the background and the lines only
    // Transparent, so the text leaves the selection colour behind it intact. Mode and colour are
    // put back at the end because the DC belongs to the control.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(text);
    // DT_NOPREFIX keeps an ampersand in a file name from being read as an underline mark.
    constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
    CRect name(label.left + 2, full.top + 1, m_widths[0] - 2, full.bottom - 1);
    dc->DrawText(ColumnText(item, 0), &name, kFormat);
    x = m_widths[0];
    for (int c = 1; c < kColumns; ++c) {
        const int width = m_widths[static_cast<size_t>(c)];
        CRect cell(x + kColumnMargin, full.top + 1, x + width - 2, full.bottom - 1);
        const CString value = ColumnText(item, c);
        // A column narrower than its margins has no room for text and is skipped, but x still
        // moves on by its width.
        if (!value.IsEmpty() && cell.Width() > 0)
            dc->DrawText(value, &cell, kFormat);
        x += width;
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}

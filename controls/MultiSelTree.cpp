/*
 * Builds a multiple selection on a tree control that itself knows one selected caret row. The
 * control's state bits are the source, m_selected mirrors them, and Ordered() derives from it a
 * cached list of the shown selected rows from top to bottom. State requests pass through
 * WindowProc, which answers the focused bit from the caret and turns selection changes into
 * notifications the parent can refuse; the Native functions go beneath that layer and stay silent.
 * A mouse press fills m_track, moves and timer ticks stretch a band from it, and EndTrack settles
 * the result. Notifications run the owner's code, so the window's existence is tested again at
 * several points after them.
 */
#include "controls/MultiSelTree.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/UiHooks.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/gdi/DC.h"

namespace {

// Up to this many selected rows the visible order comes from their positions.
constexpr std::size_t kPlacedSelection = 64;

} // namespace

IMPLEMENT_DYNCREATE(CMultiSelTree, CEntityTree)

BEGIN_MESSAGE_MAP(CMultiSelTree, CEntityTree)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_CAPTURECHANGED()
    ON_WM_KEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CMultiSelTree::CMultiSelTree() = default;
CMultiSelTree::~CMultiSelTree() = default;

// ---- The control's own state -------------------------------------------------------------

LRESULT CMultiSelTree::Native(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Below this class's interception, through the entity tree's message map.
    return const_cast<CMultiSelTree*>(this)->CEntityTree::WindowProc(message, wParam, lParam);
}

// Asked below the interception. Callers compare the caret before and after a message, because the
// control moves its selected bit with it and both rows may then need SyncMember.
HTREEITEM CMultiSelTree::NativeCaret() const
{
    return reinterpret_cast<HTREEITEM>(Native(TVM_GETNEXTITEM, TVGN_CARET, 0));
}

bool CMultiSelTree::NativeSelected(HTREEITEM item) const
{
    return item && (Native(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

// Changes the bit beneath OnSetItem, so the parent gets no selection notification from this class
// and multiSelect is not consulted. A null item returns false without a message.
bool CMultiSelTree::NativeSetSelected(HTREEITEM item, bool selected)
{
    TVITEM tvi{};
    tvi.mask = TVIF_HANDLE | TVIF_STATE;
    tvi.hItem = item;
    tvi.state = selected ? TVIS_SELECTED : 0;
    tvi.stateMask = TVIS_SELECTED;
    const bool done = item && Native(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tvi)) != 0;
    // Membership is read back from the control instead of taken from the request, so a change the
    // control refused leaves m_selected matching the row's real state.
    SyncMember(item);
    return done;
}

void CMultiSelTree::SyncMember(HTREEITEM item)
{
    if (!item)
        return;
    if (NativeSelected(item))
        m_selected.insert(item);
    else
        m_selected.erase(item);
    Changed();
}

// Climbs the parent links, so the cost is the depth of the item. A row counts as below itself,
// which is why ForgetBelow needs its separate itemToo test; a null item is below nothing.
bool CMultiSelTree::IsBelow(HTREEITEM item, HTREEITEM ancestor) const
{
    for (HTREEITEM at = item; at;
         at = reinterpret_cast<HTREEITEM>(Native(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(at))))
        if (at == ancestor)
            return true;
    return false;
}

// Rows about to be deleted leave the kept set, the anchor and the band's saved list, so
// that no handle outlives its row.
void CMultiSelTree::ForgetBelow(HTREEITEM item, bool itemToo)
{
    // Null and TVI_ROOT both mean the whole tree; then every handle is dropped and itemToo no
    // longer matters.
    const bool all = item == nullptr || item == TVI_ROOT;
    auto doomed = [&](HTREEITEM h) { return all || (IsBelow(h, item) && (itemToo || h != item)); };
    for (auto it = m_selected.begin(); it != m_selected.end();)
        it = doomed(*it) ? m_selected.erase(it) : std::next(it);
    for (auto it = m_track.saved.begin(); it != m_track.saved.end();)
        it = doomed(*it) ? m_track.saved.erase(it) : std::next(it);
    if (anchor && doomed(anchor))
        anchor = nullptr;
    if (m_track.hit && doomed(m_track.hit))
        m_track.hit = nullptr;
    Changed();
}

// ---- Item-message interception ---------------------------------------------------------

LRESULT CMultiSelTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TVM_GETITEMSTATE:
        // A request without the focused bit needs no special answer and takes the common path
        // after the switch.
        if (lParam & TVIS_FOCUSED)
            return OnGetItemState(reinterpret_cast<HTREEITEM>(wParam), static_cast<UINT>(lParam));
        break;
    case TVM_GETITEMW: {
        auto* item = reinterpret_cast<TVITEM*>(lParam);
        if (item && (item->mask & TVIF_STATE) && (item->stateMask & TVIS_FOCUSED))
            return OnGetItem(item);
        break;
    }
    case TVM_SETITEMW:
        return OnSetItem(reinterpret_cast<TVITEM*>(lParam));
    case TVM_INSERTITEMW: {
        // A row can be inserted with its selected bit already set, so the mirror has to look at
        // the new row at once. A failed insertion returns null and has no row to look at.
        const LRESULT row = Native(message, wParam, lParam);
        if (row)
            SyncMember(reinterpret_cast<HTREEITEM>(row));
        return row;
    }
    case TVM_DELETEITEM:
        // Has to run before the control deletes the rows, because IsBelow climbs parent links that
        // are gone afterwards.
        ForgetBelow(reinterpret_cast<HTREEITEM>(lParam), true);
        break;
    case TVM_EXPAND:
        // This flag makes the control delete the children of the collapsed row, while the row
        // itself remains; hence itemToo is false and the row keeps its place in the selection.
        if (wParam & TVE_COLLAPSERESET)
            ForgetBelow(reinterpret_cast<HTREEITEM>(lParam), false);
        break;
    case TVM_SELECTITEM:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_SETFOCUS:
        break;
    default:
        return CEntityTree::WindowProc(message, wParam, lParam);
    }
    // What may move the control's caret (its own selected row), expand or collapse rows
    // or delete them: the kept set follows the old and the new caret.
    const HTREEITEM before = NativeCaret();
    const LRESULT result = CEntityTree::WindowProc(message, wParam, lParam);
    // Handlers run by the message may have destroyed the window, and then there is no caret left
    // to ask for.
    if (!::IsWindow(m_hWnd))
        return result;
    const HTREEITEM after = NativeCaret();
    if (before != after) {
        SyncMember(before);
        SyncMember(after);
    }
    Changed();
    return result;
}

// Focus is a derived bit here: a row has it exactly when it is the caret. The other requested bits
// come from the control, and a request for focus alone does not ask for the row's state at all.
LRESULT CMultiSelTree::OnGetItemState(HTREEITEM item, UINT mask)
{
    const UINT others = mask & ~static_cast<UINT>(TVIS_FOCUSED);
    LRESULT state = others ? Native(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), others) : 0;
    if (item && item == NativeCaret())
        state |= TVIS_FOCUSED;
    return state;
}

// Answers with the caller's own structure, narrowed for the duration of the call: the focused bit
// is taken out of the request, the rest is fetched, and the bit is then added from the caret.
LRESULT CMultiSelTree::OnGetItem(TVITEM* item)
{
    const UINT mask = item->mask;
    const UINT stateMask = item->stateMask;
    item->stateMask &= ~static_cast<UINT>(TVIS_FOCUSED);
    if (!item->stateMask)
        item->mask &= ~static_cast<UINT>(TVIF_STATE);
    LRESULT result = TRUE;
    UINT state = 0;
    // With nothing but the handle left to ask for there is no call, and the result stays TRUE. A
    // request for the focused bit alone ends up here.
    if (item->mask & ~static_cast<UINT>(TVIF_HANDLE)) {
        result = Native(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item));
        if (item->mask & TVIF_STATE)
            state = item->state;
    }
    if (item->hItem && item->hItem == NativeCaret())
        state |= TVIS_FOCUSED;
    item->state = state;
    // The caller gets its masks back as it passed them, so the structure can be used again for the
    // same request.
    item->mask = mask;
    item->stateMask = stateMask;
    return result;
}

void CMultiSelTree::MoveCaretKeepingSelection(HTREEITEM item, bool selectedAfter)
{
    // The control moves its own selected bit along with the caret; the rows selected
    // before keep theirs, and the new caret is selected only as the request says.
    const std::vector<HTREEITEM> saved(m_selected.begin(), m_selected.end());
    const HTREEITEM before = NativeCaret();
    Native(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    if (!::IsWindow(m_hWnd))
        return;
    // The old caret has normally lost its selected bit by now and so drops out of m_selected; the
    // loop below gives it back if it was in the saved list.
    SyncMember(before);
    for (HTREEITEM h : saved)
        if (h != item && !NativeSelected(h))
            NativeSetSelected(h, true);
    // The caret may not have arrived, since the parent can refuse the control's own selection
    // change. The requested state is applied only to a row that really became the caret.
    if (NativeCaret() == item)
        NativeSetSelected(item, selectedAfter);
}

// Splits a state request in two. The focused bit becomes a caret move; the selected bit, with
// multiSelect on, becomes a change announced by TVN_SELCHANGINGW, which the parent can veto, and
// confirmed by TVN_SELCHANGEDW. Whatever else the request carries goes to the control in the same
// call as the selected bit.
LRESULT CMultiSelTree::OnSetItem(TVITEM* item)
{
    constexpr UINT kBits = TVIS_FOCUSED | TVIS_SELECTED;
    if (!item || !(item->mask & TVIF_STATE) || !(item->stateMask & kBits)) {
        const LRESULT result = Native(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item));
        if (item && (item->mask & TVIF_STATE))
            Changed();  // an expanded bit changes what is visible
        return result;
    }
    const UINT mask = item->mask;
    const UINT stateMask = item->stateMask;
    const HTREEITEM row = item->hItem;
    auto restore = [&] {
        item->mask = mask;
        item->stateMask = stateMask;
    };
    UINT effective = stateMask;
    if (stateMask & TVIS_FOCUSED) {
        const bool wantCaret = (item->state & TVIS_FOCUSED) != 0;
        const bool isCaret = row == NativeCaret();
        if (wantCaret && !isCaret) {
            // When the caller asks for the focus alone, the row keeps its present selected state;
            // otherwise the control would select it merely because the caret came.
            const bool selectedAfter = (stateMask & TVIS_SELECTED) ? (item->state & TVIS_SELECTED) != 0 : NativeSelected(row);
            MoveCaretKeepingSelection(row, selectedAfter);
            if (!::IsWindow(m_hWnd))
                return FALSE;
        }
        // Either the caret has just been moved, with the selected bit settled along the way, or
        // the caller wants to take the focus off the caret row. In both cases the selected bit is
        // left out of the rest. For example, focused and selected together on a row that was not
        // the caret leaves effective at 0, so no second change is announced.
        if (wantCaret != isCaret)
            effective &= ~static_cast<UINT>(TVIS_SELECTED);
        effective &= ~static_cast<UINT>(TVIS_FOCUSED);
    }

    LRESULT result = TRUE;
    NMTREEVIEW nm{};
    bool notify = false;
    if ((effective & TVIS_SELECTED) && multiSelect) {
        // The whole state is fetched, not just the selected bit, because the notification below
        // describes the row with it.
        const UINT current = static_cast<UINT>(Native(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(row), 0xFFFF));
        const bool select = (item->state & TVIS_SELECTED) != 0;
        // Only a real change is announced; selecting a row that is already selected reaches the
        // control without notifications.
        if (select != ((current & TVIS_SELECTED) != 0)) {
            nm.hdr.hwndFrom = m_hWnd;
            nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
            nm.hdr.code = TVN_SELCHANGINGW;
            nm.action = 0;
            TVITEM& described = select ? nm.itemNew : nm.itemOld;
            described.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
            described.hItem = row;
            // Shows the parent the state as it will be when selecting, and as it still is when
            // deselecting. An expanded row being selected is described as expanded and selected,
            // since only the bits in effective are replaced.
            described.state = select ? (current & ~effective) | (item->state & effective) : current;
            described.stateMask = 0xFFFF;
            described.lParam = static_cast<LPARAM>(GetItemData(row));
            // A nonzero answer is a veto. Neither the caret nor the selected bit has been touched
            // on this path, so restoring the caller's masks is all there is to undo.
            if (SendNotify(&nm.hdr) != 0) {
                restore();
                return 0;
            }
            if (!::IsWindow(m_hWnd))
                return 0;
            notify = true;
        }
    }
    item->stateMask = effective;
    // Without state bits the request may still carry other fields, such as a text, which must
    // reach the control. If the handle alone remains, nothing is sent and the result stays TRUE.
    if (!effective)
        item->mask &= ~static_cast<UINT>(TVIF_STATE);
    if (item->mask & ~static_cast<UINT>(TVIF_HANDLE))
        result = Native(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item));
    restore();
    SyncMember(row);
    // The confirmation follows SyncMember, so a parent that queries the selection from its handler
    // already sees the new state.
    if (notify && result) {
        nm.hdr.code = TVN_SELCHANGEDW;
        SendNotify(&nm.hdr);
    }
    return result;
}

// Sent synchronously, as callers need the parent's answer. Without a parent the answer is 0, which
// OnSetItem takes as consent.
LRESULT CMultiSelTree::SendNotify(NMHDR* header)
{
    CWnd* parent = GetParent();
    if (!header || !parent)
        return 0;
    return parent->SendMessage(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// ---- Queries ---------------------------------------------------------------------------

bool CMultiSelTree::RowTop(HTREEITEM item, long long& top) const
{
    // The top edge is in client coordinates, so it is negative for a row scrolled off above. A row
    // under a collapsed parent has no rectangle and gives false.
    CRect rc;
    if (!item || !GetItemRect(item, &rc, FALSE))
        return false;
    top = rc.top;
    return true;
}

// Rebuilds the list and its index only when the cache is invalid. Selected rows hidden under a
// collapsed parent are left out, so the list can be shorter than m_selected. The reference refers
// to the cache itself: callers that change the selection while looping take a copy first.
const std::vector<HTREEITEM>& CMultiSelTree::Ordered() const
{
    if (m_orderValid)
        return m_ordered;
    m_ordered.clear();
    m_orderIndex.clear();
    if (m_selected.size() <= kPlacedSelection) {
        // A few rows: placed by their positions, whatever the size of the tree.
        std::vector<std::pair<long long, HTREEITEM>> rows;
        rows.reserve(m_selected.size());
        for (HTREEITEM h : m_selected) {
            long long top = 0;
            if (RowTop(h, top))
                rows.emplace_back(top, h);
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& row : rows)
            m_ordered.push_back(row.second);
    } else {
        // Many rows: one walk of the shown rows, which costs less than a position query
        // per row.
        for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
            if (m_selected.count(h))
                m_ordered.push_back(h);
    }
    // The index lets GetNextSelectedItem step from one selected row to the next without searching
    // the list.
    for (std::size_t i = 0; i < m_ordered.size(); ++i)
        m_orderIndex.emplace(m_ordered[i], i);
    m_orderValid = true;
    return m_ordered;
}

BOOL CMultiSelTree::IsSelected(HTREEITEM item) const
{
    return (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

HTREEITEM CMultiSelTree::GetFirstSelectedItem() const
{
    const auto& rows = Ordered();
    return rows.empty() ? nullptr : rows.front();
}

HTREEITEM CMultiSelTree::GetNextSelectedItem(HTREEITEM item) const
{
    const auto& rows = Ordered();
    if (auto hit = m_orderIndex.find(item); hit != m_orderIndex.end())
        return hit->second + 1 < rows.size() ? rows[hit->second + 1] : nullptr;
    // A row that is not selected itself: the first selected row below it.
    long long top = 0;
    if (!RowTop(item, top))
        return nullptr;
    // The list is sorted by top edge, which allows a binary search. With selected rows at 0, 40
    // and 80 and the given row at 48, the first two satisfy the test and the row at 80 is
    // returned.
    auto next = std::partition_point(rows.begin(), rows.end(), [&](HTREEITEM h) {
        long long at = 0;
        RowTop(h, at);
        return at <= top;
    });
    return next == rows.end() ? nullptr : *next;
}

HTREEITEM CMultiSelTree::GetSingleSelectedItem() const
{
    // Null means either no selected row or more than one; callers that must tell these apart need
    // the count.
    const auto& rows = Ordered();
    return rows.size() == 1 ? rows.front() : nullptr;
}

BOOL CMultiSelTree::HasSelection() const
{
    return !Ordered().empty();
}

UINT CMultiSelTree::GetSelectedCount() const
{
    return static_cast<UINT>(Ordered().size());
}

void CMultiSelTree::GetSelectedItems(std::vector<HTREEITEM>& out) const
{
    out = Ordered();
}

void CMultiSelTree::SetSelected(HTREEITEM item, bool selected)
{
    SetItemState(item, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

// Moves the caret without changing whether the row is selected, because OnSetItem keeps the
// selected state when the focused bit comes alone.
void CMultiSelTree::SetCaret(HTREEITEM item)
{
    SetItemState(item, TVIS_FOCUSED, TVIS_FOCUSED);
}

void CMultiSelTree::SelectAll(BOOL select)
{
    SelectAllExcept(select, nullptr);
}

// Selecting covers the shown rows, including those scrolled out of view; clearing covers the shown
// selected rows. The excepted row keeps whatever state it has, and null excepts none.
void CMultiSelTree::SelectAllExcept(BOOL select, HTREEITEM except)
{
    if (select) {
        for (HTREEITEM h = GetRootItem(); h; h = GetNextVisibleItem(h))
            if (h != except && !IsSelected(h))
                SetSelected(h, true);
        return;
    }
    const std::vector<HTREEITEM> rows = Ordered();
    for (HTREEITEM h : rows)
        if (h != except)
            SetSelected(h, false);
}

// Both ends belong to the range and may be given in either order. If one of them has no position,
// nothing changes at all, not even the rows outside.
void CMultiSelTree::SelectRange(HTREEITEM first, HTREEITEM last, BOOL clearOutside)
{
    long long a = 0, b = 0;
    if (!RowTop(first, a) || !RowTop(last, b))
        return;
    if (b < a) {
        std::swap(first, last);
        std::swap(a, b);
    }
    for (HTREEITEM h = first; h; h = GetNextVisibleItem(h)) {
        if (!IsSelected(h))
            SetSelected(h, true);
        if (h == last)
            break;
    }
    if (!clearOutside)
        return;
    // With ends at 60 and 20, a and b have become 20 and 60: a selected row at 80 is cleared and
    // one at 40 stays.
    const std::vector<HTREEITEM> rows = Ordered();
    for (HTREEITEM h : rows) {
        long long top = 0;
        if (RowTop(h, top) && (top < a || top > b))
            SetSelected(h, false);
    }
}

void CMultiSelTree::Activate(BOOL setBackground)
{
    CEntityTree::Activate(setBackground);
}

void CMultiSelTree::Deactivate(BOOL restoreBackground)
{
    if (!isActive)
        return;
    CEntityTree::Deactivate(restoreBackground);
    // In pick mode the selection survives the deactivation.
    if (!pickMode)
        SelectAll(FALSE);
}

// ---- Mouse selection -------------------------------------------------------------------

void CMultiSelTree::OnLButtonDown(UINT nFlags, CPoint point)
{
    OnButtonDown(TRUE, nFlags, point);
}

void CMultiSelTree::OnRButtonDown(UINT nFlags, CPoint point)
{
    OnButtonDown(FALSE, nFlags, point);
}

void CMultiSelTree::OnButtonDown(BOOL leftButton, UINT nFlags, CPoint point)
{
    if (m_track.active)
        return;  // the other button during a drag
    SetFocus();
    if (!multiSelect) {
        Default();
        return;
    }
    UINT where = 0;
    HitTest(point, &where);
    // The tree has no check boxes, so only an expand button is left to the control.
    if (where & TVHT_ONITEMBUTTON) {
        Default();
        return;
    }
    TrackMouseSelection(leftButton, nFlags, point);
}

// The offset added to a client point gives a point in the tree's content, which does not change
// when the tree scrolls. With the root's top edge at -48 the vertical offset is 48, so client y 10
// is content y 58.
CPoint CMultiSelTree::ScrollOffset() const
{
    // The first row's top edge lies as far above the client area as the tree has
    // scrolled down; the root row is always a shown row.
    CRect root;
    const HTREEITEM first = GetRootItem();
    const int y = first && GetItemRect(first, &root, FALSE) ? -root.top : 0;
    return CPoint(GetScrollPos(SB_HORZ), y);
}

void CMultiSelTree::TrackMouseSelection(BOOL leftButton, UINT keyFlags, CPoint point)
{
    if (GetFocus() != this)
        SetFocus();
    // With the capture, moves outside the client area still arrive, which the scrolling in
    // TrackMove depends on.
    SetCapture();
    m_track = Track{};
    Track& t = m_track;
    t.left = leftButton != FALSE;
    t.keyFlags = keyFlags;
    t.press = point;
    t.ctrl = (keyFlags & MK_CONTROL) != 0;
    t.shift = (keyFlags & MK_SHIFT) != 0;
    t.hit = HitTest(point);
    if (t.shift || t.ctrl) {
        // With a modifier the present selection is the baseline that the band works against, so it
        // is recorded before the press changes anything.
        t.saved.insert(m_selected.begin(), m_selected.end());
    } else if (t.left || !t.hit || !IsSelected(t.hit)) {
        // A plain press clears the other rows right away. A right press on a row that is already
        // selected does not get here, so a context menu can apply to the whole selection.
        SelectAllExcept(FALSE, t.hit);
        UpdateWindow();
    }
    if (t.hit) {
        // Has to be read before the next statement selects the row: the Ctrl toggle below and
        // FinishSelection both need the state from before the press.
        t.hitWasSelected = IsSelected(t.hit) != FALSE;
        SetItemState(t.hit, TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
        if (t.left && t.ctrl)
            SetSelected(t.hit, !t.hitWasSelected);
    }
    GetClientRect(&t.client);
    t.threshold = CSize(GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG));
    CRect root;
    const HTREEITEM first = GetRootItem();
    // An empty tree gives height 0, with which UpdateBandSelection does nothing; this also keeps
    // it from dividing by zero.
    t.rowHeight = first && GetItemRect(first, &root, FALSE) ? root.Height() : 0;
    t.origin = point + ScrollOffset();
    t.active = true;
    SetTimer(kBandTimer, kBandTimerPeriod);
}

void CMultiSelTree::InvalidateBand(const CRect& band)
{
    // One pixel more on each side covers the frame. TrackMove calls this with the old and with the
    // new band, so that the old frame is wiped and the new one drawn.
    CRect area = band;
    area.InflateRect(1, 1);
    InvalidateRect(&area, FALSE);
}

void CMultiSelTree::TrackMove(CPoint point)
{
    Track& t = m_track;
    const CPoint offset = ScrollOffset();
    if (!t.bandShown) {
        // Both points in content coordinates, so a scrolled tree keeps the drag distance.
        const CPoint at = point + offset;
        // Leaving the drag distance on one axis is enough to show the band. With a distance of 4
        // by 4, a move of 5 across and 0 down starts it, while 4 across does not.
        if (std::abs(at.x - t.origin.x) <= t.threshold.cx && std::abs(at.y - t.origin.y) <= t.threshold.cy)
            return;
        t.bandShown = true;
        const CPoint start(t.origin.x - offset.x, t.origin.y - offset.y);
        t.band = CRect(start, start);
    }
    InvalidateBand(t.band);
    if (point.y < t.client.top)
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    else if (point.y >= t.client.bottom)
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    if (point.x < t.client.left)
        SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
    else if (point.x >= t.client.right)
        SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    // The scroll messages run other handlers, which may have ended the drag or destroyed the
    // window.
    if (!::IsWindow(m_hWnd) || !m_track.active)
        return;
    // Read again because the messages above may have scrolled: the band's fixed corner moves with
    // the content while the other corner stays at the pointer.
    const CPoint scrolled = ScrollOffset();
    t.band = CRect(CPoint(t.origin.x - scrolled.x, t.origin.y - scrolled.y), point);
    t.band.NormalizeRect();
    const CPoint at = point + scrolled;
    // Rows change only once both axes have left the drag distance, so a purely sideways drag draws
    // a band without touching the selection.
    if (std::abs(at.x - t.origin.x) > t.threshold.cx && std::abs(at.y - t.origin.y) > t.threshold.cy)
        UpdateBandSelection();
    InvalidateBand(t.band);
    SyncPartnerVertical();
}

void CMultiSelTree::ApplyInside(HTREEITEM item)
{
    Track& t = m_track;
    // With Shift, a saved row touched by the band leaves the saved list but stays selected. When
    // the band moves off it again, ApplyOutside finds it selected and not saved, and deselects it.
    const bool selected = IsSelected(item) != FALSE;
    const bool saved = t.saved.count(item) != 0;
    if (!selected && !saved)
        SetSelected(item, true);
    else if (t.ctrl && saved)
        SetSelected(item, false);
    else if (t.shift && saved)
        t.saved.erase(item);
}

void CMultiSelTree::ApplyOutside(HTREEITEM item)
{
    const bool selected = IsSelected(item) != FALSE;
    const bool saved = m_track.saved.count(item) != 0;
    if (selected && !saved)
        SetSelected(item, false);
    else if (saved && !selected)
        SetSelected(item, true);
}

// The band's rule for a row: inside, a row neither selected nor saved is selected (with
// Ctrl a saved row is deselected, with Shift it leaves the saved list); outside, the row
// returns to what it was before the drag. Applying the rule twice changes nothing, so
// after the first pass only the rows that entered or left the band are touched: a move
// costs the rows it sweeps over, not the whole tree.
void CMultiSelTree::UpdateBandSelection()
{
    Track& t = m_track;
    const int h = t.rowHeight;
    if (h <= 0)
        return;
    const CPoint offset = ScrollOffset();
    // A range with hi below lo is empty; this one stands unless the band has some height and
    // overlaps the client area horizontally.
    long long lo = 0, hi = -1;
    CRect client;
    GetClientRect(&client);
    if (t.band.right > client.left && t.band.left < client.right && t.band.bottom > t.band.top) {
        const long long top = static_cast<long long>(t.band.top) + offset.y;
        const long long bottom = static_cast<long long>(t.band.bottom) + offset.y;
        // Row numbers count from 0 at the root. The top is rounded down and the bottom edge is
        // exclusive: with rows of 16, content 20 to 50 gives lo 1 and hi 65 / 16 - 1 = 3, while a
        // bottom of 48 gives 2. A top above the content is clamped to row 0.
        lo = std::max<long long>(0, top >= 0 ? top / h : -((-top + h - 1) / h));
        hi = (bottom + h - 1) / h - 1;
    }
    // The row number of the first row shown, from which the rows of a range are reached.
    const HTREEITEM firstShown = GetFirstVisibleItem();
    const long long firstRow = static_cast<long long>(offset.y) / h;
    // Walks from the first shown row, up or down, to the start of the range and then through it,
    // so the cost depends on the distance from the view and not on the tree's size. An empty range
    // does nothing, and the end of the tree ends the walk.
    auto forRows = [&](long long from, long long to, auto&& apply) {
        if (from > to || !firstShown)
            return;
        HTREEITEM at = firstShown;
        long long row = firstRow;
        while (at && row > from) {
            at = GetPrevVisibleItem(at);
            --row;
        }
        while (at && row < from) {
            at = GetNextVisibleItem(at);
            ++row;
        }
        for (; at && row <= to; ++row) {
            // The successor is fetched first, because applying the rule sends notifications in the
            // middle of the walk.
            const HTREEITEM next = GetNextVisibleItem(at);
            apply(at);
            at = next;
        }
    };
    auto inside = [&](HTREEITEM item) { ApplyInside(item); };
    auto outside = [&](HTREEITEM item) { ApplyOutside(item); };
    if (!t.applied) {
        // The rows outside the band that may differ from their state before the drag;
        // found before anything changes, since each change makes the next position
        // query of the control redo its scroll bars.
        std::vector<HTREEITEM> candidates(m_selected.begin(), m_selected.end());
        // ApplyOutside can only affect a row that is selected or saved, so these two sets are
        // enough. A row in both is handled twice, harmlessly.
        candidates.insert(candidates.end(), t.saved.begin(), t.saved.end());
        std::vector<HTREEITEM> outsiders;
        for (HTREEITEM item : candidates) {
            long long top = 0;
            if (!RowTop(item, top))
                continue;
            const long long row = (top + offset.y) / h;
            if (row < lo || row > hi)
                outsiders.push_back(item);
        }
        forRows(lo, hi, inside);
        for (HTREEITEM item : outsiders)
            ApplyOutside(item);
        t.applied = true;
    } else if (t.lo > t.hi) {
        // The previous band held no rows, so the whole new range has just entered.
        forRows(lo, hi, inside);
    } else if (lo > hi) {
        forRows(t.lo, t.hi, outside);
    } else {
        // The four calls are the rows gained above and below and the rows lost above and below.
        // Going from 3..6 to 5..8, the second call selects 7..8, the third restores 3..4, and the
        // other two ranges are empty.
        forRows(lo, std::min(hi, t.lo - 1), inside);
        forRows(std::max(lo, t.hi + 1), hi, inside);
        forRows(t.lo, std::min(t.hi, lo - 1), outside);
        forRows(std::max(t.lo, hi + 1), t.hi, outside);
    }
    t.lo = lo;
    t.hi = hi;
    UpdateWindow();
}

void CMultiSelTree::EndTrack(bool dispatchLast)
{
    Track& t = m_track;
    if (!t.active)
        return;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
    // OnCaptureChanged would otherwise enter here again.
    t.active = false;
    KillTimer(kBandTimer);
    if (GetCapture() == this)
        ReleaseCapture();
    const bool notify = FinishSelection();
    if (!::IsWindow(m_hWnd))
        return;
    if (notify) {
        // The press was kept from the control, so the click it would have reported is sent from
        // here.
        NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), static_cast<UINT>(t.left ? NM_CLICK : NM_RCLICK)};
        SendNotify(&hdr);
        // The release of the right button goes on to the control, so that the context
        // menu follows.
        if (!t.left && dispatchLast && ::IsWindow(m_hWnd))
            Default();
    }
    if (::IsWindow(m_hWnd))
        OnMouseSelectionDone(t.left, t.keyFlags, t.press);
}

// Brings the selection to its final state after a drag or a plain click. The result tells EndTrack
// whether the parent is to hear of a click.
bool CMultiSelTree::FinishSelection()
{
    Track& t = m_track;
    const bool modified = t.shift || t.ctrl;
    const bool band = t.bandShown;
    if (band) {
        InvalidateBand(t.band);
        t.bandShown = false;
        if (!modified)
            anchor = t.hit;
    } else if (!modified && !pickMode) {
        // The same condition as at the press: a right click on a row that was already selected
        // leaves the other rows selected.
        if (t.left || !t.hit || !t.hitWasSelected)
            SelectAllExcept(FALSE, t.hit);
        if (t.hit)
            anchor = t.hit;
    }
    if (pickMode) {
        // Pick mode allows one choice, so even after a band the other shown rows are cleared and
        // just the pressed row is kept.
        SelectAllExcept(FALSE, t.hit);
        return true;
    }
    if (band || !modified)
        return true;
    if (t.left) {
        // Shift or Ctrl on empty space: nothing at all, not even the click.
        if (!t.hit)
            return false;
        if (!anchor)
            anchor = GetRootItem();
        if (t.shift) {
            // The range from the anchor to the pressed row replaces the old selection. The anchor
            // itself does not move, so the next Shift click extends from the same row.
            SelectAllExcept(FALSE, anchor);
            SelectRange(anchor, t.hit, !t.ctrl);
        } else {
            // The press has already toggled the row; what remains is to make it the start of a
            // later Shift range.
            anchor = t.hit;
        }
    } else if (t.hit && !t.hitWasSelected) {
        // A right click with a modifier on an unselected row selects that row alone; on a selected
        // row the selection stays as it is.
        SelectAllExcept(FALSE, t.hit);
        anchor = t.hit;
    }
    return true;
}

void CMultiSelTree::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_track.active)
        EndTrack(true);
    else
        Default();
}

void CMultiSelTree::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_track.active)
        EndTrack(true);
    else
        Default();
}

void CMultiSelTree::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_track.active) {
        Default();
        return;
    }
    // Kept for OnTimer, which repeats the move from this point while the pointer rests outside the
    // client area.
    m_track.last = point;
    TrackMove(point);
}

void CMultiSelTree::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kBandTimer || !m_track.active) {
        Default();
        return;
    }
    // While the pointer stands still outside, the band goes on scrolling. The pointer is
    // where the last move under the capture left it.
    const CPoint at = m_track.last;
    if (m_track.client.PtInRect(at))
        Default();
    else
        TrackMove(at);
}

void CMultiSelTree::OnCaptureChanged(CWnd* pWnd)
{
    // Losing the capture to another window means the release will not arrive here, so the drag
    // ends now, without passing a button message on to the control.
    if (m_track.active && pWnd != this)
        EndTrack(false);
    Default();
}

// ---- Keys -----------------------------------------------------------------------------------

void CMultiSelTree::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_track.active && nChar == VK_ESCAPE) {
        SelectAll(FALSE);
        EndTrack(true);
        return;
    }
    if (!multiSelect || (nChar != VK_LEFT && nChar != VK_RIGHT && nChar != VK_RETURN && nChar != VK_UP &&
                         nChar != VK_DOWN)) {
        Default();
        return;
    }
    if (nChar == VK_RETURN) {
        if (CWnd* pane = GetOwnerPane())
            pane->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
        return;
    }
    HTREEITEM caret = NativeCaret();
    if (nChar == VK_LEFT || nChar == VK_RIGHT) {
        if (!caret)
            return;
        const UINT code = nChar == VK_LEFT ? TVE_COLLAPSE : TVE_EXPAND;
        // Both rows change here; neither tree's expansion handler is to mirror it again.
        syncWithPartner = 0;
        if (partner)
            partner->syncWithPartner = 0;
        Expand(caret, code);
        // The row's item data leads to its entity, and the entity's counterpart to the matching
        // row of the partner tree. Without a counterpart, or without a row for it, just this tree
        // changes.
        const auto* item = reinterpret_cast<const CEntityItem*>(GetItemData(caret));
        if (partner && item && item->counterpart && item->counterpart->treeItem)
            partner->Expand(item->counterpart->treeItem, code);
        syncWithPartner = 1;
        if (partner)
            partner->syncWithPartner = 1;
        return;
    }

    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // The first arrow key without an anchor starts from the caret, and in a tree without a caret
    // from the root, which then becomes the caret as well.
    if (!anchor)
        anchor = caret;
    if (!anchor) {
        anchor = GetRootItem();
        if (anchor)
            SetCaret(anchor);
    }
    if (!ctrl && !shift)
        SelectAll(FALSE);
    // Read again, since the root may just have become the caret and deselecting rows runs the
    // owner's handlers.
    caret = NativeCaret();
    if (!caret)
        return;
    const HTREEITEM target = nChar == VK_UP ? GetPrevVisibleItem(caret) : GetNextVisibleItem(caret);
    if (!target) {
        // At the first or last row there is nowhere to go. The row is selected again because a
        // plain arrow key has just cleared the selection, and the owner pane is not told of the
        // key.
        SetSelected(caret, true);
        EnsureVisible(caret);
        UpdateWindow();
        SyncPartnerVertical();
        return;
    }
    // The caret moves without changing selected states, so with Ctrl alone it travels over the
    // rows and leaves the selection as it was.
    SetCaret(target);
    if (!ctrl && !shift) {
        anchor = target;
        SetSelected(target, true);
    } else if (shift) {
        // Rows outside the range are cleared, so turning back shrinks it: with the anchor on row 5
        // and the caret going from 7 back to 6, row 7 is deselected.
        SelectRange(anchor, target, TRUE);
    }
    EnsureVisible(target);
    UpdateWindow();
    SyncPartnerVertical();
    if (CWnd* pane = GetOwnerPane())
        pane->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
}

// ---- Focus and painting ------------------------------------------------------------------

void CMultiSelTree::InvalidateSelectedText()
{
    for (HTREEITEM h : Ordered())
        InvalidateItem(h, TRUE);
}

void CMultiSelTree::OnKillFocus(CWnd* pNewWnd)
{
    Default();
    if (multiSelect)
        InvalidateSelectedText();
}

void CMultiSelTree::OnSetFocus(CWnd* pOldWnd)
{
    if (!multiSelect) {
        Default();
        return;
    }
    // Taken before the default handling, in which the control may select a row by itself; the
    // comparison below needs the earlier state.
    const HTREEITEM caret = NativeCaret();
    const bool caretSelected = NativeSelected(caret);
    Default();
    if (firstFocus) {
        // A row the first focus selected by itself is not the user's selection; a row
        // the owner selected before stays selected.
        const HTREEITEM now = NativeCaret();
        if (now && (now != caret || !caretSelected) && NativeSelected(now))
            SetSelected(now, false);
        SetRedraw(TRUE);
        firstFocus = 0;
    }
    InvalidateSelectedText();
}

void CMultiSelTree::OnPaint()
{
    UpdateSharedScrollBars();
    CPaintDC dc(this);
    // The window's surface is buffered already, so the rows are painted straight into
    // it (a bitmap of the client size per paint would only add its cost), and the band's
    // frame, inverted, over them.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    if (!m_track.bandShown)
        return;
    const CRect& b = m_track.band;
    // The four edges do not share corners: the top and bottom take the full width and the sides
    // stop one pixel short of them. A corner inverted twice would return to its old colour and
    // leave a gap in the frame.
    const CRect edges[] = {{b.left, b.top, b.right, b.top + 1},
                           {b.left, b.bottom - 1, b.right, b.bottom},
                           {b.left, b.top + 1, b.left + 1, b.bottom - 1},
                           {b.right - 1, b.top + 1, b.right, b.bottom - 1}};
    for (const CRect& e : edges)
        if (!e.IsRectEmpty())
            dc.InvertRect(&e);
}

// The window procedure of the tree control: items, navigation, selection and
// expansion with their notifications, the keyboard and the mouse, and scrolling.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/base/VirtualKeys.h"
#include "platform/ui/controls/CommonCtrlSupport.h"
#include "platform/ui/controls/TreeViewState.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/gdi/ImageList.h"

namespace dyvex::ui {

using tree::Node;
using tree::TreeViewState;

namespace tree {

TreeViewState* StateOf(HWND hwnd)
{
    return dyvex::ui::StateOf<TreeViewState>(hwnd);
}

// Private: brings the bars up to date after item changes.
constexpr UINT kUpdateBars = TVM_FIRST + 0xF0;

// Item changes only raise a flag and post one message; while the flag is set, further calls return
// at once. A thousand insertions in a row thus cost one update of the bars, made in TreeViewProc
// when kUpdateBars or another message outside IsBulkChange arrives.
void MarkScrollStale(HWND hwnd, TreeViewState& s)
{
    if (s.scrollStale)
        return;
    s.scrollStale = true;
    PostMessageW(hwnd, kUpdateBars, 0, 0);
}

}  // namespace tree

namespace {

// The same value that TreeModel::RowOf returns for a node without a row.
constexpr size_t kNoRow = std::numeric_limits<size_t>::max();
// The caret carries both bits, so SelectCaret and DeleteNode set and clear them together.
constexpr UINT kSelectionBits = TVIS_SELECTED | TVIS_FOCUSED;

DWORD Style(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
}

LRESULT Notify(HWND hwnd, NMHDR* hdr, UINT code)
{
    return SendNotify(hwnd, code, hdr);
}

LRESULT NotifySimple(HWND hwnd, UINT code)
{
    NMHDR hdr{};
    return Notify(hwnd, &hdr, code);
}

// Fills one side of a notification with handle, state and lParam, without text or images. A null n
// leaves the struct zeroed with mask 0, which is how "no item" is reported, for example when the
// caret is cleared.
void Describe(TVITEMW& item, Node* n)
{
    item = TVITEMW{};
    if (n == nullptr)
        return;
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.hItem = tree::TreeModel::Handle(n);
    item.state = n->state;
    item.stateMask = 0xFFFF;
    item.lParam = n->lParam;
}

// Re-reads the state after a notification: the parent may have destroyed the tree.
TreeViewState* Alive(HWND hwnd)
{
    return tree::StateOf(hwnd);
}

// Find looks the pointer up in the live set without reading through it, so a node pointer kept
// across a notification can be tested here even when the node has been freed. A null state counts
// as not live.
bool IsLive(TreeViewState* s, Node* n)
{
    return s && n && s->model.Find(tree::TreeModel::Handle(n)) == n;
}

void InvalidateRow(HWND hwnd, TreeViewState& s, Node* n)
{
    if (n == nullptr)
        return;
    size_t row = s.model.RowOf(n);
    if (row == kNoRow)
        return;
    size_t top = tree::TopRow(hwnd, s);
    if (row < top)
        return;
    int h = tree::ItemHeight(hwnd, s);
    CRect client;
    GetClientRect(hwnd, &client);
    // Widened before multiplying: 200 million rows of 18 pixels make 3.6 billion, too much for an
    // int. Rows below the client area return before the value is narrowed again.
    long long y = static_cast<long long>(row - top) * h;
    if (y >= client.bottom)
        return;
    RECT rc{0, static_cast<int>(y), client.right, static_cast<int>(y) + h};
    InvalidateRect(hwnd, &rc, TRUE);
}

void InvalidateAll(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
}

// A node counts as inside itself. DeleteNode relies on that; ExpandItem, which means descendants
// only, excludes n separately.
bool IsInside(const Node* n, const Node* ancestor)
{
    for (const Node* p = n; p; p = p->parent) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// Clamps the row so that the last page stays full: 100 rows with a page of 20 allow tops 0 to 80,
// so a request for 95 gives 80. The node is stored instead of the index, which keeps the same item
// on top when rows are inserted above it.
void SetTopRow(HWND hwnd, TreeViewState& s, size_t row)
{
    const auto& rows = s.model.Rows();
    if (rows.empty()) {
        s.top = nullptr;
        return;
    }
    size_t page = static_cast<size_t>(tree::PageRows(hwnd, s));
    size_t maxTop = rows.size() > page ? rows.size() - page : 0;
    row = std::min(row, maxTop);
    // Null stands for the first row, which stays right when items go in before it.
    Node* top = row == 0 ? nullptr : rows[row];
    if (top != s.top) {
        s.top = top;
        InvalidateAll(hwnd);
    }
    // A vertical move leaves the content width alone, so the horizontal part, which may measure
    // all rows, is skipped.
    tree::UpdateScrollBars(hwnd, s, false);
}

BOOL ExpandItem(HWND hwnd, Node* n, UINT code, bool byUser);

// Expands the collapsed ancestors of n (outermost first) and scrolls its row into view.
bool EnsureVisible(HWND hwnd, TreeViewState* s, Node* n)
{
    std::vector<Node*> collapsed;
    for (Node* p = n->parent; p && !s->model.IsRoot(p); p = p->parent) {
        if (!(p->state & TVIS_EXPANDED))
            collapsed.push_back(p);
    }
    // Each expansion may notify the parent window, so the state and n are checked again after it.
    // While n is live its ancestors are too, because a node is freed together with its whole
    // subtree; that is why *it can still be read.
    for (auto it = collapsed.rbegin(); it != collapsed.rend(); ++it) {
        ExpandItem(hwnd, *it, TVE_EXPAND, false);
        s = Alive(hwnd);
        if (!IsLive(s, n))
            return false;
        // A vetoed expansion leaves the item hidden.
        if (!((*it)->state & TVIS_EXPANDED))
            return false;
    }
    size_t row = s->model.RowOf(n);
    if (row == kNoRow)
        return false;
    size_t top = tree::TopRow(hwnd, *s);
    size_t page = static_cast<size_t>(tree::PageRows(hwnd, *s));
    // Scrolls no further than needed: a row above the top becomes the top, and one below becomes
    // the last of the page. With top 0, page 10 and row 12 the new top is 3, showing rows 3 to 12.
    if (row < top)
        SetTopRow(hwnd, *s, row);
    else if (row >= top + page)
        SetTopRow(hwnd, *s, row - page + 1);
    return true;
}

// Moves the caret with TVN_SELCHANGING (nonzero vetoes) and TVN_SELCHANGED.
bool SelectCaret(HWND hwnd, Node* n, UINT action)
{
    TreeViewState* s = Alive(hwnd);
    if (s == nullptr)
        return false;
    // Selecting the current caret again sends no notification but still scrolls it into view.
    if (n == s->caret) {
        if (n)
            EnsureVisible(hwnd, s, n);
        return true;
    }
    NMTREEVIEWW nm{};
    nm.action = action;
    Describe(nm.itemOld, s->caret);
    Describe(nm.itemNew, n);
    if (Notify(hwnd, &nm.hdr, TVN_SELCHANGINGW) != 0)
        return false;
    // The handler may have destroyed the tree or deleted n, and may have moved the caret itself,
    // so the old caret is read from the state only now.
    s = Alive(hwnd);
    if (s == nullptr || (n && !IsLive(s, n)))
        return false;
    Node* old = s->caret;
    if (old && IsLive(s, old)) {
        old->state &= ~kSelectionBits;
        InvalidateRow(hwnd, *s, old);
    }
    // Set before EnsureVisible, which can send expansion notifications, so a handler asking for
    // the caret at that point already gets n.
    s->caret = n;
    if (n) {
        n->state |= kSelectionBits;
        EnsureVisible(hwnd, s, n);
        s = Alive(hwnd);
        if (s == nullptr)
            return false;
        if (IsLive(s, n))
            InvalidateRow(hwnd, *s, n);
    }
    // Described again because the state bits have changed since TVN_SELCHANGING. An old item
    // deleted in the meantime is reported by its handle alone, with mask 0.
    Describe(nm.itemOld, IsLive(s, old) ? old : nullptr);
    if (!IsLive(s, old))
        nm.itemOld.hItem = tree::TreeModel::Handle(old);
    Describe(nm.itemNew, IsLive(s, n) ? n : nullptr);
    Notify(hwnd, &nm.hdr, TVN_SELCHANGEDW);
    return true;
}

void DeleteNode(HWND hwnd, Node* n);

// The tooltip control finds a tool by its hwnd and uId, so each tip message must carry the same
// pair. TTF_TRACK with TTF_ABSOLUTE keeps the tip where TTM_TRACKPOSITION puts it.
TOOLINFOW TipTool(HWND hwnd)
{
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = hwnd;
    ti.uId = 1;
    return ti;
}

void HideTip(HWND hwnd, TreeViewState& s)
{
    if (s.tip && s.tipItem) {
        TOOLINFOW ti = TipTool(hwnd);
        SendMessageW(s.tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    }
    s.tipItem = nullptr;
}

// A click, a key or the wheel puts the tip away, as every other tip goes on a click.
void DismissTip(HWND hwnd, TreeViewState& s)
{
    // Remembering the item keeps the next mouse move over the same label from bringing the tip
    // straight back. TrackTip forgets it once the pointer is elsewhere, and so does WM_MOUSELEAVE.
    if (s.tipItem)
        s.tipDismissed = s.tipItem;
    HideTip(hwnd, s);
}

// Shows the whole label of an item cut off at the tree's edge over its place, while the
// pointer rests on it (unless TVS_NOTOOLTIPS).
void TrackTip(HWND hwnd, TreeViewState* s, POINT pt);

// TVM_EXPAND (byUser false: notifies only before the first expansion) and the user's
// expansion (always notifies). TRUE when the request was carried out.
BOOL ExpandItem(HWND hwnd, Node* n, UINT code, bool byUser)
{
    TreeViewState* s = Alive(hwnd);
    if (!IsLive(s, n))
        return FALSE;
    // TVE_COLLAPSE is 1, TVE_EXPAND 2 and TVE_TOGGLE 3, so TVE_TOGGLE doubles as the mask for the
    // action, while the TVE_COLLAPSERESET flag is read from code further down.
    UINT action = code & TVE_TOGGLE;
    bool expanded = (n->state & TVIS_EXPANDED) != 0;
    if (action == TVE_TOGGLE)
        action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (action == 0)
        return FALSE;
    bool expand = action == TVE_EXPAND;
    if (expand && expanded)
        return TRUE;
    // HasChildren also accepts a declared cChildren without real nodes. An item filled on demand
    // therefore gets as far as TVN_ITEMEXPANDING, where a handler can insert its children.
    if (expand && !s->model.HasChildren(n))
        return FALSE;
    bool reset = !expand && (code & TVE_COLLAPSERESET);
    // A plain collapse of a collapsed item is already done, but a reset goes on, since the
    // children still have to be deleted.
    if (!expand && !expanded && !reset)
        return TRUE;
    // Resetting an item that is already collapsed sends neither notification, even for the user,
    // because it neither opens nor closes anything.
    bool notify = (byUser || !(n->state & TVIS_EXPANDEDONCE)) && (expand || expanded);
    NMTREEVIEWW nm{};
    nm.action = action;
    if (notify) {
        Describe(nm.itemNew, n);
        if (Notify(hwnd, &nm.hdr, TVN_ITEMEXPANDINGW) != 0)
            return FALSE;
        // The handler can destroy the window, delete n or take its children away, so each of these
        // is tested again before the state changes.
        s = Alive(hwnd);
        if (!IsLive(s, n))
            return FALSE;
        if (expand && !s->model.HasChildren(n))
            return FALSE;
    }
    if (expand) {
        // Goes through the model instead of setting the bit here, because the row counts of n and
        // its ancestors must move with it.
        s->model.SetExpanded(n, true);
        n->state |= TVIS_EXPANDEDONCE;
    } else {
        s->model.SetExpanded(n, false);
        // The caret and the top row never stay inside a collapsed branch.
        if (s->caret && s->caret != n && IsInside(s->caret, n)) {
            // This sends the selection notifications, hence the new check of n right after it.
            SelectCaret(hwnd, n, TVC_UNKNOWN);
            s = Alive(hwnd);
            if (!IsLive(s, n))
                return FALSE;
        }
        if (s->top && s->top != n && IsInside(s->top, n))
            s->top = n;
        if (reset) {
            // Takes the first child afresh each round, since DeleteNode unlinks it and then
            // notifies. With TVIS_EXPANDEDONCE cleared afterwards, the next TVM_EXPAND notifies
            // again and the children can be filled in anew.
            while (n->first) {
                DeleteNode(hwnd, n->first);
                s = Alive(hwnd);
                if (!IsLive(s, n))
                    return FALSE;
            }
            n->state &= ~static_cast<UINT>(TVIS_EXPANDEDONCE);
        }
    }
    s->widthStale = true;
    tree::MarkScrollStale(hwnd, *s);
    InvalidateAll(hwnd);
    if (notify) {
        // Described a second time so that itemNew.state shows the new expanded bit.
        Describe(nm.itemNew, n);
        Notify(hwnd, &nm.hdr, TVN_ITEMEXPANDEDW);
    }
    return TRUE;
}

// Deletes n and its subtree (TVN_DELETEITEM for each item). A caret inside moves to a
// neighbour first, with the selection notifications.
void DeleteNode(HWND hwnd, Node* n)
{
    TreeViewState* s = Alive(hwnd);
    if (s == nullptr)
        return;
    // The hidden root stands for the whole tree: the model then deletes all top-level items and
    // keeps the root itself.
    bool all = s->model.IsRoot(n);
    // Prefers the next sibling, then the previous one, then the parent, and gives null for a lone
    // top-level item. It captures s by reference, so later calls work with the state as re-read
    // below.
    auto neighbour = [&](Node* x) -> Node* {
        if (all)
            return nullptr;
        if (x->next)
            return x->next;
        if (x->prev)
            return x->prev;
        return s->model.IsRoot(x->parent) ? nullptr : x->parent;
    };
    if (s->caret && (all || IsInside(s->caret, n))) {
        Node* to = neighbour(n);
        // The caret cannot stay on an item that goes away: a veto is not possible here.
        NMTREEVIEWW nm{};
        nm.action = TVC_UNKNOWN;
        Describe(nm.itemOld, s->caret);
        Describe(nm.itemNew, to);
        Notify(hwnd, &nm.hdr, TVN_SELCHANGINGW);
        s = Alive(hwnd);
        // The root is not in the live set and would fail IsLive, so that test applies only when a
        // single branch is deleted.
        if (s == nullptr || (!all && !IsLive(s, n)))
            return;
        if (s->caret)
            s->caret->state &= ~kSelectionBits;
        Node* old = s->caret;
        // The TVN_SELCHANGING handler may have deleted the chosen neighbour; the tree is then left
        // without a caret.
        s->caret = IsLive(s, to) ? to : nullptr;
        if (s->caret)
            s->caret->state |= kSelectionBits;
        Describe(nm.itemOld, old);
        Describe(nm.itemNew, s->caret);
        Notify(hwnd, &nm.hdr, TVN_SELCHANGEDW);
        s = Alive(hwnd);
        if (s == nullptr || (!all && !IsLive(s, n)))
            return;
        // The handler may have moved the caret back inside.
        if (s->caret && (all || IsInside(s->caret, n)))
            s->caret = nullptr;
    }
    // From here on, stored pointers into the branch are moved out or cleared before the model
    // frees the nodes. Otherwise TopRow, InvalidateRow or the tip code would read freed memory.
    if (s->top && (all || IsInside(s->top, n)))
        s->top = neighbour(n);
    if (s->dropHilite && (all || IsInside(s->dropHilite, n)))
        s->dropHilite = nullptr;
    if (s->tipItem && (all || IsInside(s->tipItem, n)))
        HideTip(hwnd, *s);
    if (s->tipDismissed && (all || IsInside(s->tipDismissed, n)))
        s->tipDismissed = nullptr;
    // TVN_DELETEITEM handlers get the item before it is freed; they must not change
    // the tree (as on the system control), so the walk only keeps a snapshot of ids.
    std::vector<std::pair<HTREEITEM, LPARAM>> gone;
    // Handles and lParams are copied while the nodes go, and the notifications follow once the
    // branch is gone and the counts are settled. By then Find no longer accepts hItem, so a
    // handler can use it as an identifier only, next to the lParam.
    s->model.Delete(n, [&](Node* d) { gone.emplace_back(tree::TreeModel::Handle(d), d->lParam); });
    s->widthStale = true;
    tree::MarkScrollStale(hwnd, *s);
    InvalidateAll(hwnd);
    for (const auto& [h, lp] : gone) {
        NMTREEVIEWW nm{};
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        nm.itemOld.hItem = h;
        nm.itemOld.lParam = lp;
        Notify(hwnd, &nm.hdr, TVN_DELETEITEMW);
        // A handler may destroy the window, in which case the remaining items go unreported.
        if (!Alive(hwnd))
            return;
    }
}

void CopyText(const CString& text, TVITEMW& item)
{
    if (item.pszText == nullptr || item.pszText == LPSTR_TEXTCALLBACKW || item.cchTextMax <= 0)
        return;
    // Leaves room for the terminator: "folder" with cchTextMax 5 is copied as "fold" plus the
    // null.
    size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), static_cast<size_t>(item.cchTextMax) - 1);
    std::copy(text.GetString(), text.GetString() + n, item.pszText);
    item.pszText[n] = L'\0';
}

void ApplyItem(HWND hwnd, TreeViewState& s, Node* n, const TVITEMW& item)
{
    if (item.mask & TVIF_TEXT) {
        // A callback item keeps no text of its own, and a null pszText stores an empty one. Either
        // way the cached label width no longer holds.
        n->textCallback = item.pszText == LPSTR_TEXTCALLBACKW;
        n->text = (n->textCallback || item.pszText == nullptr) ? CString() : CString(item.pszText);
        n->textWidth = -1;
        s.widthStale = true;
    }
    if (item.mask & TVIF_IMAGE)
        n->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        n->selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM)
        n->lParam = item.lParam;
    if (item.mask & TVIF_CHILDREN)
        n->children = item.cChildren;
    if (item.mask & TVIF_STATE) {
        // Bits outside stateMask keep their value: a selected and bold item given state 0 with
        // mask TVIS_SELECTED ends up bold only.
        UINT mask = item.stateMask & 0xFFFF;
        UINT state = (n->state & ~mask) | (item.state & mask);
        // Setting the bits directly changes the look only: no notification, and the
        // caret stays the tree's own (other items may carry TVIS_SELECTED too).
        n->state = (state & ~static_cast<UINT>(TVIS_EXPANDED)) | (n->state & TVIS_EXPANDED);
        // Only a change of the rows shown changes the content width: selection and
        // focus bits leave it as it is, so the next paint or scroll query after a
        // selection change does not measure every row again.
        const bool wasExpanded = (n->state & TVIS_EXPANDED) != 0;
        // The assignment above kept the old expanded bit on purpose: SetExpanded returns early
        // when the bit already matches, so writing the new one directly would leave the row counts
        // behind.
        s.model.SetExpanded(n, (state & TVIS_EXPANDED) != 0);
        if (wasExpanded != ((n->state & TVIS_EXPANDED) != 0) && n->first)
            s.widthStale = true;
    }
    InvalidateAll(hwnd);
}

HTREEITEM InsertItem(HWND hwnd, TreeViewState& s, const TVINSERTSTRUCTW* tis)
{
    if (tis == nullptr)
        return nullptr;
    Node* parent = s.model.Root();
    if (tis->hParent && tis->hParent != TVI_ROOT) {
        // A parent handle that names no live item inserts nothing; there is no fallback to the
        // root.
        parent = s.model.Find(tis->hParent);
        if (parent == nullptr)
            return nullptr;
    }
    TVITEMW item = tis->item;
    CString text;
    if ((item.mask & TVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW)
        text = item.pszText;
    // The text goes in with the insertion because TVI_SORT compares it while choosing the place. A
    // callback item has none yet and is sorted as empty text.
    Node* n = s.model.Insert(parent, tis->hInsertAfter, text);
    item.mask &= ~static_cast<UINT>(TVIF_HANDLE);
    // A new item starts collapsed; its own state bits follow the mask.
    ApplyItem(hwnd, s, n, item);
    s.widthStale = true;
    tree::MarkScrollStale(hwnd, s);
    return tree::TreeModel::Handle(n);
}

BOOL GetItem(HWND hwnd, TreeViewState& s, TVITEMW* item)
{
    if (item == nullptr)
        return FALSE;
    Node* n = s.model.Find(item->hItem);
    if (n == nullptr)
        return FALSE;
    if (item->mask & TVIF_STATE)
        item->state = n->state & item->stateMask;
    if (item->mask & TVIF_IMAGE)
        item->iImage = n->image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = n->selectedImage;
    if (item->mask & TVIF_PARAM)
        item->lParam = n->lParam;
    // While cChildren was never given (-2), the answer comes from the real list as 1 or 0; a given
    // value is returned as it is.
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = n->children == -2 ? (n->first ? 1 : 0) : n->children;
    if (item->mask & TVIF_TEXT)
        CopyText(tree::DisplayText(hwnd, n), *item);
    return TRUE;
}

Node* NextItem(HWND hwnd, TreeViewState& s, UINT code, HTREEITEM h)
{
    // Null for TVI_ROOT, for a null handle and for a dead one alike; the codes that start from an
    // item then answer null, except that TVGN_CHILD takes the first two as the root.
    Node* n = s.model.Find(h);
    switch (code) {
    case TVGN_ROOT:
        return s.model.Root()->first;
    case TVGN_CARET:
        return s.caret;
    case TVGN_DROPHILITE:
        return s.dropHilite;
    case TVGN_FIRSTVISIBLE: {
        const auto& rows = s.model.Rows();
        size_t top = tree::TopRow(hwnd, s);
        return top < rows.size() ? rows[top] : nullptr;
    }
    // The last row of the expanded tree, which may lie below the window, whereas TVGN_FIRSTVISIBLE
    // is the row at the window's top.
    case TVGN_LASTVISIBLE: {
        const auto& rows = s.model.Rows();
        return rows.empty() ? nullptr : rows.back();
    }
    case TVGN_CHILD:
        if (h == nullptr || h == TVI_ROOT)
            return s.model.Root()->first;
        return n ? n->first : nullptr;
    case TVGN_NEXT:
        return n ? n->next : nullptr;
    case TVGN_PREVIOUS:
        return n ? n->prev : nullptr;
    case TVGN_PARENT:
        // The hidden root is not handed out, so a top-level item reports no parent.
        return (n && !s.model.IsRoot(n->parent)) ? n->parent : nullptr;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        // Steps through the flat row list, so it crosses levels: after the last shown descendant
        // of an item comes that item's next sibling.
        size_t row = s.model.RowOf(n);
        const auto& rows = s.model.Rows();
        if (row == kNoRow)
            return nullptr;
        if (code == TVGN_NEXTVISIBLE)
            return row + 1 < rows.size() ? rows[row + 1] : nullptr;
        return row > 0 ? rows[row - 1] : nullptr;
    }
    default:
        return nullptr;
    }
}

// The item rectangle of a shown item: the whole row, or the label only.
bool ItemRect(HWND hwnd, TreeViewState& s, Node* n, bool textOnly, RECT* rc)
{
    size_t row = s.model.RowOf(n);
    if (row == kNoRow)
        return false;
    size_t top = tree::TopRow(hwnd, s);
    int h = tree::ItemHeight(hwnd, s);
    // Signed arithmetic, because rows above the top have negative positions: row 3 with top 5 and
    // height 18 starts at -36.
    long long y = (static_cast<long long>(row) - static_cast<long long>(top)) * h;
    // Held to about a billion pixels either way, so that adding the row height cannot overflow an
    // int.
    y = std::clamp<long long>(y, -0x3FFFFFFF, 0x3FFFFFFF);
    CRect client;
    GetClientRect(hwnd, &client);
    rc->top = static_cast<int>(y);
    rc->bottom = rc->top + h;
    if (textOnly) {
        DWORD style = Style(hwnd);
        rc->left = tree::LabelLeft(style, s, n);
        // The 4 extra pixels are also used in HitTest and in the width measured by
        // UpdateScrollBars; the three must agree, or clicks, tips and the horizontal range would
        // no longer match.
        rc->right = rc->left + tree::TextWidth(hwnd, s, n) + 4;
    } else {
        rc->left = 0;
        rc->right = client.right;
    }
    return true;
}

HTREEITEM HitTest(HWND hwnd, TreeViewState& s, TVHITTESTINFO* info)
{
    if (info == nullptr)
        return nullptr;
    info->hItem = nullptr;
    CRect client;
    GetClientRect(hwnd, &client);
    POINT pt = info->pt;
    UINT flags = 0;
    // A point outside the client area can get two flags, such as TVHT_ABOVE with TVHT_TOLEFT, and
    // yields no item.
    if (pt.y < 0)
        flags |= TVHT_ABOVE;
    else if (pt.y >= client.bottom)
        flags |= TVHT_BELOW;
    if (pt.x < 0)
        flags |= TVHT_TOLEFT;
    else if (pt.x >= client.right)
        flags |= TVHT_TORIGHT;
    if (flags) {
        info->flags = flags;
        return nullptr;
    }
    const auto& rows = s.model.Rows();
    // Whole rows below the top: with top 5, height 18 and y 40 this is 5 + 2, row 7.
    size_t row = tree::TopRow(hwnd, s) + static_cast<size_t>(pt.y / tree::ItemHeight(hwnd, s));
    if (row >= rows.size()) {
        info->flags = TVHT_NOWHERE;
        return nullptr;
    }
    Node* n = rows[row];
    DWORD style = Style(hwnd);
    int itemLeft = tree::ItemLeft(style, s, n);
    int labelLeft = tree::LabelLeft(style, s, n);
    int labelRight = labelLeft + tree::TextWidth(hwnd, s, n) + 4;
    // A top-level item has a button only when the style reserves columns for the root level.
    bool hasButton = (style & TVS_HASBUTTONS) && s.model.HasChildren(n) &&
                     (n->level > 0 || tree::RootColumns(style) > 0);
    // The button takes the one indent just left of the item: with itemLeft 40 and indent 19, x
    // from 21 to 39 is the button and anything further left is plain indent.
    if (pt.x < itemLeft)
        flags = (hasButton && pt.x >= itemLeft - s.indent) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    else if (pt.x < labelLeft)
        flags = TVHT_ONITEMICON;
    else if (pt.x < labelRight)
        flags = TVHT_ONITEMLABEL;
    else
        flags = TVHT_ONITEMRIGHT;
    info->flags = flags;
    info->hItem = tree::TreeModel::Handle(n);
    return info->hItem;
}

void HandleKey(HWND hwnd, UINT vk)
{
    TreeViewState* s = Alive(hwnd);
    if (s == nullptr)
        return;
    const auto& rows = s->model.Rows();
    if (rows.empty())
        return;
    if (vk == VK_RETURN) {
        NotifySimple(hwnd, NM_RETURN);
        return;
    }
    Node* caret = s->caret;
    // Without a shown caret, Up and Down go to the first row, and the page keys count from the top
    // row.
    size_t row = caret ? s->model.RowOf(caret) : kNoRow;
    size_t last = rows.size() - 1;
    size_t page = static_cast<size_t>(tree::PageRows(hwnd, *s));
    size_t top = tree::TopRow(hwnd, *s);
    Node* target = nullptr;
    switch (vk) {
    case VK_UP:
        target = row == kNoRow ? rows[0] : row > 0 ? rows[row - 1] : nullptr;
        break;
    case VK_DOWN:
        target = row == kNoRow ? rows[0] : row < last ? rows[row + 1] : nullptr;
        break;
    case VK_HOME:
        target = rows[0];
        break;
    case VK_END:
        target = rows[last];
        break;
    case VK_PRIOR: {
        // First to the top row shown, then a page further up.
        size_t r = row == kNoRow ? top : row;
        // With page 10 and top 20, a caret on row 25 goes to 20, and the next press goes to 11, so
        // one row of the old page stays in view. A page of one row moves by single rows instead,
        // as page - 1 would be no step at all.
        size_t to = r > top ? top : (r > page - 1 ? r - (page - 1) : 0);
        if (page <= 1)
            to = r > 0 ? r - 1 : 0;
        target = rows[to];
        break;
    }
    case VK_NEXT: {
        size_t r = row == kNoRow ? top : row;
        // The mirror of VK_PRIOR: with page 10 and top 20, row 25 goes to 29 and the next press to
        // 38, held at the last row. The step is at least 1.
        size_t bottom = std::min(last, top + page - 1);
        size_t to = r < bottom ? bottom : std::min(last, r + std::max<size_t>(page - 1, 1));
        target = rows[to];
        break;
    }
    case VK_LEFT:
    case VK_BACK:
        if (caret == nullptr)
            return;
        // Left first closes an open item and moves to the parent only from a closed or childless
        // one. Backspace skips the closing and goes straight to the parent.
        if (vk == VK_LEFT && (caret->state & TVIS_EXPANDED) && s->model.HasChildren(caret)) {
            ExpandItem(hwnd, caret, TVE_COLLAPSE, true);
            return;
        }
        target = s->model.IsRoot(caret->parent) ? nullptr : caret->parent;
        break;
    case VK_RIGHT:
        if (caret == nullptr)
            return;
        // Right opens a closed item first, and the next press enters it. When children are
        // declared but not inserted, caret->first is null and the caret stays.
        if (!(caret->state & TVIS_EXPANDED) && s->model.HasChildren(caret)) {
            ExpandItem(hwnd, caret, TVE_EXPAND, true);
            return;
        }
        target = caret->first;
        break;
    case VK_ADD:
        if (caret)
            ExpandItem(hwnd, caret, TVE_EXPAND, true);
        return;
    case VK_SUBTRACT:
        if (caret)
            ExpandItem(hwnd, caret, TVE_COLLAPSE, true);
        return;
    default:
        return;
    }
    if (target)
        SelectCaret(hwnd, target, TVC_BYKEYBOARD);
}

// The position a scroll message asks for: a 16-bit thumb value is widened with the
// bar's own full value when they agree (trees of more than 65 535 rows).
int ThumbPosition(HWND hwnd, int bar, WPARAM wParam)
{
    // The message carries only 16 bits. Position 70000 arrives as 4464 (70000 - 65536), which
    // equals the low half of the bar's full value, so the full value is used. If neither nTrackPos
    // nor nPos agrees, the 16-bit value is taken as it came.
    int pos16 = HIWORD(wParam);
    SCROLLINFO si{sizeof(si), SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &si);
    if (LOWORD(wParam) == SB_THUMBTRACK && (si.nTrackPos & 0xFFFF) == pos16)
        return si.nTrackPos;
    if ((si.nTrackPos & 0xFFFF) == pos16)
        return si.nTrackPos;
    if ((si.nPos & 0xFFFF) == pos16)
        return si.nPos;
    return pos16;
}

void VScroll(HWND hwnd, TreeViewState& s, WPARAM wParam)
{
    size_t count = s.model.Rows().size();
    if (count == 0)
        return;
    // Signed, so that moving up from the first row goes negative and is raised to 0 instead of
    // wrapping round. The other end is left to SetTopRow, which is why SB_BOTTOM may pass the full
    // row count.
    long long top = static_cast<long long>(tree::TopRow(hwnd, s));
    long long page = tree::PageRows(hwnd, s);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = static_cast<long long>(count); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = ThumbPosition(hwnd, SB_VERT, wParam); break;
    default: return;
    }
    SetTopRow(hwnd, s, static_cast<size_t>(std::max(0LL, top)));
}

void HScroll(HWND hwnd, TreeViewState& s, WPARAM wParam)
{
    // Vertical updates leave contentWidth stale, and both SB_RIGHT and the clamp below depend on
    // it, so it is measured first. The second call at the end hands the new xPos to the bar.
    tree::UpdateScrollBars(hwnd, s, true);
    CRect client;
    GetClientRect(hwnd, &client);
    int x = s.xPos;
    switch (LOWORD(wParam)) {
    case SB_LINELEFT: x -= s.charWidth; break;
    case SB_LINERIGHT: x += s.charWidth; break;
    case SB_PAGELEFT: x -= client.Width(); break;
    case SB_PAGERIGHT: x += client.Width(); break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = s.contentWidth; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = ThumbPosition(hwnd, SB_HORZ, wParam); break;
    default: return;
    }
    x = std::clamp(x, 0, std::max(0, s.contentWidth - client.Width()));
    if (x != s.xPos) {
        s.xPos = x;
        InvalidateAll(hwnd);
    }
    tree::UpdateScrollBars(hwnd, s, true);
}

void MouseDown(HWND hwnd, UINT message, LPARAM lParam)
{
    // Taking the focus sends notifications to the parent, so the state is fetched only after it.
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    TreeViewState* s = Alive(hwnd);
    if (s == nullptr)
        return;
    TVHITTESTINFO hit{};
    hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    HitTest(hwnd, *s, &hit);
    Node* n = s->model.Find(hit.hItem);
    DWORD style = Style(hwnd);
    // With TVS_FULLROWSELECT a hit anywhere along the row counts; without it the pointer must be
    // on the icon or the label.
    bool onRow = n && ((hit.flags & TVHT_ONITEM) || (style & TVS_FULLROWSELECT));
    if (message == WM_LBUTTONDOWN) {
        // Marks a press that began here, without which WM_LBUTTONUP sends no NM_CLICK. The capture
        // brings the release to this window even when the pointer has left it.
        s->leftPressed = true;
        SetCapture(hwnd);
        if (n && (hit.flags & TVHT_ONITEMBUTTON))
            ExpandItem(hwnd, n, TVE_TOGGLE, true);
        else if (onRow)
            SelectCaret(hwnd, n, TVC_BYMOUSE);
        return;
    }
    if (message == WM_LBUTTONDBLCLK) {
        // Cleared so that the release ending a double-click does not send another NM_CLICK.
        s->leftPressed = false;
        if (n && (hit.flags & TVHT_ONITEMBUTTON)) {
            ExpandItem(hwnd, n, TVE_TOGGLE, true);
            return;
        }
        if (NotifySimple(hwnd, NM_DBLCLK) != 0)
            return;
        // The NM_DBLCLK handler may have closed the window or deleted the item, so both are
        // checked before toggling.
        s = Alive(hwnd);
        if (onRow && IsLive(s, n))
            ExpandItem(hwnd, n, TVE_TOGGLE, true);
        return;
    }
    // The right button.
    s->rightPressed = true;
}

void TrackTip(HWND hwnd, TreeViewState* s, POINT pt)
{
    if (Style(hwnd) & TVS_NOTOOLTIPS) {
        HideTip(hwnd, *s);
        return;
    }
    TVHITTESTINFO hit{};
    hit.pt = pt;
    Node* n = s->model.Find(HitTest(hwnd, *s, &hit));
    CRect label, client;
    GetClientRect(hwnd, &client);
    // A label counts as cut when its rectangle passes either side of the client area: in a client
    // 200 wide, a label from 150 to 230 does.
    bool cut = n && (hit.flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) && ItemRect(hwnd, *s, n, true, &label) &&
               (label.right > client.right || label.left < 0);
    // Once the pointer is over anything else the dismissal is forgotten, so coming back to the
    // item shows its tip again.
    if (!cut || n != s->tipDismissed)
        s->tipDismissed = nullptr;
    if (!cut) {
        HideTip(hwnd, *s);
        return;
    }
    if (n == s->tipItem || n == s->tipDismissed)
        return;
    // The tip window is created when a cut label is first met and reused afterwards; one that has
    // been destroyed is replaced.
    if (s->tip == nullptr || !IsWindow(s->tip)) {
        s->tip = CreateWindowExW(WS_EX_TOPMOST, L"tooltips_class32", nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        s = Alive(hwnd);
        if (s == nullptr || s->tip == nullptr)
            return;
        SendMessageW(s->tip, WM_SETFONT, reinterpret_cast<WPARAM>(tree::TreeFont(*s)), FALSE);
        TOOLINFOW ti = TipTool(hwnd);
        ti.lpszText = const_cast<LPWSTR>(L"");
        SendMessageW(s->tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    CString text = tree::DisplayText(hwnd, n);
    // The state and the item are checked again before n is stored as tipItem, which later calls
    // compare and DeleteNode follows.
    s = Alive(hwnd);
    if (!IsLive(s, n))
        return;
    TOOLINFOW ti = TipTool(hwnd);
    ti.lpszText = const_cast<LPWSTR>(text.GetString());
    // Text and position are set before the activation, so the tip does not first appear with the
    // previous label or at the previous place.
    SendMessageW(s->tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    POINT at{label.left + 2, label.top};
    ClientToScreen(hwnd, &at);
    SendMessageW(s->tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(s->tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    s->tipItem = n;
    // Windows sends WM_MOUSELEAVE only on request and once per request, so it is asked for with
    // each tip shown; that message then hides the tip.
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&tme);
}

// The messages that fill or walk a tree item by item: the bars wait until they are done.
bool IsBulkChange(UINT message)
{
    // For the messages answered with true a pending bar update is put off, so a loop that inserts
    // or reads items does not recompute the bars at each step. kUpdateBars answers false, which
    // makes the update happen before the switch in TreeViewProc.
    switch (message) {
    case tree::kUpdateBars:
        return 0;  // done above
    case TVM_INSERTITEMW:
    case TVM_DELETEITEM:
    case TVM_SETITEMW:
    case TVM_GETITEMW:
    case TVM_GETITEMSTATE:
    case TVM_EXPAND:
    case TVM_GETNEXTITEM:
    case TVM_GETCOUNT:
    case WM_PAINT:
    case WM_PRINTCLIENT:
    case WM_ERASEBKGND:
    case WM_DESTROY:
    case WM_NCDESTROY:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The state is created at WM_NCCREATE and looked up again for each message; without one, messages
// go to DefWindowProcW. Many cases notify the parent, whose handler may destroy the tree, so s
// must be fetched again before any use after such a call.
LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        if (WindowRecord* r = Record(hwnd))
            r->controlState = std::make_unique<TreeViewState>();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    TreeViewState* s = tree::StateOf(hwnd);
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Done ahead of the switch so that scrolling, sizing and input work with current bars.
    if (s->scrollStale && !IsBulkChange(message))
        tree::UpdateScrollBars(hwnd, *s, false);
    switch (message) {
    case tree::kUpdateBars:
        return 0;  // done above
    case TVM_INSERTITEMW:
        return reinterpret_cast<LRESULT>(InsertItem(hwnd, *s, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        // Null and TVI_ROOT both mean the whole tree, whereas a dead handle deletes nothing and
        // returns FALSE.
        Node* n = (h == nullptr || h == TVI_ROOT) ? s->model.Root() : s->model.Find(h);
        if (n == nullptr)
            return FALSE;
        DeleteNode(hwnd, n);
        return TRUE;
    }
    case TVM_GETITEMW:
        return GetItem(hwnd, *s, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: {
        auto* item = reinterpret_cast<const TVITEMW*>(lParam);
        Node* n = item ? s->model.Find(item->hItem) : nullptr;
        if (n == nullptr)
            return FALSE;
        ApplyItem(hwnd, *s, n, *item);
        tree::MarkScrollStale(hwnd, *s);
        return TRUE;
    }
    case TVM_GETITEMSTATE: {
        Node* n = s->model.Find(reinterpret_cast<HTREEITEM>(wParam));
        return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(tree::TreeModel::Handle(
            NextItem(hwnd, *s, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_SELECTITEM: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        Node* n = s->model.Find(h);
        // A null handle is a valid request to clear the caret or the drop highlight. A handle that
        // resolves to no node, TVI_ROOT included, is refused.
        if (h && n == nullptr)
            return FALSE;
        switch (wParam) {
        case TVGN_CARET:
            return SelectCaret(hwnd, n, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            // Repaints the old row and then the new one; the highlight moves without notifications
            // and without scrolling.
            InvalidateRow(hwnd, *s, s->dropHilite);
            s->dropHilite = n;
            InvalidateRow(hwnd, *s, n);
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            // An item in a collapsed branch has no row, so its ancestors are opened first. Near
            // the end of the tree SetTopRow's clamp can still leave the item below the top.
            if (n == nullptr || !EnsureVisible(hwnd, s, n))
                return FALSE;
            s = tree::StateOf(hwnd);
            if (s == nullptr)
                return FALSE;
            SetTopRow(hwnd, *s, s->model.RowOf(n));
            return TRUE;
        default:
            return FALSE;
        }
    }
    case TVM_EXPAND: {
        Node* n = s->model.Find(reinterpret_cast<HTREEITEM>(lParam));
        return n ? ExpandItem(hwnd, n, static_cast<UINT>(wParam), false) : FALSE;
    }
    case TVM_ENSUREVISIBLE: {
        Node* n = s->model.Find(reinterpret_cast<HTREEITEM>(lParam));
        return n ? EnsureVisible(hwnd, s, n) : FALSE;
    }
    case TVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (rc == nullptr)
            return FALSE;
        HTREEITEM h;
        // By the message's convention the caller puts the item handle at the start of the RECT. It
        // is copied out before ItemRect writes the result over it.
        std::memcpy(&h, rc, sizeof(h));
        Node* n = s->model.Find(h);
        return n && ItemRect(hwnd, *s, n, wParam != 0, rc);
    }
    case TVM_HITTEST:
        return reinterpret_cast<LRESULT>(HitTest(hwnd, *s, reinterpret_cast<TVHITTESTINFO*>(lParam)));
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(s->model.Count());
    case TVM_GETVISIBLECOUNT:
        return tree::PageRows(hwnd, *s);
    case TVM_GETINDENT:
        return s->indent;
    case TVM_SETINDENT:
        // Values below 4 are raised to 4. Label positions depend on the indent, so the content
        // width has to be measured again.
        s->indent = std::max(static_cast<int>(wParam), 4);
        s->widthStale = true;
        InvalidateAll(hwnd);
        return 0;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s->stateImages : s->images);
    case TVM_SETIMAGELIST: {
        // Only the handle is swapped; the previous list goes back to the caller and is not
        // destroyed here.
        HIMAGELIST& slot = wParam == TVSIL_STATE ? s->stateImages : s->images;
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        s->widthStale = true;
        InvalidateAll(hwnd);
        tree::UpdateScrollBars(hwnd, *s, false);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_SETITEMHEIGHT: {
        int old = tree::ItemHeight(hwnd, *s);
        // Read as a signed short so that -1 can ask for the default height. Without
        // TVS_NONEVENHEIGHT odd heights are rounded down: 19 becomes 18, and 1 becomes 0, which is
        // then stored as -1 like any value not above zero.
        int h = static_cast<int>(static_cast<short>(LOWORD(wParam)));
        if (h > 0 && !(GetWindowLongPtrW(hwnd, GWL_STYLE) & TVS_NONEVENHEIGHT))
            h &= ~1;
        s->explicitItemHeight = h > 0 ? h : -1;
        InvalidateAll(hwnd);
        tree::UpdateScrollBars(hwnd, *s, false);
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return tree::ItemHeight(hwnd, *s);
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR:
    case TVM_SETLINECOLOR: {
        COLORREF& slot = message == TVM_SETBKCOLOR ? s->bk : message == TVM_SETTEXTCOLOR ? s->text : s->line;
        COLORREF old = slot;
        slot = static_cast<COLORREF>(lParam);
        // CLR_DEFAULT is stored as CLR_INVALID, the mark for a colour not set. The cast through
        // LONG on return sign-extends it, so the caller reads -1.
        if (slot == CLR_DEFAULT)
            slot = CLR_INVALID;
        InvalidateAll(hwnd);
        return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case TVM_GETBKCOLOR:
        return static_cast<LRESULT>(static_cast<LONG>(s->bk));
    case TVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(static_cast<LONG>(s->text));
    case TVM_GETLINECOLOR:
        return static_cast<LRESULT>(static_cast<LONG>(s->line));
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // The cached font height and label widths belong to the old font, so they are dropped
        // before the bars are worked out again.
        s->fontHeight = -1;
        s->model.ForgetTextWidths();
        s->widthStale = true;
        if (lParam)
            InvalidateAll(hwnd);
        tree::UpdateScrollBars(hwnd, *s, false);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        // Inside a dialog the arrow keys would otherwise move the focus between controls and not
        // reach HandleKey.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        InvalidateAll(hwnd);
        tree::UpdateScrollBars(hwnd, *s, true);
        // The top row is clamped again for the new page.
        SetTopRow(hwnd, *s, tree::TopRow(hwnd, *s));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // Stored before the notification, so a handler finds the new focus state and s is not
        // needed after the call.
        s->focused = message == WM_SETFOCUS;
        InvalidateAll(hwnd);
        NotifySimple(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_KEYDOWN:
        DismissTip(hwnd, *s);
        HandleKey(hwnd, static_cast<UINT>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        DismissTip(hwnd, *s);
        MouseDown(hwnd, message, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (s->leftPressed) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here, and before
            // NM_CLICK, whose handler may destroy the tree.
            s->leftPressed = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
            NotifySimple(hwnd, NM_CLICK);
        }
        return 0;
    case WM_RBUTTONUP:
        if (s->rightPressed) {
            s->rightPressed = false;
            // A nonzero reply means the parent has dealt with the click, so DefWindowProcW is not
            // called and no context menu message follows.
            if (NotifySimple(hwnd, NM_RCLICK) != 0)
                return 0;
        }
        // Leads to WM_CONTEXTMENU.
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CAPTURECHANGED:
        // When another window takes the capture the click is cancelled, and a later release sends
        // no NM_CLICK.
        s->leftPressed = false;
        return 0;
    case WM_MOUSEMOVE:
        TrackTip(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSELEAVE:
        s->tipDismissed = nullptr;
        HideTip(hwnd, *s);
        return 0;
    case TVM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(s->tip);
    case WM_STYLECHANGED:
        if (Style(hwnd) & TVS_NOTOOLTIPS)
            HideTip(hwnd, *s);
        InvalidateAll(hwnd);
        return 0;
    case WM_SETREDRAW:
        // Redraw suppression is the window's own; drawing resumes with a full repaint.
        CWnd::FromHandle(hwnd)->SetRedraw(static_cast<BOOL>(wParam));
        if (wParam)
            InvalidateAll(hwnd);
        return 0;
    case WM_DESTROY:
        // Both tip fields are cleared after this, so a message arriving later in the teardown does
        // not use the dead window.
        if (s->tip && IsWindow(s->tip))
            ::DestroyWindow(s->tip);
        s->tip = nullptr;
        s->tipItem = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_MOUSEWHEEL: {
        DismissTip(hwnd, *s);
        // One row per 40 units (three rows a notch), the rest kept for the next turn.
        s->wheel += GET_WHEEL_DELTA_WPARAM(wParam);
        // Division truncates toward zero, so the rest keeps its sign: a delta of 50 gives one row
        // and leaves 10, while -50 gives -1 and leaves -10. Turning forward is positive and
        // scrolls up, hence the subtraction from the top row.
        int rows = s->wheel / 40;
        s->wheel -= rows * 40;
        if (rows != 0) {
            long long top = static_cast<long long>(tree::TopRow(hwnd, *s)) - rows;
            SetTopRow(hwnd, *s, static_cast<size_t>(std::max(0LL, top)));
        }
        return 0;
    }
    case WM_VSCROLL:
        VScroll(hwnd, *s, wParam);
        return 0;
    case WM_HSCROLL:
        HScroll(hwnd, *s, wParam);
        return 0;
    case WM_ERASEBKGND:
        // A nonzero answer tells the system that no erasing is needed, which avoids a flash of
        // background before WM_PAINT.
        return TRUE;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        tree::Paint(hwnd, *s, reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

namespace tree {

size_t TopRow(HWND hwnd, TreeViewState& s)
{
    (void)hwnd;
    if (s.top == nullptr)
        return 0;
    // The top item may have been hidden by a collapse made through its state bits. The climb then
    // finds the nearest shown ancestor and stores it as the new top, so the view stays near the
    // same place. s.top must name a live node here, which DeleteNode sees to.
    Node* n = s.top;
    size_t row = s.model.RowOf(n);
    while (row == kNoRow && n->parent && !s.model.IsRoot(n->parent)) {
        n = n->parent;
        row = s.model.RowOf(n);
    }
    if (row == kNoRow)
        return 0;
    s.top = n;
    return row;
}

void UpdateScrollBars(HWND hwnd, TreeViewState& s, bool horizontalToo)
{
    // Cleared even when TVS_NOSCROLL returns early, since MarkScrollStale posts nothing while the
    // flag is set.
    s.scrollStale = false;
    DWORD style = Style(hwnd);
    if (style & TVS_NOSCROLL)
        return;
    CRect client;
    GetClientRect(hwnd, &client);
    int count = static_cast<int>(std::min<size_t>(s.model.VisibleCount(), 0x7FFFFFFF));
    int page = PageRows(hwnd, s);
    int maxPos = std::max(0, count - page);
    int top = static_cast<int>(std::min<size_t>(TopRow(hwnd, s), static_cast<size_t>(maxPos)));
    // The range is inclusive: 100 rows give a maximum of 99, and with a page of 20 the thumb stops
    // at 99 - 20 + 1 = 80, the same as maxPos.
    int vMax = count > 0 ? count - 1 : 0;
    // The new values are stored before SetScrollInfo, because showing or hiding a bar resizes the
    // client area and the resulting WM_SIZE leads back here. A nested pass that finds nothing
    // changed then does not set the bar again.
    if (vMax != s.lastVMax || page != s.lastVPage || top != s.lastVPos) {
        s.lastVMax = vMax;
        s.lastVPage = page;
        s.lastVPos = top;
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, vMax, static_cast<UINT>(page), top, 0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    if (!horizontalToo)
        return;
    // Measuring visits all shown rows, so it waits until the horizontal bar is wanted and the
    // width is stale. One DC with the tree's font serves the whole loop. LabelLeft is already
    // shifted by the scroll position, so xPos is added back to get the unscrolled width.
    if (s.widthStale) {
        int widest = 0;
        HDC hdc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(hdc, TreeFont(s));
        for (Node* n : s.model.Rows())
            widest = std::max(widest, LabelLeft(style, s, n) + s.xPos + TextWidth(hwnd, s, n, hdc) + 4);
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
        s.contentWidth = widest;
        s.widthStale = false;
    }
    if (style & TVS_NOHSCROLL)
        return;
    int hPage = std::max(0, static_cast<int>(client.Width()));
    int hMax = s.contentWidth > 0 ? s.contentWidth - 1 : 0;
    // Narrower content or a wider window pulls the position back: content 500 in a client of 300
    // allows at most 200, and content that fits forces 0.
    s.xPos = std::clamp(s.xPos, 0, std::max(0, s.contentWidth - hPage));
    if (hMax != s.lastHMax || hPage != s.lastHPage || s.xPos != s.lastHPos) {
        s.lastHMax = hMax;
        s.lastHPage = hPage;
        s.lastHPos = s.xPos;
        SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, hMax, static_cast<UINT>(hPage), s.xPos, 0};
        SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    }
}

}  // namespace tree

}  // namespace dyvex::ui

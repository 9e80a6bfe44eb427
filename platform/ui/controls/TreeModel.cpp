/*
 * Keeps the nodes in linked sibling lists, with row counts adjusted on each change, and flattens
 * them into a list of shown rows on demand. Insert and SetExpanded pass row deltas upward through
 * AddChildRows and mark the flat list stale. Rows rebuilds that list and stamps the nodes in it
 * with a new generation, which RowOf compares. Outside handles go through Find, which looks them
 * up in the live set without reading the node.
 */
#include "platform/ui/controls/TreeModel.h"

#include <limits>


namespace dyvex::ui::tree {

TreeModel::TreeModel()
{
    m_root.state = TVIS_EXPANDED;
    m_root.rows = 0;
}

TreeModel::~TreeModel()
{
    Delete(&m_root, [](Node*) {});
}

Node* TreeModel::Find(HTREEITEM h) const
{
    if (h == nullptr || h == TVI_ROOT)
        return nullptr;
    auto* n = reinterpret_cast<const Node*>(h);
    return m_live.count(n) ? const_cast<Node*>(n) : nullptr;
}

void TreeModel::Link(Node* parent, Node* after, Node* n)
{
    n->parent = parent;
    n->prev = after;
    n->next = after ? after->next : parent->first;
    if (n->next)
        n->next->prev = n;
    else
        parent->last = n;
    if (after)
        after->next = n;
    else
        parent->first = n;
}

void TreeModel::Unlink(Node* n)
{
    Node* parent = n->parent;
    if (n->prev)
        n->prev->next = n->next;
    else
        parent->first = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        parent->last = n->prev;
    n->prev = n->next = nullptr;
}

Node* TreeModel::Insert(Node* parent, HTREEITEM after, const CString& text)
{
    auto* n = new Node;
    n->text = text;
    n->level = parent == &m_root ? 0 : parent->level + 1;
    Node* prev = nullptr;
    if (after == TVI_SORT) {
        // Stops at the first greater text, so "b" put among a, B, c lands after B. Siblings not
        // already in order end the scan early.
        for (Node* c = parent->first; c && c->text.CompareNoCase(text) <= 0; c = c->next)
            prev = c;
    } else if (after == TVI_LAST) {
        prev = parent->last;
    } else if (after == TVI_FIRST || after == nullptr) {
        prev = nullptr;
    } else {
        Node* a = Find(after);
        // An insert-after item that is not a child of this parent appends, as a
        // wrong sibling must never splice the node into another list.
        prev = (a && a->parent == parent) ? a : parent->last;
    }
    Link(parent, prev, n);
    m_live.insert(n);
    ++m_count;
    AddChildRows(parent, 1);
    m_rowsStale = true;
    return n;
}

// A new child of a collapsed item raises only that item's childRows. If the item is expanded, its
// rows grow too and the delta moves on to its parent, ending at the root's childRows.
void TreeModel::AddChildRows(Node* p, std::ptrdiff_t delta)
{
    while (p) {
        p->childRows = static_cast<size_t>(static_cast<std::ptrdiff_t>(p->childRows) + delta);
        if (p == &m_root || !(p->state & TVIS_EXPANDED))
            return;
        p->rows = static_cast<size_t>(static_cast<std::ptrdiff_t>(p->rows) + delta);
        p = p->parent;
    }
}

// Opening a node with childRows 4 takes its rows from 1 to 5 and passes +4 upward. An unchanged
// bit returns early, since applying the delta twice would skew the counts.
void TreeModel::SetExpanded(Node* n, bool expanded)
{
    if (n == &m_root || ((n->state & TVIS_EXPANDED) != 0) == expanded)
        return;
    if (expanded) {
        n->state |= TVIS_EXPANDED;
        n->rows += n->childRows;
        AddChildRows(n->parent, static_cast<std::ptrdiff_t>(n->childRows));
    } else {
        n->state &= ~static_cast<UINT>(TVIS_EXPANDED);
        n->rows -= n->childRows;
        AddChildRows(n->parent, -static_cast<std::ptrdiff_t>(n->childRows));
    }
    if (n->childRows)
        m_rowsStale = true;
}

void TreeModel::Free(Node* n)
{
    m_live.erase(n);
    --m_count;
    delete n;
}

Node* TreeModel::NextInOrder(const Node* n, const Node* root)
{
    if (n->first)
        return n->first;
    // Climbs until some ancestor has a next sibling, but not past root, so the siblings of root
    // itself are not visited.
    for (const Node* p = n; p && p != root; p = p->parent) {
        if (p->next)
            return p->next;
    }
    return nullptr;
}

const std::vector<Node*>& TreeModel::Rows()
{
    if (!m_rowsStale)
        return m_rows;
    ++m_rowsGen;
    m_rows.clear();
    m_rows.reserve(m_root.childRows);
    Node* n = m_root.first;
    while (n) {
        n->row = m_rows.size();
        n->rowGen = m_rowsGen;
        m_rows.push_back(n);
        if (n->first && (n->state & TVIS_EXPANDED)) {
            n = n->first;
            continue;
        }
        while (n && !n->next)
            n = n->parent == &m_root ? nullptr : n->parent;
        if (n)
            n = n->next;
    }
    m_rowsStale = false;
    return m_rows;
}

size_t TreeModel::RowOf(Node* n)
{
    Rows();
    // A node left out of the latest rebuild carries an older generation, so its leftover index is
    // refused.
    return (n && n->rowGen == m_rowsGen) ? n->row : std::numeric_limits<size_t>::max();
}

void TreeModel::ForgetTextWidths()
{
    for (Node* n = m_root.first; n; n = NextInOrder(n, &m_root))
        n->textWidth = -1;
}

}  // namespace dyvex::ui::tree

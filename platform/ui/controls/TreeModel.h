// The node model behind the tree control: linked nodes, counts of visible rows kept up
// to date on every change, and the list of visible rows rebuilt only when something
// asks for it after a change. Qt-free; every walk is iterative, so the depth of a tree
// never reaches the stack.
//
// An HTREEITEM is a Node pointer. The model keeps the set of its live nodes, so a
// handle of a deleted item is recognised and refused instead of being followed.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/base/Notify.h"
#include "platform/base/String.h"

namespace dyvex::ui::tree {

struct Node {
    Node* parent = nullptr;  // null for the hidden root
    Node* first = nullptr;
    Node* last = nullptr;
    Node* prev = nullptr;
    Node* next = nullptr;
    CString text;
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    int children = -2;  // TVIF_CHILDREN value; -2 while never given (real children count)
    UINT state = 0;
    LPARAM lParam = 0;
    int level = -1;  // 0 for the top-level items
    // Rows of this node's subtree when the node itself is shown: 1 + (expanded ? childRows : 0).
    size_t rows = 1;
    // The sum of the children's rows, kept whether or not the node is expanded.
    size_t childRows = 0;
    // Cached label width in pixels; -1 when unknown.
    int textWidth = -1;
    // Index in the visible-row list, valid when rowGen is the list's generation.
    size_t row = 0;
    std::uint64_t rowGen = 0;
};

class TreeModel {
public:
    TreeModel();
    ~TreeModel();
    TreeModel(const TreeModel&) = delete;
    TreeModel& operator=(const TreeModel&) = delete;

    Node* Root() { return &m_root; }
    // The node of a handle, or null for null, TVI_ROOT, or a handle that names no live node.
    Node* Find(HTREEITEM h) const;
    static HTREEITEM Handle(Node* n) { return reinterpret_cast<HTREEITEM>(n); }
    bool IsRoot(const Node* n) const { return n == &m_root; }

    // Inserts a new node under parent after `after` (null: first; TVI_LAST: last;
    // TVI_SORT: by text without case, after equal texts).
    Node* Insert(Node* parent, HTREEITEM after, const CString& text);
    // Removes n and its subtree; each node is handed to onDelete (children before their
    // parent) before it is freed.
    template <class Fn>
    void Delete(Node* n, Fn&& onDelete);

    // The expanded bit, with the row counts kept in step.
    void SetExpanded(Node* n, bool expanded);
    bool IsExpanded(const Node* n) const { return n == &m_root || (n->state & TVIS_EXPANDED) != 0; }
    bool HasChildren(const Node* n) const
    {
        return n->children == -2 ? n->first != nullptr : n->children != 0;
    }

    size_t Count() const { return m_count; }
    // Visible rows, from the counts (no rebuild).
    size_t VisibleCount() const { return m_root.childRows; }

    // The visible rows in order; rebuilt here when a change made them stale.
    const std::vector<Node*>& Rows();
    // The row of a shown node (rebuilding if needed), or SIZE_MAX when it has none.
    size_t RowOf(Node* n);
    void Invalidate() { m_rowsStale = true; }
    void ForgetTextWidths();

    // Depth-first walk (node, then its children, then its next sibling), iterative.
    static Node* NextInOrder(const Node* n, const Node* root);

private:
    void Link(Node* parent, Node* after, Node* n);
    void Unlink(Node* n);
    // The children of p gained delta rows: p's counts and, while the nodes on the way
    // up are expanded, theirs change with them.
    void AddChildRows(Node* p, std::ptrdiff_t delta);
    void Free(Node* n);

    Node m_root;
    std::unordered_set<const Node*> m_live;
    size_t m_count = 0;
    std::vector<Node*> m_rows;
    std::uint64_t m_rowsGen = 0;
    bool m_rowsStale = true;
};

template <class Fn>
void TreeModel::Delete(Node* n, Fn&& onDelete)
{
    if (n == nullptr)
        return;
    if (n == &m_root) {
        while (m_root.first)
            Delete(m_root.first, onDelete);
        return;
    }
    Node* parent = n->parent;
    size_t rows = n->rows;
    Unlink(n);
    AddChildRows(parent, -static_cast<std::ptrdiff_t>(rows));
    // Post-order over the detached subtree without recursion.
    Node* cur = n;
    while (cur) {
        while (cur->first)
            cur = cur->first;
        Node* up = cur == n ? nullptr : cur->parent;
        Node* sib = cur == n ? nullptr : cur->next;
        if (up) {
            up->first = sib;
            if (sib)
                sib->prev = nullptr;
            else
                up->last = nullptr;
        }
        onDelete(cur);
        Free(cur);
        cur = sib ? sib : up;
    }
    m_rowsStale = true;
}

}  // namespace dyvex::ui::tree

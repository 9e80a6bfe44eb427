/*
 * Gives the pairs of a paired tree their states without recursion, so that a caller can pause
 * after any pair. Begin or BeginAt sets the start; each Step decides the current pair, lifts the
 * ancestors on both sides and then moves on through m_list, m_pos and m_groups. Iterators into the
 * child lists are held between steps, so those lists must not change until the walk ends or is
 * stopped.
 */
#include "folder/FolderStatusPass.h"

#include "folder/FolderScan.h"

void DecidePairState(CEntityItem* left, const CString& leftRoot, const CString& rightRoot,
                     const TFolderCompareOptions& options)
{
    DecidePairState(left, leftRoot, rightRoot, options, -1);
}

void DecidePairState(CEntityItem* left, const CString& leftRoot, const CString& rightRoot,
                     const TFolderCompareOptions& options, TEntityState known)
{
    if (left == nullptr)
        return;
    CEntityItem* right = left->counterpart;
    const TFileItemInfo* l = left->payload;
    const TFileItemInfo* r = right ? right->payload : nullptr;
    if (l && r) {
        // The paths are built only when no state is known, so a pair worked out ahead needs no
        // climb to the root here.
        const TEntityState state =
            known >= 0 ? known
                       : CompareFolderPair(l, r, GetItemPath(leftRoot, left), GetItemPath(rightRoot, right), options);
        left->state = state;
        right->state = state;
    } else if (l || r) {
        left->state = l ? kEntityStateIsolated : kEntityStateSame;
        if (right)
            right->state = r ? kEntityStateIsolated : kEntityStateSame;
    }
}

void CFolderStatusPass::Begin(const CEntityList* leftRoots, const CString& leftRoot, const CString& rightRoot,
                              const TFolderCompareOptions& options)
{
    Stop();
    m_leftRoot = leftRoot;
    m_rightRoot = rightRoot;
    m_options = options;
    m_visited = 0;
    if (leftRoots == nullptr || leftRoots->IsEmpty())
        return;
    m_list = leftRoots;
    m_pos = leftRoots->begin();
    m_current = *m_pos;
}

void CFolderStatusPass::BeginAt(CEntityItem* item, const CString& leftRoot, const CString& rightRoot,
                                const TFolderCompareOptions& options)
{
    Stop();
    m_leftRoot = leftRoot;
    m_rightRoot = rightRoot;
    m_options = options;
    m_visited = 0;
    m_current = item;
    m_stopAt = item;
}

void CFolderStatusPass::Stop()
{
    m_groups.clear();
    m_list = nullptr;
    m_current = nullptr;
    m_stopAt = nullptr;
}

// The result tells whether another pair waits: the call that decides the last pair already gives
// false.
bool CFolderStatusPass::Step()
{
    if (m_current == nullptr)
        return false;
    Decide(m_current);
    ++m_visited;
    Advance();
    return m_current != nullptr;
}

void CFolderStatusPass::Decide(CEntityItem* item)
{
    // A state worked out ahead counts only when both items have payloads.
    DecidePairState(item, m_leftRoot, m_rightRoot, m_options, decidedAhead ? decidedAhead(item) : -1);
    Raise(item);
    if (item->counterpart)
        Raise(item->counterpart);
    if (onPair)
        onPair(item);
}

void CFolderStatusPass::Raise(CEntityItem* item)
{
    // Ancestors were visited before their children, so each starts from its own state
    // and only the climb to the first ancestor already as high is needed.
    for (CEntityItem* up = item->parent; up && up->state < item->state; up = up->parent) {
        // With a parent at 4 and a grandparent at 6, a child at 6 lifts the parent and stops at
        // the grandparent.
        up->state = item->state;
        if (onRaised)
            onRaised(up);
    }
}

void CFolderStatusPass::Advance()
{
    if (m_stopAt) {
        // The one refreshed pair: its subtree follows as a walk of its own.
        CEntityItem* start = m_stopAt;
        // Cleared so that the next call walks the children as an ordinary group; the start's
        // siblings are not in that list.
        m_stopAt = nullptr;
        m_current = nullptr;
        if (!start->children.IsEmpty()) {
            m_list = &start->children;
            m_pos = m_list->begin();
            m_current = *m_pos;
        }
        return;
    }
    ++m_pos;
    if (m_pos != m_list->end()) {
        m_current = *m_pos;
        return;
    }
    // For roots A and B, with a1 and a2 under A and b1 under B, the order is A, B, a1, a2, b1. The
    // root group waits on the stack while A's children are visited.
    m_groups.push_back({m_list, m_list->begin()});
    while (!m_groups.empty()) {
        TGroup& group = m_groups.back();
        while (group.next != group.list->end() && (*group.next)->children.IsEmpty())
            ++group.next;
        if (group.next == group.list->end()) {
            m_groups.pop_back();
            continue;
        }
        CEntityItem* member = *group.next;
        // Moved past the member before going down, so the group resumes at the following one.
        ++group.next;
        m_list = &member->children;
        m_pos = m_list->begin();
        m_current = *m_pos;
        return;
    }
    m_current = nullptr;
    m_list = nullptr;
}

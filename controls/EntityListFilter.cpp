// The row filter of the comparison trees.
#include <vector>

#include "controls/EntityItem.h"
#include "controls/EntityList.h"

namespace {

// Bit 1 asks about the left item and bit 2 about the right one, whichever tree is being shown.
// With sides 1, view side 0 tests the item itself and view side 1 its counterpart, so both trees
// agree on a row.
bool IsolatedAsSeen(const CEntityItem* item, int sides, int viewSide)
{
    const bool own = item->state == kEntityStateIsolated;
    const bool other = item->counterpart && item->counterpart->state == kEntityStateIsolated;
    if (sides == 3)
        return own || other;
    if ((sides & 1) && ((viewSide == 0 && own) || (viewSide == 1 && other)))
        return true;
    return (sides & 2) && ((viewSide == 1 && own) || (viewSide == 0 && other));
}

// 1 passes, 0 fails, -1 decided by the children.
int DirectAnswer(const CEntityItem* item, TEntityState state)
{
    if (item->state == state)
        return 1;
    if (item->state == kEntityStateSame || item->state == kEntityStateIsolated)
        return 0;
    return -1;
}

} // namespace

CEntityFilterTest::CEntityFilterTest(TEntityFilter filter, int side) : m_filter(filter), m_side(side) {}

// Results are remembered for the life of the object, so item states and child lists must not
// change between calls.
bool CEntityFilterTest::SomeDescendantPath(const CEntityItem* root, TEntityState state)
{
    auto& known = m_deep[state];
    if (auto hit = known.find(root); hit != known.end())
        return hit->second;

    // A depth-first search for a child that passes, without recursion. Once one is found
    // every item on the stack passes through it; an item whose children are used up
    // without one fails.
    struct Frame {
        const CEntityItem* item;
        CEntityList::const_iterator next;
    };
    std::vector<Frame> stack{{root, root->children.begin()}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.item->children.end()) {
            known[top.item] = false;
            stack.pop_back();
            continue;
        }
        // The frame moves past the child before anything is pushed, because a push can invalidate
        // top.
        const CEntityItem* child = *top.next++;
        int answer = DirectAnswer(child, state);
        if (answer < 0)
            if (auto hit = known.find(child); hit != known.end())
                answer = hit->second ? 1 : 0;
        if (answer == 0)
            continue;
        if (answer > 0) {
            // Asked for state 2, a folder in state 6 holding a folder in state 6 holding a file in
            // state 2 has both folders on the stack when the file answers 1, so both are recorded
            // as passing.
            for (const Frame& f : stack)
                known[f.item] = true;
            return true;
        }
        stack.push_back({child, child->children.begin()});
    }
    // The stack is empty only after the root's own frame was used up, which recorded false for it.
    return known[root];
}

bool CEntityFilterTest::Passes(const CEntityItem* item, TEntityState state, int sides, int viewSide)
{
    if (!item)
        return false;
    // Isolation depends on the sides and is settled without looking at children. For other states
    // the last two arguments have no effect.
    if (state == kEntityStateIsolated)
        return IsolatedAsSeen(item, sides, viewSide);
    const int answer = DirectAnswer(item, state);
    if (answer >= 0)
        return answer > 0;
    return SomeDescendantPath(item, state);
}

bool CEntityFilterTest::Passes(const CEntityItem* item)
{
    switch (m_filter) {
    case 2: return Passes(item, kEntityStateSame, 3, 0);
    case 3: return Passes(item, kEntityStateDifferent, 3, 0) || Passes(item, kEntityStateIsolated, 3, 0);
    case 4: return Passes(item, kEntityStateIsolated, 3, 0);
    case 5: return Passes(item, kEntityStateDifferent, 3, 0);
    // Only modes 6 and 7 depend on the side of the tree; the other modes pass sides 3, which
    // ignores the view side.
    case 6: return Passes(item, kEntityStateDifferent, 3, 0) || Passes(item, kEntityStateIsolated, 1, m_side);
    case 7: return Passes(item, kEntityStateDifferent, 3, 0) || Passes(item, kEntityStateIsolated, 2, m_side);
    default: return item != nullptr;
    }
}

bool PassesEntityFilter(const CEntityItem* item, TEntityState state, int sides, int viewSide)
{
    // The mode and side given here are not read by the four-argument test. The cache lasts for
    // this one call, so filling a whole tree should share a single CEntityFilterTest instead.
    CEntityFilterTest test(1, 0);
    return test.Passes(item, state, sides, viewSide);
}

/*
 * Builds trees of layout items from flat tables and computes their rectangles by arithmetic,
 * reaching windows only through the caller's lookup. BuildLayoutGroups reads the rows depth first,
 * each box followed by its children. ComputeLayoutPass runs a LayoutPass, which takes items by
 * descending order key, resolves position and size per axis, shrinks the free area by what was
 * placed and descends into boxes. Rectangles stay in the tree between passes, so a row can rely
 * only on rows computed before it in the same pass.
 */
#include "controls/LayoutGroupTable.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kX = 0;
constexpr int kY = 1;

// Edge selectors of `position` in mode 2 and with a control reference.
bool SelectsLowEdge(int selector) { return selector == 1 || selector == 3; }
bool SelectsHighEdge(int selector) { return selector == 2 || selector == 4; }

int Low(const CRect& r, int axis) { return axis == kX ? r.left : r.top; }
int High(const CRect& r, int axis) { return axis == kX ? r.right : r.bottom; }
int Extent(const CRect& r, int axis) { return axis == kX ? r.Width() : r.Height(); }

// A placed rectangle that starts at the free area's low edge moves that edge past it;
// else one that ends at the high edge moves that edge back to its start.
void GiveUpStrip(CRect& free, const CRect& placed, int axis)
{
    // With 0 to 100 free, a rectangle from 0 to 30 leaves 30 to 100 and one from 70 to 100 leaves
    // 0 to 70; one from 40 to 60 touches neither edge and changes nothing.
    LONG& low = axis == kX ? free.left : free.top;
    LONG& high = axis == kX ? free.right : free.bottom;
    if (low == Low(placed, axis))
        low = High(placed, axis);
    else if (high == High(placed, axis))
        high = Low(placed, axis);
}

// A percentage -p of a length, truncated toward zero.
int Percent(int start, int length, int negativePercent)
{
    return start + static_cast<int>(length * (negativePercent * -0.01));
}

// Depth-first search for an item by control id among items and their descendants.
const TLayoutItem* FindByControlId(const std::vector<std::unique_ptr<TLayoutItem>>& items, int controlId)
{
    for (const auto& item : items) {
        if (item->row.controlId == controlId)
            return item.get();
        if (const TLayoutItem* found = FindByControlId(item->children, controlId))
            return found;
    }
    return nullptr;
}

// The distinct order keys, largest first, each with its items in table order.
std::vector<std::vector<TLayoutItem*>> ByOrderKey(const std::vector<std::unique_ptr<TLayoutItem>>& items)
{
    // std::greater runs the map from the largest key down: orders 1, 3, 1 give the list for 3
    // first, then both items with 1.
    std::map<int, std::vector<TLayoutItem*>, std::greater<>> keys;
    for (const auto& item : items)
        keys[item->row.order].push_back(item.get());
    std::vector<std::vector<TLayoutItem*>> result;
    result.reserve(keys.size());
    for (auto& [key, list] : keys)
        result.push_back(std::move(list));
    return result;
}

int CountControls(const std::vector<std::unique_ptr<TLayoutItem>>& items)
{
    int count = 0;
    for (const auto& item : items)
        count += (item->IsControl() ? 1 : 0) + CountControls(item->children);
    return count;
}

// On entry the cursor stands on the item's own row, on return on the last row its descendants
// used, so the caller steps once more for the next sibling. A box at row 0 with two plain children
// leaves it at 2. A table that ends early gives fewer children.
void BuildChildren(TLayoutItem& item, const TLayoutRow* rows, int rowCount, int& cursor)
{
    for (int i = 0; i < item.row.childCount && cursor + 1 < rowCount; ++i) {
        ++cursor;
        auto child = std::make_unique<TLayoutItem>();
        child->row = rows[cursor];
        child->parent = &item;
        BuildChildren(*child, rows, rowCount, cursor);
        item.children.push_back(std::move(child));
    }
}

TLayoutItem* FindItemIn(const std::vector<std::unique_ptr<TLayoutItem>>& items, int id)
{
    for (const auto& item : items) {
        if (item->row.itemId == id)
            return item.get();
        if (TLayoutItem* found = FindItemIn(item->children, id))
            return found;
    }
    return nullptr;
}

// References are rewritten along with the ids, so rows placed or sized against the old control
// follow the new one. The callback runs after the row is updated, since it may read the new id.
void ReplaceIn(const std::vector<std::unique_ptr<TLayoutItem>>& items, int oldId, int newId,
               const std::function<void(TLayoutItem&)>& changed)
{
    for (const auto& item : items) {
        TLayoutRow& row = item->row;
        const auto swap = [&](int& value) {
            if (value != oldId)
                return false;
            value = newId;
            return true;
        };
        swap(row.itemId);
        const bool controlChanged = swap(row.controlId);
        for (int axis : {kX, kY}) {
            swap(row.positionRef[axis]);
            swap(row.sizeRef[axis]);
        }
        if (controlChanged && item->IsControl() && changed)
            changed(*item);
        ReplaceIn(item->children, oldId, newId, changed);
    }
}

// One pass over one group: the context a computed item needs to reach its container.
class LayoutPass {
public:
    LayoutPass(TLayoutGroup& group, const LayoutControlLookup& lookup) : m_group(group), m_lookup(lookup) {}

    std::vector<TLayoutPlacement> Run(const CRect& client);

private:
    // full and free refer to the rectangles stored in the group or box, not to copies, so a strip
    // given up after one item is seen by the next.
    struct Container {
        const CRect& full;
        CRect& free;
        const std::vector<std::unique_ptr<TLayoutItem>>& siblings;
        TLayoutItem* parent;  // null at top level
    };

    void Compute(TLayoutItem& item, int limitW, int limitH, const Container& container);
    void ComputeAxis(TLayoutItem& item, int axis, int limit, const Container& container);
    int ResolvePosition(const TLayoutItem& item, int axis, const Container& container) const;
    int ResolveSize(const TLayoutItem& item, int axis, int position, const Container& container) const;
    int SpaceToNeighbour(const TLayoutItem& item, int x, const Container& container) const;
    std::optional<CRect> Referenced(int controlId, const Container& container) const;
    void LayoutChildren(TLayoutItem& box, int limitW, int limitH);

    TLayoutGroup& m_group;
    const LayoutControlLookup& m_lookup;
    std::vector<TLayoutPlacement> m_placements;
};

std::vector<TLayoutPlacement> LayoutPass::Run(const CRect& client)
{
    if (m_group.deferred && m_group.CountControlRows() == 0)
        return {};
    const TLayoutGroupHeader& h = m_group.header;
    m_group.client = client;
    m_group.free = CRect(client.left + h.margins[0] + h.inset, client.top + h.margins[1] + h.inset,
                         client.right - h.margins[2] - h.inset, client.bottom - h.margins[3] - h.inset);
    int remainingW = m_group.free.Width();
    int remainingH = m_group.free.Height();
    const Container top{m_group.client, m_group.free, m_group.items, nullptr};
    for (const auto& key : ByOrderKey(m_group.items)) {
        int left = static_cast<int>(key.size());
        for (TLayoutItem* item : key) {
            const TLayoutRow& row = item->row;
            // -1 means no limit. An axis sized from another control (a reference above 2) gets
            // none, nor does a box along the direction in which it lines up its children.
            int limitW = -1;
            int limitH = -1;
            const bool shareW = row.sizeRef[kX] <= 2 && row.kind != kLayoutHorizontalBox;
            const bool shareH = row.sizeRef[kY] <= 2 && row.kind != kLayoutVerticalBox;
            if (shareW)
                limitW = remainingW / left;
            if (shareH)
                limitH = remainingH / left;
            Compute(*item, limitW, limitH, top);

            const CRect& r = item->rect;
            // Must run before the strips are given up, because it compares with the free area this
            // item was computed against. An item across the full width uses up height, one of full
            // height uses up width.
            if (r.Width() == m_group.free.Width())
                remainingH -= r.Height();
            else if (r.Height() == m_group.free.Height())
                remainingW -= r.Width();

            // A horizontal box gives up only height: one 200 wide and 30 high at the top of a free
            // area of 200 by 100 leaves 200 by 70. A vertical box gives up only width, a control
            // both.
            if (row.kind == kLayoutControl || row.kind == kLayoutVerticalBox)
                GiveUpStrip(m_group.free, r, kX);
            if (row.kind == kLayoutControl || row.kind == kLayoutHorizontalBox)
                GiveUpStrip(m_group.free, r, kY);
            --left;
        }
    }
    return std::move(m_placements);
}

std::optional<CRect> LayoutPass::Referenced(int controlId, const Container& container) const
{
    // Items come before the lookup because their rectangles belong to the pass, while windows stay
    // at their old place until the caller moves them. An item not yet computed in this pass still
    // has its earlier rectangle, so a referenced row needs a larger order key, or an earlier place
    // in the table under the same key.
    if (const TLayoutItem* item = FindByControlId(container.siblings, controlId))
        return item->rect;
    if (m_lookup)
        return m_lookup(controlId);
    return std::nullopt;
}

int LayoutPass::ResolvePosition(const TLayoutItem& item, int axis, const Container& container) const
{
    const TLayoutRow& row = item.row;
    const int ref = row.positionRef[axis];
    const int mode = row.positionMode[axis];
    const int pos = row.position[axis];
    if (ref == 0 || ref == 1 || ref == 2) {
        if (mode == 1) {
            // A value from 0 up is a finished coordinate, to which the container's start is not
            // added. A negative one is a percentage: -50 over a free area from 20 to 220 gives
            // 120.
            if (pos >= 0)
                return pos;
            const CRect& base = ref == 0 ? container.full : container.free;
            return Percent(Low(base, axis), Extent(base, axis), pos);
        }
        if (mode == 2) {
            if (SelectsLowEdge(pos))
                return Low(container.free, axis);
            if (SelectsHighEdge(pos))
                return High(container.free, axis);
        }
        return kLayoutUnset;
    }
    // A control that is neither an item nor a child of the container leaves the
    // position unresolved, like any other position that cannot be resolved.
    const std::optional<CRect> other = Referenced(ref, container);
    if (!other)
        return kLayoutUnset;
    if (SelectsLowEdge(pos))
        return Low(*other, axis);
    if (SelectsHighEdge(pos))
        return High(*other, axis);
    return -1;
}

// Measures from x to the nearest sibling earlier in the table, on the side the selector names.
// With 0 to 300 free and x at 200, a sibling ending at 50 gives 150 on the low side, and one
// starting at 260 gives 60 on the high side.
int LayoutPass::SpaceToNeighbour(const TLayoutItem& item, int x, const Container& container) const
{
    const int selector = item.row.position[kX];
    const CRect& free = container.free;
    int distance = 0;
    if (SelectsLowEdge(selector)) {
        int limit = free.left;
        for (const auto& sibling : container.siblings) {
            if (sibling.get() == &item)
                break;
            if (sibling->rect.right > limit && sibling->rect.right < x)
                limit = sibling->rect.right;
        }
        distance = x - limit;
    } else if (SelectsHighEdge(selector)) {
        int limit = free.right;
        for (const auto& sibling : container.siblings) {
            if (sibling.get() == &item)
                break;
            if (sibling->rect.left > x && sibling->rect.left < limit)
                limit = sibling->rect.left;
        }
        distance = limit - x;
    }
    // An x on the edge of the free area itself gives 0, which stands for the whole free width.
    return distance == 0 ? free.Width() : distance;
}

int LayoutPass::ResolveSize(const TLayoutItem& item, int axis, int position, const Container& container) const
{
    const TLayoutRow& row = item.row;
    const int ref = row.sizeRef[axis];
    const int size = row.size[axis];
    if (ref == 0 || ref == 1) {
        if (size >= 0)
            return size;
        const CRect& base = ref == 0 ? container.full : container.free;
        return Percent(0, Extent(base, axis), size);
    }
    if (ref == 2) {
        // Only the width of a nested item looks at neighbours; at top level, and for heights, the
        // free area decides.
        if (!container.parent || axis == kY)
            return Extent(container.free, axis);
        return SpaceToNeighbour(item, position, container);
    }
    const std::optional<CRect> other = Referenced(ref, container);
    return other ? Extent(*other, axis) : 0;
}

void LayoutPass::ComputeAxis(TLayoutItem& item, int axis, int limit, const Container& container)
{
    const TLayoutRow& row = item.row;
    const int position = ResolvePosition(item, axis, container);
    int size = ResolveSize(item, axis, position, container);
    // The range counts only when the minimum is below the maximum, so equal values, such as two
    // zeros, turn it off.
    if (row.minSize[axis] < row.maxSize[axis]) {
        if (size > row.maxSize[axis])
            size = row.maxSize[axis];
        if (size < row.minSize[axis])
            size = row.minSize[axis];
    }
    // Applied after the range, so the share wins over the minimum: a minimum of 80 with a limit of
    // 50 gives 50.
    if (limit >= 0 && size > limit)
        size = limit;
    if (size < 0)
        size = 0;

    // The alignment codes differ per axis, and a code that is neither start nor end centres the
    // item: position 100 with size 31 gives 85 to 116.
    const int startAligned = axis == kX ? 1 : 4;
    const int endAligned = axis == kX ? 3 : 6;
    int low = 0;
    if (row.alignment[axis] == startAligned)
        low = position;
    else if (row.alignment[axis] == endAligned)
        low = position - size;
    else
        low = position - size / 2;
    if (axis == kX) {
        item.rect.left = low;
        item.rect.right = low + size;
    } else {
        item.rect.top = low;
        item.rect.bottom = low + size;
    }
}

void LayoutPass::Compute(TLayoutItem& item, int limitW, int limitH, const Container& container)
{
    ComputeAxis(item, kX, limitW, container);
    ComputeAxis(item, kY, limitH, container);
    if (item.IsControl()) {
        // The item keeps its outer rectangle, which neighbours are laid out against, while the
        // window gets the part inside inset and margins.
        m_placements.push_back({&item, item.WindowRect()});
        return;
    }
    LayoutChildren(item, limitW, limitH);
}

void LayoutPass::LayoutChildren(TLayoutItem& box, int limitW, int limitH)
{
    const TLayoutRow& row = box.row;
    const int in = row.inset;
    box.free = CRect(box.rect.left + in + row.margins[0], box.rect.top + in + row.margins[1],
                     box.rect.right - in - row.margins[2], box.rect.bottom - in - row.margins[3]);
    const bool horizontal = row.kind == kLayoutHorizontalBox;
    const bool vertical = row.kind == kLayoutVerticalBox;
    int remainingW = box.free.Width();
    int remainingH = box.free.Height();
    // Across its direction a box sets no limit. A box of neither kind hands the limits it was
    // given to its children unchanged and gives up no strips between them.
    if (horizontal)
        limitH = -1;
    if (vertical)
        limitW = -1;
    const Container container{box.rect, box.free, box.children, &box};
    for (const auto& key : ByOrderKey(box.children)) {
        int left = static_cast<int>(key.size());
        for (TLayoutItem* child : key) {
            // Dividing what remains by the children still left in the key hands the rounding to
            // the last: 100 for three gives limits of 33, 33 and 34 when each fills its share.
            if (horizontal)
                limitW = remainingW / left;
            if (vertical)
                limitH = remainingH / left;
            Compute(*child, limitW, limitH, container);
            if (horizontal || vertical) {
                const int axis = horizontal ? kX : kY;
                // Earlier rows are tried again because the edge may have reached them since: with
                // 0 to 100 free, a child at 30 to 60 changes nothing, but once another has taken 0
                // to 30, a later walk moves the edge on to 60.
                for (const auto& placed : box.children) {
                    GiveUpStrip(box.free, placed->rect, axis);
                    if (placed.get() == child)
                        break;
                }
                if (horizontal)
                    remainingW -= child->rect.Width();
                else
                    remainingH -= child->rect.Height();
            }
            --left;
        }
    }
}

}  // namespace

CRect TLayoutItem::WindowRect() const
{
    // A width of 100 with inset 2 and side margins of 5 leaves 86, starting 7 in.
    const int in = row.inset;
    const int x = rect.left + in + row.margins[0];
    const int y = rect.top + in + row.margins[1];
    const int w = rect.Width() - 2 * in - row.margins[0] - row.margins[2];
    const int h = rect.Height() - 2 * in - row.margins[1] - row.margins[3];
    return CRect(x, y, x + std::max(w, 0), y + std::max(h, 0));
}

int TLayoutGroup::CountControlRows() const { return CountControls(items); }

std::vector<std::unique_ptr<TLayoutGroup>> BuildLayoutGroups(const TLayoutGroupHeader* headers, int groupCount,
                                                             const TLayoutRow* rows, int rowCount)
{
    std::vector<std::unique_ptr<TLayoutGroup>> groups;
    // One cursor runs through the table for all groups. A header's row count covers top-level rows
    // only, since BuildChildren consumes the nested ones. A group is added even when the rows have
    // run out, so indexes match the headers.
    int cursor = 0;
    for (int g = 0; g < groupCount; ++g) {
        auto group = std::make_unique<TLayoutGroup>();
        group->header = headers[g];
        for (int i = 0; i < group->header.rowCount && cursor < rowCount; ++i) {
            auto item = std::make_unique<TLayoutItem>();
            item->row = rows[cursor];
            item->group = group.get();
            BuildChildren(*item, rows, rowCount, cursor);
            group->items.push_back(std::move(item));
            ++cursor;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<TLayoutPlacement> ComputeLayoutPass(TLayoutGroup& group, const CRect& client,
                                                const LayoutControlLookup& lookup)
{
    // The pass holds group and lookup by reference and lives only for this call; the placements
    // point into the group's items, so the group must outlive them.
    return LayoutPass(group, lookup).Run(client);
}

TLayoutItem* FindLayoutItem(const std::vector<std::unique_ptr<TLayoutGroup>>& groups, int id)
{
    // An id of 0 is not searched for, so rows carrying 0 cannot be found by it.
    if (id == 0)
        return nullptr;
    for (const auto& group : groups) {
        if (TLayoutItem* found = FindItemIn(group->items, id))
            return found;
    }
    return nullptr;
}

void ReplaceLayoutControlId(TLayoutGroup& group, int oldId, int newId,
                            const std::function<void(TLayoutItem&)>& changed)
{
    ReplaceIn(group.items, oldId, newId, changed);
}

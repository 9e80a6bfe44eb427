/*
 * Keeps an ordered list of item pointers and treats it, together with the items' child lists, as
 * one tree to search, edit, walk and pair with a second tree. Edits end in AddTail, InsertBefore
 * or Erase, which report the change to the look-up index, so the operations built on them need not
 * know about it. Tree queries turn an item into a path of steps from this list down to it, and
 * then read the neighbour or the next item off the end of that path. Pairing strips the old
 * placeholders from both trees before it merges them level by level. The walks keep their own
 * stacks, so a deep tree costs heap memory rather than call depth.
 */
#include "controls/EntityList.h"

#include <algorithm>
#include <cwchar>
#include <unordered_set>

#include "controls/EntityItem.h"

namespace {

// Below this length a look-up reads the list; above it the list keeps an index.
constexpr std::size_t kIndexedLength = 24;

} // namespace

CEntityList::CEntityList() = default;
CEntityList::~CEntityList() = default;

// A const look-up may build m_index, so it can write to the list object. Once built, the index
// stays in use even if the list shrinks below the threshold.
CEntityList::const_iterator CEntityList::Find(const CEntityItem* item) const
{
    if (!item)
        return end();
    // With 24 items the list is still scanned; the 25th makes the next look-up build the index.
    if (!m_index && m_items.size() > kIndexedLength) {
        auto index = std::make_unique<std::unordered_map<const CEntityItem*, Storage::iterator>>();
        index->reserve(m_items.size());
        bool unique = true;
        // The cast only obtains iterators of the type the index stores; no node is changed. The
        // loop stops at the first repeated item, because emplace then reports false.
        for (auto it = const_cast<Storage&>(m_items).begin(); it != m_items.end() && unique; ++it)
            unique = index->emplace(*it, it).second;
        // A list holding an item twice gets no index and is scanned from the front, which yields
        // the first of the two positions. The build is tried again on the next look-up, so it
        // succeeds once the duplicate is gone.
        if (unique)
            m_index = std::move(index);
    }
    if (m_index) {
        auto hit = m_index->find(item);
        return hit == m_index->end() ? end() : const_iterator(hit->second);
    }
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (*it == item)
            return it;
    return end();
}

void CEntityList::IndexInserted(Storage::iterator pos)
{
    // A failed emplace means the item is already in the list, so one position per item no longer
    // describes it and the whole index goes.
    if (m_index && !m_index->emplace(*pos, pos).second)
        m_index.reset();
}

// Must run while the node still exists, since the key is read through pos.
void CEntityList::IndexErased(Storage::iterator pos)
{
    if (m_index)
        m_index->erase(*pos);
}

void CEntityList::AddTail(CEntityItem* item)
{
    m_items.push_back(item);
    IndexInserted(std::prev(m_items.end()));
}

CEntityList::const_iterator CEntityList::InsertBefore(const_iterator pos, CEntityItem* item)
{
    auto added = m_items.insert(pos, item);
    IndexInserted(added);
    return added;
}

CEntityList::const_iterator CEntityList::Erase(const_iterator pos)
{
    // Erasing the empty range from pos to pos removes nothing but returns a non-const iterator to
    // the same node, in constant time.
    auto at = Mutable(pos);
    IndexErased(at);
    return m_items.erase(at);
}

// A null or absent item makes Find return end(), which must not reach Erase.
bool CEntityList::Remove(const CEntityItem* item)
{
    auto pos = Find(item);
    if (pos == end())
        return false;
    Erase(pos);
    return true;
}

void CEntityList::RemoveAll()
{
    m_items.clear();
    m_index.reset();
}

// The item is dereferenced before it is added, so it must not be null.
int CEntityList::AddRoot(CEntityItem* item)
{
    item->parent = nullptr;
    AddTail(item);
    return 1;
}

// Only the pointers are copied: afterwards both lists hold the same items, and just one of them
// may delete them.
int CEntityList::CopyFrom(const CEntityList* other)
{
    if (!other)
        return 0;
    for (CEntityItem* item : *other) {
        item->parent = nullptr;
        AddTail(item);
    }
    return 1;
}

void CEntityList::DeleteAll()
{
    if (m_items.empty())
        return;
    Storage doomed;
    // The items move to a local list first, so this list is already empty while their destructors
    // run. The index goes too, as its iterators now refer to nodes of the local list.
    doomed.swap(m_items);
    m_index.reset();
    for (CEntityItem* item : doomed)
        delete item;
}

void CEntityList::DeleteAllAndDestroy()
{
    DeleteAll();
    // No member may be touched after this line, by this method or by the caller.
    delete this;
}

// The parent links give the path in O(depth): each link is checked against the list it
// claims, so an item outside the tree, or one whose links were edited by hand, is not
// taken for a member.
bool CEntityList::FindPathByParents(const CEntityItem* item, std::vector<Step>& path) const
{
    path.clear();
    const CEntityItem* at = item;
    for (int guard = 0; at; ++guard) {
        // An item without a parent is expected in this list. Comparing the list with this further
        // down also lets the climb end at a child list, so the method works when called on a
        // subtree.
        const CEntityList& list = at->parent ? at->parent->children : *this;
        auto pos = list.Find(at);
        // The count ends a chain of parents that loops back on itself, which would never reach
        // null. After 1 << 20 links the climb gives up and FindPath falls back on its search.
        if (pos == list.end() || guard > 1 << 20)
            return false;
        path.push_back({&list, pos});
        if (&list == this)
            break;
        at = at->parent;
    }
    // A null item never enters the loop and leaves the path empty.
    if (path.empty() || path.back().list != this)
        return false;
    // The steps were gathered from the item upwards, while callers expect the item at the back.
    std::reverse(path.begin(), path.end());
    return true;
}

// On success path.back() is the item's own position. On failure the content of path is not to be
// used.
bool CEntityList::FindPath(const CEntityItem* item, std::vector<Step>& path) const
{
    if (!item)
        return false;
    if (FindPathByParents(item, path))
        return true;
    // The pre-order search, for an item whose parent links do not lead here.
    path.clear();
    if (m_items.empty())
        return false;
    path.push_back({this, m_items.begin()});
    while (!path.empty()) {
        Step& top = path.back();
        // A finished child list is popped and its parent's position advanced, because the parent
        // was already tested before its children were entered.
        if (top.pos == top.list->end()) {
            path.pop_back();
            if (!path.empty())
                ++path.back().pos;
            continue;
        }
        if (*top.pos == item)
            return true;
        // This refers to the item's list and not into path, so it survives the push below; top may
        // not, and is not used after it.
        const CEntityList& below = (*top.pos)->children;
        if (below.IsEmpty())
            ++top.pos;
        else
            path.push_back({&below, below.begin()});
    }
    return false;
}

int CEntityList::RemoveItem(CEntityItem* item, CEntityItem* parent)
{
    if (!parent)
        return Remove(item) ? 1 : 0;
    std::vector<Step> path;
    if (!FindPath(parent, path))
        return 0;
    // Both removals are run before the results are combined; joining the calls with || would skip
    // the second list once the first had succeeded.
    const bool fromChildren = parent->children.Remove(item);
    const bool fromOrder = parent->insertionOrder.Remove(item);
    return fromChildren || fromOrder ? 1 : 0;
}

// Every check comes before the first change, so a return of 0 leaves the item's parent and all
// lists as they were. With both container and before given, before must be a direct child of
// container.
int CEntityList::InsertItem(CEntityItem* item, CEntityItem* container, CEntityItem* before)
{
    if (!item)
        return 0;
    CEntityList* target = this;
    if (container) {
        std::vector<Step> path;
        if (!FindPath(container, path))
            return 0;
        target = &container->children;
    }
    if (before) {
        auto pos = target->Find(before);
        if (pos == target->end())
            return 0;
        item->parent = container ? container : before->parent;
        target->InsertBefore(pos, item);
        return 1;
    }
    // An empty list has no first item to take a parent from, so the item becomes a root.
    item->parent = container ? container : target->IsEmpty() ? nullptr : target->GetHead()->parent;
    target->AddTail(item);
    return 1;
}

CEntityItem* CEntityList::FindNext(const CEntityItem* item) const
{
    std::vector<Step> path;
    if (!FindPath(item, path))
        return nullptr;
    const Step& at = path.back();
    auto next = std::next(at.pos);
    return next == at.list->end() ? nullptr : *next;
}

CEntityItem* CEntityList::FindPrevious(const CEntityItem* item) const
{
    std::vector<Step> path;
    if (!FindPath(item, path))
        return nullptr;
    const Step& at = path.back();
    return at.pos == at.list->begin() ? nullptr : *std::prev(at.pos);
}

namespace {

bool IsFileEntry(const CEntityItem* item)
{
    const TFileItemInfo* info = item->EffectivePayload();
    return info && !info->isDirectory;
}

// An item without a counterpart is judged by its own state alone.
bool BothSame(const CEntityItem* item)
{
    return item->state == kEntityStateSame && (!item->counterpart || item->counterpart->state == kEntityStateSame);
}

// Moves a path on to the next item in the children-first order; false at the end.
bool StepPostOrder(std::vector<CEntityList::Step>& path)
{
    // For a folder A holding a1 and a2, followed by B, the order is a1, a2, A, B. Running off the
    // end of a child list exposes the parent, which is then due itself; otherwise the path
    // descends through first children to the deepest one.
    CEntityList::Step& top = path.back();
    ++top.pos;
    if (top.pos == top.list->end()) {
        path.pop_back();
        return !path.empty();
    }
    for (const CEntityList* below = &(*top.pos)->children; !below->IsEmpty(); below = &(*path.back().pos)->children)
        path.push_back({below, below->begin()});
    return true;
}

// The path to the first item of the children-first order.
bool FirstPostOrder(const CEntityList& list, std::vector<CEntityList::Step>& path)
{
    path.clear();
    if (list.IsEmpty())
        return false;
    path.push_back({&list, list.begin()});
    for (const CEntityList* below = &(*path.back().pos)->children; !below->IsEmpty();
         below = &(*path.back().pos)->children)
        path.push_back({below, below->begin()});
    return true;
}

// The visitor must not remove items from the lists on the path, since the step to the next item
// continues from the current position.
template <class Visit>
void WalkPostOrder(const CEntityList& list, Visit visit)
{
    std::vector<CEntityList::Step> path;
    if (!FirstPostOrder(list, path))
        return;
    do
        visit(*path.back().pos);
    while (StepPostOrder(path));
}

} // namespace

CEntityItem* CEntityList::FindNextDifferentFile(const CEntityItem* start) const
{
    std::vector<Step> path;
    if (!FindPath(start, path))
        return nullptr;
    // The path is stepped before the first test, so start itself is never the answer.
    while (StepPostOrder(path)) {
        CEntityItem* item = *path.back().pos;
        if (IsFileEntry(item) && !BothSame(item))
            return item;
    }
    return nullptr;
}

CEntityItem* CEntityList::FindByName(LPCWSTR text) const
{
    if (!text || !*text)
        return nullptr;
    // The two vectors form one stack: entry n of positions belongs to entry n of pending, and they
    // are pushed and popped together.
    std::vector<const CEntityList*> pending{this};
    std::vector<const_iterator> positions{begin()};
    while (!pending.empty()) {
        auto& pos = positions.back();
        if (pos == pending.back()->end()) {
            pending.pop_back();
            positions.pop_back();
            continue;
        }
        // The position moves on before the children are pushed, as growing the vector can
        // invalidate the reference pos.
        CEntityItem* item = *pos++;
        if (item->fullText.StdString() == text)
            return item;
        if (!item->children.IsEmpty()) {
            pending.push_back(&item->children);
            positions.push_back(item->children.begin());
        }
    }
    return nullptr;
}

void CEntityList::CollectSameFiles(CEntityList& out) const
{
    WalkPostOrder(*this, [&](CEntityItem* item) {
        if (IsFileEntry(item) && BothSame(item))
            out.AddTail(item);
    });
}

void CEntityList::CollectDifferentFiles(CEntityList& out) const
{
    WalkPostOrder(*this, [&](CEntityItem* item) {
        if (IsFileEntry(item) && !BothSame(item))
            out.AddTail(item);
    });
}

int CEntityList::PairWithList(CEntityList* right)
{
    // Placeholders of an earlier pairing have to go first, or they would be merged as if they were
    // entries.
    RemovePlaceholders(this);
    RemovePlaceholders(right);
    if (right)
        PairEntityLists(this, right, nullptr, nullptr);
    return 1;
}

int CompareEntityNames(const CString& a, const CString& b)
{
    return std::wcscmp(a.GetString(), b.GetString());
}

namespace {

// Kind outranks name, so entries of different kinds never pair even when their names match. This
// must agree with the order the lists are sorted in, or the merge misses pairs.
int CompareForPairing(const CEntityItem* l, const CEntityItem* r)
{
    if (l->kind != r->kind)
        return l->kind < r->kind ? -1 : 1;
    static const CString none;
    return CompareEntityNames(l->payload ? l->payload->name : none, r->payload ? r->payload->name : none);
}

CEntityItem* NewPlaceholder(CEntityItem* parent)
{
    auto* item = new CEntityItem;
    item->parent = parent;
    return item;
}

} // namespace

void PairEntityLists(CEntityList* left, CEntityList* right, CEntityItem* leftParent, CEntityItem* rightParent)
{
    if (!left || !right)
        return;
    struct Level {
        CEntityList* left;
        CEntityList* right;
        CEntityItem* leftParent;
        CEntityItem* rightParent;
    };
    // One level at a time, so the depth of a folder tree never becomes a call depth.
    std::vector<Level> pending{{left, right, leftParent, rightParent}};
    while (!pending.empty()) {
        const Level level = pending.back();
        pending.pop_back();
        auto li = level.left->begin();
        auto ri = level.right->begin();
        // With a, c on the left and b, c on the right, a is smaller and gets a placeholder before
        // b; then b is smaller and gets one before c; then the two c pair. Both sides end with
        // three rows.
        while (li != level.left->end() || ri != level.right->end()) {
            CEntityItem* l = li != level.left->end() ? *li : nullptr;
            CEntityItem* r = ri != level.right->end() ? *ri : nullptr;
            if (l && r) {
                const int order = CompareForPairing(l, r);
                if (order > 0) {
                    l = NewPlaceholder(level.leftParent);
                    // Inserting leaves li on the same real entry, which is compared again with the
                    // next one on the right.
                    level.left->InsertBefore(li, l);
                    ++ri;
                } else if (order < 0) {
                    r = NewPlaceholder(level.rightParent);
                    level.right->InsertBefore(ri, r);
                    ++li;
                } else {
                    ++li;
                    ++ri;
                }
            } else if (l) {
                r = NewPlaceholder(level.rightParent);
                // The exhausted side's iterator is end() and stays so after the append, so the new
                // placeholder is not visited again.
                level.right->AddTail(r);
                ++li;
            } else {
                l = NewPlaceholder(level.leftParent);
                level.left->AddTail(l);
                ++ri;
            }
            l->LinkCounterpart(r);
            // One side with children is enough: its entries then meet an empty list and each gets
            // a placeholder there.
            if (!l->children.IsEmpty() || !r->children.IsEmpty())
                pending.push_back({&l->children, &r->children, l, r});
        }
    }
}

void RemovePlaceholders(CEntityList* list)
{
    if (!list)
        return;
    struct Level {
        CEntityList* list;
        CEntityItem* parent;
    };
    std::vector<Level> pending{{list, nullptr}};
    std::vector<CEntityItem*> doomed;
    while (!pending.empty()) {
        const Level level = pending.back();
        pending.pop_back();
        std::unordered_set<const CEntityItem*> removed;
        for (auto it = level.list->begin(); it != level.list->end();) {
            CEntityItem* item = *it;
            // Only kept items have their children examined; a removed item takes its subtree with
            // it.
            if (item->payload) {
                pending.push_back({&item->children, item});
                ++it;
                continue;
            }
            it = level.list->Erase(it);
            removed.insert(item);
            doomed.push_back(item);
        }
        // The parent's second child list holds the same pointers and must drop them before they
        // are deleted. The root level has no such list.
        if (level.parent && !removed.empty())
            for (auto it = level.parent->insertionOrder.begin(); it != level.parent->insertionOrder.end();)
                it = removed.count(*it) ? level.parent->insertionOrder.Erase(it) : std::next(it);
    }
    // The real entries beside the removed items lose their counterpart link, which
    // would otherwise point at a deleted item until the next pairing.
    std::vector<const CEntityItem*> subtree(doomed.begin(), doomed.end());
    // The vector grows while it is read, so the loop uses an index; an iterator would not survive
    // the insert.
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        const CEntityItem* item = subtree[i];
        // The link is cleared only if it points back here, so a counterpart since paired with
        // another item keeps its partner.
        if (item->counterpart && item->counterpart->counterpart == item)
            item->counterpart->counterpart = nullptr;
        subtree.insert(subtree.end(), item->children.begin(), item->children.end());
    }
    // Deletion comes last because the loop above still reads the doomed items and their children.
    for (CEntityItem* item : doomed)
        delete item;
}

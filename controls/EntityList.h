// CEntityList: an ordered list of CEntityItem pointers. It is the root list of a
// comparison tree (owned by the function view or a folder tree view, which delete the
// items through DeleteAll) and each item's two child lists.
//
// The model holds whole folder trees of 100 000 entries and more, and the folder compare
// walks them one entry at a time (next sibling, next differing file, insertion beside a
// sibling), so a list finds an item's position through an index of its nodes that it
// builds on the first look-up of a long list and keeps up to date while it is edited.
// The items may be read through the iterators; the list itself changes only through its
// members, which is what keeps that index right.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CEntityItem;

// The comparison state of an entry: the values are ordered, and a parent takes the
// largest state of its children, so different outranks isolated, which outranks same.
using TEntityState = int;
constexpr TEntityState kEntityStateSame = 2;
constexpr TEntityState kEntityStateIsolated = 4;  // present on one side only
constexpr TEntityState kEntityStateDifferent = 6;

// Which rows a pair of comparison trees shows: 1 all, 2 same, 3 different or isolated,
// 4 isolated, 5 different, 6 and 7 different or isolated as seen from the left or the
// right side. Other values show all rows.
using TEntityFilter = int;

class CEntityList {
    using Storage = std::list<CEntityItem*>;

public:
    using const_iterator = Storage::const_iterator;

    CEntityList();
    // Deletes no item: a root list's owner calls DeleteAll, an item deletes its children.
    ~CEntityList();
    CEntityList(const CEntityList&) = delete;
    CEntityList& operator=(const CEntityList&) = delete;

    // ---- Reading -----------------------------------------------------------------------
    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    CEntityItem* GetHead() const { return m_items.empty() ? nullptr : m_items.front(); }
    CEntityItem* GetTail() const { return m_items.empty() ? nullptr : m_items.back(); }
    // The first position holding the item, end() when the list does not hold it.
    const_iterator Find(const CEntityItem* item) const;
    bool Contains(const CEntityItem* item) const { return Find(item) != end(); }

    // ---- Plain edits (no parent link is touched, nothing is deleted) -------------------
    void AddTail(CEntityItem* item);
    // Inserts before pos and returns the position of the new entry.
    const_iterator InsertBefore(const_iterator pos, CEntityItem* item);
    // Removes the entry at pos and returns the position after it.
    const_iterator Erase(const_iterator pos);
    // Removes the first entry holding the item; false when there is none.
    bool Remove(const CEntityItem* item);
    void RemoveAll();

    // ---- The tree of the list: this list and every level below it ------------------
    // Sets the item's parent to null and appends it; 1.
    int AddRoot(CEntityItem* item);
    // Appends every item of the other list with its parent set to null; 0 for a null
    // list, else 1.
    int CopyFrom(const CEntityList* other);
    // Deletes every item with its subtree and empties the list.
    void DeleteAll();
    // DeleteAll, then deletes this list, which must have been made with new.
    void DeleteAllAndDestroy();
    // Unlinks the item without deleting it: with a null parent from this list, else from
    // both child lists of the parent, which must be in the tree. 1 when removed, 0 when
    // the parent or the item is not found.
    int RemoveItem(CEntityItem* item, CEntityItem* parent);
    // With neither container nor before: appends the item, giving it the parent of the
    // list's first item. With a container (in the tree): into its children, before the
    // given sibling or at the end. With only before: directly before that item of this
    // list, with its parent. The insertion-order lists are left alone. 1 when inserted.
    int InsertItem(CEntityItem* item, CEntityItem* container, CEntityItem* before);
    // The sibling after (before) the item, which is looked for in the whole tree; null
    // when it is the last (first) of its siblings, not in the tree, or null.
    CEntityItem* FindNext(const CEntityItem* item) const;
    CEntityItem* FindPrevious(const CEntityItem* item) const;
    // The tree is walked with each item's children before the item itself. The first
    // item after start whose own or counterpart state is not same and whose effective
    // payload is a file; null when none follows (no wrap-around) or start is not in the
    // tree. Folders and items without any payload are never returned.
    CEntityItem* FindNextDifferentFile(const CEntityItem* start) const;
    // The first item in pre-order whose full text equals the text exactly; null for a
    // null or empty text or when none does.
    CEntityItem* FindByName(LPCWSTR text) const;
    // Appends, in the children-first order, every file item whose own and counterpart
    // states are both same (CollectSameFiles), or either is not (CollectDifferentFiles).
    void CollectSameFiles(CEntityList& out) const;
    void CollectDifferentFiles(CEntityList& out) const;
    // Removes the placeholders of both sides, then pairs the two trees by merge walk; 1.
    int PairWithList(CEntityList* right);
    // Stable sort of the tree by a folder column: 0 name, 1 extension, 2 size, 3 time,
    // 4 status (image rank, then newest first); direction > 0 ascending, < 0 descending,
    // 0 the default order (folders first, then by name). The counterpart list, when
    // given, is reordered to follow, and so is every level below. Other columns sort
    // nothing.
    void SortByColumn(int column, int direction, CEntityList* counterparts);

    // One step of a walk of the tree: a list and a position in it. A path runs from this
    // list down to the item.
    struct Step {
        const CEntityList* list;
        const_iterator pos;
    };
    // The path from this list to the item; false when the item is not in the tree.
    bool FindPath(const CEntityItem* item, std::vector<Step>& path) const;

private:
    Storage::iterator Mutable(const_iterator pos) { return m_items.erase(pos, pos); }
    void IndexInserted(Storage::iterator pos);
    void IndexErased(Storage::iterator pos);
    bool FindPathByParents(const CEntityItem* item, std::vector<Step>& path) const;

    Storage m_items;
    // Built by Find once the list is long; then kept up to date by the edits. Dropped
    // when an item shows up twice, since an index holds one position per item.
    mutable std::unique_ptr<std::unordered_map<const CEntityItem*, Storage::iterator>> m_index;
};

// Pairs two sorted lists (by kind ascending, then by payload name in code-point order,
// as CompareEntityNames orders them) by one merge walk per level: an entry missing on one
// side gets a placeholder there, under that side's parent, and pairs are linked as
// counterparts; then the children of every pair are paired the same way, so the subtree
// of a one-sided folder is mirrored by placeholders.
void PairEntityLists(CEntityList* left, CEntityList* right, CEntityItem* leftParent, CEntityItem* rightParent);
// The order of names within one kind that the folder scan must list entries in: by code
// point, case-sensitive (A.c and a.c are two entries).
int CompareEntityNames(const CString& a, const CString& b);
// Removes and deletes every item without payload, with its subtree. A real item whose
// counterpart goes is left without one, never with a dangling link. Null does nothing.
void RemovePlaceholders(CEntityList* list);

// The filter test of one item, as the tree controls apply it while inserting rows.
// state 4: isolated, for sides 3 on either side, else on the sides of bit 1 (left) and
// bit 2 (right) as seen from view side 0 (left) or 1 (right). Any other state: the
// item's state equals it; an item in state 2 or 4 fails; any other item passes when one
// of its children does (so the filter for same rows still shows a different folder
// holding same entries).
bool PassesEntityFilter(const CEntityItem* item, TEntityState state, int sides, int viewSide);

// The filter mode test of a tree of side 0 (left) or 1 (right). One object serves one
// fill of a tree: the answer for a folder, which depends on its descendants, is worked
// out once for each item, so that testing every level of a deep tree stays linear.
class CEntityFilterTest {
public:
    CEntityFilterTest(TEntityFilter filter, int side);
    bool Passes(const CEntityItem* item);
    // The bare test of PassesEntityFilter, with this object's cache.
    bool Passes(const CEntityItem* item, TEntityState state, int sides, int viewSide);

private:
    bool SomeDescendantPath(const CEntityItem* item, TEntityState state);

    TEntityFilter m_filter;
    int m_side;
    // Per state asked for (2 or 6 in practice), whether an item passes through its children.
    std::unordered_map<TEntityState, std::unordered_map<const CEntityItem*, bool>> m_deep;
};

// The status image of a folder entry: 0 a same folder, 1 a same file, 5 a different
// folder, 3 a different file (both sides present); 4 a one-sided folder, 2 a one-sided
// file.
int GetFolderEntityImage(const CEntityItem* item);
// The byte count shown by a size text ("512", "1.50 K", …): 0 when empty.
double ParseSizeText(const CString& text);
// The local time of a "%Y-%m-%d %H:%M:%S" text; 2000-01-01 00:00:00 when empty.
std::int64_t ParseTimeText(const CString& text);

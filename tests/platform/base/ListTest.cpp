/*
 * Checks the MFC-style list classes, mainly by running random edits on a CStringList and a
 * std::list side by side. Each step changes both, and ExpectSame then walks the list in both
 * directions and looks up the positions kept so far. A kept position is paired with a model
 * iterator, because both must go on naming their element while others come and go; the pair has to
 * be dropped before that element is erased. Smaller tests cover move-only elements, null positions
 * and typed lists of pointers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/base/CollectionTestSupport.h"
#include "platform/base/List.h"

namespace {

using Model = std::list<CString>;

// A position handed out by the list, with the model element it must keep naming.
struct Tracked {
    POSITION position;
    Model::iterator element;
};

// Returns void because the fatal gtest asserts need that.
void ExpectSame(const CStringList& list, const Model& model, const std::vector<Tracked>& tracked, int step)
{
    ASSERT_EQ(list.GetCount(), static_cast<INT_PTR>(model.size())) << "after step " << step;
    POSITION pos = list.GetHeadPosition();
    // GetNext returns the current element and moves pos on, so after as many calls as the model
    // has elements pos must be null. The backward walk checks the previous links in the same way.
    for (const CString& expected : model)
        ASSERT_EQ(list.GetNext(pos), expected) << "forward walk after step " << step;
    ASSERT_EQ(pos, nullptr);
    pos = list.GetTailPosition();
    for (auto it = model.rbegin(); it != model.rend(); ++it)
        ASSERT_EQ(list.GetPrev(pos), *it) << "backward walk after step " << step;
    ASSERT_EQ(pos, nullptr);
    for (const Tracked& t : tracked)
        ASSERT_EQ(list.GetAt(t.position), *t.element) << "kept position after step " << step;
}

// Forgets the positions of the element about to be removed.
void Untrack(std::vector<Tracked>& tracked, Model::iterator element)
{
    // Has to run before the element is erased from the model, since an erased iterator may no
    // longer be compared. One element can be tracked several times, as FindIndex hands out
    // positions that may already be kept, so all matches go.
    std::erase_if(tracked, [&](const Tracked& t) { return t.element == element; });
}

// Random edits on CStringList and on a std::list side by side, with positions kept
// across edits elsewhere in the list. Values repeat, so Find has to honour startAfter.
TEST(CListTest, RandomEditsMatchStdList)
{
    // The fixed seed makes a failing step repeatable. The generator's output is set by the
    // standard, and the plain remainder keeps it so, which the standard distributions do not
    // promise across libraries.
    std::mt19937 random(1601);
    auto pick = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
    CStringList list;
    Model model;
    std::vector<Tracked> tracked;
    for (int step = 0; step < 4000; ++step) {
        const CString value(std::to_wstring(pick(40)));
        // Adding at the tail and inserting next to a kept position have two cases each, so
        // additions come up more often than removals and the list has something to work on.
        switch (pick(12)) {
        case 0:
            tracked.push_back({list.AddHead(value), model.insert(model.begin(), value)});
            break;
        case 1:
        case 2:
            tracked.push_back({list.AddTail(value.GetString()), model.insert(model.end(), value)});
            break;
        case 3:
        case 4:
            if (!tracked.empty()) {
                const Tracked at = tracked[pick(tracked.size())];
                if (pick(2) == 0)
                    tracked.push_back({list.InsertBefore(at.position, value), model.insert(at.element, value)});
                else
                    tracked.push_back(
                        {list.InsertAfter(at.position, value), model.insert(std::next(at.element), value)});
            }
            break;
        case 5:
            if (!tracked.empty()) {
                const std::size_t i = pick(tracked.size());
                // A copy, because Untrack removes this entry from the vector while at.element is
                // still needed to erase the element from the model.
                const Tracked at = tracked[i];
                if (pick(2) == 0) {
                    list.RemoveAt(at.position);
                    Untrack(tracked, at.element);
                    model.erase(at.element);
                } else {
                    list.SetAt(at.position, value);
                    *at.element = value;
                }
            }
            break;
        case 6:
            if (!model.empty()) {
                const bool head = pick(2) == 0;
                const auto element = head ? model.begin() : std::prev(model.end());
                // Reads the end element before removing it, so the peek and the removal must both
                // agree with the model.
                ASSERT_EQ(head ? list.GetHead() : list.GetTail(), *element);
                ASSERT_EQ(head ? list.RemoveHead() : list.RemoveTail(), *element);
                Untrack(tracked, element);
                model.erase(element);
            }
            break;
        case 7: {
            // Find from the head, then again after a kept position.
            const auto expected = std::find(model.begin(), model.end(), value);
            const POSITION found = list.Find(value);
            ASSERT_EQ(found == nullptr, expected == model.end());
            if (found != nullptr) {
                // Equal text would not show which of several equal elements was found, so the
                // position itself is compared with the one at the model's index.
                ASSERT_EQ(found, list.FindIndex(std::distance(model.begin(), expected)));
                const auto again = std::find(std::next(expected), model.end(), value);
                // The search begins behind the given position, not at it. With the value at
                // indexes 2 and 5, the first call finds 2 and this one must find 5.
                const POSITION foundAgain = list.Find(value, found);
                ASSERT_EQ(foundAgain == nullptr, again == model.end());
                if (foundAgain != nullptr) {
                    ASSERT_EQ(foundAgain, list.FindIndex(std::distance(model.begin(), again)));
                }
            }
            break;
        }
        case 8: {
            // The bound of size + 2 also yields two indexes past the end. With three elements the
            // pick runs from 0 to 4, and 3 and 4 must give a null position.
            const std::size_t index = pick(model.size() + 2);
            const POSITION pos = list.FindIndex(static_cast<INT_PTR>(index));
            ASSERT_EQ(pos == nullptr, index >= model.size());
            if (pos != nullptr)
                tracked.push_back({pos, std::next(model.begin(), static_cast<std::ptrdiff_t>(index))});
            break;
        }
        case 9:
            // Each of these steps doubles the list, so the limit keeps the result at 198 elements
            // or fewer. The model needs the snapshot because std::list may not insert a range of
            // its own elements.
            if (model.size() < 100) {
                // The list form adds copies, also of the list itself.
                const Model before = model;
                if (pick(2) == 0) {
                    list.AddTail(&list);
                    model.insert(model.end(), before.begin(), before.end());
                } else {
                    // The block goes in front in its own order, not reversed as adding the
                    // elements one by one at the head would leave it.
                    list.AddHead(&list);
                    model.insert(model.begin(), before.begin(), before.end());
                }
            }
            break;
        case 10:
            // Comes up about once in 480 steps, 12 times 40, so the list has time to grow between
            // the clearings. No position outlives RemoveAll, so all tracked pairs go too.
            if (pick(40) == 0) {
                list.RemoveAll();
                model.clear();
                tracked.clear();
            }
            break;
        case 11:
            if (!tracked.empty()) {
                // GetNext through a kept position returns a reference into the node.
                POSITION pos = tracked[pick(tracked.size())].position;
                // The lookup has to come before GetNext, because the lambda sees pos by reference
                // and GetNext moves it on to the following element.
                const auto it = std::find_if(tracked.begin(), tracked.end(),
                                             [&](const Tracked& t) { return t.position == pos; });
                list.GetNext(pos) = value;
                *it->element = value;
                ASSERT_EQ(pos == nullptr, std::next(it->element) == model.end());
            }
            break;
        }
        ExpectSame(list, model, tracked, step);
    }
}

// A unique_ptr cannot be copied, so this test compiles only if the add, insert and remove calls it
// uses move their elements.
TEST(CListTest, MoveOnlyElements)
{
    CList<std::unique_ptr<int>> list;
    list.AddTail(std::make_unique<int>(2));
    list.AddHead(std::make_unique<int>(1));
    // Names the 4, so inserting 3 before it completes the order 1, 2, 3, 4. Removing both ends
    // then leaves 2 and 3 for the move.
    const POSITION last = list.AddTail(std::make_unique<int>(4));
    list.InsertBefore(last, std::make_unique<int>(3));
    std::unique_ptr<int> head = list.RemoveHead();
    EXPECT_EQ(*head, 1);
    EXPECT_EQ(*list.GetHead(), 2);
    EXPECT_EQ(*list.RemoveTail(), 4);
    EXPECT_EQ(*list.GetTail(), 3);
    CList<std::unique_ptr<int>> moved(std::move(list));
    EXPECT_EQ(moved.GetCount(), 2);
    // A moved-from list has to be empty, not merely in some valid state.
    EXPECT_TRUE(list.IsEmpty());
}

TEST(CListTest, NullPositionsAndEmptyLists)
{
    CPtrList list;
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.FindIndex(0), nullptr);
    EXPECT_OUT_OF_RANGE(list.GetHead());
    EXPECT_OUT_OF_RANGE(list.RemoveTail());
    // GetNext changes the position it is given, so it needs a variable where RemoveAt takes a
    // plain nullptr.
    POSITION none = nullptr;
    EXPECT_OUT_OF_RANGE(list.GetNext(none));
    EXPECT_OUT_OF_RANGE(list.RemoveAt(nullptr));
    // A null position puts InsertBefore at the head and InsertAfter at the tail.
    int a = 0;
    int b = 0;
    // The first insert goes into an empty list, where head and tail are the same place. The second
    // then has to land in front of it, giving a, b.
    list.InsertAfter(nullptr, &b);
    list.InsertBefore(nullptr, &a);
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.GetTail(), &b);
    EXPECT_EQ(list.Find(&b), list.GetTailPosition());
}

// The virtual destructor lets the owner delete a ColourEntry through an Entry pointer, and it also
// makes the dynamic_cast below possible.
struct Entry {
    explicit Entry(std::wstring n) : name(std::move(n)) {}
    virtual ~Entry() = default;
    std::wstring name;
};
struct Tag {
    int tag = 0;
};
// A second base puts Entry at a non-zero offset inside ColourEntry.
struct ColourEntry : Tag, Entry {
    explicit ColourEntry(std::wstring n) : Entry(std::move(n)) {}
};

// An owning list of entries as the settings keep them: the owner walks and deletes.
TEST(CTypedPtrListTest, TypedWalkOverOwnedEntries)
{
    // The underlying list holds untyped pointers, so a ColourEntry has to be converted to Entry*
    // on its way in. The names read back through Entry* would come out wrong otherwise.
    CTypedPtrList<CPtrList, Entry*> entries;
    entries.AddTail(new Entry(L"b"));
    entries.AddHead(new ColourEntry(L"a"));
    // The position of d, used to put c in front of it, so that the forward walk reads abcd.
    const POSITION c = entries.AddTail(new Entry(L"d"));
    entries.InsertBefore(c, new ColourEntry(L"c"));

    std::wstring names;
    for (POSITION pos = entries.GetHeadPosition(); pos != nullptr;)
        names += entries.GetNext(pos)->name;
    EXPECT_EQ(names, L"abcd");
    names.clear();
    for (POSITION pos = entries.GetTailPosition(); pos != nullptr;)
        names += entries.GetPrev(pos)->name;
    EXPECT_EQ(names, L"dcba");

    Entry* first = entries.GetHead();
    EXPECT_EQ(entries.Find(first), entries.GetHeadPosition());
    EXPECT_EQ(dynamic_cast<ColourEntry*>(first)->tag, 0);
    EXPECT_EQ(entries.GetAt(entries.FindIndex(2))->name, L"c");

    CTypedPtrList<CPtrList, Entry*> view;
    // Copies the pointers only, so both lists name the same entries. RemoveAll on the view must
    // not delete them, as the first list still owns them.
    view.AddTail(&entries);
    EXPECT_EQ(view.GetTail()->name, L"d");
    view.RemoveAll();

    // The list does not delete what its pointers name, so each entry is unlinked first and then
    // deleted by the owner.
    while (!entries.IsEmpty())
        delete entries.RemoveHead();
    EXPECT_EQ(entries.GetCount(), 0);
}

} // namespace

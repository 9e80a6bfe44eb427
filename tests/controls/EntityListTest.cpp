// The folder side of the entity model over generated listings: pairing by merge walk
// (placeholders, case-only differences, one-sided subtrees), re-pairing, the column sort
// with its counterpart rebuild, the row filter, and the walks the folder compare makes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "controls/EntityItem.h"
#include "controls/EntityList.h"
#include "controls/EntityFixture.h"
#include "platform/base/Time.h"

using entity_test::ByPath;
using entity_test::DumpPair;
using entity_test::Entry;
using entity_test::Names;
using entity_test::Side;

namespace {

// Each listing names a folder by its trailing slash and holds full paths. In the expected rows the
// left entry stands before the bar and the right one after it, two spaces mark a level, "-" is a
// placeholder, and the number is the state, which is 2 here because no entry sets one.
struct PairCase {
    const char* what;
    std::vector<Entry> left;
    std::vector<Entry> right;
    const wchar_t* rows;
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as raw bytes of the struct.
void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.what;
}

class PairingTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairingTest, BothTreesTakeOneShapeLinkedRowByRow)
{
    const PairCase& c = GetParam();
    Side left, right;
    left.Build(c.left);
    right.Build(c.right);
    // The result is 1 for every listing in the table, the one with both sides empty included, so
    // it does not tell whether anything matched.
    EXPECT_EQ(left.roots.PairWithList(&right.roots), 1);
    EXPECT_EQ(DumpPair(left.roots, right.roots), c.rows) << c.what;
    // A rescan pairs the same lists again: the old placeholders go first.
    left.roots.PairWithList(&right.roots);
    EXPECT_EQ(DumpPair(left.roots, right.roots), c.rows) << c.what << " (paired twice)";
}

// The interleaved case shows the merge step by step. Left b against right a: a is smaller, so the
// left gets a placeholder. Then b against d gives the right one, d meets d, e comes before f, f
// before g, and g is left over. The first case also shows that folders go before files, since y/
// is listed after x.c but comes out above it.
INSTANTIATE_TEST_SUITE_P(
    Listings, PairingTest,
    ::testing::Values(
        PairCase{"a folder and a file against two files",
                 {{L"a/"}, {L"a/x.c"}, {L"a/y/"}, {L"a/y/z.c"}, {L"b.c"}},
                 {{L"b.c"}, {L"d.c"}},
                 L"a/ 2 | - 2\n"
                 L"  y/ 2 | - 2\n"
                 L"    z.c 2 | - 2\n"
                 L"  x.c 2 | - 2\n"
                 L"b.c 2 | b.c 2\n"
                 L"- 2 | d.c 2\n"},
        PairCase{"names differing only in case do not pair",
                 {{L"A.c"}, {L"b.c"}},
                 {{L"a.c"}, {L"b.c"}},
                 L"A.c 2 | - 2\n"
                 L"- 2 | a.c 2\n"
                 L"b.c 2 | b.c 2\n"},
        PairCase{"a folder and a file of one name are two entries",
                 {{L"x/"}},
                 {{L"x"}},
                 L"x/ 2 | - 2\n"
                 L"- 2 | x 2\n"},
        PairCase{"a one-sided subtree on the right, nested",
                 {{L"k/"}, {L"k/m.c"}},
                 {{L"k/"}, {L"k/m.c"}, {L"k/n/"}, {L"k/n/o/"}, {L"k/n/o/p.c"}},
                 L"k/ 2 | k/ 2\n"
                 L"  - 2 | n/ 2\n"
                 L"    - 2 | o/ 2\n"
                 L"      - 2 | p.c 2\n"
                 L"  m.c 2 | m.c 2\n"},
        PairCase{"interleaved entries",
                 {{L"b"}, {L"d"}, {L"f"}},
                 {{L"a"}, {L"d"}, {L"e"}, {L"g"}},
                 L"- 2 | a 2\n"
                 L"b 2 | - 2\n"
                 L"d 2 | d 2\n"
                 L"- 2 | e 2\n"
                 L"f 2 | - 2\n"
                 L"- 2 | g 2\n"},
        PairCase{"one side empty", {}, {{L"q/"}, {L"q/r"}}, L"- 2 | q/ 2\n  - 2 | r 2\n"},
        PairCase{"both empty", {}, {}, L""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PairEntityLists, PlaceholderTakesTheRealItemsStateAndLoadedFlag)
{
    Side left, right;
    left.Build({{L"f/", kEntityStateDifferent}});
    right.Build({});
    CEntityItem* folder = left.roots.GetHead();
    // The flag has to be set before pairing, because the placeholder takes its value at the moment
    // it is made.
    folder->childrenLoaded = 1;
    left.roots.PairWithList(&right.roots);
    // The right listing is empty, so its head after pairing can be nothing but the placeholder
    // made for f/.
    const CEntityItem* mirror = right.roots.GetHead();
    ASSERT_EQ(folder->counterpart, mirror);
    EXPECT_EQ(mirror->state, kEntityStateDifferent);
    EXPECT_EQ(mirror->childrenLoaded, 1);
    // The placeholder mirrors a top-level entry, so there is no folder on its side to be its
    // parent.
    EXPECT_EQ(mirror->parent, nullptr);
}

TEST(PairEntityLists, PlaceholdersHangUnderTheirSidesParent)
{
    Side left, right;
    left.Build({{L"d/"}, {L"d/only.c"}});
    right.Build({{L"d/"}});
    left.roots.PairWithList(&right.roots);
    CEntityItem* rightFolder = right.roots.GetHead();
    // Both sides have d/, so the two real folders pair and the placeholder for only.c is put
    // inside the right one rather than at the top level.
    ASSERT_EQ(rightFolder->children.GetCount(), 1);
    EXPECT_EQ(rightFolder->children.GetHead()->parent, rightFolder);
    // Placeholders go into the display list only.
    EXPECT_TRUE(rightFolder->insertionOrder.IsEmpty());
}

TEST(RemovePlaceholders, LeavesNoLinkToARemovedItem)
{
    Side left, right;
    left.Build({{L"a"}, {L"b/"}, {L"b/c"}});
    right.Build({{L"a"}});
    left.roots.PairWithList(&right.roots);
    // The right list holds the real a and a placeholder for b/ with another one for c below it.
    // Removing them has to clear the links of b and of b/c on the left, or those would point at
    // deleted items, while the pair of real a entries stays linked.
    RemovePlaceholders(&right.roots);
    EXPECT_EQ(Names(right.roots), L"a");
    EXPECT_EQ(ByPath(left.roots, L"b")->counterpart, nullptr);
    EXPECT_EQ(ByPath(left.roots, L"b/c")->counterpart, nullptr);
    EXPECT_EQ(ByPath(left.roots, L"a")->counterpart, right.roots.GetHead());
    // A null list is accepted and does nothing.
    RemovePlaceholders(nullptr);
}

TEST(UpdateStateFromChildren, StatesRiseToTheRootAsTheLargest)
{
    // A middle of 0 means that the case has no nested folder r/m to look at.
    struct Case {
        std::vector<Entry> entries;
        TEntityState root;
        TEntityState middle;
    };
    // In the nested case x gives its 4 to m, which had the default state, and the root then takes
    // the larger of m's 4 and y's 2, so both end at 4. The children therefore have to be settled
    // before their folder.
    const Case cases[] = {
        {{{L"r/"}, {L"r/a", 2}, {L"r/b", 4}, {L"r/c", 2}}, 4, 0},
        {{{L"r/"}, {L"r/a", 2}, {L"r/b", 4}, {L"r/c", 6}}, 6, 0},
        {{{L"r/", 6}, {L"r/a", 2}, {L"r/b", 2}}, 2, 0},  // the folder's own state does not count
        {{{L"r/"}, {L"r/m/"}, {L"r/m/x", 4}, {L"r/y", 2}}, 4, 4},
        {{{L"r/", 4}}, 4, 0},  // no children: kept
    };
    for (const Case& c : cases) {
        Side side;
        side.Build(c.entries);
        CEntityItem* root = side.roots.GetHead();
        EXPECT_EQ(root->UpdateStateFromChildren(), c.root);
        // The state is stored in the folder as well as returned, so a caller can use either.
        EXPECT_EQ(root->state, c.root);
        if (c.middle) {
            EXPECT_EQ(ByPath(side.roots, L"r/m")->state, c.middle);
        }
    }
}

TEST(SetStateRecursive, IsolatedWhereTheCounterpartIsAPlaceholder)
{
    Side left, right;
    left.Build({{L"p/"}, {L"p/q/"}, {L"p/q/r"}, {L"p/s"}});
    right.Build({{L"p/"}, {L"p/s"}});
    // Pairing has to come first, because the placeholders it puts on the right are what decides
    // which items become isolated.
    left.roots.PairWithList(&right.roots);
    CEntityItem* p = left.roots.GetHead();
    EXPECT_TRUE(p->SetStateRecursive(kEntityStateDifferent));
    EXPECT_EQ(p->state, kEntityStateDifferent);
    EXPECT_EQ(ByPath(left.roots, L"p/s")->state, kEntityStateDifferent);
    // The right side has no q, so q and the r inside it face placeholders and take the isolated
    // state instead of the one asked for.
    EXPECT_EQ(ByPath(left.roots, L"p/q")->state, kEntityStateIsolated);
    EXPECT_EQ(ByPath(left.roots, L"p/q/r")->state, kEntityStateIsolated);
    // The same call again finds p in the requested state already and returns false. A true result
    // therefore means that something was changed.
    EXPECT_FALSE(p->SetStateRecursive(kEntityStateDifferent));
}

// ---- Filter ------------------------------------------------------------------------------

// The rows a tree of the given side shows: pre-order, a failing item hides its subtree.
std::wstring Shown(const CEntityList& roots, TEntityFilter filter, int side)
{
    CEntityFilterTest test(filter, side);
    std::wstring out;
    // The vector serves as a stack that is popped from the back, so the roots go in reversed and
    // the first root comes out first.
    std::vector<const CEntityItem*> pending(std::make_reverse_iterator(roots.end()),
                                            std::make_reverse_iterator(roots.begin()));
    while (!pending.empty()) {
        const CEntityItem* item = pending.back();
        pending.pop_back();
        // Skipping here also skips pushing the children, which is how a hidden folder takes its
        // whole subtree with it.
        if (!test.Passes(item))
            continue;
        out += (out.empty() ? L"" : L" ") + entity_test::Label(item);
        // Children are pushed from last to first for the same reason as the roots, so they come
        // out in display order before the next sibling.
        for (auto it = item->children.end(); it != item->children.begin();)
            pending.push_back(*--it);
    }
    return out;
}

TEST(EntityFilter, RowsShownPerFilterAndSide)
{
    // Left: same/ (2) with a.c 2; diff/ (6) holding s.c 2, d.c 6; lone.c only on the left;
    // far.c only on the right.
    Side left, right;
    left.Build({{L"diff/", 6}, {L"diff/d.c", 6}, {L"diff/s.c", 2}, {L"same/", 2}, {L"same/a.c", 2}, {L"lone.c", 4}});
    right.Build({{L"diff/", 6}, {L"diff/d.c", 6}, {L"diff/s.c", 2}, {L"same/", 2}, {L"same/a.c", 2}, {L"far.c", 4}});
    // Pairing gives lone.c and far.c a placeholder on the opposite side, and these show up as "-"
    // in the expected rows below.
    left.roots.PairWithList(&right.roots);
    ASSERT_EQ(DumpPair(left.roots, right.roots),
              L"diff/ 6 | diff/ 6\n"
              L"  d.c 6 | d.c 6\n"
              L"  s.c 2 | s.c 2\n"
              L"same/ 2 | same/ 2\n"
              L"  a.c 2 | a.c 2\n"
              L"- 4 | far.c 4\n"
              L"lone.c 4 | - 4\n");
    struct Case {
        TEntityFilter filter;
        const wchar_t* leftRows;
        const wchar_t* rightRows;
    };
    const Case cases[] = {
        {1, L"diff/ d.c s.c same/ a.c - lone.c", L"diff/ d.c s.c same/ a.c far.c -"},
        {2, L"diff/ s.c same/ a.c", L"diff/ s.c same/ a.c"},
        {3, L"diff/ d.c - lone.c", L"diff/ d.c far.c -"},
        {4, L"- lone.c", L"far.c -"},
        {5, L"diff/ d.c", L"diff/ d.c"},
        // A placeholder carries the state of the entry beside it, so both sides see the
        // one-sided entries of either side (the side rules are in the table below).
        {6, L"diff/ d.c - lone.c", L"diff/ d.c far.c -"},
        {7, L"diff/ d.c - lone.c", L"diff/ d.c far.c -"},
        {99, L"diff/ d.c s.c same/ a.c - lone.c", L"diff/ d.c s.c same/ a.c far.c -"},
    };
    for (const Case& c : cases) {
        // The last argument is the side the rows are seen from, 0 for the left tree and 1 for the
        // right, and has to match the list passed in.
        EXPECT_EQ(Shown(left.roots, c.filter, 0), c.leftRows) << "filter " << c.filter;
        EXPECT_EQ(Shown(right.roots, c.filter, 1), c.rightRows) << "filter " << c.filter;
    }
}

TEST(EntityFilter, SameRowsOfADifferentFolderOnlyThroughADifferentPath)
{
    Side side;
    // Two files are in state 2: h under g/, whose state is 4, and s under e/k/, where the folders
    // above it are all 6. They separate a path through different folders from one that is broken
    // by another state.
    side.Build({{L"d/", 6}, {L"d/e/", 6}, {L"d/e/f", 6}, {L"d/g/", 4}, {L"d/g/h", 2}, {L"d/e/k/", 6}, {L"d/e/k/s", 2}});
    const CEntityItem* d = side.roots.GetHead();
    // d passes because of the path d, e, k to the file s. Its other same file, h, would not be
    // enough, since g lies between them with state 4.
    EXPECT_TRUE(PassesEntityFilter(d, kEntityStateSame, 3, 0));
    EXPECT_FALSE(PassesEntityFilter(ByPath(side.roots, L"d/g"), kEntityStateSame, 3, 0));
    // A file has no children that could let it pass, so its own state 6 decides.
    EXPECT_FALSE(PassesEntityFilter(ByPath(side.roots, L"d/e/f"), kEntityStateSame, 3, 0));
    EXPECT_TRUE(PassesEntityFilter(ByPath(side.roots, L"d/e"), kEntityStateSame, 3, 0));
    EXPECT_FALSE(PassesEntityFilter(nullptr, kEntityStateSame, 3, 0));
    // With filter 5 a same folder hides even a different child.
    Side other;
    other.Build({{L"s/", 2}, {L"s/x", 6}});
    // The folder s/ fails filter 5 by its own state 2, so the walk never reaches x, although x
    // with state 6 would pass.
    EXPECT_EQ(Shown(other.roots, 5, 0), L"");
}

TEST(EntityFilter, IsolatedAsSeenFromEachSide)
{
    CEntityItem item, partner;
    // The two items are linked by hand in both directions, without lists, so that any pair of
    // states can be tried, including pairs that pairing itself would not give.
    item.counterpart = &partner;
    partner.counterpart = &item;
    struct Case {
        TEntityState own, other;
        int sides, view;
        bool passes;
    };
    // The sides value works as a mask: 1 asks for entries isolated on side 0, 2 for those on side
    // 1, and 3 for both. View tells which side the item itself is on. For {2, 4, 1, 1} the item is
    // on side 1 and its partner on side 0 has the 4, so mask 1 lets it pass; {2, 4, 2, 1} has the
    // same states but asks for side 1 and fails.
    const Case cases[] = {
        {4, 2, 3, 0, true},  {2, 4, 3, 1, true},  {2, 2, 3, 0, false}, {4, 2, 1, 0, true},  {4, 2, 1, 1, false},
        {2, 4, 1, 1, true},  {2, 4, 1, 0, false}, {4, 2, 2, 1, true},  {4, 2, 2, 0, false}, {2, 4, 2, 0, true},
        {2, 4, 2, 1, false}, {6, 6, 3, 0, false},
    };
    for (const Case& c : cases) {
        item.state = c.own;
        partner.state = c.other;
        EXPECT_EQ(PassesEntityFilter(&item, kEntityStateIsolated, c.sides, c.view), c.passes)
            << c.own << "/" << c.other << " sides " << c.sides << " view " << c.view;
    }
}

// ---- Sorting -----------------------------------------------------------------------------

TEST(SortByColumn, EachColumnAndDirectionWithTheOtherSideFollowing)
{
    // Sizes and times are the values behind the texts; the texts alone would tie 1100 and
    // 1536 bytes ("1.07 K", "1.50 K" both read as 1 K).
    Side left, right;
    // The numbers after a path are state, size and time. The three files are ordered differently
    // by name (a, b, c), by size (5, 1100, 1536) and by time (100, 200, 300), so a sort by the
    // wrong key shows.
    left.Build({{L"zz/"}, {L"aa/"}, {L"b.txt", 2, 1536, 300}, {L"c.h", 2, 1100, 100}, {L"a.c", 2, 5, 200}});
    right.Build({{L"mm/"}, {L"b.txt", 2, 1536, 300}, {L"d.c", 2, 4096, 50}});
    left.roots.PairWithList(&right.roots);
    // The two placeholders on the left stand for mm/ and d.c, each at the place its counterpart's
    // name has among the folders or the files.
    ASSERT_EQ(Names(left.roots), L"aa/ - zz/ a.c b.txt c.h -");
    struct Case {
        int column, direction;
        const wchar_t* leftNames;
    };
    // Folders stay above files in both directions, and the direction works inside each group:
    // placeholders come first when ascending and last when descending. Column 1 goes by extension
    // (c, h, txt), column 2 by size and column 3 by time. Direction 0 brings back the order that
    // pairing made.
    const Case cases[] = {
        {0, 1, L"- aa/ zz/ - a.c b.txt c.h"},
        {0, -1, L"zz/ aa/ - c.h b.txt a.c -"},
        {1, 1, L"- aa/ zz/ - a.c c.h b.txt"},
        {2, 1, L"- aa/ zz/ - a.c c.h b.txt"},
        {2, -1, L"zz/ aa/ - b.txt c.h a.c -"},
        {3, 1, L"- aa/ zz/ - c.h a.c b.txt"},
        {3, -1, L"aa/ zz/ - b.txt a.c c.h -"},  // folders have no time: kept in order
        {0, 0, L"aa/ - zz/ a.c b.txt c.h -"},
        {7, 1, L"aa/ - zz/ a.c b.txt c.h -"},  // no such column: unchanged
    };
    for (const Case& c : cases) {
        left.roots.SortByColumn(c.column, c.direction, &right.roots);
        EXPECT_EQ(Names(left.roots), c.leftNames) << "column " << c.column << " direction " << c.direction;
        // The right side shows the counterparts row by row.
        auto r = right.roots.begin();
        // Both lists have the same length after pairing, so one iterator can follow the other
        // without a check of its own end.
        for (const CEntityItem* l : left.roots)
            EXPECT_EQ(*r++, l->counterpart);
        // Going back to the paired order keeps the cases independent. It matters for column 3,
        // where the folders tie and keep the order they had: after {2, -1} that would be zz/
        // before aa/.
        left.roots.SortByColumn(0, 0, &right.roots);
    }
}

TEST(SortByColumn, PlaceholdersFollowTheirCounterpartsKeys)
{
    Side left, right;
    left.Build({{L"keep"}});
    right.Build({{L"keep"}, {L"p1", 2, 10, 10}, {L"p2", 2, 20, 20}, {L"p3", 2, 5, 30}});
    left.roots.PairWithList(&right.roots);
    left.roots.SortByColumn(3, -1, &right.roots);
    // The left items for p1, p2 and p3 are placeholders with no time of their own, so the times
    // 10, 20 and 30 of their counterparts give the order, newest first. The pair of real items
    // stays ahead of them.
    EXPECT_EQ(Names(right.roots), L"keep p3 p2 p1");
    // By size two placeholders go by their counterparts' names.
    left.roots.SortByColumn(2, -1, &right.roots);
    // The sizes are 10, 20 and 5, so an order by size would be p2, p1, p3. The expected one is the
    // names descending.
    EXPECT_EQ(Names(right.roots), L"keep p3 p2 p1");
    left.roots.SortByColumn(2, 1, &right.roots);
    // Ascending turns both rules round: the placeholders move ahead of the real pair, and their
    // names run upwards.
    EXPECT_EQ(Names(right.roots), L"p1 p2 p3 keep");
}

TEST(SortByColumn, ChildrenSortedAndTheOtherSidesChildrenFollow)
{
    Side left, right;
    left.Build({{L"d/"}, {L"d/x", 2, 3}, {L"d/y", 2, 1}, {L"d/z", 2, 2}});
    right.Build({{L"d/"}, {L"d/x", 2, 3}, {L"d/y", 2, 1}, {L"d/z", 2, 2}});
    left.roots.PairWithList(&right.roots);
    // The sort is called on the left roots alone and goes down into the folders. The sizes 3, 1
    // and 2 of x, y and z give y, z, x, and the right folder's children are rearranged to match.
    left.roots.SortByColumn(2, 1, &right.roots);
    EXPECT_EQ(Names(left.roots.GetHead()->children), L"y z x");
    EXPECT_EQ(Names(right.roots.GetHead()->children), L"y z x");
    // The insertion order is kept for undoing a sort.
    EXPECT_EQ(Names(left.roots.GetHead()->insertionOrder), L"x y z");
}

TEST(SortByColumn, StatusColumnByImageRankThenNewestFirst)
{
    Side left, right;
    left.Build({{L"df/", 6}, {L"one/", 4}, {L"sf/", 2}, {L"new.c", 6, 1, 900}, {L"old.c", 6, 1, 100}, {L"same.c", 2},
                {L"lone.c", 4}});
    right.Build({{L"df/", 6}, {L"sf/", 2}, {L"new.c", 6, 1, 900}, {L"old.c", 6, 1, 100}, {L"same.c", 2}});
    left.roots.PairWithList(&right.roots);
    // Both directions expect the same rows, since this column has one fixed order.
    for (int direction : {1, -1}) {
        left.roots.SortByColumn(4, direction, &right.roots);
        // Folders are not kept together in this column. Different and one-sided folders lead, then
        // different files with time 900 before 100, then the one-sided file and the same file, and
        // the same folder comes last, below the files.
        EXPECT_EQ(Names(left.roots), L"df/ one/ new.c old.c lone.c same.c sf/");
    }
}

TEST(SortByColumn, FilesOnDiskInTheOrderOfLsSAndLsT)
{
    // Real files: sizes in bytes and modification times as the folder scan reads them.
    char dirTemplate[] = "/tmp/entitysortXXXXXX";
    // mkdtemp writes the directory's real name over the Xs, so the template has to be a writable
    // array and is read only after the call.
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    struct File {
        const char* name;
        std::size_t bytes;
        time_t mtime;
    };
    // ls -S: big.bin half.dat onek.txt tiny.c zero ; ls -t: zero tiny.c big.bin onek.txt half.dat
    const File files[] = {{"big.bin", 2047, 1700000300}, {"half.dat", 1536, 1700000100}, {"onek.txt", 1100, 1700000200},
                          {"tiny.c", 17, 1700000400},    {"zero", 0, 1700000500}};
    Side side;
    for (const File& f : files) {
        const std::string path = dir + "/" + f.name;
        // The stream is a temporary that closes at the end of this statement. The data must be
        // written out before utime runs, or a later write would set the modification time anew.
        std::ofstream(path) << std::string(f.bytes, 'x');
        utimbuf times{f.mtime, f.mtime};
        ASSERT_EQ(utime(path.c_str(), &times), 0);
        // The item keeps a pointer to this element while further ones are added, so the container
        // must not move its elements as it grows.
        auto& info = side.payloads.emplace_back();
        ASSERT_EQ(FillFileItemInfo(&info, CString(path.c_str())), 1);
        auto* item = new CEntityItem(info.name);
        item->payload = &info;
        item->kind = 2;
        side.roots.AddRoot(item);
    }
    // The second file has 1536 bytes, and 1536 / 1024 gives the 1.50 in the text.
    EXPECT_EQ(side.payloads[1].sizeText, CString(L"1.50 K"));
    EXPECT_EQ(side.payloads[1].name, CString(L"half.dat"));
    // There is no other side here, and the sort takes null for the list that would have to follow.
    side.roots.SortByColumn(2, -1, nullptr);
    // The sizes 2047, 1536 and 1100 would all come to 1 K if the fraction were dropped, so this
    // order needs the exact values.
    EXPECT_EQ(Names(side.roots), L"big.bin half.dat onek.txt tiny.c zero");
    side.roots.SortByColumn(3, -1, nullptr);
    EXPECT_EQ(Names(side.roots), L"zero tiny.c big.bin onek.txt half.dat");
    side.roots.SortByColumn(2, 1, nullptr);
    EXPECT_EQ(Names(side.roots), L"zero tiny.c onek.txt half.dat big.bin");
    for (const File& f : files)
        std::remove((dir + "/" + f.name).c_str());
    // rmdir takes an empty directory only, so the files have to be removed first.
    rmdir(dir.c_str());
}

TEST(SortByColumn, SizeTextsAloneKeepTheirFractions)
{
    Side side;
    side.Build({{L"a"}, {L"b"}, {L"c"}, {L"d"}});
    const wchar_t* texts[] = {L"1.99 K", L"2.00 K", L"512", L"1.50 K"};
    int i = 0;
    // These entries are given no size, just a text, so the order has to come from reading the
    // text: 512, then 1536 for 1.50 K, about 2038 for 1.99 K and 2048 for 2.00 K.
    for (const CEntityItem* item : side.roots)
        item->payload->sizeText = texts[i++];
    side.roots.SortByColumn(2, 1, nullptr);
    EXPECT_EQ(Names(side.roots), L"c d a b");
}

TEST(ParseTexts, SizesAndTimes)
{
    struct SizeCase {
        const wchar_t* text;
        double bytes;
    };
    // The units step by 1024, so 1.50 K is 1.5 * 1024 = 1536. An empty text counts as 0, and a
    // letter that is no known unit is ignored, which leaves 7.00 X at 7.
    const SizeCase sizes[] = {{L"", 0},           {L"512", 512},         {L"1024", 1024},
                              {L"1.50 K", 1536},  {L"2.00 K", 2048},     {L"1.00 M", 1048576},
                              {L"3.25 G", 3.25 * 1073741824.0}, {L"1.00 T", 1099511627776.0}, {L"7.00 X", 7}};
    for (const SizeCase& c : sizes)
        EXPECT_DOUBLE_EQ(ParseSizeText(c.text), c.bytes) << CStringA(c.text).GetString();
    // An empty time text counts as the start of the year 2000. The expected values are made by
    // CTime from local time, so the test does not depend on the machine's time zone.
    EXPECT_EQ(ParseTimeText(L""), CTime(2000, 1, 1, 0, 0, 0).GetTime());
    EXPECT_EQ(ParseTimeText(L"2009-03-05 07:08:09"), CTime(2009, 3, 5, 7, 8, 9).GetTime());
    EXPECT_LT(ParseTimeText(L"2009-03-05 07:08:09"), ParseTimeText(L"2009-03-05 07:08:10"));
}

TEST(FillFileItemInfo, FileFolderAndMissingPath)
{
    TFileItemInfo info;
    // These two fields are given values beforehand to show at the end that filling the rest of the
    // struct leaves them alone.
    info.extension = L"kept";
    info.nameHash = 77;
    EXPECT_EQ(FillFileItemInfo(nullptr, L"/tmp"), 0);
    EXPECT_EQ(FillFileItemInfo(&info, nullptr), 0);
    EXPECT_EQ(FillFileItemInfo(&info, L"/no/such/entry"), 0);
    // The three failed calls have written no name into the struct.
    EXPECT_TRUE(info.name.IsEmpty());
    // A path with a trailing slash is accepted, and a folder gets neither a size text nor a time
    // text.
    ASSERT_EQ(FillFileItemInfo(&info, L"/tmp/"), 1);
    EXPECT_TRUE(info.isDirectory);
    EXPECT_TRUE(info.sizeText.IsEmpty());
    EXPECT_TRUE(info.timeText.IsEmpty());
    const std::string file = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/entity-info.c";
    std::ofstream(file) << "12345";
    ASSERT_EQ(FillFileItemInfo(&info, CString(file.c_str())), 1);
    EXPECT_FALSE(info.isDirectory);
    EXPECT_EQ(info.name, CString(L"entity-info.c"));
    EXPECT_EQ(info.sizeText, CString(L"5"));
    EXPECT_EQ(info.size, 5);
    // A time text of the form 2009-03-05 07:08:09 has 19 characters.
    EXPECT_EQ(info.timeText.GetLength(), 19);
    EXPECT_EQ(info.extension, CString(L"kept"));
    EXPECT_EQ(info.nameHash, 77u);
    std::remove(file.c_str());
}

// ---- Walks -------------------------------------------------------------------------------

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The left lacks j.c and the right lacks h.c, so each list gets one top-level placeholder.
        // gtest makes a new fixture object for each test, so one test's edits do not reach the
        // next.
        left.Build({{L"a/", 6}, {L"a/b/", 6}, {L"a/b/c.c", 6}, {L"a/d.c", 2}, {L"a/e.c", 6}, {L"f/", 2}, {L"f/g.c", 2},
                    {L"h.c", 4}, {L"i.c", 2}});
        right.Build({{L"a/", 6}, {L"a/b/", 6}, {L"a/b/c.c", 6}, {L"a/d.c", 2}, {L"a/e.c", 6}, {L"f/", 2}, {L"f/g.c", 2},
                     {L"i.c", 2}, {L"j.c", 4}});
        left.roots.PairWithList(&right.roots);
    }
    Side left, right;
};

TEST_F(WalkTest, NextDifferentFileWalksChildrenFirstWithoutWrapping)
{
    // Children-first order: c.c b/ d.c e.c a/ g.c f/ h.c - i.c  (the "-" beside j.c).
    std::wstring walk;
    CEntityItem* at = ByPath(left.roots, L"a/b/c.c");
    walk = entity_test::Label(at);
    // A placeholder has no payload and would print as a bare "-", so its counterpart's name is
    // added in brackets to tell which row was reached.
    while ((at = left.roots.FindNextDifferentFile(at)))
        walk += L" " + entity_test::Label(at) + (at->payload ? L"" : L"(" + entity_test::Label(at->counterpart) + L")");
    // The folders a/ and b/ have state 6 but are passed over, since the walk returns files. The
    // one-sided h.c and the placeholder beside j.c count as different, and after the last of them
    // the result is null instead of c.c again.
    EXPECT_EQ(walk, L"c.c e.c h.c -(j.c)");
    // From a folder: its children came before it.
    EXPECT_EQ(left.roots.FindNextDifferentFile(ByPath(left.roots, L"a")), ByPath(left.roots, L"h.c"));
    EXPECT_EQ(left.roots.FindNextDifferentFile(nullptr), nullptr);
    CEntityItem stranger;
    // An item outside the tree gives null, like a null start, and does not begin the walk at the
    // first file.
    EXPECT_EQ(left.roots.FindNextDifferentFile(&stranger), nullptr);
}

TEST_F(WalkTest, CollectSameAndDifferentFiles)
{
    CEntityList same, different;
    left.roots.CollectSameFiles(same);
    left.roots.CollectDifferentFiles(different);
    EXPECT_EQ(Names(same), L"d.c g.c i.c");
    EXPECT_EQ(Names(different), L"c.c e.c h.c -");
}

TEST_F(WalkTest, NextAndPreviousStayAmongSiblings)
{
    CEntityItem* a = ByPath(left.roots, L"a");
    CEntityItem* e = ByPath(left.roots, L"a/e.c");
    EXPECT_EQ(left.roots.FindNext(e), nullptr);  // not the folder's next sibling
    EXPECT_EQ(left.roots.FindPrevious(e), ByPath(left.roots, L"a/d.c"));
    // The first child has no previous item; the search does not go up to the folder.
    EXPECT_EQ(left.roots.FindPrevious(a->children.GetHead()), nullptr);
    EXPECT_EQ(left.roots.FindNext(a), ByPath(left.roots, L"f"));
    EXPECT_EQ(left.roots.FindNext(nullptr), nullptr);
    CEntityItem stranger;
    EXPECT_EQ(left.roots.FindNext(&stranger), nullptr);
    // A list holding the same roots (the function view's order copy) finds them too.
    CEntityList copy;
    // The copy holds the same item objects as the roots, not new ones, so the results can be
    // compared by pointer.
    copy.CopyFrom(&left.roots);
    EXPECT_EQ(copy.FindNext(a), ByPath(left.roots, L"f"));
    EXPECT_EQ(copy.FindNext(e), nullptr);
    // An item whose parent link was cleared is still found by the search of the tree.
    CEntityItem* d = ByPath(left.roots, L"a/d.c");
    // With the link gone the item looks like a root but is not in the root list, so its siblings
    // have to be found by going through the tree.
    d->parent = nullptr;
    EXPECT_EQ(left.roots.FindNext(d), e);
    copy.RemoveAll();
}

TEST_F(WalkTest, LongListsFindPositionsAfterEdits)
{
    // Past the length at which a list keeps an index of its items.
    Side side;
    std::vector<Entry> entries;
    // Names from n1000 to n1099 have the same number of digits, so their order by name is also
    // their order by number.
    for (int i = 0; i < 100; ++i)
        entries.push_back({L"n" + std::to_wstring(1000 + i)});
    side.Build(entries);
    CEntityItem* n10 = ByPath(side.roots, L"n1010");
    EXPECT_EQ(side.roots.FindNext(n10), ByPath(side.roots, L"n1011"));
    CEntityItem* n11 = ByPath(side.roots, L"n1011");
    ASSERT_EQ(side.roots.RemoveItem(n11, nullptr), 1);
    // The removal moved the later items up by one. Positions remembered from before it would give
    // a wrong neighbour here.
    EXPECT_EQ(side.roots.FindNext(n10), ByPath(side.roots, L"n1012"));
    // The third argument is the item to insert before, so n1011 now stands ahead of n1010, and the
    // two checks below look at both of its sides.
    EXPECT_EQ(side.roots.InsertItem(n11, nullptr, n10), 1);
    EXPECT_EQ(side.roots.FindNext(n10), ByPath(side.roots, L"n1012"));
    EXPECT_EQ(side.roots.FindPrevious(n10), n11);
    side.roots.SortByColumn(0, -1, nullptr);
    // Sorting moves nearly everything without adding or removing an item, so the remembered
    // positions have to be renewed then too.
    EXPECT_EQ(side.roots.FindNext(ByPath(side.roots, L"n1099")), ByPath(side.roots, L"n1098"));
    EXPECT_EQ(side.roots.FindPrevious(ByPath(side.roots, L"n1099")), nullptr);
}

TEST_F(WalkTest, InsertRemoveAndFindByName)
{
    CEntityItem* a = ByPath(left.roots, L"a");
    CEntityItem* d = ByPath(left.roots, L"a/d.c");
    auto* added = new CEntityItem(CString(L"new"));
    ASSERT_EQ(left.roots.InsertItem(added, a, d), 1);
    EXPECT_EQ(added->parent, a);
    EXPECT_EQ(left.roots.FindNext(added), d);
    // Inserting changes the folder's display list and not its insertion order.
    EXPECT_FALSE(a->insertionOrder.Contains(added));
    EXPECT_EQ(left.roots.FindByName(L"new"), added);
    EXPECT_EQ(left.roots.FindByName(L"NEW"), nullptr);
    EXPECT_EQ(left.roots.FindByName(L""), nullptr);
    EXPECT_EQ(left.roots.FindByName(nullptr), nullptr);
    CEntityItem stranger;
    // A parent that is not in the tree is refused with 0, as are a null item and a position item
    // that is not in the list.
    EXPECT_EQ(left.roots.InsertItem(added, &stranger, nullptr), 0);
    EXPECT_EQ(left.roots.InsertItem(added, nullptr, &stranger), 0);
    EXPECT_EQ(left.roots.InsertItem(nullptr, a, nullptr), 0);
    // The parent given has to be the one that holds the item. With another one nothing is removed,
    // which is why the next call still succeeds.
    EXPECT_EQ(left.roots.RemoveItem(added, &stranger), 0);
    ASSERT_EQ(left.roots.RemoveItem(added, a), 1);
    EXPECT_FALSE(a->children.Contains(added));
    EXPECT_EQ(left.roots.RemoveItem(added, a), 0);
    // Top level: the parent of the list's first item, or that of the item it goes before.
    ASSERT_EQ(left.roots.InsertItem(added, nullptr, nullptr), 1);
    EXPECT_EQ(added->parent, nullptr);
    // With no item to insert before, the new one goes to the end.
    EXPECT_EQ(left.roots.GetTail(), added);
    ASSERT_EQ(left.roots.RemoveItem(added, nullptr), 1);
    // No parent is passed, but the list belongs to a, so the item takes its parent from the first
    // child already there.
    ASSERT_EQ(a->children.InsertItem(added, nullptr, nullptr), 1);
    EXPECT_EQ(added->parent, a);
    ASSERT_EQ(a->children.RemoveItem(added, nullptr), 1);
    // RemoveItem unlinks the item without deleting it, so it must be freed here, after it has left
    // its last list.
    delete added;
}

TEST(EntityModel, DeepTreesNeedNoDeepCallStack)
{
    // A folder chain deeper than any call stack would hold, one side only.
    constexpr int kDepth = 200000;
    CEntityList left, right;
    // The items hold pointers into this container, and a deque keeps its elements in place when
    // more are added at the end. A vector would move them as it grows.
    std::deque<TFileItemInfo> infos;
    CEntityItem* at = nullptr;
    for (int i = 0; i < kDepth; ++i) {
        auto& info = infos.emplace_back();
        info.name = L"d";
        info.isDirectory = true;
        auto* item = new CEntityItem;
        item->payload = &info;
        item->kind = 0;
        // Just the deepest folder is different, so the update below has to carry that state up
        // through 200000 levels to reach the root.
        item->state = i + 1 == kDepth ? kEntityStateDifferent : kEntityStateSame;
        if (at)
            at->AddChild(item);
        else
            left.AddRoot(item);
        at = item;
    }
    left.PairWithList(&right);
    CEntityItem* root = left.GetHead();
    EXPECT_EQ(root->UpdateStateFromChildren(), kEntityStateDifferent);
    // After the update no folder in the chain is in the same state, so the filter has to search
    // down to the end before it can say no.
    EXPECT_TRUE(PassesEntityFilter(root, kEntityStateSame, 3, 0) == false);
    EXPECT_TRUE(root->HasDescendant(at));
    // The right tree is a chain of placeholders equally deep, so this walk covers the other side
    // as well.
    EXPECT_TRUE(root->counterpart->SetStateRecursive(kEntityStateIsolated));
    left.SortByColumn(0, 1, &right);
    EXPECT_EQ(left.FindNext(at), nullptr);
    EXPECT_EQ(left.FindNextDifferentFile(at), nullptr);
    EXPECT_EQ(left.FindByName(L"x"), nullptr);
    // Pairing again first removes the whole chain of placeholders and then builds a new one, so
    // both steps are tried at full depth.
    left.PairWithList(&right);
    left.DeleteAll();
    right.DeleteAll();
}

} // namespace

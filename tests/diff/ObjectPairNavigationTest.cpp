/*
 * Checks the tree of object pairs and the row lists in its leaves without running a comparison:
 * the tests write rows, blocks and positions by hand and then call one operation on them. CRowPair
 * gives access to the rows and blocks, AddLeaf hangs filled leaves into a tree, and PlaceRows
 * assigns the positions that the lookup by row relies on, so it has to follow the building of the
 * tree. The tests then cover walking the tree, diffmarks, swapping sides, detaching pairs and
 * editing rows. Parents own their children, and the tests keep plain pointers to them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RowsText.h"
#include "diff/ObjectPair.h"
#include "parse/CodeDomain.h"

namespace {

// A pair whose rows and blocks the test writes, and which pairs lines by equal numbers.
class CRowPair : public CObjectPair {
public:
    explicit CRowPair(TCompareOptions& options, CObjectPair* parent = nullptr)
        : CObjectPair(0, false, parent, 0, true, true, options)
    {
    }
    // Returns the base class's own vector by reference, so a test can write the rows and later
    // read what the tested method made of them.
    TDiffItemVector& Rows() { return m_Rows; }
    std::vector<TDiffBlock>& Blocks() { return m_Blocks; }
    int GetLinePairKindForTest(int l, int r) { return GetLinePairKind(l, r); }
};

// Row i pairs left line i with right line i; a count of 0 gives a leaf without rows. The plain
// pointer is taken before the move, since the unique_ptr is empty afterwards, and it stays usable
// as long as the parent keeps the leaf.
CRowPair* AddLeaf(CObjectPair& parent, TCompareOptions& options, int rows)
{
    auto leaf = std::make_unique<CRowPair>(options);
    CRowPair* p = leaf.get();
    for (int i = 0; i < rows; ++i)
        p->Rows().emplace_back(i, i, DIFF_IDENTICAL);
    parent.AddChildPair(std::move(leaf));
    return p;
}

// Rows as set by hand: a layout that places each child after the one before.
void PlaceRows(CObjectPair& pair, int first)
{
    // Positions count from the start of the parent, not of the whole tree, which is why the
    // children begin again at 0 whatever first is. A section starting at 5 whose only leaf has 4
    // rows gives that leaf 0 to 3 and itself 5 to 8.
    pair.SetFirstRow(first, false);
    int n = 0;
    for (int i = 0; i < pair.GetChildCount(true); ++i) {
        CObjectPair* child = pair.GetChildPair(i, true);
        PlaceRows(*child, n);
        n = child->GetLastRow(false) + 1;
    }
    // A leaf gets its length from its own rows, a section from the rows its children took up. An
    // empty leaf ends one row before it starts, so the next child starts on the same row.
    pair.SetLastRow(pair.IsLeaf() ? first + pair.GetItemCount() - 1 : first + n - 1, false);
}

class ObjectPairNavigationTest : public ::testing::Test {
protected:
    TCompareOptions options;
};

// The tree is a root with section a (leaves of 2, 0 and 3 rows) and section b (one leaf of 4
// rows), 9 rows in all.
TEST_F(ObjectPairNavigationTest, PathsRowsAndScreenOrder)
{
    CRowPair root(options);
    auto sectionA = std::make_unique<CRowPair>(options);
    CRowPair* a = sectionA.get();
    root.AddChildPair(std::move(sectionA));
    CRowPair* a0 = AddLeaf(*a, options, 2);
    CRowPair* a1 = AddLeaf(*a, options, 0); // no rows: shares its first row
    CRowPair* a2 = AddLeaf(*a, options, 3);
    auto sectionB = std::make_unique<CRowPair>(options);
    CRowPair* b = sectionB.get();
    root.AddChildPair(std::move(sectionB));
    CRowPair* b0 = AddLeaf(*b, options, 4);
    PlaceRows(root, 0);

    // The path begins with 0 for the root and adds the child index at each level. The vector is
    // reused on purpose: each call must replace its content, not append to it.
    std::vector<int> path;
    root.GetIndexPath(path, true);
    EXPECT_EQ(path, (std::vector<int>{0}));
    a2->GetIndexPath(path, true);
    EXPECT_EQ(path, (std::vector<int>{0, 0, 2}));
    a1->GetIndexPath(path, false);
    EXPECT_EQ(path, (std::vector<int>{0, 0, 1}));

    // Rows are counted over the whole tree here: section a covers 0 to 4 and section b 5 to 8, so
    // row 9 lies past the end.
    EXPECT_EQ(root.FindPairAtRow(0, false), a0);
    EXPECT_EQ(root.FindPairAtRow(4, false), a2);
    EXPECT_EQ(root.FindPairAtRow(5, false), b0);
    EXPECT_EQ(root.FindPairAtRow(8, false), b0);
    EXPECT_EQ(root.FindPairAtRow(9, false), nullptr);

    // The step after the last leaf of a section goes into the next section, down to its first
    // leaf. The empty leaf a1 is not skipped.
    EXPECT_EQ(a0->GetNextSectionPair(), a1);
    EXPECT_EQ(a2->GetNextSectionPair(), b0);
    EXPECT_EQ(b0->GetNextSectionPair(), nullptr);
    EXPECT_EQ(root.GetNextSectionPair(), nullptr);
    EXPECT_EQ(a2->GetNextPair(false, false), nullptr);
    EXPECT_EQ(root.GetFirstLeaf(), a0);

    CCodeDomain left(CPoint(0, 0), CPoint(0, 1), 0, LANG_CPP);
    // Only the left side gets an object, so the same lookup on the right side must find nothing.
    b0->SetObjects(&left, nullptr);
    EXPECT_EQ(root.FindPairByObject(&left, true), b0);
    EXPECT_EQ(root.FindPairByObject(&left, false), nullptr);
    EXPECT_EQ(a0->GetNextPair(true, true), nullptr); // only the leaf below b holds a section
    b->SetObjects(&left, nullptr);
    EXPECT_EQ(a0->GetNextPair(true, true), b);
    EXPECT_EQ(a0->GetNextPair(true, false), nullptr);
}

// A block index of -1 addresses the mark of the pair as a whole. Asking with true lets such a
// mark, on the leaf or a section above it, cover the block; asking with false gives the block's
// own mark, or -1 if it has none.
TEST_F(ObjectPairNavigationTest, DiffmarksCoverWhatLiesBelow)
{
    CRowPair root(options);
    auto section = std::make_unique<CRowPair>(options);
    CRowPair* s = section.get();
    root.AddChildPair(std::move(section));
    CRowPair* leaf = AddLeaf(*s, options, 1);
    // Three blocks make 0 to 2 the valid indexes, so setting a mark on block 3 is refused.
    leaf->Blocks().resize(3);
    EXPECT_TRUE(leaf->SetDiffmarkId(2, 3));
    EXPECT_FALSE(leaf->SetDiffmarkId(3, 4));
    EXPECT_EQ(leaf->GetDiffmarkId(2, true), 3);
    EXPECT_EQ(leaf->GetDiffmarkId(1, false), -1);
    // The section's 7 takes precedence over the 3 that block 2 carries itself, but does not
    // overwrite it.
    s->SetDiffmarkId(-1, 7);
    EXPECT_EQ(leaf->GetDiffmarkId(2, true), 7);
    EXPECT_EQ(leaf->GetDiffmarkId(2, false), 3);
    EXPECT_EQ(leaf->GetDiffmarkId(5, false), -1);
    // The section's mark is removed first, so the 9 found next can only come from the leaf's own
    // mark.
    s->ClearDiffmark(-1);
    leaf->SetDiffmarkId(-1, 9);
    EXPECT_EQ(leaf->GetDiffmarkId(0, true), 9);
    EXPECT_EQ(leaf->GetDiffmarkId(0, false), -1);
}

TEST_F(ObjectPairNavigationTest, SwappingTwiceRestoresEverything)
{
    CRowPair root(options);
    CRowPair* leaf = AddLeaf(root, options, 0);
    CCodeObject l(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 2), 0);
    leaf->SetObjects(&l, nullptr);
    leaf->Rows() = {{0, 1, DIFF_CHANGED}, {1, -1, DIFF_ONE_SIDE}};
    // The run is put on the left side of row 0 and has to move with that side: on the right after
    // one swap, back on the left after two.
    leaf->Rows()[0].AddInlineRun(true, {1, 2});
    leaf->Blocks().push_back({0, 1, 2, 3, -1, 0});
    // Called on the root, yet it must reach the leaf. In the block the first two numbers change
    // places and so do the next two, while the last two stay.
    root.SwapSides();
    EXPECT_EQ(leaf->GetObject(1), &l);
    EXPECT_EQ(leaf->Rows()[0].left, 1);
    EXPECT_EQ(leaf->Rows()[1].right, 1);
    EXPECT_TRUE(leaf->Rows()[0].HasRuns(false));
    EXPECT_EQ(leaf->Blocks()[0], (TDiffBlock{1, 0, 3, 2, -1, 0}));
    root.SwapSides();
    EXPECT_EQ(leaf->GetObject(0), &l);
    EXPECT_EQ(leaf->Rows()[0].left, 0);
    EXPECT_TRUE(leaf->Rows()[0].HasRuns(true));
    EXPECT_EQ(leaf->Blocks()[0], (TDiffBlock{0, 1, 2, 3, -1, 0}));
}

TEST_F(ObjectPairNavigationTest, DetachingEmptiesParentsUpTheTree)
{
    CRowPair root(options);
    AddLeaf(root, options, 1);
    auto section = std::make_unique<CRowPair>(options);
    CRowPair* s = section.get();
    root.AddChildPair(std::move(section));
    CRowPair* only = AddLeaf(*s, options, 2);

    // Takes the leaf out of the list counted with true only. Its section has no such child left
    // and so drops out of the root's list too, but the list counted with false still holds the
    // leaf.
    only->DetachFromParent(true, false);
    EXPECT_EQ(s->GetChildCount(true), 0);
    EXPECT_EQ(root.GetChildCount(true), 1);
    EXPECT_EQ(s->GetChildCount(false), 1);

    // Taken out of the all-children lists, the pair and its emptied parent are the caller's.
    auto owned = only->DetachFromParent(false, true);
    // Fatal on purpose, as the next lines index both entries. The leaf comes first, then the
    // parent it emptied; the vector now keeps both alive, which the further call on the leaf
    // needs.
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0].get(), only);
    EXPECT_EQ(owned[1].get(), s);
    EXPECT_EQ(root.GetChildCount(false), 1);
    // Detaching again finds nothing to take.
    EXPECT_TRUE(only->DetachFromParent(false, true).empty());
}

// Rows put in place of a stretch of rows: fewer, as many and more than they replace,
// at the start, in the middle and at the end; the rows around stay in order.
TEST_F(ObjectPairNavigationTest, ReplacingAStretchOfRows)
{
    CCodeObject l(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 9), 0);
    CCodeObject r(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 9), 0);
    struct TCase {
        const char* name;
        // An inclusive stretch: replacing 2 to 2 by three rows turns six rows into 6 - 1 + 3 = 8.
        int first, last;
        TDiffItemVector newRows;
        // Each row is written as left,right:kind, with _ for a side that has no line.
        const char* rows;
    };
    const TCase cases[] = {
        {"fewer in the middle", 1, 3, {{7, 7, 3}}, "0,0:0 7,7:3 4,4:0 5,5:0"},
        {"as many in the middle", 2, 3, {{7, 7, 3}, {8, 8, 3}}, "0,0:0 1,1:0 7,7:3 8,8:3 4,4:0 5,5:0"},
        {"more in the middle", 2, 2, {{7, -1, 2}, {-1, 7, 2}, {8, 8, 3}},
         "0,0:0 1,1:0 7,_:2 _,7:2 8,8:3 3,3:0 4,4:0 5,5:0"},
        {"more at the start", 0, 0, {{7, 7, 3}, {8, 8, 3}}, "7,7:3 8,8:3 1,1:0 2,2:0 3,3:0 4,4:0 5,5:0"},
        {"fewer at the end", 4, 5, {{7, 7, 3}}, "0,0:0 1,1:0 2,2:0 3,3:0 7,7:3"},
        {"none in place of some", 1, 4, {}, "0,0:0 5,5:0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRowPair pair(options);
        pair.SetObjects(&l, &r);
        pair.Rows() = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}};
        // A copy, because ReplaceRows empties the vector it is given and the cases are const.
        TDiffItemVector newRows = c.newRows;
        pair.ReplaceRows(c.first, c.last, newRows);
        EXPECT_EQ(RowsText(pair.Rows()), c.rows);
        EXPECT_TRUE(newRows.empty());
    }
}

TEST_F(ObjectPairNavigationTest, JoiningTwoLinesIntoOneRow)
{
    CCodeObject l(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 9), 0);
    CCodeObject r(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 9), 0);
    struct TCase {
        const char* name;
        TDiffItemVector rows;
        // The row that supplies the left line and the row that supplies the right line, in either
        // order on screen.
        int first, second;
        std::vector<std::pair<int, int>> expected;
        int changed, oldLast, newLast;
    };
    const TCase cases[] = {
        // Row 3 left-only, rows 4 and 5 right-only: the right line of row 4 stays above.
        {"left above right",
         {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, -1, 2}, {-1, 3, 2}, {-1, 4, 2}, {4, 5, 0}},
         3, 5, {{0, 0}, {1, 1}, {2, 2}, {-1, 3}, {3, 4}, {4, 5}}, 3, 5, 4},
        // The mirror: the right line comes first.
        {"right above left",
         {{0, 0, 0}, {-1, 1, 2}, {1, -1, 2}, {2, 2, 0}},
         2, 1, {{0, 0}, {1, 1}, {2, 2}}, 1, 2, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRowPair pair(options);
        pair.SetObjects(&l, &r);
        pair.Rows() = c.rows;
        int changed = 0, oldLast = 0, newLast = 0;
        ASSERT_TRUE(pair.JoinRows(c.first, c.second, true, false, changed, oldLast, newLast));
        // Fatal, because the loop below indexes the rows by the expected count.
        ASSERT_EQ(pair.Rows().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(pair.Rows()[i].left, c.expected[i].first) << i;
            EXPECT_EQ(pair.Rows()[i].right, c.expected[i].second) << i;
        }
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(oldLast, c.oldLast);
        EXPECT_EQ(newLast, c.newLast);
    }
    // A refused join must leave both rows as they were.
    CRowPair pair(options);
    pair.SetObjects(&l, &r);
    pair.Rows() = {{0, -1, 2}, {-1, 0, 2}};
    int a = 0, b = 0, d = 0;
    EXPECT_FALSE(pair.JoinRows(1, 0, true, false, a, b, d)); // row 1 has no left line
    EXPECT_EQ(pair.Rows().size(), 2u);
}

} // namespace

#include <gtest/gtest.h>

#include <cstdlib>

#include "diff/FakeMatchEngine.h"
#include "platform/base/OwnedPtr.h"

namespace {

TEST(MatchRecordsTest, RowRunListsAndReset)
{
    TDiffItem row;
    row.Init(3, 4, DIFF_CHANGED, ORIGIN_SIMILARITY);
    EXPECT_FALSE(row.HasRuns(true));
    EXPECT_FALSE(row.HasRuns(false));
    row.SetIgnoreFlags(0x40);
    row.Reset(); // no lists: only the flags go
    EXPECT_EQ(row.ignoreFlags, 0u);
    row.AddInlineRun(true, {2, 5});
    row.AddInlineRun(false, {0, 1});
    row.AddInlineRun(false, {70000, 3}); // beyond what 16 bits hold
    EXPECT_EQ(row.leftRuns, (TInlineRunList{{2, 5}}));
    EXPECT_EQ(row.rightRuns, (TInlineRunList{{0, 1}, {70000, 3}}));
    row.Reset();
    EXPECT_FALSE(row.HasRuns(true));
    EXPECT_FALSE(row.HasRuns(false));
    EXPECT_EQ(row.left, 3);
    EXPECT_EQ(row.kind, DIFF_CHANGED);
}

// A row's run list is one pointer: what a vector of runs does, it must do too, through
// growth, copies that stay apart, moves that leave the source empty, and rows moved
// around in a vector of rows.
TEST(MatchRecordsTest, RunListsBehaveAsLists)
{
    TInlineRunList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    for (int k = 0; k < 37; ++k) // past several growths
        list.push_back({k, k + 1});
    ASSERT_EQ(list.size(), 37u);
    for (int k = 0; k < 37; ++k)
        EXPECT_EQ(list[static_cast<size_t>(k)], (TInlineRun{k, k + 1})) << k;
    EXPECT_EQ(list.front(), (TInlineRun{0, 1}));
    EXPECT_EQ(list.back(), (TInlineRun{36, 37}));

    TInlineRunList copy = list;
    copy.push_back({99, 1});
    copy[0].length = 5;
    EXPECT_EQ(list.size(), 37u);
    EXPECT_EQ(list[0].length, 1);
    EXPECT_NE(copy, list);
    copy = list;
    EXPECT_EQ(copy, list);
    copy = copy; // itself
    EXPECT_EQ(copy.size(), 37u);

    TInlineRunList moved = std::move(copy);
    EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved list is empty
    EXPECT_EQ(moved, list);
    moved.emplace_back(7, 8);
    EXPECT_EQ(moved.back(), (TInlineRun{7, 8}));
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved, TInlineRunList{});
    moved.push_back({1, 1}); // usable after clearing
    EXPECT_EQ(moved, (TInlineRunList{{1, 1}}));

    TDiffItemVector rows;
    for (int k = 0; k < 50; ++k) {
        rows.emplace_back(k, k, DIFF_CHANGED);
        rows.back().AddInlineRun(k % 2 == 0, {k, 1});
    }
    rows.erase(rows.begin() + 10, rows.begin() + 20);
    rows.insert(rows.begin() + 5, rows[30]);
    std::swap(rows[0].leftRuns, rows[0].rightRuns);
    EXPECT_EQ(rows[0].rightRuns, (TInlineRunList{{0, 1}}));
    EXPECT_TRUE(rows[0].leftRuns.empty());
    // The row inserted at 5 is a copy of the row of line 40 (the 30th after the erase).
    EXPECT_EQ(rows[5].left, 40);
    EXPECT_EQ(rows[5].leftRuns, (TInlineRunList{{40, 1}}));
    EXPECT_EQ(rows[31].left, 40);
    EXPECT_EQ(rows[31].leftRuns, rows[5].leftRuns);
    EXPECT_EQ(rows[6].left, 5);
    EXPECT_EQ(rows[6].rightRuns, (TInlineRunList{{5, 1}}));
}

TEST(MatchRecordsTest, BlockSwapTwiceRestores)
{
    TDiffBlock block;
    EXPECT_EQ(block, (TDiffBlock{0, 0, 0, 0, -1, 0}));
    block = {1, 2, 3, 4, 7, 1};
    block.SwapSides();
    EXPECT_EQ(block, (TDiffBlock{2, 1, 4, 3, 7, 1}));
    block.SwapSides();
    EXPECT_EQ(block, (TDiffBlock{1, 2, 3, 4, 7, 1}));
}

TEST(MatchRecordsTest, ThresholdsFromPercentages)
{
    TCompareOptions options;
    EXPECT_EQ(CBaseMatchEngine::ComputeThreshold(options.GeneralMaxMatchingCoef, options.GeneralMinLineCoef), 2048);
    EXPECT_EQ(CBaseMatchEngine::ComputeThreshold(options.GeneralMaxMatchingCoef, options.GeneralMinWordCoef), 5079);
    EXPECT_EQ(CBaseMatchEngine::ComputeThreshold(options.GeneralMaxMatchingCoef, options.GeneralMinObjCoef), 5079);
    EXPECT_EQ(CBaseMatchEngine::ComputeThreshold(0xffffffffu, 50), 2147483647);
}

TEST(MatchRecordsTest, DifferenceRatio)
{
    TCompareOptions options;
    CFakeMatchEngine engine(options);
    EXPECT_EQ(engine.GetDifferenceRatio(false, -1, -1, -1, -1), 0);
    EXPECT_EQ(engine.GetDifferenceRatio(true, -1, -1, -1, -1), 0);
    engine.Rows() = {{0, 0, DIFF_IDENTICAL}, {1, -1, DIFF_ONE_SIDE}, {-1, 1, DIFF_ONE_SIDE}, {2, 2, DIFF_IDENTICAL}};
    engine.Blocks() = {{1, 1, 2, 2, -1, 0}};
    EXPECT_EQ(engine.GetDifferenceRatio(false, -1, -1, -1, -1), 4096); // 2 of 4 rows
    EXPECT_EQ(engine.GetDifferenceRatio(true, -1, -1, -1, -1), 4096);
    // From left line 1: rows 1 and 3 count (row 2 has no left line), one of them one-sided.
    EXPECT_EQ(engine.GetDifferenceRatio(true, 1, -1, -1, -1), 4096);
    // Stopping after right line 1: rows 0, 1, 2.
    EXPECT_EQ(engine.GetDifferenceRatio(true, -1, -1, -1, 1), 5461);
    // Spans that admit no row.
    EXPECT_EQ(engine.GetDifferenceRatio(true, 9, -1, 9, -1), 0);
}

struct CountedObject {
    static int alive;
    CountedObject() { ++alive; }
    virtual ~CountedObject() { --alive; }
};
int CountedObject::alive = 0;

TEST(MatchRecordsTest, OwnedPtrFreesByKindAndNullsTheOwner)
{
    {
        // The owner's variables outlive the holder, which nulls them when it goes.
        CountedObject* one = new CountedObject;
        CountedObject* many = new CountedObject[3];
        char* raw = static_cast<char*>(std::calloc(16, 1));
        {
            TOwnedPtr holder;
            holder.Release(); // empty: nothing happens
            holder.Set(&one, TOwnedPtr::OWN_OBJECT);
            holder.Release();
            EXPECT_EQ(one, nullptr);
            EXPECT_EQ(CountedObject::alive, 3);
            holder.Set(&many, TOwnedPtr::OWN_ARRAY);
            holder.Set(&raw, TOwnedPtr::OWN_RAW); // setting releases the array first
            EXPECT_EQ(many, nullptr);
            EXPECT_EQ(CountedObject::alive, 0);
            EXPECT_NE(raw, nullptr);
        }
        EXPECT_EQ(raw, nullptr);
    }
    int value = 5;
    int* kept = &value;
    TOwnedPtr other;
    other.Set(&kept, 9); // unknown kind: nothing freed, nothing cleared
    other.Release();
    EXPECT_EQ(kept, &value);
    EXPECT_FALSE(other.IsSet());
}

} // namespace

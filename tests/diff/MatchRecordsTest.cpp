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

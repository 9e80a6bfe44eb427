/*
 * Checks how the lines of two ranges are paired into diff rows. The tests drive the full run of
 * DiffLineRanges, the choice among scored candidates in SelectConsistentMatches and the making of
 * rows in ApplyMatchList, on a fake engine fed from two line lists. Rows are compared as text,
 * "left,right:status", with _ for a missing line. The choice is also held against a slow reference
 * on random input, and the timeout runs on a fake clock.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "FakeMatchEngine.h"
#include "RowsText.h"

namespace {

// Keyword scores from a table: pairs not listed score 1 (never 0, never the strong level),
// so the table alone decides the order.
std::function<int(int, int)> ScoreTable(std::map<std::pair<int, int>, int> table)
{
    // The table is captured by value because the returned function outlives the parameter.
    return [table](int l, int r) {
        const auto it = table.find({l, r});
        return it == table.end() ? 1 : it->second;
    };
}

struct PairingFixture {
    TCompareOptions options;
    CVectorLineSource left, right;
    // The engine is built from the three members above it. Members are initialised in order of
    // declaration, so it has to stay last.
    CFakeMatchEngine engine{options, &left, &right};
};

TEST(LinePairingTest, EmptySideGivesOneSidedRowsWithoutScoring)
{
    PairingFixture f;
    f.right.lines = {L"a", L"b", L"c"};
    TDiffItemVector rows;
    ASSERT_TRUE(f.engine.DiffLineRanges(0, 0, 0, 3, rows, false));
    EXPECT_EQ(RowsText(rows), "_,0:2 _,1:2 _,2:2");
    EXPECT_EQ(f.engine.scoredPairs, 0);

    rows.clear();
    f.left.lines = {L"a", L"b"};
    // The right source still holds three lines; the count of 0, not the size of the source, makes
    // this side empty.
    ASSERT_TRUE(f.engine.DiffLineRanges(0, 2, 0, 0, rows, false));
    EXPECT_EQ(RowsText(rows), "0,_:2 1,_:2");

    rows.clear();
    EXPECT_FALSE(f.engine.DiffLineRanges(0, 0, 0, 0, rows, false));
    EXPECT_FALSE(f.engine.DiffLineRanges(-1, 2, 0, 2, rows, false));
    EXPECT_TRUE(rows.empty());
}

TEST(LinePairingTest, WeakBestCandidateMakesTheRangesUnrelated)
{
    PairingFixture f;
    f.left.lines = {L"one", L"two"};
    f.right.lines = {L"three", L"four", L"five"};
    f.engine.keywordScore = [](int, int) { return 1000; }; // below the line threshold 2048
    f.engine.lineKind = [](int, int, const TLineMatch&) { return DIFF_ONE_SIDE; };
    TDiffItemVector rows;
    ASSERT_TRUE(f.engine.DiffLineRanges(0, 2, 0, 3, rows, false));
    EXPECT_EQ(RowsText(rows), "0,_:2 1,_:2 _,0:2 _,1:2 _,2:2");
}

TEST(LinePairingTest, BestCandidateDropsEveryCrossingOne)
{
    PairingFixture f;
    f.left.lines = {L"l0", L"l1"};
    f.right.lines = {L"r0", L"r1"};
    // The 8000 of (0, 1) wins. (0, 0) shares its left line, (1, 1) shares its right line and (1,
    // 0) crosses it, so all three go although they pass the threshold, and r0 and l1 stand alone.
    f.engine.keywordScore = ScoreTable({{{0, 0}, 3000}, {{0, 1}, 8000}, {{1, 0}, 3000}, {{1, 1}, 3000}});
    TDiffItemVector rows;
    ASSERT_TRUE(f.engine.DiffLineRanges(0, 2, 0, 2, rows, false));
    EXPECT_EQ(RowsText(rows), "_,0:2 0,1:3 1,_:2");
    EXPECT_EQ(rows[1].origin, ORIGIN_STRONG_SIMILARITY); // 8000 reaches the strong level
}

TEST(LinePairingTest, WeakCandidatesGetTheSimilarityOrigin)
{
    PairingFixture f;
    f.left.lines = {L"int a = 1;", L"int b = 2;"};
    f.right.lines = {L"int a = 5;", L"int b = 2;"};
    TDiffItemVector rows;
    ASSERT_TRUE(f.engine.DiffLineRanges(0, 2, 0, 2, rows, false));
    // The first pair is changed, the second identical, yet both carry the same origin below:
    // status and origin are independent.
    EXPECT_EQ(RowsText(rows), "0,0:3 1,1:0");
    EXPECT_EQ(rows[0].origin, ORIGIN_SIMILARITY);
    EXPECT_EQ(rows[1].origin, ORIGIN_SIMILARITY);
}

TEST(LinePairingTest, MatchListRowsAndSplitPairs)
{
    PairingFixture f;
    f.left.lines = {L"a", L"b"};
    f.right.lines = {L"c", L"d"};
    TDiffItemVector rows;
    // Only (1, 1) chosen.
    f.engine.ApplyMatchList({{1, 1, 5000, false}}, 0, 2, 0, 2, rows);
    EXPECT_EQ(RowsText(rows), "0,_:2 _,0:2 1,1:3");

    // A pair that must not share a row is split, and left, right, left reads as two
    // deletions then the insertion.
    rows.clear();
    f.engine.lineKind = [](int, int, const TLineMatch&) { return DIFF_ONE_SIDE; };
    f.engine.ApplyMatchList({{0, 0, 5000, false}}, 4, 2, 4, 1, rows);
    EXPECT_EQ(RowsText(rows), "4,_:2 5,_:2 _,4:2");
}

TEST(LinePairingTest, PerfectMatchMovesTheStartColumn)
{
    PairingFixture f;
    f.left.lines = {L"alpha", L"beta"};
    f.right.lines = {L"zzzz", L"alpha", L"beta"};
    TDiffItemVector rows;
    ASSERT_TRUE(f.engine.DiffLineRanges(0, 2, 0, 3, rows, false));
    EXPECT_EQ(RowsText(rows), "_,0:2 0,1:0 1,2:0");
    // Left line 1 is scored only from right line 1 on.
    EXPECT_EQ(f.engine.scoredPairs, 3 + 2);
}

TEST(LinePairingTest, EqualScoresAreTakenByLeftThenRightIndex)
{
    TLineMatchList candidates = {{0, 1, 100, false}, {1, 0, 100, false}, {1, 1, 100, false}};
    TLineMatchList matches;
    CBaseMatchEngine::SelectConsistentMatches(2, 2, candidates, matches);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0], (TLineMatch{0, 1, 100, false}));
}

// The selection as first described: take the best, delete everything that crosses or
// touches it, repeat.
TLineMatchList SelectByRemoval(int leftCount, int rightCount, TLineMatchList pool)
{
    // The pool has to come in sorted best first, because the front is taken as the best without a
    // search.
    TLineMatchList chosen;
    while (!pool.empty()) {
        const TLineMatch m = pool.front();
        chosen.push_back(m);
        TLineMatchList kept;
        for (size_t k = 1; k < pool.size(); ++k) {
            const TLineMatch& c = pool[k];
            // Both comparisons are strict, here and for after, so a candidate that shares a line
            // with m is neither before nor after it and is dropped.
            const bool before = c.left >= 0 && c.left < m.left && c.right >= 0 && c.right < m.right;
            const bool after = c.left > m.left && c.left < leftCount && c.right > m.right && c.right < rightCount;
            if (before || after)
                kept.push_back(c);
        }
        pool.swap(kept);
    }
    std::stable_sort(chosen.begin(), chosen.end(), CompareLineMatchByLeft);
    return chosen;
}

TEST(LinePairingTest, SelectionAgreesWithRepeatedRemoval)
{
    std::mt19937 random(7);
    for (int iteration = 0; iteration < 300; ++iteration) {
        const int n = 1 + static_cast<int>(random() % 9);
        const int m = 1 + static_cast<int>(random() % 9);
        TLineMatchList candidates;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                candidates.push_back({i, j, static_cast<int>(random() % 6), false});
        // Six score values over up to 81 pairs make many ties. The stable sort keeps tied pairs in
        // the left-then-right order of the loops, which is the order the selection has to follow.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const TLineMatch& a, const TLineMatch& b) { return a.score > b.score; });
        TLineMatchList fast;
        CBaseMatchEngine::SelectConsistentMatches(n, m, candidates, fast);
        ASSERT_EQ(fast, SelectByRemoval(n, m, candidates)) << "iteration " << iteration;
    }
}

TEST(LinePairingTest, TimeOutWhileScoringGivesNoRows)
{
    CFakeCompareClock clock;
    CFakeClockScope scope(clock);
    PairingFixture f;
    for (int k = 0; k < 10; ++k) {
        f.left.lines.push_back(L"left " + std::to_wstring(k));
        f.right.lines.push_back(L"right " + std::to_wstring(k));
    }
    // The start time is taken before the clock begins to step. After that the limit is reached by
    // counting readings, not by waiting.
    SetCompareStartTime(clock.now);
    clock.stepPerReading = 1;
    TDiffItemVector rows;
    EXPECT_FALSE(f.engine.DiffLineRanges(0, 10, 0, 10, rows, true));
    EXPECT_TRUE(rows.empty());
    // It stopped at the first reading past 16 seconds.
    EXPECT_EQ(f.engine.scoredPairs, 17);

    // Without the flag, and with no compare marked running, the time never strikes.
    f.engine.scoredPairs = 0;
    EXPECT_TRUE(f.engine.DiffLineRanges(0, 10, 0, 10, rows, false));
    EXPECT_EQ(f.engine.scoredPairs, 100);
    rows.clear();
    SetCompareStartTime(0);
    EXPECT_TRUE(f.engine.DiffLineRanges(0, 10, 0, 10, rows, true));
}

TEST(LinePairingTest, LongLinesScoreWithoutAFixedBuffer)
{
    // Lines far beyond any work-buffer size are scored whole.
    PairingFixture f;
    std::wstring a(5000, L'x'), b(5000, L'x');
    // The only difference lies at index 2500, so a comparison cut short before it would take the
    // lines for identical.
    b[2500] = L'y';
    f.left.lines = {a};
    f.right.lines = {b};
    TDiffItemVector rows;
    ASSERT_TRUE(f.engine.DiffLineRanges(0, 1, 0, 1, rows, false));
    EXPECT_EQ(RowsText(rows), "0,0:3");
}

} // namespace

/*
 * Checks small helpers, most of which work on finished diff rows, where -1 marks a side without a
 * line: finding the row of a line, mapping a line range to the other side and placing inline runs.
 * The rest convert between two sets of flags, compare texts that differ by braces and update a
 * map. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "RowsText.h"
#include "diff/LineRangeHelpers.h"

namespace {

TEST(LineRangeHelpersTest, FilterFlagsBothWays)
{
    EXPECT_EQ(IgnoreFlagsToFilterFlags(IGNORE_WHITE_SPACE), 0x1u);
    EXPECT_EQ(IgnoreFlagsToFilterFlags(IGNORE_FORMATTING), 0x1u);
    EXPECT_EQ(IgnoreFlagsToFilterFlags(IGNORE_COMMENTS | IGNORE_STRINGS | IGNORE_NUMBERS | IGNORE_REGEX_WORDS),
              0x2u | 0x4u | 0x8u | 0x20u);
    EXPECT_EQ(IgnoreFlagsToFilterFlags(IGNORE_CASE | IGNORE_CURLY_BRACES | IGNORE_MOVED_SECTIONS), 0u);
    // Two ignore flags lead to 0x1, so the way back cannot tell them apart and gives
    // IGNORE_WHITE_SPACE alone.
    EXPECT_EQ(FilterFlagsToIgnoreFlags(0x1), IGNORE_WHITE_SPACE);
    EXPECT_EQ(FilterFlagsToIgnoreFlags(0x2 | 0x4 | 0x8 | 0x20),
              IGNORE_COMMENTS | IGNORE_STRINGS | IGNORE_NUMBERS | IGNORE_REGEX_WORDS);
    EXPECT_EQ(FilterFlagsToIgnoreFlags(0x10 | 0x40), 0u);
}

TEST(LineRangeHelpersTest, RowNearALine)
{
    const TDiffItemVector rows = {{0, 0, 0}, {1, -1, 2}, {-1, 1, 2}, {2, 2, 3}, {3, 3, 0}};
    EXPECT_EQ(FindRowNear(true, rows, 3, 2), 3);
    EXPECT_EQ(FindRowNear(true, rows, 3, 1), 1);
    EXPECT_EQ(FindRowNear(true, rows, 0, 3), 4);
    EXPECT_EQ(FindRowNear(false, rows, 4, 1), 2);
    EXPECT_EQ(FindRowNear(false, rows, 0, 9), -1);
    EXPECT_EQ(FindRowNear(true, rows, 7, 0), -1);
}

TEST(LineRangeHelpersTest, MatchingLines)
{
    const TDiffItemVector rows = {{0, 0, 0}, {1, -1, 2}, {2, 1, 3}, {3, -1, 2}, {4, -1, 2}};
    int lf = 1, ll = 3, rf = -1, rl = -1;
    ASSERT_TRUE(FindMatchingLines(rows, true, lf, ll, rf, rl));
    EXPECT_EQ(rf, 1);
    EXPECT_EQ(rl, 1);
    // From left line 3 to the end no row has a right line.
    lf = 3;
    ll = 4;
    EXPECT_FALSE(FindMatchingLines(rows, true, lf, ll, rf, rl));
    // The mirror: right lines 0 and 1 give left lines 0 and 2.
    lf = ll = -1;
    rf = 0;
    rl = 1;
    ASSERT_TRUE(FindMatchingLines(rows, false, lf, ll, rf, rl));
    EXPECT_EQ(lf, 0);
    EXPECT_EQ(ll, 2);
}

TEST(LineRangeHelpersTest, BraceWrappedTexts)
{
    // With single set, braces around one statement are ignored but not those around two: a=b;c=d;
    // equals its wrapped form only when single is false.
    struct {
        const wchar_t* left;
        const wchar_t* right;
        bool single;
        bool equal;
    } const cases[] = {
        {L"a=b;", L"a=b;", true, true},
        {L"a=b;", L"{a=b;}", true, true},
        {L"{a=b;}", L"a=b;", true, true},
        {L"if(x)a=b;", L"if(x){a=b;}", true, true},
        {L"a=b;c=d;", L"{a=b;c=d;}", false, true},
        {L"a=b;c=d;", L"{a=b;c=d;}", true, false},
        {L"a=b;", L"{a=c;}", false, false},
        {L"a=b;", L"(a=b;)", false, false},
        {L"a=b;", L"{a=b;", false, false},
        {L"x", L"x{}", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsBraceWrappedEqual(c.left, c.right, c.single), c.equal)
            << std::string(c.left, c.left + wcslen(c.left)) << " / "
            << std::string(c.right, c.right + wcslen(c.right));

    // Deep nesting is no danger.
    const std::wstring inner = L"a;";
    // A routine that called itself once per pair of braces would go 100,000 calls deep here and
    // could exhaust the stack.
    const std::wstring wrapped = std::wstring(100000, L'{') + inner + std::wstring(100000, L'}');
    EXPECT_TRUE(IsBraceWrappedEqual(inner.c_str(), wrapped.c_str(), false));
}

TEST(LineRangeHelpersTest, StatementRunsGoToTheirRows)
{
    TDiffItemVector rows = {{0, 0, 3}, {1, 1, 3}, {2, 2, 0}};
    // Buffer lines 10 and 11 are the object's lines 0 and 1.
    AddRunsAtPositions(true, rows, 1, 10, {{10, 2, 5}, {11, 0, 1}});
    ASSERT_EQ(rows[0].leftRuns.size(), 1u);
    // The run comes in as start and end, 2 to 5, and is stored as start and length, 2 and 3.
    EXPECT_EQ(rows[0].leftRuns[0], (TInlineRun{2, 3}));
    ASSERT_EQ(rows[1].leftRuns.size(), 1u);
    MarkRowsOfLines(false, rows, 1, 10, {10, 11, 12});
    EXPECT_EQ(rows[0].ignoreFlags, 0u); // it has runs
    EXPECT_EQ(rows[1].ignoreFlags, 0u);
    EXPECT_EQ(rows[2].ignoreFlags, ROW_STATEMENT_UNCHANGED);
}

TEST(LineRangeHelpersTest, LastPositionEntry)
{
    std::map<std::pair<int, int>, int> map;
    UpdateLastPositionEntry(map, {1, 5}, 7);
    // An existing key has its value replaced; a plain map insert would keep the 7.
    UpdateLastPositionEntry(map, {1, 5}, 8);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(std::make_pair(1, 5)), 8);
    UpdateLastPositionEntry(map, {1, 2}, 3);
    EXPECT_EQ(map.size(), 2u);
}

} // namespace

/*
 * Checks how the characters of two paired lines are compared: which runs of each line are marked
 * as changed, when a partly changed word is marked whole, and where an inserted or deleted run is
 * placed among equal characters. The table test and the long-line test go through ComputeCharDiff,
 * which updates the row passed to it. The random test makes character rows with TSequenceDiff and
 * copies them, then runs a plain reference walk on the copy and SnapWordChanges on the rows
 * themselves. Both change their rows in place, so the copy has to be made first.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "RowsText.h"
#include "diff/BaseMatchEngine.h"
#include "diff/CharDiff.h"
#include "diff/LineSimilarity.h"
#include "diff/SequenceDiff.h"
#include "parse/LexChars.h"

namespace {

// Writes the runs as start+length with a blank between them: {0, 1} and {6, 1} become "0+1 6+1",
// and an empty list gives an empty string.
std::string RunsText(const TInlineRunList& runs)
{
    std::string text;
    for (const TInlineRun& run : runs) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(run.start) + '+' + std::to_string(run.length);
    }
    return text;
}

// One row to compare: its texts, the kind it starts with and the settings, then the kind, ignore
// flags and runs expected afterwards.
struct TCharCase {
    const char* name;
    const wchar_t* left;
    const wchar_t* right;
    TDiffItemKind kind;
    int language;
    bool bIgnoreNumbers;
    bool bSnapWords;
    TDiffItemKind kindAfter;
    DWORD flagsAfter;
    const char* leftRuns;
    const char* rightRuns;
};

TEST(CharDiffTest, RowsOfChangedLines)
{
    // Columns count from 0. In "x = 10;" the digits stand at 4 and 5, so a changed last digit is
    // 5+1 by itself and 4+2 once the number is marked whole. cxxxxxr keeps 2 of the 7 letters of
    // counter and is marked whole; countxr keeps 6 of 7 and shows just the changed letter. With
    // numbers ignored the row stays DIFF_CHANGED but has no runs and carries IGNORE_NUMBERS. Once
    // a letter differs too, the flag stays 0 and the letter alone is marked.
    const TCharCase cases[] = {
        {"right line empty", L"int a;", L"", DIFF_CHANGED, 1, false, true, DIFF_CHANGED, 0, "0+6", ""},
        {"left line empty", L"", L"b", DIFF_CHANGED, 1, false, true, DIFF_CHANGED, 0, "", "0+1"},
        {"both empty, normalised", L"", L"", DIFF_EQUAL_NORMALISED, 1, false, true, DIFF_IDENTICAL, 0, "", ""},
        {"identical row", L"same", L"same", DIFF_IDENTICAL, 1, false, true, DIFF_IDENTICAL, 0, "", ""},
        // Half of the number differs: the number is changed whole.
        {"one digit", L"x = 10;", L"x = 12;", DIFF_CHANGED, 1, false, true, DIFF_CHANGED, 0, "4+2", "4+2"},
        {"one digit, no snapping", L"x = 10;", L"x = 12;", DIFF_CHANGED, 1, false, false, DIFF_CHANGED, 0, "5+1",
         "5+1"},
        {"one digit, numbers ignored", L"x = 10;", L"x = 12;", DIFF_CHANGED, 1, true, true, DIFF_CHANGED,
         IGNORE_NUMBERS, "", ""},
        {"a letter is no number", L"x = 10;", L"y = 12;", DIFF_CHANGED, 1, true, true, DIFF_CHANGED, 0, "0+1", "0+1"},
        {"word mostly changed", L"counter = 1;", L"cxxxxxr = 1;", DIFF_CHANGED, 1, false, true, DIFF_CHANGED, 0,
         "0+7", "0+7"},
        {"word mostly changed, no snapping", L"counter = 1;", L"cxxxxxr = 1;", DIFF_CHANGED, 1, false, false,
         DIFF_CHANGED, 0, "1+5", "1+5"},
        {"word mostly kept", L"counter = 1;", L"countxr = 1;", DIFF_CHANGED, 1, false, true, DIFF_CHANGED, 0, "5+1",
         "5+1"},
        {"same word in a changed row", L"counter = 1;", L"counter = 2;", DIFF_CHANGED, 1, false, true, DIFF_CHANGED,
         0, "10+1", "10+1"},
        {"word kept after its first letter", L"counter = 1;", L"kounter = 1;", DIFF_CHANGED, 1, false, true,
         DIFF_CHANGED, 0, "0+1", "0+1"},
        {"normalised without change", L"a  b", L"a  b", DIFF_EQUAL_NORMALISED, 0, false, true, DIFF_IDENTICAL, 0, "",
         ""},
    };
    const TCompareOptions options;
    const int wordThreshold = CBaseMatchEngine::ComputeThreshold(options.GeneralMaxMatchingCoef, 62);
    for (const TCharCase& c : cases) {
        TDiffItem row(0, 0, c.kind);
        TCharDiffSettings settings;
        settings.language = c.language;
        // A threshold of 0 turns the word pass off, so the runs cover exactly the characters that
        // differ.
        settings.wordThreshold = c.bSnapWords ? wordThreshold : 0;
        settings.bIgnoreNumbers = c.bIgnoreNumbers;
        ComputeCharDiff(c.left, static_cast<int>(wcslen(c.left)), c.right, static_cast<int>(wcslen(c.right)), row,
                        settings, options);
        EXPECT_EQ(row.kind, c.kindAfter) << c.name;
        EXPECT_EQ(row.ignoreFlags, c.flagsAfter) << c.name;
        EXPECT_EQ(RunsText(row.leftRuns), c.leftRuns) << c.name;
        EXPECT_EQ(RunsText(row.rightRuns), c.rightRuns) << c.name;
    }
}

TEST(CharDiffTest, InsertionSlidesPastRepeatedCharacters)
{
    // "ab" against "abb": the inserted b shown at the end of the word it extends.
    TDiffItemVector rows = {{0, 0, DIFF_IDENTICAL}, {-1, 1, DIFF_ONE_SIDE}, {1, 2, DIFF_IDENTICAL}};
    // The rows first pair the left b with the second right b. Sliding pairs it with the first one,
    // at 1,1, and leaves right column 2 as the inserted character.
    SlideOneSideRuns(L"ab", L"abb", rows);
    EXPECT_EQ(RowsText(rows), "0,0:0 1,1:0 _,2:2");

    // A deletion the same way round.
    rows = {{0, 0, DIFF_IDENTICAL}, {1, -1, DIFF_ONE_SIDE}, {2, 1, DIFF_IDENTICAL}, {3, 2, DIFF_IDENTICAL}};
    // The deleted parenthesis moves from left column 1 to 2; column 1 now pairs with right column
    // 1, and the closing pair 3,2 keeps its place.
    SlideOneSideRuns(L"a(()", L"a()", rows);
    EXPECT_EQ(RowsText(rows), "0,0:0 1,1:0 2,_:2 3,2:0");

    // A blank stops the move, and so does a run that is not after a word character.
    const TDiffItemVector blank = {{0, 0, DIFF_IDENTICAL}, {-1, 1, DIFF_ONE_SIDE}, {1, 2, DIFF_IDENTICAL}};
    rows = blank;
    // The two blanks on the right are equal, so the run could move from column 1 to 2, yet the
    // rows must come back unchanged.
    SlideOneSideRuns(L"a b", L"a  b", rows);
    EXPECT_EQ(RowsText(rows), RowsText(blank));
    const TDiffItemVector afterSign = {{0, 0, DIFF_IDENTICAL}, {-1, 1, DIFF_ONE_SIDE}, {1, 2, DIFF_IDENTICAL}};
    rows = afterSign;
    // These are the rows of the first case, but here the run follows a semicolon instead of a
    // letter.
    SlideOneSideRuns(L";b", L";bb", rows);
    EXPECT_EQ(RowsText(rows), RowsText(afterSign));
}

// Both kinds count as kept text when the word pass weighs how much of a word survived.
bool IsMatching(const TDiffItem& row)
{
    return row.kind == DIFF_IDENTICAL || row.kind == DIFF_EQUAL_NORMALISED;
}

// The word pass as a plain walk over the rows, character by character.
void ReferenceSnapWordChanges(LPCWSTR left, LPCWSTR right, TDiffItemVector& rows, UINT scale, int threshold)
{
    const int count = static_cast<int>(rows.size());
    for (int q = 0; q < count; ++q) {
        const TDiffItem& row = rows[q];
        // The left character alone decides whether the row lies in a word.
        if (!IsMatching(row) || row.left < 0 || row.right < 0 || !IsWordDigitOrTilde(left[row.left]))
            continue;
        int ls = row.left, le = row.left, rs = row.right, re = row.right;
        ExtendWordBackward(left, ls, true);
        ExtendWordForward(left, le, true);
        ExtendWordBackward(right, rs, true);
        ExtendWordForward(right, re, true);
        // The row itself counts in both numbers; the two walks below add the rows before and after
        // it up to the bounds of its words.
        int total = 1, same = 1;
        if (ls < row.left || rs < row.right) {
            // A side that already stands at its word's start counts as reached, so the walk goes
            // on for the other side only.
            bool gotLeft = ls >= row.left, gotRight = rs >= row.right;
            int lastLeft = row.left, lastRight = row.right;
            for (int p = q - 1; p >= 0; --p) {
                const TDiffItem& r = rows[p];
                if (IsMatching(r))
                    ++same;
                if (r.left >= 0) {
                    lastLeft = r.left;
                    gotLeft = gotLeft || r.left <= ls;
                }
                if (r.right >= 0) {
                    lastRight = r.right;
                    gotRight = gotRight || r.right <= rs;
                }
                if (gotLeft && gotRight) {
                    total += 1;
                    break;
                }
                // One word ended before the other: count this row plus the characters left on the
                // longer side, none of them as kept. With lastRight 5 and rs 3 that adds 3, for
                // the row and columns 4 and 3.
                if (gotLeft || gotRight) {
                    total += gotLeft ? lastRight - rs + 1 : lastLeft - ls + 1;
                    break;
                }
                total += 1;
            }
        }
        // The same count towards the word's end. For the 1 in 10 against 12, followed by one
        // changed row for the last digits, both ends are reached at that row, giving same 1 of
        // total 2.
        if (le > row.left || re > row.right) {
            bool gotLeft = le <= row.left, gotRight = re <= row.right;
            int lastLeft = row.left, lastRight = row.right;
            for (int p = q + 1; p < count; ++p) {
                const TDiffItem& r = rows[p];
                if (IsMatching(r))
                    ++same;
                if (r.left >= 0) {
                    lastLeft = r.left;
                    gotLeft = gotLeft || r.left >= le;
                }
                if (r.right >= 0) {
                    lastRight = r.right;
                    gotRight = gotRight || r.right >= re;
                }
                if (gotLeft && gotRight) {
                    total += 1;
                    break;
                }
                if (gotLeft || gotRight) {
                    total += gotLeft ? re - lastRight + 1 : le - lastLeft + 1;
                    break;
                }
                total += 1;
            }
        }
        // A word whose rows all match is kept whatever the threshold. The kind is changed in
        // place, so a row marked here no longer counts as kept for later rows of the same word;
        // the order from left to right is part of the result.
        if (same != total && ScaledRatioToInt(same, total, scale) < threshold)
            rows[q].kind = DIFF_CHANGED;
    }
}

TEST(CharDiffTest, WordPassAgreesWithAPlainWalk)
{
    // The fixed seed repeats the same sequence of random numbers on each run, so the iteration
    // printed on failure can be found again.
    std::mt19937 random(11);
    // The letter a stands twice to come up more often, which gives repeated characters. The index
    // is taken modulo 9 to leave out the closing 0 character.
    const wchar_t alphabet[] = L"aab_1 ~;(";
    TSequenceDiff<wchar_t> diff(SEQDIFF_DEFAULT_OPTIONS, true);
    for (int iteration = 0; iteration < 2000; ++iteration) {
        std::wstring a, b;
        const int la = 1 + static_cast<int>(random() % 24), lb = 1 + static_cast<int>(random() % 24);
        for (int k = 0; k < la; ++k)
            a += alphabet[random() % 9];
        b = a.substr(0, std::min<size_t>(a.size(), lb));
        // The right text starts as a prefix of the left and gets one overwrite and one insertion
        // per round, so the two stay related: 24 characters give 9 rounds.
        for (int k = 0; k < 1 + la / 3; ++k) {
            if (!b.empty())
                b[random() % b.size()] = alphabet[random() % 9];
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(random() % (b.size() + 1)), alphabet[random() % 9]);
        }
        TDiffItemVector rows;
        diff.DiffInWindows(a.c_str(), static_cast<int>(a.size()), 0, b.c_str(), static_cast<int>(b.size()), 0, rows);
        TDiffItemVector expected = rows;
        // Thresholds run from 1000 to 7999 on a scale of 8192, so both lightly and heavily changed
        // words fall on either side of them.
        const int threshold = 1000 + static_cast<int>(random() % 7000);
        ReferenceSnapWordChanges(a.c_str(), b.c_str(), expected, 8192, threshold);
        SnapWordChanges(a.c_str(), b.c_str(), rows, 8192, threshold);
        ASSERT_EQ(RowsText(rows), RowsText(expected)) << iteration;
    }
}

TEST(CharDiffTest, LongLinesAreDiffedWhole)
{
    // The one change lies beyond column 65535 in a line that is otherwise a single repeated
    // letter, so the run must keep its exact position even there.
    std::wstring a(70000, L'a'), b(70000, L'a');
    b[68000] = L'b';
    TDiffItem row(0, 0, DIFF_CHANGED);
    TCharDiffSettings settings;
    settings.language = 1;
    ComputeCharDiff(a.c_str(), 70000, b.c_str(), 70000, row, settings, TCompareOptions());
    EXPECT_EQ(RunsText(row.leftRuns), "68000+1");
    EXPECT_EQ(RunsText(row.rightRuns), "68000+1");
}

} // namespace

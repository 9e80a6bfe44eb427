/*
 * Checks the score for how alike two lines are, on a scale where 8192 is a perfect match. The
 * expected values cover a measure over the rows of a character diff and one over the longest
 * common subsequence, with an optional floor that rebases middling scores. ComputeLcsLength and
 * RunDiffSimilarity are also held against plainer routines on random lines, with fixed seeds so
 * that a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "diff/LineSimilarity.h"

namespace {

int Similarity(const std::wstring& a, const std::wstring& b, int floor, bool bHalve, bool bTrimming, bool bLcs)
{
    return ComputeLineSimilarity(a.c_str(), static_cast<int>(a.size()), 0, b.c_str(), static_cast<int>(b.size()), 0,
                                 8192, floor, bHalve, bTrimming, bLcs);
}

TEST(LineSimilarityTest, Scores)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int floor;
        bool halve;
        bool trimming;
        bool lcs;
        int score;
    };
    // 5461 is 8192 × 2 / 3 with the fraction dropped. A floor of -1 switches rebasing off. With
    // 2048 the 5461 still stands because it lies above the 61.8 % cap, and a score of 0 is not
    // raised to the floor.
    const Case cases[] = {
        {L"", L"abc", 2048, false, true, false, 0},
        {L"abc", L"", 2048, false, true, true, 0},
        {L"same text", L"same text", 2048, false, true, false, 8192},
        {L"same text", L"same text", 2048, false, false, true, 8192},
        {L"a", L"a", -1, true, true, false, 4096}, // a perfect score on one character, halved
        {L"a", L"a", -1, false, true, false, 8192},
        {L"a", L"a", -1, true, true, true, 8192}, // the subsequence measure counts no identical characters
        {L"abc", L"abd", 2048, false, true, true, 5461},
        {L"abc", L"abd", -1, false, true, false, 5461}, // 2 identical of 3 rows
        {L"abc", L"abd", 2048, false, true, false, 5461},
        {L"abcd", L"wxyz", 2048, false, true, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Similarity(c.a, c.b, c.floor, c.halve, c.trimming, c.lcs), c.score) << c.a << " / " << c.b;
}

TEST(LineSimilarityTest, FloorRebasesTheMiddleScores)
{
    EXPECT_EQ(ApplySimilarityFloor(3000, 40, 8192, 2048), 2088);
    EXPECT_EQ(ApplySimilarityFloor(3000, 4000, 8192, 2048), 5062); // capped at 61.8 %
    EXPECT_EQ(ApplySimilarityFloor(6000, 40, 8192, 2048), 6000);
    EXPECT_EQ(ApplySimilarityFloor(1000, 40, 8192, 2048), 1000);
    // The upper edge: 5061 is still rebased, and with no identical characters it falls to the
    // floor, while 5062 passes unchanged.
    EXPECT_EQ(ApplySimilarityFloor(5061, 0, 8192, 2048), 2048);
    EXPECT_EQ(ApplySimilarityFloor(5062, 0, 8192, 2048), 5062);
    EXPECT_EQ(ApplySimilarityFloor(3000, 40, 8192, -1), 3000);
    // Through the run measure: "abcdefgh" against "abXYZWgh", 4 identical of 8 rows, 4096 → 2052.
    EXPECT_EQ(Similarity(L"abcdefgh", L"abXYZWgh", 2048, false, true, false), 2052);
}

int FullTableLcs(const std::wstring& a, const std::wstring& b)
{
    // The extra row and column of zeros stand for empty prefixes, so the first characters need no
    // special case.
    std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            t[i + 1][j + 1] = a[i] == b[j] ? t[i][j] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    return t[a.size()][b.size()];
}

TEST(LineSimilarityTest, SubsequenceLengthInTwoRows)
{
    std::mt19937 rng(5);
    // Only four letters make chance matches frequent, and length 0 brings in empty lines.
    std::uniform_int_distribution<int> len(0, 40), ch(0, 3);
    for (int k = 0; k < 500; ++k) {
        std::wstring a(len(rng), L'a'), b(len(rng), L'a');
        for (auto& c : a)
            c = static_cast<wchar_t>(L'a' + ch(rng));
        for (auto& c : b)
            c = static_cast<wchar_t>(L'a' + ch(rng));
        ASSERT_EQ(ComputeLcsLength(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size())),
                  FullTableLcs(a, b))
            << std::string(a.begin(), a.end()) << " / " << std::string(b.begin(), b.end());
    }
    // Long lines: a full table would take hundreds of megabytes.
    std::wstring longA(8000, L'x'), longB(8000, L'x');
    // The y matches nothing, so the 4000 characters before it and the 3999 after it make up the
    // result.
    longB[4000] = L'y';
    EXPECT_EQ(ComputeLcsLength(longA.c_str(), 8000, longB.c_str(), 8000), 7999);
}

} // namespace

TEST(LineSimilarityTest, ShortLinesScoreAsTheirRowsDo)
{
    // Short lines are scored without rows: the share and the identical count must be
    // those of the rows of the sequence diff, trimmed or not, on lines of few distinct
    // characters (many runs of one length, where the choice among them decides), on
    // look-alike source lines, and at the length where the rows take over.
    std::mt19937 random(20261228);
    // The generator is captured by reference, so all draws come from one sequence: an added or
    // removed call changes the inputs that follow it.
    auto line = [&](int length, int alphabet) {
        std::wstring text;
        for (int k = 0; k < length; ++k)
            text += static_cast<wchar_t>(L'a' + static_cast<int>(random() % static_cast<unsigned>(alphabet)));
        return text;
    };
    auto edit = [&](std::wstring text, int edits, int alphabet) {
        for (int k = 0; k < edits; ++k) {
            // The position may equal the length. An insertion then appends, while deletion and
            // replacement are skipped. A replacement can also draw the letter already there, so
            // the text may come back unchanged.
            const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            switch (random() % 3) {
            case 0:
                text.insert(at, 1, static_cast<wchar_t>(L'a' + static_cast<int>(random() % static_cast<unsigned>(alphabet))));
                break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = static_cast<wchar_t>(L'a' + static_cast<int>(random() % static_cast<unsigned>(alphabet)));
            }
        }
        return text;
    };
    auto expectSame = [](const std::wstring& a, const std::wstring& b, bool bTrimming) {
        // The two start values differ on purpose: if neither routine set its count, the comparison
        // below would fail instead of passing by accident.
        int identical = -1, identicalByRows = -2;
        const int score = RunDiffSimilarity(a.c_str(), static_cast<int>(a.size()), 0, b.c_str(),
                                            static_cast<int>(b.size()), 0, 8192, bTrimming, identical);
        const int byRows = RunDiffSimilarityByRows(a.c_str(), static_cast<int>(a.size()), 0, b.c_str(),
                                                   static_cast<int>(b.size()), 0, 8192, bTrimming, identicalByRows);
        EXPECT_EQ(score, byRows) << std::string(a.begin(), a.end()) << " / " << std::string(b.begin(), b.end());
        EXPECT_EQ(identical, identicalByRows) << std::string(a.begin(), a.end()) << " / "
                                              << std::string(b.begin(), b.end());
        return score == byRows && identical == identicalByRows;
    };
    int failures = 0;
    // Five failing rounds end the loop, which keeps a broken routine from flooding the output with
    // up to 20,000 rounds of messages.
    for (int round = 0; round < 20000 && failures < 5; ++round) {
        const int alphabet = 1 + static_cast<int>(random() % 6);
        const int length = static_cast<int>(random() % 40);
        const std::wstring a = line(length, alphabet);
        // About half the rounds compare a line with a near copy, one to eight edits away, the
        // others with an unrelated line.
        const std::wstring b = random() % 2 ? edit(a, 1 + static_cast<int>(random() % 8), alphabet)
                                            : line(static_cast<int>(random() % 40), alphabet);
        failures += !expectSame(a, b, round % 2 == 0);
    }
    const std::wstring source[] = {L"    if (m_pLeftObject && m_pRightObject) {",
                                   L"    if (m_pLeftObject != nullptr && m_pRightObject) {",
                                   L"        rows.emplace_back(leftStart + i, -1, DIFF_ONE_SIDE);",
                                   L"        rows.emplace_back(-1, rightStart + j, DIFF_ONE_SIDE);",
                                   L"}",
                                   L"    }",
                                   L"// The rows of every leaf in order, with lines made absolute.",
                                   L"return 0;"};
    // The double loop takes in each line against itself and the pairs in both orders.
    for (const std::wstring& a : source)
        for (const std::wstring& b : source)
            for (const bool bTrimming : {false, true})
                expectSame(a, b, bTrimming);
    // Either side of the length where the rows take over.
    for (const int length : {255, 256, 257}) {
        // Only a has the exact length. The 20 edits can make b shorter or longer, so a pair may
        // straddle the limit.
        const std::wstring a = line(length, 3);
        expectSame(a, edit(a, 20, 3), true);
        expectSame(a, edit(a, 20, 3), false);
    }
}

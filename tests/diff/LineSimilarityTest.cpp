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
    EXPECT_EQ(ApplySimilarityFloor(5061, 0, 8192, 2048), 2048);
    EXPECT_EQ(ApplySimilarityFloor(5062, 0, 8192, 2048), 5062);
    EXPECT_EQ(ApplySimilarityFloor(3000, 40, 8192, -1), 3000);
    // Through the run measure: "abcdefgh" against "abXYZWgh", 4 identical of 8 rows, 4096 → 2052.
    EXPECT_EQ(Similarity(L"abcdefgh", L"abXYZWgh", 2048, false, true, false), 2052);
}

int FullTableLcs(const std::wstring& a, const std::wstring& b)
{
    std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            t[i + 1][j + 1] = a[i] == b[j] ? t[i][j] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    return t[a.size()][b.size()];
}

TEST(LineSimilarityTest, SubsequenceLengthInTwoRows)
{
    std::mt19937 rng(5);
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
    longB[4000] = L'y';
    EXPECT_EQ(ComputeLcsLength(longA.c_str(), 8000, longB.c_str(), 8000), 7999);
}

} // namespace

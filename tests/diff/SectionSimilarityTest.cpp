/*
 * Checks the name, content and key rules for pairing sections on literal inputs; key results are
 * compared as text, where "1,_:2" is left item 1 alone and ":0" ends an equal pair.
 */
#include <gtest/gtest.h>

#include "RowsText.h"
#include "diff/SectionSimilarity.h"

namespace {

TEST(SectionSimilarityTest, NamesReachTheSectionThreshold)
{
    TCompareOptions options;
    EXPECT_TRUE(AreSectionNamesSimilar(L"compute", L"compute", options));
    // The score is the shared length over the longer name's, scaled to 8192: 7 * 8192 / 10 = 5734,
    // and the threshold lies between the two scores here.
    EXPECT_TRUE(AreSectionNamesSimilar(L"compute", L"computeAll", options));        // 7 of 10: 5734
    EXPECT_FALSE(AreSectionNamesSimilar(L"compute", L"computeAllValues", options)); // 7 of 16: 3584
    EXPECT_FALSE(AreSectionNamesSimilar(L"", L"compute", options));
    options.GenIsMatchGoodNameFunc = false;
    // With the option off, even identical names fail.
    EXPECT_FALSE(AreSectionNamesSimilar(L"compute", L"compute", options));
}

TEST(SectionSimilarityTest, ContentLimit)
{
    TCompareOptions options;
    EXPECT_EQ(GetContentSimilarityLimit(options), 3112);
}

TEST(SectionSimilarityTest, KeysPairSectionsAndLeaveBlocksOneSided)
{
    TDiffItemVector rows;
    DiffObjectKeys({11, 22, 33}, {11, 44, 33}, rows);
    // Keys 22 and 44 differ, so each gets its own row instead of sharing a changed one.
    EXPECT_EQ(RowsText(rows), "0,0:0 1,_:2 _,1:2 2,2:0");

    // A short run of blocks (key 0) in the middle is no anchor: the unmatched range
    // becomes one-sided rows, left first.
    rows.clear();
    DiffObjectKeys({11, 0, 22, 33}, {11, 44, 0, 33}, rows);
    EXPECT_EQ(RowsText(rows), "0,0:0 1,_:2 2,_:2 _,1:2 _,2:2 3,3:0");

    rows.clear();
    DiffObjectKeys({}, {}, rows);
    EXPECT_TRUE(rows.empty());
}

} // namespace

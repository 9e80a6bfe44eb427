// Diffmarks: their names, the refusals, the numbering, and the section captions.
#include "compare/CompareDocTestSupport.h"

namespace {

class DiffmarkTest : public CompareDocTest {};

TEST_F(DiffmarkTest, BlockNamesUseNormalDiffNotation)
{
    struct Case {
        const char* name;
        std::vector<std::string> left, right;
        // Screen row for the caret, counted from 0; -1 takes the first row of the first block
        // instead.
        int row;
        const char* expected;
    };
    const Case cases[] = {
        {"changed lines", {"a", "b", "c", "d"}, {"a", "x", "B", "C", "D", "d"}, -1, "2,3c2,5"},
        {"left only", {"1", "2", "3", "4", "5", "6", "7", "8"}, {"1", "2", "3", "4", "5", "6", "8"}, 6, "7d6"},
        {"right only", {"1", "2", "3", "4", "5", "6", "7", "10"}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 7,
         "7a8,9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.left, c.right));
        ASSERT_TRUE(doc.HasDiffPairs());
        int first = 0, last = 0;
        ASSERT_TRUE(doc.GetBlockRowRange(0, 0, first, last));
        left.caret = CPoint(0, c.row >= 0 ? c.row : first);
        const int number = doc.AddBlockDiffmark();
        ASSERT_GE(number, 0);
        EXPECT_EQ(Utf8(doc.FindDiffmark(number)->name), c.expected);
        EXPECT_TRUE(doc.IsRowDiffmarked(first));
        // Removing the marks must also clear the row flag, not just empty the map.
        doc.RemoveAllDiffmarks();
        EXPECT_FALSE(doc.IsRowDiffmarked(first));
    }
}

TEST_F(DiffmarkTest, MarkingTwiceIsRefused)
{
    ASSERT_TRUE(Open({"a", "b", "c"}, {"a", "B", "c"}));
    left.caret = CPoint(0, 1);
    ASSERT_EQ(doc.AddBlockDiffmark(), 0);
    EXPECT_EQ(doc.AddBlockDiffmark(), -1);
    EXPECT_EQ(answers.asked.back(), "The block has been diffmarked.Don't need diffmark again.");
    left.caret = CPoint(0, 0);
    EXPECT_EQ(doc.AddBlockDiffmark(), -1); // not in a block: no message
    // Still the one message from the second attempt on row 1, which proves that the refusal
    // outside a block was silent.
    EXPECT_EQ(answers.asked.size(), 1u);
}

TEST_F(DiffmarkTest, OnlyTheHighestNumberIsReused)
{
    ASSERT_TRUE(Open({"a", "b", "c", "d", "e"}, {"a", "B", "c", "D", "e"}));
    left.caret = CPoint(0, 1);
    ASSERT_EQ(doc.AddBlockDiffmark(), 0);
    left.caret = CPoint(0, 3);
    ASSERT_EQ(doc.AddBlockDiffmark(), 1);
    // Number 0 remains, so the next is 0 + 1 = 1. The caret is still on row 3, whose block is free
    // to be marked again.
    doc.RemoveDiffmark(1);
    EXPECT_EQ(doc.GetNextDiffmarkNumber(), 1);
    EXPECT_EQ(doc.AddBlockDiffmark(), 1);
    // Now only 1 remains and the next number is 2: the gap at 0 is not filled.
    doc.RemoveDiffmark(0);
    EXPECT_EQ(doc.GetNextDiffmarkNumber(), 2);
    // This block lost its mark with number 0, so there is nothing to remove here, while row 3
    // still gives back 1.
    left.caret = CPoint(0, 1);
    EXPECT_EQ(doc.RemoveDiffmarkAtCaret(), -1);
    left.caret = CPoint(0, 3);
    EXPECT_EQ(doc.RemoveDiffmarkAtCaret(), 1);
    EXPECT_TRUE(doc.GetDiffmarkMap().empty());
}

const std::vector<std::string> kLeft = {"int One()", "{", "    return 1;", "}", "int Two()", "{", "    return 2;", "}"};
const std::vector<std::string> kRight = {"int One()", "{", "    return 1;", "}", "int Two()", "{", "    return 20;", "}"};

TEST_F(DiffmarkTest, SectionsAndTheBlocksInsideThem)
{
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
    ASSERT_TRUE(Open(kLeft, kRight, cpp));
    // The caret is in the body of Two, whose section starts at row 4; marking from any inner row
    // must cover that first row too.
    left.caret = CPoint(0, 6);
    const int section = doc.AddSectionDiffmarkAtCaret();
    ASSERT_GE(section, 0);
    EXPECT_EQ(Utf8(doc.FindDiffmark(section)->name), "[Left&Right] Two( )  ");
    EXPECT_TRUE(doc.IsRowInDiffmarkedPair(4));
    EXPECT_EQ(doc.AddSectionDiffmarkAtCaret(), -1);
    EXPECT_EQ(answers.asked.back(), "The section has been diffmarked.Don't need diffmark again.");
    // Row 6 is also a differing block, but the mark on its section blocks a mark of its own, with
    // a different message.
    EXPECT_EQ(doc.AddBlockDiffmark(), -1);
    EXPECT_EQ(answers.asked.back(),
              "The section including the block has been diffmarked.\nPlease remove it and then diffmark this block.");
    // An identical section is not in the list of differing pairs: no index to keep it by.
    left.caret = CPoint(0, 1);
    EXPECT_EQ(doc.AddSectionDiffmarkAtCaret(), -1);
}

TEST_F(DiffmarkTest, ARescanDropsDiffmarksAndTheirMarks)
{
    ASSERT_TRUE(Open({"a", "b", "c"}, {"a", "B", "c"}));
    left.caret = CPoint(0, 1);
    ASSERT_GE(doc.AddBlockDiffmark(), 0);
    doc.Rescan();
    EXPECT_TRUE(doc.GetDiffmarkMap().empty());
    EXPECT_FALSE(doc.IsRowInDiffmarkedBlock(1));
    // The caret has not moved, so a mark left over from before the rescan would make this return
    // -1.
    EXPECT_GE(doc.AddBlockDiffmark(), 0);
}

} // namespace

// The wrap breaks of one line and the wrap table both views share.
#include "compare/CompareDocTestSupport.h"

namespace {

TEST(ComputeWrapBreaksTest, BreaksAtWordsTabsAndTheWidth)
{
    struct Case {
        const wchar_t* text;
        int tabSize, width;
        std::vector<int> breaks;
    };
    const Case cases[] = {
        // A three-letter word straddling the edge of a line one longer than the width
        // goes to the next row whole.
        {L"abcde fgh", 4, 8, {6}},
        // A word longer than the width is cut at the width.
        {L"abcdefghij", 4, 4, {4, 8}},
        // A tab that does not fit starts the next row.
        {L"abc\tx", 4, 6, {3}},
        // A tab wider than the row stays at the start of its row; the row breaks after it.
        {L"\tab", 4, 3, {1}},
        // The width-th character is a space: one break, before the last character.
        {L"abcd e", 4, 5, {5}},
        {L"short", 4, 10, {}},
        {L"", 4, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(CString(c.text)));
        std::vector<int> breaks;
        EXPECT_EQ(ComputeWrapBreaks(c.text, static_cast<int>(wcslen(c.text)), c.tabSize, c.width, breaks),
                  static_cast<int>(c.breaks.size()));
        EXPECT_EQ(breaks, c.breaks);
    }
}

class WordWrapTest : public CompareDocTest {};

TEST_F(WordWrapTest, BothSidesTakeTheTallerRowCount)
{
    left.columns = right.columns = 10;
    ASSERT_TRUE(Open({"short", "alpha beta gamma", "end"}, {"short", "alpha beta gamma delta epsilon", "end"}));
    ASSERT_EQ(Rows(), "= short | short\n* alpha beta gamma | alpha beta gamma delta epsilon\n= end | end\n");
    doc.SetWordWrap(true);
    // Row 1 takes two rows on the left and four on the right: both get three extra.
    EXPECT_EQ(doc.GetExtraWrapRowCount(0, false), 0);
    EXPECT_EQ(doc.GetExtraWrapRowCount(1, false), 3);
    EXPECT_EQ(doc.GetFirstWrapRow(1, false), 1);
    EXPECT_EQ(doc.GetFirstWrapRow(2, false), 5);
    EXPECT_EQ(doc.GetWrapRowStart(&left, 1, 0, false), 10);
    EXPECT_EQ(doc.GetWrapRowStart(&right, 1, 2, false), 23);
    EXPECT_EQ(doc.GetWrapRowStart(&left, 1, 1, false), 16);
    EXPECT_EQ(doc.GetBuiltWrapCount(), 3);

    // A change from line 1 on drops the records from there only.
    doc.ResetWrapTable(&left, 1, -1);
    EXPECT_EQ(doc.GetBuiltWrapCount(), 1);
    EXPECT_EQ(doc.GetFirstWrapRow(2, false), 5);

    // Without word wrap every line is one row.
    doc.SetWordWrap(false);
    EXPECT_EQ(doc.GetExtraWrapRowCount(1, false), 0);
    EXPECT_EQ(doc.GetFirstWrapRow(2, false), 2);
}

TEST_F(WordWrapTest, WholeLineBreaksShareTheLeftOnesForIdenticalRows)
{
    left.columns = right.columns = 6;
    ASSERT_TRUE(Open({"identical words", "left side text"}, {"identical words", "right side words here"}));
    doc.BuildWholeLineBreaks(0, &left, &right);
    EXPECT_EQ(doc.GetExtraWrapRowCount(0, true), 2);
    EXPECT_EQ(doc.GetWrapRowStart(&right, 0, 0, true), doc.GetWrapRowStart(&left, 0, 0, true));
    doc.BuildWholeLineBreaks(1, &left, &right);
    EXPECT_EQ(doc.GetExtraWrapRowCount(1, true), 3);
}

} // namespace

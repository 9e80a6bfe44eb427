// The window-free column arithmetic: tab expansion, columns, the character at a
// column and the wrap breaks.
#include <gtest/gtest.h>

#include "text/ui/TextLayout.h"
#include "text/ui/WrapTable.h"

using namespace dyvex::view;

TEST(TextLayoutTest, TabsStopAtMultiplesCountedFromTheLineStart)
{
    struct Case {
        const wchar_t* line;
        int first, count;
        bool marks;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"a\tb", 0, 3, false, L"a   b"},
        {L"a\tb", 1, 2, false, L"   b"},     // a piece from the middle keeps the stop
        {L"abc\tx", 3, 2, true, L"\x2192x"}, // a tab of width 1 is a lone arrow
        {L"\tx y", 0, 4, true, L"\x2192   x\x2022y"},
        {L"plain", 1, 3, false, L"lai"},
        {L"x", 0, 0, false, L""},
    };
    for (const Case& c : cases) {
        CString out;
        ExpandTabs(c.line, c.first, c.count, 4, c.marks, out);
        EXPECT_STREQ(out.GetString(), c.expected) << c.line << " " << c.first;
    }
}

TEST(TextLayoutTest, ColumnsAndTheCharacterAtAColumn)
{
    const wchar_t* line = L"ab\tcd";
    EXPECT_EQ(ColumnOfChar(line, 2, 4, CountOneColumnEach), 2);
    EXPECT_EQ(ColumnOfChar(line, 3, 4, CountOneColumnEach), 4);
    EXPECT_EQ(LineDisplayLength(line, 5, 4, CountOneColumnEach), 6);
    EXPECT_EQ(LineDisplayLength(L"\t", 1, 4, CountOneColumnEach), 4);
    // A column inside a tab lands after the tab; a column on a character's end after
    // that character.
    EXPECT_EQ(CharAtColumn(line, 0, 5, 3, 4, CountOneColumnEach), 3);
    EXPECT_EQ(CharAtColumn(line, 0, 5, 1, 4, CountOneColumnEach), 1);
    EXPECT_EQ(CharAtColumn(line, 3, 5, 1, 4, CountOneColumnEach), 4); // counted from the row start
    EXPECT_EQ(CharAtColumn(line, 0, 5, 0, 4, CountOneColumnEach), 0);
    EXPECT_EQ(CharAtColumn(line, 0, 5, 99, 4, CountOneColumnEach), 5);
}

TEST(TextLayoutTest, WrapBreaksAfterBlanksOrAtTheWidth)
{
    struct Case {
        const wchar_t* line;
        int width;
        std::vector<int> breaks;
    };
    const Case cases[] = {
        {L"hello world", 8, {6}},
        {L"abcdefghij", 4, {4, 8}},
        {L"ab cd ef", 20, {}},
        {L"a\tbcdef", 5, {2}},
        {L"", 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeWrapBreaks(c.line, static_cast<int>(wcslen(c.line)), c.width, 4, CountOneColumnEach),
                  c.breaks)
            << c.line;
}

TEST(TextLayoutTest, WrapTableRowsFollowTheBreaks)
{
    const wchar_t* lines[] = {L"abcdefghij", L"", L"hello world"};
    CWrapTable table;
    table.Build(3, 4, 4, [&](int line, int& length) {
        length = static_cast<int>(wcslen(lines[line]));
        return lines[line];
    });
    EXPECT_EQ(table.GetFirstWrapRow(0), 0);
    EXPECT_EQ(table.GetExtraWrapRowCount(0), 2);
    EXPECT_EQ(table.GetFirstWrapRow(1), 3);
    EXPECT_EQ(table.GetFirstWrapRow(2), 4);
    EXPECT_EQ(table.GetWrapRowStart(0, 1), 8);
    EXPECT_EQ(table.GetWrapRowStart(0, 2), 10); // past the last break: the line length
}

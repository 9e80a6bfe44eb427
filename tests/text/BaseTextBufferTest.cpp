#include "text/BaseTextBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "text/TextBufferServices.h"
#include "text/TextBufferTestSupport.h"

namespace {

using dyvex::test::PlainTextBuffer;
using dyvex::test::RecordingView;
using Lines = std::vector<std::wstring>;

void Fill(CBaseTextBuffer& buffer, const Lines& lines)
{
    buffer.FreeAll(true);
    for (const std::wstring& l : lines)
        buffer.InsertLine(l.c_str(), -1, -1, false);
}

TEST(BaseTextBuffer, InitNewLeavesOneEmptyLine)
{
    CBaseTextBuffer buffer;
    RecordingView view;
    buffer.SetView(&view);
    buffer.SetReadOnly(true);
    ASSERT_TRUE(buffer.InitNew(1));
    EXPECT_EQ(buffer.GetTextLineCount(), 1);
    EXPECT_EQ(buffer.GetLineLength(0), 0);
    EXPECT_EQ(buffer.GetScreenLineCount(), 1);
    EXPECT_EQ(buffer.GetScreenLineInfo(0).m_pOwner, nullptr);
    EXPECT_FALSE(buffer.IsReadOnly());
    EXPECT_FALSE(buffer.IsModified());
    EXPECT_EQ(buffer.GetLineEndStyle(), 1);
    EXPECT_EQ(buffer.GetUndoCount(), 0);
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].flags, 0x1000u);
    EXPECT_EQ(view.notices[0].line, -1);
    EXPECT_STREQ(buffer.GetRuntimeClass()->m_lpszClassName, "CBaseTextBuffer");
}

TEST(BaseTextBuffer, InsertTextSplitsAtLineFeedsOnly)
{
    PlainTextBuffer buffer;
    Fill(buffer, {L"headtail"});
    CPoint end;
    buffer.InsertTextAt(CPoint(4, 0), L"one\r\ntwo\nthree", end, TEditFlag::Edit);
    EXPECT_EQ(buffer.Lines(), (Lines{L"headone", L"two", L"threetail"}));
    EXPECT_EQ(end, CPoint(5, 2));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(buffer.GetTextLineFlags(i) & kLineChanged);

    Fill(buffer, {L"ab"});
    buffer.InsertTextAt(CPoint(1, 0), L"x\ry", end, TEditFlag::Edit);
    EXPECT_EQ(buffer.Lines(), (Lines{L"ax\ryb"})); // a lone CR stays in the line
    Fill(buffer, {L"ab"});
    buffer.InsertTextAt(CPoint(1, 0), L"x\n\ry", end, TEditFlag::Edit);
    EXPECT_EQ(buffer.Lines(), (Lines{L"ax", L"yb"})); // LF CR is one break
    Fill(buffer, {L"a"});
    buffer.InsertTextAt(CPoint(0, 1), L"new", end, TEditFlag::Edit);
    EXPECT_EQ(buffer.Lines(), (Lines{L"a", L"new"}));
}

// Lines appended as views of one store read as their texts, keep a cut mark, and take
// edits without touching the lines next to them in the store.
TEST(BaseTextBuffer, LinesAppendedAsViewsEditAlone)
{
    PlainTextBuffer buffer;
    Fill(buffer, {L"first"});
    const std::wstring source[] = {L"alpha", L"", L"gamma"};
    buffer.AppendLinesAsViews({source[0], source[1], source[2]}, {true, false});
    EXPECT_EQ(buffer.Lines(), (Lines{L"first", L"alpha", L"", L"gamma"}));
    EXPECT_TRUE(buffer.GetTextLineFlags(1) & kLineNoLineEnd);
    EXPECT_FALSE(buffer.GetTextLineFlags(2) & kLineNoLineEnd);
    EXPECT_FALSE(buffer.GetTextLineFlags(3) & kLineNoLineEnd);
    buffer.AppendToLine(1, L" and more", -1);
    buffer.AppendToLine(2, L"beta", -1);
    CPoint end;
    buffer.InsertTextAt(CPoint(1, 3), L"X", end, TEditFlag::Edit);
    EXPECT_EQ(buffer.Lines(), (Lines{L"first", L"alpha and more", L"beta", L"gXamma"}));
    buffer.AppendLinesAsViews({}, {});
    EXPECT_EQ(buffer.GetTextLineCount(), 4);
    buffer.FreeAll(true);
    EXPECT_EQ(buffer.GetTextLineCount(), 0);
}

TEST(BaseTextBuffer, DeleteTextRange)
{
    PlainTextBuffer buffer;
    Fill(buffer, {L"0123456", L"l1", L"l2", L"l3", L"l4", L"l5"});
    buffer.DeleteTextRange(CPoint(2, 0), CPoint(5, 0), TEditFlag::Edit);
    EXPECT_EQ(buffer.GetLineText(0), std::wstring(L"0156"));
    buffer.DeleteTextRange(CPoint(0, 3), CPoint(0, 5), TEditFlag::Edit);
    EXPECT_EQ(buffer.Lines(), (Lines{L"0156", L"l1", L"l2", L"l5"}));
    buffer.DeleteTextRange(CPoint(1, 1), CPoint(1, 3), TEditFlag::Edit);
    EXPECT_EQ(buffer.Lines(), (Lines{L"0156", L"l5"}));
}

TEST(BaseTextBuffer, CopyTextRangeJoinsWithTheBuffersLineEnd)
{
    CBaseTextBuffer buffer;
    Fill(buffer, {L"first", L"middle", L"last"});
    buffer.SetLineEndStyle(0);
    CString text;
    buffer.CopyTextRange(CPoint(2, 0), CPoint(2, 2), text);
    EXPECT_EQ(text, L"rst\r\nmiddle\r\nla");
    buffer.SetLineEndStyle(1);
    buffer.CopyTextRange(CPoint(1, 1), CPoint(3, 1), text);
    EXPECT_EQ(text, L"id");
}

TEST(BaseTextBuffer, InsertLinesAtKeepsOrderAndSkipsTheEmptyLast)
{
    CBaseTextBuffer buffer;
    Fill(buffer, {L"a", L"d"});
    CStringArray strings;
    strings.Add(L"b");
    strings.Add(L"c");
    strings.Add(L"");
    int last = 0;
    EXPECT_TRUE(buffer.InsertLinesAt(1, strings, last, TEditFlag::Edit, true));
    EXPECT_EQ(last, 3);
    EXPECT_EQ(buffer.GetTextLineCount(), 4);
    EXPECT_STREQ(buffer.GetLineText(1), L"b");
    EXPECT_STREQ(buffer.GetLineText(2), L"c");
    EXPECT_STREQ(buffer.GetLineText(3), L"d");
    EXPECT_FALSE(buffer.InsertLinesAt(0, CStringArray(), last, TEditFlag::Edit, false));
}

// Pairs stand for themselves here: a pair value p owns rows and lines shifted by p.
class ShiftingMapper : public IPairRowMapper {
public:
    int RowToLine(CObjectPair* pair, int side, int row) override { return row - Shift(pair); }
    int LineToRow(CObjectPair* pair, int side, int line) override { return line + Shift(pair); }
    static int Shift(CObjectPair* pair) { return static_cast<int>(reinterpret_cast<std::intptr_t>(pair)); }
};

TEST(BaseTextBuffer, ScreenAndTextLinesThroughTheirOwners)
{
    ShiftingMapper mapper;
    SetPairRowMapper(&mapper);
    CBaseTextBuffer buffer;
    Fill(buffer, {L"a", L"b"});
    auto* shiftOne = reinterpret_cast<CObjectPair*>(std::intptr_t{1});
    buffer.AddScreenLine(nullptr); // a gap row without owner
    buffer.AddScreenLine(shiftOne);
    buffer.AddScreenLine(shiftOne);
    buffer.SetScreenLineOwner(0, shiftOne);
    EXPECT_EQ(buffer.ScreenLineToTextLine(0), -1);
    EXPECT_EQ(buffer.ScreenLineToTextLine(2), 1);
    EXPECT_EQ(buffer.ScreenLineToTextLine(9), -1);
    EXPECT_EQ(buffer.TextLineToScreenLine(0), 1);
    EXPECT_EQ(buffer.TextLineToScreenLine(1), -1); // no owner
    EXPECT_EQ(buffer.TextLineToScreenLine(2), 2);  // the line count maps to itself
    int first = 0, last = 0;
    buffer.FindTextLinesInScreenRange(0, -1, first, last, false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    buffer.FindTextLinesInScreenRange(0, 0, first, last, true);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    buffer.ScreenRangeToTextRange(0, 2, first, last, false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    SetPairRowMapper(nullptr);
}

// A buffer whose table of line owners can be counted.
class COwnerCountingBuffer : public CBaseTextBuffer {
public:
    std::size_t OwnerPlaces() const { return m_lineOwners.size(); }
};

// Each text line keeps its owner through edits that move lines, through compares that
// hand every line to new pairs again and again (the table of owners then drops the
// pairs no line holds any more), and forgets it when the lines go.
TEST(BaseTextBuffer, LinesKeepTheirOwnersThroughEditsAndRepeatedCompares)
{
    // Pairs are only compared here, never followed.
    static char pairs[20000];
    auto pair = [](int i) { return reinterpret_cast<CObjectPair*>(&pairs[i]); };
    COwnerCountingBuffer buffer;
    Lines names;
    for (int i = 0; i < 60; ++i)
        names.push_back(L"line " + std::to_wstring(i));
    Fill(buffer, names);
    ASSERT_EQ(buffer.GetTextLineCount(), 60);
    std::vector<CObjectPair*> expected(60, nullptr);
    auto check = [&](const char* when) {
        ASSERT_EQ(static_cast<int>(expected.size()), buffer.GetTextLineCount()) << when;
        for (int line = 0; line < buffer.GetTextLineCount(); ++line)
            EXPECT_EQ(buffer.GetLineOwner(line), expected[static_cast<std::size_t>(line)]) << when << ", line " << line;
    };
    check("before any compare");
    EXPECT_EQ(buffer.GetLineOwner(-1), nullptr);
    EXPECT_EQ(buffer.GetLineOwner(60), nullptr);

    // Rounds of compares, each with pairs of its own: ranges, single lines, and lines
    // left without owner.
    int next = 0;
    for (int round = 0; round < 300; ++round) {
        // The last lines keep the owners of the first compare through all the others.
        for (int first = 0; first < (round == 0 ? 60 : 54); first += 6) {
            CObjectPair* owner = (round + first) % 7 == 0 ? nullptr : pair(next++ % 20000);
            buffer.SetScreenLinesOwner(first, first + 4, owner);
            std::fill(expected.begin() + first, expected.begin() + first + 5, owner);
            CObjectPair* single = pair(next++ % 20000);
            buffer.SetScreenLineOwner(first + 5, single);
            expected[static_cast<std::size_t>(first + 5)] = single;
        }
        check("a round of compares");
    }
    check("after the compares");
    // The table holds what the lines hold, and what came since it last dropped the rest.
    EXPECT_LE(buffer.OwnerPlaces(), 2u * 4096u);

    // Ranges partly outside the lines, and owners set again to one placed long ago.
    buffer.SetScreenLinesOwner(-5, 1, pair(3));
    buffer.SetScreenLinesOwner(58, 70, expected[10]);
    buffer.SetScreenLinesOwner(40, 30, pair(4)); // empty: nothing changes
    buffer.SetScreenLineOwner(-1, pair(5));
    buffer.SetScreenLineOwner(60, pair(5));
    std::fill(expected.begin(), expected.begin() + 2, pair(3));
    std::fill(expected.begin() + 58, expected.end(), expected[10]);
    check("ranges at the ends");

    // Lines moved by edits take their owners along; new lines have none (a line split
    // keeps its record, and so its owner, for the part before the split).
    CPoint end;
    ASSERT_TRUE(buffer.InsertTextAt(CPoint(0, 2), L"new\nlines\n", end, TEditFlag::Edit));
    expected.insert(expected.begin() + 3, {nullptr, nullptr});
    check("lines inserted");
    EXPECT_TRUE(buffer.DeleteTextLines(10, 19));
    expected.erase(expected.begin() + 10, expected.begin() + 20);
    check("lines deleted");

    buffer.FreeAll(true);
    EXPECT_EQ(buffer.GetTextLineCount(), 0);
    EXPECT_EQ(buffer.OwnerPlaces(), 1u);
    buffer.InitNew(kLineEndUnix);
    EXPECT_EQ(buffer.GetLineOwner(0), nullptr);
}

TEST(UpdateContexts, InsertAndDeleteMovePoints)
{
    CInsertContext insert(CPoint(3, 2), CPoint(1, 4), true);
    struct Case {
        CPoint before, after;
    };
    for (Case c : {Case{{5, 1}, {5, 1}}, Case{{1, 3}, {1, 5}}, Case{{2, 2}, {2, 2}}, Case{{5, 2}, {3, 4}}}) {
        CPoint p = c.before;
        insert.RecalcPoint(nullptr, p);
        EXPECT_EQ(p, c.after) << c.before.x << "," << c.before.y;
    }
    CDeleteContext erase(CPoint(3, 2), CPoint(1, 4), true);
    for (Case c : {Case{{5, 1}, {5, 1}}, Case{{1, 6}, {1, 4}}, Case{{4, 4}, {6, 2}}, Case{{0, 3}, {3, 2}},
                   Case{{2, 2}, {2, 2}}}) {
        CPoint p = c.before;
        erase.RecalcPoint(nullptr, p);
        EXPECT_EQ(p, c.after) << c.before.x << "," << c.before.y;
    }
    CDeleteContext collapse(CPoint(3, 2), CPoint(1, 4), false);
    CPoint p(9, 9);
    collapse.RecalcPoint(nullptr, p);
    EXPECT_EQ(p, CPoint(3, 2));
}

} // namespace

// Text search of the view: a table of patterns, flags and start points over small
// buffers, the block end, wrap-around, bad expressions and the text for the dialog.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Responder.h"
#include "platform/ui/test/UiTestHarness.h"
#include "text/ui/TextSearch.h"
#include "text/ui/VxTextView.h"
#include "ViewTestSupport.h"

using namespace dyvex::test;

namespace {

// Runs the view's text search over small buffers and checks whether a hit is reported, where it
// starts and how long it is. Each test loads lines, with one screen row per text line, attaches
// the buffer and calls the search on the view directly. The strict responder collects the messages
// a search asks to show, so tests can demand one for a bad expression and none elsewhere. The line
// functions under the view's search are also called on their own.
class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view.CreateEx(0, nullptr, L"view", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
        ui->Pump();
    }
    void TearDown() override
    {
        view.DetachBuffer();
        if (view.m_hWnd)
            view.DestroyWindow();
        ui->Pump();
    }
    void Load(std::initializer_list<const wchar_t*> lines)
    {
        // The view is detached while the lines are replaced, so it does not watch a half-filled
        // buffer.
        view.DetachBuffer();
        FillBuffer(buffer, lines);
        view.AttachBuffer(&buffer);
    }
    dyvex::StrictResponder responder;
    UiTestHarness* ui = &UiTestHarness::Get();
    // Declared before the buffer, so it is built first and destroyed last; the buffer's screen
    // lines are added with the owner this type supplies.
    IdentityRows rows;
    CBaseTextBuffer buffer;
    CVxTextView view;
};

struct SearchCase {
    const char* name;
    std::vector<const wchar_t*> lines;
    const wchar_t* pattern;
    CPoint start;
    int flags;
    bool wrap;
    bool found;
    // Place and length are compared only for an expected hit, so cases without one leave them
    // empty.
    CPoint at;
    int length;
};

} // namespace

TEST_F(SearchFixture, SearchTable)
{
    const int C = kFindMatchCase, W = kFindWholeWord, U = kFindUp, R = kFindRegex;
    // An upward hit must end at or before the start: from column 5 of "foo b foo" the one at 0
    // ends at 3 and counts, the one at 6 does not. From column 0 the search moves to the row above
    // and takes its last hit. Expressions see the whole line and not just the part after the
    // start, so `^` fails at column 3 of "foofoo" and `\b` sees the "b" before column 2 of "abcd".
    // With whole word, "foox" is rejected and the search goes on to "foo" at column 5.
    const SearchCase cases[] = {
        {"case off finds upper case", {L"xx ABC"}, L"abc", {0, 0}, 0, false, true, {3, 0}, 3},
        {"case on does not", {L"xx ABC"}, L"abc", {0, 0}, C, false, false, {}, 0},
        {"whole word skips an underscore word", {L"foo_bar foo"}, L"foo", {0, 0}, W, false, true, {8, 0}, 3},
        {"whole word skips a longer word", {L"xfoo foo"}, L"foo", {0, 0}, W, false, true, {5, 0}, 3},
        {"whole word skips a digit after", {L"foo1 foo"}, L"foo", {0, 0}, W | C, false, true, {5, 0}, 3},
        {"forward from the middle of a line", {L"foo foo", L"foo"}, L"foo", {1, 0}, 0, false, true, {4, 0}, 3},
        {"forward goes to later lines", {L"foo x", L"y foo"}, L"foo", {1, 0}, 0, false, true, {2, 1}, 3},
        {"up: the last hit ending before the start", {L"foo a foo", L"foo b foo"}, L"foo", {5, 1}, U, false,
         true, {0, 1}, 3},
        {"up: the last hit of an earlier line", {L"foo a foo", L"foo b foo"}, L"foo", {0, 1}, U, false, true,
         {6, 0}, 3},
        {"up without wrap fails at the top", {L"x foo", L"y"}, L"foo", {2, 0}, U, false, false, {}, 0},
        {"up with wrap comes round from the end", {L"x", L"y foo"}, L"foo", {0, 0}, U, true, true, {2, 1}, 3},
        {"forward wrap from the last line", {L"needle", L"x", L"y"}, L"needle", {0, 2}, 0, true, true, {0, 0}, 6},
        {"forward without wrap fails", {L"needle", L"x", L"y"}, L"needle", {0, 2}, 0, false, false, {}, 0},
        {"regex a.c with its place and length", {L"xxabc"}, L"a.c", {0, 0}, R, false, true, {2, 0}, 3},
        {"regex ^ is the line start, not a caret sign", {L"x^foo"}, L"^foo", {0, 0}, R, false, false, {}, 0},
        {"regex ^ at the line start", {L"foo"}, L"^foo", {0, 0}, R, false, true, {0, 0}, 3},
        {"regex ^ does not match at the start point", {L"foofoo"}, L"^foo", {3, 0}, R | C, false, false, {}, 0},
        {"regex $ at the line end", {L"ab ab"}, L"ab$", {0, 0}, R, false, true, {3, 0}, 2},
        {"regex \\W stays \\W without match case", {L"ab cd"}, L"\\W", {0, 0}, R, false, true, {2, 0}, 1},
        {"regex \\b word boundaries", {L"abcd cd"}, L"\\bcd\\b", {0, 0}, R, false, true, {5, 0}, 2},
        {"regex \\b sees the character before the start", {L"abcd"}, L"\\bcd", {2, 0}, R, false, false, {}, 0},
        {"regex ignores case through the engine", {L"xx ABC"}, L"a[b]c", {0, 0}, R, false, true, {3, 0}, 3},
        {"regex whole word retries", {L"foox foo"}, L"fo+", {0, 0}, R | W, false, true, {5, 0}, 3},
        {"regex up on the same line", {L"a1 a2 a3"}, L"a\\d", {6, 0}, R | U, false, true, {3, 0}, 2},
        {"an empty match is no match", {L"abc"}, L"x*", {0, 0}, R, false, false, {}, 0},
    };
    for (const SearchCase& c : cases) {
        view.DetachBuffer();
        // Each text line gets its own screen row, so the points in the table are the same in both
        // countings.
        buffer.FreeAll(true);
        for (const wchar_t* line : c.lines) {
            buffer.InsertLine(line, -1, -1, false);
            buffer.AddScreenLine(IdentityRows::Owner());
        }
        view.AttachBuffer(&buffer);
        CPoint found(-1, -1);
        int length = -1;
        const bool hit = view.FindText(c.pattern, c.start, c.flags, c.wrap, found, length);
        EXPECT_EQ(hit, c.found) << c.name;
        if (hit && c.found) {
            EXPECT_EQ(found, c.at) << c.name;
            EXPECT_EQ(length, c.length) << c.name;
        }
    }
    // Holds for the whole table: a search that merely finds nothing must not ask for a message.
    EXPECT_TRUE(responder.Empty());
}

TEST_F(SearchFixture, AHitPastTheBlockEndIsOutsideTheBlock)
{
    Load({L"abc abc", L"abc"});
    CPoint found;
    int length = 0;
    // The second abc starts inside the block but ends past it.
    EXPECT_FALSE(view.FindTextInBlock(L"abc", CPoint(1, 0), CPoint(0, 0), CPoint(5, 0), 0, false, found, length));
    // The two points after the start are the block's begin and end. The second "abc" covers
    // columns 4 to 6, so an end at 7 just admits it and an end at 5 does not. The start at column
    // 1 already rules out the first one.
    EXPECT_TRUE(view.FindTextInBlock(L"abc", CPoint(1, 0), CPoint(0, 0), CPoint(7, 0), 0, false, found, length));
    EXPECT_EQ(found, CPoint(4, 0));
    // With wrap the search goes round once inside the block.
    EXPECT_TRUE(view.FindTextInBlock(L"abc", CPoint(1, 0), CPoint(0, 0), CPoint(5, 0), 0, true, found, length));
    EXPECT_EQ(found, CPoint(0, 0));
    // An empty block has no room for a hit, even with wrap and with an "abc" right at the start
    // point.
    EXPECT_FALSE(view.FindTextInBlock(L"abc", CPoint(0, 0), CPoint(2, 0), CPoint(2, 0), 0, true, found, length));
}

TEST_F(SearchFixture, AGapLineNeverYieldsAHit)
{
    Load({L"x", L"y"});
    buffer.AddScreenLine(IdentityRows::Owner()); // a screen line without a text line
    view.AttachBuffer(&buffer);
    CPoint found;
    int length = 0;
    // Row 2 exists only as a screen row. The search starts right on it and must cope with having
    // no text there.
    EXPECT_FALSE(view.FindText(L".", CPoint(0, 2), kFindRegex, false, found, length));
    EXPECT_FALSE(view.FindText(L"^", CPoint(0, 2), kFindRegex, false, found, length));
}

TEST_F(SearchFixture, ABadExpressionIsToldForEachSearchAndFindsNothing)
{
    Load({L"(a)"});
    CPoint found;
    int length = 0;
    EXPECT_FALSE(view.FindText(L"(", CPoint(0, 0), kFindRegex, true, found, length));
    auto requests = responder.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text, CString(L"Illegal regular expression: ("));
    EXPECT_FALSE(view.FindText(L"(", CPoint(0, 0), kFindRegex | kFindUp, true, found, length));
    // The second search reports the expression again, so the count grows to 2. Each search gives
    // one message even though wrap is on.
    EXPECT_EQ(responder.Requests().size(), 2u);
    responder.Clear();
    // As plain text the same pattern is found.
    EXPECT_TRUE(view.FindText(L"(", CPoint(0, 0), 0, false, found, length));
    EXPECT_TRUE(responder.Empty());
}

// An expression that would backtrack without end stops the search with its own
// message instead of freezing the window; on an ordinary line it still finds.
TEST_F(SearchFixture, AnExpressionTooComplexStopsTheSearchAndSaysSo)
{
    // The nested repeats can divide sixty letters in a vast number of ways, and the "!" makes
    // every one of them fail at `$`.
    const std::wstring words = std::wstring(60, L'w') + L"!";
    Load({L"one", words.c_str(), L"ww"});
    CPoint found;
    int length = 0;
    // The lines "one" and "ww" would both match and wrap is on, so a false result shows that the
    // search stops at the difficult line instead of skipping it.
    EXPECT_FALSE(view.FindText(L"^(\\w+\\s?)*$", CPoint(0, 1), kFindRegex, true, found, length));
    auto requests = responder.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text, CString(L"The regular expression is too complex to match: ^(\\w+\\s?)*$"));
    responder.Clear();
    EXPECT_TRUE(view.FindText(L"^(\\w+\\s?)*$", CPoint(0, 2), kFindRegex, false, found, length));
    EXPECT_EQ(found, CPoint(0, 2));
    EXPECT_TRUE(responder.Empty());

    CLineMatcher matcher(L"(a|b)*c", kFindRegex);
    // There is no "c" in the line, so -1 is right in any case. What matters is that the call
    // returns at all for a group repeated over 100000 characters.
    std::wstring line(100000, L'a');
    int hitLength = 0;
    EXPECT_EQ(matcher.FindFirst(line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()), hitLength),
              -1);
}

TEST(FindStringInLine, PlainRegexAndWholeWord)
{
    int length = 0;
    EXPECT_EQ(FindStringInLine(L"xfoo foo", L"foo", true, false, length), 5);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(FindStringInLine(L"xxabc", L"a.c", false, true, length), 2);
    EXPECT_EQ(FindStringInLine(L"abc", L"ABC", false, false, length, false), 0);
    EXPECT_EQ(FindStringInLine(L"abc", L"ABC", false, false, length, true), -1);
    // An invalid expression gives the same -1 as a missing match, so a caller cannot tell the two
    // apart by the result.
    EXPECT_EQ(FindStringInLine(L"abc", L"[", false, true, length), -1);
}

TEST_F(SearchFixture, TextForFind)
{
    Load({L"hello world", L"a b", L"next"});
    CString text;
    auto caretAt = [&](CPoint p) { view.MoveCursorTo(p, true, true, false, false); };
    // Without a selection the word under the caret is offered. Column 4 is still on the "o" of
    // "hello", while column 5 is the blank after it and gives nothing.
    caretAt(CPoint(4, 0));
    EXPECT_TRUE(view.GetTextForFind(text));
    EXPECT_EQ(text, CString(L"hello"));
    caretAt(CPoint(5, 0));
    EXPECT_FALSE(view.GetTextForFind(text));
    caretAt(CPoint(0, 1));
    EXPECT_FALSE(view.GetTextForFind(text)) << "a one-letter word";
    view.SetSelection(CPoint(6, 0), CPoint(11, 0));
    EXPECT_TRUE(view.GetTextForFind(text));
    EXPECT_EQ(text, CString(L"world"));
    view.SetSelection(CPoint(0, 0), CPoint(0, 1));
    EXPECT_FALSE(view.GetTextForFind(text)) << "a whole line";
    view.SetSelection(CPoint(6, 0), CPoint(2, 1));
    EXPECT_TRUE(view.GetTextForFind(text)) << "into the next line";
    // This selection ends two rows below its start and is refused, while the one before it, ending
    // in the very next row, was accepted.
    view.SetSelection(CPoint(6, 0), CPoint(2, 2));
    EXPECT_FALSE(view.GetTextForFind(text));
}

#include "text/LineInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "text/BaseTextBuffer.h"

namespace {

TEST(CText, CapacityRule)
{
    for (auto [length, capacity] : {std::pair{0, 16}, {14, 16}, {15, 32}, {16, 32}, {31, 48}}) {
        CText text;
        const std::wstring chars(static_cast<std::size_t>(length), L'x');
        text.SetText(chars.c_str(), length);
        EXPECT_EQ(text.GetCapacity(), capacity) << length;
        EXPECT_EQ(text.GetLength(), length);
        EXPECT_EQ(text.GetText()[length], 0);
    }
}

TEST(CText, AppendGrowsByStepsOf16AndKeepsTheTerminator)
{
    CText text;
    text.SetText(L"abcdefghijklmn", -1); // 14 characters, capacity 16
    text.AppendText(L"xyz", 3);
    EXPECT_EQ(text.GetCapacity(), 32);
    EXPECT_EQ(text.GetLength(), 17);
    EXPECT_STREQ(text.GetText(), L"abcdefghijklmnxyz");
    text.AppendText(L"ignored", 0);
    EXPECT_EQ(text.GetLength(), 17);
}

// A text set whole holds only its characters until an append: appends that stay within
// the capacity and appends past it both keep the text, its terminator and the capacity
// of the rule (the sanitizers catch a write past what was allocated).
TEST(CText, AppendsAfterSetKeepTheCapacityRule)
{
    struct TCase {
        int length, appended, capacity;
    };
    const TCase cases[] = {{0, 1, 16}, {3, 12, 16}, {3, 13, 32}, {14, 1, 16}, {15, 1, 32}, {16, 15, 32},
                           {16, 16, 48}, {40, 100, 144}};
    for (const TCase& c : cases) {
        const std::wstring head(static_cast<std::size_t>(c.length), L'h');
        const std::wstring tail(static_cast<std::size_t>(c.appended), L't');
        CText text;
        text.SetText(head.c_str(), c.length);
        text.AppendText(tail.c_str(), c.appended);
        EXPECT_EQ(text.GetCapacity(), c.capacity) << c.length << "+" << c.appended;
        EXPECT_EQ(text.GetText(), head + tail);
        text.AppendText(L"ab", 2);
        EXPECT_EQ(text.GetText(), head + tail + L"ab");
        EXPECT_GE(text.GetCapacity(), c.length + c.appended + 3);
    }
}

TEST(CText, CopyTailAndTruncate)
{
    CText text;
    text.SetText(L"hello", -1);
    std::unique_ptr<wchar_t[]> tail;
    int count = -1;
    text.CopyTail(5, true, tail, count);
    EXPECT_EQ(tail, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(text.GetText(), L"hello");
    text.CopyTail(2, true, tail, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::wstring(tail.get(), 3), L"llo");
    EXPECT_STREQ(text.GetText(), L"he");
    text.Truncate(7);
    EXPECT_EQ(text.GetLength(), 2);
}

// A view cut short keeps the capacity of the text it showed, as a line set whole and
// then cut does, and leaves the store it showed as it was: it takes its own characters.
TEST(CText, AViewCutShortKeepsItsCapacityAndTheStore)
{
    struct TCase {
        const char* name;
        std::function<void(CText&)> cut;
        const wchar_t* text;
    };
    const TCase cases[] = {
        {"truncated", [](CText& t) { t.Truncate(2); }, L"th"},
        {"tail copied and cut", [](CText& t) {
             std::unique_ptr<wchar_t[]> tail;
             int count = 0;
             t.CopyTail(3, true, tail, count);
             EXPECT_EQ(count, 16);
         }, L"thi"},
        {"cut to nothing", [](CText& t) { t.Truncate(0); }, L""},
    };
    for (const TCase& c : cases) {
        wchar_t store[] = L"this line is twenty";
        CText set, view;
        set.SetText(store, 19);
        view.SetView(store, 19);
        ASSERT_EQ(view.GetCapacity(), 32) << c.name;
        c.cut(set);
        c.cut(view);
        EXPECT_STREQ(view.GetText(), c.text) << c.name;
        EXPECT_STREQ(store, L"this line is twenty") << c.name;
        EXPECT_FALSE(view.IsView()) << c.name;
        EXPECT_EQ(view.GetCapacity(), set.GetCapacity()) << c.name;
        EXPECT_EQ(view.GetCapacity(), 32) << c.name;
        // What follows an append is the same for both.
        for (CText* text : {&set, &view})
            text->AppendText(L"0123456789", 10);
        EXPECT_STREQ(view.GetText(), set.GetText()) << c.name;
        EXPECT_EQ(view.GetCapacity(), set.GetCapacity()) << c.name;
    }
    // Cut at or past its end, a view stays one.
    wchar_t store[] = L"kept";
    CText view;
    view.SetView(store, 4);
    view.Truncate(4);
    std::unique_ptr<wchar_t[]> tail;
    int count = -1;
    view.CopyTail(4, true, tail, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(view.IsView());
    EXPECT_EQ(view.GetCapacity(), 16);
}

TEST(SpliceCharArray, RemovingFromTheMiddleZeroesTheFreedEnd)
{
    std::unique_ptr<wchar_t[]> array(new wchar_t[16]());
    std::wcscpy(array.get(), L"abcdefgh");
    int size = 8, capacity = 16;
    SpliceCharArray(array, size, capacity, -3, 2, 64);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::wstring(array.get(), 5), L"abfgh");
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(array[static_cast<std::size_t>(i)], 0);
    SpliceCharArray(array, size, capacity, 2, 1, 64);
    EXPECT_EQ(std::wstring(array.get(), 7), (std::wstring{L'a', 0, 0, L'b', L'f', L'g', L'h'}));
    SpliceCharArray(array, size, capacity, 20, 0, 0);
    EXPECT_EQ(capacity, 64);
    EXPECT_EQ(size, 27);
    EXPECT_EQ(array[20], L'a');
}

TEST(ModificationCount, EditSaveUndoMarks)
{
    CBaseTextBuffer buffer;
    buffer.InitNew(0);
    buffer.SetLineFlag(0, kLineChanged, true); // an edit
    buffer.SetLineFlag(0, kLineChanged, false); // its undo
    EXPECT_EQ(buffer.GetTextLineFlags(0) & (kLineChanged | kLineChangedSaved), 0u);

    buffer.SetLineFlag(0, kLineChanged, true);
    const_cast<CLineInfo&>(buffer.GetLineInfo(0)).MarkSaved(); // what a save does
    buffer.SetLineFlag(0, kLineChanged, true);
    EXPECT_EQ(buffer.GetTextLineFlags(0) & (kLineChanged | kLineChangedSaved), DWORD(kLineChanged));
    buffer.SetLineFlag(0, kLineChanged, false);
    EXPECT_EQ(buffer.GetTextLineFlags(0) & (kLineChanged | kLineChangedSaved), DWORD(kLineChangedSaved));
    buffer.SetLineFlag(0, kLineChanged, false);
    EXPECT_EQ(buffer.GetTextLineFlags(0) & (kLineChanged | kLineChangedSaved), 0u);
}

// The edit counts ride with the line's own characters: whatever change the characters
// go through, from a view of a loaded store or from nothing, the counts come along, the
// text stays what it was and the store a view showed is never written.
TEST(ModificationCount, CountsSurviveEveryChangeOfTheCharacters)
{
    struct TCase {
        const char* name;
        void (*change)(CLineInfo&);
        const wchar_t* text;
    };
    const TCase cases[] = {
        {"none", [](CLineInfo&) {}, L"loaded"},
        {"append within the capacity", [](CLineInfo& l) { l.AppendText(L"+", 1); }, L"loaded+"},
        {"append past the capacity",
         [](CLineInfo& l) { l.AppendText(L"0123456789abcdefghij", -1); }, L"loaded0123456789abcdefghij"},
        {"two appends", [](CLineInfo& l) { l.AppendText(L"ab", 2), l.AppendText(L"cd", 2); }, L"loadedabcd"},
        {"append of its own characters", [](CLineInfo& l) { l.AppendText(l.GetText(), l.GetLength()); },
         L"loadedloaded"},
        {"set whole", [](CLineInfo& l) { l.SetText(L"other", -1); }, L"other"},
        {"truncate then append", [](CLineInfo& l) { l.Truncate(2), l.AppendText(L"x", 1); }, L"lox"},
        {"tail cut off",
         [](CLineInfo& l) {
             std::unique_ptr<wchar_t[]> tail;
             int count = 0;
             l.CopyTail(3, true, tail, count);
         },
         L"loa"},
        {"moved", [](CLineInfo& l) { CLineInfo moved(std::move(l)); l = std::move(moved); }, L"loaded"},
    };
    for (const TCase& c : cases) {
        wchar_t store[] = L"loaded";
        CLineInfo line;
        line.SetView(store, 6);
        EXPECT_TRUE(line.IsView()) << c.name;
        line.SetModifyCounts(3, 2);
        EXPECT_FALSE(line.IsView()) << c.name; // the counts need characters of its own
        c.change(line);
        EXPECT_EQ(line.GetModifyCount(), 3) << c.name;
        EXPECT_EQ(line.GetSavedModifyCount(), 2) << c.name;
        EXPECT_STREQ(line.GetText(), c.text) << c.name;
        EXPECT_STREQ(store, L"loaded") << c.name;
        line.MarkSaved();
        EXPECT_EQ(line.GetSavedModifyCount(), 3) << c.name;
        line.Clear();
        EXPECT_EQ(line.GetModifyCount(), 0) << c.name;
        EXPECT_EQ(line.GetSavedModifyCount(), 0) << c.name;
    }

    CLineInfo empty; // no characters at all yet
    empty.SetModifyCounts(1, 0);
    EXPECT_EQ(empty.GetModifyCount(), 1);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_STREQ(empty.GetText(), L"");
    empty.AppendText(L"abc", 3);
    EXPECT_EQ(empty.GetModifyCount(), 1);
    EXPECT_STREQ(empty.GetText(), L"abc");

    wchar_t store[] = L"kept";
    CLineInfo view;
    view.SetView(store, 4);
    view.SetModifyCounts(0, 0); // nothing to keep: the line stays a view
    EXPECT_TRUE(view.IsView());
    view.MarkSaved();
    EXPECT_TRUE(view.IsView());
}

TEST(TokenClasses, Ranges)
{
    for (int t = 0; t <= 28; ++t) {
        EXPECT_EQ(IsCommentToken(t), t >= 5 && t <= 9) << t;
        EXPECT_EQ(IsWordOrPreprocessorToken(t), (t >= 2 && t <= 5) || (t >= 21 && t <= 23)) << t;
        EXPECT_EQ(IsOperatorOrBracketToken(t), t == 11 || t == 17 || t == 18) << t;
    }
}

} // namespace

/*
 * Pins down CString at its edges: out-of-range slices, trimming, searching, tokenizing, case
 * folding, direct buffer access and ANSI conversion. Each test builds its own strings.
 */
#include <gtest/gtest.h>

#include "platform/base/String.h"

namespace {

TEST(CStringTest, SlicesClampTheirArguments)
{
    const CString s(L"Compare");
    EXPECT_EQ(s.Left(3), L"Com");
    EXPECT_EQ(s.Left(99), L"Compare");
    EXPECT_EQ(s.Left(-1), L"");
    EXPECT_EQ(s.Mid(3), L"pare");
    EXPECT_EQ(s.Mid(3, 2), L"pa");
    EXPECT_EQ(s.Mid(10), L"");
    EXPECT_EQ(s.Right(4), L"pare");
    EXPECT_EQ(s.Right(40), L"Compare");
}

TEST(CStringTest, TrimTreatsCarriageReturnAsSpace)
{
    CString s(L" \t value \r\n");
    s.Trim();
    EXPECT_EQ(s, L"value");
    CString t(L"xxvaluexx");
    t.Trim(L'x');
    EXPECT_EQ(t, L"value");
}

TEST(CStringTest, FindReplaceRemove)
{
    CString s(L"a.b.c");
    EXPECT_EQ(s.Find(L'.'), 1);
    EXPECT_EQ(s.Find(L'.', 2), 3);
    EXPECT_EQ(s.ReverseFind(L'.'), 3);
    EXPECT_EQ(s.Find(L"b.c"), 2);
    EXPECT_EQ(s.Find(L'z'), -1);
    EXPECT_EQ(s.Replace(L".", L"::"), 2);
    EXPECT_EQ(s, L"a::b::c");
    // Two dots became two colons each, so four characters go.
    EXPECT_EQ(s.Remove(L':'), 4);
    EXPECT_EQ(s, L"abc");
}

TEST(CStringTest, TokenizeSkipsEmptyTokens)
{
    const CString s(L";a;;bc;");
    // Carries the position between calls. Leading and doubled separators are skipped, and -1 marks
    // the end, which the empty result comes with.
    int pos = 0;
    EXPECT_EQ(s.Tokenize(L";", pos), L"a");
    EXPECT_EQ(s.Tokenize(L";", pos), L"bc");
    EXPECT_EQ(s.Tokenize(L";", pos), L"");
    EXPECT_EQ(pos, -1);
}

TEST(CStringTest, CompareNoCaseIgnoresCaseOfNonAsciiLetters)
{
    EXPECT_EQ(CString(L"ÉTÉ").CompareNoCase(L"été"), 0);
    EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
    EXPECT_GT(CString(L"b").CompareNoCase(L"A"), 0);
}

TEST(CStringTest, BufferRoundTrip)
{
    CString s;
    wchar_t* p = s.GetBuffer(10);
    p[0] = L'h';
    p[1] = L'i';
    // ReleaseBuffer is given no length and finds it from this terminator.
    p[2] = L'\0';
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(s, L"hi");
}

TEST(CStringTest, NarrowTextIsAnsi)
{
    // In Windows-1252 0x80 is the euro sign and 0xe9 is é. The Chinese character has no code there
    // and becomes a question mark.
    const char bytes[] = {'\x80', 'a', '\xe9', 0};
    EXPECT_EQ(CString(bytes), L"\u20aca\u00e9");
    EXPECT_EQ(CStringA(CString(L"\u20ac\u4e2d")), "\x80?");
}

} // namespace

/*
 * Checks the wide-character C runtime and Win32 string helpers: parsing numbers, bounded copies,
 * comparisons that ignore or weigh case, and formatting numbers. Expected values cover the return
 * code as well as the buffer contents, because a failed copy or conversion is expected to leave an
 * empty string behind. Several checks reuse one buffer, so their order matters.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/base/WideCrt.h"

namespace {

TEST(WideCrtTest, TextToIntegerTable)
{
    // i is the result clamped to the int range, and i64 the one clamped to 64 bits.
    struct Case {
        const wchar_t* text;
        int i;
        long long i64;
    };
    // Parsing skips white space, including U+3000 and U+00A0, takes at most one sign and stops at
    // the first character that is not a digit. Thus "+-5" and "0x1F" both give 0, and "3.9" gives
    // 3.
    const Case cases[] = {
        {L"42", 42, 42},
        {L"  \t-17xyz", -17, -17},
        {L"+8", 8, 8},
        {L"\u3000\u00a09", 9, 9},
        {L"", 0, 0},
        {L"abc", 0, 0},
        {L"-", 0, 0},
        {L"+-5", 0, 0},
        {L"- 5", 0, 0},
        {L"007", 7, 7},
        {L"12 34", 12, 12},
        {L"3.9", 3, 3},
        {L"0x1F", 0, 0},
        {L"2147483647", INT_MAX, 2147483647LL},
        {L"2147483648", INT_MAX, 2147483648LL},
        {L"-2147483648", INT_MIN, -2147483648LL},
        {L"-2147483649", INT_MIN, -2147483649LL},
        {L"99999999999999999999", INT_MAX, LLONG_MAX},
        {L"-9223372036854775808", INT_MIN, LLONG_MIN},
        {L"-9223372036854775809", INT_MIN, LLONG_MIN},
        {L"\uff15", 0, 0}, // only ASCII digits count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_wtoi(c.text), c.i) << c.text;
        // The long version is held to the int limits too, even where long is wider.
        EXPECT_EQ(_wtol(c.text), static_cast<long>(c.i)) << c.text;
        EXPECT_EQ(_wtoi64(c.text), c.i64) << c.text;
        EXPECT_EQ(_ttoi(c.text), c.i) << c.text;
    }
    EXPECT_EQ(_wtoi(nullptr), 0);
    EXPECT_DOUBLE_EQ(_wtof(L"  1.5e2x"), 150.0);
    EXPECT_DOUBLE_EQ(_wtof(L"-0.25"), -0.25);
    EXPECT_DOUBLE_EQ(_wtof(L"x"), 0.0);
}

TEST(WideCrtTest, SecureCopiesTruncateOrFailAsAsked)
{
    wchar_t buf[5];
    // Four characters and the terminator fill the buffer, and STRUNCATE reports that text was
    // dropped.
    EXPECT_EQ(wcsncpy_s(buf, L"abcdefgh", _TRUNCATE), STRUNCATE);
    EXPECT_STREQ(buf, L"abcd");
    EXPECT_EQ(wcsncpy_s(buf, L"abcd", _TRUNCATE), 0);
    EXPECT_STREQ(buf, L"abcd");
    EXPECT_EQ(wcsncpy_s(buf, L"abcdefgh", 3), 0);
    EXPECT_STREQ(buf, L"abc");
    // Five characters plus a terminator need six places. Without _TRUNCATE this is an error, and
    // the buffer is emptied.
    EXPECT_EQ(wcsncpy_s(buf, L"abcdefgh", 5), ERANGE);
    EXPECT_STREQ(buf, L"");
    // count bounds the read: the source needs no terminator within it.
    const wchar_t unterminated[3] = {L'x', L'y', L'z'};
    EXPECT_EQ(wcsncpy_s(buf, 5, unterminated, 3), 0);
    EXPECT_STREQ(buf, L"xyz");
    EXPECT_EQ(wcsncpy_s(buf, 5, nullptr, 0), 0);
    EXPECT_EQ(wcsncpy_s(nullptr, 5, L"a", 1), EINVAL);

    EXPECT_EQ(wcscpy_s(buf, L"abcd"), 0);
    EXPECT_EQ(wcscpy_s(buf, L"abcde"), ERANGE);
    EXPECT_STREQ(buf, L"");
    EXPECT_EQ(wcscpy_s(buf, L"ab"), 0);
    EXPECT_EQ(wcscat_s(buf, L"cd"), 0);
    EXPECT_STREQ(buf, L"abcd");
    // The buffer already holds four characters, so one more leaves no room for the terminator.
    EXPECT_EQ(wcscat_s(buf, L"e"), ERANGE);
    EXPECT_STREQ(buf, L"");
    EXPECT_EQ(_tcscpy_s(buf, L"t"), 0);
}

TEST(WideCrtTest, CaseBlindComparisons)
{
    EXPECT_EQ(_wcsicmp(L"\u00c9t\u00c9", L"\u00e9t\u00e9"), 0);
    EXPECT_LT(_wcsicmp(L"abc", L"ABD"), 0);
    EXPECT_GT(_wcsicmp(L"abcd", L"ABC"), 0);
    // The underscore lies between the upper-case and lower-case letters in code order, so
    // comparing in upper case would reverse this result.
    EXPECT_LT(_wcsicmp(L"_", L"a"), 0); // letters are compared in lower case
    EXPECT_EQ(_wcsnicmp(L"HelloX", L"helloY", 5), 0);
    EXPECT_NE(_wcsnicmp(L"HelloX", L"helloY", 6), 0);
    EXPECT_EQ(_tcsicmp(L"\u0416", L"\u0436"), 0);
    EXPECT_EQ(_stricmp("MiXeD", "mixed"), 0);
    EXPECT_LT(_stricmp("a", "B"), 0);
    EXPECT_EQ(lstrcmpiW(L"ABC", L"abc"), 0);
    // This is not code order, in which "B" comes before "a". Letters are compared first, and case
    // decides only between otherwise equal strings, lower case coming first.
    EXPECT_LT(lstrcmpW(L"a", L"B"), 0);
    EXPECT_LT(lstrcmpW(L"abc", L"Abc"), 0);
    EXPECT_EQ(lstrcmpW(L"same", L"same"), 0);
    EXPECT_EQ(lstrcmpW(nullptr, L""), 0);
    EXPECT_EQ(lstrlenW(L"four"), 4);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    wchar_t dest[8];
    EXPECT_EQ(lstrcpyW(dest, L"copy"), dest);
    EXPECT_STREQ(dest, L"copy");
}

TEST(WideCrtTest, NumbersToTextAndCaseChanges)
{
    wchar_t buf[40];
    EXPECT_EQ(_itow_s(-123, buf, 10), 0);
    EXPECT_STREQ(buf, L"-123");
    // Outside base 10 a negative number is written as its unsigned bit pattern. For long that is
    // 32 bits, as the binary case below shows.
    EXPECT_EQ(_itow_s(-1, buf, 16), 0);
    EXPECT_STREQ(buf, L"ffffffff");
    EXPECT_EQ(_itow_s(INT_MIN, buf, 10), 0);
    EXPECT_STREQ(buf, L"-2147483648");
    EXPECT_EQ(_ltow_s(-1L, buf, 2), 0);
    EXPECT_STREQ(buf, L"11111111111111111111111111111111");
    EXPECT_EQ(_i64tow_s(LLONG_MIN, buf, 10), 0);
    EXPECT_STREQ(buf, L"-9223372036854775808");
    EXPECT_EQ(_i64tow_s(-1, buf, 16), 0);
    EXPECT_STREQ(buf, L"ffffffffffffffff");
    EXPECT_EQ(_ultow_s(35ul, buf, 36), 0);
    EXPECT_STREQ(buf, L"z");
    EXPECT_EQ(_itow_s(5, buf, 1), EINVAL);
    wchar_t small[3];
    // "-12" needs four places with its terminator, but the buffer has three.
    EXPECT_EQ(_itow_s(-12, small, 10), ERANGE);
    EXPECT_STREQ(small, L"");
    EXPECT_EQ(_itow_s(12, small, 10), 0);
    EXPECT_STREQ(small, L"12");

    wchar_t text[] = L"\u00c9t\u00e9 \u0416";
    EXPECT_EQ(_wcsupr_s(text), 0);
    EXPECT_STREQ(text, L"\u00c9T\u00c9 \u0416");
    EXPECT_EQ(_wcslwr_s(text), 0);
    EXPECT_STREQ(text, L"\u00e9t\u00e9 \u0436");
    wchar_t unterminated[2] = {L'a', L'b'};
    // No terminator lies within the given size, so the call is refused.
    EXPECT_EQ(_wcsupr_s(unterminated, 2), EINVAL);

    wchar_t* dup = _wcsdup(L"dup");
    ASSERT_NE(dup, nullptr);
    EXPECT_STREQ(dup, L"dup");
    // The copy belongs to the caller and is released with free.
    std::free(dup);
    EXPECT_EQ(_wcsdup(nullptr), nullptr);
}

} // namespace

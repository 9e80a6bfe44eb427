/*
 * Checks the conversions between narrow bytes and wide text, first through the Win32-style calls
 * and then through the dyvex helpers and conversion classes. Failing calls return 0 and leave
 * their reason in GetLastError, which the tests read straight afterwards. The ANSI code page is a
 * setting that outlasts a single call: the tests expect 1252, and the one that switches it to
 * UTF-8 puts 1252 back before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/WinError.h"

namespace {

TEST(CodePageTest, Every1252ByteRoundTrips)
{
    char bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<char>(i);
    wchar_t wide[256];
    ASSERT_EQ(MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, bytes, 256, wide, 256), 256);
    EXPECT_EQ(wide[0x41], L'A');
    EXPECT_EQ(wide[0x80], L'\u20ac');
    EXPECT_EQ(wide[0x9F], L'\u0178');
    EXPECT_EQ(wide[0xE9], L'\u00e9');
    // Code page 1252 assigns no character to these five bytes. Each maps to the code of the same
    // value, so the strict flag accepts it and the round trip loses nothing.
    for (int hole : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(wide[hole], static_cast<wchar_t>(hole));
    char back[256];
    // Starts as TRUE so that the call has to clear it.
    BOOL usedDefault = TRUE;
    ASSERT_EQ(WideCharToMultiByte(1252, 0, wide, 256, back, 256, nullptr, &usedDefault), 256);
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(std::string(back, 256), std::string(bytes, 256));
    // CP_ACP is 1252 by default.
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(dyvex::WideToAnsi(wide, 256), std::string(bytes, 256));
}

TEST(CodePageTest, UnmappableCharactersBecomeTheDefaultCharacter)
{
    // Five characters and the NUL give the 6 bytes expected below: a, ?, 0x80 for the euro sign,
    // b, and a single ? for the emoji.
    const wchar_t text[] = L"a\u4e2d\u20acb\U0001F600";
    char out[16];
    BOOL usedDefault = FALSE;
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, &usedDefault), 6);
    // The literal is split because "b" is a hex digit and would otherwise be read as part of \x80.
    EXPECT_STREQ(out, "a?\x80" "b?");
    EXPECT_TRUE(usedDefault);
    // An explicit count of 2 writes no NUL, so the result is compared by length.
    ASSERT_EQ(WideCharToMultiByte(1252, 0, text, 2, out, sizeof out, "#", &usedDefault), 2);
    EXPECT_EQ(std::string(out, 2), "a#");
}

TEST(CodePageTest, LengthsSizesAndFailures)
{
    // -1 converts through the NUL and counts it; a null target asks for the size.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", 3, nullptr, 0), 2);
    // One byte for h, two for the accented letter and one for the NUL.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"h\u00e9", -1, nullptr, 0, nullptr, nullptr), 4);

    wchar_t small[2];
    SetLastError(0);
    // "abc" with its NUL needs 4 places and only 2 are offered.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char narrow[2];
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"abc", 3, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    wchar_t wide[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // Without the strict flag the bad byte becomes U+FFFD and still counts as one character.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 8), 2);
    EXPECT_EQ(wide[1], L'\ufffd');
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    // Validation also applies when the target size is 0 and only a length is asked for.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, narrow, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

    // UTF-8 has no default character, and unknown code pages are refused.
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", 1, narrow, 2, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(932, 0, "a", 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 8), 0);
}

TEST(CodePageTest, TheAnsiCodePageCanBeUtf8)
{
    ASSERT_TRUE(dyvex::SetAnsiCodePage(CP_UTF8));
    EXPECT_EQ(dyvex::AnsiToWide("\xC3\xA9", 2), L"\u00e9");
    EXPECT_EQ(std::string(CW2A(L"\u4e2d")), "\xE4\xB8\xAD");
    // A refused code page leaves the current one in force.
    EXPECT_FALSE(dyvex::SetAnsiCodePage(437));
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    ASSERT_TRUE(dyvex::SetAnsiCodePage(1252));
    // The same two bytes are one character in UTF-8 and two in 1252.
    EXPECT_EQ(dyvex::AnsiToWide("\xC3\xA9", 2), L"\u00c3\u00a9");
}

TEST(CodePageTest, ConversionClasses)
{
    EXPECT_STREQ(CW2A(L"\u00e9\u4e2d"), "\xE9?");
    EXPECT_STREQ(CW2A(L"\u00e9", CP_UTF8), "\xC3\xA9");
    EXPECT_STREQ(CA2W("\x80x"), L"\u20acx");
    EXPECT_STREQ(CA2W("\xE2\x82\xAC", CP_UTF8), L"\u20ac");
    EXPECT_STREQ(CT2A(L"t"), "t");
    EXPECT_STREQ(CA2T("t"), L"t");
    EXPECT_STREQ(CW2T(L"w"), L"w");
    CT2W copy(L"abc");
    static_cast<LPWSTR>(copy)[0] = L'X';
    EXPECT_STREQ(copy, L"Xbc");
    // Null converts to null, not to an empty string.
    EXPECT_EQ(static_cast<LPSTR>(CW2A(nullptr)), nullptr);
    EXPECT_EQ(static_cast<LPWSTR>(CA2W(nullptr)), nullptr);
}

} // namespace

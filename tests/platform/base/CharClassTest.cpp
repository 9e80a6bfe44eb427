/*
 * Checks character classes and case mapping, first against fixed tables and then, for the 128
 * ASCII characters, against the C library's C.UTF-8 locale. The tables cover several scripts and
 * also values that are no characters at all. The last test creates its own locale object and
 * passes it to each library call, so the process's current locale stays as it is.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <wctype.h>

#include "platform/base/CharClass.h"

namespace {

TEST(CharClassTest, ClassificationTable)
{
    struct Case {
        wchar_t ch;
        bool alpha;
        bool digit;
        bool space;
    };
    // Alpha, digit and space exclude one another in these rows. The no-break spaces count as
    // space, which glibc's own iswspace denies, so merely forwarding to it would fail here. A lone
    // surrogate, a value past U+10FFFF and -1 belong to no class.
    const Case cases[] = {
        {L'a', true, false, false},
        {L'Z', true, false, false},
        {L'\u00e9', true, false, false},   // é
        {L'\u4e2d', true, false, false},   // 中
        {L'\u0436', true, false, false},   // ж
        {L'\u03a9', true, false, false},   // Ω
        {L'7', false, true, false},
        {L'\u0660', false, true, false},   // Arabic-Indic zero
        {L'\u0966', false, true, false},   // Devanagari zero
        {L'\uff10', false, true, false},   // fullwidth zero
        {L'\U0001D7CE', false, true, false}, // mathematical bold zero
        {L' ', false, false, true},
        {L'\t', false, false, true},
        {L'\r', false, false, true},
        {L'\n', false, false, true},
        {L'\u00a0', false, false, true},   // no-break space
        {L'\u2007', false, false, true},   // figure space
        {L'\u202f', false, false, true},   // narrow no-break space
        {L'\u3000', false, false, true},   // ideographic space
        {L'\u2003', false, false, true},   // em space
        {L'\u2026', false, false, false},  // ellipsis
        {L'\u200b', false, false, false},  // zero-width space
        {L'_', false, false, false},
        {L'\0', false, false, false},
        {static_cast<wchar_t>(0xD800), false, false, false},
        {static_cast<wchar_t>(0x110000), false, false, false},
        {static_cast<wchar_t>(-1), false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharClass::IsAlpha(c.ch), c.alpha) << std::hex << static_cast<unsigned>(c.ch);
        EXPECT_EQ(CharClass::IsDigit(c.ch), c.digit) << std::hex << static_cast<unsigned>(c.ch);
        EXPECT_EQ(CharClass::IsSpace(c.ch), c.space) << std::hex << static_cast<unsigned>(c.ch);
        EXPECT_EQ(CharClass::IsAlnum(c.ch), c.alpha || c.digit) << std::hex << static_cast<unsigned>(c.ch);
        // The namespace is spelled out because wctype.h declares functions of the same names
        // globally.
        EXPECT_EQ(dyvex::iswalpha(static_cast<wint_t>(c.ch)) != 0, c.alpha);
        EXPECT_EQ(dyvex::iswspace(static_cast<wint_t>(c.ch)) != 0, c.space);
    }
    EXPECT_TRUE(CharClass::IsPunct(L'\u2026'));
    EXPECT_FALSE(CharClass::IsPunct(L'\u00a0'));
    // Fullwidth zero is a digit in the table above yet no hex digit, so IsDigit does not imply
    // IsXDigit.
    EXPECT_FALSE(CharClass::IsXDigit(L'\uff10'));
    EXPECT_TRUE(CharClass::IsXDigit(L'f'));
}

TEST(CharClassTest, CaseMappingTable)
{
    struct Case {
        wchar_t lower;
        wchar_t upper;
    };
    // No fixed offset fits these pairs: U+0436 maps down by 0x20, U+0451 down by 0x50, and U+00FF
    // maps up to U+0178.
    const Case pairs[] = {
        {L'a', L'A'},           {L'\u00e9', L'\u00c9'}, {L'\u00fe', L'\u00de'}, {L'\u00ff', L'\u0178'},
        {L'\u03b1', L'\u0391'}, {L'\u03c9', L'\u03a9'}, {L'\u0436', L'\u0416'}, {L'\u0451', L'\u0401'},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(CharClass::ToUpper(p.lower), p.upper);
        EXPECT_EQ(CharClass::ToLower(p.upper), p.lower);
        EXPECT_TRUE(CharClass::IsLower(p.lower));
        EXPECT_TRUE(CharClass::IsUpper(p.upper));
        EXPECT_EQ(dyvex::towupper(static_cast<wint_t>(p.lower)), static_cast<wint_t>(p.upper));
    }
    EXPECT_EQ(CharClass::ToUpper(L'\u00df'), L'\u00df'); // ß has no one-character capital
    // This mapping has no way back: capital sigma lowers to U+03C3, not U+03C2, so the pair cannot
    // stand in the table above, which checks both directions.
    EXPECT_EQ(CharClass::ToUpper(L'\u03c2'), L'\u03a3'); // final sigma
    EXPECT_EQ(CharClass::ToUpper(L'1'), L'1');
    EXPECT_EQ(CharClass::ToUpper(L'\u4e2d'), L'\u4e2d');
}

// ASCII is answered without the locale: each answer must still be the one a UTF-8
// locale gives.
TEST(CharClassTest, AsciiAsTheUtf8LocaleHasIt)
{
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!utf8)
        GTEST_SKIP() << "no C.UTF-8 locale on this system";
    for (wchar_t ch = 0; ch < 0x80; ++ch) {
        const wint_t c = static_cast<wint_t>(ch);
        EXPECT_EQ(CharClass::ToLower(ch), static_cast<wchar_t>(towlower_l(c, utf8))) << static_cast<int>(ch);
        EXPECT_EQ(CharClass::ToUpper(ch), static_cast<wchar_t>(towupper_l(c, utf8))) << static_cast<int>(ch);
        // The library's classification calls return any nonzero value for yes, hence the
        // comparison with 0.
        EXPECT_EQ(CharClass::IsUpper(ch), iswupper_l(c, utf8) != 0) << static_cast<int>(ch);
        EXPECT_EQ(CharClass::IsLower(ch), iswlower_l(c, utf8) != 0) << static_cast<int>(ch);
        EXPECT_EQ(CharClass::IsSpace(ch), iswspace_l(c, utf8) != 0) << static_cast<int>(ch);
        EXPECT_EQ(CharClass::IsDigit(ch), iswdigit_l(c, utf8) != 0) << static_cast<int>(ch);
        // Digits are no letters here, as for every other character.
        EXPECT_EQ(CharClass::IsAlpha(ch), iswalpha_l(c, utf8) != 0 && !iswdigit_l(c, utf8)) << static_cast<int>(ch);
    }
    // Reached even after a mismatch, because the loop uses EXPECT_ checks, which do not return
    // from the test.
    freelocale(utf8);
}

} // namespace

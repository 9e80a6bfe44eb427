/*
 * Pins down the exact text the printf-style formatter produces, including Windows integer sizes,
 * code page 1252 text and the handling of bad arguments. Most tests are tables: each WideCase
 * carries already captured FormatArg values, which Formatted passes to FormatWide. Others supply
 * arguments through a va_list, CString::Format or the buffer functions. Numbered inserts such as
 * %1 are tested last and are a separate mechanism. The locale test and the insert test change
 * shared state, and each puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/StringFormat.h"
#include "platform/base/StringUtil.h"
#include "platform/base/WideCrt.h"

namespace {

using dyvex::FormatArg;

// The arguments are data rather than a real argument list, so a row can deliberately give a
// conversion the wrong kind of value, too few values or too many.
struct WideCase {
    const wchar_t* format;
    std::vector<FormatArg> args;
    const wchar_t* expected;
};

// The count goes along with the array, which lets the formatter notice when a format asks for more
// than it was given.
std::wstring Formatted(const WideCase& c)
{
    return dyvex::FormatWide(c.format, c.args.data(), c.args.size());
}

// This and the helpers after it keep the table rows short. Each fixes the kind of its argument
// when the row is built, independently of the conversion that will later print it.
FormatArg I(long long v)
{
    return FormatArg::Signed(v);
}
FormatArg U(unsigned long long v)
{
    return FormatArg::Unsigned(v);
}
FormatArg D(double v)
{
    return FormatArg::Double(v);
}
FormatArg W(const wchar_t* v)
{
    return FormatArg::Wide(v);
}
FormatArg N(const char* v)
{
    return FormatArg::Narrow(v);
}
FormatArg P(const void* v)
{
    return FormatArg::Pointer(v);
}

// Values are cut to the size the prefix names, then read as signed or unsigned. With %ld,
// 5000000000 - 4294967296 leaves 705032704; with %hd, 70000 - 65536 leaves 4464; with %hhd, 200 -
// 256 gives -56. I64, ll, I, and z keep all 64 bits.
TEST(FormatTest, IntegersFollowWindowsSizes)
{
    const WideCase cases[] = {
        {L"%d|%i", {I(42), I(-7)}, L"42|-7"},
        {L"%5d|%-5d|%05d|%.3d", {I(42), I(42), I(42), I(7)}, L"   42|42   |00042|007"},
        {L"%+d|% d|%+d", {I(5), I(5), I(-5)}, L"+5| 5|-5"},
        // No prefix and l both mean 32 bits, so -1 as unsigned is 2^32 - 1 and a
        // negative HRESULT prints as its eight digits.
        {L"%u|%lu|%08X", {I(-1), I(-1), I(static_cast<LONG>(0x80004005))}, L"4294967295|4294967295|80004005"},
        {L"%x|%X|%#x|%#X|%o|%#o", {I(255), I(255), I(255), I(255), I(8), I(8)}, L"ff|FF|0xff|0XFF|10|010"},
        {L"%ld", {I(5000000000LL)}, L"705032704"},
        {L"%d", {U(0xFFFFFFFFu)}, L"-1"},
        {L"%hd|%hu|%hhd|%hhu", {I(70000), I(-1), I(200), I(257)}, L"4464|65535|-56|1"},
        {L"%I64d|%I64u|%I64X", {I(-9000000000LL), U(~0ULL), I(-1)},
         L"-9000000000|18446744073709551615|FFFFFFFFFFFFFFFF"},
        {L"%lld|%llu|%I32d", {I(-9000000000LL), U(9000000000ULL), I(5000000000LL)}, L"-9000000000|9000000000|705032704"},
        {L"%Id|%Iu|%zu|%zd", {I(-9000000000LL), U(9000000000ULL), U(9000000000ULL), I(-1)},
         L"-9000000000|9000000000|9000000000|-1"},
        {L"%d", {U(L'A')}, L"65"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatted(c), c.expected) << c.format;
}

// Precision defaults to six digits. %g drops trailing zeros unless # is given, so 1.0 under %#g is
// 1.00000. Zero padding goes between sign and digits: -1.5 under %08.2f becomes -0001.50.
TEST(FormatTest, FloatingPoint)
{
    const WideCase cases[] = {
        {L"%.2f K|%.2f", {D(1.5), D(2.0)}, L"1.50 K|2.00"},
        {L"%f|%F", {D(0.5), D(0.25)}, L"0.500000|0.250000"},
        {L"%e|%E", {D(12345.678), D(12345.678)}, L"1.234568e+04|1.234568E+04"},
        {L"%g|%g|%G|%g", {D(0.0001), D(1e20), D(1e-10), D(100.0)}, L"0.0001|1e+20|1E-10|100"},
        {L"%8.3f|%-8.1f|%+.0f|%08.2f", {D(3.14159), D(2.5), D(3.0), D(-1.5)}, L"   3.142|2.5     |+3|-0001.50"},
        {L"%#.0f|%#g", {D(3.0), D(1.0)}, L"3.|1.00000"},
        // An integer given to a floating conversion is converted, not reinterpreted.
        {L"%.1f|%.1f", {I(3), U(7)}, L"3.0|7.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatted(c), c.expected) << c.format;
}

// Each star consumes an argument before the value itself, width first and then precision. A
// negative width means left alignment, so -4 with 7 gives "7   ". A negative precision counts as
// none, so 0.5 prints with the default six digits.
TEST(FormatTest, StarTakesWidthAndPrecisionFromTheArguments)
{
    const WideCase cases[] = {
        {L"[%*d]", {I(6), I(42)}, L"[    42]"},
        {L"[%*d]", {I(-4), I(7)}, L"[7   ]"},
        {L"[%.*f]", {I(2), D(3.14159)}, L"[3.14]"},
        {L"[%.*f]", {I(-1), D(0.5)}, L"[0.500000]"},
        {L"[%*.*s]", {I(6), I(2), W(L"abcdef")}, L"[    ab]"},
        {L"[%-*s]", {I(5), W(L"ab")}, L"[ab   ]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatted(c), c.expected) << c.format;
}

// In a wide format %s and %c expect wide text, %S and %hs narrow text. A null string prints as
// (null), and precision cuts that like any other text, leaving (nu for %.3s. One %c can print a
// character beyond 16 bits, such as 0x1F600.
TEST(FormatTest, StringsAndCharactersUseTheWindowsWidths)
{
    // Escapes keep these as single bytes whatever the source encoding; the final 0 ends the
    // string.
    const char ansi[] = {'\xE9', 't', '\x80', 0}; // "ét€" in 1252
    const WideCase cases[] = {
        {L"%s|%ls|%ws", {W(L"wide"), W(L"l"), W(L"w")}, L"wide|l|w"},
        {L"%S|%hs", {N("narrow"), N("h")}, L"narrow|h"},
        {L"%S", {N(ansi)}, L"\u00e9t\u20ac"},
        // The captured argument knows its width: a narrow string under %s still reads right.
        {L"%s|%S", {N("n"), W(L"w")}, L"n|w"},
        {L"%s|%S|%.3s|%8s|", {W(nullptr), N(nullptr), W(nullptr), P(nullptr)}, L"(null)|(null)|(nu|  (null)|"},
        {L"%.3s|%6s|%-6s|", {W(L"abcdef"), W(L"ab"), W(L"ab")}, L"abc|    ab|ab    |"},
        {L"%s", {W(L"\U0001F600 \u4e2d")}, L"\U0001F600 \u4e2d"},
        {L"%c%c|%3c|%-3c|", {U(L'\u00e9'), U(0x1F600), U(L'x'), U(L'y')}, L"\u00e9\U0001F600|  x|y  |"},
        {L"%C|%hc|%hc|%lc", {I('A'), I(0xE9), I(0x80), U(L'\u4e2d')}, L"A|\u00e9|\u20ac|\u4e2d"},
        {L"%%|100%%", {}, L"%|100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatted(c), c.expected) << c.format;
}

// Pointers are zero-filled to 16 digits without a 0x prefix, null included. A width of 18
// therefore adds two spaces.
TEST(FormatTest, PointersPrintAllTheirDigitsInUpperCase)
{
    const WideCase cases[] = {
        {L"%p", {P(reinterpret_cast<const void*>(0x1234))}, L"0000000000001234"},
        {L"%p", {P(reinterpret_cast<const void*>(0xABCDEF))}, L"0000000000ABCDEF"},
        {L"[%18p]", {P(nullptr)}, L"[  0000000000000000]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatted(c), c.expected) << c.format;
}

// Doubles under integer conversions are truncated first: -2.5 becomes -2, which %u shows as
// 4294967294. Missing arguments print nothing but keep the surrounding text. A non-null raw
// pointer under %s is not followed and prints nothing. Unknown conversions stay as written, while
// a lone percent sign at the end is dropped.
TEST(FormatTest, MismatchesAndMissingArgumentsAreHarmless)
{
    int untouched = 99;
    const WideCase cases[] = {
        {L"%d", {W(nullptr)}, L"0"},
        {L"%d|%u", {D(3.9), D(-2.5)}, L"3|4294967294"},
        {L"%s|%s|%s", {I(0), I(7), D(1.5)}, L"(null)|7|1.5"},
        {L"[%s]", {P(&untouched)}, L"[]"},
        {L"[%c]", {W(L"x")}, L"[]"},
        {L"%f", {W(L"x")}, L"0.000000"},
        {L"a%db%sc", {}, L"abc"},
        {L"%d %d!", {I(1)}, L"1 !"},
        {L"[%*d]", {I(5)}, L"[]"},
        {L"a%nb", {P(&untouched)}, L"ab"},
        {L"50%y|%-#q", {}, L"50%y|%-#q"},
        {L"100%", {}, L"100"},
        {L"%I64", {I(1)}, L""},
        {L"%d", {I(1), I(2), I(3)}, L"1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatted(c), c.expected) << c.format;
    // The %n row received this variable's address, so an unchanged 99 proves that nothing was
    // stored through it.
    EXPECT_EQ(untouched, 99);
    EXPECT_EQ(dyvex::FormatWide(nullptr, nullptr, 0), L"");
}

// In a narrow format %s takes narrow text and %S wide text. Output is 1252: the euro sign becomes
// byte 0x80, and a character with no 1252 code becomes a question mark.
TEST(FormatTest, NarrowFormatsSwapTheStringWidths)
{
    const std::vector<FormatArg> args = {N("n"), W(L"w\u20ac\u4e2d"), I('c'), U(L'\u20ac'), I(-3), D(0.5)};
    EXPECT_EQ(dyvex::FormatNarrow("%s|%S|%c|%C|%d|%.1f", args.data(), args.size()), "n|w\x80?|c|\x80|-3|0.5");
    // The l and h prefixes name the width outright, so they mean the same here as in a wide
    // format.
    const std::vector<FormatArg> forced = {W(L"l"), N("h"), U(L'\u00e9')};
    EXPECT_EQ(dyvex::FormatNarrow("%ls|%hs|%lc", forced.data(), forced.size()), "l|h|\xE9");
}

std::wstring FormatList(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring s = dyvex::FormatWideV(format, args);
    va_end(args);
    return s;
}

// A va_list records no types, so the conversion alone decides what is read next. Each argument
// must match its conversion exactly, including an int for each star.
TEST(FormatTest, VariableArgumentListsAreReadByTheirConversions)
{
    EXPECT_EQ(FormatList(L"%d %ld %lld %I64u %u", -1, 7, -9000000000LL, 9000000000ULL, 3u),
              L"-1 7 -9000000000 9000000000 3");
    EXPECT_EQ(FormatList(L"%s|%S|%c|%C|%hs", L"wide", "narrow", L'\u00e9', 'A', "h"), L"wide|narrow|\u00e9|A|h");
    EXPECT_EQ(FormatList(L"[%*d][%-*.*f]", 4, 7, 6, 1, 2.3), L"[   7][2.3   ]");
    EXPECT_EQ(FormatList(L"%p|%s", reinterpret_cast<void*>(0xBEEF), static_cast<const wchar_t*>(nullptr)),
              L"000000000000BEEF|(null)");
}

// Arguments are captured by their own type, so string objects can be passed directly, without a
// cast to a pointer.
TEST(FormatTest, CStringFormatCapturesEachArgumentKind)
{
    CString s;
    s.Format(L"%d-%s-%S-%s-%u", 3, CString(L"x"), CStringA("y"), std::wstring(L"z"), static_cast<DWORD>(7));
    EXPECT_EQ(s, L"3-x-y-z-7");
    wchar_t name[] = L"buf";
    s.Format(L"%s %c %.1f", name, L'!', 0.3f);
    EXPECT_EQ(s, L"buf ! 0.3");
    s.AppendFormat(L"|%I64d", static_cast<__int64>(1) << 40);
    EXPECT_EQ(s, L"buf ! 0.3|1099511627776");
}

TEST(FormatTest, NumbersIgnoreTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    bool switched = false;
    for (const char* name : candidates)
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    // Without a decimal comma the test would prove nothing, so it is skipped. No candidate took
    // effect, which leaves nothing to restore.
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    CString s;
    s.Format(L"%.2f|%g", 1.5, 0.25);
    const double parsed = _wtof(L"1.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(s, L"1.50|0.25");
    EXPECT_EQ(parsed, 1.5);
}

// The buffer holds seven characters plus the terminator, so 1234567 just fits and one more digit
// does not.
TEST(FormatTest, BufferFunctionsFollowTheirTruncationRules)
{
    wchar_t buf[8];
    EXPECT_EQ(swprintf_s(buf, L"%d", 1234567), 7);
    EXPECT_STREQ(buf, L"1234567");
    // Too long for the secure function: an empty string and -1.
    EXPECT_EQ(swprintf_s(buf, L"%d", 12345678), -1);
    EXPECT_STREQ(buf, L"");
    EXPECT_EQ(swprintf_s(buf, 4, L"%s", L"abc"), 3);
    EXPECT_EQ(_stprintf_s(buf, L"%s", L"t"), 1);

    // _TRUNCATE keeps what fits and returns -1 to report the cut.
    EXPECT_EQ(_snwprintf_s(buf, _TRUNCATE, L"%s", L"abcdefghij"), -1);
    EXPECT_STREQ(buf, L"abcdefg");
    EXPECT_EQ(_snwprintf_s(buf, _TRUNCATE, L"%s", L"abc"), 3);
    EXPECT_STREQ(buf, L"abc");
    EXPECT_EQ(_snwprintf_s(buf, 3, L"%s", L"abcdef"), -1);
    EXPECT_STREQ(buf, L"abc");
    // A count of 10 lets all ten characters through, but the buffer holds only seven, so it is
    // emptied instead of being truncated.
    EXPECT_EQ(_snwprintf_s(buf, sizeof buf / sizeof buf[0], 10, L"%s", L"abcdefghij"), -1);
    EXPECT_STREQ(buf, L"");

    // Larger than the limit and filled with #, so a write past the limit would show. The 2000
    // characters are cut to 1023 plus a terminator at index 1023, leaving index 1024 untouched.
    std::vector<wchar_t> big(dyvex::kWsprintfLimit + 100, L'#');
    const std::wstring longText(2000, L'x');
    EXPECT_EQ(wsprintfW(big.data(), L"%s", longText.c_str()), 1023);
    EXPECT_EQ(big[1022], L'x');
    EXPECT_EQ(big[1023], L'\0');
    EXPECT_EQ(big[1024], L'#');
    EXPECT_EQ(_scwprintf(L"%5d", 1), 5);
}

// Knows a single id. For others it returns false without touching the output, and the caller then
// ends up with an empty string.
bool TestStrings(UINT id, std::wstring& out)
{
    if (id != 101)
        return false;
    out = L"Cannot open %1: %2.";
    return true;
}

// Inserts are replaced in one pass, so an insert whose own text is %2 is not expanded again. A
// null insert becomes empty text.
TEST(FormatTest, NumberedInsertsReplacePercentDigits)
{
    using dyvex::FormatMessagePlaceholders;
    EXPECT_EQ(FormatMessagePlaceholders(L"Cannot open %1: %2.", {L"a.txt", L"denied"}), L"Cannot open a.txt: denied.");
    EXPECT_EQ(FormatMessagePlaceholders(L"%2 before %1, %1 again", {L"one", L"two"}), L"two before one, one again");
    // A number without an insert and every other percent sign stay as written.
    EXPECT_EQ(FormatMessagePlaceholders(L"%3 %1 %% %d 50%", {L"x"}), L"%3 x %% %d 50%");
    EXPECT_EQ(FormatMessagePlaceholders(L"[%1]", {nullptr}), L"[]");
    EXPECT_EQ(FormatMessagePlaceholders(L"%1", {L"%2"}), L"%2");

    dyvex::SetStringTableLookup(TestStrings);
    CString s;
    AfxFormatString2(s, 101, L"b.txt", L"busy");
    EXPECT_EQ(s, L"Cannot open b.txt: busy.");
    // Only one insert is supplied, so %2 stays in the text.
    AfxFormatString1(s, 101, L"c.txt");
    EXPECT_EQ(s, L"Cannot open c.txt: %2.");
    AfxFormatString1(s, 999, L"x");
    EXPECT_EQ(s, L"");
    // The lookup outlives this test unless it is cleared, and later tests would otherwise get
    // their strings from it.
    dyvex::SetStringTableLookup(nullptr);
}

} // namespace

/*
 * Checks how bytes are sorted into encoding types, how line ends are recognised, and how text is
 * converted between wide, UTF-8 and ANSI form. The same rules are tried on bytes in memory and on
 * real files, and the two may differ: a character cut off at the end of a sample may still go on,
 * while one cut off at the end of a file may not. Long 7-bit runs get tests of their own, because
 * they are passed over in groups.
 */
#include "settings/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/FileTestSupport.h"

namespace {

// Takes the length from the string, so zero bytes inside it are examined too. The end counts as
// the end of a sample, not of the text.
TEncodingType Detect(const std::string& bytes)
{
    return DetectEncodingType(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
}

// A std::string and not a character pointer, so that a sample can hold zero bytes if it is built
// with an explicit length.
struct EncodingCase {
    const char* name;
    std::string bytes;
    TEncodingType expected;
};

TEST(DetectEncodingType, SamplesTable)
{
    // A mark is looked for before anything else: UTF-16 text with its mark gives 4 or 5 although
    // it holds zero bytes, and without the mark those bytes give 6. Valid multi-byte UTF-8 gives
    // 3, while pure 7-bit text and broken sequences give 1. Literals such as "\xFF\xFE" "a\0" are
    // split because a hex escape would otherwise swallow the following "a" as one more digit.
    const EncodingCase cases[] = {
        {"empty", "", 0},
        {"7-bit text", "plain text\r\n", 1},
        {"UTF-8 e acute", "caf\xC3\xA9", 3},
        {"ANSI e acute then 7-bit", "caf\xE9!", 1},
        {"UTF-8 mark", "\xEF\xBB\xBFtext", 2},
        {"UTF-8 mark alone, two bytes", "\xEF\xBB", 2},
        {"EF BB without BF is no mark", "\xEF\xBB\x41text", 1},
        {"UTF-16LE mark", std::string("\xFF\xFE" "a\0", 4), 4},
        {"UTF-16BE mark", std::string("\xFE\xFF\0a", 4), 5},
        {"zero byte", std::string("ab\0cd", 5), 6},
        {"UTF-16 without mark", std::string("a\0b\0", 4), 6},
        {"lone continuation byte", "a\x80z", 1},
        {"FE at a character start", "ab\xFE", 1},
        {"FF at a character start", "ab\xFF", 1},
        {"overlong slash C0 AF", "a\xC0\xAF", 1},
        {"overlong three-byte E0 80 80", "a\xE0\x80\x80", 1},
        {"surrogate ED A0 80", "a\xED\xA0\x80", 1},
        {"above U+10FFFF F4 90 80 80", "a\xF4\x90\x80\x80", 1},
        {"five-byte form", "a\xF8\x88\x80\x80\x80", 1},
        {"four-byte emoji", "\xF0\x9F\x98\x80", 3},
        {"lead without its continuation", "\xC3" "a", 1},
        {"one byte C3, cut by the sample end", "\xC3", 3},
        {"one byte 41", "A", 1},
        {"three-byte character cut by the sample end", "ab\xE2\x82", 3},
    };
    for (const EncodingCase& c : cases)
        EXPECT_EQ(Detect(c.bytes), c.expected) << c.name;
}

TEST(IsUtf8Text, CutSequenceCountsOnlyWhenMoreMayFollow)
{
    // E2 announces three bytes and just two are there. The third argument says that the text is
    // complete, which turns the unfinished character into an error; left out, it counts as false.
    const BYTE cut[] = {'a', 0xE2, 0x82};
    EXPECT_TRUE(IsUtf8Text(cut, 3));
    EXPECT_TRUE(IsUtf8Text(cut, 3, false));
    EXPECT_FALSE(IsUtf8Text(cut, 3, true));
    const BYTE ascii[] = {'a', 'b'};
    EXPECT_FALSE(IsUtf8Text(ascii, 2)); // no multi-byte sequence
}

// Runs of 7-bit bytes are passed many at a time: the verdict on what follows or comes
// before them must not depend on where in such a group it lies.
TEST(DetectEncodingType, AVerdictDoesNotDependOnWhereInA7BitRunItLies)
{
    const EncodingCase cases[] = {
        {"UTF-8 e acute", "\xC3\xA9", 3},
        {"four-byte emoji", "\xF0\x9F\x98\x80", 3},
        {"lone continuation byte", "\x80", 1},
        {"overlong slash", "\xC0\xAF", 1},
        {"surrogate", "\xED\xA0\x80", 1},
        {"zero byte", std::string(1, '\0'), 6},
        {"lead without its continuation", "\xC3" "a", 1},
    };
    for (const EncodingCase& c : cases) {
        // Prefixes of 0, 3, 6 and so on up to 39 bytes shift the sequence against the groups, and
        // the suffixes lie around one and two groups of 16. At least one byte always follows, so
        // no sequence is cut by the end of the sample.
        for (std::size_t before = 0; before <= 40; before += 3) {
            for (std::size_t after : {1u, 15u, 16u, 17u, 33u}) {
                const std::string bytes = std::string(before, 'a') + c.bytes + std::string(after, 'z');
                EXPECT_EQ(Detect(bytes), c.expected) << c.name << " after " << before << ", before " << after;
            }
        }
    }
    // Valid text first and a broken sequence far behind it: the whole sample decides.
    EXPECT_EQ(Detect("caf\xC3\xA9" + std::string(100, 'x') + "\xFF" + std::string(20, 'y')), 1);
    // Two valid characters with a 7-bit run between them; the second is complete exactly where the
    // sample ends.
    EXPECT_EQ(Detect(std::string(100, 'x') + "\xC3\xA9" + std::string(37, 'y') + "\xE2\x82\xAC"), 3);
}

TEST(FindHighByte, FirstByteAbove7Bits)
{
    for (std::size_t count : {0u, 1u, 15u, 16u, 17u, 48u}) {
        const std::string plain(count, 'q');
        // With no high byte the result is the count itself, so an empty range gives 0.
        EXPECT_EQ(FindHighByte(reinterpret_cast<const BYTE*>(plain.data()), count), count) << count;
        for (std::size_t at = 0; at < count; ++at) {
            std::string bytes = plain;
            bytes[at] = '\x80';
            // Skipped when the byte under test is already the last one, as there is no later place
            // for a second high byte.
            if (at + 1 < count)
                bytes[count - 1] = '\xFF'; // a later one never wins
            EXPECT_EQ(FindHighByte(reinterpret_cast<const BYTE*>(bytes.data()), count), at) << count << " " << at;
        }
    }
}

class GetFileEncodingTypeTest : public ::testing::Test {
protected:
    dyvex::test::TempTree tree;
};

TEST_F(GetFileEncodingTypeTest, PathKinds)
{
    // No path gives -1, a missing file 7, a folder 8 and a file that cannot be read 6. The empty
    // relative path below names the tree's root folder.
    EXPECT_EQ(GetFileEncodingType(nullptr), -1);
    EXPECT_EQ(GetFileEncodingType(L""), -1);
    EXPECT_EQ(GetFileEncodingType(tree.WPath("missing")), 7);
    EXPECT_EQ(GetFileEncodingType(tree.WPath("")), 8);
    tree.File("empty", "");
    EXPECT_EQ(GetFileEncodingType(tree.WPath("empty")), 0);
    tree.File("locked", "text", 0000);
    // The superuser can read a file whatever its mode bits say, so the check would fail there.
    if (geteuid() != 0) {
        EXPECT_EQ(GetFileEncodingType(tree.WPath("locked")), 6);
    }
}

TEST_F(GetFileEncodingTypeTest, SampleLimitAndCutSequences)
{
    const std::size_t limit = kEncodingSampleSize;
    // A zero byte past the first 512 KiB is not seen.
    std::string text(limit, 'a');
    // The zero byte sits at offset limit, the first one outside the sample. In the next file it
    // sits at limit - 1, the last one inside.
    tree.File("late-zero", text + std::string(1, '\0'));
    EXPECT_EQ(GetFileEncodingType(tree.WPath("late-zero")), 1);
    tree.File("early-zero", std::string(limit - 1, 'a') + std::string(1, '\0'));
    EXPECT_EQ(GetFileEncodingType(tree.WPath("early-zero")), 6);

    // The sample ends inside a three-byte character: still UTF-8.
    std::string cutAtLimit(limit - 2, 'a');
    // E2 and 82 fill the last two places of the sample and AC is the first byte after it.
    cutAtLimit += "\xE2\x82\xAC tail";
    tree.File("cut-by-sample", cutAtLimit);
    EXPECT_EQ(GetFileEncodingType(tree.WPath("cut-by-sample")), 3);

    // The file itself ends inside a character: not UTF-8, since it could not be
    // decoded and written back unchanged.
    tree.File("cut-file", "caf\xC3\xA9 \xE2\x82");
    EXPECT_EQ(GetFileEncodingType(tree.WPath("cut-file")), 1);
    tree.File("one-c3", "\xC3");
    // The same single byte gives 3 when passed to Detect as a sample. Here the end of the file is
    // known, so nothing can complete the character.
    EXPECT_EQ(GetFileEncodingType(tree.WPath("one-c3")), 1);
    tree.File("valid", "caf\xC3\xA9\n");
    EXPECT_EQ(GetFileEncodingType(tree.WPath("valid")), 3);
}

TEST(DetectLineEndStyle, FirstLineEndDecides)
{
    // A request of 0, 1 or 2 is returned without looking at the text, and -1 asks for detection.
    // Any other request, such as 7, gives the default even when the text has a clear line end. A
    // CR as the last character also gives the default, since an LF might have followed.
    struct Case {
        const wchar_t* text;
        TLineEndStyle requested;
        TLineEndStyle expected;
    } cases[] = {
        {L"a\r\nb", -1, 0},   {L"a\nb", -1, 1},    {L"a\rb", -1, 2},
        {L"abc", -1, 1},      {L"abc\r", -1, 1},   {L"a\n\r\n", -1, 1},
        {L"a\r\n\n", -1, 0},  {L"x", 2, 2},        {L"a\r\nb", 7, 1},
        {L"a\nb", 0, 0},
    };
    for (const Case& c : cases) {
        const UINT count = static_cast<UINT>(std::wcslen(c.text));
        EXPECT_EQ(DetectLineEndStyle(c.text, &count, c.requested, 1), c.expected) << c.text << " " << c.requested;
    }
    // A NUL before any line end: the default.
    const wchar_t withNul[] = {L'a', 0, L'\n'};
    const UINT three = 3;
    // The default is 2 here so that it differs from the 1 that the LF behind the NUL would give.
    EXPECT_EQ(DetectLineEndStyle(withNul, &three, -1, 2), 2);
    // Only the counted characters are examined.
    const UINT one = 1;
    // Just the "a" is counted, so the result is the default 0 and not the 1 of the LF after it.
    EXPECT_EQ(DetectLineEndStyle(L"a\nb", &one, -1, 0), 0);
}

TEST(EncodingNames, Tables)
{
    EXPECT_EQ(GetEncodingName(1), L"ANSI");
    EXPECT_EQ(GetEncodingName(2), L"UTF8");
    EXPECT_EQ(GetEncodingName(3), L"UTF8 NOBOM");
    EXPECT_EQ(GetEncodingName(4), L"Unicode");
    EXPECT_EQ(GetEncodingName(5), L"Unicode Big Endian");
    EXPECT_EQ(GetEncodingName(6), L"Binary");
    for (int other : {-1, 0, 7, 8, 99})
        EXPECT_EQ(GetEncodingName(other), L"Unknown");
    EXPECT_EQ(GetLineEndStyleName(0), L"DOS");
    EXPECT_EQ(GetLineEndStyleName(1), L"UNIX");
    EXPECT_EQ(GetLineEndStyleName(2), L"MAC");
    EXPECT_EQ(GetLineEndStyleName(-1), L"AUTO");
    // An unknown line end style falls back to DOS, unlike an unknown encoding, which has a name of
    // its own.
    EXPECT_EQ(GetLineEndStyleName(5), L"DOS");
}

TEST(Conversions, SizeQueryThenConvert)
{
    const wchar_t* text = L"caf\u00E9 \u20AC";
    const int length = static_cast<int>(std::wcslen(text));
    // A null buffer of size 0 asks for the size needed. Three letters, two bytes for the e acute,
    // one space and three bytes for the euro sign make 9, with no terminator because the length is
    // given.
    const int utf8 = WideToUtf8(text, length, nullptr, 0);
    EXPECT_EQ(utf8, 9);
    std::string bytes(static_cast<std::size_t>(utf8), '\0');
    EXPECT_EQ(WideToUtf8(text, length, bytes.data(), utf8), 9);
    EXPECT_EQ(bytes, "caf\xC3\xA9 \xE2\x82\xAC");
    wchar_t back[16] = {};
    EXPECT_EQ(Utf8ToWide(bytes.data(), utf8, back, 16), length);
    EXPECT_EQ(std::wstring(back, static_cast<std::size_t>(length)), text);

    EXPECT_EQ(WideToAnsiString(L"caf\u00E9"), "caf\xE9");
    EXPECT_EQ(WideToAnsiString(L""), "");
    EXPECT_EQ(WideToAnsiString(nullptr), "");
    wchar_t ansi[8] = {};
    // ANSI is code page 1252 here: 0x80 is the euro sign, and 0x81, which has no character there,
    // keeps its value as U+0081.
    EXPECT_EQ(AnsiToWide("\x80\x81", 2, ansi, 8), 2);
    EXPECT_EQ(ansi[0], L'\u20AC');
    EXPECT_EQ(ansi[1], L'\u0081');
    // -1 counts the terminator.
    EXPECT_EQ(WideToAnsi(L"ab", -1, nullptr, 0), 3);
}

} // namespace

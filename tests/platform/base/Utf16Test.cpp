#include <gtest/gtest.h>

#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Utf16.h"

namespace {

std::wstring Units(std::initializer_list<unsigned> values)
{
    std::wstring s;
    for (unsigned v : values)
        s += static_cast<wchar_t>(v);
    return s;
}

TEST(Utf16Test, Utf8DecodingTable)
{
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"plain", L"plain"},
        {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", L"\u00e9\u4e2d\U0001F600"},
        {"\xF4\x8F\xBF\xBF", Units({0x10FFFF})},
        // Invalid single bytes, one U+FFFD each.
        {"a\x80" "b\xFF" "c", L"a\ufffdb\ufffdc"},
        // Overlong forms: the lead byte can never start them, so every byte is replaced.
        {"\xC0\xAF", L"\ufffd\ufffd"},
        {"\xE0\x80\xAF", L"\ufffd\ufffd\ufffd"},
        {"\xF0\x80\x80\xAF", L"\ufffd\ufffd\ufffd\ufffd"},
        // Encoded surrogates and values above U+10FFFF are no characters.
        {"\xED\xA0\x80", L"\ufffd\ufffd\ufffd"},
        {"\xF4\x90\x80\x80", L"\ufffd\ufffd\ufffd\ufffd"},
        // A truncated sequence is one U+FFFD, and decoding goes on at the next byte.
        {"\xE4\xB8" "A", L"\ufffdA"},
        {"\xF0\x9F\x98", L"\ufffd"},
        {"\xE4\xB8\xE4\xB8\xAD", L"\ufffd\u4e2d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dyvex::FromUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(Utf16Test, Utf8EncodingReplacesOnlyLoneSurrogates)
{
    EXPECT_EQ(dyvex::ToUtf8(L"\u00e9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(dyvex::ToUtf8(Units({'a', 0xD800, 'b', 0xDC00})), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // A pair that arrives as two wide characters is still one character.
    EXPECT_EQ(dyvex::ToUtf8(Units({0xD83D, 0xDE00})), "\xF0\x9F\x98\x80");
}

TEST(Utf16Test, Utf16BytesTable)
{
    struct Case {
        std::string bytes; // little-endian
        std::wstring text;
        bool roundTrips;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"a\0\xE9\0"s, L"a\u00e9", true},
        {"=\xD8\0\xDE"s, L"\U0001F600", true},
        // Lone surrogates, and a pair in the wrong order, are kept as they are.
        {"\0\xD8x\0"s, Units({0xD800, 'x'}), true},
        {"\0\xDC\0\xD8"s, Units({0xDC00, 0xD800}), true},
        {"\0\xDC"s, Units({0xDC00}), true},
        // An odd trailing byte reads as U+FFFD.
        {"a\0b"s, L"a\ufffd", false},
        {"\xFF\xFE" "a\0"s, L"a", false},
        {"\xFF\xFE"s, L"", false},
        {""s, L"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dyvex::FromUtf16LE(c.bytes.data(), c.bytes.size()), c.text);
        if (c.roundTrips) {
            EXPECT_EQ(dyvex::ToUtf16LE(c.text, false), c.bytes);
        }
    }
    EXPECT_EQ(dyvex::ToUtf16LE(L"a", true), "\xFF\xFE" "a\0"s);
    EXPECT_EQ(dyvex::ToUtf16BE(L"a\U0001F600", true), "\xFE\xFF\0a\xD8=\xDE\0"s);
    EXPECT_EQ(dyvex::FromUtf16BE("\xFE\xFF\0a\xD8=\xDE\0"s.data(), 8), L"a\U0001F600");
    // A mark of the other order is not a mark: it is the character U+FFFE.
    EXPECT_EQ(dyvex::FromUtf16BE("\xFF\xFE"s.data(), 2), Units({0xFFFE}));
    EXPECT_EQ(dyvex::FromUtf16LE(nullptr, 0), L"");
}

TEST(Utf16Test, AnyUtf16FileRoundTripsByteForByte)
{
    std::string bytes;
    for (unsigned u : {0xFEFFu, 0x41u, 0xD800u, 0xDC00u, 0xDBFFu, 0x42u, 0xDFFFu, 0xD83Du, 0xFFFFu, 0u}) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    EXPECT_EQ(dyvex::ToUtf16LE(dyvex::FromUtf16LE(bytes.data(), bytes.size()), true), bytes);
}

TEST(Utf16Test, PackingAFieldNeverSplitsAPair)
{
    char16_t field[5];
    // Room for four units: "abc" plus a pair does not fit, so the pair is left out whole.
    EXPECT_TRUE(dyvex::PackUtf16Field(L"abc\U0001F600", field, 5));
    EXPECT_EQ(std::u16string(field, 5), std::u16string(u"abc\0\0", 5));
    EXPECT_EQ(dyvex::UnpackUtf16Field(field, 5), L"abc");

    EXPECT_FALSE(dyvex::PackUtf16Field(L"ab\U0001F600", field, 5));
    EXPECT_EQ(std::u16string(field, 5), std::u16string(u"ab\xD83D\xDE00\0", 5));
    EXPECT_EQ(dyvex::UnpackUtf16Field(field, 5), L"ab\U0001F600");

    // The same pair given as two wide characters is still kept together.
    EXPECT_TRUE(dyvex::PackUtf16Field(Units({'a', 'b', 'c', 0xD83D, 0xDE00}), field, 5));
    EXPECT_EQ(dyvex::UnpackUtf16Field(field, 5), L"abc");

    EXPECT_FALSE(dyvex::PackUtf16Field(L"", field, 5));
    EXPECT_EQ(std::u16string(field, 5), std::u16string(5, u'\0'));
    EXPECT_TRUE(dyvex::PackUtf16Field(L"abcde", field, 5));
    EXPECT_EQ(dyvex::UnpackUtf16Field(field, 5), L"abcd");
    EXPECT_TRUE(dyvex::PackUtf16Field(L"x", field, 0));

    // A field without a terminator is read to its end and no further.
    const char16_t full[3] = {u'x', u'y', u'z'};
    EXPECT_EQ(dyvex::UnpackUtf16Field(full, 3), L"xyz");
    const char16_t lone[3] = {0xD800, u'q', 0};
    EXPECT_EQ(dyvex::UnpackUtf16Field(lone, 3), Units({0xD800, 'q'}));
}

TEST(Utf16Test, PackingThe260UnitPathField)
{
    char16_t field[260];
    std::wstring path(258, L'p');
    path += L"\U0001F600";
    EXPECT_TRUE(dyvex::PackUtf16Field(path, field, 260));
    EXPECT_EQ(dyvex::UnpackUtf16Field(field, 260), std::wstring(258, L'p'));
    path.pop_back();
    path += L'q';
    EXPECT_FALSE(dyvex::PackUtf16Field(path, field, 260));
    EXPECT_EQ(field[258], u'q');
    EXPECT_EQ(field[259], u'\0');
}

} // namespace

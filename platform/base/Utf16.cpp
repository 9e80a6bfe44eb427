/*
 * Converts between wide strings that hold one code point per character and UTF-16, as bytes in
 * either order or as fixed fields of units. Writing goes through Units, which splits a character
 * into one or two units; reading goes through Join, which pairs them again and takes its units
 * from a callback, so byte buffers and fields share it. The UTF-8 functions only forward to the
 * code-page ones. No state is kept between calls.
 */
#include "platform/base/Utf16.h"

#include "platform/base/CodePage.h"

namespace dyvex {
namespace {

bool IsHigh(char32_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLow(char32_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The UTF-16 units of one character: 1 or 2.
int Units(wchar_t ch, char16_t (&units)[2])
{
    const auto c = static_cast<char32_t>(ch);
    if (c <= 0xFFFF) {
        units[0] = static_cast<char16_t>(c);
        return 1;
    }
    if (c > 0x10FFFF) {
        units[0] = 0xFFFD;
        return 1;
    }
    // U+1F600 less 0x10000 is 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200,
    // give 0xDE00.
    units[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    return 2;
}

std::string ToUtf16(const std::wstring& text, bool withBom, bool bigEndian)
{
    std::string out;
    out.reserve(text.size() * 2 + 2);
    auto put = [&](char16_t u) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    // The mark goes through put like any unit, so its bytes follow the chosen order: FF FE
    // little-endian, FE FF big-endian.
    if (withBom)
        put(0xFEFF);
    for (wchar_t ch : text) {
        char16_t units[2];
        const int n = Units(ch, units);
        for (int i = 0; i < n; ++i)
            put(units[i]);
    }
    return out;
}

// Joins the pairs of a run of units; a lone surrogate stays a character of its own.
template <class UnitAt>
std::wstring Join(std::size_t count, UnitAt unitAt)
{
    std::wstring out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t u = unitAt(i);
        // The bound is checked before unitAt(i + 1) is called, so a high surrogate at the very end
        // does not read past the run.
        if (IsHigh(u) && i + 1 < count && IsLow(unitAt(i + 1))) {
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

std::wstring FromUtf16(const char* bytes, std::size_t count, bool bigEndian)
{
    if (!bytes)
        return {};
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    auto unitAt = [&](std::size_t i) -> char32_t {
        const unsigned first = b[2 * i];
        const unsigned second = b[2 * i + 1];
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::size_t units = count / 2;
    std::size_t skip = 0;
    // A mark in the other byte order reads as 0xFFFE and is kept as text; nothing here switches
    // the order.
    if (units > 0 && unitAt(0) == 0xFEFF)
        skip = 1;
    std::wstring out = Join(units - skip, [&](std::size_t i) { return unitAt(i + skip); });
    if (count % 2 != 0)
        out += static_cast<wchar_t>(0xFFFD);
    return out;
}

} // namespace

std::string ToUtf16LE(const std::wstring& text, bool withBom)
{
    return ToUtf16(text, withBom, false);
}

std::string ToUtf16BE(const std::wstring& text, bool withBom)
{
    return ToUtf16(text, withBom, true);
}

std::wstring FromUtf16LE(const char* bytes, std::size_t count)
{
    return FromUtf16(bytes, count, false);
}

std::wstring FromUtf16BE(const char* bytes, std::size_t count)
{
    return FromUtf16(bytes, count, true);
}

bool PackUtf16Field(const std::wstring& text, char16_t* field, std::size_t fieldUnits)
{
    // With no room even for a terminator nothing is written, and non-empty text counts as cut.
    if (!field || fieldUnits == 0)
        return !text.empty();
    const std::size_t capacity = fieldUnits - 1;
    std::size_t used = 0;
    bool cut = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\0') {
            // A NUL that is the last character loses no text, so it does not count as a cut.
            cut = i + 1 < text.size();
            break;
        }
        char16_t units[2];
        int n = Units(text[i], units);
        // A pair already split into two wide characters still travels as one.
        const bool splitPair = n == 1 && IsHigh(units[0]) && i + 1 < text.size() &&
                               IsLow(static_cast<char32_t>(text[i + 1]));
        if (splitPair) {
            units[1] = static_cast<char16_t>(text[i + 1]);
            n = 2;
        }
        // A field of 4 units has a capacity of 3: "ab" and U+1F600 need 2 + 2, so the pair is left
        // out whole and the field holds a, b, 0, 0.
        if (used + static_cast<std::size_t>(n) > capacity) {
            cut = true;
            break;
        }
        for (int k = 0; k < n; ++k)
            field[used++] = units[k];
        if (splitPair)
            ++i;
    }
    for (std::size_t k = used; k < fieldUnits; ++k)
        field[k] = 0;
    return cut;
}

std::wstring UnpackUtf16Field(const char16_t* field, std::size_t units)
{
    if (!field)
        return {};
    std::size_t n = 0;
    // The bound comes first, since a full field may have no NUL.
    while (n < units && field[n] != 0)
        ++n;
    return Join(n, [&](std::size_t i) { return static_cast<char32_t>(field[i]); });
}

std::string ToUtf8(const std::wstring& text)
{
    return WideToUtf8(text);
}

std::wstring FromUtf8(const std::string& bytes)
{
    return Utf8ToWide(bytes);
}

} // namespace dyvex

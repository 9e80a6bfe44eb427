#include "platform/base/CharClass.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <locale.h>
#include <wctype.h>

namespace {

// One C.UTF-8 locale object for the whole process: the classification never follows
// whatever locale the process happens to run in.
locale_t Utf8Locale()
{
    static locale_t loc = [] {
        // Any UTF-8 locale has the full Unicode classes; "C" (ASCII only) is the last resort.
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0)))
                return l;
        return newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

// ASCII is classified and mapped here, as every UTF-8 locale (and "C") does it: the
// option keys, command-line switches and most text a run meets are ASCII, and neither
// building the locale object nor a call into it per character is needed for them.
bool IsAscii(wchar_t ch)
{
    return ch >= 0 && ch < 0x80;
}

bool InRange(wchar_t ch)
{
    return ch >= 0 && ch <= 0x10FFFF;
}

wint_t W(wchar_t ch)
{
    return static_cast<wint_t>(ch);
}

struct Range {
    char32_t first;
    char32_t last;
};

// The decimal digits of the Unicode character database (general category Nd). The C
// library calls only 0–9 digits and files the others under letters; Windows calls
// them digits.
constexpr Range kDecimalDigits[] = {
    {0x30, 0x39},       {0x660, 0x669},     {0x6F0, 0x6F9},     {0x7C0, 0x7C9},     {0x966, 0x96F},
    {0x9E6, 0x9EF},     {0xA66, 0xA6F},     {0xAE6, 0xAEF},     {0xB66, 0xB6F},     {0xBE6, 0xBEF},
    {0xC66, 0xC6F},     {0xCE6, 0xCEF},     {0xD66, 0xD6F},     {0xDE6, 0xDEF},     {0xE50, 0xE59},
    {0xED0, 0xED9},     {0xF20, 0xF29},     {0x1040, 0x1049},   {0x1090, 0x1099},   {0x17E0, 0x17E9},
    {0x1810, 0x1819},   {0x1946, 0x194F},   {0x19D0, 0x19D9},   {0x1A80, 0x1A89},   {0x1A90, 0x1A99},
    {0x1B50, 0x1B59},   {0x1BB0, 0x1BB9},   {0x1C40, 0x1C49},   {0x1C50, 0x1C59},   {0xA620, 0xA629},
    {0xA8D0, 0xA8D9},   {0xA900, 0xA909},   {0xA9D0, 0xA9D9},   {0xA9F0, 0xA9F9},   {0xAA50, 0xAA59},
    {0xABF0, 0xABF9},   {0xFF10, 0xFF19},   {0x104A0, 0x104A9}, {0x10D30, 0x10D39}, {0x11066, 0x1106F},
    {0x110F0, 0x110F9}, {0x11136, 0x1113F}, {0x111D0, 0x111D9}, {0x112F0, 0x112F9}, {0x11450, 0x11459},
    {0x114D0, 0x114D9}, {0x11650, 0x11659}, {0x116C0, 0x116C9}, {0x11730, 0x11739}, {0x118E0, 0x118E9},
    {0x11950, 0x11959}, {0x11C50, 0x11C59}, {0x11D50, 0x11D59}, {0x11DA0, 0x11DA9}, {0x11F50, 0x11F59},
    {0x16A60, 0x16A69}, {0x16AC0, 0x16AC9}, {0x16B50, 0x16B59}, {0x1D7CE, 0x1D7FF}, {0x1E140, 0x1E149},
    {0x1E2F0, 0x1E2F9}, {0x1E4F0, 0x1E4F9}, {0x1E950, 0x1E959}, {0x1FBF0, 0x1FBF9},
};

// White space as Windows sees it: the C0 separators, NEL, and every Unicode space
// separator including the no-break ones (NBSP, U+2007, U+202F), which the C library
// leaves out. Zero-width characters are not spaces.
constexpr Range kSpaces[] = {
    {0x09, 0x0D},     {0x20, 0x20},     {0x85, 0x85},     {0xA0, 0xA0},     {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

template <std::size_t N>
bool InTable(const Range (&table)[N], wchar_t ch)
{
    const char32_t c = static_cast<char32_t>(ch);
    auto it = std::upper_bound(std::begin(table), std::end(table), c,
                               [](char32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(table) && c <= std::prev(it)->last;
}

} // namespace

namespace CharClass {

bool IsDigit(wchar_t ch)
{
    if (IsAscii(ch))
        return ch >= L'0' && ch <= L'9';
    return InRange(ch) && InTable(kDecimalDigits, ch);
}

bool IsSpace(wchar_t ch)
{
    if (IsAscii(ch))
        return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
    return InRange(ch) && InTable(kSpaces, ch);
}

bool IsAlpha(wchar_t ch)
{
    if (IsAscii(ch))
        return (ch | 0x20) >= L'a' && (ch | 0x20) <= L'z';
    return InRange(ch) && !IsDigit(ch) && iswalpha_l(W(ch), Utf8Locale()) != 0;
}

bool IsAlnum(wchar_t ch)
{
    return IsAlpha(ch) || IsDigit(ch);
}

bool IsUpper(wchar_t ch)
{
    if (IsAscii(ch))
        return ch >= L'A' && ch <= L'Z';
    return InRange(ch) && iswupper_l(W(ch), Utf8Locale()) != 0;
}

bool IsLower(wchar_t ch)
{
    if (IsAscii(ch))
        return ch >= L'a' && ch <= L'z';
    return InRange(ch) && iswlower_l(W(ch), Utf8Locale()) != 0;
}

bool IsPunct(wchar_t ch)
{
    return InRange(ch) && !IsSpace(ch) && !IsAlnum(ch) && iswpunct_l(W(ch), Utf8Locale()) != 0;
}

bool IsXDigit(wchar_t ch)
{
    return (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'F') || (ch >= L'a' && ch <= L'f');
}

bool IsCntrl(wchar_t ch)
{
    return InRange(ch) && iswcntrl_l(W(ch), Utf8Locale()) != 0;
}

bool IsPrint(wchar_t ch)
{
    return InRange(ch) && iswprint_l(W(ch), Utf8Locale()) != 0;
}

wchar_t ToUpper(wchar_t ch)
{
    if (IsAscii(ch))
        return ch >= L'a' && ch <= L'z' ? static_cast<wchar_t>(ch - L'a' + L'A') : ch;
    return InRange(ch) ? static_cast<wchar_t>(towupper_l(W(ch), Utf8Locale())) : ch;
}

wchar_t ToLower(wchar_t ch)
{
    if (IsAscii(ch))
        return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
    return InRange(ch) ? static_cast<wchar_t>(towlower_l(W(ch), Utf8Locale())) : ch;
}

} // namespace CharClass

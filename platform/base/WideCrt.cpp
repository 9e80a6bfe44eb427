/*
 * Supplies Windows C runtime and lstr functions for comparing, copying, parsing, formatting and
 * case mapping of text. Whole numbers are parsed by ParseDecimal and formatted by SignedToText and
 * ToText; wide case work goes through CharClass, one character at a time. The _s functions report
 * failure by return value and leave a usable buffer as an empty string, not a partial one, except
 * for the truncation asked for with _TRUNCATE. The only state kept is the cached C locale.
 */
#include "platform/base/WideCrt.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

int FoldedDifference(wchar_t a, wchar_t b)
{
    const wchar_t la = CharClass::ToLower(a);
    const wchar_t lb = CharClass::ToLower(b);
    return la < lb ? -1 : la > lb ? 1 : 0;
}

const wchar_t* OrEmpty(const wchar_t* s)
{
    return s ? s : L"";
}

// Parses by the wcstol rules into a magnitude clamped at limit + (negative ? 1 : 0).
long long ParseDecimal(const wchar_t* s, long long minValue, long long maxValue)
{
    if (!s)
        return 0;
    while (*s && CharClass::IsSpace(*s))
        ++s;
    bool negative = false;
    if (*s == L'+' || *s == L'-') {
        negative = *s == L'-';
        ++s;
    }
    // The negative side has room for one more: for 32 bits the limit is 2147483648 against
    // 2147483647. Adding 1 before negating keeps LLONG_MIN from overflowing.
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(-(minValue + 1)) + 1 : static_cast<unsigned long long>(maxValue);
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; *s >= L'0' && *s <= L'9'; ++s) {
        const unsigned digit = static_cast<unsigned>(*s - L'0');
        // Tests magnitude * 10 + digit against the limit without computing it, so nothing can
        // wrap. At limit 2147483647 and magnitude 214748364, a 7 passes (2147483640 / 10 =
        // 214748364) and an 8 overflows (2147483639 / 10 = 214748363).
        if (overflow || magnitude > (limit - digit) / 10) {
            overflow = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (overflow)
        return negative ? minValue : maxValue;
    if (!negative)
        return static_cast<long long>(magnitude);
    // The magnitude may be 2^63, which long long cannot hold, so one is taken off before the cast
    // and again after negating. Zero is kept apart, since magnitude - 1 would wrap.
    return magnitude == 0 ? 0 : -static_cast<long long>(magnitude - 1) - 1;
}

errno_t ToText(unsigned long long magnitude, bool negative, wchar_t* buffer, std::size_t size, int radix)
{
    if (!buffer || size == 0)
        return EINVAL;
    if (radix < 2 || radix > 36) {
        buffer[0] = L'\0';
        return EINVAL;
    }
    // Room for 64 binary digits and a sign. Digits are produced lowest first and reversed into
    // buffer; the do loop makes 0 come out as "0".
    wchar_t digits[66];
    std::size_t n = 0;
    do {
        const unsigned d = static_cast<unsigned>(magnitude % static_cast<unsigned>(radix));
        digits[n++] = static_cast<wchar_t>(d < 10 ? L'0' + d : L'a' + (d - 10));
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    if (negative)
        digits[n++] = L'-';
    if (n + 1 > size) {
        buffer[0] = L'\0';
        return ERANGE;
    }
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = L'\0';
    return 0;
}

// Signed values show a minus sign in radix 10 only; elsewhere their bits of the given
// width are shown.
errno_t SignedToText(long long value, int bits, wchar_t* buffer, std::size_t size, int radix)
{
    if (radix == 10 && value < 0)
        return ToText(static_cast<unsigned long long>(-(value + 1)) + 1, true, buffer, size, radix);
    unsigned long long v = static_cast<unsigned long long>(value);
    // -1 at 32 bits in radix 16 is "ffffffff", not sixteen f's. A width of 64 skips the mask
    // because shifting by 64 is undefined.
    if (bits < 64)
        v &= (1ULL << bits) - 1;
    return ToText(v, false, buffer, size, radix);
}

template <class Map>
errno_t MapInPlace(wchar_t* s, std::size_t size, Map map)
{
    if (!s || size == 0)
        return EINVAL;
    const std::size_t n = wcsnlen(s, size);
    // No terminator within size: the text's end is unknown, so nothing is mapped and the buffer is
    // emptied.
    if (n == size) {
        s[0] = L'\0';
        return EINVAL;
    }
    for (std::size_t i = 0; i < n; ++i)
        s[i] = map(s[i]);
    return 0;
}

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (;; ++a, ++b) {
        const int d = FoldedDifference(*a, *b);
        if (d != 0 || *a == L'\0')
            return d;
    }
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (std::size_t i = 0; i < count; ++i) {
        const int d = FoldedDifference(a[i], b[i]);
        if (d != 0 || a[i] == L'\0')
            return d;
    }
    return 0;
}

// Folds only A to Z; other bytes compare by unsigned value, so those from 0x80 up sort after
// ASCII. The result is a difference, not just a sign: "a" against "C" gives 97 - 99 = -2.
int _stricmp(const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a);
        int cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

errno_t wcscpy_s(wchar_t* dest, std::size_t destSize, const wchar_t* src)
{
    if (!dest || destSize == 0)
        return EINVAL;
    if (!src) {
        dest[0] = L'\0';
        return EINVAL;
    }
    const std::size_t n = std::wcslen(src);
    if (n >= destSize) {
        dest[0] = L'\0';
        return ERANGE;
    }
    std::wmemcpy(dest, src, n + 1);
    return 0;
}

errno_t wcsncpy_s(wchar_t* dest, std::size_t destSize, const wchar_t* src, std::size_t count)
{
    if (!dest || destSize == 0)
        return EINVAL;
    if (!src) {
        dest[0] = L'\0';
        return count == 0 ? 0 : EINVAL;
    }
    // _TRUNCATE asks for as much as fits: "abcdef" into 4 gives "abc" and STRUNCATE, while a real
    // count of 4 would give ERANGE and an empty string.
    if (count == _TRUNCATE) {
        const std::size_t n = wcsnlen(src, destSize);
        if (n < destSize) {
            std::wmemcpy(dest, src, n);
            dest[n] = L'\0';
            return 0;
        }
        std::wmemcpy(dest, src, destSize - 1);
        dest[destSize - 1] = L'\0';
        return STRUNCATE;
    }
    // Only the first count characters are looked at: the source need not be
    // terminated within them.
    const std::size_t n = wcsnlen(src, count);
    if (n >= destSize) {
        dest[0] = L'\0';
        return ERANGE;
    }
    std::wmemcpy(dest, src, n);
    dest[n] = L'\0';
    return 0;
}

errno_t wcscat_s(wchar_t* dest, std::size_t destSize, const wchar_t* src)
{
    if (!dest || destSize == 0)
        return EINVAL;
    const std::size_t used = wcsnlen(dest, destSize);
    if (used == destSize || !src) {
        dest[0] = L'\0';
        return EINVAL;
    }
    const std::size_t n = std::wcslen(src);
    // The terminator needs a place too: "ab" in a buffer of 5 takes "cd" (4 < 5) but not "cde",
    // and then the "ab" is lost as well.
    if (used + n >= destSize) {
        dest[0] = L'\0';
        return ERANGE;
    }
    std::wmemcpy(dest + used, src, n + 1);
    return 0;
}

int lstrlenW(LPCWSTR s)
{
    return s ? static_cast<int>(std::wcslen(s)) : 0;
}

LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src)
{
    if (!dest)
        return nullptr;
    src = OrEmpty(src);
    // No size is known here: dest must have room for src and its terminator. wmemmove lets the two
    // overlap.
    std::wmemmove(dest, src, std::wcslen(src) + 1);
    return dest;
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    return _wcsicmp(a, b);
}

int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    // Case only breaks ties: "a" comes before "B" by folding, and the loop below runs only for
    // strings equal but for case, where the first exact difference decides.
    const int folded = _wcsicmp(a, b);
    if (folded != 0)
        return folded;
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (; *a; ++a, ++b) {
        if (*a == *b)
            continue;
        // Same letter, other case: the lower-case one comes first.
        return CharClass::IsLower(*a) ? -1 : CharClass::IsLower(*b) ? 1 : (*a < *b ? -1 : 1);
    }
    return 0;
}

int _wtoi(const wchar_t* s)
{
    return static_cast<int>(ParseDecimal(s, INT32_MIN, INT32_MAX));
}

long _wtol(const wchar_t* s)
{
    // Clamped to 32 bits even where long has 64: "3000000000" gives 2147483647.
    return static_cast<long>(ParseDecimal(s, INT32_MIN, INT32_MAX));
}

long long _wtoi64(const wchar_t* s)
{
    return ParseDecimal(s, LLONG_MIN, LLONG_MAX);
}

namespace dyvex {
double WcsToDouble(const wchar_t* s, wchar_t** end)
{
    if (!s) {
        if (end)
            *end = nullptr;
        return 0.0;
    }
    const locale_t c = CLocale();
    // The C locale keeps "." as the decimal point; under a process locale with a comma, wcstod
    // would read "1.5" as 1. It is also the fallback when newlocale fails.
    return c ? wcstod_l(s, end, c) : std::wcstod(s, end);
}
} // namespace dyvex

double _wtof(const wchar_t* s)
{
    return dyvex::WcsToDouble(s, nullptr);
}

errno_t _itow_s(int value, wchar_t* buffer, std::size_t size, int radix)
{
    return SignedToText(value, 32, buffer, size, radix);
}

errno_t _ltow_s(long value, wchar_t* buffer, std::size_t size, int radix)
{
    // Only the low 32 bits are shown, even where long has 64: 4294967296 gives "0".
    return SignedToText(static_cast<std::int32_t>(value), 32, buffer, size, radix);
}

errno_t _i64tow_s(long long value, wchar_t* buffer, std::size_t size, int radix)
{
    return SignedToText(value, 64, buffer, size, radix);
}

errno_t _ultow_s(unsigned long value, wchar_t* buffer, std::size_t size, int radix)
{
    return ToText(static_cast<std::uint32_t>(value), false, buffer, size, radix);
}

errno_t _wcslwr_s(wchar_t* s, std::size_t size)
{
    return MapInPlace(s, size, CharClass::ToLower);
}

errno_t _wcsupr_s(wchar_t* s, std::size_t size)
{
    return MapInPlace(s, size, CharClass::ToUpper);
}

// The copy comes from malloc, so the caller releases it with free; null means a null input or no
// memory.
wchar_t* _wcsdup(const wchar_t* s)
{
    if (!s)
        return nullptr;
    const std::size_t n = std::wcslen(s) + 1;
    auto* copy = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (copy)
        std::wmemcpy(copy, s, n);
    return copy;
}

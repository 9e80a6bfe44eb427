// The Windows C run-time's wide-string functions that the program calls and glibc lacks
// (or has with other rules), and the _tcs*/_t* names of the Unicode build. Case-blind
// comparisons and case changes use CharClass; number parsing uses the C locale.
#pragma once

#include <cstddef>
#include <cwchar>

#include "platform/base/CharClass.h"
#include "platform/base/WinTypes.h"

// Compare the lower-case forms; the result has the sign of the first difference.
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count);
// ASCII letters only, as in the C locale.
int _stricmp(const char* a, const char* b);

// The secure copies: 0 on success; EINVAL for a null or zero-sized target; ERANGE (and
// an empty target) when the text does not fit. wcsncpy_s copies at most count
// characters; with _TRUNCATE it copies what fits and returns STRUNCATE if it cut.
errno_t wcscpy_s(wchar_t* dest, std::size_t destSize, const wchar_t* src);
errno_t wcsncpy_s(wchar_t* dest, std::size_t destSize, const wchar_t* src, std::size_t count);
errno_t wcscat_s(wchar_t* dest, std::size_t destSize, const wchar_t* src);
template <std::size_t N>
errno_t wcscpy_s(wchar_t (&dest)[N], const wchar_t* src)
{
    return wcscpy_s(dest, N, src);
}
template <std::size_t N>
errno_t wcsncpy_s(wchar_t (&dest)[N], const wchar_t* src, std::size_t count)
{
    return wcsncpy_s(dest, N, src, count);
}
template <std::size_t N>
errno_t wcscat_s(wchar_t (&dest)[N], const wchar_t* src)
{
    return wcscat_s(dest, N, src);
}

// The kernel's string functions. A null string reads as empty. lstrcmpW orders as a
// person would: case-blind first, and a lower-case letter before its capital when the
// texts differ only in case; lstrcmpiW is case-blind.
int lstrlenW(LPCWSTR s);
LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW

// Decimal text to numbers by the wcstol rules: leading white space skipped, one sign,
// digits up to the first other character, 0 without digits, the type's limit on
// overflow. int and long are 32 bits here, as on Windows.
int _wtoi(const wchar_t* s);
long _wtol(const wchar_t* s);
long long _wtoi64(const wchar_t* s);
// wcstod in the C locale (a decimal point, never a comma).
double _wtof(const wchar_t* s);
namespace dyvex {
double WcsToDouble(const wchar_t* s, wchar_t** end);
} // namespace dyvex

// Numbers to text in radix 2–36 (digits above 9 in lower case). A negative value has a
// minus sign only in radix 10; in other radixes its two's-complement bits are shown,
// 32 of them for int and long. EINVAL for a bad radix or target, ERANGE (and an empty
// target) when the text does not fit.
errno_t _itow_s(int value, wchar_t* buffer, std::size_t size, int radix);
errno_t _ltow_s(long value, wchar_t* buffer, std::size_t size, int radix);
errno_t _i64tow_s(long long value, wchar_t* buffer, std::size_t size, int radix);
errno_t _ultow_s(unsigned long value, wchar_t* buffer, std::size_t size, int radix);
template <std::size_t N>
errno_t _itow_s(int value, wchar_t (&buffer)[N], int radix)
{
    return _itow_s(value, buffer, N, radix);
}
template <std::size_t N>
errno_t _ltow_s(long value, wchar_t (&buffer)[N], int radix)
{
    return _ltow_s(value, buffer, N, radix);
}
template <std::size_t N>
errno_t _i64tow_s(long long value, wchar_t (&buffer)[N], int radix)
{
    return _i64tow_s(value, buffer, N, radix);
}
template <std::size_t N>
errno_t _ultow_s(unsigned long value, wchar_t (&buffer)[N], int radix)
{
    return _ultow_s(value, buffer, N, radix);
}

// Case changes in place. EINVAL (and an empty string) when no terminator lies within
// size characters.
errno_t _wcslwr_s(wchar_t* s, std::size_t size);
errno_t _wcsupr_s(wchar_t* s, std::size_t size);
template <std::size_t N>
errno_t _wcslwr_s(wchar_t (&s)[N])
{
    return _wcslwr_s(s, N);
}
template <std::size_t N>
errno_t _wcsupr_s(wchar_t (&s)[N])
{
    return _wcsupr_s(s, N);
}

// A copy from malloc, to be released with free; null for a null string.
wchar_t* _wcsdup(const wchar_t* s);

// The generic-text names of the Unicode build.
#define _tcslen wcslen
#define _tcsnlen wcsnlen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcscpy_s wcscpy_s
#define _tcsncpy_s wcsncpy_s
#define _tcscat_s wcscat_s
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcsspn wcsspn
#define _tcscspn wcscspn
#define _tcspbrk wcspbrk
#define _tcsdup _wcsdup
#define _tcslwr_s _wcslwr_s
#define _tcsupr_s _wcsupr_s
#define _tcstol wcstol
#define _tcstoul wcstoul
#define _tcstoi64 wcstoll
#define _tcstod dyvex::WcsToDouble
#define _ttoi _wtoi
#define _ttol _wtol
#define _ttoi64 _wtoi64
#define _tstoi _wtoi
#define _tstol _wtol
#define _tstoi64 _wtoi64
#define _ttof _wtof
#define _tstof _wtof
#define _itot_s _itow_s
#define _ltot_s _ltow_s
#define _i64tot_s _i64tow_s
#define _ultot_s _ultow_s
#define _istalpha dyvex::iswalpha
#define _istdigit dyvex::iswdigit
#define _istalnum dyvex::iswalnum
#define _istspace dyvex::iswspace
#define _istupper dyvex::iswupper
#define _istlower dyvex::iswlower
#define _istpunct dyvex::iswpunct
#define _istxdigit dyvex::iswxdigit
#define _istprint dyvex::iswprint
#define _totupper dyvex::towupper
#define _totlower dyvex::towlower

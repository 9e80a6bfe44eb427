// The one formatter behind CString::Format, swprintf_s, _snwprintf_s, wsprintfW and
// AfxFormatString1/2. It follows the Windows conventions the program's texts assume:
// in a wide format %s is a wide string and %S a narrow one (%hs narrow, %ls wide),
// %c a wide and %C a narrow character; %d %i %u %x %X %o %f %e %E %g %G %p %%; the size
// prefixes h, l, ll and I64; the flags "-+ #0", width and precision, including "*".
// glibc's wide printf family reads %s as narrow, so it is never used with these texts.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/base/WinTypes.h"

namespace dyvex {

// One argument of a formatting call, captured with its type so that a format that
// does not match its arguments prints something harmless instead of reading garbage.
struct FormatArg {
    enum class Kind : unsigned char { Signed, Unsigned, Double, WideString, NarrowString, Pointer };
    Kind kind;
    union {
        long long i;
        unsigned long long u;
        double d;
        const wchar_t* ws;
        const char* s;
        const void* p;
    };
    FormatArg(Kind k, long long v) : kind(k), i(v) {}
    static FormatArg Signed(long long v) { return FormatArg(Kind::Signed, v); }
    static FormatArg Unsigned(unsigned long long v)
    {
        FormatArg a(Kind::Unsigned, 0);
        a.u = v;
        return a;
    }
    static FormatArg Double(double v)
    {
        FormatArg a(Kind::Double, 0);
        a.d = v;
        return a;
    }
    static FormatArg Wide(const wchar_t* v)
    {
        FormatArg a(Kind::WideString, 0);
        a.ws = v;
        return a;
    }
    static FormatArg Narrow(const char* v)
    {
        FormatArg a(Kind::NarrowString, 0);
        a.s = v;
        return a;
    }
    static FormatArg Pointer(const void* v)
    {
        FormatArg a(Kind::Pointer, 0);
        a.p = v;
        return a;
    }
};

// Formats with captured arguments (the normal path).
std::wstring FormatWide(const wchar_t* format, const FormatArg* args, std::size_t count);
// Formats from a C variable argument list, reading each argument by its conversion:
// no size and l read 32 bits (long is 32-bit on Windows, and the program passes LONG
// and DWORD there), ll and I64 64 bits, I and z pointer-sized ones.
std::wstring FormatWideV(const wchar_t* format, va_list args);
// Narrow formats: here %s is narrow and %S wide, as in the narrow Windows functions.
std::string FormatNarrow(const char* format, const FormatArg* args, std::size_t count);

template <class T>
FormatArg MakeFormatArg(T value)
{
    using U = std::decay_t<T>;
    if constexpr (std::is_enum_v<U>) {
        return MakeFormatArg(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_same_v<U, bool>) {
        return FormatArg::Signed(value ? 1 : 0);
    } else if constexpr (std::is_same_v<U, wchar_t> || std::is_same_v<U, char16_t> || std::is_same_v<U, char32_t>) {
        return FormatArg::Unsigned(static_cast<unsigned long long>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        return FormatArg::Signed(static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<U>) {
        return FormatArg::Unsigned(static_cast<unsigned long long>(value));
    } else if constexpr (std::is_floating_point_v<U>) {
        return FormatArg::Double(static_cast<double>(value));
    } else if constexpr (std::is_same_v<U, const wchar_t*> || std::is_same_v<U, wchar_t*>) {
        return FormatArg::Wide(value);
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return FormatArg::Narrow(value);
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return FormatArg::Pointer(nullptr);
    } else if constexpr (std::is_pointer_v<U>) {
        return FormatArg::Pointer(static_cast<const void*>(value));
    } else {
        static_assert(sizeof(U) == 0, "this type cannot be passed to a formatting function");
    }
}
inline FormatArg MakeFormatArg(const std::wstring& s) { return FormatArg::Wide(s.c_str()); }
inline FormatArg MakeFormatArg(const std::string& s) { return FormatArg::Narrow(s.c_str()); }

} // namespace dyvex

namespace dyvex {

// wsprintfW takes no buffer size; like Windows, it never writes more than this many
// characters, the terminator included.
constexpr std::size_t kWsprintfLimit = 1024;

// Calls with captured arguments. CString and CStringA add their MakeFormatArg overloads
// beside their classes, where argument-dependent lookup finds them.
template <class... Args>
std::wstring FormatWideArgs(const wchar_t* format, const Args&... args)
{
    const FormatArg captured[] = {MakeFormatArg(args)..., FormatArg::Signed(0)};
    return FormatWide(format, captured, sizeof...(Args));
}

// Copies formatted text into a caller's buffer by the rules of the functions below.
// The secure rule: text that does not fit leaves an empty string and gives -1.
int StoreFormatted(const std::wstring& text, wchar_t* buffer, std::size_t sizeOfBuffer);
// At most maxCount characters; _TRUNCATE cuts to the buffer. A cut gives -1.
int StoreFormattedCounted(const std::wstring& text, wchar_t* buffer, std::size_t sizeOfBuffer, std::size_t maxCount);
// Cut silently at kWsprintfLimit - 1 characters; gives the characters stored.
int StoreFormattedLimited(const std::wstring& text, wchar_t* buffer);

} // namespace dyvex

// The C run-time's formatting functions, over the one formatter. Each returns the
// characters written without the terminator, or -1.
template <class... Args>
int swprintf_s(wchar_t* buffer, std::size_t sizeOfBuffer, const wchar_t* format, const Args&... args)
{
    return dyvex::StoreFormatted(dyvex::FormatWideArgs(format, args...), buffer, sizeOfBuffer);
}
template <std::size_t N, class... Args>
int swprintf_s(wchar_t (&buffer)[N], const wchar_t* format, const Args&... args)
{
    return dyvex::StoreFormatted(dyvex::FormatWideArgs(format, args...), buffer, N);
}
template <class... Args>
int _snwprintf_s(wchar_t* buffer, std::size_t sizeOfBuffer, std::size_t count, const wchar_t* format,
                 const Args&... args)
{
    return dyvex::StoreFormattedCounted(dyvex::FormatWideArgs(format, args...), buffer, sizeOfBuffer, count);
}
template <std::size_t N, class... Args>
int _snwprintf_s(wchar_t (&buffer)[N], std::size_t count, const wchar_t* format, const Args&... args)
{
    return dyvex::StoreFormattedCounted(dyvex::FormatWideArgs(format, args...), buffer, N, count);
}
template <class... Args>
int wsprintfW(wchar_t* buffer, const wchar_t* format, const Args&... args)
{
    return dyvex::StoreFormattedLimited(dyvex::FormatWideArgs(format, args...), buffer);
}
// The number of characters a format produces, without the terminator.
template <class... Args>
int _scwprintf(const wchar_t* format, const Args&... args)
{
    return static_cast<int>(dyvex::FormatWideArgs(format, args...).size());
}

int vswprintf_s(wchar_t* buffer, std::size_t sizeOfBuffer, const wchar_t* format, va_list args);
int _vsnwprintf_s(wchar_t* buffer, std::size_t sizeOfBuffer, std::size_t count, const wchar_t* format, va_list args);
int _vscwprintf(const wchar_t* format, va_list args);

#define wsprintf wsprintfW
#define _stprintf_s swprintf_s
#define _sntprintf_s _snwprintf_s
#define _vstprintf_s vswprintf_s
#define _vsntprintf_s _vsnwprintf_s
#define _sctprintf _scwprintf

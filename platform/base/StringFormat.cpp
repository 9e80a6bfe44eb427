/*
 * Expands printf-style formats by the Windows rules into wide or narrow strings, and copies
 * finished text into caller buffers. Formatter walks the format once, gathers the options of a
 * conversion in a Spec and pulls arguments through an ArgReader, so one parser serves both
 * captured arrays and a va_list. Arguments are consumed in format order: a "*" width, then a "*"
 * precision, then the value. Numbers are rendered by snprintf, while text is transcoded to the
 * output's character width. The text is complete before a Store function copies it, and those
 * functions differ in how they treat text that does not fit.
 */
#include "platform/base/StringFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale.h>

#include "platform/base/CodePage.h"

namespace dyvex {
namespace {

// A width or precision this large is a mistake in the caller; clamping keeps one bad
// argument from asking for gigabytes of padding.
constexpr int kMaxField = 1 << 20;

// What a conversion needs from a C variable argument list. Captured arguments carry
// their own kind and ignore this.
enum class Want { Int32, Int64, Double, WideString, NarrowString, Pointer };

// Separates where arguments come from from how they are printed. The reader is asked with the type
// the conversion expects, and the kind stored in the result tells the formatter what it really
// got.
class ArgReader {
public:
    virtual ~ArgReader() = default;
    // False when the arguments have run out.
    virtual bool Next(Want want, FormatArg& out) = 0;
};

class CapturedArgs final : public ArgReader {
public:
    // The array is borrowed and must outlive the reader. A null array counts as empty whatever the
    // count says.
    CapturedArgs(const FormatArg* args, std::size_t count) : m_args(args), m_count(args ? count : 0) {}
    bool Next(Want, FormatArg& out) override
    {
        // Once the end is reached, further calls keep failing and leave out untouched.
        if (m_next >= m_count)
            return false;
        out = m_args[m_next++];
        return true;
    }

private:
    const FormatArg* m_args;
    std::size_t m_count;
    std::size_t m_next = 0;
};

// A va_list has no kinds and no end: each argument is read as its conversion says,
// exactly as the C library would.
class VaListArgs final : public ArgReader {
public:
    // Works on a copy, so the caller's list is not advanced and can be used again, for instance to
    // measure first and print afterwards. The destructor's va_end pairs with this va_copy.
    explicit VaListArgs(va_list args) { va_copy(m_args, args); }
    ~VaListArgs() override { va_end(m_args); }
    VaListArgs(const VaListArgs&) = delete;
    VaListArgs& operator=(const VaListArgs&) = delete;

    bool Next(Want want, FormatArg& out) override
    {
        switch (want) {
        // char and short arguments arrive promoted to int, so they are read here too. An unsigned
        // int is read as signed; Integer later masks the value to its width, which removes the
        // sign extension.
        case Want::Int32:
            out = FormatArg::Signed(va_arg(m_args, int));
            break;
        case Want::Int64:
            out = FormatArg::Signed(va_arg(m_args, long long));
            break;
        case Want::Double:
            out = FormatArg::Double(va_arg(m_args, double));
            break;
        case Want::WideString:
            out = FormatArg::Wide(va_arg(m_args, const wchar_t*));
            break;
        case Want::NarrowString:
            out = FormatArg::Narrow(va_arg(m_args, const char*));
            break;
        case Want::Pointer:
            out = FormatArg::Pointer(va_arg(m_args, const void*));
            break;
        }
        return true;
    }

private:
    va_list m_args;
};

// Size prefixes. Windows reads l and no prefix alike as 32 bits (long is 32-bit
// there), and I, z, t as pointer-sized.
enum class Size { None, Char, Short, Long, LongLong, Pointer, LongDouble, Wide };

// A precision of -1 means none was given, which differs from an explicit 0: %f prints six
// decimals, %.0f none. Width 0 means no padding.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::None;
};

// Size::Long falls under the default and yields 32, so %ld prints only the low 32 bits of a 64-bit
// captured value; %lld or %I64d prints them all.
int IntegerBits(Size size)
{
    switch (size) {
    case Size::Char:
        return 8;
    case Size::Short:
        return 16;
    case Size::LongLong:
    case Size::Pointer:
        return 64;
    default:
        return 32;
    }
}

// Integers pass through as if they were addresses, so %p works for a captured number. A double has
// no address and gives 0.
std::uintptr_t AddressOf(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Kind::WideString:
        return reinterpret_cast<std::uintptr_t>(a.ws);
    case FormatArg::Kind::NarrowString:
        return reinterpret_cast<std::uintptr_t>(a.s);
    case FormatArg::Kind::Pointer:
        return reinterpret_cast<std::uintptr_t>(a.p);
    case FormatArg::Kind::Signed:
        return static_cast<std::uintptr_t>(a.i);
    case FormatArg::Kind::Unsigned:
        return static_cast<std::uintptr_t>(a.u);
    case FormatArg::Kind::Double:
        return 0;
    }
    return 0;
}

// The 64 bits of an argument taken as an integer. A double is converted (saturating,
// NaN as 0) instead of being reinterpreted; a string or pointer gives its address.
unsigned long long IntegerBitsOf(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Kind::Signed:
        return static_cast<unsigned long long>(a.i);
    case FormatArg::Kind::Unsigned:
        return a.u;
    case FormatArg::Kind::Double: {
        const double d = a.d;
        // NaN has to be caught first: it fails every comparison below and would reach the final
        // cast, which is undefined for it.
        if (std::isnan(d))
            return 0;
        if (d >= 18446744073709551616.0)
            return ULLONG_MAX;
        // Values from 2^63 up to 2^64 fit only the unsigned type; converting them through long
        // long would be undefined.
        if (d >= 9223372036854775808.0)
            return static_cast<unsigned long long>(d);
        if (d <= -9223372036854775808.0)
            return static_cast<unsigned long long>(LLONG_MIN);
        // What remains fits long long and is cut towards zero: -2.7 becomes -2, which comes back
        // as the two's complement bits of -2.
        return static_cast<unsigned long long>(static_cast<long long>(d));
    }
    default:
        return AddressOf(a);
    }
}

// Lets %f and its relatives accept captured integers: 3 prints as 3.000000. Strings and pointers
// count as 0.0.
double DoubleOf(const FormatArg& a)
{
    switch (a.kind) {
    case FormatArg::Kind::Double:
        return a.d;
    case FormatArg::Kind::Signed:
        return static_cast<double>(a.i);
    case FormatArg::Kind::Unsigned:
        return static_cast<double>(a.u);
    default:
        return 0.0;
    }
}

// Number text from the C library, which follows the same rules as Windows for these
// conversions. The C locale is used for the call, so a toolkit that set the process
// locale cannot turn the decimal point into a comma.
class CNumericLocale {
public:
    // uselocale changes the calling thread only and returns what was set before, which the
    // destructor puts back. Other threads are not disturbed.
    CNumericLocale() : m_previous(uselocale(Locale())) {}
    ~CNumericLocale() { uselocale(m_previous); }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    static locale_t Locale()
    {
        // Created once, on first use, and kept for the life of the process. Should creation fail,
        // the thread gets the global locale instead.
        static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return c ? c : LC_GLOBAL_LOCALE;
    }
    locale_t m_previous;
};

// cfmt must contain "*.*" and a conversion that matches V, because width and precision are always
// passed ahead of the value. A precision of -1 is valid: the C library treats a negative "*"
// precision as absent.
template <class V>
std::string CFormat(const std::string& cfmt, int width, int precision, V value)
{
    char small[128];
    const int n = std::snprintf(small, sizeof small, cfmt.c_str(), width, precision, value);
    if (n < 0)
        return {};
    // snprintf returns the length without the terminator, so up to 127 characters fit the local
    // buffer; 128 or more were cut and are printed again below.
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n), '\0');
    // The size is one more than the string's length because snprintf also writes the terminator,
    // which lands on the NUL that std::string keeps behind its last character.
    std::snprintf(big.data(), big.size() + 1, cfmt.c_str(), width, precision, value);
    return big;
}

// Rebuilds a C format from the parsed flags, leaving the numbers to be passed as arguments: a
// left-justified %d with length "ll" becomes "%-*.*lld".
std::string CSpec(const Spec& s, const char* length, char conversion)
{
    std::string cfmt = "%";
    if (s.left)
        cfmt += '-';
    if (s.plus)
        cfmt += '+';
    if (s.space)
        cfmt += ' ';
    if (s.alt)
        cfmt += '#';
    if (s.zero)
        cfmt += '0';
    cfmt += "*.*";
    cfmt += length;
    cfmt += conversion;
    return cfmt;
}

// Goes through unsigned char so that a byte above 0x7F would not be sign-extended. It widens bytes
// without decoding them, so it is meant for number text and plain ASCII only.
template <class Ch>
void AppendAscii(std::basic_string<Ch>& out, const std::string& text)
{
    for (char c : text)
        out += static_cast<Ch>(static_cast<unsigned char>(c));
}

// Pads with blanks only, as the zero flag is not consulted, and never shortens: "abc" at width 5
// gets two blanks, at width 2 none. Width counts units of the output.
template <class Ch>
void AppendPadded(std::basic_string<Ch>& out, const std::basic_string<Ch>& text, const Spec& s)
{
    // The cast is sound because ParseWidth turns a negative width into the left flag plus a
    // positive number.
    const std::size_t width = static_cast<std::size_t>(s.width);
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (!s.left)
        out.append(pad, static_cast<Ch>(' '));
    out += text;
    if (s.left)
        out.append(pad, static_cast<Ch>(' '));
}

// With a precision, nothing beyond that many characters is read, so %.3s may be given three
// characters without a terminator. The count is therefore tested before p[n].
std::size_t BoundedLength(const wchar_t* p, int precision)
{
    if (precision < 0)
        return std::wcslen(p);
    std::size_t n = 0;
    while (n < static_cast<std::size_t>(precision) && p[n])
        ++n;
    return n;
}

// Like the wide version, but the precision counts source bytes, before any conversion.
std::size_t BoundedLength(const char* p, int precision)
{
    if (precision < 0)
        return std::strlen(p);
    return strnlen(p, static_cast<std::size_t>(precision));
}

// Text in the output's width from wide or narrow source text. Narrow text is in the
// ANSI code page, as the Windows functions take it.
void Transcode(const wchar_t* p, std::size_t n, std::wstring& out)
{
    out.assign(p, n);
}
// The converter takes an int length, so the size is clamped to INT_MAX; an unclamped cast could
// turn negative.
void Transcode(const char* p, std::size_t n, std::wstring& out)
{
    out = AnsiToWide(p, static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
}
void Transcode(const wchar_t* p, std::size_t n, std::string& out)
{
    out = WideToAnsi(p, static_cast<int>(std::min<std::size_t>(n, INT_MAX)));
}
void Transcode(const char* p, std::size_t n, std::string& out)
{
    out.assign(p, n);
}

// Tells the two instantiations apart by character size: true for wchar_t, false for char.
template <class Ch>
constexpr bool kWideOutput = sizeof(Ch) == sizeof(wchar_t);

// Good for a single Run: m_p moves through the format and m_out collects the result, and neither
// is reset. Format and reader are borrowed and must outlive the object.
template <class Ch>
class Formatter {
public:
    using Str = std::basic_string<Ch>;

    Formatter(const Ch* format, ArgReader& args) : m_p(format), m_args(args) {}

    Str Run()
    {
        // A null format gives an empty string.
        if (!m_p)
            return m_out;
        while (*m_p) {
            if (*m_p != '%') {
                m_out += *m_p++;
                continue;
            }
            // Remembers the percent sign, so that an unknown conversion can be echoed whole: "%5y"
            // comes out as "%5y".
            const Ch* start = m_p++;
            // Only two adjacent percent signs make a literal one. "%5%" goes on to Convert, is not
            // recognised there and is shown as written.
            if (*m_p == '%') {
                m_out += *m_p++;
                continue;
            }
            // The parse order is both the grammar of a conversion and the order in which "*"
            // arguments are taken, so these steps cannot be swapped.
            Spec s;
            bool missing = false;
            ParseFlags(s);
            ParseWidth(s, missing);
            ParsePrecision(s, missing);
            ParseSize(s);
            const Ch conversion = *m_p;
            if (!conversion)
                break; // an unfinished conversion at the end prints nothing
            ++m_p;
            if (!Convert(static_cast<char32_t>(conversion), s, missing))
                m_out.append(start, m_p); // not a conversion: shown as written
        }
        return m_out;
    }

private:
    // Flags may come in any order and repeat. Leading zeros are consumed here, so %08d yields the
    // zero flag and leaves 8 for the width.
    void ParseFlags(Spec& s)
    {
        for (;; ++m_p) {
            switch (*m_p) {
            case '-':
                s.left = true;
                break;
            case '+':
                s.plus = true;
                break;
            case ' ':
                s.space = true;
                break;
            case '#':
                s.alt = true;
                break;
            case '0':
                s.zero = true;
                break;
            default:
                return;
            }
        }
    }

    int ParseNumber()
    {
        int n = 0;
        while (*m_p >= '0' && *m_p <= '9') {
            // Clamping at each digit keeps the next step from overflowing: n is at most 1048576,
            // and ten times that plus 9 still fits an int.
            n = std::min(kMaxField, n * 10 + static_cast<int>(*m_p - '0'));
            ++m_p;
        }
        return n;
    }

    // "*" takes an int from the arguments; a negative width means left-justified.
    void ParseWidth(Spec& s, bool& missing)
    {
        if (*m_p != '*') {
            s.width = ParseNumber();
            return;
        }
        ++m_p;
        FormatArg a = FormatArg::Signed(0);
        // With no argument left the conversion is marked missing: it is still parsed to its end
        // but prints nothing.
        if (!m_args.Next(Want::Int32, a)) {
            missing = true;
            return;
        }
        // Takes the low 32 bits as a signed int, whatever kind was captured: an unsigned
        // 0xFFFFFFF8 is -8, hence left-justified at width 8. It is held as long long so that
        // negating the smallest int cannot overflow.
        long long w = static_cast<int>(static_cast<std::uint32_t>(IntegerBitsOf(a)));
        if (w < 0) {
            s.left = true;
            w = -w;
        }
        s.width = static_cast<int>(std::min<long long>(w, kMaxField));
    }

    // A negative "*" precision counts as none.
    void ParsePrecision(Spec& s, bool& missing)
    {
        // A point without digits is an explicit precision of 0, since ParseNumber then returns 0;
        // so %.s prints no characters.
        if (*m_p != '.')
            return;
        ++m_p;
        if (*m_p != '*') {
            s.precision = ParseNumber();
            return;
        }
        ++m_p;
        FormatArg a = FormatArg::Signed(0);
        if (!m_args.Next(Want::Int32, a)) {
            missing = true;
            return;
        }
        const long long p = static_cast<int>(static_cast<std::uint32_t>(IntegerBitsOf(a)));
        s.precision = p < 0 ? -1 : static_cast<int>(std::min<long long>(p, kMaxField));
    }

    void ParseSize(Spec& s)
    {
        switch (*m_p) {
        case 'h':
            ++m_p;
            s.size = Size::Short;
            if (*m_p == 'h') {
                ++m_p;
                s.size = Size::Char;
            }
            return;
        case 'l':
            ++m_p;
            s.size = Size::Long;
            if (*m_p == 'l') {
                ++m_p;
                s.size = Size::LongLong;
            }
            return;
        case 'L':
            ++m_p;
            s.size = Size::LongDouble;
            return;
        case 'w':
            ++m_p;
            s.size = Size::Wide;
            return;
        case 'j':
            ++m_p;
            s.size = Size::LongLong;
            return;
        case 'z':
        case 't':
            ++m_p;
            s.size = Size::Pointer;
            return;
        case 'I':
            if (m_p[1] == '6' && m_p[2] == '4') {
                m_p += 3;
                s.size = Size::LongLong;
            } else if (m_p[1] == '3' && m_p[2] == '2') {
                m_p += 3;
                s.size = Size::Long;
            } else {
                ++m_p;
                s.size = Size::Pointer;
            }
            return;
        default:
            return;
        }
    }

    // Whether %s/%c text is wide: h forces narrow, l and w force wide; otherwise the
    // lower-case conversion has the width of the format and the capital the other.
    static bool WideText(const Spec& s, bool lowerCase)
    {
        if (s.size == Size::Short)
            return false;
        if (s.size == Size::Long || s.size == Size::Wide)
            return true;
        // In a wide format %s is wide and %S narrow; in a narrow format it is the other way round.
        // For strings this only decides how a va_list is read, because String goes by the kind of
        // the argument it receives.
        return lowerCase == kWideOutput<Ch>;
    }

    bool Next(Want want, FormatArg& a, bool missing)
    {
        // An argument list that ran out inside "*" has none left for the conversion.
        return !missing && m_args.Next(want, a);
    }

    // Returns false only for an unknown conversion letter. A recognised one whose argument is
    // missing returns true, so it prints nothing instead of being echoed.
    bool Convert(char32_t c, const Spec& s, bool missing)
    {
        FormatArg a = FormatArg::Signed(0);
        switch (c) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            // The width also decides how much a va_list hands over, so a wrong size prefix shifts
            // the arguments that follow.
            const int bits = IntegerBits(s.size);
            if (Next(bits == 64 ? Want::Int64 : Want::Int32, a, missing))
                Integer(c, s, bits, a);
            return true;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // L is parsed but does not change the type read: on Windows long double has the same
            // format as double.
            if (Next(Want::Double, a, missing))
                Floating(c, s, DoubleOf(a));
            return true;
        case 'p':
            if (Next(Want::Pointer, a, missing))
                Pointer(s, AddressOf(a));
            return true;
        case 'c':
        case 'C':
            // A character comes through a variable argument list promoted to an integer, so narrow
            // and wide ones are fetched alike.
            if (Next(Want::Int32, a, missing))
                Character(s, WideText(s, c == 'c'), a);
            return true;
        case 's':
        case 'S': {
            const bool wide = WideText(s, c == 's');
            if (Next(wide ? Want::WideString : Want::NarrowString, a, missing))
                String(s, a);
            return true;
        }
        case 'n':
            // Writing through an argument is never done; the argument is skipped.
            Next(Want::Pointer, a, missing);
            return true;
        default:
            return false;
        }
    }

    // Cuts the value to the size the prefix names and prints it as 64 bits.
    void Integer(char32_t c, const Spec& s, int bits, const FormatArg& a)
    {
        unsigned long long v = IntegerBitsOf(a);
        // Keeps the low bits only: %hu of 70000 prints 4464. The 64-bit case is left out because
        // shifting by 64 is undefined.
        if (bits < 64)
            v &= (1ULL << bits) - 1;
        const bool isSigned = c == 'd' || c == 'i';
        // The length is "ll" whatever the prefix was, since the prefix has been applied by the
        // mask and CFormat receives a 64-bit value.
        const std::string cfmt = CSpec(s, "ll", static_cast<char>(c));
        if (isSigned) {
            long long sv = static_cast<long long>(v);
            // Restores the sign that the mask removed: %hhd of 255 has bit 7 set, so 255 - 256
            // gives -1. At 64 bits the cast above already does this.
            if (bits < 64 && (v >> (bits - 1)) != 0)
                sv = static_cast<long long>(v) - static_cast<long long>(1ULL << bits);
            AppendAscii(m_out, CFormat(cfmt, s.width, s.precision, sv));
        } else {
            AppendAscii(m_out, CFormat(cfmt, s.width, s.precision, v));
        }
    }

    void Floating(char32_t c, const Spec& s, double v)
    {
        // A named object, so the C locale stays in force until the function returns. Integer does
        // without it, because its conversions print no decimal point.
        const CNumericLocale cLocale;
        AppendAscii(m_out, CFormat(CSpec(s, "", static_cast<char>(c)), s.width, s.precision, v));
    }

    // Windows prints a pointer as all its hexadecimal digits, upper case, no prefix.
    void Pointer(const Spec& s, std::uintptr_t v)
    {
        static const char kDigits[] = "0123456789ABCDEF";
        // Starts as all zeros, two digits per byte, and is filled from the right with the lowest
        // four bits first. On a 64-bit build 0x1A prints as 000000000000001A.
        Str text(sizeof(v) * 2, static_cast<Ch>('0'));
        for (std::size_t i = text.size(); i-- > 0; v >>= 4)
            text[i] = static_cast<Ch>(kDigits[v & 0xF]);
        AppendPadded(m_out, text, s);
    }

    void Character(const Spec& s, bool wide, const FormatArg& a)
    {
        if (a.kind != FormatArg::Kind::Signed && a.kind != FormatArg::Kind::Unsigned)
            return; // a string or a number with a fraction is no character
        const auto code = static_cast<std::uint32_t>(IntegerBitsOf(a));
        Str text;
        if (wide) {
            // A code above 0x10FFFF lies outside Unicode and is replaced by U+FFFD.
            wchar_t ch = code > 0x10FFFF ? static_cast<wchar_t>(0xFFFD) : static_cast<wchar_t>(code);
            Transcode(&ch, 1, text);
        } else {
            // Only the low byte counts; it is then taken as one character of the ANSI code page
            // when the output is wide.
            char ch = static_cast<char>(code & 0xFF);
            Transcode(&ch, 1, text);
        }
        AppendPadded(m_out, text, s);
    }

    // Prints by the argument's own kind, not by the letter in the format, so a captured narrow
    // string is right under both %s and %S. Numbers are accepted as well and printed as text.
    void String(const Spec& s, const FormatArg& a)
    {
        Str text;
        switch (a.kind) {
        case FormatArg::Kind::WideString:
            if (a.ws)
                Transcode(a.ws, BoundedLength(a.ws, s.precision), text);
            break;
        case FormatArg::Kind::NarrowString:
            if (a.s)
                Transcode(a.s, BoundedLength(a.s, s.precision), text);
            break;
        case FormatArg::Kind::Pointer:
            if (a.p)
                return; // no way to know what it points at
            break;
        case FormatArg::Kind::Signed:
        case FormatArg::Kind::Unsigned:
            // Zero is left without text here because IsNull below treats it as a null string; 42
            // prints as "42".
            if (IntegerBitsOf(a) == 0)
                break;
            AppendAscii(text, a.kind == FormatArg::Kind::Signed ? std::to_string(a.i) : std::to_string(a.u));
            break;
        case FormatArg::Kind::Double: {
            const CNumericLocale cLocale;
            // Width 0 and precision -1 amount to plain %g. The width and precision of the
            // conversion are applied to the finished text further down.
            AppendAscii(text, CFormat("%*.*g", 0, -1, a.d));
            break;
        }
        }
        if (IsNull(a))
            AppendAscii(text, "(null)");
        // A second cut is needed because the first one counted source units. Number text and
        // "(null)" were not limited at all until now: %.3s of a null string prints "(nu".
        if (s.precision >= 0 && text.size() > static_cast<std::size_t>(s.precision))
            text.resize(static_cast<std::size_t>(s.precision));
        AppendPadded(m_out, text, s);
    }

    // An integer 0 counts as null, since a null constant passed as a plain 0 is captured as a
    // number. A double never does, not even 0.0.
    static bool IsNull(const FormatArg& a)
    {
        switch (a.kind) {
        case FormatArg::Kind::WideString:
            return a.ws == nullptr;
        case FormatArg::Kind::NarrowString:
            return a.s == nullptr;
        case FormatArg::Kind::Pointer:
            return a.p == nullptr;
        case FormatArg::Kind::Signed:
        case FormatArg::Kind::Unsigned:
            return IntegerBitsOf(a) == 0;
        case FormatArg::Kind::Double:
            return false;
        }
        return false;
    }

    // Points at the next unread character of the format; the Parse methods leave it just behind
    // what they consumed.
    const Ch* m_p;
    ArgReader& m_args;
    Str m_out;
};

} // namespace

// The arguments are only borrowed: strings behind captured pointers must stay alive until this
// returns.
std::wstring FormatWide(const wchar_t* format, const FormatArg* args, std::size_t count)
{
    CapturedArgs reader(args, count);
    return Formatter<wchar_t>(format, reader).Run();
}

// The caller's list keeps its position, because the reader works on its own copy.
std::wstring FormatWideV(const wchar_t* format, va_list args)
{
    VaListArgs reader(args);
    return Formatter<wchar_t>(format, reader).Run();
}

std::string FormatNarrow(const char* format, const FormatArg* args, std::size_t count)
{
    CapturedArgs reader(args, count);
    return Formatter<char>(format, reader).Run();
}

// All or nothing. The text needs room for its terminator: "abc" fits a buffer of 4 and returns 3,
// while a buffer of 3 is set to an empty string and the result is -1.
int StoreFormatted(const std::wstring& text, wchar_t* buffer, std::size_t sizeOfBuffer)
{
    if (!buffer || sizeOfBuffer == 0)
        return -1;
    if (text.size() >= sizeOfBuffer) {
        buffer[0] = L'\0';
        return -1;
    }
    std::wmemcpy(buffer, text.data(), text.size());
    buffer[text.size()] = L'\0';
    return static_cast<int>(text.size());
}

// Two limits apply. With _TRUNCATE the text is cut to whatever fits; otherwise it is cut to
// maxCount, and the remainder must still fit the buffer. A cut returns -1 even though the buffer
// then holds usable, terminated text.
int StoreFormattedCounted(const std::wstring& text, wchar_t* buffer, std::size_t sizeOfBuffer, std::size_t maxCount)
{
    if (!buffer || sizeOfBuffer == 0)
        return -1;
    std::size_t n = text.size();
    bool cut = false;
    if (maxCount == _TRUNCATE) {
        if (n >= sizeOfBuffer) {
            // Leaves one place for the terminator: "abcdef" into a buffer of 4 stores "abc" and
            // returns -1.
            n = sizeOfBuffer - 1;
            cut = true;
        }
    } else {
        // The cut to maxCount comes before the size test, so "abcdef" with a count of 3 fits a
        // buffer of 4. With a count of 5 it does not, and the buffer is emptied.
        if (n > maxCount) {
            n = maxCount;
            cut = true;
        }
        if (n >= sizeOfBuffer) {
            buffer[0] = L'\0';
            return -1;
        }
    }
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return cut ? -1 : static_cast<int>(n);
}

// Receives no buffer size, so the caller must provide kWsprintfLimit characters, terminator
// included. Longer text is cut silently, and the result is the number of characters stored.
int StoreFormattedLimited(const std::wstring& text, wchar_t* buffer)
{
    if (!buffer)
        return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), kWsprintfLimit - 1);
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

} // namespace dyvex

int vswprintf_s(wchar_t* buffer, std::size_t sizeOfBuffer, const wchar_t* format, va_list args)
{
    // Formatting finishes before the buffer is written, so the buffer may itself be one of the
    // arguments.
    return dyvex::StoreFormatted(dyvex::FormatWideV(format, args), buffer, sizeOfBuffer);
}

int _vsnwprintf_s(wchar_t* buffer, std::size_t sizeOfBuffer, std::size_t count, const wchar_t* format, va_list args)
{
    return dyvex::StoreFormattedCounted(dyvex::FormatWideV(format, args), buffer, sizeOfBuffer, count);
}

// Measures by formatting in full. The result leaves out the terminator, so a buffer for
// vswprintf_s needs one character more; the same va_list can then be passed on.
int _vscwprintf(const wchar_t* format, va_list args)
{
    return static_cast<int>(dyvex::FormatWideV(format, args).size());
}

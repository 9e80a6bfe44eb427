/*
 * Converts text between wide characters and two byte encodings, Windows-1252 and UTF-8. Aliases
 * such as CP_ACP are first replaced by the process-wide ANSI page, then one shared set of decoders
 * and encoders does the work. The dyvex functions return strings, fall back to the ANSI page for
 * an unknown page and substitute what cannot be converted. The Win32-named functions write to a
 * caller's buffer and report failure as 0 with SetLastError.
 */
#include "platform/base/CodePage.h"

#include <atomic>
#include <cstring>
#include <cwchar>

#include "platform/base/WinError.h"

namespace {

// Set once at start and read everywhere, from any thread.
std::atomic<UINT> g_ansiCodePage{1252};

// Windows-1252, 0x80–0x9F. The five bytes the code page leaves unassigned map to the
// C1 control of the same value, so every byte survives a round trip.
const wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Outside 0x80–0x9F the byte value is the code point: 0xE9 gives U+00E9, while 0x80 goes through
// the table to U+20AC.
wchar_t DecodeCp1252(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<wchar_t>(b);
}

// The byte for a character, or -1 when 1252 has none.
int EncodeCp1252(wchar_t ch)
{
    if ((ch >= 0 && ch < 0x80) || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<int>(ch);
    // Searches the decoding table backwards: U+2122 is at index 25 and gives 0x99. U+0080 is not
    // in the table and gives -1.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == ch)
            return 0x80 + i;
    return -1;
}

// Other values pass through unchanged, even unsupported ones, so callers still have to test the
// result with Known.
UINT Resolve(UINT cp)
{
    return (cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP) ? g_ansiCodePage.load(std::memory_order_relaxed)
                                                                     : cp;
}

bool Known(UINT cp)
{
    return cp == 1252 || cp == CP_UTF8;
}

// Decodes UTF-8. An ill-formed sequence gives one U+FFFD for each maximal part that
// could have begun a valid sequence (overlong forms, surrogates and values above
// U+10FFFF cannot), and decoding goes on at the first byte that does not fit.
void DecodeUtf8(const unsigned char* s, std::size_t n, std::wstring& out, bool& invalid)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int trail = 0;
        char32_t cp = 0;
        // Range allowed for the next trail byte. The lead byte can narrow it for the first trail
        // byte; the loop below widens it again for the rest.
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            trail = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            trail = 2;
            cp = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0; // shorter forms are overlong
            else if (b == 0xED)
                hi = 0x9F; // U+D800–U+DFFF are no characters
        } else if (b >= 0xF0 && b <= 0xF4) {
            trail = 3;
            cp = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            // Reached by stray trail bytes, by C0 and C1, which could begin nothing but overlong
            // forms, and by F5–FF, which would lie above U+10FFFF.
            out += static_cast<wchar_t>(0xFFFD);
            invalid = true;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int k = 0;
        for (; k < trail && j < n; ++k, ++j) {
            const unsigned char c = s[j];
            if (c < lo || c > hi)
                break;
            // Each trail byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (k < trail) {
            out += static_cast<wchar_t>(0xFFFD);
            invalid = true;
            // The byte at j is decoded afresh, so E2 82 41 gives one U+FFFD and then 'A'. As j is
            // at least i + 1, the loop still advances.
            i = j;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i = j;
    }
}

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Encodes UTF-8. A high and a low surrogate side by side are one character; a lone
// surrogate or a value outside Unicode becomes U+FFFD (and sets invalid).
void EncodeUtf8(const wchar_t* s, std::size_t n, std::string& out, bool& invalid)
{
    for (std::size_t i = 0; i < n; ++i) {
        // A negative wchar_t becomes a huge value here and is caught by the range test below.
        char32_t cp = static_cast<char32_t>(s[i]);
        if (IsHighSurrogate(cp) && i + 1 < n && IsLowSurrogate(static_cast<char32_t>(s[i + 1]))) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i skips the
            // low half, which would otherwise be taken for a lone surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00);
            ++i;
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            cp = 0xFFFD;
            invalid = true;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // U+20AC splits into 2, 0x02 and 0x2C, giving E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

void DecodeCp1252(const char* s, std::size_t n, std::wstring& out)
{
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i)
        out += DecodeCp1252(static_cast<unsigned char>(s[i]));
}

// Sets usedDefault but does not clear it, so the caller starts it at false. Surrogates are not
// paired here: a pair becomes two default characters.
void EncodeCp1252(const wchar_t* s, std::size_t n, char defaultChar, std::string& out, bool& usedDefault)
{
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const int b = EncodeCp1252(s[i]);
        if (b < 0) {
            out += defaultChar;
            usedDefault = true;
        } else {
            out += static_cast<char>(b);
        }
    }
}

std::size_t Length(int length)
{
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

} // namespace

UINT GetACP()
{
    return g_ansiCodePage.load(std::memory_order_relaxed);
}

namespace dyvex {

// Refuses aliases such as CP_ACP too: Resolve would hand a stored alias back unresolved, and Known
// would reject it. The former page stays in force after a refusal.
BOOL SetAnsiCodePage(UINT codePage)
{
    if (!Known(codePage))
        return FALSE;
    g_ansiCodePage.store(codePage, std::memory_order_relaxed);
    return TRUE;
}

// The length is a real count: -1 does not mean "measure it" here but gives an empty string, as a
// null pointer does. Zeros inside the text are converted like other characters.
std::wstring CodePageToWide(UINT codePage, const char* text, int length)
{
    std::wstring out;
    if (!text || length <= 0)
        return out;
    UINT cp = Resolve(codePage);
    // The stored page is the initial 1252 or one that passed Known, so this fallback ends at a
    // page that can be converted.
    if (!Known(cp))
        cp = Resolve(CP_ACP);
    if (cp == CP_UTF8) {
        bool invalid = false;
        DecodeUtf8(reinterpret_cast<const unsigned char*>(text), Length(length), out, invalid);
    } else {
        DecodeCp1252(text, Length(length), out);
    }
    return out;
}

std::string WideToCodePage(UINT codePage, const wchar_t* text, int length)
{
    std::string out;
    if (!text || length <= 0)
        return out;
    UINT cp = Resolve(codePage);
    if (!Known(cp))
        cp = Resolve(CP_ACP);
    // Filled by either encoder and then dropped; a caller sees a failed conversion as U+FFFD or
    // '?' in the text.
    bool flag = false;
    if (cp == CP_UTF8)
        EncodeUtf8(text, Length(length), out, flag);
    else
        EncodeCp1252(text, Length(length), '?', out, flag);
    return out;
}

std::wstring AnsiToWide(const char* text, int length)
{
    return CodePageToWide(CP_ACP, text, length);
}

std::string WideToAnsi(const wchar_t* text, int length)
{
    return WideToCodePage(CP_ACP, text, length);
}

std::wstring Utf8ToWide(const char* text, int length)
{
    return CodePageToWide(CP_UTF8, text, length);
}

std::string WideToUtf8(const wchar_t* text, int length)
{
    return WideToCodePage(CP_UTF8, text, length);
}

} // namespace dyvex

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar)
{
    const UINT cp = Resolve(CodePage);
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || !Known(cp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is counted and converted: "abc" gives 4, the zero included. With an
    // explicit length no zero is added to the output.
    const std::size_t n = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
    std::wstring out;
    if (cp == CP_UTF8) {
        bool invalid = false;
        DecodeUtf8(reinterpret_cast<const unsigned char*>(lpMultiByteStr), n, out, invalid);
        // Tested before the size query below, so with the flag set ill-formed text fails there too
        // instead of returning a size.
        if (invalid && (dwFlags & MB_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        DecodeCp1252(lpMultiByteStr, n, out);
    }
    if (cchWideChar == 0 || !lpWideCharStr)
        return static_cast<int>(out.size());
    // Nothing is written to a buffer that is too small; the text is copied whole or not at all.
    if (out.size() > static_cast<std::size_t>(cchWideChar)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(lpWideCharStr, out.data(), out.size());
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    const UINT cp = Resolve(CodePage);
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || !Known(cp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::size_t n = cchWideChar < 0 ? std::wcslen(lpWideCharStr) + 1 : static_cast<std::size_t>(cchWideChar);
    std::string out;
    bool usedDefault = false;
    if (cp == CP_UTF8) {
        // UTF-8 can hold every character, so a default character makes no sense there.
        if (lpDefaultChar || lpUsedDefaultChar) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        bool invalid = false;
        EncodeUtf8(lpWideCharStr, n, out, invalid);
        if (invalid && (dwFlags & WC_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        // A single byte is taken from lpDefaultChar, as each character takes one byte in 1252.
        EncodeCp1252(lpWideCharStr, n, lpDefaultChar ? *lpDefaultChar : '?', out, usedDefault);
    }
    // Stored before the size checks, so the caller gets the answer from a size query and from a
    // call that fails for lack of room.
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    if (cbMultiByte == 0 || !lpMultiByteStr)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<std::size_t>(cbMultiByte)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpMultiByteStr, out.data(), out.size());
    return static_cast<int>(out.size());
}

// m_null tells a null source from an empty string, since m_text is empty for both.
CW2A::CW2A(LPCWSTR psz, UINT codePage) : m_null(psz == nullptr)
{
    if (psz)
        m_text = dyvex::WideToCodePage(codePage, psz, static_cast<int>(std::wcslen(psz)));
}

CA2W::CA2W(LPCSTR psz, UINT codePage) : m_null(psz == nullptr)
{
    if (psz)
        m_text = dyvex::CodePageToWide(codePage, psz, static_cast<int>(std::strlen(psz)));
}

// The code page is ignored because the text is already wide; the parameter lets the class be
// constructed with the same arguments as CW2A.
CW2W::CW2W(LPCWSTR psz, UINT) : m_null(psz == nullptr)
{
    if (psz)
        m_text = psz;
}

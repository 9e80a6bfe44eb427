#include "platform/base/CodePage.h"

#include <cstring>
#include <cwchar>

#include "platform/base/WinError.h"

namespace {

UINT g_ansiCodePage = 1252;

// Windows-1252, 0x80–0x9F. The five bytes the code page leaves unassigned map to the
// C1 control of the same value, so every byte survives a round trip.
const wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

wchar_t DecodeCp1252(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<wchar_t>(b);
}

int EncodeCp1252(wchar_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<int>(ch);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == ch)
            return 0x80 + i;
    return -1;
}

UINT Resolve(UINT cp)
{
    return (cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP) ? g_ansiCodePage : cp;
}

void DecodeUtf8(const unsigned char* s, std::size_t n, std::wstring& out, bool& invalid)
{
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len != 0 && i + static_cast<std::size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            unsigned char c = s[i + static_cast<std::size_t>(k)];
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        if (ok) {
            static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!ok) {
            // One replacement character for the lead byte; the rest are looked at again.
            out += static_cast<wchar_t>(0xFFFD);
            invalid = true;
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += static_cast<std::size_t>(len);
    }
}

void EncodeUtf8(const wchar_t* s, std::size_t n, std::string& out)
{
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = static_cast<char32_t>(s[i]);
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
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

} // namespace

UINT GetACP()
{
    return g_ansiCodePage;
}

namespace dyvex {

void SetAnsiCodePage(UINT codePage)
{
    g_ansiCodePage = codePage;
}

std::wstring AnsiToWide(const char* text, int length)
{
    std::wstring out;
    if (!text || length <= 0)
        return out;
    if (Resolve(CP_ACP) == CP_UTF8)
        return Utf8ToWide(text, length);
    out.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        out += DecodeCp1252(static_cast<unsigned char>(text[i]));
    return out;
}

std::string WideToAnsi(const wchar_t* text, int length)
{
    std::string out;
    if (!text || length <= 0)
        return out;
    if (Resolve(CP_ACP) == CP_UTF8)
        return WideToUtf8(text, length);
    out.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        int b = EncodeCp1252(text[i]);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::wstring Utf8ToWide(const char* text, int length)
{
    std::wstring out;
    bool invalid = false;
    if (text && length > 0)
        DecodeUtf8(reinterpret_cast<const unsigned char*>(text), static_cast<std::size_t>(length), out, invalid);
    return out;
}

std::string WideToUtf8(const wchar_t* text, int length)
{
    std::string out;
    if (text && length > 0)
        EncodeUtf8(text, static_cast<std::size_t>(length), out);
    return out;
}

} // namespace dyvex

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar)
{
    if (!lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
    UINT cp = Resolve(CodePage);
    std::wstring out;
    if (cp == CP_UTF8) {
        bool invalid = false;
        DecodeUtf8(reinterpret_cast<const unsigned char*>(lpMultiByteStr), n, out, invalid);
        if (invalid && (dwFlags & MB_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else if (cp == 1252) {
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            out += DecodeCp1252(static_cast<unsigned char>(lpMultiByteStr[i]));
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (cchWideChar == 0 || !lpWideCharStr)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<std::size_t>(cchWideChar)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpWideCharStr, out.data(), out.size() * sizeof(wchar_t));
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    if (!lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n = cchWideChar < 0 ? std::wcslen(lpWideCharStr) + 1 : static_cast<std::size_t>(cchWideChar);
    UINT cp = Resolve(CodePage);
    std::string out;
    BOOL usedDefault = FALSE;
    if (cp == CP_UTF8) {
        if (lpDefaultChar || lpUsedDefaultChar) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        EncodeUtf8(lpWideCharStr, n, out);
    } else if (cp == 1252) {
        const char def = lpDefaultChar && *lpDefaultChar ? *lpDefaultChar : '?';
        for (std::size_t i = 0; i < n; ++i) {
            int b = EncodeCp1252(lpWideCharStr[i]);
            if (b < 0) {
                out += def;
                usedDefault = TRUE;
            } else {
                out += static_cast<char>(b);
            }
        }
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = usedDefault;
    if (cbMultiByte == 0 || !lpMultiByteStr)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<std::size_t>(cbMultiByte)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpMultiByteStr, out.data(), out.size());
    return static_cast<int>(out.size());
}

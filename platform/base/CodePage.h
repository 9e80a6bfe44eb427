// Conversions between wide text and the narrow code pages: "ANSI" (Windows-1252 by
// default, set once at start) and UTF-8.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

// A length of -1 converts through the terminating NUL (and counts it); a null or
// zero-sized target asks for the size needed. 0 means failure, with GetLastError:
// ERROR_INSUFFICIENT_BUFFER for a target too small, ERROR_NO_UNICODE_TRANSLATION for
// invalid input under MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS, ERROR_INVALID_PARAMETER
// for a code page other than CP_ACP, 1252 and CP_UTF8. Invalid UTF-8 decodes to U+FFFD,
// one for each maximal invalid part; a character 1252 lacks becomes the default
// character ("?") and sets *lpUsedDefaultChar.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
UINT GetACP();

namespace dyvex {
// The code page CP_ACP stands for: 1252 unless changed at start. Only 1252 and CP_UTF8
// are known; any other value is refused (FALSE) and the setting stays.
BOOL SetAnsiCodePage(UINT codePage);

std::wstring AnsiToWide(const char* text, int length);
std::string WideToAnsi(const wchar_t* text, int length);
std::wstring Utf8ToWide(const char* text, int length);
std::string WideToUtf8(const wchar_t* text, int length);
inline std::wstring Utf8ToWide(const std::string& s) { return Utf8ToWide(s.data(), static_cast<int>(s.size())); }
inline std::string WideToUtf8(const std::wstring& s) { return WideToUtf8(s.data(), static_cast<int>(s.size())); }
// Either direction in a given code page; an unknown code page converts as ANSI.
std::wstring CodePageToWide(UINT codePage, const char* text, int length);
std::string WideToCodePage(UINT codePage, const wchar_t* text, int length);
} // namespace dyvex

// The conversion helper classes: the text is converted once, on construction, and
// lives as long as the object. A null source gives a null pointer.
class CW2A {
public:
    explicit CW2A(LPCWSTR psz, UINT codePage = CP_ACP);
    operator LPSTR() const { return m_null ? nullptr : m_text.data(); }

private:
    mutable std::string m_text;
    bool m_null;
};

class CA2W {
public:
    explicit CA2W(LPCSTR psz, UINT codePage = CP_ACP);
    operator LPWSTR() const { return m_null ? nullptr : m_text.data(); }

private:
    mutable std::wstring m_text;
    bool m_null;
};

// Wide to wide: a private copy, so the caller may write into it.
class CW2W {
public:
    explicit CW2W(LPCWSTR psz, UINT codePage = CP_ACP);
    operator LPWSTR() const { return m_null ? nullptr : m_text.data(); }

private:
    mutable std::wstring m_text;
    bool m_null;
};

// TCHAR is wchar_t.
typedef CW2A CT2A;
typedef CA2W CA2T;
typedef CW2W CT2W;
typedef CW2W CW2T;

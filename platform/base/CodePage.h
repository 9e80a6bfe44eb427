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
// zero-sized target asks for the size needed. 0 means failure, with GetLastError.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
UINT GetACP();

namespace dyvex {
// The code page CP_ACP stands for; 1252 unless changed at start.
void SetAnsiCodePage(UINT codePage);

std::wstring AnsiToWide(const char* text, int length);
std::string WideToAnsi(const wchar_t* text, int length);
std::wstring Utf8ToWide(const char* text, int length);
std::string WideToUtf8(const wchar_t* text, int length);
inline std::wstring Utf8ToWide(const std::string& s) { return Utf8ToWide(s.data(), static_cast<int>(s.size())); }
inline std::string WideToUtf8(const std::wstring& s) { return WideToUtf8(s.data(), static_cast<int>(s.size())); }
} // namespace dyvex

// Character classes and case mapping with the Windows answers for non-ASCII text too
// (é and 中 are letters, ٠ and ０ are digits, NBSP is a space), independent of the
// process locale.
#pragma once

#include <cwctype>

#include "platform/base/WinTypes.h"

namespace CharClass {
bool IsAlpha(wchar_t ch);
// Every Unicode decimal digit, not only 0–9. Digits are never letters.
bool IsDigit(wchar_t ch);
bool IsAlnum(wchar_t ch);
bool IsSpace(wchar_t ch);
bool IsUpper(wchar_t ch);
bool IsLower(wchar_t ch);
bool IsPunct(wchar_t ch);
// 0–9, A–F and a–f only.
bool IsXDigit(wchar_t ch);
bool IsCntrl(wchar_t ch);
bool IsPrint(wchar_t ch);
// One character to one character; a character without a single-character mapping
// (ß, for instance) stays as it is.
wchar_t ToUpper(wchar_t ch);
wchar_t ToLower(wchar_t ch);
} // namespace CharClass

// The C library's names for the same classes. The global ones follow the process
// locale (which a toolkit may set to anything); these never do.
namespace dyvex {
inline int iswalpha(wint_t ch) { return CharClass::IsAlpha(static_cast<wchar_t>(ch)); }
inline int iswdigit(wint_t ch) { return CharClass::IsDigit(static_cast<wchar_t>(ch)); }
inline int iswalnum(wint_t ch) { return CharClass::IsAlnum(static_cast<wchar_t>(ch)); }
inline int iswspace(wint_t ch) { return CharClass::IsSpace(static_cast<wchar_t>(ch)); }
inline int iswupper(wint_t ch) { return CharClass::IsUpper(static_cast<wchar_t>(ch)); }
inline int iswlower(wint_t ch) { return CharClass::IsLower(static_cast<wchar_t>(ch)); }
inline int iswpunct(wint_t ch) { return CharClass::IsPunct(static_cast<wchar_t>(ch)); }
inline int iswxdigit(wint_t ch) { return CharClass::IsXDigit(static_cast<wchar_t>(ch)); }
inline int iswcntrl(wint_t ch) { return CharClass::IsCntrl(static_cast<wchar_t>(ch)); }
inline int iswprint(wint_t ch) { return CharClass::IsPrint(static_cast<wchar_t>(ch)); }
inline wint_t towupper(wint_t ch) { return static_cast<wint_t>(CharClass::ToUpper(static_cast<wchar_t>(ch))); }
inline wint_t towlower(wint_t ch) { return static_cast<wint_t>(CharClass::ToLower(static_cast<wchar_t>(ch))); }
} // namespace dyvex

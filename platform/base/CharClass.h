// Character classes and case mapping with the Windows answers for non-ASCII text too
// (é and 中 are letters), independent of the process locale.
#pragma once

#include "platform/base/WinTypes.h"

namespace CharClass {
bool IsAlpha(wchar_t ch);
bool IsDigit(wchar_t ch);
bool IsAlnum(wchar_t ch);
bool IsSpace(wchar_t ch);
bool IsUpper(wchar_t ch);
bool IsLower(wchar_t ch);
bool IsPunct(wchar_t ch);
bool IsXDigit(wchar_t ch);
bool IsCntrl(wchar_t ch);
bool IsPrint(wchar_t ch);
wchar_t ToUpper(wchar_t ch);
wchar_t ToLower(wchar_t ch);
} // namespace CharClass

// Message texts with numbered inserts: "%1" and "%2" in a string-table text are
// replaced by the strings given, as AfxFormatString1/2 do.
#pragma once

#include <initializer_list>

#include "platform/base/String.h"

namespace dyvex {
// "%1" … "%9" become the first … ninth insert; a null insert reads as empty. A number
// without an insert, and any other "%", stay as written, so a wrong text shows.
CString FormatMessagePlaceholders(const CString& pattern, std::initializer_list<LPCWSTR> inserts);
} // namespace dyvex

// Loads string nIDS and fills in its inserts. A missing string gives an empty result.
void AfxFormatString1(CString& rString, UINT nIDS, LPCWSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCWSTR lpsz1, LPCWSTR lpsz2);

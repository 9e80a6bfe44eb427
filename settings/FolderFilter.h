// Named folder filters and the patterns of the filter in force.
#pragma once
#include "platform/base/String.h"

struct TFolderFilter {
    CString name;     // empty stands for "none"
    CString patterns; // in the form of the option "CurrentFolderFilter"

    void Set(LPCWSTR newName, LPCWSTR newPatterns)
    {
        name = newName ? newName : L"";
        patterns = newPatterns ? newPatterns : L"";
    }
};

struct TFilterPattern {
    int include = 1;  // 1 include, 0 exclude
    CString pattern;  // without its "+" or "-" prefix, lower-cased for matching
};

// One language of the language settings: its id, extensions and keyword map.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "parse/Token.h"
#include "platform/base/String.h"

struct TLanguageRecord {
    TLanguageId languageId = LANG_NONE;
    CString name;
    CString extensionList; // " EXT " per extension, upper-case, in file order
    CString domainSymbol1;
    CString domainSymbol2;
    // Word to keyword class; matched exactly and with case.
    std::map<std::wstring, int, std::less<>> keywords;
    CString functionSyntax;

    explicit TLanguageRecord(const CString& name_);

    // The id the name stands for ("C/C++", "C#", "Java", "CSS", "JAVASCRIPT", "PHP",
    // "HTML", ASCII letters in any case); 0 for any other name.
    void SetLanguageIdFromName();

    bool IsKeyword(std::wstring_view word) const;
    // The word's class, KC_NONE when it is not listed.
    int GetKeywordClass(std::wstring_view word) const;
};

// One language of the language settings: its id, extensions and keyword map.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "parse/Token.h"
#include "platform/base/String.h"

// Hashes a keyword map's words and the views the lexers look them up with alike, so
// a lookup needs no string of its own.
struct TKeywordHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view word) const
    {
        // Keywords are short: a multiply-and-add over the characters is enough, and
        // cheaper than hashing their bytes.
        std::size_t hash = word.size();
        for (const wchar_t ch : word)
            hash = hash * 131 + static_cast<std::size_t>(ch);
        return hash;
    }
};
typedef std::unordered_map<std::wstring, int, TKeywordHash, std::equal_to<>> TKeywordMap;

struct TLanguageRecord {
    TLanguageId languageId = LANG_NONE;
    CString name;
    CString extensionList; // " EXT " per extension, upper-case, in file order
    CString domainSymbol1;
    CString domainSymbol2;
    // Word to keyword class; matched exactly and with case. Every word of every
    // line is looked up, so the map is hashed, not ordered.
    TKeywordMap keywords;
    CString functionSyntax;

    explicit TLanguageRecord(const CString& name_);

    // The id the name stands for ("C/C++", "C#", "Java", "CSS", "JAVASCRIPT", "PHP",
    // "HTML", ASCII letters in any case); 0 for any other name.
    void SetLanguageIdFromName();

    bool IsKeyword(std::wstring_view word) const;
    // The word's class, KC_NONE when it is not listed.
    int GetKeywordClass(std::wstring_view word) const;
};

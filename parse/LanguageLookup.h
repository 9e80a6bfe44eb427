// How the lexers and parsers find the language records of the loaded language
// settings. The application owns the settings and installs its lookup at start;
// until then (and in tests that install none) no word is a keyword.
#pragma once

#include <string_view>

#include "parse/LanguageRecord.h"

class ILanguageLookup {
public:
    virtual ~ILanguageLookup() = default;
    // The first record of the loaded settings with this id; null when none is loaded
    // or none has the id. The record must stay valid and unchanged while any analyzer
    // or parser created after the lookup was installed is alive.
    virtual const TLanguageRecord* FindFileType(TLanguageId languageId) const = 0;
};

// Installs the lookup (null removes it); safe to call while other threads lex, as
// long as the previous lookup stays alive until they are done.
void SetLanguageLookup(const ILanguageLookup* lookup);
const ILanguageLookup* GetLanguageLookup();

// The record of a language through the installed lookup; null without one.
const TLanguageRecord* FindLanguageRecord(TLanguageId languageId);

bool IsKeywordInRecord(const TLanguageRecord* record, std::wstring_view word);
bool IsKeywordOfLanguage(TLanguageId languageId, std::wstring_view word);
// KC_NONE without a lookup, a record or a listing of the word.
int GetKeywordClassOfLanguage(TLanguageId languageId, std::wstring_view word);

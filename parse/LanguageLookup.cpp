/*
 * Keeps one process-wide pointer to the installed lookup and answers language queries through it.
 * Each query loads the pointer afresh, asks it for the record, and falls back to null, false or
 * KC_NONE when a step gives nothing.
 */
#include "parse/LanguageLookup.h"

#include <atomic>

namespace {
std::atomic<const ILanguageLookup*> g_lookup{nullptr};
}

void SetLanguageLookup(const ILanguageLookup* lookup)
{
    // Pairs with the acquire load below: a thread that sees the pointer also sees the object as it
    // was before the store.
    g_lookup.store(lookup, std::memory_order_release);
}

const ILanguageLookup* GetLanguageLookup()
{
    return g_lookup.load(std::memory_order_acquire);
}

const TLanguageRecord* FindLanguageRecord(TLanguageId languageId)
{
    const ILanguageLookup* lookup = GetLanguageLookup();
    return lookup ? lookup->FindFileType(languageId) : nullptr;
}

bool IsKeywordInRecord(const TLanguageRecord* record, std::wstring_view word)
{
    return record && record->IsKeyword(word);
}

bool IsKeywordOfLanguage(TLanguageId languageId, std::wstring_view word)
{
    return IsKeywordInRecord(FindLanguageRecord(languageId), word);
}

int GetKeywordClassOfLanguage(TLanguageId languageId, std::wstring_view word)
{
    const TLanguageRecord* record = FindLanguageRecord(languageId);
    return record ? record->GetKeywordClass(word) : KC_NONE;
}

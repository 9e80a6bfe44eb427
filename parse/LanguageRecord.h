// One language of the language settings: its id, extensions and keyword map.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parse/Token.h"
#include "platform/base/String.h"

// Word to keyword class, matched exactly and with case. Every word of every line the
// lexers classify is looked up, most of them no keyword: the words sit in an open
// table of their hashes, so a lookup reads one slot or two and compares a word only
// where its hash matches, and a word longer than every keyword reads none.
//
// A list read from the settings file can be handed over as it stands (AddListLater):
// its words are split off and added, in the order the lists came, only when the map is
// first read, so a run that compares no code of that language never builds its map. A
// map is read from several threads at once (the two sides of a compare are parsed side
// by side); the first reader builds it and the others wait for that.
class TKeywordMap {
public:
    // The words of a list, in order, as the settings file gives them.
    using TListSplitter = void (*)(std::wstring_view list, std::vector<std::wstring>& words);

    TKeywordMap() = default;
    TKeywordMap(const TKeywordMap&) = delete;
    TKeywordMap& operator=(const TKeywordMap&) = delete;

    // Adds the word with the class unless it is listed already (the first class a word
    // gets stays); true when it was added.
    bool emplace(std::wstring_view word, int keywordClass);
    // Keeps the list for the first read, when each of its words is added as emplace adds
    // it, after the words of the lists handed over before.
    void AddListLater(std::wstring list, int keywordClass, TListSplitter split);
    // The word's class; null when it is not listed.
    const int* find(std::wstring_view word) const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The same words with the same classes, in whatever order they were added.
    bool operator==(const TKeywordMap& other) const;

private:
    static std::uint32_t Hash(std::wstring_view word);
    std::size_t FindSlot(std::wstring_view word, std::uint32_t hash) const;
    void Grow();
    bool Add(std::wstring_view word, int keywordClass);
    const int* Find(std::wstring_view word) const;
    // Adds the words of the lists kept for later; once.
    void Ready() const
    {
        if (!m_ready.load(std::memory_order_acquire))
            AddKeptLists();
    }
    void AddKeptLists() const;

    struct TKeptList {
        std::wstring text;
        int keywordClass;
        TListSplitter split;
    };
    std::vector<TKeptList> m_kept;
    mutable std::atomic<bool> m_ready{true};

    struct TEntry {
        std::wstring word;
        int keywordClass;
    };
    // A word's hash and its entry plus one; 0 marks an empty slot.
    struct TSlot {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0;
    };
    std::vector<TEntry> m_entries;
    std::vector<TSlot> m_slots; // a power of two, at most half full
    std::size_t m_longest = 0;
};

struct TLanguageRecord {
    TLanguageId languageId = LANG_NONE;
    CString name;
    CString extensionList; // " EXT " per extension, upper-case, in file order
    CString domainSymbol1;
    CString domainSymbol2;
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

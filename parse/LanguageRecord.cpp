/*
 * Turns a language name into its id and keeps each language's keywords in a hash table with linear
 * probing. The words lie in m_entries in the order they were added, and m_slots leads from a hash
 * to an entry. emplace, find and size call Ready first, which splits and adds the lists that
 * AddListLater kept; Add and Find do not, because AddKeptLists itself runs Add while it holds the
 * lock.
 */
#include "parse/LanguageRecord.h"

#include <algorithm>
#include <mutex>

namespace {

bool EqualsAsciiNoCase(const CString& a, const wchar_t* b)
{
    const int n = a.GetLength();
    int i = 0;
    for (; i < n && b[i]; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'a' && x <= L'z')
            x = static_cast<wchar_t>(x - L'a' + L'A');
        if (y >= L'a' && y <= L'z')
            y = static_cast<wchar_t>(y - L'a' + L'A');
        if (x != y)
            return false;
    }
    // Both strings must end together: "Java" against "JAVASCRIPT" leaves the loop at i = 4, where
    // b[4] is still 'S', so they differ.
    return i == n && b[i] == 0;
}

} // namespace

TLanguageRecord::TLanguageRecord(const CString& name_) : name(name_)
{
    SetLanguageIdFromName();
}

void TLanguageRecord::SetLanguageIdFromName()
{
    static const struct {
        const wchar_t* name;
        TLanguageId id;
    } kNames[] = {
        {L"C/C++", LANG_CPP}, {L"C#", LANG_CSHARP},     {L"Java", LANG_JAVA}, {L"CSS", LANG_CSS},
        {L"JAVASCRIPT", LANG_JAVASCRIPT}, {L"PHP", LANG_PHP}, {L"HTML", LANG_HTML},
    };
    // Cleared first, so that a record whose name was changed to an unlisted one does not keep its
    // former id.
    languageId = LANG_NONE;
    for (const auto& entry : kNames) {
        if (EqualsAsciiNoCase(name, entry.name)) {
            languageId = entry.id;
            return;
        }
    }
}

bool TLanguageRecord::IsKeyword(std::wstring_view word) const
{
    return keywords.find(word) != nullptr;
}

int TLanguageRecord::GetKeywordClass(std::wstring_view word) const
{
    const int* keywordClass = keywords.find(word);
    return keywordClass ? *keywordClass : KC_NONE;
}

std::uint32_t TKeywordMap::Hash(std::wstring_view word)
{
    // Keywords are short: a multiply-and-add over the characters is enough.
    std::uint32_t hash = static_cast<std::uint32_t>(word.size());
    for (const wchar_t ch : word)
        hash = hash * 131u + static_cast<std::uint32_t>(ch);
    // The low bits pick the slot: the high ones are folded into them.
    return hash ^ (hash >> 15);
}

std::size_t TKeywordMap::FindSlot(std::wstring_view word, std::uint32_t hash) const
{
    // The mask works only for a table whose size is a power of two and not zero. The probe ends
    // only at the word or at an empty slot, so the table must never be full.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const TSlot& slot = m_slots[at];
        if (slot.entry == 0)
            return at;
        if (slot.hash == hash && m_entries[slot.entry - 1].word == word)
            return at;
    }
}

void TKeywordMap::Grow()
{
    std::vector<TSlot> slots(m_slots.empty() ? 64 : m_slots.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const TSlot& slot : m_slots) {
        if (slot.entry == 0)
            continue;
        // The kept hash gives the new place without reading the word. The words are already
        // distinct, so the first empty slot will do.
        std::size_t at = slot.hash & mask;
        while (slots[at].entry != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
    m_slots = std::move(slots);
}

bool TKeywordMap::Add(std::wstring_view word, int keywordClass)
{
    if (Find(word))
        return false;
    // Counts the word about to be added: with 64 slots the 32nd word still fits (64 > 64 is false)
    // and the 33rd doubles the table. In a new map 2 > 0 makes the first table, so FindSlot has
    // slots to probe.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        Grow();
    const std::uint32_t hash = Hash(word);
    m_entries.push_back({std::wstring(word), keywordClass});
    // The slot is sought after Grow, which moves the slots, and the size is read after the push,
    // so it is already the entry's index plus one.
    m_slots[FindSlot(word, hash)] = {hash, static_cast<std::uint32_t>(m_entries.size())};
    m_longest = std::max(m_longest, word.size());
    return true;
}

const int* TKeywordMap::Find(std::wstring_view word) const
{
    // An empty word passes the length test even in an empty map; the second test then keeps
    // FindSlot from a table without slots.
    if (word.size() > m_longest || m_slots.empty())
        return nullptr;
    const TSlot& slot = m_slots[FindSlot(word, Hash(word))];
    // The pointer leads into m_entries, so a later Add may leave it dangling.
    return slot.entry == 0 ? nullptr : &m_entries[slot.entry - 1].keywordClass;
}

bool TKeywordMap::emplace(std::wstring_view word, int keywordClass)
{
    // Lists handed over earlier go in first, so that their class for a word wins over this one.
    Ready();
    return Add(word, keywordClass);
}

void TKeywordMap::AddListLater(std::wstring list, int keywordClass, TListSplitter split)
{
    // Handed over while the settings are read, before any reader sees the map.
    m_kept.push_back({std::move(list), keywordClass, split});
    m_ready.store(false, std::memory_order_relaxed);
}

void TKeywordMap::AddKeptLists() const
{
    // Rare (once per language a run compares) and short: one lock for every map.
    static std::mutex building;
    std::lock_guard<std::mutex> guard(building);
    // A thread that waited for the lock may find the map already built. The mutex gives the
    // ordering here, so a relaxed load is enough.
    if (m_ready.load(std::memory_order_relaxed))
        return;
    // The map is built here, under the lock, before any reader may look at it: the
    // object itself is never const, only the reader's view of it.
    auto& self = const_cast<TKeywordMap&>(*this);
    std::vector<std::wstring> words;
    for (const TKeptList& list : self.m_kept) {
        words.clear();
        list.split(list.text, words);
        for (const std::wstring& word : words)
            self.Add(word, list.keywordClass);
    }
    self.m_kept.clear();
    self.m_kept.shrink_to_fit();
    // Comes last: a reader that skips the lock on seeing true must also see the finished entries
    // and slots.
    m_ready.store(true, std::memory_order_release);
}

const int* TKeywordMap::find(std::wstring_view word) const
{
    Ready();
    return Find(word);
}

std::size_t TKeywordMap::size() const
{
    Ready();
    return m_entries.size();
}

bool TKeywordMap::operator==(const TKeywordMap& other) const
{
    // size() also builds both maps, so m_entries is complete below. With equal counts of distinct
    // words, checking one direction is enough.
    if (size() != other.size())
        return false;
    for (const TEntry& entry : m_entries) {
        const int* keywordClass = other.find(entry.word);
        if (!keywordClass || *keywordClass != entry.keywordClass)
            return false;
    }
    return true;
}

// The column sort of the folder trees and the keys it orders by.
#include <algorithm>
#include <vector>

#include "controls/EntityItem.h"
#include "controls/EntityList.h"
#include "platform/base/Time.h"

namespace {

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// A decimal number with an optional fraction, read the same whatever the locale.
double ReadDecimal(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == L' ')
        ++i;
    double value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10 + (text[i] - L'0');
    if (i < text.size() && text[i] == L'.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, scale /= 10)
            value += (text[i] - L'0') * scale;
    }
    return value;
}

int ReadWhole(const std::wstring& text, std::size_t from, std::size_t to)
{
    int value = 0;
    for (std::size_t i = from; i < to && i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10 + (text[i] - L'0');
    return value;
}

} // namespace

double ParseSizeText(const CString& text)
{
    const std::wstring& s = text.StdString();
    if (s.empty())
        return 0;
    const wchar_t last = s.back();
    if (!IsAsciiLetter(last))
        return ReadDecimal(s);
    double factor = 1;
    switch (last) {
    case L'K': factor = 1024.0; break;
    case L'M': factor = 1048576.0; break;
    case L'G': factor = 1073741824.0; break;
    // Other letters, lower-case ones included, leave the factor at 1, so "512 B" gives 512.
    case L'T': factor = 1099511627776.0; break;
    default: break;
    }
    // The fraction counts: "1.50 K" is 1536 bytes, not 1024.
    return ReadDecimal(s.substr(0, s.size() >= 2 ? s.size() - 2 : 0)) * factor;
}

std::int64_t ParseTimeText(const CString& text)
{
    const std::wstring& s = text.StdString();
    if (s.empty())
        return CTime(2000, 1, 1, 0, 0, 0).GetTime();
    int part[6] = {0, 0, 0, 0, 0, 0};
    static constexpr wchar_t kEnds[5] = {L'-', L'-', L' ', L':', L':'};
    std::size_t from = 0;
    for (int i = 0; i < 6 && from <= s.size(); ++i) {
        // Each field ends at its own separator and the last one at the end of the text. If a
        // separator is missing, the field takes the rest and from passes the end, so a text with
        // only a date leaves hour, minute and second at 0.
        std::size_t to = i < 5 ? s.find(kEnds[i], from) : s.size();
        if (to == std::wstring::npos)
            to = s.size();
        part[i] = ReadWhole(s, from, to);
        from = to + 1;
    }
    return CTime(part[0], part[1], part[2], part[3], part[4], part[5]).GetTime();
}

// A placeholder has no payload of its own, so its counterpart's decides between folder and file;
// both rows of a one-sided pair therefore show the same image. Null, or no payload on either side,
// counts as a one-sided file.
int GetFolderEntityImage(const CEntityItem* item)
{
    if (!item)
        return 2;
    const TFileItemInfo* own = item->payload;
    const TFileItemInfo* other = item->counterpart ? item->counterpart->payload : nullptr;
    if (own && other) {
        if (item->state == kEntityStateSame)
            return own->isDirectory ? 0 : 1;
        return own->isDirectory ? 5 : 3;
    }
    const TFileItemInfo* present = own ? own : other;
    return present && present->isDirectory ? 4 : 2;
}

namespace {

// The keys of one item, worked out once per sort of its level instead of once per
// comparison (parsing a time text costs a calendar conversion).
struct SortEntry {
    CEntityList::const_iterator pos;
    CEntityItem* item;
    // The names are pointers into the payloads, so no payload may change or go while the entries
    // are in use.
    const CString* name;
    const CString* extension;
    bool folder;
    bool placeholder;
    double size;
    std::int64_t time;
    int image;
};

const CString& EmptyText()
{
    // One static object, so the pointers kept in entries without a payload outlive the call.
    static const CString empty;
    return empty;
}

SortEntry MakeEntry(CEntityList::const_iterator pos, int column)
{
    CEntityItem* item = *pos;
    const TFileItemInfo* info = item->EffectivePayload();
    SortEntry e{pos, item, &EmptyText(), &EmptyText(), false, item->payload == nullptr, 0, 0, 0};
    if (info) {
        e.name = &info->name;
        e.extension = &info->extension;
        e.folder = info->isDirectory;
        // The size or time text is parsed only when the numeric value is unknown, and only for a
        // column that needs it. Status needs the time as well, to order entries of equal image.
        if (column == 2)
            e.size = info->size != TFileItemInfo::kUnknown ? static_cast<double>(info->size) : ParseSizeText(info->sizeText);
        if (column >= 3)
            e.time = info->modifiedTime != TFileItemInfo::kUnknown ? info->modifiedTime : ParseTimeText(info->timeText);
    }
    if (column == 4)
        e.image = GetFolderEntityImage(item);
    return e;
}

template <class T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

bool DefaultBefore(const SortEntry& a, const SortEntry& b)
{
    if (a.folder != b.folder)
        return a.folder;
    if (int c = CompareEntityNames(*a.name, *b.name))
        return c < 0;
    // With equal names the placeholder goes first.
    return a.placeholder && !b.placeholder;
}

bool ColumnBefore(const SortEntry& a, const SortEntry& b, int column, int direction)
{
    // Folders stay ahead of files in both directions; only the order within each group is
    // reversed.
    if (a.folder != b.folder)
        return a.folder;
    // Placeholders gather at the top when ascending and at the bottom when descending, so the key
    // comparison below sees only entries of one sort.
    if (a.placeholder != b.placeholder)
        return direction > 0 ? a.placeholder : b.placeholder;
    int c = 0;
    switch (column) {
    case 0: c = CompareEntityNames(*a.name, *b.name); break;
    case 1: c = CompareEntityNames(*a.extension, *b.extension); break;
    case 2:
        // Folders have no size, and placeholders follow their counterparts' names.
        c = a.folder || a.placeholder ? CompareEntityNames(*a.name, *b.name) : Order(a.size, b.size);
        break;
    default: c = Order(a.time, b.time); break;
    }
    // Equal keys give false both ways, as the sort requires of its predicate, and so keep their
    // earlier order. Negating the ascending result to descend would break that.
    return direction > 0 ? c < 0 : c > 0;
}

// The images run from 5 down to 0, so differing entries come before same ones. The direction of
// the sort does not matter here unless it is 0, which selects the default order instead.
bool StatusBefore(const SortEntry& a, const SortEntry& b)
{
    if (a.image != b.image)
        return a.image > b.image;
    return ColumnBefore(a, b, 3, -1);
}

} // namespace

void CEntityList::SortByColumn(int column, int direction, CEntityList* counterparts)
{
    // This holds for direction 0 too, although the default order does not use the column.
    if (column < 0 || column > 4)
        return;
    struct Level {
        CEntityList* list;
        CEntityList* counterparts;
    };
    std::vector<Level> pending{{this, counterparts}};
    std::vector<SortEntry> entries;
    while (!pending.empty()) {
        const Level level = pending.back();
        pending.pop_back();
        CEntityList& list = *level.list;
        entries.clear();
        for (auto it = list.begin(); it != list.end(); ++it)
            entries.push_back(MakeEntry(it, column));
        if (direction == 0)
            std::stable_sort(entries.begin(), entries.end(), DefaultBefore);
        else if (column == 4)
            std::stable_sort(entries.begin(), entries.end(), StatusBefore);
        else
            std::stable_sort(entries.begin(), entries.end(),
                             [&](const SortEntry& a, const SortEntry& b) { return ColumnBefore(a, b, column, direction); });
        // Nodes are moved, not copied, so the list's index stays valid.
        for (const SortEntry& e : entries)
            list.m_items.splice(list.m_items.end(), list.m_items, list.Mutable(e.pos));

        if (CEntityList* other = level.counterparts) {
            // The other side follows in the same order. An entry of it that is not the
            // counterpart of any entry here stays, after the others, rather than being
            // dropped from the list that owns it.
            auto at = other->m_items.begin();
            for (const SortEntry& e : entries) {
                CEntityItem* partner = e.item->counterpart;
                auto pos = partner ? other->Find(partner) : other->end();
                if (pos == other->end())
                    continue;
                auto node = other->Mutable(pos);
                // A node already in place must push at forward, or the following partners would be
                // inserted before it.
                if (node == at)
                    ++at;
                else
                    other->m_items.splice(at, other->m_items, node);
            }
        }
        for (const SortEntry& e : entries)
            if (!e.item->children.IsEmpty())
                pending.push_back({&e.item->children, e.item->counterpart ? &e.item->counterpart->children : nullptr});
    }
}

// Generated folder listings for the entity model tests: a listing is written as paths
// ("src/", "src/a.c", "b.txt"; a trailing "/" marks a folder), built into a tree of
// items with payloads sorted the way the folder scan lists them, and a pair of trees is
// written back as text, one row per line, left and right side by side.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/EntityItem.h"
#include "controls/EntityList.h"

namespace entity_test {

struct Entry {
    std::wstring path;
    TEntityState state = kEntityStateSame;
    std::int64_t size = TFileItemInfo::kUnknown;
    std::int64_t time = TFileItemInfo::kUnknown;
};

// One side: the root list and the payloads, which the side keeps as a folder tree
// view does.
class Side {
public:
    Side() = default;
    Side(const Side&) = delete;
    ~Side() { roots.DeleteAll(); }

    void Build(const std::vector<Entry>& entries)
    {
        std::map<std::wstring, CEntityItem*> byPath;
        std::map<CEntityItem*, std::vector<CEntityItem*>> below;
        std::vector<CEntityItem*> top;
        for (const Entry& e : entries) {
            std::wstring path = e.path;
            const bool folder = !path.empty() && path.back() == L'/';
            if (folder)
                path.pop_back();
            const std::size_t slash = path.rfind(L'/');
            const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
            auto& info = payloads.emplace_back();
            info.name = name.c_str();
            info.isDirectory = folder;
            const std::size_t dot = name.rfind(L'.');
            if (!folder && dot != std::wstring::npos)
                info.extension = name.substr(dot + 1).c_str();
            info.size = e.size;
            info.modifiedTime = e.time;
            auto* item = new CEntityItem(CString(name.c_str()));
            item->payload = &info;
            item->kind = folder ? 0 : 2;
            item->state = e.state;
            byPath[path] = item;
            if (slash == std::wstring::npos)
                top.push_back(item);
            else
                below[byPath.at(path.substr(0, slash))].push_back(item);
        }
        auto scanOrder = [](const CEntityItem* a, const CEntityItem* b) {
            if (a->kind != b->kind)
                return a->kind < b->kind;
            return CompareEntityNames(a->payload->name, b->payload->name) < 0;
        };
        std::sort(top.begin(), top.end(), scanOrder);
        for (CEntityItem* item : top)
            roots.AddRoot(item);
        for (auto& [parent, kids] : below) {
            std::sort(kids.begin(), kids.end(), scanOrder);
            for (CEntityItem* kid : kids)
                parent->AddChild(kid);
        }
    }

    CEntityList roots;
    std::deque<TFileItemInfo> payloads;
};

inline std::wstring Label(const CEntityItem* item)
{
    const TFileItemInfo* own = item->payload;
    if (own)
        return std::wstring(own->name.GetString()) + (own->isDirectory ? L"/" : L"");
    // A placeholder of a folder tree, or an item without payload in the function view.
    return item->payload || !item->fullText.IsEmpty() ? std::wstring(item->fullText.GetString()) : L"-";
}

// Rows of the two trees in pre-order, "name state | name state", indented by depth.
// The trees must have the same shape and be linked row by row; a row that is not is
// marked with "!".
inline std::wstring DumpPair(const CEntityList& left, const CEntityList& right)
{
    std::wstring out;
    struct Level {
        const CEntityList* l;
        const CEntityList* r;
        int depth;
    };
    std::vector<Level> pending{{&left, &right, 0}};
    // Pre-order with a stack of iterator pairs.
    std::vector<std::pair<CEntityList::const_iterator, CEntityList::const_iterator>> at{{left.begin(), right.begin()}};
    while (!pending.empty()) {
        Level& lv = pending.back();
        auto& [li, ri] = at.back();
        const bool lend = li == lv.l->end();
        const bool rend = ri == lv.r->end();
        if (lend && rend) {
            pending.pop_back();
            at.pop_back();
            continue;
        }
        if (lend != rend) {
            out += L"! shapes differ\n";
            return out;
        }
        const CEntityItem* l = *li++;
        const CEntityItem* r = *ri++;
        const int depth = lv.depth;
        out += std::wstring(static_cast<std::size_t>(depth) * 2, L' ');
        out += Label(l) + L" " + std::to_wstring(l->state) + L" | " + Label(r) + L" " + std::to_wstring(r->state);
        if (l->counterpart != r || r->counterpart != l || l->isLeft != 1 || r->isLeft != 0)
            out += L" !";
        out += L"\n";
        pending.push_back({&l->children, &r->children, depth + 1});
        at.push_back({l->children.begin(), r->children.begin()});
    }
    return out;
}

// The names of one level, "a/ b.c -".
inline std::wstring Names(const CEntityList& list)
{
    std::wstring out;
    for (const CEntityItem* item : list)
        out += (out.empty() ? L"" : L" ") + Label(item);
    return out;
}

inline CEntityItem* ByPath(const CEntityList& roots, const std::wstring& path)
{
    const CEntityList* list = &roots;
    CEntityItem* found = nullptr;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t slash = path.find(L'/', from);
        const std::wstring part = path.substr(from, slash == std::wstring::npos ? std::wstring::npos : slash - from);
        found = nullptr;
        for (CEntityItem* item : *list)
            if (item->payload && part == item->payload->name.GetString())
                found = item;
        if (!found || slash == std::wstring::npos)
            return found;
        list = &found->children;
        from = slash + 1;
    }
    return found;
}

} // namespace entity_test

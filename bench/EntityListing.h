// A folder listing of the entity model for the benchmarks: the root list and the
// payloads, kept together as a folder tree view keeps them.
#pragma once

#include <cstdint>
#include <deque>

#include "controls/EntityItem.h"
#include "controls/EntityList.h"

namespace entity_bench {

struct Listing {
    CEntityList roots;
    std::deque<TFileItemInfo> infos;
    Listing() = default;
    Listing(const Listing&) = delete;
    ~Listing() { roots.DeleteAll(); }

    // A folder, or a file of the given size and time, appended under the parent (at the
    // top for null).
    CEntityItem* Add(CEntityItem* parent, const CString& name, bool folder, std::int64_t size = 0,
                     std::int64_t time = 0)
    {
        TFileItemInfo& info = infos.emplace_back();
        info.name = name;
        info.isDirectory = folder;
        if (!folder) {
            info.size = size;
            info.modifiedTime = time;
            info.sizeText.Format(L"%ld", static_cast<long>(size));
            info.timeText = L"2020-01-01 00:00:00";
        }
        auto* item = new CEntityItem(name);
        item->payload = &info;
        item->kind = folder ? 0 : 2;
        if (parent)
            parent->AddChild(item);
        else
            roots.AddRoot(item);
        return item;
    }
};

} // namespace entity_bench

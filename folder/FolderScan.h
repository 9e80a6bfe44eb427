// Reading the two folders of a folder compare into the entity model: one CEntityItem
// per entry, folders first and each group in the order the pairing walk needs, with a
// TFileItemInfo payload that the side's store owns.
//
// Symbolic links are listed as entries of their own (a file row) and never followed,
// so a link back up the tree cannot make the scan loop and a link elsewhere cannot
// take it outside the compared folders. A folder reached twice through a bind mount is
// not entered again either.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>

#include "controls/EntityItem.h"
#include "controls/EntityList.h"
#include "platform/base/String.h"

class CAppSettings;

// What a scan leaves out.
struct TFolderScanOptions {
    bool includeHidden = false;  // names starting with "." (GeneralIsCompareHided)
    // A name the folder filter rejects is left out with everything below it; null
    // accepts every name.
    std::function<bool(const CString& name)> accept;

    // From the options: hidden entries and, when EnableFolderFilter is set, the current
    // folder filter, copied, so a scan on another thread never reads the settings.
    static TFolderScanOptions FromSettings(const CAppSettings* settings);
};

// Every payload the scans of one side made. Freeing is by pointer in constant time, so
// clearing a large folder's children stays linear.
class CPayloadStore {
public:
    TFileItemInfo* Add(std::unique_ptr<TFileItemInfo> info);
    // Moves every payload of the other store into this one.
    void Adopt(CPayloadStore& other);
    void Free(const TFileItemInfo* info);
    // Frees the payloads of every item below the item (not the item's own).
    void FreeBelow(const CEntityItem* item);
    void Clear() { m_items.clear(); }
    std::size_t Count() const { return m_items.size(); }
    bool Owns(const TFileItemInfo* info) const { return m_items.count(info) != 0; }

private:
    std::unordered_map<const TFileItemInfo*, std::unique_ptr<TFileItemInfo>> m_items;
};

// One side of a folder compare: its root path, the first level's items and the store.
struct CFolderSide {
    CString root;
    CEntityList roots;  // owns the items
    CPayloadStore store;

    CFolderSide() = default;
    ~CFolderSide() { roots.DeleteAll(); }
    CFolderSide(const CFolderSide&) = delete;
    CFolderSide& operator=(const CFolderSide&) = delete;
    // Empties the side and reads the first level of path (every level with deep).
    void Load(const CString& path, const TFolderScanOptions& options, bool deep = false);
};

// Reads the entries of one folder into new items: into target as roots when it is
// given, else as the last children of parent. With oneLevel false every sub-folder is
// read too and its item marked loaded. A set cancel flag stops the enumeration
// between entries; what was read stays. A folder that cannot be read gives no entries.
// Returns the number of items made.
int ScanFolder(const CString& path, CPayloadStore& store, CEntityList* target, CEntityItem* parent, bool oneLevel,
               const std::atomic<bool>* cancel, const TFolderScanOptions& options);

// Reads one entry's information again from the disk, exactly as a scan lists it (a
// folder keeps its date, a link stays a link): 0 with the texts emptied when the entry
// is gone.
int RereadItemInfo(TFileItemInfo* info, const CString& path);

// Pairs the two sides' trees (placeholders opposite one-sided entries).
void PairFolderSides(CFolderSide& left, CFolderSide& right);

// The path of an item below root: root and the names of its ancestors and its own,
// joined by "/"; empty for a placeholder or an item under one.
CString GetItemPath(const CString& root, const CEntityItem* item);
// The same path relative to the root ("sub/file.txt"); empty for a placeholder.
CString GetRelativeItemPath(const CEntityItem* item);

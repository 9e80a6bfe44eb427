/*
 * Turns a directory tree on disk into entity items and keeps the file information behind them.
 * ScanFolder checks and trims the path, then the recursive Scan reads a folder, sorts its entries,
 * hands each TFileItemInfo to the CPayloadStore and makes an item that borrows the pointer.
 * Payloads are freed apart from the items, so an item's payload may be read only while the store
 * still holds it. The path functions climb the parent links to rebuild an item's place on disk.
 */
#include "folder/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/base/Paths.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "settings/GeneralHelpers.h"

namespace {

constexpr int kKindFolder = 0;
constexpr int kKindFile = 2;

// A polynomial hash with factor 131 that wraps on overflow: "ab" gives 97 * 131 + 98 = 12805. The
// top bit is cleared, so the result also fits a signed 32-bit integer.
UINT NameHash(const CString& name)
{
    UINT h = 0;
    for (int i = 0; i < name.GetLength(); ++i)
        h = h * 131 + static_cast<UINT>(name[i]);
    return h & 0x7fffffffu;
}

struct TScanEntry {
    std::unique_ptr<TFileItemInfo> info;
};

using TFolderId = std::pair<dev_t, ino_t>;

// Shared by all levels of one scan. It holds references, so the store and the options must outlive
// the scan.
struct TScanContext {
    CPayloadStore& store;
    const std::atomic<bool>* cancel;
    const TFolderScanOptions& options;
    std::set<TFolderId> open;  // the folders on the way down, against bind-mount loops
    int made = 0;

    // Relaxed order is enough because the flag carries no other data with it. A null flag means
    // the scan cannot be cancelled.
    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

std::unique_ptr<TFileItemInfo> MakeInfo(const std::string& nativeName, const struct stat& st, bool isLink)
{
    auto info = std::make_unique<TFileItemInfo>();
    info->name = dyvex::PathFromNative(nativeName);
    info->isDirectory = !isLink && S_ISDIR(st.st_mode);
    info->isSymbolicLink = isLink;
    info->nameHash = NameHash(info->name);
    // Folders get a date but no extension or size; those fields keep their defaults.
    if (!info->isDirectory) {
        GetFileExtension(info->name, info->extension);
        info->size = static_cast<std::int64_t>(st.st_size);
        FormatByteSize(static_cast<std::uint64_t>(st.st_size), info->sizeText);
    }
    info->modifiedTime = static_cast<std::int64_t>(st.st_mtime);
    FormatTimeStamp(CTime(static_cast<std::int64_t>(st.st_mtime)), info->timeText);
    return info;
}

// The entry as a scan lists it, from its own status and, for a link, its target's
// (null when the target cannot be read).
std::unique_ptr<TFileItemInfo> EntryInfo(const std::string& nativeName, const struct stat& own,
                                         const struct stat* target)
{
    if (!S_ISLNK(own.st_mode))
        return MakeInfo(nativeName, own, false);
    // A link to a file is that file, as opening it gives: its size and date are shown
    // and compared (tools hand over trees whose files link elsewhere).
    if (target && S_ISREG(target->st_mode))
        return MakeInfo(nativeName, *target, false);
    // Links to folders stay links, never followed down. A link whose target cannot be
    // read has no size or date to show.
    auto info = MakeInfo(nativeName, own, true);
    // Besides dead links this catches links to devices, sockets and the like. A link to a folder
    // keeps the link's own length and date.
    if (!target || !S_ISDIR(target->st_mode)) {
        info->size = 0;
        info->sizeText.Empty();
        info->modifiedTime = 0;
        info->timeText.Empty();
    }
    return info;
}

// Items go to target on the first level and to parent below it, since the recursion passes a null
// target. An empty dir stands for the file system root, so that dir + "/" + "usr" gives "/usr" and
// not "//usr".
void Scan(const std::string& dir, TScanContext& ctx, CEntityList* target, CEntityItem* parent, bool oneLevel)
{
    DIR* handle = opendir(dir.empty() ? "/" : dir.c_str());
    if (handle == nullptr)
        return;
    struct stat self {};
    if (fstat(dirfd(handle), &self) == 0) {
        // Device and inode identify the folder whatever path led to it. If it is already open
        // further up, its item stays in the tree without children.
        if (!ctx.open.insert({self.st_dev, self.st_ino}).second) {
            closedir(handle);
            return;
        }
    }
    std::vector<std::unique_ptr<TFileItemInfo>> entries;
    // Cancelling ends the reading only: the entries gathered so far are still sorted and made into
    // items below.
    while (!ctx.Cancelled()) {
        const dirent* entry = readdir(handle);
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!ctx.options.includeHidden && name[0] == '.')
            continue;
        struct stat st {};
        // An entry that vanished since readdir is skipped. Links are not followed here, so the
        // status shows that the entry is a link.
        if (fstatat(dirfd(handle), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        struct stat target {};
        const bool reached = S_ISLNK(st.st_mode) && fstatat(dirfd(handle), entry->d_name, &target, 0) == 0;
        std::unique_ptr<TFileItemInfo> info = EntryInfo(name, st, reached ? &target : nullptr);
        if (ctx.options.accept && !ctx.options.accept(info->name))
            continue;
        entries.push_back(std::move(info));
    }
    // Closed before going down, so a deep tree does not hold one directory handle per level.
    closedir(handle);

    // Folders first, then files, each by the order the pairing walk merges in.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // Links to folders have isDirectory false and therefore sort among the files.
        if (a->isDirectory != b->isDirectory)
            return a->isDirectory;
        return CompareEntityNames(a->name, b->name) < 0;
    });
    for (auto& owned : entries) {
        TFileItemInfo* info = ctx.store.Add(std::move(owned));
        auto* item = new CEntityItem(info->name);
        item->payload = info;
        item->kind = info->isDirectory ? kKindFolder : kKindFile;
        if (target)
            target->AddRoot(item);
        else
            parent->AddChild(item);
        ++ctx.made;
        if (info->isDirectory && !oneLevel && !ctx.Cancelled()) {
            // Set before the folder is read, so one that turns out empty or unreadable still
            // counts as loaded.
            item->childrenLoaded = 1;
            Scan(dir + "/" + dyvex::PathToNative(info->name), ctx, nullptr, item, false);
        }
    }
    // Only folders on the current way down are kept, so the same folder may be read again in
    // another branch.
    ctx.open.erase({self.st_dev, self.st_ino});
}

} // namespace

TFolderScanOptions TFolderScanOptions::FromSettings(const CAppSettings* settings)
{
    TFolderScanOptions options;
    if (settings == nullptr)
        return options;
    // Without settings the defaults stay: hidden names are left out and no filter applies.
    options.includeHidden = settings->GeneralIsCompareHided != 0;
    if (settings->EnableFolderFilter) {
        // A private copy of the filter: the scan may run on another thread, and the
        // settings object belongs to the user-interface thread.
        auto filter = std::make_shared<CAppSettings>(nullptr);
        filter->CurrentFolderFilter = settings->CurrentFolderFilter;
        filter->SplitCurrentFolderFilter();
        // The lambda shares ownership of the copy, which lives as long as the last copy of these
        // options.
        options.accept = [filter](const CString& name) { return filter->MatchFolderFilter(name); };
    }
    return options;
}

TFileItemInfo* CPayloadStore::Add(std::unique_ptr<TFileItemInfo> info)
{
    TFileItemInfo* raw = info.get();
    if (raw)
        m_items.emplace(raw, std::move(info));
    return raw;
}

// Only ownership moves; the payloads stay at their addresses, so items that point at them remain
// valid. Keys are those addresses, so payloads of two stores do not clash.
void CPayloadStore::Adopt(CPayloadStore& other)
{
    if (m_items.empty()) {
        m_items.swap(other.m_items);
        return;
    }
    for (auto& [key, owned] : other.m_items)
        m_items.emplace(key, std::move(owned));
    other.m_items.clear();
}

// A pointer the store does not hold is ignored. Items that still point at a freed payload must not
// read it afterwards.
void CPayloadStore::Free(const TFileItemInfo* info)
{
    if (info)
        m_items.erase(info);
}

// Call this while the items still exist, because the walk goes through their child lists. It uses
// its own stack instead of recursion, so depth is no limit, and placeholders without a payload
// pass through Free unharmed.
void CPayloadStore::FreeBelow(const CEntityItem* item)
{
    if (item == nullptr)
        return;
    std::vector<const CEntityItem*> pending(item->children.begin(), item->children.end());
    while (!pending.empty()) {
        const CEntityItem* next = pending.back();
        pending.pop_back();
        Free(next->payload);
        pending.insert(pending.end(), next->children.begin(), next->children.end());
    }
}

void CFolderSide::Load(const CString& path, const TFolderScanOptions& options, bool deep)
{
    root = path;
    // The items go before the store is cleared, because they point at its payloads.
    roots.DeleteAll();
    store.Clear();
    ScanFolder(path, store, &roots, nullptr, !deep, nullptr, options);
}

int ScanFolder(const CString& path, CPayloadStore& store, CEntityList* target, CEntityItem* parent, bool oneLevel,
               const std::atomic<bool>* cancel, const TFolderScanOptions& options)
{
    if (path.IsEmpty() || (target == nullptr && parent == nullptr))
        return 0;
    std::string dir = dyvex::PathToNative(path);
    // A trailing separator names the same folder.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // The root becomes an empty string, the form Scan expects; "/a//" has already become "/a".
    if (dir == "/")
        dir.clear();
    TScanContext ctx{store, cancel, options, {}, 0};
    Scan(dir, ctx, target, parent, oneLevel);
    return ctx.made;
}

int RereadItemInfo(TFileItemInfo* info, const CString& path)
{
    if (info == nullptr || path.IsEmpty())
        return 0;
    std::string native = dyvex::PathToNative(path);
    // With a trailing separator lstat would follow a link to a folder, and the name cut out below
    // would be empty.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    struct stat own {};
    if (lstat(native.c_str(), &own) != 0) {
        // The empty name marks the entry as gone; size, kind and the other fields keep their old
        // values.
        info->name.Empty();
        info->sizeText.Empty();
        info->timeText.Empty();
        return 0;
    }
    struct stat target {};
    const bool reached = S_ISLNK(own.st_mode) && stat(native.c_str(), &target) == 0;
    // The payload is overwritten in place, so items pointing at it stay valid. For "/a/b.txt" the
    // last slash is at 2 and the name becomes "b.txt".
    const std::size_t slash = native.find_last_of('/');
    *info = *EntryInfo(slash == std::string::npos ? native : native.substr(slash + 1), own, reached ? &target : nullptr);
    return 1;
}

void PairFolderSides(CFolderSide& left, CFolderSide& right)
{
    left.roots.PairWithList(&right.roots);
}

CString GetRelativeItemPath(const CEntityItem* item)
{
    std::vector<const CEntityItem*> chain;
    // The climb collects names from the item upwards, "file.txt" then "sub", and the loop below
    // reads them backwards to give "sub/file.txt". One missing payload on the way makes the whole
    // path empty.
    for (const CEntityItem* at = item; at; at = at->parent) {
        if (at->payload == nullptr)
            return CString();
        chain.push_back(at);
    }
    CString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.IsEmpty())
            path += L"/";
        path += (*it)->payload->name;
    }
    return path;
}

CString GetItemPath(const CString& root, const CEntityItem* item)
{
    const CString relative = GetRelativeItemPath(item);
    // An empty relative path is passed on as empty, so that a placeholder is not taken for the
    // root folder itself.
    if (relative.IsEmpty())
        return CString();
    return dyvex::JoinPath(root, relative);
}

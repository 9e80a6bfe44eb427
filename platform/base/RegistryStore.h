// The registry store: every key and value of the per-user registry lives in one text
// file, $XDG_CONFIG_HOME/dyvex/registry.ini, shared by the program and both plug-ins,
// which may run at the same time.
//
// File format (UTF-8, one entry per line; blank lines and lines starting with ';' or
// '#' are ignored):
//
//     [HKEY_CURRENT_USER\Software\Ostrel Software\Dyvex]
//     "Left Path of Compare"=sz:"/home/ann/a.txt"
//     @=sz:"the default value"
//     "Count"=dword:0000000c
//     "Big"=qword:000000000000000c
//     "Path"=expand:"$HOME/x"
//     "List"=multi:"one","two"
//     "Blob"=hex:01,ff,00
//     "Other"=hex(5):00,00,00,01
//
// Every key has a section, parents included, in the order of the key names. Inside
// quotes, \\ \" \n \r \t and \0 are escapes, and any other control character or a
// value that is not a Unicode scalar is written as \u{hex}. In a section header a
// key name writes '%', control characters and non-scalars as %{hex} (backslash is the
// separator there, so it cannot be the escape).
//
// Sharing: a change takes an exclusive flock on registry.ini.lock beside the store,
// reads the store again (always: a change must never be applied to a stale copy, and
// file times are too coarse to prove that nothing changed), applies the change, writes a new file in the same folder
// (exclusive create, 0600 or the store's own mode), fsyncs it and renames it over
// the store. A reader therefore always sees a whole file, old or new. Reads take the
// same lock shared and read the file again only when its device, inode, size,
// modification or change time differ from the copy they hold.
//
// A store that cannot be parsed reads as empty. Reading never touches it; the first
// change keeps its bytes in registry.ini.corrupt (replacing an older copy) before
// writing the new store, so nothing the user had is lost silently. A store that exists
// but cannot be read at all also reads as empty, and changes fail with the error
// rather than replace what could not be read.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/WinTypes.h"

struct stat;

namespace dyvex {

// Deeper paths are refused (the Windows limit), so walks over keys stay bounded.
constexpr std::size_t kMaxRegistryKeyDepth = 512;

struct RegistryValue {
    std::wstring name; // as first written; "" is the key's default value
    DWORD type = 0;
    // The bytes a query returns. Strings are wchar_t units (4 bytes each here), always
    // ending in a NUL; a multi-string ends in an extra NUL.
    std::vector<BYTE> data;
};

class RegistryKey {
public:
    RegistryKey() = default;
    explicit RegistryKey(std::wstring keyPath) : path(std::move(keyPath)) {}

    std::wstring path; // full path with the root, in the case of first creation

    // In the order of first writing.
    const std::vector<RegistryValue>& Values() const { return m_values; }
    const RegistryValue* FindValue(std::wstring_view name) const;
    // Sets a value, keeping the case of a name that exists; says whether it changed.
    bool SetValue(RegistryValue value);
    bool EraseValue(std::wstring_view name);
    void ClearValues();

private:
    std::vector<RegistryValue> m_values;
    std::unordered_map<std::wstring, std::size_t> m_index; // folded name -> position
};

// The folded form of a name or path, for comparisons without regard to case.
std::wstring FoldRegistryName(std::wstring_view name);

// All keys, keyed by the folded full path. A key's descendants are the keys whose path
// starts with its own path and '\', one contiguous range of the map, in which its
// direct subkeys come in the order of their folded names. Every key's parent is
// present, except for the roots, which always exist.
class RegistryTree {
public:
    using Map = std::map<std::wstring, RegistryKey>;

    static bool IsRootPath(std::wstring_view foldedPath);

    const Map& Keys() const { return m_keys; }
    bool Contains(const std::wstring& foldedPath) const;
    RegistryKey* Find(const std::wstring& foldedPath);
    const RegistryKey* Find(const std::wstring& foldedPath) const;
    // Creates the key and any missing parent; says whether anything was created.
    // The display path gives the case of what is created.
    bool Create(const std::wstring& displayPath, RegistryKey** key);
    bool HasSubkeys(const std::wstring& foldedPath) const;
    // The index-th direct subkey (in name order), or null past the end.
    const RegistryKey* Subkey(const std::wstring& foldedPath, std::size_t index) const;
    std::vector<const RegistryKey*> Subkeys(const std::wstring& foldedPath) const;
    // Removes the key and its whole subtree; a root loses its subkeys and values only.
    void EraseTree(const std::wstring& foldedPath);
    // Removes every subkey of the key, keeping the key and its values.
    void EraseSubkeys(const std::wstring& foldedPath);
    void Clear() { m_keys.clear(); }

private:
    Map m_keys;
};

// The stored form of a value's data, or false when this type cannot take these bytes
// (a REG_DWORD that is not 4 bytes, a REG_QWORD that is not 8). Strings are made to
// end in their NUL(s) as described above.
bool MakeRegistryData(DWORD type, const BYTE* data, std::size_t size, std::vector<BYTE>& out);

// Text form of the store; Parse is strict and says whether the whole text was valid.
std::string FormatRegistryText(const RegistryTree& tree);
bool ParseRegistryText(std::string_view utf8, RegistryTree& tree);

// The store of this process, over the shared file.
class RegistryStore {
public:
    static RegistryStore& Instance();

    // The store file (UTF-8 path), from XDG_CONFIG_HOME (or ~/.config) at each call.
    static std::string FilePath();

    // Runs the function on a current copy of the store under the shared lock. Returns
    // what the function returns.
    LONG Read(const std::function<LONG(const RegistryTree&)>& fn);
    // Runs the function under the exclusive lock; when it sets *changed, the store is
    // written before the lock is released. A failed write returns its error and the
    // change is dropped.
    LONG Modify(const std::function<LONG(RegistryTree&, bool* changed)>& fn);

private:
    struct FileIdentity {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    RegistryStore() = default;
    static FileIdentity IdentityOf(const struct stat& st);
    // Brings m_tree up to the file's content; force reads even an unchanged file.
    void RefreshLocked(const std::string& path, bool force);
    LONG WriteLocked(const std::string& path);

    std::mutex m_lock; // one operation at a time within this process
    RegistryTree m_tree;
    FileIdentity m_identity;
    bool m_loaded = false;
    bool m_corrupt = false; // the file did not parse; m_corruptBytes holds it
    std::string m_corruptBytes;
    DWORD m_unreadable = 0; // the error that kept an existing file from being read
};

} // namespace dyvex

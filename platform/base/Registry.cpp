/*
 * Emulates the Windows registry calls on top of RegistryStore, which holds the keys and values as
 * a tree. A handle is a number looked up in an in-memory table that maps it to a key path, so a
 * call first turns its handle into a path, appends the subkey, and then works on the tree inside a
 * Read or Modify callback. Paths are kept twice: the folded one is used for lookups and
 * comparisons, the plain one supplies names for display and creation. The handle table has its own
 * mutex, which is released before the store is entered. Deleting a key updates the tree first and
 * then marks the open handles to it.
 */
#include "platform/base/Registry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/base/RegistryStore.h"
#include "platform/base/WinError.h"

using dyvex::RegistryKey;
using dyvex::RegistryStore;
using dyvex::RegistryTree;
using dyvex::RegistryValue;

namespace {

// The longest key name, as on Windows.
constexpr std::size_t kMaxKeyNameLength = 255;

// What a handle stands for. It holds a path and not a pointer into the tree, so the key is looked
// up afresh in each call and may have disappeared in between.
struct OpenKey {
    std::wstring path;   // full path with the root
    std::wstring folded; // the same, folded
    bool deleted = false; // deleted by this process
};

// The open handles of the process, with the mutex that guards both the counter and the map.
struct KeyTable {
    std::mutex lock;
    // Serials start above the predefined keys and are never reused.
    std::uint64_t nextSerial = 0x100000000ull;
    std::unordered_map<std::uint64_t, OpenKey> keys;
};

// A function-local static is initialised once even when several threads arrive together, and on
// first use, so it works during static initialisation too.
KeyTable& Keys()
{
    static KeyTable* table = new KeyTable; // never destroyed: keys may close during exit
    return *table;
}

// The handle's pointer value is the map key itself; it points to no object and must not be
// dereferenced.
std::uint64_t SerialOf(HKEY h)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
}

// A private copy of a key's two paths. Working on a copy lets a call go on after another thread
// closes the handle, and lets it extend the path without touching the table entry.
struct KeyRef {
    std::wstring path;
    std::wstring folded;
};

// Predefined handles have no table entry, so they need no lock, cannot be marked deleted and
// survive RegCloseKey. Any other handle returns false and leaves ref untouched.
bool PredefinedRoot(HKEY h, KeyRef& ref)
{
    if (h == HKEY_CURRENT_USER)
        ref.path = L"HKEY_CURRENT_USER";
    else if (h == HKEY_CLASSES_ROOT)
        ref.path = L"HKEY_CLASSES_ROOT";
    else
        return false;
    ref.folded = dyvex::FoldRegistryName(ref.path);
    return true;
}

// Turns a handle into paths, the first step of the calls that take one. Success here says nothing
// about the tree: the key may still be gone from the store, which is why callers also run
// KeyExists inside their callback. The result is zero on success, so callers can write "if (LONG
// rc = ...)".
LONG BaseOf(HKEY h, KeyRef& ref)
{
    if (PredefinedRoot(h, ref))
        return ERROR_SUCCESS;
    KeyTable& t = Keys();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.keys.find(SerialOf(h));
    if (!h || it == t.keys.end())
        return ERROR_INVALID_HANDLE;
    if (it->second.deleted)
        return ERROR_KEY_DELETED;
    ref.path = it->second.path;
    ref.folded = it->second.folded;
    return ERROR_SUCCESS;
}

// Adds the components of a subkey path; empty components ("a\\b", a leading or
// trailing separator) are skipped.
LONG AppendSubkey(KeyRef& ref, LPCWSTR subKey)
{
    if (!subKey)
        return ERROR_SUCCESS;
    // Depth is counted in separators, so a bare root has depth 0. With a base of
    // HKEY_CURRENT_USER\A (depth 1), the subkey "B\\C" with a doubled separator adds two
    // components and ends at depth 3, since the empty one is skipped before counting.
    std::size_t depth = 0;
    for (wchar_t ch : ref.folded)
        if (ch == L'\\')
            ++depth;
    std::wstring_view rest(subKey);
    while (!rest.empty()) {
        std::size_t end = rest.find(L'\\');
        std::wstring_view part = rest.substr(0, end);
        // After the last component rest becomes empty and ends the loop; a trailing separator also
        // leaves it empty, because substr accepts a start equal to the length.
        rest = end == std::wstring_view::npos ? std::wstring_view() : rest.substr(end + 1);
        if (part.empty())
            continue;
        // On failure ref may already hold the earlier components, so callers pass a copy of the
        // base and drop it on error.
        if (part.size() > kMaxKeyNameLength || ++depth > dyvex::kMaxRegistryKeyDepth)
            return ERROR_INVALID_PARAMETER;
        // Both paths grow in step, so they keep the same components in the same order.
        ref.path += L'\\';
        ref.path += part;
        ref.folded += L'\\';
        ref.folded += dyvex::FoldRegistryName(part);
    }
    return ERROR_SUCCESS;
}

// Tests the folded path. Callers still check the pointer from Find separately, and do not take a
// true result here as proof that it is non-null.
bool KeyExists(const RegistryTree& tree, const KeyRef& ref)
{
    return tree.Contains(ref.folded);
}

// Each call makes a new handle, even for a key that is already open, so every successful open or
// create needs its own RegCloseKey.
HKEY RegisterKey(const std::wstring& path, const std::wstring& folded)
{
    KeyTable& t = Keys();
    std::lock_guard<std::mutex> guard(t.lock);
    std::uint64_t serial = t.nextSerial;
    // Serials start at a multiple of four and advance by four, so the two low bits of a handle
    // stay zero.
    t.nextSerial += 4;
    t.keys.emplace(serial, OpenKey{path, folded, false});
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(serial));
}

// Open handles of a key this process deleted stay deleted, even when the path is
// created again.
void MarkDeleted(const std::wstring& folded, bool includeKey)
{
    // The separator at the end limits the match to real descendants: deleting "R\A" marks "R\A\B"
    // but not "R\AB".
    std::wstring prefix = folded + L'\\';
    KeyTable& t = Keys();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto& [serial, key] : t.keys)
        if ((includeKey && key.folded == folded) || key.folded.compare(0, prefix.size(), prefix) == 0)
            key.deleted = true;
}

// The last component of a path, or the whole path when it has no separator.
std::wstring LeafName(const std::wstring& path)
{
    std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Copies value data the way queries and enumerations report it.
LONG CopyData(const RegistryValue& value, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    // The type is reported even when the data does not fit, or when only the type was asked for.
    if (lpType)
        *lpType = value.type;
    DWORD needed = static_cast<DWORD>(value.data.size());
    if (!lpcbData)
        return ERROR_SUCCESS;
    // Without a buffer the call is a size query: it succeeds and reports the bytes needed. With a
    // buffer that is too small, say 4 bytes for 8 bytes of data, nothing is copied, the count
    // becomes 8 and the result is ERROR_MORE_DATA.
    if (lpData) {
        if (*lpcbData < needed) {
            *lpcbData = needed;
            return ERROR_MORE_DATA;
        }
        // Empty data may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (needed != 0)
            std::memcpy(lpData, value.data.data(), needed);
    }
    *lpcbData = needed;
    return ERROR_SUCCESS;
}

// Counts are in characters, and their meaning differs by result: "Run" needs a buffer of 4, and a
// smaller one gets 4 back with ERROR_MORE_DATA, while success reports 3, without the terminator. A
// caller looping over names must therefore reset the count before each call.
LONG CopyName(const std::wstring& name, LPWSTR buffer, LPDWORD lpcch)
{
    if (*lpcch < name.size() + 1) {
        *lpcch = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    *lpcch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Null when the key is absent or the index is past the last value; enumeration reports that as the
// end. The pointer leads into the tree, so it is used only inside the store callback.
const RegistryValue* ValueAt(const RegistryTree& tree, const KeyRef& ref, DWORD index)
{
    const RegistryKey* key = tree.Find(ref.folded);
    if (!key || index >= key->Values().size())
        return nullptr;
    return &key->Values()[index];
}

} // namespace

// Opens the key or creates it, and tells which through lpdwDisposition. The output handle is
// cleared once the arguments pass, so later failures leave it null.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const struct _SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition)
{
    if (!phkResult || !lpSubKey || dwOptions != REG_OPTION_NON_VOLATILE)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyRef base;
    if (LONG rc = BaseOf(hKey, base))
        return rc;
    KeyRef target = base;
    if (LONG rc = AppendSubkey(target, lpSubKey))
        return rc;
    bool created = false;
    LONG rc = RegistryStore::Instance().Modify([&](RegistryTree& tree, bool* changed) -> LONG {
        // The base must still exist. Without this test, creating below a key that was removed from
        // the store would bring the removed key back.
        if (!KeyExists(tree, base))
            return ERROR_KEY_DELETED;
        RegistryKey* key = nullptr;
        // Creation gets the plain path, so a new key keeps the caller's spelling.
        created = tree.Create(target.path, &key);
        if (!key)
            return ERROR_INVALID_PARAMETER;
        // An existing key may be spelled differently from the request; the handle takes the stored
        // spelling. Opening an existing key reports no change to the store.
        target.path = key->path;
        *changed = created;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    *phkResult = RegisterKey(target.path, target.folded);
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// A null subkey is turned into an empty one, which RegCreateKeyExW accepts and which yields
// another handle to hKey itself.
LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyExW(hKey, lpSubKey ? lpSubKey : L"", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, phkResult, nullptr);
}

// Never creates anything. A null or empty subkey gives a second, independent handle to the same
// key.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyRef base;
    if (LONG rc = BaseOf(hKey, base))
        return rc;
    KeyRef target = base;
    if (LONG rc = AppendSubkey(target, lpSubKey))
        return rc;
    LONG rc = RegistryStore::Instance().Read([&](const RegistryTree& tree) -> LONG {
        // Two different answers: a missing base means the caller's own handle is stale, a missing
        // target is an ordinary "not found".
        if (!KeyExists(tree, base))
            return ERROR_KEY_DELETED;
        if (!KeyExists(tree, target))
            return ERROR_FILE_NOT_FOUND;
        if (const RegistryKey* key = tree.Find(target.folded))
            target.path = key->path;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    *phkResult = RegisterKey(target.path, target.folded);
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyExW(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

// Closing a predefined key succeeds and does nothing. Closing another handle twice gives
// ERROR_INVALID_HANDLE the second time, and since serials are not reused it cannot hit someone
// else's key. A handle marked deleted still has to be closed, which frees its entry.
LSTATUS RegCloseKey(HKEY hKey)
{
    KeyRef root;
    if (PredefinedRoot(hKey, root))
        return ERROR_SUCCESS;
    KeyTable& t = Keys();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!hKey || t.keys.erase(SerialOf(hKey)) == 0)
        return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

// A null value name means the same as an empty one, the key's default value. The size protocol is
// that of CopyData.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG rc = BaseOf(hKey, ref))
        return rc;
    std::wstring_view name = lpValueName ? lpValueName : L"";
    return RegistryStore::Instance().Read([&](const RegistryTree& tree) -> LONG {
        if (!KeyExists(tree, ref))
            return ERROR_KEY_DELETED;
        const RegistryKey* key = tree.Find(ref.folded);
        const RegistryValue* value = key ? key->FindValue(name) : nullptr;
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        return CopyData(*value, lpType, lpData, lpcbData);
    });
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData)
{
    if (Reserved != 0)
        return ERROR_INVALID_PARAMETER;
    RegistryValue value;
    value.name = lpValueName ? lpValueName : L"";
    value.type = dwType;
    // The data is checked and converted before the handle is looked up, so bad data gives
    // ERROR_INVALID_PARAMETER even with a bad handle, and the store is not entered for it.
    if (!dyvex::MakeRegistryData(dwType, lpData, cbData, value.data))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG rc = BaseOf(hKey, ref))
        return rc;
    return RegistryStore::Instance().Modify([&](RegistryTree& tree, bool* changed) -> LONG {
        if (!KeyExists(tree, ref))
            return ERROR_KEY_DELETED;
        RegistryKey* key = tree.Find(ref.folded);
        if (!key)
            return ERROR_KEY_DELETED;
        // Writing what is there already leaves the file alone.
        *changed = key->SetValue(std::move(value));
        return ERROR_SUCCESS;
    });
}

// A missing value is ERROR_FILE_NOT_FOUND and leaves the store marked as unchanged.
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    KeyRef ref;
    if (LONG rc = BaseOf(hKey, ref))
        return rc;
    std::wstring_view name = lpValueName ? lpValueName : L"";
    return RegistryStore::Instance().Modify([&](RegistryTree& tree, bool* changed) -> LONG {
        if (!KeyExists(tree, ref))
            return ERROR_KEY_DELETED;
        RegistryKey* key = tree.Find(ref.folded);
        if (!key || !key->EraseValue(name))
            return ERROR_FILE_NOT_FOUND;
        *changed = true;
        return ERROR_SUCCESS;
    });
}

// Deletes one key without subkeys; its values go with it. An empty subkey names hKey itself, while
// a null one is refused.
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    KeyRef base;
    if (LONG rc = BaseOf(hKey, base))
        return rc;
    KeyRef target = base;
    if (LONG rc = AppendSubkey(target, lpSubKey))
        return rc;
    // Roots can be reached through an empty subkey or one made only of separators, so the test is
    // made on the finished path.
    if (RegistryTree::IsRootPath(target.folded))
        return ERROR_ACCESS_DENIED;
    LONG rc = RegistryStore::Instance().Modify([&](RegistryTree& tree, bool* changed) -> LONG {
        if (!KeyExists(tree, base))
            return ERROR_KEY_DELETED;
        if (!KeyExists(tree, target))
            return ERROR_FILE_NOT_FOUND;
        // Checked in the same callback as the erase, since EraseTree would take the subkeys along.
        if (tree.HasSubkeys(target.folded))
            return ERROR_ACCESS_DENIED;
        tree.EraseTree(target.folded);
        *changed = true;
        return ERROR_SUCCESS;
    });
    // Handles are marked only after the store accepted the deletion; otherwise a failed call would
    // disable handles to a key that still exists.
    if (rc == ERROR_SUCCESS)
        MarkDeleted(target.folded, true);
    return rc;
}

// Deletes a key with everything below it. Null and empty subkeys differ here: null empties hKey
// but keeps it, while "" removes hKey itself unless it is a root.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey)
{
    KeyRef base;
    if (LONG rc = BaseOf(hKey, base))
        return rc;
    KeyRef target = base;
    if (LONG rc = AppendSubkey(target, lpSubKey))
        return rc;
    // A root, like a null subkey, keeps the key itself and loses what is in it.
    bool keepKey = !lpSubKey || RegistryTree::IsRootPath(target.folded);
    LONG rc = RegistryStore::Instance().Modify([&](RegistryTree& tree, bool* changed) -> LONG {
        if (!KeyExists(tree, base))
            return ERROR_KEY_DELETED;
        if (!KeyExists(tree, target))
            return ERROR_FILE_NOT_FOUND;
        if (keepKey) {
            tree.EraseSubkeys(target.folded);
            // EraseSubkeys leaves the key's own values, so they are cleared separately.
            if (RegistryKey* key = tree.Find(target.folded))
                key->ClearValues();
        } else {
            tree.EraseTree(target.folded);
        }
        *changed = true;
        return ERROR_SUCCESS;
    });
    // When the key is kept, handles to it stay usable and only those to its descendants are
    // marked.
    if (rc == ERROR_SUCCESS)
        MarkDeleted(target.folded, !keepKey);
    return rc;
}

// Gives the name of the subkey at dwIndex, without its path. Callers count up from 0 until
// ERROR_NO_MORE_ITEMS.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName)
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG rc = BaseOf(hKey, ref))
        return rc;
    return RegistryStore::Instance().Read([&](const RegistryTree& tree) -> LONG {
        if (!KeyExists(tree, ref))
            return ERROR_KEY_DELETED;
        const RegistryKey* sub = tree.Subkey(ref.folded, dwIndex);
        if (!sub)
            return ERROR_NO_MORE_ITEMS;
        if (LONG rc = CopyName(LeafName(sub->path), lpName, lpcchName))
            return rc;
        // Keys have no class or write time here, so an empty class and a zero time are reported.
        if (lpClass && lpcchClass && *lpcchClass > 0)
            lpClass[0] = L'\0';
        if (lpcchClass)
            *lpcchClass = 0;
        if (lpftLastWriteTime)
            *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG rc = BaseOf(hKey, ref))
        return rc;
    return RegistryStore::Instance().Read([&](const RegistryTree& tree) -> LONG {
        if (!KeyExists(tree, ref))
            return ERROR_KEY_DELETED;
        const RegistryValue* value = ValueAt(tree, ref, dwIndex);
        if (!value)
            return ERROR_NO_MORE_ITEMS;
        // The name is copied first. If the data then does not fit, the name count already holds
        // the length without the terminator, so both counts must be reset before trying again.
        if (LONG rc = CopyName(value->name, lpValueName, lpcchValueName))
            return rc;
        return CopyData(*value, lpType, lpData, lpcbData);
    });
}

// Collects counts and maximum sizes in one Read callback, so they describe the same state of the
// tree. Every output pointer may be null.
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime)
{
    KeyRef ref;
    if (LONG rc = BaseOf(hKey, ref))
        return rc;
    return RegistryStore::Instance().Read([&](const RegistryTree& tree) -> LONG {
        if (!KeyExists(tree, ref))
            return ERROR_KEY_DELETED;
        DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
        for (const RegistryKey* sub : tree.Subkeys(ref.folded)) {
            ++subkeys;
            // Name lengths are in characters without the terminator: a maximum of 3 calls for a
            // buffer of 4 when enumerating. The data maximum is in bytes and needs no such
            // addition.
            maxSubkey = std::max(maxSubkey, static_cast<DWORD>(LeafName(sub->path).size()));
        }
        if (const RegistryKey* key = tree.Find(ref.folded)) {
            values = static_cast<DWORD>(key->Values().size());
            for (const RegistryValue& v : key->Values()) {
                maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
                maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
            }
        }
        if (lpClass && lpcchClass && *lpcchClass > 0)
            lpClass[0] = L'\0';
        if (lpcchClass)
            *lpcchClass = 0;
        if (lpcSubKeys)
            *lpcSubKeys = subkeys;
        if (lpcbMaxSubKeyLen)
            *lpcbMaxSubKeyLen = maxSubkey;
        if (lpcbMaxClassLen)
            *lpcbMaxClassLen = 0;
        if (lpcValues)
            *lpcValues = values;
        if (lpcbMaxValueNameLen)
            *lpcbMaxValueNameLen = maxName;
        if (lpcbMaxValueLen)
            *lpcbMaxValueLen = maxData;
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime)
            *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

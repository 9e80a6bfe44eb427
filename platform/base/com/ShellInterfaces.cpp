#include "platform/base/com/ShellInterfaces.h"

#include <cstring>
#include <cwchar>

namespace {

// The tag that says an item is one of our path records.
constexpr BYTE kPathTag[4] = {'D', 'v', 'P', 'h'};
constexpr std::size_t kHeader = sizeof(USHORT) + sizeof(kPathTag);

// The size of a list up to and including its terminating empty item, or 0 when it is
// not one of our records.
std::size_t RecordSize(PCIDLIST_ABSOLUTE pidl)
{
    if (!pidl)
        return 0;
    USHORT cb;
    std::memcpy(&cb, pidl, sizeof(cb));
    if (cb < kHeader + sizeof(wchar_t))
        return 0;
    if (std::memcmp(reinterpret_cast<const BYTE*>(pidl) + sizeof(USHORT), kPathTag, sizeof(kPathTag)) != 0)
        return 0;
    return cb + sizeof(USHORT);
}

} // namespace

PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath)
{
    if (!pszPath || !*pszPath)
        return nullptr;
    std::size_t chars = std::wcslen(pszPath) + 1;
    std::size_t item = kHeader + chars * sizeof(wchar_t);
    if (item > 0xFFFF)
        return nullptr;
    BYTE* block = static_cast<BYTE*>(CoTaskMemAlloc(item + sizeof(USHORT)));
    if (!block)
        return nullptr;
    USHORT cb = static_cast<USHORT>(item);
    std::memcpy(block, &cb, sizeof(cb));
    std::memcpy(block + sizeof(USHORT), kPathTag, sizeof(kPathTag));
    std::memcpy(block + kHeader, pszPath, chars * sizeof(wchar_t));
    USHORT end = 0;
    std::memcpy(block + item, &end, sizeof(end));
    return reinterpret_cast<PIDLIST_ABSOLUTE>(block);
}

PIDLIST_ABSOLUTE ILClone(PCIDLIST_ABSOLUTE pidl)
{
    std::size_t size = RecordSize(pidl);
    if (!size)
        return nullptr;
    void* copy = CoTaskMemAlloc(size);
    if (copy)
        std::memcpy(copy, pidl, size);
    return static_cast<PIDLIST_ABSOLUTE>(copy);
}

void ILFree(PIDLIST_RELATIVE pidl)
{
    CoTaskMemFree(pidl);
}

namespace dyvex {

CString PathFromIDList(PCIDLIST_ABSOLUTE pidl)
{
    std::size_t size = RecordSize(pidl);
    if (!size)
        return CString();
    std::size_t chars = (size - sizeof(USHORT) - kHeader) / sizeof(wchar_t);
    std::wstring path(chars, L'\0');
    std::memcpy(path.data(), reinterpret_cast<const BYTE*>(pidl) + kHeader, chars * sizeof(wchar_t));
    // Up to the first NUL: the stored one ends the path.
    return CString(path.c_str());
}

} // namespace dyvex

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    pszPath[0] = L'\0';
    CString path = dyvex::PathFromIDList(pidl);
    if (path.IsEmpty() || path.GetLength() >= MAX_PATH)
        return FALSE;
    std::wmemcpy(pszPath, path.GetString(), static_cast<std::size_t>(path.GetLength()) + 1);
    return TRUE;
}

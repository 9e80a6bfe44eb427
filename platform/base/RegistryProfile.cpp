/*
 * Keeps the application's settings as typed values in section keys below one application key of
 * HKEY_CURRENT_USER. SetRegistryKey builds the path of that key and has to come first: while the
 * path is empty, reads give their default or FALSE and writes fail. The typed getters share Query,
 * which opens the section without creating it and checks the stored type, and the setters store
 * through Write, which creates the section on demand. The object holds just the path, so a call
 * opens the key it needs and closes it before returning, unless it hands the handle to the caller.
 */
#include "platform/base/RegistryProfile.h"

#include <cstring>

#include "platform/base/WinError.h"

namespace dyvex {

namespace {

// Closes a key when it goes away.
class KeyHolder {
public:
    explicit KeyHolder(HKEY key) : m_key(key) {}
    // A copy would close the same handle a second time.
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    ~KeyHolder()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key;
};

} // namespace

void RegistryProfile::SetRegistryKey(LPCWSTR company, LPCWSTR appName)
{
    // Emptied first, so a missing or empty argument leaves no registry key at all rather than the
    // previous one.
    m_appKey.Empty();
    if (!company || !*company || !appName || !*appName)
        return;
    m_appKey = CString(L"Software\\") + company + L"\\" + appName;
}

// The path is relative to HKEY_CURRENT_USER. A backslash inside the section is kept and so names a
// nested key.
CString RegistryProfile::SectionPath(LPCWSTR section) const
{
    return m_appKey + L"\\" + (section ? section : L"");
}

HKEY RegistryProfile::GetAppRegistryKey() const
{
    if (!HasRegistryKey())
        return nullptr;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_appKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY RegistryProfile::GetSectionKey(LPCWSTR section) const
{
    // An empty section would leave the path ending in a backslash, with an empty last component.
    if (!HasRegistryKey() || !section || !*section)
        return nullptr;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionPath(section), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

LONG RegistryProfile::Query(LPCWSTR section, LPCWSTR entry, DWORD type, std::vector<BYTE>& data) const
{
    // An empty entry is let through, since it names the key's unnamed value; a null one is
    // refused.
    if (!HasRegistryKey() || !section || !*section || !entry)
        return ERROR_INVALID_PARAMETER;
    HKEY raw = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(section), 0, KEY_READ, &raw);
    if (rc != ERROR_SUCCESS)
        return rc;
    KeyHolder key(raw);
    // The size can change between the two calls when another process writes.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The first query gives type and size, the second fetches the bytes into a buffer of that
        // size.
        DWORD actualType = 0, size = 0;
        rc = RegQueryValueExW(key.Get(), entry, nullptr, &actualType, nullptr, &size);
        if (rc != ERROR_SUCCESS)
            return rc;
        if (actualType != type)
            return ERROR_INVALID_DATA;
        data.assign(size, 0);
        rc = RegQueryValueExW(key.Get(), entry, nullptr, &actualType, data.data(), &size);
        // The value grew in between, so start over with its new size; after eight such rounds the
        // caller gets ERROR_MORE_DATA.
        if (rc == ERROR_MORE_DATA)
            continue;
        if (rc != ERROR_SUCCESS)
            return rc;
        if (actualType != type)
            return ERROR_INVALID_DATA;
        // The value may also have shrunk: if 12 bytes were announced and 8 arrived, the 4 zero
        // bytes left over are cut off.
        data.resize(size);
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

BOOL RegistryProfile::Write(LPCWSTR section, LPCWSTR entry, DWORD type, const BYTE* data, DWORD size) const
{
    if (!entry)
        return FALSE;
    HKEY raw = GetSectionKey(section);
    if (!raw)
        return FALSE;
    KeyHolder key(raw);
    return RegSetValueExW(key.Get(), entry, 0, type, data, size) == ERROR_SUCCESS;
}

UINT RegistryProfile::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) const
{
    std::vector<BYTE> data;
    if (Query(section, entry, REG_DWORD, data) != ERROR_SUCCESS || data.size() != sizeof(DWORD))
        return static_cast<UINT>(defaultValue);
    DWORD value;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

CString RegistryProfile::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue) const
{
    std::vector<BYTE> data;
    if (Query(section, entry, REG_SZ, data) != ERROR_SUCCESS)
        return CString(defaultValue);
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    // Cuts at the first NUL, so the stored terminator does not count as text: 12 bytes are 3
    // characters, "ab" and its terminator, and give a string of length 2.
    text.resize(std::wcslen(text.c_str()));
    return CString(std::move(text));
}

BOOL RegistryProfile::GetProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE* ppData, UINT* pBytes) const
{
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    std::vector<BYTE> data;
    if (Query(section, entry, REG_BINARY, data) != ERROR_SUCCESS)
        return FALSE;
    *ppData = new BYTE[data.size() ? data.size() : 1];
    // An empty value still succeeds: the caller gets a one-byte array to free, with *pBytes 0.
    if (!data.empty())
        std::memcpy(*ppData, data.data(), data.size());
    *pBytes = static_cast<UINT>(data.size());
    return TRUE;
}

BOOL RegistryProfile::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) const
{
    DWORD data = static_cast<DWORD>(value);
    return Write(section, entry, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

BOOL RegistryProfile::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) const
{
    if (!HasRegistryKey() || !section || !*section)
        return FALSE;
    if (!entry) {
        HKEY raw = nullptr;
        // Opened, not created, so that deleting a section of an application without a key leaves
        // nothing behind.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, m_appKey, 0, KEY_WRITE, &raw) != ERROR_SUCCESS)
            return FALSE;
        KeyHolder app(raw);
        return RegDeleteKeyW(app.Get(), section) == ERROR_SUCCESS;
    }
    if (!value) {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionPath(section), 0, KEY_WRITE, &raw) != ERROR_SUCCESS)
            return FALSE;
        KeyHolder key(raw);
        return RegDeleteValueW(key.Get(), entry) == ERROR_SUCCESS;
    }
    // The terminator is part of the stored size: "ab" takes 3 * 4 = 12 bytes.
    std::size_t size = (std::wcslen(value) + 1) * sizeof(wchar_t);
    return Write(section, entry, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(size));
}

BOOL RegistryProfile::WriteProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE pData, UINT nBytes) const
{
    return Write(section, entry, REG_BINARY, pData, nBytes);
}

} // namespace dyvex

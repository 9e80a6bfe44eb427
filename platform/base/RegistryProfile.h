// The application's profile in the registry: what the application object's
// SetRegistryKey and Get/WriteProfile* members do, as a class the application class
// forwards to. Values live under HKEY_CURRENT_USER\Software\<company>\<app>\<section>.
#pragma once

#include <vector>

#include "platform/base/Registry.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace dyvex {

class RegistryProfile {
public:
    // The company as given to SetRegistryKey, the application's name as it is known.
    void SetRegistryKey(LPCWSTR company, LPCWSTR appName);
    bool HasRegistryKey() const { return !m_appKey.IsEmpty(); }
    // "Software\<company>\<app>", or empty before SetRegistryKey.
    const CString& AppKeyPath() const { return m_appKey; }

    // Open (and when missing created) keys; the caller closes them with RegCloseKey.
    // Null when there is no registry key or the store cannot be written.
    HKEY GetAppRegistryKey() const;
    HKEY GetSectionKey(LPCWSTR section) const;

    // Reads never create keys. A missing value, or one of another type, gives the
    // default.
    UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) const;
    CString GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr) const;
    // A new[] copy of a REG_BINARY value that the caller delete[]s; FALSE (with
    // *ppData null and *pBytes 0) when there is none.
    BOOL GetProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE* ppData, UINT* pBytes) const;

    BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) const;
    // A null entry deletes the section's key (refused when it has subkeys); a null value
    // deletes the entry.
    BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) const;
    BOOL WriteProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE pData, UINT nBytes) const;

private:
    CString SectionPath(LPCWSTR section) const;
    // Reads a value of the section; ERROR_SUCCESS only when it exists with the type.
    LONG Query(LPCWSTR section, LPCWSTR entry, DWORD type, std::vector<BYTE>& data) const;
    BOOL Write(LPCWSTR section, LPCWSTR entry, DWORD type, const BYTE* data, DWORD size) const;

    CString m_appKey;
};

} // namespace dyvex

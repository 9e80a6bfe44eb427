/*
 * Reads and writes profile values in one section, m_strRegSection, so that callers name only the
 * entry; CleanState removes a whole section from the registry.
 */
#include "platform/ui/frames/WinAppEx.h"

#include "platform/base/Registry.h"
#include "platform/base/WinError.h"

IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

CWinAppEx::CWinAppEx(BOOL, LPCTSTR lpszAppName) : CWinApp(lpszAppName) {}

void CWinAppEx::SetRegistryBase(LPCTSTR lpszSectionName)
{
    // A null or empty name falls back to Workspace. Values already stored under the former section
    // stay there.
    m_strRegSection = (lpszSectionName && *lpszSectionName) ? lpszSectionName : L"Workspace";
}

int CWinAppEx::GetInt(LPCTSTR lpszEntry, int nDefault)
{
    return static_cast<int>(GetProfileInt(m_strRegSection, lpszEntry, nDefault));
}

CString CWinAppEx::GetString(LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    return GetProfileString(m_strRegSection, lpszEntry, lpszDefault);
}

BOOL CWinAppEx::GetBinary(LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    return GetProfileBinary(m_strRegSection, lpszEntry, ppData, pBytes);
}

BOOL CWinAppEx::WriteInt(LPCTSTR lpszEntry, int nValue)
{
    return WriteProfileInt(m_strRegSection, lpszEntry, nValue);
}

BOOL CWinAppEx::WriteString(LPCTSTR lpszEntry, LPCTSTR lpszVal)
{
    return WriteProfileString(m_strRegSection, lpszEntry, lpszVal);
}

BOOL CWinAppEx::WriteBinary(LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    return WriteProfileBinary(m_strRegSection, lpszEntry, pData, nBytes);
}

BOOL CWinAppEx::CleanState(LPCTSTR lpszSectionName)
{
    // Without a name the current section is cleaned.
    CString section = (lpszSectionName && *lpszSectionName) ? CString(lpszSectionName) : m_strRegSection;
    HKEY app = GetAppRegistryKey();
    if (app == nullptr)
        return FALSE;
    LSTATUS status = RegDeleteTreeW(app, section);
    RegCloseKey(app);
    // A missing key counts as success: the section is gone either way, so a second clean also
    // gives TRUE. RegDeleteTreeW takes the subkeys too.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// LoadState and SaveState: frames/WorkspaceState.cpp.

/*
 * Walks a folder listing one entry ahead of the caller. FindFile stores the first match in m_next;
 * FindNextFile moves it into m_current and fetches another, so its result already tells whether
 * more follow. The getters read m_current and give an empty string, zero or FALSE until
 * FindNextFile has run after a successful FindFile.
 */
#include "platform/base/FileFind.h"

#include <cwchar>

#include "platform/base/Paths.h"
#include "platform/base/WinError.h"

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    if (m_hContext) {
        FindClose(m_hContext);
        m_hContext = nullptr;
    }
    m_hasCurrent = false;
    m_hasNext = false;
}

BOOL CFileFind::FindFile(LPCWSTR pstrName, DWORD dwUnused)
{
    Close();
    CString pattern = (pstrName && *pstrName) ? CString(pstrName) : CString(L"*");
    // The first call has no buffer and returns the size with the NUL; the second fills the buffer
    // and returns the length without it.
    DWORD needed = GetFullPathNameW(pattern, 0, nullptr, nullptr);
    if (needed == 0)
        return FALSE;
    CString full;
    DWORD n = GetFullPathNameW(pattern, needed, full.GetBuffer(static_cast<int>(needed)), nullptr);
    full.ReleaseBuffer(static_cast<int>(n));
    m_root = dyvex::ParentPath(full);

    HANDLE h = FindFirstFileW(full, &m_next);
    // A failed search leaves m_hContext null, so Close and FindNextFile need no test for
    // INVALID_HANDLE_VALUE.
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hContext = h;
    m_hasNext = true;
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_hContext || !m_hasNext)
        return FALSE;
    m_current = m_next;
    m_hasCurrent = true;
    m_hasNext = FindNextFileW(m_hContext, &m_next) != FALSE;
    return m_hasNext ? TRUE : FALSE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_hasCurrent && (m_current.dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const
{
    if (!m_hasCurrent)
        return FALSE;
    return std::wcscmp(m_current.cFileName, L".") == 0 || std::wcscmp(m_current.cFileName, L"..") == 0;
}

CString CFileFind::GetFileName() const
{
    return m_hasCurrent ? CString(m_current.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    return m_hasCurrent ? dyvex::JoinPath(m_root, GetFileName()) : CString();
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // A dot in first place starts no extension: ".profile" stays whole, while "a.tar.gz" gives
    // "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetRoot() const
{
    return m_hasCurrent ? m_root : CString();
}

ULONGLONG CFileFind::GetLength() const
{
    if (!m_hasCurrent)
        return 0;
    return (static_cast<ULONGLONG>(m_current.nFileSizeHigh) << 32) | m_current.nFileSizeLow;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    if (!m_hasCurrent || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_current.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(__int64& refTime) const
{
    if (!m_hasCurrent)
        return FALSE;
    refTime = dyvex::UnixFromFileTime(m_current.ftLastWriteTime);
    return TRUE;
}

// CFileFind: the listing of a folder, entry by entry.
//
//     CFileFind finder;
//     BOOL working = finder.FindFile(L"/some/folder/*.*");
//     while (working) {
//         working = finder.FindNextFile();   // FALSE once the entry it moved to is the last
//         if (finder.IsDots()) continue;
//         ...finder.GetFilePath()...
//     }
#pragma once

#include "platform/base/FileApi.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CFileFind {
public:
    CFileFind() = default;
    virtual ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // A null pattern lists the current folder ("*"). TRUE when anything matched.
    virtual BOOL FindFile(LPCWSTR pstrName = nullptr, DWORD dwUnused = 0);
    // Moves to the next entry; FALSE when that entry is the last one (it is still valid)
    // or when there was none.
    virtual BOOL FindNextFile();
    void Close();

    BOOL IsDots() const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    // A symbolic link; the other answers describe what it points at.
    BOOL IsSymbolicLink() const { return MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT); }
    BOOL MatchesMask(DWORD dwMask) const;

    CString GetFileName() const;
    // The folder searched (absolute, without a trailing separator) joined with the name.
    CString GetFilePath() const;
    // The name without its extension.
    CString GetFileTitle() const;
    // The folder searched, absolute, without a trailing separator (except "/").
    CString GetRoot() const;
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
    // Seconds since 1970.
    BOOL GetLastWriteTime(__int64& refTime) const;

private:
    HANDLE m_hContext = nullptr;
    bool m_hasCurrent = false;
    bool m_hasNext = false;
    WIN32_FIND_DATAW m_current {};
    WIN32_FIND_DATAW m_next {};
    CString m_root;
};

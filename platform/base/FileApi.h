// The file functions of the Windows vocabulary over POSIX: file handles, attributes,
// folder changes, copying and moving, listings, and file times.
//
// Every failing call sets GetLastError from errno. ENOENT becomes ERROR_PATH_NOT_FOUND
// when a folder on the way is missing and ERROR_FILE_NOT_FOUND when only the entry is.
// Share modes have no meaning here and are ignored. Paths take "\" or "/".
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "platform/base/Handle.h"
#include "platform/base/String.h"
#include "platform/base/Time.h"
#include "platform/base/WinTypes.h"

struct stat;

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_LIST_DIRECTORY 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    union {
        struct {
            DWORD Offset;
            DWORD OffsetHigh;
        } s;
        LPVOID Pointer;
    } u;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

// A Linux name is at most 255 bytes, so it always fits cFileName.
typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
typedef WIN32_FIND_DATAW WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAW LPWIN32_FIND_DATA;

// --- Handles -------------------------------------------------------------------------

// A folder opens only with FILE_FLAG_BACKUP_SEMANTICS; its handle serves to watch it.
// CREATE_NEW on an existing file fails with ERROR_FILE_EXISTS; OPEN_ALWAYS and
// CREATE_ALWAYS succeed with ERROR_ALREADY_EXISTS when the file was already there.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Both read or write the whole count unless the file ends (reads) or the system fails.
// An OVERLAPPED, when given, only supplies the file offset; the call still completes
// before it returns.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
BOOL SetEndOfFile(HANDLE hFile);
BOOL FlushFileBuffers(HANDLE hFile);
// The creation time is the birth time where the file system records one, else the
// modification time (attributes and listings always give the modification time).
// SetFileTime ignores the creation time, which Linux cannot set.
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime);
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);

// --- Attributes ----------------------------------------------------------------------
// A folder is FILE_ATTRIBUTE_DIRECTORY; read-only means that the permission bits give
// us no write access (for root: no write bit at all); hidden means the name starts
// with "."; a symbolic link adds FILE_ATTRIBUTE_REPARSE_POINT to what it points at
// (a dangling link describes itself); FILE_ATTRIBUTE_NORMAL stands alone when nothing
// else applies.
DWORD GetFileAttributesW(LPCWSTR lpFileName);
BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
// READONLY clears every write bit; without it the owner's write bit comes back. The
// other attributes cannot be set on Linux and are ignored.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

// --- Changes -------------------------------------------------------------------------
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryW(LPCWSTR lpPathName);
// A read-only file is refused with ERROR_ACCESS_DENIED, as callers expect: they ask
// the user, clear the attribute and delete again. A symbolic link itself is deleted.
BOOL DeleteFileW(LPCWSTR lpFileName);
// Copies through a temporary file in the target's folder that is renamed into place,
// so a failed copy never leaves half a file. The copy keeps the source's permission
// bits and times. A read-only existing target is refused (ERROR_ACCESS_DENIED), as is
// any existing target with bFailIfExists (ERROR_FILE_EXISTS).
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
// Without MOVEFILE_REPLACE_EXISTING an existing target fails with ERROR_ALREADY_EXISTS.
// MOVEFILE_COPY_ALLOWED moves a file across file systems by copy and delete.
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
// Absolute and lexically normalised ("." and ".." folded, "/" separators); symbolic
// links are not resolved. Returns the length without the NUL, or the size needed with
// it when the buffer is too small.
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart);

// --- Listing -------------------------------------------------------------------------
// The entries come as ".", ".." and then the names in byte order. The last part of the
// pattern may hold "*" and "?", matched case-sensitively; "*.*" matches every name.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

namespace dyvex {

// "*" any run, "?" one character, everything else itself, case-sensitively. "*.*"
// matches every name, as it does for the programs this vocabulary comes from.
// Iterative: the cost stays near pattern × name even for patterns full of stars.
bool MatchFileWildcard(LPCWSTR pattern, LPCWSTR name);

// The attributes the rules above give an entry, from its stat (or lstat) record.
DWORD AttributesFromStat(const struct stat& st, const std::string& nativeName, bool isLink);
// Sets the last error for a call on nativePath that failed with err.
DWORD SetLastErrorForPath(int err, const std::string& nativePath);

// A file or folder handle from CreateFileW. Other parts of the layer (folder watching)
// reach the descriptor and the path through LookupKernelObjectAs<FileObject>.
class FileObject : public CKernelObject {
public:
    FileObject(int fd, std::string nativePath, bool isDirectory);
    ~FileObject() override;
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    int Fd() const { return m_fd; }
    const std::string& NativePath() const { return m_path; }
    bool IsDirectory() const { return m_isDirectory; }

private:
    int m_fd;
    std::string m_path;
    bool m_isDirectory;
};

} // namespace dyvex

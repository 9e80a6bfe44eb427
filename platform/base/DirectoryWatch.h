// Watching a folder tree for changes, in the shape of ReadDirectoryChangesW: a
// blocking read on a folder handle (CreateFileW with FILE_LIST_DIRECTORY and
// FILE_FLAG_BACKUP_SEMANTICS) that fills a buffer with FILE_NOTIFY_INFORMATION records.
//
// Underneath is one inotify watch per folder; folders that appear later (made or moved
// in) are watched as they appear, and what they already hold is reported as added.
// Changes that happen between two reads are kept for the next one. Symbolic links are
// never followed.
#pragma once

#include "platform/base/FileApi.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#define FILE_NOTIFY_CHANGE_FILE_NAME 0x00000001
#define FILE_NOTIFY_CHANGE_DIR_NAME 0x00000002
#define FILE_NOTIFY_CHANGE_ATTRIBUTES 0x00000004
#define FILE_NOTIFY_CHANGE_SIZE 0x00000008
#define FILE_NOTIFY_CHANGE_LAST_WRITE 0x00000010
#define FILE_NOTIFY_CHANGE_LAST_ACCESS 0x00000020
#define FILE_NOTIFY_CHANGE_CREATION 0x00000040
#define FILE_NOTIFY_CHANGE_SECURITY 0x00000100

#define FILE_ACTION_ADDED 0x00000001
#define FILE_ACTION_REMOVED 0x00000002
#define FILE_ACTION_MODIFIED 0x00000003
#define FILE_ACTION_RENAMED_OLD_NAME 0x00000004
#define FILE_ACTION_RENAMED_NEW_NAME 0x00000005

#ifndef ERROR_NOT_FOUND
#define ERROR_NOT_FOUND 1168L
#endif

// One change. Records are 4-byte aligned and chained by NextEntryOffset (0 for the
// last). FileName is the path relative to the watched folder, with "/" between parts
// and no NUL; FileNameLength is its length in bytes of our wchar_t, that is
// characters × sizeof(WCHAR).
typedef struct _FILE_NOTIFY_INFORMATION {
    DWORD NextEntryOffset;
    DWORD Action;
    DWORD FileNameLength;
    WCHAR FileName[1];
} FILE_NOTIFY_INFORMATION, *PFILE_NOTIFY_INFORMATION;

typedef void (*LPOVERLAPPED_COMPLETION_ROUTINE)(DWORD, DWORD, LPOVERLAPPED);

// Blocks until at least one change that passes dwNotifyFilter happens (or is already
// waiting), then fills the buffer with as many records as fit; the rest wait for the
// next call. Only the blocking form is offered: lpOverlapped and lpCompletionRoutine
// must be null (ERROR_INVALID_PARAMETER otherwise).
//   - More changes than the queue holds (the kernel's or ours) return TRUE with
//     *lpBytesReturned 0: the caller should look at the whole tree again.
//   - CancelIoEx from another thread ends the call: FALSE, ERROR_OPERATION_ABORTED.
//   - The system's limit on watches: FALSE with ERROR_NOT_ENOUGH_QUOTA, see
//     DirectoryWatchLimitMessage. When the limit is met later, by a new folder, the
//     next call reports an overflow once instead.
//   - When the watched folder itself goes, the call keeps waiting (for a cancel): it
//     has nothing more to report.
BOOL ReadDirectoryChangesW(HANDLE hDirectory, LPVOID lpBuffer, DWORD nBufferLength, BOOL bWatchSubtree,
                           DWORD dwNotifyFilter, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped,
                           LPOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);

// Ends the read in progress on the handle. A cancel that comes while no read is in
// progress (the watcher has not started its read yet, or is between two reads) is
// kept and ends the next read at once, so a stop request is never lost; it then
// returns FALSE with ERROR_NOT_FOUND, as when nothing was pending.
BOOL CancelIoEx(HANDLE hFile, LPOVERLAPPED lpOverlapped);

namespace dyvex {

// The text to show when watching fails for the system's limit.
CString DirectoryWatchLimitMessage();

// For tests: at most maxEvents changes wait between two reads (0 restores the
// default), and at most maxWatches folders are watched in all (0: no limit of ours).
void SetDirectoryWatchLimitsForTesting(std::size_t maxEvents, std::size_t maxWatches);

} // namespace dyvex

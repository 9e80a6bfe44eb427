/*
 * Keeps a last-error code for each thread and turns errno values into Windows codes.
 * SetLastErrorFromErrno joins the two: it picks the errno value, maps it through ErrorFromErrno,
 * stores the result with SetLastError and returns it, which saves a GetLastError call.
 */
#include "platform/base/WinError.h"

#include <cerrno>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}

DWORD ErrorFromErrno(int err, bool pathContext)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return pathContext ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBUSY: return ERROR_BUSY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case ECANCELED: return ERROR_OPERATION_ABORTED;
    // An errno value without a case still gives a nonzero code, so a failure never reads as
    // ERROR_SUCCESS.
    default: return ERROR_INVALID_FUNCTION;
    }
}

DWORD SetLastErrorFromErrno(int err, bool pathContext)
{
    // errno is read only for a negative err; an err of 0 stores ERROR_SUCCESS and so clears the
    // last error.
    DWORD code = ErrorFromErrno(err < 0 ? errno : err, pathContext);
    SetLastError(code);
    return code;
}

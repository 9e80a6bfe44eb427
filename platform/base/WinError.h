// Error codes, HRESULTs and the thread-local last-error value.
#pragma once

#include "platform/base/WinTypes.h"

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
// HRESULT_FROM_WIN32 turns this code (0xE) into E_OUTOFMEMORY. ErrorFromErrno gives
// ERROR_NOT_ENOUGH_MEMORY for ENOMEM instead, which becomes 0x80070008, so a test for
// E_OUTOFMEMORY does not match it.
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_DRIVE 15L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_NOT_READY 21L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_FILE_EXISTS 80L
#define ERROR_CANNOT_MAKE 82L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BUSY 170L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_TOO_MANY_POSTS 298L
#define ERROR_OPERATION_ABORTED 995L
#define ERROR_IO_PENDING 997L
#define ERROR_NOACCESS 998L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_BADKEY 1010L
#define ERROR_KEY_DELETED 1018L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_ACCEL_HANDLE 1403L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_TIMEOUT 1460L
#define ERROR_CANT_RESOLVE_FILENAME 1921L
#define ERROR_FILE_CORRUPT 1392L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_ABANDONED_WAIT_0 735L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_BUFFER_OVERFLOW 111L

// Failures on other threads do not show here. The value stays until the same thread sets it again,
// so read it right after the failing call.
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// The Windows error code for an errno value (ENOENT → ERROR_FILE_NOT_FOUND, EACCES →
// ERROR_ACCESS_DENIED, EEXIST → ERROR_ALREADY_EXISTS, ENOSPC → ERROR_DISK_FULL, …).
// pathContext chooses ERROR_PATH_NOT_FOUND for ENOENT/ENOTDIR when a folder on the way
// is missing rather than the entry itself.
DWORD ErrorFromErrno(int err, bool pathContext = false);
// Sets the last error from errno (or from err when given) and returns the code set.
DWORD SetLastErrorFromErrno(int err = -1, bool pathContext = false);

// HRESULTs. The values are the documented ones, since plug-ins and callers test them.
#define S_OK (static_cast<HRESULT>(0L))
// A success code: SUCCEEDED(S_FALSE) is true, so a caller that must tell it from S_OK has to
// compare the value itself.
#define S_FALSE (static_cast<HRESULT>(1L))
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001L))
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002L))
#define E_POINTER (static_cast<HRESULT>(0x80004003L))
#define E_ABORT (static_cast<HRESULT>(0x80004004L))
#define E_FAIL (static_cast<HRESULT>(0x80004005L))
#define E_UNEXPECTED (static_cast<HRESULT>(0x8000FFFFL))
// The 0x8007 codes carry a Win32 error in the low 16 bits: 5 here is ERROR_ACCESS_DENIED, and 0x57
// in E_INVALIDARG is 87, ERROR_INVALID_PARAMETER.
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005L))
#define E_HANDLE (static_cast<HRESULT>(0x80070006L))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000EL))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057L))
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110L))
#define CLASS_E_CLASSNOTAVAILABLE (static_cast<HRESULT>(0x80040111L))
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154L))
#define SELFREG_E_CLASS (static_cast<HRESULT>(0x80040201L))
// The top bit marks failure, so the cast to the signed 32-bit HRESULT makes failures negative.
// Without it a DWORD holding 0x80004005 would compare as a positive number.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
// The mask also drops the sign bits that shifting a negative HRESULT brings in: 0x80070005 shifts
// to 0xFFFF8007, and the mask leaves 7, FACILITY_WIN32.
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1fff)
#define FACILITY_WIN32 7
// The parts are not masked, so code must fit in 16 bits or it spills into the facility.
// MAKE_HRESULT(1, 7, 5) gives 0x80070005, E_ACCESSDENIED.
#define MAKE_HRESULT(sev, fac, code) \
    (static_cast<HRESULT>((static_cast<ULONG>(sev) << 31) | (static_cast<ULONG>(fac) << 16) | static_cast<ULONG>(code)))
inline HRESULT HRESULT_FROM_WIN32(DWORD x)
{
    // 0 stays S_OK, and a value with the top bit set counts as an HRESULT already and passes
    // unchanged, so converting twice does no harm. ERROR_FILE_NOT_FOUND (2) becomes 0x80070002.
    return static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)
                                         : static_cast<HRESULT>((x & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000);
}

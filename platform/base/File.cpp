/*
 * Wraps a file handle in a class whose operations mostly report failure by throwing a
 * CFileException that carries the system error and the file name. Open and GetStatus return FALSE
 * instead, and the constructor that takes a name turns a failed Open into a throw. The handle and
 * the full path are set together by Open and cleared together by Abort, which Close, the
 * destructor and a repeated Open all go through. hFileNull marks an object with no open file.
 */
#include "platform/base/File.h"

#include <sys/stat.h>

#include "platform/base/FileApi.h"
#include "platform/base/Paths.h"
#include "platform/base/WinError.h"

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

// Several system errors share one cause, for example an existing file counts as accessDenied.
// ThrowOsError and Open store the original code beside the cause, so the detail is not lost.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_PATHNAME: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCWSTR lpszFileName)
{
    // Thrown as a pointer to a heap object, so handlers must catch CFileException* and dispose of
    // it.
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

namespace {

BOOL FillStatus(const std::string& native, const CString& fullName, CFileStatus& status)
{
    struct stat st;
    // stat follows symbolic links, so the status describes the target. On failure the caller's
    // status is left untouched.
    if (stat(native.c_str(), &st) != 0) {
        dyvex::SetLastErrorForPath(errno, native);
        return FALSE;
    }
    DWORD attributes = dyvex::AttributesFromStat(st, native, false);
    status.m_ctime = CTime(static_cast<__int64>(st.st_mtim.tv_sec));
    status.m_mtime = CTime(static_cast<__int64>(st.st_mtim.tv_sec));
    status.m_atime = CTime(static_cast<__int64>(st.st_atim.tv_sec));
    status.m_size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    // FILE_ATTRIBUTE_NORMAL means no other attribute is set and is stored as 0. Otherwise the low
    // six bits are kept to fit the byte: 0x420 becomes 0x20.
    status.m_attribute = static_cast<BYTE>(attributes == FILE_ATTRIBUTE_NORMAL ? 0 : (attributes & 0x3F));
    status.m_szFullName = fullName;
    return TRUE;
}

CString FullPath(LPCWSTR path)
{
    // The first call asks for the size with the terminating NUL, the second returns the length
    // without it: for "/tmp/a" that is 7, then 6. When no size can be had, the path is used as
    // given.
    DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0)
        return CString(path);
    CString full;
    DWORD n = GetFullPathNameW(path, needed, full.GetBuffer(static_cast<int>(needed)), nullptr);
    full.ReleaseBuffer(static_cast<int>(n));
    return full;
}

} // namespace

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(LPCWSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull)
{
    // Open fills this local object, and its error code is thrown on. A failed Open holds no
    // handle, so nothing leaks although the destructor does not run after a throwing constructor.
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        CFileException::ThrowOsError(error.m_lOsError, lpszFileName);
}

CFile::~CFile()
{
    Abort();
}

BOOL CFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // A file that is already open is closed first, so after a failed Open the object has no file,
    // not the earlier one.
    Abort();
    if (!lpszFileName || !*lpszFileName) {
        if (pError) {
            pError->m_lOsError = ERROR_INVALID_NAME;
            pError->m_cause = CFileException::badPath;
            pError->m_strFileName = lpszFileName;
        }
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    DWORD access = GENERIC_READ;
    // The low two bits choose the access; without modeWrite or modeReadWrite the file is opened
    // for reading.
    switch (nOpenFlags & 3) {
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: break;
    }
    DWORD disposition = OPEN_EXISTING;
    // modeNoTruncate matters only together with modeCreate: OPEN_ALWAYS keeps the contents of an
    // existing file, CREATE_ALWAYS empties it. Without modeCreate the file must already exist.
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osWriteThrough)
        flags |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & osRandomAccess)
        flags |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & osSequentialScan)
        flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    HANDLE h = CreateFileW(lpszFileName, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, flags,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Fetched at once, before another call can change the last error.
        DWORD error = GetLastError();
        if (pError) {
            pError->m_lOsError = static_cast<LONG>(error);
            pError->m_cause = CFileException::OsErrorToException(static_cast<LONG>(error));
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = h;
    // The full path keeps GetStatus and later error reports on the same name when the current
    // folder changes.
    m_strFileName = FullPath(lpszFileName);
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    DWORD read = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    // Can be less than nCount near the end of the file, and 0 at the end; neither throws.
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    DWORD written = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER distance;
    distance.QuadPart = lOff;
    LARGE_INTEGER result;
    // nFrom is passed on unchanged, so the seek constants of CFile must have the values of
    // FILE_BEGIN, FILE_CURRENT and FILE_END.
    if (!SetFilePointerEx(m_hFile, distance, &result, nFrom))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(result.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    // SetEndOfFile cuts or extends the file at the current position, so the seek must come first.
    // The position stays there: SetLength(40) at position 100 leaves both length and position at
    // 40.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER result;
    // Moving by zero from the current position changes nothing and returns where it is.
    if (!SetFilePointerEx(m_hFile, zero, &result, FILE_CURRENT))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(result.QuadPart);
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Close()
{
    Abort();
}

void CFile::Abort()
{
    if (m_hFile != hFileNull) {
        CloseHandle(m_hFile);
        // Resetting the handle makes a second Abort, such as the destructor's after Close, do
        // nothing, so the handle is not closed twice.
        m_hFile = hFileNull;
    }
    m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
    return dyvex::FileNamePart(m_strFileName);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // A dot in first place does not start an extension: ".profile" stays whole, "a.tar.gz" gives
    // "a.tar", and a name without a dot (-1) is returned as it is.
    return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    if (m_hFile == hFileNull) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Looks the file up by its stored path, not through the handle, so it describes whatever has
    // that name now.
    return FillStatus(dyvex::PathToNative(m_strFileName), m_strFileName, rStatus);
}

BOOL PASCAL CFile::GetStatus(LPCWSTR lpszFileName, CFileStatus& rStatus)
{
    if (!lpszFileName || !*lpszFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    return FillStatus(dyvex::PathToNative(lpszFileName), FullPath(lpszFileName), rStatus);
}

void PASCAL CFile::Remove(LPCWSTR lpszFileName)
{
    if (!DeleteFileW(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}

void PASCAL CFile::Rename(LPCWSTR lpszOldName, LPCWSTR lpszNewName)
{
    // A failure is reported under the old name, even when the new name caused it.
    if (!MoveFileW(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

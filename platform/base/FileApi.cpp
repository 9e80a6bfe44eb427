/*
 * Carries out the Win32 file, path and search calls with Linux system calls. Callers pass wide
 * paths, which most functions turn into native ones first; an empty native path is treated as not
 * found. CreateFileW wraps a descriptor in a FileObject and registers it, and the handle-based
 * calls look that object up again through FileOf. Searches work alike, with a FindObject holding a
 * listing taken at the start. Failures are returned as FALSE, zero or an invalid value with the
 * reason in the last error, so errno has to be translated or saved before another system call can
 * change it.
 */
#include "platform/base/FileApi.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/base/WinError.h"

namespace {


// Works on the text alone and ignores trailing slashes: "/a/b/" gives "/a", "/a" gives "/", and a
// bare "a" gives ".", so the result can be opened as a folder even for a relative name.
std::string NativeParent(const std::string& path)
{
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Drops trailing slashes before cutting, so "/a/.b/" gives ".b". The root gives an empty string,
// because its only character is the slash.
std::string NativeName(const std::string& path)
{
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    std::size_t slash = path.rfind('/', end - 1);
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end - start);
}

// The effective group is compared first because getgroups need not include it in the supplementary
// list.
bool InOurGroups(gid_t gid)
{
    if (gid == getegid())
        return true;
    // A call with size zero only returns the number of groups, which sizes the vector for the
    // second call. A failure or an empty list counts as not being a member.
    int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    n = getgroups(n, groups.data());
    return n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

// Root may write anything, so for root "read-only" means what the user marked: no
// write bit at all. Anyone else gets the answer of the permission class they fall in.
bool IsReadOnlyForUs(const struct stat& st)
{
    uid_t uid = geteuid();
    if (uid == 0)
        return (st.st_mode & 0222) == 0;
    // The first class that fits decides alone, as in the kernel's own check. With mode 0466 the
    // owner is refused although group and others may write, so falling through to the later tests
    // would give a wrong answer.
    if (st.st_uid == uid)
        return (st.st_mode & S_IWUSR) == 0;
    if (InOurGroups(st.st_gid))
        return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

FILETIME FromTimespec(const struct timespec& ts)
{
    return dyvex::FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

// UnixFromFileTime returns the whole seconds and hands back the nanosecond remainder through its
// second argument.
struct timespec ToTimespec(const FILETIME& ft)
{
    struct timespec ts {};
    long ns = 0;
    ts.tv_sec = dyvex::UnixFromFileTime(ft, &ns);
    ts.tv_nsec = ns;
    return ts;
}

// Splits a 64-bit size into the two halves Win32 structures carry: 0x100000005 becomes high 1 and
// low 5.
void SplitSize(ULONGLONG size, DWORD& high, DWORD& low)
{
    high = static_cast<DWORD>(size >> 32);
    low = static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// lstat, then the target of a symbolic link when it has one.
bool StatEntry(int dirFd, const char* path, struct stat& st, bool& isLink)
{
    isLink = false;
    if (fstatat(dirFd, path, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        isLink = true;
        // The target goes into its own buffer so that a dangling link keeps the link's own data in
        // st. Such an entry still counts as existing and the function returns true.
        struct stat target;
        if (fstatat(dirFd, path, &target, 0) == 0)
            st = target;
    }
    return true;
}

// Shared by the attribute query and the search, so both report an entry the same way. struct stat
// has no creation time, so the modification time fills that field, and folders report size 0
// instead of the size of their directory data.
void FillAttributeData(WIN32_FILE_ATTRIBUTE_DATA& data, const struct stat& st, const std::string& path, bool isLink)
{
    data.dwFileAttributes = dyvex::AttributesFromStat(st, path, isLink);
    data.ftCreationTime = FromTimespec(st.st_mtim);
    data.ftLastAccessTime = FromTimespec(st.st_atim);
    data.ftLastWriteTime = FromTimespec(st.st_mtim);
    SplitSize(S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size), data.nFileSizeHigh, data.nFileSizeLow);
}

// Returns null with ERROR_INVALID_HANDLE set when the handle is unknown or belongs to another kind
// of object, so callers just return. The shared pointer they hold keeps the descriptor open until
// their call ends.
std::shared_ptr<dyvex::FileObject> FileOf(HANDLE h)
{
    auto object = dyvex::LookupKernelObjectAs<dyvex::FileObject>(h);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Computes the target itself so that a position before the start fails without moving.
bool MovePointer(const dyvex::FileObject& file, LONGLONG distance, DWORD method, LONGLONG& result)
{
    // The base stays 0 for FILE_BEGIN. For the other methods it is the current position or the
    // file size, neither of which is negative, and the range check below relies on that.
    LONGLONG base = 0;
    if (method == FILE_CURRENT) {
        off_t cur = lseek(file.Fd(), 0, SEEK_CUR);
        if (cur < 0) {
            SetLastErrorFromErrno();
            return false;
        }
        base = cur;
    } else if (method == FILE_END) {
        struct stat st;
        if (fstat(file.Fd(), &st) != 0) {
            SetLastErrorFromErrno();
            return false;
        }
        base = st.st_size;
    } else if (method != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The second test is written as a subtraction because base + distance could overflow. From
    // base 10 a distance of -11 gives -1 and fails with ERROR_NEGATIVE_SEEK before lseek is
    // called. Positions past the end of the file are allowed.
    if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance)) {
        SetLastError(distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return false;
    }
    result = base + distance;
    if (lseek(file.Fd(), result, SEEK_SET) < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool IsWildcardName(const std::wstring& name)
{
    return name.find_first_of(L"*?") != std::wstring::npos;
}

// State of one search: an open folder, the names picked when the search began, and the index of
// the next one. Attributes are read only when an entry is handed out, relative to the open folder,
// so renaming that folder or changing the current directory does not disturb the search.
class FindObject : public CKernelObject {
public:
    // Takes ownership of dirFd; the destructor closes it, so the caller must not.
    FindObject(int dirFd, std::vector<std::string> names) : m_dirFd(dirFd), m_names(std::move(names)) {}
    ~FindObject() override
    {
        if (m_dirFd >= 0)
            close(m_dirFd);
    }
    FindObject(const FindObject&) = delete;
    FindObject& operator=(const FindObject&) = delete;

    // Fills the next entry that still exists; entries removed since the listing are
    // passed over.
    bool Next(WIN32_FIND_DATAW& data)
    {
        while (m_next < m_names.size()) {
            // The index moves on before the entry is examined, so an entry that has vanished is
            // not tried again.
            const std::string& name = m_names[m_next++];
            struct stat st;
            bool isLink = false;
            if (!StatEntry(m_dirFd, name.c_str(), st, isLink))
                continue;
            Fill(data, st, name, isLink);
            return true;
        }
        return false;
    }

private:
    static void Fill(WIN32_FIND_DATAW& data, const struct stat& st, const std::string& name, bool isLink)
    {
        // Clears the fields that are not set below, so no leftovers from the caller's buffer or
        // the previous entry remain.
        std::memset(&data, 0, sizeof data);
        WIN32_FILE_ATTRIBUTE_DATA a {};
        FillAttributeData(a, st, name, isLink);
        data.dwFileAttributes = a.dwFileAttributes;
        data.ftCreationTime = a.ftCreationTime;
        data.ftLastAccessTime = a.ftLastAccessTime;
        data.ftLastWriteTime = a.ftLastWriteTime;
        data.nFileSizeHigh = a.nFileSizeHigh;
        data.nFileSizeLow = a.nFileSizeLow;
        CString wide = dyvex::PathFromNative(name);
        // cFileName is a fixed array, so a longer name is cut to MAX_PATH - 1 characters to leave
        // room for the terminator.
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(wide.GetLength()), MAX_PATH - 1);
        std::wmemcpy(data.cFileName, wide.GetString(), n);
        data.cFileName[n] = L'\0';
    }

    // Owned. Used as the base for looking up names, not for reading the listing.
    int m_dirFd;
    std::vector<std::string> m_names;
    std::size_t m_next = 0;
};

// Copies the contents and the permission bits and times of an open source into a new
// temporary file beside target, and gives the temporary file's path.
bool CopyIntoTemporary(int src, const struct stat& srcStat, const std::string& target, std::string& tempPath)
{
    // Locked while the copy runs, so that a save in the same folder leaves it alone.
    int out = dyvex::CreateSaveTemporary(NativeParent(target), &tempPath);
    if (out < 0) {
        dyvex::SetLastErrorForPath(errno, target);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = read(src, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // write may accept only part of the block, so the rest is offered again from where it
        // stopped. If 65536 bytes were read and 40000 accepted, the next call offers 25536.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A result of 0 sets no errno and would repeat forever, so it is reported as a full
            // disk.
            if (w <= 0) {
                if (w == 0)
                    errno = ENOSPC;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    if (ok && fchmod(out, srcStat.st_mode & 07777) != 0)
        ok = false;
    // The times are set after the last write, since writing would move the modification time to
    // now.
    struct timespec times[2] = {srcStat.st_atim, srcStat.st_mtim};
    if (ok && futimens(out, times) != 0)
        ok = false;
    // The data must reach the disk before the caller renames the file into place; otherwise a
    // crash could leave the final name on incomplete contents.
    if (ok && fsync(out) != 0)
        ok = false;
    // Saved here because close and unlink may overwrite errno. A failing close counts as an error
    // of its own only when everything before it worked, so the first cause is the one reported.
    int err = errno;
    if (close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tempPath.c_str());
        SetLastErrorFromErrno(err);
    }
    return ok;
}

// Renames without replacing: the kernel's no-replace rename, or where the file system
// lacks it, a hard link (which also never replaces) followed by removing the old name.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS are how a file system or kernel without the flag answers. Other errors,
    // such as EEXIST, are real results and end the attempt.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        if (link(from.c_str(), to.c_str()) != 0)
            return false;
        unlink(from.c_str());
        return true;
    }
    // Folders cannot be hard linked, so the target is looked up first. A plain rename would
    // silently replace an empty folder of that name.
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

// Syncing the folder makes the new directory entry itself durable, which syncing the file does not
// ensure. Failures are ignored because the rename has already happened.
void SyncFolderOf(const std::string& path)
{
    int fd = open(NativeParent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Builds the copy in a temporary file and renames it over the target, so the target name shows
// either the old contents or the complete new ones. The checks on the target come before any data
// is copied, and each early return closes src.
bool CopyFileNative(const std::string& from, const std::string& to, bool failIfExists)
{
    int src = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (src < 0) {
        dyvex::SetLastErrorForPath(errno, from);
        return false;
    }
    struct stat srcStat;
    // Checks the opened descriptor rather than the path, so the type tested is that of the very
    // file that will be read. Folders and devices are turned down here.
    bool statted = fstat(src, &srcStat) == 0;
    if (!statted || !S_ISREG(srcStat.st_mode)) {
        if (!statted)
            SetLastErrorFromErrno();
        else
            SetLastError(S_ISDIR(srcStat.st_mode) ? ERROR_ACCESS_DENIED : ERROR_INVALID_FUNCTION);
        close(src);
        return false;
    }
    struct stat dstStat;
    bool bExists = stat(to.c_str(), &dstStat) == 0;
    if (bExists && failIfExists) {
        close(src);
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    // The read-only test has to be made by hand: a rename needs write permission on the folder
    // only and would replace a read-only file without complaint.
    if (bExists && (S_ISDIR(dstStat.st_mode) || IsReadOnlyForUs(dstStat))) {
        close(src);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Device and inode together identify a file, so this also catches a target that reaches the
    // source through a hard link or a symbolic link.
    if (bExists && dstStat.st_dev == srcStat.st_dev && dstStat.st_ino == srcStat.st_ino) {
        close(src);
        SetLastError(ERROR_SHARING_VIOLATION); // a file copied onto itself
        return false;
    }
    std::string temp;
    bool copied = CopyIntoTemporary(src, srcStat, to, temp);
    close(src);
    if (!copied)
        return false;
    // With failIfExists the no-replace rename repeats the earlier check atomically where the
    // kernel supports it, so a file that appeared during the copy is kept and reported as
    // existing.
    bool placed = failIfExists ? RenameNoReplace(temp, to) : rename(temp.c_str(), to.c_str()) == 0;
    if (!placed) {
        int err = errno;
        unlink(temp.c_str());
        if (err == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            dyvex::SetLastErrorForPath(err, to);
        return false;
    }
    SyncFolderOf(to);
    return true;
}

} // namespace

namespace dyvex {

// Takes over the descriptor, which the destructor closes. The native path is kept for work the
// descriptor cannot do, as in SetFileTime.
FileObject::FileObject(int fd, std::string nativePath, bool isDirectory)
    : m_fd(fd), m_path(std::move(nativePath)), m_isDirectory(isDirectory)
{
}

FileObject::~FileObject()
{
    if (m_fd >= 0)
        close(m_fd);
}

// Compares the whole name, case-sensitively. The pattern "*.*" matches every name, even one
// without a dot, as Windows programs expect.
bool MatchFileWildcard(LPCWSTR pattern, LPCWSTR name)
{
    if (!pattern || !name)
        return false;
    if (std::wcscmp(pattern, L"*.*") == 0)
        return true;
    // Greedy matching that, on a mismatch, lets the last star take one more character.
    // Only the last star ever needs revisiting, so no backtracking stack is needed.
    std::size_t p = 0, n = 0;
    std::size_t star = std::wstring::npos, mark = 0;
    std::size_t plen = std::wcslen(pattern), nlen = std::wcslen(name);
    while (n < nlen) {
        if (p < plen && pattern[p] == L'*') {
            star = p++;
            mark = n;
        } else if (p < plen && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::wstring::npos) {
            // Example: "a*c" against "abcbc". The star first takes "b" and "c" matches, but the
            // pattern is used up with "bc" left over. The star is then widened to "bc" and on to
            // "bcb", after which the final "c" matches and the name ends together with the
            // pattern.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over may match nothing, so "ab*" accepts "ab".
    while (p < plen && pattern[p] == L'*')
        ++p;
    return p == plen;
}

// st describes the target of a link while isLink tells that a link was followed, so a link to a
// folder carries both the directory and the reparse point attribute.
DWORD AttributesFromStat(const struct stat& st, const std::string& nativeName, bool isLink)
{
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (IsReadOnlyForUs(st))
        attributes |= FILE_ATTRIBUTE_READONLY;
    std::string name = NativeName(nativeName);
    // A leading dot stands for hidden. The entries "." and ".." are excluded, since they name
    // folders rather than hidden files.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (isLink)
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is returned just when no other bit is
    // set.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// ENOENT does not say which part of the path is missing. For "/a/b/c.txt" the parent "/a/b" is
// examined: if it is a folder only the file is missing, otherwise the path is, and that is passed
// on as the second argument. err is taken by value, so the stat call here cannot spoil it.
DWORD SetLastErrorForPath(int err, const std::string& nativePath)
{
    if (err == ENOENT) {
        struct stat st;
        std::string parent = NativeParent(nativePath);
        bool parentIsFolder = stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return SetLastErrorFromErrno(err, !parentIsFolder);
    }
    return SetLastErrorFromErrno(err);
}

} // namespace dyvex

using dyvex::PathToNative;
using dyvex::SetLastErrorForPath;

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = PathToNative(lpFileName);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool wantRead = (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
    bool wantWrite = (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    bool folderAllowed = (dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0;
    // Truncation changes the file, and the effect of O_TRUNC on a read-only open is not defined,
    // so write access is required.
    if (dwCreationDisposition == TRUNCATE_EXISTING && !wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int access = wantRead && wantWrite ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY;
    // O_PATH needs no read permission on the file itself. The descriptor serves for fstat and the
    // like but not for reading or writing, and it cannot create files, hence the limit to
    // OPEN_EXISTING.
    if (!wantRead && !wantWrite && dwCreationDisposition == OPEN_EXISTING)
        access = O_PATH; // attributes only
    int flags = access | O_CLOEXEC | O_NOCTTY;
    // An open for reading never waits for a named pipe's writer (see below).
    if (access == O_RDONLY)
        flags |= O_NONBLOCK;
    if (dwFlagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
        flags |= O_DSYNC;
    // The process umask narrows 0666 further. Mode 0444 does not hinder the present open, because
    // the mode of a newly created file applies only to later opens.
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    int fd = -1;
    bool existed = false;
    switch (dwCreationDisposition) {
    case CREATE_NEW:
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // Exclusive creation first tells whether the file was there; a file removed
        // between the two opens is simply created on the next round.
        for (int round = 0; round < 8; ++round) {
            fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
            if (fd >= 0 || errno != EEXIST)
                break;
            // Opens without O_CREAT, so ENOENT here means the name vanished after the first
            // attempt and the round is repeated. A dangling symbolic link answers EEXIST and then
            // ENOENT in every round; the limit of eight ends that loop with ENOENT.
            fd = open(path.c_str(), flags | (dwCreationDisposition == CREATE_ALWAYS ? O_TRUNC : 0));
            if (fd >= 0) {
                existed = true;
                break;
            }
            if (errno != ENOENT)
                break;
        }
        break;
    case OPEN_EXISTING:
        fd = open(path.c_str(), flags);
        existed = true;
        break;
    case TRUNCATE_EXISTING:
        fd = open(path.c_str(), flags | O_TRUNC);
        existed = true;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    bool isFolder = false;
    if (fd < 0) {
        int err = errno;
        bool openable = dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == OPEN_ALWAYS;
        // Linux refuses to open a folder for writing. A caller who allowed folders with
        // FILE_FLAG_BACKUP_SEMANTICS gets a read-only descriptor instead, which still serves for
        // querying and setting times.
        if (err == EISDIR && folderAllowed && openable) {
            fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            err = errno;
            existed = true;
        }
        if (fd < 0) {
            if (err == EEXIST && dwCreationDisposition == CREATE_NEW)
                SetLastError(ERROR_FILE_EXISTS);
            else
                SetLastErrorForPath(err, path);
            return INVALID_HANDLE_VALUE;
        }
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        SetLastErrorFromErrno();
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    isFolder = S_ISDIR(st.st_mode);
    // Once open, reads wait for data as usual: a pipe with a writer is read to its end,
    // one without reads as empty.
    if ((flags & O_NONBLOCK) && !isFolder) {
        // F_SETFL replaces the status flags as a whole, so the current ones are read first and
        // only O_NONBLOCK is taken out.
        const int status = fcntl(fd, F_GETFL);
        if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            SetLastErrorFromErrno();
            close(fd);
            return INVALID_HANDLE_VALUE;
        }
    }
    // Linux opens folders for reading without complaint, so the Win32 refusal has to be made here,
    // after the type is known.
    if (isFolder && !folderAllowed) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The range 0, 0 covers the whole file. These are only hints, so their results are ignored; an
    // O_PATH descriptor does not accept them.
    if (!isFolder && access != O_PATH) {
        if (dwFlagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN)
            posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        else if (dwFlagsAndAttributes & FILE_FLAG_RANDOM_ACCESS)
            posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    }
    // From here the FileObject owns fd, so it must not be closed directly any more.
    HANDLE h = dyvex::RegisterKernelObject(std::make_shared<dyvex::FileObject>(fd, path, isFolder));
    bool reportExisting = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    // Set as the last step, because a successful open also reports through the last error whether
    // CREATE_ALWAYS or OPEN_ALWAYS found the file already there.
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Keeps reading until the requested count is reached or the data ends. TRUE with a smaller count,
// possibly 0, therefore means end of file, and on a pipe the call waits until the count is filled
// or the writers have closed.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!lpBuffer && nNumberOfBytesToRead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    off_t offset = 0;
    // An OVERLAPPED only supplies the position: OffsetHigh 1 and Offset 16 give 4294967312. The
    // call still finishes before returning, and pread leaves the file position where it was.
    if (lpOverlapped)
        offset = static_cast<off_t>((static_cast<ULONGLONG>(lpOverlapped->u.s.OffsetHigh) << 32) |
                                    lpOverlapped->u.s.Offset);
    auto* out = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToRead) {
        std::size_t want = nNumberOfBytesToRead - done;
        ssize_t n = lpOverlapped ? pread(file->Fd(), out + done, want, offset + done)
                                 : read(file->Fd(), out + done, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Bytes read before the error are reported even though the call fails.
            if (lpNumberOfBytesRead)
                *lpNumberOfBytesRead = done;
            SetLastErrorFromErrno();
            return FALSE;
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = done;
    return TRUE;
}

// Mirrors ReadFile: partial writes are continued until everything is written. On failure the count
// tells how much was already accepted, and that part stays in the file.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!lpBuffer && nNumberOfBytesToWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    off_t offset = 0;
    if (lpOverlapped)
        offset = static_cast<off_t>((static_cast<ULONGLONG>(lpOverlapped->u.s.OffsetHigh) << 32) |
                                    lpOverlapped->u.s.Offset);
    const auto* in = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        std::size_t want = nNumberOfBytesToWrite - done;
        ssize_t n = lpOverlapped ? pwrite(file->Fd(), in + done, want, offset + done)
                                 : write(file->Fd(), in + done, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = done;
            // A write of 0 bytes leaves errno unset, so it is reported as a full disk.
            SetLastErrorFromErrno(n == 0 ? ENOSPC : errno);
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    auto file = FileOf(hFile);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    // Without a high half the signed 32-bit value is widened, so -1 moves back one byte. With it,
    // the low half must be read as unsigned: high 1 and low 0xFFFFFFFF mean 8589934591, and sign
    // extension would wipe out the high half.
    LONGLONG distance = lDistanceToMove;
    if (lpDistanceToMoveHigh)
        distance = static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                         static_cast<DWORD>(lDistanceToMove));
    LONGLONG result = 0;
    if (!MovePointer(*file, distance, dwMoveMethod, result))
        return INVALID_SET_FILE_POINTER;
    if (!lpDistanceToMoveHigh && result > 0xFFFFFFFFLL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = static_cast<LONG>(result >> 32);
    // A position whose low part is 0xFFFFFFFF is told from a failure by the last error.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(result & 0xFFFFFFFFu);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    LONGLONG result = 0;
    if (!MovePointer(*file, liDistanceToMove.QuadPart, dwMoveMethod, result))
        return FALSE;
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = result;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(size.QuadPart) >> 32);
    // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE; the cleared last error
    // marks it as a success.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size.QuadPart & 0xFFFFFFFF);
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    if (fstat(file->Fd(), &st) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    if (lpFileSize)
        lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

// Makes the current position the end of the file, so callers seek first. A position before the end
// cuts the file, one beyond it extends it with zero bytes, and the position itself does not move.
BOOL SetEndOfFile(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    off_t pos = lseek(file->Fd(), 0, SEEK_CUR);
    if (pos < 0 || ftruncate(file->Fd(), pos) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (fsync(file->Fd()) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    struct statx sx;
    // The empty path with AT_EMPTY_PATH queries the descriptor itself, which also works for a
    // handle opened for attributes only.
    if (statx(file->Fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    auto convert = [](const struct statx_timestamp& t) { return dyvex::FileTimeFromUnix(t.tv_sec, t.tv_nsec); };
    // The mask tells whether the file system supplied a birth time; if not, the modification time
    // stands in.
    if (lpCreationTime)
        *lpCreationTime = convert((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
    if (lpLastAccessTime)
        *lpLastAccessTime = convert(sx.stx_atime);
    if (lpLastWriteTime)
        *lpLastWriteTime = convert(sx.stx_mtime);
    return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    struct timespec times[2];
    // UTIME_OMIT leaves a time unchanged, so a null pointer keeps the stored value. The creation
    // time is not applied, as Linux has no general call to set it.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    if (lpLastAccessTime)
        times[0] = ToTimespec(*lpLastAccessTime);
    if (lpLastWriteTime)
        times[1] = ToTimespec(*lpLastWriteTime);
    int rc = futimens(file->Fd(), times);
    // futimens rejects an O_PATH descriptor with EBADF, so the time is set through the path stored
    // at opening instead.
    if (rc != 0 && errno == EBADF) // a handle opened for attributes only
        rc = utimensat(AT_FDCWD, file->NativePath().c_str(), times, 0);
    if (rc != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR lpFileName)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(lpFileName, GetFileExInfoStandard, &data))
        return INVALID_FILE_ATTRIBUTES;
    return data.dwFileAttributes;
}

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation)
{
    if (!lpFileName || fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = PathToNative(lpFileName);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat st;
    bool isLink = false;
    // A dangling link still succeeds here with the link's own data, because StatEntry fails only
    // when the name itself cannot be examined.
    if (!StatEntry(AT_FDCWD, path.c_str(), st, isLink)) {
        SetLastErrorForPath(errno, path);
        return FALSE;
    }
    FillAttributeData(*static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation), st, path, isLink);
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    std::string path = PathToNative(lpFileName);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) {
        // An empty path skips stat and leaves errno stale, so ENOENT is given explicitly.
        SetLastErrorForPath(path.empty() ? ENOENT : errno, path);
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    // Only the read-only attribute has an effect. Setting it removes all write bits, while
    // clearing it gives back the owner's bit alone: 0664 becomes 0444 and then 0644.
    mode_t wanted = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    // Skipping chmod when nothing changes lets the call succeed for a user who does not own the
    // file.
    if (wanted != mode && chmod(path.c_str(), wanted) != 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    std::string path = PathToNative(lpPathName);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Creates just the last level, so the parent must exist. The umask narrows the 0777.
    if (mkdir(path.c_str(), 0777) != 0) {
        SetLastErrorForPath(errno, path);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName)
{
    std::string path = PathToNative(lpPathName);
    if (path.empty() || rmdir(path.c_str()) != 0) {
        int err = path.empty() ? ENOENT : errno;
        struct stat st;
        // ENOTDIR can mean that the path itself is not a folder or that an earlier part is not.
        // lstat succeeds only in the first case, which gets ERROR_DIRECTORY.
        if (err == ENOTDIR && lstat(path.c_str(), &st) == 0)
            SetLastError(ERROR_DIRECTORY);
        else
            SetLastErrorForPath(err, path);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName)
{
    std::string path = PathToNative(lpFileName);
    struct stat st;
    // lstat is used so that a symbolic link is judged and deleted itself, whatever its target. The
    // permission bits of a link mean nothing, which is why the read-only test below leaves links
    // out.
    if (path.empty() || lstat(path.c_str(), &st) != 0) {
        SetLastErrorForPath(path.empty() ? ENOENT : errno, path);
        return FALSE;
    }
    // A read-only file is not deleted: callers ask the user first, then clear the
    // attribute and delete again.
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnlyForUs(st))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0) {
        SetLastErrorForPath(errno, path);
        return FALSE;
    }
    return TRUE;
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string from = PathToNative(lpExistingFileName);
    std::string to = PathToNative(lpNewFileName);
    if (from.empty() || to.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return CopyFileNative(from, to, bFailIfExists != FALSE) ? TRUE : FALSE;
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

// Tries a rename first and copies only when the two paths lie on different file systems. Without
// MOVEFILE_REPLACE_EXISTING an existing target makes the move fail.
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    std::string from = PathToNative(lpExistingFileName);
    std::string to = PathToNative(lpNewFileName);
    if (from.empty() || to.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    bool replace = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0;
    bool moved = replace ? rename(from.c_str(), to.c_str()) == 0 : RenameNoReplace(from, to);
    if (moved) {
        if (dwFlags & MOVEFILE_WRITE_THROUGH)
            SyncFolderOf(to);
        return TRUE;
    }
    int err = errno;
    struct stat st;
    // Only regular files are moved by copying; folders and symbolic links fail with the original
    // EXDEV. The source is removed after the copy is in place, so if that removal fails both files
    // exist and the call returns FALSE.
    if (err == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (!CopyFileNative(from, to, !replace))
            return FALSE;
        if (unlink(from.c_str()) != 0) {
            SetLastErrorForPath(errno, from);
            return FALSE;
        }
        return TRUE;
    }
    // ENOTEMPTY comes from renaming onto a folder that has contents. ENOENT can concern either
    // path, so the source is looked up again, and if it is there the target is the one reported.
    if (err == EEXIST || err == ENOTEMPTY)
        SetLastError(ERROR_ALREADY_EXISTS);
    else if (err == ENOENT && lstat(from.c_str(), &st) != 0)
        SetLastErrorForPath(err, from);
    else
        SetLastErrorForPath(err, to);
    return FALSE;
}

// Works on the text alone: nothing has to exist and links are not resolved. With the current
// folder "/home/u", "../x/./y/" becomes "/home/x/y/" and returns 10, the length without the
// terminator. A buffer below 11 characters is left untouched and 11, the size needed, is returned.
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart)
{
    if (lpFilePart)
        *lpFilePart = nullptr;
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::wstring input(lpFileName);
    if (input[0] != L'/') {
        std::vector<char> cwd(4096);
        // ERANGE means the buffer is too short for the current folder, so it is doubled until the
        // path fits.
        while (!getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE) {
                SetLastErrorFromErrno();
                return 0;
            }
            cwd.resize(cwd.size() * 2);
        }
        input = dyvex::PathFromNative(cwd.data()).StdString() + L"/" + input;
    }
    bool trailing = input.back() == L'/';
    std::vector<std::wstring> parts;
    std::size_t i = 0;
    while (i < input.size()) {
        std::size_t j = input.find(L'/', i);
        if (j == std::wstring::npos)
            j = input.size();
        std::wstring part = input.substr(i, j - i);
        // A ".." at the root has nothing to remove and is dropped, so the result cannot climb
        // above "/".
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::wstring full;
    for (const auto& part : parts)
        full += L"/" + part;
    if (full.empty() || (trailing && !parts.empty()))
        full += L"/";
    if (full.size() + 1 > nBufferLength || !lpBuffer)
        return static_cast<DWORD>(full.size() + 1);
    std::wmemcpy(lpBuffer, full.c_str(), full.size() + 1);
    // A path ending in a slash has no file part, so the pointer stays null as set at the start.
    if (lpFilePart && full.back() != L'/')
        *lpFilePart = lpBuffer + full.rfind(L'/') + 1;
    return static_cast<DWORD>(full.size());
}

// Wildcards work in the last part of the path only; the rest must name a folder that can be
// opened. A name without wildcards skips the listing and becomes a list of one, which Next then
// checks for existence.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData)
{
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    CString pattern(lpFileName);
    CString namePattern = dyvex::FileNamePart(pattern);
    CString folder = pattern.Left(pattern.GetLength() - namePattern.GetLength());
    if (namePattern.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string folderPath = folder.IsEmpty() ? std::string(".") : PathToNative(folder);
    int dirFd = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        // What is missing here is the folder itself, so ENOENT is always passed on as a missing
        // path rather than a missing file.
        SetLastErrorFromErrno(errno, errno == ENOENT);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    if (!IsWildcardName(namePattern.StdString())) {
        names.push_back(PathToNative(namePattern));
    } else {
        // closedir also closes the descriptor it was given. Listing through a duplicate leaves
        // dirFd open for the FindObject.
        int listFd = dup(dirFd);
        DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
        if (!dir) {
            SetLastErrorFromErrno();
            if (listFd >= 0)
                close(listFd);
            close(dirFd);
            return INVALID_HANDLE_VALUE;
        }
        bool dot = false, dotDot = false;
        while (struct dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") {
                (name == "." ? dot : dotDot) = true;
                continue;
            }
            // The match uses the wide name, but the native bytes are stored, so the later lookup
            // uses exactly the name found on disk.
            if (dyvex::MatchFileWildcard(namePattern, dyvex::PathFromNative(name)))
                names.push_back(std::move(name));
        }
        closedir(dir);
        // readdir gives no particular order. Sorting by bytes makes the result repeatable and puts
        // "B" before "a".
        std::sort(names.begin(), names.end());
        // The dots lead, as the programs this vocabulary comes from expect.
        std::vector<std::string> dots;
        if (dot && dyvex::MatchFileWildcard(namePattern, L"."))
            dots.emplace_back(".");
        if (dotDot && dyvex::MatchFileWildcard(namePattern, L".."))
            dots.emplace_back("..");
        names.insert(names.begin(), dots.begin(), dots.end());
    }
    // Ownership of dirFd passes to the FindObject here; the returns above this point close it
    // themselves. If no entry is found, the object goes away with this function and closes it.
    auto find = std::make_shared<FindObject>(dirFd, std::move(names));
    if (!find->Next(*lpFindFileData)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return dyvex::RegisterKernelObject(std::move(find));
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData)
{
    auto find = dyvex::LookupKernelObjectAs<FindObject>(hFindFile);
    if (!find || !lpFindFileData) {
        SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!find->Next(*lpFindFileData)) {
        // This code marks the normal end of a search. The handle stays valid until FindClose.
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // The type check keeps a handle of another kind, such as an open file, from being closed
    // through this call.
    if (!dyvex::LookupKernelObjectAs<FindObject>(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(hFindFile);
}


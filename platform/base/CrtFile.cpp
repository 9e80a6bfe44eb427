/*
 * Carries out the wide-character C runtime file calls with POSIX ones. A call checks its
 * arguments, turns a wide path into a native one with PathToNative and leaves the system's errno
 * in place when the system call fails. Splitting and joining paths is done on the wide text alone
 * and touches no file, while making a path absolute is left to GetFullPathNameW. The functions
 * keep no state between calls.
 */
#include "platform/base/CrtFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/base/FileApi.h"
#include "platform/base/Paths.h"
#include "platform/base/WinError.h"

namespace {

// The C library's mode with what it must not see removed: "t" means nothing here, and
// its own ",ccs=" would make the stream wide-oriented.
bool NativeMode(const wchar_t* mode, std::string& out)
{
    // The opening letter has to come first, so an empty mode or one such as "br" is refused.
    if (!mode || (mode[0] != L'r' && mode[0] != L'w' && mode[0] != L'a'))
        return false;
    out.clear();
    // Stopping at the comma drops an encoding suffix: "rt, ccs=UTF-8" is read as "rt".
    for (const wchar_t* m = mode; *m && *m != L','; ++m) {
        switch (*m) {
        case L'r':
        case L'w':
        case L'a':
            // A second opening letter, as in "rw", makes the mode invalid.
            if (m != mode)
                return false;
            out += static_cast<char>(*m);
            break;
        case L'+':
        case L'b':
            out += static_cast<char>(*m);
            break;
        case L't':
        case L' ':
            break;
        default:
            return false;
        }
    }
    // The C library's "e" flag opens the file close-on-exec. It is added last, so "rt" becomes
    // "re" and "r+b" becomes "r+be"; _wfopen compares against these finished forms.
    out += 'e';
    return true;
}

// Copies a part of _wsplitpath_s; a buffer too small is reported with ERANGE.
bool CopyPart(const wchar_t* from, std::size_t length, wchar_t* to, std::size_t size)
{
    // A null target is a part the caller doesn't want, which is valid only with size 0.
    if (!to)
        return size == 0;
    // The terminating NUL needs a place too: a part of 4 characters takes a buffer of 5.
    if (length + 1 > size)
        return false;
    std::wmemcpy(to, from, length);
    to[length] = L'\0';
    return true;
}

} // namespace

FILE* _wfopen(const wchar_t* filename, const wchar_t* mode)
{
    std::string m;
    if (!filename || !NativeMode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string path = dyvex::PathToNative(filename);
    // Only a plain read takes the descriptor route below. "r+" and the writing modes go to fopen
    // as they are.
    if (m != "re" && m != "rbe")
        return std::fopen(path.c_str(), m.c_str());
    // A read opens without waiting: a named pipe nobody writes to would hold the open
    // (and the thread, often the one the windows run on) for ever. Reads block again
    // once it is open, so a pipe that has a writer is read to its end as any file, one
    // that has none reads as empty.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // close may overwrite errno, so the cause of the failure is kept across it.
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    // On success the stream owns the descriptor, and fclose closes it. The descriptor is
    // close-on-exec already, so the mode needs no "e".
    FILE* stream = fdopen(fd, m == "re" ? "r" : "rb");
    if (!stream) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return stream;
}

FILE* _wfsopen(const wchar_t* filename, const wchar_t* mode, int shflag)
{
    return _wfopen(filename, mode);
}

int _wstat64(const wchar_t* path, struct _stat64* buffer)
{
    if (!path || !buffer) {
        errno = EINVAL;
        return -1;
    }
    struct stat st;
    if (stat(dyvex::PathToNative(path).c_str(), &st) != 0)
        return -1;
    std::memset(buffer, 0, sizeof *buffer);
    buffer->st_dev = st.st_dev;
    buffer->st_ino = st.st_ino;
    buffer->st_mode = static_cast<unsigned int>(st.st_mode);
    buffer->st_nlink = static_cast<unsigned int>(st.st_nlink);
    buffer->st_uid = st.st_uid;
    buffer->st_gid = st.st_gid;
    buffer->st_rdev = st.st_rdev;
    buffer->st_size = st.st_size;
    buffer->st_atim = st.st_atim;
    buffer->st_mtim = st.st_mtim;
    buffer->st_ctim = st.st_ctim;
    return 0;
}

int _waccess(const wchar_t* path, int mode)
{
    // Only 0, 2, 4 and 6 pass the mask; 1, a test for execution, gives EINVAL.
    if (!path || (mode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    std::string native = dyvex::PathToNative(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0)
        return -1;
    // Write permission is judged from the attributes derived from the stat result, read permission
    // below by asking the system.
    if ((mode & 2) && (dyvex::AttributesFromStat(st, native, false) & FILE_ATTRIBUTE_READONLY)) {
        errno = EACCES;
        return -1;
    }
    if ((mode & 4) && access(native.c_str(), R_OK) != 0)
        return -1;
    return 0;
}

int _wremove(const wchar_t* filename)
{
    // Goes to unlink, so unlike the C library's remove it doesn't delete an empty folder.
    return _wunlink(filename);
}

int _wunlink(const wchar_t* filename)
{
    if (!filename) {
        errno = EINVAL;
        return -1;
    }
    return unlink(dyvex::PathToNative(filename).c_str());
}

int _wrename(const wchar_t* oldname, const wchar_t* newname)
{
    if (!oldname || !newname) {
        errno = EINVAL;
        return -1;
    }
    std::string from = dyvex::PathToNative(oldname);
    std::string to = dyvex::PathToNative(newname);
    // The kernel tests for the new name and renames in one step. EINVAL or ENOSYS can mean that
    // the file system or kernel lacks the flag, and only then is the test made separately below.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat st;
    // lstat doesn't follow links, so a dangling link under the new name counts as existing.
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

int _wmkdir(const wchar_t* dirname)
{
    if (!dirname) {
        errno = EINVAL;
        return -1;
    }
    // The process's umask takes its bits off 0777.
    return mkdir(dyvex::PathToNative(dirname).c_str(), 0777);
}

int _wrmdir(const wchar_t* dirname)
{
    if (!dirname) {
        errno = EINVAL;
        return -1;
    }
    return rmdir(dyvex::PathToNative(dirname).c_str());
}

errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, std::size_t driveNumberOfElements, wchar_t* dir,
                      std::size_t dirNumberOfElements, wchar_t* fname, std::size_t nameNumberOfElements, wchar_t* ext,
                      std::size_t extNumberOfElements)
{
    auto clear = [&] {
        if (drive && driveNumberOfElements)
            drive[0] = L'\0';
        if (dir && dirNumberOfElements)
            dir[0] = L'\0';
        if (fname && nameNumberOfElements)
            fname[0] = L'\0';
        if (ext && extNumberOfElements)
            ext[0] = L'\0';
    };
    if (!path || (!drive && driveNumberOfElements) || (!dir && dirNumberOfElements) ||
        (!fname && nameNumberOfElements) || (!ext && extNumberOfElements)) {
        clear();
        return errno = EINVAL;
    }
    std::size_t length = std::wcslen(path);
    std::size_t nameStart = length;
    while (nameStart > 0 && !dyvex::IsPathSeparator(path[nameStart - 1]))
        --nameStart;
    // Starting at the end leaves the extension empty when no dot is found. The search stays within
    // the name, so "a.b/file" has no extension, "x.tar.gz" splits into "x.tar" and ".gz", and
    // ".profile" is all extension.
    std::size_t dot = length;
    for (std::size_t i = length; i > nameStart; --i) {
        if (path[i - 1] == L'.') {
            dot = i - 1;
            break;
        }
    }
    bool ok = CopyPart(L"", 0, drive, driveNumberOfElements) && CopyPart(path, nameStart, dir, dirNumberOfElements) &&
              CopyPart(path + nameStart, dot - nameStart, fname, nameNumberOfElements) &&
              CopyPart(path + dot, length - dot, ext, extNumberOfElements);
    if (!ok) {
        clear();
        return errno = ERANGE;
    }
    return 0;
}

errno_t _wmakepath_s(wchar_t* path, std::size_t sizeInWords, const wchar_t* drive, const wchar_t* dir,
                     const wchar_t* fname, const wchar_t* ext)
{
    if (!path || sizeInWords == 0)
        return errno = EINVAL;
    std::wstring out;
    if (drive && *drive)
        out += drive;
    if (dir && *dir) {
        out += dir;
        // A separator or dot is added only where it is missing: "docs", "a" and "txt" give
        // "docs/a.txt", and so do "docs/", "a" and ".txt".
        if (!dyvex::IsPathSeparator(out.back()))
            out += L'/';
    }
    if (fname)
        out += fname;
    if (ext && *ext) {
        if (ext[0] != L'.')
            out += L'.';
        out += ext;
    }
    if (out.size() + 1 > sizeInWords) {
        path[0] = L'\0';
        return errno = ERANGE;
    }
    std::wmemcpy(path, out.c_str(), out.size() + 1);
    return 0;
}

wchar_t* _wfullpath(wchar_t* absPath, const wchar_t* relPath, std::size_t maxLength)
{
    // A null or empty path stands for the current folder.
    if (!relPath || !*relPath) {
        wchar_t here[] = L".";
        return _wfullpath(absPath, here, maxLength);
    }
    // The first call only asks for the size, which counts the terminating NUL, so it serves
    // directly as the allocation size and for the range check.
    DWORD needed = GetFullPathNameW(relPath, 0, nullptr, nullptr);
    if (needed == 0) {
        errno = EINVAL;
        return nullptr;
    }
    if (!absPath) {
        auto* buffer = static_cast<wchar_t*>(std::malloc(needed * sizeof(wchar_t)));
        if (!buffer) {
            errno = ENOMEM;
            return nullptr;
        }
        GetFullPathNameW(relPath, needed, buffer, nullptr);
        return buffer;
    }
    if (needed > maxLength) {
        errno = ERANGE;
        return nullptr;
    }
    GetFullPathNameW(relPath, static_cast<DWORD>(maxLength), absPath, nullptr);
    return absPath;
}

int _fseeki64(FILE* stream, __int64 offset, int origin)
{
    return fseeko(stream, static_cast<off_t>(offset), origin);
}

__int64 _ftelli64(FILE* stream)
{
    return ftello(stream);
}

errno_t _chsize_s(int fd, __int64 size)
{
    // errno is set as well as returned. A valid size may also exceed the present one, and
    // ftruncate then fills the gap with zeros.
    if (size < 0)
        return errno = EINVAL;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0)
        return errno;
    return 0;
}

#include "platform/base/TempFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/base/FileApi.h"
#include "platform/base/Paths.h"
#include "platform/base/WinError.h"

namespace {

constexpr int kCreateAttempts = 100;

void FillRandom(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::abort(); // without a random source no temporary name is safe
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string RandomHex(std::size_t digits)
{
    static const char kHex[] = "0123456789abcdef";
    std::vector<unsigned char> bytes((digits + 1) / 2);
    FillRandom(bytes.data(), bytes.size());
    std::string out;
    for (std::size_t i = 0; i < digits; ++i)
        out += kHex[(bytes[i / 2] >> ((i % 2) * 4)) & 0xF];
    return out;
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string TempFolderNative()
{
    const char* tmp = std::getenv("TMPDIR");
    return WithSlash(tmp && tmp[0] == '/' ? tmp : "/tmp");
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t CurrentUmask()
{
    // Reading the mask through umask() would change it for a moment under every other
    // thread, so it is read from the process status instead.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;
}

// Empties and removes a folder without following symbolic links. The walk keeps its
// own stack, so the depth of the tree never reaches the call stack.
void RemoveTree(const std::string& root)
{
    struct Pending {
        std::string path;
        bool emptied;
    };
    std::vector<Pending> stack{{root, false}};
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.emptied) {
            rmdir(top.path.c_str());
            stack.pop_back();
            continue;
        }
        top.emptied = true;
        std::string folder = top.path;
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
        if (!dir) {
            if (fd >= 0)
                close(fd);
            continue;
        }
        std::vector<std::string> subfolders;
        while (struct dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            struct stat st;
            if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                subfolders.push_back(folder + "/" + name);
            else
                unlinkat(dirfd(dir), name, 0);
        }
        closedir(dir);
        for (auto& sub : subfolders)
            stack.push_back({std::move(sub), false}); // invalidates top
    }
}

struct PrivateTempFolder {
    std::mutex lock;
    std::string path; // with a trailing "/"
    pid_t owner = 0;

    ~PrivateTempFolder()
    {
        // A forked child that exits must not take its parent's folder with it.
        if (!path.empty() && owner == getpid())
            RemoveTree(path.substr(0, path.size() - 1));
    }
};

PrivateTempFolder& PrivateFolder()
{
    static PrivateTempFolder folder;
    return folder;
}

bool CheckPrivate(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        dyvex::SetLastErrorForPath(errno, path);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// The temporary files of a save beside its target: ".dvx", 16 random hex digits,
// ".tmp". A writer holds an exclusive lock on its file for as long as the file is in
// use, so a file of this name that nobody locks was left by a save that never ended.
constexpr char kSavePrefix[] = ".dvx";
constexpr char kSaveExtension[] = ".tmp";
constexpr std::size_t kSaveRandomDigits = 16;

bool IsSaveTemporaryName(const char* name)
{
    const std::size_t prefix = sizeof kSavePrefix - 1, extension = sizeof kSaveExtension - 1;
    const std::size_t length = std::strlen(name);
    if (length != prefix + kSaveRandomDigits + extension)
        return false;
    if (std::memcmp(name, kSavePrefix, prefix) != 0 ||
        std::memcmp(name + prefix + kSaveRandomDigits, kSaveExtension, extension) != 0)
        return false;
    for (std::size_t i = prefix; i < prefix + kSaveRandomDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool IsBefore(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes, from the folder, the temporary files that earlier saves of ours left behind
// when they were killed: the exact name, a regular file owned by us, last written before
// this save began, and locked by nobody. Anything else is left alone, whoever made it.
void RemoveStaleSaveTemporaries(const std::string& folder, const struct timespec& saveStart)
{
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    std::vector<std::string> stale;
    while (const struct dirent* entry = readdir(dir)) {
        if (IsSaveTemporaryName(entry->d_name))
            stale.emplace_back(entry->d_name);
    }
    for (const std::string& name : stale) {
        int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        struct stat now;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && IsBefore(st.st_mtim, saveStart) &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino)
            unlinkat(dirFd, name.c_str(), 0);
        close(fd);
    }
    closedir(dir);
}

} // namespace

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    CString folder = dyvex::PathFromNative(TempFolderNative());
    DWORD length = static_cast<DWORD>(folder.GetLength());
    if (!lpBuffer || length + 1 > nBufferLength)
        return length + 1;
    std::wmemcpy(lpBuffer, folder.GetString(), length + 1);
    return length;
}

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CString folder(*lpPathName ? lpPathName : L".");
    if (!dyvex::IsPathSeparator(folder[folder.GetLength() - 1]))
        folder += L'/';
    CString prefix = CString(lpPrefixString ? lpPrefixString : L"").Left(3);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        UINT unique = uUnique & 0xFFFF;
        wchar_t digits[16];
        if (uUnique == 0) {
            do
                FillRandom(&unique, sizeof unique);
            while (unique == 0);
            std::swprintf(digits, 16, L"%08X", unique);
        } else {
            std::swprintf(digits, 16, L"%X", unique);
        }
        CString name = folder + prefix + digits + L".tmp";
        if (name.GetLength() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        if (uUnique != 0) {
            std::wmemcpy(lpTempFileName, name.GetString(), static_cast<std::size_t>(name.GetLength()) + 1);
            SetLastError(ERROR_SUCCESS);
            return unique;
        }
        std::string native = dyvex::PathToNative(name);
        int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            dyvex::SetLastErrorForPath(errno, native);
            return 0;
        }
        close(fd);
        std::wmemcpy(lpTempFileName, name.GetString(), static_cast<std::size_t>(name.GetLength()) + 1);
        SetLastError(ERROR_SUCCESS);
        return unique;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

namespace dyvex {

int CreateUniqueFileNative(const std::string& folder, const std::string& prefix, const std::string& extension,
                           std::string* outPath)
{
    std::string base = WithSlash(folder) + prefix;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = base + RandomHex(16) + extension;
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (outPath)
                *outPath = std::move(path);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

int CreateSaveTemporary(const std::string& folder, std::string* outPath)
{
    int fd = CreateUniqueFileNative(folder, kSavePrefix, kSaveExtension, outPath);
    // Nobody else knows the new name yet, so nothing can hold the lock before us. On a
    // file system without locks the save still goes ahead; there no leftover is ever
    // swept, since a file in use cannot be told from one left behind.
    if (fd >= 0)
        (void)flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

CString DescribeSaveError(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return L"there is not enough space on the disk";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return L"permission denied";
    case ERROR_PATH_NOT_FOUND:
        return L"the folder does not exist";
    case ERROR_FILE_NOT_FOUND:
        return L"the file or its folder does not exist";
    case ERROR_FILENAME_EXCED_RANGE:
        return L"the file name is too long";
    case ERROR_TOO_MANY_OPEN_FILES:
        return L"too many files are open";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return L"there is not enough memory";
    default:
        return CString();
    }
}

int CreateUniqueFile(const CString& folder, const CString& prefix, const CString& extension, CString* outPath)
{
    std::string path;
    std::string nativeFolder = PathToNative(folder.IsEmpty() ? CString(L".") : folder);
    int fd = CreateUniqueFileNative(nativeFolder, PathToNative(prefix), PathToNative(extension), &path);
    if (fd < 0) {
        SetLastErrorForPath(errno, WithSlash(nativeFolder) + "x");
        return -1;
    }
    if (outPath)
        *outPath = PathFromNative(path);
    return fd;
}

BOOL EnsurePrivateDirectory(const CString& path)
{
    std::string native = PathToNative(path);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(native.c_str(), 0700) == 0) {
        // The umask may have taken the owner's own bits away.
        chmod(native.c_str(), 0700);
    } else if (errno != EEXIST) {
        SetLastErrorForPath(errno, native);
        return FALSE;
    }
    return CheckPrivate(native) ? TRUE : FALSE;
}

CString GetPrivateTempFolder()
{
    PrivateTempFolder& folder = PrivateFolder();
    std::lock_guard<std::mutex> guard(folder.lock);
    if (!folder.path.empty())
        return PathFromNative(folder.path);
    std::string base = TempFolderNative();
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = base + "dyvex-" + RandomHex(12);
        if (mkdir(path.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            SetLastErrorForPath(errno, path);
            return CString();
        }
        chmod(path.c_str(), 0700);
        if (!CheckPrivate(path)) {
            rmdir(path.c_str());
            return CString();
        }
        folder.path = path + "/";
        folder.owner = getpid();
        return PathFromNative(folder.path);
    }
    SetLastError(ERROR_FILE_EXISTS);
    return CString();
}

AtomicFileWriter::~AtomicFileWriter()
{
    Abort();
}

BOOL AtomicFileWriter::Open(const CString& targetPath)
{
    Abort();
    m_writeError = 0;
    std::string target = PathToNative(targetPath);
    if (target.empty() || target.back() == '/') {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = realpath(target.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    struct timespec start {};
    clock_gettime(CLOCK_REALTIME, &start);
    std::string temp;
    int fd = CreateSaveTemporary(FolderOf(target), &temp);
    if (fd < 0) {
        SetLastErrorForPath(errno, target);
        return FALSE;
    }
    RemoveStaleSaveTemporaries(FolderOf(target), start);
    m_fd = fd;
    m_target = std::move(target);
    m_temp = std::move(temp);
    return TRUE;
}

BOOL AtomicFileWriter::Write(const void* data, std::size_t size)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m_writeError) {
        SetLastError(m_writeError);
        return FALSE;
    }
    const auto* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(m_fd, in + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_writeError = ErrorFromErrno(n == 0 ? ENOSPC : errno);
            SetLastError(m_writeError);
            return FALSE;
        }
        done += static_cast<std::size_t>(n);
    }
    return TRUE;
}

BOOL AtomicFileWriter::Fail(DWORD error)
{
    Abort();
    SetLastError(error);
    return FALSE;
}

BOOL AtomicFileWriter::Commit()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m_writeError)
        return Fail(m_writeError);
    struct stat st;
    if (stat(m_target.c_str(), &st) == 0) {
        if (fchmod(m_fd, st.st_mode & 07777) != 0)
            return Fail(ErrorFromErrno(errno));
        // Keeping the owner (root) or at least the group is worth trying; a plain user
        // may not be allowed to, and the file then stays ours.
        if (st.st_uid != geteuid() || st.st_gid != getegid()) {
            if (fchown(m_fd, st.st_uid, st.st_gid) != 0)
                (void)!fchown(m_fd, static_cast<uid_t>(-1), st.st_gid);
            if (fchmod(m_fd, st.st_mode & 07777) != 0) // a change of owner drops set-id bits
                return Fail(ErrorFromErrno(errno));
        }
    } else if (fchmod(m_fd, 0666 & ~CurrentUmask()) != 0) {
        return Fail(ErrorFromErrno(errno));
    }
    if (fsync(m_fd) != 0)
        return Fail(ErrorFromErrno(errno));
    // The file stays open, and so locked, until it has its final name: an unlocked
    // temporary file may be swept away by another save in this folder.
    if (rename(m_temp.c_str(), m_target.c_str()) != 0)
        return Fail(ErrorFromErrno(errno));
    m_temp.clear();
    // The contents reached the disk with fsync, so closing can lose nothing. The folder
    // is not flushed as well: the rename is atomic without it (after a crash the target
    // is the old file or the new one, each whole), and flushing the folder costs a disk
    // round trip that doubles the cost of every small save.
    close(m_fd);
    m_fd = -1;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void AtomicFileWriter::Abort()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
}

BOOL ReplaceFileAtomically(const CString& targetPath, const void* data, std::size_t size)
{
    AtomicFileWriter writer;
    return writer.Open(targetPath) && writer.Write(data, size) && writer.Commit();
}

} // namespace dyvex

#include "platform/base/NamedMutex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/Handle.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"

namespace {

constexpr off_t kPresenceByte = 0;
constexpr off_t kOwnershipByte = 1;
constexpr off_t kJoinByte = 2;
// A joining handle holds the join byte for a few system calls; waiting longer than
// this means the holder is stopped, and the call fails rather than hang.
constexpr auto kJoinTimeout = std::chrono::seconds(5);
// Encoded names stay well inside a file name's 255 bytes.
constexpr std::size_t kMaxFileNameBytes = 240;

// Returns 0 or an errno value.
int SetByteLock(int fd, short type, off_t byte)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    int rc;
    do
        rc = fcntl(fd, F_OFD_SETLK, &fl);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// Whether another open file holds a lock on the byte (any lock conflicts with an
// exclusive request).
bool OthersLock(int fd, off_t byte)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return true; // cannot tell: assume someone does, which never loses a holder
    return fl.l_type != F_UNLCK;
}

class CNamedMutex : public CKernelObject {
public:
    explicit CNamedMutex(int fd) : m_fd(fd) {}
    ~CNamedMutex() override { close(m_fd); } // drops every lock of this handle
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    bool IsWaitable() const override { return true; }
    bool NeedsPolling() const override { return true; }

    bool TryAcquireLocked() override
    {
        const auto me = std::this_thread::get_id();
        if (m_count > 0) {
            if (m_owner != me)
                return false;
            ++m_count;
            return true;
        }
        if (SetByteLock(m_fd, F_WRLCK, kOwnershipByte) != 0)
            return false;
        m_owner = me;
        m_count = 1;
        return true;
    }

    void UndoAcquireLocked() override
    {
        if (m_count > 0 && --m_count == 0)
            SetByteLock(m_fd, F_UNLCK, kOwnershipByte);
    }

    bool ReleaseLocked()
    {
        if (m_count == 0 || m_owner != std::this_thread::get_id())
            return false;
        UndoAcquireLocked();
        return true;
    }

private:
    int m_fd;
    std::thread::id m_owner;
    unsigned m_count = 0;
};

// The lock-file folder, opened; -1 with the last error set when it is refused.
int OpenMutexFolder()
{
    std::string base;
    std::string name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        base = runtime;
        name = "dyvex";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && tmp[0] == '/' ? tmp : "/tmp";
        name = "dyvex-" + std::to_string(geteuid());
    }
    int baseFd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0) {
        SetLastErrorFromErrno(errno, true);
        return -1;
    }
    if (mkdirat(baseFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
        SetLastErrorFromErrno();
        close(baseFd);
        return -1;
    }
    int fd = openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int openErr = errno;
    close(baseFd);
    if (fd < 0) {
        // A symlink or something else in place of the folder is not ours to trust.
        SetLastError(openErr == ELOOP || openErr == ENOTDIR ? ERROR_ACCESS_DENIED : ErrorFromErrno(openErr));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    return fd;
}

// The lock file's name for a mutex name, or empty with the last error set.
std::string LockFileName(LPCWSTR name)
{
    static const char kHex[] = "0123456789abcdef";
    std::string file;
    for (const wchar_t* p = name; *p; ++p) {
        auto ch = static_cast<std::uint32_t>(*p);
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
            ch == '-') {
            file += static_cast<char>(ch);
        } else if (ch <= 0xFFFFFF) {
            file += '%';
            for (int shift = 20; shift >= 0; shift -= 4)
                file += kHex[(ch >> shift) & 0xF];
        } else {
            SetLastError(ERROR_INVALID_NAME);
            return {};
        }
        if (file.size() > kMaxFileNameBytes) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return {};
        }
    }
    return file + ".lock";
}

// Takes the join byte, polling so that a stopped holder cannot hang us forever.
bool TakeJoinByte(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + kJoinTimeout;
    for (;;) {
        int err = SetByteLock(fd, F_WRLCK, kJoinByte);
        if (err == 0)
            return true;
        if (err != EAGAIN && err != EACCES) {
            SetLastErrorFromErrno(err);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            SetLastError(ERROR_TIMEOUT);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

HANDLE OpenHandle(LPCWSTR name, bool create, bool initialOwner)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    std::string file = LockFileName(name);
    if (file.empty())
        return nullptr;
    int folder = OpenMutexFolder();
    if (folder < 0)
        return nullptr;
    int fd = openat(folder, file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0),
                    0600);
    int openErr = errno;
    close(folder);
    if (fd < 0) {
        SetLastError(openErr == ELOOP ? ERROR_ACCESS_DENIED : ErrorFromErrno(openErr));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto mutex = std::make_shared<CNamedMutex>(fd); // owns fd from here on
    if (!TakeJoinByte(fd))
        return nullptr;
    const bool existed = OthersLock(fd, kPresenceByte);
    if (!create && !existed) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Only shared locks are ever taken on the presence byte, so this cannot conflict.
    if (int err = SetByteLock(fd, F_RDLCK, kPresenceByte)) {
        SetLastErrorFromErrno(err);
        return nullptr;
    }
    if (initialOwner && !existed) {
        std::lock_guard<std::mutex> guard(dyvex::WaitLock());
        mutex->TryAcquireLocked();
    }
    SetByteLock(fd, F_UNLCK, kJoinByte);
    HANDLE handle = dyvex::RegisterKernelObject(std::move(mutex));
    SetLastError(create && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

} // namespace

namespace dyvex {

HANDLE CreateNamedMutex(LPCWSTR name, BOOL initialOwner)
{
    return OpenHandle(name, true, initialOwner != FALSE);
}

HANDLE OpenNamedMutex(LPCWSTR name)
{
    return OpenHandle(name, false, false);
}

BOOL ReleaseNamedMutex(HANDLE mutex)
{
    auto object = LookupKernelObjectAs<CNamedMutex>(mutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        if (!object->ReleaseLocked()) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
    }
    NotifyWaiters();
    return TRUE;
}

} // namespace dyvex

namespace {
// CreateMutexW and ReleaseMutex hand named mutexes to this module.
const bool g_namedMutexFactoryInstalled =
    (dyvex::SetNamedMutexFactory(&dyvex::CreateNamedMutex, &dyvex::ReleaseNamedMutex), true);
} // namespace

HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName)
{
    if (!lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return dyvex::OpenNamedMutex(lpName);
}

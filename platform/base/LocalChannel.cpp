/*
 * Carries one request and one reply per connection over a Unix stream socket between processes of
 * the same user. LocalServer binds the socket in Listen and answers clients in Poll, which the
 * owner calls itself or leaves to the thread that Start creates; Stop wakes that thread through a
 * pipe, joins it and removes the socket file. LocalClient::Request checks the folder, the socket
 * file and the peer before it sends anything. Both sides use the same frame functions on
 * non-blocking descriptors, where waits are bounded by a deadline instead of a timeout per call.
 */
#include "platform/base/LocalChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/base/WinError.h"

namespace dyvex {

namespace {

using Clock = std::chrono::steady_clock;
// One version byte, then the payload size in four bytes, lowest first.
constexpr std::size_t kHeader = 5;

// The outcomes stay apart so that Request can give each its own last error.
enum class Io { Done, Closed, TimedOut, Failed };

// Milliseconds left until the deadline, for poll; never negative.
int Remaining(Clock::time_point deadline)
{
    // Rounds down to whole milliseconds, so less than one left gives 0 and poll returns at once.
    // The upper clamp keeps the value within int.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left > 0x7fffffff ? 0x7fffffff : left) : 0;
}

Clock::time_point DeadlineAfter(DWORD ms)
{
    return Clock::now() + std::chrono::milliseconds(ms);
}

Io WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, Remaining(deadline));
        // Also true for a hang-up or socket error; the caller's next recv or send tells which it
        // was.
        if (n > 0)
            return Io::Done;
        if (n == 0)
            return Io::TimedOut;
        // After a signal the wait resumes with the time left worked out anew, so signals do not
        // lengthen it.
        if (errno != EINTR)
            return Io::Failed;
    }
}

Io ReadAll(int fd, void* buffer, std::size_t size, Clock::time_point deadline)
{
    char* p = static_cast<char*>(buffer);
    while (size > 0) {
        // Reads before waiting, so bytes that have already arrived are taken even when the
        // deadline is past.
        ssize_t n = recv(fd, p, size, 0);
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0)
            return Io::Closed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Io::Failed;
        Io waited = WaitFor(fd, POLLIN, deadline);
        if (waited != Io::Done)
            return waited;
    }
    return Io::Done;
}

Io WriteAll(int fd, const void* data, std::size_t size, Clock::time_point deadline)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE; otherwise SIGPIPE would by default end
        // the process.
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == EPIPE || errno == ECONNRESET ? Io::Closed : Io::Failed;
        Io waited = WaitFor(fd, POLLOUT, deadline);
        if (waited != Io::Done)
            return waited;
    }
    return Io::Done;
}

Io WriteFrame(int fd, const LocalBytes& payload, Clock::time_point deadline)
{
    BYTE header[kHeader];
    header[0] = kLocalChannelVersion;
    // Callers check the payload against kLocalChannelMaxPayload first. A size of 300 (0x12C) goes
    // out as 2C 01 00 00.
    auto size = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i)
        header[1 + i] = static_cast<BYTE>(size >> (8 * i));
    Io io = WriteAll(fd, header, kHeader, deadline);
    if (io != Io::Done || payload.empty())
        return io;
    return WriteAll(fd, payload.data(), payload.size(), deadline);
}

// Reads one frame. A wrong version or an announced size over the limit fails before
// any of the payload is read.
Io ReadFrame(int fd, LocalBytes& payload, Clock::time_point deadline, bool& refused)
{
    // Tells a frame rejected for its content from a failed read, since both return Io::Failed.
    refused = false;
    BYTE header[kHeader];
    Io io = ReadAll(fd, header, kHeader, deadline);
    if (io != Io::Done)
        return io;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<std::uint32_t>(header[1 + i]) << (8 * i);
    if (header[0] != kLocalChannelVersion || size > kLocalChannelMaxPayload) {
        refused = true;
        return Io::Failed;
    }
    payload.assign(size, 0);
    return size ? ReadAll(fd, payload.data(), size, deadline) : Io::Done;
}

bool PeerIsUs(int fd)
{
    ucred cred{};
    socklen_t length = sizeof(cred);
    // The kernel supplies these credentials, not the peer. If they cannot be read, the peer counts
    // as foreign.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == geteuid();
}

// A real folder (not a link), ours, with no access for anyone else. Only checked:
// a client never creates it.
bool FolderIsPrivate(const std::string& folder)
{
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0)
        return false;
    // The mask 077 covers all group and other bits: 0700 passes, 0750 does not.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The NUL must fit as well, so a path as long as sun_path is refused rather than cut to a
    // different name.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    // "s" gives ".", "/s" gives "/" and "/a/s" gives "/a".
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    // Makes a second call harmless, so Stop can run again from the destructor.
    fd = -1;
}

// Connects within the deadline; -1 with the last error set.
int Connect(const std::string& path, Clock::time_point deadline)
{
    sockaddr_un address;
    if (!MakeAddress(path, address)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return -1;
    }
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            SetLastErrorFromErrno();
            return -1;
        }
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            return fd;
        // Saved first because close may change errno.
        int err = errno;
        close(fd);
        // A full backlog: the server is alive but busy, so try again until the deadline.
        if (err == EAGAIN && Remaining(deadline) > 0) {
            // A Unix socket that gives EAGAIN has no connection pending that poll could wait for,
            // so the loop sleeps and tries with a new socket.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // A socket file nobody listens on refuses the connection; it is reported like a missing
        // file, so both mean that no server runs.
        if (err == EAGAIN)
            SetLastError(ERROR_TIMEOUT);
        else
            SetLastError(err == ECONNREFUSED ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(err));
        return -1;
    }
}

} // namespace

LocalServer::LocalServer(const CString& socketPath) : m_path(socketPath) {}

LocalServer::~LocalServer()
{
    Stop();
}

// Members are set only once all steps have succeeded, so after a failure the object is still not
// listening and Listen can be called again.
BOOL LocalServer::Listen(LocalRequestHandler handler)
{
    if (m_fd >= 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    std::string path = PathToNative(m_path);
    sockaddr_un address;
    if (!MakeAddress(path, address)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    // bind does not create folders, so this one must exist first.
    if (!EnsurePrivateDirectory(PathFromNative(FolderOf(path))))
        return FALSE;

    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        // Anything but our own socket is left in place, never unlinked.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        int probe = Connect(path, DeadlineAfter(0));
        // Something accepted the connection, so the path is in use. A LocalServer there sees the
        // probe close without a request and does not count it.
        if (probe >= 0) {
            close(probe);
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        unlink(path.c_str()); // left behind by a server that is gone
    }

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return FALSE;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        int err = errno;
        close(fd);
        SetLastError(err == EADDRINUSE ? ERROR_ALREADY_EXISTS : ErrorFromErrno(err));
        return FALSE;
    }
    // Nobody can connect before listen, so the mode is narrowed to the owner in time.
    chmod(path.c_str(), 0600);
    if (listen(fd, 16) != 0 || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Must come before close and unlink, which could overwrite errno.
        SetLastErrorFromErrno();
        close(fd);
        unlink(path.c_str());
        return FALSE;
    }
    m_fd = fd;
    m_handler = std::move(handler);
    m_stop = false;
    return TRUE;
}

BOOL LocalServer::Start(LocalRequestHandler handler)
{
    if (!Listen(std::move(handler)))
        return FALSE;
    // The handler runs on this thread, so whatever it shares with other threads needs its own
    // protection.
    m_thread = std::thread([this] {
        while (!m_stop)
            Poll(INFINITE);
    });
    return TRUE;
}

int LocalServer::Poll(DWORD timeoutMs)
{
    if (m_fd < 0)
        return 0;
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    // poll takes -1 for an endless wait.
    int wait = timeoutMs == INFINITE ? -1 : static_cast<int>(timeoutMs > 0x7fffffff ? 0x7fffffff : timeoutMs);
    int n = poll(fds, 2, wait);
    // The wake byte is never read, so the pipe stays readable and a Poll that starts late still
    // returns at once.
    if (n <= 0 || m_stop)
        return 0;
    int served = 0;
    // Takes every waiting client, one after another, until accept4 finds none; the non-blocking
    // socket keeps that last call from hanging.
    for (;;) {
        int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            break;
        if (ServeOne(client))
            ++served;
        close(client);
        if (m_stop)
            break;
    }
    return served;
}

// True only when the whole reply was written. Otherwise the connection just closes, which the
// client reports as ERROR_BROKEN_PIPE.
bool LocalServer::ServeOne(int client)
{
    // Another user's process can reach the socket only if the folder's protection is
    // lost; even then it is not served.
    if (!PeerIsUs(client))
        return false;
    auto deadline = DeadlineAfter(m_requestTimeoutMs);
    LocalBytes request;
    bool refused = false;
    if (ReadFrame(client, request, deadline, refused) != Io::Done)
        return false;
    std::optional<LocalBytes> reply = m_handler ? m_handler(request) : std::nullopt;
    if (!reply || reply->size() > kLocalChannelMaxPayload)
        return false;
    // The reply gets a fresh deadline, so the time the handler took does not count against it.
    return WriteFrame(client, *reply, DeadlineAfter(m_requestTimeoutMs)) == Io::Done;
}

// The order matters: the flag is set before the wake byte so that the woken Poll sees it, and the
// thread is joined before the descriptors it uses are closed. The handler must not call this on
// the Start thread, as a thread cannot join itself.
void LocalServer::Stop()
{
    m_stop = true;
    if (m_wake[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(m_wake[1], &byte, 1);
        (void)ignored;
    }
    if (m_thread.joinable())
        m_thread.join();
    // Only a server that bound the path removes it; one whose Listen failed must not delete
    // another's socket.
    if (m_fd >= 0) {
        CloseFd(m_fd);
        unlink(PathToNative(m_path).c_str());
    }
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
}

std::optional<LocalBytes> LocalClient::Request(const CString& socketPath, const LocalBytes& request, DWORD timeoutMs)
{
    if (request.size() > kLocalChannelMaxPayload) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    // One deadline spans connecting, sending and receiving, so the steps share timeoutMs.
    auto deadline = DeadlineAfter(timeoutMs);
    std::string path = PathToNative(socketPath);
    if (!FolderIsPrivate(FolderOf(path))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    int fd = Connect(path, deadline);
    if (fd < 0)
        return std::nullopt;
    // The checks above concern the file; this one concerns the process behind it, before any
    // request byte leaves.
    if (!PeerIsUs(fd)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    Io io = WriteFrame(fd, request, deadline);
    LocalBytes reply;
    bool refused = false;
    // After a failed write nothing is read, and io takes that first failure to the switch.
    if (io == Io::Done)
        io = ReadFrame(fd, reply, deadline, refused);
    close(fd);
    switch (io) {
    case Io::Done:
        return reply;
    case Io::TimedOut:
        SetLastError(ERROR_TIMEOUT);
        break;
    case Io::Closed:
        SetLastError(ERROR_BROKEN_PIPE);
        break;
    case Io::Failed:
        SetLastError(refused ? ERROR_INVALID_DATA : ERROR_BROKEN_PIPE);
        break;
    }
    return std::nullopt;
}

} // namespace dyvex

/*
 * Gives a blocking, Windows-style socket class on top of non-blocking POSIX sockets. Create only
 * marks the object as ready, Connect resolves the host and opens a descriptor for one address
 * after another, and Send and Receive try the system call first and go to WaitFor only when it
 * would block. WaitFor polls the socket together with an eventfd, which is how another thread can
 * interrupt it. Failures are translated from errno or resolver codes and left in the thread's last
 * error.
 */
#include "platform/net/Socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/base/CodePage.h"

int WSAGetLastError()
{
    return static_cast<int>(GetLastError());
}

void WSASetLastError(int iError)
{
    SetLastError(static_cast<DWORD>(iError));
}

BOOL AfxSocketInit(WSAData*)
{
    return TRUE;
}

namespace dyvex {

// Several errno values share one code, so the mapping cannot be reversed: EPIPE and ECONNRESET
// both give WSAECONNRESET. EWOULDBLOCK has no case because on Linux it equals EAGAIN and would be
// a duplicate label. Unknown values give WSAEINVAL.
int SocketErrorFromErrno(int err)
{
    switch (err) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

} // namespace dyvex

namespace {

// Lets the int methods fail in one statement; the BOOL methods ignore the result and return FALSE
// themselves.
int FailWith(int error)
{
    WSASetLastError(error);
    return SOCKET_ERROR;
}

// For EAI_SYSTEM the real cause is in errno, so call this directly after getaddrinfo, before
// anything else can change errno.
int ResolverError(int eai)
{
    switch (eai) {
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSANO_DATA;
#endif
    case EAI_MEMORY: return WSAENOBUFS;
    case EAI_SYSTEM: return dyvex::SocketErrorFromErrno(errno);
    default: return WSAHOST_NOT_FOUND;
    }
}

} // namespace

CSocket::CSocket()
{
    // Non-blocking, so that the read at the end of WaitFor returns at once when nobody has
    // signalled. If eventfd fails, the socket still works but cannot be cancelled.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CSocket::~CSocket()
{
    Close();
    // Close leaves the eventfd open, so one object can go through Create and Connect again; only
    // the destructor releases it.
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

BOOL CSocket::Create(UINT nSocketPort, int nSocketType, LPCWSTR lpszSocketAddress)
{
    if (m_hSocket != INVALID_SOCKET || nSocketType != SOCK_STREAM || nSocketPort != 0 ||
        (lpszSocketAddress && *lpszSocketAddress)) {
        FailWith(WSAEINVAL);
        return FALSE;
    }
    m_created = true;
    return TRUE;
}

// Also withdraws the effect of Create, so Connect needs a new Create afterwards. A second Close
// finds INVALID_SOCKET and closes nothing.
void CSocket::Close()
{
    if (m_hSocket != INVALID_SOCKET)
        ::close(Fd());
    m_hSocket = INVALID_SOCKET;
    m_created = false;
}

BOOL CSocket::IsBlocking() const
{
    std::lock_guard<std::mutex> guard(m_waitLock);
    return m_waiting;
}

void CSocket::CancelBlockingCall()
{
    // The lock covers both the test and the write. WaitFor clears m_waiting and drains the eventfd
    // under the same lock, so a signal cannot slip in after the drain and end a later call.
    std::lock_guard<std::mutex> guard(m_waitLock);
    if (!m_waiting || m_wakeFd < 0)
        return;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

CSocket::Wait CSocket::WaitFor(short events)
{
    using Clock = std::chrono::steady_clock;
    const bool forever = m_timeout == INFINITE;
    // The deadline is fixed once, so interrupted polls do not prolong the wait: with 30000 ms, a
    // signal after 12000 ms leaves about 18000 ms for the next poll. For INFINITE it is not used.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : m_timeout);
    {
        std::lock_guard<std::mutex> guard(m_waitLock);
        m_waiting = true;
    }
    Wait result = Wait::Failed;
    for (;;) {
        int timeout = -1;
        if (!forever) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                result = Wait::TimedOut;
                break;
            }
            // poll takes an int, while a DWORD time-out can be larger. After a shortened poll the
            // loop simply goes round again with what is left.
            timeout = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
        }
        pollfd fds[2] = {{Fd(), events, 0}, {m_wakeFd, POLLIN, 0}};
        int n = ::poll(fds, m_wakeFd >= 0 ? 2 : 1, timeout);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            WSASetLastError(dyvex::SocketErrorFromErrno(errno));
            result = Wait::Failed;
            break;
        }
        if (n == 0)
            continue; // the deadline check above decides
        // Tested before the socket, so a cancel wins when both are ready.
        if (m_wakeFd >= 0 && (fds[1].revents & POLLIN)) {
            result = Wait::Cancelled;
            break;
        }
        // Errors and hang-ups count as ready: the call that follows reports them.
        result = Wait::Ready;
        break;
    }
    std::lock_guard<std::mutex> guard(m_waitLock);
    m_waiting = false;
    if (m_wakeFd >= 0) {
        // One read resets the eventfd's counter to zero, however many cancels were added to it.
        std::uint64_t count;
        [[maybe_unused]] ssize_t r = ::read(m_wakeFd, &count, sizeof count);
    }
    if (result == Wait::TimedOut)
        WSASetLastError(WSAETIMEDOUT);
    else if (result == Wait::Cancelled)
        WSASetLastError(WSAEINTR);
    return result;
}

// Tries one address. On success m_hSocket holds the connected descriptor; on failure *error is
// set, m_hSocket is invalid and m_created is still true, so Connect can go on to the next address.
bool CSocket::ConnectOne(const addrinfo& address, int* error)
{
    int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0) {
        *error = dyvex::SocketErrorFromErrno(errno);
        return false;
    }
    // Must be set before WaitFor, which polls the descriptor through Fd().
    m_hSocket = static_cast<SOCKET>(fd);
    int rc;
    do {
        rc = ::connect(fd, address.ai_addr, address.ai_addrlen);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0)
        return true;
    if (errno != EINPROGRESS) {
        *error = dyvex::SocketErrorFromErrno(errno);
        Close();
        m_created = true;
        return false;
    }
    Wait w = WaitFor(POLLOUT);
    if (w == Wait::Ready) {
        // Writable means only that the attempt has ended. SO_ERROR tells how: 0 for a connection,
        // or for example ECONNREFUSED.
        int soError = 0;
        socklen_t len = sizeof soError;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0)
            return true;
        *error = dyvex::SocketErrorFromErrno(soError ? soError : errno);
    } else {
        *error = WSAGetLastError();
    }
    Close();
    m_created = true;
    return false;
}

BOOL CSocket::Connect(LPCWSTR lpszHostAddress, UINT nHostPort)
{
    if (!m_created) {
        FailWith(WSAENOTSOCK);
        return FALSE;
    }
    if (m_hSocket != INVALID_SOCKET) {
        FailWith(WSAEISCONN);
        return FALSE;
    }
    if (!lpszHostAddress || !*lpszHostAddress || nHostPort == 0 || nHostPort > 65535) {
        FailWith(WSAEINVAL);
        return FALSE;
    }
    std::string host = dyvex::WideToUtf8(std::wstring(lpszHostAddress));
    std::string port = std::to_string(nHostPort);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0) {
        FailWith(ResolverError(rc));
        return FALSE;
    }
    // Each address gets a fresh time-out, so with the default 30000 ms two silent addresses can
    // take about 60 seconds. Only the last error survives.
    int error = WSAHOST_NOT_FOUND;
    bool connected = false;
    for (addrinfo* a = list; a && !connected; a = a->ai_next) {
        connected = ConnectOne(*a, &error);
        // A cancelled call ends the whole attempt; a refusal or a time-out moves on.
        if (!connected && error == WSAEINTR)
            break;
    }
    ::freeaddrinfo(list);
    if (!connected) {
        FailWith(error);
        return FALSE;
    }
    return TRUE;
}

int CSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    if (m_hSocket == INVALID_SOCKET)
        return FailWith(WSAENOTCONN);
    if (nBufLen < 0 || (nBufLen > 0 && !lpBuf))
        return FailWith(WSAEFAULT);
    const char* p = static_cast<const char*>(lpBuf);
    // Other caller flags are dropped. MSG_NOSIGNAL turns a write to a closed connection into
    // EPIPE.
    int flags = (nFlags & MSG_OOB) | MSG_NOSIGNAL;
    int sent = 0;
    while (sent < nBufLen) {
        // send may take only part: if 65536 of 100000 bytes go out, the next round sends 34464
        // from offset 65536. After an error, earlier parts may already be on their way, and the
        // count is not returned.
        ssize_t n = ::send(Fd(), p + sent, static_cast<std::size_t>(nBufLen - sent), flags);
        if (n >= 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return FailWith(dyvex::SocketErrorFromErrno(errno));
        // Each wait starts a new time-out, so the limit applies to a stall and not to the whole
        // buffer.
        if (WaitFor(POLLOUT) != Wait::Ready)
            return SOCKET_ERROR;
    }
    return sent;
}

int CSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    if (m_hSocket == INVALID_SOCKET)
        return FailWith(WSAENOTCONN);
    // A zero length is refused because a result of 0 has to mean that the peer closed the
    // connection.
    if (nBufLen <= 0 || !lpBuf)
        return FailWith(nBufLen < 0 || !lpBuf ? WSAEFAULT : WSAEINVAL);
    int flags = nFlags & (MSG_OOB | MSG_PEEK);
    for (;;) {
        ssize_t n = ::recv(Fd(), lpBuf, static_cast<std::size_t>(nBufLen), flags);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return FailWith(dyvex::SocketErrorFromErrno(errno));
        if (WaitFor(POLLIN) != Wait::Ready)
            return SOCKET_ERROR;
    }
}

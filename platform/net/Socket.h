// Blocking stream sockets: the socket class the mail sender talks to its server
// through, over POSIX sockets.
//
// Every call that waits does so in poll with the socket's time-out (30 seconds unless
// SetTimeout says otherwise), so a silent server ends a call with WSAETIMEDOUT instead
// of hanging the caller. CancelBlockingCall, from any thread, ends the call in progress
// with WSAEINTR. Calls never pump window messages: a caller on the user-interface
// thread blocks it, so long conversations belong on a worker.
//
// Errors are the Windows Sockets codes, kept in the thread's last error
// (WSAGetLastError, CSocket::GetLastError). Writing to a connection the peer closed
// gives WSAECONNRESET, never a SIGPIPE.
#pragma once

#include <sys/socket.h>
#include <unistd.h> // gethostname: the C library's own, with the same contract

#include <cstdint>
#include <mutex>

#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET (static_cast<SOCKET>(~static_cast<SOCKET>(0)))
#define SOCKET_ERROR (-1)

#define WSABASEERR 10000
#define WSAEINTR 10004L
#define WSAEBADF 10009L
#define WSAEACCES 10013L
#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAEMFILE 10024L
#define WSAEWOULDBLOCK 10035L
#define WSAEINPROGRESS 10036L
#define WSAEALREADY 10037L
#define WSAENOTSOCK 10038L
#define WSAEDESTADDRREQ 10039L
#define WSAEMSGSIZE 10040L
#define WSAEPROTOTYPE 10041L
#define WSAENOPROTOOPT 10042L
#define WSAEPROTONOSUPPORT 10043L
#define WSAESOCKTNOSUPPORT 10044L
#define WSAEOPNOTSUPP 10045L
#define WSAEPFNOSUPPORT 10046L
#define WSAEAFNOSUPPORT 10047L
#define WSAEADDRINUSE 10048L
#define WSAEADDRNOTAVAIL 10049L
#define WSAENETDOWN 10050L
#define WSAENETUNREACH 10051L
#define WSAENETRESET 10052L
#define WSAECONNABORTED 10053L
#define WSAECONNRESET 10054L
#define WSAENOBUFS 10055L
#define WSAEISCONN 10056L
#define WSAENOTCONN 10057L
#define WSAESHUTDOWN 10058L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSAEHOSTDOWN 10064L
#define WSAEHOSTUNREACH 10065L
#define WSANOTINITIALISED 10093L
#define WSAHOST_NOT_FOUND 11001L
#define WSATRY_AGAIN 11002L
#define WSANO_RECOVERY 11003L
#define WSANO_DATA 11004L

// The thread's last error, as GetLastError.
int WSAGetLastError();
void WSASetLastError(int iError);

struct WSAData;
// Nothing needs starting on Linux; TRUE.
BOOL AfxSocketInit(WSAData* lpwsaData = nullptr);

namespace dyvex {
// The Windows Sockets code for an errno value from a socket call.
int SocketErrorFromErrno(int err);
} // namespace dyvex

class CSocket {
public:
    CSocket();
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Prepares a stream socket on any local port. The system socket itself is made by
    // Connect, once the address family of the server is known. Only SOCK_STREAM and
    // port 0 are offered (WSAEINVAL otherwise).
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, LPCWSTR lpszSocketAddress = nullptr);
    // Resolves the host (a name or a numeric address) and tries each of its addresses
    // in turn until one accepts, each within the time-out. FALSE with the error of the
    // last attempt (WSAECONNREFUSED, WSAETIMEDOUT, …), or WSAHOST_NOT_FOUND.
    BOOL Connect(LPCWSTR lpszHostAddress, UINT nHostPort);
    // Sends the whole buffer: the byte count, or SOCKET_ERROR.
    int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
    // Waits for data and returns what one read gives (at most nBufLen bytes), 0 once
    // the peer has closed the connection, or SOCKET_ERROR.
    int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    void Close();

    // Milliseconds each blocking call may wait; INFINITE waits without a limit.
    void SetTimeout(DWORD milliseconds) { m_timeout = milliseconds; }
    DWORD GetTimeout() const { return m_timeout; }
    // Ends the blocking call in progress on another thread (WSAEINTR). Does nothing
    // when no call is waiting.
    void CancelBlockingCall();
    BOOL IsBlocking() const;

    static int GetLastError() { return WSAGetLastError(); }

    SOCKET m_hSocket = INVALID_SOCKET;

    static constexpr DWORD kDefaultTimeout = 30000;

private:
    enum class Wait { Ready, TimedOut, Cancelled, Failed };
    // Waits until the socket is readable or writable (events for poll), within the
    // time-out, or until cancelled.
    Wait WaitFor(short events);
    bool ConnectOne(const struct addrinfo& address, int* error);
    int Fd() const { return m_hSocket == INVALID_SOCKET ? -1 : static_cast<int>(m_hSocket); }

    DWORD m_timeout = kDefaultTimeout;
    bool m_created = false;
    int m_wakeFd = -1; // an eventfd that CancelBlockingCall signals
    mutable std::mutex m_waitLock;
    bool m_waiting = false;
};

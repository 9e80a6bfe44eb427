// Requests between the user's own processes, over a local stream socket.
//
// A frame is a version byte (kLocalChannelVersion), the payload's length as 4 bytes
// little-endian, and the payload, at most kLocalChannelMaxPayload bytes; a frame
// announcing more is refused before any of its payload is read. One connection carries
// one request and its reply.
//
// Both ends trust only their own user: the socket's folder must be a real folder (not
// a symbolic link) owned by us with no access for others, the socket itself must be
// ours, and each end checks the other's user id (SO_PEERCRED).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace dyvex {

constexpr BYTE kLocalChannelVersion = 1;
constexpr std::size_t kLocalChannelMaxPayload = 64 * 1024;

typedef std::vector<BYTE> LocalBytes;
// Returns the reply, or nothing to close the connection without one.
typedef std::function<std::optional<LocalBytes>(const LocalBytes& request)> LocalRequestHandler;

class LocalServer {
public:
    explicit LocalServer(const CString& socketPath);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Binds and listens. A socket left by a server that is gone is replaced; a live
    // one gives ERROR_ALREADY_EXISTS. A folder that is not private gives
    // ERROR_ACCESS_DENIED; a path too long for a socket ERROR_FILENAME_EXCED_RANGE.
    BOOL Listen(LocalRequestHandler handler);
    // Listens and serves on a thread of its own until Stop.
    BOOL Start(LocalRequestHandler handler);
    // Serves the connections that arrive within timeoutMs (at least one wait), for a
    // server driven by its owner's loop. Returns the number of requests answered.
    int Poll(DWORD timeoutMs);
    // Stops the thread, closes the socket and removes its file.
    void Stop();

    bool IsListening() const { return m_fd >= 0; }
    const CString& Path() const { return m_path; }
    // How long a connection may take to deliver its request before it is dropped, so
    // a client that stalls cannot hold the server.
    void SetRequestTimeout(DWORD ms) { m_requestTimeoutMs = ms; }

private:
    bool ServeOne(int client);

    CString m_path;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    LocalRequestHandler m_handler;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    DWORD m_requestTimeoutMs = 5000;
};

class LocalClient {
public:
    // Sends one request and waits at most timeoutMs in all for the reply. Nothing when
    // the server is missing or refused (GetLastError says why), does not answer in
    // time (ERROR_TIMEOUT), or closes without a reply (ERROR_BROKEN_PIPE). A payload
    // over the limit is refused at once with ERROR_INVALID_PARAMETER.
    static std::optional<LocalBytes> Request(const CString& socketPath, const LocalBytes& request, DWORD timeoutMs);
};

} // namespace dyvex

/*
 * Serves HTTP requests to tests from a single background thread. The constructor opens a free port
 * and starts Serve, which reads a request head, passes method and path to the handler and closes
 * the connection when the handler returns. The handler answers through SendAll or SendResponse;
 * while it waits, it holds up the next connection and the destructor.
 */
#include "platform/net/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/base/CodePage.h"

namespace nettest {

TestHttpServer::TestHttpServer(Handler handler) : m_handler(std::move(handler))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_listen, 8);
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer()
{
    // The flag stops a thread that is between connections, the shutdown wakes one waiting in
    // accept4.
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    ::close(m_listen);
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::wstring TestHttpServer::WideUrl(const std::string& path) const
{
    return dyvex::Utf8ToWide(Url(path));
}

void TestHttpServer::Serve()
{
    while (!m_stop) {
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
            head += c;
        HttpRequest request;
        // "GET /x HTTP/1.1" has blanks at 3 and 6, so the method is the first 3 characters and the
        // path the 2 from position 4. Without two blanks the handler is not called.
        std::size_t sp1 = head.find(' ');
        std::size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
        if (sp2 != std::string::npos) {
            request.method = head.substr(0, sp1);
            request.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
            m_handler(request, fd);
        }
        ::close(fd);
    }
}

void SendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    // send may take only part of the bytes, so the loop goes on from there. An error ends it
    // quietly, as when the client has cancelled.
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// Each extra header must bring its own line end, because the blank line that closes the head
// follows directly.
void SendResponse(int fd, const std::string& status, const std::string& body, const std::string& extraHeaders)
{
    SendAll(fd, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
}

void WaitForClientToClose(int fd)
{
    // 100 polls of 100 ms make up the time limit. Data that arrives is read and dropped.
    for (int i = 0; i < 100; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[256];
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    }
}

} // namespace nettest

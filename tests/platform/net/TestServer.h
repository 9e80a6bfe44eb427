// A tiny HTTP server on 127.0.0.1 for the download tests: one thread that accepts
// connections one at a time and hands each request to the test's handler.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace nettest {

struct HttpRequest {
    std::string method;
    std::string path;
};

class TestHttpServer {
public:
    // The handler writes the whole response to the connection; the server closes it.
    using Handler = std::function<void(const HttpRequest&, int fd)>;
    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    unsigned Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    std::wstring WideUrl(const std::string& path) const;

private:
    void Serve();

    Handler m_handler;
    int m_listen = -1;
    unsigned m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void SendAll(int fd, const std::string& bytes);
// A complete response with Content-Length and "Connection: close".
void SendResponse(int fd, const std::string& status, const std::string& body, const std::string& extraHeaders = {});
// Waits (at most ten seconds) until the client closes the connection.
void WaitForClientToClose(int fd);

} // namespace nettest

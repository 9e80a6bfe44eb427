/*
 * Checks the blocking calls of CSocket against a real peer on the loopback address. ScriptedServer
 * runs a function that plays the peer on a second thread, and closes the connection when the
 * function returns. Promises let the test decide when the peer goes on, and the ten-second limits
 * on those waits keep the server's join from hanging when an ASSERT leaves a test early.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A server on 127.0.0.1 that accepts one connection and runs a script on it.
class ScriptedServer {
public:
    // Binds port 0, so the system picks a free port, and reads it back with getsockname. Listening
    // starts before the thread does, so a client may connect before accept4 has run.
    explicit ScriptedServer(std::function<void(int fd)> script)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, script] {
            int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            script(fd);
            ::close(fd);
        });
    }
    // The shutdown wakes a thread still waiting in accept4. The join lasts until the script has
    // returned, and the close comes after it so that the thread does not use a closed descriptor.
    ~ScriptedServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    UINT Port() const { return m_port; }

private:
    int m_listen = -1;
    UINT m_port = 0;
    std::thread m_thread;
};

void SendText(int fd, const std::string& text)
{
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// Reads byte by byte so that nothing after the line break is taken from the connection. The break
// stays in the result; a close or an error gives what came so far.
std::string ReadLine(int fd)
{
    std::string line;
    char c;
    while (::recv(fd, &c, 1, 0) == 1) {
        line += c;
        if (c == '\n')
            break;
    }
    return line;
}

// Makes one call. A close and an error both come back as an empty string, so tests that must tell
// them apart call Receive themselves.
std::string ReceiveSome(CSocket& s)
{
    char buffer[1024];
    int n = s.Receive(buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

TEST(Socket, GreetingThenAMultiLineReplyInPiecesThenClose)
{
    std::promise<void> piecesMayGo;
    std::shared_future<void> go = piecesMayGo.get_future().share();
    std::string commandSeen;
    ScriptedServer server([&](int fd) {
        SendText(fd, "220 ready\r\n");
        commandSeen = ReadLine(fd);
        SendText(fd, "250-fir");
        // Holds back the rest until the test has read the first piece; otherwise TCP could deliver
        // both together.
        go.wait_for(std::chrono::seconds(10));
        SendText(fd, "st line\r\n250 la");
        SendText(fd, "st line\r\n");
    });

    ASSERT_TRUE(AfxSocketInit());
    CSocket s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect(L"127.0.0.1", server.Port())) << CSocket::GetLastError();
    EXPECT_EQ(ReceiveSome(s), "220 ready\r\n");

    const std::string command = "EHLO host\r\n";
    EXPECT_EQ(s.Send(command.data(), static_cast<int>(command.size())), static_cast<int>(command.size()));

    // The first piece arrives alone: one Receive gives what is there, not a whole line.
    EXPECT_EQ(ReceiveSome(s), "250-fir");
    piecesMayGo.set_value();
    std::string reply;
    // The remaining two pieces may take one read or several. Joined, "250 la" and "st line" make
    // the last line that ends the loop.
    while (reply.find("250 last line\r\n") == std::string::npos) {
        std::string piece = ReceiveSome(s);
        ASSERT_FALSE(piece.empty());
        reply += piece;
    }
    EXPECT_EQ(reply, "st line\r\n250 last line\r\n");
    EXPECT_EQ(commandSeen, command);

    char c;
    EXPECT_EQ(s.Receive(&c, 1), 0) << "an orderly close reads as 0";
    s.Close();
}

TEST(Socket, ASilentServerTimesOut)
{
    std::promise<void> done;
    std::shared_future<void> finished = done.get_future().share();
    // Keeps the connection open without sending. Returning at once would close it, and Receive
    // would give 0 instead of a timeout.
    ScriptedServer server([&](int) { finished.wait_for(std::chrono::seconds(10)); });

    CSocket s;
    ASSERT_TRUE(s.Create());
    EXPECT_EQ(s.GetTimeout(), 30000u);
    s.SetTimeout(100);
    ASSERT_TRUE(s.Connect(L"127.0.0.1", server.Port()));
    char buffer[16];
    EXPECT_EQ(s.Receive(buffer, sizeof buffer), SOCKET_ERROR);
    EXPECT_EQ(CSocket::GetLastError(), WSAETIMEDOUT);
    done.set_value();
}

TEST(Socket, CancelBlockingCallFromAnotherThreadEndsTheWait)
{
    std::promise<void> done;
    std::shared_future<void> finished = done.get_future().share();
    ScriptedServer server([&](int) { finished.wait_for(std::chrono::seconds(10)); });

    CSocket s;
    ASSERT_TRUE(s.Create());
    // With no time limit set, the cancel has to be what ends the wait.
    s.SetTimeout(INFINITE);
    ASSERT_TRUE(s.Connect(L"127.0.0.1", server.Port()));
    std::thread canceller([&] {
        // Waits until a call is blocking, so that the cancel meets it in progress. The thread
        // starts after Connect has returned, so the call it sees is Receive.
        while (!s.IsBlocking())
            std::this_thread::yield();
        s.CancelBlockingCall();
    });
    char buffer[16];
    EXPECT_EQ(s.Receive(buffer, sizeof buffer), SOCKET_ERROR);
    EXPECT_EQ(CSocket::GetLastError(), WSAEINTR);
    canceller.join();
    done.set_value();
}

TEST(Socket, ARefusedConnectionFails)
{
    // A port that was bound and released has nobody listening.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(probe);

    CSocket s;
    ASSERT_TRUE(s.Create());
    EXPECT_FALSE(s.Connect(L"127.0.0.1", ntohs(a.sin_port)));
    EXPECT_EQ(CSocket::GetLastError(), WSAECONNREFUSED);
    // A failed Connect leaves no handle, although Create had succeeded.
    EXPECT_EQ(s.m_hSocket, INVALID_SOCKET);
}

TEST(Socket, AHostNameTriesEveryAddressUntilOneAccepts)
{
    // "localhost" may give ::1 before 127.0.0.1; the server listens on the latter only.
    ScriptedServer server([](int fd) { SendText(fd, "220 hi\r\n"); });
    CSocket s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect(L"localhost", server.Port())) << CSocket::GetLastError();
    EXPECT_EQ(ReceiveSome(s), "220 hi\r\n");
}

TEST(Socket, WritingToAClosedConnectionIsAnErrorNotASignal)
{
    ScriptedServer server([](int) {});
    CSocket s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect(L"127.0.0.1", server.Port()));
    char c;
    // Reading 0 proves that the server's close has arrived before the sending starts.
    ASSERT_EQ(s.Receive(&c, 1), 0);
    std::string block(65536, 'x');
    int result = 0;
    // The first sends may succeed, since data is accepted until the peer's reset comes back. The
    // loop stops at the first error and gives up after 100 blocks, or 6,553,600 bytes.
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i)
        result = s.Send(block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(CSocket::GetLastError(), WSAECONNRESET);
}

TEST(Socket, CallsOutOfOrderFail)
{
    CSocket s;
    char c = 0;
    EXPECT_FALSE(s.Connect(L"127.0.0.1", 25));
    EXPECT_EQ(CSocket::GetLastError(), WSAENOTSOCK);
    EXPECT_EQ(s.Send(&c, 1), SOCKET_ERROR);
    EXPECT_EQ(CSocket::GetLastError(), WSAENOTCONN);
    EXPECT_EQ(s.Receive(&c, 1), SOCKET_ERROR);
    EXPECT_EQ(CSocket::GetLastError(), WSAENOTCONN);
    EXPECT_FALSE(s.Create(0, SOCK_DGRAM));
    EXPECT_EQ(CSocket::GetLastError(), WSAEINVAL);

    char name[256] = {};
    EXPECT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_NE(name[0], '\0');
}

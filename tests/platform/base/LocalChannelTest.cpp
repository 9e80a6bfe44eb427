#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "FileTestSupport.h"
#include "platform/base/LocalChannel.h"
#include "platform/base/Paths.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::LocalBytes;
using dyvex::LocalClient;
using dyvex::LocalServer;

LocalBytes Bytes(const std::string& s)
{
    return LocalBytes(s.begin(), s.end());
}

CString SocketPath(const char* name)
{
    CString folder = dyvex::GetRuntimeFolder();
    EXPECT_FALSE(folder.IsEmpty());
    return dyvex::JoinPath(folder, CString(dyvex::PathFromNative(std::string(name))));
}

std::optional<LocalBytes> Reverse(const LocalBytes& in)
{
    return LocalBytes(in.rbegin(), in.rend());
}

TEST(LocalChannelTest, RuntimeFolderIsPrivate)
{
    CString folder = dyvex::GetRuntimeFolder();
    ASSERT_FALSE(folder.IsEmpty());
    struct stat st;
    ASSERT_EQ(lstat(dyvex::PathToNative(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(dyvex::PathToNative(folder).find("/dyvex"), std::string::npos);
}

TEST(LocalChannelTest, RequestAndReplyOnAThreadAndByPolling)
{
    CString path = SocketPath("echo.sock");
    {
        LocalServer server(path);
        ASSERT_TRUE(server.Start(Reverse));
        auto reply = LocalClient::Request(path, Bytes("abc"), 10000);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(*reply, Bytes("cba"));
        // The empty request and a payload of exactly the limit both go through.
        reply = LocalClient::Request(path, LocalBytes(), 10000);
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->empty());
        LocalBytes big(dyvex::kLocalChannelMaxPayload, 7);
        big[0] = 1;
        reply = LocalClient::Request(path, big, 10000);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->size(), big.size());
        EXPECT_EQ(reply->back(), 1);

        // A second server on a live socket is refused.
        LocalServer second(path);
        EXPECT_FALSE(second.Listen(Reverse));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    struct stat st;
    EXPECT_NE(lstat(dyvex::PathToNative(path).c_str(), &st), 0) << "the socket file is removed at Stop";

    LocalServer polled(path);
    ASSERT_TRUE(polled.Listen([](const LocalBytes& in) { LocalBytes out = Bytes("got ");
        out.insert(out.end(), in.begin(), in.end());
        return std::optional<LocalBytes>(out); }));
    std::optional<LocalBytes> reply;
    std::thread client([&] { reply = LocalClient::Request(path, Bytes("x"), 10000); });
    int served = 0;
    for (int i = 0; i < 100 && served == 0; ++i)
        served += polled.Poll(100);
    client.join();
    EXPECT_EQ(served, 1);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, Bytes("got x"));
}

// A socket that accepts connections into its backlog and never answers.
class SilentSocket {
public:
    explicit SilentSocket(const std::string& path)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, path.c_str());
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        EXPECT_EQ(listen(m_fd, 4), 0);
        m_path = path;
    }
    ~SilentSocket()
    {
        close(m_fd);
        unlink(m_path.c_str());
    }
    int Fd() const { return m_fd; }

private:
    int m_fd;
    std::string m_path;
};

TEST(LocalChannelTest, SilentServerTimesOut)
{
    CString path = SocketPath("silent.sock");
    SilentSocket silent(dyvex::PathToNative(path));
    auto reply = LocalClient::Request(path, Bytes("hello?"), 200);
    EXPECT_FALSE(reply.has_value());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));

    // And a server that closes without a reply is no reply either.
    LocalServer mute(SocketPath("mute.sock"));
    ASSERT_TRUE(mute.Start([](const LocalBytes&) { return std::optional<LocalBytes>(); }));
    EXPECT_FALSE(LocalClient::Request(SocketPath("mute.sock"), Bytes("x"), 10000).has_value());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));

    EXPECT_FALSE(LocalClient::Request(SocketPath("missing.sock"), Bytes("x"), 1000).has_value());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Sends raw bytes: 1 when a reply came, 0 when the server closed without one, -1 when
// it kept the connection open past the client's patience.
int RawExchange(const CString& path, const std::string& bytes)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, dyvex::PathToNative(path).c_str());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    timeval patience{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    char c;
    ssize_t n = recv(fd, &c, 1, 0);
    // A close with our bytes still unread arrives as a reset.
    bool reset = n < 0 && errno == ECONNRESET;
    close(fd);
    return n > 0 ? 1 : (n == 0 || reset) ? 0 : -1;
}

TEST(LocalChannelTest, OversizeAndForeignFramesAreRefused)
{
    CString path = SocketPath("limit.sock");
    std::atomic<int> calls{0};
    LocalServer server(path);
    // Far longer than the client waits, so a server that waited for the payload shows.
    server.SetRequestTimeout(60000);
    ASSERT_TRUE(server.Start([&](const LocalBytes& in) {
        ++calls;
        return std::optional<LocalBytes>(in);
    }));

    EXPECT_FALSE(LocalClient::Request(path, LocalBytes(dyvex::kLocalChannelMaxPayload + 1), 1000).has_value());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A header announcing 64 KiB + 1 is refused before the payload is read: the server
    // closes at once, although no payload follows.
    std::string oversize("\x01\x01\x00\x01\x00", 5);
    EXPECT_EQ(RawExchange(path, oversize), 0);
    std::string wrongVersion("\x02\x01\x00\x00\x00x", 6);
    EXPECT_EQ(RawExchange(path, wrongVersion), 0);
    EXPECT_EQ(RawExchange(path, std::string("\x01\x01\x00\x00\x00x", 6)), 1);
    EXPECT_EQ(calls.load(), 1);
}

TEST(LocalChannelTest, FolderThatIsNotPrivateIsRefused)
{
    dyvex::test::TempTree tree;
    tree.Folder("open", 0755);
    CString path = tree.WPath("open/s.sock");
    LocalServer server(path);
    EXPECT_FALSE(server.Listen(Reverse));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // A client refuses such a folder too, even with a live socket in it.
    SilentSocket planted(tree.Path("open/s.sock"));
    EXPECT_FALSE(LocalClient::Request(path, Bytes("x"), 1000).has_value());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // A link to a private folder is not the folder.
    tree.Folder("private", 0700);
    tree.Link(tree.Path("private"), "link");
    LocalServer viaLink(tree.WPath("link/s.sock"));
    EXPECT_FALSE(viaLink.Listen(Reverse));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // Something other than a socket in the socket's place is left alone.
    tree.File("private/s.sock", "data", 0600);
    LocalServer overFile(tree.WPath("private/s.sock"));
    EXPECT_FALSE(overFile.Listen(Reverse));
    EXPECT_EQ(tree.Read("private/s.sock"), "data");
}

} // namespace

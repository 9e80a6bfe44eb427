/*
 * Downloads from a local TestHttpServer and checks the result code, the cache folder and the
 * sequence of callback calls. Fetch runs a download and keeps the returned name in cacheFile.
 * RecordingCallback turns start, progress and stop calls into lines of text, which a test compares
 * whole or by the last entry, and its hook lets a test cancel or signal in the middle of a
 * download. The tests share one cache folder on disk, so SetUp empties it and they can count the
 * files left behind.
 */
#include "platform/net/UrlDownload.h"

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/net/TestServer.h"

using nettest::HttpRequest;
using nettest::SendAll;
using nettest::SendResponse;
using nettest::TestHttpServer;

namespace {

// Writes every call down; answers E_ABORT where the test asks it to.
class RecordingCallback : public IBindStatusCallback {
public:
    // Clears the output first, so that an unsupported interface leaves a null pointer. No
    // reference is counted: the tests keep the object on their stack, and AddRef and Release
    // return fixed numbers.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IBindStatusCallback))
            return E_NOINTERFACE;
        *ppv = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnStartBinding(DWORD, IBinding* pib) override
    {
        calls.push_back("start");
        if (pib) {
            // The reference keeps the binding valid as long as this object, so a test may call it
            // from another thread. The destructor gives it back.
            pib->AddRef();
            binding = pib;
        }
        return S_OK;
    }
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return S_OK; }
    // Writes "status progress/maximum text". If the last entry is "5 1000/3000" and a data report
    // of 3000 follows, that entry becomes "5 3000/3000" and the list does not grow.
    STDMETHODIMP OnProgress(ULONG progress, ULONG maximum, ULONG status, LPCWSTR text) override
    {
        std::ostringstream line;
        line << status << " " << progress << "/" << maximum << " " << dyvex::WideToUtf8(std::wstring(text ? text : L""));
        // Runs of data reports depend on how the bytes arrive: keep the last of a run.
        if (status == BINDSTATUS_DOWNLOADINGDATA && !calls.empty() && calls.back().rfind("5 ", 0) == 0)
            calls.back() = line.str();
        else
            calls.push_back(line.str());
        // Runs after the entry is written, so a report that the test answers with E_ABORT is still
        // on record.
        if (onProgress)
            return onProgress(status);
        return S_OK;
    }
    STDMETHODIMP OnStopBinding(HRESULT hr, LPCWSTR) override
    {
        std::ostringstream line;
        // Written as an unsigned 32-bit number in hexadecimal: E_ABORT reads "stop 80004004" and
        // S_OK "stop 0".
        line << "stop " << std::hex << static_cast<std::uint32_t>(hr);
        calls.push_back(line.str());
        return S_OK;
    }
    STDMETHODIMP GetBindInfo(DWORD*, BINDINFO*) override { return S_OK; }
    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    ~RecordingCallback()
    {
        if (binding)
            binding->Release();
    }

    std::vector<std::string> calls;
    std::function<HRESULT(ULONG)> onProgress;
    IBinding* binding = nullptr;
};

// A folder that cannot be opened gives an empty list, just like an empty folder.
std::vector<std::string> ListFolder(const CString& folder)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dyvex::PathToNative(folder).c_str());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    ::closedir(d);
    return names;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::wstring& path)
{
    std::ifstream in(dyvex::PathToNative(CString(path.c_str())), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UrlDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A proxy from the environment would take the loopback requests elsewhere.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(v);
        // Each test starts with an empty cache, also when all run in one process.
        CString folder = dyvex::GetDownloadCacheFolder();
        // The name is appended directly, so the folder path has to end with a separator.
        for (const std::string& name : ListFolder(folder))
            ::unlink((dyvex::PathToNative(folder) + name).c_str());
    }

    HRESULT Fetch(const std::wstring& url, IBindStatusCallback* callback)
    {
        // The filler tells a buffer that the call cleared, which gives an empty cacheFile, from
        // one it did not write to.
        wchar_t name[260] = L"untouched";
        HRESULT hr = URLDownloadToCacheFileW(nullptr, url.c_str(), name, 260, 0, callback);
        cacheFile = name;
        return hr;
    }

    std::wstring cacheFile;
};

const std::string kBody(3000, 'p');

} // namespace

TEST_F(UrlDownload, ReportsTheProgressSequenceAndWritesTheCacheFile)
{
    TestHttpServer server([](const HttpRequest& r, int fd) {
        if (r.path == "/downloads/pad_file.xml")
            SendResponse(fd, "200 OK", kBody);
        else
            SendResponse(fd, "404 Not Found", "");
    });
    RecordingCallback cb;
    std::string url = server.Url("/downloads/pad_file.xml");
    ASSERT_EQ(Fetch(server.WideUrl("/downloads/pad_file.xml"), &cb), S_OK);

    CString folder = dyvex::GetDownloadCacheFolder();
    ASSERT_EQ(cacheFile.rfind(folder.GetString(), 0), 0u) << dyvex::WideToUtf8(cacheFile);
    // The 13 characters are a dash and the 12 of pad_file.xml, the last part of the address.
    EXPECT_EQ(cacheFile.substr(cacheFile.size() - 13), L"-pad_file.xml");
    EXPECT_EQ(ReadFile(cacheFile), kBody);
    std::string cachePath = dyvex::WideToUtf8(cacheFile);
    // The leading numbers are BINDSTATUS values: 1 finds the host, 2 connects, 4 to 6 begin, carry
    // and end the data, and 14 names the cache file. The sizes stay 0/0 until the length of the
    // body is known.
    std::vector<std::string> expected = {
        "start",
        "1 0/0 127.0.0.1",
        "2 0/0 127.0.0.1",
        "4 0/3000 " + url,
        "5 3000/3000 " + url,
        "6 3000/3000 " + url,
        "14 3000/3000 " + cachePath,
        "stop 0",
    };
    EXPECT_EQ(cb.calls, expected);
    // Nothing but the finished file is left in the cache: no temporary names.
    EXPECT_EQ(ListFolder(folder).size(), 1u);

    // A second download of the same address replaces the same cache file.
    std::wstring first = cacheFile;
    ASSERT_EQ(Fetch(server.WideUrl("/downloads/pad_file.xml"), nullptr), S_OK);
    EXPECT_EQ(cacheFile, first);
    EXPECT_EQ(ListFolder(folder).size(), 1u);
}

TEST_F(UrlDownload, FollowsARedirectAndReportsIt)
{
    TestHttpServer server([](const HttpRequest& r, int fd) {
        if (r.path == "/old")
            SendResponse(fd, "302 Found", "moved", "Location: /new/pad.xml\r\n");
        else if (r.path == "/new/pad.xml")
            SendResponse(fd, "200 OK", "<pad/>");
        else
            SendResponse(fd, "404 Not Found", "");
    });
    RecordingCallback cb;
    ASSERT_EQ(Fetch(server.WideUrl("/old"), &cb), S_OK);
    EXPECT_EQ(ReadFile(cacheFile), "<pad/>") << "the body of the redirect itself is not kept";
    std::string target = server.Url("/new/pad.xml");
    // Status 3 names the new address, and the data reports after it carry that address. Connecting
    // is reported again, finding the host is not. The 6 is the length of the final body; the 5
    // bytes of "moved" do not show up.
    std::vector<std::string> expected = {
        "start",
        "1 0/0 127.0.0.1",
        "2 0/0 127.0.0.1",
        "3 0/0 " + target,
        "2 0/0 127.0.0.1", // the server closed the first connection
        "4 0/6 " + target,
        "5 6/6 " + target,
        "6 6/6 " + target,
        "14 6/6 " + dyvex::WideToUtf8(cacheFile),
        "stop 0",
    };
    EXPECT_EQ(cb.calls, expected);
}

// Each case must return its own code, pass the same code to OnStopBinding, clear the name and
// leave the cache empty. /loop redirects to itself, /elsewhere leads away from HTTP, and /short
// promises 100 bytes but sends 11 before the connection closes.
TEST_F(UrlDownload, FailuresLeaveNoFile)
{
    TestHttpServer server([](const HttpRequest& r, int fd) {
        if (r.path == "/missing")
            SendResponse(fd, "404 Not Found", "<html>no</html>");
        else if (r.path == "/gone")
            SendResponse(fd, "410 Gone", "");
        else if (r.path == "/broken")
            SendResponse(fd, "500 Internal Server Error", "oops");
        else if (r.path == "/loop")
            SendResponse(fd, "302 Found", "", "Location: /loop\r\n");
        else if (r.path == "/elsewhere")
            SendResponse(fd, "302 Found", "", "Location: file:///etc/passwd\r\n");
        else if (r.path == "/short")
            SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly a part");
    });
    struct Case {
        const char* path;
        HRESULT expected;
    } cases[] = {
        {"/missing", INET_E_RESOURCE_NOT_FOUND},  {"/gone", INET_E_RESOURCE_NOT_FOUND},
        {"/broken", INET_E_DOWNLOAD_FAILURE},     {"/loop", INET_E_REDIRECT_FAILED},
        {"/elsewhere", INET_E_REDIRECT_FAILED},   {"/short", INET_E_DOWNLOAD_FAILURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingCallback cb;
        EXPECT_EQ(Fetch(server.WideUrl(c.path), &cb), c.expected);
        EXPECT_EQ(cacheFile, L"");
        ASSERT_FALSE(cb.calls.empty());
        std::ostringstream stop;
        stop << "stop " << std::hex << static_cast<std::uint32_t>(c.expected);
        EXPECT_EQ(cb.calls.back(), stop.str());
        EXPECT_TRUE(ListFolder(dyvex::GetDownloadCacheFolder()).empty());
    }
}

TEST_F(UrlDownload, AFailedDownloadLeavesTheTargetFileAsItWas)
{
    TestHttpServer server([](const HttpRequest&, int fd) { SendResponse(fd, "404 Not Found", "nope"); });
    CString target = dyvex::JoinPath(dyvex::PathFromNative(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp"),
                                     L"kept.xml");
    // The file exists beforehand: a download that opened the target for writing before it knew the
    // answer would have emptied it.
    std::ofstream(dyvex::PathToNative(target)) << "old contents";
    EXPECT_EQ(URLDownloadToFileW(nullptr, server.WideUrl("/x").c_str(), target, 0, nullptr),
              INET_E_RESOURCE_NOT_FOUND);
    EXPECT_EQ(ReadFile(target.GetString()), "old contents");
}

TEST_F(UrlDownload, EAbortFromOnProgressCancels)
{
    TestHttpServer server([](const HttpRequest&, int fd) {
        // Sends 10 of the promised 100000 bytes and then keeps the connection open, so the
        // download is still unfinished when the callback answers.
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\nfirst part");
        nettest::WaitForClientToClose(fd);
    });
    RecordingCallback cb;
    cb.onProgress = [](ULONG status) { return status == BINDSTATUS_DOWNLOADINGDATA ? E_ABORT : S_OK; };
    EXPECT_EQ(Fetch(server.WideUrl("/pad.xml"), &cb), E_ABORT);
    EXPECT_EQ(cacheFile, L"");
    EXPECT_EQ(cb.calls.back(), "stop 80004004");
    EXPECT_TRUE(ListFolder(dyvex::GetDownloadCacheFolder()).empty());
}

TEST_F(UrlDownload, AbortFromAnotherThreadCancelsAStalledDownload)
{
    TestHttpServer server([](const HttpRequest&, int fd) {
        SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\nfirst part");
        nettest::WaitForClientToClose(fd);
    });
    RecordingCallback cb;
    std::promise<void> dataArrived;
    // A promise can be set once and a second set_value would throw, so the flag lets just the
    // first data report signal.
    bool signalled = false;
    cb.onProgress = [&](ULONG status) {
        if (status == BINDSTATUS_DOWNLOADINGDATA && !signalled) {
            signalled = true;
            dataArrived.set_value();
        }
        return S_OK;
    };
    // Waits for the first data report; by then OnStartBinding has stored the binding that is
    // aborted here.
    std::thread aborter([&, arrived = dataArrived.get_future()]() mutable {
        arrived.wait();
        cb.binding->Abort();
    });
    EXPECT_EQ(Fetch(server.WideUrl("/pad.xml"), &cb), E_ABORT);
    // If the download ended before any data came, the thread would wait for ever, and the join
    // below with it.
    if (!signalled)
        dataArrived.set_value();
    aborter.join();
    EXPECT_EQ(cb.calls.back(), "stop 80004004");
    EXPECT_TRUE(ListFolder(dyvex::GetDownloadCacheFolder()).empty());
}

// The scheme may be in capitals, and path and port may be missing, but a host without blanks is
// required. S_FALSE is a success code, so callers have to compare with S_OK instead of using
// SUCCEEDED. A null address is an error, E_INVALIDARG.
TEST_F(UrlDownload, OnlyHttpAndHttpsAddressesAreValid)
{
    struct Case {
        const wchar_t* url;
        HRESULT expected;
    } cases[] = {
        {L"http://example.com/downloads/pad_file.xml", S_OK},
        {L"https://example.com", S_OK},
        {L"HTTP://example.com:8080/x?y=1", S_OK},
        {L"ftp://example.com/pad.xml", S_FALSE},
        {L"file:///etc/passwd", S_FALSE},
        {L"example.com/pad.xml", S_FALSE},
        {L"http://", S_FALSE},
        {L"http://exa mple.com/", S_FALSE},
        {L"", S_FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidURL(nullptr, c.url, 0), c.expected) << dyvex::WideToUtf8(std::wstring(c.url));
    EXPECT_EQ(IsValidURL(nullptr, nullptr, 0), E_INVALIDARG);

    RecordingCallback cb;
    EXPECT_EQ(Fetch(L"file:///etc/passwd", &cb), INET_E_INVALID_URL);
    EXPECT_TRUE(cb.calls.empty()) << "nothing is started for an address that cannot be fetched";
}

TEST_F(UrlDownload, ACacheNameThatDoesNotFitIsRefusedBeforeDownloading)
{
    // Atomic because the handler counts on the server's thread while the test reads the number
    // here.
    std::atomic<int> requests{0};
    TestHttpServer server([&](const HttpRequest&, int fd) {
        ++requests;
        SendResponse(fd, "200 OK", "x");
    });
    // Eight characters are too few for the folder and the name. The call has to notice this before
    // it sends a request, and still leave an empty string in the buffer.
    wchar_t name[8];
    EXPECT_EQ(URLDownloadToCacheFileW(nullptr, server.WideUrl("/pad.xml").c_str(), name, 8, 0, nullptr),
              E_OUTOFMEMORY);
    EXPECT_EQ(name[0], L'\0');
    EXPECT_EQ(requests, 0);
}

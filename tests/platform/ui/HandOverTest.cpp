// Two instances of the program meeting through the window directory: the second finds
// the first by its window property and hands its request over as WM_COPYDATA.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Handle.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Messages.h"
#include "platform/base/Process.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/Sync.h"
#include "platform/base/TempFiles.h"
#include "platform/base/WinError.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/shell/WindowDirectory.h"
#include "platform/ui/test/UiTestHarness.h"

#define DYVEX_TEST_PEER DYVEX_UI_TEST_PEER
#include "platform/base/TestPeer.h"

using namespace dyvex::test;

namespace {

constexpr DWORD kGuardMs = 60000; // only against a hung peer; nothing waits for it

// A record of the hand-over's layout: five fields of 260 UTF-16LE units, four flags.
std::vector<BYTE> MakeRecord()
{
    std::vector<BYTE> record(2604, 0);
    const wchar_t* paths[] = {L"/home/u/left file.txt", L"/home/u/r\u00e9ght.txt", L"", L"/home/u/merged.txt",
                              L"/tmp/out.diff"};
    for (int field = 0; field < 5; ++field) {
        std::size_t at = static_cast<std::size_t>(field) * 520;
        for (const wchar_t* p = paths[field]; *p; ++p, at += 2) {
            record[at] = static_cast<BYTE>(*p & 0xFF);
            record[at + 1] = static_cast<BYTE>(*p >> 8);
        }
    }
    record[2600] = 1;
    record[2603] = 1;
    return record;
}

CString WriteRecord(const std::vector<BYTE>& record)
{
    CString path = dyvex::GetPrivateTempFolder() + L"/record.bin";
    std::string narrow = dyvex::WideToUtf8(path.GetString(), path.GetLength());
    FILE* f = std::fopen(narrow.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
        std::fwrite(record.data(), 1, record.size(), f);
        std::fclose(f);
    }
    return path;
}

struct Received {
    WPARAM wParam;
    ULONG_PTR dwData;
    std::vector<BYTE> bytes;
    bool peerEndedBeforeReturn = false;
};

// The first instance's main window.
class FirstInstanceWnd : public CWnd {
public:
    std::vector<Received> received;
    LRESULT answer = 1;
    // Replies at once and then waits for this process to end before returning.
    HANDLE waitAfterReply = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_COPYDATA)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
        Received r{wParam, cds->dwData, {}};
        const BYTE* data = static_cast<const BYTE*>(cds->lpData);
        r.bytes.assign(data, data + cds->cbData);
        if (waitAfterReply) {
            EXPECT_TRUE(ReplyMessage(answer));
            r.peerEndedBeforeReturn = WaitForSingleObject(waitAfterReply, kGuardMs) == WAIT_OBJECT_0;
        }
        received.push_back(r);
        return answer;
    }
};

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override { UiTestHarness::Get(); }
    void TearDown() override { dyvex::ui::SetRemoteSendTimeout(30000); }

    bool CreateFirstInstance(FirstInstanceWnd& wnd)
    {
        if (!wnd.CreateEx(0, nullptr, L"first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 310), nullptr,
                          0))
            return false;
        UiTestHarness::Get().Pump();
        return SetPropW(wnd.m_hWnd, L"Dyvex", reinterpret_cast<HANDLE>(1)) != FALSE;
    }

    // Starts the second instance; its exit code, once it has ended, with this thread
    // serving the sends that reach it meanwhile.
    static DWORD RunSecondInstance(const CString& recordFile, HANDLE* process = nullptr)
    {
        HANDLE h = dyvex::SpawnProcess({CString(DYVEX_UI_TEST_PEER), L"hand-over", recordFile});
        EXPECT_NE(h, nullptr);
        if (h == nullptr)
            return 999;
        if (process) {
            *process = h;
            return 0;
        }
        EXPECT_EQ(WaitForSingleObject(h, kGuardMs), WAIT_OBJECT_0);
        DWORD code = 999;
        GetExitCodeProcess(h, &code);
        CloseHandle(h);
        return code;
    }

    // The first window of another process with the property, by the walk the second
    // instance makes.
    static HWND FindPeerWindow()
    {
        for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (dyvex::ui::IsRemoteWindow(h) && GetPropW(h, L"Dyvex"))
                return h;
        }
        return nullptr;
    }
};

TEST_F(HandOverTest, TheSecondInstanceHandsTheExactRecordOverAndEnds)
{
    FirstInstanceWnd first;
    ASSERT_TRUE(CreateFirstInstance(first));
    // Minimised: the hand-over restores it and brings it forward.
    ShowWindow(first.m_hWnd, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(first.m_hWnd));

    const std::vector<BYTE> record = MakeRecord();
    EXPECT_EQ(RunSecondInstance(WriteRecord(record)), 1u);
    UiTestHarness::Get().Pump();

    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(first.received[0].dwData, 0u);
    EXPECT_EQ(first.received[0].wParam, 0u);
    EXPECT_EQ(first.received[0].bytes, record);
    EXPECT_FALSE(IsIconic(first.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(first.m_hWnd));
    first.DestroyWindow();
}

TEST_F(HandOverTest, ASecondInstanceFindsNoWindowWithoutTheProperty)
{
    FirstInstanceWnd first;
    ASSERT_TRUE(first.CreateEx(0, nullptr, L"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 410, 310),
                               nullptr, 0));
    EXPECT_EQ(RunSecondInstance(WriteRecord(MakeRecord())), 100u);
    EXPECT_TRUE(first.received.empty());
    first.DestroyWindow();
}

TEST_F(HandOverTest, AnEarlyReplyLetsTheSenderGoOnWhileTheHandlerRuns)
{
    FirstInstanceWnd first;
    first.answer = 7;
    ASSERT_TRUE(CreateFirstInstance(first));
    HANDLE peer = nullptr;
    RunSecondInstance(WriteRecord(MakeRecord()), &peer);
    ASSERT_NE(peer, nullptr);
    // The handler replies and then waits for the sender to end: that can only happen
    // when the reply reached it before the handler returned.
    first.waitAfterReply = peer;
    ASSERT_EQ(WaitForSingleObject(peer, kGuardMs), WAIT_OBJECT_0);
    UiTestHarness::Get().Pump();
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_TRUE(first.received[0].peerEndedBeforeReturn);
    DWORD code = 0;
    GetExitCodeProcess(peer, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(peer);
    first.DestroyWindow();
}

TEST_F(HandOverTest, ASendToAPeerThatNeverAnswersTimesOutWithZero)
{
    TestPeer peer({"receiver", "silent"});
    ASSERT_EQ(peer.ReadLine().rfind("ready ", 0), 0u);
    HWND remote = FindPeerWindow();
    ASSERT_NE(remote, nullptr);

    dyvex::ui::SetRemoteSendTimeout(200);
    std::vector<BYTE> record = MakeRecord();
    COPYDATASTRUCT cds{0, static_cast<DWORD>(record.size()), record.data()};
    SetLastError(0);
    EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // The peer did get it; it answers only now, to a sender that has given up.
    EXPECT_EQ(peer.ReadLine(), "received");
    peer.Send("go");
    EXPECT_EQ(peer.ReadLine(), "released");
    EXPECT_EQ(peer.Ask("count"), "count 1");
    peer.Send("quit");
    EXPECT_EQ(peer.ExitCode(), 0);
}

TEST_F(HandOverTest, ARemoteWindowTakesOnlyTheCallsThatCross)
{
    TestPeer peer({"receiver", "normal"});
    ASSERT_EQ(peer.ReadLine().rfind("ready ", 0), 0u);
    HWND remote = FindPeerWindow();
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(IsWindow(remote));
    EXPECT_TRUE(IsWindowVisible(remote));
    EXPECT_EQ(GetPropW(remote, L"dyvex"), reinterpret_cast<HANDLE>(1)); // names ignore case
    EXPECT_EQ(GetPropW(remote, L"Other"), nullptr);
    // The same window keeps its handle from one walk to the next.
    EXPECT_EQ(FindPeerWindow(), remote);

    struct Found {
        HWND wanted;
        bool seen;
    } found{remote, false};
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Found*>(p);
            f->seen = f->seen || h == f->wanted;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    EXPECT_TRUE(found.seen);

    // Sizes at and over the limit; the block arrives as it was.
    std::vector<BYTE> big(dyvex::ui::kMaxRemoteCopyData + 1, 0);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<BYTE>(i * 7);
    COPYDATASTRUCT over{3, static_cast<DWORD>(big.size()), big.data()};
    SetLastError(0);
    EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&over)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    COPYDATASTRUCT atLimit{9, static_cast<DWORD>(dyvex::ui::kMaxRemoteCopyData), big.data()};
    EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&atLimit)), 5);
    unsigned long sum = 0;
    for (std::size_t i = 0; i < dyvex::ui::kMaxRemoteCopyData; ++i)
        sum += big[i];
    EXPECT_EQ(peer.ReadLine(), "copydata 9 " + std::to_string(dyvex::ui::kMaxRemoteCopyData) + " " + std::to_string(sum));
    COPYDATASTRUCT empty{4, 0, nullptr};
    EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 5);
    EXPECT_EQ(peer.ReadLine(), "copydata 4 0 0");

    // No other message crosses.
    EXPECT_EQ(SendMessageW(remote, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(SendMessageW(remote, WM_USER + 1, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(remote, WM_COPYDATA, 0, 0));
    EXPECT_EQ(peer.Ask("count"), "count 2");

    ShowWindow(remote, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(remote));
    EXPECT_EQ(peer.Ask("state"), "state 1 1");
    ShowWindow(remote, SW_RESTORE);
    EXPECT_FALSE(IsIconic(remote));
    EXPECT_TRUE(SetForegroundWindow(remote));
    EXPECT_EQ(peer.Ask("state"), "state 1 0");
    ShowWindow(remote, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(remote));
    EXPECT_EQ(peer.Ask("state"), "state 0 0");

    peer.Send("quit");
    EXPECT_EQ(peer.ExitCode(), 0);
    EXPECT_FALSE(IsWindow(remote));
    EXPECT_EQ(GetPropW(remote, L"Dyvex"), nullptr);
    EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
}

TEST_F(HandOverTest, AReceiverThatCallsBackIntoTheSenderIsServedWhileTheSenderWaits)
{
    FirstInstanceWnd self;
    self.answer = 40;
    ASSERT_TRUE(self.CreateEx(0, nullptr, L"self", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 210, 110), nullptr,
                              0));
    ASSERT_TRUE(SetPropW(self.m_hWnd, L"Callback", reinterpret_cast<HANDLE>(1)));
    TestPeer peer({"receiver", "callback"});
    ASSERT_EQ(peer.ReadLine().rfind("ready ", 0), 0u);
    HWND remote = FindPeerWindow();
    ASSERT_NE(remote, nullptr);

    BYTE data[] = {1, 2, 3, 250};
    COPYDATASTRUCT cds{11, sizeof data, data};
    EXPECT_EQ(SendMessageW(remote, WM_COPYDATA, reinterpret_cast<WPARAM>(self.m_hWnd), reinterpret_cast<LPARAM>(&cds)),
              41);
    ASSERT_EQ(self.received.size(), 1u);
    EXPECT_EQ(self.received[0].dwData, 11u);
    EXPECT_EQ(self.received[0].bytes, std::vector<BYTE>(data, data + sizeof data));
    // The peer's window came as its sender: a remote handle to that very window.
    EXPECT_EQ(reinterpret_cast<HWND>(self.received[0].wParam), remote);
    peer.Send("quit");
    EXPECT_EQ(peer.ExitCode(), 0);
    self.DestroyWindow();
}

TEST_F(HandOverTest, EntriesOfProcessesThatAreGoneAreSkippedAndRemoved)
{
    CString folder = dyvex::GetRuntimeFolder();
    ASSERT_FALSE(folder.IsEmpty());
    // Left by a process that ended without removing its socket (pid_max is smaller).
    std::string stale = dyvex::WideToUtf8(folder.GetString(), folder.GetLength()) + "/wnd-2147483000.sock";
    std::string other = dyvex::WideToUtf8(folder.GetString(), folder.GetLength()) + "/wnd-notapid.sock";
    // A socket nobody listens on any more, as a process that was killed leaves it.
    for (const std::string& path : {stale, other}) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), nullptr);
    EXPECT_NE(access(stale.c_str(), F_OK), 0);
    EXPECT_EQ(access(other.c_str(), F_OK), 0) << "names that are not ours are left alone";
}

} // namespace

namespace {

// Where a top-level window stands among the others, counting from the top.
int StackPosition(HWND window)
{
    int at = 0;
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT), ++at) {
        if (h == window)
            return at;
    }
    return -1;
}

TEST(ForegroundTest, ABroughtForwardWindowKeepsTheDialogItRunsAboveIt)
{
    // A request handed over while the program asks a question brings its main window
    // forward; the question must stay in front of it, or the program looks stuck.
    UiTestHarness::Get();
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                              nullptr));
    CWnd question;
    ASSERT_TRUE(question.CreateEx(0, AfxRegisterWndClass(0), L"question", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                  main.m_hWnd, nullptr));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), L"other", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, nullptr,
                               nullptr));
    main.EnableWindow(FALSE);  // as a modal question does
    UiTestHarness::Get().Pump();
    ASSERT_TRUE(SetForegroundWindow(main.m_hWnd));
    UiTestHarness::Get().Pump();
    EXPECT_LT(StackPosition(question.m_hWnd), StackPosition(main.m_hWnd));
    EXPECT_LT(StackPosition(main.m_hWnd), StackPosition(other.m_hWnd));
    main.EnableWindow(TRUE);
    other.DestroyWindow();
    question.DestroyWindow();
    main.DestroyWindow();
}

} // namespace

// The other process of the window-directory tests: another instance of the program,
// with windows of its own. Commands come from argv:
//
//   hand-over <record file>
//       the second instance: walks the desktop's windows for the first one with the
//       property "Dyvex", shows it when hidden, restores it when minimised, brings it to
//       the front and sends it the file's bytes as WM_COPYDATA (dwData 0, wParam 0).
//       Exits with the send's result (0..63), 100 when no window has the property,
//       101 when the file cannot be read.
//   receiver <normal|silent|callback>
//       a first instance: a visible top-level window with the property "Dyvex", then
//       "ready <pid>" on stdout. Instructions on stdin, one answer line each:
//         state -> "state <visible 0|1> <iconic 0|1>"
//         count -> "count <WM_COPYDATA messages received>"
//         quit  -> ends (as does the end of input).
//       normal: each WM_COPYDATA prints "copydata <dwData> <cbData> <byte sum>" and
//       returns 5. silent: it prints "received", then waits, without answering, for a
//       line "go", prints "released" and returns 1. callback: it sends the same block
//       on, as WM_COPYDATA, to the first window of another process with the property
//       "Callback", and returns what that returned plus 1.
//   Started under the name "xdg-open" (a link in the test's bin folder), it writes its
//   arguments, each ended by a NUL, to the file named by DYVEX_FAKE_OPEN_LOG (whole:
//   written aside and renamed) and exits with 0.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/MessageQueue.h"
#include "platform/base/Messages.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/shell/WindowDirectory.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

void Reply(const std::string& line)
{
    std::cout << line << std::endl;
}

// Lines from stdin without stdio's buffering, so waiting on the descriptor is exact.
class LineReader {
public:
    // 1: a line; 0: none within the time; -1: end of input.
    int Read(std::string& line, int timeoutMs)
    {
        for (;;) {
            std::size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return 1;
            }
            if (m_eof)
                return -1;
            pollfd p = {0, POLLIN, 0};
            int ready = poll(&p, 1, timeoutMs);
            if (ready <= 0)
                return 0;
            char chunk[256];
            ssize_t n = read(0, chunk, sizeof chunk);
            if (n <= 0)
                m_eof = true;
            else
                m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    std::string m_buffer;
    bool m_eof = false;
};

LineReader g_stdin;

int HandOver(const char* file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && !in.good())
        return 101;
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h && IsWindow(h); h = GetWindow(h, GW_HWNDNEXT)) {
        if (GetPropW(h, L"Dyvex") == nullptr)
            continue;
        if (!IsWindowVisible(h))
            ShowWindow(h, SW_SHOWNORMAL);
        else if (IsIconic(h))
            ShowWindow(h, SW_RESTORE);
        SetForegroundWindow(h);
        COPYDATASTRUCT cds{0, static_cast<DWORD>(record.size()), record.data()};
        LRESULT result = SendMessageW(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        return static_cast<int>(result & 63);
    }
    return 100;
}

class ReceiverWnd : public CWnd {
public:
    explicit ReceiverWnd(std::string mode) : m_mode(std::move(mode)) {}
    int m_count = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_COPYDATA)
            return CWnd::WindowProc(message, wParam, lParam);
        ++m_count;
        auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
        if (m_mode == "callback") {
            for (HWND h = ::GetWindow(GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
                if (dyvex::ui::IsRemoteWindow(h) && GetPropW(h, L"Callback"))
                    return ::SendMessageW(h, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), lParam) + 1;
            }
            return 0;
        }
        if (m_mode == "silent") {
            Reply("received");
            std::string line;
            while (g_stdin.Read(line, -1) == 1 && line != "go") {
            }
            Reply("released");
            return 1;
        }
        unsigned long sum = 0;
        for (DWORD i = 0; i < cds->cbData; ++i)
            sum += static_cast<const BYTE*>(cds->lpData)[i];
        Reply("copydata " + std::to_string(cds->dwData) + " " + std::to_string(cds->cbData) + " " +
              std::to_string(sum));
        return 5;
    }

private:
    std::string m_mode;
};

int Receiver(const std::string& mode)
{
    auto& harness = dyvex::test::UiTestHarness::Get();
    ReceiverWnd wnd(mode);
    if (!wnd.CreateEx(0, nullptr, L"receiver", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 350, 250), nullptr, 0))
        return 64;
    SetPropW(wnd.m_hWnd, L"Dyvex", reinterpret_cast<HANDLE>(1));
    harness.Pump();
    Reply("ready " + std::to_string(getpid()));
    for (;;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        harness.Pump();
        std::string line;
        int got = g_stdin.Read(line, 0);
        if (got < 0 || (got == 1 && line == "quit"))
            break;
        if (got == 0)
            continue;
        if (line == "state")
            Reply("state " + std::to_string(IsWindowVisible(wnd.m_hWnd) ? 1 : 0) + " " +
                  std::to_string(IsIconic(wnd.m_hWnd) ? 1 : 0));
        else if (line == "count")
            Reply("count " + std::to_string(wnd.m_count));
        else
            Reply("unknown");
    }
    wnd.DestroyWindow();
    harness.Pump();
    return 0;
}

} // namespace

int FakeOpener(int argc, char** argv)
{
    const char* log = std::getenv("DYVEX_FAKE_OPEN_LOG");
    if (log == nullptr)
        return 64;
    std::string part = std::string(log) + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\0';
        if (!out.good())
            return 64;
    }
    return std::rename(part.c_str(), log) == 0 ? 0 : 64;
}

int main(int argc, char** argv)
{
    std::string self = argv[0];
    if (self.substr(self.rfind('/') + 1) == "xdg-open")
        return FakeOpener(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "hand-over")
        return HandOver(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "receiver")
        return Receiver(argv[2]);
    std::fprintf(stderr, "platform_ui_test_peer: unknown command\n");
    return 64;
}

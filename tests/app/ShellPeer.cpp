// The program with stand-in compare windows, for the tests that run two instances: it
// writes "ready" once started (or "ended" when it handed its request over or stopped)
// and every request its windows receive, one a line, on standard output. SIGUSR1 closes
// every tab, as their user would; SIGUSR2 writes "waiting N", the number of later
// starts still waiting for their tabs.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "FakeFrames.h"
#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "platform/base/MessageQueue.h"
#include "platform/ui/docview/WinMain.h"

namespace {

void OnSignal(int sig)
{
    CMainFrame* main = GetMainFrameWnd();
    if (main == nullptr || !IsWindow(main->m_hWnd))
        return;
    if (sig == SIGUSR2) {
        std::printf("waiting %zu\n", main->GetHandOverWaiterCount());
        std::fflush(stdout);
        return;
    }
    for (CVxMDIChildWndEx* tab : main->GetChildrenOfKind(kChildOther))
        tab->SendMessage(WM_CLOSE);
}

// Blocked here, before any thread starts, so that only the listening thread takes them.
void ListenForSignals()
{
    static sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) != 0)
                return;
            dyvex::RunOnUiThread([sig] { OnSignal(sig); }, false);
        }
    }).detach();
}

class PeerApp : public CVxCodeApp {
public:
    BOOL InitInstance() override
    {
        BOOL ok = CVxCodeApp::InitInstance();
        std::printf("%s\n", ok ? "ready" : "ended");
        std::fflush(stdout);
        return ok;
    }
};

} // namespace

int main(int argc, char** argv)
{
    ListenForSignals();
    fake::RegisterFakeFrames();
    fake::EchoEvents(true);
    // A report that is never finished keeps an unattended run going.
    fake::SetReportPending(std::getenv("DYVEX_PEER_REPORT_PENDING") != nullptr);
    PeerApp app;
    app.SetArguments(ArgumentsFromArgv(argc, argv));
    return AfxWinMain(argc, argv);
}

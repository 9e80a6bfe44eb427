// The program with stand-in compare windows, for the tests that run two instances: it
// writes "ready" once started (or "ended" when it handed its request over or stopped)
// and every request its windows receive, one a line, on standard output.
#include <cstdio>
#include <cstdlib>

#include "FakeFrames.h"
#include "app/ui/VxCodeApp.h"
#include "platform/ui/docview/WinMain.h"

namespace {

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
    fake::RegisterFakeFrames();
    fake::EchoEvents(true);
    // A report that is never finished keeps an unattended run going.
    fake::SetReportPending(std::getenv("DYVEX_PEER_REPORT_PENDING") != nullptr);
    PeerApp app;
    app.SetArguments(ArgumentsFromArgv(argc, argv));
    return AfxWinMain(argc, argv);
}

// Dyvex: the application object over the window layer's start.
#include <cstdlib>

#include "app/CommandLine.h"
#include "app/ui/StartView.h"
#include "app/ui/VxCodeApp.h"
#include "app/ui/VxCodeDoc.h"
#include "platform/ui/docview/WinMain.h"

int main(int argc, char** argv)
{
    // An unattended run shows no window, so it needs no display: the toolkit is told
    // before it starts, also when a display is named but cannot be reached.
    std::vector<CString> args = ArgumentsFromArgv(argc, argv);
    if (ArgumentsAskForAutomation(args))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The shell's own windows.
    RegisterChildWindowClasses(kChildStart, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(CStartFrame),
                               RUNTIME_CLASS(CStartView));
    CVxCodeApp app;
    app.SetArguments(std::move(args));
    return AfxWinMain(argc, argv);
}

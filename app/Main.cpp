// Dyvex: the application object over the window layer's start.
#include <cstdlib>

#include "app/CommandLine.h"
#include "app/ui/VxCodeApp.h"
#include "compare/ui/CompareWindows.h"
#include "app/ui/VxCodeDoc.h"
#include "folder/ui/TwoDirsFrame.h"
#include "platform/ui/docview/WinMain.h"

int main(int argc, char** argv)
{
    // An unattended run shows no window, so it needs no display: the toolkit is told
    // before it starts, also when a display is named but cannot be reached.
    std::vector<CString> args = ArgumentsFromArgv(argc, argv);
    if (ArgumentsAskForAutomation(args))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    RegisterCompareWindows();
    RegisterChildWindowClasses(kChildFolderCompare, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(CTwoDirsFrame),
                               RUNTIME_CLASS(CTwoDirsView));
    CVxCodeApp app;
    app.SetArguments(std::move(args));
    return AfxWinMain(argc, argv);
}

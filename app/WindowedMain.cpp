// The windowed program: the application object over the window layer's start. The
// program's own start (Main.cpp) hands every request but the windowless one to it.
#include <malloc.h>

#include <cstdlib>

#include "app/CommandLine.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StartView.h"
#include "app/ui/VxCodeApp.h"
#include "app/ui/VxCodeDoc.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffmarkView.h"
#include "compare/ui/FunctionView.h"
#include "folder/ui/TwoDirsFrame.h"
#include "platform/ui/docview/WinMain.h"
#include "settings/ui/OptionsSheet.h"
#include "snapshot/SnapshotDialog.h"

int main(int argc, char** argv)
{
    // The windowed program opens and closes compares for as long as it runs: their large
    // blocks (text stores, line and row records) are taken from the system and given back
    // when a tab closes. Left to itself the allocator raises this threshold after the
    // first such block is freed and keeps later compares' blocks in heaps that do not
    // shrink.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // An unattended run shows no window, so it needs no display: the toolkit is told
    // before it starts, also when a display is named but cannot be reached.
    std::vector<CString> args = ArgumentsFromArgv(argc, argv);
    if (ArgumentsAskForAutomation(args))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The windows of the libraries above the shell: the start page, the file compare,
    // the folder compare, and the two tools the main frame's commands open.
    RegisterChildWindowClasses(kChildStart, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(CStartFrame),
                               RUNTIME_CLASS(CStartView));
    RegisterCompareWindows();
    RegisterChildWindowClasses(kChildFolderCompare, RUNTIME_CLASS(CVxCodeDoc), RUNTIME_CLASS(CTwoDirsFrame),
                               RUNTIME_CLASS(CTwoDirsView));
    CMainFrame::SetOptionsSheetHook([](CWnd* owner, int startPage) { RunOptionsSheet(owner, startPage); });
    CMainFrame::SetSnapshotHook([](CWnd* owner) { dyvex::snapshot::RunSnapshotTool(owner); });
    CMainFrame::SetSnapshotStateHooks(&dyvex::snapshot::IsSnapshotToolShowing, &dyvex::snapshot::CloseSnapshotTool);
    CMainFrame::SetDiffmarkPaneFactory([]() -> CDockablePane* { return new CDiffmarkView; });
    CMainFrame::SetFunctionPaneFactory([]() -> CDockablePane* { return new CFunctionView; });
    CMainFrame::SetFileReportHook(&RunFileReportDialog);
    CVxCodeApp app;
    app.SetArguments(std::move(args));
    return AfxWinMain(argc, argv);
}

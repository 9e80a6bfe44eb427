// The application object: the program's start-up (paths, settings, the services the
// lower libraries wait for, the four document templates, the command line and the one
// running instance, the main frame), its idle work, and its end.
#pragma once

#include <memory>

#include "app/CommandLine.h"
#include "app/ui/VxMDIChildWndEx.h"
#include "platform/base/Responder.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/WinAppEx.h"
#include "settings/AppServices.h"

class CAppPaths;
class CAppSettings;
class CMainFrame;
struct TStartupServices;

// The windows above this library (the start page, the folder compare, the compare and
// merge windows) give their document, frame and view classes here before the program
// starts; a kind with none gets no template, and a request for it says so.
void RegisterChildWindowClasses(TChildKind kind, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                CRuntimeClass* viewClass);
void ClearChildWindowClasses();

class CVxCodeApp : public CWinAppEx, public dyvex::IAppServices {
    DECLARE_DYNAMIC(CVxCodeApp)
public:
    CVxCodeApp();
    ~CVxCodeApp() override;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    int ExitInstance() override;
    void PreLoadState();

    // The arguments of this start (argv, the program first); set before InitInstance.
    void SetArguments(std::vector<CString> args) { m_args = std::move(args); }
    BOOL ParseAppCommandLine();
    BOOL ActivateRunningInstance();
    // The single-instance block: TRUE when this process goes on, FALSE when it handed
    // its request over (or the user chose to stop).
    BOOL RunSingleInstance();

    int GetTemplateKind(const CDocTemplate* tmpl) const;
    CMultiDocTemplate* TemplateOf(TChildKind kind) const;
    void CloseAllFileCompareDocs();
    void OnCloseAllButThis();
    void OnAppAbout();
    // The open-document command (Ctrl+O): a file chosen in the open dialog opens in a new
    // file compare on the left, the right side left for the user to choose.
    void OnFileOpen();
    // File > Exit: the main window is asked to close, as its close box does.
    void OnAppExit();

    CArray<dyvex::TemplateInfo> GetTemplates() override;

    // Tests drive every box themselves: windows are taken as seen even offscreen.
    void SetWindowsAreSeen(bool seen) { m_bWindowsSeen = seen; }

    // The exit status: 0, or non-zero once a refusal or a failed unattended run set it.
    void SetExitStatus(int status) { m_nExitStatus = status; }
    int GetExitStatus() const { return m_nExitStatus; }
    // A program drives the windows of an offscreen run in place of a person (a test's
    // stand-in): a merge it opens stays open for it instead of ending the run.
    void SetDrivenOffscreen(bool on) { m_bDrivenOffscreen = on; }

    UINT AppLook = 217;
    BOOL HiColorIcons = TRUE;
    CMultiDocTemplate* StartTemplate = nullptr;
    CMultiDocTemplate* FolderTemplate = nullptr;
    CMultiDocTemplate* FileTemplate = nullptr;
    CMultiDocTemplate* ThreeWayTemplate = nullptr;
    int IdleWorkPending = 0;
    HANDLE AppMutex = nullptr;
    TCommandLineRecord CommandLine;
    BYTE AutoMergeStepRunning = 0;
    // The extended tooltips, as the settings last asked for them.
    bool ExtendedTooltips = false;

    CAppPaths* GetPaths() const { return m_pPaths.get(); }
    CAppSettings* GetSettings() const { return m_pSettings.get(); }
    TStartupServices* GetServices() const { return m_pServices.get(); }
    CMainFrame* GetMainFrame() const;

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool CreateTemplates();
    void ResetWorkspaceWhenOld();

    std::unique_ptr<CAppPaths> m_pPaths;
    std::unique_ptr<CAppSettings> m_pSettings;
    std::unique_ptr<TStartupServices> m_pServices;
    std::unique_ptr<dyvex::IModalResponder> m_pUnattended;
    std::unique_ptr<dyvex::ScopedResponder> m_pUnattendedScope;
    std::vector<CString> m_args;
    HANDLE m_hMainFrameMutex = nullptr;
    bool m_bHandOver = false;
    bool m_bWindowsSeen = false;
    bool m_bDrivenOffscreen = false;
    int m_nExitStatus = 0;
};

CVxCodeApp* GetCodeApp();

// The overview bar's message to its compare frame (go to a line), registered once for
// the process.
extern const UINT RM_LINESGRAPH_CURRENT_LINE;

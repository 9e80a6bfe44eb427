// CWinApp: the application object. This is its core: the instance hooks, the loop with
// idle processing and pre-translation. Command lines, profiles and document templates
// come with the frames.
#pragma once

#include "platform/base/CmdTarget.h"
#include "platform/base/String.h"
#include "platform/ui/core/Wnd.h"

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // The message loop until WM_QUIT, then ExitInstance; its result is the exit code.
    virtual int Run();
    // Called when the queue is empty, with 0 after input or a posted message and one
    // more each time it returned TRUE. The default updates the main window's
    // commands (WM_IDLEUPDATECMDUI to it and its descendants) at 0.
    virtual BOOL OnIdle(LONG lCount);
    virtual int ExitInstance();
    // Offers the message to the target window and its parents (owners for popups), up
    // to the main window; TRUE stops it.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

private:
    CString m_appName;
    int m_exitCode = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

namespace dyvex::ui {
// The walk of PreTranslateMessage from the target window up through its parents and
// owners; hWndStop ends it (after asking that window).
BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
}  // namespace dyvex::ui

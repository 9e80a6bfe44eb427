/*
 * Connects one application object to the message loop. PreTranslateInput offers a message first to
 * an open combo box list, then to the application, or straight to the window walk when there is no
 * application; TRUE from any of them means the message is used up. OnIdle sends command updates
 * through the main window's tree and the visible windows it owns. The constructor registers the
 * object in g_app, which AfxGetApp and AfxGetMainWnd read, so they give null before it runs.
 */
#include "platform/ui/core/WinApp.h"

#include "platform/base/UiHooks.h"
#include "platform/ui/core/MessageLoop.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/qt/ControlHost.h"
#include "platform/ui/qt/WindowRecord.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
// The most recently constructed application; not owned here.
CWinApp* g_app = nullptr;

void SendToDescendants(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, message, wParam, lParam);
        // The handler just called may have destroyed the child, so its own children are visited
        // only while it still exists.
        if (IsWindow(child))
            SendToDescendants(child, message, wParam, lParam);
    }
}
}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName) {
        m_appName = lpszAppName;
        m_pszAppName = m_appName.GetString();
        dyvex::SetAppName(lpszAppName);
    }
    g_app = this;
}

CWinApp::~CWinApp()
{
    delete m_pDocManager;
    m_pDocManager = nullptr;
    // If a second application object was constructed later, it holds the registration and must
    // keep it.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    m_exitCode = dyvex::ui::RunMessageLoop();
    return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    // A count of 0 does the update and returns TRUE, which asks for another call; that call comes
    // with 1 and returns FALSE, so one update is made per idle period.
    if (lCount <= 0) {
        if (m_pMainWnd && IsWindow(m_pMainWnd->m_hWnd)) {
            HWND main = m_pMainWnd->m_hWnd;
            SendMessageW(main, WM_IDLEUPDATECMDUI, TRUE, 0);
            SendToDescendants(main, WM_IDLEUPDATECMDUI, TRUE, 0);
            // Visible windows it owns (modeless dialogs, floating panes) are updated too.
            for (HWND top : dyvex::ui::TopLevelWindows()) {
                if (top != main && GetWindow(top, GW_OWNER) == main && IsWindowVisible(top)) {
                    SendMessageW(top, WM_IDLEUPDATECMDUI, TRUE, 0);
                    SendToDescendants(top, WM_IDLEUPDATECMDUI, TRUE, 0);
                }
            }
        }
        return TRUE;
    }
    return FALSE;
}

int CWinApp::ExitInstance()
{
    return m_exitCode;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (dyvex::ui::WalkPreTranslateTree(main, pMsg))
        return TRUE;
    // A message for a window outside the main window's tree still meets its translation
    // (a modeless dialog's keys reach the main frame's accelerators).
    if (main && pMsg->hwnd && pMsg->hwnd != main && !IsChild(main, pMsg->hwnd)) {
        // IsChild ignores owner links but GetParent follows them. For a control in a dialog owned
        // by the main window, the walk above already went control, dialog, main window, so the
        // main window must not be asked twice.
        bool visited = false;
        for (HWND h = pMsg->hwnd; h; h = GetParent(h))
            visited = visited || h == main;
        if (!visited && m_pMainWnd->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return FALSE;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

BOOL dyvex::ui::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h != nullptr; h = GetParent(h)) {
        // Windows without a CWnd are passed over, but the walk goes on through their parents.
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

BOOL dyvex::ui::PreTranslateInput(MSG* msg)
{
    if (msg->hwnd == nullptr)
        return FALSE;
    // An open combo box list takes its keys before any accelerator or dialog.
    if (DroppedComboTakesKey(msg))
        return TRUE;
    if (g_app)
        return g_app->PreTranslateMessage(msg);
    return WalkPreTranslateTree(nullptr, msg);
}

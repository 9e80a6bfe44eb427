#include "app/ui/VxMDIChildWndEx.h"

#include "app/ui/MainFrame.h"

IMPLEMENT_DYNAMIC(CVxMDIChildWndEx, CMDIChildWndEx)

BEGIN_MESSAGE_MAP(CVxMDIChildWndEx, CMDIChildWndEx)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CVxMDIChildWndEx::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

void CVxMDIChildWndEx::OnClose()
{
    // The framework's close may ask to save and may refuse; then the tab stays and
    // nothing else changes.
    CMDIChildWndEx::OnClose();
    if (CMainFrame* main = GetMainFrameWnd()) {
        main->HideToolbarsIfNoChild();
        main->CloseIfNoTabs();
    }
}

void CVxMDIChildWndEx::OnDestroy()
{
    // A start that handed this tab's request over and waits for it is told.
    if (CMainFrame* main = GetMainFrameWnd())
        main->HandedWindowClosing(this);
    CMDIChildWndEx::OnDestroy();
}

void CVxMDIChildWndEx::OnCloseTab()
{
    // Posted: the command may come from a menu of the tab that is about to go.
    PostMessage(WM_CLOSE);
}

LRESULT CVxMDIChildWndEx::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    CMDIChildWndEx::OnIdleUpdateCmdUI(wParam, lParam);
    return 0;
}

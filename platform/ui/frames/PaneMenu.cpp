// The main frame's bars in their rows, and the pane menu: the list of the frame's
// toolbars and panes, each checked while shown, that a right click on a bar opens and
// that stands in the frame's menus in place of the toolbars entry.
#include <algorithm>

#include "platform/base/CmdUI.h"
#include "platform/base/Menu.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/frames/DockablePane.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/MFCMenuBar.h"
#include "platform/ui/frames/MFCPopupMenu.h"
#include "platform/ui/frames/MFCToolBar.h"

namespace {

// The commands of the pane menu's entries; the frame maps each to its window.
constexpr UINT kPaneMenuFirst = 0xEE00;
constexpr UINT kPaneMenuCount = 0x40;

bool IsPaneMenuCommand(UINT nID)
{
    return nID >= kPaneMenuFirst && nID < kPaneMenuFirst + kPaneMenuCount;
}

CString TitleOf(HWND hwnd)
{
    CString title;
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd))
        wnd->GetWindowText(title);
    return title;
}

bool IsEntryShown(HWND hwnd)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (auto* pane = dynamic_cast<CDockablePane*>(wnd))
        return pane->IsVisible() != FALSE;
    return wnd && (wnd->GetStyle() & WS_VISIBLE);
}

}  // namespace

void CMDIFrameWndEx::DockPane(CControlBar* pBar, UINT nDockBarID, LPCRECT)
{
    DockControlBar(pBar, nDockBarID);
}

BOOL CMDIFrameWndEx::DockPaneLeftOf(CControlBar* pBar, CControlBar* pLeftOf)
{
    return DockControlBarLeftOf(pBar, pLeftOf);
}

void CMDIFrameWndEx::ShowPane(CControlBar* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    if (pBar)
        pBar->ShowPane(bShow, bDelay, bActivate);
}

void CMDIFrameWndEx::ShowPane(CDockablePane* pPane, BOOL bShow, BOOL bDelay, BOOL bActivate)
{
    if (pPane)
        pPane->ShowPane(bShow, bDelay, bActivate);
}

void CMDIFrameWndEx::EnablePaneMenu(BOOL bEnable, UINT uiCustomizeCmd, const CString& strCustomizeLabel,
                                    UINT uiViewToolbarsMenuEntryID, BOOL bContextMenuShowsToolbarsOnly,
                                    BOOL bViewMenuShowsToolbarsOnly)
{
    m_bPaneMenu = bEnable;
    m_uiPaneMenuCustomizeCmd = uiCustomizeCmd;
    m_strPaneMenuCustomizeLabel = strCustomizeLabel;
    m_uiViewToolbarsEntry = uiViewToolbarsMenuEntryID;
    m_bContextMenuToolbarsOnly = bContextMenuShowsToolbarsOnly;
    m_bViewMenuToolbarsOnly = bViewMenuShowsToolbarsOnly;
}

void CMDIFrameWndEx::AppendPaneEntries(HMENU hMenu, UINT nAt, BOOL bToolbarsOnly)
{
    // The frame's own toolbars in the order they were made (not those inside panes),
    // then its panes; each entry's command stands for its window until the list is
    // made again.
    std::vector<HWND> windows;
    for (CMFCToolBar* bar : CMFCToolBar::GetAllToolbars()) {
        if (::IsWindow(bar->m_hWnd) && ::GetParent(bar->m_hWnd) == m_hWnd && bar->AllowShowOnList() &&
            !TitleOf(bar->m_hWnd).IsEmpty())
            windows.push_back(bar->m_hWnd);
    }
    if (!bToolbarsOnly && m_pDockManager) {
        for (CDockablePane* pane : m_pDockManager->GetPanes())
            if (::IsWindow(pane->m_hWnd) && !TitleOf(pane->m_hWnd).IsEmpty())
                windows.push_back(pane->m_hWnd);
    }
    if (windows.size() > kPaneMenuCount)
        windows.resize(kPaneMenuCount);
    m_paneMenuWindows = windows;
    for (size_t i = 0; i < windows.size(); ++i) {
        const UINT flags = MF_BYPOSITION | MF_STRING | (IsEntryShown(windows[i]) ? MF_CHECKED : MF_UNCHECKED);
        InsertMenuW(hMenu, nAt + static_cast<UINT>(i), flags, kPaneMenuFirst + i, TitleOf(windows[i]));
    }
}

BOOL CMDIFrameWndEx::ShowPaneMenu(CPoint point)
{
    if (!m_bPaneMenu || !::IsWindow(m_hWnd))
        return FALSE;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return FALSE;
    AppendPaneEntries(menu, 0, m_bContextMenuToolbarsOnly);
    if (m_uiPaneMenuCustomizeCmd != 0) {
        if (GetMenuItemCount(menu) > 0)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, m_uiPaneMenuCustomizeCmd, m_strPaneMenuCustomizeLabel);
    }
    if (GetMenuItemCount(menu) > 0) {
        // The choice is posted to the frame, whose route runs it. The menu's entries
        // are made already: the frame's own menus are the ones whose entry it replaces.
        m_bShowingPaneMenu = true;
        CMFCPopupMenu popup;
        popup.RunFrameMenu(menu, point.x, point.y, this);
        m_bShowingPaneMenu = false;
    }
    DestroyMenu(menu);
    return TRUE;
}

void CMDIFrameWndEx::OnContextMenu(CWnd* pWnd, CPoint point)
{
    // A right click on one of the frame's toolbars or its menu bar; other windows'
    // context menus are theirs.
    const bool onBar = pWnd && ::IsWindow(pWnd->m_hWnd) && ::GetParent(pWnd->m_hWnd) == m_hWnd &&
                       (dynamic_cast<CMFCToolBar*>(pWnd) || dynamic_cast<CMFCMenuBar*>(pWnd));
    // While the bars are customised the dialog owns them: no menu.
    if (onBar && m_bPaneMenu && !CMFCToolBar::IsCustomizeMode()) {
        if (point.x == -1 && point.y == -1) {
            CRect rc;
            pWnd->GetWindowRect(&rc);
            point = rc.TopLeft();
        }
        ShowPaneMenu(point);
        return;
    }
    CMDIFrameWnd::OnContextMenu(pWnd, point);
}

void CMDIFrameWndEx::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    if (!bSysMenu && pPopupMenu && m_bPaneMenu && m_uiViewToolbarsEntry != 0 && !m_bShowingPaneMenu) {
        // The entries made when the menu last opened (or the entry they stand for) are
        // replaced by the list as it is now.
        HMENU menu = pPopupMenu->m_hMenu;
        int at = -1;
        for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
            const UINT id = GetMenuItemID(menu, i);
            if (id == m_uiViewToolbarsEntry || IsPaneMenuCommand(id)) {
                DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
                at = i;
            }
        }
        if (at >= 0)
            AppendPaneEntries(menu, static_cast<UINT>(at), m_bViewMenuToolbarsOnly);
    }
    CMDIFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}

BOOL CMDIFrameWndEx::OnPaneMenuCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (!IsPaneMenuCommand(nID))
        return FALSE;
    const size_t index = nID - kPaneMenuFirst;
    if (index >= m_paneMenuWindows.size() || !::IsWindow(m_paneMenuWindows[index]))
        return FALSE;
    const HWND hwnd = m_paneMenuWindows[index];
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pEntry = nullptr;
        return TRUE;
    }
    if (nCode == CN_UPDATE_COMMAND_UI) {
        if (auto* state = static_cast<CCmdUI*>(pExtra)) {
            state->Enable(TRUE);
            state->SetCheck(IsEntryShown(hwnd) ? 1 : 0);
        }
        return TRUE;
    }
    if (nCode != CN_COMMAND)
        return FALSE;
    const BOOL show = IsEntryShown(hwnd) ? FALSE : TRUE;
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (auto* pane = dynamic_cast<CDockablePane*>(wnd))
        pane->ShowPane(show, FALSE, show);
    else if (auto* bar = dynamic_cast<CControlBar*>(wnd))
        bar->ShowPane(show, FALSE, FALSE);
    RecalcLayout();
    return TRUE;
}

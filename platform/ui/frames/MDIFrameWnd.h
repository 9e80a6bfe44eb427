// The MDI frames: the main frame holds the MDI client, in which the document frames
// (CMDIChildWnd) are shown maximised, one tab each in one or more tab groups. The
// client keeps the children most recently active first. The main frame routes commands
// to the active child (its view, document and template, then the child), then itself,
// then the application; the active child's accelerators act before the main frame's.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/frames/FrameWnd.h"

class CDockablePane;
class CDockingManager;
class CMDIChildWnd;
class CMFCTabCtrl;
class CMFCToolBar;

// What tabbed MDI looks like; only the close button and its place are used here.
struct CMDITabInfo {
    BOOL m_bTabCloseButton = FALSE;
    BOOL m_bActiveTabCloseButton = TRUE;
    BOOL m_bTabIcons = FALSE;
    BOOL m_bAutoColor = FALSE;
    BOOL m_bDocumentMenu = FALSE;
    BOOL m_bEnableTabSwap = TRUE;
    BOOL m_bFlatFrame = TRUE;
    BOOL m_bTabCustomTooltips = FALSE;
    int m_nTabBorderSize = 1;
    int m_style = 0;
    int m_tabLocation = 0;
};

// The items of the tab context menu that make sense for the tab under the pointer.
#define AFX_MDI_CREATE_VERT_GROUP 0x0001
#define AFX_MDI_CREATE_HORZ_GROUP 0x0002
#define AFX_MDI_CAN_MOVE_PREV 0x0004
#define AFX_MDI_CAN_MOVE_NEXT 0x0008
#define AFX_MDI_CAN_BE_DOCKED 0x0010

// The MDI client: our own container of tab groups.
class CMDIClientWnd : public CWnd {
    DECLARE_DYNAMIC(CMDIClientWnd)
public:
    CMDIClientWnd();
    ~CMDIClientWnd() override;

    CMDIChildWnd* GetActive() const;
    // Children, most recently active first.
    const std::vector<CMDIChildWnd*>& GetChildren() const { return m_order; }
    void AddChild(CMDIChildWnd* pChild);
    void RemoveChild(CMDIChildWnd* pChild);
    void Activate(CMDIChildWnd* pChild);
    void ActivateNext(BOOL bPrevious);

    void EnableTabs(BOOL bEnable, const CMDITabInfo& info);
    BOOL AreTabsEnabled() const { return m_bTabs; }
    const CMDITabInfo& GetTabInfo() const { return m_tabInfo; }
    const std::vector<CMFCTabCtrl*>& GetGroups() const { return m_groups; }
    BOOL NewGroup(BOOL bVert);
    BOOL MoveToNextGroup(BOOL bNext);
    BOOL IsVerticalGroups() const { return m_bVertGroups; }
    DWORD GetAllowedItems() const;
    void Relayout();

    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    LRESULT OnMDIActivateMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMDIGetActive(WPARAM wParam, LPARAM lParam);
    LRESULT OnMDINextMessage(WPARAM wParam, LPARAM lParam);

protected:
    // Made by its frame with new; goes with its window.
    void PostNcDestroy() override { delete this; }
    CMFCTabCtrl* GroupOf(HWND hWnd) const;
    CMFCTabCtrl* AddGroup(int iPos);
    void DropEmptyGroups();

    std::vector<CMDIChildWnd*> m_order;
    // The child last told it is active: the first child of an empty client is at the
    // front of the order before anyone told it so.
    CMDIChildWnd* m_pToldActive = nullptr;
    std::vector<CMFCTabCtrl*> m_groups;
    BOOL m_bTabs = FALSE;
    BOOL m_bVertGroups = TRUE;
    // Set once the client goes: children leaving then activate nothing.
    bool m_bDestroying = false;
    CMDITabInfo m_tabInfo;

    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();

    HWND m_hWndMDIClient = nullptr;
    CMDIClientWnd* GetMDIClient() const { return m_pClient; }

    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDINext();
    void MDIPrev();
    void MDICascade() {}
    void MDITile() {}
    void MDIMaximize(CWnd*) {}

    CFrameWnd* GetActiveFrame() override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // Tabbed MDI.
    BOOL EnableMDITabs(BOOL bEnable = TRUE);
    BOOL EnableMDITabbedGroups(BOOL bEnable, const CMDITabInfo& params);
    // A new group beside the active tab's group (side by side with bVert, stacked
    // without), taking the active tab.
    BOOL MDITabNewGroup(BOOL bVert = TRUE);
    BOOL MDITabMoveToNextGroup(BOOL bNext = TRUE);
    const std::vector<CMFCTabCtrl*>& GetMDITabGroups() const;
    DWORD GetMDITabsContextMenuAllowedItems();
    // A right click on a tab; TRUE when a menu was shown.
    virtual BOOL OnShowMDITabContextMenu(CPoint point, DWORD dwAllowedItems, BOOL bTabDrop);

protected:
    CWnd* GetLayoutClient() override;
    CMDIClientWnd* m_pClient = nullptr;
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();

    // Created inside the MDI client of pParentWnd (the main frame when null), with the
    // template's shared menu and accelerators.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy() { DestroyWindow(); }

    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // Child frames leave their keys to the main frame.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    void OnDestroy();

    HMENU m_hMenuShared = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWndEx : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWndEx)
public:
    CMDIFrameWndEx();

    // The windows dialog (frames/WindowsManagerDialog.cpp): uiMenuId opens it.
    BOOL EnableWindowsDialog(UINT uiMenuId, UINT uiMenuTextResId, BOOL bShowAlways = FALSE,
                             BOOL bShowHelpButton = FALSE);
    void ShowWindowsDialog();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Makes a user toolbar (lParam: its name); the new CMFCToolBar*, or 0 when all ten
    // exist (frames/ToolBarsCustomizeDialog.cpp).
    LRESULT OnToolbarCreateNew(WPARAM wParam, LPARAM lParam);
    // User toolbars take ids from uiUserToolbarFirst to uiUserToolbarLast (at most ten);
    // the user toolbar of that index (0 first), or null.
    BOOL InitUserToolbars(LPCTSTR lpszRegEntry, UINT uiUserToolbarFirst, UINT uiUserToolbarLast);
    CMFCToolBar* GetUserToolBarByIndex(int iIndex) const;

protected:
    UINT m_uiWindowsDlgMenuId = 0;
    CString m_strWindowsDlgMenuText;
    BOOL m_bShowWindowsDlgAlways = FALSE;
    BOOL m_bShowWindowsDlgHelpButton = FALSE;

public:
    ~CMDIFrameWndEx() override;

    // ---- Docking panes and the workspace (frames/DockablePane.cpp) -------------------
    // The edges panes may dock to, and the edges that take auto-hidden panes.
    BOOL EnableDocking(DWORD dwDockStyle);
    BOOL EnableAutoHidePanes(DWORD dwDockStyle);
    // Docks the pane to its edge, as a tab after the panes already there.
    void DockPane(CDockablePane* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);

    // ---- Docked bars and the pane menu (frames/PaneMenu.cpp) -------------------------
    // A toolbar or the menu bar goes into a new row along its edge (DockControlBar).
    void DockPane(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    // Puts the bar beside pLeftOf, in its row, just before it.
    BOOL DockPaneLeftOf(CControlBar* pBar, CControlBar* pLeftOf);
    void ShowPane(CControlBar* pBar, BOOL bShow, BOOL bDelay, BOOL bActivate);
    void ShowPane(CDockablePane* pPane, BOOL bShow, BOOL bDelay, BOOL bActivate);
    // The pane menu: a right click on a toolbar or the menu bar opens a menu of the
    // frame's toolbars and panes, each checked while shown (choosing one shows or hides
    // it), then uiCustomizeCmd with its label. In a popup of the frame's menus, the
    // item uiViewToolbarsMenuEntryID stands for the list of toolbars (and panes).
    void EnablePaneMenu(BOOL bEnable, UINT uiCustomizeCmd, const CString& strCustomizeLabel,
                        UINT uiViewToolbarsMenuEntryID, BOOL bContextMenuShowsToolbarsOnly = FALSE,
                        BOOL bViewMenuShowsToolbarsOnly = FALSE);
    BOOL IsPaneMenuEnabled() const { return m_bPaneMenu; }
    // Opens the pane menu at the screen point; FALSE when it is not enabled.
    BOOL ShowPaneMenu(CPoint point);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    CDockingManager* GetDockingManager();
    // The bars, then the panes along the edges, then the MDI client in the rest.
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void AdjustDockingLayout() { RecalcLayout(); }
    // Loads the frame, then restores the saved workspace (CWinAppEx::LoadState).
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // The main frame saves the workspace before it closes.
    void OnClose();
    void OnDestroy();

private:
    std::unique_ptr<CDockingManager> m_pDockManager;
    // The pane menu's entries: the bar or pane window behind each entry's command.
    BOOL OnPaneMenuCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    void AppendPaneEntries(HMENU hMenu, UINT nAt, BOOL bToolbarsOnly);
    std::vector<HWND> m_paneMenuWindows;
    BOOL m_bPaneMenu = FALSE;
    UINT m_uiPaneMenuCustomizeCmd = 0;
    CString m_strPaneMenuCustomizeLabel;
    UINT m_uiViewToolbarsEntry = 0;
    BOOL m_bContextMenuToolbarsOnly = FALSE;
    BOOL m_bViewMenuToolbarsOnly = FALSE;
    bool m_bShowingPaneMenu = false;

    DECLARE_MESSAGE_MAP()
};

class CMDIChildWndEx : public CMDIChildWnd {
    DECLARE_DYNCREATE(CMDIChildWndEx)
public:
    CMDIChildWndEx();
    // The path of the document shown, for the workspace; empty for a new document.
    virtual CString GetDocumentName(CObject** pObj);
};

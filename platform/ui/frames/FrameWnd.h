// CFrameWnd: a top-level (or MDI child) window holding a view, its bars and its menu.
// It translates its accelerators before the focused window sees the key, routes
// commands to its active view, then itself, then the application, and runs the update
// passes of its menus (WM_INITMENUPOPUP) and bars (on idle).
#pragma once

#include <vector>

#include "platform/base/Menu.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/docview/View.h"

class CControlBar;
class CMFCMenuBar;
class CMFCPopupMenu;

// Frame styles.
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;

    // Creates the frame from the resources of nIDResource: the title (the first part of
    // its string), its menu and its accelerators. The context's view is created in
    // OnCreateClient.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    virtual CView* GetActiveView() const;
    // Calls OnActivateView on the view losing and the view gaining activation.
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame whose view has the user's attention: this one, or the active MDI child.
    virtual CFrameWnd* GetActiveFrame();

    // Sends WM_INITIALUPDATE to the frame's windows, makes a view active and shows the
    // frame.
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    CString GetTitle() const { return m_strTitle; }

    // Lays out the bars along their edges and gives the rest to the view (or client).
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // The rectangle left for the view once the bars are placed (client coordinates).
    CRect GetClientAreaRect();
    // Shows text in the status bar's first pane.
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    CMFCMenuBar* GetMenuBar() const { return m_pMenuBar; }
    // A menu bar the program made for the frame takes the place of the frame's own.
    void SetMenuBar(CMFCMenuBar* pMenuBar);
    // A menu bar's window is going: the frame stops using a bar it does not own.
    void OnMenuBarDestroyed(CMFCMenuBar* pMenuBar);

    // ---- Docked bars ---------------------------------------------------------------
    // Bars docked to the top or bottom edge lie in rows, the first row outermost; the
    // bars of a row sit side by side at their own widths, the last taking the rest of
    // the row. Bars never docked keep a row each, outside the docked rows.
    // Puts the bar in a new row at the inner end of its edge: the bottom edge for
    // AFX_IDW_DOCKBAR_BOTTOM or a bar that docks only there, else the top edge.
    BOOL DockControlBar(CControlBar* pBar, UINT nDockBarID = 0);
    // Moves the bar into the row of pLeftOf, just before it.
    BOOL DockControlBarLeftOf(CControlBar* pBar, CControlBar* pLeftOf);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // Where a docked bar lies: FALSE when it is not docked.
    BOOL GetBarDockPosition(const CControlBar* pBar, BOOL* pbBottom, int* pnRow, int* pnIndex) const;
    // The docked rows of an edge, outermost first (windows that are gone are skipped
    // by the layout and dropped on the next change).
    const std::vector<std::vector<HWND>>& GetDockRows(BOOL bBottom) const { return m_dockRows[bBottom ? 1 : 0]; }
    void SetDockRows(BOOL bBottom, std::vector<std::vector<HWND>> rows);
    HMENU GetDefaultMenu() const { return m_hMenuDefault; }
    // A popup menu (context menu or toolbar drop-down) is about to open; the frame may
    // change its items, or return FALSE to refuse it.
    virtual BOOL OnShowPopupMenu(CMFCPopupMenu* /*pMenuPopup*/) { return TRUE; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnClose();
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);

    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    // Commands without a handler in the route are disabled in menus.
    BOOL m_bAutoMenuEnable = TRUE;
    UINT m_nIDHelp = 0;

protected:
    void PostNcDestroy() override;
    // Translates the table's key (FALSE when it has none for the message).
    BOOL TranslateAccelerator(HACCEL hAccel, MSG* pMsg);
    // The view or MDI client that fills the space the bars leave.
    virtual CWnd* GetLayoutClient();
    bool IsMainFrame() const;
    // Sets the icons of the resource id, when the module has them, as the frame's own.
    void LoadFrameIcons(UINT nIDResource);

    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    CMFCMenuBar* m_pMenuBar = nullptr;
    bool m_bOwnsMenu = false;
    // The frame made m_pMenuBar (and deletes it).
    bool m_bOwnsMenuBar = false;
    // The icons of the frame's resource id, which the frame owns (small, big).
    HICON m_hIcons[2] = {nullptr, nullptr};
    std::vector<std::vector<HWND>> m_dockRows[2];  // top, bottom

    void UndockControlBar(HWND hBar);

    DECLARE_MESSAGE_MAP()
};

namespace dyvex::ui {

// The update pass of a popup menu: each command item asks pTarget's route for its state
// (enabled, checked, text), which is written into the menu. With bDisableIfNoHndler
// commands without a handler are greyed.
void UpdateMenuItems(CCmdTarget* pTarget, HMENU hMenu, BOOL bDisableIfNoHndler);

}  // namespace dyvex::ui

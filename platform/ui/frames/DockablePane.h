// Docking panes: windows a main frame keeps along its edges, beside its MDI client.
//
// A docked pane lives in its edge's dock site, a window of ours that draws the caption
// (title, pin and close buttons) and, when several panes share the edge, a tab strip
// that picks the one shown. A floating pane lives in a small top-level frame owned by the
// main frame, so it gets the idle updates of the main frame's own windows. An auto-hidden
// pane is a button on its edge's auto-hide bar; showing it slides it out as an overlay
// over the client area, which goes back once the focus leaves it.
//
// The frame's workspace state (SaveState/LoadState under "Workspace") records each
// pane's edge, size, visibility, auto-hide and floating state and each bar's visibility.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/String.h"
#include "platform/ui/frames/ControlBar.h"

class CDockablePane;
class CMDIFrameWndEx;

// Pane behaviour bits (the control-bar style of Create).
#define AFX_CBRS_FLOAT 0x0001
#define AFX_CBRS_AUTOHIDE 0x0002
#define AFX_CBRS_RESIZE 0x0004
#define AFX_CBRS_CLOSE 0x0008
#define AFX_CBRS_AUTO_ROLLUP 0x0010
#define AFX_CBRS_REGULAR_TABS 0x0020
#define AFX_CBRS_OUTLOOK_TABS 0x0040
#define AFX_DEFAULT_DOCKING_PANE_STYLE (AFX_CBRS_FLOAT | AFX_CBRS_CLOSE | AFX_CBRS_RESIZE | AFX_CBRS_AUTOHIDE)
// Window-style bits of panes that say how they may float.
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0080L

// How the frame docks (smart docking shows drop zones; ours are the frame's edges).
enum AFX_DOCK_TYPE { DT_UNDEFINED = 0, DT_IMMEDIATE = 1, DT_STANDARD = 2, DT_SMART = 0x80 };

namespace dyvex::ui {
class DockSite;
class PaneFloatFrame;
class AutoHideBar;
}  // namespace dyvex::ui

class CDockablePane : public CWnd {
    DECLARE_DYNAMIC(CDockablePane)
public:
    CDockablePane();
    ~CDockablePane() override;

    // Creates the pane as a child of the frame (it joins a dock site when docked). The
    // rectangle's size is the pane's docked size (height along a top or bottom edge,
    // width along a side) and its floating size. CBRS_ALIGN_ bits in dwStyle give the
    // edge it prefers.
    virtual BOOL Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL bHasGripper, UINT nID,
                        DWORD dwStyle, DWORD dwTabbedStyle = AFX_CBRS_REGULAR_TABS,
                        DWORD dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE, CCreateContext* pContext = nullptr);

    // Shows or closes the pane (an auto-hidden one slides out or back). bActivate gives
    // it the focus. bDelay is accepted; layout is always immediate here.
    virtual void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate);
    // The pane is shown: docked or floating and not closed, or auto-hidden with its
    // button on the side bar.
    virtual BOOL IsVisible() const;
    // Auto-hide: the pane leaves its dock site for a button on the auto-hide bar of
    // dwAlignment's edge (or of its own edge); FALSE docks it back there, shown.
    virtual CDockablePane* SetAutoHideMode(BOOL bMode, DWORD dwAlignment, CDockablePane* pCurrAutoHideBar = nullptr,
                                           BOOL bUseTimer = TRUE);
    virtual BOOL IsAutoHideMode() const { return m_bAutoHide; }
    BOOL IsFloating() const { return m_bFloating; }
    BOOL IsDocked() const { return !m_bFloating && !m_bAutoHide; }
    // The edge (CBRS_ALIGN_…) the pane is docked to or would dock back to.
    DWORD GetCurrentAlignment() const { return m_dwAlignment & CBRS_ALIGN_ANY; }
    virtual void EnableDocking(DWORD dwAlignment) { m_dwEnabledAlignment = dwAlignment & CBRS_ALIGN_ANY; }
    DWORD GetEnabledAlignment() const { return m_dwEnabledAlignment; }

    // Leaves the dock site for a floating frame at the screen rectangle.
    virtual BOOL FloatPane(const CRect& rectFloat, int dockMethod = 0, bool bShow = true);
    // Docks to an edge of its frame, after any pane already there (as a tab).
    virtual BOOL DockToFrameWindow(DWORD dwAlignment);

    void SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const { return bBigIcon ? m_hIconBig : m_hIconSmall; }
    DWORD GetControlBarStyle() const { return m_dwControlBarStyle; }
    DWORD GetTabbedStyle() const { return m_dwTabbedStyle; }
    // The size across the edge it is docked to.
    CSize GetDockSize() const { return m_sizeDock; }
    void SetDockSize(CSize size) { m_sizeDock = size; }
    CRect GetFloatRect() const { return m_rectFloat; }
    // The frame the pane belongs to, wherever it lives now.
    CMDIFrameWndEx* GetDockSiteFrameWnd() const { return m_pDockFrame; }

    // Places the pane's own children; runs on every size change of the pane.
    virtual void AdjustLayout() {}

    void OnSetFocus(CWnd* pOldWnd);

protected:
    friend class CDockingManager;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    friend class dyvex::ui::DockSite;
    friend class dyvex::ui::AutoHideBar;
    void PostNcDestroy() override;

    CMDIFrameWndEx* m_pDockFrame = nullptr;
    DWORD m_dwAlignment = CBRS_ALIGN_LEFT;
    DWORD m_dwEnabledAlignment = 0;
    DWORD m_dwControlBarStyle = AFX_DEFAULT_DOCKING_PANE_STYLE;
    DWORD m_dwTabbedStyle = AFX_CBRS_REGULAR_TABS;
    CSize m_sizeDock{200, 200};
    CRect m_rectFloat;
    HICON m_hIconSmall = nullptr;
    HICON m_hIconBig = nullptr;
    bool m_bShown = true;
    bool m_bAutoHide = false;
    bool m_bFloating = false;
    // Docked into a site by DockPane (before that, the pane is a bare child).
    bool m_bDocked = false;
    bool m_bSlidOut = false;

    DECLARE_MESSAGE_MAP()
};

// What a main frame keeps of its panes: the edges that take panes, the panes in each
// edge's site, the auto-hide bars, and their layout inside the frame.
class CDockingManager {
public:
    explicit CDockingManager(CMDIFrameWndEx* pFrame);
    ~CDockingManager();
    CDockingManager(const CDockingManager&) = delete;
    CDockingManager& operator=(const CDockingManager&) = delete;

    static void SetDockingMode(AFX_DOCK_TYPE dockMode) { s_dockMode = dockMode; }
    static AFX_DOCK_TYPE GetDockingMode() { return s_dockMode; }

    void EnableDocking(DWORD dwAlignment) { m_dwDockAlignment |= dwAlignment & CBRS_ALIGN_ANY; }
    void EnableAutoHide(DWORD dwAlignment) { m_dwAutoHideAlignment |= dwAlignment & CBRS_ALIGN_ANY; }
    DWORD GetEnabledAlignment() const { return m_dwDockAlignment; }
    DWORD GetAutoHideAlignment() const { return m_dwAutoHideAlignment; }
    void SetAutoHidePanesSlidingSteps(int) {}

    // Docks the pane to its edge (the one it was created with, when the frame allows
    // it), as a tab after the panes already there.
    BOOL DockPane(CDockablePane* pPane, DWORD dwAlignment);
    void RemovePane(CDockablePane* pPane);
    const std::vector<CDockablePane*>& GetPanes() const { return m_panes; }
    CDockablePane* FindPaneByID(UINT nID) const;

    // Lays the auto-hide bars and dock sites along the edges of rcClient (frame client
    // coordinates) and leaves the rest in it.
    void LayoutDockSites(CRect& rcClient);
    // Hides slid-out panes that no longer have the focus.
    void OnIdle();

    // The workspace: one key per pane and per bar under section.
    BOOL SaveState(LPCTSTR lpszSection);
    BOOL LoadState(LPCTSTR lpszSection);
    // The rows of the frame's docked bars, as saved.
    void LoadBarRows(const CString& section);

    dyvex::ui::DockSite* SiteFor(DWORD dwAlignment, bool create);
    dyvex::ui::AutoHideBar* AutoHideBarFor(DWORD dwAlignment, bool create);
    void AddPane(CDockablePane* pPane);
    // A site or bar window of the manager's is gone.
    void Forget(CWnd* pWnd);
    void Relayout();

private:
    static AFX_DOCK_TYPE s_dockMode;
    CMDIFrameWndEx* m_pFrame;
    DWORD m_dwDockAlignment = 0;
    DWORD m_dwAutoHideAlignment = 0;
    std::vector<CDockablePane*> m_panes;
    std::vector<dyvex::ui::DockSite*> m_sites;       // left, top, right, bottom
    std::vector<dyvex::ui::AutoHideBar*> m_hideBars;  // the same order
};

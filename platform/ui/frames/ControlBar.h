// CControlBar: a bar along an edge of a frame (menu bar, toolbar, status bar). The frame
// lays its bars out in RecalcLayout and gives the rest to its view or MDI client; on
// idle each bar asks the frame's command route for the state of its items.
#pragma once

#include "platform/base/CommandIds.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/core/Wnd.h"

#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)

// The frame's own menu bar.
#define AFX_IDW_MENUBAR 0xE80A

class CFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();

    // The size the bar wants along its edge: the height of a top or bottom bar.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Asks pTarget's route for the state of the bar's items; with
    // bDisableIfNoHndler, items whose command has no handler are disabled.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    BOOL IsVisible() const { return IsWindowVisible(); }
    // The frame whose route updates the bar: the owner frame given at creation, else
    // the parent frame.
    CFrameWnd* GetDockingFrame() const;

    // The edges (CBRS_ALIGN_…) the bar may be docked to; the frame's DockPane puts it
    // in a row along one of them.
    virtual void EnableDocking(DWORD dwAlignment) { m_dwDockStyle = dwAlignment & CBRS_ALIGN_ANY; }
    DWORD GetEnabledAlignment() const { return m_dwDockStyle; }
    // Shows or hides the bar; its frame lays its bars out again. bDelay and bActivate
    // are accepted: layout is immediate and a bar never takes the focus.
    virtual void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate);

    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // Shown or hidden by any means, the bar has its frame lay the bars out again once
    // the change is made.
    void OnShowWindow(BOOL bShow, UINT nStatus);
    LRESULT OnRelayoutFrame(WPARAM wParam, LPARAM lParam);

    // The bar style under its pane name (CBRS_…).
    DWORD GetPaneStyle() const { return m_dwStyle; }
    void SetPaneStyle(DWORD dwNewStyle) { m_dwStyle = dwNewStyle; }

protected:
    // Creates the bar's window as a child of pParentWnd, shown if dwStyle has
    // WS_VISIBLE, and has its frame lay the bars out again to make room for it.
    BOOL CreateBarWindow(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    DWORD m_dwStyle = CBRS_TOP;
    CFrameWnd* m_pOwnerFrame = nullptr;
    DWORD m_dwDockStyle = 0;
    bool m_bRelayoutPosted = false;

    DECLARE_MESSAGE_MAP()
};

// CMFCToolBar: a bar of plain command buttons loaded from a toolbar resource. A click
// sends WM_COMMAND(id) to the owner frame, where it is routed; on idle each button asks
// the route for its state, and a button whose command has no handler is disabled.
#pragma once

#include <vector>

#include "platform/ui/frames/ControlBar.h"

#define TBBS_BUTTON 0x00000000
#define TBBS_SEPARATOR 0x00000001
#define TBBS_CHECKBOX 0x00000002
#define TBBS_CHECKED 0x00010000
#define TBBS_PRESSED 0x00020000
#define TBBS_DISABLED 0x00040000
#define TBSTYLE_FLAT 0x0800

// Sent to the frame (wParam: the toolbar's resource id) once LoadToolBar filled a bar,
// so the frame can replace buttons.
extern const UINT AFX_WM_RESETTOOLBAR;

class CMFCToolBar : public CControlBar {
    DECLARE_DYNAMIC(CMFCToolBar)
public:
    CMFCToolBar();

    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect rcBorders = CRect(1, 1, 1, 1),
                  UINT nID = AFX_IDW_TOOLBAR);
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL LoadToolBar(UINT nIDResource);
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    // The tooltip: the text after "\n" of the command's string.
    CString GetButtonTooltip(int nIndex) const;
    int HitTest(CPoint point) const;
    // Commands go to this window instead of the owner frame when FALSE.
    void SetRouteCommandsViaFrame(BOOL bValue) { m_bRouteViaFrame = bValue; }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);

protected:
    struct Button {
        UINT id = 0;
        UINT style = TBBS_BUTTON;
    };
    std::vector<Button> m_buttons;
    CSize m_sizeButton{23, 22};
    BOOL m_bRouteViaFrame = TRUE;

    DECLARE_MESSAGE_MAP()
};

class CToolBar : public CMFCToolBar {
    DECLARE_DYNAMIC(CToolBar)
};

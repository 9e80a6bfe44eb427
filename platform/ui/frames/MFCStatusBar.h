// CMFCStatusBar: the frame's bottom bar of panes. Each pane has a command id whose
// update handler sets its text on idle (a disabled pane shows nothing); a pane is as
// wide as its id's string, and the ID_SEPARATOR pane (normally the first) takes the
// rest and shows the frame's messages (WM_SETTEXT, SetMessageText). The key-state
// indicators (ID_INDICATOR_CAPS, _NUM, _SCRL) that no handler speaks for show their
// text only while their key is toggled on.
#pragma once

#include <vector>

#include "platform/ui/frames/ControlBar.h"

#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

class CMFCStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CMFCStatusBar)
public:
    CMFCStatusBar();

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT nID = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    void SetPaneWidth(int nIndex, int cx);
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    // The pane's rectangle in the bar's client coordinates (for a control shown in it).
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    // Where the pane's text is drawn: inside its rectangle, except that the stretching
    // pane's text runs on over the borderless panes after it that show nothing (no
    // text, no control over them), so that a long prompt is not cut while the bar has
    // room.
    void GetPaneTextRect(int nIndex, LPRECT lpRect) const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);

protected:
    struct Pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        int width = 0;
        CString text;
    };
    int TextWidth(const CString& text) const;
    // Whether the pane shows nothing: no border, no text, no visible child over it.
    bool IsPaneBlank(int nIndex) const;
    std::vector<Pane> m_panes;

    DECLARE_MESSAGE_MAP()
};

class CStatusBar : public CMFCStatusBar {
    DECLARE_DYNAMIC(CStatusBar)
};

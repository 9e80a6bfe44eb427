// CMFCMenuBar: the frame's menu drawn as a bar of its top-level items. Clicking an item
// opens its popup through TrackPopupMenu with the frame as owner, so the popup gets its
// update pass (WM_INITMENUPOPUP) and the chosen command reaches the frame's route.
#pragma once

#include <vector>

#include "platform/ui/frames/ControlBar.h"

class CMFCMenuBar : public CControlBar {
    DECLARE_DYNAMIC(CMFCMenuBar)
public:
    CMFCMenuBar();

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_MENUBAR);
    // The menu shown (not owned): the frame's default menu or the active document's.
    void SetMenu(HMENU hMenu);
    HMENU GetHMenu() const { return m_hMenu; }
    // The frame's own menu.
    HMENU GetDefaultMenu() const;

    int GetCount() const;
    // The item's rectangle in the bar's client coordinates; FALSE past the end.
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
    int HitTest(CPoint point) const;
    // Opens the item's popup (or sends the command of an item without one).
    void OpenItem(int nIndex);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnDestroy();

protected:
    void Relayout();
    int ItemHeight() const;

    HMENU m_hMenu = nullptr;
    std::vector<CRect> m_items;
    // The item whose menu is open (drawn pressed while it is), -1 for none.
    int m_nOpenItem = -1;

    DECLARE_MESSAGE_MAP()
};

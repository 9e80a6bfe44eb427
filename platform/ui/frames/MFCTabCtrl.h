// CMFCTabCtrl: the tab bar of one MDI tab group: one tab per child frame labelled with its
// title, the active tab with a close button. A click activates a tab's frame, the close
// button sends it WM_CLOSE, a right click asks the main frame for the tab menu.
#pragma once

#include <vector>

#include "platform/base/CommandIds.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/core/Wnd.h"

class CMDIClientWnd;

class CMFCTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CMFCTabCtrl)
public:
    explicit CMFCTabCtrl(CMDIClientWnd* pClient = nullptr);

    int GetTabsNum() const { return static_cast<int>(m_tabs.size()); }
    int GetActiveTab() const { return m_nActive; }
    BOOL SetActiveTab(int iTab);
    CWnd* GetTabWnd(int iTab) const;
    int GetTabFromHwnd(HWND hWnd) const;
    // The frame's title, read when asked so it follows the document.
    BOOL GetTabLabel(int iTab, CString& strLabel) const;
    BOOL GetTabRect(int iTab, CRect& rect) const;
    // The close button on the active tab; FALSE when there is no tab.
    BOOL GetCloseButtonRect(CRect& rect) const;
    // The tab under a point in client coordinates, or -1.
    int GetTabFromPoint(CPoint pt) const;
    int GetBarHeight() const;
    // The document's small icon, shown when the tabs show icons; null otherwise.
    HICON GetTabIcon(int iTab) const;

    // Kept by the MDI client.
    void InsertTab(HWND hWnd, int iPos = -1);
    void RemoveTab(HWND hWnd);

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);

protected:
    void PostNcDestroy() override;
    std::vector<int> TabWidths() const;

    CMDIClientWnd* m_pClient;
    std::vector<HWND> m_tabs;
    int m_nActive = -1;
    std::vector<CString> m_paintedLabels;

    DECLARE_MESSAGE_MAP()
};

/*
 * Draws a row of tabs, one for each window handle in m_tabs, and turns clicks into activating,
 * closing or a context menu for the MDI child behind the tab. Labels and icons are read from the
 * windows when needed, and geometry is computed afresh from them, so painting and hit testing
 * agree through GetTabRect. m_nActive is the index of the highlighted tab, -1 for none, and
 * inserting or removing tabs adjusts it. An idle check compares the current labels with those last
 * painted and repaints when they differ.
 */
#include "platform/ui/frames/MFCTabCtrl.h"

#include "platform/ui/gdi/Icons.h"

#include <algorithm>

#include "platform/base/MessageMap.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

IMPLEMENT_DYNAMIC(CMFCTabCtrl, CWnd)

BEGIN_MESSAGE_MAP(CMFCTabCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMFCTabCtrl::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {
constexpr int kTabPadding = 8;
constexpr int kTabIconSize = 16;
}

CMFCTabCtrl::CMFCTabCtrl(CMDIClientWnd* pClient) : m_pClient(pClient) {}

// The object frees itself once its window is gone, so it must be allocated with new and not used
// after the window is destroyed.
void CMFCTabCtrl::PostNcDestroy()
{
    delete this;
}

// Tab rectangles, the close button and the room reserved for it all derive from this height, so
// they scale with the GUI font.
int CMFCTabCtrl::GetBarHeight() const
{
    CClientDC dc(const_cast<CMFCTabCtrl*>(this));
    CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
    int height = dc.GetTextExtent(CString(L"Ag")).cy + 8;
    dc.SelectObject(old);
    return height;
}

// Moves the highlight only; no child window is activated from here.
BOOL CMFCTabCtrl::SetActiveTab(int iTab)
{
    if (iTab < 0 || iTab >= GetTabsNum())
        return FALSE;
    m_nActive = iTab;
    Invalidate();
    return TRUE;
}

// Gives null when the handle has no permanent CWnd, rather than wrapping it in a temporary one.
CWnd* CMFCTabCtrl::GetTabWnd(int iTab) const
{
    if (iTab < 0 || iTab >= GetTabsNum())
        return nullptr;
    return CWnd::FromHandlePermanent(m_tabs[static_cast<std::size_t>(iTab)]);
}

int CMFCTabCtrl::GetTabFromHwnd(HWND hWnd) const
{
    auto it = std::find(m_tabs.begin(), m_tabs.end(), hWnd);
    return it == m_tabs.end() ? -1 : static_cast<int>(it - m_tabs.begin());
}

BOOL CMFCTabCtrl::GetTabLabel(int iTab, CString& strLabel) const
{
    if (iTab < 0 || iTab >= GetTabsNum())
        return FALSE;
    HWND h = m_tabs[static_cast<std::size_t>(iTab)];
    int length = GetWindowTextLengthW(h);
    // The extra character holds the terminating null that GetWindowTextW writes; the resize below
    // drops it again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(h, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    strLabel = text.c_str();
    return TRUE;
}

HICON CMFCTabCtrl::GetTabIcon(int iTab) const
{
    // A null result also means that no room is reserved for an icon, since TabWidths and OnPaint
    // both go by this call.
    if (m_pClient == nullptr || !m_pClient->GetTabInfo().m_bTabIcons || iTab < 0 || iTab >= GetTabsNum())
        return nullptr;
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_tabs[static_cast<std::size_t>(iTab)], WM_GETICON, ICON_SMALL2, 0));
}

std::vector<int> CMFCTabCtrl::TabWidths() const
{
    std::vector<int> widths;
    CClientDC dc(const_cast<CMFCTabCtrl*>(this));
    CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
    const int closeWidth = GetBarHeight() - 6;
    for (int i = 0; i < GetTabsNum(); ++i) {
        CString label;
        GetTabLabel(i, label);
        // With a bar height of 24, a label 50 wide gives 50 + 16 = 66; the active tab adds 18 for
        // the close button, making 84, and an icon adds 20 more.
        int width = dc.GetTextExtent(label).cx + 2 * kTabPadding;
        if (i == m_nActive)
            width += closeWidth;
        if (GetTabIcon(i))
            width += kTabIconSize + kTabPadding / 2;
        widths.push_back(width);
    }
    dc.SelectObject(old);
    return widths;
}

// Tabs touch each other from x = 0, so a longer label or a change of active tab shifts the tabs to
// its right.
BOOL CMFCTabCtrl::GetTabRect(int iTab, CRect& rect) const
{
    if (iTab < 0 || iTab >= GetTabsNum())
        return FALSE;
    std::vector<int> widths = TabWidths();
    int x = 0;
    for (int i = 0; i < iTab; ++i)
        x += widths[static_cast<std::size_t>(i)];
    rect = CRect(x, 0, x + widths[static_cast<std::size_t>(iTab)], GetBarHeight());
    return TRUE;
}

BOOL CMFCTabCtrl::GetCloseButtonRect(CRect& rect) const
{
    CRect tab;
    // With no active tab the index is -1 and this fails, so callers get no button. For a bar
    // height of 24 and a tab ending at 84 the button is a 16 pixel square from (64, 4) to (80,
    // 20).
    if (!GetTabRect(m_nActive, tab))
        return FALSE;
    const int size = GetBarHeight() - 8;
    rect = CRect(tab.right - kTabPadding / 2 - size, tab.top + 4, tab.right - kTabPadding / 2, tab.top + 4 + size);
    return TRUE;
}

int CMFCTabCtrl::GetTabFromPoint(CPoint pt) const
{
    for (int i = 0; i < GetTabsNum(); ++i) {
        CRect rect;
        if (GetTabRect(i, rect) && rect.PtInRect(pt))
            return i;
    }
    return -1;
}

// A window gets at most one tab; a second insert is ignored. A position out of range appends.
void CMFCTabCtrl::InsertTab(HWND hWnd, int iPos)
{
    if (GetTabFromHwnd(hWnd) >= 0)
        return;
    if (iPos < 0 || iPos > GetTabsNum())
        iPos = GetTabsNum();
    m_tabs.insert(m_tabs.begin() + iPos, hWnd);
    if (m_nActive < 0)
        m_nActive = 0;
    else if (iPos <= m_nActive)
        ++m_nActive;
    Invalidate();
}

// With three tabs and 2 active, removing tab 0 moves the index to 1, still the same window.
// Removing the active tab 1 keeps the index, so the next tab takes the highlight; removing the
// active last tab moves it to the one before.
void CMFCTabCtrl::RemoveTab(HWND hWnd)
{
    int index = GetTabFromHwnd(hWnd);
    if (index < 0)
        return;
    m_tabs.erase(m_tabs.begin() + index);
    if (m_tabs.empty())
        m_nActive = -1;
    else if (index < m_nActive || m_nActive >= GetTabsNum())
        m_nActive = std::max(0, m_nActive - 1);
    Invalidate();
}

void CMFCTabCtrl::OnLButtonDown(UINT, CPoint point)
{
    CRect close;
    // The close button lies inside the active tab, so it must be tested before the tabs.
    if (GetCloseButtonRect(close) && close.PtInRect(point)) {
        // The frame decides (a modified document asks first); it may destroy this bar.
        ::SendMessageW(m_tabs[static_cast<std::size_t>(m_nActive)], WM_CLOSE, 0, 0);
        return;
    }
    int tab = GetTabFromPoint(point);
    if (tab >= 0 && m_pClient)
        m_pClient->Activate(dynamic_cast<CMDIChildWnd*>(GetTabWnd(tab)));
}

void CMFCTabCtrl::OnRButtonUp(UINT, CPoint point)
{
    int tab = GetTabFromPoint(point);
    if (tab < 0 || m_pClient == nullptr)
        return;
    // Activating first makes the clicked tab's window the current one before its menu opens.
    m_pClient->Activate(dynamic_cast<CMDIChildWnd*>(GetTabWnd(tab)));
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(m_pClient->GetParentFrame())) {
        CPoint screen = point;
        ClientToScreen(&screen);
        frame->OnShowMDITabContextMenu(screen, frame->GetMDITabsContextMenuAllowedItems(), FALSE);
    }
}

LRESULT CMFCTabCtrl::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Titles follow their documents.
    std::vector<CString> labels;
    for (int i = 0; i < GetTabsNum(); ++i) {
        CString label;
        GetTabLabel(i, label);
        labels.push_back(label);
    }
    // Comparing with what was painted last keeps idle passes from redrawing an unchanged bar.
    if (labels != m_paintedLabels)
        Invalidate();
    return 0;
}

void CMFCTabCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMFCVisualManager* look = CMFCVisualManager::GetInstance();
    look->OnEraseTabsArea(&dc, rc);
    CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
    dc.SetBkMode(TRANSPARENT);
    // The list is rebuilt with each paint, which is what lets the idle check settle after a
    // change.
    m_paintedLabels.clear();
    for (int i = 0; i < GetTabsNum(); ++i) {
        CRect tab;
        GetTabRect(i, tab);
        CString label;
        GetTabLabel(i, label);
        m_paintedLabels.push_back(label);
        look->OnFillTab(&dc, tab, i == m_nActive);
        CRect text = tab;
        text.left += kTabPadding;
        if (HICON icon = GetTabIcon(i)) {
            const int y = tab.top + (tab.Height() - kTabIconSize) / 2;
            DrawIconEx(dc.m_hDC, text.left, y, icon, kTabIconSize, kTabIconSize, 0, nullptr, DI_NORMAL);
            text.left += kTabIconSize + kTabPadding / 2;
        }
        dc.SetTextColor(look->GetTabTextColor(i == m_nActive));
        dc.DrawText(label, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        if (i == m_nActive) {
            CRect close;
            // Uses the same rectangle OnLButtonDown tests, so the cross and its click area
            // coincide.
            GetCloseButtonRect(close);
            dc.DrawText(CString(L"\u00D7"), &close, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
    }
    dc.SelectObject(old);
}

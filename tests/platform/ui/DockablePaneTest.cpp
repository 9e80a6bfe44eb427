// Docking panes in a main frame: docked as tabs along an edge, shown and hidden through
// the pane and its caption, auto-hidden on a side bar and slid out, floating in an owned
// window that gets idle updates, and the whole layout saved as the workspace and
// restored by the next frame; cleaning the workspace keeps the rest of the profile.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <vector>

#include "platform/base/Registry.h"
#include "platform/base/WinError.h"
#include "platform/base/Resources.h"
#include "platform/ui/frames/DockablePane.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/BitmapFixture.h"
#include "tests/platform/ui/FrameTestSupport.h"

namespace {

constexpr UINT IDR_DOCKMAIN = 7400;
constexpr UINT ID_PANE_FUNCTIONS = 140;
constexpr UINT ID_PANE_MARKS = 33064;
constexpr UINT ID_TEST_BAR = 0xE820;

const dyvex::StringTableRegistration kStrings{{IDR_DOCKMAIN, L"Dock Test"}};

class TestPane : public CDockablePane {
public:
    void AdjustLayout() override { ++layouts; }
    int layouts = 0;
    LRESULT OnIdleUpdate(WPARAM, LPARAM)
    {
        ++idleUpdates;
        return 0;
    }
    int idleUpdates = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestPane, CDockablePane)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &TestPane::OnIdleUpdate)
END_MESSAGE_MAP()

class TestBar : public CControlBar {
public:
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(0, 24); }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

class DockMain : public CMDIFrameWndEx {
public:
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CMDIFrameWndEx::OnCreate(lpcs) == -1)
            return -1;
        if (!bar.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, ID_TEST_BAR))
            return -1;
        EnableDocking(CBRS_ALIGN_ANY);
        EnableAutoHidePanes(CBRS_ALIGN_ANY);
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_BOTTOM | CBRS_FLOAT_MULTI;
        if (!functions.Create(L"Function View", this, CRect(0, 0, 200, 200), TRUE, ID_PANE_FUNCTIONS, style) ||
            !marks.Create(L"Diffmark View", this, CRect(0, 0, 200, 200), TRUE, ID_PANE_MARKS, style))
            return -1;
        functions.EnableDocking(CBRS_ALIGN_ANY);
        marks.EnableDocking(CBRS_ALIGN_ANY);
        DockPane(&functions);
        DockPane(&marks);
        return 0;
    }
    TestBar bar;
    TestPane functions;
    TestPane marks;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DockMain, CMDIFrameWndEx)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class DockablePaneTest : public dyvex::test::MainFrameTest<DockMain> {
protected:
    DockablePaneTest() : MainFrameTest(L"DockTest", L"Dock Test Company", IDR_DOCKMAIN) {}
    CRect ClientArea() { return RectInMain(m_main->GetMDIClient()); }
    int MainHeight()
    {
        CRect rc;
        m_main->GetClientRect(&rc);
        return rc.Height();
    }
};

TEST_F(DockablePaneTest, PanesWithRegularTabsShareTheirEdge)
{
    TestPane& a = m_main->functions;
    TestPane& b = m_main->marks;
    EXPECT_TRUE(a.IsVisible());
    EXPECT_TRUE(b.IsVisible());
    EXPECT_EQ(a.GetCurrentAlignment(), static_cast<DWORD>(CBRS_ALIGN_BOTTOM));
    EXPECT_FALSE(a.IsAutoHideMode());
    EXPECT_FALSE(a.IsFloating());
    // One site for both, one pane shown at a time; the MDI client ends where it starts.
    CWnd* site = a.GetParent();
    ASSERT_EQ(b.GetParent(), site);
    EXPECT_NE(a.IsWindowVisible() != FALSE, b.IsWindowVisible() != FALSE);
    const CRect siteRect = RectInMain(site);
    EXPECT_EQ(siteRect.Height(), 200);
    EXPECT_EQ(siteRect.bottom, MainHeight());
    EXPECT_EQ(ClientArea().bottom, siteRect.top);
    EXPECT_EQ(ClientArea().top, 24);  // under the frame's bar
    // Both are still the frame's: commands and look-ups find them by id.
    EXPECT_EQ(a.GetDockSiteFrameWnd(), m_main);
    EXPECT_EQ(m_main->GetDockingManager()->FindPaneByID(ID_PANE_MARKS), &b);

    // A click on the second tab shows the other pane.
    CWnd* shown = a.IsWindowVisible() ? static_cast<CWnd*>(&a) : &b;
    CWnd* other = shown == &a ? static_cast<CWnd*>(&b) : &a;
    CRect rc;
    site->GetClientRect(&rc);
    dyvex::test::UiTestHarness::Get().Click(site->m_hWnd, CPoint(130, rc.bottom - 10));
    EXPECT_TRUE(other->IsWindowVisible());
    EXPECT_FALSE(shown->IsWindowVisible());
}

TEST_F(DockablePaneTest, HiddenPanesGiveTheirSpaceBack)
{
    TestPane& a = m_main->functions;
    TestPane& b = m_main->marks;
    a.ShowPane(FALSE, FALSE, FALSE);
    Pump();
    EXPECT_FALSE(a.IsVisible());
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_TRUE(b.IsWindowVisible());
    // Alone in its site: no tabs, the whole space under the caption.
    CRect site;
    b.GetParent()->GetClientRect(&site);
    CRect pane;
    b.GetClientRect(&pane);
    EXPECT_EQ(pane.Height(), site.Height() - 20 - 4);  // caption and sizing edge

    // The caption's close button hides the other one: the client reaches the bottom.
    dyvex::test::UiTestHarness::Get().Click(b.GetParent()->m_hWnd, CPoint(site.right - 10, 10));
    EXPECT_FALSE(b.IsVisible());
    EXPECT_FALSE(b.GetParent()->IsWindowVisible());
    EXPECT_EQ(ClientArea().bottom, MainHeight());

    a.ShowPane(TRUE, FALSE, TRUE);
    Pump();
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), a.m_hWnd);
    EXPECT_EQ(ClientArea().bottom, MainHeight() - 200);
}

TEST_F(DockablePaneTest, DraggingTheInnerEdgeResizesTheSite)
{
    CWnd* site = m_main->functions.GetParent();
    auto& h = dyvex::test::UiTestHarness::Get();
    // The sizing edge of a bottom site is its top; 50 pixels up makes it 50 taller.
    h.MouseDown(site->m_hWnd, CPoint(300, 2));
    h.MouseMove(site->m_hWnd, CPoint(300, -48), MK_LBUTTON);
    h.MouseUp(site->m_hWnd, CPoint(300, -48));
    EXPECT_EQ(RectInMain(site).Height(), 250);
    EXPECT_EQ(ClientArea().bottom, MainHeight() - 250);
    EXPECT_EQ(m_main->marks.GetDockSize().cy, 250);
    // The pane shown re-laid its own children out for its new size.
    TestPane& shown = m_main->functions.IsWindowVisible() ? m_main->functions : m_main->marks;
    const int before = shown.layouts;
    h.MouseDown(site->m_hWnd, CPoint(300, 2));
    h.MouseUp(site->m_hWnd, CPoint(300, 12));
    EXPECT_GT(shown.layouts, before);
    EXPECT_EQ(RectInMain(site).Height(), 240);
    // A press in the caption area resizes nothing.
    h.MouseDown(site->m_hWnd, CPoint(300, 12));
    h.MouseUp(site->m_hWnd, CPoint(300, -60));
    EXPECT_EQ(RectInMain(site).Height(), 240);
}

TEST_F(DockablePaneTest, ShownHiddenAndSizedPanesComeBackFromTheSavedState)
{
    m_main->functions.ShowPane(FALSE, FALSE, FALSE);
    m_main->marks.SetDockSize(CSize(200, 150));
    m_main->bar.ShowWindow(SW_HIDE);
    m_main->RecalcLayout();
    Reopen();
    EXPECT_FALSE(m_main->functions.IsVisible());
    EXPECT_TRUE(m_main->marks.IsVisible());
    EXPECT_TRUE(m_main->marks.IsWindowVisible());
    EXPECT_EQ(RectInMain(m_main->marks.GetParent()).Height(), 150);
    EXPECT_FALSE(m_main->bar.IsWindowVisible());
    EXPECT_EQ(ClientArea().top, 0);

    // And back: both shown, the bar too.
    m_main->functions.ShowPane(TRUE, FALSE, FALSE);
    m_main->bar.ShowWindow(SW_SHOW);
    Reopen();
    EXPECT_TRUE(m_main->functions.IsVisible());
    EXPECT_TRUE(m_main->marks.IsVisible());
    EXPECT_TRUE(m_main->bar.IsWindowVisible());
}

TEST_F(DockablePaneTest, AutoHiddenPaneSlidesOutUntilTheFocusLeaves)
{
    TestPane& a = m_main->functions;
    ASSERT_NE(a.SetAutoHideMode(TRUE, CBRS_ALIGN_BOTTOM), nullptr);
    Pump();
    EXPECT_TRUE(a.IsAutoHideMode());
    EXPECT_TRUE(a.IsVisible());
    EXPECT_FALSE(a.IsWindowVisible());
    // The other pane keeps the site; the side bar lies under it along the edge.
    EXPECT_TRUE(m_main->marks.IsWindowVisible());
    EXPECT_EQ(ClientArea().bottom, MainHeight() - 22 - 200);

    // The side bar's button slides it out over the client area, with the focus.
    HWND sideBar = ::WindowFromPoint([&] {
        CPoint pt(10, MainHeight() - 11);
        m_main->ClientToScreen(&pt);
        return pt;
    }());
    ASSERT_NE(sideBar, nullptr);
    dyvex::test::UiTestHarness::Get().Click(sideBar, CPoint(10, 10));
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), a.m_hWnd);
    EXPECT_EQ(ClientArea().bottom, MainHeight() - 22 - 200);  // an overlay takes no space
    // The focus elsewhere: back in at the idle that follows the next input.
    m_main->GetMDIClient()->SetFocus();
    dyvex::test::UiTestHarness::Get().Click(m_main->GetMDIClient()->m_hWnd, CPoint(50, 50));
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_TRUE(a.IsAutoHideMode());

    // Saved as auto-hidden, restored slid in.
    Reopen();
    EXPECT_TRUE(m_main->functions.IsAutoHideMode());
    EXPECT_FALSE(m_main->functions.IsWindowVisible());
    EXPECT_FALSE(m_main->marks.IsAutoHideMode());
    // Docked again, it is a tab beside the other pane.
    m_main->functions.SetAutoHideMode(FALSE, CBRS_ALIGN_BOTTOM);
    Pump();
    EXPECT_FALSE(m_main->functions.IsAutoHideMode());
    EXPECT_EQ(m_main->functions.GetParent(), m_main->marks.GetParent());
    EXPECT_EQ(ClientArea().bottom, MainHeight() - 200);
}

// A side-bar button along the bottom is as long as its title: a title longer than the
// usual button shows whole, not cut off with an ellipsis.
TEST_F(DockablePaneTest, ASideBarButtonShowsTheWholeTitle)
{
    const CString title = L"Function View of every section in both files";
    m_main->functions.SetWindowText(title);
    ASSERT_NE(m_main->functions.SetAutoHideMode(TRUE, CBRS_ALIGN_BOTTOM), nullptr);
    Pump();
    HWND sideBar = ::WindowFromPoint([&] {
        CPoint pt(10, MainHeight() - 11);
        m_main->ClientToScreen(&pt);
        return pt;
    }());
    ASSERT_NE(sideBar, nullptr);
    CClientDC dc(CWnd::FromHandle(sideBar));
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    const int text = dc.GetTextExtent(title).cx;
    ASSERT_GT(text, 150) << "longer than the usual button";
    const CMFCVisualManager::Palette& palette = CMFCVisualManager::GetInstance()->GetPalette();
    dyvex::test::Pixels bar = dyvex::test::UiTestHarness::Get().Grab(sideBar);
    // The button reaches past the title's end (its 4-pixel margins), and the strip's
    // own colour follows only after it.
    EXPECT_EQ(bar.At(2 + 4 + text + 2, 11), palette.tabInactive);
    EXPECT_EQ(bar.At(2 + 4 + text + 4 + 2 + 5, 11), palette.tabArea);
    // Some of the title's last letters are drawn near its end, not an ellipsis cut short.
    int inked = 0;
    for (int x = 2 + 4 + text - 12; x < 2 + 4 + text; ++x)
        for (int y = 4; y < 18; ++y)
            inked += bar.At(x, y) != palette.tabInactive ? 1 : 0;
    EXPECT_GT(inked, 0);
}

TEST_F(DockablePaneTest, FloatingPaneIsAnOwnedWindowWithIdleUpdates)
{
    TestPane& a = m_main->functions;
    ASSERT_TRUE(a.FloatPane(CRect(100, 100, 400, 300)));
    Pump();
    EXPECT_TRUE(a.IsFloating());
    EXPECT_TRUE(a.IsVisible());
    HWND top = GetAncestorTopLevel(a.m_hWnd);
    ASSERT_NE(top, m_main->m_hWnd);
    EXPECT_EQ(GetWindow(top, GW_OWNER), m_main->m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(top));
    EXPECT_TRUE(m_main->marks.IsWindowVisible());
    // Like the main frame's own windows, it hears the idle updates.
    a.idleUpdates = 0;
    m_app.OnIdle(0);
    EXPECT_GT(a.idleUpdates, 0);

    // Closing its window closes the pane; showing it again shows the window.
    ::SendMessageW(top, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(::IsWindow(top));
    EXPECT_FALSE(a.IsVisible());
    EXPECT_FALSE(::IsWindowVisible(top));
    a.ShowPane(TRUE, FALSE, FALSE);
    EXPECT_TRUE(::IsWindowVisible(top));

    // Saved floating, restored floating at the same place.
    Reopen();
    TestPane& again = m_main->functions;
    EXPECT_TRUE(again.IsFloating());
    HWND floatWindow = GetAncestorTopLevel(again.m_hWnd);
    ASSERT_NE(floatWindow, m_main->m_hWnd);
    CRect rc;
    ::GetWindowRect(floatWindow, &rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(100, 100));

    // Docked back: its window goes, the pane is in the site again.
    ASSERT_TRUE(again.DockToFrameWindow(CBRS_ALIGN_BOTTOM));
    Pump();
    EXPECT_FALSE(::IsWindow(floatWindow));
    EXPECT_FALSE(again.IsFloating());
    EXPECT_EQ(again.GetParent(), m_main->marks.GetParent());
}

TEST_F(DockablePaneTest, CleaningTheWorkspaceKeepsTheRestOfTheProfile)
{
    HKEY app = m_app.GetAppRegistryKey();
    ASSERT_NE(app, nullptr);
    const wchar_t path[] = L"C:\\left";
    ASSERT_EQ(RegSetValueExW(app, L"Left Path of Compare", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                             sizeof(path)),
              ERROR_SUCCESS);
    HKEY appKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(app, L"App", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &appKey, nullptr), ERROR_SUCCESS);
    const DWORD one = 1;
    RegSetValueExW(appKey, L"Installed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    RegCloseKey(appKey);
    m_app.WriteProfileInt(L"Settings", L"Configuration Ver", 12);

    ASSERT_TRUE(m_app.SaveState(m_main));
    EXPECT_EQ(m_app.GetProfileInt(L"Workspace\\Pane-140", L"Shown", -1), 1u);
    ASSERT_TRUE(m_app.CleanState());
    EXPECT_EQ(static_cast<int>(m_app.GetProfileInt(L"Workspace\\Pane-140", L"Shown", -1)), -1);
    HKEY workspace = nullptr;
    EXPECT_NE(RegOpenKeyExW(app, L"Workspace", 0, KEY_READ, &workspace), ERROR_SUCCESS);

    wchar_t value[32] = {};
    DWORD size = sizeof(value);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(app, L"Left Path of Compare", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(value, L"C:\\left");
    ASSERT_EQ(RegOpenKeyExW(app, L"App", 0, KEY_READ, &appKey), ERROR_SUCCESS);
    RegCloseKey(appKey);
    EXPECT_EQ(m_app.GetProfileInt(L"Settings", L"Configuration Ver", 0), 12u);
    RegCloseKey(app);

    // With nothing saved the next frame keeps the layout it builds.
    m_main->functions.ShowPane(FALSE, FALSE, FALSE);
    Reopen();
    EXPECT_FALSE(m_main->functions.IsVisible());
    m_main->DestroyWindow();  // no close, so nothing is saved
    Pump();
    dyvex::test::UiTestHarness::Get().TakeQuit();
    m_app.CleanState();
    m_main = OpenFrame();
    EXPECT_TRUE(m_main->functions.IsVisible());
    EXPECT_EQ(m_main->functions.GetCurrentAlignment(), static_cast<DWORD>(CBRS_ALIGN_BOTTOM));
}

// Captions, tabs and side-bar buttons of docked panes take the current look's colours;
// a pane's small icon shows on its tab and on its side-bar button.
TEST_F(DockablePaneTest, CaptionsTabsAndSideBarsDrawInTheLook)
{
    constexpr UINT IDB_PANE_ICON = 7490;
    constexpr COLORREF kIconColour = RGB(220, 20, 30);
    HICON icon = dyvex::test::MakeSolidIcon(IDB_PANE_ICON, kIconColour);
    ASSERT_NE(icon, nullptr);
    m_main->marks.SetIcon(icon, FALSE);
    m_main->GetMDIClient()->SetFocus();
    Pump();
    CWnd* site = m_main->functions.GetParent();
    ASSERT_EQ(site, m_main->marks.GetParent());
    auto& ui = dyvex::test::UiTestHarness::Get();
    CRuntimeClass* looks[] = {RUNTIME_CLASS(CMFCVisualManager), RUNTIME_CLASS(CMFCVisualManagerOfficeXP),
                              RUNTIME_CLASS(CMFCVisualManagerOffice2003), RUNTIME_CLASS(CMFCVisualManagerVS2005),
                              RUNTIME_CLASS(CMFCVisualManagerOffice2007)};
    for (CRuntimeClass* look : looks) {
        SCOPED_TRACE(look->m_lpszClassName);
        CMFCVisualManager::SetDefaultManager(look);
        m_main->GetMDIClient()->SetFocus();
        Pump();
        const CMFCVisualManager::Palette& palette = CMFCVisualManager::GetInstance()->GetPalette();
        dyvex::test::Pixels pixels = ui.Grab(site->m_hWnd);
        // The caption (below the sizer along the top, left of its buttons, right of the
        // title), and the two tabs along the bottom: the first pane's, shown, and the
        // second's with its icon at the left.
        EXPECT_EQ(pixels.At(pixels.width - 50, 8), palette.captionInactive);
        EXPECT_NE(palette.captionInactive, palette.barFace) << "the caption does not read as one";
        EXPECT_EQ(pixels.At(110, pixels.height - 11), palette.tabActive);
        EXPECT_EQ(pixels.At(230, pixels.height - 11), palette.tabInactive);
        EXPECT_EQ(pixels.At(120 + 3 + 8, pixels.height - 11), kIconColour);
        m_main->functions.SetFocus();
        Pump();
        EXPECT_EQ(ui.Grab(site->m_hWnd).At(pixels.width - 50, 8), palette.captionActive);
    }
    // Hidden on the bottom side bar: a tab-like button with the icon at its left.
    m_main->marks.SetAutoHideMode(TRUE, CBRS_ALIGN_BOTTOM);
    Pump();
    CRect client;
    m_main->GetClientRect(&client);
    HWND sideBar = nullptr;
    for (HWND h = GetWindow(m_main->m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        CRect rc;
        ::GetWindowRect(h, &rc);
        m_main->ScreenToClient(&rc);
        if (::IsWindowVisible(h) && rc.bottom == client.bottom && rc.Height() == 22 && rc.Width() == client.Width())
            sideBar = h;
    }
    ASSERT_NE(sideBar, nullptr);
    const CMFCVisualManager::Palette& palette = CMFCVisualManager::GetInstance()->GetPalette();
    dyvex::test::Pixels bar = ui.Grab(sideBar);
    EXPECT_EQ(bar.At(2 + 3 + 8, 11), kIconColour);
    // Below the title's letters, which now run to its end (the button is as long as
    // the title needs).
    EXPECT_EQ(bar.At(2 + 95, 18), palette.tabInactive);
    EXPECT_EQ(bar.At(300, 11), palette.tabArea);
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
    m_main->marks.SetIcon(nullptr, FALSE);
    DestroyIcon(icon);
}

}  // namespace

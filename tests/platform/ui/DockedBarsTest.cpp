// The main frame's menu bar and toolbars docked in rows along the top edge: bars put
// beside one another, rows that close up when their bars are hidden, the rows kept in
// the workspace; and the pane menu that a right click on a bar opens, listing the bars
// and panes with check marks, which also stands in the View menu for its toolbars entry.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Menu.h"
#include "platform/base/Resources.h"
#include "platform/ui/frames/DockablePane.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/MFCMenuBar.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/FrameTestSupport.h"

namespace {

constexpr UINT IDR_BARMAIN = 7600;
constexpr UINT IDR_BAR_A = 7601;
constexpr UINT IDR_BAR_B = 7602;
constexpr UINT IDR_BAR_C = 7603;
constexpr UINT ID_BAR_A = 59392;
constexpr UINT ID_BAR_B = 120;
constexpr UINT ID_BAR_C = 121;
constexpr UINT ID_PANE = 140;
constexpr UINT ID_CUSTOMIZE = 130;
constexpr UINT ID_CMD_1 = 33501;
constexpr UINT ID_CMD_2 = 33502;
constexpr UINT ID_CMD_3 = 33503;
constexpr UINT ID_CMD_4 = 33504;
constexpr UINT ID_CMD_5 = 33505;

const dyvex::StringTableRegistration kStrings{
    {IDR_BARMAIN, L"Bar Test"},
    {ID_CMD_3, L"Copies to the left\nCopy Left"},
    {ID_CMD_4, L"Copies to the right\nCopy Right"},
};
const dyvex::MenuRegistration kMenu(IDR_BARMAIN, {
    dyvex::MenuPopup(L"&View", {
        dyvex::MenuPopup(L"&Toolbars", {
            dyvex::MenuCommand(L"Bars", ID_VIEW_TOOLBAR),
        }),
        dyvex::MenuCommand(L"&One", ID_CMD_1),
        dyvex::MenuPopup(L"&More", {
            dyvex::MenuCommand(L"&Two", ID_CMD_2),
        }),
    }),
});
const dyvex::ToolbarRegistration kBarA(IDR_BAR_A, dyvex::ToolbarResource{16, 15, {ID_CMD_1, ID_CMD_2}});
const dyvex::ToolbarRegistration kBarB(IDR_BAR_B, dyvex::ToolbarResource{16, 15, {ID_CMD_3, 0, ID_CMD_4}});
const dyvex::ToolbarRegistration kBarC(IDR_BAR_C, dyvex::ToolbarResource{16, 15, {ID_CMD_5}});

class BarMain : public CMDIFrameWndEx {
public:
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CMDIFrameWndEx::OnCreate(lpcs) == -1)
            return -1;
        if (!menuBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP))
            return -1;
        const struct {
            CMFCToolBar* bar;
            UINT id;
            UINT resource;
            const wchar_t* title;
        } bars[] = {{&a, ID_BAR_A, IDR_BAR_A, L"Standard"},
                    {&b, ID_BAR_B, IDR_BAR_B, L"File Compare"},
                    {&c, ID_BAR_C, IDR_BAR_C, L"3-ways Compare"}};
        for (const auto& item : bars) {
            if (!item.bar->CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(1, 1, 1, 1),
                                    item.id) ||
                !item.bar->LoadToolBar(item.resource))
                return -1;
            item.bar->SetWindowText(item.title);
        }
        EnablePaneMenu(TRUE, ID_CUSTOMIZE, L"Customize...", ID_VIEW_TOOLBAR);
        EnableDocking(CBRS_ALIGN_ANY);
        if (!pane.Create(L"Function View", this, CRect(0, 0, 200, 120), TRUE, ID_PANE,
                         WS_CHILD | WS_VISIBLE | CBRS_BOTTOM))
            return -1;
        pane.EnableDocking(CBRS_ALIGN_ANY);
        menuBar.EnableDocking(CBRS_ALIGN_ANY);
        a.EnableDocking(CBRS_ALIGN_ANY);
        b.EnableDocking(CBRS_ALIGN_ANY);
        c.EnableDocking(CBRS_ALIGN_ANY);
        DockPane(&menuBar);
        DockPane(&a);
        DockPane(&b);
        DockPane(&c);
        DockPane(&pane);
        // As the main frame does: each bar goes left of the one made after it.
        DockPaneLeftOf(&b, &c);
        DockPaneLeftOf(&a, &b);
        return 0;
    }
    void OnCustomize() { ++customized; }
    int customized = 0;
    CMFCMenuBar menuBar;
    CMFCToolBar a;
    CMFCToolBar b;
    CMFCToolBar c;
    CDockablePane pane;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BarMain, CMDIFrameWndEx)
    ON_WM_CREATE()
    ON_COMMAND(ID_CUSTOMIZE, &BarMain::OnCustomize)
END_MESSAGE_MAP()

struct MenuEntry {
    UINT id;
    CString text;
    bool checked;
};

// Reads the menu it is shown and chooses the entry with the given text (or nothing).
class PaneMenuAnswer : public dyvex::IModalResponder {
public:
    PaneMenuAnswer() : m_scope(*this) {}
    int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
    {
        shown.clear();
        ++asked;
        int chosen = kMenuDismissed;
        for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(request.menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            const UINT state = GetMenuState(request.menu, static_cast<UINT>(i), MF_BYPOSITION);
            shown.push_back({GetMenuItemID(request.menu, i), text, (state & MF_CHECKED) != 0});
            if (!choose.IsEmpty() && choose == text)
                chosen = static_cast<int>(GetMenuItemID(request.menu, i));
        }
        return chosen;
    }
    CString choose;
    std::vector<MenuEntry> shown;
    int asked = 0;

private:
    dyvex::ScopedResponder m_scope;
};

class DockedBarsTest : public dyvex::test::MainFrameTest<BarMain> {
protected:
    DockedBarsTest() : MainFrameTest(L"DockedBarsTest", L"Bar Test Company", IDR_BARMAIN) {}
    void RightClick(CWnd* wnd, CPoint pt) { dyvex::test::UiTestHarness::Get().Click(wnd->m_hWnd, pt, MK_RBUTTON); }
    static const MenuEntry* Find(const std::vector<MenuEntry>& items, const wchar_t* text)
    {
        for (const MenuEntry& item : items)
            if (item.text == text)
                return &item;
        return nullptr;
    }
};

TEST_F(DockedBarsTest, ToolbarsDockedLeftOfEachOtherShareOneRowBelowTheMenuBar)
{
    const CRect menu = RectInMain(&m_main->menuBar);
    const CRect a = RectInMain(&m_main->a);
    const CRect b = RectInMain(&m_main->b);
    const CRect c = RectInMain(&m_main->c);
    CRect client;
    m_main->GetClientRect(&client);
    EXPECT_EQ(menu.top, 0);
    EXPECT_EQ(menu.Width(), client.Width());
    // One row under the menu bar, in the order a, b, c, each at its own width but the
    // last, which takes the rest of the row.
    for (const CRect& bar : {a, b, c}) {
        EXPECT_EQ(bar.top, menu.bottom);
        EXPECT_EQ(bar.Height(), a.Height());
    }
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(b.left, a.right);
    EXPECT_EQ(c.left, b.right);
    EXPECT_EQ(c.right, client.right);
    EXPECT_EQ(a.Width(), static_cast<int>(m_main->a.CalcFixedLayout(FALSE, TRUE).cx));
    EXPECT_GT(b.Width(), a.Width());  // two buttons and a separator against two buttons
    EXPECT_EQ(m_main->GetBarDockPosition(&m_main->c, nullptr, nullptr, nullptr), TRUE);
    // The client area starts under the row.
    EXPECT_EQ(RectInMain(m_main->GetMDIClient()).top, a.bottom);
    // The program's menu bar took the place of the frame's own: one bar, the frame's.
    EXPECT_EQ(m_main->GetMenuBar(), &m_main->menuBar);
    int menuBars = 0;
    for (HWND h = GetWindow(m_main->m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        menuBars += dynamic_cast<CMFCMenuBar*>(CWnd::FromHandlePermanent(h)) != nullptr;
    EXPECT_EQ(menuBars, 1);
}

TEST_F(DockedBarsTest, TheRowClosesUpAroundHiddenBarsAndGoesWithTheLast)
{
    const CRect a = RectInMain(&m_main->a);
    m_main->ShowPane(&m_main->b, FALSE, FALSE, FALSE);
    Pump();
    EXPECT_FALSE(m_main->b.IsVisible());
    EXPECT_EQ(RectInMain(&m_main->c).left, a.right);
    m_main->ShowPane(&m_main->a, FALSE, FALSE, FALSE);
    m_main->ShowPane(&m_main->c, FALSE, FALSE, FALSE);
    Pump();
    // No bar left in the row: the client area moves up to the menu bar.
    EXPECT_EQ(RectInMain(m_main->GetMDIClient()).top, RectInMain(&m_main->menuBar).bottom);
    m_main->ShowPane(&m_main->b, TRUE, FALSE, FALSE);
    Pump();
    const CRect b = RectInMain(&m_main->b);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, RectInMain(&m_main->menuBar).bottom);
    EXPECT_EQ(RectInMain(m_main->GetMDIClient()).top, b.bottom);
}

TEST_F(DockedBarsTest, BarsDockedAtTheBottomStackUpwardsAndOnlyWhereTheyMayGo)
{
    CRect client;
    m_main->GetClientRect(&client);
    // A bar that docks only at the bottom goes there; one asked for the bottom stacks
    // above it; one that docks only at the top refuses the bottom and stays in place.
    m_main->c.EnableDocking(CBRS_ALIGN_BOTTOM);
    m_main->DockPane(&m_main->c);
    m_main->DockPane(&m_main->a, AFX_IDW_DOCKBAR_BOTTOM);
    m_main->b.EnableDocking(CBRS_ALIGN_TOP);
    const CRect before = RectInMain(&m_main->b);
    EXPECT_FALSE(m_main->DockControlBar(&m_main->b, AFX_IDW_DOCKBAR_BOTTOM));
    Pump();
    const CRect a = RectInMain(&m_main->a);
    const CRect c = RectInMain(&m_main->c);
    EXPECT_EQ(c.bottom, client.bottom);
    EXPECT_EQ(a.bottom, c.top);
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.right, client.right);
    EXPECT_EQ(RectInMain(&m_main->b), CRect(0, before.top, client.right, before.bottom));
    BOOL bottom = FALSE;
    int row = -1;
    ASSERT_TRUE(m_main->GetBarDockPosition(&m_main->a, &bottom, &row, nullptr));
    EXPECT_TRUE(bottom);
    EXPECT_EQ(row, 1);
    // The docked pane along the bottom edge lies above the bottom rows.
    EXPECT_LE(RectInMain(m_main->pane.GetParent()).bottom, a.top);
}

TEST_F(DockedBarsTest, ABarShownOrHiddenAsAWindowAlsoMovesTheRow)
{
    const CRect a = RectInMain(&m_main->a);
    m_main->b.ShowWindow(SW_HIDE);
    Pump();
    EXPECT_EQ(RectInMain(&m_main->c).left, a.right);
    m_main->b.ShowWindow(SW_SHOWNORMAL);
    Pump();
    EXPECT_EQ(RectInMain(&m_main->b).left, a.right);
    EXPECT_EQ(RectInMain(&m_main->c).left, RectInMain(&m_main->b).right);
}

TEST_F(DockedBarsTest, TheEndOfTheRowIsDrawnAsTheBarInTheCurrentLook)
{
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2003));
    Pump();
    const CRect c = RectInMain(&m_main->c);
    dyvex::test::Pixels pixels = dyvex::test::UiTestHarness::Get().Grab(m_main->c.m_hWnd);
    ASSERT_EQ(pixels.width, c.Width());
    const COLORREF face = CMFCVisualManager::GetInstance()->GetPalette().barFace;
    // Far right of the row, past every button of the last bar.
    EXPECT_EQ(pixels.At(c.Width() - 3, c.Height() / 2), face);
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
    Pump();
}

TEST_F(DockedBarsTest, RowsAndVisibilityComeBackFromTheWorkspace)
{
    // b moves to a row of its own under a and c; c is hidden.
    m_main->DockPane(&m_main->b);
    m_main->ShowPane(&m_main->c, FALSE, FALSE, FALSE);
    Pump();
    const CRect a = RectInMain(&m_main->a);
    const CRect b = RectInMain(&m_main->b);
    ASSERT_EQ(b.top, a.bottom);
    Reopen();
    EXPECT_FALSE(m_main->c.IsVisible());
    EXPECT_TRUE(m_main->a.IsVisible());
    EXPECT_EQ(RectInMain(&m_main->a), a);
    EXPECT_EQ(RectInMain(&m_main->b).top, a.bottom);
    EXPECT_EQ(RectInMain(&m_main->b).left, 0);
    // Shown again, c is back beside a in the first row.
    m_main->ShowPane(&m_main->c, TRUE, FALSE, FALSE);
    Pump();
    EXPECT_EQ(RectInMain(&m_main->c).left, static_cast<int>(m_main->a.CalcFixedLayout(FALSE, TRUE).cx));
    EXPECT_EQ(RectInMain(&m_main->c).top, a.top);
}

TEST_F(DockedBarsTest, ARightClickOnABarListsBarsAndPanesCheckedWhileShown)
{
    m_main->ShowPane(&m_main->b, FALSE, FALSE, FALSE);
    m_main->pane.ShowPane(FALSE, FALSE, FALSE);
    Pump();
    PaneMenuAnswer answer;
    RightClick(&m_main->a, CPoint(4, 4));
    Pump();
    ASSERT_EQ(answer.asked, 1);
    const std::vector<MenuEntry> shown = answer.shown;
    ASSERT_EQ(shown.size(), 6u);  // three bars, the pane, a separator, customise
    const struct {
        const wchar_t* text;
        bool checked;
    } expected[] = {{L"Standard", true}, {L"File Compare", false}, {L"3-ways Compare", true}, {L"Function View", false}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(shown[i].text, CString(expected[i].text)) << i;
        EXPECT_EQ(shown[i].checked, expected[i].checked) << i;
    }
    EXPECT_EQ(shown[4].id, 0u);
    EXPECT_EQ(shown[5].id, ID_CUSTOMIZE);
    EXPECT_EQ(shown[5].text, CString(L"Customize..."));
}

TEST_F(DockedBarsTest, ChoosingAnEntryTogglesItsBarOrPane)
{
    const struct {
        const wchar_t* entry;
        bool (*shown)(BarMain*);
    } cases[] = {
        {L"File Compare", [](BarMain* m) { return m->b.IsVisible() != FALSE; }},
        {L"Function View", [](BarMain* m) { return m->pane.IsVisible() != FALSE; }},
    };
    for (const auto& item : cases) {
        PaneMenuAnswer answer;
        answer.choose = item.entry;
        const bool before = item.shown(m_main);
        RightClick(&m_main->menuBar, CPoint(300, 4));
        Pump();
        EXPECT_EQ(item.shown(m_main), !before) << CString(item.entry).GetString();
        RightClick(&m_main->c, CPoint(4, 4));
        Pump();
        EXPECT_EQ(item.shown(m_main), before) << CString(item.entry).GetString();
        const MenuEntry* entry = Find(answer.shown, item.entry);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->checked, !before);
    }
    PaneMenuAnswer customise;
    customise.choose = L"Customize...";
    RightClick(&m_main->b, CPoint(4, 4));
    Pump();
    EXPECT_EQ(m_main->customized, 1);
}

TEST_F(DockedBarsTest, ARightClickElsewhereOpensNoPaneMenu)
{
    PaneMenuAnswer answer;
    RightClick(m_main->GetMDIClient(), CPoint(20, 20));
    Pump();
    EXPECT_EQ(answer.asked, 0);
}

TEST_F(DockedBarsTest, TheViewMenuEntryStandsForTheListOfBarsEachTimeItOpens)
{
    HMENU view = GetSubMenu(m_main->GetDefaultMenu(), 0);
    ASSERT_NE(view, nullptr);
    HMENU toolbars = GetSubMenu(view, 0);
    ASSERT_NE(toolbars, nullptr);
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            m_main->ShowPane(&m_main->a, FALSE, FALSE, FALSE);
            Pump();
        }
        ::SendMessageW(m_main->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(toolbars), 0);
        ASSERT_EQ(GetMenuItemCount(toolbars), 4) << round;
        wchar_t text[64] = {};
        GetMenuStringW(toolbars, 0, text, 64, MF_BYPOSITION);
        EXPECT_EQ(CString(text), CString(L"Standard"));
        EXPECT_EQ((GetMenuState(toolbars, 0, MF_BYPOSITION) & MF_CHECKED) != 0, round == 0) << round;
        EXPECT_NE(GetMenuState(toolbars, 1, MF_BYPOSITION) & MF_CHECKED, 0u) << round;
    }
    // Its entries are commands of the frame, routed as the menu's others are.
    const UINT standard = GetMenuItemID(toolbars, 0);
    ::SendMessageW(m_main->m_hWnd, WM_COMMAND, MAKEWPARAM(standard, 0), 0);
    Pump();
    EXPECT_TRUE(m_main->a.IsVisible());
}

// Opening a menu of the menu bar runs the update pass of its submenus too, as they
// would be opened: the toolbars entry has become the list of bars with their checks,
// and a command without a handler is greyed.
TEST_F(DockedBarsTest, SubmenusOfAMenuBarMenuAreUpdatedBeforeTheyAreShown)
{
    m_main->ShowPane(&m_main->b, FALSE, FALSE, FALSE);
    Pump();
    struct SubmenuReader : dyvex::IModalResponder {
        SubmenuReader() : scope(*this) {}
        int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
        {
            ++asked;
            auto read = [](HMENU menu) {
                std::vector<MenuEntry> items;
                for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
                    wchar_t text[64] = {};
                    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
                    items.push_back({GetMenuItemID(menu, i), text, (state & MF_CHECKED) != 0});
                    if (state & MF_GRAYED)
                        items.back().text += L" (greyed)";
                }
                return items;
            };
            toolbars = read(GetSubMenu(request.menu, 0));
            more = read(GetSubMenu(request.menu, 2));
            return kMenuDismissed;
        }
        int asked = 0;
        std::vector<MenuEntry> toolbars;
        std::vector<MenuEntry> more;
        dyvex::ScopedResponder scope;
    } reader;
    CRect item;
    ASSERT_TRUE(m_main->menuBar.GetItemRect(0, &item));
    dyvex::test::UiTestHarness::Get().Click(m_main->menuBar.m_hWnd, item.CenterPoint());
    Pump();
    ASSERT_EQ(reader.asked, 1);
    ASSERT_EQ(reader.toolbars.size(), 4u);
    EXPECT_EQ(reader.toolbars[1].text, CString(L"File Compare"));
    EXPECT_FALSE(reader.toolbars[1].checked);
    EXPECT_TRUE(reader.toolbars[2].checked);
    ASSERT_EQ(reader.more.size(), 1u);
    EXPECT_EQ(reader.more[0].text, CString(L"&Two (greyed)"));
}

// The quick-customise menu of a bar's customise button: the buttons of its resource,
// checked while on the bar, taken off and put back in their place; the reset; and the
// customise command itself.
TEST_F(DockedBarsTest, TheCustomiseButtonsMenuPutsButtonsOnAndOffTheBar)
{
    CMFCToolBar& bar = m_main->b;
    bar.EnableCustomizeButton(TRUE, ID_CUSTOMIZE, L"Customize...");
    m_main->RecalcLayout();
    Pump();
    struct QuickAnswer : dyvex::IModalResponder {
        QuickAnswer() : scope(*this) {}
        int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
        {
            shown.clear();
            int chosen = kMenuDismissed;
            // The root and its submenu, as the user sees them.
            std::vector<HMENU> menus{request.menu};
            for (int i = 0; i < GetMenuItemCount(request.menu); ++i)
                if (HMENU sub = GetSubMenu(request.menu, i))
                    menus.push_back(sub);
            for (HMENU menu : menus) {
                for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                    wchar_t text[64] = {};
                    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
                    shown.push_back({GetMenuItemID(menu, i), text, (state & MF_CHECKED) != 0});
                    if (choose == text && GetSubMenu(menu, i) == nullptr)
                        chosen = static_cast<int>(GetMenuItemID(menu, i));
                }
            }
            return chosen;
        }
        CString choose;
        std::vector<MenuEntry> shown;
        dyvex::ScopedResponder scope;
    } answer;
    auto clickCustomise = [&](const wchar_t* entry) {
        answer.choose = entry;
        CRect last;
        bar.GetItemRect(bar.GetCount() - 1, &last);
        dyvex::test::UiTestHarness::Get().Click(bar.m_hWnd, CPoint(last.right + 5, last.CenterPoint().y));
        Pump();
    };
    clickCustomise(L"Copy Left");
    ASSERT_NE(Find(answer.shown, L"Add or Remove Buttons"), nullptr);
    ASSERT_NE(Find(answer.shown, L"Reset Toolbar"), nullptr);
    EXPECT_TRUE(Find(answer.shown, L"Copy Left")->checked);
    EXPECT_EQ(bar.CommandToIndex(ID_CMD_3), -1);
    EXPECT_EQ(bar.GetCount(), 2);
    // The row closes up behind the narrower bar.
    EXPECT_EQ(RectInMain(&m_main->c).left, RectInMain(&bar).right);

    clickCustomise(L"Copy Left");
    EXPECT_FALSE(Find(answer.shown, L"Copy Left")->checked);
    EXPECT_EQ(bar.CommandToIndex(ID_CMD_3), 0);  // back in its place, before the rest

    clickCustomise(L"Copy Right");
    EXPECT_EQ(bar.CommandToIndex(ID_CMD_4), -1);
    clickCustomise(L"Reset Toolbar");
    EXPECT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.CommandToIndex(ID_CMD_4), 2);

    EXPECT_EQ(m_main->customized, 0);
    clickCustomise(L"Customize...");
    EXPECT_EQ(m_main->customized, 1);
    EXPECT_EQ(bar.GetCount(), 3);
}

}  // namespace

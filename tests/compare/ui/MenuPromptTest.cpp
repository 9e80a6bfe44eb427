// The program's own main frame with a two-way tab: while a menu item is highlighted,
// the status bar shows the prompt of its command, and the idle message once the menu
// has closed; the menu bar's menus and a compare pane's context menu alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/OverviewBar.h"
#include "parse/TestFiles.h"
#include "platform/ui/qt/PopupMenu.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "tests/compare/ui/HostedProgram.h"

namespace {

std::string Narrow(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i] < 128 ? text[i] : '?');
    return out;
}

class MenuPromptTest : public HostedProgramTest {
protected:
    std::string StatusText() { return Narrow(Main()->GetStatusBar().GetPaneText(0)); }

    // Runs open, which shows a menu, points at the items of path in turn (a submenu
    // opens on the way down) and records the status bar's text at each.
    std::vector<std::string> HighlightWhileOpen(const std::function<void()>& open, const std::vector<CString>& path)
    {
        std::vector<std::string> seen;
        ui().PointAtMenuItems(open, path, [&] { seen.push_back(StatusText()); });
        return seen;
    }
};

TEST_F(MenuPromptTest, AHighlightedMenuItemShowsItsPromptUntilTheMenuCloses)
{
    const CString left = WriteTestFile("menu_prompt_l.c", "int a;\nint b;\n");
    const CString right = WriteTestFile("menu_prompt_r.c", "int a;\nint c;\n");
    Main()->MoveWindow(0, 0, 1200, 700);
    ui().Pump();
    ASSERT_TRUE(Main()->OpenTwoWayCompare(left, right, kCompareTextFiles, nullptr, FALSE, 0, 0));
    ui().Pump();
    auto* tab = dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
    ASSERT_NE(tab, nullptr);
    CMFCMenuBar& bar = Main()->GetMenuBarCtrl();
    auto titleIndex = [&](const wchar_t* title) {
        for (int i = 0; i < GetMenuItemCount(bar.GetHMenu()); ++i)
            if (dyvex::ui::MenuItemText(bar.GetHMenu(), i) == title)
                return i;
        return -1;
    };
    struct Case {
        const wchar_t* title;
        std::vector<CString> path;
        std::vector<std::string> prompts;
    };
    const Case cases[] = {
        {L"&Go",
         {CString(L"Next Diff Block"), CString(L"Line...")},
         {"Goes to the next difference block", "Goes to a line"}},
        {L"&File",
         {CString(L"Save File..."), CString(L"Save Right File")},
         {"", "Saves the right file"}},
        {L"&Tools", {CString(L"Options...")}, {"Changes the options"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.title));
        const int index = titleIndex(c.title);
        ASSERT_GE(index, 0);
        const std::vector<std::string> seen = HighlightWhileOpen([&] { bar.OpenItem(index); }, c.path);
        ASSERT_EQ(seen.size(), c.prompts.size());
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], c.prompts[i]) << Narrow(c.path[i]);
        EXPECT_EQ(StatusText(), "Ready") << "the menu closed";
    }

    // A pane's context menu is the same.
    CCodeMergeView* view = tab->GetLeftView();
    CRect client;
    view->GetClientRect(&client);
    const std::vector<std::string> seen = HighlightWhileOpen(
        [&] {
            CPoint at = client.CenterPoint();
            view->ClientToScreen(&at);
            view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(at.x, at.y));
        },
        {CString(L"Go to Next Diff Block")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Goes to the next difference block");
    EXPECT_EQ(StatusText(), "Ready");

    // And the overview bar's.
    CWnd& overview = tab->GetLinesGraph();
    CRect barRect;
    overview.GetWindowRect(&barRect);
    const std::vector<std::string> onBar = HighlightWhileOpen(
        [&] {
            const CPoint at = barRect.CenterPoint();
            overview.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(overview.m_hWnd), MAKELPARAM(at.x, at.y));
        },
        {CString(L"Log Model"), CString(L"As Left Scrollbar")});
    ASSERT_EQ(onBar.size(), 2u);
    EXPECT_EQ(onBar[0], "Gives the rows in view a pixel each, the others less the further away they are");
    EXPECT_EQ(onBar[1], "Puts the overview bar in place of the views' left scroll bar");
    EXPECT_EQ(StatusText(), "Ready");
    tab->SendMessage(WM_CLOSE);
    ui().Pump();
}

} // namespace

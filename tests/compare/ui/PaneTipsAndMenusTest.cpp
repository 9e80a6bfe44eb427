// What the compare windows' bars and menus offer a user, read back offscreen: the Merge
// menu's diffmark submenu and where its items go, the tooltips of the auto-merge
// window's toolbar, and the function view's tooltips and name-display commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "compare/ui/DlgAutoMerge.h"
#include "compare/ui/FunctionView.h"
#include "platform/base/Menu.h"
#include "platform/base/Resources.h"
#include "tests/compare/ui/DiffFrameTestSupport.h"
#include "tests/compare/ui/HostedProgram.h"

using dyvex::test::UiTestHarness;

namespace {

constexpr UINT IDR_TIPS_MAIN = 7341;

const dyvex::test::TestMainResources kResources(IDR_TIPS_MAIN, L"Tips Test");

using namespace dyvex::test;

std::string N(const CString& text) { return std::string(CStringA(text).GetString()); }

class DiffFrameTipsTest : public DiffFrameFixture {
protected:
    DiffFrameTipsTest() : DiffFrameFixture(IDR_TIPS_MAIN, L"DiffFrameTipsTest") {}
};

// The popup of a menu whose text is the given one (null when there is none).
CMenu* SubMenuNamed(CMenu* menu, const char* text)
{
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
        CString item;
        menu->GetMenuString(i, item, MF_BYPOSITION);
        if (N(item) == text)
            return menu->GetSubMenu(i);
    }
    return nullptr;
}

TEST_F(DiffFrameTipsTest, TheMergeMenuGathersTheDiffmarkCommandsInItsSubmenu)
{
    Open(kLeft, kRight);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_FILECOMPARE));
    CMenu* merge = SubMenuNamed(&menu, "&Merge");
    ASSERT_NE(merge, nullptr);
    CMenu* diffmark = SubMenuNamed(merge, "Diffmark...");
    ASSERT_NE(diffmark, nullptr);
    struct Item {
        UINT id;
        const char* text;
    } items[] = {
        {ID_MERGE_DIFFMARK_BLOCK, "Diffmark Block"},
        {ID_MERGE_DIFFMARK_SECTION, "Diffmark Section"},
        {ID_MERGE_REMOVE_ALL_DIFFMARKS, "Remove All Diffmarks"},
    };
    ASSERT_EQ(diffmark->GetMenuItemCount(), static_cast<int>(std::size(items)));
    for (int i = 0; i < static_cast<int>(std::size(items)); ++i) {
        SCOPED_TRACE(items[i].text);
        EXPECT_EQ(diffmark->GetMenuItemID(i), items[i].id);
        CString text;
        diffmark->GetMenuString(i, text, MF_BYPOSITION);
        EXPECT_EQ(N(text), items[i].text);
        // Each reaches the frame's handler.
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        EXPECT_TRUE(frame->OnCmdMsg(items[i].id, CN_COMMAND, nullptr, &info));
    }
    // The commands stand only in the submenu, not once more on the Merge menu itself.
    for (int i = 0; i < static_cast<int>(merge->GetMenuItemCount()); ++i)
        for (const Item& item : items)
            EXPECT_NE(merge->GetMenuItemID(i), item.id) << item.text;
}

TEST_F(DiffFrameTipsTest, EveryButtonOfTheRunMergeToolbarHasItsTooltip)
{
    Open(kLeft, kRight);
    ASSERT_TRUE(Run(ID_MERGE_RUN_AUTO_MERGE));
    CDlgAutoMerge* window = frame->GetAutoMergeWindow();
    ASSERT_NE(window, nullptr);
    struct Tip {
        UINT id;
        const char* tooltip;
    } tips[] = {
        {ID_MERGE_PLAY, "Play"},
        {ID_MERGE_STOP, "Stop"},
        {ID_GO_NEXT_DIFF, "Next Diff Block"},
        {ID_GO_PREVIOUS_DIFF, "Previous Diff Block"},
        {ID_COMPARE_COPY_TO_LEFT, "Copy to Left"},
        {ID_COMPARE_COPY_TO_RIGHT, "Copy to Right"},
    };
    CToolBar& bar = window->m_toolbar;
    for (const Tip& tip : tips) {
        int index = bar.CommandToIndex(tip.id);
        ASSERT_GE(index, 0) << tip.tooltip;
        EXPECT_EQ(N(bar.GetButtonTooltip(index)), tip.tooltip);
    }
}

// The real main frame with the function view as its pane.
class FunctionPaneTipsTest : public FunctionPaneProgramTest {
protected:
    CFunctionView* Pane() const { return FunctionPane(); }
    int Checked(UINT id) const
    {
        TestCmdUI state;
        state.m_nID = id;
        Pane()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.checked;
    }
};

TEST_F(FunctionPaneTipsTest, EveryButtonOfThePanesToolbarHasATooltip)
{
    CMFCToolBar& bar = Pane()->GetToolBar();
    struct Tip {
        UINT id;
        const char* tooltip;
    } tips[] = {
        {ID_FUNCTION_COPY_TO_LEFT, "Copy to Left"},
        {ID_FUNCTION_COPY_TO_RIGHT, "Copy to Right"},
        {ID_FUNCTION_ONLY_SHOW_NAME, "Only show name"},
        {ID_FUNCTION_SORT_ALPHABETIC, "Sorted by Alphabetic"},
        {ID_FUNCTION_HORIZONTAL_LAYOUT, "Enable Horizontal Layout"},
    };
    for (const Tip& tip : tips) {
        int index = bar.CommandToIndex(tip.id);
        ASSERT_GE(index, 0) << tip.tooltip;
        EXPECT_EQ(N(bar.GetButtonTooltip(index)), tip.tooltip);
    }
    // The filter button and the find box too: no button is left without one.
    for (int i = 0; i < bar.GetCount(); ++i) {
        const UINT id = bar.GetItemID(i);
        // (UINT)-1 marks the bar's own buttons, not a command's.
        if (id != ID_SEPARATOR && id != 0 && id != static_cast<UINT>(-1)) {
            EXPECT_FALSE(bar.GetButtonTooltip(i).IsEmpty()) << id;
        }
    }
    // Each filter the button can stand for has its own.
    struct Filter {
        UINT id;
        const char* tooltip;
    } filters[] = {
        {ID_FUNCTION_LIST_ALL, "List All Functions"},
        {ID_FUNCTION_LIST_SAME, "Only List Same"},
        {ID_FUNCTION_LIST_DIFFERENT, "Only List Different"},
        {ID_FUNCTION_LIST_ISOLATED, "Only List Isolated"},
        {ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED, "Only List Different, no Isolated"},
    };
    for (const Filter& f : filters) {
        CString text;
        ASSERT_TRUE(text.LoadString(f.id)) << f.tooltip;
        EXPECT_EQ(N(text.Mid(text.Find(L'\n') + 1)), f.tooltip);
    }
}

TEST_F(FunctionPaneTipsTest, TheContextMenuCarriesTheNameDisplayCommandsAndTheyToggle)
{
    struct Item {
        UINT id;
        const char* text;
    } items[] = {
        {ID_FUNCTION_RETURN_TYPE, "Return type"},
        {ID_FUNCTION_SHOW_CLASS_NAME, "Show class name when only show name"},
        {ID_FUNCTION_ENTITY_NAME, "Entity name"},
        {ID_FUNCTION_SHOW_PARAMETERS, "Show parameters when only show name"},
    };
    const auto menu = Pane()->BuildContextMenuItems();
    for (const Item& item : items) {
        SCOPED_TRACE(item.text);
        auto found = std::find_if(menu.begin(), menu.end(), [&](const auto& entry) { return entry.first == item.id; });
        ASSERT_NE(found, menu.end());
        EXPECT_EQ(N(found->second), item.text);
        // Choosing it flips its tick, and choosing it again puts it back.
        const int before = Checked(item.id);
        ASSERT_NE(before, -1);
        Pane()->SendMessage(WM_COMMAND, item.id, 0);
        UiTestHarness::Get().Pump();
        EXPECT_EQ(Checked(item.id), before ? 0 : 1);
        Pane()->SendMessage(WM_COMMAND, item.id, 0);
        UiTestHarness::Get().Pump();
        EXPECT_EQ(Checked(item.id), before);
    }
}

} // namespace

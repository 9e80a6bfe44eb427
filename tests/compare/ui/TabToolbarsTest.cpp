// The program's main frame with real two-way and three-way tabs offscreen: each tab
// brings its own compare toolbar forward and sends the other one away, and a toolbar
// switched off in View > Toolbars stays off when its tab comes back.
#include <gtest/gtest.h>

#include <array>

#include "app/ui/MainFrame.h"
#include "compare/3WayMergeDoc.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "parse/TestFiles.h"
#include "platform/base/Responder.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/ToolBarButtons.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "tests/compare/ui/HostedProgram.h"

using dyvex::test::UiTestHarness;

namespace {

class TabToolbarsTest : public HostedProgramTest {
protected:
    // Which bars show: {file compare, three-way, folder compare}.
    std::array<bool, 3> Shown() const
    {
        auto shown = [](CMFCToolBar& bar) { return (bar.GetStyle() & WS_VISIBLE) != 0; };
        return {shown(Main()->GetFileCompareToolBar()), shown(Main()->GetThreeWayToolBar()),
                shown(Main()->GetFolderCompareToolBar())};
    }
    void Activate(CMDIChildWnd* tab)
    {
        Main()->MDIActivate(tab);
        UiTestHarness::Get().Pump();
    }

    dyvex::StrictResponder m_strict;
};

TEST_F(TabToolbarsTest, EachCompareTabShowsItsOwnToolbarWhileItsSettingIsOn)
{
    using Bars = std::array<bool, 3>;
    EXPECT_EQ(Shown(), (Bars{false, false, false}));

    const CString left = WriteTestFile("toolbars_l.txt", "a\nb\n");
    const CString right = WriteTestFile("toolbars_r.txt", "a\nB\n");
    ASSERT_TRUE(Main()->OpenTwoWayCompare(left, right, kCompareTextFiles, nullptr, FALSE, 0, 0));
    UiTestHarness::Get().Pump();
    auto* twoWay = dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
    ASSERT_NE(twoWay, nullptr);
    EXPECT_EQ(Shown(), (Bars{true, false, false}));

    const CString their = WriteTestFile("toolbars_their.txt", "a\nT\n");
    const CString base = WriteTestFile("toolbars_base.txt", "a\nb\n");
    const CString mine = WriteTestFile("toolbars_mine.txt", "a\nM\n");
    ASSERT_TRUE(Main()->OpenThreeWayMerge(their, base, mine, nullptr, FALSE));
    UiTestHarness::Get().Pump();
    auto* threeWay = dynamic_cast<C3WaysFrame*>(Main()->MDIGetActive());
    ASSERT_NE(threeWay, nullptr);
    EXPECT_EQ(Shown(), (Bars{false, true, false}));

    Activate(twoWay);
    EXPECT_EQ(Shown(), (Bars{true, false, false}));

    // View > Toolbars > Compare on the two-way tab hides its bar, and it stays hidden
    // when the tab comes back, while the merge tab still shows its own.
    Main()->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR_COMPARE, 0);
    EXPECT_EQ(Main()->ShowFileCompareToolBar, 0);
    EXPECT_EQ(Shown(), (Bars{false, false, false}));
    Activate(threeWay);
    EXPECT_EQ(Shown(), (Bars{false, true, false}));
    Activate(twoWay);
    EXPECT_EQ(Shown(), (Bars{false, false, false}));
    Main()->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR_COMPARE, 0);
    EXPECT_EQ(Shown(), (Bars{true, false, false}));

    // The last tab closed takes every compare bar with it.
    GetAppSettings()->GeneralIsCloseAppWhen = 0;
    twoWay->SendMessage(WM_CLOSE);
    UiTestHarness::Get().Pump();
    threeWay->SendMessage(WM_CLOSE);
    UiTestHarness::Get().Pump();
    EXPECT_EQ(Shown(), (Bars{false, false, false}));
}

// The merge tab's mode box is live: it shows the merge's mode, a choice in it switches
// the merge, and each tab's box shows that tab's mode when it comes forward.
TEST_F(TabToolbarsTest, TheMergeModeBoxSwitchesTheMergeAndFollowsItsTab)
{
    const CString their = WriteTestFile("mode_their.cpp", "int f()\n{\n    return 1;\n}\n");
    const CString base = WriteTestFile("mode_base.cpp", "int f()\n{\n    return 0;\n}\n");
    const CString mine = WriteTestFile("mode_mine.cpp", "int f()\n{\n    return 0;\n}\nint g();\n");
    ASSERT_TRUE(Main()->OpenThreeWayMerge(their, base, mine, nullptr, FALSE));
    UiTestHarness::Get().Pump();
    auto* first = dynamic_cast<C3WaysFrame*>(Main()->MDIGetActive());
    ASSERT_NE(first, nullptr);
    C3WayMergeDoc* doc = first->GetMergeDoc();
    ASSERT_NE(doc, nullptr);

    CMFCToolBar& bar = Main()->GetThreeWayToolBar();
    auto* box = dynamic_cast<CMFCToolBarComboBoxButton*>(
        bar.GetButton(bar.CommandToIndex(ID_COMPARE_SELECT_MODE_THREEWAY)));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetComboBox(), nullptr);
    Main()->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    UiTestHarness::Get().Pump();
    EXPECT_TRUE(box->GetComboBox()->IsWindowEnabled()) << "the command has its handler";
    const int opened = doc->IsCodeOriented() ? 1 : 0;
    EXPECT_EQ(box->GetCurSel(), opened);

    // The other mode, chosen in the box, reads the three files again in that mode.
    box->SelectItem(1 - opened, FALSE);
    first->SendMessage(WM_COMMAND, ID_COMPARE_SELECT_MODE_THREEWAY);
    UiTestHarness::Get().Pump();
    EXPECT_EQ(doc->IsCodeOriented(), opened == 0);
    EXPECT_GT(doc->GetPath(SIDE_MINE).GetLength(), 0);

    // A second merge in the opening mode: each tab's box shows its own mode.
    ASSERT_TRUE(Main()->OpenThreeWayMerge(their, base, mine, nullptr, FALSE));
    UiTestHarness::Get().Pump();
    auto* second = dynamic_cast<C3WaysFrame*>(Main()->MDIGetActive());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(box->GetCurSel(), second->GetMergeDoc()->IsCodeOriented() ? 1 : 0);
    Activate(first);
    EXPECT_EQ(box->GetCurSel(), doc->IsCodeOriented() ? 1 : 0);

    GetAppSettings()->GeneralIsCloseAppWhen = 0;
    second->SendMessage(WM_CLOSE);
    first->SendMessage(WM_CLOSE);
    UiTestHarness::Get().Pump();
}

} // namespace

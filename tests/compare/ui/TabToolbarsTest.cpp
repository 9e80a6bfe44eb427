// The program's main frame with real two-way and three-way tabs offscreen: each tab
// brings its own compare toolbar forward and sends the other one away, and a toolbar
// switched off in View > Toolbars stays off when its tab comes back.
#include <gtest/gtest.h>

#include <array>

#include "app/ui/MainFrame.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "parse/TestFiles.h"
#include "platform/base/Responder.h"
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

} // namespace

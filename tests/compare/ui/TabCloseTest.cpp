// The tab menu's "Close" in the program's main frame: offered and working for the
// two-way and the three-way tabs, as for the folder tab.
#include <gtest/gtest.h>

#include "app/ui/MainFrame.h"
#include "platform/base/CmdUI.h"
#include "platform/base/CommandIds.h"
#include "res/Resource.h"
#include "tests/compare/ui/HostedProgram.h"

namespace {

using TabCloseTest = HostedProgramTest;

TEST_F(TabCloseTest, CloseFromTheTabMenuClosesTheActiveCompareTab)
{
    struct Case {
        const char* name;
        UINT open;
        TChildKind kind;
    } cases[] = {
        {"two-way", ID_FILE_OPEN_FILE_COMPARE, kChildFileCompare},
        {"three-way", ID_FILE_NEW_THREEWAY_MERGE, kChildThreeWayMerge},
    };
    // A tab that stays: closing the last one may close the program, as its option says.
    Main()->SendMessage(WM_COMMAND, ID_FILE_OPEN_FILE_COMPARE);
    ui().Pump();
    const HWND keeper = Main()->MDIGetActive() ? Main()->MDIGetActive()->m_hWnd : nullptr;
    ASSERT_NE(keeper, nullptr);
    for (const Case& c : cases) {
        Main()->SendMessage(WM_COMMAND, c.open);
        ui().Pump();
        auto* tab = dynamic_cast<CVxMDIChildWndEx*>(Main()->MDIGetActive());
        ASSERT_NE(tab, nullptr) << c.name;
        ASSERT_EQ(tab->GetChildKind(), c.kind) << c.name;
        const HWND hwnd = tab->m_hWnd;

        // The menu asks the main frame, which asks the active tab.
        dyvex::RecordingCmdUI probe;
        probe.m_nID = ID_FILE_CLOSE;
        probe.DoUpdate(Main(), TRUE);
        EXPECT_TRUE(probe.m_bEnabled) << c.name;

        Main()->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
        ui().Pump();
        EXPECT_FALSE(::IsWindow(hwnd)) << c.name;
        EXPECT_TRUE(::IsWindow(keeper)) << c.name;
        if (::IsWindow(hwnd))
            tab->DestroyWindow();
        ui().Pump();
    }
}

} // namespace

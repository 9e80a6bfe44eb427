// The program's main frame with several two-way tabs: a tab that closes itself at the
// end of its blocks leaves the next-tab marker, and the tab that comes forward keeps
// its margin buttons still until the pointer moves; with the option off, or with one
// tab alone, nothing is marked.
#include <gtest/gtest.h>

#include "app/ui/MainFrame.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "parse/TestFiles.h"
#include "platform/base/Responder.h"
#include "platform/ui/test/UiTestHarness.h"
#include "settings/AppSettings.h"
#include "tests/compare/ui/HostedProgram.h"

namespace {

class NextTabMarkerTest : public HostedProgramTest {
protected:
    CDiffFrame* OpenTab(const char* name)
    {
        const std::string stem = std::string("next_tab_") + name;
        const CString left = WriteTestFile(stem + "_l.txt", "a\nb\nc\n");
        const CString right = WriteTestFile(stem + "_r.txt", "a\nB\nc\n");
        if (!Main()->OpenTwoWayCompare(left, right, kCompareTextFiles, nullptr, FALSE, 0, 0))
            return nullptr;
        ui().Pump();
        return dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
    }
    static CBaseMergeView* ActiveView(CDiffFrame* frame)
    {
        return dynamic_cast<CBaseMergeView*>(frame->GetActiveView());
    }

    dyvex::StrictResponder m_strict;
};

TEST_F(NextTabMarkerTest, TheTabThatComesForwardAfterACloseAtTheEndKeepsItsButtonsStill)
{
    struct Case {
        bool noMoveOption;
        bool stillExpected;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.noMoveOption ? "option on" : "option off");
        GetAppSettings()->InertialJumpBtnNoMove = c.noMoveOption ? 1 : 0;
        GetAppSettings()->GeneralIsCloseAppWhen = 0;
        CDiffFrame* first = OpenTab(c.noMoveOption ? "on_1" : "off_1");
        ASSERT_NE(first, nullptr);
        CDiffFrame* second = OpenTab(c.noMoveOption ? "on_2" : "off_2");
        ASSERT_NE(second, nullptr);
        ASSERT_NE(first, second);
        ASSERT_NE(ActiveView(first), nullptr);
        ActiveView(first)->SetHoverSuppressed(false);

        // The document asks its tab to close at the end of its blocks.
        second->SendMessage(kMsgCloseAtEndOfBlocks);
        ui().Pump();
        ASSERT_EQ(Main()->MDIGetActive(), first) << "the closing tab hands over to the other one";
        EXPECT_EQ(ActiveView(first)->IsHoverSuppressed(), c.stillExpected);
        EXPECT_EQ(Main()->ClosingFlag, 0) << "the marker is taken by the tab it was meant for";

        first->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

TEST_F(NextTabMarkerTest, ALoneTabAtTheEndOfItsBlocksStaysAndMarksNothing)
{
    GetAppSettings()->InertialJumpBtnNoMove = 1;
    GetAppSettings()->GeneralIsCloseAppWhen = 0;
    CDiffFrame* only = OpenTab("alone");
    ASSERT_NE(only, nullptr);
    only->SendMessage(kMsgCloseAtEndOfBlocks);
    ui().Pump();
    EXPECT_EQ(Main()->MDIGetActive(), only);
    EXPECT_EQ(Main()->ClosingFlag, 0);
    only->SendMessage(WM_CLOSE);
    ui().Pump();
}

TEST_F(NextTabMarkerTest, AMarkerLeftBeforeATabComesBackIsTakenOnceByThatTab)
{
    GetAppSettings()->GeneralIsCloseAppWhen = 0;
    CDiffFrame* first = OpenTab("back_1");
    CDiffFrame* second = OpenTab("back_2");
    ASSERT_TRUE(first && second && ActiveView(first) && ActiveView(second));
    Main()->ClosingFlag = 1;
    Main()->MDIActivate(first);
    ui().Pump();
    EXPECT_TRUE(ActiveView(first)->IsHoverSuppressed());
    EXPECT_EQ(Main()->ClosingFlag, 0);
    // The next switch is an ordinary one: nothing is held still.
    Main()->MDIActivate(second);
    ui().Pump();
    EXPECT_FALSE(ActiveView(second)->IsHoverSuppressed());
    for (CDiffFrame* tab : {first, second})
        tab->SendMessage(WM_CLOSE);
    ui().Pump();
}

} // namespace

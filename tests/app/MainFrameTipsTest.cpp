// What the compare toolbars of the main frame tell a user: the tooltip of every button
// and the prompt the status line shows while the pointer rests on it, read back from the
// real program's bars; and the web pages the Help menu opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"

using dyvex::test::UiTestHarness;

namespace {

// Checks the texts that three toolbars of the running main frame give against tables held in the
// test, and the addresses chosen for help commands. The fixture launches the program before the
// toolbar test. That test shows each bar and lets its layout settle, because PromptOver takes the
// pointer position from the button's rectangle. N narrows each CString so that it compares by
// content with the literals. The help test uses no fixture and calls a static function of
// CMainFrame.
std::string N(const CString& text) { return std::string(CStringA(text).GetString()); }

class MainFrameTipsTest : public apptest::ProgramFixture {
protected:
    void SetUp() override
    {
        fake::Events().clear();
        // A failed assertion inside Launch returns only from Launch, but GoogleTest then skips the
        // test body because SetUp recorded a fatal failure.
        Launch();
    }

    // Rests the pointer on the button of the command and returns the status line's text.
    CString PromptOver(CMFCToolBar& bar, UINT id)
    {
        // The index is not checked here, so the caller must first make sure that the bar holds the
        // command.
        int index = bar.CommandToIndex(id);
        CRect rect;
        bar.GetItemRect(index, &rect);
        CPoint centre = rect.CenterPoint();
        // Sent rather than posted, so the bar has handled the move before the pane is read. A
        // button spanning x 10 to 34 and y 2 to 24 is hit at (22, 13).
        bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y));
        CString text = Main()->GetStatusBar().GetPaneText(0);
        // Ends the hover so that the next button starts afresh; the prompt is copied before this.
        bar.SendMessage(WM_MOUSELEAVE, 0, 0);
        return text;
    }
};

struct Tip {
    UINT id;
    const char* tooltip;
    const char* prompt;
};

TEST_F(MainFrameTipsTest, EveryButtonOfTheCompareToolbarsHasATooltipAndAPrompt)
{
    ASSERT_NE(Main(), nullptr);
    struct Bar {
        CMFCToolBar* bar;
        std::vector<Tip> tips;
    } bars[] = {
        {&Main()->GetFileCompareToolBar(),
         {
             {ID_FILE_SAVE_LEFT, "Save Left File", "Saves the left file"},
             {ID_FILE_SAVE_RIGHT, "Save Right File", "Saves the right file"},
             {ID_GO_PREVIOUS_DIFF, "Previous Diff Block", "Goes to the previous difference block"},
             {ID_GO_NEXT_DIFF, "Next Diff Block", "Goes to the next difference block"},
             {ID_COMPARE_COPY_TO_LEFT, "Copy to Left", "Copies the current block to the left side"},
             {ID_COMPARE_COPY_TO_RIGHT, "Copy to Right", "Copies the current block to the right side"},
             {ID_COMPARE_SELECT_MODE, "Select Compare Mode", "Select Compare Mode"},
         }},
        {&Main()->GetThreeWayToolBar(),
         {
             {ID_GO_PREVIOUS_CONFLICT, "Previous Conflicted Block", "Go to Previous Conflicted Block"},
             {ID_GO_NEXT_CONFLICT, "Next Conflicted Block", "Go to Next Conflicted Block"},
             {ID_MERGE_BLOCK_FROM_THEIR, "Use Block from Their", "Use block change from \"their\""},
             {ID_MERGE_BLOCK_FROM_MINE, "Use Block from Mine", "Use block change from \"mine\""},
             {ID_COMPARE_SELECT_MODE_THREEWAY, "Select Compare Mode", "Select Compare Mode"},
         }},
        {&Main()->GetFolderCompareToolBar(),
         {
             {ID_REFRESH, "Refresh", "Reloads the left and the right file and compares them again"},
             {ID_VIEW_EXPAND_ALL, "Expand All", "Expand all folders"},
             {ID_VIEW_COLLAPSE_ALL, "Collapse All", "Collapse all folders"},
             {ID_FILTER_MENU_BUTTON, "Filter", "Choose a file/folder filter"},
             {ID_COMPARE_FILTER_BOX, "Filter", "The file/folder filter in use"},
         }},
    };
    for (Bar& b : bars) {
        CMFCToolBar& bar = *b.bar;
        Main()->ShowPane(&bar, TRUE, FALSE, FALSE);
        Main()->RecalcLayout();
        UiTestHarness::Get().Pump();
        // No button of the bar is left without a tip.
        size_t buttons = 0;
        for (int i = 0; i < bar.GetCount(); ++i) {
            // (UINT)-1 marks the bar's own buttons (customising), not a command's.
            const UINT id = bar.GetItemID(i);
            if (id == ID_SEPARATOR || id == 0 || id == static_cast<UINT>(-1) || id == ID_TOOLBAR_CUSTOMIZE)
                continue;
            ++buttons;
            EXPECT_FALSE(bar.GetButtonTooltip(i).IsEmpty()) << bar.GetItemID(i);
        }
        // Keeps the loop above from passing on a bar with too few buttons: the first table lists
        // seven, so at least seven must be counted. Extra buttons are allowed, but they need a
        // tooltip too.
        EXPECT_GE(buttons, b.tips.size());
        for (const Tip& tip : b.tips) {
            SCOPED_TRACE(tip.id);
            int index = bar.CommandToIndex(tip.id);
            // Fatal, since the index is used for the lookups below; a missing command also ends
            // the checks of the remaining bars.
            ASSERT_GE(index, 0);
            EXPECT_EQ(N(bar.GetButtonTooltip(index)), tip.tooltip);
            EXPECT_EQ(N(PromptOver(bar, tip.id)), tip.prompt);
        }
    }
}

TEST(HelpPages, EachHelpCommandOpensItsPageOfTheSite)
{
    struct Case {
        UINT id;
        const char* path;
    } cases[] = {
        {ID_HELP, "/help/dvxp_help.html"},
        {ID_HELP_COMMAND_LINE, "/main/commandline"},
        {ID_HELP_CHECK_UPDATES, "/main/downloads"},
        {ID_HELP_RELEASE_NOTES, "/main/releasenotes"},
    };
    for (const Case& c : cases) {
        std::string url = N(CMainFrame::HelpPageUrl(c.id));
        // Guards the unsigned subtraction below: with a URL shorter than the path it would wrap,
        // and substr would throw. A 40-character URL and a 15-character path compare from position
        // 25.
        ASSERT_GT(url.size(), std::string(c.path).size()) << c.path;
        EXPECT_EQ(url.substr(url.size() - std::string(c.path).size()), c.path);
        // Searching backwards from position 0 can match only at the very start.
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    }
    // A command without a help page yields an empty text.
    EXPECT_TRUE(CMainFrame::HelpPageUrl(ID_APP_ABOUT).IsEmpty());
}

} // namespace

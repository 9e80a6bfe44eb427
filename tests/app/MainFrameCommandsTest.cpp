// The main frame's own commands driven through WM_COMMAND in the real program object
// with stand-in compare windows, and what their update handlers say (enabled, ticked).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "ProgramFixture.h"
#include "platform/base/CmdUI.h"
#include "platform/base/CommandIds.h"
#include "platform/base/Responder.h"
#include "platform/base/Utf16.h"
#include "platform/ui/frames/ToolBarButtons.h"
#include "platform/ui/frames/ToolBarsCustomizeDialog.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"

using dyvex::test::ScriptedResponder;
using dyvex::test::UiTestHarness;

namespace {

class MainFrameCommandsTest : public apptest::ProgramFixture {
protected:
    void SetUp() override
    {
        // Events and the diff flag outlive a single test, so they are reset before the launch.
        fake::Events().clear();
        fake::SetHasDiffs(false);
        Launch();
    }
    void TearDown() override
    {
        // The report hook is static and would otherwise still be set when the next test runs.
        CMainFrame::SetFileReportHook(nullptr);
        ProgramFixture::TearDown();
    }
    void Command(UINT id)
    {
        // SendMessage returns after the handler has run; the pump then works off what the handler
        // posted, so checks see the settled state.
        Main()->SendMessage(WM_COMMAND, id, 0);
        UiTestHarness::Get().Pump();
    }
    // What the command's update handler says, as a menu would ask it.
    dyvex::RecordingCmdUI State(UINT id)
    {
        dyvex::RecordingCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(Main(), TRUE);
        return ui;
    }
    CVxMDIChildWndEx* Open(UINT command, TChildKind kind)
    {
        // Returns the last tab of the kind, or null if there is none. If the command opened
        // nothing, an earlier tab of that kind would come back, so tests that need a new one
        // compare the counts.
        Command(command);
        std::vector<CVxMDIChildWndEx*> children = Main()->GetChildrenOfKind(kind);
        return children.empty() ? nullptr : children.back();
    }
};

// The hooks are lambdas without captures, so they report through these globals.
bool g_snapshotShowing = false;
int g_snapshotRuns = 0;
int g_snapshotCloses = 0;

CWnd* g_reportOwner = nullptr;
CVxMDIChildWndEx* g_reportedTab = nullptr;

} // namespace

TEST_F(MainFrameCommandsTest, TheCompareToolbarToggleFollowsTheActiveKindOfTab)
{
    // No compare: nothing to toggle, and the item stays ticked.
    Command(ID_VIEW_TOOLBAR_COMPARE);
    EXPECT_EQ(State(ID_VIEW_TOOLBAR_COMPARE).m_nCheck, 1);
    EXPECT_EQ(Main()->ShowFileCompareToolBar, 1);

    // With a file compare active, the command flips that kind's byte from 1 to 0 and hides its
    // toolbar; the three-way byte must stay 1.
    ASSERT_NE(Open(ID_FILE_OPEN_FILE_COMPARE, kChildFileCompare), nullptr);
    EXPECT_EQ(State(ID_VIEW_TOOLBAR_COMPARE).m_nCheck, 1);
    Command(ID_VIEW_TOOLBAR_COMPARE);
    EXPECT_EQ(Main()->ShowFileCompareToolBar, 0);
    EXPECT_EQ(Main()->ShowThreeWayToolBar, 1);
    EXPECT_FALSE(Main()->GetFileCompareToolBar().IsWindowVisible());
    EXPECT_EQ(State(ID_VIEW_TOOLBAR_COMPARE).m_nCheck, 0);

    // A three-way merge has its own byte and its own toolbar.
    ASSERT_NE(Open(ID_FILE_NEW_THREEWAY_MERGE, kChildThreeWayMerge), nullptr);
    // The tick is 1 again although the file compare byte is still 0, because the handler now reads
    // the three-way byte.
    EXPECT_EQ(State(ID_VIEW_TOOLBAR_COMPARE).m_nCheck, 1);
    Command(ID_VIEW_TOOLBAR_COMPARE);
    EXPECT_EQ(Main()->ShowThreeWayToolBar, 0);
    EXPECT_EQ(Main()->ShowFileCompareToolBar, 0);
    EXPECT_EQ(State(ID_VIEW_TOOLBAR_COMPARE).m_nCheck, 0);
    Command(ID_VIEW_TOOLBAR_COMPARE);
    EXPECT_EQ(Main()->ShowThreeWayToolBar, 1);
    EXPECT_TRUE(Main()->GetThreeWayToolBar().IsWindowVisible());
}

TEST_F(MainFrameCommandsTest, APaneToggleSlidesTheAutoHiddenPaneOutAndBackIn)
{
    struct Case {
        UINT command;
        CDockablePane* pane;
    } cases[] = {
        {ID_VIEW_FUNCTION_VIEW, Main()->GetFunctionView()},
        {ID_VIEW_DIFFMARK_VIEW, Main()->GetDiffmarkView()},
    };
    for (const Case& c : cases) {
        CDockablePane& pane = *c.pane;
        // The pane may start out auto-hidden. Each round first brings it to docked and shown, so
        // that the sequence of toggles below has a known start.
        if (pane.IsAutoHideMode())
            pane.SetAutoHideMode(FALSE, pane.GetCurrentAlignment());
        pane.ShowPane(TRUE, FALSE, FALSE);
        UiTestHarness::Get().Pump();
        EXPECT_EQ(State(c.command).m_nCheck, 1);
        // Docked and shown: it becomes auto-hidden and slides out.
        Command(c.command);
        EXPECT_TRUE(pane.IsAutoHideMode());
        EXPECT_TRUE(pane.IsWindowVisible());
        EXPECT_EQ(State(c.command).m_nCheck, 1);
        // Slid out: it goes back in and the item loses its tick.
        Command(c.command);
        // Sliding back in does not dock or close the pane: the auto-hide mode stays on, and just
        // the visibility and the tick change.
        EXPECT_TRUE(pane.IsAutoHideMode());
        EXPECT_FALSE(pane.IsWindowVisible());
        EXPECT_EQ(State(c.command).m_nCheck, 0);
        Command(c.command);
        EXPECT_TRUE(pane.IsWindowVisible());
        // A docked pane that was closed comes back the same way.
        pane.SetAutoHideMode(FALSE, pane.GetCurrentAlignment());
        pane.ShowPane(FALSE, FALSE, FALSE);
        UiTestHarness::Get().Pump();
        EXPECT_EQ(State(c.command).m_nCheck, 0);
        Command(c.command);
        // The closed pane was docked, yet the command brings it back auto-hidden and slid out, not
        // docked.
        EXPECT_TRUE(pane.IsAutoHideMode());
        EXPECT_TRUE(pane.IsWindowVisible());
        EXPECT_EQ(State(c.command).m_nCheck, 1);
    }
}

TEST_F(MainFrameCommandsTest, AFolderFilterEntryMakesItsPatternsCurrent)
{
    CAppSettings* settings = GetAppSettings();
    ASSERT_NE(settings, nullptr);
    // With the list emptied, the first filter command has no entry behind it: it must be disabled,
    // and sending it anyway must leave the current filter at "*.*".
    settings->m_FolderFilters.DeleteAll();
    settings->CurrentFolderFilter = L"*.*";
    EXPECT_FALSE(State(ID_FILTER_FIRST).m_bEnabled);
    Command(ID_FILTER_FIRST); // nothing to choose
    EXPECT_EQ(settings->CurrentFolderFilter, CString(L"*.*"));

    // The position in the list decides the command: ID_FILTER_FIRST stands for Sources and
    // ID_FILTER_FIRST + 1 for Headers, so the second one selects "*.h".
    for (const wchar_t* name : {L"Sources", L"Headers"}) {
        auto* filter = new TFolderFilter;
        filter->Set(name, CString(name) == L"Sources" ? L"*.c;*.cpp" : L"*.h");
        settings->m_FolderFilters.AddTail(filter);
    }
    EXPECT_TRUE(State(ID_FILTER_FIRST).m_bEnabled);
    EXPECT_TRUE(State(ID_FILTER_FIRST + 1).m_bEnabled);
    Command(ID_FILTER_FIRST + 1);
    EXPECT_EQ(settings->CurrentFolderFilter, CString(L"*.h"));
    Command(ID_FILTER_FIRST);
    EXPECT_EQ(settings->CurrentFolderFilter, CString(L"*.c;*.cpp"));
    Command(ID_FILTER_FIRST + 5); // no sixth filter
    EXPECT_EQ(settings->CurrentFolderFilter, CString(L"*.c;*.cpp"));
    // The filter box of the Folder Compare toolbar shows it.
    CObList buttons;
    // The count has to be checked first, since GetHead() needs a non-empty list.
    ASSERT_GT(CMFCToolBar::GetCommandButtons(ID_COMPARE_FILTER_BOX, buttons), 0);
    auto* edit = dynamic_cast<CMFCToolBarEditBoxButton*>(buttons.GetHead());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetContents(), CString(L"*.c;*.cpp"));
}

TEST_F(MainFrameCommandsTest, TheReportOfThisTabIsForAFileCompareWithSomethingToSay)
{
    CAppSettings* settings = GetAppSettings();
    // With this setting at 0, a compare without differences has nothing to report, which the table
    // below relies on.
    settings->UdPromptSameFile = 0;
    // No file compare: the command is disabled, so choosing it does nothing at all.
    EXPECT_FALSE(State(ID_FILE_REPORT_UNIFIED_DIFF).m_bEnabled);
    {
        ScriptedResponder responder; // would fail the test on any question
        fake::Events().clear();
        Command(ID_FILE_REPORT_UNIFIED_DIFF);
        EXPECT_TRUE(responder.asked.empty());
        EXPECT_TRUE(fake::Events().empty());
    }
    CVxMDIChildWndEx* tab = Open(ID_FILE_OPEN_FILE_COMPARE, kChildFileCompare);
    ASSERT_NE(tab, nullptr);
    // Differences or the prompt setting are each enough to enable the command; with neither it is
    // disabled. The last row leaves the setting at 1, which keeps the command enabled for the two
    // reports further down even though there are no differences.
    struct Case {
        bool diffs;
        int promptSameFile;
        BOOL enabled;
    } cases[] = {{false, 0, FALSE}, {true, 0, TRUE}, {false, 1, TRUE}};
    for (const Case& c : cases) {
        fake::SetHasDiffs(c.diffs);
        settings->UdPromptSameFile = c.promptSameFile;
        EXPECT_EQ(State(ID_FILE_REPORT_UNIFIED_DIFF).m_bEnabled, c.enabled) << c.diffs << c.promptSameFile;
    }
    // The report dialog, once installed, gets this tab.
    CMainFrame::SetFileReportHook([](CVxMDIChildWndEx* child, CWnd* owner) {
        g_reportedTab = child;
        g_reportOwner = owner;
    });
    Command(ID_FILE_REPORT_UNIFIED_DIFF);
    EXPECT_EQ(g_reportedTab, tab);
    EXPECT_EQ(g_reportOwner, Main());
    // Without it, this tab alone writes its report.
    CMainFrame::SetFileReportHook(nullptr);
    // A second file compare is opened so that two tabs could write a report; exactly one "report "
    // event shows that the active tab alone did.
    Open(ID_FILE_OPEN_FILE_COMPARE, kChildFileCompare);
    fake::Events().clear();
    settings->UdAutoOpenDiffFile = 0;
    Command(ID_FILE_REPORT_UNIFIED_DIFF);
    int reports = 0;
    // rfind with position 0 matches at the start of the text only, so this counts events that
    // begin with "report ".
    for (const std::string& event : fake::Events())
        reports += event.rfind("report ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

TEST_F(MainFrameCommandsTest, LocalHelpWithoutTheHelpFileSaysWhereToGetIt)
{
    ScriptedResponder responder;
    CString text;
    UINT shown = 0;
    // The text is read inside the callback, while the dialog still exists; returning IDOK then
    // ends it.
    responder.OnNextDialog([&](dyvex::DialogRequest& request) {
        shown = request.templateId;
        request.dialog->GetDlgItemText(IDC_HELP_FILE_TEXT, text);
        return IDOK;
    });
    Command(ID_HELP_LOCAL);
    EXPECT_EQ(shown, static_cast<UINT>(IDD_HELP_FILE));
    const CString folder = GetAppPaths()->GetExeFolder();
    // The message has to name the program's folder in quotes, directly followed by a full stop.
    EXPECT_NE(text.Find(L"\"" + folder + L"\"."), -1);
}

TEST_F(MainFrameCommandsTest, TabGroupsAreMadeAndLeftThroughTheCommands)
{
    // Two tabs are opened so that one can move into a new group while the other keeps the first
    // group in being.
    ASSERT_NE(Open(ID_FILE_OPEN_FILE_COMPARE, kChildFileCompare), nullptr);
    ASSERT_NE(Open(ID_FILE_OPEN_FILE_COMPARE, kChildFileCompare), nullptr);
    const size_t groups = Main()->GetMDITabGroups().size();
    Command(ID_TAB_NEW_VERTICAL_GROUP);
    EXPECT_EQ(Main()->GetMDITabGroups().size(), groups + 1);
    Command(ID_TAB_MOVE_TO_PREVIOUS_GROUP);
    EXPECT_EQ(Main()->GetMDITabGroups().size(), groups); // the emptied group goes
    // Made after the vertical group has gone, so the count again rises by just one.
    Command(ID_TAB_NEW_HORIZONTAL_GROUP);
    EXPECT_EQ(Main()->GetMDITabGroups().size(), groups + 1);
}

TEST_F(MainFrameCommandsTest, TheNewTabCommandsOpenEmptyTabsOfTheirKind)
{
    struct Case {
        UINT command;
        TChildKind kind;
        const char* event; // what the new tab was asked, if anything
    } cases[] = {
        {ID_FILE_OPEN_FOLDER_COMPARE, kChildFolderCompare, "collapse"},
        {ID_FILE_OPEN_FILE_COMPARE, kChildFileCompare, "refresh"},
        {ID_FILE_NEW_THREEWAY_MERGE, kChildThreeWayMerge, nullptr},
    };
    // Events are cleared in each round, so back() can only come from this round's command. For the
    // three-way merge no event is checked, just the new tab and its kind.
    for (const Case& c : cases) {
        fake::Events().clear();
        const size_t before = Main()->GetChildrenOfKind(c.kind).size();
        Command(c.command);
        EXPECT_EQ(Main()->GetChildrenOfKind(c.kind).size(), before + 1) << c.command;
        EXPECT_EQ(Main()->GetActiveChild()->GetChildKind(), c.kind);
        if (c.event) {
            ASSERT_FALSE(fake::Events().empty()) << c.command;
            EXPECT_EQ(fake::Events().back(), c.event);
        }
    }
    // Start brings the one start page forward rather than opening another.
    const size_t starts = Main()->GetChildrenOfKind(kChildStart).size();
    Command(ID_FILE_START);
    // Whether the program began with no start page or with one, exactly one must exist afterwards:
    // the larger of 0 and 1, or of 1 and 1, is 1.
    EXPECT_EQ(Main()->GetChildrenOfKind(kChildStart).size(), std::max<size_t>(starts, 1));
    EXPECT_EQ(Main()->GetActiveChild()->GetChildKind(), kChildStart);
}

TEST_F(MainFrameCommandsTest, SnapshotIsTickedWhileItsToolShowsAndEndsWithTheMainWindow)
{
    EXPECT_FALSE(State(ID_TOOLS_SNAPSHOT).m_bEnabled); // no tool in this program yet
    // Stands in for the tool: each run of the command flips whether it shows, as a toggle would.
    CMainFrame::SetSnapshotHook([](CWnd*) {
        g_snapshotShowing = !g_snapshotShowing;
        ++g_snapshotRuns;
    });
    // The first hook answers whether the tool shows, which the tick follows; the second counts
    // requests to close it.
    CMainFrame::SetSnapshotStateHooks([] { return g_snapshotShowing; }, [] { ++g_snapshotCloses; });
    EXPECT_TRUE(State(ID_TOOLS_SNAPSHOT).m_bEnabled);
    EXPECT_EQ(State(ID_TOOLS_SNAPSHOT).m_nCheck, 0);
    Command(ID_TOOLS_SNAPSHOT);
    EXPECT_EQ(g_snapshotRuns, 1);
    EXPECT_EQ(State(ID_TOOLS_SNAPSHOT).m_nCheck, 1);
    Command(ID_TOOLS_SNAPSHOT);
    EXPECT_EQ(State(ID_TOOLS_SNAPSHOT).m_nCheck, 0);
    // Hiding the tool through its own command must not go through the close hook; that one is for
    // the end of the main window.
    EXPECT_EQ(g_snapshotCloses, 0);
    Main()->DestroyWindow();
    UiTestHarness::Get().Pump();
    EXPECT_EQ(g_snapshotCloses, 1);
    // TearDown resets just the report hook, so the snapshot hooks have to be taken out here.
    CMainFrame::SetSnapshotHook(nullptr);
    CMainFrame::SetSnapshotStateHooks(nullptr, nullptr);
}

TEST_F(MainFrameCommandsTest, CustomizeOpensTheToolbarDialogWithUserToolbars)
{
    EXPECT_FALSE(CMFCToolBar::IsCustomizeMode());
    Command(ID_TOOLBAR_CUSTOMIZE);
    // The command returns while the dialog is still open, so the mode can be checked and the
    // dialog looked for among the live windows.
    EXPECT_TRUE(CMFCToolBar::IsCustomizeMode());
    CMFCToolBarsCustomizeDialog* dialog = nullptr;
    // Walks the top-level windows until one is the customize dialog. FromHandlePermanent gives
    // null for a window without a permanent object, and the cast passes that null on.
    for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h && !dialog; h = ::GetWindow(h, GW_HWNDNEXT))
        dialog = dynamic_cast<CMFCToolBarsCustomizeDialog*>(CWnd::FromHandlePermanent(h));
    ASSERT_NE(dialog, nullptr);
    CWnd* newToolbar = dialog->GetDlgItem(CMFCToolBarsCustomizeDialog::kNewToolbar);
    ASSERT_NE(newToolbar, nullptr);
    // The New button is enabled only if the dialog was opened with user-defined toolbars allowed.
    EXPECT_TRUE(newToolbar->IsWindowEnabled());
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiTestHarness::Get().Pump();
    EXPECT_FALSE(CMFCToolBar::IsCustomizeMode());
}

TEST_F(MainFrameCommandsTest, ExitClosesTheMainWindow)
{
    EXPECT_TRUE(dyvex::IsCommandEnabled(Main(), ID_APP_EXIT));
    // The handle is copied first, because after the command the frame object may no longer hold
    // it.
    const HWND main = Main()->m_hWnd;
    Command(ID_APP_EXIT);
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(MainFrameCommandsTest, ReleaseNotesAreAlwaysOffered)
{
    EXPECT_TRUE(State(ID_HELP_RELEASE_NOTES).m_bEnabled);
    EXPECT_TRUE(dyvex::IsCommandEnabled(Main(), ID_HELP_RELEASE_NOTES));
}

TEST_F(MainFrameCommandsTest, TheCompareToolbarsFollowTheTabThatBecomesActiveOrGivesWay)
{
    // The braces are evaluated from left to right, so the tabs open in this order. One tab of each
    // kind is kept for use as the leaving or the arriving tab.
    std::map<TChildKind, CVxMDIChildWndEx*> tabs = {
        {kChildFileCompare, Open(ID_FILE_OPEN_FILE_COMPARE, kChildFileCompare)},
        {kChildThreeWayMerge, Open(ID_FILE_NEW_THREEWAY_MERGE, kChildThreeWayMerge)},
        {kChildFolderCompare, Open(ID_FILE_OPEN_FOLDER_COMPARE, kChildFolderCompare)},
    };
    Command(ID_FILE_START);
    tabs[kChildStart] = Main()->GetActiveChild();
    for (const auto& [kind, tab] : tabs)
        ASSERT_TRUE(tab && tab->GetChildKind() == kind) << kind;

    // Bars as {file compare, three-way, folder compare}: 1 shown.
    using Bars = std::array<int, 3>;
    // In the first row the file compare becomes active with all bytes 1, and {0, 1, 1} turns into
    // {1, 0, 0}: its own bar appears and the other two go. In the second row its byte is 0, so its
    // bar stays away and the result is {0, 0, 0}. Activating the start page leaves the bars as
    // they were. On activation, kChildOther is a filler that is not looked up.
    struct Case {
        TChildKind tab;
        bool activate;
        TChildKind next; // the tab taking over, on deactivation
        Bars bytes;      // View > Toolbars of each kind
        Bars before;
        Bars after;
    } cases[] = {
        {kChildFileCompare, true, kChildOther, {1, 1, 1}, {0, 1, 1}, {1, 0, 0}},
        {kChildFileCompare, true, kChildOther, {0, 1, 1}, {0, 1, 1}, {0, 0, 0}},
        {kChildThreeWayMerge, true, kChildOther, {1, 1, 1}, {1, 0, 1}, {0, 1, 0}},
        {kChildThreeWayMerge, true, kChildOther, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}},
        {kChildFolderCompare, true, kChildOther, {1, 1, 1}, {1, 1, 0}, {0, 0, 1}},
        {kChildFolderCompare, true, kChildOther, {1, 1, 0}, {1, 1, 0}, {0, 0, 0}},
        {kChildStart, true, kChildOther, {1, 1, 1}, {1, 0, 1}, {1, 0, 1}},
        // A file compare gives way to a folder compare only; a folder compare to a
        // file compare only; a three-way merge to the start page only.
        {kChildFileCompare, false, kChildFolderCompare, {1, 1, 1}, {1, 0, 0}, {0, 0, 0}},
        {kChildFileCompare, false, kChildThreeWayMerge, {1, 1, 1}, {1, 0, 0}, {1, 0, 0}},
        {kChildFileCompare, false, kChildStart, {1, 1, 1}, {1, 0, 0}, {1, 0, 0}},
        {kChildFolderCompare, false, kChildFileCompare, {1, 1, 1}, {0, 0, 1}, {0, 0, 0}},
        {kChildFolderCompare, false, kChildStart, {1, 1, 1}, {0, 0, 1}, {0, 0, 1}},
        {kChildThreeWayMerge, false, kChildStart, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}},
        {kChildThreeWayMerge, false, kChildFileCompare, {1, 1, 1}, {0, 1, 0}, {0, 1, 0}},
    };
    // The order has to match Bars: file compare, three-way, folder compare.
    CMFCToolBar* bars[] = {&Main()->GetFileCompareToolBar(), &Main()->GetThreeWayToolBar(),
                           &Main()->GetFolderCompareToolBar()};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << (c.activate ? " activated" : " gives way to ")
                                        << (c.activate ? "" : std::to_string(c.next)));
        // Bytes and bars are both set anew for each row, so no row depends on the one before.
        Main()->ShowFileCompareToolBar = static_cast<BYTE>(c.bytes[0]);
        Main()->ShowThreeWayToolBar = static_cast<BYTE>(c.bytes[1]);
        Main()->ShowFolderToolBar = static_cast<BYTE>(c.bytes[2]);
        for (int i = 0; i < 3; ++i)
            bars[i]->ShowPane(c.before[i], FALSE, FALSE);
        // Calls the activation step directly instead of switching tabs, so each row tests one
        // change by itself. An activated tab gets null as its successor.
        Main()->FollowTabActivation(tabs[c.tab], c.activate ? TRUE : FALSE, c.activate ? nullptr : tabs[c.next]);
        Bars shown{};
        // Reads the bar's own visible style; IsWindowVisible would also depend on the windows
        // around it.
        for (int i = 0; i < 3; ++i)
            shown[i] = (bars[i]->GetStyle() & WS_VISIBLE) != 0 ? 1 : 0;
        EXPECT_EQ(shown, c.after);
    }
}

// Runs the command with no desktop opener to be found; what the user was told.
std::vector<ScriptedResponder::Asked> AskedWithoutAnOpener(const std::function<void()>& command)
{
    // getenv points into the environment, which setenv is about to change, so the value is copied
    // before that.
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    // PATH will name just this folder, so a lookup of an opener by name finds nothing.
    const std::string empty = ::testing::TempDir() + "no-opener";
    ::mkdir(empty.c_str(), 0700);
    ::setenv("PATH", empty.c_str(), 1);
    // Records what the command asks and answers with OK, so that a message box does not block the
    // test.
    ScriptedResponder responder;
    responder.Answer(IDOK);
    command();
    ::setenv("PATH", saved.c_str(), 1);
    return responder.asked;
}

// A report to be opened for viewing when no desktop opener is installed: the user is
// told it could not be opened, rather than nothing happening.
TEST_F(MainFrameCommandsTest, AReportThatCannotBeOpenedSaysSo)
{
    // With the prompt setting at 0, the differences set below are what enables the command;
    // UdAutoOpenDiffFile at 1 makes it go on to open the written report.
    CAppSettings* settings = GetAppSettings();
    settings->UdPromptSameFile = 0;
    settings->UdAutoOpenDiffFile = 1;
    fake::SetHasDiffs(true);
    ASSERT_NE(Open(ID_FILE_OPEN_FILE_COMPARE, kChildFileCompare), nullptr);
    const auto asked = AskedWithoutAnOpener([&] { Command(ID_FILE_REPORT_UNIFIED_DIFF); });
    ASSERT_EQ(asked.size(), 1u);
    // Find returning 0 means the message begins with these words; the file's name may follow.
    EXPECT_EQ(asked[0].text.Find(L"Cannot open "), 0) << CStringA(asked[0].text).GetString();
}

// The same for a folder's report asked for from the menu: the report is written with
// its messages going to the log, but the one about opening it is for the user there.
TEST_F(MainFrameCommandsTest, AFolderReportFromTheMenuThatCannotBeOpenedSaysSo)
{
    CAppSettings* settings = GetAppSettings();
    settings->UdAutoOpenDiffFile = 1;
    // The report itself has to succeed, or there would be nothing to open and the message could be
    // about something else.
    fake::SetReportSucceeds(true);
    ASSERT_NE(Open(ID_FILE_OPEN_FOLDER_COMPARE, kChildFolderCompare), nullptr);
    const auto asked = AskedWithoutAnOpener([&] { Command(ID_FILE_UNIFIED_DIFF_FOLDER); });
    ASSERT_EQ(asked.size(), 1u) << "shown, not only logged";
    EXPECT_EQ(asked[0].text.Find(L"Cannot open "), 0) << CStringA(asked[0].text).GetString();
}

namespace {

// Answers the open dialog with a path, or cancels it when the path is empty.
class OpenDialogAnswer : public dyvex::IModalResponder {
public:
    // Acts as the responder for as long as the object lives, and counts how often a file dialog
    // was asked for.
    explicit OpenDialogAnswer(CString path) : m_path(std::move(path)) {}
    int OnFileDialog(dyvex::FileDialogRequest& request) override
    {
        ++asked;
        // Keeps whether the dialog was for opening, so the test can tell it from a save dialog.
        opening = request.open;
        if (m_path.IsEmpty())
            return IDCANCEL;
        request.paths = {m_path};
        return IDOK;
    }
    int asked = 0;
    bool opening = false;

private:
    // m_scope comes last, so the object is registered once the path is in place and withdrawn
    // before the path is destroyed.
    CString m_path;
    dyvex::ScopedResponder m_scope{*this};
};

} // namespace

TEST_F(MainFrameCommandsTest, OpenAsksForAFileAndComparesItOnTheLeft)
{
    // Ctrl+O of the main key table reaches a handler, so the command is offered.
    EXPECT_TRUE(State(ID_FILE_OPEN).m_bEnabled);
    const std::string path = std::string(::testing::TempDir()) + "open-command.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("text\n", f);
    std::fclose(f);
    const CString wide = CString(dyvex::FromUtf8(path).c_str());
    {
        // The inner block ends this responder's life before the next one registers, so the second
        // command is answered by the path alone.
        OpenDialogAnswer cancel{CString()};
        fake::Events().clear();
        const size_t before = Main()->GetChildrenOfKind(kChildFileCompare).size();
        Command(ID_FILE_OPEN);
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_TRUE(cancel.opening);
        EXPECT_EQ(Main()->GetChildrenOfKind(kChildFileCompare).size(), before) << "a cancelled open opens nothing";
    }
    OpenDialogAnswer choose{wide};
    fake::Events().clear();
    Command(ID_FILE_OPEN);
    EXPECT_EQ(choose.asked, 1);
    ASSERT_NE(Main()->GetActiveChild(), nullptr);
    EXPECT_EQ(Main()->GetActiveChild()->GetChildKind(), kChildFileCompare);
    ASSERT_FALSE(fake::Events().empty());
    // The chosen path stands before the bar and nothing after it: the left side is filled and the
    // right side is left empty.
    EXPECT_EQ(fake::Events().back(), "open-files " + path + "|");
    std::remove(path.c_str());
}

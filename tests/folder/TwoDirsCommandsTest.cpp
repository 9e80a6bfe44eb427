// The folder compare tab's commands, each sent as WM_COMMAND after its update handler
// was asked: which are refused while the model is being written, the filter and sort
// commands on the rows, the file commands acting on the tree the user works in only,
// "Compare with ...", Swap, Return in a tree, and the reader stopped by a refresh.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "folder/TwoDirsFrameFixture.h"
#include "platform/base/CmdUI.h"
#include "settings/ui/ClipboardHelpers.h"
#include "settings/ui/IgnoreOptionDlg.h"

using namespace folder_test;

namespace {

// Drives a real folder compare frame through window messages and checks the rows, the model, the
// settings and the disk afterwards. A test usually writes its two trees and settings first, opens
// the frame, clicks into one tree to make it the one in use, selects rows, and then runs a
// command. Update asks the command's update handler, and Run sends the command when that handler
// allows it. Reading and deciding continue while messages are pumped, so tests wait for IsBusy to
// turn false, or hold back the pumping to look at a half-finished state. Opened file compares are
// observed through the fake event list.
class TwoDirsCommandsTest : public TwoDirsFrameTest {
protected:
    struct TState {
        bool enabled;
        int check;
    };
    // Asks the way a menu does, with a fresh recorder for each question so no earlier answer
    // lingers. FALSE tells DoUpdate not to disable a command merely because it has no handler.
    static TState Update(CTwoDirsFrame* frame, UINT id)
    {
        dyvex::RecordingCmdUI state;
        state.m_nID = id;
        state.DoUpdate(frame, FALSE);
        return {state.m_bEnabled != FALSE, state.m_nCheck};
    }
    // The command as a menu sends it: only when its update handler enables it.
    static bool Run(CTwoDirsFrame* frame, UINT id)
    {
        if (!Update(frame, id).enabled)
            return false;
        frame->SendMessage(WM_COMMAND, id, 0);
        UiTestHarness::Get().Pump();
        return true;
    }
    // Presses and releases the left button inside the tree, so the focus arrives as from a user's
    // click. Callers select their rows after this, since a click can itself change the selection.
    static void Focus(CTwoDirsFrame* frame, int side)
    {
        frame->Tree(side).SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 400));
        frame->Tree(side).SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 400));
    }
    // Hides the base class's longer version, which therefore has to be named in full here. Gives
    // null when no row has the name, and several tests use that to show a row is absent.
    static HTREEITEM RowNamed(CMultiSelTree& tree, const char* name)
    {
        return TwoDirsFrameTest::RowNamed(tree, nullptr, name, true);
    }
    // Replaces the tree's selection: everything is cleared first, then the given rows are added
    // one by one. An empty list leaves nothing selected. The focus does not move.
    static void Select(CTwoDirsFrame* frame, int side, std::initializer_list<HTREEITEM> rows)
    {
        CMultiSelTree& tree = frame->Tree(side);
        tree.SelectAll(FALSE);
        for (HTREEITEM row : rows)
            tree.SetItemState(row, TVIS_SELECTED, TVIS_SELECTED);
    }
    // A differing pair f.txt, compared, its row selected in the focused tree of the side.
    CTwoDirsFrame* OpenWithPairSelected(int side)
    {
        // The two files have the same length, so their contents have to tell them apart.
        WriteFile(a + "/f.txt", "1");
        WriteFile(b + "/f.txt", "2");
        CTwoDirsFrame* frame = OpenDecided();
        if (frame == nullptr)
            return nullptr;
        Focus(frame, side);
        Select(frame, side, {RowNamed(frame->Tree(side), "f.txt")});
        return frame;
    }
};

// Asks the same commands twice, once idle and once with the status pass unfinished, and then sends
// one that is refused to show that its handler holds back too.
TEST_F(TwoDirsCommandsTest, CommandsThatReadOrChangeTheModelWaitForTheStatusPass)
{
    WriteFile(a + "/sub/x.txt", "1");
    WriteFile(b + "/sub/x.txt", "2");
    WriteFile(a + "/f.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    Focus(frame, 0);
    Select(frame, 0, {RowNamed(frame->Tree(0), "f.txt")});
    struct Case {
        UINT id;
        bool whilePassing;
        bool whenIdle;
    };
    // Two commands are enabled during the pass: Stop, which has no use when idle, and opening the
    // selected pair. Copy to Left stays off in both states because the left tree is the focused
    // one.
    const Case cases[] = {
        {ID_COMPARE_REFRESH_SELECTED, false, true}, {ID_COMPARE_ENABLE_RECURSIVE, false, true},
        {ID_COMPARE_STOP_RECURSIVE, true, false},   {ID_COMPARE_ONLY_SHOW_DIFF, false, true},
        {ID_COMPARE_DIFF_LEFT_ISOLATED, false, true}, {ID_COMPARE_DIFF_RIGHT_ISOLATED, false, true},
        {ID_COMPARE_TEXT_IN_FOLDER, false, true},   {ID_COMPARE_ENABLE_FILTER, false, true},
        {ID_VIEW_EXPAND_ALL, false, true},          {ID_VIEW_COLLAPSE_ALL, false, true},
        {ID_VIEW_SORT_BY_STATUS, false, true},      {ID_EDIT_DELETE, false, true},
        {ID_EDIT_PASTE, false, true},               {ID_EDIT_PASTE_INTO, false, true},
        {ID_COMPARE_COPY_TO_RIGHT, false, true},    {ID_COMPARE_COPY_TO_LEFT, false, false},
        {ID_COMPARE_OPEN_SELECTED, true, true},     {ID_FILE_SAVE, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Update(frame, c.id).enabled, c.whenIdle) << "idle, command " << c.id;
    // A pair being decided again: the status pass has work left until it is pumped.
    ASSERT_TRUE(frame->Compare().RefreshPair(frame->Compare().left.roots.GetHead(), true));
    // Holds because no message has been pumped since the pair was queued; asking the update
    // handlers does not pump either.
    ASSERT_TRUE(frame->Compare().IsBusy());
    for (const Case& c : cases)
        EXPECT_EQ(Update(frame, c.id).enabled, c.whilePassing) << "passing, command " << c.id;
    // A command that arrives anyway acts on nothing.
    const std::string before = ReadFile(a + "/f.txt");
    // Sent past the update handler, as an accelerator or a late message might arrive, so the
    // handler itself has to refuse while the pass runs.
    frame->SendMessage(WM_COMMAND, ID_EDIT_DELETE, 0);
    EXPECT_EQ(ReadFile(a + "/f.txt"), before);
    EXPECT_TRUE(Run(frame, ID_COMPARE_STOP_RECURSIVE));
    EXPECT_FALSE(frame->Compare().IsBusy());
}

// Each tree keeps its own selection; a copy goes from the focused tree only, so only the
// copy away from it is offered, whatever the other tree has selected.
TEST_F(TwoDirsCommandsTest, OnlyTheCopyFromTheFocusedTreeIsOffered)
{
    // g.txt exists on the right alone, so the two trees can hold selections that do not belong to
    // the same pair.
    WriteFile(b + "/g.txt", "3");
    CTwoDirsFrame* frame = OpenWithPairSelected(0);
    ASSERT_NE(frame, nullptr);
    struct Case {
        int focused;
        bool toLeft;
        bool toRight;
    } cases[] = {{0, false, true}, {1, true, false}};
    // The selections are the same in both rounds and just the focus moves, so the focus alone
    // accounts for the changed answers.
    for (const Case& c : cases) {
        Focus(frame, c.focused);
        Select(frame, 0, {RowNamed(frame->Tree(0), "f.txt")});
        Select(frame, 1, {RowNamed(frame->Tree(1), "g.txt")});
        EXPECT_EQ(Update(frame, ID_COMPARE_COPY_TO_LEFT).enabled, c.toLeft) << "focus on side " << c.focused;
        EXPECT_EQ(Update(frame, ID_COMPARE_COPY_TO_RIGHT).enabled, c.toRight) << "focus on side " << c.focused;
    }
    // The one offered copies.
    ASSERT_TRUE(Run(frame, ID_COMPARE_COPY_TO_LEFT));
    // The last round left the focus on the right tree, so its g.txt is what gets copied, not the
    // left tree's f.txt.
    EXPECT_EQ(ReadFile(a + "/g.txt"), "3");
}

// Open Containing Folder where no desktop program opens folders: a message says so
// instead of nothing happening.
TEST_F(TwoDirsCommandsTest, OpenContainingFolderSaysWhenNoProgramOpensTheFolder)
{
    // Points PATH at a folder without programs, sends the command and expects exactly one message
    // that names the selected file.
    CTwoDirsFrame* frame = OpenWithPairSelected(0);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Update(frame, ID_COMPARE_OPEN_CONTAINING_FOLDER_ITEM).enabled);
    const char* oldPath = std::getenv("PATH");
    // Copied into a string of its own, because the pointer from getenv may no longer be valid
    // after setenv.
    const std::string keep = oldPath ? oldPath : "";
    const std::string empty = a + "/no-programs";
    ::mkdir(empty.c_str(), 0700);
    ::setenv("PATH", empty.c_str(), 1);
    dyvex::test::ScriptedResponder responder;
    responder.Answer(IDOK);
    frame->SendMessage(WM_COMMAND, ID_COMPARE_OPEN_CONTAINING_FOLDER_ITEM, 0);
    UiTestHarness::Get().Pump();
    ::setenv("PATH", keep.c_str(), 1);
    // PATH is put back before this check, since a failing ASSERT leaves the test at once and later
    // tests would inherit the empty folder.
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_NE(responder.asked[0].text.Find(L"f.txt"), -1);
}

// Uses one pair of each kind (same, different, left only, right only) and switches the filters one
// at a time, so each step shows which row it adds or removes.
TEST_F(TwoDirsCommandsTest, OnlyShowDiffAndTheIsolatedBitsChooseTheRows)
{
    WriteFile(a + "/same.txt", "s");
    WriteFile(b + "/same.txt", "s");
    WriteFile(a + "/diff.txt", "1");
    WriteFile(b + "/diff.txt", "2");
    WriteFile(a + "/left.txt", "l");
    WriteFile(b + "/right.txt", "r");
    // These settings are set before the frame opens, so the starting row set does not depend on
    // what an earlier test left behind.
    GetAppSettings()->GeneralOnlyShowDiffOnFolder = 0;
    GetAppSettings()->GFFO = 0;
    GetAppSettings()->FolderSortColumn = 0;
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    // Gives one name per row. A row whose left cell is the "-" placeholder takes the right name in
    // parentheses, so right.txt becomes "(right.txt)". Sorting makes the result independent of the
    // row order, and "(" sorts ahead of letters.
    auto names = [&] {
        std::vector<std::string> rows = RowTexts(frame, 0);
        std::vector<std::string> right = RowTexts(frame, 1);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == "-" && i < right.size())
                rows[i] = "(" + right[i] + ")";
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(names().size(), 4u);
    EXPECT_EQ(Update(frame, ID_COMPARE_ONLY_SHOW_DIFF).check, 0);
    ASSERT_TRUE(Run(frame, ID_COMPARE_ONLY_SHOW_DIFF));
    EXPECT_EQ(Update(frame, ID_COMPARE_ONLY_SHOW_DIFF).check, 1);
    EXPECT_EQ(GetAppSettings()->GeneralOnlyShowDiffOnFolder, 1);
    // With both isolated bits still off, the one-sided files vanish together with the equal pair.
    EXPECT_EQ(names(), (std::vector<std::string>{"diff.txt"}));
    ASSERT_TRUE(Run(frame, ID_COMPARE_DIFF_LEFT_ISOLATED));
    EXPECT_EQ(Update(frame, ID_COMPARE_DIFF_LEFT_ISOLATED).check, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"diff.txt", "left.txt"}));
    ASSERT_TRUE(Run(frame, ID_COMPARE_DIFF_RIGHT_ISOLATED));
    EXPECT_EQ(names(), (std::vector<std::string>{"(right.txt)", "diff.txt", "left.txt"}));
    ASSERT_TRUE(Run(frame, ID_COMPARE_ONLY_SHOW_DIFF));
    // Switching the filter off brings back all four rows, although the two isolated bits were just
    // changed.
    EXPECT_EQ(names().size(), 4u);
}

// The boundary case of the filter: with no row left to show, the trees must have no root item at
// all instead of a leftover row.
TEST_F(TwoDirsCommandsTest, OnlyShowDiffOnSameFoldersLeavesBothTreesEmpty)
{
    WriteFile(a + "/same.txt", "s");
    WriteFile(b + "/same.txt", "s");
    GetAppSettings()->GeneralOnlyShowDiffOnFolder = 0;
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Run(frame, ID_COMPARE_ONLY_SHOW_DIFF));
    EXPECT_EQ(frame->Tree(0).GetRootItem(), nullptr);
    EXPECT_EQ(frame->Tree(1).GetRootItem(), nullptr);
}

// Starts with recursion off so that the deeper levels are unread, then follows Expand All through
// its slow form, which has to read folders, and its fast form, where the model is already
// complete.
TEST_F(TwoDirsCommandsTest, ExpandAllReadsEveryFolderAndCollapseAllClosesThem)
{
    GetAppSettings()->GeneralRecursiveSubdirectory = 0;
    WriteFile(a + "/one/two/x.txt", "1");
    WriteFile(b + "/one/two/x.txt", "2");
    WriteFile(a + "/same/deep/s.txt", "s");
    WriteFile(b + "/same/deep/s.txt", "s");
    WriteFile(a + "/left_only/deep/y.txt", "l");
    WriteFile(b + "/right_only/z.txt", "r");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CMultiSelTree& left = frame->Tree(0);
    ASSERT_EQ(left.GetChildItem(left.GetRootItem()), nullptr) << "nothing below the first level read yet";
    ASSERT_TRUE(Update(frame, ID_VIEW_EXPAND_ALL).enabled);
    // Sent directly instead of through Run: Run pumps, which could serve the reader's notice
    // before the half-finished state is looked at.
    frame->SendMessage(WM_COMMAND, ID_VIEW_EXPAND_ALL, 0);
    // The folders are read on the reader's thread: the command has returned before
    // they are in, and a second Expand All meanwhile starts nothing more.
    EXPECT_TRUE(frame->Compare().IsReading());
    // The reader may already be done on its thread, but no row can appear until its notice is
    // served here.
    EXPECT_EQ(RowNamed(left, "x.txt"), nullptr);
    frame->SendMessage(WM_COMMAND, ID_VIEW_EXPAND_ALL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    UiTestHarness::Get().Pump();
    // y.txt and z.txt exist on one side each, yet both trees must have a row for them, because the
    // rows of the two trees stay in step.
    for (const char* name : {"two", "x.txt", "deep", "s.txt", "y.txt", "z.txt"}) {
        EXPECT_NE(RowNamed(left, name), nullptr) << name << ": every level was read and shown";
        EXPECT_NE(RowNamed(frame->Tree(1), name), nullptr) << name << ": the right tree follows";
    }
    // Every read subtree was decided, and a difference deep down reaches its top folder.
    struct Expected {
        // x.txt holds "1" and "2", so its difference must climb through "two" to "one". left_only
        // has no partner and stays isolated however deep its contents go.
        const char* name;
        TEntityState state;
    } const expected[] = {
        {"one", kEntityStateDifferent},
        {"same", kEntityStateSame},
        {"left_only", kEntityStateIsolated},
    };
    for (const Expected& e : expected) {
        const CEntityItem* item = nullptr;
        // The payload check is needed for right_only, whose item in the left list has no payload
        // to take a name from.
        for (const CEntityItem* root : frame->Compare().left.roots)
            if (root->payload && dyvex::PathToNative(root->payload->name) == e.name)
                item = root;
        ASSERT_NE(item, nullptr) << e.name;
        EXPECT_EQ(item->state, e.state) << e.name;
    }
    ASSERT_TRUE(Run(frame, ID_VIEW_COLLAPSE_ALL));
    EXPECT_EQ(RowNamed(left, "x.txt"), nullptr);
    // GetItemState returns the state bits, so the result is masked with TVIS_EXPANDED before it is
    // tested.
    EXPECT_FALSE(left.GetItemState(left.GetRootItem(), TVIS_EXPANDED) & TVIS_EXPANDED);
    // Everything is read now: Expand All expands at once.
    ASSERT_TRUE(Run(frame, ID_VIEW_EXPAND_ALL));
    EXPECT_FALSE(frame->Compare().IsBusy());
    EXPECT_NE(RowNamed(left, "x.txt"), nullptr);
}

// Checks that a stopped read leaves no trace: a notice already on its way must not add rows later,
// and the stop must not block the next Expand All.
TEST_F(TwoDirsCommandsTest, StopDuringExpandAllLeavesTheRowsAsTheyWere)
{
    GetAppSettings()->GeneralRecursiveSubdirectory = 0;
    WriteFile(a + "/one/two/x.txt", "1");
    WriteFile(b + "/one/two/x.txt", "2");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    // Stopped before the reader's notice is served, however quick the reader was.
    frame->SendMessage(WM_COMMAND, ID_VIEW_EXPAND_ALL, 0);
    ASSERT_TRUE(frame->Compare().IsReading());
    ASSERT_TRUE(Update(frame, ID_COMPARE_STOP_RECURSIVE).enabled);
    // No messages are pumped between the two commands, so the stop comes before the reader's
    // notice however fast the reader was.
    frame->SendMessage(WM_COMMAND, ID_COMPARE_STOP_RECURSIVE, 0);
    EXPECT_FALSE(frame->Compare().IsReading());
    // Pumping now gives a late notice its chance to arrive; x.txt must still be missing
    // afterwards.
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    UiTestHarness::Get().Pump();
    EXPECT_EQ(RowNamed(frame->Tree(0), "x.txt"), nullptr);
    // The next Expand All starts again.
    ASSERT_TRUE(Run(frame, ID_VIEW_EXPAND_ALL));
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    UiTestHarness::Get().Pump();
    EXPECT_NE(RowNamed(frame->Tree(0), "x.txt"), nullptr);
}

// The names run against the wanted order: by name it would be a_same, b_left, c_diff, and by
// status it is exactly the reverse. A sort that did nothing would therefore fail.
TEST_F(TwoDirsCommandsTest, SortByStatusPutsDifferencesFirst)
{
    WriteFile(a + "/a_same.txt", "s");
    WriteFile(b + "/a_same.txt", "s");
    WriteFile(a + "/b_left.txt", "l");
    WriteFile(a + "/c_diff.txt", "1");
    WriteFile(b + "/c_diff.txt", "2");
    GetAppSettings()->FolderSortColumn = 0;
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    Focus(frame, 0);
    ASSERT_TRUE(Run(frame, ID_VIEW_SORT_BY_STATUS));
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"c_diff.txt", "b_left.txt", "a_same.txt"}));
    // The chosen column is also stored in the settings; it was set to 0 above, so the 4 comes from
    // the command.
    EXPECT_EQ(GetAppSettings()->FolderSortColumn, 4);
}

// Tries the same copy twice with the same entry selected on the left, first with the focus in the
// right tree and then in the left one.
TEST_F(TwoDirsCommandsTest, CopyToTheOtherSideActsOnlyFromTheTreeInUse)
{
    WriteFile(a + "/only_left/inner.txt", "l");
    GetAppSettings()->GeneralConfirmOverwriteFile = 0;
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    HTREEITEM row = RowNamed(frame->Tree(0), "only_left");
    ASSERT_NE(row, nullptr);
    // The right tree is the one in use: Copy to Right does nothing.
    Focus(frame, 1);
    Select(frame, 0, {row});
    // Run would stop at the disabled command, so the message is sent directly to test the
    // handler's own check.
    frame->SendMessage(WM_COMMAND, ID_COMPARE_COPY_TO_RIGHT, 0);
    UiTestHarness::Get().Pump();
    EXPECT_FALSE(PathExists(b + "/only_left"));
    Focus(frame, 0);
    // The row is looked up again after the refused command instead of trusting the earlier handle.
    Select(frame, 0, {RowNamed(frame->Tree(0), "only_left")});
    ASSERT_TRUE(Run(frame, ID_COMPARE_COPY_TO_RIGHT));
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    EXPECT_EQ(ReadFile(b + "/only_left/inner.txt"), "l") << "the folder made under the same relative path";
    // only_left is the sole top-level entry, so the head of the list is the copied pair.
    const CEntityItem* copied = frame->Compare().left.roots.GetHead();
    EXPECT_EQ(copied->state, kEntityStateSame);
    ASSERT_EQ(copied->children.GetCount(), 1);
    EXPECT_EQ(copied->children.GetHead()->state, kEntityStateSame) << "and every row below it";
}

// Selects a folder together with a file inside it. Deleting the folder takes the file along, so
// asking about both would ask twice and then miss the file.
TEST_F(TwoDirsCommandsTest, DeleteLeavesOutEntriesInsideASelectedFolder)
{
    CFileOperationAnswers answers;
    // The answers object lives on this test's stack, which is why the pointer is set back to null
    // at the end.
    dyvex::SetFileOperationUi(&answers);
    GetAppSettings()->GeneralRecursiveSubdirectory = 1;
    WriteFile(a + "/dir/in.txt", "1");
    WriteFile(b + "/dir/in.txt", "1");
    WriteFile(a + "/keep.txt", "k");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CMultiSelTree& left = frame->Tree(0);
    HTREEITEM dir = RowNamed(left, "dir");
    ASSERT_NE(dir, nullptr);
    // The folder is opened so that the row inside it can be selected along with it.
    left.Expand(dir, TVE_EXPAND);
    Focus(frame, 0);
    Select(frame, 0, {dir, RowNamed(left, "in.txt")});
    ASSERT_TRUE(Run(frame, ID_EDIT_DELETE));
    EXPECT_EQ(answers.deletesConfirmed, 1) << "one question for the one entry";
    EXPECT_FALSE(PathExists(a + "/dir"));
    EXPECT_TRUE(PathExists(a + "/keep.txt"));
    dyvex::SetFileOperationUi(nullptr);
}

// Covers both forms of the command: two selected entries open at once, while one entry switches on
// a mode that waits for a click in the other tree.
TEST_F(TwoDirsCommandsTest, CompareWithTwoSelectedEntriesOpensThem)
{
    WriteFile(a + "/one.txt", "1");
    WriteFile(a + "/two.txt", "2");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    Focus(frame, 0);
    CMultiSelTree& left = frame->Tree(0);
    Select(frame, 0, {RowNamed(left, "one.txt"), RowNamed(left, "two.txt")});
    // Cleared so that the search below cannot find an event from opening the frame.
    fake::Events().clear();
    ASSERT_TRUE(Run(frame, ID_COMPARE_WITH));
    // A reference to the fake's own list, not a copy: after the clear further down, the same name
    // shows the new events.
    const auto& events = fake::Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "open-files " + a + "/one.txt|" + a + "/two.txt"), events.end());
    EXPECT_FALSE(frame->CompareWithMode());

    // One entry, then the command, then a pick in the other tree.
    WriteFile(b + "/three.txt", "3");
    // three.txt was written after the folders had been read, so the frame needs a refresh before
    // it has a row to click.
    frame->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    Focus(frame, 0);
    Select(frame, 0, {RowNamed(left, "one.txt")});
    ASSERT_TRUE(Run(frame, ID_COMPARE_WITH));
    EXPECT_TRUE(frame->CompareWithMode());
    // While the mode waits for the second entry, the command shows a check mark.
    EXPECT_EQ(Update(frame, ID_COMPARE_WITH).check, 1);
    fake::Events().clear();
    // The pick: a click on the entry in the other tree.
    CRect label;
    // TRUE asks for the rectangle of the text alone, so the point computed from it falls on the
    // name and not on the indent or the icon.
    ASSERT_TRUE(frame->Tree(1).GetItemRect(RowNamed(frame->Tree(1), "three.txt"), &label, TRUE));
    const LPARAM at = MAKELPARAM(label.left + 3, label.top + label.Height() / 2);
    frame->Tree(1).SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    frame->Tree(1).SendMessage(WM_LBUTTONUP, 0, at);
    UiTestHarness::Get().Pump();
    // The pick ends the mode, so the next click is an ordinary one.
    EXPECT_FALSE(frame->CompareWithMode());
    EXPECT_NE(std::find(events.begin(), events.end(), "open-files " + a + "/one.txt|" + b + "/three.txt"),
              events.end())
        << "the entry picked first against the one picked in the other tree";
}

// f.txt exists in the first folder alone. After the swap that folder is on the right, so the name
// shows in the right tree and the left one has the "-" placeholder.
TEST_F(TwoDirsCommandsTest, SwapComparesTheFoldersTheOtherWayRound)
{
    WriteFile(a + "/f.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Run(frame, ID_EDIT_SWAP));
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    EXPECT_EQ(frame->TabTitle(), L"b<-->a");
    EXPECT_EQ(RowTexts(frame, 1), (std::vector<std::string>{"f.txt"}));
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"-"}));
}

// The key goes to the right tree, yet the pair opens with the left file first: the order follows
// the sides, not the focus.
TEST_F(TwoDirsCommandsTest, ReturnInATreeOpensTheSelectedPair)
{
    CTwoDirsFrame* frame = OpenWithPairSelected(1);
    ASSERT_NE(frame, nullptr);
    fake::Events().clear();
    frame->Tree(1).SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    UiTestHarness::Get().Pump();
    const auto& events = fake::Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "open-files " + a + "/f.txt|" + b + "/f.txt"), events.end());
}

// Writes 40 folders of 25 files on each side, enough work that a refresh is likely to catch the
// reader running. In every folder f7.txt differs, so each folder must end as different.
TEST_F(TwoDirsCommandsTest, ARefreshWhileTheReaderRunsStopsItAndTheNextOneReadsEverything)
{
    GetAppSettings()->GeneralRecursiveSubdirectory = 1;
    for (int folder = 0; folder < 40; ++folder) {
        for (int file = 0; file < 25; ++file) {
            const std::string name = "/d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt";
            WriteFile(a + name, "x");
            WriteFile(b + name, file == 7 ? "y" : "x");
        }
    }
    // Open is used instead of OpenDecided because the test wants the frame back before the compare
    // has finished.
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // At once, while the reader is still at work (or just done): the refresh stops it
    // and reads again from the start; the result is the same as an undisturbed run.
    frame->Refresh();
    // The second refresh follows without pumping, so it also interrupts the read that the first
    // one has just begun.
    frame->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    int different = 0, read = 0;
    for (const CEntityItem* folder : frame->Compare().left.roots) {
        read += folder->children.GetCount();
        different += folder->state == kEntityStateDifferent;
    }
    // Entries left over from a stopped read would push the sum above 1000, and lost ones would
    // pull it below.
    EXPECT_EQ(read, 40 * 25);
    EXPECT_EQ(different, 40);
}

} // namespace

namespace {

// Plays the part of the file compare that was opened from a pair and asks the folder compare to
// step on. By name the pairs are a.txt (differs), b.txt (same) and c.txt (differs), so one step
// must go from the first to the third.
TEST_F(TwoDirsCommandsTest, AFileCompareOpenedFromAPairStepsToTheNextDifferentFile)
{
    WriteFile(a + "/a.txt", "1");
    WriteFile(b + "/a.txt", "2");
    WriteFile(a + "/b.txt", "s");
    WriteFile(b + "/b.txt", "s");
    WriteFile(a + "/c.txt", "1");
    WriteFile(b + "/c.txt", "2");
    // The next file is taken in row order, so the sort column is fixed before the frame opens.
    GetAppSettings()->FolderSortColumn = 0;
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    const CEntityList& roots = frame->Compare().left.roots;
    CEntityItem* first = roots.GetHead();
    ASSERT_TRUE(frame->OpenPair(first));
    const std::vector<CVxMDIChildWndEx*> linked = frame->LinkedFileCompares();
    ASSERT_EQ(linked.size(), 1u);
    CVxMDIChildWndEx* fileCompare = linked[0];
    // The calls go through the link interface, the view of the frame that a file compare works
    // with.
    IFolderCompareLink* link = frame;
    EXPECT_TRUE(link->HasNextDifferentFile(first));
    fake::Events().clear();
    // The same pair (b.txt) is passed over; the tab is reused for c.txt.
    ASSERT_TRUE(link->OpenNextDifferentFile(first, fileCompare));
    const auto& events = fake::Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "open-files " + a + "/c.txt|" + b + "/c.txt"), events.end());
    CEntityItem* last = roots.GetTail();
    ASSERT_NE(last->treeItem, nullptr);
    EXPECT_TRUE(frame->Tree(0).IsSelected(last->treeItem)) << "the pair is shown selected";
    // c.txt is the last pair, so there is nothing to step to; the search does not wrap round to
    // a.txt.
    EXPECT_FALSE(link->HasNextDifferentFile(last));
    EXPECT_FALSE(link->OpenNextDifferentFile(last, fileCompare));
    EXPECT_EQ(frame->LinkedFileCompares().size(), 1u) << "one tab, linked once";
    // A file compare that closes is no longer linked.
    fileCompare->DestroyWindow();
    UiTestHarness::Get().Pump();
    EXPECT_TRUE(frame->LinkedFileCompares().empty());
}

// Changes the right file on disk and reports its pair through the link. The states are checked
// straight after the call, without pumping, so the update must be complete when it returns.
TEST_F(TwoDirsCommandsTest, ASavedSideDecidesItsPairAgainAndItsFolders)
{
    WriteFile(a + "/sub/f.txt", "1");
    WriteFile(b + "/sub/f.txt", "2");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CEntityItem* sub = frame->Compare().left.roots.GetHead();
    ASSERT_EQ(sub->state, kEntityStateDifferent);
    CEntityItem* file = sub->children.GetHead();
    ASSERT_NE(file, nullptr);
    // The file compare saved the right side equal to the left one.
    WriteFile(b + "/sub/f.txt", "1");
    static_cast<IFolderCompareLink*>(frame)->UpdatePairStatus(file);
    EXPECT_EQ(file->state, kEntityStateSame);
    EXPECT_EQ(sub->state, kEntityStateSame) << "the folder is same again";
    // The folder's state is kept on the items of both sides, so the right one has to follow as
    // well.
    EXPECT_EQ(sub->counterpart->state, kEntityStateSame);
}

} // namespace

namespace {

// Opens 20 one-sided folders and looks at the progress bar before any waiting is done, then again
// after the compare has ended.
TEST_F(TwoDirsCommandsTest, TheStatusBarShowsProgressWhileTheFoldersAreCompared)
{
    GetAppSettings()->GeneralRecursiveSubdirectory = 1;
    for (int folder = 0; folder < 20; ++folder)
        WriteFile(a + "/d" + std::to_string(folder) + "/f.txt", "x");
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // Checked first, because a compare that had already finished would make the progress check
    // below meaningless.
    ASSERT_TRUE(frame->Compare().IsBusy());
    EXPECT_TRUE(Main()->IsProgressVisible()) << "three steps per top-level pair";
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    UiTestHarness::Get().Pump();
    EXPECT_FALSE(Main()->IsProgressVisible()) << "hidden once every pair is decided";
}

// Starts one level down, in the "in" folders, and climbs: first both sides together, then the
// right side alone.
TEST_F(TwoDirsCommandsTest, TheUpButtonsCompareTheParentFolders)
{
    WriteFile(a + "/in/x.txt", "1");
    WriteFile(b + "/in/x.txt", "1");
    WriteFile(a + "/top.txt", "1");
    const std::string inner[2] = {a + "/in", b + "/in"};
    ASSERT_TRUE(Main()->OpenTwoWayCompare(dyvex::PathFromNative(inner[0]), dyvex::PathFromNative(inner[1]),
                                          kCompareNone, nullptr, FALSE, 0, 0));
    auto* frame = dynamic_cast<CTwoDirsFrame*>(Main()->GetActiveChild());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    EXPECT_EQ(dyvex::PathToNative(frame->GetSidePath(0)), inner[0]);
    frame->SendMessage(WM_COMMAND, CTwoDirsFrame::kIdBothUp, 0);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    EXPECT_EQ(frame->TabTitle(), L"a<-->b");
    EXPECT_EQ(dyvex::PathToNative(frame->GetSidePath(0)), a);
    // Only the right one up again: b's parent against a.
    frame->SendMessage(WM_COMMAND, CTwoDirsFrame::kIdRightUp, 0);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // The right side moves from b to its parent while the left stays on a, so a is now compared
    // with the folder that contains it.
    EXPECT_EQ(dyvex::PathToNative(frame->GetSidePath(1)), base);
    EXPECT_EQ(dyvex::PathToNative(frame->GetSidePath(0)), a);
}

// Carries one file twice: copied and pasted into the other root, then cut and pasted into a folder
// there.
TEST_F(TwoDirsCommandsTest, CopyAndPasteCarryFilesIntoTheOtherRoot)
{
    WriteFile(a + "/carried.txt", "c");
    WriteFile(a + "/d/in.txt", "1");
    WriteFile(b + "/d/in.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    Focus(frame, 0);
    Select(frame, 0, {RowNamed(frame->Tree(0), "carried.txt")});
    ASSERT_TRUE(Run(frame, ID_EDIT_COPY));
    Focus(frame, 1);
    // With no row selected on the right, the paste goes into the root of that side.
    frame->Tree(1).SelectAll(FALSE);
    ASSERT_TRUE(Run(frame, ID_EDIT_PASTE));
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    EXPECT_EQ(ReadFile(b + "/carried.txt"), "c");
    EXPECT_EQ(ReadFile(a + "/carried.txt"), "c") << "copied, not moved";
    // Paste Into the folder of the selected entry.
    Focus(frame, 0);
    Select(frame, 0, {RowNamed(frame->Tree(0), "carried.txt")});
    ASSERT_TRUE(Run(frame, ID_EDIT_CUT));
    // carried.txt is expected as the last root although its name sorts before "d": the folder
    // comes first. Cutting just sets this bit; the file leaves its place when it is pasted.
    EXPECT_TRUE(frame->Compare().left.roots.GetTail()->flags & 0x1) << "the cut entry is marked";
    Focus(frame, 1);
    HTREEITEM folder = RowNamed(frame->Tree(1), "d");
    ASSERT_NE(folder, nullptr);
    Select(frame, 1, {folder});
    ASSERT_TRUE(Run(frame, ID_EDIT_PASTE_INTO));
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // The second paste goes into the selected folder d; the copy made in the root before is a
    // separate file.
    EXPECT_EQ(ReadFile(b + "/d/carried.txt"), "c");
    EXPECT_FALSE(PathExists(a + "/carried.txt")) << "a cut entry is moved";
}

} // namespace

namespace {

// Writes 120 pairs and moves the shared bar to row 40. The names run from f1000 to f1119, all with
// four digits, so name order equals number order and row 40 must be f1040.txt.
TEST_F(TwoDirsCommandsTest, TheSharedScrollBarMovesBothTrees)
{
    for (int i = 0; i < 120; ++i) {
        const std::string name = "/f" + std::to_string(1000 + i) + ".txt";
        WriteFile(a + name, "1");
        WriteFile(b + name, i % 3 ? "1" : "2");
    }
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CScrollBar& bar = frame->SharedScrollBar();
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(bar.GetScrollInfo(&info, SIF_ALL));
    // Rows count from 0, so the last of the 120 has index 119; the maximum may be larger but not
    // smaller.
    EXPECT_GE(info.nMax, 119) << "the bar spans the rows of the trees";
    // The position goes into the bar as well as into the message, so the handler gets 40 from
    // whichever of the two it reads.
    bar.SetScrollPos(40);
    frame->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), reinterpret_cast<LPARAM>(bar.m_hWnd));
    UiTestHarness::Get().Pump();
    for (int side = 0; side < 2; ++side) {
        CMultiSelTree& tree = frame->Tree(side);
        HTREEITEM top = tree.GetFirstVisibleItem();
        ASSERT_NE(top, nullptr);
        // The tree keeps a pointer to the model item as the row's data. EffectivePayload supplies
        // the name to compare.
        const auto* item = reinterpret_cast<CEntityItem*>(tree.GetItemData(top));
        ASSERT_TRUE(item && item->EffectivePayload());
        EXPECT_EQ(dyvex::PathToNative(item->EffectivePayload()->name), "f1040.txt") << "side " << side;
    }
}

// Sends the path box's "selected" message up to twice for each option value and records after
// which pick the compare started.
TEST_F(TwoDirsCommandsTest, PickingFoldersInThePathBoxesStartsTheCompareAsTheOptionSays)
{
    WriteFile(a + "/f.txt", "1");
    struct Case {
        int typeWhenCompare;
        int picksBeforeCompare;  // 0: never
    };
    // Option 0 compares after the first pick, 1 after the second and 2 not at all within these two
    // picks.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}}) {
        GetAppSettings()->GeneralTypeWhenCompare = c.typeWhenCompare;
        CTwoDirsFrame* frame = dynamic_cast<CTwoDirsFrame*>(Main()->CreateChildFrame(kChildFolderCompare));
        ASSERT_NE(frame, nullptr);
        // Both boxes hold valid folders from the start, so a compare that does not begin is held
        // back by the option and not by a missing path.
        frame->PathBox(0).SetWindowText(dyvex::PathFromNative(a));
        frame->PathBox(1).SetWindowText(dyvex::PathFromNative(b));
        CStringArray picked;
        picked.Add(dyvex::PathFromNative(a));
        int compared = 0;
        for (int pick = 1; pick <= 2 && compared == 0; ++pick) {
            frame->SendMessage(GetComboBoxAfterSelectedMessage(), reinterpret_cast<WPARAM>(&picked),
                               reinterpret_cast<LPARAM>(frame->PathBox(0).m_hWnd));
            // The side path is still empty while no compare has been started, so a filled one
            // marks the pick that set it off.
            if (!frame->GetSidePath(0).IsEmpty())
                compared = pick;
        }
        EXPECT_EQ(compared, c.picksBeforeCompare) << "option " << c.typeWhenCompare;
        ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
        // Each option gets a frame of its own; this one is gone before the next is created.
        frame->DestroyWindow();
        UiTestHarness::Get().Pump();
    }
}

} // namespace

namespace {

// Changes both folders on disk but refreshes one. The item pointers taken before the refresh are
// used after it, since a selected refresh keeps the chosen pair's item and renews what lies below.
TEST_F(TwoDirsCommandsTest, RefreshSelectedReadsOnlyTheChosenPairsAgain)
{
    WriteFile(a + "/sub/x.txt", "1");
    WriteFile(b + "/sub/x.txt", "1");
    WriteFile(a + "/other/y.txt", "1");
    WriteFile(b + "/other/y.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    // The two folders come in name order: "other" is the head and "sub" the tail.
    CEntityItem* other = frame->Compare().left.roots.GetHead();
    CEntityItem* sub = frame->Compare().left.roots.GetTail();
    ASSERT_EQ(sub->state, kEntityStateSame);
    // Both change on disk; only "sub" is chosen.
    WriteFile(b + "/sub/x.txt", "2");
    WriteFile(b + "/sub/new.txt", "n");
    WriteFile(b + "/other/y.txt", "2");
    Focus(frame, 1);
    Select(frame, 1, {RowNamed(frame->Tree(1), "sub")});
    ASSERT_TRUE(Run(frame, ID_COMPARE_REFRESH_SELECTED));
    EXPECT_EQ(sub->state, kEntityStateDifferent);
    // The old x.txt and the new new.txt, which exists on the right alone.
    EXPECT_EQ(sub->children.GetCount(), 2) << "the new entry is read";
    EXPECT_FALSE(sub->payload->timeText.IsEmpty()) << "the folder read again keeps its date";
    EXPECT_FALSE(sub->counterpart->payload->timeText.IsEmpty());
    for (int side = 0; side < 2; ++side) {
        HTREEITEM row = RowNamed(frame->Tree(side), "sub");
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(frame->Tree(side).GetItemState(row, TVIS_EXPANDED) & TVIS_EXPANDED)
            << "the pair read again is open on side " << side;
    }
    // Its y.txt differs on disk by now, so the old state proves that this folder was not looked
    // at.
    EXPECT_EQ(other->state, kEntityStateSame) << "a pair not chosen is not read";
    EXPECT_NE(RowNamed(frame->Tree(0), "sub"), nullptr);
}

} // namespace

namespace {

// Answers the trees' context menu: records the compare item's label and who owns the
// menu, and chooses nothing.
class ContextMenuAnswer : public dyvex::IModalResponder {
public:
    // Hands itself to the scope member, so the object answers popup menus while it lives. One
    // created later takes over from an earlier one that still exists, as the loop in the test
    // below relies on.
    ContextMenuAnswer() : m_scope(*this) {}
    int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
    {
        ++shown;
        owner = request.owner;
        // Zeroed first, so the label reads as empty if the menu has no such item.
        wchar_t text[128] = {};
        GetMenuStringW(request.menu, ID_COMPARE_WITH, text, 128, MF_BYCOMMAND);
        compareLabel = text;
        // The default dismisses the menu; a test sets choose to a command to have that command
        // picked.
        return choose;
    }
    int choose = kMenuDismissed;
    int shown = 0;
    CWnd* owner = nullptr;
    std::wstring compareLabel;

private:
    dyvex::ScopedResponder m_scope;
};

} // namespace

// Opens the tree's context menu for several selections and reads the compare item's label. The
// label changes for exactly two rows, and a folder among them is enough for the folder wording.
TEST_F(TwoDirsCommandsTest, TheContextMenusCompareItemSaysWhatTwoSelectedRowsCompare)
{
    WriteFile(a + "/d1/x.txt", "1");
    WriteFile(a + "/d2/y.txt", "1");
    WriteFile(a + "/f1.txt", "1");
    WriteFile(a + "/f2.txt", "2");
    WriteFile(b + "/f1.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CMultiSelTree& tree = frame->Tree(0);
    ASSERT_NE(RowNamed(tree, "f2.txt"), nullptr);
    // A null label means that the text seen with nothing selected must appear unchanged.
    struct Case {
        std::vector<const char*> rows;
        const wchar_t* label;
    } const cases[] = {
        {{}, nullptr},
        {{"f1.txt"}, nullptr},
        {{"f1.txt", "f2.txt"}, L"Compare Selected Files"},
        {{"d1", "f1.txt"}, L"Compare Selected Folders"},
        {{"d1", "d2"}, L"Compare Selected Folders"},
        {{"d1", "d2", "f1.txt"}, nullptr},
    };
    // The label the menu carries when nothing changes it.
    ContextMenuAnswer plain;
    Focus(frame, 0);
    Select(frame, 0, {});
    // The message goes to the tree's parent with the tree as the source window, the way the system
    // passes on a right click that the tree itself does not handle.
    tree.GetParent()->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.m_hWnd), MAKELPARAM(20, 20));
    ASSERT_EQ(plain.shown, 1);
    EXPECT_EQ(plain.owner, frame) << "the frame receives the chosen command";
    const std::wstring unchanged = plain.compareLabel;
    EXPECT_EQ(unchanged, L"Compare with...\tF4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        ContextMenuAnswer menu;
        // Selects by hand because Select takes an initializer list, while the rows of a case are
        // in a vector.
        tree.SelectAll(FALSE);
        for (const char* name : c.rows) {
            HTREEITEM row = RowNamed(tree, name);
            ASSERT_NE(row, nullptr) << name;
            tree.SetItemState(row, TVIS_SELECTED, TVIS_SELECTED);
        }
        tree.GetParent()->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.m_hWnd), MAKELPARAM(20, 20));
        ASSERT_EQ(menu.shown, 1);
        EXPECT_EQ(menu.compareLabel, c.label ? std::wstring(c.label) : unchanged);
    }
    // What is chosen reaches the frame: "Open in File View" on a file pair.
    ContextMenuAnswer open;
    // From here on the menu answers with a command, which tests the way from the menu back to the
    // frame.
    open.choose = ID_COMPARE_OPEN_SELECTED;
    Select(frame, 0, {RowNamed(tree, "f1.txt")});
    fake::Events().clear();
    tree.GetParent()->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.m_hWnd), MAKELPARAM(20, 20));
    UiTestHarness::Get().Pump();
    const auto& events = fake::Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "open-files " + a + "/f1.txt|" + b + "/f1.txt"), events.end());
}

// The files differ just in the case of one letter, so the "Ignore case" box decides between
// different and same. Cancel runs first because it must leave options and model untouched for the
// OK round.
TEST_F(TwoDirsCommandsTest, IgnoreRunsTheIgnoreDialogAndRefreshesOnlyAfterOk)
{
    GetAppSettings()->EnableIgnoreForFolder = 1;
    GetAppSettings()->GIO = 0;
    WriteFile(a + "/f.txt", "Hello\n");
    WriteFile(b + "/f.txt", "hello\n");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Compare().left.roots.GetHead()->state, kEntityStateDifferent);
    struct Case {
        int answer;
        TEntityState after;
        DWORD gio;
    } const cases[] = {
        {IDCANCEL, kEntityStateDifferent, 0},  // the ticked box goes back, nothing is read
        {IDOK, kEntityStateSame, IGNORE_CASE}, // read again under the new options
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A full refresh builds new items, so comparing this pointer afterwards tells whether the
        // folders were read again.
        const CEntityItem* before = frame->Compare().left.roots.GetHead();
        dyvex::test::ScriptedResponder responder;
        bool isIgnoreDialog = false;
        // Runs in place of the user: it notes which dialog came up, clicks the box, and closes the
        // dialog with the answer of this case.
        responder.OnNextDialog([&](dyvex::DialogRequest& request) {
            isIgnoreDialog = dynamic_cast<CIgnoreOptionDlg*>(request.dialog) != nullptr;
            SendDlgItemMessageW(request.hwnd, 1190, BM_CLICK, 0, 0);  // "Ignore case"
            return c.answer;
        });
        ASSERT_TRUE(Update(frame, ID_COMPARE_IGNORE_OPTIONS).enabled);
        frame->SendMessage(WM_COMMAND, ID_COMPARE_IGNORE_OPTIONS, 0);
        ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
        UiTestHarness::Get().Pump();
        EXPECT_TRUE(isIgnoreDialog);
        // After Cancel the option must still be 0 although the box was clicked in the dialog.
        EXPECT_EQ(static_cast<DWORD>(GetAppSettings()->GIO), c.gio);
        const CEntityItem* now = frame->Compare().left.roots.GetHead();
        EXPECT_EQ(now == before, c.answer != IDOK) << "read again only after OK";
        EXPECT_EQ(now->state, c.after);
    }
    // Text compare switched off: the command is off and shows nothing.
    GetAppSettings()->EnableIgnoreForFolder = 0;
    // The setting is read at the time of the question, so the open frame reacts without being
    // reopened.
    EXPECT_FALSE(Update(frame, ID_COMPARE_IGNORE_OPTIONS).enabled);
    dyvex::StrictResponder strict;
    frame->SendMessage(WM_COMMAND, ID_COMPARE_IGNORE_OPTIONS, 0);
    UiTestHarness::Get().Pump();
}

namespace {

// Looks through the toolbar buttons that carry the filter command and returns the first edit box
// among them, or null when there is none. The caller has to check the result.
CEdit* FilterEditBox()
{
    CObList buttons;
    if (CMFCToolBar::GetCommandButtons(ID_COMPARE_FILTER_BOX, buttons) <= 0)
        return nullptr;
    // GetNext moves pos on inside the condition, so the loop also advances past buttons of another
    // type.
    for (POSITION pos = buttons.GetHeadPosition(); pos;)
        if (auto* box = dynamic_cast<CMFCToolBarEditBoxButton*>(buttons.GetNext(pos)))
            return box->GetEditBox();
    return nullptr;
}

// Takes a window handle, because the test keeps the path box's edit and the toolbar's edit in one
// array of handles.
std::wstring EditText(HWND edit)
{
    CString text;
    CWnd::FromHandle(edit)->GetWindowText(text);
    return text.GetString();
}

} // namespace

// The edit keys typed into the path boxes or the toolbar's filter box edit that text:
// they never act on the files selected in a tree, and none of them is swallowed.
TEST_F(TwoDirsCommandsTest, EditKeysInATextBoxEditTheTextAndLeaveTheFilesAlone)
{
    CFileOperationAnswers answers;
    dyvex::SetFileOperationUi(&answers);
    WriteFile(a + "/other.txt", "o");
    CTwoDirsFrame* frame = OpenWithPairSelected(0);
    ASSERT_NE(frame, nullptr);
    // A file list on the clipboard, as a copy in a file manager leaves it.
    WriteFile(base + "/outside.txt", "x");
    // The clipboard call takes the list's length in bytes, hence the count of characters times the
    // size of one.
    const std::wstring list = dyvex::MakeDoubleNulList({dyvex::PathFromNative(base + "/outside.txt")});
    PutFilesOnClipboard(list.c_str(), static_cast<int>(list.size() * sizeof(wchar_t)), true);
    // A file is left selected in the tree on purpose: a Delete that went to the tree instead of
    // the box would have something to delete.
    Select(frame, 0, {RowNamed(frame->Tree(0), "other.txt")});

    CEdit* filter = FilterEditBox();
    ASSERT_NE(filter, nullptr);
    // The path box is a combo box; the keys go to the edit control inside it, its first child
    // window. The check comes before the pointer is used in the next statement.
    ASSERT_NE(frame->PathBox(0).GetWindow(GW_CHILD), nullptr);
    const HWND boxes[] = {frame->PathBox(0).GetWindow(GW_CHILD)->m_hWnd, filter->m_hWnd};
    struct TKey {
        int key;
        UINT mods;
        const wchar_t* expected;  // the text of "abc" with the caret after "b"
    };
    // The caret stands at position 2 of "abc": Backspace takes the "b" before it and leaves "ac",
    // Delete takes the "c" after it and leaves "ab".
    const TKey keys[] = {
        {dyvex::test::Key::Backspace, 0, L"ac"},
        {dyvex::test::Key::Delete, 0, L"ab"},
    };
    for (HWND box : boxes) {
        for (const TKey& key : keys) {
            SCOPED_TRACE(key.key);
            CWnd::FromHandle(box)->SetWindowText(L"abc");
            ::SetFocus(box);
            ::SendMessageW(box, EM_SETSEL, 2, 2);
            ui().Key(key.key, key.mods);
            ui().Pump();
            EXPECT_EQ(EditText(box), key.expected);
        }
        // The whole text selected by Ctrl+A goes with one Delete.
        CWnd::FromHandle(box)->SetWindowText(L"abc");
        ::SetFocus(box);
        // Ctrl+A must select the text of the box and not the rows of a tree; otherwise the Delete
        // that follows would leave the text or reach the files.
        ui().Key(dyvex::test::Key::A, dyvex::test::kCtrl);
        ui().Key(dyvex::test::Key::Delete);
        ui().Pump();
        EXPECT_EQ(EditText(box), L"");
        // Paste and Undo from the menu go to the box as well.
        ::SetFocus(box);
        // Sent to the frame as a menu would, while the box has the focus. The clipboard holds a
        // file list at this point, so a paste taken by the tree would show up as outside.txt in
        // the left root.
        frame->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
        frame->SendMessage(WM_COMMAND, ID_EDIT_UNDO, 0);
        ui().Pump();
    }
    // A count of 0 shows that no delete even got as far as the question, which is stricter than
    // finding the files still there.
    EXPECT_EQ(answers.deletesConfirmed, 0) << "no file was offered for deletion";
    EXPECT_TRUE(PathExists(a + "/other.txt"));
    EXPECT_TRUE(PathExists(a + "/f.txt"));
    EXPECT_FALSE(PathExists(a + "/outside.txt")) << "no paste of the clipboard's files into a root";
    dyvex::SetFileOperationUi(nullptr);
}

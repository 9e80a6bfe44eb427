// The folder compare's tab in the real main frame, offscreen: opening two folders, the
// background reader's and the watchers' messages reaching the trees and the title,
// closing while reading, opening a pair and the folder unified diff through the main
// frame (the file compares are stand-ins that record what they were asked).
#include "folder/TwoDirsFrameFixture.h"

using dyvex::test::UiTestHarness;
using namespace folder_test;

namespace {

// RowTexts walks only the top-level rows, so sub/deep.txt is not listed; its difference shows
// through the state of "sub". Rows come folders first, then by name, because the fixture resets
// the stored sort column before a tab is opened.
TEST_F(TwoDirsFrameTest, OpeningShowsBothTreesRowByRowAndDecidesEveryPair)
{
    WriteFile(a + "/same.txt", "s");
    WriteFile(b + "/same.txt", "s");
    WriteFile(a + "/diff.txt", "1");
    WriteFile(b + "/diff.txt", "2");
    WriteFile(a + "/left.txt", "l");
    WriteFile(a + "/sub/deep.txt", "1");
    WriteFile(b + "/sub/deep.txt", "2");
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"sub", "diff.txt", "left.txt", "same.txt"}));
    // left.txt has no file on the right, yet its row is there: RowTexts writes "-" for a row
    // without a payload of its own. Index 2 therefore means the same pair in both trees.
    EXPECT_EQ(RowTexts(frame, 1), (std::vector<std::string>{"sub", "diff.txt", "-", "same.txt"}));
    const CEntityList& roots = frame->Compare().left.roots;
    std::vector<TEntityState> states;
    // The roots are in the order of the rows, so the states below belong to sub, diff.txt,
    // left.txt and same.txt. The folder counts as different through deep.txt alone, which holds
    // "1" on one side and "2" on the other.
    for (const CEntityItem* item : roots)
        states.push_back(item->state);
    EXPECT_EQ(states, (std::vector<TEntityState>{kEntityStateDifferent, kEntityStateDifferent, kEntityStateIsolated,
                                                 kEntityStateSame}));
    EXPECT_EQ(frame->TabTitle(), L"a<-->b");
}

TEST_F(TwoDirsFrameTest, OnlyDifferencesAndTheNextDifferentFileWalk)
{
    WriteFile(a + "/same.txt", "s");
    WriteFile(b + "/same.txt", "s");
    WriteFile(a + "/sub/deep.txt", "1");
    WriteFile(b + "/sub/deep.txt", "2");
    WriteFile(a + "/z.txt", "1");
    WriteFile(b + "/z.txt", "2");
    WriteFile(a + "/left.txt", "l");
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // The second argument decides about one-sided entries. With 0 they are hidden together with
    // the same pairs, so left.txt and same.txt both go; with 1, below, the entries found only on
    // the left come back.
    frame->SetOnlyDifferences(true, 0);
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"sub", "z.txt"}));
    EXPECT_EQ(RowTexts(frame, 1), (std::vector<std::string>{"sub", "z.txt"}));
    frame->SetOnlyDifferences(true, 1);
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"sub", "left.txt", "z.txt"}));
    // Switched off, all four top-level rows return, same.txt included, although 3 is passed as the
    // second argument.
    frame->SetOnlyDifferences(false, 3);
    EXPECT_EQ(RowTexts(frame, 0).size(), 4u);

    std::vector<std::string> walk;
    // Each result is where the next search starts, and null both begins the walk and ends it. The
    // walk enters folders but yields files only: "sub" gives sub/deep.txt, same.txt is passed over
    // though its row is shown, and the one-sided left.txt counts as different.
    for (CEntityItem* at = frame->NextDifferentFile(nullptr); at; at = frame->NextDifferentFile(at))
        walk.push_back(dyvex::PathToNative(GetRelativeItemPath(at)));
    EXPECT_EQ(walk, (std::vector<std::string>{"sub/deep.txt", "left.txt", "z.txt"}));
}

TEST_F(TwoDirsFrameTest, ChangeOnDiskMarksTheSideInTheTitleAndRefreshClearsIt)
{
    WriteFile(a + "/f.txt", "1");
    WriteFile(b + "/f.txt", "1");
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // The end of the pass does not say that the watcher runs, so it is waited for on its own. Side
    // 1 is b, where the change will be made.
    ASSERT_TRUE(PumpUntil([&] { return frame->Compare().IsWatching(1); }));
    // The watches are armed by the watcher's first wait, a moment after it started: the
    // file is written again until the change is seen.
    ASSERT_TRUE(PumpUntil([&] {
        WriteFile(b + "/new.txt", "n");
        return frame->TabTitle() != L"a<-->b";
    }));
    // Only b was written to, so the star stands behind b and not behind a.
    EXPECT_EQ(frame->TabTitle(), L"a<-->b*");
    frame->Refresh();
    // Looked at before any message is pumped again: Refresh itself clears the mark, not the end of
    // the pass it starts.
    EXPECT_EQ(frame->TabTitle(), L"a<-->b");
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // The rows come in the stored sort order; both entries are there.
    std::vector<std::string> rows = RowTexts(frame, 1);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"f.txt", "new.txt"}));
}

TEST_F(TwoDirsFrameTest, ClosingTheTabWhileReadingStopsTheReader)
{
    // 40 folders of 10 files each, 400 files on the left and none on the right.
    for (int f = 0; f < 40; ++f)
        for (int i = 0; i < 10; ++i)
            WriteFile(a + "/d" + std::to_string(f) + "/f" + std::to_string(i), "x");
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // The close below tests stopping the reader only if work is still under way, so that is made
    // sure of first.
    EXPECT_TRUE(frame->Compare().IsBusy());
    frame->SendMessage(WM_CLOSE);
    // SendMessage returns once the close has been handled; messages still queued by then are
    // served here, with the tab already closing.
    UiTestHarness::Get().Pump();
    EXPECT_TRUE(Main()->GetChildrenOfKind(kChildFolderCompare).empty());
}

TEST_F(TwoDirsFrameTest, OpeningAPairGoesThroughTheMainFrame)
{
    WriteFile(a + "/f.txt", "1");
    WriteFile(b + "/f.txt", "2");
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // Records made while the tab was opened are dropped, so that a match below can only come from
    // OpenPair. f.txt is the only entry and therefore the head of the roots.
    fake::Events().clear();
    ASSERT_TRUE(frame->OpenPair(frame->Compare().left.roots.GetHead()));
    const auto& events = fake::Events();
    // The whole record is compared: left path, a bar, right path, and nothing behind them. A
    // unified diff would add its option at the end.
    EXPECT_NE(std::find(events.begin(), events.end(), "open-files " + a + "/f.txt|" + b + "/f.txt"), events.end());
}

TEST_F(TwoDirsFrameTest, DoubleClickReadsAnUnreadFolderPairAndOpensAFilePair)
{
    // Must be set before Open: without recursion the first pass lists "d" but leaves its contents
    // unread, which is the state this test starts from.
    GetAppSettings()->GeneralRecursiveSubdirectory = 0;
    WriteFile(a + "/d/in.txt", "1");
    WriteFile(b + "/d/in.txt", "2");
    WriteFile(a + "/f.txt", "1");
    WriteFile(b + "/f.txt", "2");
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // With recursion off nothing is left to the background reader, so IsReading is false at once;
    // the wait after it covers the rest of the pass.
    EXPECT_FALSE(frame->Compare().IsReading());
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    CMultiSelTree& right = frame->Tree(1);
    // Folders sort first, so the root row is "d". It has no child row yet because the folder was
    // not read.
    HTREEITEM folderRow = right.GetRootItem();
    ASSERT_NE(folderRow, nullptr);
    EXPECT_EQ(right.GetChildItem(folderRow), nullptr);
    // The folder pair is read (from either tree), not opened; a second time does nothing.
    EXPECT_TRUE(frame->ActivateRow(1, folderRow));
    // No pumping comes between: ActivateRow has read and decided the pair when it returns. The row
    // was one of the right tree, but the left list and the left tree have gained the child as
    // well.
    CEntityItem* d = frame->Compare().left.roots.GetHead();
    ASSERT_EQ(d->children.GetCount(), 1);
    EXPECT_EQ(d->state, kEntityStateDifferent);
    EXPECT_NE(frame->Tree(0).GetChildItem(frame->Tree(0).GetRootItem()), nullptr);
    // False tells that nothing was done, as the folder pair has already been read through the
    // other tree.
    EXPECT_FALSE(frame->ActivateRow(0, frame->Tree(0).GetRootItem()));
    // A double-click on a file row reaches the frame as the tree's notification.
    fake::Events().clear();
    CMultiSelTree& left = frame->Tree(0);
    HTREEITEM fileRow = left.GetNextSiblingItem(left.GetRootItem());
    ASSERT_NE(fileRow, nullptr);
    left.SelectItem(fileRow);
    // The header carries the tree's handle, its id and the code, but no row, so the file row is
    // selected before this is sent.
    NMHDR header{left.m_hWnd, static_cast<UINT_PTR>(left.GetDlgCtrlID()), static_cast<UINT>(NM_DBLCLK)};
    // A control sends its notifications to its parent window, so this takes the path of a real
    // double-click instead of calling ActivateRow.
    left.GetParent()->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    const auto& events = fake::Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "open-files " + a + "/f.txt|" + b + "/f.txt"), events.end());
}

TEST_F(TwoDirsFrameTest, FileOperationsReadTheFoldersAgainAndDecideFromTheDisk)
{
    CFileOperationAnswers answers;
    // From here on the questions of the file operations are answered and counted by this local
    // object, which has to stay alive while it is installed.
    dyvex::SetFileOperationUi(&answers);
    WriteFile(a + "/only_left.txt", "l");
    WriteFile(a + "/keep.txt", "new");
    // "new" and "old" are both three bytes long, so the sizes cannot tell the two files apart;
    // only their contents can.
    WriteFile(b + "/keep.txt", "old");
    WriteFile(a + "/gone.txt", "g");
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // Finds a top-level row by its entry's name, or null if there is none. Rows are looked up
    // again for each operation, because reading the folders again may replace them.
    auto rowOf = [&](int side, const char* name) -> HTREEITEM {
        CMultiSelTree& tree = frame->Tree(side);
        for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextSiblingItem(row)) {
            auto* item = reinterpret_cast<CEntityItem*>(tree.GetItemData(row));
            const TFileItemInfo* info = item ? item->EffectivePayload() : nullptr;
            if (info && dyvex::PathToNative(info->name) == name)
                return row;
        }
        return nullptr;
    };
    // Goes through the current list at each call, so it gives the state after the latest pass. An
    // entry that is no longer listed gives -1.
    auto stateOf = [&](const char* name) {
        for (const CEntityItem* item : frame->Compare().left.roots)
            if (item->EffectivePayload() && dyvex::PathToNative(item->EffectivePayload()->name) == name)
                return item->state;
        return -1;
    };

    // Copy to the right with the overwrite declined: the pair is still different.
    answers.overwrite = dyvex::IFileOperationUi::No;
    frame->Tree(0).SelectItem(rowOf(0, "keep.txt"));
    frame->CopySelectedToOtherSide(0);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // One file was selected and it exists on the other side: exactly one question.
    EXPECT_EQ(answers.overwritesAsked, 1);
    EXPECT_EQ(ReadFile(b + "/keep.txt"), "old");
    EXPECT_EQ(stateOf("keep.txt"), kEntityStateDifferent);

    // A one-sided file copied over becomes a same pair because its bytes are.
    // The selection was kept across the refresh: only the next entry is chosen now.
    frame->Tree(0).SelectAll(FALSE);
    frame->Tree(0).SelectItem(rowOf(0, "only_left.txt"));
    EXPECT_TRUE(frame->CopySelectedToOtherSide(0));
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // The answer is still No, but b holds no file of this name, so there is nothing to overwrite
    // and the copy goes through.
    EXPECT_EQ(ReadFile(b + "/only_left.txt"), "l");
    EXPECT_EQ(stateOf("only_left.txt"), kEntityStateSame);

    // Deleting goes to the trash after the question, and the frame's own change does
    // not mark the side.
    frame->Tree(0).SelectAll(FALSE);
    frame->Tree(0).SelectItem(rowOf(0, "gone.txt"));
    EXPECT_TRUE(frame->DeleteSelected(0));
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    EXPECT_EQ(answers.deletesConfirmed, 1);
    // With F_OK, access only asks whether the path exists; -1 means the file has left the folder.
    EXPECT_EQ(access((a + "/gone.txt").c_str(), F_OK), -1);
    // gone.txt had no counterpart on the right, so the whole entry goes and stateOf runs to its
    // end.
    EXPECT_EQ(stateOf("gone.txt"), -1);
    // A star behind "a" would mean that the watcher had taken the frame's own delete for a change
    // from outside.
    EXPECT_EQ(frame->TabTitle(), L"a<-->b");
    // The answers end with this test, so the pointer to them is withdrawn first.
    dyvex::SetFileOperationUi(nullptr);
}

TEST_F(TwoDirsFrameTest, OpenContainingFolderHandsThePathOverAsOneArgument)
{
    // A name that a shell would split or run: it must arrive whole.
    const std::string odd = "sub dir;$(touch pwned)\"q";
    WriteFile(a + "/" + odd + "/f.txt", "1");
    WriteFile(b + "/" + odd + "/f.txt", "1");
    const char* bin = std::getenv("DYVEX_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    const std::string record = base + "/opened.txt";
    WriteFile(std::string(bin) + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record + "'\n");
    chmod((std::string(bin) + "/xdg-open").c_str(), 0755);
    GetAppSettings()->GeneralRecursiveSubdirectory = 0;
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // The one row is the folder with the odd name. Its containing folder is b, and that is the
    // path expected below.
    frame->Tree(1).SelectItem(frame->Tree(1).GetRootItem());
    ASSERT_TRUE(frame->OpenContainingFolder(1));
    // The opener runs as a process of its own, so its file is polled for. A newline alone is not
    // enough: the line with the count has one too, hence the second condition.
    ASSERT_TRUE(PumpUntil([&] { return ReadFile(record).find('\n') != std::string::npos &&
                                       ReadFile(record).find(b) != std::string::npos; }));
    // The leading 1 is the argument count; a path handed over in pieces would give a higher
    // number.
    EXPECT_EQ(ReadFile(record), "1\n" + b + "\n");
    EXPECT_EQ(access((base + "/pwned").c_str(), F_OK), -1);
}

TEST_F(TwoDirsFrameTest, FolderUnifiedDiffFromTheMenu)
{
    WriteFile(a + "/changed.txt", "1\n");
    WriteFile(b + "/changed.txt", "2\n");
    WriteFile(a + "/same.txt", "s\n");
    WriteFile(b + "/same.txt", "s\n");
    WriteFile(b + "/added.txt", "new\n");
    GetAppSettings()->ReportFileFormat = 1;  // text
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // Taken right before the command, so the comparison at the end covers the command alone and
    // not the opening of the tab.
    const int promptBefore = GetAppSettings()->promptIdenticalFile;
    fake::Events().clear();
    // The command goes to the main frame, as from the menu; no pair is named, so the folders must
    // come from the active tab.
    Main()->SendMessage(WM_COMMAND, ID_FILE_UNIFIED_DIFF_FOLDER);
    UiTestHarness::Get().Pump();
    const auto& events = fake::Events();
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "open-files " + a + "/changed.txt|" + b + "/changed.txt unified-diff"),
              events.end());
    // The same pair is not reported, and the stored options were not rewritten.
    for (const std::string& event : events)
        EXPECT_EQ(event.find("same.txt"), std::string::npos) << event;
    EXPECT_EQ(GetAppSettings()->promptIdenticalFile, promptBefore);
}

} // namespace

namespace {

TEST_F(TwoDirsFrameTest, TheControlsAreLaidOutAcrossTheTab)
{
    WriteFile(a + "/f.txt", "1");
    WriteFile(b + "/f.txt", "2");
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    UiTestHarness::Get().Pump();
    // The controls need not share a parent, so each rectangle is taken in screen coordinates and
    // turned into the frame's client coordinates. Only then can their edges be compared.
    auto rectOf = [&](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    CRect client;
    frame->GetClientRect(&client);
    const CRect left = rectOf(frame->PathBox(0)), right = rectOf(frame->PathBox(1));
    const CRect splitter = rectOf(frame->Splitter()), bar = rectOf(frame->SharedScrollBar());
    const CRect leftView = rectOf(frame->View(0)), rightView = rectOf(frame->View(1));
    // The measured sizes are printed only when a check below fails.
    SCOPED_TRACE(testing::Message() << "client " << client.Width() << "x" << client.Height() << " left box "
                                    << left.left << "," << left.top << " " << left.Width() << "x" << left.Height()
                                    << " splitter " << splitter.left << "," << splitter.top << " "
                                    << splitter.Width() << "x" << splitter.Height() << " bar " << bar.left << ","
                                    << bar.top << " " << bar.Width() << "x" << bar.Height() << " views "
                                    << leftView.Width() << "/" << rightView.Width());
    EXPECT_GT(left.Width(), 0);
    EXPECT_LT(left.right, right.left) << "the left box before the right one";
    EXPECT_GE(splitter.top, left.bottom) << "the trees below the path boxes";
    EXPECT_GT(splitter.Height(), client.Height() / 2);
    EXPECT_EQ(bar.right, client.right) << "the shared bar at the right edge";
    // The splitter may touch the shared bar but not run under it.
    EXPECT_LE(splitter.right, bar.left);
    EXPECT_GT(leftView.Width(), 0);
    // Up to 20 pixels of difference are allowed, so the halves need not match exactly.
    EXPECT_NEAR(leftView.Width(), rightView.Width(), 20) << "the splitter halves the width";
    EXPECT_TRUE(frame->View(0).IsWindowVisible());
    // The document's own view stays out of sight: it would cover the trees.
    CView* documentView = frame->GetActiveView();
    EXPECT_TRUE(documentView == nullptr || !documentView->IsWindowVisible());
}

} // namespace

TEST_F(TwoDirsFrameTest, UpAndRefreshButtonsShowTheirIconsWithoutText)
{
    // Both folders are empty here: the buttons do not depend on any entry.
    CTwoDirsFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    const struct {
        UINT id;
        const char* name;
    } buttons[] = {{CTwoDirsFrame::kIdLeftUp, "left up"},
                   {CTwoDirsFrame::kIdRightUp, "right up"},
                   {CTwoDirsFrame::kIdBothUp, "both up"},
                   {ID_REFRESH, "refresh"}};
    for (const auto& entry : buttons) {
        SCOPED_TRACE(entry.name);
        auto* button = dynamic_cast<CMFCButton*>(frame->GetDlgItem(static_cast<int>(entry.id)));
        // Null either if the frame has no control with this id or if the control is of another
        // class.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsWindowVisible());
        // The icons are drawn in strong colours; a bare button face is grey.
        const auto p = UiTestHarness::Get().Grab(button->m_hWnd);
        int coloured = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const COLORREF c = p.At(x, y);
                const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
                // The spread between the strongest and weakest channel tells colour from grey.
                // Grey has equal channels and a spread of 0, while (200, 60, 40) has 160 and adds
                // one to the count.
                coloured += std::max({r, g, b}) - std::min({r, g, b}) > 80;
            }
        EXPECT_GT(coloured, 20);
        CString text;
        button->GetWindowText(text);
        EXPECT_TRUE(text.IsEmpty()) << "a sign in place of the icon";
    }
    // The buttons were checked without waiting for the compare, so its pass is brought to an end
    // before the test finishes.
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
}

TEST_F(TwoDirsFrameTest, TheFolderCompareToolbarShowsWithTheTabAndGivesWayToAFileCompare)
{
    WriteFile(a + "/f.txt", "1");
    WriteFile(b + "/f.txt", "2");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = Main();
    // Reads the bar's own style bit. IsWindowVisible would also depend on every parent window
    // being visible.
    auto shown = [](CMFCToolBar& bar) { return (bar.GetStyle() & WS_VISIBLE) != 0; };
    EXPECT_TRUE(shown(main->GetFolderCompareToolBar()));
    EXPECT_FALSE(shown(main->GetFileCompareToolBar()));
    EXPECT_FALSE(shown(main->GetThreeWayToolBar()));

    // A file compare coming forward takes the folder bar away.
    main->SendMessage(WM_COMMAND, ID_FILE_OPEN_FILE_COMPARE, 0);
    UiTestHarness::Get().Pump();
    // Were the folder tab still in front, the hidden bar would prove nothing about changing tabs.
    ASSERT_NE(main->GetActiveChild(), frame);
    EXPECT_FALSE(shown(main->GetFolderCompareToolBar()));

    // Back on the folder tab: its bar again, the compare bars gone.
    main->GetFileCompareToolBar().ShowPane(TRUE, FALSE, FALSE);
    // The file compare bar was just shown by hand, so finding it hidden below is the work of this
    // activation and not left over from before.
    main->MDIActivate(frame);
    UiTestHarness::Get().Pump();
    EXPECT_TRUE(shown(main->GetFolderCompareToolBar()));
    EXPECT_FALSE(shown(main->GetFileCompareToolBar()));

    // Switched off in View > Toolbars, it stays off across the next visit.
    main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR_FOLDER_COMPARE, 0);
    // The choice is kept in this member as well as in the bar's visibility, which lets it last
    // when tabs change.
    EXPECT_EQ(main->ShowFolderToolBar, 0);
    EXPECT_FALSE(shown(main->GetFolderCompareToolBar()));
    // Away to a file compare and back again: activating the folder tab must not show the bar the
    // user switched off.
    main->SendMessage(WM_COMMAND, ID_FILE_OPEN_FILE_COMPARE, 0);
    main->MDIActivate(frame);
    UiTestHarness::Get().Pump();
    EXPECT_EQ(main->GetActiveChild(), frame);
    EXPECT_FALSE(shown(main->GetFolderCompareToolBar()));
}

TEST_F(TwoDirsFrameTest, TheFilterBoxShowsTheStoredFilterWhichARefreshKeeps)
{
    // The filter in force comes from the options file: the box shows it, so that the
    // user sees why entries are missing and a refresh, which reads the box, keeps it.
    WriteFile(a + "/kept.c", "1");
    WriteFile(b + "/kept.c", "2");
    // The only entry the filter below excludes.
    WriteFile(a + "/left.o", "o");
    CAppSettings* settings = GetAppSettings();
    // Both settings have to be in place before the tab opens, since the first pass already applies
    // the filter.
    settings->EnableFolderFilter = 1;
    settings->CurrentFolderFilter = L"-*.o";
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"kept.c"}));
    settings->CurrentFolderFilter.Empty();
    // The setting was emptied just before, so the text that ReadFilterEdit stores in it can only
    // come from the box.
    ASSERT_TRUE(Main()->ReadFilterEdit());
    EXPECT_EQ(settings->CurrentFolderFilter, CString(L"-*.o")) << "the box shows the filter in force";
    // Sent as the command, so that the refresh takes the filter from the box as it does for a
    // user. An empty box would bring left.o back.
    frame->SendMessage(WM_COMMAND, ID_REFRESH, 0);
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"kept.c"}));
    EXPECT_EQ(settings->CurrentFolderFilter, CString(L"-*.o"));
}

namespace {

// Searches the menu and its submenus at any depth. An item that opens a submenu is searched but
// not compared itself, as it has no command id of its own. For an invalid handle GetMenuItemCount
// gives -1, so the loop does not run and the result is false.
bool MenuHolds(HMENU menu, UINT id)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (MenuHolds(sub, id))
                return true;
        } else if (GetMenuItemID(menu, i) == id) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(TwoDirsFrameTest, TheTabHasAMenuOfItsOwnHoldingItsCommands)
{
    WriteFile(a + "/f.txt", "1");
    WriteFile(b + "/f.txt", "2");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    HMENU menu = frame->m_hMenuShared;
    ASSERT_NE(menu, nullptr) << "the tab has a menu of its own";
    std::vector<std::wstring> tops;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        // By position, because i is an index and the top items open submenus. The buffer starts
        // zeroed, so a failed call adds an empty name and the comparison below fails.
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        tops.emplace_back(text);
    }
    // The names keep their ampersands, which mark the access keys, and their order counts too.
    EXPECT_EQ(tops, (std::vector<std::wstring>{L"&File", L"&Edit", L"&Compare", L"&View", L"&Tools", L"&Help"}));
    const UINT commands[] = {
        ID_REFRESH,
        ID_COMPARE_REFRESH_SELECTED,
        ID_COMPARE_ENABLE_RECURSIVE,
        ID_COMPARE_STOP_RECURSIVE,
        ID_COMPARE_ONLY_SHOW_DIFF,
        ID_COMPARE_DIFF_LEFT_ISOLATED,
        ID_COMPARE_DIFF_RIGHT_ISOLATED,
        ID_COMPARE_IGNORE_OPTIONS,
        ID_COMPARE_TEXT_IN_FOLDER,
        ID_COMPARE_ENABLE_FILTER,
        ID_COMPARE_OPEN_SELECTED,
        ID_COMPARE_WITH,
        ID_COMPARE_COPY_TO_LEFT,
        ID_COMPARE_COPY_TO_RIGHT,
        ID_VIEW_EXPAND_ALL,
        ID_VIEW_COLLAPSE_ALL,
        ID_VIEW_SORT_BY_STATUS,
        ID_EDIT_DELETE,
        ID_EDIT_COPY,
        ID_EDIT_CUT,
        ID_EDIT_PASTE,
        ID_EDIT_SWAP,
        ID_FILE_CLOSE_ACTIVE_TAB,
        ID_VIEW_TOOLBAR_FOLDER_COMPARE,
    };
    for (UINT id : commands)
        EXPECT_TRUE(MenuHolds(menu, id)) << id;

}

TEST_F(TwoDirsFrameTest, TheProgressGoesAndComesBackWithTheTab)
{
    // "d" stays unread after the first pass, which leaves Expand All something to read.
    GetAppSettings()->GeneralRecursiveSubdirectory = 0;
    WriteFile(a + "/d/f.txt", "1");
    WriteFile(b + "/d/f.txt", "2");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = Main();
    EXPECT_FALSE(main->IsProgressVisible());
    // Expand All has the reader read "d": the compare stays busy until its notice is
    // served, so the progress shows meanwhile.
    frame->SendMessage(WM_COMMAND, ID_VIEW_EXPAND_ALL, 0);
    // Nothing is pumped after the command, so the reader's notice cannot have ended the work yet.
    ASSERT_TRUE(frame->Compare().IsReading());
    EXPECT_TRUE(main->IsProgressVisible());
    main->SendMessage(WM_COMMAND, ID_FILE_OPEN_FILE_COMPARE, 0);
    ASSERT_NE(main->GetActiveChild(), frame);
    EXPECT_FALSE(main->IsProgressVisible()) << "another tab has no progress of its own";
    main->MDIActivate(frame);
    // Back while the work goes on (opening the other tab may have served the notice).
    if (frame->Compare().IsBusy()) {
        EXPECT_TRUE(main->IsProgressVisible());
    }
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    // Messages still queued when the compare becomes idle are served before the progress is looked
    // at.
    UiTestHarness::Get().Pump();
    EXPECT_FALSE(main->IsProgressVisible());
}

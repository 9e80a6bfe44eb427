// The merge tab's own commands as a user reaches them: find and replace with the find
// window kept open, the scroll bars that keep the four panes on the same rows, the
// view options, and every item of the tab's menu reaching a handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "compare/ui/3WayMergeView.h"
#include "compare/ui/3WaysFrame.h"
#include "platform/base/CmdUI.h"
#include "platform/base/CommandIds.h"
#include "platform/base/Menu.h"
#include "platform/base/Responder.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/frames/SplitterWnd.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/ui/ClipboardHelpers.h"
#include "tests/compare/ui/HostedProgram.h"
#include "tests/compare/ui/ThreeWayWindowFixture.h"
#include "controls/EditBrowseCtrlEx.h"
#include "platform/base/VirtualKeys.h"
#include "text/ui/DlgFindText.h"

using namespace dyvex::test::threeway;

namespace {

// A file long enough to scroll, the same in all three versions but for one line.
std::string Lines(int count, int changed, const char* suffix)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + (i == changed ? suffix : "") + "\n";
    return text;
}

class ThreeWayCommandsTest : public ThreeWayMergeWindowTest {
protected:
    void OpenLong(int count = 300)
    {
        Open(Lines(count, 150, " their"), Lines(count, -1, ""), Lines(count, 150, " mine"));
    }
    int Top(int side) const { return frame->GetView(side)->CVxTextView::GetTopLine(); }
    void PutMergedCaretOnConflict()
    {
        const int row = FirstConflictRow();
        ASSERT_GE(row, 0);
        PutMergedCaret(row);
    }
};

// ---- Scroll bars --------------------------------------------------------------------------

TEST_F(ThreeWayCommandsTest, TheInputPanesUseTheSplittersBarsAndNoneOfTheirOwn)
{
    settings.GeneralOverviewBarAlign = 2; // docked beside the panes' own bars
    OpenLong();
    for (int layout = 0; layout < 2; ++layout) {
        SCOPED_TRACE(layout ? "stacked" : "side by side");
        for (int side = 0; side < 4; ++side) {
            C3WayMergeView* view = frame->GetView(side);
            EXPECT_EQ(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL), 0u) << side;
            CScrollBar* vertical = view->GetScrollBarCtrl(SB_VERT);
            ASSERT_NE(vertical, nullptr) << side;
            EXPECT_EQ(vertical->GetParent(), CView::GetParentSplitter(view, TRUE)) << side;
            EXPECT_TRUE(vertical->IsWindowVisible()) << side;
        }
        frame->SendMessage(WM_COMMAND, ID_VIEW_SWITCH_LAYOUT);
        ui().Pump();
    }
}

// Whichever bar the user moves, the four panes show the same rows afterwards: a shared
// bar moves once for all the panes it serves (a page is a page, not three), a pane's
// own bar brings the other three along.
struct TScrollCase {
    const char* name;
    int layout;     // 0 side by side, 1 stacked
    int side;       // the pane whose bar is used
    UINT code;
    int pages;      // how far the first pane's top moves, in visible pages (about)
};

class ThreeWayScrollBars : public ThreeWayCommandsTest, public ::testing::WithParamInterface<TScrollCase> {};

TEST_P(ThreeWayScrollBars, EveryBarKeepsTheFourPanesOnTheSameRows)
{
    const TScrollCase& c = GetParam();
    settings.GeneralOverviewBarAlign = 2; // the panes' splitters keep their vertical bars
    OpenLong();
    if (c.layout == 1) {
        frame->SendMessage(WM_COMMAND, ID_VIEW_SWITCH_LAYOUT);
        ui().Pump();
    }
    C3WayMergeView* view = frame->GetView(c.side);
    ASSERT_EQ(Top(c.side), 0);
    CScrollBar* bar = view->GetScrollBarCtrl(SB_VERT);
    ASSERT_NE(bar, nullptr);
    // As the splitter hands a shared bar's message on: to every pane of its row (the
    // merged pane is the only one of its splitter).
    CSplitterWnd* splitter = CView::GetParentSplitter(view, TRUE);
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(bar->GetParent(), splitter);
    splitter->SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, 0), reinterpret_cast<LPARAM>(bar->m_hWnd));
    ui().Pump();
    const int page = view->GetVisibleLineCount();
    const int top = Top(c.side);
    EXPECT_GT(top, 0);
    EXPECT_LE(top, c.pages * page) << "moved once, not once per pane";
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(Top(side), top) << "pane " << side;
}

INSTANTIATE_TEST_SUITE_P(
    Bars, ThreeWayScrollBars,
    ::testing::Values(TScrollCase{"SharedBarSideBySide", 0, 1, SB_PAGEDOWN, 1},
                      TScrollCase{"SharedBarLineDown", 0, 0, SB_LINEDOWN, 1},
                      TScrollCase{"OwnBarStacked", 1, 2, SB_PAGEDOWN, 1},
                      TScrollCase{"MergedPanesBar", 0, 3, SB_PAGEDOWN, 1},
                      TScrollCase{"MergedPaneStacked", 1, 3, SB_PAGEDOWN, 1}),
    [](const ::testing::TestParamInfo<TScrollCase>& info) { return std::string(info.param.name); });

// Where the overview bar is placed as the panes' left or right scroll bar it stands in
// for their vertical bars: no pane shows one, neither the splitters' shared bars nor a
// bar of the pane's own window once its text outgrows it; the panes still scroll
// together. Docked beside them or hidden, the bars are there. Horizontal bars always.
struct TAlignCase {
    const char* name;
    int align;
    bool verticalBars;
};

class ThreeWayOverviewAlign : public ThreeWayCommandsTest, public ::testing::WithParamInterface<TAlignCase> {};

namespace {

// The vertical scroll bars shown anywhere inside the window: bar controls and the
// windows' own bars.
int ShownVerticalBars(HWND parent)
{
    int count = 0;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        CWnd* wnd = CWnd::FromHandlePermanent(child);
        if (dynamic_cast<CScrollBar*>(wnd) && (wnd->GetStyle() & SBS_VERT))
            ++count;
        else if (wnd && (wnd->GetStyle() & WS_VSCROLL) && !dynamic_cast<CSplitterWnd*>(wnd))
            ++count;
        count += ShownVerticalBars(child);
    }
    return count;
}

} // namespace

TEST_P(ThreeWayOverviewAlign, ThePanesShowVerticalBarsOnlyWhereTheOverviewBarIsNotOne)
{
    const TAlignCase& c = GetParam();
    settings.GeneralOverviewBarAlign = c.align;
    OpenLong();
    for (int layout = 0; layout < 2; ++layout) {
        SCOPED_TRACE(layout ? "stacked" : "side by side");
        C3WayMergeView* merged = frame->GetView(3);
        merged->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        ui().Pump();
        const int top = Top(3);
        EXPECT_GT(top, 0);
        for (int side = 0; side < 4; ++side) {
            C3WayMergeView* view = frame->GetView(side);
            EXPECT_EQ(Top(side), top) << side;
            EXPECT_EQ(view->GetStyle() & WS_VSCROLL, 0u) << side;
            CScrollBar* vertical = view->GetScrollBarCtrl(SB_VERT);
            ASSERT_NE(vertical, nullptr) << side;
            EXPECT_EQ(vertical->IsWindowVisible() != FALSE, c.verticalBars) << side;
            CScrollBar* horizontal = view->GetScrollBarCtrl(SB_HORZ);
            ASSERT_NE(horizontal, nullptr) << side;
            EXPECT_TRUE(horizontal->IsWindowVisible()) << side;
        }
        if (!c.verticalBars) {
            EXPECT_EQ(ShownVerticalBars(frame->m_hWnd), 0);
        } else {
            EXPECT_GT(ShownVerticalBars(frame->m_hWnd), 1);
        }
        merged->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        frame->SendMessage(WM_COMMAND, ID_VIEW_SWITCH_LAYOUT);
        ui().Pump();
    }
}

INSTANTIATE_TEST_SUITE_P(Align, ThreeWayOverviewAlign,
                         ::testing::Values(TAlignCase{"DockedLeft", 1, true}, TAlignCase{"DockedRight", 2, true},
                                           TAlignCase{"AsLeftScrollBar", 3, false},
                                           TAlignCase{"AsRightScrollBar", 4, false}, TAlignCase{"Hidden", 5, true}),
                         [](const ::testing::TestParamInfo<TAlignCase>& info) { return std::string(info.param.name); });

// The overview bar moved onto the panes' edge while the merge is open takes their
// vertical bars away, and back beside them gives them back.
TEST_F(ThreeWayCommandsTest, MovingTheOverviewBarOntoTheEdgeTakesThePanesBarsAway)
{
    settings.GeneralOverviewBarAlign = 2;
    OpenLong();
    EXPECT_GT(ShownVerticalBars(frame->m_hWnd), 1);
    settings.GeneralOverviewBarAlign = 4;
    frame->RefreshViews();
    ui().Pump();
    EXPECT_EQ(ShownVerticalBars(frame->m_hWnd), 0);
    frame->GetView(0)->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    ui().Pump();
    EXPECT_GT(Top(0), 0);
    EXPECT_EQ(Top(3), Top(0));
    EXPECT_EQ(ShownVerticalBars(frame->m_hWnd), 0);
    settings.GeneralOverviewBarAlign = 1;
    frame->RefreshViews();
    ui().Pump();
    EXPECT_GT(ShownVerticalBars(frame->m_hWnd), 1);
    EXPECT_TRUE(frame->GetView(3)->GetScrollBarCtrl(SB_VERT)->IsWindowVisible());
}

// ---- The bars between the panes ---------------------------------------------------------

namespace {

// The first point of a splitter's row bar (hit code 101) or column bar (201) along x or y.
CPoint FindBar(CSplitterWnd& splitter, int hit)
{
    CRect client;
    splitter.GetClientRect(&client);
    for (int at = 0; at < (hit == 101 ? client.Height() : client.Width()); ++at) {
        const CPoint pt = hit == 101 ? CPoint(client.Width() / 3, at) : CPoint(at, client.Height() / 3);
        if (splitter.HitTest(pt) == hit)
            return pt;
    }
    return CPoint(-1, -1);
}

int RowHeight(CSplitterWnd& splitter, int row)
{
    int cur = 0, min = 0;
    splitter.GetRowInfo(row, cur, min);
    return cur;
}

double UpperShare(CSplitterWnd& main)
{
    CRect client;
    main.GetClientRect(&client);
    return static_cast<double>(RowHeight(main, 0)) / client.Height();
}

} // namespace

// The bar between the inputs and the merged pane is dragged to where the user wants it,
// and the panes keep that share when the window is resized, the options change or the
// layout is switched there and back; the merged pane's own splitter has no bar to drag.
TEST_F(ThreeWayCommandsTest, TheBarAboveTheMergedPaneMovesAndKeepsItsPlace)
{
    OpenLong();
    CExSplitterWnd& main = frame->GetMainSplitter();
    EXPECT_EQ(frame->GetView(3)->GetParent(), &frame->GetMergedSplitter());
    EXPECT_FALSE(frame->GetMergedSplitter().IsTrackingEnabled());
    const int first = RowHeight(main, 0);
    const CPoint bar = FindBar(main, 101);
    ASSERT_GE(bar.y, 0);
    EXPECT_NEAR(UpperShare(main), 0.5, 0.02) << "the inputs take the upper half at first";
    const int inputsBefore = frame->GetView(0)->CVxTextView::GetVisibleLineCount();

    ui().MouseDown(main.m_hWnd, bar);
    ASSERT_TRUE(main.IsTracking());
    ui().MouseMove(main.m_hWnd, CPoint(bar.x, bar.y - 120), MK_LBUTTON);
    ui().MouseUp(main.m_hWnd, CPoint(bar.x, bar.y - 120));
    ui().Pump();
    EXPECT_NEAR(RowHeight(main, 0), first - 120, 2);
    EXPECT_LT(frame->GetView(0)->CVxTextView::GetVisibleLineCount(), inputsBefore);
    const double share = UpperShare(main);

    frame->MoveWindow(0, 0, 960, 900);
    ui().Pump();
    EXPECT_NEAR(UpperShare(main), share, 0.02) << "resized";
    frame->RefreshViews();
    ui().Pump();
    EXPECT_NEAR(UpperShare(main), share, 0.02) << "options applied";
    frame->SendMessage(WM_COMMAND, ID_VIEW_SWITCH_LAYOUT);
    frame->SendMessage(WM_COMMAND, ID_VIEW_SWITCH_LAYOUT);
    ui().Pump();
    EXPECT_NEAR(UpperShare(main), share, 0.02) << "layout switched there and back";
}

// So does a bar between two input panes.
TEST_F(ThreeWayCommandsTest, ABarBetweenTheInputPanesMovesAndKeepsItsPlace)
{
    OpenLong();
    CExSplitterWnd& inputs = frame->GetInputSplitter();
    const CPoint bar = FindBar(inputs, 201);
    ASSERT_GE(bar.x, 0);
    int before = 0, min = 0;
    inputs.GetColumnInfo(0, before, min);
    ui().MouseDown(inputs.m_hWnd, bar);
    ASSERT_TRUE(inputs.IsTracking());
    ui().MouseMove(inputs.m_hWnd, CPoint(bar.x + 80, bar.y), MK_LBUTTON);
    ui().MouseUp(inputs.m_hWnd, CPoint(bar.x + 80, bar.y));
    ui().Pump();
    int after = 0;
    inputs.GetColumnInfo(0, after, min);
    EXPECT_NEAR(after, before + 80, 2);
    frame->RefreshViews();
    ui().Pump();
    int kept = 0;
    inputs.GetColumnInfo(0, kept, min);
    EXPECT_NEAR(kept, after, 2);
}

// With "jump to the first difference" on, a merge opens with its first block current:
// the caret on it and the four panes scrolled to it; off, at the top. A refresh gives
// the user back the place they were at rather than jumping again.
TEST_F(ThreeWayCommandsTest, AMergeOpensAtItsFirstBlockWhenTheOptionSaysSo)
{
    for (const int jump : {1, 0}) {
        SCOPED_TRACE(jump);
        settings.GeneralJumpToFirstDiff = jump;
        OpenLong(); // the versions differ only on row 150
        const int row = FirstConflictRow();
        ASSERT_GT(row, 100);
        C3WayMergeView* merged = frame->GetView(3);
        EXPECT_EQ(merged->GetCursorPos().y, jump ? row : 0);
        if (jump) {
            EXPECT_GT(Top(3), 100);
            EXPECT_LE(Top(3), row);
        } else {
            EXPECT_EQ(Top(3), 0);
        }
        for (int side = 0; side < 3; ++side)
            EXPECT_EQ(Top(side), Top(3)) << side;
    }
    settings.GeneralJumpToFirstDiff = 1;
    C3WayMergeView* merged = frame->GetView(3);
    merged->SetFocus();
    merged->SetCursorPos(CPoint(0, 3));
    ui().Pump();
    frame->OnRefresh();
    ui().Pump();
    EXPECT_EQ(merged->GetCursorPos().y, 3);
    EXPECT_EQ(Top(3), 0);
}

TEST_F(ThreeWayCommandsTest, TheCaretGoesWithItsTextWhenABarScrollsThePane)
{
    OpenLong();
    for (int side : {0, 3}) {
        SCOPED_TRACE(side);
        C3WayMergeView* view = frame->GetView(side);
        view->SetFocus();
        view->SetCursorPos(CPoint(3, 2));
        ui().Pump();
        ASSERT_EQ(CWnd::GetCaretPos().y, view->TextPointToClient(CPoint(3, 2)).y);
        CScrollBar* bar = view->GetScrollBarCtrl(SB_VERT);
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), bar ? reinterpret_cast<LPARAM>(bar->m_hWnd) : 0);
        ui().Pump();
        ASSERT_EQ(Top(side), 1);
        EXPECT_EQ(CWnd::GetCaretPos().y, view->TextPointToClient(CPoint(3, 2)).y) << "one row up with its text";
        view->ScrollToLine(0, false, true);
        view->SyncSplitterScroll(true);
    }
}

TEST_F(ThreeWayCommandsTest, AnInputsHorizontalBarMovesTheInputsButNotTheMergedPane)
{
    const std::string wide(400, 'x');
    Open(wide + "\n", wide + "\n", wide + "\n");
    C3WayMergeView* base = frame->GetView(1);
    CScrollBar* bar = base->GetScrollBarCtrl(SB_HORZ);
    ASSERT_NE(bar, nullptr);
    CView::GetParentSplitter(base, TRUE)
        ->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), reinterpret_cast<LPARAM>(bar->m_hWnd));
    ui().Pump();
    const int column = base->GetFirstVisibleColumn();
    EXPECT_GT(column, 0);
    for (int side = 0; side < 3; ++side)
        EXPECT_EQ(frame->GetView(side)->GetFirstVisibleColumn(), column) << side;
    EXPECT_EQ(frame->GetView(3)->GetFirstVisibleColumn(), 0);
}

// ---- Find and replace -----------------------------------------------------------------

TEST_F(ThreeWayCommandsTest, FindSearchesThePaneTheUserWorksIn)
{
    settings.GeneralFindAutoClose = 0;
    OpenLong();
    C3WayMergeView* mine = frame->GetView(2);
    frame->SetActiveView(mine, FALSE);
    mine->SetCursorPos(CPoint(0, 0));
    frame->SendMessage(WM_COMMAND, ID_EDIT_FIND);
    ui().Pump();
    CDlgFindText* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetMode(), CDlgFindText::kModeFind);
    dialog->SetDlgItemText(IDC_FIND_WHAT, L"mine");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    ui().Pump();
    EXPECT_EQ(mine->GetCursorPos(), CPoint(13, 150)) << "the caret ends the match in Mine";
    EXPECT_EQ(frame->GetView(3)->GetCursorPos().y, 0) << "the merged pane is not searched";
    // Find Next of the menu goes on from there, the window still open.
    mine->SetCursorPos(CPoint(0, 0));
    frame->SendMessage(WM_COMMAND, ID_EDIT_FIND_NEXT);
    ui().Pump();
    EXPECT_EQ(mine->GetCursorPos(), CPoint(13, 150));
    EXPECT_EQ(frame->GetFindDialog(), dialog);
}

TEST_F(ThreeWayCommandsTest, ReplaceOpensOnlyInTheMergedPane)
{
    KeptAnswers answers;
    OpenLong();
    frame->SetActiveView(frame->GetView(0), FALSE);
    frame->SendMessage(WM_COMMAND, ID_EDIT_REPLACE);
    ui().Pump();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(Narrow(answers.asked[0]),
              "Current View is not merge view, please move cursor into the below merge view.");
    EXPECT_EQ(frame->GetFindDialog(), nullptr);

    frame->SetActiveView(frame->GetView(3), FALSE);
    frame->SendMessage(WM_COMMAND, ID_EDIT_REPLACE);
    ui().Pump();
    ASSERT_NE(frame->GetFindDialog(), nullptr);
    EXPECT_EQ(frame->GetFindDialog()->GetMode(), CDlgFindText::kModeReplace);
    EXPECT_EQ(answers.asked.size(), 1u);
}

TEST_F(ThreeWayCommandsTest, TheFindWindowWaitsHiddenWhileAnotherTabIsInFront)
{
    OpenLong();
    C3WaysFrame* first = frame;
    first->SendMessage(WM_COMMAND, ID_EDIT_FIND);
    ui().Pump();
    CDlgFindText* dialog = first->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsWindowVisible());
    OpenLong();
    ASSERT_NE(frame, first);
    EXPECT_FALSE(dialog->IsWindowVisible());
    main->MDIActivate(first);
    ui().Pump();
    EXPECT_TRUE(dialog->IsWindowVisible());
    // Closing the tab takes its find window with it.
    first->SendMessage(WM_CLOSE);
    ui().Pump();
    frame->SendMessage(WM_COMMAND, ID_EDIT_FIND);
    ui().Pump();
    EXPECT_NE(frame->GetFindDialog(), nullptr);
}

TEST_F(ThreeWayCommandsTest, ThePaneGivenTheKeyboardIsTheOneCommandsActOn)
{
    OpenLong();
    for (int side : {1, 0, 2, 3}) {
        frame->GetView(side)->SetFocus();
        ui().Pump();
        EXPECT_EQ(frame->GetActiveView(), frame->GetView(side)) << side;
        EXPECT_EQ(frame->GetActiveEditView(), frame->GetView(side)) << side;
    }
}

// ---- Reloading ---------------------------------------------------------------------------

TEST_F(ThreeWayCommandsTest, RefreshFromTheBasePaneGivesItBackItsFocusCaretAndTopLine)
{
    OpenLong();
    C3WayMergeView* base = frame->GetView(1);
    base->SetFocus();
    base->SetCursorPos(CPoint(3, 120));
    base->ScrollToLine(100, false, true);
    base->SyncSplitterScroll(true);
    ui().Pump();
    frame->SendMessage(WM_COMMAND, kId3WayRefresh);
    ui().Pump();
    EXPECT_EQ(::GetFocus(), base->m_hWnd);
    EXPECT_EQ(frame->GetActiveView(), base);
    EXPECT_EQ(base->GetCursorPos(), CPoint(3, 120));
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(Top(side), 100) << side;
}

// Whichever way the user asks for the boxes to be read again, the path now in a box is
// the file the merge reads.
struct TReloadCase {
    const char* name;
    int how;  // 0 Refresh button, 1 files picked through a box's browse button, 2 Enter in a box
};

class ThreeWayReload : public ThreeWayCommandsTest, public ::testing::WithParamInterface<TReloadCase> {};

TEST_P(ThreeWayReload, ThePathsInTheBoxesAreTheOnesRead)
{
    Open(kTheir, kBase, kMine);
    const CString other = WriteTestFile(std::string(GetParam().name) + "_other_mine.txt", "one\ntwo\nthree\nfour\nfive\nsix\n");
    frame->GetPathBox(2).SetWindowText(other);
    switch (GetParam().how) {
    case 0:
        frame->SendMessage(WM_COMMAND, kId3WayRefresh);
        break;
    case 1: {
        CStringArray picked;
        picked.Add(other);
        frame->SendMessage(GetComboBoxAfterSelectedMessage(), reinterpret_cast<WPARAM>(&picked), 0);
        break;
    }
    default:
        frame->GetPathBox(2).GetBrowseControl()->SetFocus();
        frame->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        break;
    }
    ui().Pump();
    EXPECT_EQ(Narrow(doc->GetPath(SIDE_MINE)), Narrow(other));
    EXPECT_EQ(doc->CountConflictBlocks(), 0) << "mine no longer changes the fourth line";
    EXPECT_EQ(MergedText(*doc), "one\nTWO\nthree\nfour-their\nfive\nsix\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, ThreeWayReload,
                         ::testing::Values(TReloadCase{"Refresh", 0}, TReloadCase{"Picked", 1},
                                           TReloadCase{"Enter", 2}),
                         [](const ::testing::TestParamInfo<TReloadCase>& info) { return std::string(info.param.name); });

TEST_F(ThreeWayCommandsTest, APickThatLeavesABoxEmptyWaitsForTheRest)
{
    Open(kTheir, kBase, kMine);
    EXPECT_EQ(frame->GetPathBox(0).GetFirstPartner(), &frame->GetPathBox(1));
    EXPECT_EQ(frame->GetPathBox(0).GetSecondPartner(), &frame->GetPathBox(2));
    const CString other = WriteTestFile("wait_other_their.txt", "x\n");
    frame->GetPathBox(0).SetWindowText(other);
    frame->GetPathBox(1).SetWindowText(L"");
    CStringArray picked;
    picked.Add(other);
    frame->SendMessage(GetComboBoxAfterSelectedMessage(), reinterpret_cast<WPARAM>(&picked), 0);
    ui().Pump();
    EXPECT_EQ(Narrow(doc->GetPath(SIDE_THEIR)), Narrow(paths[0]));
    EXPECT_EQ(doc->CountConflictBlocks(), 1);
}

// Ctrl+V, Ctrl+Z and the other editing keys reach the main window as commands: typed
// in a path box they are the box's, and the merged pane keeps its text.
TEST_F(ThreeWayCommandsTest, EditingKeysInAPathBoxEditTheBoxNotTheMergedPane)
{
    Open(kTheir, kBase, kMine);
    PutMergedCaretOnConflict();
    frame->SendMessage(WM_COMMAND, ID_MERGE_BLOCK_FROM_MINE);
    ui().Pump();
    const std::string merged = MergedText(*doc);
    ASSERT_EQ(doc->CountConflictBlocks(), 0);

    CWnd* edit = frame->GetPathBox(1).GetBrowseControl();
    edit->SetWindowText(L"/tmp/");
    edit->SetFocus();
    edit->SendMessage(EM_SETSEL, 5, 5);
    ASSERT_NE(SetClipboardText(L"other.txt"), 0);
    auto text = [edit] {
        CString t;
        edit->GetWindowText(t);
        return Narrow(t);
    };
    const struct {
        UINT command;
        const char* box;
    } steps[] = {
        {ID_EDIT_PASTE, "/tmp/other.txt"},
        {ID_EDIT_UNDO, "/tmp/"},
        {ID_EDIT_SELECT_ALL, "/tmp/"},
        {ID_EDIT_CUT, ""},
        {ID_EDIT_PASTE, "/tmp/"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        main->SendMessage(WM_COMMAND, step.command, 0);
        ui().Pump();
        EXPECT_EQ(text(), step.box);
        EXPECT_EQ(MergedText(*doc), merged) << "the merged pane is left alone";
        EXPECT_EQ(doc->CountConflictBlocks(), 0);
    }
}

// ---- Go to ----------------------------------------------------------------------------

TEST_F(ThreeWayCommandsTest, PairedBracketAndCursorPositionWorkInEveryPane)
{
    const char* text = "int f(int a)\n{\n    return g(a);\n}\n";
    Open(text, text, text);
    auto update = [this](UINT id) {
        dyvex::RecordingCmdUI state;
        state.m_nID = id;
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.m_bEnabled != FALSE;
    };
    for (int side : {2, 3}) {
        SCOPED_TRACE(side);
        C3WayMergeView* view = frame->GetView(side);
        view->SetFocus();
        const struct {
            CPoint caret;
            bool enabled;
            CPoint after;
        } cases[] = {
            {CPoint(5, 0), true, CPoint(11, 0)},  // before "("
            {CPoint(12, 0), true, CPoint(5, 0)},  // after ")"
            {CPoint(0, 1), true, CPoint(0, 3)},   // the body's "{"
            {CPoint(2, 0), false, CPoint(2, 0)},  // away from any bracket
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.caret.x << "," << c.caret.y);
            view->MoveCursorTo(c.caret, true, true, false, false);
            EXPECT_EQ(update(ID_GO_PAIRED_BRACKET), c.enabled);
            frame->SendMessage(WM_COMMAND, ID_GO_PAIRED_BRACKET);
            ui().Pump();
            EXPECT_EQ(view->GetCursorPos(), c.after);
        }
        // A caret left past the end of its line comes back onto the text.
        CPoint past(40, 0);
        view->CVxTextView::SetCursorPos(past, true);
        ASSERT_TRUE(update(ID_GO_CURSOR_POSITION));
        frame->SendMessage(WM_COMMAND, ID_GO_CURSOR_POSITION);
        ui().Pump();
        EXPECT_EQ(view->GetCursorPos(), CPoint(12, 0));
    }
}

// ---- View options -----------------------------------------------------------------------

TEST_F(ThreeWayCommandsTest, ShowWhiteSpaceAndTheOverviewBarToggleForTheWholeTab)
{
    OpenLong();
    frame->SendMessage(WM_COMMAND, ID_VIEW_SHOW_WHITE_SPACE);
    ui().Pump();
    for (int side = 0; side < 4; ++side)
        EXPECT_TRUE(frame->GetView(side)->GetShowWhiteSpace()) << side;
    frame->SendMessage(WM_COMMAND, ID_VIEW_SHOW_WHITE_SPACE);
    ui().Pump();
    for (int side = 0; side < 4; ++side)
        EXPECT_FALSE(frame->GetView(side)->GetShowWhiteSpace()) << side;

    ASSERT_NE(settings.GeneralOverviewBarAlign, 5);
    const DWORD align = settings.GeneralOverviewBarAlign;
    ASSERT_TRUE(frame->GetLinesGraph().IsWindowVisible());
    CRect before;
    frame->GetView(3)->GetWindowRect(&before);
    frame->SendMessage(WM_COMMAND, ID_VIEW_OVERVIEW_BAR);
    ui().Pump();
    EXPECT_FALSE(frame->GetLinesGraph().IsWindowVisible());
    CRect wider;
    frame->GetView(3)->GetWindowRect(&wider);
    EXPECT_GT(wider.Width(), before.Width()) << "the panes take the bar's room";
    frame->SendMessage(WM_COMMAND, ID_VIEW_OVERVIEW_BAR);
    ui().Pump();
    EXPECT_TRUE(frame->GetLinesGraph().IsWindowVisible());
    EXPECT_EQ(settings.GeneralOverviewBarAlign, align);
}

// ---- The program's own main frame ----------------------------------------------------------

class HostedMergeTabTest : public HostedProgramTest {
protected:
    C3WaysFrame* OpenMerge(const std::string& their, const std::string& base, const std::string& mine)
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const CString t = WriteTestFile(name + "_their.txt", their);
        const CString b = WriteTestFile(name + "_base.txt", base);
        const CString m = WriteTestFile(name + "_mine.txt", mine);
        EXPECT_TRUE(Main()->OpenThreeWayMerge(t, b, m, nullptr, FALSE));
        ui().Pump();
        return dynamic_cast<C3WaysFrame*>(Main()->MDIGetActive());
    }
    CString PaneText(UINT pane)
    {
        CMFCStatusBar& bar = Main()->GetStatusBar();
        return bar.GetPaneText(bar.CommandToIndex(pane));
    }
    dyvex::StrictResponder m_strict;
};

TEST_F(HostedMergeTabTest, FindNextWithTheWindowKeptOpenMovesTheCaretPanes)
{
    GetAppSettings()->GeneralFindAutoClose = 0;
    C3WaysFrame* frame = OpenMerge("alpha\nbeta\n  target here\n", "alpha\nbeta\n  target here\n",
                                   "alpha\nbeta one\n  target here\n");
    ASSERT_NE(frame, nullptr);
    C3WayMergeView* mine = frame->GetView(2);
    mine->SetFocus();
    mine->SetCursorPos(CPoint(0, 0));
    ui().Pump();
    frame->SendMessage(WM_COMMAND, ID_EDIT_FIND);
    ui().Pump();
    CDlgFindText* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->SetDlgItemText(IDC_FIND_WHAT, L"target");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    ui().Pump();
    ASSERT_EQ(frame->GetFindDialog(), dialog) << "kept open";
    ASSERT_EQ(mine->GetCursorPos(), CPoint(8, 2)) << "the caret ends the match";
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_SCREEN_LINE), 3);
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_TEXT_LINE), 3);
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_COLUMN), 9);
    // And the status bar shows them for the merge tab, as for a two-way compare, once
    // the program is idle again.
    AfxGetApp()->OnIdle(0);
    EXPECT_EQ(Narrow(PaneText(STATUS_PANE_SCREEN_LINE)), "Scr 3");
    EXPECT_EQ(Narrow(PaneText(STATUS_PANE_TEXT_LINE)), "Org 3");
    EXPECT_EQ(Narrow(PaneText(STATUS_PANE_COLUMN)), "Ch 9");
    EXPECT_EQ(Narrow(PaneText(STATUS_PANE_TOTAL_DIFF)), "") << "a merge counts no two-way blocks";
}

TEST_F(HostedMergeTabTest, TheCaretPanesShowTheCaretOfTheTabInFront)
{
    C3WaysFrame* first = OpenMerge("a\nb\nc\nd\n", "a\nb\nc\nd\n", "a\nb\nc\nd\n");
    ASSERT_NE(first, nullptr);
    // A merge just opened shows where its caret stands, on the first line.
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_SCREEN_LINE), 1);
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_TEXT_LINE), 1);
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_COLUMN), 1);
    C3WayMergeView* merged = first->GetView(3);
    merged->SetFocus();
    merged->SetCursorPos(CPoint(1, 3));
    merged->RefreshCaret();
    ASSERT_EQ(Main()->GetStatusValue(STATUS_PANE_SCREEN_LINE), 4);

    C3WaysFrame* second = OpenMerge("x\ny\n", "x\ny\n", "x\ny\n");
    ASSERT_NE(second, first);
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_SCREEN_LINE), 1) << "the new tab's caret";
    Main()->MDIActivate(first);
    ui().Pump();
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_SCREEN_LINE), 4) << "back to the first tab's caret";
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_COLUMN), 2);
}

TEST_F(HostedMergeTabTest, PathsTypedIntoTheBoxesAreReadAndKeptInTheHistory)
{
    C3WaysFrame* frame = OpenMerge(kTheir, kBase, kMine);
    ASSERT_NE(frame, nullptr);
    const CString other = WriteTestFile("history_other_mine.txt", "one\ntwo\nthree\nfour\nfive\n");
    frame->GetPathBox(2).SetWindowText(other);
    frame->SendMessage(WM_COMMAND, kId3WayRefresh);
    ui().Pump();
    EXPECT_EQ(Narrow(frame->GetMergeDoc()->GetPath(SIDE_MINE)), Narrow(other));
    const THistoryItem* latest = GetAppSettings()->m_HistoryList.IsEmpty() ? nullptr
                                                                           : GetAppSettings()->m_HistoryList.GetHead();
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->kind, THistoryItem::ThreeWay);
    EXPECT_EQ(Narrow(latest->thirdPath), Narrow(other));
}

// Collects the command ids of a menu and its submenus.
void CollectCommands(CMenu* menu, std::vector<std::pair<UINT, CString>>& out)
{
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
        if (CMenu* sub = menu->GetSubMenu(i)) {
            CollectCommands(sub, out);
            continue;
        }
        const UINT id = menu->GetMenuItemID(i);
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;
        CString text;
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        out.emplace_back(id, text);
    }
}

TEST_F(HostedMergeTabTest, EveryItemOfTheMergeTabsMenuReachesAHandler)
{
    C3WaysFrame* frame = OpenMerge(kTheir, kBase, kMine);
    ASSERT_NE(frame, nullptr);
    frame->GetView(3)->SetFocus();
    ui().Pump();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_THREEWAYMERGE));
    std::vector<std::pair<UINT, CString>> items;
    CollectCommands(&menu, items);
    ASSERT_GT(items.size(), 20u);
    AFX_CMDHANDLERINFO none = {nullptr, nullptr};
    ASSERT_FALSE(Main()->OnCmdMsg(0x7F00, CN_COMMAND, nullptr, &none)) << "an id nobody handles is told apart";
    for (const auto& [id, text] : items) {
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        EXPECT_TRUE(Main()->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << Narrow(text) << " (" << id << ")";
    }
}

} // namespace

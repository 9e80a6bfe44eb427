// The three-way merge window offscreen: a document template opens the frame with its
// four panes, the frame opens three small files as the main frame would, and the test
// reads back what a user sees (the merged text, the conflict rows and their colour,
// which pane takes typing), resolves the conflicts through the frame's merge commands
// sent as messages, saves to the merge's own output path and switches the layout.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "compare/3WayMergeDoc.h"
#include "compare/ui/3WayMergeView.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/CompareWindows.h"
#include "parse/TestFiles.h"
#include "platform/base/Resources.h"
#include "platform/base/Responder.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/Style.h"
#include "tests/compare/ui/HostedProgram.h"
#include "tests/compare/ui/CompareFixtureBase.h"
#include "tests/compare/ui/ThreeWayWindowFixture.h"
#include "tests/platform/ui/FrameTestSupport.h"

using dyvex::test::Pixels;
using dyvex::test::UiTestHarness;
using namespace dyvex::test::threeway;

TEST(ThreeWaysFrameLayout, BoxesShareTheStripAndPanesFillTheRest)
{
    // Every placement of the overview bar: the strip of Refresh and the three boxes on
    // top, the bar beside the panes (nowhere when hidden), the panes in the rest.
    for (int align : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(align);
        const T3WaysFrameLayout l = Compute3WaysFrameLayout(900, 600, align, 25);
        EXPECT_EQ(l.refresh.top, 0);
        EXPECT_EQ(l.refresh.Width(), 30);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(l.pathBoxes[i].top, l.refresh.top) << i;
            EXPECT_GT(l.pathBoxes[i].Width(), 200) << i;
            EXPECT_GE(l.pathBoxes[i].left, i == 0 ? l.refresh.right : l.pathBoxes[i - 1].right) << i;
            EXPECT_LE(l.pathBoxes[i].right, 900) << i;
        }
        EXPECT_GE(l.panes.top, l.refresh.bottom);
        EXPECT_EQ(l.panes.bottom, 600);
        if (align == 5) {
            EXPECT_EQ(l.overviewBar.Width(), 0);
            EXPECT_EQ(l.panes.Width(), 900);
            continue;
        }
        EXPECT_EQ(l.overviewBar.Width(), 25);
        EXPECT_EQ(l.panes.Width() + l.overviewBar.Width(), 900);
        const bool leftOfPanes = align == 1 || align == 3;
        if (leftOfPanes)
            EXPECT_EQ(l.overviewBar.right, l.panes.left);
        else
            EXPECT_EQ(l.overviewBar.left, l.panes.right);
        // Docked, the bar runs the frame's height beside the strip too; as a scroll bar
        // it stands beside the panes only.
        EXPECT_EQ(l.overviewBar.top, align <= 2 ? 0 : l.panes.top);
        EXPECT_EQ(l.overviewBar.bottom, 600);
    }
    // A frame too small for anything never yields inverted rectangles.
    const T3WaysFrameLayout tiny = Compute3WaysFrameLayout(4, 3, 4, 25);
    EXPECT_GE(tiny.panes.Height(), 0);
    EXPECT_GE(tiny.panes.Width(), 0);
    for (const CRect& box : tiny.pathBoxes)
        EXPECT_GE(box.Width(), 0);
}

TEST_F(ThreeWayMergeWindowTest, OpensFourPanesWithOneSidedChangesTakenAndTheConflictShown)
{
    Open(kTheir, kBase, kMine);
    for (int side = 0; side < 4; ++side) {
        ASSERT_NE(frame->GetView(side), nullptr) << side;
        EXPECT_EQ(frame->GetView(side)->GetSide(), side);
        EXPECT_EQ(doc->GetView(side), frame->GetView(side));
        EXPECT_EQ(frame->GetView(side)->GetLineCount(), doc->GetSideBuffer(0)->GetScreenLineCount());
    }
    EXPECT_EQ(doc->CountConflictBlocks(), 1);
    // Their one-sided change is in; the conflict leaves its row open.
    EXPECT_NE(MergedText(*doc).find("TWO\n"), std::string::npos) << MergedText(*doc);
    EXPECT_EQ(MergedText(*doc).find("four-"), std::string::npos) << MergedText(*doc);
    const int row = FirstConflictRow();
    ASSERT_GE(row, 0);
    EXPECT_TRUE(frame->GetView(3)->IsMergedConflictRow(row));
    EXPECT_FALSE(frame->GetView(0)->IsMergedConflictRow(row));
    CString shown;
    frame->GetPathBox(0).GetWindowText(shown);
    EXPECT_EQ(Narrow(shown), Narrow(paths[0]));
    EXPECT_EQ(Narrow(frame->GetSidePath(3)), Narrow(paths[2])) << "no output path: the merge saves to Mine";
}

TEST_F(ThreeWayMergeWindowTest, OnlyTheMergedPaneIsEditableAndHasTheSelectionMargin)
{
    Open(kTheir, kBase, kMine);
    for (int side = 0; side < 3; ++side) {
        EXPECT_FALSE(frame->GetView(side)->IsEditable()) << side;
        EXPECT_EQ(frame->GetView(side)->GetSelectionMarginWidth(), 0) << side;
    }
    EXPECT_TRUE(frame->GetView(3)->IsEditable());
    EXPECT_EQ(frame->GetView(1)->GetMarginWidth(), 0) << "the base pane has no line numbers";
}

TEST_F(ThreeWayMergeWindowTest, TheConflictRowIsPaintedInTheConflictColour)
{
    Open(kTheir, kBase, kMine);
    C3WayMergeView* merged = frame->GetView(3);
    const int row = FirstConflictRow();
    ASSERT_GE(row, 0);
    merged->ScrollToLine(0);
    ui().Pump();
    Pixels p = ui().Grab(merged->m_hWnd);
    const int h = merged->GetLineHeight();
    const COLORREF conflict = merged->GetColorByIndex(kColorHatchKind3);
    const int y = (row - merged->CVxTextView::GetTopLine()) * h + h / 2;
    ASSERT_LT(y, p.height);
    // Right of the (empty) row's text only the row background shows.
    EXPECT_EQ(p.At(p.width - 40, y), conflict);
    EXPECT_NE(p.At(p.width - 40, (row == 0 ? 1 : 0) * h + h / 2), conflict);
}

// The conflict is as plain in the input panes as in the merged one; a change only one
// side made keeps the changed colour there.
TEST_F(ThreeWayMergeWindowTest, TheConflictRowIsPaintedInTheConflictColourInEveryPane)
{
    Open(kTheir, kBase, kMine);
    const int row = FirstConflictRow();
    ASSERT_GT(row, 1);
    const int oneSided = 1; // "TWO": their change alone
    for (int side = 0; side < 3; ++side) {
        SCOPED_TRACE(side);
        C3WayMergeView* view = frame->GetView(side);
        view->ScrollToLine(0);
        ui().Pump();
        const Pixels p = ui().Grab(view->m_hWnd);
        const int h = view->GetLineHeight();
        const COLORREF conflict = view->GetColorByIndex(kColorHatchKind3);
        // Right of the rows' text, away from a margin on the right.
        const int x = p.width / 2 + 40;
        EXPECT_EQ(p.At(x, row * h + h / 2), conflict);
        if (side == 0) {
            EXPECT_EQ(p.At(x, oneSided * h + h / 2), view->GetColorByIndex(kColorChangedBack));
        }
    }
    // Once resolved, the inputs show how they differ from base again.
    PutMergedCaret(row);
    frame->SendMessage(WM_COMMAND, ID_MERGE_BLOCK_FROM_MINE);
    ui().Pump();
    C3WayMergeView* their = frame->GetView(0);
    their->ScrollToLine(0);
    ui().Pump();
    const Pixels after = ui().Grab(their->m_hWnd);
    const int h = their->GetLineHeight();
    EXPECT_EQ(after.At(after.width / 2 + 40, row * h + h / 2), their->GetColorByIndex(kColorChangedBack));
}

// Each merge command, sent as the menu would send it, resolves the conflict; the save
// command writes the merge's own output path and the merge counts as saved.
struct TWindowResolveCase {
    UINT command;
    const char* merged;
};

class ThreeWayWindowResolve : public ThreeWayMergeWindowTest,
                              public ::testing::WithParamInterface<TWindowResolveCase> {};

TEST_P(ThreeWayWindowResolve, TheCommandResolvesAndSaveWritesTheOutputPath)
{
    const CString output = WriteTestFile(std::string("resolve_out_") + std::to_string(GetParam().command), "old\n");
    Open(kTheir, kBase, kMine, output);
    const int row = FirstConflictRow();
    ASSERT_GE(row, 0);
    PutMergedCaret(row);
    frame->SendMessage(WM_COMMAND, GetParam().command);
    ui().Pump();
    EXPECT_EQ(doc->CountConflictBlocks(), 0);
    EXPECT_EQ(MergedText(*doc), GetParam().merged);
    EXPECT_FALSE(doc->WasMergedSaved());
    frame->GetView(3)->SendMessage(WM_COMMAND, kCmdFileSave);
    ui().Pump();
    EXPECT_TRUE(doc->WasMergedSaved());
    EXPECT_EQ(ReadBytes(output), GetParam().merged);
    EXPECT_EQ(ReadBytes(paths[2]), kMine) << "mine is left alone when an output path was given";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ThreeWayWindowResolve,
    ::testing::Values(TWindowResolveCase{ID_MERGE_BLOCK_FROM_THEIR, "one\nTWO\nthree\nfour-their\nfive\n"},
                      TWindowResolveCase{ID_MERGE_BLOCK_FROM_MINE, "one\nTWO\nthree\nfour-mine\nfive\n"},
                      TWindowResolveCase{ID_MERGE_BLOCK_THEIR_THEN_MINE,
                                         "one\nTWO\nthree\nfour-their\nfour-mine\nfive\n"},
                      TWindowResolveCase{ID_MERGE_BLOCK_MINE_THEN_THEIR,
                                         "one\nTWO\nthree\nfour-mine\nfour-their\nfive\n"},
                      TWindowResolveCase{ID_MERGE_LINES_FROM_THEIR, "one\nTWO\nthree\nfour-their\nfive\n"},
                      TWindowResolveCase{ID_MERGE_LINES_FROM_MINE, "one\nTWO\nthree\nfour-mine\nfive\n"}));

TEST_F(ThreeWayMergeWindowTest, CommandsOutsideAnyBlockChangeNothing)
{
    Open(kTheir, kBase, kMine);
    const std::string before = MergedText(*doc);
    PutMergedCaret(0); // "one" is the same everywhere
    frame->SendMessage(WM_COMMAND, ID_MERGE_BLOCK_FROM_MINE);
    ui().Pump();
    EXPECT_EQ(MergedText(*doc), before);
    EXPECT_EQ(doc->CountConflictBlocks(), 1);
}

TEST_F(ThreeWayMergeWindowTest, NextConflictCommandSelectsTheConflict)
{
    Open(kTheir, kBase, kMine);
    PutMergedCaret(0);
    frame->GetView(3)->SendMessage(WM_COMMAND, ID_GO_NEXT_CONFLICT);
    ui().Pump();
    IMergeView* active = frame->GetActiveMergeView();
    ASSERT_NE(active, nullptr);
    CPoint start, end;
    active->GetSelection(start, end);
    EXPECT_EQ(start.y, FirstConflictRow());
}

TEST_F(ThreeWayMergeWindowTest, ClosingAnEditedMergeAsksAndSavesOnYes)
{
    AnswerResponder answers;
    Open(kTheir, kBase, kMine);
    PutMergedCaret(FirstConflictRow());
    frame->SendMessage(WM_COMMAND, ID_MERGE_BLOCK_FROM_MINE);
    ui().Pump();
    frame->SendMessage(WM_CLOSE);
    ui().Pump();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(ReadBytes(paths[2]), "one\nTWO\nthree\nfour-mine\nfive\n");
    EXPECT_EQ(main->MDIGetActive(), nullptr);
}

TEST_F(ThreeWayMergeWindowTest, ClosingAndCancellingKeepsTheWindowAndItsEdits)
{
    AnswerResponder answers;
    answers.answer = IDCANCEL;
    Open(kTheir, kBase, kMine);
    PutMergedCaret(FirstConflictRow());
    frame->SendMessage(WM_COMMAND, ID_MERGE_BLOCK_FROM_THEIR);
    ui().Pump();
    frame->SendMessage(WM_CLOSE);
    ui().Pump();
    EXPECT_EQ(main->MDIGetActive(), frame);
    EXPECT_EQ(doc->CountConflictBlocks(), 0);
    EXPECT_EQ(ReadBytes(paths[2]), kMine);
    answers.answer = IDNO;
}

TEST_F(ThreeWayMergeWindowTest, SwitchingTheLayoutStacksTheInputsAndBack)
{
    Open(kTheir, kBase, kMine);
    ASSERT_EQ(frame->GetLayoutMode(), 0);
    CRect a, b;
    frame->GetView(0)->GetWindowRect(&a);
    frame->GetView(1)->GetWindowRect(&b);
    EXPECT_EQ(a.top, b.top);
    EXPECT_LT(a.left, b.left);
    frame->SendMessage(WM_COMMAND, kCmdSwitchLayout);
    ui().Pump();
    EXPECT_EQ(frame->GetLayoutMode(), 1);
    frame->GetView(0)->GetWindowRect(&a);
    frame->GetView(1)->GetWindowRect(&b);
    EXPECT_LT(a.top, b.top);
    EXPECT_EQ(a.left, b.left);
    EXPECT_TRUE(frame->GetView(0)->IsWindowVisible());
    CRect merged;
    frame->GetView(3)->GetWindowRect(&merged);
    EXPECT_GE(merged.top, b.bottom) << "the merged pane stays below the inputs";
    frame->SendMessage(WM_COMMAND, kCmdSwitchLayout);
    ui().Pump();
    EXPECT_EQ(frame->GetLayoutMode(), 0);
    frame->GetView(2)->GetWindowRect(&a);
    EXPECT_GT(a.left, b.left);
}

TEST_F(ThreeWayMergeWindowTest, RefreshKeepsTheOutputPath)
{
    AnswerResponder answers;
    const CString output = WriteTestFile("refresh_out.txt", "");
    Open(kTheir, kBase, kMine, output);
    frame->SendMessage(WM_COMMAND, kId3WayRefresh);
    ui().Pump();
    EXPECT_EQ(Narrow(frame->GetSidePath(3)), Narrow(output));
    EXPECT_EQ(doc->CountConflictBlocks(), 1);
}

TEST_F(ThreeWayMergeWindowTest, TheirsMarginStandsOnItsRightUnlessTheOptionSaysLeft)
{
    for (const DWORD right : {1u, 0u}) {
        SCOPED_TRACE(right);
        settings.GeneralMarginRightForLeftCV = right;
        Open(kTheir, kBase, kMine);
        C3WayMergeView* their = frame->GetView(0);
        const int h = their->GetLineHeight();
        const Pixels p = ui().Grab(their->m_hWnd);
        // The number area's grey at the pane's right edge, or at its left.
        const COLORREF numbers = RGB(240, 240, 240);
        EXPECT_EQ(p.At(p.width - 2, h / 2) == numbers, right == 1);
        EXPECT_EQ(p.At(1, h / 2) == numbers, right == 0);
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

// The line numbers of every numbered pane stand whole inside their margin: a bare
// column at its left edge and at its right, the digits' ink between them. The text is
// set in a proportional face, whose space (the editor's character cell) is much
// narrower than a digit.
class ThreeWayLineNumbers : public ThreeWayMergeWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(ThreeWayLineNumbers, NumbersAreNotClippedAtTheMarginsEdges)
{
    CVxFontItem* text = settings.GetFontItem(2);
    ASSERT_NE(text, nullptr);
    text->m_strFaceName = L"DejaVu Sans";
    text->m_bUseDefault = 0;
    std::string base;
    for (int i = 1; i <= 120; ++i)
        base += "line " + std::to_string(i) + "\n";
    Open(base, base, base);
    C3WayMergeView* view = frame->GetView(GetParam());
    view->ScrollToLine(0);
    ui().Pump();
    // Their pane's margin stands on its right edge (beside Base), the others' on the left.
    int left = view->GetSelectionMarginWidth();
    int right = view->GetMarginWidth();
    const Pixels p = ui().Grab(view->m_hWnd);
    if (GetParam() == 0) {
        left = p.width - right;
        right = p.width;
    }
    ASSERT_GT(right - left, 2) << "line numbers are shown";
    const int h = view->GetLineHeight();
    const COLORREF back = RGB(240, 240, 240);
    // Row 99 shows "100", the widest number on screen; row 0 shows "1".
    view->ScrollToLine(99);
    ui().Pump();
    const Pixels wide = ui().Grab(view->m_hWnd);
    for (const Pixels* shot : {&p, &wide}) {
        int ink = 0;
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(shot->At(left, y), back) << "ink at the left edge, row pixel " << y;
            EXPECT_EQ(shot->At(right - 1, y), back) << "ink at the right edge, row pixel " << y;
            for (int x = left; x < right; ++x)
                ink += shot->At(x, y) != back;
        }
        EXPECT_GT(ink, 0) << "no number drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Panes, ThreeWayLineNumbers, ::testing::Values(0, 2, 3));

TEST_F(ThreeWayMergeWindowTest, TheFocusedInputsPathBoxIsHighlighted)
{
    Open(kTheir, kBase, kMine);
    auto highlighted = [this](int side) { return frame->GetPathBox(side).GetBrowseControl()->GetHighlight() != FALSE; };
    for (int side : {1, 0, 2}) {
        frame->GetView(side)->SetFocus();
        ui().Pump();
        for (int box = 0; box < 3; ++box)
            EXPECT_EQ(highlighted(box), box == side) << "focus on " << side << ", box " << box;
    }
    // The merged pane has no box: the last input's stays highlighted.
    frame->GetView(3)->SetFocus();
    ui().Pump();
    EXPECT_TRUE(highlighted(2));
    EXPECT_FALSE(highlighted(0));
}

TEST_F(ThreeWayMergeWindowTest, NoPathBoxShowsItsTextSelectedWhileAPaneHasTheFocus)
{
    Open(kTheir, kBase, kMine);
    auto collapsed = [this](int box) {
        const DWORD sel = frame->GetPathBox(box).GetEditSel();
        return LOWORD(sel) == HIWORD(sel);
    };
    for (int box = 0; box < 3; ++box)
        EXPECT_TRUE(collapsed(box)) << "after opening, box " << box;
    frame->GetView(3)->SetFocus();
    frame->MoveWindow(0, 0, 700, 450);
    ui().Pump();
    for (int box = 0; box < 3; ++box)
        EXPECT_TRUE(collapsed(box)) << "after a resize, box " << box;
    // A refresh sets the paths again.
    frame->SendMessage(WM_COMMAND, kId3WayRefresh);
    ui().Pump();
    for (int box = 0; box < 3; ++box)
        EXPECT_TRUE(collapsed(box)) << "after a refresh, box " << box;
}

// Answers the next popup menu with a command and keeps the texts of its items.
class MenuResponder : public dyvex::IModalResponder {
public:
    MenuResponder() : m_scope(*this) {}
    int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
    {
        items.clear();
        enabled.clear();
        for (int i = 0; i < GetMenuItemCount(request.menu); ++i) {
            wchar_t text[128] = {};
            GetMenuStringW(request.menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            items.emplace_back(text);
            enabled.push_back((GetMenuState(request.menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) == 0);
        }
        return choose;
    }
    std::vector<CString> items;
    std::vector<bool> enabled;
    int choose = kMenuDismissed;

private:
    dyvex::ScopedResponder m_scope;
};

TEST_F(ThreeWayMergeWindowTest, TheContextMenuOffersTheMergeCommandsAndRunsTheChosenOne)
{
    Open(kTheir, kBase, kMine);
    MenuResponder menu;
    C3WayMergeView* merged = frame->GetView(3);
    const int row = FirstConflictRow();
    ASSERT_GT(row, 0);
    PutMergedCaret(row);
    merged->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(merged->m_hWnd), MAKELPARAM(50, 50));
    ui().Pump();
    const std::vector<CString> expected = {
        L"Use line change from \"their\"",           L"Use line change from \"mine\"",
        L"Use block change from \"their\"",          L"Use block change from \"mine\"",
        L"Use block change from \"their\" then \"mine\"", L"Use block change from \"mine\" then \"their\""};
    ASSERT_EQ(menu.items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Narrow(menu.items[i]), Narrow(expected[i])) << i;
    EXPECT_EQ(doc->CountConflictBlocks(), 1) << "a dismissed menu runs nothing";
    EXPECT_EQ(menu.enabled, std::vector<bool>(6, true)) << "on a conflict every item applies";

    // Off every difference nothing applies.
    PutMergedCaret(0);
    merged->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(merged->m_hWnd), MAKELPARAM(50, 50));
    ui().Pump();
    EXPECT_EQ(menu.enabled, std::vector<bool>(6, false));

    // A selection over two lines names the selected lines.
    merged->SetSelection(CPoint(0, row - 1), CPoint(0, row));
    menu.choose = ID_MERGE_BLOCK_FROM_MINE;
    merged->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(merged->m_hWnd), MAKELPARAM(50, 50));
    ui().Pump();
    ASSERT_EQ(menu.items.size(), expected.size());
    EXPECT_EQ(Narrow(menu.items[0]), "Use selected line change from \"their\"");
    EXPECT_EQ(Narrow(menu.items[1]), "Use selected line change from \"mine\"");
    PutMergedCaret(row);
    merged->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(merged->m_hWnd), MAKELPARAM(50, 50));
    ui().Pump();
    EXPECT_EQ(doc->CountConflictBlocks(), 0) << "the chosen command reached the frame";
    EXPECT_EQ(MergedText(*doc), "one\nTWO\nthree\nfour-mine\nfive\n");
}

TEST_F(ThreeWayMergeWindowTest, TheRefreshButtonShowsItsIcon)
{
    Open(kTheir, kBase, kMine);
    CMFCButton& refresh = frame->GetRefreshButton();
    ASSERT_TRUE(refresh.IsWindowVisible());
    const Pixels p = ui().Grab(refresh.m_hWnd);
    // The icon's ring is green; a button without it shows only its face.
    int green = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const COLORREF c = p.At(x, y);
            green += GetGValue(c) > 120 && GetRValue(c) < 80 && GetBValue(c) < 100;
        }
    EXPECT_GT(green, 20);
}

// The program's own main frame around a merge tab: the focused pane's caret reaches
// the status bar's row, line and character panes.
class HostedThreeWayTest : public HostedProgramTest {
protected:
    dyvex::StrictResponder m_strict;
};

TEST_F(HostedThreeWayTest, TheFocusedPanesCaretFillsTheStatusPanes)
{
    // Their inserts a line, so Mine has no text on that row.
    const CString their = WriteTestFile("hosted_their.txt", "a\nnew\nbb\n");
    const CString base = WriteTestFile("hosted_base.txt", "a\nbb\n");
    const CString mine = WriteTestFile("hosted_mine.txt", "a\nbb\n");
    CMainFrame* main = m_program.Main();
    ASSERT_TRUE(main->OpenThreeWayMerge(their, base, mine, nullptr, FALSE));
    UiTestHarness::Get().Pump();
    auto* frame = dynamic_cast<C3WaysFrame*>(main->MDIGetActive());
    ASSERT_NE(frame, nullptr);
    C3WayMergeView* view = frame->GetView(2);
    view->SetFocus();
    UiTestHarness::Get().Pump();
    struct {
        CPoint caret;
        int row, line, character;
    } const cases[] = {
        {CPoint(1, 0), 1, 1, 2},  // "a"
        {CPoint(0, 1), 2, -1, 1}, // the row Mine has no line on
        {CPoint(2, 2), 3, 2, 3},  // "bb", the second line of Mine
    };
    for (const auto& c : cases) {
        view->SetCursorPos(c.caret);
        view->RefreshCaret();
        EXPECT_EQ(main->GetStatusValue(STATUS_PANE_SCREEN_LINE), c.row) << c.caret.y;
        EXPECT_EQ(main->GetStatusValue(STATUS_PANE_TEXT_LINE), c.line) << c.caret.y;
        EXPECT_EQ(main->GetStatusValue(STATUS_PANE_COLUMN), c.character) << c.caret.y;
    }
}

// The program's exit status tells a merge tool whether the merge is done: saved with
// every conflict resolved it is; saved with a conflict still open ("save it anyway")
// the file lacks that conflict's lines and it is not; not saved, not either.
TEST_F(HostedThreeWayTest, TheExitStatusSaysDoneOnlyForAResultSavedWithoutOpenConflicts)
{
    const struct {
        const char* name;
        bool resolve;
        bool save;
        int status;
    } cases[] = {
        {"resolved and saved", true, true, 0},
        {"saved with the conflict open", false, true, 1},
        {"resolved, not saved", true, false, 1},
    };
    // The program stays open when the tab closes, for the next case.
    CAppSettings* settings = GetAppSettings();
    const auto closeApp = settings->GeneralIsCloseAppWhen;
    settings->GeneralIsCloseAppWhen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString their = WriteTestFile("exit_their.txt", kTheir);
        const CString base = WriteTestFile("exit_base.txt", kBase);
        const CString mine = WriteTestFile("exit_mine.txt", kMine);
        const CString output = WriteTestFile("exit_output.txt", "");
        CMainFrame* main = m_program.Main();
        GetCodeApp()->SetExitStatus(0);
        ASSERT_TRUE(main->OpenThreeWayMerge(their, base, mine, nullptr, FALSE));
        UiTestHarness::Get().Pump();
        auto* frame = dynamic_cast<C3WaysFrame*>(main->MDIGetActive());
        ASSERT_NE(frame, nullptr);
        C3WayMergeDoc* doc = frame->GetMergeDoc();
        if (c.resolve) {
            for (int p = 0; p < doc->GetDiffPairCount(); ++p)
                for (int k = 0; k < doc->GetDiffPair(p)->GetBlockCount(); ++k)
                    if (doc->IsConflictBlock(p, k)) {
                        int first = 0, last = 0;
                        doc->GetBlockRowRange(p, k, first, last);
                        ASSERT_TRUE(doc->ApplyMergeCommand(first, first, ID_MERGE_BLOCK_FROM_MINE - ID_MERGE_LINES_FROM_THEIR));
                    }
            ASSERT_EQ(doc->CountConflictBlocks(), 0);
        }
        {
            // "Save it anyway?" for the open conflict, then "save?" when closing.
            AnswerResponder answers;
            answers.answer = c.save ? IDYES : IDNO;
            if (c.save) {
                ASSERT_TRUE(doc->SaveMerged(output));
            }
            frame->SendMessage(WM_CLOSE);
            UiTestHarness::Get().Pump();
        }
        EXPECT_EQ(GetCodeApp()->GetExitStatus(), c.status);
    }
    settings->GeneralIsCloseAppWhen = closeApp;
    GetCodeApp()->SetExitStatus(0);
}

TEST_F(ThreeWayMergeWindowTest, TheTabIsNamedForTheOutputFileAndStarredWhileUnsaved)
{
    const CString output = WriteTestFile("named_output.txt", "");
    Open(kTheir, kBase, kMine, output);
    EXPECT_EQ(Narrow(doc->GetTitle()), "named_output.txt");
    // Posted as a menu posts them: the title follows when the program is idle again.
    PutMergedCaret(FirstConflictRow());
    frame->PostMessage(WM_COMMAND, ID_MERGE_BLOCK_FROM_MINE);
    ui().Pump();
    EXPECT_EQ(Narrow(doc->GetTitle()), "named_output.txt*");
    frame->GetView(3)->PostMessage(WM_COMMAND, kCmdFileSave);
    ui().Pump();
    EXPECT_EQ(Narrow(doc->GetTitle()), "named_output.txt");
}

// A merge tab opened empty, before any files are given, is named as an empty merge
// rather than after the document template.
TEST_F(ThreeWayMergeWindowTest, AnEmptyMergeTabIsNamedNew3WayMerge)
{
    ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
    auto* empty = dynamic_cast<C3WaysFrame*>(main->MDIGetActive());
    ASSERT_NE(empty, nullptr);
    ui().Pump();
    // As the program's idle time tells its windows.
    empty->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    ASSERT_NE(empty->GetMergeDoc(), nullptr);
    EXPECT_EQ(Narrow(empty->GetMergeDoc()->GetTitle()), "New 3Way Merge");
}

TEST_F(ThreeWayMergeWindowTest, TheContextMenuOfAnInputPaneTakesThatPanesRow)
{
    Open(kTheir, kBase, kMine);
    MenuResponder menu;
    menu.choose = ID_MERGE_BLOCK_FROM_THEIR;
    const int row = FirstConflictRow();
    ASSERT_GT(row, 0);
    // The merged pane's caret stays off the conflict; the Their pane's is on it.
    PutMergedCaret(0);
    C3WayMergeView* their = frame->GetView(0);
    their->SetCursorPos(CPoint(0, row));
    their->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(their->m_hWnd), MAKELPARAM(40, 40));
    ui().Pump();
    EXPECT_EQ(menu.enabled, std::vector<bool>(6, true));
    EXPECT_EQ(doc->CountConflictBlocks(), 0);
    EXPECT_EQ(MergedText(*doc), "one\nTWO\nthree\nfour-their\nfive\n");
}

TEST_F(ThreeWayMergeWindowTest, TheThreeSaveButtonsExistOutsideTheLayout)
{
    Open(kTheir, kBase, kMine);
    const UINT ids[3] = {ID_FILE_SAVE_LEFT, ID_FILE_SAVE_RIGHT, kId3WaySaveThird};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CMFCButton& button = frame->GetSaveButton(i);
        ASSERT_TRUE(IsWindow(button.m_hWnd));
        EXPECT_EQ(static_cast<UINT>(button.GetDlgCtrlID()), ids[i]);
        CRect rect;
        button.GetWindowRect(&rect);
        EXPECT_TRUE(rect.IsRectEmpty()) << "no place in the layout";
    }
}

TEST_F(ThreeWayMergeWindowTest, ShiftWheelScrollsTheInputsSidewaysButNotTheMergedPane)
{
    const std::string wide(400, 'x');
    Open(wide + "\n", wide + "\n", wide + "\n");
    const struct {
        int side;
        WPARAM keys;
        short delta;
        int their, merged;
    } cases[] = {
        {0, MK_SHIFT, -120, 3, 0},            // right by a notch; Base and Mine follow
        {2, MK_SHIFT, -240, 9, 0},            // from Mine, further right
        {1, MK_SHIFT, 120, 6, 0},             // back left from Base
        {0, MK_SHIFT | MK_CONTROL, -120, 6, 0}, // not Shift alone: no sideways scroll
        {0, 0, -120, 6, 0},                   // the wheel alone scrolls down only
        {3, MK_SHIFT, -120, 6, 3},            // the merged pane alone
        {0, MK_SHIFT, 12000, 0, 3},           // clamped at the left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " delta " << c.delta);
        frame->GetView(c.side)->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(c.keys, static_cast<WORD>(c.delta)),
                                            MAKELPARAM(10, 10));
        ui().Pump();
        for (int side = 0; side < 3; ++side)
            EXPECT_EQ(frame->GetView(side)->GetFirstVisibleColumn(), c.their) << side;
        EXPECT_EQ(frame->GetView(3)->GetFirstVisibleColumn(), c.merged);
    }
}

// A conflict far down the file: stepping to it from the merged pane brings all four
// panes to it together, each with its own vertical bar where the pane is.
TEST_F(ThreeWayMergeWindowTest, SteppingToAConflictScrollsAllFourPanesTogether)
{
    std::string base, their, mine;
    for (int i = 0; i < 150; ++i) {
        const std::string line = "line " + std::to_string(i);
        base += line + "\n";
        their += (i == 120 ? line + " their" : line) + "\n";
        mine += (i == 120 ? line + " mine" : line) + "\n";
    }
    Open(their, base, mine);
    for (int from : {3, 0}) {
        SCOPED_TRACE("stepping from pane " + std::to_string(from));
        const CPoint at(0, 0);
        for (int side = 0; side < 4; ++side) {
            frame->GetView(side)->ScrollToLine(0, false, true);
            frame->GetView(side)->SetCursorPos(at);
            frame->GetView(side)->SetSelection(at, at);
        }
        frame->GetView(from)->SetFocus();
        ui().Pump();
        frame->GetView(from)->SendMessage(WM_COMMAND, ID_GO_NEXT_CONFLICT);
        ui().Pump();
        int top = 0;
        for (int side = 0; side < 4; ++side)
            top = std::max(top, frame->GetView(side)->CVxTextView::GetTopLine());
        ASSERT_GT(top, 60) << "the conflict is brought into view";
        for (int side = 0; side < 4; ++side) {
            C3WayMergeView* view = frame->GetView(side);
            EXPECT_EQ(view->CVxTextView::GetTopLine(), top) << "pane " << side;
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            ASSERT_TRUE(view->GetScrollInfo(SB_VERT, &si, SIF_POS));
            EXPECT_EQ(si.nPos, top) << "the bar of pane " << side;
        }
    }
}

// Undoing a take in the merged pane changes its rows (a take of both sides added one)
// and opens the conflict again: the three input panes repaint with it, row for row as
// they showed before the take, and a redo paints the take again.
TEST_F(ThreeWayMergeWindowTest, UndoAndRedoOfATakeRepaintTheInputPanes)
{
    for (const UINT command : {ID_MERGE_BLOCK_FROM_MINE, ID_MERGE_BLOCK_THEIR_THEN_MINE}) {
        SCOPED_TRACE(command);
        Open(kTheir, kBase, kMine);
        const int row = FirstConflictRow();
        ASSERT_GT(row, 0);
        C3WayMergeView* merged = frame->GetView(3);
        // Each input pane's rows, one pixel a row right of the text, as painted.
        auto shownRows = [&] {
            std::vector<std::vector<COLORREF>> panes;
            for (int side = 0; side < 3; ++side) {
                C3WayMergeView* view = frame->GetView(side);
                const Pixels p = ui().Grab(view->m_hWnd);
                const int h = view->GetLineHeight();
                std::vector<COLORREF> rows;
                for (int r = 0; (r + 1) * h <= p.height && r < 8; ++r)
                    rows.push_back(p.At(p.width / 2 + 40, r * h + h / 2));
                panes.push_back(rows);
            }
            return panes;
        };
        auto lineCounts = [&] {
            std::vector<int> counts;
            for (int side = 0; side < 4; ++side)
                counts.push_back(frame->GetView(side)->GetLineCount());
            return counts;
        };
        const auto before = shownRows();
        const auto countsBefore = lineCounts();
        const std::string textBefore = MergedText(*doc);
        const COLORREF conflict = frame->GetView(0)->GetColorByIndex(kColorHatchKind3);
        for (int side = 0; side < 3; ++side)
            ASSERT_EQ(before[static_cast<size_t>(side)][static_cast<size_t>(row)], conflict) << side;

        merged->SetFocus();
        PutMergedCaret(row);
        frame->SendMessage(WM_COMMAND, command);
        ui().Pump();
        ASSERT_EQ(doc->CountConflictBlocks(), 0);
        const auto taken = shownRows();
        const auto countsTaken = lineCounts();
        for (int side = 0; side < 3; ++side)
            EXPECT_NE(taken[static_cast<size_t>(side)][static_cast<size_t>(row)], conflict) << side;

        merged->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
        ui().Pump();
        EXPECT_EQ(MergedText(*doc), textBefore);
        EXPECT_EQ(doc->CountConflictBlocks(), 1);
        EXPECT_EQ(lineCounts(), countsBefore);
        EXPECT_EQ(shownRows(), before);

        merged->SendMessage(WM_COMMAND, ID_EDIT_REDO);
        ui().Pump();
        EXPECT_EQ(doc->CountConflictBlocks(), 0);
        EXPECT_EQ(lineCounts(), countsTaken);
        EXPECT_EQ(shownRows(), taken);
    }
}

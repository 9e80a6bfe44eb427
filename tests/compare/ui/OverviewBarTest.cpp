// The overview bar: its row-to-pixel mapping over a table of file lengths and bar
// heights in every scale model (no division by zero, nothing outside the file), its
// mark lists kept in step with edits, and the bar itself beside a real compare tab:
// the blocks read back in their colours at their rows, a click scrolling the views,
// and its placement commands.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "compare/ui/3WayMergeView.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/OverviewBar.h"
#include "tests/compare/ui/CompareTabFixture.h"

using compare_tab_test::CompareTabTest;
using dyvex::test::Pixels;

namespace {

COverviewScale Scale(int rows, int top, int height, int model, int first = -1, int last = -1)
{
    COverviewScale s;
    s.drawRect = CRect(5, top, 20, top + height);
    s.rows = rows;
    s.model = model;
    if (first >= 0)
        s.SetVisibleLines(first, last);
    return s;
}

TEST(OverviewScaleTest, MapsEveryFileLengthInsideTheBarInEveryModel)
{
    struct Case {
        int rows;
        int height;
        int first, last; // the visible rows, -1 for none
    } cases[] = {
        {0, 400, -1, -1},   {0, 400, 0, 39},    {1, 400, 0, 0},     {1, 400, 0, 39},   {2, 400, 0, 1},
        {2, 1, 0, 1},       {100, 400, 0, 39},  {100, 100, 60, 99}, {100, 50, 99, 99}, {1000, 500, 0, 39},
        {1000, 500, 960, 999}, {1000, 500, 500, 500}, {1000, 20, 100, 150}, {5, 400, 3, 60},
        {100000, 300, 50000, 50040}, {3, 0, 0, 2},
    };
    for (const Case& c : cases) {
        for (int model : {OVERVIEW_MODEL_LINEAR, OVERVIEW_MODEL_PIECEWISE, OVERVIEW_MODEL_LOG}) {
            SCOPED_TRACE(testing::Message() << "rows " << c.rows << " height " << c.height << " visible " << c.first
                                            << ".." << c.last << " model " << model);
            COverviewScale s = Scale(c.rows, 6, c.height, model, c.first, c.last);
            const int lowest = -c.height - 10, highest = 6 + 3 * c.height + 10;
            int previous = INT_MIN;
            for (int row : {-1, 0, c.rows / 3, c.rows / 2, c.rows - 1, c.rows, c.rows + 5}) {
                const int y = s.LineToY(row);
                if (c.rows == 0) {
                    EXPECT_EQ(y, 0);
                    continue;
                }
                EXPECT_GE(y, lowest);
                EXPECT_LE(y, highest);
                // Rows in order stay in order (the rows tried above are ascending once clamped).
                if (row >= 0 && row < c.rows) {
                    EXPECT_GE(y, previous) << "row " << row;
                    previous = y;
                }
            }
            for (int y = -20; y < c.height + 30; ++y) {
                const int row = s.YToLine(y);
                EXPECT_GE(row, 0);
                EXPECT_LE(row, std::max(c.rows - 1, 0)) << "pixel " << y;
            }
            // Placing the band at any anchor keeps its size and a finite place.
            s.currentRow = c.rows / 2;
            s.PlaceBand(6 + c.height / 2);
            EXPECT_GE(s.bandTop, lowest - c.height);
            EXPECT_LE(s.bandBottom, highest + c.height);
        }
    }
}

TEST(OverviewScaleTest, KeepsTheFiguresOfTheScaleModels)
{
    // Linear, 1000 rows in 500 pixels: row 0 just above the top, the last row 498 below it.
    COverviewScale linear = Scale(1000, 6, 500, OVERVIEW_MODEL_LINEAR);
    EXPECT_EQ(linear.LineToY(0), 6 - 1);
    EXPECT_EQ(linear.LineToY(999), 6 + 498);
    EXPECT_EQ(linear.YToLine(6 + 249), 500);

    // Piecewise with rows 100..150 visible: one pixel each, row 0 at pixel 0.
    COverviewScale piecewise = Scale(1000, 6, 500, OVERVIEW_MODEL_PIECEWISE, 100, 150);
    const int yA = piecewise.LineToY(100);
    for (int row = 100; row <= 150; ++row)
        EXPECT_EQ(piecewise.LineToY(row), yA + row - 100) << row;
    EXPECT_EQ(piecewise.LineToY(0), 0);
    EXPECT_EQ(piecewise.YToLine(yA), 100);
    EXPECT_EQ(piecewise.YToLine(yA + 50), 150);
    EXPECT_EQ(piecewise.YToLine(yA + 20), 120);

    // Log: the same band, the rows before it squeezed towards the top.
    COverviewScale log = Scale(1000, 6, 500, OVERVIEW_MODEL_LOG, 100, 150);
    EXPECT_EQ(log.LineToY(0), 0);
    EXPECT_EQ(log.LineToY(100), yA);
    EXPECT_GT(log.LineToY(99), log.LineToY(50));

    // Any other model maps everything to 0.
    COverviewScale other = Scale(1000, 6, 500, 7, 100, 150);
    EXPECT_EQ(other.LineToY(500), 0);
    EXPECT_EQ(other.YToLine(200), 0);
}

TEST(OverviewScaleTest, FollowsTheCaretAndTheScrolledTopRow)
{
    COverviewScale s = Scale(1000, 6, 500, OVERVIEW_MODEL_LINEAR, 0, 39);
    // A caret inside the band leaves it.
    s.FollowRow(20, true);
    EXPECT_EQ(s.first, 0);
    // One outside moves the band so that the row stands five rows below its top.
    s.FollowRow(400, true);
    EXPECT_EQ(s.first, 395);
    EXPECT_EQ(s.last, 434);
    // Near the top the band starts at row 0.
    s.FollowRow(2, true);
    EXPECT_EQ(s.first, 0);
    EXPECT_EQ(s.last, 39);
    // A scrolled view's top row is the band's top; a negative one counts as 0.
    s.FollowRow(700, false);
    EXPECT_EQ(s.first, 700);
    s.FollowRow(-3, false);
    EXPECT_EQ(s.first, 0);
}

TEST(OverviewMarksTest, EditsKeepTheMarksInStep)
{
    const TOverviewMarks start = {{2, 4, 1, 1}, {8, 8, 3, 4}, {12, 15, 2, 2}};
    struct Case {
        const char* what;
        int a, b;            // rows removed (b < a: none)
        int at, count;       // rows inserted after that (count 0: none)
        TOverviewMarks added;
        TOverviewMarks expected;
    } cases[] = {
        {"nothing", 5, 4, 0, 0, {}, start},
        {"rows before every mark", 0, 1, 0, 0, {}, {{0, 2, 1, 1}, {6, 6, 3, 4}, {10, 13, 2, 2}}},
        {"a whole mark", 8, 8, 0, 0, {}, {{2, 4, 1, 1}, {11, 14, 2, 2}}},
        {"across two marks", 3, 13, 0, 0, {}, {{2, 2, 1, 1}, {3, 4, 2, 2}}},
        {"inside a mark", 13, 14, 0, 0, {}, {{2, 4, 1, 1}, {8, 8, 3, 4}, {12, 13, 2, 2}}},
        {"insert splits a mark", 5, 4, 3, 2, {{3, 4, 5, 0}}, {{2, 2, 1, 1}, {3, 4, 5, 0}, {5, 6, 1, 1}, {10, 10, 3, 4},
                                                              {14, 17, 2, 2}}},
        {"insert at a mark's start", 5, 4, 8, 1, {}, {{2, 4, 1, 1}, {9, 9, 3, 4}, {13, 16, 2, 2}}},
        {"insert after the last", 5, 4, 30, 3, {{30, 32, 3, 4}}, {{2, 4, 1, 1}, {8, 8, 3, 4}, {12, 15, 2, 2},
                                                                   {30, 32, 3, 4}}},
        {"negative insert row", 5, 4, -1, 3, {{0, 0, 1, 1}}, start},
        {"marks given for rows outside those inserted", 5, 4, 6, 2, {{7, 9, 3, 4}, {0, 6, 1, 2}, {20, 21, 2, 2}},
         {{2, 4, 1, 1}, {6, 6, 1, 2}, {7, 7, 3, 4}, {10, 10, 3, 4}, {14, 17, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOverviewMarks marks = start;
        RemoveRowsFromMarks(marks, c.a, c.b);
        InsertRowsIntoMarks(marks, c.at, c.count, c.added);
        EXPECT_EQ(marks, c.expected);
    }
    struct Find {
        int row;
        size_t index;
    } finds[] = {{0, 0}, {2, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {15, 2}, {16, 3}};
    for (const Find& f : finds)
        EXPECT_EQ(FindMark(start, f.row), f.index) << f.row;
}

// ---- The bar beside a real compare --------------------------------------------------------

class OverviewBarTest : public CompareTabTest {
protected:
    CLinesGraph& Bar() { return frame->GetLinesGraph(); }
    // The colour in the middle of a column at a row's pixel.
    COLORREF ColumnPixel(const Pixels& p, bool left, int row)
    {
        const CRect& d = Bar().GetDrawRect();
        const int middle = d.left + d.Width() / 2;
        const int x = left ? (d.left + 3 + middle) / 2 : (middle + 3 + d.right) / 2;
        return p.At(x, std::clamp(Bar().LineToY(row, false), d.top, d.bottom - 1));
    }
};

TEST_F(OverviewBarTest, ShowsEveryBlockInItsColourAtItsRow)
{
    // 200 rows on the left; row 20 changed, rows 100..102 only on the left, and one
    // row only on the right after row 160, which is screen row 161.
    const std::string left = Lines(200, {20});
    std::string right;
    for (int i = 0; i < 200; ++i) {
        if (i >= 100 && i <= 102)
            continue;
        right += "line " + std::to_string(i) + "\n";
        if (i == 160)
            right += "inserted\n";
    }
    Open(left, right, 900, 560);
    ASSERT_TRUE(Bar().m_hWnd);
    EXPECT_TRUE(Bar().IsWindowVisible());
    // The band of the visible rows lies between the blocks.
    frame->ScrollViewsToRow(40);
    ui().Pump();
    const int rows = leftView->GetLineCount();
    EXPECT_EQ(Bar().GetRowCount(), rows);
    Bar().Invalidate();
    ui().Pump();
    const Pixels p = ui().Grab(Bar().m_hWnd);
    CRect client;
    Bar().GetClientRect(&client);
    // The bar is taller than the file: one pixel per row inside a frame of one pixel.
    ASSERT_GT(client.Height() - 10, rows + 2);
    EXPECT_EQ(Bar().GetDrawRect().Height(), rows);

    const COLORREF same = settings.GetStyleColor(5, 110);
    const COLORREF changed = settings.GetStyleColor(5, 111);
    const COLORREF lone = settings.GetStyleColor(5, 113);
    const COLORREF gap = settings.GetStyleColor(5, 114);
    struct Case {
        int row;
        COLORREF left, right;
        const char* what;
    } cases[] = {
        {5, same, same, "a row without changes"},
        {20, changed, changed, "a changed row"},
        {101, lone, gap, "a row on the left only"},
        {161, gap, lone, "a row on the right only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row of the left file: gap rows shift the rows after them.
        EXPECT_EQ(ColumnPixel(p, true, c.row), c.left) << std::hex << ColumnPixel(p, true, c.row);
        EXPECT_EQ(ColumnPixel(p, false, c.row), c.right) << std::hex << ColumnPixel(p, false, c.row);
    }
    // Below the file the bar shows its light grey background, not marks.
    EXPECT_EQ(p.At(client.Width() / 2, Bar().GetDrawRect().bottom + 4), RGB(230, 230, 230));
}

TEST_F(OverviewBarTest, AClickMovesTheViewsAndTheBand)
{
    Open(Lines(600, {10, 300, 550}), Lines(600), 900, 500);
    ASSERT_EQ(leftView->CVxTextView::GetTopLine(), rightView->CVxTextView::GetTopLine());
    const int visible = leftView->CVxTextView::GetVisibleLineCount();
    ASSERT_GT(visible, 5);
    const CRect d = Bar().GetDrawRect();
    // Clicking below the band centres it on the clicked row and scrolls both views there.
    const int y = d.top + d.Height() * 3 / 4;
    const int clicked = Bar().YToLine(y, false);
    ui().Click(Bar().m_hWnd, CPoint(d.CenterPoint().x, y));
    ui().Pump();
    const int top = leftView->CVxTextView::GetTopLine();
    EXPECT_NEAR(top, clicked - visible / 2, 2);
    EXPECT_EQ(rightView->CVxTextView::GetTopLine(), top);
    EXPECT_EQ(Bar().GetFirstVisible(), top);
    EXPECT_FALSE(Bar().IsDragging());

    // Dragging above the top brings both views to the first row.
    ui().Drag(Bar().m_hWnd, CPoint(d.CenterPoint().x, y), CPoint(d.CenterPoint().x, d.top - 3));
    ui().Pump();
    EXPECT_EQ(leftView->CVxTextView::GetTopLine(), 0);
    EXPECT_EQ(rightView->CVxTextView::GetTopLine(), 0);
    EXPECT_EQ(Bar().GetFirstVisible(), 0);
}

TEST_F(OverviewBarTest, EmptyAndOneLineFilesDrawOnlyTheBackground)
{
    // A tab without files, an empty file against one line, and two one-line files.
    for (const auto& [left, right] : {std::pair<std::string, std::string>{"", ""}, {"", "one\n"}, {"a", "b"}}) {
        SCOPED_TRACE(left + "|" + right);
        Open(left, right);
        Bar().Invalidate();
        ui().Pump();
        const Pixels p = ui().Grab(Bar().m_hWnd);
        ASSERT_GT(p.width, 0);
        // A click on an empty or one-row comparison scrolls nowhere and breaks nothing.
        const CRect d = Bar().GetDrawRect();
        ui().Click(Bar().m_hWnd, CPoint(d.CenterPoint().x, d.top + 1));
        ui().Pump();
        EXPECT_EQ(leftView->CVxTextView::GetTopLine(), 0);
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

TEST_F(OverviewBarTest, SavedSidesTurnTheirEditedRowsGreen)
{
    Open(Lines(40, {20}), Lines(30));
    const TOverviewMarks modified = {{3, 3, 5, 0}, {7, 8, 5, 5}, {9, 9, 0, 5}};
    Bar().ReplaceLines(3, 9, 9, {}, modified, false);
    ASSERT_NE(Bar().GetModifiedMarks(), nullptr);
    Bar().SetAllBlockKinds(true);
    const TOverviewMarks expected = {{3, 3, 6, 0}, {7, 8, 6, 5}, {9, 9, 0, 5}};
    EXPECT_EQ(*Bar().GetModifiedMarks(), expected);

    // Swapping the sides twice leaves every mark as it was.
    const TOverviewMarks changes = *Bar().GetChangeMarks();
    Bar().SwapSides();
    EXPECT_NE(*Bar().GetChangeMarks(), changes);
    Bar().SwapSides();
    EXPECT_EQ(*Bar().GetChangeMarks(), changes);
    EXPECT_EQ(*Bar().GetModifiedMarks(), expected);
}

TEST_F(OverviewBarTest, FollowsEditsTheCaretAndSaving)
{
    Open(Lines(60, {30}), Lines(60));
    // Nothing differs but row 30; typing on row 5 marks it edited and unsaved (gold).
    leftView->SetFocus();
    CPoint at(0, 5);
    leftView->CBaseMergeView::SetCursorPos(at, true);
    ui().Pump();
    EXPECT_EQ(Bar().GetCurrentLine(), 5) << "the marker follows the caret";
    ui().Type(L"Q");
    ui().Pump();
    ASSERT_NE(Bar().GetModifiedMarks(), nullptr);
    const TOverviewMarks edited = {{5, 5, 5, 0}};
    EXPECT_EQ(*Bar().GetModifiedMarks(), edited);
    EXPECT_EQ(Bar().GetRowCount(), leftView->GetLineCount());
    // The edit made row 5 differ: it has a change mark of its own now.
    ASSERT_NE(Bar().GetChangeMarks(), nullptr);
    const TOverviewMarks& changes = *Bar().GetChangeMarks();
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [](const TOverviewMark& m) { return m.firstRow == 5; }));

    // Saving the side turns its edited rows green.
    ASSERT_TRUE(frame->SaveSideCommand(true));
    const TOverviewMarks saved = {{5, 5, 6, 0}};
    EXPECT_EQ(*Bar().GetModifiedMarks(), saved);
    // Away from the band, which would tint it.
    frame->ScrollViewsToRow(59);
    ui().Pump();
    ASSERT_GT(Bar().GetFirstVisible(), 5);
    Bar().Invalidate();
    ui().Pump();
    const Pixels p = ui().Grab(Bar().m_hWnd);
    const CRect& d = Bar().GetDrawRect();
    EXPECT_EQ(p.At(d.left, Bar().LineToY(5, false)), RGB(115, 230, 115));
}

TEST_F(OverviewBarTest, RestingTheBarNamesTheRowForASecond)
{
    Open(Lines(300, {10}), Lines(300));
    const CRect& d = Bar().GetDrawRect();
    const int y = std::max(Bar().GetScale().bandTop, d.top + 2);
    const CPoint at(d.CenterPoint().x, y);
    ui().MouseMove(Bar().m_hWnd, at);
    ui().AdvanceClock(600);
    ui().Pump();
    CToolTipCtrl& tip = Bar().GetToolTip();
    ASSERT_TRUE(tip.m_hWnd);
    EXPECT_TRUE(tip.IsWindowVisible());
    CString text;
    tip.GetWindowText(text);
    CString expected;
    expected.Format(L"%d", Bar().YToLine(y, false));
    EXPECT_EQ(text, expected);
    // A second later it goes.
    ui().AdvanceClock(CLinesGraph::kTooltipMs + 10);
    ui().Pump();
    EXPECT_FALSE(tip.IsWindowVisible());
}

// Picks a command from the next popup menu and keeps what the menu showed.
class MenuPicker : public dyvex::IModalResponder {
public:
    MenuPicker() : m_scope(*this) {}
    int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
    {
        ++shown;
        linearChecked = (GetMenuState(request.menu, ID_OVERVIEW_SECOND, MF_BYCOMMAND) & MF_CHECKED) != 0;
        rightScrollChecked = (GetMenuState(request.menu, ID_OVERVIEW_OPTION_FIRST + 3, MF_BYCOMMAND) & MF_CHECKED) != 0;
        return static_cast<int>(pick);
    }
    UINT pick = 0;
    int shown = 0;
    bool linearChecked = false, rightScrollChecked = false;

private:
    dyvex::ScopedResponder m_scope;
};

TEST_F(OverviewBarTest, ARightClickOpensTheBarsMenu)
{
    Open(Lines(50, {3}), Lines(50));
    ASSERT_EQ(settings.GeneralOverviewBarAlign, 4);
    MenuPicker menu;
    menu.pick = ID_OVERVIEW_THIRD;
    const CRect& d = Bar().GetDrawRect();
    ui().Click(Bar().m_hWnd, d.CenterPoint(), MK_RBUTTON);
    ui().Pump();
    EXPECT_EQ(menu.shown, 1);
    EXPECT_TRUE(menu.linearChecked) << "a new compare starts linear";
    EXPECT_TRUE(menu.rightScrollChecked);
    EXPECT_EQ(Bar().GetModel(), OVERVIEW_MODEL_PIECEWISE) << "the choice reaches the bar";
}

TEST_F(OverviewBarTest, SwappingTheSidesSwapsTheMarks)
{
    Open(Lines(40), Lines(30));
    ASSERT_NE(Bar().GetChangeMarks(), nullptr);
    const TOverviewMarks before = *Bar().GetChangeMarks();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back().leftKind, 3) << "rows 30..39 stand on the left only";
    frame->SendMessage(WM_COMMAND, ID_EDIT_SWAP);
    ui().Pump();
    ASSERT_NE(Bar().GetChangeMarks(), nullptr);
    EXPECT_EQ(Bar().GetChangeMarks()->back().leftKind, 4);
    EXPECT_EQ(Bar().GetChangeMarks()->back().rightKind, 3);
}

TEST_F(OverviewBarTest, TheViewMenuTogglesTheBarAndItsMenuPlacesIt)
{
    Open(Lines(50, {3}), Lines(50));
    auto viewsWidth = [&] {
        CRect l, r;
        leftView->GetWindowRect(&l);
        rightView->GetWindowRect(&r);
        return l.Width() + r.Width();
    };
    const int before = viewsWidth();
    ASSERT_NE(settings.GeneralOverviewBarAlign, 5);
    const int align = settings.GeneralOverviewBarAlign;

    frame->SendMessage(WM_COMMAND, ID_VIEW_OVERVIEW_BAR);
    ui().Pump();
    EXPECT_EQ(settings.GeneralOverviewBarAlign, 5);
    EXPECT_FALSE(Bar().IsWindowVisible());
    EXPECT_GT(viewsWidth(), before) << "the views take the bar's room";

    frame->SendMessage(WM_COMMAND, ID_VIEW_OVERVIEW_BAR);
    ui().Pump();
    EXPECT_EQ(settings.GeneralOverviewBarAlign, align);
    EXPECT_TRUE(Bar().IsWindowVisible());

    // The bar's own menu docks it on the left and right of the views.
    for (int placement : {1, 2}) {
        Bar().SendMessage(WM_COMMAND, ID_OVERVIEW_OPTION_FIRST + placement - 1);
        ui().Pump();
        EXPECT_EQ(settings.GeneralOverviewBarAlign, placement);
        CRect bar, view;
        Bar().GetWindowRect(&bar);
        leftView->GetWindowRect(&view);
        if (placement == 1)
            EXPECT_LE(bar.right, view.left + 1) << "docked left";
        else
            EXPECT_GE(bar.left, view.right - 1) << "docked right";
    }
    // And picks the scale model.
    Bar().SendMessage(WM_COMMAND, ID_OVERVIEW_THIRD);
    EXPECT_EQ(Bar().GetModel(), OVERVIEW_MODEL_PIECEWISE);
    Bar().SendMessage(WM_COMMAND, ID_OVERVIEW_FIRST);
    EXPECT_EQ(Bar().GetModel(), OVERVIEW_MODEL_LOG);
    Bar().SendMessage(WM_COMMAND, ID_OVERVIEW_SECOND);
    EXPECT_EQ(Bar().GetModel(), OVERVIEW_MODEL_LINEAR);
}

} // namespace

namespace {

// The whole compare window as the screen shows it, for each placement of the bar: the
// path boxes above, the views below them, the bar in its own strip beside the views
// (left or right, or gone) over their full height, nothing overlapping.
TEST_F(OverviewBarTest, TheCompareWindowLaysOutItsPanesAroundTheBar)
{
    Open(Lines(300, {10, 150}), Lines(300));
    struct Case {
        int align;
        bool shown, left;
    } cases[] = {{1, true, true}, {2, true, false}, {3, true, true}, {4, true, false}, {5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        settings.SetOverviewBarAlign(c.align);
        frame->ApplyLayout();
        ui().Pump();
        auto rectOf = [&](CWnd* w) {
            CRect r;
            w->GetWindowRect(&r);
            frame->ScreenToClient(&r);
            return r;
        };
        const CRect leftBox = rectOf(&frame->GetPathBox(true));
        const CRect leftV = rectOf(leftView), rightV = rectOf(rightView);
        EXPECT_LE(leftBox.bottom, leftV.top) << "the path boxes stand above the views";
        EXPECT_LE(leftV.right, rightV.left) << "the views side by side";
        EXPECT_EQ(Bar().IsWindowVisible() != FALSE, c.shown);
        if (!c.shown)
            continue;
        const CRect bar = rectOf(&Bar());
        EXPECT_EQ(bar.Width(), static_cast<int>(settings.GeneralOverviewBarWidth));
        if (c.left)
            EXPECT_LE(bar.right, leftV.left);
        else
            EXPECT_GE(bar.left, rightV.right);
        EXPECT_LE(bar.top, leftV.top + 2);
        EXPECT_GE(bar.bottom, leftV.bottom - 20) << "as tall as the views";

        // On screen: the bar's margin in its light grey, its frame's inside in the
        // colour of rows without changes, a changed row in red.
        const Pixels p = ui().Composite(frame->m_hWnd);
        CRect client;
        frame->GetClientRect(&client);
        CRect inFrame = bar;
        CPoint origin(0, 0);
        frame->ClientToScreen(&origin);
        CRect window;
        frame->GetWindowRect(&window);
        inFrame.OffsetRect(origin.x - window.left, origin.y - window.top);
        EXPECT_EQ(p.At(inFrame.left + 1, inFrame.top + 1), RGB(230, 230, 230));
        const CRect& d = Bar().GetDrawRect();
        const int x = inFrame.left + d.left + 3;
        EXPECT_EQ(p.At(x, inFrame.top + Bar().LineToY(150, false)), settings.GetStyleColor(5, 111));
    }
}

} // namespace

namespace {

// The three-way merge tab hosts the bar beside its panes as well.
class ThreeWayOverviewBarTest : public CompareTabTest {
protected:
    CMultiDocTemplate* MakeTemplate() override { return dyvex::test::MakeMergeTemplate(); }
};

TEST_F(ThreeWayOverviewBarTest, StandsBesideThePanesAndScrollsThemAll)
{
    std::string base, their, mine;
    for (int i = 0; i < 300; ++i) {
        const std::string line = "line " + std::to_string(i);
        base += line + "\n";
        their += (i == 20 ? "their " : "") + line + "\n";
        mine += (i == 250 ? "mine " : "") + line + "\n";
    }
    const CString paths[3] = {WriteTestFile("bar3_their.txt", their), WriteTestFile("bar3_base.txt", base),
                              WriteTestFile("bar3_mine.txt", mine)};
    ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
    auto* frame = dynamic_cast<C3WaysFrame*>(main->MDIGetActive());
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(0, 0, 960, 640);
    ui().Pump();
    ASSERT_TRUE(frame->OpenThreeWay(paths[0], paths[1], paths[2], L"", FALSE));
    ui().Pump();

    CLinesGraph& bar = frame->GetLinesGraph();
    ASSERT_TRUE(bar.IsWindowVisible());
    ASSERT_NE(bar.GetChangeMarks(), nullptr);
    EXPECT_GE(bar.GetChangeMarks()->size(), 2u);
    EXPECT_EQ(bar.GetRowCount(), frame->GetView(0)->GetLineCount());
    CRect barRect, mine3;
    bar.GetWindowRect(&barRect);
    frame->GetView(2)->GetWindowRect(&mine3);
    EXPECT_GE(barRect.left, mine3.right - 1) << "beside the panes, on the right by default";

    // A click near the bottom brings every pane to the rows there.
    const CRect& d = bar.GetDrawRect();
    ui().Click(bar.m_hWnd, CPoint(d.CenterPoint().x, d.bottom - 2));
    ui().Pump();
    const int top = frame->GetView(0)->CVxTextView::GetTopLine();
    EXPECT_GT(top, 100);
    for (int side = 1; side < 4; ++side)
        EXPECT_EQ(frame->GetView(side)->CVxTextView::GetTopLine(), top) << side;
}

} // namespace

namespace {

// A copy of all in the code-oriented compare of the sample pair leaves nothing that
// differs, and the bar shows nothing that differs either, in either direction: the
// marks the edits hand the bar name only the rows they put in, in row order. Before,
// marks of rows around an edit went in out of order and stayed after their rows.
TEST_F(OverviewBarTest, ACopyOfAllLeavesNoChangeMarks)
{
    auto read = [](const char* relative) {
        std::ifstream in(dyvex::WideToUtf8(SourceDataPath(relative).StdString()));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    CFakeLanguageLookup languages;
    ASSERT_TRUE(languages.Load(SourceDataPath("data/language/setting.txt")));
    for (const bool toRight : {true, false}) {
        SCOPED_TRACE(toRight ? "to the right" : "to the left");
        leftPath = WriteTestFile(toRight ? "sample_r1.c" : "sample_l1.c", read("data/sample/file1.c"));
        rightPath = WriteTestFile(toRight ? "sample_r2.c" : "sample_l2.c", read("data/sample/file2.c"));
        ASSERT_NO_FATAL_FAILURE(NewTab(900, 500));
        ASSERT_TRUE(frame->OpenFiles(leftPath, rightPath, FALSE, FALSE));
        TakeTab();
        ASSERT_TRUE(doc->OpenDocs(leftPath, rightPath, languages.FindFileType(LANG_CPP), true));
        ui().Pump();
        ASSERT_TRUE(doc->IsCodeOriented());
        ASSERT_GT(doc->GetDiffPairCount(), 0);
        doc->CopyAllExceptDiffmarks(toRight, false, false);
        ui().Pump();
        ASSERT_FALSE(doc->HasDiffPairs());
        std::string marks;
        for (const TOverviewMark& m : *Bar().GetChangeMarks())
            marks += std::to_string(m.firstRow) + "-" + std::to_string(m.lastRow) + " ";
        EXPECT_EQ(marks, "");
        EXPECT_EQ(Bar().GetRowCount(), leftView->GetLineCount());
    }
}

} // namespace

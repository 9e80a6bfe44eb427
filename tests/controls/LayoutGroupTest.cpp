// Layout groups over real windows: the batch moves the controls where the tables say,
// a row without a window is skipped, and the owner's calls (replace, find, a second
// Init, immediate positioning) act on the windows.
#include <gtest/gtest.h>

#include <memory>

#include "controls/LayoutGroup.h"
#include "controls/Printers.h"
#include "platform/base/Styles.h"
#include "platform/ui/test/UiTestHarness.h"

using dyvex::test::UiTestHarness;

namespace {

// Drives CLayoutGroup over real child windows and checks where they end up. Row builds table rows
// anchored at the top-left corner of the free area, kTable arranges such rows into a frame, and
// the fixture makes a 400 by 300 container with small children for the ids. A test calls Init and
// then RecalcLayout, and compares Placed with a written-out rectangle. After a Resize the tests
// call RecalcLayout again before they look at the windows.
TLayoutRow Row(int controlId, int kind, int children, int sizeRefX, int sizeRefY, int w, int h)
{
    TLayoutRow r;
    r.controlId = controlId;
    r.kind = kind;
    r.childCount = children;
    r.positionRef[0] = r.positionRef[1] = 2;
    r.positionMode[0] = r.positionMode[1] = 2;
    r.alignment[0] = 1;
    r.alignment[1] = 4;
    r.position[0] = r.position[1] = 1;
    r.sizeRef[0] = sizeRefX;
    r.sizeRef[1] = sizeRefY;
    r.size[0] = w;
    r.size[1] = h;
    return r;
}

// A column of 30 at the left holding control 110, a 21-pixel strip with 120 and 121
// (and 199, which no window carries), and 112 filling the rest.
const TLayoutRow kTable[] = {
    Row(0, kLayoutVerticalBox, 1, 1, 2, 30, -1),
    Row(110, kLayoutControl, 0, 2, 2, 0, 0),
    Row(0, kLayoutHorizontalBox, 3, 2, 1, -1, 21),
    Row(120, kLayoutControl, 0, 0, 2, 24, 0),
    Row(199, kLayoutControl, 0, 0, 2, 24, 0),
    Row(121, kLayoutControl, 0, 0, 2, 24, 0),
    Row(0, kLayoutHorizontalBox, 1, 2, 2, 0, 0),
    Row(112, kLayoutControl, 0, 2, 2, 0, 0),
};

class LayoutGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(container.CreateEx(0, nullptr, L"container", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300),
                                       nullptr, 0));
        // Id 199 of kTable gets no window here, while 113 gets one although no row names it; the
        // tests for skipped rows and for replaced ids depend on both. Each child starts as 5 by 5
        // at the origin, so that rectangle later means the layout has not moved it.
        for (int id : {110, 112, 113, 120, 121}) {
            auto child = std::make_unique<CWnd>();
            ASSERT_TRUE(child->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &container, id));
            children.push_back(std::move(child));
        }
        ui->Pump();
    }
    void TearDown() override
    {
        // Destroying the container takes the child windows with it while the CWnd objects in
        // children are still alive.
        container.DestroyWindow();
        ui->Pump();
    }
    // Converts the window's screen rectangle to the container's client coordinates, the space the
    // expected rectangles are written in. An id without a window gives all -1, which matches no
    // expected rectangle, so the test fails instead of dereferencing null.
    CRect Placed(int id)
    {
        CWnd* child = container.GetDlgItem(id);
        if (child == nullptr)
            return CRect(-1, -1, -1, -1);
        CRect r;
        child->GetWindowRect(&r);
        container.ScreenToClient(&r);
        return r;
    }
    void Resize(int w, int h) { container.SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER); }
    // Builds one group. topLevel counts just the rows outside any box: kTable has 8 rows but 3 at
    // the top, because its boxes claim 1, 3 and 1 of the rows that follow them. A table of another
    // shape needs its own topLevel.
    int Init(CLayoutGroup& layout, const TLayoutRow* rows = kTable, int rowCount = std::size(kTable),
             int topLevel = 3)
    {
        CWnd* containers[] = {&container};
        TLayoutGroupHeader header;
        header.rowCount = topLevel;
        return layout.Init(containers, &header, 1, rows, rowCount);
    }

    UiTestHarness* ui = &UiTestHarness::Get();
    CWnd container;
    std::vector<std::unique_ptr<CWnd>> children;
};

}  // namespace

TEST_F(LayoutGroupTest, RecalcLayoutMovesEveryWindowAndSkipsTheMissingOne)
{
    CLayoutGroup layout;
    ASSERT_EQ(Init(layout), 1);
    layout.RecalcLayout();
    EXPECT_EQ(Placed(110), CRect(0, 0, 30, 300));
    EXPECT_EQ(Placed(120), CRect(30, 0, 54, 21));
    // Row 199 has no window: it still takes its place in the strip, so 121 follows it.
    EXPECT_EQ(Placed(121), CRect(78, 0, 102, 21));
    EXPECT_EQ(Placed(112), CRect(30, 21, 400, 300));
    EXPECT_EQ(Placed(113), CRect(0, 0, 5, 5)) << "not in the table";

    // Too small for the fixed sizes. The column wants 30 but three top-level rows share the width,
    // so it gets 60 / 3 = 20; the strip wants 21 but two rows share the height, so it gets 40 / 2
    // = 20.
    Resize(60, 40);
    layout.RecalcLayout();
    EXPECT_EQ(Placed(110), CRect(0, 0, 20, 40));
    EXPECT_EQ(Placed(112), CRect(20, 20, 60, 40));

    // The full 30 and 21 return here, so a small pass must not write its reduced sizes back into
    // the rows.
    Resize(1600, 1200);
    layout.RecalcLayout();
    EXPECT_EQ(Placed(110), CRect(0, 0, 30, 1200));
    EXPECT_EQ(Placed(112), CRect(30, 21, 1600, 1200));
}

TEST_F(LayoutGroupTest, AWindowCreatedLaterIsPlacedOnTheNextPass)
{
    CLayoutGroup layout;
    Init(layout);
    layout.RecalcLayout();
    CWnd late;
    ASSERT_TRUE(late.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &container, 199));
    layout.RecalcLayout();
    // The slot was reserved all along: 120 ends at 54 and 199 is 24 wide, so it spans 54 to 78 and
    // 121 does not shift.
    EXPECT_EQ(Placed(199), CRect(54, 0, 78, 21));
    late.DestroyWindow();
    layout.RecalcLayout();  // gone again: the others still move
    EXPECT_EQ(Placed(121), CRect(78, 0, 102, 21));
}

TEST_F(LayoutGroupTest, ReplaceControlIdSwitchesTheWindowInPlace)
{
    CLayoutGroup layout;
    Init(layout);
    layout.RecalcLayout();
    // Only the table changes here; window 113 moves at the next RecalcLayout, into the place that
    // 112 had.
    layout.ReplaceControlId(112, 113);
    Resize(300, 200);
    layout.RecalcLayout();
    EXPECT_EQ(Placed(113), CRect(30, 21, 300, 200));
    EXPECT_EQ(Placed(112), CRect(30, 21, 400, 300)) << "the old window stays where it was";
}

TEST_F(LayoutGroupTest, FindItemAndAChangedWidth)
{
    CLayoutGroup layout;
    EXPECT_EQ(layout.FindItem(100), nullptr) << "no groups";
    TLayoutRow rows[std::size(kTable)];
    std::copy(std::begin(kTable), std::end(kTable), rows);
    rows[0].itemId = 100;
    Init(layout, rows, std::size(rows));
    TLayoutItem* bar = layout.FindItem(100);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(layout.FindItem(101), nullptr);
    // FindItem hands out the live item, so an edit to its row counts from the next pass. 50 stays
    // below the column's share of 400 / 3 = 133 and is not cut.
    bar->row.size[0] = 50;
    layout.RecalcLayout();
    EXPECT_EQ(Placed(110), CRect(0, 0, 50, 300));
    EXPECT_EQ(Placed(112), CRect(50, 21, 400, 300));
}

TEST_F(LayoutGroupTest, ASecondInitReplacesTheLayout)
{
    CLayoutGroup layout;
    Init(layout);
    // Both size references are 0 with positive sizes, which gives a fixed 40 by 40.
    const TLayoutRow single[] = {Row(121, kLayoutControl, 0, 0, 0, 40, 40)};
    EXPECT_EQ(Init(layout, single, 1, 1), 1);
    ASSERT_EQ(layout.GetGroups().size(), 1u);
    EXPECT_EQ(layout.GetGroups()[0]->items.size(), 1u);
    layout.RecalcLayout();
    EXPECT_EQ(Placed(121), CRect(0, 0, 40, 40));
    EXPECT_EQ(Placed(110), CRect(0, 0, 5, 5)) << "no longer laid out";
}

TEST_F(LayoutGroupTest, ImmediatePositioningAndADeadContainer)
{
    CLayoutGroup layout;
    Init(layout);
    // Comes after Init because it acts on the groups that exist, as the check of the deferred flag
    // shows.
    layout.SetDeferredPositioning(0);
    EXPECT_FALSE(layout.GetGroups()[0]->deferred);
    layout.RecalcLayout();
    EXPECT_EQ(Placed(112), CRect(30, 21, 400, 300));
    container.DestroyWindow();
    layout.RecalcLayout();  // nothing to lay out, nothing touched
    layout.DeleteGroups();
    EXPECT_TRUE(layout.GetGroups().empty());
}

TEST_F(LayoutGroupTest, ASecondGroupPlacesItsControlsOverTheFirstGroupsWindows)
{
    // The start page's way: group 1 lays out a panel (the left half), group 2 puts a
    // control over it by referring to the panel's window, which group 2 does not hold.
    CWnd panel, content;
    ASSERT_TRUE(panel.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &container, 300));
    ASSERT_TRUE(content.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &container, 301));
    // A negative size is a percentage: half of the container's width, 200 of 400 and later 50 of
    // 100.
    TLayoutRow half = Row(300, kLayoutControl, 0, 0, 2, -50, 0);
    // The width is taken from control 300 and the height is a fixed 24; the inset of 4 then trims
    // every side, giving 4 to 196 across and 4 to 20 down.
    TLayoutRow over = Row(301, kLayoutControl, 0, 300, 0, 0, 24);
    over.positionRef[0] = over.positionRef[1] = 300;  // the panel's left and top edges
    over.positionMode[0] = over.positionMode[1] = 0;
    over.position[0] = over.position[1] = 1;
    over.inset = 4;
    const TLayoutRow rows[] = {half, over};
    CWnd* containers[] = {&container, &container};
    TLayoutGroupHeader headers[2];
    headers[0].rowCount = 1;
    headers[1].rowCount = 1;
    CLayoutGroup layout;
    ASSERT_EQ(layout.Init(containers, headers, 2, rows), 2);
    layout.RecalcLayout();
    EXPECT_EQ(Placed(300), CRect(0, 0, 200, 300));
    EXPECT_EQ(Placed(301), CRect(4, 4, 196, 20));
    // Group order matters: the panel must already be 50 wide when the second group reads its
    // window. With the old width of 200 the content would end at 196 instead of 46.
    Resize(100, 80);
    layout.RecalcLayout();
    EXPECT_EQ(Placed(300), CRect(0, 0, 50, 80));
    EXPECT_EQ(Placed(301), CRect(4, 4, 46, 20));
}

// The column trees of the folder compare, in the real tab offscreen: the column width
// rules, the header's sort cycle (both sides together, the other header unmarked, a
// divider drag not sorting), the rows drawn by state read back as pixels, and the
// expansion and selection kept across a refresh and a sort, and a selected row's colour
// kept when a filter or a refresh rebuilds the rows.
#include <algorithm>
#include <functional>

#include "app/CommandLine.h"
#include "folder/TwoDirsFrameFixture.h"
#include "folder/ui/ColumnTreeView.h"
#include "platform/ui/gdi/DC.h"
#include "settings/ColorMath.h"

using namespace folder_test;

namespace {

TEST(ColumnWidths, FitToTheViewByTheRule)
{
    // Each case gives the starting widths and the widths expected afterwards. When firstTakesRest
    // is true, the starting width of column 0 does not matter: 1 goes in and the remainder comes
    // out.
    struct Case {
        const char* what;
        int view;
        std::array<int, 4> widths;
        bool firstTakesRest;
        std::array<int, 4> expected;
    };
    // Worked through: 100 + 80 + 80 is 260, so a view of 400 leaves 140 for the last column. With
    // the first column taking the rest, 80 + 80 + 120 is 280 and leaves 120. In a view of 100,
    // both 150 and 120 are cut to 92, the view less the margin, and nothing is left for the first.
    // A view of 0 must leave even the 5 alone.
    const Case cases[] = {
        {"the last column takes the rest", 400, {100, 80, 80, 120}, false, {100, 80, 80, 140}},
        {"the first column takes the rest", 400, {1, 80, 80, 120}, true, {120, 80, 80, 120}},
        {"a column wider than the view is cut to it", 100, {1, 80, 150, 120}, true, {0, 80, 92, 92}},
        {"nothing left gives 0, never less", 200, {1, 80, 80, 120}, true, {0, 80, 80, 120}},
        {"no width changes nothing", 0, {5, 80, 80, 120}, true, {5, 80, 80, 120}},
    };
    for (const Case& c : cases) {
        std::array<int, 4> widths = c.widths;
        // FitColumnWidths changes the array in place, so it works on a copy and the case table
        // stays const.
        FitColumnWidths(c.view, CColumnTreeView::kColumnMargin, widths.data(), 4, c.firstTakesRest);
        EXPECT_EQ(widths, c.expected) << c.what;
    }
}

TEST(ColumnWidths, StateColoursByState)
{
    // The last two pairs hold the fallback: states 0 and 7 have no colour of their own and give
    // index 0. Indexes 1, 5 and 13 are the ones the drawing test below passes to GetStyleColor.
    const std::pair<TEntityState, int> cases[] = {
        {kEntityStateSame, 1}, {3, 9}, {kEntityStateIsolated, 13}, {kEntityStateDifferent, 5}, {0, 0}, {7, 0}};
    for (auto [state, index] : cases)
        EXPECT_EQ(ColumnTreeStateColourIndex(state), index) << state;
}

class ColumnTreeViewTest : public TwoDirsFrameTest {
protected:
    // Reads the title back from the header control itself, so the test sees what the control
    // holds. The buffer takes 63 characters and the terminator; a longer title would come back
    // cut.
    static CString HeaderText(CColumnTreeView& view, int column)
    {
        wchar_t text[64] = {};
        HDITEM item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        view.Header().GetItem(column, &item);
        return text;
    }
    // Stands in for the header control: it sends the view the same WM_NOTIFY a real heading click
    // produces, without moving a mouse. The view handles it before SendMessage returns, but the
    // rows change only once the posted sort has been pumped, so callers can read them straight
    // after this call.
    static void ClickHeading(CColumnTreeView& view, int column)
    {
        NMHEADER nm{};
        nm.hdr.hwndFrom = view.Header().m_hWnd;
        nm.hdr.idFrom = CColumnTreeView::kHeaderId;
        nm.hdr.code = HDN_ITEMCLICK;
        nm.iItem = column;
        view.SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
        UiTestHarness::Get().Pump();  // the sort is posted
    }
};

TEST_F(ColumnTreeViewTest, FourColumnsAndTheirWidths)
{
    WriteFile(a + "/f.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CColumnTreeView& view = frame->View(0);
    const wchar_t* titles[] = {L"Name", L"Ext. Name", L"Size(Byte)", L"Modified Time"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(HeaderText(view, c), CString(titles[c]));
    // Start from the default widths, so that the expectations below do not depend on widths set
    // earlier.
    view.ResetColumnWidths();
    CRect client;
    view.GetClientRect(&client);
    EXPECT_EQ(view.GetColumnWidth(1), 80);
    EXPECT_EQ(view.GetColumnWidth(2), 80);
    // Kept from before the splitter moves, because line by line the checks after the widening
    // compare with this same value: the time column must not grow.
    const int time = view.GetDefaultColumnWidth(3);
    EXPECT_GE(time, 120);
    EXPECT_EQ(view.GetColumnWidth(3), time);
    // 160 is the two fixed columns of 80. In a client area of 500 with a time column of 130, the
    // name would get 210.
    EXPECT_EQ(view.GetColumnWidth(0), client.Width() - 160 - time);
    // Wider: all the extra width goes to the name.
    const int before = view.GetColumnWidth(0);
    // Asks for a pane 60 pixels wider than the present client area. The client rectangle is then
    // read again, since the expected name width follows from the new size and not from the
    // requested one.
    frame->Splitter().SetColumnInfo(0, client.Width() + 60, 0);
    frame->Splitter().RecalcLayout();
    UiTestHarness::Get().Pump();
    view.GetClientRect(&client);
    EXPECT_EQ(view.GetColumnWidth(0), client.Width() - 160 - time);
    EXPECT_GT(view.GetColumnWidth(0), before);
    EXPECT_EQ(view.GetColumnWidth(3), time);
}

// A request with one folder opens the tab with that side filled in and nothing
// compared: the columns are fitted only to the view, and "Name" must still take the
// room the others leave, with its heading drawn.
TEST_F(ColumnTreeViewTest, TheNameHeadingShowsBeforeAnythingIsCompared)
{
    // Each round fills in one side only, left first and then right, and both views are checked
    // each time: the side without a folder must have its columns fitted too.
    for (int given = 0; given < 2; ++given) {
        TCommandLineRecord record;
        (given == 0 ? record.BaseOrLeftPath : record.TheirOrRightPath) = dyvex::PathFromNative(given == 0 ? a : b);
        auto* frame = dynamic_cast<CTwoDirsFrame*>(Main()->OpenRequest(record, false));
        ASSERT_NE(frame, nullptr) << "side " << given;
        UiTestHarness::Get().Pump();
        for (int side = 0; side < 2; ++side) {
            CColumnTreeView& view = frame->View(side);
            CRect client;
            view.GetClientRect(&client);
            const int others = 80 + 80 + view.GetDefaultColumnWidth(3);
            // A precondition of the checks below: if the other columns used up the view, the name
            // would have no room and neither its width nor its letters could be judged.
            ASSERT_GT(client.Width(), others + 20);
            EXPECT_EQ(view.GetColumnWidth(0), client.Width() - others) << "given " << given << " side " << side;
            // The width is also read from the header control, because the view's own figure could
            // be right while the control still shows an older one.
            HDITEM item{};
            item.mask = HDI_WIDTH;
            ASSERT_TRUE(view.Header().GetItem(0, &item));
            EXPECT_EQ(item.cxy, view.GetColumnWidth(0));
            // The heading's letters: dark pixels inside the first column of the header.
            const dyvex::test::Pixels p = UiTestHarness::Get().Composite(view.Header().m_hWnd);
            // Counts the pixels whose three channels add up to less than 200 out of 765. The sum
            // is compared first and the result, 0 or 1, is added. Two pixels are left out at each
            // side of the column so that a divider is not counted as a letter.
            int dark = 0;
            for (int y = 0; y < p.height; ++y)
                for (int x = 2; x < std::min(item.cxy - 2, p.width); ++x) {
                    const COLORREF c = p.At(x, y);
                    dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
                }
            EXPECT_GT(dark, 10) << "no \"Name\" drawn, given " << given << " side " << side;
        }
        // Closes this round's frame before the next one opens, and pumps so that the messages left
        // by the close are handled first.
        frame->SendMessage(WM_CLOSE);
        UiTestHarness::Get().Pump();
    }
}

TEST_F(ColumnTreeViewTest, TheTimeColumnHoldsAWholeModifiedTime)
{
    WriteFile(a + "/f.txt", "1");
    WriteFile(b + "/f.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    for (int side = 0; side < 2; ++side) {
        CColumnTreeView& view = frame->View(side);
        CMultiSelTree& tree = frame->Tree(side);
        const HTREEITEM row = RowNamed(tree, nullptr, "f.txt");
        ASSERT_NE(row, nullptr);
        // The item data of a row is the pointer to its CEntityItem, so the text measured is the
        // very string the entry carries.
        const CString stamp = reinterpret_cast<CEntityItem*>(tree.GetItemData(row))->payload->timeText;
        ASSERT_EQ(stamp.GetLength(), 19) << "yyyy-mm-dd hh:mm:ss";
        CClientDC dc(&tree);
        // The text must be measured in the font the tree uses, or the width needed would be wrong.
        // WM_GETFONT gives null when the control has been given no font, hence the stock font as a
        // fallback. The previous font goes back into the DC before the DC is released.
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(tree.SendMessage(WM_GETFONT));
        const HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), font ? font : GetStockObject(DEFAULT_GUI_FONT));
        const int needed = dc.GetTextExtent(stamp).cx;
        ::SelectObject(dc.GetSafeHdc(), old);
        // The cell is drawn inside the margin on the left and 2 pixels on the right.
        for (bool reset : {false, true}) {
            // The first round checks the widths the tab opened with, the second those a reset
            // produces; both must hold the whole time.
            if (reset)
                view.ResetColumnWidths();
            EXPECT_GE(view.GetColumnWidth(3) - CColumnTreeView::kColumnMargin - 2, needed)
                << "side " << side << (reset ? " after a reset" : " at first");
        }
    }
}

TEST_F(ColumnTreeViewTest, TheSizeHeadingSortsAscendingThenDescendingThenBack)
{
    // The sizes 300, 20 and 1 run against the alphabetical order of the names, so an ascending
    // sort by size gives a different list from the default one. The folder must stay on top in
    // every order.
    WriteFile(a + "/big.txt", std::string(300, 'x'));
    WriteFile(b + "/big.txt", std::string(300, 'x'));
    WriteFile(a + "/small.txt", "1");
    WriteFile(b + "/small.txt", "1");
    WriteFile(a + "/mid.txt", std::string(20, 'y'));
    WriteFile(b + "/mid.txt", std::string(20, 'y'));
    WriteFile(a + "/dir/in.txt", "1");
    WriteFile(b + "/dir/in.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CColumnTreeView& left = frame->View(0);
    CColumnTreeView& right = frame->View(1);
    // Puts a mark on the right header first, so that the check for -1 below shows the click on the
    // left removed it.
    right.Header().SetSortColumn(1, TRUE);
    ClickHeading(left, 2);
    // The column state is 1 for ascending, -1 for descending and 0 for unsorted, and three clicks
    // go once round the cycle.
    EXPECT_EQ(left.Header().GetColumnState(2), 1);
    EXPECT_EQ(right.Header().GetSortColumn(), -1) << "the other side shows no mark";
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"dir", "small.txt", "mid.txt", "big.txt"}));
    EXPECT_EQ(RowTexts(frame, 1), RowTexts(frame, 0)) << "both sides sorted together";
    ClickHeading(left, 2);
    EXPECT_EQ(left.Header().GetColumnState(2), -1);
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"dir", "big.txt", "mid.txt", "small.txt"}));
    // Descending size and the default order give the same list for these files, so the column
    // state of 0 is what tells this third click from the second.
    ClickHeading(left, 2);
    EXPECT_EQ(left.Header().GetColumnState(2), 0);
    EXPECT_EQ(RowTexts(frame, 0), (std::vector<std::string>{"dir", "big.txt", "mid.txt", "small.txt"}))
        << "the default order: folders first, then by name";
    // The settings keep the column last clicked even though the sort type is back to 0.
    EXPECT_EQ(GetAppSettings()->FolderSortColumn, 2);
    EXPECT_EQ(GetAppSettings()->FolderSortedType, 0);

    // The click that ends a divider drag sorts nothing.
    NMHEADER track{};
    track.hdr = {left.Header().m_hWnd, CColumnTreeView::kHeaderId, static_cast<UINT>(HDN_BEGINTRACK)};
    track.iItem = 0;
    left.SendMessage(WM_NOTIFY, track.hdr.idFrom, reinterpret_cast<LPARAM>(&track));
    ClickHeading(left, 2);
    EXPECT_EQ(left.Header().GetColumnState(2), 0);
    ClickHeading(left, 2);
    EXPECT_EQ(left.Header().GetColumnState(2), 1) << "the next click sorts again";

    // While a pass walks the lists, a sort that arrives anyway waits for it.
    const std::vector<std::string> before = RowTexts(frame, 0);
    // Nothing is pumped between starting this refresh and the check, so the pass is still open
    // when the sort message arrives. RunStatusPass at the end carries the pass through by hand.
    ASSERT_TRUE(frame->Compare().RefreshPair(frame->Compare().left.roots.GetHead(), true));
    left.SendMessage(CColumnTreeView::kMsgSortByColumn, 0);
    EXPECT_EQ(RowTexts(frame, 0), before);
    frame->Compare().RunStatusPass();
}

// Some pixel of the area within a small distance of the colour: text is smoothed, so
// its pixels come near the colour it is drawn in rather than all on it.
bool Contains(const dyvex::test::Pixels& px, const CRect& area, COLORREF colour)
{
    // The distance is the sum of the differences of the three channels. A pixel 10 off in each
    // channel is at 30 and counts; one 15 off in each is at 45 and does not.
    auto distance = [](COLORREF x, COLORREF y) {
        return std::abs(GetRValue(x) - GetRValue(y)) + std::abs(GetGValue(x) - GetGValue(y)) +
               std::abs(GetBValue(x) - GetBValue(y));
    };
    // The left and top are clamped to 0, for a cell scrolled partly out of view; right and bottom
    // are used as given and are exclusive. An empty area contains no colour at all.
    for (int y = std::max(0, static_cast<int>(area.top)); y < area.bottom; ++y)
        for (int x = std::max(0, static_cast<int>(area.left)); x < area.right; ++x)
            if (distance(px.At(x, y), colour) <= 40)
                return true;
    return false;
}

TEST_F(ColumnTreeViewTest, RowsAreDrawnInTheColourOfTheirState)
{
    WriteFile(a + "/different.txt", "1");
    WriteFile(b + "/different.txt", "2");
    WriteFile(a + "/left_only.txt", "l");
    WriteFile(a + "/same.txt", "s");
    WriteFile(b + "/same.txt", "s");
    // Set before the tab is opened, so that a sort column left in the settings by another test
    // does not carry over.
    GetAppSettings()->FolderSortColumn = 0;
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    const CAppSettings* settings = GetAppSettings();
    const COLORREF different = settings->GetStyleColor(3, 5);
    const COLORREF isolated = settings->GetStyleColor(3, 13);
    const COLORREF same = settings->GetStyleColor(3, 1);
    // The checks that a colour is absent mean something only if the colours differ, so equal ones
    // stop the test here.
    ASSERT_NE(different, isolated);
    ASSERT_NE(different, same);
    CMultiSelTree& left = frame->Tree(0);
    CMultiSelTree& right = frame->Tree(1);
    const HTREEITEM differentRow = RowNamed(left, nullptr, "different.txt");
    const HTREEITEM isolatedRow = RowNamed(left, nullptr, "left_only.txt");
    const HTREEITEM sameRow = RowNamed(left, nullptr, "same.txt");
    ASSERT_TRUE(differentRow && isolatedRow && sameRow);
    // The left-only file is selected in the active left tree; its placeholder on the
    // right is the linked row.
    left.SelectAll(FALSE);
    left.SetItemState(isolatedRow, TVIS_SELECTED, TVIS_SELECTED);
    // Both trees are repainted, because a selection in the left tree also changes how the linked
    // row on the right is drawn.
    left.Invalidate();
    right.Invalidate();
    UiTestHarness::Get().Pump();
    const dyvex::test::Pixels px = UiTestHarness::Get().Grab(left.m_hWnd);
    // The label rectangle gives the left edge and the height of the cell; the right edge is moved
    // to the end of the name column, less 2 pixels. The cell then covers the whole name column and
    // not just the length of the text.
    auto nameCell = [&](CMultiSelTree& tree, HTREEITEM row) {
        CRect rect;
        tree.GetItemRect(row, &rect, TRUE);
        rect.right = frame->View(0).GetColumnWidth(0) - 2;
        return rect;
    };
    EXPECT_TRUE(Contains(px, nameCell(left, differentRow), different));
    EXPECT_FALSE(Contains(px, nameCell(left, differentRow), isolated));
    EXPECT_TRUE(Contains(px, nameCell(left, sameRow), same));
    EXPECT_FALSE(Contains(px, nameCell(left, sameRow), different));
    const CRect selected = nameCell(left, isolatedRow);
    // This point lies near the top right corner of the cell, away from a short name, so it reads
    // the background. The comparison is exact because a background is not smoothed like text.
    EXPECT_EQ(px.At(selected.right - 4, selected.top + 2), settings->GetTreeSelColor())
        << "a selected row of the active tree";
    // The size column of the different row shows its text in the same colour.
    CRect row;
    left.GetItemRect(differentRow, &row, FALSE);
    // The size column starts where the first two end: with widths of 200 and 80 it would begin at
    // x 280.
    const int sizeLeft = frame->View(0).GetColumnWidth(0) + frame->View(0).GetColumnWidth(1);
    EXPECT_TRUE(Contains(px, CRect(sizeLeft, row.top, sizeLeft + frame->View(0).GetColumnWidth(2), row.bottom),
                         different));

    // The placeholder opposite shows no text, only its background, lines and the band
    // of the linked selection.
    const auto* leftItem = reinterpret_cast<CEntityItem*>(left.GetItemData(isolatedRow));
    ASSERT_NE(leftItem->counterpart, nullptr);
    const HTREEITEM placeholder = leftItem->counterpart->treeItem;
    ASSERT_NE(placeholder, nullptr);
    const dyvex::test::Pixels rightPx = UiTestHarness::Get().Grab(right.m_hWnd);
    CRect empty = nameCell(right, placeholder);
    // The band of the linked selection runs along the bottom of the row, so the lowest 3 pixels
    // are kept out of the search for text colours.
    empty.bottom -= 3;
    EXPECT_FALSE(Contains(rightPx, empty, isolated));
    EXPECT_FALSE(Contains(rightPx, empty, same));
    CRect band;
    right.GetItemRect(placeholder, &band, FALSE);
    // The band is read on the last pixel line of the row, halfway across the name column.
    EXPECT_EQ(rightPx.At(frame->View(1).GetColumnWidth(0) / 2, band.bottom - 1), settings->GetTreeLinkedSelColor())
        << "the linked row's band";

    // A cut entry is drawn lighter.
    reinterpret_cast<CEntityItem*>(left.GetItemData(differentRow))->flags |= 0x1;
    left.Invalidate();
    UiTestHarness::Get().Pump();
    const dyvex::test::Pixels cutPx = UiTestHarness::Get().Grab(left.m_hWnd);
    EXPECT_TRUE(Contains(cutPx, nameCell(left, differentRow), MakeLighterColor(different)));
    EXPECT_FALSE(Contains(cutPx, nameCell(left, differentRow), different));
}

TEST_F(ColumnTreeViewTest, TheRowOppositeAClickedRowIsMarkedAtOnce)
{
    WriteFile(a + "/one.txt", "1");
    WriteFile(b + "/one.txt", "2");
    WriteFile(a + "/two.txt", "1");
    WriteFile(b + "/two.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CMultiSelTree& left = frame->Tree(0);
    CMultiSelTree& right = frame->Tree(1);
    const COLORREF band = GetAppSettings()->GetTreeLinkedSelColor();
    // Finds the row in the right tree and reads one pixel on its bottom line, where the band is
    // drawn. Each call takes a fresh grab, so it shows the tree as it stands at that moment.
    auto bandShown = [&](const char* name) {
        const HTREEITEM row = RowNamed(right, nullptr, name);
        CRect rect;
        right.GetItemRect(row, &rect, FALSE);
        const dyvex::test::Pixels px = UiTestHarness::Get().Grab(right.m_hWnd);
        return px.At(frame->View(1).GetColumnWidth(0) / 2, rect.bottom - 1) == band;
    };
    // Both trees drawn once with nothing selected, as the user first sees them.
    left.SelectAll(FALSE);
    right.SelectAll(FALSE);
    left.Invalidate();
    right.Invalidate();
    UiTestHarness::Get().Pump();
    // With no band at the start, one found later must come from the step just taken.
    ASSERT_FALSE(bandShown("one.txt"));

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* marked;
        const char* unmarked;
    };
    // The steps build on each other: the click puts the selection on one.txt, and the down arrow
    // moves on from there to two.txt. Swapping them would break the expected names.
    const Step steps[] = {
        {"a click on a row",
         [&] {
             CRect rect;
             left.GetItemRect(RowNamed(left, nullptr, "one.txt"), &rect, TRUE);
             // Four pixels into the label and at half the row's height, in the client coordinates
             // that mouse messages carry.
             const LPARAM at = MAKELPARAM(rect.left + 4, rect.CenterPoint().y);
             left.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
             left.SendMessage(WM_LBUTTONUP, 0, at);
         },
         "one.txt", "two.txt"},
        {"the down arrow", [&] { left.SendMessage(WM_KEYDOWN, VK_DOWN, 0); }, "two.txt", "one.txt"},
    };
    for (const Step& step : steps) {
        step.act();
        // Only the messages already caused by the step are pumped, and nothing is invalidated
        // here: the view itself has to repaint the row opposite.
        UiTestHarness::Get().Pump();
        EXPECT_TRUE(bandShown(step.marked)) << step.what;
        EXPECT_FALSE(bandShown(step.unmarked)) << step.what;
    }
}

TEST_F(ColumnTreeViewTest, TheUserOpensAndClosesBothRowsOfAPairTogether)
{
    WriteFile(a + "/sub/x.txt", "1");
    WriteFile(b + "/sub/x.txt", "2");
    // "other" is on the right only, so its row in the left tree is a placeholder, which must open
    // and close like a real folder.
    WriteFile(b + "/other/z.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    // A missing row counts as not expanded, so a failed lookup fails the expectation instead of
    // passing a null handle to the tree.
    auto expanded = [](CMultiSelTree& tree, HTREEITEM row) {
        return row && (tree.GetItemState(row, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    };
    // Each folder is opened from both sides, "other" also from its placeholder. Every case closes
    // what it opened, so the next one starts with both rows closed.
    struct Case {
        int side;
        const char* name;
    } cases[] = {{0, "sub"}, {1, "sub"}, {1, "other"}, {0, "other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from side " + std::to_string(c.side));
        CMultiSelTree& own = frame->Tree(c.side);
        CMultiSelTree& peer = frame->Tree(1 - c.side);
        HTREEITEM row = RowNamed(own, nullptr, c.name);
        HTREEITEM peerRow = RowNamed(peer, nullptr, c.name);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(peerRow, nullptr);
        // The keys act on the tree's current item, so the row has to be selected first. In a tree
        // view, plus on the numeric keypad expands the item and minus collapses it.
        own.SelectItem(row);
        own.SendMessage(WM_KEYDOWN, VK_ADD, 0);
        UiTestHarness::Get().Pump();
        EXPECT_TRUE(expanded(own, row));
        EXPECT_TRUE(expanded(peer, peerRow));
        own.SendMessage(WM_KEYDOWN, VK_SUBTRACT, 0);
        UiTestHarness::Get().Pump();
        EXPECT_FALSE(expanded(own, row));
        EXPECT_FALSE(expanded(peer, peerRow));
    }
}

TEST_F(ColumnTreeViewTest, ExpansionAndSelectionSurviveARefreshAndASort)
{
    WriteFile(a + "/sub/deep/x.txt", "1");
    WriteFile(b + "/sub/deep/x.txt", "2");
    WriteFile(a + "/sub/y.txt", "1");
    WriteFile(b + "/other/z.txt", "1");
    WriteFile(a + "/f.txt", "1");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    CMultiSelTree& left = frame->Tree(0);
    CMultiSelTree& right = frame->Tree(1);
    HTREEITEM sub = RowNamed(left, nullptr, "sub");
    ASSERT_NE(sub, nullptr);
    // Only the left row is expanded here. The check below also expects the right row of "sub" to
    // be open, so the pair must follow along for an expansion made by code too.
    left.Expand(sub, TVE_EXPAND);
    HTREEITEM deep = RowNamed(left, sub, "deep");
    ASSERT_NE(deep, nullptr);
    left.Expand(deep, TVE_EXPAND);
    // "other" exists on the right only: its left row is a placeholder, expanded too.
    HTREEITEM otherRight = RowNamed(right, nullptr, "other");
    ASSERT_NE(otherRight, nullptr);
    right.Expand(otherRight, TVE_EXPAND);
    left.SelectAll(FALSE);
    // The selected file is two levels down, so keeping it selected also needs both folders above
    // it to be found again.
    left.SetItemState(RowNamed(left, deep, "x.txt"), TVIS_SELECTED, TVIS_SELECTED);

    auto expanded = [](CMultiSelTree& tree, HTREEITEM row) {
        return row && (tree.GetItemState(row, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    };
    // Looks up every row again by name, because a refresh may replace the rows and leave the
    // handles taken earlier pointing at nothing. Exactly one selected row is allowed, so a
    // selection that was added to rather than restored would fail.
    auto check = [&](const char* when) {
        HTREEITEM s = RowNamed(left, nullptr, "sub");
        HTREEITEM d = RowNamed(left, s, "deep");
        HTREEITEM sr = RowNamed(right, nullptr, "sub");
        EXPECT_TRUE(expanded(left, s)) << when;
        EXPECT_TRUE(expanded(left, d)) << when;
        EXPECT_TRUE(expanded(right, sr)) << when << ": both rows of the pair";
        EXPECT_TRUE(expanded(right, RowNamed(right, nullptr, "other"))) << when << ": a right-only folder";
        EXPECT_FALSE(expanded(left, RowNamed(left, nullptr, "f.txt"))) << when;
        std::vector<HTREEITEM> selected;
        left.GetSelectedItems(selected);
        ASSERT_EQ(selected.size(), 1u) << when;
        EXPECT_EQ(selected[0], RowNamed(left, d, "x.txt")) << when;
    };
    frame->Refresh();
    // The compare goes on after Refresh returns, so the check waits until it is idle; the extra
    // pump then handles the messages still queued.
    ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
    UiTestHarness::Get().Pump();
    check("after a refresh");
    // Called directly instead of through a heading click, so there is no posted sort to pump for.
    frame->View(0).SortByColumn(0);
    check("after a sort");
}

} // namespace

// A selected row of the tree that does not hold the focus keeps the colour of its state
// after the rows are rebuilt (a filter toggled, the compare refreshed), in both trees,
// without a click to repaint it.
TEST_F(ColumnTreeViewTest, ASelectedRowKeepsItsStateColourWhenTheRowsAreRebuilt)
{
    // Same rows before and after it: hiding them moves the selected row up.
    WriteFile(a + "/a_same.txt", "s");
    WriteFile(b + "/a_same.txt", "s");
    WriteFile(a + "/b_same.txt", "s");
    WriteFile(b + "/b_same.txt", "s");
    WriteFile(a + "/different.txt", "1");
    WriteFile(b + "/different.txt", "2");
    WriteFile(a + "/same.txt", "s");
    WriteFile(b + "/same.txt", "s");
    CTwoDirsFrame* frame = OpenDecided();
    ASSERT_NE(frame, nullptr);
    // Wide enough for the whole name in both trees.
    Main()->MoveWindow(0, 0, 1400, 700);
    UiTestHarness::Get().Pump();
    const COLORREF different = GetAppSettings()->GetStyleColor(3, 5);
    // Black stands for a row that lost its state colour, so the two must be distinct for the
    // checks at the end to tell them apart.
    ASSERT_NE(different, RGB(0, 0, 0));
    // Looks the row up on every call, since its handle and its position can both change when the
    // rows are rebuilt.
    auto nameCell = [&](int side) {
        CMultiSelTree& tree = frame->Tree(side);
        const HTREEITEM row = RowNamed(tree, nullptr, "different.txt");
        CRect rect;
        if (row)
            tree.GetItemRect(row, &rect, TRUE);
        rect.right = frame->View(side).GetColumnWidth(0) - 2;
        return rect;
    };
    // Each of these commands is a toggle: sent once it switches the view over, sent again it
    // switches it back.
    auto onlyDifferences = [&] { frame->SendMessage(WM_COMMAND, ID_COMPARE_ONLY_SHOW_DIFF); };
    auto filterAndRefresh = [&] {
        frame->SendMessage(WM_COMMAND, ID_COMPARE_ENABLE_FILTER);
        frame->SendMessage(WM_COMMAND, ID_COMPARE_FILTER_BOX);
    };
    struct Case {
        const char* what;
        int clicked;  // the tree whose row the user clicks
        int focusTo;  // -1 the path box, else the tree given the focus afterwards
        std::function<void()> rebuild;
    };
    // The two ways of rebuilding are each tried with the click on either side, and with the focus
    // going either to the other tree or out of both trees.
    const Case cases[] = {
        {"only differences, left clicked, focus to the right tree", 0, 1, onlyDifferences},
        {"only differences, right clicked, focus to the left tree", 1, 0, onlyDifferences},
        {"only differences, left clicked, focus to the path box", 0, -1, onlyDifferences},
        {"filter, left clicked, focus to the right tree", 0, 1, filterAndRefresh},
        {"filter, right clicked, focus to the left tree", 1, 0, filterAndRefresh},
        {"filter, left clicked, focus to the path box", 0, -1, filterAndRefresh},
    };
    for (const Case& c : cases) {
        CMultiSelTree& clicked = frame->Tree(c.clicked);
        const CRect cell = nameCell(c.clicked);
        // The real click selects the row and gives its tree the focus; the lines after it take the
        // focus away again, which is the condition under test. The cell is measured just before,
        // since an earlier case may have moved the row.
        UiTestHarness::Get().Click(clicked.m_hWnd, CPoint(cell.left + 4, cell.CenterPoint().y));
        if (c.focusTo >= 0)
            frame->Tree(c.focusTo).SetFocus();
        else
            ::SetFocus(frame->PathBox(0).m_hWnd);
        UiTestHarness::Get().Pump();
        // Two rounds: the first rebuilds the rows by switching over, the second by switching back,
        // so the next case starts from the state this one found.
        for (int toggle = 0; toggle < 2; ++toggle) {
            c.rebuild();
            ASSERT_TRUE(PumpUntil([&] { return !frame->Compare().IsBusy(); }));
            UiTestHarness::Get().Pump();
            for (int side = 0; side < 2; ++side) {
                // The differing file has to stay listed under either filter. Checking that first
                // means the cell measured below belongs to a row that exists.
                ASSERT_NE(RowNamed(frame->Tree(side), nullptr, "different.txt"), nullptr) << c.what;
                const dyvex::test::Pixels px = UiTestHarness::Get().Grab(frame->Tree(side).m_hWnd);
                CRect text = nameCell(side);
                // Trims 2 pixels from each edge, so that a line or frame around the cell is not
                // taken for black text.
                text.DeflateRect(2, 2);
                // The colour must be there and black must not, within the same distance of 40.
                // Looking for the colour alone would accept a row drawn only partly in it.
                EXPECT_TRUE(Contains(px, text, different)) << c.what << ", toggle " << toggle << ", side " << side;
                EXPECT_FALSE(Contains(px, text, RGB(0, 0, 0))) << c.what << ", toggle " << toggle << ", side " << side;
            }
        }
    }
}

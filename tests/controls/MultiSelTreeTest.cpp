// The multi-select tree offscreen, driven by mouse and keys: clicks with Ctrl and Shift,
// right clicks, the rubber band with its scrolling on the test clock, Escape, a quit
// request during a drag, the arrow keys, the selection veto, the caret bit, and the
// queries after collapsing and deleting rows.
#include <gtest/gtest.h>

#include "controls/EntityTreeFixture.h"
#include "controls/MultiSelTree.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Messages.h"
#include "platform/base/UiHooks.h"

using dyvex::test::kCtrl;
using dyvex::test::kShift;
using entity_test::ByPath;
using entity_test::Entry;
using entity_test::kRow;

namespace {

// The tests act on the left tree. The right one shows the same rows, so it can be checked as the
// partner that has to follow scrolling and expanding.
class MultiSelTreeTest : public entity_test::TreePairFixture<CMultiSelTree> {
protected:
    // Both sides get the same entries, so each row has a counterpart. Numbering from 100 keeps the
    // names equally long, which lets text order and row order agree: ShowFiles(8) gives f100 to
    // f107, and row 3 is f103.
    void ShowFiles(int count)
    {
        std::vector<Entry> files;
        for (int i = 0; i < count; ++i)
            files.push_back({L"f" + std::to_wstring(100 + i)});
        Show(files, files);
    }
    // Finds the row by its name, not by its position on screen, so it still works after scrolling.
    // Side 0 is the left tree, side 1 the right.
    HTREEITEM File(int i, int side = 0) const { return RowOf(side, L"f" + std::to_wstring(100 + i)); }
    // The selection of the left tree in visible order: "f101 f103".
    std::wstring Selection() const
    {
        // The rows are joined in the order GetSelectedItems returns them and are not sorted here,
        // so each comparison with this string checks the order too. Only a row's own text appears:
        // the entry d/x reads "x".
        std::vector<HTREEITEM> rows;
        left.GetSelectedItems(rows);
        std::wstring out;
        for (HTREEITEM r : rows)
            out += (out.empty() ? L"" : L" ") + std::wstring(left.GetItemText(r).GetString());
        return out;
    }
    // The middle of a row in client coordinates, counted from the top of the client area. It names
    // the row with that index only while the tree is scrolled to the top and no expanded branch
    // shifts the rows.
    CPoint RowPoint(int row, int x = 30) const { return CPoint(x, row * kRow + kRow / 2); }
    // Click takes the button before the modifiers, the reverse of the order here.
    void ClickRow(int row, UINT mods = 0, UINT button = MK_LBUTTON) { h->Click(left.m_hWnd, RowPoint(row), button, mods); }
};

TEST_F(MultiSelTreeTest, ClicksWithCtrlAndShift)
{
    ShowFiles(8);
    struct Step {
        int row;
        UINT mods;
        const wchar_t* selection;
        int anchor;
    };
    // Each step starts from the selection and anchor the step before left, so the order matters.
    // The Ctrl click that unselects row 1 still makes it the anchor, which is why Shift on row 5
    // gives rows 1 to 5. Shift on row 3 then shrinks the range to 1 to 3: it replaces the old
    // range, and the anchor stays at 1.
    const Step steps[] = {
        {1, 0, L"f101", 1},
        {3, kCtrl, L"f101 f103", 3},
        {1, kCtrl, L"f103", 1},  // Ctrl on a selected row unselects it alone
        {5, kShift, L"f101 f102 f103 f104 f105", 1},
        {3, kShift, L"f101 f102 f103", 1},
        {4, kCtrl | kShift, L"f101 f102 f103 f104", 1},
        {2, 0, L"f102", 2},
    };
    int clicks = 0;
    for (const Step& s : steps) {
        ClickRow(s.row, s.mods);
        ++clicks;
        EXPECT_EQ(Selection(), s.selection) << "row " << s.row << " mods " << s.mods;
        EXPECT_EQ(left.anchor, File(s.anchor)) << "row " << s.row << " mods " << s.mods;
        // One notification for each click, whatever the modifiers, so the total has to equal the
        // number of steps done.
        EXPECT_EQ(leftView.Notes(NM_CLICK), clicks);
        EXPECT_FALSE(left.IsTrackingMouse());
    }
    EXPECT_EQ(left.GetSelectedItem(), File(2)) << "the clicked row is the caret";
    EXPECT_EQ(left.GetSingleSelectedItem(), File(2));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(MultiSelTreeTest, ShiftClickWithoutAnchorStartsAtTheRoot)
{
    ShowFiles(6);
    // No click came before, so there is no anchor yet and the range runs from row 0 to row 3.
    ClickRow(3, kShift);
    EXPECT_EQ(Selection(), L"f100 f101 f102 f103");
}

TEST_F(MultiSelTreeTest, ShiftClickOnEmptySpaceChangesNothing)
{
    ShowFiles(3);
    ClickRow(1);
    const int clicks = leftView.Notes(NM_CLICK);
    // Row 7 of a three-row list is blank space but still inside the client area, which holds ten
    // rows, so the tree does receive the click.
    ClickRow(7, kShift);  // below the last row
    EXPECT_EQ(Selection(), L"f101");
    EXPECT_EQ(leftView.Notes(NM_CLICK), clicks);
    ClickRow(7);  // a plain click there clears the selection
    EXPECT_EQ(Selection(), L"");
    // One more than before the Shift click, which shows that the Shift click sent no notification.
    EXPECT_EQ(leftView.Notes(NM_CLICK), clicks + 1);
}

TEST_F(MultiSelTreeTest, RightClicksKeepOrReplaceTheSelection)
{
    ShowFiles(6);
    ClickRow(1);
    ClickRow(2, kCtrl);
    ClickRow(4, kCtrl);
    ClickRow(2, 0, MK_RBUTTON);
    EXPECT_EQ(Selection(), L"f101 f102 f104") << "a right click on a selected row keeps them all";
    EXPECT_EQ(leftView.Notes(NM_RCLICK), 1);
    EXPECT_GE(leftView.Count(WM_CONTEXTMENU), 1) << "the context menu follows the release";
    // Row 3 lies between selected rows but is not selected itself, so this right click acts like a
    // plain click: it drops the other three and moves the anchor.
    ClickRow(3, 0, MK_RBUTTON);
    EXPECT_EQ(Selection(), L"f103");
    EXPECT_EQ(left.anchor, File(3));
}

TEST_F(MultiSelTreeTest, ABandSelectsTheRowsItCrossesAndGivesBackTheOthers)
{
    ShowFiles(8);
    // Gives the band something to drop. A press without Ctrl clears row 6 at once, and it does not
    // come back when the band shrinks.
    ClickRow(6);
    // From row 1 down to row 4, then back up to row 2: rows 3 and 4 leave the band.
    h->MouseDown(left.m_hWnd, RowPoint(1, 120));
    EXPECT_TRUE(left.IsTrackingMouse());
    EXPECT_EQ(Selection(), L"f101");
    // Steps of 6 pixels may stop up to 5 pixels above the middle of row 4. That has to be inside
    // the row still, or f104 would be missing below.
    for (int y = RowPoint(1).y; y <= RowPoint(4).y; y += 6)
        h->MouseMove(left.m_hWnd, {150, y}, MK_LBUTTON);
    EXPECT_EQ(Selection(), L"f101 f102 f103 f104");
    EXPECT_FALSE(left.GetBandRect().IsRectEmpty());
    h->MouseMove(left.m_hWnd, {150, RowPoint(2).y}, MK_LBUTTON);
    EXPECT_EQ(Selection(), L"f101 f102");
    h->MouseUp(left.m_hWnd, {150, RowPoint(2).y});
    EXPECT_FALSE(left.IsTrackingMouse());
    EXPECT_TRUE(left.GetBandRect().IsRectEmpty());
    EXPECT_EQ(Selection(), L"f101 f102");
    // The anchor is the row where the press began, not row 2 where the button was released.
    EXPECT_EQ(left.anchor, File(1));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(MultiSelTreeTest, ABandWithCtrlTogglesTheSavedRows)
{
    ShowFiles(8);
    ClickRow(2);
    ClickRow(5, kCtrl);
    h->MouseDown(left.m_hWnd, RowPoint(4, 120), MK_LBUTTON, kCtrl);
    // Row 5 stays under the band for several moves. Its state is worked out from the one saved at
    // the press; toggling the current state would flip it again with each move. Rows 2 and 5
    // saved, with 4 to 6 in the band, leave 2, 4 and 6.
    for (int y = RowPoint(4).y; y <= RowPoint(6).y; y += 6)
        h->MouseMove(left.m_hWnd, {150, y}, MK_LBUTTON, kCtrl);
    h->MouseUp(left.m_hWnd, {150, RowPoint(6).y}, MK_LBUTTON, kCtrl);
    // Row 5 was selected before: the band deselects it; rows 4 and 6 join; row 2 stays.
    EXPECT_EQ(Selection(), L"f102 f104 f106");
}

TEST_F(MultiSelTreeTest, AMoveShorterThanTheDragDistanceIsAClick)
{
    ShowFiles(6);
    ClickRow(3);
    h->MouseDown(left.m_hWnd, RowPoint(1));
    // A move of exactly the system's drag distance on both axes does not yet start a band; the
    // pointer has to go beyond it.
    h->MouseMove(left.m_hWnd, RowPoint(1) + CPoint(GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)), MK_LBUTTON);
    EXPECT_TRUE(left.GetBandRect().IsRectEmpty());
    h->MouseUp(left.m_hWnd, RowPoint(1));
    EXPECT_EQ(Selection(), L"f101");
    // One click from ClickRow(3) and one from this press, which counts as a click although the
    // pointer moved.
    EXPECT_EQ(leftView.Notes(NM_CLICK), 2);
}

TEST_F(MultiSelTreeTest, EscapeDuringADragClearsTheWholeSelection)
{
    ShowFiles(6);
    ClickRow(4);
    h->MouseDown(left.m_hWnd, RowPoint(1, 120), MK_LBUTTON, kCtrl);
    for (int y = RowPoint(1).y; y <= RowPoint(3).y; y += 6)
        h->MouseMove(left.m_hWnd, {150, y}, MK_LBUTTON, kCtrl);
    EXPECT_EQ(Selection(), L"f101 f102 f103 f104");
    // Escape does not go back to the selection from before the drag: row 4, selected earlier and
    // kept by Ctrl, is cleared as well.
    h->Key(dyvex::test::Key::Escape);
    EXPECT_FALSE(left.IsTrackingMouse());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(Selection(), L"");
    // The button is still down after Escape. Its late release must not count as a click and select
    // the row under the pointer.
    h->MouseUp(left.m_hWnd, {150, RowPoint(3).y});
    EXPECT_EQ(Selection(), L"");
}

TEST_F(MultiSelTreeTest, HoldingThePointerBelowKeepsScrollingEveryPeriod)
{
    ShowFiles(40);
    h->MouseDown(left.m_hWnd, RowPoint(1, 120));
    h->MouseMove(left.m_hWnd, {150, RowPoint(5).y}, MK_LBUTTON);
    // Ten rows fit in the client area, so this point is 15 pixels below its lower edge.
    h->MouseMove(left.m_hWnd, {150, 10 * kRow + 15}, MK_LBUTTON);  // below the client area
    const int start = left.GetScrollPos(SB_VERT);
    EXPECT_EQ(start, 1) << "the move itself scrolls one line";
    // The pointer stays still, so only the timer can scroll. Four periods take the position from 1
    // to 5, one line each, and both trees have to agree after every tick.
    for (int tick = 1; tick <= 4; ++tick) {
        h->AdvanceClock(CMultiSelTree::kBandTimerPeriod);
        EXPECT_EQ(left.GetScrollPos(SB_VERT), start + tick);
        EXPECT_EQ(right.GetScrollPos(SB_VERT), start + tick) << "the partner follows";
    }
    // The band reaches the rows scrolled into view.
    EXPECT_TRUE(left.IsSelected(File(11)));
    // At scroll position 5 the first row in view is row 5. Row 1, where the press began, has left
    // the view but stays selected, so the band is fixed to the rows and not to the window.
    EXPECT_TRUE(left.IsSelected(File(1)));
    // One unit short of the fifth period, so the position must still be 5.
    h->AdvanceClock(CMultiSelTree::kBandTimerPeriod - 1);
    EXPECT_EQ(left.GetScrollPos(SB_VERT), start + 4) << "not before the period is over";
    h->MouseUp(left.m_hWnd, {150, 10 * kRow + 15});
    h->AdvanceClock(10 * CMultiSelTree::kBandTimerPeriod);
    EXPECT_EQ(left.GetScrollPos(SB_VERT), start + 4) << "the timer ends with the drag";
}

TEST_F(MultiSelTreeTest, AQuitRequestDuringADragIsNotSwallowed)
{
    ShowFiles(6);
    // Takes away a quit request that may be pending already, so that the check below sees only the
    // one posted here.
    h->TakeQuit();
    h->MouseDown(left.m_hWnd, RowPoint(1, 120));
    h->MouseMove(left.m_hWnd, {150, RowPoint(3).y}, MK_LBUTTON);
    // Posted while the button is held. Handling the drag must leave the request and its exit code
    // to whoever asks for them afterwards.
    PostQuitMessage(7);
    h->Pump();
    int code = 0;
    EXPECT_TRUE(h->TakeQuit(&code));
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(left.IsTrackingMouse());
    // The quit request did not end the drag, so the test has to end it.
    h->MouseUp(left.m_hWnd, {150, RowPoint(3).y});
}

TEST_F(MultiSelTreeTest, LosingTheCaptureEndsTheDrag)
{
    ShowFiles(6);
    h->MouseDown(left.m_hWnd, RowPoint(1, 120));
    ASSERT_TRUE(left.IsTrackingMouse());
    // The capture goes without a button release. The drag ends, but unlike after Escape the row
    // selected by the press stays selected.
    ReleaseCapture();
    h->Pump();
    EXPECT_FALSE(left.IsTrackingMouse());
    EXPECT_EQ(Selection(), L"f101");
}

TEST_F(MultiSelTreeTest, ArrowKeysMoveExtendOrOnlyMoveTheCaret)
{
    ShowFiles(5);
    ClickRow(1);
    struct Step {
        int key;
        UINT mods;
        const wchar_t* selection;
        int caret;
    };
    // The steps build on each other. Shift extends from the row of the last plain move, so
    // Shift+Up takes f104 out again. Ctrl+Down leaves f102 and f103 selected and puts the caret on
    // row 4; the plain Up that follows starts at that caret and therefore lands on row 3.
    const Step steps[] = {
        {dyvex::test::Key::Down, 0, L"f102", 2},
        {dyvex::test::Key::Down, kShift, L"f102 f103", 3},
        {dyvex::test::Key::Down, kShift, L"f102 f103 f104", 4},
        {dyvex::test::Key::Up, kShift, L"f102 f103", 3},
        {dyvex::test::Key::Down, kCtrl, L"f102 f103", 4},  // only the caret moves
        {dyvex::test::Key::Up, 0, L"f103", 3},
        {dyvex::test::Key::Up, 0, L"f102", 2},
    };
    for (const Step& s : steps) {
        h->Key(s.key, s.mods);
        EXPECT_EQ(Selection(), s.selection) << "key " << s.key << " mods " << s.mods;
        EXPECT_EQ(left.GetSelectedItem(), File(s.caret)) << "key " << s.key << " mods " << s.mods;
        EXPECT_TRUE(left.GetItemState(File(s.caret), TVIS_FOCUSED) & TVIS_FOCUSED);
    }
    // One for each step of the table; the number has to change with it.
    EXPECT_EQ(pane.Count(WM_KEYDOWN), 7) << "the pane hears each move";
}

TEST_F(MultiSelTreeTest, DownOnTheLastRowKeepsItSelectedAndInView)
{
    ShowFiles(30);
    left.SelectItem(File(29));
    // Scrolls the selected last row out of view, so that the key has something to bring back.
    left.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    left.SetFocus();
    h->Pump();
    h->Key(dyvex::test::Key::Down);
    EXPECT_EQ(Selection(), L"f129");
    // 30 rows less the 10 that fit give 20 as the last scroll position.
    EXPECT_EQ(left.GetScrollPos(SB_VERT), 20);
    EXPECT_EQ(right.GetScrollPos(SB_VERT), 20);
}

TEST_F(MultiSelTreeTest, LeftAndRightCollapseAndExpandBothSides)
{
    Show({{L"d/"}, {L"d/x"}, {L"e"}}, {{L"d/"}, {L"d/x"}, {L"e"}});
    ClickRow(0);
    h->Key(dyvex::test::Key::Right);
    EXPECT_TRUE(left.GetItemState(RowOf(0, L"d"), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(right.GetItemState(RowOf(1, L"d"), TVIS_EXPANDED) & TVIS_EXPANDED);
    h->Key(dyvex::test::Key::Left);
    EXPECT_FALSE(left.GetItemState(RowOf(0, L"d"), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_FALSE(right.GetItemState(RowOf(1, L"d"), TVIS_EXPANDED) & TVIS_EXPANDED);
    // Carrying the expansion across must leave the flag at 1 on both sides.
    EXPECT_EQ(left.syncWithPartner, 1);
    EXPECT_EQ(right.syncWithPartner, 1);
}

TEST_F(MultiSelTreeTest, ReturnGoesToThePaneAndActivates)
{
    ShowFiles(3);
    ClickRow(1);
    h->Key(dyvex::test::Key::Return, 0, L"\r");
    EXPECT_EQ(pane.Count(WM_KEYDOWN), 1);
    EXPECT_EQ(pane.Count(WM_ENTITY_ACTIVATE), 1);
}

TEST_F(MultiSelTreeTest, TheParentMayVetoASelection)
{
    ShowFiles(3);
    leftView.vetoSelChanging = 1;
    // The view refuses the change, so the call has to leave both the row's bit and the count as
    // they were.
    left.SetItemState(File(1), TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_FALSE(left.IsSelected(File(1)));
    EXPECT_EQ(left.GetSelectedCount(), 0u);
    leftView.vetoSelChanging = 0;
    // Drops what the refused attempt left, so that the two notes checked below belong to the
    // accepted change: first the question, then the report.
    leftView.notes.clear();
    left.SetItemState(File(1), TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_TRUE(left.IsSelected(File(1)));
    ASSERT_EQ(leftView.notes.size(), 2u);
    EXPECT_EQ(leftView.notes[0].code, static_cast<UINT>(TVN_SELCHANGINGW));
    EXPECT_EQ(leftView.notes[1].code, static_cast<UINT>(TVN_SELCHANGEDW));
    EXPECT_EQ(leftView.notes[0].item, File(1));
    EXPECT_EQ(leftView.notes[1].item, File(1));
    // Without the emulated selection the bit is set without asking.
    left.multiSelect = 0;
    leftView.vetoSelChanging = 1;
    left.SetItemState(File(2), TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_TRUE(left.IsSelected(File(2)));
}

TEST_F(MultiSelTreeTest, TheFocusedBitMeansTheCaret)
{
    ShowFiles(4);
    left.SetItemState(File(2), TVIS_FOCUSED, TVIS_FOCUSED);
    EXPECT_EQ(left.GetSelectedItem(), File(2));
    EXPECT_FALSE(left.IsSelected(File(2))) << "moving the caret alone selects nothing";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((left.GetItemState(File(i), TVIS_FOCUSED | TVIS_SELECTED) & TVIS_FOCUSED) != 0, i == 2) << i;
    TVITEM tvi{};
    tvi.mask = TVIF_HANDLE | TVIF_STATE;
    tvi.hItem = File(2);
    tvi.stateMask = TVIS_FOCUSED;
    ASSERT_TRUE(left.GetItem(&tvi));
    // Row 2 is the caret but not selected, and just the focused bit was asked for, so GetItem must
    // return that bit alone.
    EXPECT_EQ(tvi.state, static_cast<UINT>(TVIS_FOCUSED));
    EXPECT_EQ(tvi.stateMask, static_cast<UINT>(TVIS_FOCUSED));
    // The rows selected before keep their selection when the caret moves.
    left.SetItemState(File(0), TVIS_SELECTED, TVIS_SELECTED);
    left.SetItemState(File(2), TVIS_SELECTED, TVIS_SELECTED);
    // The caret moves from row 2 to row 3 in the same call that selects row 3. Rows 0 and 2 must
    // not lose their selection through it.
    left.SetItemState(File(3), TVIS_SELECTED | TVIS_FOCUSED, TVIS_SELECTED | TVIS_FOCUSED);
    EXPECT_EQ(Selection(), L"f100 f102 f103");
    // Taking the bit from the caret does nothing.
    left.SetItemState(File(3), 0, TVIS_FOCUSED);
    EXPECT_EQ(left.GetSelectedItem(), File(3));
}

TEST_F(MultiSelTreeTest, QueriesSkipCollapsedBranchesAndForgetDeletedRows)
{
    Show({{L"d/"}, {L"d/x"}, {L"d/y"}, {L"e"}, {L"g"}}, {{L"d/"}, {L"d/x"}, {L"d/y"}, {L"e"}, {L"g"}});
    HTREEITEM d = RowOf(0, L"d");
    left.Expand(d, TVE_EXPAND);
    HTREEITEM x = RowOf(0, L"d/x");
    HTREEITEM e = RowOf(0, L"e");
    HTREEITEM g = RowOf(0, L"g");
    left.SelectRange(g, x, FALSE);  // either order
    EXPECT_EQ(Selection(), L"x y e g");
    EXPECT_EQ(left.GetNextSelectedItem(d), x) << "from a row that is not selected";
    EXPECT_EQ(left.GetNextSelectedItem(e), g);
    EXPECT_EQ(left.GetNextSelectedItem(g), nullptr);
    // Hides x and y, so the count falls from four to two although their marks stay.
    left.Expand(d, TVE_COLLAPSE);
    EXPECT_EQ(left.GetSelectedCount(), 2u);
    EXPECT_EQ(left.GetFirstSelectedItem(), e);
    EXPECT_TRUE(left.IsSelected(x)) << "still marked inside the collapsed branch";
    left.SelectAll(FALSE);
    EXPECT_FALSE(left.HasSelection());
    left.Expand(d, TVE_EXPAND);
    EXPECT_EQ(Selection(), L"x y") << "clearing touched the visible rows only";
    // Puts the anchor inside the branch about to be deleted. Deleting d removes x as well, and an
    // anchor left behind would be a handle to a row that is gone.
    left.anchor = x;
    left.DeleteItem(d);
    EXPECT_FALSE(left.HasSelection());
    EXPECT_EQ(left.anchor, nullptr);
    left.SelectAll(TRUE);
    EXPECT_EQ(Selection(), L"e g");
    // The excepted row is left as it is, not set to the opposite: g stays selected after this call
    // and also after the next one with TRUE.
    left.SelectAllExcept(FALSE, g);
    EXPECT_EQ(Selection(), L"g");
    left.SelectAllExcept(TRUE, g);
    EXPECT_EQ(Selection(), L"e g");
    left.DeleteAllItems();
    EXPECT_EQ(left.GetSelectedCount(), 0u);
    EXPECT_EQ(left.GetFirstSelectedItem(), nullptr);
}

TEST_F(MultiSelTreeTest, ALargeSelectionKeepsTheVisibleOrder)
{
    // More rows than are placed one by one: the order comes from a walk of the rows.
    std::vector<Entry> entries{{L"d/"}};
    for (int i = 0; i < 70; ++i)
        entries.push_back({L"d/k" + std::to_wstring(100 + i)});
    for (int i = 0; i < 10; ++i)
        entries.push_back({L"e" + std::to_wstring(i)});
    Show(entries, entries);
    HTREEITEM d = RowOf(0, L"d");
    left.Expand(d, TVE_EXPAND);
    left.SelectAll(TRUE);
    // The folder, its 70 children and the 10 rows after it.
    EXPECT_EQ(left.GetSelectedCount(), 81u);
    std::vector<HTREEITEM> rows;
    left.GetSelectedItems(rows);
    // The expected order comes from walking the visible rows, independently of how the tree sorts
    // its selection.
    std::vector<HTREEITEM> shown;
    for (HTREEITEM r = left.GetRootItem(); r; r = left.GetNextVisibleItem(r))
        shown.push_back(r);
    EXPECT_EQ(rows, shown);
    EXPECT_EQ(left.GetNextSelectedItem(RowOf(0, L"d/k169")), RowOf(0, L"e0"));
    left.Expand(d, TVE_COLLAPSE);
    // 81 less the 70 hidden children. Clearing now reaches these 11 rows only, so the 70 marks
    // show again once d is expanded.
    EXPECT_EQ(left.GetSelectedCount(), 11u);
    EXPECT_EQ(left.GetNextSelectedItem(d), RowOf(0, L"e0"));
    left.SelectAll(FALSE);
    EXPECT_FALSE(left.HasSelection());
    left.Expand(d, TVE_EXPAND);
    EXPECT_EQ(left.GetSelectedCount(), 70u);
}

TEST_F(MultiSelTreeTest, DeactivationClearsTheSelectionUnlessPicking)
{
    ShowFiles(4);
    left.Activate(FALSE);
    left.SelectRange(File(0), File(2), FALSE);
    // While picking, Deactivate must keep the selection; with the mode back at 0 the same call
    // clears it.
    left.pickMode = 1;
    left.Deactivate(FALSE);
    EXPECT_EQ(Selection(), L"f100 f101 f102");
    left.Activate(FALSE);
    left.pickMode = 0;
    left.Deactivate(FALSE);
    EXPECT_EQ(Selection(), L"");
    // Picking: a click leaves only the clicked row, Ctrl or not.
    left.pickMode = 1;
    ClickRow(1);
    ClickRow(3, kCtrl);
    EXPECT_EQ(Selection(), L"f103");
}

TEST_F(MultiSelTreeTest, FirstFocusKeepsTheOwnersSelection)
{
    ShowFiles(3);
    // Selected before the tree has ever had the focus. Ending with f101 shows that the first focus
    // did not choose a row of its own.
    left.SetItemState(File(1), TVIS_SELECTED, TVIS_SELECTED);
    left.SetFocus();
    h->Pump();
    EXPECT_EQ(left.firstFocus, 0);
    EXPECT_EQ(Selection(), L"f101");
}

TEST_F(MultiSelTreeTest, WithoutMultipleSelectionTheControlSelectsOneRow)
{
    ShowFiles(4);
    left.multiSelect = 0;
    ClickRow(1);
    EXPECT_FALSE(left.IsTrackingMouse());
    EXPECT_EQ(left.GetSelectedItem(), File(1));
    EXPECT_EQ(Selection(), L"f101") << "the queries follow the control's own selection";
    // Ctrl adds nothing here: f101 gives way to f102.
    ClickRow(2, kCtrl);
    EXPECT_EQ(Selection(), L"f102");
    h->Key(dyvex::test::Key::Down);
    EXPECT_EQ(Selection(), L"f103");
}

TEST_F(MultiSelTreeTest, AnExpandButtonClickOnlyToggles)
{
    Show({{L"d/"}, {L"d/x"}, {L"e"}}, {{L"d/"}, {L"d/x"}, {L"e"}});
    // With d collapsed, row 1 is e. It has to stay selected when the button of row 0 is clicked.
    ClickRow(1);
    h->Click(left.m_hWnd, {5, kRow / 2});
    EXPECT_TRUE(left.GetItemState(RowOf(0, L"d"), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(right.GetItemState(RowOf(1, L"d"), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(Selection(), L"e");
}

} // namespace

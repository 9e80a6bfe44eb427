// The entity tree offscreen: rows from the model under each filter, images, the fill in
// the other side's order, refreshes, states raised to the root, activation with the
// shared scroll bars, and the partner kept in step (expansion, wheel, Enter).
#include <gtest/gtest.h>

#include "controls/EntityTree.h"
#include "controls/EntityTreeFixture.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/controls/ScrollBar.h"

using entity_test::ByPath;
using entity_test::Entry;
using entity_test::kRow;

namespace {

// Counts the expansions the tree is asked for, to see that a mirrored expansion does not
// come back.
class CountingTree : public CEntityTree {
public:
    // TVM_EXPAND messages received by this tree. A click on the expand button is handled inside
    // the control without that message, so a count here means that code asked for the expansion.
    int expandRequests = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counted before the base class runs and then passed on unchanged, so the tree behaves as
        // it would without the counter.
        if (message == TVM_EXPAND)
            ++expandRequests;
        return CEntityTree::WindowProc(message, wParam, lParam);
    }
};

using EntityTreeTest = entity_test::TreePairFixture<CountingTree>;

// A path ending in a slash is a folder, and the number is the entry's state. The sides differ in
// lone.c and far.c, so pairing gives the left a placeholder for far.c and the right one for
// lone.c, and the row counts stay equal.
const std::vector<Entry> kLeft = {{L"diff/", 6}, {L"diff/d.c", 6}, {L"diff/s.c", 2},
                                  {L"same/", 2}, {L"same/a.c", 2}, {L"lone.c", 4}};
const std::vector<Entry> kRight = {{L"diff/", 6}, {L"diff/d.c", 6}, {L"diff/s.c", 2},
                                   {L"same/", 2}, {L"same/a.c", 2}, {L"far.c", 4}};

TEST_F(EntityTreeTest, RowsPerFilterWithImagesAndBlankLabels)
{
    Show(kLeft, kRight);
    struct Case {
        TEntityFilter filter;
        // Expected rows as text: two spaces per level, the label, then the image in brackets. The
        // -2 of a placeholder is the tree control's value for no image (I_IMAGENONE).
        const wchar_t* leftRows;
        const wchar_t* rightRows;
    };
    // Folders show image 1, files 3, placeholders (kind unset) none, with a blank label.
    const Case cases[] = {
        {1, L"diff[1]\n  d.c[3]\n  s.c[3]\nsame[1]\n  a.c[3]\n [-2]\nlone.c[3]\n",
         L"diff[1]\n  d.c[3]\n  s.c[3]\nsame[1]\n  a.c[3]\nfar.c[3]\n [-2]\n"},
        {2, L"diff[1]\n  s.c[3]\nsame[1]\n  a.c[3]\n", L"diff[1]\n  s.c[3]\nsame[1]\n  a.c[3]\n"},
        {3, L"diff[1]\n  d.c[3]\n [-2]\nlone.c[3]\n", L"diff[1]\n  d.c[3]\nfar.c[3]\n [-2]\n"},
        {4, L" [-2]\nlone.c[3]\n", L"far.c[3]\n [-2]\n"},
        {5, L"diff[1]\n  d.c[3]\n", L"diff[1]\n  d.c[3]\n"},
    };
    // Both trees are emptied and filled again from the same models for each filter, so the rows
    // recorded in the items have to be replaced on every pass.
    for (const Case& c : cases) {
        for (int s = 0; s < 2; ++s) {
            CEntityTree& tree = s ? static_cast<CEntityTree&>(right) : left;
            tree.DeleteAllItems();
            for (CEntityItem* item : model[s].roots)
                tree.InsertEntity(item, nullptr, c.filter, FALSE);
            EXPECT_EQ(Rows(tree), s ? c.rightRows : c.leftRows) << "filter " << c.filter << " side " << s;
        }
    }
    // A row left out leaves its item, and everything below it, without a row.
    EXPECT_EQ(ByPath(model[0].roots, L"same")->treeItem, nullptr);
    // The last filter was 5, which shows the state 6 rows. The folder "same" had a row under
    // filters 1 and 2, so a handle left over from those passes would show up here.
    EXPECT_EQ(ByPath(model[0].roots, L"same/a.c")->treeItem, nullptr);
    // Nothing is inserted for a null item or for one the filter rejects: "same" has state 2, which
    // filter 5 leaves out. Both report it by returning a null row.
    EXPECT_EQ(left.InsertEntity(nullptr, nullptr, 1, FALSE), nullptr);
    EXPECT_EQ(left.InsertEntity(ByPath(model[0].roots, L"same"), nullptr, 5, FALSE), nullptr);
}

TEST_F(EntityTreeTest, ImageFollowsIconThenKindAndNoneWithoutKind)
{
    struct Case {
        int kind, icon, image;
    };
    // An icon wins over the kind, so kind 2 with icon 9 shows 9. Without an icon, kind 0 gives 1,
    // kind 5 gives 5, and kinds 2 and 7 both give 3. An unset kind shows no image even when an
    // icon is set.
    const Case cases[] = {{0, CEntityItem::kUnset, 1},  {5, CEntityItem::kUnset, 5}, {2, CEntityItem::kUnset, 3},
                          {7, CEntityItem::kUnset, 3},  {2, 9, 9},                   {CEntityItem::kUnset, 9, -2}};
    for (const Case& c : cases) {
        CEntityItem item(CString(L"x"));
        item.kind = c.kind;
        item.icon = c.icon;
        HTREEITEM row = left.InsertEntity(&item, nullptr, 1, FALSE);
        ASSERT_NE(row, nullptr);
        int image = 0, selected = 0;
        left.GetItemImage(row, image, selected);
        EXPECT_EQ(image, c.image) << c.kind << "/" << c.icon;
        EXPECT_EQ(selected, c.image);
        // The row carries the item's address and the item carries the row's handle. The two links
        // have to agree, since code goes from one to the other in both directions.
        EXPECT_EQ(left.GetItemData(row), reinterpret_cast<DWORD_PTR>(&item));
        EXPECT_EQ(item.treeItem, row);
        // The item is local to this pass and the row holds its address, so the row has to go
        // before the item does.
        left.DeleteAllItems();
    }
    // With the text left to the owner, the row has none.
    left.noItemText = 1;
    CEntityItem item(CString(L"named"));
    HTREEITEM row = left.InsertEntity(&item, nullptr, 1, FALSE);
    EXPECT_EQ(left.GetItemText(row), CString());
}

TEST_F(EntityTreeTest, DisplayFlagsChooseTheLabel)
{
    CEntityItem item(CString(L"int CFoo::Bar(int a)"));
    item.kind = 1;
    // With flags 12 (4 and 8 together) the label loses the return type and the class name but
    // keeps the parameters: "int CFoo::Bar(int a)" becomes "Bar(int a)".
    left.displayFlags = 12;
    HTREEITEM row = left.InsertEntity(&item, nullptr, 1, FALSE);
    EXPECT_EQ(left.GetItemText(row), CString(L"Bar(int a)"));
}

TEST_F(EntityTreeTest, FillViaCounterpartFollowsTheOtherSidesOrder)
{
    model[0].Build({{L"d/"}, {L"d/x"}, {L"d/y"}, {L"d/z"}});
    model[1].Build({{L"d/"}, {L"d/x"}, {L"d/y"}, {L"d/z"}});
    model[0].roots.PairWithList(&model[1].roots);
    // The right side alone in another order.
    CEntityList& rightChildren = model[1].roots.GetHead()->children;
    // The pointers are copied out first because RemoveAll empties the list. The same items are
    // then added from the back, which turns x, y, z into z, y, x without touching their pairing.
    std::vector<CEntityItem*> reversed(rightChildren.begin(), rightChildren.end());
    rightChildren.RemoveAll();
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
        rightChildren.AddTail(*it);
    // With TRUE as the last argument the left rows come out in the order of the right side's
    // children. With FALSE, below, the left list's own order is used, although the pairing is the
    // same.
    left.InsertEntity(model[0].roots.GetHead(), nullptr, 1, TRUE);
    EXPECT_EQ(Rows(left), L"d[1]\n  z[3]\n  y[3]\n  x[3]\n");
    left.DeleteAllItems();
    left.InsertEntity(model[0].roots.GetHead(), nullptr, 1, FALSE);
    EXPECT_EQ(Rows(left), L"d[1]\n  x[3]\n  y[3]\n  z[3]\n");
}

TEST_F(EntityTreeTest, ExpandAllOpensEveryRowWithChildren)
{
    // Set before Show, because the flag has to be in place while the rows are being filled in.
    left.expandAll = 1;
    right.expandAll = 1;
    Show({{L"a/"}, {L"a/b/"}, {L"a/b/c"}, {L"d"}}, {{L"a/"}, {L"a/b/"}, {L"a/b/c"}, {L"d"}});
    // The plus sign marks an expanded row. The rows c and d have no children, so they stay without
    // it, while the nested b is opened as well as a.
    EXPECT_EQ(Rows(left), L"a[1]+\n  b[1]+\n    c[3]\nd[3]\n");
}

TEST_F(EntityTreeTest, RefreshItemReusesChildRowsAndTrimsTheRest)
{
    Show({{L"d/"}, {L"d/x"}, {L"d/y"}}, {{L"d/"}, {L"d/x"}, {L"d/y"}});
    CEntityItem* d = model[0].roots.GetHead();
    // Kept to tell a reused row from one deleted and inserted again: the text would look the same,
    // but the handle would differ.
    HTREEITEM firstChild = left.GetChildItem(d->treeItem);
    ByPath(model[0].roots, L"d/x")->SetItemText(L"x2");
    auto* extra = new CEntityItem(CString(L"w"));
    extra->kind = 2;
    d->AddChild(extra);
    // Given a null entity, the refresh works from the one the row already holds. The three
    // children take over the two existing rows, and a third row is inserted for the new child.
    left.RefreshItem(d->treeItem, nullptr, TRUE);
    EXPECT_EQ(Rows(left), L"d[1]\n  x2[3]\n  y[3]\n  w[3]\n");
    EXPECT_EQ(left.GetChildItem(d->treeItem), firstChild) << "the first child row is reused";
    EXPECT_EQ(extra->treeItem, left.GetNextSiblingItem(left.GetNextSiblingItem(firstChild)));
    // Fewer children: the rows left over go.
    CEntityItem* y = ByPath(model[0].roots, L"d/y");
    d->children.Remove(y);
    d->insertionOrder.Remove(y);
    d->children.Remove(extra);
    left.RefreshItem(d->treeItem, d, TRUE);
    EXPECT_EQ(Rows(left), L"d[1]\n  x2[3]\n");
    // Freed after the refresh and not before, because the surplus rows hold the addresses of these
    // items until the refresh removes them.
    delete y;
    delete extra;
    left.RefreshItem(nullptr, d, TRUE);  // nothing for a null row
    EXPECT_EQ(left.SetItemFromEntity(d, nullptr), 0);
}

TEST_F(EntityTreeTest, RaiseStateToRootStopsAtAnEqualOrHigherState)
{
    struct Case {
        TEntityState folder, file, raise;
        // Applies to the starting row alone: it is set to the new state even if that lowers it.
        // Its ancestors are still only raised, so folder 6 and file 6 with 4 raised exactly end as
        // 6 and 4.
        BOOL exact;
        TEntityState folderAfter, fileAfter;
    };
    const Case cases[] = {
        {6, 2, 4, FALSE, 6, 4},  // the folder outranks already
        {2, 2, 6, FALSE, 6, 6},
        {2, 6, 4, FALSE, 2, 6},  // the file is higher: nothing changes
        {2, 6, 4, TRUE, 4, 4},   // exact: the file is set and the walk goes on
        {6, 6, 4, TRUE, 6, 4},
        {2, 4, 4, TRUE, 2, 4},   // equal: the walk stops at once
    };
    Show({{L"f/"}, {L"f/g"}}, {{L"f/"}, {L"f/g"}});
    CEntityItem* f = ByPath(model[0].roots, L"f");
    CEntityItem* g = ByPath(model[0].roots, L"f/g");
    // The walk changes the states in place, so both are set again for each case. For folder 2,
    // file 2 and 6 raised, the file becomes 6, then the folder, and the walk ends at the root.
    for (const Case& c : cases) {
        f->state = c.folder;
        g->state = c.file;
        left.RaiseStateToRoot(g->treeItem, c.raise, c.exact);
        EXPECT_EQ(f->state, c.folderAfter) << c.folder << "/" << c.file << " raise " << c.raise << " exact " << c.exact;
        EXPECT_EQ(g->state, c.fileAfter) << c.folder << "/" << c.file << " raise " << c.raise << " exact " << c.exact;
    }
    // A null row is accepted and ends the walk before it begins.
    left.RaiseStateToRoot(nullptr, 6, FALSE);
}

TEST_F(EntityTreeTest, ActivationTakesTheSharedBarsOnce)
{
    CScrollBar vertical, horizontal;
    ASSERT_TRUE(vertical.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(420, 0, 440, 200), &pane, 20));
    ASSERT_TRUE(horizontal.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 280, 420, 300), &pane, 21));
    // The right tree starts as the active one holding the bars, so that activating the left has
    // something to take over. The trees hold plain pointers; the bars themselves belong to this
    // test.
    right.verticalBar = &vertical;
    right.horizontalBar = &horizontal;
    right.isActive = 1;
    left.Activate(TRUE);
    EXPECT_TRUE(IsActiveTree(&left));
    EXPECT_EQ(left.verticalBar, &vertical);
    EXPECT_EQ(left.horizontalBar, &horizontal);
    EXPECT_EQ(right.verticalBar, nullptr);
    EXPECT_EQ(left.GetBkColor(), RGB(255, 255, 255));
    // A marker colour. Activation paints the background white, so if the second call did its work
    // again the marker would be lost.
    left.SetBkColor(RGB(1, 2, 3));
    left.Activate(TRUE);  // already active: nothing
    EXPECT_EQ(left.GetBkColor(), RGB(1, 2, 3));
    right.Deactivate(TRUE);
    // The bars move to the right tree with FALSE as well as with TRUE, and the left one loses its
    // pointer at the same moment. Two trees never hold the bar together in these checks.
    right.Activate(FALSE);
    EXPECT_EQ(right.verticalBar, &vertical);
    EXPECT_EQ(left.verticalBar, nullptr);
    left.Deactivate(TRUE);
    EXPECT_FALSE(IsActiveTree(&left));
    EXPECT_EQ(left.GetBkColor(), GetSysColor(COLOR_WINDOW));
    left.SetBkColor(RGB(1, 2, 3));
    left.Deactivate(TRUE);  // not active: the background stays
    EXPECT_EQ(left.GetBkColor(), RGB(1, 2, 3));
    // The bars are locals and go before the fixture's trees, so the pointers are cleared while the
    // bars still exist. The left tree gave up its pointers when the right one was activated.
    right.verticalBar = nullptr;
    right.horizontalBar = nullptr;
}

TEST_F(EntityTreeTest, SharedBarsShowTheLongerTreeAndFollowTheActiveOne)
{
    std::vector<Entry> many, few;
    // Starting at 100 keeps all the names three digits long, so row n is named f followed by 100 +
    // n.
    for (int i = 0; i < 30; ++i)
        many.push_back({L"f" + std::to_wstring(100 + i)});
    few.push_back({L"f100"});
    Show(many, few);
    CScrollBar vertical;
    ASSERT_TRUE(vertical.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(420, 0, 440, 200), &pane, 20));
    right.verticalBar = &vertical;
    right.Activate(FALSE);
    // Both trees hold 30 rows after pairing; the bar takes the range of 30 rows of 10.
    right.UpdateSharedScrollBars();
    // The structure's size has to be filled in before the call, because Windows checks it.
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    vertical.GetScrollInfo(&si, SIF_ALL);
    // Positions count from 0, so 30 rows end at 29. The page is the number of rows that fit, which
    // is 10 here.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(si.nPage, 10u);
    // Two line steps sent to the right tree bring it to position 2. The sync then puts the left
    // tree there too, where f102 is the first row in view.
    right.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    right.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    right.SyncScrollToPartner();
    EXPECT_EQ(left.GetScrollPos(SB_VERT), 2);
    EXPECT_EQ(left.GetFirstVisibleItem(), RowOf(0, L"f102"));
    // Painting brings the bar up to date.
    right.Invalidate();
    // Pumping delivers the paint message queued by Invalidate, and the bar's position is read
    // after that.
    h->Pump();
    vertical.GetScrollInfo(&si, SIF_ALL);
    EXPECT_EQ(si.nPos, 2);
    right.verticalBar = nullptr;
}

TEST_F(EntityTreeTest, ADisabledSharedBarIsEnabledWhileATreeHasMoreRowsThanFit)
{
    // The pane makes its bars disabled; they come alive once a tree can scroll, and go
    // back to disabled when both trees fit again.
    std::vector<Entry> many;
    for (int i = 0; i < 30; ++i)
        many.push_back({L"f" + std::to_wstring(100 + i)});
    Show(many, many);
    CScrollBar vertical;
    ASSERT_TRUE(vertical.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED | SBS_VERT, CRect(420, 0, 440, 200), &pane, 20));
    right.verticalBar = &vertical;
    right.Activate(FALSE);
    struct Case {
        size_t rows;  // shown in each tree
        bool enabled;
    };
    // The order goes through both changes twice. Twelve rows are more than the ten that fit and
    // enable the bar; exactly ten fit and disable it, which is the boundary.
    for (const Case& c : {Case{30, true}, Case{1, false}, Case{12, true}, Case{10, false}}) {
        for (int side = 0; side < 2; ++side) {
            CEntityTree& tree = side ? static_cast<CEntityTree&>(right) : left;
            tree.DeleteAllItems();
            size_t n = 0;
            for (CEntityItem* item : model[side].roots)
                if (n++ < c.rows)
                    tree.InsertEntity(item, nullptr, 1, FALSE);
        }
        h->Pump();
        right.UpdateSharedScrollBars();
        EXPECT_EQ(vertical.IsWindowEnabled() != FALSE, c.enabled) << c.rows << " rows";
    }
    right.verticalBar = nullptr;
}

TEST_F(EntityTreeTest, ExpandingARowExpandsItsCounterpartWithoutComingBack)
{
    Show({{L"d/"}, {L"d/x"}}, {{L"d/"}, {L"d/x"}});
    HTREEITEM leftRow = RowOf(0, L"d");
    HTREEITEM rightRow = RowOf(1, L"d");
    CRect rc;
    ASSERT_TRUE(left.GetItemRect(leftRow, &rc, FALSE));
    for (bool expanded : {true, false, true}) {
        // Five pixels from the left edge, at half the row's height, is the expand button of a
        // top-level row, so successive clicks open, close and open it again.
        h->Click(left.m_hWnd, {5, rc.top + kRow / 2});
        EXPECT_EQ((left.GetItemState(leftRow, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, expanded);
        EXPECT_EQ((right.GetItemState(rightRow, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, expanded);
    }
    EXPECT_EQ(left.expandRequests, 0) << "the partner's expansion came back";
    // One message per click on the left. None may go back to the left, where it would be answered
    // in turn.
    EXPECT_EQ(right.expandRequests, 3);
    // The partner's own mirroring must be on after the three clicks, or expansions started on the
    // right would no longer reach the left.
    EXPECT_EQ(right.syncWithPartner, 1);
    // With mirroring off, the partner stays as it is.
    left.syncWithPartner = 0;
    // The fourth click closes the left row. The right one was left open by the third and must stay
    // open.
    h->Click(left.m_hWnd, {5, rc.top + kRow / 2});
    EXPECT_TRUE(right.GetItemState(rightRow, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(EntityTreeTest, WheelScrollsThePartnerToTheSameRow)
{
    std::vector<Entry> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({L"f" + std::to_wstring(100 + i)});
    Show(many, many);
    h->Wheel(left.m_hWnd, {10, 10}, -120);
    // How far one wheel step goes depends on the system settings, so the test reads the position
    // and compares the partner with it.
    const int pos = left.GetScrollPos(SB_VERT);
    EXPECT_GT(pos, 0);
    EXPECT_EQ(right.GetScrollPos(SB_VERT), pos);
    EXPECT_EQ(right.GetFirstVisibleItem(), RowOf(1, L"f" + std::to_wstring(100 + pos)));
    left.syncWithPartner = 0;
    h->Wheel(left.m_hWnd, {10, 10}, -120);
    EXPECT_EQ(right.GetScrollPos(SB_VERT), pos);
}

TEST_F(EntityTreeTest, ASelectionChangeRepaintsTheLinkedRowsOfThePartner)
{
    Show({{L"a"}, {L"b"}, {L"c"}}, {{L"a"}, {L"b"}, {L"c"}});
    left.SelectItem(RowOf(0, L"a"));
    // Pending painting is finished first. Otherwise the update area would already hold something,
    // and the repaint caused by the next selection could not be told apart.
    h->Pump();
    CRect update;
    EXPECT_FALSE(::GetUpdateRect(right.m_hWnd, &update, FALSE));
    left.SelectItem(RowOf(0, L"c"));
    ASSERT_TRUE(::GetUpdateRect(right.m_hWnd, &update, FALSE));
    CRect oldRow, newRow;
    ASSERT_TRUE(right.GetItemRect(RowOf(1, L"a"), &oldRow, FALSE));
    ASSERT_TRUE(right.GetItemRect(RowOf(1, L"c"), &newRow, FALSE));
    // The update rectangle encloses everything waiting to be painted, so it has to reach from the
    // row that lost the selection to the one that gained it. The row b between them falls inside.
    EXPECT_LE(update.top, oldRow.top);
    EXPECT_GE(update.bottom, newRow.bottom);
    h->Pump();
}

TEST_F(EntityTreeTest, UpdatesLockAndUnlock)
{
    left.BeginUpdate();
    EXPECT_TRUE(IsTreeUpdating(&left));
    left.EndUpdateUnlocked();
    EXPECT_FALSE(IsTreeUpdating(&left));
    // Both queries accept a null tree and answer no.
    EXPECT_FALSE(IsTreeUpdating(nullptr));
    EXPECT_FALSE(IsActiveTree(nullptr));
}

TEST_F(EntityTreeTest, EnterActivatesOnceAndKeepsTheFocus)
{
    Show({{L"a"}}, {{L"a"}});
    left.SetFocus();
    h->Pump();
    // The key comes with its character too, so a tree that acted on both the key press and the
    // character would activate twice.
    h->Key(dyvex::test::Key::Return, 0, L"\r");
    EXPECT_EQ(pane.Count(WM_ENTITY_ACTIVATE), 1);
    EXPECT_EQ(CWnd::GetFocus(), &left);
}

} // namespace

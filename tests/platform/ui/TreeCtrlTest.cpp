// The tree control: navigation on a fixture tree, hit tests, the expansion
// notification rule of TVM_EXPAND, selection with its veto, the keyboard, the mouse
// notifications, scrolling, and custom draw read back as pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QtCore/qnamespace.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/controls/TreeCtrl.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// One notification as the parent received it. TreeParent::WindowProc fills the action and the two
// handles only for the five codes it reads as NMTREEVIEWW. For others, such as NM_CLICK, they stay
// zero and null, which says nothing about the item that was hit. Tests clear the list before the
// step they measure and then read it through Count and Codes.
struct TreeNote {
    UINT code;
    UINT action = 0;
    HTREEITEM oldItem = nullptr;
    HTREEITEM newItem = nullptr;
};

// The parent: keeps the tree notifications and answers them through `reply`.
class TreeParent : public CWnd {
public:
    std::vector<TreeNote> notes;
    std::vector<UINT> contextMenus;
    // Runs inside the tree's own call, so what it returns is the answer the tree acts on. An empty
    // function answers 0, which vetoes nothing. It stays installed until replaced, even while
    // TearDown destroys the tree, so a lambda that captured locals of the test must leave them
    // alone for the messages that arrive then.
    std::function<LRESULT(NMHDR*)> reply;

    // Counts from the last notes.clear(). A test that does not clear between two steps has to
    // expect the running total.
    int Count(UINT code) const
    {
        int n = 0;
        for (const TreeNote& t : notes)
            n += t.code == code;
        return n;
    }
    // Keeps the order of arrival, so comparing the result with a list checks the sequence as well
    // as the number. The filter's own order does not matter, but a code listed twice in it would
    // be returned twice per note.
    std::vector<UINT> Codes(const std::vector<UINT>& filter) const
    {
        std::vector<UINT> out;
        for (const TreeNote& t : notes) {
            for (UINT c : filter) {
                if (c == t.code)
                    out.push_back(c);
            }
        }
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_NOTIFY ends here and does not reach CWnd. The value returned is the result of the
        // tree's notification, and so the veto or the custom draw flags.
        if (message == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            TreeNote note{hdr->code};
            // The cast depends on the code: these notifications carry an NMTREEVIEWW, while
            // TVN_GETDISPINFOW, for one, carries an NMTVDISPINFOW with another layout. A code
            // belongs in this list only if its structure is the first kind.
            if (hdr->code == TVN_SELCHANGINGW || hdr->code == TVN_SELCHANGEDW || hdr->code == TVN_ITEMEXPANDINGW ||
                hdr->code == TVN_ITEMEXPANDEDW || hdr->code == TVN_DELETEITEMW) {
                auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
                note.action = nm->action;
                note.oldItem = nm->itemOld.hItem;
                note.newItem = nm->itemNew.hItem;
            }
            // Custom draw comes with painting, so recording it would make the list depend on how
            // often the window was repainted. It still reaches `reply`. The other codes are
            // recorded before the reply runs, so a vetoed notification is in the list too.
            if (hdr->code != NM_CUSTOMDRAW)
                notes.push_back(note);
            return reply ? reply(hdr) : 0;
        }
        if (message == WM_CONTEXTMENU)
            contextMenus.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Fixed sizes turn rows and columns into plain arithmetic: row n covers y from 20n to 20n + 19.
// The row height has to be even, as SetItemHeight rounds an odd one down.
constexpr int kRow = 20;
constexpr int kIndent = 20;

class TreeCtrlTest : public ::testing::Test {
protected:
    // The parent is larger than the 300 by 200 default tree, so the tree's pixels and mouse points
    // lie inside it. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 30, 30, 400, 300, nullptr, nullptr));
    }
    // The child goes before its parent, and the pump then handles what the destruction left in the
    // queue. Only the fixture's own tree is covered: a test with a tree of its own destroys that
    // one itself before it returns.
    void TearDown() override
    {
        if (tree.m_hWnd)
            tree.DestroyWindow();
        parent.DestroyWindow();
        h->Pump();
    }
    // A failed ASSERT in a helper leaves the helper and not the test, so the test goes on with a
    // tree that has no window. Height and indent are set here to make the geometry independent of
    // the font.
    void MakeTree(DWORD style, int cx = 300, int cy = 200)
    {
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, cx, cy), &parent, 7));
        tree.SetItemHeight(kRow);
        tree.SetIndent(kIndent);
        h->Pump();
    }
    // A (A1, A2 (A2a)), B, C (C1), with A expanded.
    void Fixture()
    {
        // The visible rows are A, A1, A2, B and C at y = 0, 20, 40, 60 and 80; A2a and C1 are
        // hidden. Expanding A here uses up its first, announced expansion, and the clear drops
        // those notes. A2 and C have not been expanded yet, so their first expansion still
        // notifies.
        a = tree.InsertItem(L"A");
        a1 = tree.InsertItem(L"A1", a);
        a2 = tree.InsertItem(L"A2", a);
        a2a = tree.InsertItem(L"A2a", a2);
        b = tree.InsertItem(L"B");
        c = tree.InsertItem(L"C");
        c1 = tree.InsertItem(L"C1", c);
        tree.Expand(a, TVE_EXPAND);
        parent.notes.clear();
        h->Pump();
    }
    // Giving null a name lets the tables write "no item" as a string and makes a failed comparison
    // readable.
    CString Name(HTREEITEM item) const { return item ? tree.GetItemText(item) : CString(L"null"); }
    // A point in client coordinates that lies on the label for a click or a move. For A the label
    // starts at x = 20 in row 0, which gives (23, 10). The item must be in an expanded branch,
    // since a hidden one has no rectangle. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    CPoint Label(HTREEITEM item) const
    {
        CRect rc;
        EXPECT_TRUE(tree.GetItemRect(item, &rc, TRUE));
        return CPoint(rc.left + 3, rc.top + rc.Height() / 2);
    }
    // A narrow tree with a label cut off at its edge and one that fits.
    void MakeTipTree(DWORD style, HTREEITEM& wide, HTREEITEM& narrow)
    {
        MakeTree(style, 120, 100);
        wide = tree.InsertItem(L"a label far too long for this narrow tree");
        narrow = tree.InsertItem(L"short");
        h->Pump();
    }
    HWND Tip() { return reinterpret_cast<HWND>(tree.SendMessage(TVM_GETTOOLTIPS)); }
    // Reads the tip window's own style bit. IsWindowVisible would also depend on the windows above
    // it. No tip window counts as not shown.
    bool TipShown() { return Tip() && (GetWindowLongPtrW(Tip(), GWL_STYLE) & WS_VISIBLE) != 0; }

    UiTestHarness* h = nullptr;
    // Declared before the tree, so that C++ destroys it after the tree.
    TreeParent parent;
    CTreeCtrl tree;
    ExpectNoModal noModal;
    HTREEITEM a = nullptr, a1 = nullptr, a2 = nullptr, a2a = nullptr, b = nullptr, c = nullptr, c1 = nullptr;
};

// With lines and buttons at the root, top-level items get a button column too. That is why their
// labels start at one indent and not at x = 0.
constexpr DWORD kLook = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

TEST_F(TreeCtrlTest, GetNextItemFollowsEveryCodeOnTheFixtureTree)
{
    MakeTree(kLook);
    Fixture();
    // The keys are std::wstring so that lookups compare text and not pointers. A name missing from
    // the map would be added by operator[] with a null handle, and the query would silently start
    // from null, so the table's names must match these.
    std::map<std::wstring, HTREEITEM> items{{L"A", a},     {L"A1", a1}, {L"A2", a2},    {L"A2a", a2a},
                                            {L"B", b},     {L"C", c},   {L"C1", c1},    {L"null", nullptr},
                                            {L"root", TVI_ROOT}};
    struct Case {
        UINT code;
        const wchar_t* from;
        const wchar_t* expected;
    } cases[] = {
        {TVGN_ROOT, L"null", L"A"},
        {TVGN_NEXT, L"A", L"B"},
        {TVGN_NEXT, L"A2", L"null"},
        {TVGN_NEXT, L"C", L"null"},
        {TVGN_PREVIOUS, L"B", L"A"},
        {TVGN_PREVIOUS, L"A", L"null"},
        {TVGN_PARENT, L"A2a", L"A2"},
        {TVGN_PARENT, L"A", L"null"},
        {TVGN_CHILD, L"A", L"A1"},
        {TVGN_CHILD, L"null", L"A"},
        {TVGN_CHILD, L"root", L"A"},
        {TVGN_CHILD, L"B", L"null"},
        {TVGN_CHILD, L"C", L"C1"},  // collapsed children are still children
        {TVGN_NEXTVISIBLE, L"A", L"A1"},
        {TVGN_NEXTVISIBLE, L"A2", L"B"},  // A2 is collapsed: A2a is skipped
        {TVGN_NEXTVISIBLE, L"C", L"null"},
        {TVGN_NEXTVISIBLE, L"A2a", L"null"},  // a hidden item has no visible neighbours
        {TVGN_PREVIOUSVISIBLE, L"B", L"A2"},
        {TVGN_PREVIOUSVISIBLE, L"A", L"null"},
        {TVGN_FIRSTVISIBLE, L"null", L"A"},
        {TVGN_LASTVISIBLE, L"null", L"C"},
        {TVGN_CARET, L"null", L"null"},
        {TVGN_DROPHILITE, L"null", L"null"},
    };
    // The loop changes nothing in the tree, so the rows are independent. The last two need a tree
    // without caret and drop highlight, which is why both are set after the loop.
    for (const Case& k : cases) {
        HTREEITEM got = tree.GetNextItem(items[k.from], k.code);
        EXPECT_EQ(Name(got), CString(k.expected)) << "code " << k.code << " from " << CString(k.from).GetString();
    }
    tree.SelectItem(b);
    tree.SelectDropTarget(c);
    EXPECT_EQ(tree.GetSelectedItem(), b);
    EXPECT_EQ(tree.GetDropHilightItem(), c);
    // The count takes in the hidden A2a and C1.
    EXPECT_EQ(tree.GetCount(), 7u);
}

TEST_F(TreeCtrlTest, ADeletedItemsHandleIsRefused)
{
    MakeTree(kLook);
    Fixture();
    ASSERT_TRUE(tree.DeleteItem(a));
    EXPECT_EQ(tree.GetCount(), 3u) << "the subtree goes with its root";
    // One notification per item and not one per call: A, A1, A2 and A2a make four, which leaves
    // three of the seven.
    EXPECT_EQ(parent.Count(TVN_DELETEITEMW), 4);
    // The four handles now name deleted items. Each call has to recognise that and fail quietly:
    // empty text, FALSE or null.
    for (HTREEITEM gone : {a, a1, a2, a2a}) {
        EXPECT_EQ(tree.GetItemText(gone), CString());
        EXPECT_FALSE(tree.SetItemText(gone, L"x"));
        EXPECT_EQ(tree.GetNextItem(gone, TVGN_NEXT), nullptr);
        EXPECT_FALSE(tree.DeleteItem(gone));
    }
    EXPECT_EQ(tree.GetRootItem(), b);
    EXPECT_EQ(tree.InsertItem(L"orphan", a1), nullptr) << "no insertion under a deleted parent";
}

TEST_F(TreeCtrlTest, DeletingTheCaretMovesItToANeighbourWithNotifications)
{
    MakeTree(kLook);
    Fixture();
    tree.SelectItem(a2);
    // Cleared after the selection, so that the pair checked below comes from the deletion alone.
    parent.notes.clear();
    tree.DeleteItem(a2);
    EXPECT_EQ(tree.GetSelectedItem(), a1) << "the previous sibling, as a2 has no next one";
    EXPECT_EQ(parent.Codes({TVN_SELCHANGINGW, TVN_SELCHANGEDW}),
              (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(TreeCtrlTest, AVeryDeepChainIsWalkedWithoutRecursion)
{
    MakeTree(kLook, 300, 5 * kRow);
    // Deep enough that handling one level per call frame would put the stack at risk in insertion,
    // scrolling, collapsing and deletion, all of which this chain goes through.
    constexpr int kDepth = 5000;
    HTREEITEM item = TVI_ROOT;
    HTREEITEM top = nullptr;
    for (int i = 0; i < kDepth; ++i) {
        // The new item becomes the parent of the next one. The first pass starts from TVI_ROOT and
        // so creates the top item.
        item = tree.InsertItem(L"level", item);
        if (i == 0)
            top = item;
    }
    // No level has been expanded so far, so this has to open all 4999 ancestors before it can
    // scroll.
    ASSERT_TRUE(tree.EnsureVisible(item));
    h->Pump();
    EXPECT_EQ(tree.GetLastVisibleItem(), item);
    CRect rc;
    ASSERT_TRUE(tree.GetItemRect(item, &rc, FALSE));
    EXPECT_EQ(rc.top, 4 * kRow) << "scrolled so that the deepest row is the last one shown";
    // The deepest item is row 4999. Five rows fit, so it is the last one shown when row 4995 is at
    // the top, which is kDepth - 5.
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), kDepth - 5);
    tree.SelectItem(item);
    // The caret sits 4999 levels below the item being collapsed, so the tree has to notice that it
    // is hidden at any depth and move it up to the top item.
    tree.Expand(top, TVE_COLLAPSE);
    EXPECT_EQ(tree.GetSelectedItem(), top);
    EXPECT_TRUE(tree.DeleteItem(top));
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(parent.Count(TVN_DELETEITEMW), kDepth);
}

TEST_F(TreeCtrlTest, InsertAfterAndSortedInsertionPlaceSiblings)
{
    MakeTree(kLook);
    // The top level grows as m; first, m; first, m, after m; then last and folder join at the end,
    // because InsertItem without a position appends.
    HTREEITEM m = tree.InsertItem(L"m");
    tree.InsertItem(L"first", TVI_ROOT, TVI_FIRST);
    tree.InsertItem(L"after m", TVI_ROOT, m);
    tree.InsertItem(L"last");
    HTREEITEM folder = tree.InsertItem(L"folder");
    // The texts arrive out of order, so insertion at the front, at the end and in the middle all
    // occur: delta; Alpha, delta; Alpha, charlie, delta; Alpha, bravo, charlie, delta.
    for (const wchar_t* t : {L"delta", L"Alpha", L"charlie", L"bravo"})
        tree.InsertItem(t, folder, TVI_SORT);
    std::vector<CString> top, sorted;
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
        top.push_back(tree.GetItemText(i));
    for (HTREEITEM i = tree.GetChildItem(folder); i; i = tree.GetNextSiblingItem(i))
        sorted.push_back(tree.GetItemText(i));
    EXPECT_EQ(top, (std::vector<CString>{L"first", L"m", L"after m", L"last", L"folder"}));
    EXPECT_EQ(sorted, (std::vector<CString>{L"Alpha", L"bravo", L"charlie", L"delta"}));
}

TEST_F(TreeCtrlTest, HitTestFlagsAcrossARow)
{
    MakeTree(kLook, 300, 200);
    Fixture();
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(a, &label, TRUE));
    EXPECT_EQ(label.left, kIndent) << "one indent for the root button column";
    EXPECT_EQ(label.top, 0);
    EXPECT_EQ(label.Height(), kRow);
    CRect childLabel;
    ASSERT_TRUE(tree.GetItemRect(a1, &childLabel, TRUE));
    EXPECT_EQ(childLabel.left, 2 * kIndent);
    CRect full;
    ASSERT_TRUE(tree.GetItemRect(a1, &full, FALSE));
    // The whole-row rectangle spans the client width whatever the label's length. The five rows
    // take 100 of the 200 pixels, so no vertical bar narrows it.
    EXPECT_EQ(full, CRect(0, kRow, 300, 2 * kRow));
    CRect hidden;
    EXPECT_FALSE(tree.GetItemRect(a2a, &hidden, FALSE)) << "an item in a collapsed branch has no rectangle";

    // `item` points at a fixture member, and a null pointer stands for "no item expected". Points
    // worked out: (25, 45) lies in row 2, which is A2, and in column 1, from 20 to 39, where a
    // child's button is. The client runs to x = 299 and y = 199, so 300 and 200 are the first
    // values outside.
    struct Case {
        CPoint pt;
        UINT flags;
        HTREEITEM* item;
    } cases[] = {
        {{5, 5}, TVHT_ONITEMBUTTON, &a},                      // A has children: its column is its button
        {{kIndent + 3, 5}, TVHT_ONITEMLABEL, &a},             //
        {{label.right + 5, 5}, TVHT_ONITEMRIGHT, &a},         //
        {{5, kRow + 5}, TVHT_ONITEMINDENT, &a1},              // the parent's column
        {{kIndent + 5, kRow + 5}, TVHT_ONITEMINDENT, &a1},    // A1 has no children, so no button
        {{kIndent + 5, 2 * kRow + 5}, TVHT_ONITEMBUTTON, &a2}, // A2's button
        {{2 * kIndent + 3, kRow + 5}, TVHT_ONITEMLABEL, &a1}, //
        {{5, 5 * kRow + 5}, TVHT_NOWHERE, nullptr},           // below the last row
        {{-1, 5}, TVHT_TOLEFT, nullptr},
        {{5, -1}, TVHT_ABOVE, nullptr},
        {{300, 5}, TVHT_TORIGHT, nullptr},
        {{5, 200}, TVHT_BELOW, nullptr},
        {{-1, -1}, TVHT_TOLEFT | TVHT_ABOVE, nullptr},
    };
    // Flags are compared as a whole, so an extra bit fails as well as a missing one.
    for (const Case& k : cases) {
        UINT flags = 0;
        HTREEITEM got = tree.HitTest(k.pt, &flags);
        EXPECT_EQ(flags, k.flags) << "at " << k.pt.x << "," << k.pt.y;
        EXPECT_EQ(got, k.item ? *k.item : nullptr) << "at " << k.pt.x << "," << k.pt.y;
    }
}

TEST_F(TreeCtrlTest, HitTestFindsTheIconOfAnImageList)
{
    MakeTree(kLook);
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 0));
    EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
    HTREEITEM item = tree.InsertItem(L"item", 0, 0);
    UINT flags = 0;
    // The icon takes the place where the label would otherwise start, x = 20 to 35, so x = 24
    // falls on it.
    EXPECT_EQ(tree.HitTest(CPoint(kIndent + 4, 5), &flags), item);
    EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMICON));
    CRect label;
    tree.GetItemRect(item, &label, TRUE);
    EXPECT_EQ(label.left, kIndent + 18) << "the icon and its gap come before the label";
    // `images` is a local and is destroyed before TearDown destroys the tree, so the tree has to
    // let go of it here. The call returns the list that was set until now.
    EXPECT_EQ(tree.SetImageList(nullptr, TVSIL_NORMAL), CImageList::FromHandle(images.GetSafeHandle()));
}

TEST_F(TreeCtrlTest, ExpandNotifiesOnlyBeforeTheFirstExpansion)
{
    MakeTree(kLook);
    HTREEITEM folder = tree.InsertItem(L"folder");
    tree.InsertItem(L"child", folder);
    // The steps run in order on one folder, and each starts from the state the previous one left.
    // Reordering them changes the expected values: the silent TVE_EXPAND, for example, is silent
    // because TVIS_EXPANDEDONCE is already set.
    struct Step {
        UINT code;
        int notifications;  // TVN_ITEMEXPANDING + TVN_ITEMEXPANDED
        bool expanded;
        bool once;
    } steps[] = {
        {TVE_EXPAND, 2, true, true},     // the first expansion is announced
        {TVE_COLLAPSE, 0, false, true},  // from now on TVM_EXPAND is silent
        {TVE_EXPAND, 0, true, true},
        {TVE_TOGGLE, 0, false, true},
        {TVE_COLLAPSE | TVE_COLLAPSERESET, 0, false, false},  // resets the rule, drops the children
    };
    for (const Step& s : steps) {
        parent.notes.clear();
        tree.Expand(folder, s.code);
        EXPECT_EQ(parent.Count(TVN_ITEMEXPANDINGW) + parent.Count(TVN_ITEMEXPANDEDW), s.notifications)
            << "code " << s.code;
        EXPECT_EQ((tree.GetItemState(folder, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, s.expanded) << "code " << s.code;
        EXPECT_EQ((tree.GetItemState(folder, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE) != 0, s.once)
            << "code " << s.code;
    }
    EXPECT_EQ(tree.GetChildItem(folder), nullptr);
    // The reset removed the children, and an item without children does not expand, so a new child
    // is needed to show that the next expansion is announced again.
    tree.InsertItem(L"again", folder);
    parent.notes.clear();
    tree.Expand(folder, TVE_EXPAND);
    EXPECT_EQ(parent.Codes({TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}),
              (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
}

TEST_F(TreeCtrlTest, TheUsersExpansionAlwaysNotifiesAndMayBeVetoed)
{
    MakeTree(kLook);
    HTREEITEM folder = tree.InsertItem(L"folder");
    tree.InsertItem(L"child", folder);
    // Opening and closing once sets TVIS_EXPANDEDONCE. From here on TVM_EXPAND would be silent, so
    // the notifications below can only come from the rule for the user's own clicks.
    tree.Expand(folder, TVE_EXPAND);
    tree.Expand(folder, TVE_COLLAPSE);
    parent.notes.clear();
    // The point (10, 10) is the middle of the first row's button column.
    h->Click(tree.m_hWnd, {kIndent / 2, kRow / 2});  // the button
    EXPECT_EQ(parent.Codes({TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}),
              (std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_TRUE(tree.GetItemState(folder, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr) << "a click on a button only toggles";

    // TVN_ITEMEXPANDING also announces a collapse. The folder is open now, so the next click tries
    // to close it and the TRUE stops that.
    parent.reply = [](NMHDR* hdr) -> LRESULT { return hdr->code == TVN_ITEMEXPANDINGW ? TRUE : 0; };
    parent.notes.clear();
    h->Click(tree.m_hWnd, {kIndent / 2, kRow / 2});
    EXPECT_TRUE(tree.GetItemState(folder, TVIS_EXPANDED) & TVIS_EXPANDED) << "the veto keeps it open";
    EXPECT_EQ(parent.Count(TVN_ITEMEXPANDEDW), 0);
}

TEST_F(TreeCtrlTest, ChildrenInsertedWhileExpandingAreShown)
{
    MakeTree(kLook);
    TVINSERTSTRUCTW tis{};
    tis.hParent = TVI_ROOT;
    tis.hInsertAfter = TVI_LAST;
    tis.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    tis.item.pszText = const_cast<LPWSTR>(L"lazy");
    // Announces children that do not exist yet, so the item can be expanded although its child
    // list is empty.
    tis.item.cChildren = 1;
    HTREEITEM lazy = tree.InsertItem(&tis);
    EXPECT_TRUE(tree.ItemHasChildren(lazy));
    // The child is inserted while the expansion is under way, so the tree has to look at the child
    // list after the notification returns and not before. The test for an existing child keeps a
    // later expansion from adding a second one.
    parent.reply = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == TVN_ITEMEXPANDINGW && tree.GetChildItem(lazy) == nullptr)
            tree.InsertItem(L"read on demand", lazy);
        return 0;
    };
    EXPECT_TRUE(tree.Expand(lazy, TVE_EXPAND));
    EXPECT_EQ(tree.GetNextVisibleItem(lazy), tree.GetChildItem(lazy));
    EXPECT_EQ(tree.GetItemText(tree.GetChildItem(lazy)), CString(L"read on demand"));
    HTREEITEM empty = tree.InsertItem(L"no children");
    // Without children and without the announced cChildren the call fails and leaves the state bit
    // clear.
    EXPECT_FALSE(tree.Expand(empty, TVE_EXPAND));
    EXPECT_FALSE(tree.GetItemState(empty, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(TreeCtrlTest, CollapsingMovesAHiddenCaretToTheCollapsedItem)
{
    MakeTree(kLook);
    Fixture();
    // A1 is a child of A, so collapsing A takes the caret's row away. The caret cannot stay on a
    // hidden row, and exactly one change is reported for the move.
    tree.SelectItem(a1);
    parent.notes.clear();
    tree.Expand(a, TVE_COLLAPSE);
    EXPECT_EQ(tree.GetSelectedItem(), a);
    EXPECT_EQ(parent.Count(TVN_SELCHANGEDW), 1);
    EXPECT_EQ(tree.GetNextVisibleItem(a), b);
}

TEST_F(TreeCtrlTest, SelChangingVetoKeepsTheCaret)
{
    MakeTree(kLook);
    Fixture();
    tree.SelectItem(a);
    parent.notes.clear();
    parent.reply = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != TVN_SELCHANGINGW)
            return 0;
        // Only a move onto B is refused, so the same reply lets the later click on C through.
        return reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.hItem == b ? TRUE : 0;
    };
    // The program's selection and the user's click both have to ask first. Neither may leave a
    // trace: the caret, the state bits of both items and the absence of TVN_SELCHANGED are checked
    // after both attempts.
    EXPECT_FALSE(tree.SelectItem(b));
    h->Click(tree.m_hWnd, Label(b));
    EXPECT_EQ(tree.GetSelectedItem(), a);
    EXPECT_FALSE(tree.GetItemState(b, TVIS_SELECTED) & TVIS_SELECTED);
    EXPECT_TRUE(tree.GetItemState(a, TVIS_SELECTED) & TVIS_SELECTED);
    EXPECT_EQ(parent.Count(TVN_SELCHANGEDW), 0);

    parent.notes.clear();
    h->Click(tree.m_hWnd, Label(c));
    EXPECT_EQ(tree.GetSelectedItem(), c);
    ASSERT_EQ(parent.Count(TVN_SELCHANGEDW), 1);
    // The ASSERT above guarantees that the loop finds a note, so the pointer is not null when it
    // is read. It points into the vector and would be invalid after another notification.
    const TreeNote* changed = nullptr;
    for (const TreeNote& n : parent.notes)
        if (n.code == TVN_SELCHANGEDW)
            changed = &n;
    EXPECT_EQ(changed->oldItem, a);
    EXPECT_EQ(changed->newItem, c);
    EXPECT_EQ(changed->action, static_cast<UINT>(TVC_BYMOUSE));
    EXPECT_FALSE(tree.GetItemState(a, TVIS_SELECTED) & TVIS_SELECTED);
}

TEST_F(TreeCtrlTest, KeyboardNavigation)
{
    MakeTree(kLook, 300, 4 * kRow);  // four rows a page
    Fixture();
    // More rows under B for paging: B0..B7.
    std::vector<HTREEITEM> bs;
    for (int i = 0; i < 8; ++i)
        bs.push_back(tree.InsertItem(CString(L"B") + CString(std::to_wstring(i).c_str()), b));
    // Children have to exist before the expansion, so this comes after the loop. Thirteen rows are
    // then visible in a window of four.
    tree.Expand(b, TVE_EXPAND);
    tree.SetFocus();
    std::map<std::wstring, HTREEITEM> items{{L"A", a}, {L"A1", a1}, {L"A2", a2}, {L"B", b}, {L"C", c}, {L"C1", c1}};
    for (int i = 0; i < 8; ++i)
        items[L"B" + std::to_wstring(i)] = bs[static_cast<size_t>(i)];
    // Visible: A A1 A2 B B0..B7 C
    struct Case {
        const wchar_t* from;
        int key;
        UINT mods;
        const wchar_t* caret;
        const wchar_t* expandedAfter;  // an item whose expanded state is checked, or null
        bool expanded;
    } cases[] = {
        {L"A", Qt::Key_Down, 0, L"A1", nullptr, false},
        {L"A1", Qt::Key_Up, 0, L"A", nullptr, false},
        {L"A", Qt::Key_Up, 0, L"A", nullptr, false},
        {L"C", Qt::Key_Down, 0, L"C", nullptr, false},
        {L"B3", Qt::Key_Home, 0, L"A", nullptr, false},
        {L"A", Qt::Key_End, 0, L"C", nullptr, false},
        {L"A1", Qt::Key_Left, 0, L"A", L"A", true},  // to the parent
        {L"A", Qt::Key_Left, 0, L"A", L"A", false},  // collapses
        {L"A", Qt::Key_Right, 0, L"A", L"A", true},  // expands
        {L"A", Qt::Key_Right, 0, L"A1", L"A", true}, // then to the first child
        {L"A2", Qt::Key_Right, 0, L"A2", L"A2", true},
        {L"A2", Qt::Key_Minus, kKeypad, L"A2", L"A2", false},
        {L"C", Qt::Key_Plus, kKeypad, L"C", L"C", true},
        {L"C", Qt::Key_Minus, kKeypad, L"C", L"C", false},
        {L"A2", Qt::Key_Backspace, 0, L"A", nullptr, false},
    };
    // The caret and the top row are set anew for each case, but expansion carries over. Left
    // closes A and the next case opens it again; the keypad's minus closes what Right or plus
    // opened. Cases can therefore not be moved freely.
    for (const Case& k : cases) {
        tree.SelectItem(items[k.from]);
        tree.SelectSetFirstVisible(a);
        h->Key(k.key, k.mods);
        EXPECT_EQ(Name(tree.GetSelectedItem()), CString(k.caret))
            << "key " << k.key << " from " << CString(k.from).GetString();
        if (k.expandedAfter) {
            bool expanded = (tree.GetItemState(items[k.expandedAfter], TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
            EXPECT_EQ(expanded, k.expanded) << "key " << k.key << " from " << CString(k.from).GetString();
        }
    }
    // The paging table counts rows, so A2a must not be among them.
    tree.Expand(a2, TVE_COLLAPSE);
    // Paging: the bottom row of the page first, then a page further; Page Up likewise.
    tree.SelectItem(a);
    tree.SelectSetFirstVisible(a);
    // These steps depend on each other. With A as row 0, B is row 3 and B2 is row 6. Page Down
    // goes to the bottom row shown, 3, and then one page less a row further, 3 + 3 = 6. Page Up
    // goes to the top row shown, 3, then to 0, and stays there.
    struct Paging {
        int key;
        const wchar_t* caret;
    } paging[] = {
        {Qt::Key_PageDown, L"B"},   // rows A A1 A2 B are shown
        {Qt::Key_PageDown, L"B2"},  // three rows on; B becomes the top row
        {Qt::Key_PageUp, L"B"},     // to the top row shown
        {Qt::Key_PageUp, L"A"},     // three rows up
        {Qt::Key_PageUp, L"A"},
    };
    for (const Paging& p : paging) {
        h->Key(p.key);
        EXPECT_EQ(Name(tree.GetSelectedItem()), CString(p.caret)) << "key " << p.key;
    }
}

TEST_F(TreeCtrlTest, KeyboardSelectionIsAnnouncedAsByKeyboard)
{
    MakeTree(kLook);
    Fixture();
    tree.SelectItem(a);
    tree.SetFocus();
    parent.notes.clear();
    h->Key(Qt::Key_Down);
    ASSERT_EQ(parent.Count(TVN_SELCHANGINGW), 1);
    // The index relies on the clear just before the key: TVN_SELCHANGING has to be the first
    // notification the key causes.
    EXPECT_EQ(parent.notes[0].action, static_cast<UINT>(TVC_BYKEYBOARD));
    parent.notes.clear();
    h->Key(Qt::Key_Return, 0, L"\r");
    EXPECT_EQ(parent.Count(NM_RETURN), 1);
}

TEST_F(TreeCtrlTest, MouseNotificationsComeOnTheRelease)
{
    MakeTree(kLook);
    Fixture();
    // Press and release are sent separately so that the state between them can be checked:
    // selection and focus come with the press, NM_CLICK with the release.
    h->MouseDown(tree.m_hWnd, Label(b));
    EXPECT_EQ(tree.GetSelectedItem(), b) << "the press selects";
    EXPECT_EQ(parent.Count(NM_CLICK), 0);
    EXPECT_EQ(GetFocus(), tree.m_hWnd);
    h->MouseUp(tree.m_hWnd, Label(b));
    EXPECT_EQ(parent.Count(NM_CLICK), 1);

    // A right click: NM_RCLICK, and with a zero reply the context menu.
    h->Click(tree.m_hWnd, Label(c), MK_RBUTTON);
    EXPECT_EQ(parent.Count(NM_RCLICK), 1);
    EXPECT_EQ(parent.contextMenus.size(), 1u);
    // The list of notes is not cleared here, so the second click raises the NM_RCLICK count to 2,
    // while the number of context menus has to stay at the 1 from the first click.
    parent.reply = [](NMHDR* hdr) -> LRESULT { return hdr->code == NM_RCLICK ? TRUE : 0; };
    h->Click(tree.m_hWnd, Label(c), MK_RBUTTON);
    EXPECT_EQ(parent.Count(NM_RCLICK), 2);
    EXPECT_EQ(parent.contextMenus.size(), 1u) << "a nonzero NM_RCLICK keeps the menu away";
}

TEST_F(TreeCtrlTest, DoubleClickTogglesUnlessTheParentHandlesIt)
{
    MakeTree(kLook);
    Fixture();
    // C starts collapsed, so a toggle opens it. The second double click finds it open, and a
    // toggle would show as C being closed again.
    h->DoubleClick(tree.m_hWnd, Label(c));
    EXPECT_EQ(parent.Count(NM_DBLCLK), 1);
    EXPECT_TRUE(tree.GetItemState(c, TVIS_EXPANDED) & TVIS_EXPANDED);
    parent.reply = [](NMHDR* hdr) -> LRESULT { return hdr->code == NM_DBLCLK ? 1 : 0; };
    h->DoubleClick(tree.m_hWnd, Label(c));
    EXPECT_EQ(parent.Count(NM_DBLCLK), 2);
    EXPECT_TRUE(tree.GetItemState(c, TVIS_EXPANDED) & TVIS_EXPANDED) << "handled: no toggle";
}

TEST_F(TreeCtrlTest, ScrollingMovesTheTopRowByRows)
{
    MakeTree(kLook, 300, 5 * kRow);
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 30; ++i)
        items.push_back(tree.InsertItem(CString(std::to_wstring(i).c_str())));
    h->Pump();
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(tree.GetScrollInfo(SB_VERT, &si));
    // The range is counted in rows from 0, so 30 items end at 29. With a page of 5 the highest top
    // row is 29 - 5 + 1 = 25, the value SB_BOTTOM and the too large thumb position stop at.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(si.nPage, 5u);
    // Each command starts from the top row the previous one left: 0, 1, 1 + 5 = 6, 12, 11, 25, 25
    // and back to 0.
    struct Case {
        WPARAM wParam;
        int top;
    } cases[] = {
        {SB_LINEDOWN, 1},
        {SB_PAGEDOWN, 6},
        {MAKEWPARAM(SB_THUMBPOSITION, 12), 12},
        {SB_LINEUP, 11},
        {SB_BOTTOM, 25},  // the last page stays full
        {MAKEWPARAM(SB_THUMBPOSITION, 40), 25},
        {SB_TOP, 0},
    };
    for (const Case& k : cases) {
        tree.SendMessage(WM_VSCROLL, k.wParam, 0);
        EXPECT_EQ(tree.GetFirstVisibleItem(), items[static_cast<size_t>(k.top)]) << "wParam " << k.wParam;
        EXPECT_EQ(tree.GetScrollPos(SB_VERT), k.top);
    }
    tree.EnsureVisible(items[20]);
    // Row 20 becomes the last of five rows, so the top is 20 - 4 = 16. One wheel notch down then
    // gives 16 + 3 = 19.
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[16]) << "scrolled just far enough";
    CRect rc;
    ASSERT_TRUE(tree.GetItemRect(items[20], &rc, FALSE));
    EXPECT_EQ(rc.top, 4 * kRow);
    h->Wheel(tree.m_hWnd, {10, 10}, -120);
    EXPECT_EQ(tree.GetFirstVisibleItem(), items[19]) << "three rows a notch";
}

TEST_F(TreeCtrlTest, ItemHeightDefaultsEvenAndRoundsDown)
{
    // Created directly, as MakeTree would set a height and hide the default one.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | kLook, CRect(0, 0, 200, 100), &parent, 7));
    SHORT base = tree.GetItemHeight();
    EXPECT_GT(base, 0);
    EXPECT_EQ(base % 2, 0);
    // The setter returns the height in use before the call, and -1 brings the default back.
    EXPECT_EQ(tree.SetItemHeight(23), base);
    EXPECT_EQ(tree.GetItemHeight(), 22) << "odd heights are made even";
    tree.SetItemHeight(-1);
    EXPECT_EQ(tree.GetItemHeight(), base);
}

TEST_F(TreeCtrlTest, AThumbPositionBeyondSixteenBitsIsTakenFromTheBar)
{
    MakeTree(kLook, 300, 5 * kRow);
    // More rows than 16 bits can count. 69000 & 0xFFFF is 3464, so a tree that trusted the
    // message's word would jump to row 3464.
    constexpr int kItems = 70000;
    HTREEITEM target = nullptr;
    for (int i = 0; i < kItems; ++i) {
        HTREEITEM item = tree.InsertItem(L"row");
        if (i == 69000)
            target = item;
    }
    h->Pump();
    // As a partner tree is kept in step: the position set first, then the thumb message,
    // whose 16-bit word cannot hold it.
    tree.SetScrollPos(SB_VERT, 69000);
    // The full position is already in the bar, set by SetScrollPos. The tree has to take it from
    // there, and the item checked below is the one inserted at index 69000.
    tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 69000 & 0xFFFF), 0);
    EXPECT_EQ(tree.GetFirstVisibleItem(), target);
    EXPECT_EQ(tree.GetScrollPos(SB_VERT), 69000);
}

TEST_F(TreeCtrlTest, CallbackTextIsAskedOfTheParent)
{
    MakeTree(kLook);
    // The item stores no text of its own. Each request goes to the parent, which recognises the
    // item by its lParam, 42, and writes into the buffer the notification brings along.
    HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, LPSTR_TEXTCALLBACK, 0, 0, 0, 0, 42, TVI_ROOT, TVI_LAST);
    parent.reply = [](NMHDR* hdr) -> LRESULT {
        if (hdr->code == TVN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTVDISPINFOW*>(hdr);
            if (info->item.lParam == 42)
                wcsncpy(info->item.pszText, L"asked for", static_cast<size_t>(info->item.cchTextMax));
        }
        return 0;
    };
    EXPECT_EQ(tree.GetItemText(item), CString(L"asked for"));
    EXPECT_EQ(tree.GetItemData(item), 42u);
}

// A tree whose subclass sees the item messages the wrappers send, and refuses to let
// TVIS_SELECTED change through them (as a multi-select tree intercepts them).
class InterceptingTree : public CTreeCtrl {
public:
    int setItems = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == TVM_SETITEMW) {
            // Counted before the refusal, so refused messages are included.
            ++setItems;
            auto* item = reinterpret_cast<TVITEMW*>(lParam);
            // One selected bit in the state mask refuses the whole message, including other bits
            // or a text sent with it.
            if ((item->mask & TVIF_STATE) && (item->stateMask & TVIS_SELECTED))
                return FALSE;
        }
        return CTreeCtrl::WindowProc(message, wParam, lParam);
    }
};

TEST_F(TreeCtrlTest, ASubclassInterceptsTheItemMessages)
{
    // A second tree beside the fixture's, which is not created in this test. It has its own
    // control id and is destroyed at the end, while the parent window still exists.
    InterceptingTree own;
    ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE | kLook, CRect(0, 0, 200, 100), &parent, 8));
    HTREEITEM item = own.InsertItem(L"item");
    EXPECT_FALSE(own.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED));
    EXPECT_TRUE(own.SetItemState(item, TVIS_BOLD, TVIS_BOLD));
    // Two calls make two messages, which shows that SetItemState goes through the window
    // procedure, where a subclass can step in. The read below returns only the bold bit, so the
    // refused one was not stored.
    EXPECT_EQ(own.setItems, 2);
    EXPECT_EQ(own.GetItemState(item, TVIS_SELECTED | TVIS_BOLD), static_cast<UINT>(TVIS_BOLD));
    own.DestroyWindow();
}

TEST_F(TreeCtrlTest, ACutOffLabelShowsItsTextInATip)
{
    HTREEITEM wide = nullptr, narrow = nullptr;
    MakeTipTree(kLook, wide, narrow);
    auto tip = [&] { return Tip(); };
    auto shown = [&] { return TipShown(); };
    h->MouseMove(tree.m_hWnd, Label(narrow));
    EXPECT_FALSE(shown()) << "a label that fits needs no tip";
    h->MouseMove(tree.m_hWnd, Label(wide));
    ASSERT_TRUE(shown());
    wchar_t text[128] = {0};
    GetWindowTextW(tip(), text, 128);
    EXPECT_EQ(CString(text), CString(L"a label far too long for this narrow tree"));
    // Leaving the item hides the tip, and it also makes the next move onto the long label a fresh
    // entry.
    h->MouseMove(tree.m_hWnd, Label(narrow));
    EXPECT_FALSE(shown());
    // Changed on the live window. The same move from the short to the long label showed a tip a
    // moment ago, so only the style can explain its absence now.
    tree.ModifyStyle(0, TVS_NOTOOLTIPS);
    h->MouseMove(tree.m_hWnd, Label(wide));
    EXPECT_FALSE(shown()) << "switched off by the style";
}

// A click, a key or the wheel puts the tip away as any other tip goes; it stays away
// while the pointer stays on that item and comes back once the pointer went elsewhere.
TEST_F(TreeCtrlTest, TheCutOffLabelTipGoesOnAClick)
{
    HTREEITEM wide = nullptr, narrow = nullptr;
    MakeTipTree(kLook, wide, narrow);
    auto shown = [&] { return TipShown(); };
    // The key is sent straight to the window, so this case does not depend on the focus. The wheel
    // turns up while the list is at its top, so the long label stays under the pointer.
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"left click", [&] { h->Click(tree.m_hWnd, Label(wide)); }},
        {"right click", [&] { h->Click(tree.m_hWnd, Label(wide), MK_RBUTTON); }},
        {"key", [&] { tree.SendMessage(WM_KEYDOWN, VK_DOWN); }},
        {"wheel", [&] { h->Wheel(tree.m_hWnd, Label(wide), 120); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case enters the long label from the short one. Without that detour the previous
        // case's dismissal would still hold and the tip would not appear.
        h->MouseMove(tree.m_hWnd, Label(narrow));
        h->MouseMove(tree.m_hWnd, Label(wide));
        ASSERT_TRUE(shown());
        c.act();
        h->Pump();
        EXPECT_FALSE(shown());
        CPoint near = Label(wide);
        // One pixel further on the same label: the pointer really moves, yet it does not reach
        // another item.
        near.x += 1;
        h->MouseMove(tree.m_hWnd, near);
        EXPECT_FALSE(shown()) << "the same item does not bring it back";
    }
    h->MouseMove(tree.m_hWnd, Label(narrow));
    h->MouseMove(tree.m_hWnd, Label(wide));
    EXPECT_TRUE(shown()) << "back once the pointer came again";
}

// Reads the bar in its paint handler before the tree paints, as a pair of trees that
// share one bar does.
class BarReadingTree : public CTreeCtrl {
public:
    // Stays -1 if no paint managed to read the bar.
    int lastMax = -1;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The range is read before the base class paints, so it must be up to date when WM_PAINT
        // arrives. A tree that refreshed its bar within its own painting would show the old range
        // here.
        if (message == WM_PAINT) {
            SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
            if (GetScrollInfo(SB_VERT, &si))
                lastMax = si.nMax;
        }
        return CTreeCtrl::WindowProc(message, wParam, lParam);
    }
};

TEST_F(TreeCtrlTest, APaintHandlerReadsTheBarAfterAFill)
{
    BarReadingTree own;
    ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE | kLook, CRect(0, 0, 200, 5 * kRow), &parent, 8));
    own.SetItemHeight(kRow);
    h->Pump();
    for (int i = 0; i < 30; ++i)
        own.InsertItem(L"row");
    h->Pump();
    // The last paint decides the value. The first pump painted an empty tree, and the one after
    // the fill has to see 30 rows, hence 29.
    EXPECT_EQ(own.lastMax, 29);
    own.DestroyWindow();
}

// ---- Painting -------------------------------------------------------------------------

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Asks for an exact match, so blended pixels at the edge of a letter do not count. The rectangle
// is cut to the grabbed picture first, and its right and bottom edges are exclusive, so an empty
// overlap gives false.
bool Contains(const Pixels& px, const CRect& rc, COLORREF colour)
{
    for (int y = std::max(0, static_cast<int>(rc.top)); y < std::min(px.height, static_cast<int>(rc.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(rc.left)); x < std::min(px.width, static_cast<int>(rc.right)); ++x)
            if (px.At(x, y) == colour)
                return true;
    return false;
}

TEST_F(TreeCtrlTest, CustomDrawColoursAndAPostPaintMarkReachThePixels)
{
    MakeTree(kLook);
    Fixture();
    std::vector<DWORD> stages;
    // The reply takes each stage in turn, and what it returns decides which stages follow: without
    // CDRF_NOTIFYITEMDRAW at the start no item would be offered, and without CDRF_NOTIFYPOSTPAINT
    // B's mark would not be drawn.
    parent.reply = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW)
            return 0;
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        stages.push_back(cd->nmcd.dwDrawStage);
        auto item = reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec);
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            if (item == b) {
                // The colours are handed back through the structure, so they have to be written
                // before the tree paints the item.
                cd->clrText = kBlue;
                cd->clrTextBk = kRed;
                return CDRF_NOTIFYPOSTPAINT;
            }
            return item == c ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
        case CDDS_ITEMPOSTPAINT: {
            CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
            // A strip one pixel high along the bottom of the row. It is drawn after the item, so
            // the item's own background does not cover it.
            dc->FillSolidRect(cd->nmcd.rc.left, cd->nmcd.rc.bottom - 1, cd->nmcd.rc.right - cd->nmcd.rc.left, 1,
                              kGreen);
            return CDRF_DODEFAULT;
        }
        default:
            return CDRF_DODEFAULT;
        }
    };
    // The tree was already painted in Fixture, before the reply existed, so a new paint has to be
    // asked for.
    tree.Invalidate();
    h->Pump();
    Pixels px = h->Grab(tree.m_hWnd);
    CRect labelB, rowB, labelA, labelC;
    tree.GetItemRect(b, &labelB, TRUE);
    tree.GetItemRect(b, &rowB, FALSE);
    tree.GetItemRect(a, &labelA, TRUE);
    tree.GetItemRect(c, &labelC, TRUE);
    // One pixel in from the label's left edge is its margin, so this reads the background and not
    // a letter.
    EXPECT_EQ(px.At(labelB.left + 1, labelB.top + 2), kRed) << "the label background from the reply";
    EXPECT_TRUE(Contains(px, labelB, kBlue)) << "the text colour from the reply";
    EXPECT_FALSE(Contains(px, labelA, kRed));
    EXPECT_EQ(px.At(rowB.right - 3, rowB.bottom - 1), kGreen) << "the post-paint mark along the row";
    EXPECT_EQ(px.At(labelA.left + 1, labelA.bottom - 1), GetSysColor(COLOR_WINDOW)) << "no mark on other rows";
    bool cDrawn = false;
    for (int y = labelC.top; y < labelC.bottom; ++y)
        for (int x = labelC.left; x < labelC.right; ++x)
            cDrawn = cDrawn || px.At(x, y) != GetSysColor(COLOR_WINDOW);
    EXPECT_FALSE(cDrawn) << "a skipped item draws nothing";
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), static_cast<DWORD>(CDDS_PREPAINT));
    int itemStages = 0;
    for (DWORD s : stages)
        itemStages += s == CDDS_ITEMPREPAINT;
    // The number also shows that the tree was painted once: a second paint with this reply would
    // double it. A skipped item still gets its stage, so C counts, while the hidden A2a and C1 do
    // not.
    EXPECT_EQ(itemStages, 5) << "one per visible row: A A1 A2 B C";
}

// Stands for the colour of a selection in a tree without the focus.
constexpr COLORREF kInactiveSelection = 0xFEFEFEFE;

// The sum of the differences in the three channels, from 0 to 765, the same in either order.
// RGB(1, 2, 3) against white gives 254 + 253 + 252 = 759; a limit of 90 means, for instance, 30 in
// each channel.
int ColourDistance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

TEST_F(TreeCtrlTest, SelectionColoursFollowFocusAndStyle)
{
    struct Case {
        DWORD style;
        bool focused;
        COLORREF bk;
        COLORREF text;
    };
    const Case cases[] = {
        {0, true, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)},
        {TVS_SHOWSELALWAYS, true, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)},
        {TVS_SHOWSELALWAYS, false, kInactiveSelection, GetSysColor(COLOR_WINDOWTEXT)},
        {0, false, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)},
    };
    // A copy, because the marker for the unfocused colour is replaced below. Each case builds its
    // own tree and destroys it at the end, so that the style is there from creation.
    for (Case k : cases) {
        MakeTree(kLook | k.style);
        Fixture();
        // CLR_INVALID is left in place if B is not offered for drawing, and the comparison then
        // fails.
        COLORREF presetBk = CLR_INVALID, presetText = CLR_INVALID;
        parent.reply = [&](NMHDR* hdr) -> LRESULT {
            if (hdr->code != NM_CUSTOMDRAW)
                return 0;
            auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
            if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec) == b) {
                // Read as they arrive: the tree fills in the colours it means to use before it
                // asks, and the reply leaves them as they are.
                presetBk = cd->clrTextBk;
                presetText = cd->clrText;
            }
            return CDRF_DODEFAULT;
        };
        tree.SelectItem(b);
        if (k.focused)
            tree.SetFocus();
        else
            parent.SetFocus();
        tree.Invalidate();
        h->Pump();
        if (k.bk == kInactiveSelection) {
            // Without the focus the selection must still read as one on the window.
            EXPECT_GE(ColourDistance(presetBk, GetSysColor(COLOR_WINDOW)), 90) << "barely visible";
            // The exact colour is the tree's choice, so it is held only to a minimum distance from
            // the window colour. It then becomes the expected value, and the pixel check below
            // proves that the announced colour is the one drawn.
            k.bk = presetBk;
        }
        EXPECT_EQ(presetBk, k.bk) << "style " << k.style << " focused " << k.focused;
        EXPECT_EQ(presetText, k.text) << "style " << k.style << " focused " << k.focused;
        Pixels px = h->Grab(tree.m_hWnd);
        CRect label, row;
        tree.GetItemRect(b, &label, TRUE);
        tree.GetItemRect(b, &row, FALSE);
        EXPECT_EQ(px.At(label.left + 1, label.top + 3), k.bk) << "style " << k.style << " focused " << k.focused;
        EXPECT_EQ(px.At(row.right - 2, row.top + 3), GetSysColor(COLOR_WINDOW))
            << "without full-row selection only the label is highlighted";
        // The lambda refers to variables of this pass of the loop. It is removed before the tree
        // is destroyed and before those variables end.
        parent.reply = nullptr;
        tree.DestroyWindow();
        h->Pump();
    }
}

TEST_F(TreeCtrlTest, FullRowSelectionHighlightsToTheRightEdge)
{
    // kLook is left out because in Win32 TVS_FULLROWSELECT has no effect together with
    // TVS_HASLINES.
    MakeTree(TVS_FULLROWSELECT | TVS_SHOWSELALWAYS);
    Fixture();
    tree.SelectItem(b);
    tree.SetFocus();
    h->Pump();
    Pixels px = h->Grab(tree.m_hWnd);
    CRect row;
    tree.GetItemRect(b, &row, FALSE);
    EXPECT_EQ(px.At(row.right - 2, row.top + 3), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(TreeCtrlTest, ItemsSelectedThroughTheirStateAreDrawnSelected)
{
    MakeTree(kLook | TVS_SHOWSELALWAYS);
    Fixture();
    tree.SelectItem(a);
    // Sets the bit and nothing more: three items are drawn as selected while the caret remains on
    // A. The focus is needed for the active highlight colour, and A1 serves as the unselected
    // comparison.
    tree.SetItemState(b, TVIS_SELECTED, TVIS_SELECTED);
    tree.SetItemState(c, TVIS_SELECTED, TVIS_SELECTED);
    tree.SetFocus();
    h->Pump();
    EXPECT_EQ(tree.GetSelectedItem(), a) << "the caret stays the tree's own";
    Pixels px = h->Grab(tree.m_hWnd);
    for (HTREEITEM item : {a, b, c}) {
        CRect label;
        tree.GetItemRect(item, &label, TRUE);
        EXPECT_EQ(px.At(label.left + 1, label.top + 3), GetSysColor(COLOR_HIGHLIGHT)) << Name(item).GetString();
    }
    CRect label1;
    tree.GetItemRect(a1, &label1, TRUE);
    EXPECT_EQ(px.At(label1.left + 1, label1.top + 3), GetSysColor(COLOR_WINDOW));
    // No Invalidate follows, so the change of state itself has to cause the repaint that the pump
    // then carries out.
    tree.SetItemState(b, 0, TVIS_SELECTED);
    h->Pump();
    px = h->Grab(tree.m_hWnd);
    CRect labelB;
    tree.GetItemRect(b, &labelB, TRUE);
    EXPECT_EQ(px.At(labelB.left + 1, labelB.top + 3), GetSysColor(COLOR_WINDOW));
}

// Paints through an off-screen bitmap: the tree's own painting given the memory DC.
class BufferedTree : public CTreeCtrl {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_PAINT)
            return CTreeCtrl::WindowProc(message, wParam, lParam);
        // Needed although the tree draws elsewhere: CPaintDC validates the update region, and
        // without it WM_PAINT would keep coming.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bitmap;
        // Made compatible with the window's DC and not with `mem`. A new memory DC holds a
        // monochrome bitmap, so a bitmap taken from it would lose the colours.
        bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
        CBitmap* old = mem.SelectObject(&bitmap);
        // The DC travels in wParam, which tells the tree to draw there and not to begin a paint of
        // its own. It has to fill the whole client area, as the bitmap's initial content is
        // undefined and all of it is copied to the window.
        CTreeCtrl::WindowProc(WM_PAINT, reinterpret_cast<WPARAM>(mem.GetSafeHdc()), 0);
        dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
        // The bitmap must be out of the DC before its destructor runs, since GDI does not delete a
        // bitmap that is still selected.
        mem.SelectObject(old);
        return 0;
    }
};

TEST_F(TreeCtrlTest, PaintingIntoAGivenDcDrawsTheWholeTree)
{
    BufferedTree own;
    ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE | kLook | TVS_SHOWSELALWAYS, CRect(0, 0, 200, 100), &parent, 8));
    own.SetItemHeight(kRow);
    own.SetBkColor(RGB(1, 2, 3));
    HTREEITEM item = own.InsertItem(L"item");
    own.SelectItem(item);
    h->Pump();
    Pixels px = h->Grab(own.m_hWnd);
    // The single row ends at y = 20, so this point is empty space. Its colour shows that the
    // background was painted into the given DC as well.
    EXPECT_EQ(px.At(190, 90), RGB(1, 2, 3));
    CRect label;
    own.GetItemRect(item, &label, TRUE);
    EXPECT_GE(ColourDistance(px.At(label.left + 1, label.top + 3), RGB(1, 2, 3)), 90) << "selected, without the focus";
    EXPECT_NE(px.At(label.left + 1, label.top + 3), GetSysColor(COLOR_HIGHLIGHT));
    own.DestroyWindow();
}

TEST_F(TreeCtrlTest, HorizontalScrollingMovesByPixels)
{
    MakeTree(kLook, 100, 100);
    HTREEITEM wide = tree.InsertItem(L"a label far too long for this narrow tree");
    h->Pump();
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(tree.GetScrollInfo(SB_HORZ, &si));
    CRect before;
    tree.GetItemRect(wide, &before, TRUE);
    // The bar's maximum is inclusive: a label whose right edge is at 260 has its last pixel at
    // 259. The rectangle is taken at scroll position 0, so it equals the position in the content.
    EXPECT_EQ(si.nMax, before.right - 1) << "the range is the widest label, in pixels";
    CRect client;
    tree.GetClientRect(&client);
    EXPECT_EQ(static_cast<int>(si.nPage), client.Width());
    tree.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), 0);
    CRect after;
    tree.GetItemRect(wide, &after, TRUE);
    EXPECT_EQ(after.left, before.left - 30);
    EXPECT_EQ(tree.GetScrollPos(SB_HORZ), 30);
    tree.SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    // The highest position is nMax - nPage + 1. With a right edge of 260 and a client 100 wide
    // that is 259 - 100 + 1 = 160, the same as 260 - 100.
    EXPECT_EQ(tree.GetScrollPos(SB_HORZ), before.right - client.Width()) << "the last page stays full";
    tree.SendMessage(WM_HSCROLL, SB_LEFT, 0);
    tree.GetItemRect(wide, &after, TRUE);
    EXPECT_EQ(after, before);
}

// The horizontal range is the widest row shown: it follows expansion (by the user's
// command or by the state bits) and label changes, and a selection change leaves it.
TEST_F(TreeCtrlTest, TheHorizontalRangeFollowsTheRowsShownNotTheSelection)
{
    MakeTree(kLook, 100, 100);
    HTREEITEM top = tree.InsertItem(L"top");
    HTREEITEM wide = tree.InsertItem(L"a child label far too long for this narrow tree", top);
    HTREEITEM other = tree.InsertItem(L"x");
    h->Pump();
    // The pump comes first, so that pending changes reach the bar before it is read. Scrolling
    // back to the left afterwards keeps label rectangles measured between two calls free of an
    // offset.
    auto range = [&] {
        h->Pump();
        SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_TRUE(tree.GetScrollInfo(SB_HORZ, &si));
        tree.SendMessage(WM_HSCROLL, SB_LEFT, 0);
        return si.nMax;
    };
    const int collapsed = range();
    tree.SetItemState(other, TVIS_SELECTED, TVIS_SELECTED);
    // Two ways to select are tried, the state bit on one item and the caret on another. Neither
    // may widen or narrow the range.
    tree.SelectItem(top);
    EXPECT_EQ(range(), collapsed) << "selection changes no width";
    tree.Expand(top, TVE_EXPAND);
    CRect label;
    tree.GetItemRect(wide, &label, TRUE);
    const int expanded = range();
    EXPECT_GT(expanded, collapsed);
    // The long child is now the widest row, and its right edge includes two indents. Rectangles
    // are exclusive on the right, hence the - 1.
    EXPECT_EQ(expanded, label.right - 1);
    tree.SetItemState(wide, TVIS_SELECTED, TVIS_SELECTED);
    tree.SetItemState(top, 0, TVIS_SELECTED);
    EXPECT_EQ(range(), expanded);
    // Clearing the bit hides the child just as the command would, so the range has to return to
    // its first value.
    tree.SetItemState(top, 0, TVIS_EXPANDED);
    EXPECT_EQ(range(), collapsed) << "collapsed through the state bits";
    // `other` is a top-level row and stays visible while the branch is closed. Its new text is
    // long enough to pass the child's label despite having one indent less.
    tree.SetItemText(other, L"a top-level label far too long for this narrow tree as well");
    EXPECT_GT(range(), expanded) << "a longer label widens it";
}

TEST_F(TreeCtrlTest, BackgroundColourFillsTheTree)
{
    MakeTree(kLook);
    Fixture();
    // The return value is the previous setting, and CLR_INVALID means that none had been made.
    EXPECT_EQ(tree.SetBkColor(RGB(10, 20, 30)), CLR_INVALID) << "the system colour was in use";
    h->Pump();
    Pixels px = h->Grab(tree.m_hWnd);
    // The five rows end at y = 100, so the point lies below them and inside the 300 by 200 tree.
    EXPECT_EQ(px.At(250, 150), RGB(10, 20, 30));
    EXPECT_EQ(tree.GetBkColor(), RGB(10, 20, 30));
}

}  // namespace
}  // namespace dyvex::test

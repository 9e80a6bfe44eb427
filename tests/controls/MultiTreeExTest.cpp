// The function view's tree and its view: activation of the clicked tree, the press
// handed to the pane after the selection, the pick cancelled by a right click, the
// double-click, the row colours of custom draw and the linked-row mark as pixels, and
// the view's sizing, wheel and pick cursors.
#include <gtest/gtest.h>

#include "controls/EntityTreeFixture.h"
#include "controls/MultiTreeEx.h"
#include "platform/base/UiHooks.h"
#include "settings/AppSettings.h"

using dyvex::test::kCtrl;
using entity_test::ByPath;
using entity_test::Entry;
using entity_test::kRow;

namespace {

class MultiTreeExTest : public entity_test::TreePairFixture<CMultiTreeEx> {
protected:
    void SetUp() override
    {
        SetAppSettings(&settings);
        TreePairFixture::SetUp();
    }
    void TearDown() override
    {
        TreePairFixture::TearDown();
        SetAppSettings(nullptr);
    }
    CPoint RowPoint(int row) const { return CPoint(30, row * kRow + kRow / 2); }
    // The reply of the tree to one custom-draw stage of a row, asked the way the control
    // asks it: through the parent, which hands it back to the tree.
    LRESULT AskDraw(CMultiTreeEx& tree, CWnd& view, DWORD stage, CEntityItem* item, NMTVCUSTOMDRAW& draw)
    {
        draw = NMTVCUSTOMDRAW{};
        draw.nmcd.hdr = {tree.m_hWnd, CMultiTreeExView::kTreeId, static_cast<UINT>(NM_CUSTOMDRAW)};
        draw.nmcd.dwDrawStage = stage;
        draw.nmcd.lItemlParam = reinterpret_cast<LPARAM>(item);
        draw.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item ? item->treeItem : nullptr);
        draw.clrText = RGB(1, 2, 3);
        draw.clrTextBk = RGB(4, 5, 6);
        return view.SendMessage(WM_NOTIFY, CMultiTreeExView::kTreeId, reinterpret_cast<LPARAM>(&draw));
    }

    CAppSettings settings{nullptr};
};

TEST_F(MultiTreeExTest, AClickActivatesThisTreeAndTellsThePaneAfterTheSelection)
{
    Show({{L"a"}, {L"b"}, {L"c"}}, {{L"a"}, {L"b"}, {L"c"}});
    right.Activate(FALSE);
    right.SelectAll(TRUE);
    h->MouseDown(left.m_hWnd, RowPoint(1));
    EXPECT_TRUE(IsActiveTree(&left));
    EXPECT_FALSE(IsActiveTree(&right));
    EXPECT_FALSE(right.HasSelection()) << "the tree left behind loses its selection";
    EXPECT_EQ(pane.Count(WM_LBUTTONDOWN), 0) << "not before the selection is done";
    h->MouseUp(left.m_hWnd, RowPoint(1));
    EXPECT_EQ(pane.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(left.GetSingleSelectedItem(), RowOf(0, L"b"));
    // A right click makes the tree active too, but is no press for the pane.
    h->Click(right.m_hWnd, RowPoint(2), MK_RBUTTON);
    EXPECT_TRUE(IsActiveTree(&right));
    EXPECT_EQ(pane.Count(WM_LBUTTONDOWN), 1);
}

TEST_F(MultiTreeExTest, APickKeepsThePartnersSelectionAndARightClickCancelsIt)
{
    Show({{L"a"}, {L"b"}}, {{L"a"}, {L"b"}});
    left.Activate(FALSE);
    left.SelectItem(RowOf(0, L"a"));
    left.pickMode = right.pickMode = 1;
    h->Click(right.m_hWnd, RowPoint(1));
    EXPECT_TRUE(left.IsSelected(RowOf(0, L"a"))) << "picking: the other side keeps what is picked from";
    h->Click(right.m_hWnd, RowPoint(1), MK_RBUTTON);
    EXPECT_EQ(left.pickMode, 0u);
    EXPECT_EQ(right.pickMode, 0u);
}

TEST_F(MultiTreeExTest, DoubleClickActivatesTheEntryWithoutToggling)
{
    Show({{L"d/"}, {L"d/x"}}, {{L"d/"}, {L"d/x"}});
    h->DoubleClick(left.m_hWnd, RowPoint(0));
    EXPECT_EQ(pane.Count(WM_ENTITY_ACTIVATE), 1);
    EXPECT_FALSE(left.GetItemState(RowOf(0, L"d"), TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(MultiTreeExTest, RowColoursFollowTheStateAndTheSelection)
{
    Show({{L"s", 2}, {L"d", 6}, {L"o", 4}}, {{L"s", 2}, {L"d", 6}});
    // The default style tells the three states apart.
    EXPECT_NE(settings.GetStyleColor(4, 1), settings.GetStyleColor(4, 5));
    EXPECT_NE(settings.GetStyleColor(4, 5), settings.GetStyleColor(4, 13));
    NMTVCUSTOMDRAW draw;
    EXPECT_EQ(AskDraw(left, leftView, CDDS_PREPAINT, nullptr, draw), CDRF_NOTIFYITEMDRAW);
    struct Case {
        const wchar_t* name;
        int colour;
    };
    for (const Case& c : {Case{L"s", 1}, Case{L"d", 5}, Case{L"o", 13}}) {
        CEntityItem* item = ByPath(model[0].roots, c.name);
        const COLORREF expected = settings.GetStyleColor(4, c.colour);
        const LRESULT reply = AskDraw(left, leftView, CDDS_ITEMPREPAINT, item, draw);
        EXPECT_EQ(draw.clrText, expected) << CStringA(c.name).GetString();
        EXPECT_EQ((reply & CDRF_NEWFONT) != 0, expected != RGB(1, 2, 3));
        EXPECT_EQ(draw.clrTextBk, RGB(4, 5, 6)) << "not selected";
    }
    // A selected row takes the tree selection colour; with its counterpart selected in
    // the other tree, while this one is not active, it asks for the linked mark.
    CEntityItem* d = ByPath(model[0].roots, L"d");
    left.SetItemState(d->treeItem, TVIS_SELECTED, TVIS_SELECTED);
    LRESULT reply = AskDraw(left, leftView, CDDS_ITEMPREPAINT, d, draw);
    EXPECT_EQ(draw.clrTextBk, settings.GetTreeSelColor());
    EXPECT_FALSE(reply & CDRF_NOTIFYPOSTPAINT);
    right.SetItemState(d->counterpart->treeItem, TVIS_SELECTED, TVIS_SELECTED);
    reply = AskDraw(left, leftView, CDDS_ITEMPREPAINT, d, draw);
    EXPECT_TRUE(reply & CDRF_NOTIFYPOSTPAINT);
    left.Activate(FALSE);
    reply = AskDraw(left, leftView, CDDS_ITEMPREPAINT, d, draw);
    EXPECT_FALSE(reply & CDRF_NOTIFYPOSTPAINT) << "the active tree shows its own selection";
    left.BeginUpdate();
    EXPECT_EQ(AskDraw(left, leftView, CDDS_PREPAINT, nullptr, draw), CDRF_DODEFAULT) << "nothing while locked";
    left.EndUpdateUnlocked();
}

TEST_F(MultiTreeExTest, TheLinkedRowIsUnderlinedOnScreen)
{
    Show({{L"alpha"}, {L"beta"}}, {{L"alpha"}, {L"beta"}});
    right.Activate(FALSE);
    CEntityItem* beta = ByPath(model[1].roots, L"beta");
    right.SetItemState(beta->treeItem, TVIS_SELECTED, TVIS_SELECTED);
    HTREEITEM row = beta->counterpart->treeItem;
    left.SetItemState(row, TVIS_SELECTED, TVIS_SELECTED);
    left.Invalidate();
    h->Pump();
    CRect text;
    ASSERT_TRUE(left.GetItemRect(row, &text, TRUE));
    dyvex::test::Pixels shot = h->Grab(left.m_hWnd);
    const COLORREF linked = settings.GetTreeLinkedSelColor();
    EXPECT_EQ(shot.At(text.left + 2, text.bottom - 1), linked);
    EXPECT_EQ(shot.At(text.right - 2, text.bottom - 1), linked);
    EXPECT_NE(shot.At(text.left + 2, text.bottom - 3), linked);
    // The other row has no mark.
    CRect other;
    ASSERT_TRUE(left.GetItemRect(RowOf(0, L"alpha"), &other, TRUE));
    EXPECT_NE(shot.At(other.left + 2, other.bottom - 1), linked);
}

// A pane that is the view's grandparent, with its pick modes.
class PickPane : public CWnd, public IEntityPickModes {
public:
    bool comparing = false;
    bool aligning = false;
    bool IsComparePicking() const override { return comparing; }
    bool IsAligning() const override { return aligning; }
};

TEST(MultiTreeExView, HidesTheTreesBarsForwardsTheWheelAndShowsPickCursors)
{
    auto& ui = dyvex::test::UiTestHarness::Get();
    PickPane pane;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, L"pane", WS_POPUP | WS_VISIBLE, 10, 10, 300, 300, nullptr, nullptr));
    CWnd splitter;
    ASSERT_TRUE(splitter.CreateEx(0, nullptr, L"splitter", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &pane, 1));
    auto* view = new CMultiTreeExView;
    ASSERT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &splitter, 5));
    view->OnInitialUpdate();
    ui.Pump();
    CMultiTreeEx& tree = view->GetTreeCtrl();
    ASSERT_TRUE(::IsWindow(tree.m_hWnd));
    EXPECT_EQ(tree.GetDlgCtrlID(), 10);
    CRect rc;
    tree.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 200 + GetSystemMetrics(SM_CXHSCROLL));
    EXPECT_EQ(rc.Height(), 150 + GetSystemMetrics(SM_CYHSCROLL));
    view->MoveWindow(0, 0, 180, 120);
    tree.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 180 + GetSystemMetrics(SM_CXHSCROLL));
    // Whether its rows fit or not, the tree shows them in the view's area exactly: its
    // own bars, not its rows, lie outside the view.
    for (int rows : {2, 40}) {
        SCOPED_TRACE(rows);
        tree.DeleteAllItems();
        for (int i = 0; i < rows; ++i)
            tree.InsertItem(L"a row", TVI_ROOT, TVI_LAST);
        ui.Pump();
        CRect treeClient, viewClient;
        tree.GetClientRect(&treeClient);
        view->GetClientRect(&viewClient);
        EXPECT_EQ(treeClient.Size(), viewClient.Size());
    }
    tree.DeleteAllItems();

    std::vector<CEntityItem*> items;
    for (int i = 0; i < 40; ++i) {
        items.push_back(new CEntityItem(CString(L"row")));
        items.back()->kind = 2;
        tree.InsertEntity(items.back(), nullptr, 1, FALSE);
    }
    ui.Pump();
    ui.Wheel(view->m_hWnd, {10, 10}, -120);
    EXPECT_GT(tree.GetScrollPos(SB_VERT), 0) << "the view hands the wheel to its tree";

    pane.comparing = true;
    EXPECT_TRUE(view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HELP));
    pane.comparing = false;
    pane.aligning = true;
    EXPECT_TRUE(view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));

    view->DestroyWindow();
    ui.Pump();
    for (CEntityItem* item : items)
        delete item;
    pane.DestroyWindow();
    ui.Pump();
}

} // namespace

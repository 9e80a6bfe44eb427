// Splitters: pane ids and pane look-up, views moved between splitters, the shared scroll
// bars and their fan-out, layout by ideal and minimum sizes, bar dragging, activation,
// dynamic splitting and the drawing hooks.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <memory>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/docview/View.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/SplitterWnd.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

struct ScrollSeen {
    HWND view;
    UINT message;
    UINT code;
    UINT pos;
    HWND bar;
};
std::vector<ScrollSeen> g_scrolls;

class PaneView : public CView {
    DECLARE_DYNCREATE(PaneView)
public:
    void OnDraw(CDC*) override {}
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
    {
        g_scrolls.push_back({m_hWnd, WM_HSCROLL, nSBCode, nPos, pBar ? pBar->m_hWnd : nullptr});
    }
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
    {
        g_scrolls.push_back({m_hWnd, WM_VSCROLL, nSBCode, nPos, pBar ? pBar->m_hWnd : nullptr});
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PaneView, CView)
BEGIN_MESSAGE_MAP(PaneView, CView)
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

// A frame whose view area the test splitters fill by hand.
class HostFrame : public CFrameWnd {
public:
    CWnd* GetLayoutClient() override { return nullptr; }
};

class SplitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_scrolls.clear();
        dyvex::test::UiTestHarness::Get();
        m_frame = new HostFrame;
        ASSERT_TRUE(m_frame->CreateEx(0, nullptr, L"Splitters", WS_OVERLAPPEDWINDOW, CRect(0, 0, 460, 340), nullptr, 0));
        m_frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (::IsWindow(m_frame->m_hWnd))
            m_frame->DestroyWindow();
        Pump();
    }
    void Pump() { dyvex::test::UiTestHarness::Get().Pump(); }

    // A static splitter of rows × cols PaneViews, placed at (0, 0) with the size given.
    std::unique_ptr<CSplitterWnd> MakeStatic(int rows, int cols, DWORD style, UINT id, CSize size)
    {
        auto splitter = std::make_unique<CSplitterWnd>();
        EXPECT_TRUE(splitter->CreateStatic(m_frame, rows, cols, style, id));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                EXPECT_TRUE(splitter->CreateView(r, c, RUNTIME_CLASS(PaneView), CSize(-1, -1), nullptr));
        splitter->MoveWindow(0, 0, size.cx, size.cy);
        Pump();
        return splitter;
    }
    // An extended splitter of two panes side by side, 400 × 300, the first pane 150 wide.
    void MakeTwoPaneEx(std::unique_ptr<CSplitterWndEx>& splitter)
    {
        splitter = std::make_unique<CSplitterWndEx>();
        ASSERT_TRUE(splitter->CreateStatic(m_frame, 1, 2, WS_CHILD | WS_VISIBLE, 113));
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(splitter->CreateView(0, c, RUNTIME_CLASS(PaneView), CSize(-1, -1), nullptr));
        splitter->MoveWindow(0, 0, 400, 300);
        splitter->SetColumnInfo(0, 150, 0);
        splitter->RecalcLayout();
    }
    CRect RectIn(CWnd* wnd, CWnd* parent)
    {
        CRect rc;
        wnd->GetWindowRect(&rc);
        parent->ScreenToClient(&rc);
        return rc;
    }

    HostFrame* m_frame = nullptr;
    dyvex::StrictResponder m_strict;
};

TEST_F(SplitterTest, PaneIdsFollowRowAndColumn)
{
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(m_frame, 3, 3, WS_CHILD | WS_VISIBLE, 113));
    const struct {
        int row, col, id;
    } cases[] = {{0, 0, 0xE900}, {0, 1, 0xE901}, {1, 0, 0xE910}, {2, 2, 0xE922}, {1, 2, 0xE912}};
    for (const auto& c : cases)
        EXPECT_EQ(splitter.IdFromRowCol(c.row, c.col), c.id) << c.row << "," << c.col;
    // No view yet: no pane.
    EXPECT_EQ(splitter.GetPane(1, 1), nullptr);
    ASSERT_TRUE(splitter.CreateView(1, 1, RUNTIME_CLASS(PaneView), CSize(-1, -1), nullptr));
    CWnd* pane = splitter.GetPane(1, 1);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetDlgCtrlID(), 0xE911);
    EXPECT_EQ(::GetParent(pane->m_hWnd), splitter.m_hWnd);
    EXPECT_EQ(splitter.GetDlgCtrlID(), 113);
    // A pane that exists already, or one outside the grid, is refused.
    EXPECT_FALSE(splitter.CreateView(1, 1, RUNTIME_CLASS(PaneView), CSize(-1, -1), nullptr));
    EXPECT_FALSE(splitter.CreateView(3, 0, RUNTIME_CLASS(PaneView), CSize(-1, -1), nullptr));
    int row = -1;
    int col = -1;
    EXPECT_TRUE(splitter.IsChildPane(pane, &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    EXPECT_FALSE(splitter.IsChildPane(m_frame, &row, &col));
}

TEST_F(SplitterTest, ViewMovedToAnotherSplitterTakesItsPaneId)
{
    auto side = MakeStatic(1, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 113, CSize(400, 300));
    auto stacked = std::make_unique<CSplitterWnd>();
    ASSERT_TRUE(stacked->CreateStatic(m_frame, 2, 1, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 112));
    stacked->MoveWindow(0, 0, 400, 300);
    auto* left = dynamic_cast<CView*>(side->GetPane(0, 0));
    auto* right = dynamic_cast<CView*>(side->GetPane(0, 1));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->GetDlgCtrlID(), 0xE900);
    EXPECT_EQ(right->GetDlgCtrlID(), 0xE901);
    EXPECT_EQ(CView::GetParentSplitter(right, TRUE), side.get());
    // The right view's bars are the side-by-side splitter's bars of column 1 and row 0.
    EXPECT_EQ(right->GetScrollBarCtrl(SB_HORZ), side->GetDlgItem(AFX_IDW_HSCROLL_FIRST + 1));
    EXPECT_EQ(right->GetScrollBarCtrl(SB_VERT), side->GetDlgItem(AFX_IDW_VSCROLL_FIRST));

    // Moving both views, as a switch to the stacked arrangement does.
    left->SetParent(stacked.get());
    left->SetDlgCtrlID(stacked->IdFromRowCol(0, 0));
    right->SetParent(stacked.get());
    right->SetDlgCtrlID(stacked->IdFromRowCol(1, 0));
    stacked->RecalcLayout();
    side->ShowWindow(SW_HIDE);
    Pump();
    EXPECT_EQ(stacked->GetPane(0, 0), left);
    EXPECT_EQ(stacked->GetPane(1, 0), right);
    EXPECT_EQ(right->GetDlgCtrlID(), 0xE910);
    EXPECT_EQ(side->GetPane(0, 0), nullptr);
    EXPECT_EQ(side->GetPane(0, 1), nullptr);
    EXPECT_EQ(CView::GetParentSplitter(right, TRUE), stacked.get());
    EXPECT_EQ(right->GetScrollBarCtrl(SB_VERT), stacked->GetDlgItem(AFX_IDW_VSCROLL_FIRST + 1));
    EXPECT_EQ(right->GetScrollBarCtrl(SB_HORZ), stacked->GetDlgItem(AFX_IDW_HSCROLL_FIRST));
    // The stacked layout puts the right view under the left one.
    CRect rl = RectIn(left, stacked.get());
    CRect rr = RectIn(right, stacked.get());
    EXPECT_EQ(rl.left, rr.left);
    EXPECT_GT(rr.top, rl.bottom);
    EXPECT_TRUE(right->IsWindowVisible());
}

TEST_F(SplitterTest, SharedBarMessageReachesEveryPaneOfItsColumnOrRow)
{
    auto splitter = MakeStatic(2, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 113, CSize(400, 300));
    HWND pane[2][2];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            pane[r][c] = splitter->GetPane(r, c)->m_hWnd;
    CWnd* hBar1 = splitter->GetDlgItem(AFX_IDW_HSCROLL_FIRST + 1);
    CWnd* vBar0 = splitter->GetDlgItem(AFX_IDW_VSCROLL_FIRST);
    ASSERT_NE(hBar1, nullptr);
    ASSERT_NE(vBar0, nullptr);
    EXPECT_EQ(splitter->GetDlgItem(AFX_IDW_HSCROLL_FIRST + 2), nullptr);

    // A click on the right arrow of column 1's bar: the panes of column 1, in row order.
    auto* bar = dynamic_cast<CScrollBar*>(hBar1);
    ASSERT_NE(bar, nullptr);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 5, 0};
    bar->SetScrollInfo(&si);
    CRect rc;
    hBar1->GetClientRect(&rc);
    dyvex::test::UiTestHarness::Get().Click(hBar1->m_hWnd, CPoint(rc.right - 3, rc.Height() / 2));
    std::vector<HWND> got;
    for (const ScrollSeen& s : g_scrolls)
        if (s.message == WM_HSCROLL && s.code == SB_LINEDOWN) {
            got.push_back(s.view);
            EXPECT_EQ(s.bar, hBar1->m_hWnd);
        }
    EXPECT_EQ(got, (std::vector<HWND>{pane[0][1], pane[1][1]}));

    // A view passing a position to the splitter with the bar of its row: row 0 only.
    g_scrolls.clear();
    splitter->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 42), reinterpret_cast<LPARAM>(vBar0->m_hWnd));
    ASSERT_EQ(g_scrolls.size(), 2u);
    EXPECT_EQ(g_scrolls[0].view, pane[0][0]);
    EXPECT_EQ(g_scrolls[1].view, pane[0][1]);
    EXPECT_EQ(g_scrolls[1].code, static_cast<UINT>(SB_THUMBTRACK));
    EXPECT_EQ(g_scrolls[1].pos, 42u);
}

TEST_F(SplitterTest, ViewScrollCallsReachTheSharedBar)
{
    auto splitter = MakeStatic(1, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 113, CSize(400, 300));
    CWnd* right = splitter->GetPane(0, 1);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 200, 20, 37, 0};
    right->SetScrollInfo(SB_HORZ, &si);
    auto* bar = dynamic_cast<CScrollBar*>(splitter->GetDlgItem(AFX_IDW_HSCROLL_FIRST + 1));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetScrollPos(), 37);
    right->SetScrollPos(SB_HORZ, 50);
    EXPECT_EQ(bar->GetScrollPos(), 50);
    EXPECT_EQ(right->GetScrollPos(SB_HORZ), 50);
    // The left column's bar is another one.
    auto* leftBar = dynamic_cast<CScrollBar*>(splitter->GetDlgItem(AFX_IDW_HSCROLL_FIRST));
    EXPECT_NE(leftBar->GetScrollPos(), 50);

    // Without WS_VSCROLL the splitter drops its vertical bars and the views fall back.
    splitter->ModifyStyle(WS_VSCROLL, 0);
    splitter->RecalcLayout();
    EXPECT_EQ(splitter->GetDlgItem(AFX_IDW_VSCROLL_FIRST), nullptr);
    EXPECT_EQ(right->GetScrollBarCtrl(SB_VERT), nullptr);
    EXPECT_NE(right->GetScrollBarCtrl(SB_HORZ), nullptr);
    // …and the panes now reach the right edge.
    CRect client;
    splitter->GetClientRect(&client);
    EXPECT_EQ(RectIn(right, splitter.get()).right, client.right - splitter->m_cxBorder);
    splitter->SetScrollStyle(WS_VSCROLL);
    EXPECT_NE(splitter->GetDlgItem(AFX_IDW_VSCROLL_FIRST), nullptr);
    EXPECT_EQ(splitter->GetDlgItem(AFX_IDW_HSCROLL_FIRST), nullptr);
}

TEST_F(SplitterTest, LayoutFollowsIdealAndMinimumSizes)
{
    // 400 wide, no bars: 400 - 2 × 2 (borders) - 7 (gap) = 389 for the two panes.
    const struct {
        int ideal0, min0, min1;
        int cur0, cur1;
        bool shown0, shown1;
    } cases[] = {
        {-1, 0, 0, 194, 195, true, true},    // no ideal: shared
        {100, 0, 0, 100, 289, true, true},   // the first takes its ideal, the last the rest
        {500, 0, 0, 389, 0, true, false},    // the first takes everything
        {100, 120, 0, 0, 389, false, true},  // the first below its minimum: hidden
        {300, 0, 100, 389, 0, true, false},  // the rest is below the last one's minimum
        {0, 0, 0, 0, 389, false, true},      // an ideal of 0 hides the first pane
    };
    auto splitter = MakeStatic(1, 2, WS_CHILD | WS_VISIBLE, 113, CSize(400, 300));
    for (const auto& c : cases) {
        splitter->SetColumnInfo(0, c.ideal0, c.min0);
        splitter->SetColumnInfo(1, -1, c.min1);
        splitter->RecalcLayout();
        int cur = 0;
        int min = 0;
        splitter->GetColumnInfo(0, cur, min);
        EXPECT_EQ(cur, c.cur0) << c.ideal0 << " " << c.min0 << " " << c.min1;
        EXPECT_EQ(min, c.min0);
        splitter->GetColumnInfo(1, cur, min);
        EXPECT_EQ(cur, c.cur1) << c.ideal0 << " " << c.min0 << " " << c.min1;
        EXPECT_EQ(splitter->GetPane(0, 0)->IsWindowVisible() != FALSE, c.shown0) << c.ideal0;
        EXPECT_EQ(splitter->GetPane(0, 1)->IsWindowVisible() != FALSE, c.shown1) << c.ideal0;
    }
    // Rows: the single row fills the height.
    int cy = 0;
    int cyMin = 0;
    splitter->GetRowInfo(0, cy, cyMin);
    EXPECT_EQ(cy, 300 - 4);
    // Pane rectangles follow the sizes: the second starts after the gap.
    splitter->SetColumnInfo(0, 150, 0);
    splitter->RecalcLayout();
    EXPECT_EQ(RectIn(splitter->GetPane(0, 0), splitter.get()), CRect(2, 2, 152, 298));
    EXPECT_EQ(RectIn(splitter->GetPane(0, 1), splitter.get()), CRect(159, 2, 398, 298));
}

TEST_F(SplitterTest, DraggingABarResizesThePanesAndEscapeOrLosingTheCaptureCancels)
{
    auto splitter = MakeStatic(1, 2, WS_CHILD | WS_VISIBLE, 113, CSize(400, 300));
    splitter->SetColumnInfo(0, 150, 0);
    splitter->RecalcLayout();
    Pump();
    const CPoint onBar(155, 100);
    EXPECT_EQ(splitter->HitTest(onBar), 201);
    EXPECT_EQ(splitter->HitTest(CPoint(100, 100)), 0);

    auto& h = dyvex::test::UiTestHarness::Get();
    const COLORREF before = h.Surface(splitter->m_hWnd).At(155, 100);
    h.MouseDown(splitter->m_hWnd, onBar);
    EXPECT_TRUE(splitter->IsTracking());
    // The tracker inverts the bar where it starts.
    EXPECT_EQ(h.Surface(splitter->m_hWnd).At(155, 100), before ^ 0xFFFFFFu);
    h.MouseMove(splitter->m_hWnd, CPoint(215, 100), MK_LBUTTON);
    h.MouseUp(splitter->m_hWnd, CPoint(215, 100));
    EXPECT_FALSE(splitter->IsTracking());
    int cur = 0;
    int min = 0;
    splitter->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 210);
    splitter->GetColumnInfo(1, cur, min);
    EXPECT_EQ(cur, 389 - 210);

    // Escape, with the focus in a pane, cancels a drag and leaves the sizes alone.
    splitter->GetPane(0, 1)->SetFocus();
    h.MouseDown(splitter->m_hWnd, CPoint(213, 100));
    h.MouseMove(splitter->m_hWnd, CPoint(100, 100), MK_LBUTTON);
    ASSERT_TRUE(splitter->IsTracking());
    h.Key(Qt::Key_Escape);
    EXPECT_FALSE(splitter->IsTracking());
    h.MouseUp(splitter->m_hWnd, CPoint(100, 100));
    splitter->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 210);

    // So does losing the capture.
    h.MouseDown(splitter->m_hWnd, CPoint(213, 100));
    h.MouseMove(splitter->m_hWnd, CPoint(100, 100), MK_LBUTTON);
    ::ReleaseCapture();
    Pump();
    h.MouseUp(splitter->m_hWnd, CPoint(100, 100));
    EXPECT_FALSE(splitter->IsTracking());
    splitter->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 210);
}

TEST_F(SplitterTest, ActivateNextWalksThePanesAndWraps)
{
    auto splitter = MakeStatic(1, 3, WS_CHILD | WS_VISIBLE, 113, CSize(450, 300));
    auto* v0 = dynamic_cast<CView*>(splitter->GetPane(0, 0));
    auto* v1 = dynamic_cast<CView*>(splitter->GetPane(0, 1));
    auto* v2 = dynamic_cast<CView*>(splitter->GetPane(0, 2));
    m_frame->SetActiveView(v0);
    EXPECT_TRUE(splitter->CanActivateNext());
    splitter->ActivateNext();
    EXPECT_EQ(m_frame->GetActiveView(), v1);
    splitter->ActivateNext();
    EXPECT_EQ(m_frame->GetActiveView(), v2);
    splitter->ActivateNext();
    EXPECT_EQ(m_frame->GetActiveView(), v0);
    splitter->ActivateNext(TRUE);
    EXPECT_EQ(m_frame->GetActiveView(), v2);
    // A hidden pane is skipped.
    splitter->SetColumnInfo(0, 0, 0);
    splitter->RecalcLayout();
    splitter->ActivateNext();
    EXPECT_EQ(m_frame->GetActiveView(), v1);
}

class DocForSplit : public CDocument {
    DECLARE_DYNCREATE(DocForSplit)
};
IMPLEMENT_DYNCREATE(DocForSplit, CDocument)

TEST_F(SplitterTest, DynamicSplitterSplitsAndJoinsRows)
{
    DocForSplit doc;
    doc.m_bAutoDelete = FALSE;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(PaneView);
    context.m_pCurrentDoc = &doc;
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.Create(m_frame, 2, 1, CSize(10, 10), &context,
                                WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT, 121));
    splitter.MoveWindow(0, 0, 300, 300);
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetMaxRowCount(), 2);
    auto* first = dynamic_cast<CView*>(splitter.GetPane(0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDocument(), &doc);
    EXPECT_FALSE(splitter.SplitColumn(100));  // at most one column
    EXPECT_FALSE(splitter.SplitRow(5));       // below the minimum
    ASSERT_TRUE(splitter.SplitRow(120));
    EXPECT_EQ(splitter.GetRowCount(), 2);
    auto* second = dynamic_cast<CView*>(splitter.GetPane(1, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDocument(), &doc);
    EXPECT_NE(splitter.GetDlgItem(AFX_IDW_VSCROLL_FIRST + 1), nullptr);
    int cy = 0;
    int cyMin = 0;
    splitter.GetRowInfo(0, cy, cyMin);
    EXPECT_EQ(cy, 120);
    EXPECT_EQ(cyMin, 10);
    EXPECT_FALSE(splitter.SplitRow(120));  // at the maximum
    // Deleting the first row moves the second up.
    HWND secondHwnd = second->m_hWnd;
    splitter.DeleteRow(0);
    Pump();
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetPane(0, 0)->m_hWnd, secondHwnd);
    EXPECT_EQ(splitter.GetDlgItem(AFX_IDW_VSCROLL_FIRST + 1), nullptr);
    splitter.DestroyWindow();
}

// Records what the look is asked to draw.
class CountingPainter : public dyvex::ui::ISplitterPainter {
public:
    void DrawSplitterBorder(CDC*, CSplitterWnd*, CRect) override { ++borders; }
    void DrawSplitterBox(CDC*, CSplitterWnd*, CRect&) override { ++boxes; }
    void FillSplitterBackground(CDC* pDC, CSplitterWnd*, CRect rect) override
    {
        ++fills;
        pDC->FillSolidRect(&rect, RGB(200, 0, 0));
    }
    int borders = 0;
    int boxes = 0;
    int fills = 0;
};

TEST_F(SplitterTest, ExtendedSplitterDrawsThroughTheLook)
{
    CountingPainter painter;
    dyvex::ui::SetSplitterPainter(&painter);
    std::unique_ptr<CSplitterWndEx> splitter;
    ASSERT_NO_FATAL_FAILURE(MakeTwoPaneEx(splitter));
    Pump();
    EXPECT_EQ(painter.borders, 2);  // one border around each pane
    EXPECT_GE(painter.fills, 1);    // the bar between them
    // The bar shows the look's colour.
    auto& h = dyvex::test::UiTestHarness::Get();
    EXPECT_EQ(h.Surface(splitter->m_hWnd).At(155, 100), RGB(200, 0, 0));
    // Without a DC nothing is drawn: the part is only invalidated.
    painter.borders = painter.fills = 0;
    splitter->OnDrawSplitter(nullptr, CSplitterWnd::splitBar, CRect(152, 0, 159, 300));
    EXPECT_EQ(painter.fills, 0);
    Pump();
    EXPECT_GE(painter.fills, 1);
    dyvex::ui::SetSplitterPainter(nullptr);
}

TEST_F(SplitterTest, WithoutAPainterTheExtendedSplitterTakesTheLooksColours)
{
    std::unique_ptr<CSplitterWndEx> splitter;
    ASSERT_NO_FATAL_FAILURE(MakeTwoPaneEx(splitter));
    auto& h = dyvex::test::UiTestHarness::Get();
    for (CRuntimeClass* look : {RUNTIME_CLASS(CMFCVisualManagerOffice2003), RUNTIME_CLASS(CMFCVisualManagerVS2005),
                                RUNTIME_CLASS(CMFCVisualManager)}) {
        SCOPED_TRACE(look->m_lpszClassName);
        CMFCVisualManager::SetDefaultManager(look);
        // The test frame is not the main window the look change redraws.
        splitter->Invalidate();
        Pump();
        EXPECT_EQ(h.Surface(splitter->m_hWnd).At(155, 100),
                  CMFCVisualManager::GetInstance()->GetPalette().splitterFace);
    }
    splitter->DestroyWindow();
}

}  // namespace

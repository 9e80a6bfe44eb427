// Editor views as splitter panes: a pane opened beside another starts where its
// neighbour shows the text.
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/MessageMap.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/SplitterWnd.h"
#include "platform/ui/test/UiTestHarness.h"
#include "text/ui/VxTextView.h"
#include "ViewTestSupport.h"

using namespace dyvex::test;

namespace {

// PaneTextView objects are made from a runtime class, so a test cannot hand them a buffer; they
// fetch this one through LocateBuffer. SetUp must set it before a pane opens.
CBaseTextBuffer* g_paneBuffer = nullptr;

class PaneTextView : public CVxTextView {
    DECLARE_DYNCREATE(PaneTextView)
public:
    CBaseTextBuffer* LocateBuffer() override { return g_paneBuffer; }
};
IMPLEMENT_DYNCREATE(PaneTextView, CVxTextView)

// A pane of another kind, which the editor views do not follow.
class OtherPane : public CView {
    DECLARE_DYNCREATE(OtherPane)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(OtherPane, CView)

class HostFrame : public CFrameWnd {
public:
    CWnd* GetLayoutClient() override { return nullptr; }
};

// The result points into scratch and holds only until the next call. FillBufferN passes it to
// InsertLine before it asks for another line.
const wchar_t* WideLine(int i, CString& scratch)
{
    // Three digits, a space and 78 letters give 82 characters in each of the 200 lines, so the
    // columns and lines the tests scroll to exist.
    scratch.Format(L"%03d %s", i, L"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    return scratch.GetString();
}

class SplitPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = &UiTestHarness::Get();
        FillBufferN(buffer, 200, WideLine);
        g_paneBuffer = &buffer;
        frame = new HostFrame;
        ASSERT_TRUE(frame->CreateEx(0, nullptr, L"Panes", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400), nullptr, 0));
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(splitter.CreateStatic(frame, 2, 2, WS_CHILD | WS_VISIBLE, 113));
    }
    void TearDown() override
    {
        // The views let go of the buffer while their windows still exist. The cast gives null for
        // an empty pane or an OtherPane, and both are passed over.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                if (auto* view = dynamic_cast<CVxTextView*>(splitter.GetPane(r, c)))
                    view->DetachBuffer();
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        ui->Pump();
        g_paneBuffer = nullptr;
    }
    // Opens one pane and returns it as an editor view, or null for another kind. The pane gets its
    // size from MoveWindow before WM_INITIALUPDATE reaches it. A neighbour has to be open and
    // scrolled before this call, as the tests compare the new pane's start with the neighbour's
    // place at that moment.
    CVxTextView* Open(int row, int col, CRuntimeClass* kind = RUNTIME_CLASS(PaneTextView))
    {
        EXPECT_TRUE(splitter.CreateView(row, col, kind, CSize(-1, -1), nullptr));
        splitter.MoveWindow(0, 0, 600, 400);
        CWnd* pane = splitter.GetPane(row, col);
        pane->SendMessage(WM_INITIALUPDATE, 0, 0);
        ui->Pump();
        return dynamic_cast<CVxTextView*>(pane);
    }

    UiTestHarness* ui = nullptr;
    // Registers itself as the row mapper when constructed and clears it when destroyed. Declared
    // before the buffer, it outlives it.
    IdentityRows rows;
    CBaseTextBuffer buffer;
    HostFrame* frame = nullptr;
    CSplitterWnd splitter;
};

} // namespace

TEST_F(SplitPaneTest, ANewPaneTakesItsNeighboursPlace)
{
    CVxTextView* first = Open(0, 0);
    ASSERT_NE(first, nullptr);
    // Each scroll in this test uses a different number (40, 12, 5, 70), so an expected value shows
    // which neighbour it was taken from.
    first->ScrollToLine(40, true, true);
    first->ScrollToColumn(12, true, true);
    ASSERT_EQ(first->GetTopLine(), 40);
    ASSERT_EQ(first->GetFirstVisibleColumn(), 12);

    // Beside it: the same rows, its own column.
    CVxTextView* right = Open(0, 1);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetTopLine(), 40);
    EXPECT_EQ(right->GetTopWrapRow(), first->GetTopWrapRow());
    EXPECT_EQ(right->GetFirstVisibleColumn(), 0);

    // Below it: the same column, its own rows.
    CVxTextView* below = Open(1, 0);
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->GetTopLine(), 0);
    EXPECT_EQ(below->GetFirstVisibleColumn(), 12);

    // Below the right pane: the column of the pane above it and the rows of the pane to
    // its left.
    right->ScrollToColumn(5, true, true);
    below->ScrollToLine(70, true, true);
    CVxTextView* corner = Open(1, 1);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->GetFirstVisibleColumn(), 5);
    EXPECT_EQ(corner->GetTopLine(), 70);
    // GetSiblingPane takes a row and column of the whole grid, not an offset: from the pane at (1,
    // 1), the arguments (0, 0) give the first pane.
    EXPECT_EQ(corner->GetSiblingPane(0, 0), first);
    EXPECT_EQ(corner->GetSiblingPane(1, 1), nullptr); // itself
}

TEST_F(SplitPaneTest, OnlyEditorViewsAreFollowed)
{
    ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(OtherPane), CSize(-1, -1), nullptr));
    CVxTextView* right = Open(0, 1);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetSiblingPane(0, 0), nullptr);
    EXPECT_EQ(right->GetTopLine(), 0);
    EXPECT_EQ(right->GetSiblingPane(1, 0), nullptr); // an empty pane
}

TEST(LoneViewTest, AViewOutsideASplitterHasNoSiblings)
{
    // The harness is fetched before the view is constructed, in the same order that ViewFixture
    // keeps.
    UiTestHarness::Get();
    CVxTextView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    view.SendMessage(WM_INITIALUPDATE, 0, 0);
    EXPECT_EQ(view.GetSiblingPane(0, 0), nullptr);
    EXPECT_EQ(view.GetTopLine(), 0);
    view.DestroyWindow();
    UiTestHarness::Get().Pump();
}

// Panes made by splitting a dynamic splitter get the same start as panes a frame creates.
TEST_F(SplitPaneTest, APaneMadeBySplittingTakesItsNeighboursPlace)
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(PaneTextView);
    // A local splitter, which the loop in TearDown does not reach: the test itself detaches these
    // panes and destroys the window before it returns.
    CSplitterWnd dynamic;
    ASSERT_TRUE(dynamic.Create(frame, 2, 2, CSize(10, 10), &context,
                               WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT, 121));
    dynamic.MoveWindow(0, 0, 600, 400);
    auto* first = dynamic_cast<CVxTextView*>(dynamic.GetPane(0, 0));
    ASSERT_NE(first, nullptr);
    // Only this first pane is sent WM_INITIALUPDATE by hand. The panes made by the splits below
    // are checked without it.
    first->SendMessage(WM_INITIALUPDATE, 0, 0);
    ui->Pump();
    first->ScrollToLine(40, true, true);
    first->ScrollToColumn(12, true, true);

    ASSERT_TRUE(dynamic.SplitColumn(250));
    ui->Pump();
    auto* right = dynamic_cast<CVxTextView*>(dynamic.GetPane(0, 1));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetBuffer(), &buffer);
    EXPECT_EQ(right->GetTopLine(), 40);
    EXPECT_EQ(right->GetTopWrapRow(), first->GetTopWrapRow());
    EXPECT_EQ(right->GetFirstVisibleColumn(), 0);

    right->ScrollToColumn(5, true, true);
    ASSERT_TRUE(dynamic.SplitRow(150));
    ui->Pump();
    auto* below = dynamic_cast<CVxTextView*>(dynamic.GetPane(1, 0));
    auto* corner = dynamic_cast<CVxTextView*>(dynamic.GetPane(1, 1));
    ASSERT_NE(below, nullptr);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(below->GetFirstVisibleColumn(), 12);
    EXPECT_EQ(below->GetTopLine(), 0);
    EXPECT_EQ(corner->GetFirstVisibleColumn(), 5);
    EXPECT_EQ(corner->GetTopLine(), 0);
    EXPECT_EQ(corner->GetBuffer(), &buffer);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            if (auto* view = dynamic_cast<CVxTextView*>(dynamic.GetPane(r, c)))
                view->DetachBuffer();
    dynamic.DestroyWindow();
    ui->Pump();
}

// Scrolling a window's pixels, batched moves, properties and mouse tracking.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// Paints a vertical band at x 0..9 red, the rest white; keeps what it was sent.
class BandWnd : public CWnd {
public:
    // Message numbers in order of arrival. Only hovers add to hoverAt, so the two lists do not
    // share an index once a leave has come.
    std::vector<UINT> seen;
    std::vector<LPARAM> hoverAt;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Hover and leave are recorded and end here; the base class does not see them.
        if (message == WM_MOUSEHOVER || message == WM_MOUSELEAVE) {
            seen.push_back(message);
            if (message == WM_MOUSEHOVER)
                hoverAt.push_back(lParam);
            return 0;
        }
        if (message == WM_PAINT) {
            // CPaintDC begins and ends the paint, which validates the window, so a later update
            // rectangle comes from the scroll under test alone. White goes first because the red
            // band is drawn over it.
            CPaintDC dc(this);
            dc.FillSolidRect(0, 0, 100, 60, RGB(255, 255, 255));
            dc.FillSolidRect(0, 0, 10, 60, RGB(255, 0, 0));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class WindowExtrasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        // A popup without a border: window and client area are both 100 by 60, so the tests can
        // use client coordinates as surface pixels.
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"band", WS_POPUP | WS_VISIBLE, 20, 20, 100, 60, nullptr, nullptr));
        // Delivers the first paint, so the band is on the surface before a test scrolls it.
        h->Pump();
    }
    void TearDown() override
    {
        wnd.DestroyWindow();
        h->Pump();
    }
    UiTestHarness* h = nullptr;
    BandWnd wnd;
};

TEST_F(WindowExtrasTest, ScrollingMovesThePixelsAndInvalidatesWhatWasUncovered)
{
    RECT uncovered{};
    // Moving right by 30 takes the band from x 0..9 to 30..39 and uncovers x 0..29. The last
    // argument, 0, asks for neither invalidation nor erasing.
    int kind = wnd.ScrollWindowEx(30, 0, nullptr, nullptr, nullptr, &uncovered, 0);
    EXPECT_EQ(kind, SIMPLEREGION);
    EXPECT_EQ(CRect(uncovered), CRect(0, 0, 30, 60));
    Pixels px = h->Surface(wnd.m_hWnd);
    EXPECT_EQ(px.At(30, 5), RGB(255, 0, 0));
    EXPECT_EQ(px.At(39, 5), RGB(255, 0, 0));
    EXPECT_EQ(px.At(40, 5), RGB(255, 255, 255));
    // Without SW_INVALIDATE nothing repaints; ScrollWindow invalidates the strip.
    wnd.ScrollWindow(-30, 0);
    // Moving 30 back to the left uncovers the right end of the 100 pixels: x 70..99.
    CRect update;
    EXPECT_TRUE(GetUpdateRect(wnd.m_hWnd, &update, FALSE));
    EXPECT_EQ(update, CRect(70, 0, 100, 60));
    h->Pump();
    px = h->Surface(wnd.m_hWnd);
    EXPECT_EQ(px.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(px.At(35, 5), RGB(255, 255, 255));
}

TEST_F(WindowExtrasTest, DeferredMovesApplyAtTheEndInOrder)
{
    CWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, nullptr, L"a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, wnd.m_hWnd, nullptr));
    ASSERT_TRUE(b.CreateEx(0, nullptr, L"b", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, wnd.m_hWnd, nullptr));
    // The 2 is the expected number of moves. Each DeferWindowPos returns the handle to use for the
    // next call, so the result is assigned back.
    HDWP batch = BeginDeferWindowPos(2);
    batch = DeferWindowPos(batch, a.m_hWnd, nullptr, 5, 6, 20, 10, SWP_NOZORDER);
    batch = DeferWindowPos(batch, b.m_hWnd, nullptr, 40, 6, 30, 12, SWP_NOZORDER);
    CRect ra;
    a.GetWindowRect(&ra);
    wnd.ScreenToClient(&ra);
    EXPECT_EQ(ra, CRect(0, 0, 10, 10)); // nothing moved yet
    ASSERT_TRUE(EndDeferWindowPos(batch));
    a.GetWindowRect(&ra);
    wnd.ScreenToClient(&ra);
    // The call takes a position and a size, the rectangle holds edges: 5 + 20 = 25 and 6 + 10 =
    // 16.
    EXPECT_EQ(ra, CRect(5, 6, 25, 16));
    CRect rb;
    b.GetWindowRect(&rb);
    wnd.ScreenToClient(&rb);
    EXPECT_EQ(rb, CRect(40, 6, 70, 18));
    // The first EndDeferWindowPos used up the batch, so its handle is no longer valid.
    EXPECT_FALSE(EndDeferWindowPos(batch));
    // A batch naming a window that does not exist is dropped.
    HDWP bad = BeginDeferWindowPos(1);
    // Copied first, because destroying the window clears m_hWnd.
    HWND gone = a.m_hWnd;
    a.DestroyWindow();
    EXPECT_EQ(DeferWindowPos(bad, gone, nullptr, 0, 0, 1, 1, 0), nullptr);
    b.DestroyWindow();
}

TEST_F(WindowExtrasTest, PropertiesByNameWithoutCaseAndByAtom)
{
    // Only the addresses matter: they are two distinct values to store.
    int a = 1, b = 2;
    EXPECT_TRUE(SetPropW(wnd.m_hWnd, L"Dyvex.Owner", &a));
    EXPECT_TRUE(SetPropW(wnd.m_hWnd, MAKEINTRESOURCEW(0xC123), &b));
    EXPECT_EQ(GetPropW(wnd.m_hWnd, L"DYVEX.owner"), &a);
    EXPECT_EQ(GetPropW(wnd.m_hWnd, MAKEINTRESOURCEW(0xC123)), &b);
    EXPECT_EQ(GetPropW(wnd.m_hWnd, L"other"), nullptr);
    EXPECT_EQ(RemovePropW(wnd.m_hWnd, L"dyvex.OWNER"), &a);
    EXPECT_EQ(GetPropW(wnd.m_hWnd, L"Dyvex.Owner"), nullptr);
    EXPECT_FALSE(SetPropW(nullptr, L"x", &a));
}

TEST_F(WindowExtrasTest, TrackingPostsHoverOnceThenLeave)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"other", WS_POPUP | WS_VISIBLE, 200, 20, 50, 50, nullptr, nullptr));
    h->MouseMove(wnd.m_hWnd, CPoint(30, 30));
    TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, wnd.m_hWnd, 100};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // The window starts as null, so the value found below must have been filled in by the query.
    TRACKMOUSEEVENT query{sizeof(query), TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.hwndTrack, wnd.m_hWnd);
    EXPECT_EQ(query.dwFlags, static_cast<DWORD>(TME_HOVER | TME_LEAVE));

    h->AdvanceClock(50);
    EXPECT_TRUE(wnd.seen.empty());
    // 150 ms in all, past the 100 ms hover time; the first 50 were not enough.
    h->AdvanceClock(100);
    h->Pump();
    ASSERT_EQ(wnd.seen, (std::vector<UINT>{WM_MOUSEHOVER}));
    EXPECT_EQ(wnd.hoverAt[0], MAKELPARAM(30, 30));
    // Five more hover times pass with the mouse still, and the hover does not repeat.
    h->AdvanceClock(500);
    EXPECT_EQ(wnd.seen.size(), 1u);

    h->MouseMove(other.m_hWnd, CPoint(5, 5));
    h->AdvanceClock(30);
    h->Pump();
    EXPECT_EQ(wnd.seen, (std::vector<UINT>{WM_MOUSEHOVER, WM_MOUSELEAVE}));
    // Once left, nothing more comes until it is armed again.
    h->AdvanceClock(1000);
    h->Pump();
    EXPECT_EQ(wnd.seen.size(), 2u);
    other.DestroyWindow();
}

} // namespace
} // namespace dyvex::test

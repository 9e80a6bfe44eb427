// Reading the screen: a window's known pixels come back from CaptureScreen and from
// the screen DC, at the window's place on the screen.
#include <gtest/gtest.h>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/shell/ForeignWindows.h"
#include "platform/ui/shell/ScreenCapture.h"
#include "platform/ui/test/UiTestHarness.h"

using namespace dyvex::test;

namespace {

constexpr COLORREF kLeft = RGB(200, 30, 40);
constexpr COLORREF kRight = RGB(20, 160, 90);
constexpr COLORREF kRepainted = RGB(30, 60, 220);

// A window whose left half is one colour and right half another.
class TwoColourWnd : public CWnd {
public:
    COLORREF left = kLeft;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(m_hWnd, &ps);
            CDC* dc = CDC::FromHandle(hdc);
            CRect rc;
            GetClientRect(&rc);
            dc->FillSolidRect(0, 0, rc.Width() / 2, rc.Height(), left);
            dc->FillSolidRect(rc.Width() / 2, 0, rc.Width() - rc.Width() / 2, rc.Height(), kRight);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        if (message == WM_ERASEBKGND)
            return 1;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem.m_hDC, bitmap);
    COLORREF c = mem.GetPixel(x, y);
    ::SelectObject(mem.m_hDC, old);
    return c;
}

class ScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"shot", WS_POPUP | WS_VISIBLE, CRect(60, 40, 260, 140), nullptr, 0));
        UiTestHarness::Get().Pump();
        wnd.GetWindowRect(&onScreen);
    }
    void TearDown() override { wnd.DestroyWindow(); }

    TwoColourWnd wnd;
    CRect onScreen;
};

TEST_F(ScreenCaptureTest, AnAreaCaptureHoldsTheWindowsPixelsAtItsPlace)
{
    ASSERT_TRUE(IsScreenCaptureAvailable());
    CRect area = onScreen;
    area.InflateRect(10, 10);
    HBITMAP shot = dyvex::ui::CaptureScreen(&area);
    ASSERT_NE(shot, nullptr);
    BITMAP info{};
    ASSERT_NE(::GetObjectW(shot, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, area.Width());
    EXPECT_EQ(info.bmHeight, area.Height());
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    const Probe probes[] = {
        {10, 10, kLeft},                                   // the window's corner
        {10 + 99, 10 + 99, kLeft},                         // last row, left half
        {10 + 100, 10, kRight},                            // first column of the right half
        {10 + 199, 10 + 50, kRight},                       // the window's last column
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(PixelOf(shot, p.x, p.y), p.expected);
    }
    // Just outside the window the colours stop.
    EXPECT_NE(PixelOf(shot, 9, 10), kLeft);
    EXPECT_NE(PixelOf(shot, 10 + 200, 10), kRight);
    DeleteObject(shot);
}

TEST_F(ScreenCaptureTest, TheScreenDcCopiesOutWithBitBlt)
{
    HDC screen = ::GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    CDC mem;
    mem.CreateCompatibleDC(CDC::FromHandle(screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), onScreen.Width(), onScreen.Height()));
    CBitmap* old = mem.SelectObject(&bitmap);
    ASSERT_TRUE(mem.BitBlt(0, 0, onScreen.Width(), onScreen.Height(), CDC::FromHandle(screen), onScreen.left,
                           onScreen.top, SRCCOPY));
    EXPECT_EQ(mem.GetPixel(0, 0), kLeft);
    EXPECT_EQ(mem.GetPixel(onScreen.Width() - 1, onScreen.Height() - 1), kRight);
    mem.SelectObject(old);
    EXPECT_EQ(::ReleaseDC(nullptr, screen), 1);
}

TEST_F(ScreenCaptureTest, WhatWasDrawnJustBeforeTheCaptureIsWhatIsCaptured)
{
    // A highlight drawn on the window, then the window refreshed and captured at once,
    // without going back to the loop: the capture has the refreshed pixels.
    HDC hdc = ::GetWindowDC(wnd.m_hWnd);
    CDC::FromHandle(hdc)->FillSolidRect(0, 0, 200, 100, RGB(0, 255, 0));
    ::ReleaseDC(wnd.m_hWnd, hdc);
    wnd.left = kRepainted;
    wnd.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME | RDW_ALLCHILDREN);
    HBITMAP shot = dyvex::ui::CaptureScreen(&onScreen);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PixelOf(shot, 0, 0), kRepainted);
    EXPECT_EQ(PixelOf(shot, 150, 50), kRight);
    DeleteObject(shot);
}

TEST_F(ScreenCaptureTest, TheWholeScreenAndAreasBeyondIt)
{
    HBITMAP whole = dyvex::ui::CaptureScreen(nullptr);
    ASSERT_NE(whole, nullptr);
    BITMAP info{};
    ::GetObjectW(whole, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(info.bmHeight, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const int x0 = GetSystemMetrics(SM_XVIRTUALSCREEN), y0 = GetSystemMetrics(SM_YVIRTUALSCREEN);
    EXPECT_EQ(PixelOf(whole, onScreen.left - x0 + 5, onScreen.top - y0 + 5), kLeft);
    DeleteObject(whole);

    // Left of and above every screen is black; the window still shows where it is.
    CRect beyond(x0 - 20, y0 - 20, onScreen.left + 1, onScreen.top + 1);
    HBITMAP edge = dyvex::ui::CaptureScreen(&beyond);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(PixelOf(edge, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(edge, beyond.Width() - 1, beyond.Height() - 1), kLeft);
    DeleteObject(edge);

    CRect empty(10, 10, 10, 50);
    EXPECT_EQ(dyvex::ui::CaptureScreen(&empty), nullptr);
}

TEST_F(ScreenCaptureTest, WithoutX11ThePickKnowsOnlyOurWindows)
{
    // Offscreen (as under Wayland) other programs' windows are not to be had: the pick
    // answers from our windows alone, and nothing becomes a foreign handle.
    EXPECT_FALSE(dyvex::ui::ForeignWindowsAvailable());
    const HWND under = ::WindowFromPoint(POINT{onScreen.left + 5, onScreen.top + 5});
    EXPECT_EQ(under, wnd.m_hWnd);
    EXPECT_FALSE(dyvex::ui::IsForeignWindow(under));
    EXPECT_EQ(::WindowFromPoint(POINT{onScreen.right + 50, onScreen.bottom + 50}), nullptr);
}

} // namespace

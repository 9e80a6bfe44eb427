// The screen grab under a real X server: what it returns is what the screen shows. A
// window of ours hidden just before the grab is not in it, and a window with scroll
// bars is grabbed as the screen shows it, bars and all.
//
// What the screen shows is read by a second X connection straight from the root
// window, without anything of ours taking part.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/shell/ScreenCapture.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/x11/ServerWait.h"

using namespace dyvex::test;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(220, 20, 20);

// The root window's pixels, read by another client: exactly what is on the screen.
class ScreenReader : public XClient {
public:
    // The colours of rect, row by row; empty when the server does not answer.
    std::vector<COLORREF> Read(const RECT& r)
    {
        const int w = r.right - r.left, h = r.bottom - r.top;
        auto image = Own(xcb_get_image_reply(
            m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, static_cast<int16_t>(r.left),
                          static_cast<int16_t>(r.top), static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < w * h * 4)
            return {};
        const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
        std::vector<COLORREF> out(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = RGB((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF);
        return out;
    }
};

// A window manager of the slow kind: it puts a frame round one top-level window of ours
// and takes the frame away a while after the window was unmapped, from its own thread,
// as a real manager does once it has read the unmap from its queue.
class SlowWindowManager : public XClient {
public:
    ~SlowWindowManager()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Frames our top-level window lying exactly at client (found among the root's
    // children) with a green border of `border` pixels.
    bool Frame(const RECT& client, int border)
    {
        xcb_window_t ours = XCB_WINDOW_NONE;
        auto tree = Own(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_screen->root), nullptr));
        if (!tree)
            return false;
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            auto g = Own(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, kids[i]), nullptr));
            if (g && g->x == client.left && g->y == client.top && g->width == client.right - client.left &&
                g->height == client.bottom - client.top)
                ours = kids[i];
        }
        if (ours == XCB_WINDOW_NONE)
            return false;
        m_frame = xcb_generate_id(m_c);
        const uint32_t values[] = {0x00B14C, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};  // green; the client's unmap
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_frame, m_screen->root, static_cast<int16_t>(client.left - border),
                          static_cast<int16_t>(client.top - border),
                          static_cast<uint16_t>(client.right - client.left + 2 * border),
                          static_cast<uint16_t>(client.bottom - client.top + 2 * border), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_reparent_window(m_c, ours, m_frame, static_cast<int16_t>(border), static_cast<int16_t>(border));
        xcb_map_window(m_c, ours);
        xcb_map_window(m_c, m_frame);
        Sync();
        m_client = ours;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    bool FrameShown()
    {
        auto a = Own(xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, m_frame), nullptr));
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }

private:
    void Run()
    {
        while (!m_stop) {
            auto e = Own(xcb_poll_for_event(m_c));
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(e.get());
            if ((e->response_type & 0x7F) == XCB_UNMAP_NOTIFY && unmap->window == m_client) {
                std::this_thread::sleep_for(std::chrono::milliseconds(60));  // busy with other things
                xcb_unmap_window(m_c, m_frame);
                xcb_flush(m_c);
                return;
            }
        }
    }

    xcb_window_t m_frame = XCB_WINDOW_NONE;
    xcb_window_t m_client = XCB_WINDOW_NONE;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A top-level window of ours filled with one colour.
class Filled : public CWnd {
public:
    Filled(COLORREF colour) { m_brush.CreateSolidBrush(colour); }
    BOOL Make(const RECT& r, DWORD extraStyle = 0)
    {
        return CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(m_brush.GetSafeHandle())), L"filled",
                        WS_POPUP | WS_VISIBLE | extraStyle, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        nullptr, nullptr);
    }

private:
    CBrush m_brush;
};

// Pumps until the screen has settled: two reads a moment apart agree.
bool Settled(ScreenReader& screen, const RECT& r, COLORREF at, POINT where)
{
    return Eventually([&] {
        std::vector<COLORREF> s = screen.Read(r);
        const size_t i = static_cast<size_t>(where.y - r.top) * (r.right - r.left) + (where.x - r.left);
        return !s.empty() && s[i] == at;
    });
}

class ScreenGrabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        ASSERT_TRUE(screen.Ok()) << "no X server";
        ASSERT_TRUE(IsScreenCaptureAvailable());
    }
    ScreenReader screen;
};

TEST_F(ScreenGrabTest, AWindowHiddenJustBeforeTheGrabIsNotInIt)
{
    Filled below(kBlue);
    ASSERT_TRUE(below.Make({100, 100, 500, 400}));
    Filled above(kRed);
    ASSERT_TRUE(above.Make({200, 150, 400, 300}));
    ASSERT_TRUE(Settled(screen, {100, 100, 500, 400}, kRed, {300, 200}));

    // No pumping between the hide and the grab: the grab itself waits for the hide.
    above.ShowWindow(SW_HIDE);
    const RECT area{200, 150, 400, 300};
    std::vector<COLORREF> shot = CapturedPixels(area);
    ASSERT_EQ(shot.size(), 200u * 150u);
    for (POINT p : {POINT{0, 0}, POINT{100, 75}, POINT{199, 149}})
        EXPECT_EQ(shot[static_cast<size_t>(p.y) * 200 + p.x], kBlue) << p.x << "," << p.y;
    below.DestroyWindow();
    above.DestroyWindow();
}

TEST_F(ScreenGrabTest, AHiddenWindowsFrameIsGoneBeforeTheGrab)
{
    // Under a window manager the frame round the hidden window stays on the screen
    // until the manager has taken it away; the grab waits for that.
    SlowWindowManager manager;
    ASSERT_TRUE(manager.Ok());
    Filled below(kBlue);
    ASSERT_TRUE(below.Make({100, 100, 500, 400}));
    Filled above(kRed);
    const RECT client{200, 150, 400, 300};
    ASSERT_TRUE(above.Make(client));
    ASSERT_TRUE(Settled(screen, {100, 100, 500, 400}, kRed, {300, 200}));
    ASSERT_TRUE(manager.Frame(client, 10));
    ASSERT_TRUE(Settled(screen, {100, 100, 500, 400}, RGB(0, 0xB1, 0x4C), {195, 145}));

    above.ShowWindow(SW_HIDE);
    const RECT area{190, 140, 410, 310};
    std::vector<COLORREF> shot = CapturedPixels(area);
    EXPECT_FALSE(manager.FrameShown());
    ASSERT_EQ(shot.size(), 220u * 170u);
    for (POINT p : {POINT{0, 0}, POINT{5, 5}, POINT{110, 85}, POINT{219, 169}})
        EXPECT_EQ(shot[static_cast<size_t>(p.y) * 220 + p.x], kBlue) << p.x << "," << p.y;
    below.DestroyWindow();
    above.DestroyWindow();
}

TEST_F(ScreenGrabTest, AWindowWithScrollBarsIsGrabbedAsTheScreenShowsIt)
{
    Filled window(kBlue);
    ASSERT_TRUE(window.Make({100, 100, 400, 300}, WS_VSCROLL | WS_HSCROLL));
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 30, 0};
    window.SetScrollInfo(SB_VERT, &si, TRUE);
    window.SetScrollInfo(SB_HORZ, &si, TRUE);
    const RECT area{100, 100, 400, 300};
    ASSERT_TRUE(Settled(screen, area, kBlue, {150, 150}));
    for (int i = 0; i < 40; ++i) {  // whatever the window still has to draw
        UiTestHarness::Get().Pump();
        usleep(5000);
    }
    std::vector<COLORREF> before = screen.Read(area);
    std::vector<COLORREF> shot = CapturedPixels(area);
    std::vector<COLORREF> after = screen.Read(area);
    ASSERT_EQ(shot.size(), before.size());
    int differ = 0, changed = 0;
    for (size_t i = 0; i < shot.size(); ++i) {
        differ += shot[i] != before[i];
        changed += after[i] != before[i];
    }
    EXPECT_EQ(changed, 0) << "the screen itself changed";
    EXPECT_EQ(differ, 0) << "the grab is not what was on the screen";
    window.DestroyWindow();
}

} // namespace

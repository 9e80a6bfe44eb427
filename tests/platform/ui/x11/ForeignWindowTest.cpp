// Other programs' windows under a real X server: another client's windows are picked
// by WindowFromPoint, measured and named, highlighted through GetWindowDC (the
// highlight shows on the screen, takes no input and goes with RedrawWindow or
// InvalidateRect), and a window that went away is answered for cleanly.
//
// The other program is a second X connection of this test: its windows are no Qt
// window of ours and belong to another client, as another program's would.
#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/core/LayeredWindow.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/shell/ForeignWindows.h"
#include "platform/ui/shell/ScreenCapture.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/x11/ServerWait.h"

using namespace dyvex::test;
using dyvex::ui::ForeignHighlightShown;
using dyvex::ui::ForeignOverlayId;
using dyvex::ui::IsForeignWindow;

namespace {

constexpr COLORREF kHighlight = RGB(34, 177, 76);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(220, 20, 20);

// 24-bit true colour, as the virtual server's screen is.
uint32_t PixelFor(COLORREF c)
{
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

template <typename T>
std::unique_ptr<T, decltype(&std::free)> Own(T* p)
{
    return std::unique_ptr<T, decltype(&std::free)>(p, &std::free);
}

// The other program.
class OtherClient : public XClient {
public:
    xcb_connection_t* Conn() const { return m_c; }
    xcb_window_t Root() const { return m_screen->root; }

    xcb_window_t Window(xcb_window_t parent, RECT r, COLORREF colour, bool map = true)
    {
        xcb_window_t w = xcb_generate_id(m_c);
        const uint32_t values[] = {PixelFor(colour)};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, parent ? parent : Root(), static_cast<int16_t>(r.left),
                          static_cast<int16_t>(r.top), static_cast<uint16_t>(r.right - r.left),
                          static_cast<uint16_t>(r.bottom - r.top), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          m_screen->root_visual, XCB_CW_BACK_PIXEL, values);
        if (map)
            xcb_map_window(m_c, w);
        Sync();
        return w;
    }
    // A window as most programs make theirs: no background for the server to paint,
    // its content drawn by the program (once here: this one never repaints).
    xcb_window_t PaintedWindow(RECT r, COLORREF colour)
    {
        xcb_window_t w = xcb_generate_id(m_c);
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, Root(), static_cast<int16_t>(r.left),
                          static_cast<int16_t>(r.top), static_cast<uint16_t>(r.right - r.left),
                          static_cast<uint16_t>(r.bottom - r.top), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          m_screen->root_visual, XCB_CW_BACK_PIXMAP, values);
        xcb_map_window(m_c, w);
        xcb_gcontext_t gc = xcb_generate_id(m_c);
        const uint32_t fg[] = {PixelFor(colour)};
        xcb_create_gc(m_c, gc, w, XCB_GC_FOREGROUND, fg);
        const xcb_rectangle_t all{0, 0, static_cast<uint16_t>(r.right - r.left), static_cast<uint16_t>(r.bottom - r.top)};
        xcb_poly_fill_rectangle(m_c, w, gc, 1, &all);
        xcb_free_gc(m_c, gc);
        Sync();
        return w;
    }
    void Property(xcb_window_t w, const char* name, const char* type, const std::string& value)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, Atom(name), Atom(type), 8,
                            static_cast<uint32_t>(value.size()), value.data());
        Sync();
    }
    void Destroy(xcb_window_t w)
    {
        xcb_destroy_window(m_c, w);
        Sync();
    }
    void Unmap(xcb_window_t w)
    {
        xcb_unmap_window(m_c, w);
        Sync();
    }
    xcb_atom_t Atom(const char* name)
    {
        auto r = Own(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                           nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    bool Exists(xcb_window_t w)
    {
        xcb_generic_error_t* e = nullptr;
        auto a = Own(xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), &e));
        std::free(e);
        return a != nullptr;
    }
    // A 32-bit property's first value; -1 when it is not set.
    long long Cardinal(xcb_window_t w, const char* name)
    {
        auto r = Own(xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, Atom(name), XCB_ATOM_CARDINAL, 0, 1),
                                            nullptr));
        if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
            return -1;
        return *static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    }
    int ShapeRectangles(xcb_window_t w, xcb_shape_kind_t kind)
    {
        auto r = Own(xcb_shape_get_rectangles_reply(m_c, xcb_shape_get_rectangles(m_c, w, kind), nullptr));
        return r ? xcb_shape_get_rectangles_rectangles_length(r.get()) : -1;
    }
    // The top-level window that takes the pointer's input at a point of the root.
    xcb_window_t InputWindowAt(int x, int y)
    {
        xcb_warp_pointer(m_c, XCB_WINDOW_NONE, Root(), 0, 0, 0, 0, static_cast<int16_t>(x), static_cast<int16_t>(y));
        auto r = Own(xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, Root()), nullptr));
        return r ? r->child : xcb_window_t(XCB_WINDOW_NONE);
    }
    bool Viewable(xcb_window_t w)
    {
        auto a = Own(xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr));
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Input as the user's devices give it, through the X test extension: the server
    // handles it as real input (implicit grabs, focus, the pointer's window).
    bool HasFakeInput()
    {
        auto r = Own(xcb_test_get_version_reply(m_c, xcb_test_get_version(m_c, 2, 1), nullptr));
        return r != nullptr;
    }
    void FakeMove(int x, int y) { Fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void FakeButton(bool down) { Fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, 0, 0); }
    void FakeKey(xcb_keycode_t key, bool down) { Fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key, 0, 0); }
    xcb_keycode_t KeycodeOf(xcb_keysym_t sym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto map = Own(xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
        if (!map || map->keysyms_per_keycode == 0)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int n = xcb_get_keyboard_mapping_keysyms_length(map.get());
        for (int i = 0; i < n; ++i) {
            if (syms[i] == sym)
                return static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
        }
        return 0;
    }

private:
    void Fake(uint8_t type, uint8_t detail, int x, int y)
    {
        xcb_test_fake_input(m_c, type, detail, XCB_CURRENT_TIME, Root(), static_cast<int16_t>(x),
                            static_cast<int16_t>(y), 0);
        Sync();
    }

};

HWND HandleAt(int x, int y)
{
    return ::WindowFromPoint(POINT{x, y});
}

CString TextOf(HWND h)
{
    CString s;
    CWnd::FromHandle(h)->GetWindowText(s);
    return s;
}

// The screen's colour at a point (screen coordinates).
COLORREF ScreenPixel(int x, int y)
{
    RECT one{x, y, x + 1, y + 1};
    HBITMAP shot = dyvex::ui::CaptureScreen(&one);
    if (shot == nullptr)
        return CLR_INVALID;
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem.m_hDC, shot);
    const COLORREF c = mem.GetPixel(0, 0);
    ::SelectObject(mem.m_hDC, old);
    ::DeleteObject(shot);
    return c;
}

// Draws on the window's whole-window DC as the snapshot pick does: a 5-pixel pen, a
// hollow brush; draw gets the DC and the window's size.
void DrawOn(HWND h, const std::function<void(CDC&, int, int)>& draw)
{
    CRect rc;
    ASSERT_TRUE(::GetWindowRect(h, &rc));
    HDC hdc = ::GetWindowDC(h);
    ASSERT_NE(hdc, nullptr);
    CDC* dc = CDC::FromHandle(hdc);
    draw(*dc, rc.Width(), rc.Height());
    EXPECT_EQ(::ReleaseDC(h, hdc), 1);
}

void FrameRect(CDC& dc, int w, int h)
{
    CPen pen(PS_SOLID, 5, kHighlight);
    CPen* oldPen = dc.SelectObject(&pen);
    HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, ::GetStockObject(HOLLOW_BRUSH));
    dc.Rectangle(0, 0, w, h);
    dc.SelectObject(oldPen);
    ::SelectObject(dc.m_hDC, oldBrush);
}

class ForeignWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        ASSERT_TRUE(other.Ok()) << "no X server";
        ASSERT_TRUE(dyvex::ui::ForeignWindowsAvailable());
        ASSERT_TRUE(IsScreenCaptureAvailable());
    }

    OtherClient other;
    // Where the other program's window lies, and a point inside it.
    const RECT place{100, 120, 400, 320};
};

TEST_F(ForeignWindowTest, ThePickFindsTheOtherProgramsWindowWithItsRectangle)
{
    const xcb_window_t w = other.Window(0, place, kBlue);
    const HWND h = HandleAt(250, 200);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsForeignWindow(h));
    // The same X window always gives the same handle, from any point of it.
    EXPECT_EQ(HandleAt(place.left, place.top), h);
    EXPECT_EQ(HandleAt(place.right - 1, place.bottom - 1), h);
    EXPECT_TRUE(::IsWindow(h));
    EXPECT_TRUE(::IsWindowVisible(h));
    CRect rc;
    ASSERT_TRUE(::GetWindowRect(h, &rc));
    EXPECT_EQ(rc, CRect(place));
    // CWnd calls reach it through a plain CWnd that stays the same.
    CWnd* wnd = CWnd::FromHandle(h);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->m_hWnd, h);
    EXPECT_EQ(CWnd::FromHandle(h), wnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(::GetParent(h), nullptr);
    // Just outside it there is only the desktop.
    EXPECT_EQ(HandleAt(place.right, place.bottom), nullptr);
    EXPECT_EQ(HandleAt(place.left - 1, 200), nullptr);
    other.Destroy(w);
}

TEST_F(ForeignWindowTest, AManagedWindowIsTheClientInsideItsFrame)
{
    // A window manager's frame (a plain top-level window) around the client window it
    // marked with WM_STATE, 8 pixels in and 24 down.
    const xcb_window_t frame = other.Window(0, place, kGrey);
    const xcb_window_t client = other.Window(frame, RECT{8, 24, 292, 192}, kBlue);
    other.Property(client, "WM_STATE", "WM_STATE", std::string(8, '\0'));
    other.Property(client, "_NET_WM_NAME", "UTF8_STRING", "managed");
    const HWND h = HandleAt(110, 125);  // on the frame's border, outside the client
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(HandleAt(250, 200), h);
    EXPECT_EQ(TextOf(h), CString(L"managed"));
    // The rectangle is the frame's, as the desktop draws it.
    CRect rc;
    ASSERT_TRUE(::GetWindowRect(h, &rc));
    EXPECT_EQ(rc, CRect(place));
    other.Destroy(frame);
}

TEST_F(ForeignWindowTest, TheTitleComesFromTheNameProperties)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::optional<std::string> netWmName;  // UTF-8
        std::optional<std::string> wmName;     // Latin-1
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"the UTF-8 name first", "Fen\xC3\xAAtre \xE5\x90\x8D"s, "plain"s, L"Fen\u00EAtre \u540D"},
        {"else the Latin-1 name", std::nullopt, "caf\xE9"s, L"caf\u00E9"},
        {"a list keeps its first string", std::nullopt, "one\0two"s, L"one"},
        {"none: empty", std::nullopt, std::nullopt, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const xcb_window_t w = other.Window(0, place, kBlue);
        if (c.netWmName)
            other.Property(w, "_NET_WM_NAME", "UTF8_STRING", *c.netWmName);
        if (c.wmName)
            other.Property(w, "WM_NAME", "STRING", *c.wmName);
        const HWND h = HandleAt(250, 200);
        ASSERT_TRUE(IsForeignWindow(h));
        EXPECT_EQ(TextOf(h), CString(c.expected));
        EXPECT_EQ(::GetWindowTextLengthW(h), static_cast<int>(std::wcslen(c.expected)));
        other.Destroy(w);
    }
}

TEST_F(ForeignWindowTest, AShortBufferGetsTheStartOfTheTitleTerminated)
{
    const xcb_window_t w = other.Window(0, place, kBlue);
    other.Property(w, "_NET_WM_NAME", "UTF8_STRING", "abcdef");
    const HWND h = HandleAt(250, 200);
    wchar_t buf[8];
    std::wmemset(buf, L'#', 8);
    EXPECT_EQ(::GetWindowTextW(h, buf, 4), 3);
    EXPECT_EQ(std::wstring(buf), L"abc");
    EXPECT_EQ(buf[4], L'#');
    EXPECT_EQ(::GetWindowTextW(h, buf, 0), 0);
    other.Destroy(w);
}

TEST_F(ForeignWindowTest, OurWindowOnTopIsOursAndAHiddenWindowIsNotPicked)
{
    const xcb_window_t w = other.Window(0, place, kBlue);
    CWnd ours;
    ASSERT_TRUE(ours.CreateEx(0, nullptr, L"ours", WS_POPUP | WS_VISIBLE, CRect(300, 250, 500, 400), nullptr, 0));
    // Our window is mapped after the other one, so it lies above it where they overlap.
    ASSERT_TRUE(Eventually([&] { return HandleAt(350, 300) == ours.m_hWnd; }));
    const HWND theirs = HandleAt(150, 150);
    EXPECT_TRUE(IsForeignWindow(theirs));
    EXPECT_EQ(HandleAt(450, 380), ours.m_hWnd);
    EXPECT_FALSE(IsForeignWindow(ours.m_hWnd));
    ours.DestroyWindow();

    other.Unmap(w);
    EXPECT_EQ(HandleAt(150, 150), nullptr);
    EXPECT_TRUE(::IsWindow(theirs));
    EXPECT_FALSE(::IsWindowVisible(theirs));
    other.Destroy(w);
}

TEST_F(ForeignWindowTest, TheHighlightShowsAtTheEdgeTakesNoInputAndGoesWithRedraw)
{
    const xcb_window_t w = other.Window(0, place, kBlue);
    const HWND h = HandleAt(250, 200);
    ASSERT_TRUE(IsForeignWindow(h));
    ASSERT_EQ(ScreenPixel(place.left + 1, 200), kBlue);

    DrawOn(h, FrameRect);
    ASSERT_TRUE(ForeignHighlightShown(h));
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    const Probe shown[] = {
        {place.left, 200, kHighlight},  // the pen along every edge
        {place.left + 1, 200, kHighlight},
        {place.right - 1, 200, kHighlight},
        {250, place.top + 1, kHighlight},
        {250, place.bottom - 2, kHighlight},
        {place.left + 6, 200, kBlue},  // inside the frame the window shows
        {250, 200, kBlue},
        {place.left - 1, 200, RGB(0, 0, 0)},  // and nothing outside it
    };
    for (const Probe& p : shown)
        EXPECT_EQ(ScreenPixel(p.x, p.y), p.expected) << p.x << "," << p.y;

    // The overlay takes no input: the pointer on the highlight is over the window
    // below it, and the pick still finds that window there.
    const xcb_window_t overlay = static_cast<xcb_window_t>(ForeignOverlayId(h));
    ASSERT_NE(overlay, 0u);
    EXPECT_EQ(other.ShapeRectangles(overlay, XCB_SHAPE_SK_INPUT), 0);
    EXPECT_GT(other.ShapeRectangles(overlay, XCB_SHAPE_SK_BOUNDING), 0);
    EXPECT_EQ(other.InputWindowAt(place.left + 1, 200), w);
    EXPECT_EQ(HandleAt(place.left + 1, 200), h);

    // Refreshing it as the pick does: its parent (none), invalidate, update, redraw.
    CWnd* target = CWnd::FromHandle(h);
    EXPECT_EQ(target->GetParent(), nullptr);
    target->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_FALSE(ForeignHighlightShown(h));
    other.Sync();
    EXPECT_FALSE(other.Exists(overlay));
    for (const Probe& p : shown) {
        if (p.expected == kHighlight) {
            EXPECT_EQ(ScreenPixel(p.x, p.y), kBlue) << p.x << "," << p.y;
        }
    }
    other.Destroy(w);
}

TEST_F(ForeignWindowTest, DrawingAddsUpUntilTheWindowIsInvalidated)
{
    const xcb_window_t w = other.Window(0, place, kBlue);
    const HWND h = HandleAt(250, 200);
    ASSERT_TRUE(IsForeignWindow(h));
    DrawOn(h, [](CDC& dc, int, int height) { dc.FillSolidRect(0, 0, 10, height, kRed); });
    DrawOn(h, [](CDC& dc, int width, int height) { dc.FillSolidRect(width - 10, 0, 10, height, kHighlight); });
    EXPECT_EQ(ScreenPixel(place.left + 5, 200), kRed);
    EXPECT_EQ(ScreenPixel(place.right - 5, 200), kHighlight);
    EXPECT_EQ(ScreenPixel(250, 200), kBlue);

    EXPECT_TRUE(::InvalidateRect(h, nullptr, TRUE));
    EXPECT_FALSE(ForeignHighlightShown(h));
    EXPECT_EQ(ScreenPixel(place.left + 5, 200), kBlue);
    EXPECT_EQ(ScreenPixel(place.right - 5, 200), kBlue);
    other.Destroy(w);
}

TEST_F(ForeignWindowTest, AWindowThatWentAwayIsAnsweredForCleanly)
{
    const xcb_window_t w = other.Window(0, place, kBlue);
    const HWND h = HandleAt(250, 200);
    ASSERT_TRUE(IsForeignWindow(h));
    DrawOn(h, FrameRect);
    const xcb_window_t overlay = static_cast<xcb_window_t>(ForeignOverlayId(h));
    ASSERT_NE(overlay, 0u);

    other.Destroy(w);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_FALSE(::IsWindowVisible(h));
    CRect rc(1, 2, 3, 4);
    EXPECT_FALSE(::GetWindowRect(h, &rc));
    EXPECT_EQ(::GetWindowDC(h), nullptr);
    EXPECT_EQ(TextOf(h), CString());
    EXPECT_EQ(::GetWindowTextLengthW(h), 0);
    // What was drawn over it still goes with the refresh.
    CWnd::FromHandle(h)->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_FALSE(ForeignHighlightShown(h));
    other.Sync();
    EXPECT_FALSE(other.Exists(overlay));
    EXPECT_EQ(ScreenPixel(place.left + 1, 200), RGB(0, 0, 0));
}

TEST_F(ForeignWindowTest, ALayeredWindowsAlphaReachesTheWindowSystem)
{
    // Without a compositor (as here) nothing blends, but the alpha is handed to the
    // window system, where a compositor reads it.
    CWnd ours;
    ASSERT_TRUE(ours.CreateEx(WS_EX_LAYERED, nullptr, L"layered", WS_POPUP | WS_VISIBLE, CRect(500, 100, 700, 200),
                              nullptr, 0));
    ASSERT_TRUE(Eventually([&] { return HandleAt(600, 150) == ours.m_hWnd; }));
    const xcb_window_t mine = other.InputWindowAt(600, 150);
    ASSERT_NE(mine, xcb_window_t(XCB_WINDOW_NONE));
    ASSERT_TRUE(SetLayeredWindowAttributes(ours.m_hWnd, 0, 128, LWA_ALPHA));
    ASSERT_TRUE(Eventually([&] { return other.Cardinal(mine, "_NET_WM_WINDOW_OPACITY") != -1; }));
    EXPECT_EQ(other.Cardinal(mine, "_NET_WM_WINDOW_OPACITY"), 0x80808080LL);
    BYTE alpha = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(ours.m_hWnd, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 128);
    ours.DestroyWindow();
}

// A window that picks as the snapshot dialog does: a press captures the mouse and
// hides the window; the release ends the pick where the pointer then is.
// Escape ends the pick without picking, at its release.
class PickingWnd : public CWnd {
public:
    struct Input {
        UINT message;
        WPARAM wParam;
        CPoint client;       // mouse messages: client coordinates as they came
        bool topLevelShown;  // whether the window showed when it came
    };
    std::vector<Input> log;     // every mouse and key message that reached it
    std::vector<CPoint> moves;  // screen coordinates
    bool released = false;
    bool cancelled = false;
    CPoint releasedAt;
    HWND picked = nullptr;

    size_t Count(UINT message) const
    {
        return static_cast<size_t>(
            std::count_if(log.begin(), log.end(), [&](const Input& i) { return i.message == message; }));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const CPoint client(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        CPoint screen = client;
        if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_KEYDOWN || message == WM_KEYUP)
            log.push_back({message, wParam, client, ::IsWindowVisible(m_hWnd) != FALSE});
        switch (message) {
        case WM_LBUTTONDOWN:
            SetCapture();
            ShowWindow(SW_HIDE);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_ESCAPE && GetCapture() == this) {
                cancelled = true;
                ::ReleaseCapture();
            }
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == this) {
                ClientToScreen(&screen);
                moves.push_back(screen);
                picked = ::WindowFromPoint(screen);
            }
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() != this)
                return 0;
            ClientToScreen(&screen);
            released = true;
            releasedAt = screen;
            ::ReleaseCapture();
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

TEST_F(ForeignWindowTest, AHiddenCapturingWindowStillGetsThePointerOverOtherWindows)
{
    const xcb_window_t w = other.Window(0, place, kBlue);
    PickingWnd picker;
    ASSERT_TRUE(picker.CreateEx(0, nullptr, L"picker", WS_POPUP | WS_VISIBLE, CRect(600, 500, 700, 550), nullptr, 0));
    ASSERT_TRUE(Eventually([&] { return HandleAt(650, 520) == picker.m_hWnd; }));
    // The pointer is over the other program's window; the press reached the picker
    // (the layer now counts the left button as down), while the real button is up: so
    // once the picker hid, the pointer's move and the button's release are followed.
    ASSERT_EQ(other.InputWindowAt(250, 200), w);
    UiTestHarness::Get().MouseDown(picker.m_hWnd, POINT{10, 10});
    EXPECT_FALSE(::IsWindowVisible(picker.m_hWnd));
    ASSERT_TRUE(Eventually([&] { return picker.released; }));
    ASSERT_FALSE(picker.moves.empty());
    EXPECT_EQ(picker.moves.back(), CPoint(250, 200));
    EXPECT_TRUE(IsForeignWindow(picker.picked));
    EXPECT_EQ(picker.releasedAt, CPoint(250, 200));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(CPoint(cursor), CPoint(250, 200));
    picker.DestroyWindow();
    other.Destroy(w);
}

// The user's button and keys, pressed through the server; whatever is still down when
// a test ends is let go, so the next test starts with them up.
class RealInput {
public:
    explicit RealInput(OtherClient& other) : m_other(other) {}
    ~RealInput()
    {
        if (m_key != 0)
            m_other.FakeKey(m_key, false);
        if (m_button)
            m_other.FakeButton(false);
    }
    void Move(POINT pt) { m_other.FakeMove(pt.x, pt.y); }
    void Button(bool down)
    {
        m_other.FakeButton(down);
        m_button = down;
    }
    void Key(xcb_keycode_t key, bool down)
    {
        m_other.FakeKey(key, down);
        m_key = down ? key : 0;
    }

private:
    OtherClient& m_other;
    bool m_button = false;
    xcb_keycode_t m_key = 0;
};

// A picker as the snapshot dialog shows it, pressed on for real: once it has the
// capture and is hidden, everything it gets comes from following the pointer.
class RealPickTest : public ForeignWindowTest {
protected:
    void SetUp() override
    {
        ForeignWindowTest::SetUp();
        ASSERT_TRUE(other.HasFakeInput()) << "the X server has no test-input extension";
        theirs = other.Window(0, place, kBlue);
        ASSERT_TRUE(picker.CreateEx(0, nullptr, L"picker", WS_POPUP | WS_VISIBLE, CRect(600, 500, 700, 550), nullptr,
                                    0));
        ASSERT_TRUE(Eventually([&] { return HandleAt(650, 520) == picker.m_hWnd; }));
        mine = other.InputWindowAt(650, 520);
        ASSERT_NE(mine, xcb_window_t(XCB_WINDOW_NONE));
        ASSERT_NE(mine, theirs);
        picker.ClientToScreen(&origin);
    }
    void TearDown() override
    {
        input.reset();
        other.Sync();
        UiTestHarness::Get().Pump();
        if (::GetCapture() != nullptr)
            ::ReleaseCapture();
        if (picker.m_hWnd != nullptr)
            picker.DestroyWindow();
        if (theirs != 0)
            other.Destroy(theirs);
    }

    // Shows the picker again after a pick, with nothing noted yet.
    void ShowPickerAgain()
    {
        picker.log.clear();
        picker.released = picker.cancelled = false;
        picker.picked = nullptr;
        picker.ShowWindow(SW_SHOW);
        ASSERT_TRUE(Eventually([&] { return other.Viewable(mine); }));
    }
    // Presses on the picker and waits until it holds the capture and has gone from
    // the screen.
    void PressOnPicker()
    {
        input->Move(POINT{650, 520});
        input->Button(true);
        ASSERT_TRUE(Eventually([&] { return ::GetCapture() == picker.m_hWnd; }));
        // The pointer's arrival on the picker may come first, as moves.
        const auto press = std::find_if(picker.log.begin(), picker.log.end(),
                                        [](const PickingWnd::Input& i) { return i.message != WM_MOUSEMOVE; });
        ASSERT_NE(press, picker.log.end());
        EXPECT_EQ(press->message, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(press->client, CPoint(50, 20));
        EXPECT_TRUE(press->topLevelShown);
        EXPECT_FALSE(::IsWindowVisible(picker.m_hWnd));
        EXPECT_TRUE(Eventually([&] { return !other.Viewable(mine); }));
    }
    // Moves the pointer and waits for the move to reach the picker, in its client
    // coordinates.
    void MoveTo(POINT pt)
    {
        const size_t before = picker.log.size();
        const CPoint expected = Client(pt);
        input->Move(pt);
        ASSERT_TRUE(Eventually([&] {
            for (size_t i = before; i < picker.log.size(); ++i) {
                if (picker.log[i].message == WM_MOUSEMOVE && picker.log[i].client == expected)
                    return true;
            }
            return false;
        })) << "no move to " << pt.x << "," << pt.y;
        const PickingWnd::Input& last = picker.log.back();
        EXPECT_EQ(last.message, static_cast<UINT>(WM_MOUSEMOVE));
        EXPECT_EQ(last.client, expected);
        EXPECT_TRUE((last.wParam & MK_LBUTTON) != 0);
        EXPECT_FALSE(last.topLevelShown);
    }

    CPoint Client(POINT screen) const { return CPoint(screen.x - origin.x, screen.y - origin.y); }

    xcb_window_t theirs = 0;
    xcb_window_t mine = 0;
    PickingWnd picker;
    CPoint origin{0, 0};  // the picker's client origin on the screen
    std::optional<RealInput> input{std::in_place, other};
};

TEST_F(RealPickTest, PressHoldMoveAndReleaseOverAnotherProgramPicksIt)
{
    PressOnPicker();
    // Over the other program's window, onto the bare desktop and back: each move
    // reaches the hidden picker, which looks up the window under it.
    struct Step {
        POINT at;
        bool overTheirs;
    };
    const Step steps[] = {
        {{150, 150}, true},
        {{place.right - 1, place.bottom - 1}, true},
        {{450, 350}, false},
        {{250, 200}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.at.x << "," << step.at.y);
        MoveTo(step.at);
        if (step.overTheirs) {
            EXPECT_TRUE(IsForeignWindow(picker.picked));
            EXPECT_EQ(picker.picked, HandleAt(250, 200));
        } else {
            EXPECT_EQ(picker.picked, nullptr);
        }
    }
    EXPECT_EQ(::GetCapture(), picker.m_hWnd);

    input->Button(false);
    ASSERT_TRUE(Eventually([&] { return picker.released; }));
    const PickingWnd::Input& up = picker.log.back();
    EXPECT_EQ(up.message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(up.client, Client(POINT{250, 200}));
    EXPECT_EQ(up.wParam & MK_LBUTTON, 0u);
    EXPECT_FALSE(up.topLevelShown);
    EXPECT_EQ(picker.releasedAt, CPoint(250, 200));
    EXPECT_TRUE(IsForeignWindow(picker.picked));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(picker.Count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(picker.Count(WM_LBUTTONUP), 1u);
}

TEST_F(RealPickTest, AfterAPickEndedElsewhereTheNextClickOnOurWindowArrives)
{
    // The press's release went to the other program (or was let go after Escape):
    // the next click on one of our windows must still reach it whole.
    struct Case {
        const char* what;
        bool escape;
    };
    const Case cases[] = {{"released over theirs", false}, {"Escape, then let go over theirs", true}};
    for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowPickerAgain();
    PressOnPicker();
    MoveTo(POINT{250, 200});
    if (c.escape) {
        const xcb_keycode_t escape = other.KeycodeOf(0xFF1B);
        input->Key(escape, true);
        ASSERT_TRUE(Eventually([&] { return picker.Count(WM_KEYDOWN) > 0; }));
        input->Key(escape, false);
        ASSERT_TRUE(Eventually([&] { return picker.cancelled; }));
    }
    input->Button(false);
    ASSERT_TRUE(Eventually([&] { return c.escape || picker.released; }));
    ASSERT_TRUE(Eventually([] { return GetKeyState(VK_LBUTTON) >= 0; }));

    // The picker itself, shown again, first: Qt saw the press that hid it, but not
    // its release.
    ShowPickerAgain();
    PressOnPicker();
    input->Button(false);
    ASSERT_TRUE(Eventually([&] { return picker.released; }));

    PickingWnd ours;
    ASSERT_TRUE(ours.CreateEx(0, nullptr, L"ours", WS_POPUP | WS_VISIBLE, CRect(100, 450, 300, 600), nullptr, 0));
    ASSERT_TRUE(Eventually([&] { return HandleAt(200, 520) == ours.m_hWnd; }));
    input->Move(POINT{200, 520});
    input->Button(true);
    EXPECT_TRUE(Eventually([&] { return ours.Count(WM_LBUTTONDOWN) == 1; }));
    input->Button(false);
    EXPECT_TRUE(Eventually([&] { return ours.released; }));
    ours.DestroyWindow();
    }
}

TEST_F(RealPickTest, OurOwnWindowsArePickedWithTheCaptureHeld)
{
    // Another window of this program, still on the screen while the picker hides: the
    // pointer over it is ours again, yet the moves and the release belong to the
    // capture, not to the window under the pointer.
    struct Case {
        const char* what;
        POINT releaseAt;
        bool releaseOverOurs;
    };
    const Case cases[] = {
        {"released over our window", {200, 500}, true},
        {"back over theirs, released there", {250, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickingWnd ours;
        ASSERT_TRUE(ours.CreateEx(0, nullptr, L"ours", WS_POPUP | WS_VISIBLE, CRect(100, 450, 300, 600), nullptr, 0));
        ASSERT_TRUE(Eventually([&] { return HandleAt(200, 520) == ours.m_hWnd; }));
        ShowPickerAgain();

        PressOnPicker();
        MoveTo(POINT{250, 200});
        EXPECT_TRUE(IsForeignWindow(picker.picked));
        MoveTo(POINT{150, 480});
        EXPECT_EQ(picker.picked, ours.m_hWnd);
        MoveTo(c.releaseAt);
        input->Button(false);
        ASSERT_TRUE(Eventually([&] { return picker.released; }));
        EXPECT_EQ(picker.log.back().message, static_cast<UINT>(WM_LBUTTONUP));
        EXPECT_EQ(picker.log.back().client, Client(c.releaseAt));
        EXPECT_EQ(picker.releasedAt, CPoint(c.releaseAt));
        if (c.releaseOverOurs)
            EXPECT_EQ(picker.picked, ours.m_hWnd);
        else
            EXPECT_TRUE(IsForeignWindow(picker.picked));
        EXPECT_EQ(picker.Count(WM_LBUTTONUP), 1u);
        EXPECT_EQ(::GetCapture(), nullptr);
        // Our other window saw none of it.
        EXPECT_EQ(ours.Count(WM_LBUTTONDOWN) + ours.Count(WM_LBUTTONUP), 0u);
        EXPECT_EQ(ours.Count(WM_MOUSEMOVE), 0u);
        ours.DestroyWindow();
    }
}

TEST_F(RealPickTest, EscapeWhileHiddenReachesThePickerAndEndsThePick)
{
    const xcb_keycode_t escape = other.KeycodeOf(0xFF1B);
    ASSERT_NE(escape, 0);
    PressOnPicker();
    MoveTo(POINT{250, 200});
    ASSERT_TRUE(IsForeignWindow(picker.picked));
    // Hiding took the focus away: the capture takes the keys.
    EXPECT_EQ(::GetFocus(), nullptr);

    input->Key(escape, true);
    ASSERT_TRUE(Eventually([&] { return picker.Count(WM_KEYDOWN) > 0; }));
    const PickingWnd::Input down = picker.log.back();
    EXPECT_EQ(down.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(down.wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_FALSE(down.topLevelShown);
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(::GetCapture(), picker.m_hWnd);

    input->Key(escape, false);
    ASSERT_TRUE(Eventually([&] { return picker.cancelled; }));
    EXPECT_EQ(picker.log.back().message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(picker.log.back().wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_GE(GetKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(picker.Count(WM_KEYDOWN), 1u);

    // The pick is over: letting the button go later picks nothing, though the layer
    // learns that the button is up.
    input->Button(false);
    EXPECT_TRUE(Eventually([] { return GetKeyState(VK_LBUTTON) >= 0; }));
    const size_t before = picker.log.size();
    for (int i = 0; i < 10; ++i) {
        UiTestHarness::Get().Pump();
        usleep(5000);
    }
    EXPECT_EQ(picker.log.size(), before);
    EXPECT_FALSE(picker.released);
}

TEST_F(ForeignWindowTest, AWindowThatRepaintsLateIsCapturedWithoutTheHighlight)
{
    // The pick refreshes the window and captures it at once; a program repaints only
    // when it gets to it, so what was under the highlight is put back on the screen
    // when the highlight goes: all of it, or the part on the screen.
    struct Case {
        const char* what;
        RECT where;
        POINT edge;  // a point of the highlight on the screen
    };
    const Case cases[] = {
        {"on the screen", place, {place.left + 1, 200}},
        {"partly left of the screen", RECT{-50, 300, 250, 450}, {100, 301}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const xcb_window_t w = other.PaintedWindow(c.where, kGrey);
        const HWND h = HandleAt(c.edge.x, c.edge.y + 20);
        ASSERT_TRUE(IsForeignWindow(h));
        ASSERT_EQ(ScreenPixel(c.edge.x, c.edge.y), kGrey);
        DrawOn(h, FrameRect);
        ASSERT_EQ(ScreenPixel(c.edge.x, c.edge.y), kHighlight);
        CWnd::FromHandle(h)->RedrawWindow(nullptr, nullptr,
                                          RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        CRect rc;
        ASSERT_TRUE(::GetWindowRect(h, &rc));
        rc.left = std::max<LONG>(rc.left, 0);
        HBITMAP shot = dyvex::ui::CaptureScreen(&rc);
        ASSERT_NE(shot, nullptr);
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(mem.m_hDC, shot);
        const POINT probes[] = {{0, 0}, {1, 100}, {rc.Width() - 1, 100}, {150, 1}, {150, rc.Height() - 2}, {150, 100}};
        for (const POINT& p : probes)
            EXPECT_EQ(mem.GetPixel(p.x, p.y), kGrey) << p.x << "," << p.y;
        ::SelectObject(mem.m_hDC, old);
        ::DeleteObject(shot);
        other.Destroy(w);
    }
}

TEST_F(ForeignWindowTest, MovingToAnotherWindowLeavesOnlyItHighlighted)
{
    // The pick refreshes the window it leaves, then highlights the next one.
    const RECT second{500, 120, 700, 320};
    const xcb_window_t a = other.Window(0, place, kBlue);
    const xcb_window_t b = other.Window(0, second, kGrey);
    const HWND first = HandleAt(250, 200), next = HandleAt(600, 200);
    ASSERT_TRUE(IsForeignWindow(first));
    ASSERT_TRUE(IsForeignWindow(next));
    ASSERT_NE(first, next);
    DrawOn(first, FrameRect);
    CWnd::FromHandle(first)->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    DrawOn(next, FrameRect);
    EXPECT_FALSE(ForeignHighlightShown(first));
    EXPECT_TRUE(ForeignHighlightShown(next));
    EXPECT_EQ(ScreenPixel(place.left + 1, 200), kBlue);
    EXPECT_EQ(ScreenPixel(second.left + 1, 200), kHighlight);
    CWnd::FromHandle(next)->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(ScreenPixel(second.left + 1, 200), kGrey);
    other.Destroy(b);
    other.Destroy(a);
}

} // namespace

namespace {

// A thread starts with no mouse event seen, as a fresh process does.
POINT CursorOfAFreshThread()
{
    POINT p{-1, -1};
    std::thread([&] { ::GetCursorPos(&p); }).join();
    return p;
}

} // namespace

TEST_F(ForeignWindowTest, BeforeAnyMouseEventTheCursorIsWhereThePointerIs)
{
    for (POINT where : {POINT{123, 77}, POINT{640, 500}}) {
        xcb_warp_pointer(other.Conn(), XCB_NONE, other.Root(), 0, 0, 0, 0, static_cast<int16_t>(where.x),
                         static_cast<int16_t>(where.y));
        other.Sync();
        const POINT p = CursorOfAFreshThread();
        EXPECT_EQ(p.x, where.x);
        EXPECT_EQ(p.y, where.y);
    }
}

// Following the pointer for a window that hid itself while it has the capture
// (shell/ForeignWindows.h, FollowCapture).
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "platform/ui/core/Wnd.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"
#include "platform/ui/shell/ForeignWindows.h"
#include "platform/ui/x11/Xcb.h"

namespace dyvex::ui {

using namespace x11;

namespace {

constexpr uint16_t kButtonMasks = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
constexpr uint32_t kEscapeKeysym = 0xFF1B;

UINT MkOf(uint16_t mask)
{
    UINT mk = 0;
    if (mask & XCB_KEY_BUT_MASK_BUTTON_1)
        mk |= MK_LBUTTON;
    if (mask & XCB_KEY_BUT_MASK_BUTTON_3)
        mk |= MK_RBUTTON;
    if (mask & XCB_KEY_BUT_MASK_BUTTON_2)
        mk |= MK_MBUTTON;
    if (mask & XCB_KEY_BUT_MASK_SHIFT)
        mk |= MK_SHIFT;
    if (mask & XCB_KEY_BUT_MASK_CONTROL)
        mk |= MK_CONTROL;
    return mk;
}

Qt::MouseButtons QtButtonsOf(uint16_t mask)
{
    Qt::MouseButtons b;
    if (mask & XCB_KEY_BUT_MASK_BUTTON_1)
        b |= Qt::LeftButton;
    if (mask & XCB_KEY_BUT_MASK_BUTTON_3)
        b |= Qt::RightButton;
    if (mask & XCB_KEY_BUT_MASK_BUTTON_2)
        b |= Qt::MiddleButton;
    return b;
}

// The buttons the layer last saw down, as an X mask.
uint16_t ButtonsFromKeyState()
{
    uint16_t mask = 0;
    if (GetKeyState(VK_LBUTTON) < 0)
        mask |= XCB_KEY_BUT_MASK_BUTTON_1;
    if (GetKeyState(VK_RBUTTON) < 0)
        mask |= XCB_KEY_BUT_MASK_BUTTON_3;
    if (GetKeyState(VK_MBUTTON) < 0)
        mask |= XCB_KEY_BUT_MASK_BUTTON_2;
    return mask;
}

xcb_keycode_t EscapeKeycode(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_generic_error_t* e = nullptr;
    auto map = Take(xcb_get_keyboard_mapping_reply(
                        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), &e),
                    &e);
    if (!map || map->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int n = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < n; ++i) {
        if (syms[i] == kEscapeKeysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
    }
    return 0;
}

bool KeyDown(xcb_connection_t* c, xcb_keycode_t key)
{
    if (key == 0)
        return false;
    xcb_generic_error_t* e = nullptr;
    auto keys = Take(xcb_query_keymap_reply(c, xcb_query_keymap(c), &e), &e);
    return keys && (keys->keys[key / 8] & (1u << (key % 8))) != 0;
}

void Deliver(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = target;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    DeliverInput(msg);
}

void DeliverMouse(HWND capture, UINT message, uint16_t mask, QPoint pos)
{
    POINT client{pos.x(), pos.y()};
    ScreenToClient(capture, &client);
    Deliver(capture, message, MkOf(mask), MAKELPARAM(client.x, client.y));
}

// Qt's X window for our top-level window, 0 when it has none.
xcb_window_t TopLevelXid(HWND top)
{
    WindowRecord* r = Record(top);
    if (r == nullptr || r->widget == nullptr)
        return 0;
    QWindow* window = r->widget->window()->windowHandle();
    return window != nullptr ? static_cast<xcb_window_t>(window->winId()) : 0;
}

// Hands Qt the release of a press it saw on window, let go where no window of ours
// got it: else Qt goes on counting the button as down and takes the next press on
// that window for no press at all.
void TellQtReleased(xcb_connection_t* c, const xcb_screen_t* screen, xcb_window_t window, uint8_t button,
                    uint16_t mask, int16_t rootX, int16_t rootY)
{
    if (window == 0)
        return;
    xcb_button_release_event_t ev{};
    ev.response_type = XCB_BUTTON_RELEASE;
    ev.detail = button;
    ev.time = XCB_CURRENT_TIME;
    ev.root = screen->root;
    ev.event = window;
    ev.child = XCB_WINDOW_NONE;
    ev.root_x = rootX;
    ev.root_y = rootY;
    ev.event_x = rootX;
    ev.event_y = rootY;
    xcb_generic_error_t* e = nullptr;
    auto tr = Take(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, screen->root, window, rootX, rootY),
                                                   &e),
                   &e);
    if (tr) {
        ev.event_x = tr->dst_x;
        ev.event_y = tr->dst_y;
    }
    ev.state = mask;
    ev.same_screen = 1;
    char buffer[32]{};
    static_assert(sizeof(ev) <= sizeof(buffer));
    std::memcpy(buffer, &ev, sizeof(ev));
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_BUTTON_RELEASE, buffer);
    xcb_flush(c);
}

class CaptureFollower : public QObject {
public:
    CaptureFollower()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    }
    void Follow(HWND hWnd)
    {
        m_hwnd = hWnd;
        m_following = false;
        if (!m_timer.isActive())
            m_timer.start();
    }

private:
    void Tick()
    {
        xcb_connection_t* c = Connection();
        const xcb_screen_t* screen = c ? Screen(c) : nullptr;
        const HWND capture = GetCapture();
        if (screen == nullptr) {
            Stop();
            return;
        }
        if (capture == nullptr || capture != m_hwnd) {
            // A pick ended early (Escape) with the press still held: its release is
            // still owed to Qt.
            if (m_following && m_pressHeld)
                FinishPress(c, screen);
            else
                Stop();
            return;
        }
        // While the capturing window's top-level window shows, Qt delivers its input.
        if (IsWindowVisible(GetAncestorTopLevel(capture))) {
            m_following = false;
            return;
        }
        xcb_generic_error_t* e = nullptr;
        auto pointer = Take(xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), &e), &e);
        if (!pointer)
            return;
        const double ratio = Ratio();
        const QPoint pos(static_cast<int>(std::floor(pointer->root_x / ratio)),
                         static_cast<int>(std::floor(pointer->root_y / ratio)));
        const uint16_t buttons = pointer->mask & kButtonMasks;
        if (!m_following) {
            // From what the layer knew when the window hid: a button already let go
            // since then still gives its release.
            POINT known{};
            GetCursorPos(&known);
            m_last = QPoint(known.x, known.y);
            m_buttons = ButtonsFromKeyState();
            if (m_escape == 0)
                m_escape = EscapeKeycode(c);
            m_escapeDown = GetKeyState(VK_ESCAPE) < 0;
            // Qt sends a press's moves and release to the window pressed on, which has
            // hidden: until every button is up it gives them to none of our windows.
            m_pressHeld = m_buttons != 0;
            m_pressWindow = m_pressHeld ? TopLevelXid(GetAncestorTopLevel(capture)) : 0;
            m_following = true;
        }
        // The release that ends the press is still the hidden window's.
        const bool pressHeld = m_pressHeld;
        if (buttons == 0)
            m_pressHeld = false;
        const bool pointerOverOurs = OverOurs(c, pointer->child);
        const bool escapeDown = KeyDown(c, m_escape);
        // Keys go where the server's input focus sends them, whatever the pointer
        // does: to Qt when that is one of our windows.
        if (KeysReachQt(c, screen, pointerOverOurs)) {
            m_escapeDown = escapeDown;
        } else if (escapeDown != m_escapeDown) {
            m_escapeDown = escapeDown;
            NoteKey(VK_ESCAPE, escapeDown);
            if (GetCapture() == capture) {
                HWND target = GetFocus() ? GetFocus() : capture;
                Deliver(target, escapeDown ? WM_KEYDOWN : WM_KEYUP, VK_ESCAPE, escapeDown ? 1 : 0xC0000001);
            }
        }
        if (!pressHeld && pointerOverOurs) {
            // Qt's events serve here; only the state is kept up to date.
            m_last = pos;
            m_buttons = buttons;
            return;
        }
        NotePointer(pos, QtButtonsOf(buttons));
        if (pos != m_last && GetCapture() == capture)
            DeliverMouse(capture, WM_MOUSEMOVE, pointer->mask, pos);
        m_last = pos;
        const uint16_t released = m_buttons & ~buttons;
        m_buttons = buttons;
        const std::pair<uint16_t, UINT> ups[] = {{XCB_KEY_BUT_MASK_BUTTON_1, WM_LBUTTONUP},
                                                 {XCB_KEY_BUT_MASK_BUTTON_3, WM_RBUTTONUP},
                                                 {XCB_KEY_BUT_MASK_BUTTON_2, WM_MBUTTONUP}};
        for (const auto& [bit, message] : ups) {
            if ((released & bit) && GetCapture() == capture)
                DeliverMouse(capture, message, pointer->mask, pos);
        }
        if (pressHeld && buttons == 0 && !pointerOverOurs)
            TellQtPressEnded(c, screen, released, pointer->root_x, pointer->root_y);
    }

    // The focus on the root (or following the pointer) gives keys to the window
    // under the pointer.
    bool KeysReachQt(xcb_connection_t* c, const xcb_screen_t* screen, bool pointerOverOurs) const
    {
        xcb_generic_error_t* e = nullptr;
        auto focus = Take(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), &e), &e);
        if (!focus || focus->focus == XCB_NONE)
            return false;
        if (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == screen->root)
            return pointerOverOurs;
        const std::set<xcb_window_t> own = OwnWindowIds();
        return own.count(focus->focus) != 0;
    }

    void Stop()
    {
        m_timer.stop();
        m_following = false;
        m_pressHeld = false;
    }
    // Waits for the held press to end once the capture has gone, then tells Qt.
    void FinishPress(xcb_connection_t* c, const xcb_screen_t* screen)
    {
        xcb_generic_error_t* e = nullptr;
        auto pointer = Take(xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), &e), &e);
        if (!pointer) {
            Stop();
            return;
        }
        const uint16_t buttons = pointer->mask & kButtonMasks;
        const uint16_t released = m_buttons & ~buttons;
        m_buttons = buttons;
        if (buttons != 0)
            return;
        NotePointer(QPoint(static_cast<int>(std::floor(pointer->root_x / Ratio())),
                           static_cast<int>(std::floor(pointer->root_y / Ratio()))),
                    Qt::NoButton);
        if (!OverOurs(c, pointer->child))
            TellQtPressEnded(c, screen, released, pointer->root_x, pointer->root_y);
        Stop();
    }
    bool OverOurs(xcb_connection_t* c, xcb_window_t child) const
    {
        if (child == XCB_WINDOW_NONE)
            return false;
        const std::set<xcb_window_t> own = OwnWindowIds();
        return own.count(child) || own.count(ClientOf(c, child));
    }
    // Over one of our windows the server gave Qt the release itself.
    void TellQtPressEnded(xcb_connection_t* c, const xcb_screen_t* screen, uint16_t released, int16_t rootX,
                          int16_t rootY)
    {
        const std::pair<uint16_t, uint8_t> bits[] = {
            {XCB_KEY_BUT_MASK_BUTTON_1, 1}, {XCB_KEY_BUT_MASK_BUTTON_2, 2}, {XCB_KEY_BUT_MASK_BUTTON_3, 3}};
        uint16_t still = released;
        for (const auto& [bit, button] : bits) {
            if (released & bit) {
                TellQtReleased(c, screen, m_pressWindow, button, still, rootX, rootY);
                still &= static_cast<uint16_t>(~bit);
            }
        }
        m_pressWindow = 0;
    }

    QTimer m_timer;
    HWND m_hwnd = nullptr;
    xcb_window_t m_pressWindow = 0;
    bool m_following = false;
    QPoint m_last;
    uint16_t m_buttons = 0;
    bool m_pressHeld = false;
    xcb_keycode_t m_escape = 0;
    bool m_escapeDown = false;
};

} // namespace

void FollowCapture(HWND hWnd)
{
    if (hWnd == nullptr || Connection() == nullptr)
        return;
    // Made on the user-interface thread at the first capture; kept for the process.
    static CaptureFollower* follower = new CaptureFollower;
    follower->Follow(hWnd);
}

} // namespace dyvex::ui

// Following the pointer for a window that hid itself while it has the capture
// (shell/ForeignWindows.h, FollowCapture).
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <xcb/xcb.h>

#include <cmath>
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
        if (screen == nullptr || capture == nullptr || capture != m_hwnd) {
            m_timer.stop();
            m_following = false;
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
            m_following = true;
        }
        // The release that ends the press is still the hidden window's.
        const bool pressHeld = m_pressHeld;
        if (buttons == 0)
            m_pressHeld = false;
        const std::set<xcb_window_t> own = OwnWindowIds();
        const bool overOurs = !pressHeld && pointer->child != XCB_WINDOW_NONE &&
                              (own.count(pointer->child) || own.count(ClientOf(c, pointer->child)));
        const bool escapeDown = KeyDown(c, m_escape);
        if (overOurs) {
            // Qt's events serve here; only the state is kept up to date.
            m_last = pos;
            m_buttons = buttons;
            m_escapeDown = escapeDown;
            return;
        }
        NotePointer(pos, QtButtonsOf(buttons));
        if (pos != m_last)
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
        if (escapeDown != m_escapeDown) {
            m_escapeDown = escapeDown;
            NoteKey(VK_ESCAPE, escapeDown);
            if (GetCapture() == capture) {
                HWND target = GetFocus() ? GetFocus() : capture;
                Deliver(target, escapeDown ? WM_KEYDOWN : WM_KEYUP, VK_ESCAPE, escapeDown ? 1 : 0xC0000001);
            }
        }
    }

    QTimer m_timer;
    HWND m_hwnd = nullptr;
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

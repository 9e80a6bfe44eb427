// The X connection and the window-tree walks behind other programs' windows
// (shell/ForeignWindows.cpp, ForeignHighlight.cpp, CaptureFollower.cpp). Private to
// platform/ui; only used where Qt runs on X11 (the "xcb" platform).
#pragma once

#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "platform/base/WinTypes.h"

namespace dyvex::ui::x11 {

// A foreign handle is this bit with the X window id in the low 32 bits: the same X
// window always gives the same handle, and no local serial or remote handle (bit 62)
// ever looks like one.
constexpr std::uintptr_t kForeignBit = std::uintptr_t(1) << 61;
constexpr std::uintptr_t kForeignTagMask = ~std::uintptr_t(0xFFFFFFFFu);

// Bounds on walks over other programs' window trees: a deep or wide tree must not
// make one lookup unbounded.
constexpr int kMaxAncestors = 64;
constexpr std::size_t kMaxSearched = 512;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Takes a reply; an error (the window is gone, say) is freed and gives null, so it
// never reaches Qt's event handling as an unexpected error. The error is read through
// its address: the reply call, an argument, has filled it in by then.
template <typename T>
Reply<T> Take(T* reply, xcb_generic_error_t** error)
{
    std::free(*error);
    *error = nullptr;
    return Reply<T>(reply);
}

xcb_window_t XidOf(HWND hWnd);
HWND HandleOf(xcb_window_t window);

// Qt's connection when Qt runs on X11, else null.
xcb_connection_t* Connection();
const xcb_screen_t* Screen(xcb_connection_t* c);
// Device pixels per logical pixel (Qt's coordinates are logical, the server's device).
double Ratio();
// Where the pointer is on the screen, in logical pixels; false when Qt does not run on
// X11 or the server does not answer.
bool PointerPosition(QPoint* out);

struct Atoms {
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
};
const Atoms& AtomsOf(xcb_connection_t* c);

// A window's children, bottom to top (empty when it is gone); parent gets its parent.
std::vector<xcb_window_t> ChildrenOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t* parent = nullptr);
xcb_window_t ClientOf(xcb_connection_t* c, xcb_window_t top);
xcb_window_t FrameOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t root);
std::set<xcb_window_t> OwnWindowIds();
bool DeviceRect(xcb_connection_t* c, xcb_window_t w, xcb_window_t root, QRect* out);

// Waits until none of our hidden top-level windows is still on the screen: the server
// has carried out each unmap, and the frame a window manager put round such a window
// (which the manager takes away in its own time, once it learns of the unmap) is gone
// too. Gives up after `bound` milliseconds; whether every one went.
bool WaitForHiddenWindowsOffScreen(int bound);

// One of our highlight overlays (ForeignHighlight.cpp).
bool IsOverlayWindow(xcb_window_t w);

} // namespace dyvex::ui::x11

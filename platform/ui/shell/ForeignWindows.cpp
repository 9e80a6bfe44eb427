/*
 * Answers window queries for other programs' X windows by asking the X server anew on each call;
 * the map of CWnd wrappers is the one thing kept between calls. A handle carries a tag and an X
 * id: the queries check the tag, take the id out with XidOf and send requests, and a missing reply
 * counts as a window that is gone. Points are multiplied by Ratio() to reach the server's device
 * pixels, and rectangles are divided by it on the way back.
 */
#include "platform/ui/shell/ForeignWindows.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/x11/Xcb.h"

namespace dyvex::ui {

using namespace x11;

namespace {

// Titles longer than this (in 4-byte units) are cut.
constexpr std::uint32_t kMaxTitleLongs = 4096;

std::mutex g_wrapperLock;
// Allocated and never freed, so a lookup made while static objects are destroyed at exit still
// finds a live map.
auto& g_wrappers = *new std::map<HWND, CWnd*>;

// A window's attributes; null once the window is gone.
Reply<xcb_get_window_attributes_reply_t> AttributesOf(xcb_connection_t* c, xcb_window_t w)
{
    xcb_generic_error_t* e = nullptr;
    return Take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), &e), &e);
}

} // namespace

bool ForeignWindowsAvailable()
{
    return Connection() != nullptr;
}

bool IsForeignWindow(HWND hWnd)
{
    const auto v = reinterpret_cast<std::uintptr_t>(hWnd);
    // X id 0 means no window, so the tag with an empty low half is refused. The server is not
    // asked here.
    return (v & kForeignTagMask) == kForeignBit && (v & 0xFFFFFFFFu) != 0;
}

HWND ForeignWindowFromPoint(POINT pt)
{
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = c ? Screen(c) : nullptr;
    if (screen == nullptr)
        return nullptr;
    const double ratio = Ratio();
    // floor keeps negative coordinates on the right pixel: at ratio 1.5, x = -1 gives -1.5 and
    // then -2, where a plain cast would give -1.
    const QPoint device(static_cast<int>(std::floor(pt.x * ratio)), static_cast<int>(std::floor(pt.y * ratio)));
    // The root's children come bottom to top; their states are asked all at once.
    const std::vector<xcb_window_t> tops = ChildrenOf(c, screen->root);
    std::vector<xcb_get_window_attributes_cookie_t> attrs;
    std::vector<xcb_get_geometry_cookie_t> geoms;
    attrs.reserve(tops.size());
    geoms.reserve(tops.size());
    // Sending every request before reading the first reply costs about one round trip for the
    // whole list, not two per window.
    for (xcb_window_t w : tops) {
        attrs.push_back(xcb_get_window_attributes(c, w));
        geoms.push_back(xcb_get_geometry(c, w));
    }
    xcb_window_t hit = XCB_WINDOW_NONE;
    // Walks from the topmost window down. The test comes before the decrement, so three windows
    // give 2, 1, 0 and an empty list is never entered.
    for (std::size_t i = tops.size(); i-- > 0;) {
        xcb_generic_error_t* e = nullptr;
        auto a = Take(xcb_get_window_attributes_reply(c, attrs[i], &e), &e);
        e = nullptr;
        auto g = Take(xcb_get_geometry_reply(c, geoms[i], &e), &e);
        if (hit != XCB_WINDOW_NONE || !a || !g)
            continue;  // replies are still collected, so none is left waiting
        if (a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY || IsOverlayWindow(tops[i]))
            continue;
        // X gives the position of the border's outer corner but a size without the border, so both
        // sides are added: width 100 with border 2 covers 104 pixels.
        const QRect rect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        if (rect.contains(device))
            hit = tops[i];
    }
    if (hit == XCB_WINDOW_NONE)
        return nullptr;
    const xcb_window_t client = ClientOf(c, hit);
    const std::set<xcb_window_t> own = OwnWindowIds();
    // Both ids are compared, since our window may be the client inside a window manager's frame or
    // an unmanaged top-level window itself.
    if (own.count(hit) || own.count(client))
        return nullptr;
    return HandleOf(client);
}

BOOL ForeignIsWindow(HWND hWnd)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr || !IsForeignWindow(hWnd))
        return FALSE;
    auto a = AttributesOf(c, XidOf(hWnd));
    return a ? TRUE : FALSE;
}

BOOL ForeignIsWindowVisible(HWND hWnd)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr || !IsForeignWindow(hWnd))
        return FALSE;
    auto a = AttributesOf(c, XidOf(hWnd));
    // Viewable requires every ancestor to be mapped too, so a mapped client inside an unmapped
    // frame counts as hidden.
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE ? TRUE : FALSE;
}

BOOL ForeignGetWindowRect(HWND hWnd, LPRECT lpRect)
{
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = c ? Screen(c) : nullptr;
    if (screen == nullptr || lpRect == nullptr || !IsForeignWindow(hWnd))
        return FALSE;
    const xcb_window_t frame = FrameOf(c, XidOf(hWnd), screen->root);
    QRect device;
    if (frame == XCB_WINDOW_NONE || !DeviceRect(c, frame, screen->root, &device))
        return FALSE;
    const double ratio = Ratio();
    // Each edge is rounded by itself, so windows that touch in device pixels still touch here. At
    // ratio 1.5, left 10 and width 100 give 7 and 73 (110 / 1.5).
    lpRect->left = static_cast<LONG>(std::lround(device.left() / ratio));
    lpRect->top = static_cast<LONG>(std::lround(device.top() / ratio));
    lpRect->right = static_cast<LONG>(std::lround((device.left() + device.width()) / ratio));
    lpRect->bottom = static_cast<LONG>(std::lround((device.top() + device.height()) / ratio));
    return TRUE;
}

namespace {

// ok becomes true once the window is known to exist, which tells an untitled window from a missing
// one; both return an empty string.
std::wstring Title(HWND hWnd, bool* ok)
{
    *ok = false;
    xcb_connection_t* c = Connection();
    if (c == nullptr || !IsForeignWindow(hWnd))
        return {};
    const Atoms& atoms = AtomsOf(c);
    const xcb_window_t w = XidOf(hWnd);
    auto read = [&](xcb_atom_t property, xcb_atom_t type) {
        xcb_generic_error_t* e = nullptr;
        return Take(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, kMaxTitleLongs), &e), &e);
    };
    // The window must exist for its title to be asked.
    if (!AttributesOf(c, w))
        return {};
    *ok = true;
    auto text = [](const xcb_get_property_reply_t* r) {
        const char* data = static_cast<const char*>(xcb_get_property_value(r));
        const int length = xcb_get_property_value_length(r);
        // A list property: the first string is the title.
        const void* nul = std::memchr(data, 0, static_cast<std::size_t>(length));
        return std::string(data, nul ? static_cast<const char*>(nul) - data : length);
    };
    if (atoms.netWmName != XCB_ATOM_NONE && atoms.utf8String != XCB_ATOM_NONE) {
        auto r = read(atoms.netWmName, atoms.utf8String);
        // On a type mismatch the server replies with the real type and no data, so type and length
        // are both checked before WM_NAME is tried instead.
        if (r && r->format == 8 && r->type == atoms.utf8String && xcb_get_property_value_length(r.get()) > 0)
            return Utf8ToWide(text(r.get()));
    }
    auto r = read(XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    if (!r || r->format != 8)
        return {};
    const std::string bytes = text(r.get());
    if (r->type == atoms.utf8String && atoms.utf8String != XCB_ATOM_NONE)
        return Utf8ToWide(bytes);
    // STRING is Latin-1; compound text is read the same way (its ASCII part is right).
    std::wstring out;
    out.reserve(bytes.size());
    // The unsigned type matters: byte 0xE9 must become character 0xE9, not a sign-extended
    // negative value.
    for (unsigned char ch : bytes)
        out.push_back(static_cast<wchar_t>(ch));
    return out;
}

} // namespace

int ForeignGetWindowText(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    bool ok = false;
    const std::wstring title = Title(hWnd, &ok);
    // One place is kept for the terminator: "Editor" with nMaxCount 5 gives "Edit" and returns 4.
    // A failed title leaves an empty string in the buffer.
    const int n = std::min(static_cast<int>(title.size()), nMaxCount - 1);
    std::copy(title.begin(), title.begin() + n, lpString);
    lpString[n] = 0;
    return n;
}

int ForeignGetWindowTextLength(HWND hWnd)
{
    bool ok = false;
    return static_cast<int>(Title(hWnd, &ok).size());
}

CWnd* ForeignWnd(HWND hWnd)
{
    if (!IsForeignWindow(hWnd))
        return nullptr;
    std::lock_guard<std::mutex> lock(g_wrapperLock);
    // A new handle gets a null slot, filled through this reference while the lock is held, so two
    // threads asking at once receive the same wrapper.
    CWnd*& w = g_wrappers[hWnd];
    if (w == nullptr) {
        // Kept for the process, like the desktop's: callers hold it as a temporary
        // pointer across messages. Never deleted, so no destructor acts on the window.
        w = new CWnd;
        w->m_hWnd = hWnd;
    }
    return w;
}

} // namespace dyvex::ui

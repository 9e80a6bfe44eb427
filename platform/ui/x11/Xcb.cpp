/*
 * Asks the X server, over the connection Qt already holds, about window trees, window positions
 * and the pointer, and converts between X ids and HWND handles. Callers take the connection from
 * Connection() and the root from Screen(), and have to check both for null before passing them on.
 * Replies go through Take, so a window that vanishes midway yields an empty or failed result.
 * ClientOf searches down from a top-level window, FrameOf climbs up to one, and the wait for
 * hidden windows joins FrameOf with a poll of map states. The atom cache is the one state kept
 * between calls.
 */
#include "platform/ui/x11/Xcb.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace dyvex::ui::x11 {

xcb_window_t XidOf(HWND hWnd)
{
    // Keeps the low 32 bits, so the tag that HandleOf adds drops out: a handle of kForeignBit |
    // 0x2A gives 0x2A back.
    return static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(hWnd) & 0xFFFFFFFFu);
}

HWND HandleOf(xcb_window_t window)
{
    return reinterpret_cast<HWND>(kForeignBit | window);
}

xcb_connection_t* Connection()
{
    auto* app = qGuiApp;
    // The platform name is checked first, so the X11 interface is requested only when Qt runs on
    // xcb.
    if (app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = native ? native->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

const xcb_screen_t* Screen(xcb_connection_t* c)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem > 0 ? it.data : nullptr;
}

// Qt's coordinates are logical pixels; the X server's are device pixels.
double Ratio()
{
    QScreen* s = QGuiApplication::primaryScreen();
    const double r = s ? s->devicePixelRatio() : 1.0;
    // PointerPosition divides by this value, so zero or less is replaced by 1.
    return r > 0 ? r : 1.0;
}

bool PointerPosition(QPoint* out)
{
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = c ? Screen(c) : nullptr;
    if (screen == nullptr)
        return false;
    xcb_generic_error_t* e = nullptr;
    auto pointer = Take(xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), &e), &e);
    if (!pointer)
        return false;
    // The server reports device pixels; the cast drops the fraction, so root_x 301 at ratio 2
    // becomes 150.
    const double ratio = Ratio();
    *out = QPoint(static_cast<int>(pointer->root_x / ratio), static_cast<int>(pointer->root_y / ratio));
    return true;
}

const Atoms& AtomsOf(xcb_connection_t* c)
{
    static std::mutex lock;
    static xcb_connection_t* forConnection = nullptr;
    static Atoms atoms;
    std::lock_guard<std::mutex> guard(lock);
    // The ids are looked up again only when the connection differs from the cached one.
    if (forConnection != c) {
        const char* names[] = {"WM_STATE", "_NET_WM_NAME", "UTF8_STRING"};
        xcb_intern_atom_cookie_t cookies[3];
        // All three requests go out before the first reply is read, so they share one round trip.
        // The 0 makes the server create a missing name, so WM_STATE gets an id even before a
        // window manager has used it.
        for (int i = 0; i < 3; ++i)
            cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
        xcb_atom_t* out[] = {&atoms.wmState, &atoms.netWmName, &atoms.utf8String};
        for (int i = 0; i < 3; ++i) {
            xcb_generic_error_t* e = nullptr;
            auto r = Take(xcb_intern_atom_reply(c, cookies[i], &e), &e);
            *out[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        forConnection = c;
    }
    return atoms;
}

std::vector<xcb_window_t> ChildrenOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t* parent)
{
    xcb_generic_error_t* e = nullptr;
    auto tree = Take(xcb_query_tree_reply(c, xcb_query_tree(c, w), &e), &e);
    if (!tree)
        return {};
    // Written only on success: when the query fails, the caller's value stays as it was.
    if (parent)
        *parent = tree->parent;
    // This pointer leads into the reply's own memory, so the ids are copied out before tree frees
    // it.
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(kids, kids + xcb_query_tree_children_length(tree.get()));
}

namespace {

bool HasWmState(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wmState)
{
    if (wmState == XCB_ATOM_NONE)
        return false;
    xcb_generic_error_t* e = nullptr;
    // A length of 0 fetches no data: the reply's type alone tells whether the property exists,
    // being None when it does not.
    auto r = Take(xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), &e), &e);
    return r && r->type != XCB_ATOM_NONE;
}

} // namespace

// The client window inside a top-level window: the one the desktop's window manager
// marked with WM_STATE (the top-level window is its frame), found breadth first;
// without a window manager, the top-level window itself.
xcb_window_t ClientOf(xcb_connection_t* c, xcb_window_t top)
{
    const xcb_atom_t wmState = AtomsOf(c).wmState;
    if (HasWmState(c, top, wmState))
        return top;
    std::deque<xcb_window_t> queue;
    for (xcb_window_t k : ChildrenOf(c, top))
        queue.push_back(k);
    std::size_t searched = 0;
    // The bound counts windows taken off the queue, each costing blocking round trips, not windows
    // waiting in it.
    while (!queue.empty() && searched < kMaxSearched) {
        xcb_window_t w = queue.front();
        queue.pop_front();
        ++searched;
        if (HasWmState(c, w, wmState))
            return w;
        for (xcb_window_t k : ChildrenOf(c, w))
            queue.push_back(k);
    }
    return top;
}

// The window's top-level ancestor (the frame around a managed window): the one whose
// parent is the root.
xcb_window_t FrameOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t root)
{
    xcb_window_t current = w;
    for (int i = 0; i < kMaxAncestors; ++i) {
        xcb_window_t parent = XCB_WINDOW_NONE;
        xcb_generic_error_t* e = nullptr;
        auto tree = Take(xcb_query_tree_reply(c, xcb_query_tree(c, current), &e), &e);
        if (!tree)
            return XCB_WINDOW_NONE;
        parent = tree->parent;
        // A parent of None means current is itself a root. For a client inside a frame, the first
        // pass moves to the frame and the second returns it.
        if (parent == root || parent == XCB_WINDOW_NONE)
            return current;
        current = parent;
    }
    return current;
}

// The X ids of this process's own windows (those Qt has made).
std::set<xcb_window_t> OwnWindowIds()
{
    std::set<xcb_window_t> ids;
    for (QWindow* w : QGuiApplication::allWindows()) {
        // winId() would create a native window where there is none yet, so windows without a
        // handle are skipped.
        if (w->handle() != nullptr)
            ids.insert(static_cast<xcb_window_t>(w->winId()));
    }
    return ids;
}

// The rectangle of an X window on the root, its border included, in device pixels.
bool DeviceRect(xcb_connection_t* c, xcb_window_t w, xcb_window_t root, QRect* out)
{
    xcb_generic_error_t* e = nullptr;
    auto g = Take(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), &e), &e);
    if (!g)
        return false;
    // Geometry is relative to the parent, so these values are already final for a direct child of
    // the root.
    int x = g->x, y = g->y;
    xcb_window_t parent = XCB_WINDOW_NONE;
    // Called only for the parent it reports; the list of children is dropped.
    ChildrenOf(c, w, &parent);
    if (parent != root && parent != XCB_WINDOW_NONE) {
        auto t = Take(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, parent, root, g->x, g->y), &e), &e);
        if (!t)
            return false;
        x = t->dst_x;
        y = t->dst_y;
    }
    // The border lies on both sides: a width of 100 with a border of 1 gives 102.
    const int border = 2 * g->border_width;
    *out = QRect(x, y, g->width + border, g->height + border);
    return true;
}

namespace {

// The top-level windows (frames, or the windows themselves without a window manager)
// that hold a hidden window of ours and are still viewable.
std::vector<xcb_window_t> ShownFramesOfHiddenWindows(xcb_connection_t* c, xcb_window_t root)
{
    // Map state is not looked at here; the caller polls it with AnyViewable.
    std::vector<xcb_window_t> hidden;
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (w->handle() != nullptr && !w->isVisible() && w->isTopLevel())
            hidden.push_back(static_cast<xcb_window_t>(w->winId()));
    }
    std::vector<xcb_window_t> frames;
    for (xcb_window_t w : hidden) {
        const xcb_window_t frame = FrameOf(c, w, root);
        if (frame != XCB_WINDOW_NONE)
            frames.push_back(frame);
    }
    return frames;
}

bool AnyViewable(xcb_connection_t* c, const std::vector<xcb_window_t>& windows)
{
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows)
        cookies.push_back(xcb_get_window_attributes(c, w));
    bool any = false;
    for (xcb_get_window_attributes_cookie_t cookie : cookies) {
        xcb_generic_error_t* e = nullptr;
        auto a = Take(xcb_get_window_attributes_reply(c, cookie, &e), &e);
        // The loop goes on after a hit so that each cookie's reply is collected and freed. A
        // window that is already gone has no reply and counts as not viewable.
        any = any || (a && a->map_state == XCB_MAP_STATE_VIEWABLE);
    }
    return any;
}

} // namespace

bool WaitForHiddenWindowsOffScreen(int bound)
{
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = c ? Screen(c) : nullptr;
    // Without X11 there is nothing to wait for, which counts as success.
    if (screen == nullptr)
        return true;
    // The replies below come after the server has carried out every request sent
    // before them, our unmaps among them.
    std::vector<xcb_window_t> frames = ShownFramesOfHiddenWindows(c, screen->root);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound);
    // Polls the frames found before the loop: once a window manager puts a window back under the
    // root, FrameOf would no longer lead to its old frame.
    while (AnyViewable(c, frames)) {
        // Tested after a poll, so a bound of 0 still checks the windows once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace dyvex::ui::x11

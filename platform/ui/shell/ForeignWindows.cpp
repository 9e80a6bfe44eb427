#include "platform/ui/shell/ForeignWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/qt/ForeignCanvas.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {
namespace {

// A foreign handle is this bit with the X window id in the low 32 bits: the same X
// window always gives the same handle, and no local serial or remote handle (bit 62)
// ever looks like one.
constexpr std::uintptr_t kForeignBit = std::uintptr_t(1) << 61;
constexpr std::uintptr_t kForeignTagMask = ~std::uintptr_t(0xFFFFFFFFu);

// Bounds on walks over other programs' window trees: a deep or wide tree must not
// make one lookup unbounded.
constexpr int kMaxAncestors = 64;
constexpr std::size_t kMaxSearched = 512;
// A canvas larger than this on either side is refused (no sane window is).
constexpr int kMaxCanvasSide = 16384;
// Titles longer than this (in 4-byte units) are cut.
constexpr std::uint32_t kMaxTitleLongs = 4096;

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

xcb_window_t XidOf(HWND hWnd)
{
    return static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(hWnd) & 0xFFFFFFFFu);
}

HWND HandleOf(xcb_window_t window)
{
    return reinterpret_cast<HWND>(kForeignBit | window);
}

xcb_connection_t* Connection()
{
    auto* app = qGuiApp;
    if (app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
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
    return r > 0 ? r : 1.0;
}

struct Atoms {
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
};

const Atoms& AtomsOf(xcb_connection_t* c)
{
    static std::mutex lock;
    static xcb_connection_t* forConnection = nullptr;
    static Atoms atoms;
    std::lock_guard<std::mutex> guard(lock);
    if (forConnection != c) {
        const char* names[] = {"WM_STATE", "_NET_WM_NAME", "UTF8_STRING"};
        xcb_intern_atom_cookie_t cookies[3];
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

// The shape extension with input shapes (1.1): without it an overlay would hide the
// window under it and take its clicks, so nothing is highlighted.
bool ShapeUsable(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shape_id);
    if (ext == nullptr || !ext->present)
        return false;
    xcb_generic_error_t* e = nullptr;
    auto v = Take(xcb_shape_query_version_reply(c, xcb_shape_query_version(c), &e), &e);
    return v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 1));
}

std::vector<xcb_window_t> ChildrenOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t* parent = nullptr)
{
    xcb_generic_error_t* e = nullptr;
    auto tree = Take(xcb_query_tree_reply(c, xcb_query_tree(c, w), &e), &e);
    if (!tree)
        return {};
    if (parent)
        *parent = tree->parent;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(kids, kids + xcb_query_tree_children_length(tree.get()));
}

bool HasWmState(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wmState)
{
    if (wmState == XCB_ATOM_NONE)
        return false;
    xcb_generic_error_t* e = nullptr;
    auto r = Take(xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), &e), &e);
    return r && r->type != XCB_ATOM_NONE;
}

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
    int x = g->x, y = g->y;
    xcb_window_t parent = XCB_WINDOW_NONE;
    ChildrenOf(c, w, &parent);
    if (parent != root && parent != XCB_WINDOW_NONE) {
        auto t = Take(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, parent, root, g->x, g->y), &e), &e);
        if (!t)
            return false;
        x = t->dst_x;
        y = t->dst_y;
    }
    const int border = 2 * g->border_width;
    *out = QRect(x, y, g->width + border, g->height + border);
    return true;
}

// ---- Overlays --------------------------------------------------------------------------------

struct Overlay {
    xcb_window_t window = XCB_WINDOW_NONE;
    QImage drawn;  // logical size, premultiplied ARGB
    // The screen under the overlay before it first showed (device pixels, at place),
    // and the shape shown, for putting the pixels back when it goes.
    QImage under;
    QRect place;
    std::vector<xcb_rectangle_t> shape;
};

std::mutex g_overlayLock;
auto& g_overlays = *new std::map<xcb_window_t, Overlay>;  // by the foreign client window
auto& g_wrappers = *new std::map<HWND, CWnd*>;

bool IsOverlay(xcb_window_t w)
{
    std::lock_guard<std::mutex> lock(g_overlayLock);
    for (const auto& [client, o] : g_overlays) {
        if (o.window == w)
            return true;
    }
    return false;
}

// The drawn pixels (alpha not zero) as rectangles: runs per row, a run continuing the
// same run of the row above grows that rectangle downwards.
std::vector<xcb_rectangle_t> ShapeOf(const QImage& image)
{
    std::vector<xcb_rectangle_t> rects;
    std::vector<std::pair<int, int>> previous;   // runs of the row above: [start, end)
    std::vector<std::size_t> previousRects;       // their rectangles
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < image.width();) {
            if (qAlpha(line[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && qAlpha(line[x]) != 0)
                ++x;
            runs.emplace_back(start, x);
        }
        std::vector<std::size_t> runRects;
        if (runs == previous) {
            for (std::size_t i : previousRects)
                ++rects[i].height;
            runRects = previousRects;
        } else {
            for (const auto& [start, end] : runs) {
                runRects.push_back(rects.size());
                rects.push_back(xcb_rectangle_t{static_cast<int16_t>(start), static_cast<int16_t>(y),
                                                static_cast<uint16_t>(end - start), 1});
            }
        }
        previous.swap(runs);
        previousRects.swap(runRects);
    }
    return rects;
}

// The root's pixel layout, when it is the common 32-bit one QImage's RGB32 matches
// byte for byte (true colour, 8 bits a channel, least significant byte first).
bool RootTakesRgb32(xcb_connection_t* c, const xcb_screen_t* screen)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool bpp32 = false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth)
            bpp32 = f.data->bits_per_pixel == 32;
    }
    if (!bpp32 || (screen->root_depth != 24 && screen->root_depth != 32))
        return false;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual)
                return v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu;
        }
    }
    return false;
}

// The largest request the server takes, in bytes.
std::size_t MaxRequestBytes(xcb_connection_t* c)
{
    return static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4;
}

void SetShape(xcb_connection_t* c, xcb_window_t w, const std::vector<xcb_rectangle_t>& rects)
{
    const std::size_t perRequest = std::max<std::size_t>(1, (MaxRequestBytes(c) - 64) / sizeof(xcb_rectangle_t));
    std::size_t done = 0;
    do {
        const std::size_t n = std::min(perRequest, rects.size() - done);
        xcb_shape_rectangles(c, done == 0 ? XCB_SHAPE_SO_SET : XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_UNSORTED, w, 0, 0, static_cast<uint32_t>(n),
                             rects.empty() ? nullptr : rects.data() + done);
        done += n;
    } while (done < rects.size());
}

void PutPixels(xcb_connection_t* c, xcb_drawable_t target, uint8_t depth, const QImage& rgb32)
{
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, target, 0, nullptr);
    const std::size_t rowBytes = static_cast<std::size_t>(rgb32.width()) * 4;
    const int rowsPerRequest = static_cast<int>(std::max<std::size_t>(1, (MaxRequestBytes(c) - 64) / rowBytes));
    std::vector<uint8_t> band;
    for (int y = 0; y < rgb32.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, rgb32.height() - y);
        band.resize(rowBytes * rows);
        for (int i = 0; i < rows; ++i)
            std::memcpy(band.data() + rowBytes * i, rgb32.constScanLine(y + i), rowBytes);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc, static_cast<uint16_t>(rgb32.width()),
                      static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, depth,
                      static_cast<uint32_t>(band.size()), band.data());
    }
    xcb_free_gc(c, gc);
}

// The screen's pixels in a rectangle of the root (device pixels), as RGB32.
QImage ReadRoot(xcb_connection_t* c, const xcb_screen_t* screen, const QRect& rect)
{
    QImage out(rect.size(), QImage::Format_RGB32);
    const std::size_t rowBytes = static_cast<std::size_t>(rect.width()) * 4;
    const int rowsPerRequest = static_cast<int>(std::max<std::size_t>(1, (4u << 20) / rowBytes));
    for (int y = 0; y < rect.height(); y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, rect.height() - y);
        xcb_generic_error_t* e = nullptr;
        auto image = Take(xcb_get_image_reply(c,
                                              xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                                            static_cast<int16_t>(rect.x()),
                                                            static_cast<int16_t>(rect.y() + y),
                                                            static_cast<uint16_t>(rect.width()),
                                                            static_cast<uint16_t>(rows), ~0u),
                                              &e),
                          &e);
        if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < rowBytes * rows)
            return QImage();
        const uint8_t* data = xcb_get_image_data(image.get());
        for (int i = 0; i < rows; ++i)
            std::memcpy(out.scanLine(y + i), data + rowBytes * i, rowBytes);
    }
    return out;
}

// Removes the overlay and puts back the pixels it covered, drawn on the screen over
// whatever windows are there (the window below repaints only when its program gets to
// it, and may not have a background for the server to paint meanwhile). Nothing is put
// back over a window that went away or hid.
void DestroyOverlay(xcb_connection_t* c, const Overlay& o, xcb_window_t client)
{
    if (c == nullptr || o.window == XCB_WINDOW_NONE)
        return;
    xcb_destroy_window(c, o.window);
    const xcb_screen_t* screen = Screen(c);
    xcb_generic_error_t* e = nullptr;
    auto a = Take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, client), &e), &e);
    if (screen && a && a->map_state == XCB_MAP_STATE_VIEWABLE && !o.under.isNull() && !o.shape.empty()) {
        xcb_gcontext_t gc = xcb_generate_id(c);
        const uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
        xcb_create_gc(c, gc, screen->root, XCB_GC_SUBWINDOW_MODE, values);
        xcb_set_clip_rectangles(c, XCB_CLIP_ORDERING_UNSORTED, gc, static_cast<int16_t>(o.place.x()),
                                static_cast<int16_t>(o.place.y()), static_cast<uint32_t>(o.shape.size()),
                                o.shape.data());
        const std::size_t rowBytes = static_cast<std::size_t>(o.under.width()) * 4;
        const int rowsPerRequest = static_cast<int>(std::max<std::size_t>(1, (MaxRequestBytes(c) - 64) / rowBytes));
        std::vector<uint8_t> band;
        for (int y = 0; y < o.under.height(); y += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, o.under.height() - y);
            band.resize(rowBytes * rows);
            for (int i = 0; i < rows; ++i)
                std::memcpy(band.data() + rowBytes * i, o.under.constScanLine(y + i), rowBytes);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, gc, static_cast<uint16_t>(o.under.width()),
                          static_cast<uint16_t>(rows), static_cast<int16_t>(o.place.x()),
                          static_cast<int16_t>(o.place.y() + y), 0, screen->root_depth,
                          static_cast<uint32_t>(band.size()), band.data());
        }
        xcb_free_gc(c, gc);
    }
    xcb_flush(c);
}

} // namespace

bool ForeignWindowsAvailable()
{
    return Connection() != nullptr;
}

bool IsForeignWindow(HWND hWnd)
{
    const auto v = reinterpret_cast<std::uintptr_t>(hWnd);
    return (v & kForeignTagMask) == kForeignBit && (v & 0xFFFFFFFFu) != 0;
}

HWND ForeignWindowFromPoint(POINT pt)
{
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = c ? Screen(c) : nullptr;
    if (screen == nullptr)
        return nullptr;
    const double ratio = Ratio();
    const QPoint device(static_cast<int>(std::floor(pt.x * ratio)), static_cast<int>(std::floor(pt.y * ratio)));
    // The root's children come bottom to top; their states are asked all at once.
    const std::vector<xcb_window_t> tops = ChildrenOf(c, screen->root);
    std::vector<xcb_get_window_attributes_cookie_t> attrs;
    std::vector<xcb_get_geometry_cookie_t> geoms;
    attrs.reserve(tops.size());
    geoms.reserve(tops.size());
    for (xcb_window_t w : tops) {
        attrs.push_back(xcb_get_window_attributes(c, w));
        geoms.push_back(xcb_get_geometry(c, w));
    }
    xcb_window_t hit = XCB_WINDOW_NONE;
    for (std::size_t i = tops.size(); i-- > 0;) {
        xcb_generic_error_t* e = nullptr;
        auto a = Take(xcb_get_window_attributes_reply(c, attrs[i], &e), &e);
        e = nullptr;
        auto g = Take(xcb_get_geometry_reply(c, geoms[i], &e), &e);
        if (hit != XCB_WINDOW_NONE || !a || !g)
            continue;  // replies are still collected, so none is left waiting
        if (a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY || IsOverlay(tops[i]))
            continue;
        const QRect rect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        if (rect.contains(device))
            hit = tops[i];
    }
    if (hit == XCB_WINDOW_NONE)
        return nullptr;
    const xcb_window_t client = ClientOf(c, hit);
    const std::set<xcb_window_t> own = OwnWindowIds();
    if (own.count(hit) || own.count(client))
        return nullptr;
    return HandleOf(client);
}

BOOL ForeignIsWindow(HWND hWnd)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr || !IsForeignWindow(hWnd))
        return FALSE;
    xcb_generic_error_t* e = nullptr;
    auto a = Take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, XidOf(hWnd)), &e), &e);
    return a ? TRUE : FALSE;
}

BOOL ForeignIsWindowVisible(HWND hWnd)
{
    xcb_connection_t* c = Connection();
    if (c == nullptr || !IsForeignWindow(hWnd))
        return FALSE;
    xcb_generic_error_t* e = nullptr;
    auto a = Take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, XidOf(hWnd)), &e), &e);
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
    lpRect->left = static_cast<LONG>(std::lround(device.left() / ratio));
    lpRect->top = static_cast<LONG>(std::lround(device.top() / ratio));
    lpRect->right = static_cast<LONG>(std::lround((device.left() + device.width()) / ratio));
    lpRect->bottom = static_cast<LONG>(std::lround((device.top() + device.height()) / ratio));
    return TRUE;
}

namespace {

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
    {
        xcb_generic_error_t* e = nullptr;
        if (!Take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), &e), &e))
            return {};
    }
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
    std::lock_guard<std::mutex> lock(g_overlayLock);
    CWnd*& w = g_wrappers[hWnd];
    if (w == nullptr) {
        // Kept for the process, like the desktop's: callers hold it as a temporary
        // pointer across messages. Never deleted, so no destructor acts on the window.
        w = new CWnd;
        w->m_hWnd = hWnd;
    }
    return w;
}

QImage ForeignCanvas(HWND hWnd)
{
    RECT rc{};
    if (!ForeignWindowsAvailable() || !ForeignGetWindowRect(hWnd, &rc))
        return QImage();
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0 || w > kMaxCanvasSide || h > kMaxCanvasSide)
        return QImage();
    {
        std::lock_guard<std::mutex> lock(g_overlayLock);
        auto it = g_overlays.find(XidOf(hWnd));
        if (it != g_overlays.end() && it->second.drawn.size() == QSize(w, h))
            return it->second.drawn.copy();
    }
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

bool ShowForeignHighlight(HWND hWnd, const QImage& canvas)
{
    xcb_connection_t* c = Connection();
    const xcb_screen_t* screen = c ? Screen(c) : nullptr;
    if (screen == nullptr || canvas.isNull() || !IsForeignWindow(hWnd) || !ShapeUsable(c) ||
        !RootTakesRgb32(c, screen))
        return false;
    const xcb_window_t frame = FrameOf(c, XidOf(hWnd), screen->root);
    QRect device;
    if (frame == XCB_WINDOW_NONE || !DeviceRect(c, frame, screen->root, &device) || device.isEmpty())
        return false;
    QImage drawn = canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage pixels = drawn.size() == device.size() ? drawn : drawn.scaled(device.size());
    const std::vector<xcb_rectangle_t> shape = ShapeOf(pixels);
    if (shape.empty()) {
        RemoveForeignHighlight(hWnd);
        return true;
    }

    xcb_window_t overlay = XCB_WINDOW_NONE;
    {
        std::lock_guard<std::mutex> lock(g_overlayLock);
        auto it = g_overlays.find(XidOf(hWnd));
        if (it != g_overlays.end())
            overlay = it->second.window;
    }
    const uint32_t geometry[] = {static_cast<uint32_t>(device.x()), static_cast<uint32_t>(device.y()),
                                 static_cast<uint32_t>(device.width()), static_cast<uint32_t>(device.height())};
    QImage under;
    QRect underPlace;
    if (overlay == XCB_WINDOW_NONE) {
        // Only the part on the screen can be read (and needs putting back).
        underPlace = device.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
        if (!underPlace.isEmpty())
            under = ReadRoot(c, screen, underPlace);
        overlay = xcb_generate_id(c);
        // Override-redirect: no window manager frames, moves or focuses it.
        const uint32_t values[] = {screen->black_pixel, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, overlay, screen->root, static_cast<int16_t>(device.x()),
                          static_cast<int16_t>(device.y()), static_cast<uint16_t>(device.width()),
                          static_cast<uint16_t>(device.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        // An empty input shape: clicks and moves go to whatever is under the overlay.
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, overlay, 0, 0, 0,
                             nullptr);
    } else {
        xcb_configure_window(c, overlay,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
    }
    // The pixels become the overlay's background, which the server paints itself
    // whenever the overlay is exposed: no event of ours has to be served.
    xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, static_cast<uint16_t>(device.width()),
                      static_cast<uint16_t>(device.height()));
    PutPixels(c, pixmap, screen->root_depth, pixels.convertToFormat(QImage::Format_RGB32));
    const uint32_t background[] = {pixmap};
    xcb_change_window_attributes(c, overlay, XCB_CW_BACK_PIXMAP, background);
    xcb_free_pixmap(c, pixmap);
    SetShape(c, overlay, shape);
    const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, overlay, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_map_window(c, overlay);
    xcb_clear_area(c, 0, overlay, 0, 0, 0, 0);
    xcb_flush(c);
    {
        std::lock_guard<std::mutex> lock(g_overlayLock);
        Overlay& o = g_overlays[XidOf(hWnd)];
        if (o.window == XCB_WINDOW_NONE) {
            o.under = under;
            o.place = underPlace;
        }
        o.window = overlay;
        o.drawn = canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The pixels saved cover the first place; a shape beyond them is not put back.
        o.shape.clear();
        const QRect saved(o.place.topLeft() - device.topLeft(), o.place.size());
        for (const xcb_rectangle_t& r : shape) {
            const QRect part = QRect(r.x, r.y, r.width, r.height).intersected(saved);
            if (!part.isEmpty())
                o.shape.push_back(xcb_rectangle_t{static_cast<int16_t>(part.x() - saved.x()),
                                                  static_cast<int16_t>(part.y() - saved.y()),
                                                  static_cast<uint16_t>(part.width()),
                                                  static_cast<uint16_t>(part.height())});
        }
    }
    return true;
}

void RemoveForeignHighlight(HWND hWnd)
{
    if (!IsForeignWindow(hWnd))
        return;
    Overlay gone;
    {
        std::lock_guard<std::mutex> lock(g_overlayLock);
        auto it = g_overlays.find(XidOf(hWnd));
        if (it == g_overlays.end())
            return;
        gone = std::move(it->second);
        g_overlays.erase(it);
    }
    DestroyOverlay(Connection(), gone, XidOf(hWnd));
}

bool ForeignHighlightShown(HWND hWnd)
{
    return ForeignOverlayId(hWnd) != 0;
}

unsigned long ForeignOverlayId(HWND hWnd)
{
    if (!IsForeignWindow(hWnd))
        return 0;
    std::lock_guard<std::mutex> lock(g_overlayLock);
    auto it = g_overlays.find(XidOf(hWnd));
    return it == g_overlays.end() ? 0 : it->second.window;
}

// ---- Following the pointer for a hidden capture ------------------------------------------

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
            m_following = true;
        }
        const std::set<xcb_window_t> own = OwnWindowIds();
        const bool overOurs =
            pointer->child != XCB_WINDOW_NONE && (own.count(pointer->child) || own.count(ClientOf(c, pointer->child)));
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

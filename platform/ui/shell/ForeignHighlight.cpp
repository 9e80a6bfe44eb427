// The highlight drawn over another program's window: an override-redirect window of
// ours, shaped to the drawn pixels, that takes no input (shell/ForeignWindows.h).
#include <QImage>
#include <QRect>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ui/qt/ForeignCanvas.h"
#include "platform/ui/shell/ForeignWindows.h"
#include "platform/ui/x11/Xcb.h"

namespace dyvex::ui {

using namespace x11;

namespace {

// A canvas larger than this on either side is refused (no sane window is).
constexpr int kMaxCanvasSide = 16384;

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

namespace x11 {

bool IsOverlayWindow(xcb_window_t w)
{
    std::lock_guard<std::mutex> lock(g_overlayLock);
    for (const auto& [client, o] : g_overlays) {
        if (o.window == w)
            return true;
    }
    return false;
}

} // namespace x11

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

} // namespace dyvex::ui

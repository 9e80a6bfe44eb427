#include "platform/ui/shell/ScreenCapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <memory>

#include "platform/base/MessageQueue.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/ScreenGrab.h"
#include "platform/ui/x11/Xcb.h"

namespace dyvex::ui {

namespace {
// How long a grab waits at most for a window manager to take a hidden window's frame
// away; one that has not done so by then is captured as it stands.
constexpr int kHiddenWindowBoundMs = 300;
} // namespace

QImage GrabVirtualScreen(QPoint* origin)
{
    if (!IsScreenCaptureAvailable())
        return QImage();
    // A window just hidden is not part of the picture: under X the unmap is carried out
    // by the server, and a window manager's frame goes later still, when the manager
    // gets to it. Only once they are gone do the windows below draw themselves there.
    if (IsUiThread())
        x11::WaitForHiddenWindowsOffScreen(kHiddenWindowBoundMs);
    // What our windows drew is on the screen before it is read, as a window that was
    // just refreshed expects (the highlight it removed must not be captured). Regions
    // still waiting for WM_PAINT stay as they are, as they would on the screen.
    if (IsUiThread()) {
        for (HWND h : TopLevelWindows()) {
            WindowRecord* r = Record(h);
            if (r && r->widget && r->widget->isVisible())
                r->widget->repaint();
        }
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    QRect all;
    for (QScreen* s : screens)
        all = all.united(s->geometry());
    if (all.isEmpty())
        return QImage();
    QImage image(all.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        for (QScreen* s : screens) {
            QPixmap shot = s->grabWindow(0);
            if (shot.isNull())
                continue;
            // A screen's grab is in device pixels; GDI units are Qt's logical pixels.
            QImage part = shot.toImage();
            const QRect g = s->geometry();
            if (part.size() != g.size())
                part = part.scaled(g.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            p.drawImage(g.topLeft() - all.topLeft(), part);
        }
    }
    if (origin)
        *origin = all.topLeft();
    return image;
}

HBITMAP CaptureScreen(const RECT* area)
{
    QPoint origin;
    QImage screen = GrabVirtualScreen(&origin);
    if (screen.isNull())
        return nullptr;
    QRect wanted = area ? QRect(QPoint(area->left, area->top), QPoint(area->right - 1, area->bottom - 1))
                        : QRect(origin, screen.size());
    if (wanted.isEmpty() || wanted.width() <= 0 || wanted.height() <= 0)
        return nullptr;
    QImage out(wanted.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    {
        QPainter p(&out);
        p.drawImage(QPoint(0, 0), screen, wanted.translated(-origin));
    }
    auto record = std::make_unique<GdiObjectRecord>();
    record->kind = GdiKind::Bitmap;
    record->image = out;
    return static_cast<HBITMAP>(NewGdiObject(std::move(record)));
}

} // namespace dyvex::ui

BOOL IsScreenCaptureAvailable()
{
    if (QGuiApplication::instance() == nullptr || QGuiApplication::screens().isEmpty())
        return FALSE;
    // Wayland hands a program no one else's pixels.
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) ? FALSE : TRUE;
}

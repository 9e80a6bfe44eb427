/*
 * Loads icons and bitmaps from resources, files or the Qt style, and keeps each icon as an ARGB32
 * image in a map whose keys are handed out as HICON values. LoadImageW fetches raw bytes, decodes
 * them and settles the size; icons are then registered through NewIcon, while bitmaps become GDI
 * object records instead. Drawing runs the other way: IconImage turns a handle back into its image
 * and DrawImageOnDC paints that onto the target behind a DC. One mutex guards the map and its key
 * counter.
 */
#include "platform/ui/gdi/Icons.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QStyle>

#include <map>
#include <mutex>

#include "platform/base/Resources.h"
#include "platform/base/WinError.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/IconRecords.h"

namespace dyvex::ui {

namespace {

struct IconRecord {
    QImage image;
    QPoint hotSpot;
    // Set for icons that DestroyIcon must leave in the map.
    bool shared = false;
};

std::mutex g_iconLock;
// Allocated once and never freed, so handles still resolve while static objects are being
// destroyed at exit.
auto& g_icons = *new std::map<std::uintptr_t, IconRecord>;
// Only counts up, so a new icon does not get the key of a destroyed one and a stale handle fails
// the lookup.
std::uintptr_t g_nextIcon = 0x1C000;

// The resource's bytes, looked up under each type in turn.
bool ResourceBytes(HINSTANCE inst, LPCWSTR name, std::initializer_list<LPCWSTR> types, QByteArray* out)
{
    for (LPCWSTR type : types) {
        HRSRC res = FindResourceW(inst, name, type);
        if (!res)
            continue;
        HGLOBAL data = LoadResource(inst, res);
        const void* bytes = data ? LockResource(data) : nullptr;
        DWORD size = SizeofResource(inst, res);
        // An empty or unloadable resource does not end the search: the next type is tried, and out
        // stays untouched until one succeeds.
        if (!bytes || size == 0)
            continue;
        *out = QByteArray(static_cast<const char*>(bytes), static_cast<qsizetype>(size));
        return true;
    }
    return false;
}

// An empty file still counts as success here; LoadImageW reports it later, when the bytes do not
// decode.
bool FileBytes(LPCWSTR path, QByteArray* out)
{
    QFile file(QString::fromWCharArray(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *out = file.readAll();
    return true;
}

// The image of an icon file nearest the size: the smallest at least as large, else the
// largest.
QImage PickIconImage(const QByteArray& bytes, int cx, int cy)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage best;
    // imageCount can be 0 when the format does not report a count, so at least one read is tried.
    int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage img = reader.read();
        if (img.isNull())
            continue;
        // With images 16, 32 and 48 wide and 24 asked for, 16 is taken first, 32 replaces it
        // because it fits, and 48 loses because it is wider than 32. With 64 asked for none fits,
        // so each wider one wins and 48 is scaled up.
        bool fits = img.width() >= cx && img.height() >= cy;
        bool bestFits = !best.isNull() && best.width() >= cx && best.height() >= cy;
        if (best.isNull() || (fits && (!bestFits || img.width() < best.width())) ||
            (!fits && !bestFits && img.width() > best.width()))
            best = img;
    }
    if (best.isNull())
        return best;
    best = best.convertToFormat(QImage::Format_ARGB32);
    if (best.width() != cx || best.height() != cy)
        best = best.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return best;
}

QImage StandardIcon(LPCWSTR name, int cx, int cy)
{
    QStyle::StandardPixmap which = QStyle::SP_DesktopIcon;
    switch (reinterpret_cast<ULONG_PTR>(name)) {
    case 32513: which = QStyle::SP_MessageBoxCritical; break;
    case 32514: which = QStyle::SP_MessageBoxQuestion; break;
    case 32515: which = QStyle::SP_MessageBoxWarning; break;
    case 32516: which = QStyle::SP_MessageBoxInformation; break;
    // Other ids, 32512 included, keep the desktop icon.
    default: break;
    }
    QIcon icon = QApplication::style()->standardIcon(which);
    QImage img = icon.pixmap(cx, cy).toImage().convertToFormat(QImage::Format_ARGB32);
    // When the style supplies no picture, a transparent image stands in, because a null image
    // would make the new handle look unknown to IconImage's callers.
    if (img.isNull()) {
        img = QImage(cx, cy, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
    }
    return img.width() == cx ? img : img.scaled(cx, cy);
}

} // namespace

HICON NewIcon(const QImage& image, bool shared, QPoint hotSpot)
{
    std::lock_guard<std::mutex> lock(g_iconLock);
    auto key = g_nextIcon++;
    g_icons[key] = IconRecord{image.convertToFormat(QImage::Format_ARGB32), hotSpot, shared};
    return reinterpret_cast<HICON>(key);
}

// Hands back a QImage of its own, taken under the lock, so the caller can go on using it after the
// icon is destroyed. A null image means an unknown handle, and the callers test for that.
QImage IconImage(HICON icon)
{
    std::lock_guard<std::mutex> lock(g_iconLock);
    auto it = g_icons.find(reinterpret_cast<std::uintptr_t>(icon));
    return it == g_icons.end() ? QImage() : it->second.image;
}

// Draws at the image's own size unless cx and cy are both positive and differ from it. Returns
// false for a null image or a DC without a target.
bool DrawImageOnDC(HDC hdc, int x, int y, const QImage& image, int cx, int cy)
{
    QImage* target = nullptr;
    QRegion clip;
    bool clipped = false;
    QPoint offset;
    if (image.isNull() || !DcTarget(hdc, &target, &clip, &clipped, &offset))
        return false;
    QPainter p(target);
    // The clip is set before the translation because the painter reads it in the coordinates
    // current at that moment; after translate the region would be shifted by the offset too.
    if (clipped)
        p.setClipRegion(clip);
    p.translate(offset);
    if (cx > 0 && cy > 0 && (cx != image.width() || cy != image.height()))
        p.drawImage(QRect(x, y, cx, cy), image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        p.drawImage(x, y, image);
    return true;
}

} // namespace dyvex::ui

using dyvex::ui::FileBytes;
using dyvex::ui::ResourceBytes;

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    QByteArray bytes;
    // A numeric id cannot be a path, so with one the file flag is ignored and the resources are
    // searched.
    bool fromFile = (fuLoad & LR_LOADFROMFILE) != 0 && !IS_INTRESOURCE(name);
    if (type == IMAGE_BITMAP) {
        if (!(fromFile ? FileBytes(name, &bytes) : ResourceBytes(hInst, name, {RT_BITMAP, L"PNG"}, &bytes))) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        QImage img;
        if (!img.loadFromData(bytes)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        // Bitmaps are resized only when both dimensions are given; a single one is ignored and the
        // natural size kept.
        if (cx > 0 && cy > 0 && (img.width() != cx || img.height() != cy))
            img = img.scaled(cx, cy);
        auto record = std::make_unique<dyvex::ui::GdiObjectRecord>();
        record->kind = dyvex::ui::GdiKind::Bitmap;
        // Resource images keep their alpha.
        record->image = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return reinterpret_cast<HANDLE>(dyvex::ui::NewGdiObject(std::move(record)));
    }
    if (type != IMAGE_ICON && type != IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A size still 0 after this means the caller wants the natural size, which is settled further
    // down.
    if (cx == 0)
        cx = (fuLoad & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : 0;
    if (cy == 0)
        cy = (fuLoad & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : 0;
    // Standard icons have no bytes to probe, so an open size falls back to 32 here. They are
    // registered as shared whatever the flags say.
    if (!hInst && IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) >= 32512) {
        int w = cx > 0 ? cx : 32, h = cy > 0 ? cy : 32;
        return reinterpret_cast<HANDLE>(dyvex::ui::NewIcon(dyvex::ui::StandardIcon(name, w, h), true));
    }
    if (!(fromFile ? FileBytes(name, &bytes)
                   : ResourceBytes(hInst, name, {RT_GROUP_ICON, RT_ICON, L"ICO", L"PNG"}, &bytes))) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    QImage probe;
    // Each missing dimension is filled separately, so a given width of 16 is kept while the height
    // comes from the image.
    if (cx <= 0 || cy <= 0) {
        // The file's first image gives the size.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        probe = QImageReader(&buffer).read();
        if (cx <= 0)
            cx = probe.width();
        if (cy <= 0)
            cy = probe.height();
    }
    QImage img = dyvex::ui::PickIconImage(bytes, cx, cy);
    if (img.isNull()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return reinterpret_cast<HANDLE>(dyvex::ui::NewIcon(img, (fuLoad & LR_SHARED) != 0));
}

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    return static_cast<HICON>(LoadImageW(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

BOOL DestroyIcon(HICON hIcon)
{
    // The lock spans lookup and erase, so the iterator stays valid and two threads cannot both
    // erase the same icon.
    std::lock_guard<std::mutex> lock(dyvex::ui::g_iconLock);
    auto it = dyvex::ui::g_icons.find(reinterpret_cast<std::uintptr_t>(hIcon));
    if (it == dyvex::ui::g_icons.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!it->second.shared)
        dyvex::ui::g_icons.erase(it);
    return TRUE;
}

HICON CopyIcon(HICON hIcon)
{
    QImage img = dyvex::ui::IconImage(hIcon);
    return img.isNull() ? nullptr : dyvex::ui::NewIcon(img);
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    // Without DI_DEFAULTSIZE the zero sizes resolve to the icon's own size, not to the system
    // metrics.
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT diFlags)
{
    QImage img = dyvex::ui::IconImage(hIcon);
    if (img.isNull()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The system size is tried first, then the image's own. Each dimension is settled alone: a
    // 48x48 icon drawn with width 16 and height 0 comes out 16x48 unless DI_DEFAULTSIZE is set.
    if (cxWidth == 0 && (diFlags & DI_DEFAULTSIZE))
        cxWidth = GetSystemMetrics(SM_CXICON);
    if (cyWidth == 0 && (diFlags & DI_DEFAULTSIZE))
        cyWidth = GetSystemMetrics(SM_CYICON);
    if (cxWidth == 0)
        cxWidth = img.width();
    if (cyWidth == 0)
        cyWidth = img.height();
    return dyvex::ui::DrawImageOnDC(hdc, xLeft, yTop, img, cxWidth, cyWidth) ? TRUE : FALSE;
}

namespace dyvex {
SIZE GetIconSize(HICON hIcon)
{
    QImage img = ui::IconImage(hIcon);
    return SIZE{img.width(), img.height()};
}
} // namespace dyvex

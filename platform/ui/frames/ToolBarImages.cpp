/*
 * Cuts bitmap strips into separate 32-bit images and paints them by index. Load fetches a resource
 * and passes it to AddImages, which copies the pixels and turns the transparent colour into 0;
 * Draw builds a QImage from them. The colour is applied while cutting, so it must be set before
 * images are added. Adding appends, so existing indices stay valid until the collection is cleared
 * or replaced.
 */
#include "platform/ui/frames/ToolBarImages.h"

#include <QImage>

#include <algorithm>

#include "platform/base/Module.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/IconRecords.h"

IMPLEMENT_DYNAMIC(CMFCToolBarImages, CObject)

CMFCToolBarImages::CMFCToolBarImages() : m_transparent(RGB(192, 192, 192)) {}

CMFCToolBarImages::~CMFCToolBarImages() = default;

// A size that is not positive is ignored and the previous one stays. Images already cut keep
// theirs.
void CMFCToolBarImages::SetImageSize(SIZE size)
{
    if (size.cx > 0 && size.cy > 0)
        m_size = CSize(size.cx, size.cy);
}

BOOL CMFCToolBarImages::Load(UINT uiResID, HINSTANCE hinstRes, BOOL bAdd)
{
    HINSTANCE module = hinstRes ? hinstRes : AfxGetResourceHandle();
    auto* bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(uiResID), IMAGE_BITMAP, 0, 0, 0));
    if (bitmap == nullptr)
        return FALSE;
    // Cleared only once the bitmap is loaded, so a missing resource leaves the old images in
    // place.
    if (!bAdd)
        m_images.clear();
    const int first = AddImages(bitmap, m_size);
    DeleteObject(bitmap);
    return first >= 0;
}

int CMFCToolBarImages::AddImages(HBITMAP hBitmap, CSize size)
{
    dyvex::ui::GdiObjectRecord* record = dyvex::ui::GdiRecord(hBitmap);
    if (record == nullptr || record->kind != dyvex::ui::GdiKind::Bitmap || record->image.isNull() || size.cx <= 0 ||
        size.cy <= 0)
        return -1;
    const QImage strip = record->image.convertToFormat(QImage::Format_ARGB32);
    // COLORREF and QRgb order their channels differently, so the colour is rebuilt channel by
    // channel.
    const QRgb transparent = qRgb(GetRValue(m_transparent), GetGValue(m_transparent), GetBValue(m_transparent));
    const int first = GetCount();
    // Images lie side by side; a last one cut short is kept at the width there is. An
    // image's own alpha is kept (PNG strips), and the transparent colour is dropped.
    const int height = std::min<int>(size.cy, strip.height());
    // A strip 40 pixels wide cut at 16 gives images of 16, 16 and 8.
    for (int left = 0; left < strip.width(); left += size.cx) {
        Image image;
        image.width = std::min<int>(size.cx, strip.width() - left);
        image.height = height;
        image.argb.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const QRgb p = strip.pixel(left + x, y);
                // Only fully opaque pixels are compared, so a half-transparent pixel of the same
                // colour survives.
                image.argb.push_back(qAlpha(p) == 255 && (p | 0xFF000000u) == (transparent | 0xFF000000u) ? 0u : p);
            }
        }
        m_images.push_back(std::move(image));
    }
    return first;
}

int CMFCToolBarImages::AddEmpty(int count)
{
    const int first = GetCount();
    // The new places have no pixels, which is how HasImage tells them from real images.
    if (count > 0)
        m_images.resize(m_images.size() + static_cast<size_t>(count));
    return first;
}

BOOL CMFCToolBarImages::HasImage(int iImage) const
{
    return iImage >= 0 && iImage < GetCount() && !m_images[static_cast<size_t>(iImage)].argb.empty();
}

CSize CMFCToolBarImages::GetImageSize(int iImage) const
{
    if (!HasImage(iImage))
        return CSize(0, 0);
    const Image& image = m_images[static_cast<size_t>(iImage)];
    return CSize(image.width, image.height);
}

COLORREF CMFCToolBarImages::DisabledColour(COLORREF clr)
{
    // The image's light and dark parts stay apart, lifted to pale greys.
    const int luminance = (GetRValue(clr) * 30 + GetGValue(clr) * 59 + GetBValue(clr) * 11) / 100;
    // Maps 0..255 to 128..255: black becomes 128, pure red (luminance 76) 166 and white 255.
    const int grey = 128 + luminance / 2;
    return RGB(grey, grey, grey);
}

BOOL CMFCToolBarImages::Draw(CDC* pDC, int x, int y, int iImage, BOOL, BOOL bDisabled, BOOL, BOOL, BOOL, BYTE)
{
    if (pDC == nullptr || !HasImage(iImage))
        return FALSE;
    const Image& image = m_images[static_cast<size_t>(iImage)];
    QImage shown(image.width, image.height, QImage::Format_ARGB32);
    size_t i = 0;
    for (int row = 0; row < image.height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(row));
        for (int col = 0; col < image.width; ++col, ++i) {
            QRgb p = image.argb[i];
            // The alpha is carried over, so soft edges stay soft in the grey version.
            if (bDisabled && qAlpha(p) != 0) {
                const COLORREF grey = DisabledColour(RGB(qRed(p), qGreen(p), qBlue(p)));
                p = qRgba(GetRValue(grey), GetGValue(grey), GetBValue(grey), qAlpha(p));
            }
            line[col] = p;
        }
    }
    return dyvex::ui::DrawImageOnDC(pDC->m_hDC, x, y, shown) ? TRUE : FALSE;
}

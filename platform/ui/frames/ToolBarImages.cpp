#include "platform/ui/frames/ToolBarImages.h"

#include <algorithm>

#include "platform/base/Module.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"

IMPLEMENT_DYNAMIC(CMFCToolBarImages, CObject)

CMFCToolBarImages::CMFCToolBarImages() : m_transparent(RGB(192, 192, 192)) {}

CMFCToolBarImages::~CMFCToolBarImages() = default;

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
    if (!bAdd)
        m_images.clear();
    const int first = AddImages(bitmap, m_size);
    DeleteObject(bitmap);
    return first >= 0;
}

int CMFCToolBarImages::AddImages(HBITMAP hBitmap, CSize size)
{
    if (hBitmap == nullptr || size.cx <= 0 || size.cy <= 0)
        return -1;
    BITMAP info{};
    if (!CBitmap::FromHandle(hBitmap)->GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return -1;
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return -1;
    CBitmap* old = memory.SelectObject(CBitmap::FromHandle(hBitmap));
    const int first = GetCount();
    // Images lie side by side; a last one cut short is kept at the width there is.
    const int height = std::min<int>(size.cy, info.bmHeight);
    for (int left = 0; left < info.bmWidth; left += size.cx) {
        Image image;
        image.width = std::min<int>(size.cx, info.bmWidth - left);
        image.height = height;
        image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const COLORREF c = memory.GetPixel(left + x, y) & 0x00FFFFFFu;
                image.pixels.push_back(c == (m_transparent & 0x00FFFFFFu) ? kNone : c);
            }
        }
        m_images.push_back(std::move(image));
    }
    memory.SelectObject(old);
    return first;
}

int CMFCToolBarImages::AddEmpty(int count)
{
    const int first = GetCount();
    if (count > 0)
        m_images.resize(m_images.size() + static_cast<size_t>(count));
    return first;
}

BOOL CMFCToolBarImages::HasImage(int iImage) const
{
    return iImage >= 0 && iImage < GetCount() && !m_images[static_cast<size_t>(iImage)].pixels.empty();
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
    const int grey = 128 + luminance / 2;
    return RGB(grey, grey, grey);
}

BOOL CMFCToolBarImages::Draw(CDC* pDC, int x, int y, int iImage, BOOL, BOOL bDisabled, BOOL, BOOL, BOOL, BYTE)
{
    if (pDC == nullptr || !HasImage(iImage))
        return FALSE;
    const Image& image = m_images[static_cast<size_t>(iImage)];
    size_t i = 0;
    for (int row = 0; row < image.height; ++row) {
        for (int col = 0; col < image.width; ++col, ++i) {
            const COLORREF c = image.pixels[i];
            if (c == kNone)
                continue;
            pDC->SetPixel(x + col, y + row, bDisabled ? DisabledColour(c) : c);
        }
    }
    return TRUE;
}

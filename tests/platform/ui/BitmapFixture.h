// Small .bmp files made in memory and registered as embedded RT_BITMAP resources, for
// tests that need a bitmap strip or an icon of known pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/gdi/ImageList.h"

namespace dyvex::test {

// A 24-bit bottom-up .bmp of the given size, each pixel from colourAt(x, y).
inline std::vector<unsigned char> MakeBmp(int width, int height, const std::function<COLORREF(int, int)>& colourAt)
{
    const int stride = (width * 3 + 3) / 4 * 4;
    const uint32_t imageSize = static_cast<uint32_t>(stride * height);
    const uint32_t fileSize = 54 + imageSize;
    std::vector<unsigned char> bytes(fileSize, 0);
    auto put32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, fileSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[26] = 1;   // planes
    bytes[28] = 24;  // bits per pixel
    put32(34, imageSize);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = bytes.data() + 54 + static_cast<size_t>((height - 1 - y) * stride);
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colourAt(x, y);
            row[x * 3] = GetBValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
    }
    return bytes;
}

// Keeps a made bitmap registered under its id for as long as it lives.
class BitmapResource {
public:
    BitmapResource(UINT id, int width, int height, const std::function<COLORREF(int, int)>& colourAt)
        : m_bytes(MakeBmp(width, height, colourAt)),
          m_registration(std::make_unique<dyvex::EmbeddedFileRegistration>(RT_BITMAP, MAKEINTRESOURCEW(id),
                                                                            m_bytes.data(), m_bytes.size()))
    {
    }

private:
    std::vector<unsigned char> m_bytes;
    std::unique_ptr<dyvex::EmbeddedFileRegistration> m_registration;
};

// A 16 x 16 icon of one colour, cut from a registered bitmap (DestroyIcon frees it).
inline HICON MakeSolidIcon(UINT bitmapId, COLORREF colour)
{
    BitmapResource bitmap(bitmapId, 16, 16, [colour](int, int) { return colour; });
    CImageList images;
    if (!images.Create(bitmapId, 16, 0, RGB(255, 0, 255)))
        return nullptr;
    return images.ExtractIcon(0);
}

}  // namespace dyvex::test

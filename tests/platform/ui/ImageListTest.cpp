// Image lists and icons: strips cut with a mask colour, drawing over the background
// colour or transparently, icons picked by size from an .ico file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

// Checks image lists and icon loading by drawing on a small green canvas and reading single pixels
// back. The fixture builds a fresh canvas for each test, so a pixel that is still green was left
// untouched by the drawing. The icon test also needs a file: IconFile assembles its bytes in
// memory through Put16 and Put32, WriteTemp stores them, and LoadImageW reads them back by path.
void Put16(std::vector<BYTE>& b, unsigned v)
{
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}
// Writes the low half first, so the four bytes come out little-endian: 40 becomes 28 00 00 00 in
// hex.
void Put32(std::vector<BYTE>& b, unsigned v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// An .ico file with one 32-bit image per size, each filled with its colour.
std::vector<BYTE> IconFile(const std::vector<std::pair<int, COLORREF>>& images)
{
    // The bodies are built before the directory, because each directory entry must state its
    // body's length and offset.
    std::vector<std::vector<BYTE>> bodies;
    for (auto [size, color] : images) {
        std::vector<BYTE> d;
        // The header is 40 bytes: three 32-bit fields, two 16-bit fields and six zero fields, 12 +
        // 4 + 24.
        Put32(d, 40);
        Put32(d, static_cast<unsigned>(size));
        // An icon's bitmap header counts the colour rows and the mask rows together, so a 16-pixel
        // image states a height of 32.
        Put32(d, static_cast<unsigned>(size * 2));
        Put16(d, 1);
        Put16(d, 32);
        for (int i = 0; i < 6; ++i)
            Put32(d, 0);
        // Pixels are stored as blue, green, red, alpha. With one colour throughout, the bottom-up
        // row order makes no difference.
        for (int i = 0; i < size * size; ++i) {
            d.push_back(GetBValue(color));
            d.push_back(GetGValue(color));
            d.push_back(GetRValue(color));
            d.push_back(0xFF);
        }
        // The mask has one bit per pixel in rows padded to four bytes: sizes 16 and 32 both give
        // 4. Zero bits leave the pixels opaque.
        int maskRow = ((size + 31) / 32) * 4;
        d.insert(d.end(), static_cast<size_t>(maskRow * size), 0);
        bodies.push_back(d);
    }
    std::vector<BYTE> f;
    Put16(f, 0);
    Put16(f, 1);
    Put16(f, static_cast<unsigned>(images.size()));
    // Bodies start after the 6-byte header and one 16-byte entry per image. With two images the
    // first is at 38; a 16-pixel body takes 40 + 1024 + 64 = 1128 bytes, so the second is at 1166.
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        f.push_back(static_cast<BYTE>(images[i].first));
        f.push_back(static_cast<BYTE>(images[i].first));
        f.push_back(0);
        f.push_back(0);
        Put16(f, 1);
        Put16(f, 32);
        Put32(f, static_cast<unsigned>(bodies[i].size()));
        Put32(f, offset);
        offset += static_cast<unsigned>(bodies[i].size());
    }
    for (auto& b : bodies)
        f.insert(f.end(), b.begin(), b.end());
    return f;
}

CString WriteTemp(const wchar_t* name, const std::vector<BYTE>& bytes)
{
    CString path = dyvex::GetPrivateTempFolder() + L"/" + name;
    int fd = open(dyvex::WideToUtf8(path.GetString()).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return path;
}

class ImageListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dyvex::test::UiTestHarness::Get();
        screen.Attach(GetDC(nullptr));
        ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
        ASSERT_TRUE(canvas.CreateCompatibleBitmap(&screen, 40, 40));
        old = mem.SelectObject(&canvas);
        mem.FillSolidRect(0, 0, 40, 40, RGB(0, 255, 0));
    }
    // The canvas must leave the memory DC before both are destroyed. The screen DC came from
    // GetDC, so it is detached and released instead of being deleted by its wrapper.
    void TearDown() override
    {
        mem.SelectObject(old);
        ReleaseDC(nullptr, screen.Detach());
    }
    CDC screen, mem;
    CBitmap canvas;
    CBitmap* old = nullptr;
};

TEST_F(ImageListTest, AStripIsCutIntoImagesAndTheMaskColourIsTransparent)
{
    // Two 4×4 images: red with a magenta corner, and blue.
    CDC paint;
    paint.CreateCompatibleDC(&screen);
    CBitmap strip;
    strip.CreateCompatibleBitmap(&screen, 8, 4);
    CBitmap* was = paint.SelectObject(&strip);
    paint.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
    paint.FillSolidRect(0, 0, 1, 1, RGB(255, 0, 255));
    paint.FillSolidRect(4, 0, 4, 4, RGB(0, 0, 255));
    // The strip is taken out of the DC before the image list reads it.
    paint.SelectObject(was);

    CImageList list;
    ASSERT_TRUE(list.Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2));
    // Add returns the index of the first new image; the 8-pixel strip is cut at the list's width
    // of 4 into two.
    EXPECT_EQ(list.Add(&strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(list.GetImageCount(), 2);
    int cx = 0, cy = 0;
    list.GetIconSize(&cx, &cy);
    EXPECT_EQ(cx, 4);

    list.Draw(&mem, 0, CPoint(10, 10), ILD_NORMAL);
    EXPECT_EQ(mem.GetPixel(10, 10), RGB(0, 255, 0)); // the masked corner shows the canvas
    EXPECT_EQ(mem.GetPixel(11, 10), RGB(255, 0, 0));
    list.Draw(&mem, 1, CPoint(20, 10), ILD_NORMAL);
    // Drawn at (20, 10), the image covers x 20 to 23, so 23 is its last column and 24 is canvas
    // again.
    EXPECT_EQ(mem.GetPixel(23, 13), RGB(0, 0, 255));
    EXPECT_EQ(mem.GetPixel(24, 13), RGB(0, 255, 0));

    // A background colour fills under ILD_NORMAL, not under ILD_TRANSPARENT.
    EXPECT_EQ(list.SetBkColor(RGB(255, 255, 0)), CLR_NONE);
    list.Draw(&mem, 0, CPoint(0, 20), ILD_NORMAL);
    EXPECT_EQ(mem.GetPixel(0, 20), RGB(255, 255, 0));
    list.Draw(&mem, 0, CPoint(10, 20), ILD_TRANSPARENT);
    EXPECT_EQ(mem.GetPixel(10, 20), RGB(0, 255, 0));

    // An image turned into an icon draws the same.
    HICON icon = list.ExtractIcon(1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(list.Add(icon), 2);
    // The 4×4 icon is stretched to 8×8 from (30, 30), which makes (37, 37) its last pixel.
    DrawIconEx(mem.GetSafeHdc(), 30, 30, icon, 8, 8, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(mem.GetPixel(37, 37), RGB(0, 0, 255));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));

    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(list.GetImageCount(), 2);
    EXPECT_FALSE(list.Draw(&mem, 5, CPoint(0, 0), ILD_NORMAL));
    // After Detach the wrapper no longer owns the list, so the test destroys the handle itself.
    HIMAGELIST h = list.Detach();
    EXPECT_EQ(ImageList_GetImageCount(h), 2);
    EXPECT_TRUE(ImageList_Destroy(h));
}

TEST_F(ImageListTest, LoadImagePicksTheIconNearestTheSize)
{
    CString path = WriteTemp(L"two.ico", IconFile({{16, RGB(255, 0, 0)}, {32, RGB(0, 0, 255)}}));
    // Sizes 24 and 48 have no image of their own: both take the blue 32-pixel one, and the icon
    // still reports the size asked for.
    struct Case {
        int ask;
        int size;
        COLORREF color;
    } cases[] = {{16, 16, RGB(255, 0, 0)}, {32, 32, RGB(0, 0, 255)}, {24, 24, RGB(0, 0, 255)}, {48, 48, RGB(0, 0, 255)}};
    for (const Case& c : cases) {
        HICON icon = static_cast<HICON>(LoadImageW(nullptr, path.GetString(), IMAGE_ICON, c.ask, c.ask, LR_LOADFROMFILE));
        ASSERT_NE(icon, nullptr) << c.ask;
        SIZE size = dyvex::GetIconSize(icon);
        EXPECT_EQ(size.cx, c.size);
        // Repainting green keeps the previous case's colour from passing for this one's.
        mem.FillSolidRect(0, 0, 40, 40, RGB(0, 255, 0));
        EXPECT_TRUE(DrawIcon(mem.GetSafeHdc(), 0, 0, icon));
        EXPECT_EQ(mem.GetPixel(c.size / 2, c.size / 2), c.color) << c.ask;
        DestroyIcon(icon);
    }
    EXPECT_EQ(LoadImageW(nullptr, L"/nowhere/x.ico", IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
    // The standard icons exist at the default size.
    HICON info = LoadIconW(nullptr, IDI_INFORMATION);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(dyvex::GetIconSize(info).cx, GetSystemMetrics(SM_CXICON));
    EXPECT_TRUE(DestroyIcon(info)); // shared: still there
    EXPECT_EQ(dyvex::GetIconSize(info).cx, GetSystemMetrics(SM_CXICON));
}

} // namespace

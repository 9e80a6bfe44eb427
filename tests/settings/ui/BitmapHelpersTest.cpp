// Copying between bitmaps and drawing them, checked pixel by pixel.
#include "settings/ui/BitmapHelpers.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

// Each test starts with a fresh source bitmap whose pixel colours encode their position, so a copy
// that is shifted or cropped shows up when a single pixel is read.
class BitmapHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        dyvex::test::UiTestHarness::Get();
        // Source: 4 × 3, each pixel its own colour.
        ASSERT_TRUE(source.CreateCompatibleBitmap(nullptr, 4, 3));
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        // A bitmap can be selected into only one DC at a time. Putting the old one back before dc
        // goes away leaves source free for PixelOf and the functions under test to select.
        CBitmap* old = dc.SelectObject(&source);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                dc.SetPixel(x, y, Colour(x, y));
        dc.SelectObject(old);
    }
    // Red grows by 40 per column and green by 60 per row, so Colour(3, 2) is RGB(130, 140, 200).
    // With blue fixed at 200, no source pixel can be mistaken for the black of an untouched
    // target.
    static COLORREF Colour(int x, int y) { return RGB(10 + 40 * x, 20 + 60 * y, 200); }
    // Selects the bitmap into a DC of its own, so the bitmap must not be selected elsewhere during
    // the call. The canvas in the drawing test is therefore read through the DC that holds it.
    static COLORREF PixelOf(CBitmap& bitmap, int x, int y)
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&bitmap);
        COLORREF c = dc.GetPixel(x, y);
        dc.SelectObject(old);
        return c;
    }
    CBitmap source;
};

TEST_F(BitmapHelpers, ABlankBitmapOfTheSameSize)
{
    // The caller owns the returned bitmap.
    std::unique_ptr<CBitmap> copy(CreateCompatibleBitmapOf(&source));
    ASSERT_TRUE(copy);
    BITMAP info{};
    ASSERT_TRUE(copy->GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(CreateCompatibleBitmapOf(nullptr), nullptr);
    // A CBitmap without a GDI bitmap attached has no size to take over and gives null, just as a
    // null pointer does.
    CBitmap empty;
    EXPECT_EQ(CreateCompatibleBitmapOf(&empty), nullptr);
}

TEST_F(BitmapHelpers, ARectangleGoesToTheTopLeftCorner)
{
    CBitmap target;
    ASSERT_TRUE(target.CreateCompatibleBitmap(nullptr, 4, 3));
    // CRect leaves out its right and bottom edges, so (1, 1, 3, 3) is the 2 × 2 block of columns 1
    // and 2 and rows 1 and 2. It lands at (0, 0), so target (1, 1) holds source (2, 2) and column
    // 2 stays black.
    EXPECT_EQ(CopyBitmapRect(&target, &source, CRect(1, 1, 3, 3)), 1);
    EXPECT_EQ(PixelOf(target, 0, 0), Colour(1, 1));
    EXPECT_EQ(PixelOf(target, 1, 1), Colour(2, 2));
    EXPECT_EQ(PixelOf(target, 2, 0), RGB(0, 0, 0)); // outside the copied part
    EXPECT_EQ(CopyBitmapRect(nullptr, &source, CRect(0, 0, 1, 1)), 0);
    EXPECT_EQ(CopyBitmapRect(&target, nullptr, CRect(0, 0, 1, 1)), 0);
}

TEST_F(BitmapHelpers, WholeBitmapsCopyAndDraw)
{
    CBitmap target;
    ASSERT_TRUE(target.CreateCompatibleBitmap(nullptr, 4, 3));
    EXPECT_EQ(CopyBitmapToBitmap(&target, &source), 1);
    EXPECT_EQ(PixelOf(target, 3, 2), Colour(3, 2));
    EXPECT_EQ(CopyBitmapToBitmap(&target, nullptr), 0);

    // The canvas is larger than the source, so (5, 5) can show that drawing stops at the edge of
    // the 4 × 3 image.
    CBitmap canvas;
    ASSERT_TRUE(canvas.CreateCompatibleBitmap(nullptr, 6, 6));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&canvas);
    EXPECT_EQ(DrawBitmapAt0(&dc, &source), 1);
    EXPECT_EQ(dc.GetPixel(0, 0), Colour(0, 0));
    EXPECT_EQ(dc.GetPixel(3, 2), Colour(3, 2));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(DrawBitmapAt0(&dc, nullptr), 0);
    EXPECT_EQ(DrawBitmapAt0(nullptr, &source), 0);
    dc.SelectObject(old);
}

} // namespace

namespace {

TEST(GetEncoderClsid, FindsTheEncoderByItsExactDescription)
{
    dyvex::test::UiTestHarness::Get();
    CLSID png{}, jpeg{};
    ASSERT_TRUE(GetEncoderClsid(L"PNG", &png));
    ASSERT_TRUE(GetEncoderClsid(L"JPEG", &jpeg));
    EXPECT_FALSE(IsEqualGUID(png, jpeg));
    // No GIF writer here, and descriptions compare exactly.
    CLSID untouched{};
    // A marker value shows that a failed lookup leaves the caller's CLSID as it was.
    untouched.Data1 = 0x12345678;
    EXPECT_FALSE(GetEncoderClsid(L"GIF", &untouched));
    EXPECT_FALSE(GetEncoderClsid(L"png", &untouched));
    EXPECT_EQ(untouched.Data1, 0x12345678u);
}

} // namespace

// The GDI+ subset: drawing into bitmaps read back as pixels, image attributes, the
// encoders, saving and loading again, and drawing on a DC.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/TempFiles.h"
#include "platform/base/com/GlobalMem.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/GdiPlus.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/GdiPlusTestSupport.h"

using namespace Gdiplus;

namespace {

// The tests draw or load a picture and compare exact pixel values read through At. Those that save
// get their encoder from EncoderClsid, which finds it by its format description in the list the
// library reports.
class GdiPlusTest : public dyvex::test::GdiPlusFixture {
protected:
    // Asks for the size of the encoder list, fetches it and compares descriptions exactly, case
    // included. On failure it returns false and leaves *clsid as it was.
    static bool EncoderClsid(const wchar_t* description, CLSID* clsid)
    {
        UINT count = 0, size = 0;
        if (GetImageEncodersSize(&count, &size) != Ok || size == 0)
            return false;
        // The size is in bytes and covers the strings the entries point to as well, so it is more
        // than count entries. Those strings live in this buffer; the CLSID is copied out before it
        // goes.
        std::vector<BYTE> buffer(size);
        auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
        if (GetImageEncoders(count, size, codecs) != Ok)
            return false;
        for (UINT i = 0; i < count; ++i) {
            if (wcscmp(codecs[i].FormatDescription, description) == 0) {
                *clsid = codecs[i].Clsid;
                return true;
            }
        }
        return false;
    }
};

TEST_F(GdiPlusTest, ShapesLandOnTheirPixels)
{
    Bitmap bmp(20, 20);
    Graphics g(&bmp);
    SolidBrush white(Color(255, 255, 255));
    ASSERT_EQ(g.FillRectangle(&white, 0, 0, 20, 20), Ok);
    SolidBrush red(Color(255, 0, 0));
    g.FillRectangle(&red, 2, 2, 4, 3); // covers x 2..5, y 2..4
    EXPECT_EQ(At(bmp, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(At(bmp, 5, 4), 0xFFFF0000u);
    // The pixels just past the right and the bottom edge: a fill of width 4 from x 2 ends at 5.
    EXPECT_EQ(At(bmp, 6, 4), 0xFFFFFFFFu);
    EXPECT_EQ(At(bmp, 5, 5), 0xFFFFFFFFu);

    Pen blue(Color(0, 0, 255));
    g.DrawRectangle(&blue, 10, 10, 4, 4); // outline x 10..14: w+1 pixels
    EXPECT_EQ(At(bmp, 10, 10), 0xFF0000FFu);
    EXPECT_EQ(At(bmp, 14, 14), 0xFF0000FFu);
    EXPECT_EQ(At(bmp, 12, 12), 0xFFFFFFFFu);
    EXPECT_EQ(At(bmp, 15, 12), 0xFFFFFFFFu);

    Pen green(Color(0, 255, 0));
    g.DrawLine(&green, 0, 18, 19, 18);
    EXPECT_EQ(At(bmp, 0, 18), 0xFF00FF00u);
    EXPECT_EQ(At(bmp, 19, 18), 0xFF00FF00u);
    EXPECT_EQ(At(bmp, 10, 17), 0xFFFFFFFFu);

    GraphicsPath path;
    // The slanted side runs where x + y = 16. (1, 10) adds up to 11 and is filled, (7, 15) to 22
    // and stays white although it is within the bounding box.
    Point tri[] = {{0, 8}, {8, 8}, {0, 16}};
    path.AddPolygon(tri, 3);
    Rect bounds;
    path.GetBounds(&bounds);
    EXPECT_EQ(bounds.X, 0);
    EXPECT_EQ(bounds.Width, 8);
    EXPECT_EQ(bounds.Height, 8);
    SolidBrush black(Color(0, 0, 0));
    g.FillPath(&black, &path);
    EXPECT_EQ(At(bmp, 1, 10), 0xFF000000u);
    EXPECT_EQ(At(bmp, 7, 15), 0xFFFFFFFFu);

    // SetPixel and LockBits see the same pixels.
    bmp.SetPixel(19, 0, Color(10, 20, 30, 40));
    BitmapData data;
    Rect area(18, 0, 2, 1);
    ASSERT_EQ(bmp.LockBits(&area, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    // Scan0 points at the first pixel of the locked area, not of the bitmap: the area starts at x
    // 18, so index 1 is x 19. The colour comes back with its channels as set, not multiplied by
    // the alpha of 10.
    EXPECT_EQ(static_cast<const ARGB*>(data.Scan0)[1], Color::MakeARGB(10, 20, 30, 40));
    EXPECT_EQ(bmp.UnlockBits(&data), Ok);
}

TEST_F(GdiPlusTest, ImageAttributesGreyOutAndKeyOutColours)
{
    Bitmap source(2, 1);
    source.SetPixel(0, 0, Color(255, 200, 100, 0));
    source.SetPixel(1, 0, Color(255, 255, 0, 255)); // the key colour
    Bitmap out(2, 1);
    Graphics g(&out);
    g.Clear(Color(255, 0, 0, 0));
    // Grey: each channel the mean of the three, as a matrix on [r g b a 1].
    ColorMatrix grey = {{{1 / 3.f, 1 / 3.f, 1 / 3.f, 0, 0},
                         {1 / 3.f, 1 / 3.f, 1 / 3.f, 0, 0},
                         {1 / 3.f, 1 / 3.f, 1 / 3.f, 0, 0},
                         {0, 0, 0, 1, 0},
                         {0, 0, 0, 0, 1}}};
    ImageAttributes attributes;
    attributes.SetColorMatrix(&grey);
    // Low and high limit are equal, so just this one colour is left out. It is matched as it
    // stands in the source: after the grey matrix the pixel would be 170 in each channel and no
    // longer match.
    attributes.SetColorKey(Color(255, 0, 255), Color(255, 0, 255));
    ASSERT_EQ(g.DrawImage(&source, Rect(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel, &attributes), Ok);
    EXPECT_EQ(At(out, 0, 0), Color::MakeARGB(255, 100, 100, 100));
    EXPECT_EQ(At(out, 1, 0), Color::MakeARGB(255, 0, 0, 0)); // keyed out: the black below shows

    // The lighter hot image: diagonal 1.05, last row +0.15.
    ColorMatrix lighter = {{{1.05f, 0, 0, 0, 0}, {0, 1.05f, 0, 0, 0}, {0, 0, 1.05f, 0, 0}, {0, 0, 0, 1, 0},
                            {0.15f, 0.15f, 0.15f, 0, 1}}};
    // The attributes keep their settings between draws, so the key has to be taken off, while
    // setting a matrix replaces the previous one.
    attributes.ClearColorKey();
    attributes.SetColorMatrix(&lighter);
    g.DrawImage(&source, Rect(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel, &attributes);
    // The last row adds 0.15 of full scale, 38.25: 200 * 1.05 + 38.25 = 248.25, 100 * 1.05 + 38.25
    // = 143.25, and 0 becomes 38.25, each rounded to the nearest whole number.
    EXPECT_EQ(At(out, 0, 0), Color::MakeARGB(255, 248, 143, 38));
}

TEST_F(GdiPlusTest, EncodersSaveAndTheFilesLoadAgain)
{
    CLSID png{}, jpeg{}, bmpClsid{}, gif{};
    ASSERT_TRUE(EncoderClsid(L"PNG", &png));
    ASSERT_TRUE(EncoderClsid(L"JPEG", &jpeg));
    ASSERT_TRUE(EncoderClsid(L"BMP", &bmpClsid));
    // No GIF encoder is expected. The lookup leaves gif unchanged, and it serves further down as a
    // CLSID that Save must refuse.
    EXPECT_FALSE(EncoderClsid(L"GIF", &gif));

    Bitmap bmp(8, 6);
    Graphics g(&bmp);
    g.Clear(Color(255, 0, 128, 255));
    // One half-transparent pixel, to show that the PNG keeps alpha and colour apart. The BMP is
    // checked at an opaque pixel only.
    bmp.SetPixel(3, 2, Color(128, 255, 0, 0));
    CString folder = dyvex::GetPrivateTempFolder();
    CString pngPath = folder + L"/shot.png";
    ASSERT_EQ(bmp.Save(pngPath.GetString(), &png), Ok);
    Bitmap loaded(pngPath.GetString());
    ASSERT_EQ(loaded.GetLastStatus(), Ok);
    EXPECT_EQ(loaded.GetWidth(), 8u);
    EXPECT_EQ(loaded.GetHeight(), 6u);
    EXPECT_EQ(At(loaded, 0, 0), Color::MakeARGB(255, 0, 128, 255));
    EXPECT_EQ(At(loaded, 3, 2), Color::MakeARGB(128, 255, 0, 0));

    CString bmpPath = folder + L"/shot.bmp";
    ASSERT_EQ(bmp.Save(bmpPath.GetString(), &bmpClsid), Ok);
    Bitmap fromBmp(bmpPath.GetString());
    ASSERT_EQ(fromBmp.GetLastStatus(), Ok);
    EXPECT_EQ(At(fromBmp, 0, 0), Color::MakeARGB(255, 0, 128, 255));
    CString jpgPath = folder + L"/shot.jpg";
    ASSERT_EQ(bmp.Save(jpgPath.GetString(), &jpeg), Ok);
    // JPEG is lossy, so exact colours cannot be expected; the width shows that the file decodes.
    EXPECT_EQ(Bitmap(jpgPath.GetString()).GetWidth(), 8u);

    // An unknown CLSID and a folder that does not exist fail; the missing file too.
    EXPECT_NE(bmp.Save(pngPath.GetString(), &gif), Ok);
    CString nowhere = folder + L"/missing/shot.png";
    EXPECT_NE(bmp.Save(nowhere.GetString(), &png), Ok);
    // A constructor cannot return a status, so a failed load is read from the object afterwards.
    EXPECT_EQ(Bitmap(nowhere.GetString()).GetLastStatus(), FileNotFound);
}

TEST_F(GdiPlusTest, ABitmapFromAStreamOnGlobalMemory)
{
    CLSID png{};
    ASSERT_TRUE(EncoderClsid(L"PNG", &png));
    Bitmap bmp(3, 3);
    // The temporary Graphics ends with this statement, before the bitmap is saved.
    Graphics(&bmp).Clear(Color(255, 1, 2, 3));
    IStream* out = nullptr;
    // TRUE makes the stream the owner of its memory: releasing it frees the block behind
    // `written`, so the bytes must be copied out before that.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &out), S_OK);
    ASSERT_EQ(bmp.Save(out, &png), Ok);
    HGLOBAL written = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(out, &written), S_OK);
    SIZE_T size = GlobalSize(written);
    // The program's way: a moveable block holding the bytes, a stream on it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), GlobalLock(written), size);
    GlobalUnlock(written);
    out->Release();
    IStream* in = nullptr;
    // FALSE leaves the block with the test, which frees it at the end. The stream and the bitmap
    // both go first, so the bytes remain in place for as long as either might read them.
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &in), S_OK);
    Bitmap* decoded = Bitmap::FromStream(in);
    in->Release();
    ASSERT_EQ(decoded->GetLastStatus(), Ok);
    EXPECT_EQ(At(*decoded, 2, 2), Color::MakeARGB(255, 1, 2, 3));
    delete decoded;
    GlobalUnlock(block);
    GlobalFree(block);

    // Bytes that are no image fail.
    HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 16);
    std::memset(GlobalLock(junk), 'x', 16);
    GlobalUnlock(junk);
    // This time the stream owns the block, and the Release at the end frees it; a GlobalFree here
    // would free it twice.
    ASSERT_EQ(CreateStreamOnHGlobal(junk, TRUE, &in), S_OK);
    Bitmap bad(in);
    EXPECT_NE(bad.GetLastStatus(), Ok);
    in->Release();
}

TEST_F(GdiPlusTest, GraphicsOnAMemoryDCAndBitmapsFromGdiBitmaps)
{
    CDC screen;
    screen.Attach(GetDC(nullptr));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap gdiBitmap;
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and one
    // compatible with it would have no colours.
    ASSERT_TRUE(gdiBitmap.CreateCompatibleBitmap(&screen, 10, 10));
    CBitmap* old = mem.SelectObject(&gdiBitmap);
    mem.FillSolidRect(0, 0, 10, 10, RGB(255, 255, 255));
    mem.SetViewportOrg(2, 2);
    {
        // The block ends the Graphics before GDI reads the pixels, so that its drawing has reached
        // the bitmap.
        Graphics g(mem.GetSafeHdc());
        ASSERT_EQ(g.GetLastStatus(), Ok);
        SolidBrush red(Color(255, 0, 0));
        g.FillRectangle(&red, 0, 0, 2, 2); // at device (2, 2) through the DC's origin
    }
    // GetPixel goes through the origin too: with (2, 2) still set, asking for (2, 2) would read
    // device pixel (4, 4), which is white. The square covers device pixels 2 and 3 on each axis.
    mem.SetViewportOrg(0, 0);
    EXPECT_EQ(mem.GetPixel(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(4, 4), RGB(255, 255, 255));
    // The bitmap has to be out of the DC before GDI+ takes it over below.
    mem.SelectObject(old);

    Bitmap* copy = Bitmap::FromHBITMAP(static_cast<HBITMAP>(gdiBitmap.GetSafeHandle()), nullptr);
    ASSERT_EQ(copy->GetLastStatus(), Ok);
    EXPECT_EQ(At(*copy, 2, 2), Color::MakeARGB(255, 255, 0, 0));
    EXPECT_EQ(At(*copy, 0, 0), Color::MakeARGB(255, 255, 255, 255));
    HBITMAP back = nullptr;
    // Creates a new GDI bitmap that belongs to the caller. It does not depend on `copy`, which can
    // go at once, but needs its own DeleteObject.
    ASSERT_EQ(copy->GetHBITMAP(Color(0, 0, 0), &back), Ok);
    delete copy;
    CDC check;
    check.CreateCompatibleDC(&screen);
    HGDIOBJ was = SelectObject(check.GetSafeHdc(), back);
    EXPECT_EQ(check.GetPixel(3, 2), RGB(255, 0, 0));
    // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
    // first.
    SelectObject(check.GetSafeHdc(), was);
    DeleteObject(back);
    // The DC came from GetDC and must be released, not deleted; detaching it keeps the CDC
    // destructor from deleting it. It comes last because the other DCs and the bitmap were made
    // from it.
    ReleaseDC(nullptr, screen.Detach());
}

} // namespace

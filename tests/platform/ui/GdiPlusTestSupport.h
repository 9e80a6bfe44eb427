// A fixture for the GDI+ tests: the library started around each test, and the pixels
// of bitmaps read back.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/gdi/GdiPlus.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {

class GdiPlusFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(token); }

    static Gdiplus::ARGB At(Gdiplus::Bitmap& b, int x, int y)
    {
        Gdiplus::Color c;
        EXPECT_EQ(b.GetPixel(x, y, &c), Gdiplus::Ok);
        return c.GetValue();
    }

    ULONG_PTR token = 0;
};

}  // namespace dyvex::test

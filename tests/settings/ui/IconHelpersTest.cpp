/*
 * Loads a two-image test icon at several sizes and tells from the colour at its centre which image
 * was used, red for the small one and blue for the large one. A width without a height must give a
 * square icon, two zeros the system's icon size, and an unknown id null.
 */
#include "settings/ui/IconHelpers.h"

#include <gtest/gtest.h>

#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

// The test executable carries icon 700: a red 16 by 16 image and a blue 32 by 32 one.
constexpr UINT kTestIcon = 700;

COLORREF CentreColour(HICON icon)
{
    const SIZE size = dyvex::GetIconSize(icon);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, size.cx, size.cy);
    CBitmap* old = dc.SelectObject(&bitmap);
    // Green belongs to neither image, so a centre the icon did not paint cannot pass for one of
    // them.
    dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(0, 255, 0));
    // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
    DrawIconEx(dc.m_hDC, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    const COLORREF c = dc.GetPixel(size.cx / 2, size.cy / 2);
    dc.SelectObject(old);
    return c;
}

TEST(LoadIconResource, PicksTheImageForTheSizeAndDefaultsTheOtherDimension)
{
    dyvex::test::UiTestHarness::Get();
    struct Case {
        int width, height;
        SIZE size;
        COLORREF colour;
    };
    // The default size depends on the machine, so the expected colour in the last case follows
    // from it.
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    const Case cases[] = {
        {16, 0, {16, 16}, RGB(255, 0, 0)},
        {16, 16, {16, 16}, RGB(255, 0, 0)},
        {32, 0, {32, 32}, RGB(0, 0, 255)},
        {24, 24, {24, 24}, RGB(0, 0, 255)},  // the next larger image, scaled down
        {0, 0, {cx, cy}, cx <= 16 ? RGB(255, 0, 0) : RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        HICON icon = LoadIconResource(kTestIcon, c.width, c.height);
        ASSERT_NE(icon, nullptr) << c.width << "x" << c.height;
        const SIZE size = dyvex::GetIconSize(icon);
        EXPECT_EQ(size.cx, c.size.cx) << c.width << "x" << c.height;
        EXPECT_EQ(size.cy, c.size.cy) << c.width << "x" << c.height;
        EXPECT_EQ(CentreColour(icon), c.colour) << c.width << "x" << c.height;
        // The caller owns the loaded icon, so each case destroys its own.
        EXPECT_TRUE(DestroyIcon(icon));
    }
}

TEST(LoadIconResource, AMissingIconIsNull)
{
    dyvex::test::UiTestHarness::Get();
    EXPECT_EQ(LoadIconResource(701, 16), nullptr);
}

} // namespace

/*
 * Checks the conversion between RGB and HSL bytes and the two functions that lighten or darken a
 * colour. Hue, saturation and lightness are each scaled to a byte, so rounding and the limits at 0
 * and 255 are what the cases aim at. The conversions are tested first on fixed values, and
 * RgbToHsl then serves to measure the lightness that AdjustColorLightness produces.
 */
#include <gtest/gtest.h>

#include "settings/ColorMath.h"

namespace {

// The hue circle is spread over 0 to 255, so green at a third of the way round is 85 and blue at
// two thirds is 170. Greys have hue and saturation 0.
struct HslCase {
    BYTE r, g, b, h, s, l;
};

TEST(ColorMath, RgbToHslRoundsHalfUp)
{
    const HslCase cases[] = {
        {0, 0, 0, 0, 0, 0},
        {255, 255, 255, 0, 0, 255},
        {255, 0, 0, 0, 255, 128}, // L = 127.5 rounds up
        {0, 255, 0, 85, 255, 128},
        {0, 0, 255, 170, 255, 128},
    };
    for (const HslCase& c : cases) {
        BYTE rgb[3] = {c.r, c.g, c.b}, hsl[3];
        RgbToHsl(rgb, hsl);
        EXPECT_EQ(hsl[0], c.h) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(hsl[1], c.s);
        EXPECT_EQ(hsl[2], c.l);
    }
}

TEST(ColorMath, HslToRgbOfAGreyAndRoundTrips)
{
    BYTE hsl[3] = {0, 0, 200}, rgb[3];
    HslToRgb(hsl, rgb);
    EXPECT_EQ(rgb[0], 200);
    EXPECT_EQ(rgb[1], 200);
    EXPECT_EQ(rgb[2], 200);

    // A full primary has lightness 127.5, which is stored as 128. That half step is lost on the
    // way back, so a channel may differ by one.
    const BYTE primaries[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (const auto& p : primaries) {
        BYTE h[3], back[3];
        RgbToHsl(p, h);
        HslToRgb(h, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], p[i], 1);
    }
}

TEST(ColorMath, AdjustColorLightness)
{
    EXPECT_EQ(AdjustColorLightness(RGB(0, 0, 0), true, false), RGB(0, 0, 0)); // no wrap below 0
    auto lightness = [](COLORREF c) {
        BYTE rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)}, hsl[3];
        RgbToHsl(rgb, hsl);
        return hsl[2];
    };
    COLORREF light = RGB(230, 230, 230); // lightness 230
    EXPECT_EQ(lightness(AdjustColorLightness(light, false, false)), 255);
    // The start lightness is (200 + 10) / 2 = 105, and this flag takes it to 248. White, at 255,
    // is already above that and must not be darkened to it, as the next check shows.
    EXPECT_EQ(lightness(AdjustColorLightness(RGB(200, 10, 10), false, true)), 248);
    EXPECT_EQ(AdjustColorLightness(RGB(255, 255, 255), false, true), RGB(255, 255, 255));
}

TEST(ColorMath, MakeLighterColorChannelRules)
{
    struct Case {
        COLORREF in, out;
    };
    // A lifted channel gains 0x50 and stops at 0xFF: 0xAF reaches 0xFF exactly, while 0xB0 would
    // give 0x100 and is held. Which channels are lifted depends on the brightest: at 0x30 it alone
    // goes up to 0x80, but at 0xC0 it stays and the weaker ones go up.
    const Case cases[] = {
        {RGB(0x30, 0x20, 0x10), RGB(0x80, 0x20, 0x10)},
        {RGB(0x20, 0xC0, 0x10), RGB(0x70, 0xC0, 0x60)},
        {RGB(0xC0, 0x10, 0x10), RGB(0xC0, 0x60, 0x60)},
        {RGB(0x50, 0xA0, 0xF0), RGB(0xA0, 0xF0, 0xF0)},
        {RGB(0xB0, 0xB0, 0xB0), RGB(0xFF, 0xFF, 0xFF)},
        {RGB(0x10, 0x10, 0x10), RGB(0x60, 0x60, 0x60)},
        {RGB(0xAF, 0x10, 0xAF), RGB(0xFF, 0x10, 0xFF)},
        {RGB(0xC0, 0xC0, 0x10), RGB(0xC0, 0xC0, 0x60)}, // bright pair: the third is lifted
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeLighterColor(c.in), c.out) << std::hex << c.in;
}

} // namespace

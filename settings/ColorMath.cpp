/*
 * Converts colours between RGB and HSL byte triples and derives lighter or darker shades from
 * them. AdjustColorLightness goes through RgbToHsl, changes the lightness byte alone and returns
 * through HslToRgb. MakeLighterColor stays in RGB and raises channels directly. Both conversions
 * compute in fractions of 0 to 1 and end in ToByte, so a round trip can shift a channel slightly.
 * The functions share no state.
 */
#include "settings/ColorMath.h"

#include <algorithm>
#include <cmath>

namespace {

// A fraction 0..1 to a byte: the integer part of f × 255, plus one from .5 up.
BYTE ToByte(double f)
{
    double v = f * 255.0;
    double whole = std::floor(v);
    // 0.5 gives 127.5 and so 128. The clamp keeps small excesses of the floating-point arithmetic
    // from wrapping in the byte.
    int b = static_cast<int>(whole) + (v - whole >= 0.5 ? 1 : 0);
    return static_cast<BYTE>(std::clamp(b, 0, 255));
}

// 175 becomes 255; from 176 on, adding 80 would overflow the byte, so the result stays at 255.
BYTE Lift(BYTE c) { return c < 176 ? static_cast<BYTE>(c + 80) : 255; }

} // namespace

void RgbToHsl(const BYTE rgb[3], BYTE hsl[3])
{
    double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2.0, h = 0.0, s = 0.0;
    // For a grey, mx equals mn and both divisions below would be by zero; hue and saturation stay
    // 0.
    if (mx != mn) {
        double d = mx - mn;
        s = l <= 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
        if (r == mx)
            h = (g - b) / d + (b > g ? 6.0 : 0.0);
        else if (g == mx)
            h = (b - r) / d + 2.0;
        else
            h = (r - g) / d + 4.0;
        // Until here the hue counts sixths of the circle. Pure blue has 4, and 4 / 6 × 255 gives
        // the byte 170.
        h /= 6.0;
    }
    hsl[0] = ToByte(h);
    hsl[1] = ToByte(s);
    hsl[2] = ToByte(l);
}

// One channel's value between the low level m1 and the high level m2. Over the hue circle it rises
// for a sixth, holds m2 up to a half, falls until two thirds and then rests at m1. The hue is
// wrapped once only, so it must lie between -1 and 2.
double HueToRgb(double m1, double m2, double h)
{
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    if (h < 0.16666666666667)
        return m1 + (m2 - m1) * 6 * h;
    if (h < 0.5)
        return m2;
    if (h < 0.66666666666667)
        return m1 + (m2 - m1) * (0.66666666666667 - h) * 6;
    return m1;
}

void HslToRgb(const BYTE hsl[3], BYTE rgb[3])
{
    double h = hsl[0] / 255.0, s = hsl[1] / 255.0, l = hsl[2] / 255.0;
    double r, g, b;
    if (s == 0) {
        r = g = b = l;
    } else {
        double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
        double m1 = 2 * l - m2;
        // Red and blue read the same curve a third of a turn to either side of green.
        r = HueToRgb(m1, m2, h + 0.33333333333333);
        g = HueToRgb(m1, m2, h);
        b = HueToRgb(m1, m2, h - 0.33333333333333);
    }
    rgb[0] = ToByte(r);
    rgb[1] = ToByte(g);
    rgb[2] = ToByte(b);
}

COLORREF AdjustColorLightness(COLORREF color, bool darker, bool nearWhite)
{
    BYTE rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    BYTE hsl[3];
    RgbToHsl(rgb, hsl);
    // The sum is done in int, so 30 - 40 is -10 and becomes 0 instead of wrapping. darker wins
    // over nearWhite, and a lightness of 255 stays 255 in both lighter cases.
    if (darker)
        hsl[2] = static_cast<BYTE>(std::max(0, hsl[2] - 40));
    else if (nearWhite && hsl[2] < 255)
        hsl[2] = 248;
    else
        hsl[2] = static_cast<BYTE>(std::min(255, hsl[2] + 40));
    HslToRgb(hsl, rgb);
    return RGB(rgb[0], rgb[1], rgb[2]);
}

COLORREF MakeLighterColor(COLORREF color)
{
    BYTE c[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    if (c[0] == c[1] && c[1] == c[2]) {
        BYTE v = c[0] < 176 ? static_cast<BYTE>(c[0] + 80) : 255;
        return RGB(v, v, v);
    }
    // Exactly two equal: the pair and the third channel.
    for (int odd = 0; odd < 3; ++odd) {
        int p = (odd + 1) % 3, q = (odd + 2) % 3;
        if (c[p] != c[q])
            continue;
        // (100, 100, 30) becomes (180, 180, 30). In (200, 200, 30) the pair has no room, so the
        // third channel rises instead: (200, 200, 110).
        if (c[p] < 176) {
            c[p] = static_cast<BYTE>(c[p] + 80);
            c[q] = static_cast<BYTE>(c[q] + 80);
        } else {
            c[odd] = Lift(c[odd]);
        }
        return RGB(c[0], c[1], c[2]);
    }
    int largest = 0;
    for (int i = 1; i < 3; ++i)
        if (c[i] > c[largest])
            largest = i;
    // All three channels differ here, so the largest is unique. (150, 100, 30) becomes (230, 100,
    // 30), while (200, 100, 30) becomes (200, 180, 110).
    if (c[largest] < 176) {
        c[largest] = static_cast<BYTE>(c[largest] + 80);
    } else {
        for (int i = 0; i < 3; ++i)
            if (i != largest)
                c[i] = Lift(c[i]);
    }
    return RGB(c[0], c[1], c[2]);
}

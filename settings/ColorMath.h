// Colour arithmetic: RGB and HSL with the program's exact rounding, and the lighter
// shades of highlighted rows and blocks.
#pragma once
#include "platform/base/WinTypes.h"

// Triples of bytes: red, green, blue; and hue, saturation, lightness, each 0 to 255
// (hue 255 stands for 360 degrees).
void RgbToHsl(const BYTE rgb[3], BYTE hsl[3]);
void HslToRgb(const BYTE hsl[3], BYTE rgb[3]);
double HueToRgb(double m1, double m2, double hue);

// Lightness down by 40 (darker), up to 248 (nearWhite, when below 255), or up by 40.
COLORREF AdjustColorLightness(COLORREF color, bool darker, bool nearWhite);
// The dominant channel (or the equal pair, or a grey) brightened while it has room;
// otherwise the others brought up towards it.
COLORREF MakeLighterColor(COLORREF color);

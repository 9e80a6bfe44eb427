// Reading the screen's pixels: CaptureScreen, and the screen DC of GetDC(NULL) (a
// snapshot taken when the DC is made, for BitBlt out of it; ReleaseDC frees it).
//
// The screen is the virtual screen: every monitor at its place, so its origin may be
// negative. Our own windows are always readable; other programs' windows are read
// where the window system lets a program read the screen (X11). Under Wayland it does
// not, and capture is reported unavailable. Picking and highlighting other programs'
// windows (X11 only) is in ForeignWindows.h.
#pragma once

#include "platform/base/WinTypes.h"

// FALSE where the window system gives no screen pixels (Wayland) or there is no screen.
BOOL IsScreenCaptureAvailable();

namespace dyvex::ui {
// A new 32-bit bitmap (DeleteObject frees it) with the pixels of area (screen
// coordinates; null for the whole virtual screen); parts outside every screen are
// black. Null when capture is unavailable or the area is empty.
HBITMAP CaptureScreen(const RECT* area);
} // namespace dyvex::ui

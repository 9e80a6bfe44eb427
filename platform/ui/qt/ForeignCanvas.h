// The canvas behind GetWindowDC on another program's window (shell/ForeignWindows.cpp,
// used by gdi/DC.cpp). Private to platform/ui.
#pragma once

#include <QImage>

#include "platform/base/WinTypes.h"

namespace dyvex::ui {
// A premultiplied ARGB image the size of the window rectangle: what is shown over the
// window already, else fully transparent. Null when the window is gone, has no area or
// cannot be highlighted here.
QImage ForeignCanvas(HWND hWnd);
// Shows the canvas's drawn (not fully transparent) pixels over the window, replacing
// what was shown; nothing drawn removes the overlay. False when it cannot be shown.
bool ShowForeignHighlight(HWND hWnd, const QImage& canvas);
} // namespace dyvex::ui

// The screen's pixels for the screen DC and CaptureScreen (shell/ScreenCapture.cpp).
// Private to platform/ui.
#pragma once

#include <QImage>
#include <QPoint>

namespace dyvex::ui {
// The virtual screen, every screen drawn at its place; origin gets its top-left
// corner in screen coordinates (negative for a screen left of or above the primary
// one). A null image when the screen cannot be read.
QImage GrabVirtualScreen(QPoint* origin);
} // namespace dyvex::ui

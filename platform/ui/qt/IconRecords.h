// The icon table behind HICON, for the image list and the icon functions. Private to
// platform/ui.
#pragma once

#include <QImage>
#include <QPoint>

#include "platform/base/WinTypes.h"

namespace dyvex::ui {
// A new icon of an ARGB image.
HICON NewIcon(const QImage& image, bool shared = false, QPoint hotSpot = QPoint());
// A copy of the icon's image; null for an unknown handle.
QImage IconImage(HICON icon);
// Draws an image onto a DC's target at a logical point, honouring the DC's clip.
bool DrawImageOnDC(HDC hdc, int x, int y, const QImage& image, int cx = 0, int cy = 0);
} // namespace dyvex::ui

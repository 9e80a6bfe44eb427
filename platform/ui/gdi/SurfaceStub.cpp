// Until the DC layer exists: surfaces are erased with the class colour directly.
#include <QPainter>

#include "platform/base/UiHooks.h"
#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {

HDC CreateSurfaceDC(WindowRecord&, const QRegion*)
{
    return nullptr;
}

void ReleaseSurfaceDC(HDC) {}

bool BrushFillColor(HBRUSH brush, COLORREF* color)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value >= 1 && value <= 31) {
        *color = GetSysColor(static_cast<int>(value - 1));
        return true;
    }
    return false;
}

void FillImageWithBrush(QImage& image, const QRegion& region, HBRUSH brush)
{
    COLORREF c = 0;
    if (!BrushFillColor(brush, &c))
        return;
    QPainter p(&image);
    for (const QRect& r : region)
        p.fillRect(r, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
}

}  // namespace dyvex::ui

namespace dyvex::ui {
void InstallGdiHooks() {}
}  // namespace dyvex::ui

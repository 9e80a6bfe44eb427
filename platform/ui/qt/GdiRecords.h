// The records behind GDI handles and DCs. Private to platform/ui.
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>

#include <memory>
#include <vector>

#include "platform/ui/gdi/DC.h"

namespace dyvex::ui {

enum class GdiKind { Pen, Brush, Font, Bitmap, Region };

struct GdiObjectRecord {
    GdiKind kind = GdiKind::Pen;
    bool stock = false;
    CGdiObject* wrapper = nullptr;  // the C++ object owning the handle
    std::unique_ptr<CGdiObject> ownedWrapper;  // one made by FromHandle
    // pen
    int penStyle = PS_SOLID;
    int penWidth = 0;
    COLORREF penColor = 0;
    // brush
    UINT brushStyle = BS_SOLID;
    COLORREF brushColor = 0;
    int hatch = 0;
    int sysColorIndex = -1;  // a system-colour brush follows the colour
    // font
    LOGFONTW logFont{};
    QFont font;
    // bitmap
    QImage image;
    // region
    QRegion region;
};

GdiObjectRecord* GdiRecord(HGDIOBJ h);
HGDIOBJ NewGdiObject(std::unique_ptr<GdiObjectRecord> record);
QFont FontFromLogFont(const LOGFONTW& lf);
// The family that stands for the system's monospace font (the harness fixes it).
void SetFixedFontFamily(const QString& family);
QColor ToQColor(COLORREF c);
COLORREF BrushColorOf(const GdiObjectRecord& brush);
// What a DC draws on, for painting done outside it (GDI+): the image, the clip in device
// coordinates (clipped false: none) and the offset from logical to device coordinates.
bool DcTarget(HDC hdc, QImage** image, QRegion* clip, bool* clipped, QPoint* offset);

}  // namespace dyvex::ui

// Colour requests: every control asks its parent before it paints, and what comes back
// (the brush, the text colour, the background mode) decides its look.
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "platform/base/UiHooks.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/ControlColours.h"
#include "platform/ui/qt/GdiRecords.h"

namespace dyvex::ui {

namespace {

// The Win32 convention of a system colour index passed as a brush. Adding one keeps index 0 from
// becoming a null handle; COLOR_WINDOW, 5, becomes 6.
HBRUSH SysBrush(int index)
{
    return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
}

bool IsHollow(HBRUSH brush)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small values are the encoded colour indexes made by SysBrush, not handles, so they are
    // answered before any record lookup.
    if (value >= 1 && value <= 32)
        return false;
    GdiObjectRecord* g = GdiRecord(brush);
    return g != nullptr && g->kind == GdiKind::Brush && g->brushStyle == BS_NULL;
}

}  // namespace

// The parent returns only a brush; it changes the colours by setting them on the DC. So the
// defaults go into the DC first, then the parent is asked, then the DC is read back. Without a DC
// the parent is still asked, but only its brush can have an effect.
ControlColours AskControlColours(HWND hwnd, UINT message, HDC hdc, HWND target)
{
    const bool onWindow = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    const int face = onWindow ? COLOR_WINDOW : COLOR_BTNFACE;
    WindowRecord* r = Record(hwnd);
    const bool disabled = r != nullptr && (r->style & WS_DISABLED) != 0;
    ControlColours c;
    c.brush = SysBrush(face);
    c.text = GetSysColor(disabled && message != WM_CTLCOLORDLG ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    c.back = GetSysColor(face);
    CDC* dc = hdc ? CDC::FromHandle(hdc) : nullptr;
    if (dc) {
        dc->SetTextColor(c.text);
        dc->SetBkColor(c.back);
        dc->SetBkMode(OPAQUE);
    }
    // A window that is not a child finds nobody to ask here, and the defaults stand.
    if (target == nullptr && message != WM_CTLCOLORDLG)
        target = r && r->IsChild() ? r->parent : nullptr;
    if (message == WM_CTLCOLORDLG && target == nullptr)
        target = hwnd;  // a dialog asks itself
    if (target != nullptr && IsWindow(target)) {
        auto answer = reinterpret_cast<HBRUSH>(
            SendMessageW(target, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
        // A null answer keeps the default brush, while colours the parent set on the DC still
        // count.
        if (answer != nullptr)
            c.brush = answer;
    }
    if (dc) {
        c.text = dc->GetTextColor();
        c.back = dc->GetBkColor();
        c.backMode = dc->GetBkMode();
    }
    c.hollow = IsHollow(c.brush);
    return c;
}

void FillControlBackground(WindowRecord& r, const ControlColours& colours)
{
    QImage& surface = EnsureSurface(r);
    const QRegion all(QRect(QPoint(0, 0), surface.size()));
    if (!colours.hollow) {
        FillImageWithBrush(surface, all, colours.brush);
        return;
    }
    // Transparent: what the parent painted under the control shows. A parent paints
    // under its children only where they show it, so the first time a control does, the
    // parent paints that part again and then the control.
    WindowRecord* p = r.IsChild() ? Record(r.parent) : nullptr;
    // The flag is set before the invalidations and is not cleared here, so this branch runs once
    // for a control. Without it each hollow paint would ask for another and never reach the copy
    // below.
    if (p != nullptr && !r.showsParent) {
        r.showsParent = true;
        const RECT under = r.rect;
        ::InvalidateRect(p->hwnd, &under, TRUE);
        ::InvalidateRect(r.hwnd, nullptr, FALSE);
        return;
    }
    if (p == nullptr || p->surface.isNull())
        return;
    const Insets in = NonClientInsets(r);
    // r.rect is in the parent's coordinates and the insets lead to the client area: a control at
    // (10, 20) with insets of 2 copies from (12, 22).
    const QPoint origin(r.rect.left + in.left, r.rect.top + in.top);
    QPainter painter(&surface);
    // Source mode replaces the old pixels, alpha included, instead of blending the copy over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), p->surface, QRect(origin, surface.size()));
}

void ApplyColoursToWidget(QWidget* w, const ControlColours& colours, bool editBase)
{
    if (w == nullptr)
        return;
    QPalette pal = w->palette();
    const QColor text = ToQColor(colours.text);
    // The disabled group is set too, so that Qt does not grey the text in its own way over the
    // colour the parent chose.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::WindowText, text);
        pal.setColor(g, QPalette::ButtonText, text);
        pal.setColor(g, QPalette::Text, text);
        if (editBase) {
            COLORREF fill = 0;
            // A hollow brush, or one with no single fill colour, gives a transparent base, which
            // lets the background already on the surface show through the widget.
            const bool solid = !colours.hollow && BrushFillColor(colours.brush, &fill);
            pal.setColor(g, QPalette::Base, solid ? ToQColor(fill) : QColor(Qt::transparent));
        }
    }
    // The edit calls this from WM_PAINT, so an unconditional update would schedule another widget
    // repaint after every paint.
    if (pal != w->palette()) {
        w->setPalette(pal);
        w->update();
    }
}

}  // namespace dyvex::ui

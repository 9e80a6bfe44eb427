// The paint cycle: update regions, WM_ERASEBKGND and WM_PAINT, BeginPaint/EndPaint.
#include <QPainter>

#include <set>

#include "platform/base/UiHooks.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {

void SchedulePaint(WindowRecord& r)
{
    if (r.widget)
        r.widget->update();
}

bool PaintNow(WindowRecord& r)
{
    if (r.update.isEmpty() || r.inPaint || r.destroying || !IsWindowVisible(r.hwnd))
        return false;
    HWND hwnd = r.hwnd;
    const unsigned begun = r.beginPaints;
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    if (WindowRecord* after = Record(hwnd)) {
        // BeginPaint validated what it painted; what was invalidated since (also from
        // inside the handler) stays for the next pass. A handler that never called
        // BeginPaint would be asked again and again, so its region is dropped.
        if (after->beginPaints == begun) {
            after->update = QRegion();
            after->eraseNeeded = false;
        }
        if (after->widget)
            after->widget->update();
    }
    return true;
}

namespace {
int PaintTree(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr || !(r->style & WS_VISIBLE))
        return 0;
    int painted = PaintNow(*r) ? 1 : 0;
    if ((r = Record(hwnd)) == nullptr)
        return painted;
    for (HWND child : std::vector<HWND>(r->children))
        painted += PaintTree(child);
    return painted;
}
}  // namespace

int PaintAllPending()
{
    int painted = 0;
    for (HWND top : TopLevelWindows())
        painted += PaintTree(top);
    return painted;
}

void FillWithClassBrush(WindowRecord& r, const QRegion& region, HDC)
{
    if (r.wndClass == nullptr || r.wndClass->background == nullptr)
        return;
    if (!region.isEmpty())
        FillImageWithBrush(EnsureSurface(r), region, r.wndClass->background);
}

}  // namespace dyvex::ui

using namespace dyvex::ui;

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || lpPaint == nullptr)
        return nullptr;
    *lpPaint = PAINTSTRUCT{};
    r->inPaint = true;
    ++r->beginPaints;
    // What the visible children hide is theirs to paint: a parent wholly covered by
    // them paints nothing and keeps no pixels of its own.
    const QRegion under = AreaUnderChildren(*r);
    r->paintRegion = r->update - under;
    r->update = QRegion();
    if ((ClientRegion(*r) - under).isEmpty())
        r->surface = QImage();
    const bool erase = r->eraseNeeded;
    r->eraseNeeded = false;
    HDC hdc = CreateSurfaceDC(*r, &r->paintRegion);
    lpPaint->hdc = hdc;
    QRect b = r->paintRegion.boundingRect();
    lpPaint->rcPaint = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    if (erase) {
        LRESULT erased = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        lpPaint->fErase = erased ? FALSE : TRUE;
    }
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    if (lpPaint && lpPaint->hdc)
        ReleaseSurfaceDC(lpPaint->hdc);
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    r->inPaint = false;
    r->paintRegion = QRegion();
    if (r->widget)
        r->widget->update();
    return TRUE;
}

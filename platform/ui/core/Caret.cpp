// The caret (one per thread, an inverted rectangle with counted hides) and cursors.
#include <QCursor>

#include "platform/base/UiHooks.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {
namespace {

struct CaretState {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    POINT pos{0, 0};
    int hideCount = 0;
};
thread_local CaretState t_caret;
thread_local HCURSOR t_cursor = nullptr;
// The handle passed to ShapeOf is the resource id that LoadCursorW cast, so the cast back recovers
// the id.
thread_local HWND t_cursorWindow = nullptr;

void RefreshCaretOwner()
{
    // update() only schedules a paint, and of the whole widget. A moved caret therefore vanishes
    // from its old place and appears at the new one without the two rectangles being tracked.
    if (WindowRecord* r = Record(t_caret.owner); r && r->widget)
        r->widget->update();
}

Qt::CursorShape ShapeOf(HCURSOR cursor)
{
    // LoadCursorW hands out the resource id itself as the handle, so casting back recovers it:
    // 32513 gives the I-beam. Any value not listed, null included, shows the arrow.
    switch (static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(cursor))) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

void DrawCaretOver(const WindowRecord& r, QImage& image)
{
    const CaretState& c = t_caret;
    // The caret belongs to one window and shows only at hide count 0 while that window has the
    // focus. During the window's own painting it is left out.
    if (c.owner != r.hwnd || c.hideCount > 0 || r.inPaint || GetFocus() != r.hwnd)
        return;
    const QRect area = QRect(c.pos.x, c.pos.y, c.width, c.height) & image.rect();
    // QRect's bottom and right are inclusive, hence <=. Clipping to the image keeps the writes
    // inside it, and an empty intersection runs neither loop.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The XOR flips red, green and blue and leaves the alpha byte alone: 0xFF000000 becomes
        // 0xFFFFFFFF.
        for (int x = area.left(); x <= area.right(); ++x)
            line[x] ^= 0x00FFFFFF;
    }
}

void CaretWindowDestroyed(HWND hWnd)
{
    if (t_caret.owner == hWnd)
        t_caret = CaretState{};
    if (t_cursorWindow == hWnd)
        t_cursorWindow = nullptr;
}

void ApplyCursor(WindowRecord& r, HCURSOR cursor)
{
    if (r.widget)
        r.widget->setCursor(QCursor(ShapeOf(cursor)));
}

}  // namespace dyvex::ui

using namespace dyvex::ui;

BOOL CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // Must come before the reset: it repaints the window that owned the previous caret, which the
    // next line forgets.
    RefreshCaretOwner();
    t_caret = CaretState{};
    t_caret.owner = hWnd;
    t_caret.width = nWidth > 0 ? nWidth : GetSystemMetrics(SM_CXBORDER);
    t_caret.height = nHeight > 0 ? nHeight : GetSystemMetrics(SM_CYBORDER);
    t_caret.hideCount = 1;  // a new caret is hidden until ShowCaret
    return TRUE;
}

BOOL DestroyCaret()
{
    if (t_caret.owner == nullptr)
        return FALSE;
    RefreshCaretOwner();
    t_caret = CaretState{};
    return TRUE;
}

BOOL SetCaretPos(int X, int Y)
{
    if (t_caret.owner == nullptr)
        return FALSE;
    t_caret.pos = POINT{X, Y};
    RefreshCaretOwner();
    return TRUE;
}

BOOL GetCaretPos(LPPOINT lpPoint)
{
    if (lpPoint == nullptr)
        return FALSE;
    *lpPoint = t_caret.pos;
    return TRUE;
}

BOOL ShowCaret(HWND hWnd)
{
    // The count never drops below 0, so a surplus ShowCaret fails instead of cancelling a later
    // HideCaret. After two hides it takes two shows to see the caret again. A null hWnd stands for
    // whichever window owns the caret.
    if (t_caret.owner == nullptr || (hWnd != nullptr && hWnd != t_caret.owner) || t_caret.hideCount == 0)
        return FALSE;
    --t_caret.hideCount;
    RefreshCaretOwner();
    return TRUE;
}

BOOL HideCaret(HWND hWnd)
{
    if (t_caret.owner == nullptr || (hWnd != nullptr && hWnd != t_caret.owner))
        return FALSE;
    ++t_caret.hideCount;
    RefreshCaretOwner();
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    return 530;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR lpCursorName)
{
    // Only integer ids are accepted; a cursor given by name yields null.
    if (!IS_INTRESOURCE(lpCursorName))
        return nullptr;
    return reinterpret_cast<HCURSOR>(reinterpret_cast<std::uintptr_t>(lpCursorName));
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR old = t_cursor;
    t_cursor = hCursor;
    POINT pt;
    GetCursorPos(&pt);
    HWND under = WindowFromPoint(pt);
    t_cursorWindow = under;
    if (WindowRecord* r = Record(under))
        ApplyCursor(*r, hCursor);
    return old;
}

HCURSOR GetCursor()
{
    return t_cursor;
}

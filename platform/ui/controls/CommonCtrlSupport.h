// What the list, header and tab controls share: the font they draw with, text
// measurement on that font, and WM_NOTIFY to the parent. Private to platform/ui.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/String.h"
#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/DC.h"

namespace dyvex::ui {

// The control's WM_SETFONT font, or the GUI font when it has none.
HFONT ControlFont(HWND hwnd);
// Extent of a text in the control's font.
CSize ControlTextExtent(HWND hwnd, const CString& text);
// The height of a line of the control's font.
int ControlTextHeight(HWND hwnd);

// Fills in hdr (hwndFrom, idFrom, code) and sends WM_NOTIFY to the control's parent.
// Zero when the control has no parent.
LRESULT SendNotify(HWND hwnd, UINT code, NMHDR* hdr);

// WM_PAINT of a control drawn from its state: the painter gets the paint, the DC, the
// state and the client area between BeginPaint and EndPaint; a window that has lost its
// state paints nothing.
template <class State>
void PaintControl(HWND hwnd, State* (*stateFor)(HWND),
                  void (*paint)(HWND, const PAINTSTRUCT&, HDC, CDC*, State*, CRect))
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (State* s = stateFor(hwnd)) {
        CDC* dc = CDC::FromHandle(hdc);
        CRect client;
        GetClientRect(hwnd, &client);
        paint(hwnd, ps, hdc, dc, s, client);
    }
    EndPaint(hwnd, &ps);
}

// Copies a text into a caller's buffer (cchMax characters with the terminator).
void CopyTextOut(const CString& text, LPWSTR buffer, int cchMax);

}  // namespace dyvex::ui

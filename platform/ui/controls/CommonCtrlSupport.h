// What the list, header and tab controls share: the font they draw with, text
// measurement on that font, and WM_NOTIFY to the parent. Private to platform/ui.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/String.h"
#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/core/Wnd.h"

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

// Copies a text into a caller's buffer (cchMax characters with the terminator).
void CopyTextOut(const CString& text, LPWSTR buffer, int cchMax);

}  // namespace dyvex::ui

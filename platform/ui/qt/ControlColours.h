// A control's colour request to its parent (WM_CTLCOLORxxx) and the answer applied to
// its surface and its Qt widget. Private to platform/ui.
#pragma once

#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/WindowRecord.h"

class QWidget;

namespace dyvex::ui {

struct ControlColours {
    HBRUSH brush = nullptr;  // never null: the answer, or the default system brush
    bool hollow = false;     // a null-style brush: the parent shows through
    COLORREF text = 0;
    COLORREF back = 0;  // the text background in OPAQUE mode
    int backMode = OPAQUE;
};

// Asks who paints hwnd's colours: message is the WM_CTLCOLORxxx for its kind, hdc the
// DC it is about to paint with. The DC starts with the default colours (window text on
// the face colour, or on the window colour for edits and lists), so a handler that only
// changes one of them keeps the rest; the answer's colours are left selected in hdc.
// A child asks its parent unless another target is given (a combo box's drop list asks
// its combo box).
ControlColours AskControlColours(HWND hwnd, UINT message, HDC hdc, HWND target = nullptr);

// Fills the client area of r's surface with the answer's brush; a hollow brush copies
// the parent's pixels under the control instead.
void FillControlBackground(WindowRecord& r, const ControlColours& colours);

// The answer's text colour (and, for an edit, its background) on a Qt widget that
// paints over the surface. The widget's own background stays unfilled, so the surface
// shows through.
void ApplyColoursToWidget(QWidget* w, const ControlColours& colours, bool editBase);

}  // namespace dyvex::ui

// Fonts made from the style's font items. The application installs the maker as the
// settings store's RecreateFont at start (the store itself knows no window system).
#pragma once

#include "platform/base/String.h"

class CFont;
class CMFCFontComboBox;
class CVxFontItem;
class CWnd;

// The font of a font item: the shared default GUI font when the item says so, else its
// face (cut to 31 characters), its size used as the cell height, and its style bits
// (bold 700, italic, underline). 0 for a missing font object, else 1.
int RecreateFontFromItem(const CVxFontItem* item, CFont* font);

// Makes RecreateFontFromItem the settings store's CVxStyleItem::RecreateFont.
void InstallRecreateFont();

// The family a font really draws with, asked of a device context of the window: a
// logical face or one the system stands another family in for ("Arial" where only a
// look-alike is installed) gives that family's name.
CString RealFaceOf(CWnd* wnd, CFont* font);

// Selects the face in a font list; a face the list does not hold is found under the
// family that draws in its place, so the list never shows no face for a font in use.
// FALSE, the selection unchanged, when neither is listed.
BOOL SelectFaceOrStandIn(CMFCFontComboBox& faces, CWnd* wnd, LPCTSTR face);

// The font a text view draws with for its font item (FONT_ITEM_TEXT). The program's default font is the
// dialog font, whose letters differ in width, while a text view lays text out in
// columns of one width; an item left at the default therefore gives its own
// fixed-pitch face and size (regular), an item without a face "Courier New". FALSE
// when no font could be made.
BOOL MakeTextViewFont(const CVxFontItem* item, CFont* font);

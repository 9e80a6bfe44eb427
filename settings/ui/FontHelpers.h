// Fonts made from the style's font items. The application installs the maker as the
// settings store's RecreateFont at start (the store itself knows no window system).
#pragma once

class CFont;
class CVxFontItem;

// The font of a font item: the shared default GUI font when the item says so, else its
// face (cut to 31 characters), its size used as the cell height, and its style bits
// (bold 700, italic, underline). 0 for a missing font object, else 1.
int RecreateFontFromItem(const CVxFontItem* item, CFont* font);

// Makes RecreateFontFromItem the settings store's CVxStyleItem::RecreateFont.
void InstallRecreateFont();

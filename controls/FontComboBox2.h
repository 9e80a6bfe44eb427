// CMFCFontComboBox2: the font-name combo box whose entries are drawn in a colour the
// owner chooses (the snapshot tool sets the text colour being edited), each in its own
// font, with a mark of its font type.
#pragma once

#include "platform/ui/controls/MFCFontComboBox.h"

class CMFCFontComboBox2 : public CMFCFontComboBox {
    DECLARE_DYNAMIC(CMFCFontComboBox2)
public:
    CMFCFontComboBox2();

    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    static constexpr int kTextIndent = 22;

private:
    COLORREF m_textColor = RGB(0, 0, 0);
};

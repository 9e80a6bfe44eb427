// CMFCFontComboBox2: the font-name combo box whose entries are drawn in a colour the
// owner chooses (the snapshot tool sets the text colour being edited), each in its own
// font, with a mark of its font type. It lists the fonts of the types it was made for
// as soon as its window exists (from a template or created), so the option pages only
// select and read face names.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/MFCFontComboBox.h"

class CMFCFontComboBox2 : public CMFCFontComboBox {
    DECLARE_DYNAMIC(CMFCFontComboBox2)
public:
    explicit CMFCFontComboBox2(int fontTypes = DEVICE_FONTTYPE | RASTER_FONTTYPE | TRUETYPE_FONTTYPE,
                               BOOL drawUsingFont = TRUE, BOOL showTypeMarks = TRUE);

    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    static constexpr int kTextIndent = 22;

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

private:
    void FillOnce();

    int m_fontTypes;
    BOOL m_drawUsingFont;
    BOOL m_showTypeMarks;
    COLORREF m_textColor = RGB(0, 0, 0);

    DECLARE_MESSAGE_MAP()
};

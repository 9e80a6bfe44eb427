// CMFCColorButton: a button showing a colour that opens a palette of colour cells below
// itself (in the given number of columns, with an "Other..." entry for the colour
// dialog when enabled). The parent hears BN_CLICKED only after a colour was chosen
// (GetColor then gives it), not for the press that opened the palette.
#pragma once

#include <vector>

#include "platform/ui/controls/MFCButton.h"

class CPalette;
namespace dyvex::ui {
class ColorPalettePopup;
}

class CMFCColorButton : public CMFCButton {
    DECLARE_DYNAMIC(CMFCColorButton)
public:
    CMFCColorButton();
    ~CMFCColorButton() override;

    COLORREF GetColor() const { return m_Color; }
    void SetColor(COLORREF color);
    // The colours offered, in order.
    void SetPalette(CPalette* pPalette);
    int GetColumnsNumber() const { return m_nColumns; }
    void SetColumnsNumber(int nColumns);
    // An entry under the cells that opens the colour dialog (bAltColorDlg: the
    // program's own, else the system's; both are the same dialog here).
    void EnableOtherButton(LPCTSTR lpszLabel, BOOL bAltColorDlg = TRUE);

    // The palette while it is open, else null.
    CWnd* GetPaletteWnd() const;
    // Opens the palette (what a click does); FALSE when it could not be shown.
    BOOL OpenPalette();
    void ClosePalette();

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void OnDraw(CDC* pDC, const CRect& rect, UINT uiState) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The colour dialog behind "Other..."; TRUE with the colour when one was chosen.
    virtual BOOL OnOtherColor(COLORREF& color);

    COLORREF m_Color = RGB(0, 0, 0);
    std::vector<COLORREF> m_Colors;
    int m_nColumns = 0;
    CString m_strOtherText;
    BOOL m_bAltColorDlg = TRUE;

private:
    friend class dyvex::ui::ColorPalettePopup;
    // From the palette: the cell chosen, or -1 for "Other...".
    void OnChoice(int index);
    void PopupGone();
    void NotifyChosen();

    dyvex::ui::ColorPalettePopup* m_pPopup = nullptr;
    bool m_notifying = false;
};

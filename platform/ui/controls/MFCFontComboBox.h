// CMFCFontComboBox: a combo box listing the installed font families (Setup), each item
// carrying its CMFCFontInfo, with SelectFont and GetSelFont. Families are what the font
// system offers; every scalable family counts as TrueType, a bitmap-only one as raster.
#pragma once

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/gdi/GdiObjects.h"

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
#ifndef SYMBOL_CHARSET
#define SYMBOL_CHARSET 2
#endif

class CMFCFontInfo : public CObject {
public:
    CMFCFontInfo(LPCTSTR lpszName, LPCTSTR lpszScript, BYTE nCharSet, BYTE nPitchAndFamily, int nType)
        : m_strName(lpszName), m_strScript(lpszScript), m_nCharSet(nCharSet), m_nPitchAndFamily(nPitchAndFamily),
          m_nType(nType)
    {
    }
    // The name as listed.
    CString GetFullName() const { return m_strName; }

    const CString m_strName;
    const CString m_strScript;
    const BYTE m_nCharSet;
    const BYTE m_nPitchAndFamily;
    const int m_nType;  // RASTER_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE
};

class CMFCFontComboBox : public CComboBox {
    DECLARE_DYNAMIC(CMFCFontComboBox)
public:
    CMFCFontComboBox();
    ~CMFCFontComboBox() override;

    // Fills the list with the families of the given types (and, unless DEFAULT_CHARSET,
    // character set; unless DEFAULT_PITCH, pitch). FALSE when none was found.
    BOOL Setup(int nFontType = DEVICE_FONTTYPE | RASTER_FONTTYPE | TRUETYPE_FONTTYPE, BYTE nCharSet = DEFAULT_CHARSET,
               BYTE nPitchAndFamily = 0);
    // Selects the entry of that name (without regard to case; with a set character set,
    // of that set too). FALSE, the selection unchanged, when there is none.
    BOOL SelectFont(CMFCFontInfo* pDesc);
    BOOL SelectFont(LPCTSTR lpszName, BYTE nCharSet = DEFAULT_CHARSET);
    // The selected entry's font, or null without a selection.
    CMFCFontInfo* GetSelFont() const;

    // Owner-drawn entries draw here (WM_DRAWITEM reflected from the parent).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Whether entries are drawn in their own font.
    static BOOL m_bDrawUsingFont;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FreeFonts();
};

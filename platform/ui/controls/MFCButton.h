// CMFCButton: a button we draw ourselves (flat, semi-flat, 3-D or borderless faces,
// an image beside or above the text, a checked image, a tooltip, the hand cursor).
// Created with Create or taken over with DDX_Control/SubclassDlgItem; either way the
// window becomes an owner-drawn button, so the button's own click handling and
// BN_CLICKED stay, and a check box or radio button keeps its check here.
#pragma once

#include "platform/ui/controls/Button.h"

class CToolTipCtrl;

class CMFCButton : public CButton {
    DECLARE_DYNAMIC(CMFCButton)
public:
    enum FlatStyle {
        BUTTONSTYLE_3D,
        BUTTONSTYLE_FLAT,
        BUTTONSTYLE_SEMIFLAT,
        BUTTONSTYLE_NOBORDERS,
    };
    enum AlignStyle {
        ALIGN_LEFT,
        ALIGN_RIGHT,
        ALIGN_CENTER,
    };

    CMFCButton();
    ~CMFCButton() override;

    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Icons: shown normally, under the pointer (hot) and when disabled; bAutoDestroy
    // gives them to the button.
    void SetImage(HICON hIconCold, BOOL bAutoDestroy = TRUE, HICON hIconHot = nullptr, HICON hIconDisabled = nullptr,
                  BOOL bAlphaBlend = FALSE);
    // Bitmaps: bMap3dColors shows their light grey (192, 192, 192) as the button face.
    void SetImage(HBITMAP hBitmapCold, BOOL bAutoDestroy = TRUE, HBITMAP hBitmapHot = nullptr, BOOL bMap3dColors = TRUE,
                  HBITMAP hBitmapDisabled = nullptr);
    // Embedded bitmaps by id (0: none).
    void SetImage(UINT uiBmpResId, UINT uiBmpHotResId = 0, UINT uiBmpDsblResID = 0);
    // The images shown while the button is checked.
    void SetCheckedImage(HICON hIconCold, BOOL bAutoDestroy = TRUE, HICON hIconHot = nullptr,
                         HICON hIconDisabled = nullptr, BOOL bAlphaBlend = FALSE);
    void SetCheckedImage(HBITMAP hBitmapCold, BOOL bAutoDestroy = TRUE, HBITMAP hBitmapHot = nullptr,
                         BOOL bMap3dColors = TRUE, HBITMAP hBitmapDisabled = nullptr);
    void SetCheckedImage(UINT uiBmpResId, UINT uiBmpHotResId = 0, UINT uiBmpDsblResID = 0);

    // A tip shown when the pointer rests on the button; empty removes it.
    void SetTooltip(LPCTSTR lpszToolTipText);
    // The hand (or the given) cursor over the button.
    void SetMouseCursorHand();
    void SetMouseCursor(HCURSOR hcursor);
    // The size that shows the image and the text; applied unless bCalcOnly.
    virtual CSize SizeToContent(BOOL bCalcOnly = FALSE);

    BOOL IsChecked() const { return m_bChecked; }
    BOOL IsHighlighted() const { return m_bHighlighted; }
    BOOL IsPressed() const { return m_bPushed; }
    BOOL IsCheckButton() const { return m_bCheckButton; }
    BOOL IsRadioButton() const { return m_bRadioButton; }

    int m_nFlatStyle = BUTTONSTYLE_3D;
    int m_nAlignStyle = ALIGN_CENTER;
    BOOL m_bTransparent = FALSE;
    BOOL m_bDrawFocus = TRUE;
    BOOL m_bRightImage = FALSE;
    BOOL m_bTopImage = FALSE;
    BOOL m_bHighlightChecked = TRUE;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The parts of the drawing, for the buttons built on this one.
    virtual void OnFillBackground(CDC* pDC, const CRect& rectClient);
    virtual void OnDrawBorder(CDC* pDC, CRect& rectClient, UINT uiState);
    virtual void OnDraw(CDC* pDC, const CRect& rect, UINT uiState);
    virtual void OnDrawText(CDC* pDC, const CRect& rect, const CString& strText, UINT uiDTFlags, UINT uiState);
    virtual void OnDrawFocusRect(CDC* pDC, const CRect& rectClient);
    // The image's size (0, 0 without one).
    CSize GetImageSize() const;

private:
    struct Images {
        HICON cold = nullptr;
        HICON hot = nullptr;
        HICON disabled = nullptr;
        bool owned = false;
        void Clear();
    };
    void TakeOver();
    void SetIcons(Images& images, HICON cold, HICON hot, HICON disabled, bool owned);
    void SetBitmaps(Images& images, HBITMAP cold, HBITMAP hot, HBITMAP disabled, bool autoDestroy, bool map3d);
    void SetResourceBitmaps(Images& images, UINT cold, UINT hot, UINT disabled);
    HICON CurrentImage(bool disabled) const;
    void SetChecked(bool checked);

    Images m_images;
    Images m_checkedImages;
    CToolTipCtrl* m_pToolTip = nullptr;
    HCURSOR m_hCursor = nullptr;
    BOOL m_bChecked = FALSE;
    BOOL m_bHighlighted = FALSE;
    BOOL m_bPushed = FALSE;
    BOOL m_bCheckButton = FALSE;
    BOOL m_bRadioButton = FALSE;
    BOOL m_bAutoCheck = FALSE;
    bool m_takenOver = false;
    bool m_trackingLeave = false;
};

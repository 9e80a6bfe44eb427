// The looks of the frame-level bars: one manager is current; the menu bar, toolbars,
// status bar, tabs, pane captions, splitters and tooltips draw through it. Each look is
// one palette (the desktop style draws the rest); dialogs and GetSysColor keep the
// system colours. Choosing a look redraws every window.
#pragma once

#include "platform/base/Object.h"
#include "platform/base/WinTypes.h"
#include "platform/base/Geometry.h"

class CDC;
class CWnd;

class CMFCVisualManager : public CObject {
    DECLARE_DYNCREATE(CMFCVisualManager)
public:
    // The colours of a look.
    struct Palette {
        COLORREF barFace;       // toolbars, menu bar, status bar
        COLORREF barBorder;     // separators and bar edges
        COLORREF barText;       // menu bar and status texts, button labels
        COLORREF buttonHot;     // the button under the pointer
        COLORREF buttonChecked; // a checked button
        COLORREF buttonImage;   // the stand-in image of a plain button
        COLORREF buttonImageDisabled;
        COLORREF captionActive; // pane captions
        COLORREF captionInactive;
        COLORREF captionText;
        COLORREF tabActive; // MDI and pane tabs
        COLORREF tabInactive;
        COLORREF tabText;
        COLORREF tabArea;
        COLORREF splitterFace;
        COLORREF splitterBorder;
        COLORREF tooltipBack;
        COLORREF tooltipText;
    };

    CMFCVisualManager();
    ~CMFCVisualManager() override;

    // Makes a manager of the class current (a CMFCVisualManager-derived class; any
    // other keeps the current look) and redraws every window.
    static void SetDefaultManager(CRuntimeClass* pRTI);
    // The current manager; the plain look until one is chosen.
    static CMFCVisualManager* GetInstance();
    // Invalidates the main window with all its children and every toolbar.
    static void RedrawAll();

    const Palette& GetPalette() const { return m_palette; }

    // ---- Bars ------------------------------------------------------------------------
    virtual void OnFillBarBackground(CDC* pDC, CWnd* pBar, CRect rectClient);
    virtual void OnDrawSeparator(CDC* pDC, CRect rect);
    virtual void OnDrawButton(CDC* pDC, CRect rect, bool bChecked, bool bHot);
    virtual void OnDrawCustomizeButton(CDC* pDC, CRect rect);
    virtual COLORREF GetButtonImageColor(bool bDisabled) const;
    virtual COLORREF GetBarTextColor() const { return m_palette.barText; }
    virtual int GetTextLabelHeight() const { return 14; }
    // ---- Status bar ------------------------------------------------------------------
    virtual void OnFillStatusBarBackground(CDC* pDC, CWnd* pBar, CRect rect);
    // ---- Tabs and captions ----------------------------------------------------------
    virtual void OnEraseTabsArea(CDC* pDC, CRect rect);
    virtual void OnFillTab(CDC* pDC, CRect rect, bool bActive);
    virtual COLORREF GetTabTextColor(bool bActive) const;
    virtual void OnFillPaneCaption(CDC* pDC, CRect rect, bool bActive);
    virtual COLORREF GetCaptionTextColor(bool bActive) const;
    // ---- Splitters ---------------------------------------------------------------------
    virtual void OnFillSplitterBackground(CDC* pDC, CWnd* pSplitter, CRect rect);
    virtual void OnDrawSplitterBorder(CDC* pDC, CWnd* pSplitter, CRect rect);
    virtual void OnDrawSplitterBox(CDC* pDC, CWnd* pSplitter, CRect& rect);
    // ---- Tooltips ----------------------------------------------------------------------
    virtual void GetToolTipColors(COLORREF& clrBack, COLORREF& clrText) const;

protected:
    // The plain look: the system's own colours.
    static Palette SystemPalette();
    Palette m_palette;
};

class CMFCVisualManagerOfficeXP : public CMFCVisualManager {
    DECLARE_DYNCREATE(CMFCVisualManagerOfficeXP)
public:
    CMFCVisualManagerOfficeXP();
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
    DECLARE_DYNCREATE(CMFCVisualManagerWindows)
public:
    CMFCVisualManagerWindows();
    // Whether 3D tabs follow the desktop theme too.
    static BOOL m_b3DTabsXPTheme;
};

class CMFCVisualManagerOffice2003 : public CMFCVisualManager {
    DECLARE_DYNCREATE(CMFCVisualManagerOffice2003)
public:
    CMFCVisualManagerOffice2003();
};

class CMFCVisualManagerVS2005 : public CMFCVisualManager {
    DECLARE_DYNCREATE(CMFCVisualManagerVS2005)
public:
    CMFCVisualManagerVS2005();
};

class CMFCVisualManagerOffice2007 : public CMFCVisualManager {
    DECLARE_DYNCREATE(CMFCVisualManagerOffice2007)
public:
    enum Style {
        Office2007_LunaBlue,
        Office2007_ObsidianBlack,
        Office2007_Aqua,
        Office2007_Silver,
    };
    CMFCVisualManagerOffice2007();
    // The style of the Office 2007 look; when that look is current it is re-coloured
    // and everything redrawn.
    static void SetStyle(Style style);
    static Style GetStyle() { return s_style; }

private:
    static Palette PaletteOf(Style style);
    static Style s_style;
};

/*
 * Keeps one current look for the frame's bars and paints with it. Each look is a CMFCVisualManager
 * subclass whose constructor replaces the system palette of the base with its own, and the drawing
 * methods of the base take their colours from m_palette, so a look needs no drawing code.
 * SetDefaultManager swaps the shared manager held by Current and calls RedrawAll; GetInstance
 * makes a plain one if none was chosen yet. The Office 2007 look takes its palette from the static
 * s_style, which SetStyle may change before or after that look becomes current.
 */
#include "platform/ui/frames/VisualManager.h"

#include <memory>
#include <vector>

#include "platform/base/UiHooks.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/gdi/DC.h"

// The DYNCREATE form gives each class the factory that lets SetDefaultManager make a look from its
// CRuntimeClass alone.
IMPLEMENT_DYNCREATE(CMFCVisualManager, CObject)
IMPLEMENT_DYNCREATE(CMFCVisualManagerOfficeXP, CMFCVisualManager)
IMPLEMENT_DYNCREATE(CMFCVisualManagerWindows, CMFCVisualManager)
IMPLEMENT_DYNCREATE(CMFCVisualManagerOffice2003, CMFCVisualManager)
IMPLEMENT_DYNCREATE(CMFCVisualManagerVS2005, CMFCVisualManager)
IMPLEMENT_DYNCREATE(CMFCVisualManagerOffice2007, CMFCVisualManager)

BOOL CMFCVisualManagerWindows::m_b3DTabsXPTheme = FALSE;
CMFCVisualManagerOffice2007::Style CMFCVisualManagerOffice2007::s_style = Office2007_LunaBlue;

namespace {

std::unique_ptr<CMFCVisualManager>& Current()
{
    // A local static is made at the first call, so no other static's initialisation can reach it
    // too early. It owns the manager and starts out null.
    static std::unique_ptr<CMFCVisualManager> manager;
    return manager;
}

// A palette from a bar face and a few accents; the rest follows from them.
CMFCVisualManager::Palette Make(COLORREF face, COLORREF border, COLORREF text, COLORREF hot, COLORREF checked,
                                COLORREF caption, COLORREF captionText, COLORREF tabArea)
{
    // Only eight colours come in. The inactive caption is a per-channel mean, rounded down: face
    // (239, 237, 222) and border (166, 166, 166) give (202, 201, 194).
    CMFCVisualManager::Palette p{};
    p.barFace = face;
    p.barBorder = border;
    p.barText = text;
    p.buttonHot = hot;
    p.buttonChecked = checked;
    p.buttonImage = text;
    p.buttonImageDisabled = border;
    p.captionActive = caption;
    // An inactive caption is still a band of its own, between the face and the border,
    // or it reads as part of the bar around it.
    p.captionInactive = RGB((GetRValue(face) + GetRValue(border)) / 2, (GetGValue(face) + GetGValue(border)) / 2,
                            (GetBValue(face) + GetBValue(border)) / 2);
    p.captionText = captionText;
    p.tabActive = RGB(255, 255, 255);
    p.tabInactive = face;
    p.tabText = text;
    p.tabArea = tabArea;
    p.splitterFace = face;
    p.splitterBorder = border;
    p.tooltipBack = RGB(255, 255, 225);
    p.tooltipText = RGB(0, 0, 0);
    return p;
}

}  // namespace

// ---- CMFCVisualManager -----------------------------------------------------------------

CMFCVisualManager::CMFCVisualManager() : m_palette(SystemPalette()) {}

CMFCVisualManager::~CMFCVisualManager() = default;

CMFCVisualManager::Palette CMFCVisualManager::SystemPalette()
{
    Palette p = Make(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_BTNTEXT),
                     GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_ACTIVECAPTION),
                     GetSysColor(COLOR_CAPTIONTEXT), GetSysColor(COLOR_APPWORKSPACE));
    // Where the system has a colour of its own it replaces what Make blended or fixed, such as the
    // pale yellow tooltip.
    p.captionInactive = GetSysColor(COLOR_INACTIVECAPTION);
    p.tabActive = GetSysColor(COLOR_WINDOW);
    p.tabArea = GetSysColor(COLOR_BTNFACE);
    p.tooltipBack = GetSysColor(COLOR_INFOBK);
    p.tooltipText = GetSysColor(COLOR_INFOTEXT);
    return p;
}

void CMFCVisualManager::SetDefaultManager(CRuntimeClass* pRTI)
{
    if (pRTI == nullptr || !pRTI->IsDerivedFrom(RUNTIME_CLASS(CMFCVisualManager)))
        return;
    CObject* object = pRTI->CreateObject();
    // CreateObject gives null for a class that cannot be made this way; the cast passes null on,
    // the delete does nothing and the current look stays.
    auto* manager = dynamic_cast<CMFCVisualManager*>(object);
    if (manager == nullptr) {
        delete object;
        return;
    }
    // Resetting destroys the previous manager, so a pointer kept from an earlier GetInstance is
    // dead from here on. The swap precedes the redraw so that the windows paint with the new
    // palette.
    Current().reset(manager);
    RedrawAll();
}

CMFCVisualManager* CMFCVisualManager::GetInstance()
{
    auto& current = Current();
    if (!current)
        current = std::make_unique<CMFCVisualManager>();
    return current.get();
}

void CMFCVisualManager::RedrawAll()
{
    if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd)) {
        // Every descendant draws in the look: walk the tree with a stack of our own.
        std::vector<HWND> pending{main->m_hWnd};
        // Each window taken off the stack pushes its direct children, so the whole tree is reached
        // and deep nesting costs heap, not call stack.
        while (!pending.empty()) {
            HWND hwnd = pending.back();
            pending.pop_back();
            ::InvalidateRect(hwnd, nullptr, TRUE);
            for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                pending.push_back(child);
        }
    }
    // Floating bars are top-level windows of their own.
    for (CMFCToolBar* bar : CMFCToolBar::GetAllToolbars())
        if (::IsWindow(bar->m_hWnd))
            bar->OnChangeVisualManager();
}

void CMFCVisualManager::OnFillBarBackground(CDC* pDC, CWnd*, CRect rectClient)
{
    pDC->FillSolidRect(&rectClient, m_palette.barFace);
}

void CMFCVisualManager::OnDrawSeparator(CDC* pDC, CRect rect)
{
    int x = rect.CenterPoint().x;
    pDC->FillSolidRect(x, rect.top + 2, 1, rect.Height() - 4, m_palette.barBorder);
}

void CMFCVisualManager::OnDrawButton(CDC* pDC, CRect rect, bool bChecked, bool bHot)
{
    // Checked wins over hot, so a checked button does not change under the pointer. With neither,
    // nothing is drawn and the bar background shows, which must be filled beforehand.
    if (bChecked) {
        pDC->FillSolidRect(&rect, m_palette.buttonChecked);
        pDC->Draw3dRect(&rect, m_palette.barBorder, m_palette.buttonHot);
    } else if (bHot) {
        pDC->FillSolidRect(&rect, m_palette.buttonHot);
        pDC->Draw3dRect(&rect, m_palette.barBorder, m_palette.barBorder);
    }
}

void CMFCVisualManager::OnDrawCustomizeButton(CDC* pDC, CRect rect)
{
    pDC->FillSolidRect(&rect, m_palette.buttonChecked);
    // A small down-pointing mark.
    CPoint c = rect.CenterPoint();
    // Rows 5, 3 and 1 pixels wide, each starting one pixel further right, make a triangle centred
    // on c.
    for (int i = 0; i < 3; ++i)
        pDC->FillSolidRect(c.x - 2 + i, c.y + i - 1, 5 - 2 * i, 1, m_palette.barText);
}

COLORREF CMFCVisualManager::GetButtonImageColor(bool bDisabled) const
{
    return bDisabled ? m_palette.buttonImageDisabled : m_palette.buttonImage;
}

void CMFCVisualManager::OnFillStatusBarBackground(CDC* pDC, CWnd*, CRect rect)
{
    pDC->FillSolidRect(&rect, m_palette.barFace);
}

void CMFCVisualManager::OnEraseTabsArea(CDC* pDC, CRect rect)
{
    pDC->FillSolidRect(&rect, m_palette.tabArea);
}

void CMFCVisualManager::OnFillTab(CDC* pDC, CRect rect, bool bActive)
{
    pDC->FillSolidRect(&rect, bActive ? m_palette.tabActive : m_palette.tabInactive);
    pDC->Draw3dRect(&rect, m_palette.buttonHot, m_palette.barBorder);
}

COLORREF CMFCVisualManager::GetTabTextColor(bool) const
{
    return m_palette.tabText;
}

void CMFCVisualManager::OnFillPaneCaption(CDC* pDC, CRect rect, bool bActive)
{
    pDC->FillSolidRect(&rect, bActive ? m_palette.captionActive : m_palette.captionInactive);
}

COLORREF CMFCVisualManager::GetCaptionTextColor(bool bActive) const
{
    // Make blends an inactive caption from the bar's face and border, so the bar's text colour
    // goes with it.
    return bActive ? m_palette.captionText : m_palette.barText;
}

void CMFCVisualManager::OnFillSplitterBackground(CDC* pDC, CWnd*, CRect rect)
{
    pDC->FillSolidRect(&rect, m_palette.splitterFace);
}

void CMFCVisualManager::OnDrawSplitterBorder(CDC* pDC, CWnd*, CRect rect)
{
    pDC->Draw3dRect(&rect, m_palette.splitterBorder, m_palette.splitterBorder);
}

void CMFCVisualManager::OnDrawSplitterBox(CDC* pDC, CWnd*, CRect& rect)
{
    pDC->FillSolidRect(&rect, m_palette.splitterFace);
    pDC->Draw3dRect(&rect, m_palette.buttonHot, m_palette.splitterBorder);
}

void CMFCVisualManager::GetToolTipColors(COLORREF& clrBack, COLORREF& clrText) const
{
    clrBack = m_palette.tooltipBack;
    clrText = m_palette.tooltipText;
}

// ---- The looks ----------------------------------------------------------------------------

CMFCVisualManagerOfficeXP::CMFCVisualManagerOfficeXP()
{
    // Make takes eight colours of one type by position (face, border, text, hot, checked, caption,
    // caption text, tab area), so two swapped ones still compile.
    m_palette = Make(RGB(239, 237, 222), RGB(166, 166, 166), RGB(0, 0, 0), RGB(182, 189, 210), RGB(212, 213, 216),
                     RGB(10, 36, 106), RGB(255, 255, 255), RGB(212, 208, 200));
}

CMFCVisualManagerWindows::CMFCVisualManagerWindows()
{
    m_palette = Make(RGB(236, 233, 216), RGB(172, 168, 153), RGB(0, 0, 0), RGB(255, 255, 255), RGB(225, 222, 206),
                     RGB(0, 84, 227), RGB(255, 255, 255), RGB(241, 239, 226));
}

CMFCVisualManagerOffice2003::CMFCVisualManagerOffice2003()
{
    m_palette = Make(RGB(196, 218, 250), RGB(106, 140, 203), RGB(0, 0, 0), RGB(255, 238, 194), RGB(255, 192, 111),
                     RGB(89, 135, 214), RGB(255, 255, 255), RGB(158, 190, 245));
}

CMFCVisualManagerVS2005::CMFCVisualManagerVS2005()
{
    m_palette = Make(RGB(240, 240, 234), RGB(197, 194, 184), RGB(0, 0, 0), RGB(193, 210, 238), RGB(225, 230, 232),
                     RGB(59, 128, 237), RGB(255, 255, 255), RGB(228, 226, 213));
}

CMFCVisualManagerOffice2007::CMFCVisualManagerOffice2007()
{
    m_palette = PaletteOf(s_style);
}

namespace {
CMFCVisualManager::Palette WithOfficeTips(CMFCVisualManager::Palette p)
{
    p.tooltipBack = RGB(228, 237, 250);
    p.tooltipText = RGB(76, 76, 76);
    return p;
}
}  // namespace

CMFCVisualManager::Palette CMFCVisualManagerOffice2007::PaletteOf(Style style)
{
    switch (style) {
    case Office2007_ObsidianBlack: {
        Palette p = Make(RGB(83, 83, 83), RGB(40, 40, 40), RGB(255, 255, 255), RGB(255, 231, 162),
                         RGB(255, 189, 105), RGB(69, 69, 69), RGB(255, 255, 255), RGB(48, 48, 48));
        // Make copies the white bar text to the tabs and makes the active tab white, which would
        // hide its text; hence a grey tab with black text.
        p.tabActive = RGB(214, 214, 214);
        p.tabText = RGB(0, 0, 0);
        return WithOfficeTips(p);
    }
    case Office2007_Aqua:
        return WithOfficeTips(Make(RGB(196, 211, 229), RGB(130, 153, 182), RGB(0, 0, 0), RGB(255, 231, 162), RGB(255, 189, 105),
                    RGB(152, 180, 212), RGB(0, 0, 0), RGB(168, 191, 218)));
    case Office2007_Silver:
        return WithOfficeTips(Make(RGB(208, 212, 221), RGB(145, 153, 164), RGB(0, 0, 0), RGB(255, 231, 162), RGB(255, 189, 105),
                    RGB(185, 191, 203), RGB(0, 0, 0), RGB(190, 195, 205)));
    // A value outside the enum also gets the blue palette, so the result is always filled.
    case Office2007_LunaBlue:
    default:
        return WithOfficeTips(Make(RGB(191, 219, 255), RGB(101, 147, 207), RGB(21, 66, 139), RGB(255, 231, 162), RGB(255, 189, 105),
                    RGB(169, 199, 240), RGB(21, 66, 139), RGB(173, 209, 255)));
    }
}

void CMFCVisualManagerOffice2007::SetStyle(Style style)
{
    s_style = style;
    // Current is asked rather than GetInstance, which would make a plain manager just for this
    // test. If another look or none is current, the style is only stored for later. Otherwise the
    // palette changes in place and existing pointers to the manager stay good.
    if (auto* current = dynamic_cast<CMFCVisualManagerOffice2007*>(Current().get())) {
        current->m_palette = PaletteOf(style);
        RedrawAll();
    }
}

/*
 * Paints the swatch from the public members on each WM_PAINT, so a changed member shows only after
 * the next repaint.
 */
#include "controls/ColorSwatch.h"

#include "platform/base/Messages.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

IMPLEMENT_DYNAMIC(CStaticFocus, CStatic)

BEGIN_MESSAGE_MAP(CStaticFocus, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CStaticFocus::CStaticFocus() = default;

void CStaticFocus::OnPaint()
{
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.Draw3dRect(&rect, kFrameColor, kFrameColor);
    // The fill starts one pixel in, so that it does not paint over the frame.
    CRect inner = rect;
    inner.DeflateRect(1, 1);
    dc.FillSolidRect(&inner, m_backColor);

    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    CFont* oldFont = dc.SelectObject(CFont::FromHandle(font ? font : dyvex::GetDefaultGuiFont()));
    const COLORREF oldColor = dc.SetTextColor(m_textColor);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    CString text;
    GetWindowText(text);
    dc.DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (m_focus) {
        dc.SetTextColor(RGB(0, 0, 0));
        CRect focus = rect;
        focus.DeflateRect(3, 3);
        dc.DrawFocusRect(&focus);
    }
    // The context gets back its earlier mode, colour and font; the colour restored is the one
    // saved before m_textColor was set.
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectObject(oldFont);
}

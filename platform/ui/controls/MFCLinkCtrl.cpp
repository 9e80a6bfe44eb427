/*
 * Draws a button as underlined text and opens a target through the desktop when it is clicked.
 * SizeToContent measures and OnDraw paints with the same font from UnderlinedFont, so the measured
 * size fits what is drawn. OnDraw also records where the text landed in m_textRect, which
 * OnDrawFocusRect uses afterwards. A click comes back from the parent through OnChildNotify, which
 * asks GetTarget what to open and repaints in the visited colour on success.
 */
#include "platform/ui/controls/MFCLinkCtrl.h"

#include <algorithm>

#include "platform/base/Process.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/core/WindowDefs.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

IMPLEMENT_DYNAMIC(CMFCLinkCtrl, CMFCButton)

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);
constexpr COLORREF kVisitedColour = RGB(128, 0, 128);
constexpr int kFocusMargin = 2;

}  // namespace

CMFCLinkCtrl::CMFCLinkCtrl()
{
    SetUp();
}

CMFCLinkCtrl::~CMFCLinkCtrl()
{
    // The window goes first, while this object can still answer its messages, and the font it
    // draws with goes after it.
    if (m_hWnd)
        DestroyWindow();
    if (m_underlined)
        DeleteObject(m_underlined);
}

void CMFCLinkCtrl::SetUp()
{
    m_nFlatStyle = BUTTONSTYLE_NOBORDERS;
    m_bHighlightChecked = FALSE;
    m_nAlignStyle = ALIGN_LEFT;
    SetMouseCursorHand();
}

void CMFCLinkCtrl::SetURL(LPCTSTR lpszURL)
{
    // Null is stored as empty, which makes GetTarget use the window text instead.
    m_strURL = lpszURL ? lpszURL : L"";
}

void CMFCLinkCtrl::SetURLPrefix(LPCTSTR lpszPrefix)
{
    m_strPrefix = lpszPrefix ? lpszPrefix : L"";
}

CString CMFCLinkCtrl::GetTarget() const
{
    CString url = m_strURL;
    if (url.IsEmpty() && m_hWnd)
        GetWindowText(url);
    // An empty target stays empty, so a prefix is never opened on its own.
    if (url.IsEmpty())
        return url;
    return m_strPrefix + url;
}

// Caches one underlined copy of the control's font, keyed by the font handle it was made from. The
// control owns the result: callers must not delete it, and a later call may replace it once the
// base font changes.
HFONT CMFCLinkCtrl::UnderlinedFont()
{
    HFONT base = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (base == nullptr)
        base = dyvex::GetDefaultGuiFont();
    if (m_underlined && m_underlinedFrom == base)
        return m_underlined;
    if (m_underlined)
        DeleteObject(m_underlined);
    LOGFONTW lf{};
    GetObjectW(base, sizeof(lf), &lf);
    lf.lfUnderline = TRUE;
    m_underlined = CreateFontIndirectW(&lf);
    m_underlinedFrom = base;
    return m_underlined;
}

CSize CMFCLinkCtrl::SizeToContent(BOOL bVCenter, BOOL bHCenter)
{
    if (m_hWnd == nullptr)
        return CSize(0, 0);
    CString text;
    GetWindowText(text);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(CFont::FromHandle(UnderlinedFont()));
    // A space stands in for empty text, so the height is still that of a line.
    CSize size = dc.GetTextExtent(text.IsEmpty() ? CString(L" ") : text);
    dc.SelectObject(old);
    // Adds 3 pixels on each side: text of 80 by 16 gives 86 by 22.
    size.cx += 2 * (kFocusMargin + 1);
    size.cy += 2 * (kFocusMargin + 1);

    CRect rc;
    GetWindowRect(&rc);
    // SetWindowPos takes a child's position in its parent's client coordinates, not the screen's.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&rc);
    int x = rc.left;
    int y = rc.top;
    if (bHCenter)
        x = rc.left + (rc.Width() - size.cx) / 2;
    if (bVCenter)
        y = rc.top + (rc.Height() - size.cy) / 2;
    SetWindowPos(nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    return size;
}

void CMFCLinkCtrl::OnDraw(CDC* pDC, const CRect& rect, UINT uiState)
{
    CString text;
    GetWindowText(text);
    CFont* old = pDC->SelectObject(CFont::FromHandle(UnderlinedFont()));
    pDC->SetBkMode(TRANSPARENT);
    const bool disabled = (uiState & ODS_DISABLED) != 0;
    pDC->SetTextColor(disabled ? GetSysColor(COLOR_GRAYTEXT) : m_bVisited ? kVisitedColour : kLinkColour);
    CRect rc = rect;
    rc.DeflateRect(kFocusMargin, 0);
    const CSize extent = pDC->GetTextExtent(text);
    // With a rect of 100 by 20 and text of 60 by 14, this is (2, 3) to (62, 17). Longer text is
    // cut at the right margin, as the ellipsis does.
    m_textRect = CRect(rc.left, rc.top + (rc.Height() - extent.cy) / 2, std::min<LONG>(rc.right, rc.left + extent.cx),
                       rc.top + (rc.Height() - extent.cy) / 2 + extent.cy);
    pDC->DrawText(text, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    pDC->SelectObject(old);
}

void CMFCLinkCtrl::OnDrawFocusRect(CDC* pDC, const CRect& rectClient)
{
    // The text rectangle is empty before the first draw and for empty text.
    CRect rc = m_textRect.IsRectEmpty() ? rectClient : m_textRect;
    rc.InflateRect(1, 1);
    pDC->DrawFocusRect(&rc);
}

BOOL CMFCLinkCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        // The target goes to the desktop's handler as one argument, never through a shell.
        const CString target = GetTarget();
        if (!target.IsEmpty() && dyvex::OpenWithDesktop(target)) {
            m_bVisited = TRUE;
            Invalidate(FALSE);
        }
    }
    return CMFCButton::OnChildNotify(message, wParam, lParam, pResult);
}

/*
 * Scrolls a view over an area larger than its window. SetScrollSizes and each resize lead to
 * UpdateBars, which decides the bars and their ranges; bar and wheel messages become a distance
 * that OnScrollBy limits and ScrollToPosition carries out. The position is held by the scroll bars
 * themselves, not in a member, and OnPrepareDC reads it back to shift the drawing. Until
 * SetScrollSizes has set a map mode, resizing and drawing ignore scrolling.
 */
#include "platform/ui/docview/ScrollView.h"

#include <algorithm>

#include "platform/base/MessageMap.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"

IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CScrollView::CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    // Negative totals are taken as 0, so the range arithmetic below never starts from a negative
    // size.
    m_totalLog = CSize(std::max<LONG>(0, sizeTotal.cx), std::max<LONG>(0, sizeTotal.cy));
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    // Without a window the sizes are only stored; the first OnSize applies them.
    if (m_hWnd)
        UpdateBars();
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalLog;
    sizePage = PageSize();
    sizeLine = LineSize();
}

CSize CScrollView::PageSize() const
{
    CRect rc;
    GetClientRect(&rc);
    // Each axis is decided on its own: a set width can go with a height taken from the client
    // area.
    return CSize(m_pageDev.cx > 0 ? m_pageDev.cx : rc.Width(), m_pageDev.cy > 0 ? m_pageDev.cy : rc.Height());
}

CSize CScrollView::LineSize() const
{
    const CSize page = PageSize();
    // The tenth is of the page, not of the total: a page height of 305 gives lines of 30. The
    // minimum of 1 keeps line scrolling working in a tiny window, where a height of 5 would give
    // 0.
    return CSize(m_lineDev.cx > 0 ? m_lineDev.cx : std::max<LONG>(1, page.cx / 10),
                 m_lineDev.cy > 0 ? m_lineDev.cy : std::max<LONG>(1, page.cy / 10));
}

CPoint CScrollView::GetScrollPosition() const
{
    return CPoint(const_cast<CScrollView*>(this)->GetScrollPos(SB_HORZ),
                  const_cast<CScrollView*>(this)->GetScrollPos(SB_VERT));
}

void CScrollView::UpdateBars()
{
    if (m_bInsideUpdate || m_hWnd == nullptr)
        return;
    // Showing or hiding a bar changes the client size and so comes back through OnSize; the flag
    // stops that nested call.
    m_bInsideUpdate = true;
    // The space the view would have without bars decides which bars it needs.
    CRect rc;
    GetClientRect(&rc);
    CSize full = rc.Size();
    const DWORD style = GetStyle();
    // A bar takes client space only when it is part of the window; one supplied as a separate
    // control does not count.
    if ((style & WS_VSCROLL) && GetScrollBarCtrl(SB_VERT) == nullptr)
        full.cx += GetSystemMetrics(SM_CXVSCROLL);
    if ((style & WS_HSCROLL) && GetScrollBarCtrl(SB_HORZ) == nullptr)
        full.cy += GetSystemMetrics(SM_CYHSCROLL);
    bool needH = m_totalLog.cx > full.cx;
    bool needV = m_totalLog.cy > full.cy;
    // One bar takes room from the other axis and can make the second necessary. With 17-pixel
    // bars, a space of 300 x 200 and a total of 400 x 190, the width needs a bar; only 183 of the
    // height remain, so the vertical bar is needed too.
    if (needH && !needV && m_totalLog.cy > full.cy - GetSystemMetrics(SM_CYHSCROLL))
        needV = true;
    if (needV && !needH && m_totalLog.cx > full.cx - GetSystemMetrics(SM_CXVSCROLL))
        needH = true;
    // Read before the bars change, so the old position can be carried over and compared at the
    // end.
    const CPoint before = GetScrollPosition();
    if (GetScrollBarCtrl(SB_HORZ) == nullptr)
        ShowScrollBar(SB_HORZ, needH);
    if (GetScrollBarCtrl(SB_VERT) == nullptr)
        ShowScrollBar(SB_VERT, needV);
    // Measured again, because the bars just shown or hidden changed the client area that limits
    // the position.
    GetClientRect(&rc);
    const CSize page = PageSize();
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    // The range includes its last value, hence the minus 1. For a total of 1000 and a page of 200
    // the maximum is 999, and the thumb stops at 999 - 200 + 1 = 800, exactly total minus page. An
    // axis without a bar gets zeros, which returns it to the start.
    si.nMax = needH ? m_totalLog.cx - 1 : 0;
    si.nPage = needH ? static_cast<UINT>(std::min<LONG>(page.cx, m_totalLog.cx)) : 0;
    si.nPos = needH ? std::clamp<int>(before.x, 0, std::max<int>(0, m_totalLog.cx - rc.Width())) : 0;
    SetScrollInfo(SB_HORZ, &si, TRUE);
    si.nMax = needV ? m_totalLog.cy - 1 : 0;
    si.nPage = needV ? static_cast<UINT>(std::min<LONG>(page.cy, m_totalLog.cy)) : 0;
    // A growing window can pull the position back: at 800 of 1000, a client height of 400 allows
    // at most 600.
    si.nPos = needV ? std::clamp<int>(before.y, 0, std::max<int>(0, m_totalLog.cy - rc.Height())) : 0;
    SetScrollInfo(SB_VERT, &si, TRUE);
    const CPoint after = GetScrollPosition();
    // Here the position changed without the pixels being moved, so the whole view is repainted.
    if (after != before)
        Invalidate();
    m_bInsideUpdate = false;
}

void CScrollView::ScrollToPosition(POINT pt)
{
    const CPoint before = GetScrollPosition();
    CRect rc;
    GetClientRect(&rc);
    const int x = std::clamp<int>(pt.x, 0, std::max<int>(0, m_totalLog.cx - rc.Width()));
    const int y = std::clamp<int>(pt.y, 0, std::max<int>(0, m_totalLog.cy - rc.Height()));
    SetScrollPos(SB_HORZ, x);
    SetScrollPos(SB_VERT, y);
    // Read back so that the pixels move by the distance the bars really took. Going from 0 to 50
    // scrolls the content by -50, upwards.
    const CPoint after = GetScrollPosition();
    if (after != before)
        ScrollWindow(before.x - after.x, before.y - after.y);
}

void CScrollView::OnPrepareDC(CDC* pDC)
{
    if (pDC && m_nMapMode != 0) {
        const CPoint pos = GetScrollPosition();
        // At position 50 the origin lies 50 pixels above the window, so logical y 50 lands on the
        // top edge.
        pDC->SetViewportOrg(-pos.x, -pos.y);
    }
    CView::OnPrepareDC(pDC);
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    const CSize page = PageSize();
    const CSize line = LineSize();
    // Turns a code into a signed distance for one bar. The left and right codes have the same
    // values as the up and down ones, so one switch serves both axes.
    auto delta = [&](UINT code, int bar, int pageLen, int lineLen) {
        const int cur = GetScrollPos(bar);
        switch (code) {
        case SB_TOP: return -cur;
        // Goes past the last valid position on purpose of simplicity; OnScrollBy cuts it back to
        // total minus client size.
        case SB_BOTTOM: return (bar == SB_HORZ ? m_totalLog.cx : m_totalLog.cy) - cur;
        case SB_LINEUP: return -lineLen;
        case SB_LINEDOWN: return lineLen;
        case SB_PAGEUP: return -pageLen;
        case SB_PAGEDOWN: return pageLen;
        case SB_THUMBTRACK:
        // The thumb reports an absolute position, which becomes a distance by taking off the
        // current one.
        case SB_THUMBPOSITION: return static_cast<int>(nPos) - cur;
        default: return 0;
        }
    };
    // 0xFF, "no code", falls to the default: no move.
    const CSize by(delta(nScrollCode & 0xFF, SB_HORZ, page.cx, line.cx),
                   delta((nScrollCode >> 8) & 0xFF, SB_VERT, page.cy, line.cy));
    return OnScrollBy(by, bDoScroll);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    const CPoint before = GetScrollPosition();
    CRect rc;
    GetClientRect(&rc);
    const CPoint next(std::clamp<int>(before.x + sizeScroll.cx, 0, std::max<int>(0, m_totalLog.cx - rc.Width())),
                      std::clamp<int>(before.y + sizeScroll.cy, 0, std::max<int>(0, m_totalLog.cy - rc.Height())));
    if (next == before)
        return FALSE;
    // With bDoScroll FALSE nothing moves, and the result only tells whether a scroll would be
    // possible.
    if (bDoScroll)
        ScrollToPosition(next);
    return TRUE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_nMapMode != 0)
        UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    // MAKEWORD takes the low byte first: SB_LINEDOWN, which is 1, gives 0xFF01 here and 0x01FF in
    // OnVScroll.
    OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Turning the wheel away from the user is positive and must lower the position, hence the
    // minus. One notch towards the user, -120, gives 3 lines, or 60 pixels with a line height of
    // 20.
    const int lines = -zDelta / WHEEL_DELTA * 3;
    return OnScrollBy(CSize(0, lines * LineSize().cy));
}

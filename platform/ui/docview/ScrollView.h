// CScrollView: a view over a logical area larger than its window. The view keeps its
// scroll bars to the part of the total size that does not fit, scrolls by line and
// page, and moves the DC's origin so OnDraw paints in logical coordinates.
#pragma once

#include "platform/ui/docview/View.h"
#include "platform/ui/gdi/DC.h"

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    // A line or page size of zero means a tenth (line) or the client size (page).
    static const SIZE sizeDefault;

    CScrollView();

    // Only MM_TEXT (pixels) exists here. A total size of (0, 0) turns scrolling off.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;

    // The DC's origin follows the scroll position.
    void OnPrepareDC(CDC* pDC) override;
    // A scroll-bar code for one bar (the low byte horizontal, the high byte vertical;
    // 0xFF for none). FALSE when nothing moved.
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

protected:
    // Shows the bars the total size needs and sets their range and page.
    void UpdateBars();
    CSize PageSize() const;
    CSize LineSize() const;

    int m_nMapMode = 0;
    CSize m_totalLog{0, 0};
    CSize m_pageDev{0, 0};
    CSize m_lineDev{0, 0};
    bool m_bInsideUpdate = false;

    DECLARE_MESSAGE_MAP()
};

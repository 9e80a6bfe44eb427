// CSliderCtrl: trackbars. Moves are reported to the parent as WM_HSCROLL (WM_VSCROLL
// with TBS_VERT) with TB_THUMBTRACK 5 while dragging, TB_THUMBPOSITION 4 at the release,
// TB_LINE*/TB_PAGE*/TB_TOP/TB_BOTTOM for steps, each action closed by TB_ENDTRACK 8.
#pragma once

#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/core/Wnd.h"

// Wraps a trackbar window in inline members that turn calls into TBM_ messages. The class adds no
// data of its own: position, range and step sizes are read from and written to the window, so
// Create has to succeed before they mean anything. GetRange is built on the two single getters and
// therefore costs two messages.
class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE)
    {
        // The minimum goes first with redraw off, so that bRedraw on the second message decides
        // the repaint for the whole change.
        SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
        SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
    }
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin); }
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax); }
    void GetRange(int& nMin, int& nMax) const
    {
        nMin = GetRangeMin();
        nMax = GetRangeMax();
    }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
    // TBM_SETPAGESIZE answers with the previous size, which a caller can keep to restore it later.
    int SetPageSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize)); }
    int GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
    int SetLineSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, nSize)); }
    int GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
};

/*
 * Adds a switch for dragging the bars and passes command and notification messages from the
 * message loop on to the frame.
 */
#include "controls/ExSplitterWnd.h"

#include "platform/base/Messages.h"
#include "platform/ui/frames/FrameWnd.h"

IMPLEMENT_DYNCREATE(CExSplitterWnd, CSplitterWndEx)

BEGIN_MESSAGE_MAP(CExSplitterWnd, CSplitterWndEx)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CExSplitterWnd::CExSplitterWnd() = default;

void CExSplitterWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    // With tracking off, the click gets default handling and no drag starts.
    if (m_trackingEnabled)
        CSplitterWndEx::OnLButtonDown(nFlags, point);
    else
        Default();
}

BOOL CExSplitterWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_COMMAND || pMsg->message == WM_NOTIFY) {
        CWnd* target = GetParentFrame();
        if (target == nullptr)
            target = GetParent();
        if (target != nullptr)
            target->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
        // TRUE marks the message as handled, so the loop does not dispatch it a second time.
        return TRUE;
    }
    return CSplitterWndEx::PreTranslateMessage(pMsg);
}

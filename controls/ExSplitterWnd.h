// CExSplitterWnd: the splitter of the compare and folder frames. Its bars and borders
// are drawn in the application's look (as CSplitterWndEx draws them), dragging the bars
// can be switched off (the three-way frame fixes one of its splitters), and command and
// notification messages that reach it through the message loop go to its frame, so a
// posted command is handled by the frame's handlers once.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/frames/SplitterWnd.h"

class CExSplitterWnd : public CSplitterWndEx {
    DECLARE_DYNCREATE(CExSplitterWnd)
public:
    CExSplitterWnd();

    void EnableTracking(BOOL enable) { m_trackingEnabled = enable ? 1 : 0; }
    BOOL IsTrackingEnabled() const { return m_trackingEnabled != 0; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);

private:
    BYTE m_trackingEnabled = 1;

    DECLARE_MESSAGE_MAP()
};

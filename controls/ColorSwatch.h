// CStaticFocus: a static drawn as a framed colour swatch with its text centred and, on
// request, a focus rectangle; the colour options page shows the colours being edited
// with it. The owner sets the members and repaints.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Static.h"

class CStaticFocus : public CStatic {
    DECLARE_DYNAMIC(CStaticFocus)
public:
    static constexpr COLORREF kFrameColor = RGB(200, 200, 200);

    CStaticFocus();

    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_backColor = RGB(230, 230, 230);
    int m_focus = 0;

protected:
    void OnPaint();

    DECLARE_MESSAGE_MAP()
};

// The title strip of an option page: its window text on a single line in the bold
// dialog font, over the current look's bar background.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/gdi/GdiObjects.h"

class CDlgBanner : public CStatic {
public:
    CDlgBanner();

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CFont m_BoldFont;
};

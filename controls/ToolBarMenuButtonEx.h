// CToolBarMenuButtonEx: a toolbar menu button whose image is always the image of a
// chosen command (the function view's filter button shows the filter in force); the
// commands chosen in its menu go to its owner pane. Saved with the toolbars (schema 1).
#pragma once

#include "platform/ui/frames/ToolBarButtons.h"

class CToolBarMenuButtonEx : public CMFCToolBarMenuButton {
    DECLARE_SERIAL(CToolBarMenuButtonEx)
public:
    explicit CToolBarMenuButtonEx(HMENU hMenu = nullptr);

    void Init(UINT commandId, CWnd* ownerPane);
    CToolBarMenuButtonEx* SetOwnerView(CWnd* ownerPane);
    // Shows the command's image; a placed button's bar is repainted at once.
    void SetCommandImage(UINT commandId);
};

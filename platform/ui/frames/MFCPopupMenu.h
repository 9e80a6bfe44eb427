// CMFCPopupMenu: a popup menu about to be shown, as the frame sees it in
// OnShowPopupMenu. Its items are buttons on its menu bar (commands as menu buttons,
// submenus as menu buttons holding their menu, separators), which the frame may edit
// before the menu opens. Opening a popup runs, in order: WM_INITMENUPOPUP and the update
// pass of the window that will get the command, the frame's OnShowPopupMenu (FALSE
// refuses the popup), then the menu itself through the modal responders.
#pragma once

#include "platform/ui/frames/MFCToolBar.h"

class CMFCPopupMenu;

// The items of a popup menu. It is never a window of its own.
class CMFCPopupMenuBar : public CMFCToolBar {
    DECLARE_DYNAMIC(CMFCPopupMenuBar)
public:
    CMFCPopupMenuBar();
    // Replaces the buttons by the items of the menu.
    BOOL ImportFromMenu(HMENU hMenu);
    // A new menu (owned by the caller) of the buttons.
    HMENU ExportToMenu() const;
};

class CMFCPopupMenu : public CObject {
    DECLARE_DYNAMIC(CMFCPopupMenu)
public:
    CMFCPopupMenu();
    ~CMFCPopupMenu() override;
    CMFCPopupMenu(const CMFCPopupMenu&) = delete;
    CMFCPopupMenu& operator=(const CMFCPopupMenu&) = delete;

    CMFCPopupMenuBar* GetMenuBar() { return &m_bar; }
    // The toolbar menu button the popup drops from; null for a context menu.
    CMFCToolBarMenuButton* GetParentButton() const { return m_pParentButton; }
    // The window that gets the command chosen.
    CWnd* GetMessageWnd() const { return m_pMessageWnd; }
    CPoint GetPosition() const { return m_point; }
    // The popup being opened or shown now; null when none is.
    static CMFCPopupMenu* GetActiveMenu();

    // Runs the sequence above for a copy of hMenu. bSendCommand sends the command
    // chosen to the message window (posted, so it runs after the menu closed); the
    // command chosen is returned, 0 when none was or the popup was refused.
    UINT Run(HMENU hMenu, int x, int y, CWnd* pMessageWnd, CMFCToolBarMenuButton* pParentButton,
             bool bSendCommand);

private:
    CMFCPopupMenuBar m_bar;
    CMFCToolBarMenuButton* m_pParentButton = nullptr;
    CWnd* m_pMessageWnd = nullptr;
    CPoint m_point;
    CMFCPopupMenu* m_pPrevActive = nullptr;
};

namespace dyvex::ui {
// Opens the menu of a toolbar menu button below it; the command goes to the button's
// message window, else through the bar's frame.
UINT OpenButtonMenu(CMFCToolBarMenuButton* pButton);
}  // namespace dyvex::ui

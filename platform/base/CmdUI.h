// CCmdUI: the state an update handler gives a command's menu item, toolbar button or
// status pane, and the update pass that asks the route for it.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CCmdTarget;
class CMenu;
class CWnd;

// The base class only notes that the state was set. The user-interface side derives
// one class per kind of element (menu item, toolbar button, status pane) whose members
// apply the state and call these.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;  // the item's position in its menu or bar
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CMenu* m_pParentMenu = nullptr;
    CWnd* m_pOther = nullptr;  // the bar or control, when not a menu item
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    // An update handler that calls this lets the route go on to the next object.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's route for the state of m_nID. With bDisableIfNoHndler, a command
    // that no update handler enabled or disabled is enabled when the route has a
    // handler for it and disabled otherwise. Returns whether an update handler took it.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

namespace dyvex {

// Keeps what the update handlers set, for passes that have no menu or bar to apply it
// to (the test before executing a command, or a user-interface layer that reads the
// state back).
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(LPCTSTR lpszText) override;

    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bCheckChanged = FALSE;
    BOOL m_bTextChanged = FALSE;
    CString m_strText;
};

// The test a menu or accelerator command goes through before it runs: an update pass
// over routeRoot's route; a disabled command is not executed. Id 0 is never a command.
// With bDisableIfNoHndler (as for menus), a command no update handler speaks for is
// enabled exactly when the route has a handler for it.
bool IsCommandEnabled(CCmdTarget* routeRoot, UINT nID, BOOL bDisableIfNoHndler = TRUE);

}  // namespace dyvex

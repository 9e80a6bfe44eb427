// CMFCToolBarsCustomizeDialog: the modeless dialog in which the user shows and hides
// the frame's toolbars, turns their text labels on and off, and makes and deletes user
// toolbars (ids 59432 to 59441). The toolbars are in customise mode while it is open.
// It is made with new and deletes itself when its window goes.
#pragma once

#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/ui/dialogs/Dialog.h"

class CFrameWnd;
class CMFCToolBar;

#define AFX_CUSTOMIZE_MENU_SHADOWS 0x0001
#define AFX_CUSTOMIZE_TEXT_LABELS 0x0002
#define AFX_CUSTOMIZE_MENU_ANIMATIONS 0x0004
#define AFX_CUSTOMIZE_NOHELP 0x0008
#define AFX_CUSTOMIZE_CONTEXT_HELP 0x0010
#define AFX_CUSTOMIZE_NOTOOLS 0x0020
#define AFX_CUSTOMIZE_MENUAMPERS 0x0040
#define AFX_CUSTOMIZE_NO_LARGE_ICONS 0x0080

// The ids user toolbars take, in order.
#define AFX_IDW_USER_TOOLBAR_FIRST 59432
#define AFX_IDW_USER_TOOLBAR_LAST 59441

class CMFCToolBarsCustomizeDialog : public CDialog {
    DECLARE_DYNAMIC(CMFCToolBarsCustomizeDialog)
public:
    // The controls of the dialog.
    enum : int {
        kToolbarList = 1001,
        kShowToolbar = 1002,
        kTextLabels = 1003,
        kNewToolbar = 1004,
        kDeleteToolbar = 1005,
    };

    explicit CMFCToolBarsCustomizeDialog(CFrameWnd* pWndParentFrame, BOOL bAutoSetFromMenus = FALSE,
                                         UINT uiFlags = AFX_CUSTOMIZE_MENU_SHADOWS | AFX_CUSTOMIZE_TEXT_LABELS |
                                                        AFX_CUSTOMIZE_MENU_ANIMATIONS | AFX_CUSTOMIZE_NOHELP,
                                         void* plistCustomPages = nullptr);
    ~CMFCToolBarsCustomizeDialog() override;

    // Opens the dialog (modeless) over the frame.
    BOOL Create();
    void EnableUserDefinedToolbars(BOOL bEnable = TRUE) { m_bUserToolbars = bEnable; }

    // The bars listed, in list order.
    const std::vector<CMFCToolBar*>& GetListedToolbars() const { return m_listed; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    void OnSelChange();
    void OnShowToolbar();
    void OnTextLabels();
    void OnNewToolbar();
    void OnDeleteToolbar();
    void OnDestroy();

protected:
    void PostNcDestroy() override;
    void FillList(CMFCToolBar* select);
    CMFCToolBar* Selected() const;
    void UpdateControls();

    CFrameWnd* m_pFrame;
    UINT m_uiFlags;
    BOOL m_bUserToolbars = FALSE;
    std::vector<CMFCToolBar*> m_listed;

    DECLARE_MESSAGE_MAP()
};

namespace dyvex::ui {
// A new user toolbar of the frame as the user asks for one: a frame that handles
// AFX_WM_CREATETOOLBAR decides (the bar it returns, or none); for any other frame the
// bar is made by MakeUserToolBar.
CMFCToolBar* CreateUserToolBar(CFrameWnd* pFrame, LPCTSTR lpszName);
// Makes an empty user toolbar with the next free id (null when all ten exist); it goes
// with its window.
CMFCToolBar* MakeUserToolBar(CFrameWnd* pFrame, LPCTSTR lpszName);
// The frame's user toolbars, by id.
std::vector<CMFCToolBar*> UserToolBars(CFrameWnd* pFrame);
}  // namespace dyvex::ui

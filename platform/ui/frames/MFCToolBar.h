// CMFCToolBar: a bar of buttons (plain commands, combo boxes, edit boxes, drop-down
// menus) loaded from a toolbar resource. A click or a choice in a button's control sends
// WM_COMMAND(button id) to the owner frame, where it is routed, or to the bar's owner
// when the bar does not route through the frame. On idle each button asks the same
// receiver for its state; a button whose command has no handler is disabled. Resting
// the pointer on a button shows its prompt in the frame's status line.
#pragma once

#include <map>
#include <vector>

#include "platform/base/List.h"
#include "platform/ui/frames/ControlBar.h"
#include "platform/ui/frames/ToolBarButtons.h"
#include "platform/ui/frames/ToolBarImages.h"

#define TBSTYLE_FLAT 0x0800

// Sent to the frame (wParam: the toolbar's resource id) once LoadToolBar filled a bar,
// so the frame can replace buttons.
extern const UINT AFX_WM_RESETTOOLBAR;
// Sent to the frame when the user asks for a new toolbar (lParam: its name, LPCTSTR);
// the frame returns the CMFCToolBar* it made, or 0 to let the bar be made for it.
extern const UINT AFX_WM_CREATETOOLBAR;

// The images of the commands: each command loaded from a toolbar resource keeps the
// index of its image, whichever bar it ends up on.
class CCommandManager {
public:
    void SetCmdImage(UINT uiCmd, int iImage, BOOL bUserImage);
    // -1 when the command has no image.
    int GetCmdImage(UINT uiCmd, BOOL bUserImage = FALSE) const;
    void ClearCmdImage(UINT uiCmd);
    void ClearAllCmdImages();

private:
    std::map<UINT, int> m_images;
    std::map<UINT, int> m_userImages;
};
CCommandManager* GetCmdMgr();

class CToolTipCtrl;

class CMFCToolBar : public CControlBar {
    DECLARE_DYNAMIC(CMFCToolBar)
public:
    CMFCToolBar();
    ~CMFCToolBar() override;

    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect rcBorders = CRect(1, 1, 1, 1),
                  UINT nID = AFX_IDW_TOOLBAR);
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL LoadToolBar(UINT nIDResource, UINT uiColdResID = 0, UINT uiMenuResID = 0, BOOL bLocked = FALSE,
                     UINT uiDisabledResID = 0, UINT uiMenuDisabledResID = 0, UINT uiHotResID = 0);
    // Plain buttons for the ids (ID_SEPARATOR makes a separator).
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

    // ---- Buttons --------------------------------------------------------------------
    int GetCount() const { return static_cast<int>(m_Buttons.size()); }
    CMFCToolBarButton* GetButton(int iIndex) const;
    // Inserts a copy of the button (at the end for -1); its index, or -1.
    int InsertButton(const CMFCToolBarButton& button, INT_PTR iInsertAt = -1);
    int InsertSeparator(INT_PTR iInsertAt = -1);
    BOOL RemoveButton(int iIndex);
    void RemoveAllButtons();
    // Puts a copy of button in the place of the first (every, with bAll) button of
    // uiCmd; the number of buttons replaced.
    int ReplaceButton(UINT uiCmd, const CMFCToolBarButton& button, BOOL bAll = FALSE);
    // Every button of uiCmd on every bar, in the order the bars were made.
    static int GetCommandButtons(UINT uiCmd, CObList& listButtons);
    // Gives the commands of a toolbar resource their images without making a bar.
    static BOOL AddToolBarForImageCollection(UINT uiResID, UINT uiBmpResID = 0, UINT uiColdResID = 0,
                                             UINT uiMenuResID = 0, UINT uiDisabledResID = 0,
                                             UINT uiMenuDisabledResID = 0);
    // Bars whose images are their own (LoadToolBar's bLocked) take them from the same
    // collection here: reloading the bitmap of a toolbar resource (the bitmap has the
    // resource's id) finds its images there, and there is nothing of the bar's own to
    // clean up. FALSE when there is no such toolbar resource.
    BOOL LoadBitmap(UINT uiResID, UINT uiColdResID = 0, UINT uiMenuResID = 0, BOOL bLocked = FALSE,
                    UINT uiDisabledResID = 0, UINT uiMenuDisabledResID = 0);
    void CleanUpLockedImages() {}
    // Rearranging buttons by dragging with Alt held: recorded; buttons are not dragged
    // here (the quick-customise menu and the customisation dialog change bars).
    static void EnableQuickCustomization(BOOL bEnable = TRUE) { s_bQuickCustomization = bEnable; }
    static BOOL IsQuickCustomization() { return s_bQuickCustomization; }
    // The live bars (popup menu bars excluded).
    static const std::vector<CMFCToolBar*>& GetAllToolbars();
    // The images of every command loaded from a toolbar resource, at the indices the
    // command manager gives.
    static CMFCToolBarImages& GetImages();

    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind, int iIndexFirst = 0) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    // The tooltip: the text after "\n" of the command's string.
    CString GetButtonTooltip(int nIndex) const;
    int HitTest(CPoint point) const;

    // ---- Routing ----------------------------------------------------------------------
    // Commands and update passes go to the owner instead of the frame when FALSE.
    void SetRouteCommandsViaFrame(BOOL bValue) { m_bRouteViaFrame = bValue; }
    BOOL GetRouteCommandsViaFrame() const { return m_bRouteViaFrame; }
    // The window that gets the bar's commands when it does not route through the
    // frame; the parent unless set.
    void SetOwner(CWnd* pOwnerWnd) { m_pOwner = pOwnerWnd; }
    CWnd* GetOwner() const;
    // Sends the command of a button (or of a choice in its control) to the receiver.
    void SendCommand(UINT nID);

    // ---- Customising ------------------------------------------------------------------
    // A button at the end of the bar that sends iCustomizeCmd; with bQuickCustomize it
    // opens a menu instead, in which the buttons of the bar's resource are put on or
    // taken off the bar (or all put back), and which holds iCustomizeCmd.
    void EnableCustomizeButton(BOOL bEnable, int iCustomizeCmd, const CString& strCustomizeText,
                               BOOL bQuickCustomize = TRUE);
    BOOL IsCustomizeButtonEnabled() const { return m_iCustomizeCmd > 0; }
    // TRUE while the toolbar customisation dialog is open.
    static BOOL IsCustomizeMode() { return s_bCustomizeMode; }
    static void SetCustomizeMode(BOOL bSet);
    void EnableTextLabels(BOOL bEnable = TRUE);
    BOOL AreTextLabels() const { return m_bTextLabels; }
    // User toolbars (made through the customisation dialog) may be deleted there.
    BOOL IsUserDefined() const { return m_bUserDefined; }
    void SetUserDefined(BOOL bUser) { m_bUserDefined = bUser; }
    virtual BOOL AllowShowOnList() const { return TRUE; }
    // The resource the bar was loaded from (0 when made otherwise).
    UINT GetResourceID() const { return m_uiOriginalResID; }

    // The tip window of the buttons (null before the bar has a window).
    CToolTipCtrl* GetToolTips() const { return m_pToolTip; }
    // Takes the current look's colours (the looks call it when they change).
    void OnChangeVisualManager();

    // The buttons, each stored with its run-time class so that loading re-creates the
    // kinds (and the controls of a bar with a window).
    void Serialize(CArchive& ar) override;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseLeave();
    // A bar that talks to its owner updates even where no frame holds it (a floating
    // pane).
    LRESULT OnIdleUpdateToolBar(WPARAM wParam, LPARAM lParam);

protected:
    // Draws a button without a control of its own.
    virtual void DrawButton(CDC* pDC, CMFCToolBarButton* pButton, const CRect& rect, BOOL bHighlight);
    // Places every button (and its control) along the bar.
    void AdjustLayout();
    int ButtonWidth(const CMFCToolBarButton& button) const;
    CRect CustomizeButtonRect() const;
    CMFCToolBarButton* ButtonOfControl(HWND hwnd) const;
    CWnd* CommandTarget() const;
    void ShowPrompt(int index);
    void ShowQuickCustomizeMenu();
    static CString CommandLabel(UINT nID);
    // The first image of the resource's commands in the one list of images, which the
    // first time takes the images of the resource's bitmap; -1 when the resource does
    // not exist.
    static int RegisterImages(UINT nIDResource, UINT nBitmapID = 0);
    // One tool per plain button, its text the command's tooltip.
    void UpdateTools();
    void Relay(UINT message, UINT nFlags, CPoint point);

    std::vector<CMFCToolBarButton*> m_Buttons;
    CSize m_sizeButton{23, 22};
    BOOL m_bRouteViaFrame = TRUE;
    CWnd* m_pOwner = nullptr;
    int m_iCustomizeCmd = 0;
    CString m_strCustomizeText;
    BOOL m_bQuickCustomize = TRUE;
    BOOL m_bTextLabels = FALSE;
    BOOL m_bUserDefined = FALSE;
    UINT m_uiOriginalResID = 0;
    int m_iHot = -1;
    CToolTipCtrl* m_pToolTip = nullptr;
    int m_nToolIds = 0;  // the tools' ids are 1 to this
    int m_iFirstImage = 0; // the command image of the loaded resource's first button
    // Popup menu bars hold buttons without being bars on the screen.
    bool m_bListed = true;

    static BOOL s_bCustomizeMode;
    static BOOL s_bQuickCustomization;

    DECLARE_MESSAGE_MAP()
};

// The classic toolbar: buttons from a resource and a bitmap strip; its owner (often a
// dialog) enables buttons itself with TB_ENABLEBUTTON.
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)

class CToolBar : public CMFCToolBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    // The strip of images, one per plain button in order (not owned).
    BOOL SetBitmap(HBITMAP hbmImageWell);
    HBITMAP GetBitmap() const { return m_hbmImageWell; }

    LRESULT OnEnableButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnCheckButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnIsButtonEnabled(WPARAM wParam, LPARAM lParam);
    LRESULT OnIsButtonChecked(WPARAM wParam, LPARAM lParam);

protected:
    void DrawButton(CDC* pDC, CMFCToolBarButton* pButton, const CRect& rect, BOOL bHighlight) override;
    HBITMAP m_hbmImageWell = nullptr;

    DECLARE_MESSAGE_MAP()
};

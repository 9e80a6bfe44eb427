// The buttons of a CMFCToolBar. A button is an object of its own that the bar owns; a
// bar copies a button it is given (through its run-time class and CopyFrom), so the
// caller's object stays its own. Buttons that hold a control (combo box, edit box)
// create it as a child of the bar, with the button's command as its id, when they are
// placed on a window; a choice in the control is turned into WM_COMMAND(button id) by
// the bar.
#pragma once

#include <vector>

#include "platform/base/Archive.h"
#include "platform/base/List.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/ui/core/Wnd.h"

class CComboBox;
class CEdit;
class CMFCToolBar;
class CDC;

#define TBBS_BUTTON 0x00000000
#define TBBS_SEPARATOR 0x00000001
#define TBBS_CHECKBOX 0x00000002
#define TBBS_CHECKED 0x00010000
#define TBBS_PRESSED 0x00020000
#define TBBS_DISABLED 0x00040000

class CMFCToolBarButton : public CObject {
    DECLARE_SERIAL(CMFCToolBarButton)
public:
    CMFCToolBarButton();
    CMFCToolBarButton(UINT uiID, int iImage, LPCTSTR lpszText = nullptr, BOOL bUserButton = FALSE,
                      BOOL bLocked = FALSE);
    ~CMFCToolBarButton() override;
    CMFCToolBarButton(const CMFCToolBarButton&) = delete;
    CMFCToolBarButton& operator=(const CMFCToolBarButton&) = delete;

    // Copies what the button is (command, image, text, style, and the data of the
    // derived class); never the window it is placed on.
    virtual void CopyFrom(const CMFCToolBarButton& src);
    void Serialize(CArchive& ar) override;

    // The button is placed on (or taken from, with null) a bar's window.
    virtual void OnChangeParentWnd(CWnd* pWndParent);
    // The bar laid the button out at rect (client coordinates of the bar).
    virtual void OnMove();
    virtual void OnShow(BOOL bShow);
    // The width the button takes on a bar whose plain buttons are defaultWidth wide.
    virtual int OnCalculateWidth(int defaultWidth) const;
    // A click on the button; FALSE lets the bar send its command.
    virtual BOOL OnClick(CWnd* pWnd, BOOL bDelay = TRUE);
    // A notification from the button's control; TRUE when it is a choice that sends
    // the button's command.
    virtual BOOL NotifyCommand(int iNotifyCode);
    // The window of the button's control, if it has one.
    virtual HWND GetHwnd() { return nullptr; }
    virtual void EnableWindow(BOOL bEnable = TRUE);
    virtual BOOL HasFocus() const { return FALSE; }
    virtual void OnDraw(CDC* pDC, const CRect& rect, BOOL bHighlight);

    BOOL IsSeparator() const { return (m_nStyle & TBBS_SEPARATOR) != 0; }
    int GetImage() const { return m_iImage; }
    void SetImage(int iImage) { m_iImage = iImage; }
    CRect Rect() const { return m_rect; }
    void SetRect(const CRect& rect);
    CWnd* GetParentWnd() const { return m_pWndParent; }
    CMFCToolBar* GetParentBar() const;

    UINT m_nID = 0;
    UINT m_nStyle = TBBS_BUTTON;
    CString m_strText;
    BOOL m_bText = FALSE;
    BOOL m_bImage = TRUE;
    BOOL m_bUserButton = FALSE;
    BOOL m_bLocked = FALSE;

protected:
    int m_iImage = -1;
    CRect m_rect;
    CWnd* m_pWndParent = nullptr;
};

// A combo box on a bar: the items live in the button and are given to the real combo
// box made when the button is placed.
class CMFCToolBarComboBoxButton : public CMFCToolBarButton {
    DECLARE_SERIAL(CMFCToolBarComboBoxButton)
public:
    CMFCToolBarComboBoxButton();
    CMFCToolBarComboBoxButton(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0);
    ~CMFCToolBarComboBoxButton() override;

    void CopyFrom(const CMFCToolBarButton& src) override;
    void Serialize(CArchive& ar) override;
    void OnChangeParentWnd(CWnd* pWndParent) override;
    void OnMove() override;
    void OnShow(BOOL bShow) override;
    int OnCalculateWidth(int defaultWidth) const override;
    BOOL OnClick(CWnd* pWnd, BOOL bDelay = TRUE) override;
    BOOL NotifyCommand(int iNotifyCode) override;
    HWND GetHwnd() override;
    void EnableWindow(BOOL bEnable = TRUE) override;
    BOOL HasFocus() const override;

    INT_PTR AddItem(LPCTSTR lpszItem, DWORD_PTR dwData = 0);
    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_items.size()); }
    LPCTSTR GetItem(int iIndex = -1) const;
    DWORD_PTR GetItemData(int iIndex = -1) const;
    int GetCurSel() const { return m_iSelIndex; }
    // Selects an item; with bNotify a placed button sends its command as a choice does.
    BOOL SelectItem(int iIndex, BOOL bNotify = TRUE);
    BOOL SelectItem(LPCTSTR lpszText);
    void RemoveAllItems();
    CString GetText() const;
    // The real combo box; null until the button is placed on a bar.
    CComboBox* GetComboBox() const { return m_pWndCombo; }
    DWORD GetComboStyle() const { return m_dwStyle; }

    // The width a combo button takes when none is given.
    static constexpr int kDefaultWidth = 150;

protected:
    void Fill();
    struct Item {
        CString text;
        DWORD_PTR data = 0;
    };
    std::vector<Item> m_items;
    int m_iSelIndex = -1;
    DWORD m_dwStyle = 0;
    int m_iWidth = kDefaultWidth;
    BOOL m_bEnabled = TRUE;
    CComboBox* m_pWndCombo = nullptr;
};

// An edit box on a bar: its text is kept in the button and follows every change.
class CMFCToolBarEditBoxButton : public CMFCToolBarButton {
    DECLARE_SERIAL(CMFCToolBarEditBoxButton)
public:
    CMFCToolBarEditBoxButton();
    CMFCToolBarEditBoxButton(UINT uiID, int iImage, DWORD dwStyle = ES_AUTOHSCROLL, int iWidth = 0);
    ~CMFCToolBarEditBoxButton() override;

    void CopyFrom(const CMFCToolBarButton& src) override;
    void Serialize(CArchive& ar) override;
    void OnChangeParentWnd(CWnd* pWndParent) override;
    void OnMove() override;
    void OnShow(BOOL bShow) override;
    int OnCalculateWidth(int defaultWidth) const override;
    BOOL OnClick(CWnd* pWnd, BOOL bDelay = TRUE) override;
    BOOL NotifyCommand(int iNotifyCode) override;
    HWND GetHwnd() override;
    void EnableWindow(BOOL bEnable = TRUE) override;
    BOOL HasFocus() const override;

    CString GetContents() const;
    void SetContents(const CString& sContents);
    CEdit* GetEditBox() const { return m_pWndEdit; }

    static constexpr int kDefaultWidth = 150;

protected:
    CString m_strContents;
    DWORD m_dwStyle = 0;
    int m_iWidth = kDefaultWidth;
    BOOL m_bEnabled = TRUE;
    CEdit* m_pWndEdit = nullptr;
};

// A button that drops a menu down. The button keeps its own copy of the menu; the
// commands chosen go to the message window when one is set, else through the frame.
class CMFCToolBarMenuButton : public CMFCToolBarButton {
    DECLARE_SERIAL(CMFCToolBarMenuButton)
public:
    CMFCToolBarMenuButton();
    CMFCToolBarMenuButton(UINT uiID, HMENU hMenu, int iImage, LPCTSTR lpszText = nullptr,
                          BOOL bUserButton = FALSE);
    ~CMFCToolBarMenuButton() override;

    void CopyFrom(const CMFCToolBarButton& src) override;
    void Serialize(CArchive& ar) override;
    BOOL OnClick(CWnd* pWnd, BOOL bDelay = TRUE) override;

    // Replaces the menu by a copy of hMenu (none with null).
    void CreateFromMenu(HMENU hMenu);
    // A new copy of the button's menu, owned by the caller; null without a menu.
    HMENU CreateMenu() const;
    HMENU GetMenuModel() const { return m_hMenu; }
    void SetMessageWnd(CWnd* pWndMessage) { m_pWndMessage = pWndMessage; }
    CWnd* GetMessageWnd() const { return m_pWndMessage; }

protected:
    HMENU m_hMenu = nullptr;
    CWnd* m_pWndMessage = nullptr;
};

namespace dyvex::ui {
// A deep copy of a menu model (submenus included).
HMENU CopyMenuModel(HMENU hMenu);
}  // namespace dyvex::ui

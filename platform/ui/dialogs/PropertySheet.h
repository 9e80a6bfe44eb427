// Property sheets: CPropertySheet/CMFCPropertySheet and their pages,
// CPropertyPage/CMFCPropertyPage.
//
// A sheet is a dialog of ours holding OK, Cancel, Apply and Help (Apply hidden by
// PSH_NOAPPLYNOW, Help shown only with PSH_HASHELP) and one page at a time. A page is a
// child dialog built from its template the first time it is shown (OnInitDialog, then
// OnSetActive); every page is sized to the largest page. Leaving a page asks its
// OnKillActive (the default reads and checks the controls with UpdateData(TRUE)), which
// can refuse the switch. OK runs the active page's OnKillActive, then OnOK of every page
// created so far in page order, then ends the sheet; Cancel runs OnCancel of every
// created page. The keyboard: Tab and the arrows move within the shown page and over
// the sheet's buttons; Return and Escape are the sheet's.
//
// CMFCPropertySheet adds the list look (a navigation list of page captions with their
// icons on the left, SetLook(PropSheetLook_List, width)) and a header band above the
// page drawn by the virtual OnDrawPageHeader (EnablePageHeader).
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/gdi/ImageList.h"

// m_psh.dwFlags
#define PSH_DEFAULT 0x00000000
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200
// m_psp.dwFlags
#define PSP_DEFAULT 0x00000000
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020
// The Apply button's id.
#define ID_APPLY_NOW 0x3021

typedef struct _PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    LPCWSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
} PROPSHEETHEADERW, PROPSHEETHEADER;

typedef struct _PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    LPCWSTR pszTitle;
} PROPSHEETPAGEW, PROPSHEETPAGE;

class CPropertySheet;
class CDC;
namespace dyvex::ui {
class SheetNavList;
}

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    // nIDCaption: a string resource shown as the page's caption instead of the template's.
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
    // A page that goes before its sheet leaves the sheet's list.
    ~CPropertyPage() override;

    // A template given as data instead of a resource.
    void SetTemplate(const dyvex::DialogTemplate& dialogTemplate);

    // Each time the page is shown. The default fills the controls again when the page
    // comes back (its OnInitDialog filled them the first time); FALSE keeps the page
    // that was shown before.
    virtual BOOL OnSetActive();
    // Before the page is left or OK closes the sheet; FALSE keeps the page. The default
    // reads and checks the controls (UpdateData(TRUE)).
    virtual BOOL OnKillActive();
    // OK of the sheet, on every page created so far. The default does nothing (a page
    // does not end the sheet).
    void OnOK() override;
    // Cancel of the sheet, on every page created so far. The default does nothing.
    void OnCancel() override;

    // The caption shown in the sheet (the title when PSP_USETITLE, else the template's).
    CString GetPageCaption() const;
    // The sheet the page was added to, or null.
    CPropertySheet* GetSheet() const { return m_pSheet; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    PROPSHEETPAGEW m_psp{};

private:
    friend class CPropertySheet;
    const dyvex::DialogTemplate* PageTemplate() const;
    void LoadCaption(UINT nIDCaption);

    dyvex::DialogTemplate m_pageTemplate;
    bool m_hasPageTemplate = false;
    CString m_strCaption;
    CPropertySheet* m_pSheet = nullptr;
    bool m_bFirstSetActive = true;
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    // The pages stay the caller's; they are shown in the order added.
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    // The shown page's index; before the sheet runs the start page, and after it ended
    // the page that was shown last.
    int GetActiveIndex() const;
    // FALSE when the shown page refuses to be left, or the new one to be shown.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCTSTR lpszText);

    // IDOK or IDCANCEL (or -1 when the sheet could not be made).
    INT_PTR DoModal() override;
    // Lays out the sheet and shows the start page; overrides call it first.
    BOOL OnInitDialog() override;
    // OK, Cancel and Apply as the buttons run them.
    void OnOK() override;
    void OnCancel() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    PROPSHEETHEADERW m_psh{};

    // Where the page, the header band and the navigation list sit (client coordinates).
    CRect GetPageRect() const { return m_rcPage; }
    CRect GetHeaderRect() const { return m_rcHeader; }
    // The navigation list of the list look (null in the tab look).
    CWnd* GetNavigationWnd() const;
    // The tab control of the tab look (null in the list look).
    CWnd* GetTabControl() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // What CMFCPropertySheet chooses.
    bool m_bListLook = false;
    int m_nNavWidth = 100;
    int m_nHeaderHeight = 0;
    HIMAGELIST m_hNavIcons = nullptr;
    // Draws the header band of page nPage; nothing here.
    virtual void PaintPageHeader(CDC* pDC, int nPage, CRect rectHeader);

private:
    friend class CPropertyPage;
    friend class dyvex::ui::SheetNavList;
    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
    dyvex::DialogTemplate BuildSheetTemplate() const;
    CSize LargestPageSize() const;
    void Layout();
    BOOL ShowPage(int nPage);
    bool CreatePageWindow(CPropertyPage* page);
    bool ApplyPages();
    HWND NextTabStop(HWND from, bool back) const;

    std::vector<CPropertyPage*> m_pages;
    CString m_strCaption;
    int m_nActive = -1;
    CRect m_rcPage;
    CRect m_rcHeader;
    std::unique_ptr<dyvex::ui::SheetNavList> m_pNav;
    std::unique_ptr<CWnd> m_pTab;
};

class CMFCPropertyPage : public CPropertyPage {
    DECLARE_DYNAMIC(CMFCPropertyPage)
public:
    CMFCPropertyPage() = default;
    explicit CMFCPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0) : CPropertyPage(nIDTemplate, nIDCaption) {}
    explicit CMFCPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0)
        : CPropertyPage(lpszTemplateName, nIDCaption)
    {
    }
};

class CMFCPropertySheet : public CPropertySheet {
    DECLARE_DYNAMIC(CMFCPropertySheet)
public:
    enum PropSheetLook {
        PropSheetLook_Tabs,
        PropSheetLook_OutlookBar,
        PropSheetLook_Tree,
        PropSheetLook_OneNoteTabs,
        PropSheetLook_List,
    };

    CMFCPropertySheet() = default;
    explicit CMFCPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
        : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
    {
    }
    explicit CMFCPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
        : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
    {
    }

    // Before the sheet runs. The list look and the tab look are built; the others show
    // as the list look, their nearest kin here.
    void SetLook(PropSheetLook look, int nNavControlWidth = 100);
    PropSheetLook GetLook() const { return m_look; }
    int GetNavBarWidth() const { return m_nNavWidth; }
    // A band of that height above the page, drawn by OnDrawPageHeader.
    void EnablePageHeader(int nHeaderHeight);
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    // The navigation icons: image i for page i. From a bitmap strip of cx-wide images
    // (clrTransparent made transparent), or a list the caller keeps.
    BOOL SetIconsList(UINT uiImageListResID, int cx, COLORREF clrTransparent = RGB(255, 0, 255));
    void SetIconsList(HIMAGELIST hIcons);

    // Draws the header band of page nPage in rectHeader; the default draws nothing.
    virtual void OnDrawPageHeader(CDC* pDC, int nPage, CRect rectHeader);

protected:
    void PaintPageHeader(CDC* pDC, int nPage, CRect rectHeader) override;

private:
    PropSheetLook m_look = PropSheetLook_Tabs;
    CImageList m_icons;
};

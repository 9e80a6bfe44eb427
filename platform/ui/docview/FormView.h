// CFormView: a view built from a dialog template. Its window is a child dialog
// (DS_CONTROL) holding the template's controls in tab order; the keyboard moves
// between them as in a dialog, after the frames had the chance to take their
// accelerators; control notifications route through the view, its document and its
// frame like any command; DoDataExchange binds controls to members (UpdateData).
#pragma once

#include "platform/base/DialogResource.h"
#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/docview/ScrollView.h"

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
protected:
    explicit CFormView(UINT nIDTemplate);
    explicit CFormView(LPCTSTR lpszTemplateName);

public:
    ~CFormView() override;

    // A template given as data instead of a resource (before Create).
    void SetTemplate(const dyvex::DialogTemplate& dialogTemplate);

    // Creates the form from its template in the place given; the template's size
    // becomes the scroll size. FALSE without a template.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    // Fills the controls from the members (UpdateData(FALSE)).
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The dialog font's base units.
    CSize GetBaseUnits() const { return m_baseUnits; }

    void OnSetFocus(CWnd* pOldWnd);
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

    UINT m_nIDHelp = 0;

protected:
    const dyvex::DialogTemplate* FindTemplate() const;

    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDTemplate = 0;
    dyvex::DialogTemplate m_ownTemplate;
    bool m_hasOwnTemplate = false;
    HFONT m_font = nullptr;
    CSize m_baseUnits{4, 8};
    // The control that had the focus when the view lost it, given it back on return.
    HWND m_hWndFocus = nullptr;

    DECLARE_MESSAGE_MAP()
};

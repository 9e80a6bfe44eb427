// CDialog: dialogs built from a DialogTemplate (a resource, or a template given as
// data), modal (DoModal runs a real modal loop; a responder answers or drives it first)
// or modeless (Create). Template positions are dialog units, converted with the dialog
// font's metrics: base x = ((width of "A…Za…z") / 26 + 1) / 2, base y = its height;
// pixels are dlu × base x / 4 across and dlu × base y / 8 down; the template's size is
// the client size. Controls are created in template order (the tab order), each gets
// WM_SETFONT, then the dialog WM_INITDIALOG.
#pragma once

#include "platform/base/DialogResource.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/DialogManager.h"

namespace dyvex::ui {
class ModalLoop;
}

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // A template given as data instead of a resource.
    void SetTemplate(const dyvex::DialogTemplate& dialogTemplate);

    // IDOK, IDCANCEL or the EndDialog result; -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const dyvex::DialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);
    // Ends a modal dialog's loop with nResult; hides a modeless dialog.
    void EndDialog(int nResult);

    // The default fills the controls (UpdateData(FALSE)); TRUE gives the focus to the
    // first tab stop.
    virtual BOOL OnInitDialog();
    // The default reads and checks the controls (UpdateData(TRUE)), then EndDialog(IDOK).
    virtual void OnOK();
    virtual void OnCancel();

    DWORD GetDefID() const;
    void SetDefID(UINT nID);
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void MapDialogRect(LPRECT lpRect) const;
    // The dialog font's base units (dialogs/Dialog.h's conversion).
    CSize GetBaseUnits() const { return m_baseUnits; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    const dyvex::DialogTemplate* FindTemplate() const;
    BOOL CreateFromTemplate(const dyvex::DialogTemplate& t, HWND hWndParent);

    dyvex::DialogTemplate m_ownTemplate;
    bool m_hasOwnTemplate = false;
    UINT m_nIDTemplate = 0;
    HFONT m_font = nullptr;
    CSize m_baseUnits{4, 8};
    dyvex::ui::ModalLoop* m_modalLoop = nullptr;
    bool m_modal = false;
    bool m_ended = false;
    int m_nModalResult = -1;
};

// The dialog units of a template converted to pixels with base units.
CRect DialogUnitsToPixels(int x, int y, int cx, int cy, CSize baseUnits);

namespace dyvex::ui {
// The font a template names and its base units, for the windows other than dialogs
// that are built from templates (form views).
HFONT CreateTemplateFont(const dyvex::DialogTemplate& t);
CSize MeasureTemplateBaseUnits(HFONT font);
// Creates a template's controls in a window made from it, in its font, and makes the
// first default push button the default; false when the window went away while its
// controls were made.
bool CreateTemplateItems(HWND self, const dyvex::DialogTemplate& t, HFONT font, CSize baseUnits);
// The window's own template when it has one, else the resource of that name.
const dyvex::DialogTemplate* FindTemplateFor(const dyvex::DialogTemplate* own, LPCTSTR name);
// An empty template for the layer's own modal dialogs: framed, captioned, in the
// usual dialog font.
dyvex::DialogTemplate ModalDialogTemplate(LPCWSTR caption, int cx, int cy);
}  // namespace dyvex::ui

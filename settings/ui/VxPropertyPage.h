// The base of every page of the options sheet: the banner strip at the top left, the
// program's GUI font, the "Default" button, and the page's option bindings with the
// pattern every page follows (bindings added in the constructor, loaded when the window
// is made, committed on OK, reverted on Cancel, reset by "Default").
#pragma once
#include <memory>
#include <vector>

#include "platform/base/DialogResource.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/dialogs/PropertySheet.h"
#include "settings/AppSettings.h"
#include "settings/ui/DlgBanner.h"
#include "settings/ui/OptionBindingSet.h"

class COptionsPropSheet;

// Control ids every page template has.
constexpr int IDC_OPTION_PAGE_BANNER = 1103;
constexpr int IDC_OPTION_PAGE_DEFAULT = 1096;

// A check box of a page tied to a boolean option member of the settings object.
struct TCheckBinding {
    int controlId;
    LPCWSTR label;
    int CAppSettings::*option;
    int optionId;
};

class CVxPropertyPage : public CMFCPropertyPage {
    DECLARE_DYNAMIC(CVxPropertyPage)
public:
    // The page's template is built by the page itself (MakePageTemplate) and handed to
    // SetTemplate; the id is the dialog id the page answers to.
    explicit CVxPropertyPage(UINT templateId);
    ~CVxPropertyPage() override;

    UINT GetTemplateId() const { return m_nTemplateId; }
    COptionBindingSet& Bindings() { return m_Bindings; }
    // The sheet the page runs in when it is the options sheet, else null.
    COptionsPropSheet* GetOptionsSheet() const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Runs after every activation of the page; nothing here or in the pages.
    virtual void OnActivated() {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // "Default": the page's options take their table defaults at once.
    virtual void OnDefault();
    void OnSize(UINT nType, int cx, int cy);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Adds check-box bindings in table order; the page values live in the page.
    void BindChecks(const TCheckBinding* rows, int count);
    void BindCheck(const TCheckBinding& row, COptionBindingSet::Callback callback = {});
    // The page value of a bound check box; null for another control.
    int* CheckValue(int controlId);
    // The settings object the page edits; pages are only made while one is installed.
    static CAppSettings& Settings();
    // Commits the bindings; OptionsChanged := 1 when a value differs from what was
    // loaded. Returns whether one did.
    int CommitChanges();
    // Takes the controls' values, gives every binding its default and commits them.
    int ResetAndCommit();
    // The Cancel of the pages that lay the compare windows out while open: the options
    // go back and the windows follow. Stops when the shown values fail their checks.
    void RevertAndRelayout();
    // Fills a style list with every style, the current one selected.
    static void FillStyleCombo(CComboBox& combo);
    // Runs the sheet's OK step when the page sits in the options sheet.
    void SheetOkStep();
    void SheetCancelStep();

    CDlgBanner m_Banner;
    COptionBindingSet m_Bindings;
    CWnd* m_pOwnerSheet = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    struct TCheckValue {
        int controlId;
        std::unique_ptr<int> value;
    };
    std::vector<TCheckValue> m_Checks;
    UINT m_nTemplateId;
};

// The main frame's repaints and layouts, when there is a main frame.
void RefreshActiveCompareFrame();
void RefreshFileCompareFrames();
void RelayoutCompareFrames();

// A page template: caption, banner text at the top left, "Default" at the top right.
// Pages append their own controls below the banner (from y = 22 dialog units).
dyvex::DialogTemplate MakePageTemplate(LPCWSTR caption, LPCWSTR banner);
// A check box's label broken into lines no wider than cx dialog units, and the height
// its box needs.
CString WrapCheckLabel(LPCWSTR text, int cx);
int CheckLabelHeight(const CString& label);
// Appends one check box per row, stacked downwards from (x, y); a label longer than the
// width takes two lines. Returns the y after the last box.
int AddCheckItems(dyvex::DialogTemplate& t, const TCheckBinding* rows, int count, int x, int y, int cx, int gap = 4);
// The width and height of every page template, in dialog units.
constexpr int kOptionPageWidth = 330;
constexpr int kOptionPageHeight = 250;

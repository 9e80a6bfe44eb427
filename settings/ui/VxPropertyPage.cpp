/*
 * Carries option values between the settings object, a page's own copies and its controls. Binding
 * a check box creates a page value that m_Bindings ties to a setting, while UpdateData moves that
 * value to or from the control. OK therefore has to read the controls, commit the bindings and
 * then run the sheet's step, in that order. Cancel reverts the bindings before the sheet restores
 * its styles, and the Default button commits immediately. The free functions at the end build the
 * page templates and lay out their check boxes.
 */
#include "settings/ui/VxPropertyPage.h"

#include <algorithm>

#include "platform/base/Styles.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "settings/AppServices.h"
#include "settings/ui/OptionsSheet.h"

IMPLEMENT_DYNAMIC(CVxPropertyPage, CMFCPropertyPage)

BEGIN_MESSAGE_MAP(CVxPropertyPage, CMFCPropertyPage)
    ON_BN_CLICKED(IDC_OPTION_PAGE_DEFAULT, &CVxPropertyPage::OnDefault)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CVxPropertyPage::CVxPropertyPage(UINT templateId) : m_nTemplateId(templateId) {}

CVxPropertyPage::~CVxPropertyPage() = default;

CAppSettings& CVxPropertyPage::Settings()
{
    return *GetAppSettings();
}

COptionsPropSheet* CVxPropertyPage::GetOptionsSheet() const
{
    return dynamic_cast<COptionsPropSheet*>(GetSheet());
}

void CVxPropertyPage::BindCheck(const TCheckBinding& row, COptionBindingSet::Callback callback)
{
    // The value lives on the heap because the binding keeps its address. m_Checks may move its
    // elements as it grows, but the int stays where it is.
    TCheckValue check{row.controlId, std::make_unique<int>(0)};
    m_Bindings.Add(check.value.get(), &(Settings().*row.option), row.optionId, std::move(callback));
    m_Checks.push_back(std::move(check));
}

void CVxPropertyPage::BindChecks(const TCheckBinding* rows, int count)
{
    for (int i = 0; i < count; ++i)
        BindCheck(rows[i]);
}

int* CVxPropertyPage::CheckValue(int controlId)
{
    for (TCheckValue& check : m_Checks)
        if (check.controlId == controlId)
            return check.value.get();
    return nullptr;
}

void CVxPropertyPage::DoDataExchange(CDataExchange* pDX)
{
    CMFCPropertyPage::DoDataExchange(pDX);
    // This runs at every UpdateData, and the banner control may be attached only once.
    if (!m_Banner.m_hWnd)
        DDX_Control(pDX, IDC_OPTION_PAGE_BANNER, m_Banner);
    for (TCheckValue& check : m_Checks)
        DDX_Check(pDX, check.controlId, *check.value);
}

BOOL CVxPropertyPage::OnInitDialog()
{
    CMFCPropertyPage::OnInitDialog();
    // Until this is set, OnSize has no sheet to measure against and returns early.
    m_pOwnerSheet = GetParent();
    // Values may have changed elsewhere since the page was built.
    m_Bindings.Load();
    return TRUE;
}

void CVxPropertyPage::SheetOkStep()
{
    if (COptionsPropSheet* sheet = GetOptionsSheet())
        sheet->OkStep();
}

void CVxPropertyPage::SheetCancelStep()
{
    if (COptionsPropSheet* sheet = GetOptionsSheet())
        sheet->CancelStep();
}

int CVxPropertyPage::CommitChanges()
{
    int flag = 0;
    m_Bindings.Commit(flag);
    // The flag is only ever raised here, so a page without changes does not hide those of an
    // earlier page.
    if (flag)
        Settings().OptionsChanged = 1;
    return flag;
}

int CVxPropertyPage::ResetAndCommit()
{
    // The page values are brought in line with the controls before the defaults replace them. The
    // controls still show the old values afterwards, so OnDefault refreshes them.
    UpdateData(TRUE);
    int flag = 0;
    m_Bindings.ResetToDefaults(flag);
    m_Bindings.Commit(flag);
    return flag;
}

void CVxPropertyPage::RevertAndRelayout()
{
    if (!UpdateData(TRUE))
        return;
    int flag = 0;
    m_Bindings.Revert(flag);
    // Raising StylesChanged lets a following CancelStep restore the styles, as it returns early
    // when neither the style nor the font flag is up.
    if (flag) {
        RelayoutCompareFrames();
        Settings().StylesChanged = 1;
    }
}

void CVxPropertyPage::FillStyleCombo(CComboBox& combo)
{
    CAppSettings& s = Settings();
    combo.ResetContent();
    for (POSITION pos = s.m_StyleList.GetHeadPosition(); pos;) {
        CVxStyleItem* style = s.m_StyleList.GetNext(pos);
        // The returned index is used because a sorted combo box may insert the name anywhere. The
        // item data points at the live style, so the combo must be refilled once the list has been
        // rebuilt, as CancelStep does.
        const int at = combo.AddString(style->m_strName);
        combo.SetItemData(at, reinterpret_cast<DWORD_PTR>(style));
        if (style == s.m_pCurrentStyle)
            combo.SetCurSel(at);
    }
}

void RefreshActiveCompareFrame()
{
    if (dyvex::IMainFrameServices* frame = dyvex::GetMainFrame())
        frame->RefreshActiveFrame();
}

void RefreshFileCompareFrames()
{
    if (dyvex::IMainFrameServices* frame = dyvex::GetMainFrame())
        frame->RefreshFileCompareFrames();
}

void RelayoutCompareFrames()
{
    if (dyvex::IMainFrameServices* frame = dyvex::GetMainFrame())
        frame->RelayoutCompareFrames();
}

void CVxPropertyPage::OnOK()
{
    // Committing before this would store the values from before the user's last edits, and running
    // the sheet's step before the commit would save too early.
    UpdateData(TRUE);
    CommitChanges();
    SheetOkStep();
}

void CVxPropertyPage::OnCancel()
{
    int flag = 0;
    m_Bindings.Revert(flag);
    SheetCancelStep();
    // Lowered only now, because CancelStep reads this flag to decide whether the styles need
    // restoring.
    Settings().FontsChanged = 0;
}

void CVxPropertyPage::OnDefault()
{
    if (ResetAndCommit())
        Settings().OptionsChanged = 1;
    UpdateData(FALSE);
}

void CVxPropertyPage::OnSize(UINT, int, int)
{
    if (!m_Banner.m_hWnd || !m_pOwnerSheet || !m_pOwnerSheet->m_hWnd)
        return;
    // The banner reaches to 10 pixels short of the sheet's right edge.
    CRect sheet;
    m_pOwnerSheet->GetWindowRect(&sheet);
    CRect banner;
    m_Banner.GetWindowRect(&banner);
    ScreenToClient(&banner);
    CRect bannerScreen;
    m_Banner.GetWindowRect(&bannerScreen);
    // With the sheet's right edge at 800 and the banner starting at 207, the width is 583. All of
    // these are screen coordinates.
    int width = sheet.right - bannerScreen.left - 10;
    // The strip stops short of "Default" so it never paints over the button.
    if (CWnd* button = GetDlgItem(IDC_OPTION_PAGE_DEFAULT)) {
        CRect buttonScreen;
        button->GetWindowRect(&buttonScreen);
        // The button limits the width only if the two overlap vertically. A button starting at 600
        // then gives 600 - 207 - 4 = 389.
        if (buttonScreen.top < bannerScreen.bottom && buttonScreen.bottom > bannerScreen.top)
            width = std::min<int>(width, buttonScreen.left - bannerScreen.left - 4);
    }
    // SWP_NOMOVE makes the zero position meaningless, so only the width changes. A width of 0 or
    // less leaves the banner as it is.
    if (width > 0)
        m_Banner.SetWindowPos(nullptr, 0, 0, width, banner.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CVxPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CMFCPropertyPage::WindowProc(message, wParam, lParam);
    if (message == WM_ACTIVATE)
        OnActivated();
    return result;
}

dyvex::DialogTemplate MakePageTemplate(LPCWSTR caption, LPCWSTR banner)
{
    dyvex::DialogTemplate t;
    t.style = WS_CHILD | WS_CAPTION | DS_CONTROL | DS_SETFONT;
    t.cx = kOptionPageWidth;
    t.cy = kOptionPageHeight;
    t.caption = caption;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    // The button starts at 330 - 57 = 273 and ends at 323, 7 units from the right edge.
    t.items = {
        dyvex::MakeDialogItem(dyvex::DialogClass::kStatic, IDC_OPTION_PAGE_BANNER, banner, SS_LEFT | SS_NOPREFIX, 7, 7,
                              240, 10),
        dyvex::MakeDialogItem(dyvex::DialogClass::kButton, IDC_OPTION_PAGE_DEFAULT, L"Default",
                              BS_PUSHBUTTON | WS_TABSTOP, kOptionPageWidth - 57, 5, 50, 14),
    };
    return t;
}

// A width of 160 leaves (160 - 12) / 4 = 37 characters a line; very narrow widths still get 8.
CString WrapCheckLabel(LPCWSTR text, int cx)
{
    // About 4 dialog units a character in the dialog font.
    const int fits = std::max((cx - 12) / 4, 8);
    CString rest = text;
    CString label;
    // Broken by hand at spaces: the check box draws the text it is given.
    while (rest.GetLength() > fits) {
        // The search starts at index fits itself, so a line of exactly that length is allowed when
        // a space follows it.
        int cut = fits;
        while (cut > 0 && rest[cut] != L' ')
            --cut;
        // No space to break at: the rest stays whole, even if it is too long, rather than losing a
        // character.
        if (cut == 0)
            break;
        label += rest.Left(cut) + L"\n";
        // Skips the space, which the line break replaces.
        rest = rest.Mid(cut + 1);
    }
    return label + rest;
}

int CheckLabelHeight(const CString& label)
{
    int lines = 1;
    for (int i = 0; i < label.GetLength(); ++i)
        lines += label[i] == L'\n';
    // One line needs 10 units, two need 18 and three 27.
    return lines == 1 ? 10 : lines * 9;
}

int AddCheckItems(dyvex::DialogTemplate& t, const TCheckBinding* rows, int count, int x, int y, int cx, int gap)
{
    for (int i = 0; i < count; ++i) {
        const CString label = WrapCheckLabel(rows[i].label, cx);
        const int cy = CheckLabelHeight(label);
        t.items.push_back(dyvex::MakeDialogItem(dyvex::DialogClass::kButton, rows[i].controlId, label,
                                                BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, x, y, cx, cy));
        // From y = 22 with a gap of 4, a single-line box moves y to 36 and a two-line box after it
        // to 58. The returned y therefore already includes the last gap.
        y += cy + gap;
    }
    return y;
}

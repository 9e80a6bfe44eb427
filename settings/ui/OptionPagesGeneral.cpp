// The General and Popular pages.
#include "platform/base/Styles.h"
#include "platform/ui/dialogs/FolderPicker.h"
#include "settings/AppServices.h"
#include "settings/FileHelpers.h"
#include "settings/ui/OptionPages.h"
#include "settings/ui/OptionsSheet.h"
#include "settings/ui/DlgEditName.h"

namespace {

using namespace dyvex::DialogClass;
using dyvex::MakeDialogItem;

// The chosen entry goes into the settings exactly as listed, so the leading dot is part of the
// stored value.
constexpr LPCWSTR kExtensions[] = {L".bmp", L".gif", L".jpg", L".png"};
// The % fields are not expanded on this page: OnDefault puts the text into the name edit as it
// stands, and OnOK stores whatever the edit holds.
constexpr LPCWSTR kDefaultSnapshotName = L"snapshot_%Y_%M_%D_%h_%m_%s";

// Creation order is also the tab order and the order in which a radio group is read, so a new
// control has to be added at its place on the page, not at the end.
dyvex::DialogTemplate MakeGeneralTemplate()
{
    dyvex::DialogTemplate t = MakePageTemplate(L"General", L"General Settings");
    auto add = [&](LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy) {
        t.items.push_back(MakeDialogItem(cls, id, text, style, x, y, cx, cy));
    };
    // Labels and group boxes share the id -1 because no code looks them up later.
    add(kStatic, -1, L"Max number of history list", SS_LEFT, 14, 28, 110, 10);
    add(kEdit, COpPageGeneral::kHistoryEdit, L"", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 128, 26, 40,
        13);
    add(kButton, 1147, L"Close application when closing the last tab", BS_AUTOCHECKBOX | WS_TABSTOP, 14, 44, 300, 10);
    add(kButton, -1, L"Do Compare", BS_GROUPBOX, 7, 60, kOptionPageWidth - 14, 52);
    // WS_GROUP opens the radio group, and the two buttons after it join by not having the style.
    // Their index follows creation order, not the ids: 1155 is 0, 1153 is 1 and 1154 is 2.
    add(kButton, 1155, L"Immediately after selecting one file or folder in path bar",
        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 72, 300, 10);
    add(kButton, 1153, L"After selecting two files or folders in path bar", BS_AUTORADIOBUTTON, 14, 84, 300, 10);
    add(kButton, 1154, L"Manually when clicking \"Refresh\" button or press F5", BS_AUTORADIOBUTTON, 14, 96, 300, 10);
    add(kButton, -1, L"Snapshot", BS_GROUPBOX, 7, 118, kOptionPageWidth - 14, 112);
    // WS_GROUP here ends the radio group above; without it the group would run on into the
    // snapshot controls.
    add(kButton, 1148, L"Don't prompt the control dialog while starting snapshot",
        BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 14, 130, 300, 10);
    add(kButton, COpPageGeneral::kShadowCheck, L"Create object with shadow", BS_AUTOCHECKBOX | WS_TABSTOP, 14, 144, 300,
        10);
    add(kButton, COpPageGeneral::kClipboardCheck, L"Click 'OK' to save into clipboard", BS_AUTOCHECKBOX | WS_TABSTOP, 14,
        158, 300, 10);
    add(kButton, COpPageGeneral::kFileCheck, L"Click 'OK' to save into file", BS_AUTOCHECKBOX | WS_TABSTOP, 14, 172,
        300, 10);
    add(kStatic, -1, L"File path:", SS_LEFT, 24, 188, 40, 10);
    add(kEdit, COpPageGeneral::kPathEdit, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 66, 186, 220, 13);
    add(kButton, COpPageGeneral::kBrowseButton, L"...", BS_PUSHBUTTON | WS_TABSTOP, 290, 186, 20, 13);
    add(kStatic, -1, L"File name:", SS_LEFT, 24, 206, 40, 10);
    add(kEdit, COpPageGeneral::kNameEdit, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 66, 204, 180, 13);
    // CBS_SORT lets the list place its own entries, so an extension is looked up by text and never
    // by its index in kExtensions.
    add(kComboBox, COpPageGeneral::kExtensionList, L"", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 250,
        204, 60, 60);
    return t;
}

// Gives an empty string when nothing is selected, since GetCurSel then returns -1, which is no
// valid index for GetLBText.
CString SelectedText(const CComboBox& combo)
{
    CString text;
    const int sel = combo.GetCurSel();
    if (sel >= 0)
        combo.GetLBText(sel, text);
    return text;
}

} // namespace

// The file check needs a handler because it switches other controls on and off. The shadow and
// clipboard checks have none: OnOK reads their state when it is needed.
BEGIN_MESSAGE_MAP(COpPageGeneral, CVxPropertyPage)
    ON_BN_CLICKED(COpPageGeneral::kFileCheck, &COpPageGeneral::UpdateEnabledState)
    ON_BN_CLICKED(COpPageGeneral::kBrowseButton, &COpPageGeneral::OnBrowse)
END_MESSAGE_MAP()

COpPageGeneral::COpPageGeneral() : CVxPropertyPage(IDD_OPPAGE_GENERAL)
{
    SetTemplate(MakeGeneralTemplate());
    CAppSettings& s = Settings();
    // The four bound values travel through page members and DoDataExchange. The remaining snapshot
    // settings have no binding and are moved by hand in OnInitDialog and OnOK.
    m_Bindings.AddUnsigned(&m_nHistory, &s.GeneralAmountHistory, 4);
    m_Bindings.Add(&m_nCloseApp, &s.GeneralIsCloseAppWhen, 6);
    m_Bindings.Add(&m_nCompareWhen, &s.GeneralTypeWhenCompare, 7);
    m_Bindings.Add(&m_nSnapshotDontPrompt, &s.SnapshotDontPrompt, 86);
    m_Bindings.Load();
}

// Runs in both directions. The combo box is attached on the first pass, which the base
// OnInitDialog triggers, so the list can be filled right after that call.
void COpPageGeneral::DoDataExchange(CDataExchange* pDX)
{
    CVxPropertyPage::DoDataExchange(pDX);
    if (!m_Extensions.m_hWnd)
        DDX_Control(pDX, kExtensionList, m_Extensions);
    // The exchange works on a UINT local. When saving, a value outside 1 to 256 makes the DDV call
    // throw, so the assignment below is skipped and m_nHistory keeps its old value: typing 300
    // makes UpdateData return FALSE. When loading, the range check does not stop the exchange.
    UINT history = m_nHistory;
    DDX_Text(pDX, kHistoryEdit, history);
    DDV_MinMaxUInt(pDX, history, 1, 256);
    m_nHistory = history;
    DDX_Check(pDX, 1147, m_nCloseApp);
    DDX_Radio(pDX, kCompareRadioFirst, m_nCompareWhen);
    DDX_Check(pDX, 1148, m_nSnapshotDontPrompt);
}

BOOL COpPageGeneral::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    // Stored values may lie above what the page can show. They are cut here, after the base call
    // has already filled the controls once, and the UpdateData(FALSE) at the end shows the
    // corrected values.
    if (m_nHistory > 256)
        m_nHistory = 256;
    // The radio group has three buttons, so 2 is the highest index it can show.
    if (m_nCompareWhen > 2)
        m_nCompareWhen = 2;
    CAppSettings& s = Settings();
    CComboBox* list = &m_Extensions;
    for (LPCWSTR ext : kExtensions)
        list->AddString(ext);
    // A stored extension that is not in the list is replaced by .png in the settings too, not just
    // on screen, so the selection and the setting agree from here on. The search ignores case.
    int sel = list->FindStringExact(-1, s.SavingFileNameExt);
    if (sel < 0) {
        sel = list->FindStringExact(-1, L".png");
        s.SavingFileNameExt = L".png";
    }
    list->SetCurSel(sel);
    SetDlgItemText(kPathEdit, s.SavingPath);
    SetDlgItemText(kNameEdit, s.SavingFileName);
    CheckDlgButton(kShadowCheck, s.DrawObjectShadow ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kClipboardCheck, s.SavingClipbox ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kFileCheck, s.SavingFile ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no BN_CLICKED, so the enabled state has to be brought in line by hand
    // after the check is set from code.
    UpdateEnabledState();
    UpdateData(FALSE);
    return TRUE;
}

// Path, name and extension matter only when saving to a file, so they follow the file check.
// Disabled controls keep their text, and OnOK still stores it.
void COpPageGeneral::UpdateEnabledState()
{
    const BOOL toFile = IsDlgButtonChecked(kFileCheck) == BST_CHECKED;
    for (int id : {kPathEdit, kNameEdit, kExtensionList})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(toFile);
}

// The dialog starts in the folder now typed in the edit. The pick goes into the edit alone and
// reaches the settings in OnOK; a cancelled dialog leaves the text as it was.
void COpPageGeneral::OnBrowse()
{
    CString start;
    GetDlgItemText(kPathEdit, start);
    CShellManager shell;
    CString folder;
    if (shell.BrowseForFolder(folder, this, start, L"Pick a Directory", BIF_RETURNONLYFSDIRS))
        SetDlgItemText(kPathEdit, folder);
}

void COpPageGeneral::OnOK()
{
    // Nothing is stored and the sheet's OK step is not reached when validation fails, so the user
    // stays on the page with the bad value.
    if (!UpdateData(TRUE))
        return;
    CAppSettings& s = Settings();
    CommitChanges();
    s.DrawObjectShadow = IsDlgButtonChecked(kShadowCheck) == BST_CHECKED;
    s.SavingClipbox = IsDlgButtonChecked(kClipboardCheck) == BST_CHECKED;
    s.SavingFile = IsDlgButtonChecked(kFileCheck) == BST_CHECKED;
    GetDlgItemText(kPathEdit, s.SavingPath);
    GetDlgItemText(kNameEdit, s.SavingFileName);
    s.SavingFileNameExt = SelectedText(m_Extensions);
    SheetOkStep();
}

// The bound values are reset and committed at once. The controls set below the if block have no
// binding, so their defaults exist only on screen until OnOK reads them back.
void COpPageGeneral::OnDefault()
{
    if (ResetAndCommit()) {
        UpdateData(FALSE);
        Settings().OptionsChanged = 1;
    }
    CheckDlgButton(kShadowCheck, BST_CHECKED);
    CheckDlgButton(kClipboardCheck, BST_CHECKED);
    CheckDlgButton(kFileCheck, BST_CHECKED);
    SetDlgItemText(kPathEdit, GetDesktopFolder());
    SetDlgItemText(kNameEdit, kDefaultSnapshotName);
    m_Extensions.SetCurSel(m_Extensions.FindStringExact(-1, L".png"));
    UpdateEnabledState();
}

// ---- Popular --------------------------------------------------------------------------

namespace {

// One table drives both the controls and their bindings: the entries give the control id, the
// label and the settings field. The member pointers let it be built without a settings object.
const TCheckBinding kPopularChecks[] = {
    {1088, L"Extend tooltip beyond the bounds of the current dialog/application if any",
     &CAppSettings::GeneralExtendedTip, 9},
    {1092,
     L"Show \"Close\" button on active tab, which is available after restarting the application",
     &CAppSettings::PopActiveTabCloseBtn, 10},
};

dyvex::DialogTemplate MakePopularTemplate()
{
    dyvex::DialogTemplate t = MakePageTemplate(L"Popular", L"Select your popular ...");
    t.items.push_back(MakeDialogItem(kButton, -1, L"Style", BS_GROUPBOX, 7, 26, kOptionPageWidth - 14, 40));
    t.items.push_back(MakeDialogItem(kStatic, -1, L"Style:", SS_LEFT, 14, 42, 24, 10));
    t.items.push_back(MakeDialogItem(kComboBox, COpPagePopular::kStyleList, L"",
                                     CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 40, 40, 110, 80));
    t.items.push_back(MakeDialogItem(kButton, COpPagePopular::kNewButton, L"New", BS_PUSHBUTTON | WS_TABSTOP, 156, 40,
                                     36, 14));
    t.items.push_back(MakeDialogItem(kButton, COpPagePopular::kRenameButton, L"Rename", BS_PUSHBUTTON | WS_TABSTOP, 196,
                                     40, 40, 14));
    t.items.push_back(MakeDialogItem(kButton, COpPagePopular::kDeleteButton, L"Del", BS_PUSHBUTTON | WS_TABSTOP, 240,
                                     40, 30, 14));
    t.items.push_back(MakeDialogItem(kButton, COpPagePopular::kResetButton, L"Reset All", BS_PUSHBUTTON | WS_TABSTOP,
                                     274, 40, 42, 14));
    // The count 2 must match the number of entries in kPopularChecks, and the constructor binds
    // the same entries by index.
    AddCheckItems(t, kPopularChecks, 2, 14, 76, kOptionPageWidth - 28);
    return t;
}

} // namespace

BEGIN_MESSAGE_MAP(COpPagePopular, CVxPropertyPage)
    ON_CBN_SELCHANGE(COpPagePopular::kStyleList, &COpPagePopular::OnStyleChosen)
    ON_BN_CLICKED(COpPagePopular::kNewButton, &COpPagePopular::OnNewStyle)
    ON_BN_CLICKED(COpPagePopular::kRenameButton, &COpPagePopular::OnRenameStyle)
    ON_BN_CLICKED(COpPagePopular::kDeleteButton, &COpPagePopular::OnDeleteStyle)
    ON_BN_CLICKED(COpPagePopular::kResetButton, &COpPagePopular::OnResetStyles)
END_MESSAGE_MAP()

COpPagePopular::COpPagePopular() : CVxPropertyPage(IDD_OPPAGE_POPULAR)
{
    SetTemplate(MakePopularTemplate());
    CAppSettings& s = Settings();
    // The tooltip check carries an extra action on the settings; the Close button check has none
    // and, as its label says, shows after a restart.
    BindCheck(kPopularChecks[0], [&s] { s.ApplyExtendedTooltips(); });
    BindCheck(kPopularChecks[1]);
    m_Bindings.Load();
}

void COpPagePopular::DoDataExchange(CDataExchange* pDX)
{
    CVxPropertyPage::DoDataExchange(pDX);
    if (!m_Styles.m_hWnd)
        DDX_Control(pDX, kStyleList, m_Styles);
}

void COpPagePopular::FillStyles()
{
    FillStyleCombo(m_Styles);
}

BOOL COpPagePopular::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    FillStyles();
    UpdateData(FALSE);
    return TRUE;
}

// The Color page can change the default style while this page is hidden, so the selection is taken
// from the settings again whenever the page comes to the front.
BOOL COpPagePopular::OnSetActive()
{
    const BOOL result = CVxPropertyPage::OnSetActive();
    if (m_Styles.m_hWnd)
        m_Styles.SetCurSel(m_Styles.FindString(-1, Settings().GeneralDefaultStyle));
    return result;
}

void COpPagePopular::OnStyleChosen()
{
    CAppSettings& s = Settings();
    const int sel = m_Styles.GetCurSel();
    if (sel < 0)
        return;
    CString text;
    m_Styles.GetLBText(sel, text);
    // Choosing the style already in use ends here, which spares a redraw and leaves StylesChanged
    // untouched.
    if (text == s.GeneralDefaultStyle)
        return;
    // The item data holds a plain pointer to the style in the settings' list. The combo box does
    // not own it, so an entry must go away together with its style.
    s.m_pCurrentStyle = reinterpret_cast<CVxStyleItem*>(m_Styles.GetItemData(sel));
    s.GeneralDefaultStyle = text;
    s.StylesChanged = 1;
    RefreshActiveCompareFrame();
}

// The name is both input and output: it fills the edit at the start and is overwritten only on OK,
// so a cancelled dialog leaves the caller's text unchanged.
bool COpPagePopular::AskStyleName(CString& name)
{
    CDlgEditName dlg(this);
    dlg.m_Caption = L"New a style:";
    dlg.m_Label = L"Name:";
    dlg.m_Name = name;
    if (dlg.DoModal() != IDOK)
        return false;
    name = dlg.m_Name;
    return true;
}

// The new style starts as a copy of the current one and becomes current itself. Nothing is
// allocated until the name has passed both checks, so the early returns have nothing to free.
void COpPagePopular::OnNewStyle()
{
    CAppSettings& s = Settings();
    CString name;
    if (!AskStyleName(name))
        return;
    if (name.IsEmpty()) {
        dyvex::AppMessageBox(L"The style name cannot be empty.", MB_OK);
        return;
    }
    // Names are compared without case, so "dark" is refused when "Dark" exists.
    if (s.m_StyleList.FindIf([&](const CVxStyleItem* style) { return style->m_strName.CompareNoCase(name) == 0; })) {
        CString message;
        message.Format(L"The name \"%s\" exists.", name.GetString());
        dyvex::AppMessageBox(message, MB_OK);
        return;
    }
    auto* style = new CVxStyleItem;
    if (s.m_pCurrentStyle)
        style->Copy(*s.m_pCurrentStyle);
    // The names are set after Copy, so they hold whatever Copy has taken over from the source
    // style.
    style->m_strName = name;
    style->m_strInternalName = name;
    // From here the style belongs to the list; OnDeleteStyle is the place that takes one out again
    // and frees it.
    s.m_StyleList.AddTail(style);
    s.m_pCurrentStyle = style;
    s.GeneralDefaultStyle = name;
    // The entry needs its pointer as item data, because OnStyleChosen and OnDeleteStyle get the
    // style from there and not by name.
    const int at = m_Styles.AddString(name);
    m_Styles.SetItemData(at, reinterpret_cast<DWORD_PTR>(style));
    m_Styles.SetCurSel(at);
    s.StylesChanged = 1;
}

void COpPagePopular::OnRenameStyle()
{
    CAppSettings& s = Settings();
    CVxStyleItem* style = s.m_pCurrentStyle;
    if (!style)
        return;
    // "Default" has to keep its name: OnDeleteStyle recognises the protected style by it and falls
    // back to it.
    if (style->m_strName.CompareNoCase(L"Default") == 0) {
        CString message;
        message.Format(L"The style name \"%s\" cannot be modified.", style->m_strName.GetString());
        dyvex::AppMessageBox(message, MB_OK);
        return;
    }
    CString name = style->m_strName;
    if (!AskStyleName(name) || name == s.GeneralDefaultStyle)
        return;
    style->m_strName = name;
    style->m_strInternalName = name;
    s.GeneralDefaultStyle = name;
    // A combo box entry cannot change its text in place, so it is deleted and inserted again at
    // the same index. Deleting also drops the item data and the selection, hence both are set
    // anew.
    const int sel = m_Styles.GetCurSel();
    if (sel >= 0) {
        m_Styles.DeleteString(static_cast<UINT>(sel));
        m_Styles.InsertString(sel, name);
        m_Styles.SetItemData(sel, reinterpret_cast<DWORD_PTR>(style));
        m_Styles.SetCurSel(sel);
    }
    s.StylesChanged = 1;
}

// Removes the current style from the combo box and the list, then makes a neighbouring entry
// current.
void COpPagePopular::OnDeleteStyle()
{
    CAppSettings& s = Settings();
    CVxStyleItem* style = s.m_pCurrentStyle;
    if (!style)
        return;
    if (style->m_strName.CompareNoCase(L"Default") == 0) {
        dyvex::AppMessageBox(L"The style \"Default\" cannot be deleted.", MB_OK);
        return;
    }
    int i = m_Styles.GetCurSel();
    if (i < 0)
        return;
    m_Styles.DeleteString(static_cast<UINT>(i));
    // The next entry has moved up into the freed index and gets selected. If the last one went,
    // the index steps back: deleting entry 2 of three leaves a count of 2, so 1 is selected.
    if (i == m_Styles.GetCount())
        --i;
    // The pointer leaves the list before the object is freed, so the list never holds a dangling
    // entry.
    if (POSITION at = s.m_StyleList.Find(style))
        s.m_StyleList.RemoveAt(at);
    delete style;
    m_Styles.SetCurSel(i);
    // The current style must point to a live object again before the compare frame is refreshed
    // below.
    s.m_pCurrentStyle = reinterpret_cast<CVxStyleItem*>(m_Styles.GetItemData(i));
    s.GeneralDefaultStyle = s.m_pCurrentStyle ? s.m_pCurrentStyle->m_strName : CString(L"Default");
    RefreshActiveCompareFrame();
    s.StylesChanged = 1;
}

void COpPagePopular::OnResetStyles()
{
    CAppSettings& s = Settings();
    // Cleared before the import works on the list, so the pointer cannot refer to a style that the
    // import replaces. The first style of the resulting list then becomes current.
    s.m_pCurrentStyle = nullptr;
    s.ImportStyles(&s.m_StyleList);
    s.m_pCurrentStyle = s.m_StyleList.IsEmpty() ? nullptr : s.m_StyleList.GetHead();
    FillStyles();
    m_Styles.SetCurSel(0);
    if (s.m_pCurrentStyle)
        s.GeneralDefaultStyle = s.m_pCurrentStyle->m_strName;
    RefreshActiveCompareFrame();
    s.StylesChanged = 1;
}

// Resets only the two bound checks; the style list is left to the Reset All button. StylesChanged
// is handed in as the flag through which the bindings report a change.
void COpPagePopular::OnDefault()
{
    CAppSettings& s = Settings();
    m_Bindings.ResetToDefaults(s.StylesChanged);
    m_Bindings.Commit(s.StylesChanged);
    UpdateData(FALSE);
}

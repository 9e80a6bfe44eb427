/*
 * Runs a modal dialog that turns a picked or typed name into a section and a side. The constructor
 * files the sections of both sides into name-ordered maps; the window's set-up creates the combo
 * box, and Refresh fills it from the map of the chosen side. A radio click changes m_nSide and
 * refills the list. OnOK resolves the text to a list index, reads the section from that item's
 * data and leaves it in m_pChosen beside m_nSide. FillList keeps list index and map position
 * equal, and the lookup rests on that.
 */
#include "compare/ui/DlgGoToSection.h"

#include "diff/ObjectPair.h"
#include "parse/CodeDomain.h"
#include "parse/ObjectTreeNames.h"
#include "platform/base/Styles.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/DC.h"
#include "settings/AppSettings.h"
#include "settings/GeneralHelpers.h"

namespace {

const wchar_t* const kNotFound =
    L"Don't find the input section name.\nPlease input again or select through the drop-down list box";

// The section list is not among these items: OnInitDialog creates it at run time in the gap below
// the label, so moving the label moves the list too.
dyvex::DialogTemplate MakeGoToSectionTemplate()
{
    using namespace dyvex::DialogClass;
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Go to Section", 352, 86);
    t.items = {
        dyvex::MakeDialogItem(kButton, 0xFFFF, L"", BS_GROUPBOX, 4, 2, 344, 80),
        dyvex::MakeDialogItem(kStatic, CGoToSymbolDlg::kListLabel, L"Select Section (Ordered by Name)", SS_LEFT, 12,
                              10, 270, 10),
        dyvex::MakeDialogItem(kButton, IDOK, L"Go", BS_DEFPUSHBUTTON | WS_TABSTOP, 296, 22, 44, 14),
        dyvex::MakeDialogItem(kStatic, 0xFFFF, L"Side:", SS_LEFT, 12, 44, 25, 10),
        dyvex::MakeDialogItem(kButton, CGoToSymbolDlg::kLeftRadio, L"Left", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                              40, 43, 40, 10),
        dyvex::MakeDialogItem(kButton, CGoToSymbolDlg::kRightRadio, L"Right", BS_AUTORADIOBUTTON, 85, 43, 40, 10),
        dyvex::MakeDialogItem(kButton, CGoToSymbolDlg::kAutoGoCheck, L"Auto do after selected",
                              BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 135, 43, 100, 10),
        dyvex::MakeDialogItem(kButton, CGoToSymbolDlg::kRegexCheck, L"Use regular expression",
                              BS_AUTOCHECKBOX | WS_TABSTOP, 240, 43, 100, 10),
        dyvex::MakeDialogItem(kStatic, CGoToSymbolDlg::kStatusLine, L"", SS_LEFT, 12, 58, 328, 20),
    };
    return t;
}

CAppSettings* Options() { return GetAppSettings(); }

// The short name a typed text is compared with.
CString ShortName(const CCodeObject* object)
{
    // A domain is compared by its display name, another object by its plain name, and a null
    // object by an empty text.
    if (const auto* domain = dynamic_cast<const CCodeDomain*>(object))
        return domain->GetDisplayName(false);
    return object ? object->GetName() : CString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CGoToSymbolDlg, CStatusLineDialog)
    ON_BN_CLICKED(CGoToSymbolDlg::kLeftRadio, &CGoToSymbolDlg::OnLeft)
    ON_BN_CLICKED(CGoToSymbolDlg::kRightRadio, &CGoToSymbolDlg::OnRight)
    ON_BN_CLICKED(CGoToSymbolDlg::kAutoGoCheck, &CGoToSymbolDlg::OnAutoGo)
    ON_BN_CLICKED(CGoToSymbolDlg::kRegexCheck, &CGoToSymbolDlg::OnUseRegex)
    ON_CBN_SELCHANGE(CGoToSymbolDlg::kSectionList, &CGoToSymbolDlg::OnSelChange)
END_MESSAGE_MAP()

CGoToSymbolDlg::CGoToSymbolDlg(CObjectPair* root, int side, int mode, const CCodeObject* current, CWnd* parent)
    : CStatusLineDialog(static_cast<UINT>(0), parent),
      m_nMode(mode == kModeCompare ? kModeCompare : kModeGoTo),
      m_pRoot(root),
      m_nSide(side == 1 ? 1 : 0),
      m_strLabel(L"Select Section (Ordered by Name)"),
      m_pCurrent(current)
{
    // There is no resource behind the dialog, so the template has to be set before the dialog is
    // run.
    SetTemplate(MakeGoToSectionTemplate());
    FillMaps();
}

CGoToSymbolDlg::~CGoToSymbolDlg() = default;

void CGoToSymbolDlg::DoDataExchange(CDataExchange* pDX)
{
    CStatusLineDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kListLabel, m_strLabel);
}

void CGoToSymbolDlg::FillMaps()
{
    // An empty map doubles as the mark for "not filled yet"; a side that has no sections is simply
    // walked again on the next call.
    if (!m_pRoot || m_pRoot->GetChildCount(true) == 0)
        return;
    if (m_leftMap.empty() && m_pRoot->GetObject(0))
        FillObjectTree(m_pRoot, true, CString(), m_leftMap);
    if (m_rightMap.empty() && m_pRoot->GetObject(1))
        FillObjectTree(m_pRoot, false, CString(), m_rightMap);
}

BOOL CGoToSymbolDlg::OnInitDialog()
{
    CStatusLineDialog::OnInitDialog();
    CAppSettings* s = Options();
    // Read before Refresh, which ticks the check box from this member.
    m_bRegex = s && s->UseRegEx;
    if (m_nMode == kModeCompare) {
        SetWindowText(L"Compare Section with...");
        SetDlgItemText(IDOK, L"Compare");
    }
    CRect label;
    if (CWnd* labelWnd = GetDlgItem(kListLabel)) {
        labelWnd->GetWindowRect(&label);
        ScreenToClient(&label);
    }
    // The height of a drop-down combo box includes its opened list: from 4 to 304 pixels below the
    // label leaves 300 for both.
    const CRect rect(label.left, label.bottom + 4, label.left + label.Width(), label.bottom + 304);
    m_pList = std::make_unique<CAutoFilterComboBox>(true, true);
    m_pList->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | CBS_SORT | CBS_DROPDOWN, rect, this,
                    kSectionList);
    // The control does not take the font over, so it is a member that lives as long as the dialog.
    m_listFont.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    m_pList->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_listFont.GetSafeHandle()), TRUE);
    Refresh();
    return TRUE;
}

void CGoToSymbolDlg::FillList(bool reportEmpty)
{
    // Without a combo box window there is nothing to fill.
    if (!m_pList || !m_pList->GetSafeHwnd())
        return;
    m_pList->ResetContent();
    const TCodeObjectNameMap& map = m_nSide == 1 ? m_rightMap : m_leftMap;
    if (reportEmpty && map.empty()) {
        CString text;
        text.Format(L"No section definition in %s file", m_nSide == 1 ? L"right" : L"left");
        // This line carries no section. OnOK refuses an empty side before it reads item data, so
        // the line cannot be chosen.
        m_pList->InsertString(0, text);
        return;
    }
    // Inserted from the last to the first, so the list keeps the map's order and a list
    // index is the entry's position in the map.
    for (auto it = map.rbegin(); it != map.rend(); ++it) {
        // For the names A, B, C the inserts at 0 run C, B, A and leave A at 0 and C at 2.
        // InsertString, unlike AddString, does not sort by itself.
        const int index = m_pList->InsertString(0, it->first);
        // The pointer is stored as CCodeDomain and OnOK casts it back to that same type; the two
        // must stay alike. An entry that is no domain stores null and is refused there.
        m_pList->SetItemData(index, reinterpret_cast<DWORD_PTR>(dynamic_cast<CCodeDomain*>(it->second)));
    }
}

void CGoToSymbolDlg::Refresh()
{
    UpdateData(TRUE);
    CheckDlgButton(kLeftRadio, m_nSide == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kRightRadio, m_nSide == 1 ? BST_CHECKED : BST_UNCHECKED);
    CAppSettings* s = Options();
    CheckDlgButton(kAutoGoCheck, !s || s->GeneralIsAutoGoAfterSelectedSymbol ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kRegexCheck, m_bRegex ? BST_CHECKED : BST_UNCHECKED);
    FillList(true);
    ClearStatus();
    UpdateData(FALSE);
    if (!m_pList || !m_pList->GetSafeHwnd())
        return;
    int selected = 0;
    if (m_pCurrent) {
        // Searched from item 1 on, so a later item that begins with the same text wins
        // over item 0.
        const int found = m_pList->FindString(0, m_pCurrent->GetQualifiedName(true, true));
        if (found >= 0)
            selected = found;
    }
    // Setting the selection from code sends no CBN_SELCHANGE, so this does not start the automatic
    // Go.
    m_pList->SetCurSel(selected);
    m_pList->SetFocus();
}

void CGoToSymbolDlg::Refuse(LPCWSTR text)
{
    ShowStatus(text);
    if (m_pList)
        m_pList->SetFocus();
}

void CGoToSymbolDlg::OnLeft()
{
    // A second click on the chosen side keeps the typed text and the pick, which Refresh would
    // reset.
    if (m_nSide == 0)
        return;
    m_nSide = 0;
    FillMaps();
    Refresh();
}

void CGoToSymbolDlg::OnRight()
{
    if (m_nSide == 1)
        return;
    m_nSide = 1;
    FillMaps();
    Refresh();
}

void CGoToSymbolDlg::OnAutoGo()
{
    // Stored at once, so it outlasts a Cancel; the expression flag is stored in OnOK instead.
    if (CAppSettings* s = Options())
        s->GeneralIsAutoGoAfterSelectedSymbol = IsDlgButtonChecked(kAutoGoCheck) == BST_CHECKED;
}

void CGoToSymbolDlg::OnUseRegex() { m_bRegex = IsDlgButtonChecked(kRegexCheck) == BST_CHECKED; }

void CGoToSymbolDlg::OnSelChange()
{
    CAppSettings* s = Options();
    if ((!s || s->GeneralIsAutoGoAfterSelectedSymbol) && m_pList && m_pList->GetCurSel() >= 0)
        OnOK();
}

int CGoToSymbolDlg::FindInMap(const TCodeObjectNameMap& map, const CString& text, bool regex) const
{
    // Counts along with the map so that the result can serve as a list index. With the short names
    // open, run, run the text "run" gives 1, the first match.
    int position = 0;
    for (const auto& [name, object] : map) {
        const CString shortName = ShortName(object);
        if (regex ? RegexMatchWide(shortName, text, false) : shortName == text)
            return position;
        ++position;
    }
    return -1;
}

int CGoToSymbolDlg::FindTypedSection(const CString& text)
{
    if (m_pList && m_pList->GetSafeHwnd()) {
        // The first try is the beginning of a listed qualified name; short names come after it.
        const int found = m_pList->FindString(0, text);
        if (found >= 0)
            return found;
    }
    // The expression flag serves the chosen side; the other side is tried for the exact
    // short name only.
    const bool left = m_nSide == 0;
    int position = FindInMap(left ? m_leftMap : m_rightMap, text, m_bRegex);
    if (position >= 0)
        return position;
    position = FindInMap(left ? m_rightMap : m_leftMap, text, false);
    if (position < 0)
        return -1;
    // The side is switched and the list refilled before returning, because the caller reads the
    // item data at this position from the list.
    m_nSide = left ? 1 : 0;
    FillList(false);
    return position;
}

void CGoToSymbolDlg::OnOK()
{
    if (CAppSettings* s = Options())
        s->UseRegEx = m_bRegex ? 1 : 0;
    // The chosen side must have sections, even if the typed name exists on the other side.
    if (m_nSide == 0 && m_leftMap.empty()) {
        Refuse(L"No section definition at the left side");
        return;
    }
    if (m_nSide == 1 && m_rightMap.empty()) {
        Refuse(L"No section definition at the right side");
        return;
    }
    if (!m_pList)
        return;
    // A text typed over the picked item is what the user asks for: it is looked up.
    CString text;
    m_pList->GetWindowText(text);
    // If item 3 is picked and the text was then edited, the texts differ and index 3 is dropped in
    // favour of a lookup.
    int index = m_pList->GetCurSel();
    if (index >= 0) {
        CString picked;
        m_pList->GetLBText(index, picked);
        if (picked != text)
            index = -1;
    }
    if (index < 0)
        index = FindTypedSection(text);
    auto* chosen = index >= 0 ? reinterpret_cast<CCodeDomain*>(m_pList->GetItemData(index)) : nullptr;
    if (!chosen) {
        Refuse(kNotFound);
        return;
    }
    // Set before the base class closes the dialog, so a cancelled or refused dialog leaves the
    // previous value.
    m_pChosen = chosen;
    CStatusLineDialog::OnOK();
}

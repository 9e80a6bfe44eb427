/*
 * Collects the named objects of both files once, in the constructor, and lets the user pick an
 * entry in each of two combo boxes. A box shows the map of the side its radio buttons name, and an
 * entry that is a section carries its pointer as item data, so the choice is read back by index
 * and not by text. A side click refills only its own box, and OK turns the two selections into the
 * result members. The pointers are borrowed from the parsed objects, which must outlive the dialog
 * and the use of its result.
 */
#include "compare/ui/DlgCmpSections.h"

#include <map>

#include "diff/ObjectPair.h"
#include "parse/CodeDomain.h"
#include "parse/ObjectTreeNames.h"
#include "platform/base/Styles.h"
#include "settings/AppServices.h"

namespace {

// The two combo boxes are not among these items; OnInitDialog creates them in the space left above
// each row of radio buttons.
dyvex::DialogTemplate MakeCmpSectionsTemplate()
{
    using namespace dyvex::DialogClass;
    using dyvex::MakeDialogItem;
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Compare Sections...", 316, 145);
    t.items = {
        MakeDialogItem(kButton, 0xFFFF, L"Select as Left", BS_GROUPBOX, 7, 7, 302, 48),
        MakeDialogItem(kStatic, 0xFFFF, L"Side:", SS_LEFT, 15, 38, 25, 10),
        MakeDialogItem(kButton, CDlgCmpSections::kFirstLeft, L"Left", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 42,
                       37, 40, 10),
        MakeDialogItem(kButton, CDlgCmpSections::kFirstRight, L"Right", BS_AUTORADIOBUTTON, 88, 37, 40, 10),
        MakeDialogItem(kButton, 0xFFFF, L"Select as Right", BS_GROUPBOX, 7, 62, 302, 48),
        MakeDialogItem(kStatic, 0xFFFF, L"Side:", SS_LEFT, 15, 93, 25, 10),
        MakeDialogItem(kButton, CDlgCmpSections::kSecondLeft, L"Left", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                       42, 92, 40, 10),
        MakeDialogItem(kButton, CDlgCmpSections::kSecondRight, L"Right", BS_AUTORADIOBUTTON, 88, 92, 40, 10),
        MakeDialogItem(kButton, IDOK, L"Compare", BS_DEFPUSHBUTTON | WS_TABSTOP, 198, 122, 52, 14),
        MakeDialogItem(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 257, 122, 52, 14),
    };
    return t;
}

// Child, visible, both scroll bars, sorted, drop-down.
constexpr DWORD kListStyle = 0x50300102;

} // namespace

std::vector<TSectionEntry> BuildSectionEntries(const TCodeObjectNameMap& map)
{
    std::map<CString, int> uses;
    // Names are counted in a pass of their own, because the first of several namesakes must
    // already know that others follow.
    for (const auto& [name, object] : map)
        ++uses[name];
    std::vector<TSectionEntry> entries;
    entries.reserve(map.size());
    for (const auto& [name, object] : map) {
        TSectionEntry entry;
        entry.text = name;
        // An object that is no section gives null here; it is still listed, but picking it counts
        // as picking nothing.
        entry.section = dynamic_cast<CCodeDomain*>(object);
        if (uses[name] > 1 && object)
            entry.text.AppendFormat(L" (line %d)", object->GetAbsoluteLine(0) + 1);
        entries.push_back(entry);
    }
    return entries;
}

BEGIN_MESSAGE_MAP(CDlgCmpSections, CDialogTransparent)
ON_CONTROL_RANGE(BN_CLICKED, CDlgCmpSections::kFirstLeft, CDlgCmpSections::kSecondRight,
                 &CDlgCmpSections::OnSideButton)
END_MESSAGE_MAP()

CDlgCmpSections::CDlgCmpSections(const CObjectPair* root, CWnd* parent)
    : CDialogTransparent(static_cast<UINT>(0), parent)
{
    SetTemplate(MakeCmpSectionsTemplate());
    // Both sides are gathered up front, so a later change of side only swaps the map shown and
    // does not walk the tree again.
    FillObjectTree(root, true, CString(), m_leftSections);
    FillObjectTree(root, false, CString(), m_rightSections);
}

CDlgCmpSections::~CDlgCmpSections() = default;

BOOL CDlgCmpSections::OnInitDialog()
{
    CDialogTransparent::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    // A control does not own the font it is given through WM_SETFONT, so the font is a member and
    // not a local that would be gone after this method.
    m_listFont.CreateFont(14, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    m_pFirstList = std::make_unique<CAutoFilterComboBox>();
    m_pSecondList = std::make_unique<CAutoFilterComboBox>();
    // The boxes end 450 pixels from the left or 10 before the right edge, whichever comes first: a
    // client area 400 wide gives 390, one 600 wide gives 450.
    const int right = std::min(client.left + 450, client.right - 10);
    // For a drop-down box the height includes the opened list, hence the extra 200 pixels below
    // the visible field.
    m_pFirstList->Create(kListStyle, CRect(client.left + 30, client.top + 40, right, client.top + 55 + 200), this,
                         kFirstList);
    m_pSecondList->Create(kListStyle, CRect(client.left + 30, client.top + 100, right, client.top + 115 + 200), this,
                          kSecondList);
    for (CAutoFilterComboBox* list : {m_pFirstList.get(), m_pSecondList.get()})
        list->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_listFont.GetSafeHandle()), TRUE);
    ShowSides();
    FillList(*m_pFirstList, m_nFirstSide, true);
    FillList(*m_pSecondList, m_nSecondSide, true);
    // The first entry is preselected only when the side has entries; the line saying that there
    // are none stays unselected.
    if (!(m_nFirstSide == 1 ? m_rightSections : m_leftSections).empty())
        m_pFirstList->SetCurSel(0);
    if (!(m_nSecondSide == 1 ? m_rightSections : m_leftSections).empty())
        m_pSecondList->SetCurSel(0);
    m_pFirstList->SetFocus();
    return FALSE;
}

void CDlgCmpSections::FillList(CAutoFilterComboBox& list, int side, bool allowNoSectionLine)
{
    list.ResetContent();
    const TCodeObjectNameMap& map = side == 1 ? m_rightSections : m_leftSections;
    // This line gets no item data, so even when the user picks it no section results.
    if (allowNoSectionLine && map.empty()) {
        CString text;
        text.Format(L"No section definition in %s file", side == 1 ? L"right" : L"left");
        list.InsertString(0, text);
        return;
    }
    // Inserted last to first at the top, so the list reads in ascending order.
    const std::vector<TSectionEntry> entries = BuildSectionEntries(map);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const int index = list.InsertString(0, it->text);
        // A failed insert returns a negative index, which must not be used to store the pointer.
        if (index >= 0 && it->section)
            list.SetItemData(index, reinterpret_cast<DWORD_PTR>(it->section));
    }
}

void CDlgCmpSections::ShowSides()
{
    CheckDlgButton(kFirstLeft, m_nFirstSide == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kFirstRight, m_nFirstSide == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kSecondLeft, m_nSecondSide == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kSecondRight, m_nSecondSide == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgCmpSections::OnSideButton(UINT id)
{
    const bool first = id == kFirstLeft || id == kFirstRight;
    // A reference, so the assignment below changes the member of the pair that was clicked.
    int& side = first ? m_nFirstSide : m_nSecondSide;
    const int chosen = id == kFirstRight || id == kSecondRight ? 1 : 0;
    ShowSides();
    // A click on the side already shown stops here, since a refill would empty the list and lose
    // the user's selection.
    if (chosen == side)
        return;
    side = chosen;
    ShowSides();
    if (CAutoFilterComboBox* list = ListOf(first))
        FillList(*list, side, true);
}

CCodeDomain* CDlgCmpSections::SelectedSection(CAutoFilterComboBox* list) const
{
    // Null covers each way of having no section: no list, no window yet, nothing selected, or an
    // entry without a pointer.
    if (!list || !list->m_hWnd)
        return nullptr;
    const int index = list->GetCurSel();
    if (index < 0)
        return nullptr;
    return reinterpret_cast<CCodeDomain*>(list->GetItemData(index));
}

void CDlgCmpSections::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CCodeDomain* first = SelectedSection(m_pFirstList.get());
    CCodeDomain* second = SelectedSection(m_pSecondList.get());
    // One empty choice is allowed and reaches the caller as a null member; only two empty choices
    // are refused.
    if (!first && !second) {
        dyvex::AppMessageBox(L"Don't select any section.", MB_OK);
        return;
    }
    // The results are written only on this path, so after a refusal or a cancel they keep their
    // earlier values.
    m_pFirstSection = first;
    m_pSecondSection = second;
    EndDialog(IDOK);
}

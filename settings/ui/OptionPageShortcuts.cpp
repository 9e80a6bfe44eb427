// The Shortcuts page: a working copy of the shortcut manager's commands, written back
// and turned into accelerator tables only on OK.
#include "platform/base/Styles.h"
#include "settings/ui/OptionPages.h"

COpPageShortCutMgr::COpPageShortCutMgr() : CVxPropertyPage(IDD_OPPAGE_SHORTCUTS)
{
    dyvex::DialogTemplate t = MakePageTemplate(L"Shortcuts", L"Customize Shortcut Keys...");
    t.items.push_back(dyvex::MakeDialogItem(dyvex::DialogClass::kListView, kList, L"",
                                            LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7,
                                            24, kOptionPageWidth - 14, kOptionPageHeight - 31));
    SetTemplate(t);
}

void COpPageShortCutMgr::DoDataExchange(CDataExchange* pDX)
{
    CVxPropertyPage::DoDataExchange(pDX);
    // The list is attached once; later exchanges find its window handle set and leave it alone.
    if (!m_List.m_hWnd)
        DDX_Control(pDX, kList, m_List);
}

BOOL COpPageShortCutMgr::OnInitDialog()
{
    CVxPropertyPage::OnInitDialog();
    // Columns come before rows because the shortcut text is a subitem and needs its column to
    // exist.
    m_List.CreateColumns();
    m_List.FillRows(Settings().m_ShortcutManager);
    UpdateData(FALSE);
    return TRUE;
}

void COpPageShortCutMgr::OnOK()
{
    CAppSettings& s = Settings();
    CShortcutManager& manager = s.m_ShortcutManager;
    for (int row = m_List.GetItemCount() - 1; row >= 0; --row) {
        // The row's item data is the command id, so the lookup does not depend on row order. A
        // command the manager does not know is skipped.
        TShortcutEntry* entry =
            CShortcutManager::FindByCommand(manager.m_CommandList, static_cast<int>(m_List.GetItemData(row)));
        if (!entry)
            continue;
        const CString text = m_List.GetItemText(row, CShortCutListCtrl::ColumnShortcut);
        // Empty text means no shortcut and is stored as key 0 without modifiers.
        if (text.IsEmpty()) {
            entry->modifiers = 0;
            entry->key = 0;
        } else {
            entry->ParseKeyText(text);
        }
    }
    s.OptionsChanged = 1;
    // Runs after the loop, so the accelerators are built from the complete new set of keys.
    manager.RebuildAccelerators();
    SheetOkStep();
}

void COpPageShortCutMgr::OnDefault()
{
    CShortcutManager& manager = Settings().m_ShortcutManager;
    for (int row = m_List.GetItemCount() - 1; row >= 0; --row) {
        const TShortcutEntry* entry =
            CShortcutManager::FindByCommand(manager.m_DefaultList, static_cast<int>(m_List.GetItemData(row)));
        // Changes the list's text only; the entries wait for OnOK. A command without a default
        // gets empty text, which OnOK stores as key 0.
        m_List.SetItemText(row, CShortCutListCtrl::ColumnShortcut, entry ? entry->FormatKeyText() : CString());
    }
    Settings().OptionsChanged = 1;
}

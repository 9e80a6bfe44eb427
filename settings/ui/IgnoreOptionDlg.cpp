/*
 * Runs two dialogs whose templates are built in code. The ignore options keep their bits in one
 * flags word bound to the settings; each click on a box flips a bit and commits it, so Cancel has
 * to revert. The expression dialog works the other way: its rows are a working copy of the
 * settings' list, and nothing is written until Save rebuilds that list from them. In between, the
 * list control lays one editor window over a cell, and EndEdit decides whether its text reaches
 * the row.
 */
#include "settings/ui/IgnoreOptionDlg.h"

#include "controls/EditBrowseCtrlEx.h"
#include "platform/base/Menu.h"
#include "platform/base/Notify.h"
#include "platform/base/Process.h"
#include "platform/base/Styles.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/GeneralHelpers.h"
#include "settings/RegularExpression.h"
#include "settings/ui/VxPropertyPage.h"
#include "settings/ui/WindowHelpers.h"

// The extern declaration in the header gives this constant external linkage; without it a const
// pointer would be local to this file.
const wchar_t* const REGEX_HELP_URL = L"https://en.cppreference.com/w/cpp/regex/ecmascript";

namespace {

using namespace dyvex::DialogClass;
using dyvex::MakeDialogItem;

constexpr int kGioOptionId = 35;

dyvex::DialogTemplate MakeIgnoreTemplate()
{
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Ignore options", 330, 186);
    int y = 8;
    // Boxes are stacked by the height of their wrapped labels: a first label 10 units high would
    // put the second box at 8 + 10 + 6 = 24. The buttons are fixed at 164, so the stack has to end
    // above that when a box is added or a label grows.
    for (const CIgnoreOptionDlg::TBox& box : CIgnoreOptionDlg::Boxes()) {
        const CString label = WrapCheckLabel(box.label, 310);
        const int cy = CheckLabelHeight(label);
        t.items.push_back(
            MakeDialogItem(kButton, box.controlId, label, BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 10, y, 310, cy));
        y += cy + 6;
    }
    t.items.push_back(MakeDialogItem(kButton, CIgnoreOptionDlg::kRegexSettingButton, L"Regular expression setting...",
                                     BS_PUSHBUTTON | WS_TABSTOP, 10, 164, 110, 14));
    t.items.push_back(MakeDialogItem(kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 214, 164, 50, 14));
    t.items.push_back(MakeDialogItem(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 270, 164, 50, 14));
    return t;
}

dyvex::DialogTemplate MakeRegexTemplate()
{
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Ignore word by regular expression", 280, 200);
    t.items = {
        MakeDialogItem(kStatic, -1,
                       L"Double click empty row to add new regular expression; bold font means the regular expression is "
                       L"enabled.",
                       SS_LEFT, 7, 7, 266, 18),
        MakeDialogItem(kListView, CDlgIgnoreRegEx::kList, L"",
                       LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP, 7, 28, 266, 144),
        MakeDialogItem(kButton, CDlgIgnoreRegEx::kSaveButton, L"Save", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 180, 50, 14),
        MakeDialogItem(kButton, CDlgIgnoreRegEx::kApplyButton, L"Apply", BS_PUSHBUTTON | WS_TABSTOP, 111, 180, 50, 14),
        MakeDialogItem(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 167, 180, 50, 14),
        MakeDialogItem(kButton, CDlgIgnoreRegEx::kHelpButton, L"Help", BS_PUSHBUTTON | WS_TABSTOP, 223, 180, 50, 14),
    };
    return t;
}

} // namespace

// ---- Ignore options ---------------------------------------------------------------------

const std::vector<CIgnoreOptionDlg::TBox>& CIgnoreOptionDlg::Boxes()
{
    // One table drives the template, the initial check marks and the click handling. Its order is
    // the order on screen, which need not follow the ids. A new id must also lie within the range
    // that OnCommand tests.
    static const std::vector<TBox> boxes = {
        {1190, IGNORE_CASE, L"Ignore case"},
        {1191, IGNORE_WHITE_SPACE, L"Ignore whitespace including tab and space "},
        {1193, IGNORE_FORMATTING,
         L"Ignore formatting changes including tab, space, newline and braces {} (for brace changes, only ignore "
         L"them which don't have any impact on what compiled program does in code-oriented compare mode)"},
        {1195, IGNORE_COMMENTS, L"Ignore comment changes (only for code-oriented compare mode)"},
        {1197, IGNORE_STRINGS, L"Ignore string in \"\" or ''"},
        {1196, IGNORE_NUMBERS, L"Ignore number"},
        {1200, IGNORE_REGEX_WORDS, L"Ignore word specified by regular expression"},
        {kMovedSectionsBox, IGNORE_MOVED_SECTIONS, L"Ignore moved sections (only for code-oriented compare mode)"},
    };
    return boxes;
}

CIgnoreOptionDlg::CIgnoreOptionDlg(bool codeMode, CWnd* parent)
    : CDialog(static_cast<UINT>(0), parent), m_pBindings(std::make_unique<COptionBindingSet>()), m_bCodeMode(codeMode)
{
    // The base class got resource id 0, so the template has to be supplied here, before the dialog
    // is opened.
    SetTemplate(MakeIgnoreTemplate());
    if (CAppSettings* s = GetAppSettings()) {
        // The set is given the addresses of the dialog's flags and of the stored option, which is
        // why later commits and reverts need no values. Without settings nothing is bound and the
        // flags stay 0.
        m_pBindings->AddUnsigned(&m_dwFlags, &s->GIO, kGioOptionId);
        m_pBindings->Load();
    }
}

CIgnoreOptionDlg::~CIgnoreOptionDlg() = default;

BOOL CIgnoreOptionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const TBox& box : Boxes())
        CheckDlgButton(box.controlId, (m_dwFlags & box.bit) ? BST_CHECKED : BST_UNCHECKED);
    // The box is only disabled: its check mark and its bit in the flags stay as they were loaded.
    if (!m_bCodeMode)
        if (CWnd* moved = GetDlgItem(kMovedSectionsBox))
            moved->EnableWindow(FALSE);
    UpdateData(FALSE);
    return TRUE;
}

BOOL CIgnoreOptionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Clicks on the ids in this range end here, also those the table does not hold, such as 1192,
    // which change nothing.
    if (HIWORD(wParam) == BN_CLICKED && id >= 1190 && id <= 1200) {
        for (const TBox& box : Boxes()) {
            if (box.controlId != id)
                continue;
            // The automatic check box flips its own mark, so the bit is flipped along with it and
            // the control is never read. This holds because OnInitDialog set each mark from the
            // same flags: a bit that was set shows checked, and the first click clears both.
            m_dwFlags ^= box.bit;
            int flag = 0;
            m_pBindings->Commit(flag);
        }
        return TRUE;
    }
    if (id == kRegexSettingButton && HIWORD(wParam) == BN_CLICKED) {
        OnRegexSetting();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CIgnoreOptionDlg::OnRegexSetting()
{
    CDlgIgnoreRegEx dlg;
    dlg.DoModal();
}

void CIgnoreOptionDlg::OnOK()
{
    // A failed data exchange leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    int flag = 0;
    m_pBindings->Commit(flag);
    EndDialog(IDOK);
}

void CIgnoreOptionDlg::OnCancel()
{
    if (!UpdateData(TRUE))
        return;
    int flag = 0;
    // Clicks have already been committed, so closing alone would keep them. Only the flags are
    // bound here; expressions saved in the regular expression dialog are not taken back.
    m_pBindings->Revert(flag);
    EndDialog(IDCANCEL);
}

// ---- The expression list -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRegExListCtrl, CMFCListCtrl)

BEGIN_MESSAGE_MAP(CRegExListCtrl, CMFCListCtrl)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CONTEXTMENU()
    ON_REGISTERED_MESSAGE(ID_MSG_LABEL_KILL_FOCUS, &CRegExListCtrl::OnLabelKillFocus)
    ON_NOTIFY_REFLECT(LVN_BEGINLABELEDIT, &CRegExListCtrl::OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, &CRegExListCtrl::OnEndLabelEdit)
    ON_COMMAND(CRegExListCtrl::kEnableCommand, &CRegExListCtrl::OnEnable)
    ON_COMMAND(CRegExListCtrl::kDisableCommand, &CRegExListCtrl::OnDisable)
    ON_COMMAND(CRegExListCtrl::kDeleteCommand, &CRegExListCtrl::OnDelete)
END_MESSAGE_MAP()

CRegExListCtrl::CRegExListCtrl() = default;

CRegExListCtrl::~CRegExListCtrl()
{
    // The editor's window is destroyed while its object and this list still exist.
    if (m_pEditor && m_pEditor->m_hWnd)
        m_pEditor->DestroyWindow();
    if (m_hBoldFont)
        DeleteObject(m_hBoldFont);
}

COLORREF CRegExListCtrl::OnGetCellBkColor(int nRow, int)
{
    return nRow % 2 ? RGB(227, 241, 253) : RGB(255, 255, 255);
}

HFONT CRegExListCtrl::OnGetCellFont(int nRow, int, DWORD)
{
    // A null font leaves a disabled row in the list's normal font. Enabled rows share one bold
    // copy of that font, made on first use and deleted in the destructor.
    if (GetItemData(nRow) == 0)
        return nullptr;
    if (!m_hBoldFont) {
        LOGFONT lf{};
        CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))->GetLogFont(&lf);
        lf.lfWeight = FW_BOLD;
        m_hBoldFont = CreateFontIndirectW(&lf);
    }
    return m_hBoldFont;
}

void CRegExListCtrl::AddRowAndEdit()
{
    const int row = InsertItem(GetItemCount(), L"");
    // Item data 1 marks the new row as enabled. If its text is later refused, the row stays empty
    // and Save passes over it.
    SetItemData(row, 1);
    // The mask names both state bits, so the other rows lose selection and focus in the same pass.
    for (int i = 0; i < GetItemCount(); ++i)
        SetItemState(i, i == row ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus();
    OpenEditor(row);
}

void CRegExListCtrl::OpenEditor(int row)
{
    if (m_pEditor && m_pEditor->m_hWnd)
        m_pEditor->DestroyWindow();
    m_pEditor = std::make_unique<CBrowserEdit>(this);
    // Without a window there is no edit: the row and column are recorded only after this test.
    if (!m_pEditor->m_hWnd)
        return;
    m_nEditRow = row;
    m_nEditColumn = 1;
    CRect cell;
    GetSubItemRect(row, 1, LVIR_BOUNDS, cell);
    const CString text = GetItemText(row, 1);
    m_pEditor->MoveWindow(&cell);
    m_pEditor->SetWindowText(text);
    m_pEditor->ShowWindow(SW_SHOW);
    m_pEditor->SetFocus();
    // Equal start and end put the caret behind the text with nothing selected.
    m_pEditor->SetSel(text.GetLength(), text.GetLength());
}

void CRegExListCtrl::EndEdit()
{
    // An edit is open only while the column is not -1 and the editor is visible. The row number
    // outlives the edit, so it cannot serve as the sign of one.
    if (m_nEditRow < 0 || m_nEditColumn < 0 || !m_pEditor || !m_pEditor->m_hWnd || !m_pEditor->IsWindowVisible())
        return;
    // Hiding the editor and resetting the column come before any message box, so a nested call
    // caused by the loss of focus returns at the test above instead of checking the same text
    // twice.
    m_pEditor->ShowWindow(SW_HIDE);
    CString text;
    m_pEditor->GetWindowText(text);
    const int row = m_nEditRow;
    m_nEditColumn = -1;
    // The row may no longer exist when the edit ends.
    if (row >= GetItemCount())
        return;
    // The edited row is left out, so unchanged text is not its own duplicate, and empty texts may
    // repeat, as after several rows were deleted. A refusal leaves the cell with its earlier text.
    for (int other = 0; other < GetItemCount(); ++other) {
        if (other != row && !text.IsEmpty() && GetItemText(other, 1).CompareNoCase(text) == 0) {
            dyvex::AppMessageBox(L"The regular expression has existed.\n", MB_OK);
            return;
        }
    }
    // An expression that cannot compile would never match; say so now rather than at
    // the first compare that uses it.
    CRegularExpression expression;
    // An empty text is not compiled but accepted; it clears the cell, and Save then drops the row.
    if (!text.IsEmpty() && !expression.Compile(std::wstring_view(text.GetString(), text.GetLength()))) {
        dyvex::AppMessageBox(IllegalRegexMessage(text), MB_OK);
        return;
    }
    SetItemText(row, 1, text);
}

LRESULT CRegExListCtrl::OnLabelKillFocus(WPARAM wParam, LPARAM)
{
    // A nonzero wParam discards the edit and the cell keeps its text; zero takes the text over
    // through EndEdit.
    if (wParam != 0) {
        if (m_pEditor && m_pEditor->m_hWnd)
            m_pEditor->ShowWindow(SW_HIDE);
        m_nEditColumn = -1;
        return 0;
    }
    EndEdit();
    return 0;
}

void CRegExListCtrl::OnBeginLabelEdit(NMHDR*, LRESULT* pResult)
{
    // Editing goes through the in-place editor only.
    *pResult = TRUE;
}

void CRegExListCtrl::OnEndLabelEdit(NMHDR*, LRESULT* pResult)
{
    EndEdit();
    *pResult = 0;
}

void CRegExListCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    // The open edit is finished first, because OpenEditor destroys the previous editor without
    // reading its text.
    EndEdit();
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    // No item under the pointer means the empty area was hit, which adds a row.
    if (hit.iItem < 0) {
        AddRowAndEdit();
        return;
    }
    if (hit.iSubItem == 1)
        OpenEditor(hit.iItem);
}

std::vector<std::pair<UINT, CString>> CRegExListCtrl::MenuCommands(bool anyEnabled, bool anyDisabled)
{
    // A mixed selection gets Enable, Disable and Delete; one with enabled rows alone gets Disable
    // and Delete.
    std::vector<std::pair<UINT, CString>> commands;
    if (anyDisabled)
        commands.emplace_back(kEnableCommand, L"Enable");
    if (anyEnabled)
        commands.emplace_back(kDisableCommand, L"Disable");
    commands.emplace_back(kDeleteCommand, L"Delete");
    return commands;
}

void CRegExListCtrl::OnContextMenu(CWnd*, CPoint point)
{
    bool anyEnabled = false;
    bool anyDisabled = false;
    for (POSITION pos = GetFirstSelectedItemPosition(); pos;) {
        if (GetItemData(GetNextSelectedItem(pos)))
            anyEnabled = true;
        else
            anyDisabled = true;
    }
    if (!anyEnabled && !anyDisabled)
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (const auto& [id, text] : MenuCommands(anyEnabled, anyDisabled))
        menu.AppendMenu(MF_STRING, id, text);
    // The list is the menu's owner, so the chosen command arrives at its own message map.
    menu.TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
}

void CRegExListCtrl::SetSelectedData(DWORD_PTR data, bool emptyText)
{
    for (POSITION pos = GetFirstSelectedItemPosition(); pos;) {
        const int row = GetNextSelectedItem(pos);
        SetItemData(row, data);
        if (emptyText)
            SetItemText(row, 1, L"");
    }
    // The item data decides the font of a row, so the list is redrawn to show the change between
    // bold and normal.
    Invalidate();
}

void CRegExListCtrl::OnEnable()
{
    SetSelectedData(1, false);
}

void CRegExListCtrl::OnDisable()
{
    SetSelectedData(0, false);
}

void CRegExListCtrl::OnDelete()
{
    // The rows stay until the next "Save" drops their empty expressions.
    SetSelectedData(1, true);
}

// ---- Dialog 478 -------------------------------------------------------------------------------

CDlgIgnoreRegEx::CDlgIgnoreRegEx(CWnd* parent) : CDialog(static_cast<UINT>(0), parent)
{
    SetTemplate(MakeRegexTemplate());
}

CDlgIgnoreRegEx::~CDlgIgnoreRegEx() = default;

void CDlgIgnoreRegEx::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The exchange runs more than once, but the list control is attached only the first time.
    if (!m_List.m_hWnd)
        DDX_Control(pDX, kList, m_List);
}

BOOL CDlgIgnoreRegEx::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Column 0 is empty and has no width; the expressions are kept in column 1, where the editor,
    // the duplicate test and Save look for them. The base call above must come first, since it
    // attaches the list.
    m_List.InsertColumn(0, L"", LVCFMT_LEFT, 0);
    m_List.InsertColumn(1, L"Regular Expression", LVCFMT_LEFT, 350);
    SetListCtrlRowHeight(&m_List, 18);
    if (CAppSettings* s = GetAppSettings()) {
        int row = 0;
        for (POSITION pos = s->m_RegExList.GetHeadPosition(); pos; ++row) {
            const TRegExEntry* entry = s->m_RegExList.GetNext(pos);
            m_List.InsertItem(row, L"");
            m_List.SetItemText(row, 1, entry->expression);
            m_List.SetItemData(row, entry->enabled ? 1 : 0);
        }
    }
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgIgnoreRegEx::Save()
{
    // Text still in the editor has to reach its cell before the rows are read. If it is refused,
    // the cell's earlier text is saved.
    m_List.EndEdit();
    CAppSettings* s = GetAppSettings();
    if (!s)
        return;
    // The old entries go only once the settings are known to exist. The rows are complete in
    // themselves, so nothing from the old list is needed to rebuild it.
    DeleteRegExEntries(s->m_RegExList);
    for (int row = 0; row < m_List.GetItemCount(); ++row) {
        const CString text = m_List.GetItemText(row, 1);
        if (text.IsEmpty())
            continue;
        auto* entry = new TRegExEntry;
        entry->id = 0;
        entry->enabled = m_List.GetItemData(row) != 0;
        entry->expression = text;
        // The settings' list takes over the new entry. Appending at the tail keeps the row order,
        // which OnInitDialog reads back from the head.
        s->m_RegExList.AddTail(entry);
    }
    ClearRegexErrorLatch();
}

BOOL CDlgIgnoreRegEx::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        // This button writes the list and leaves the dialog open; the next one writes it and
        // closes with IDOK.
        case kSaveButton:
            Save();
            return TRUE;
        case kApplyButton:
            Save();
            EndDialog(IDOK);
            return TRUE;
        case kHelpButton:
            ShellExecuteW(m_hWnd, L"open", REGEX_HELP_URL, nullptr, nullptr, SW_SHOWNORMAL);
            return TRUE;
        case IDOK:
            // Enter belongs to the editor and the default button, never to closing.
            Save();
            return TRUE;
        default:
            break;
        }
    }
    // Cancel is left to the base class and writes nothing, but what an earlier Save stored
    // remains.
    return CDialog::OnCommand(wParam, lParam);
}

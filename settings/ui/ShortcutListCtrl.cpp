/*
 * Lets the user edit key assignments in place, with the row texts as the working copy. A key press
 * goes through CaptureKey, which writes the new text into the selected row at once and remembers
 * the row and its earlier text. The first key release then goes to AskAboutConflict, which looks
 * for another row with the same text and clears one side or restores the other. The remembered row
 * links the two halves and is -1 when nothing is waiting to be settled.
 */
#include "settings/ui/ShortcutListCtrl.h"

#include "platform/base/Menu.h"
#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "settings/AppServices.h"
#include "settings/Shortcut.h"
#include "settings/ui/WindowHelpers.h"

IMPLEMENT_DYNAMIC(CShortCutListCtrl, CMFCListCtrl)

BEGIN_MESSAGE_MAP(CShortCutListCtrl, CMFCListCtrl)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_SYSKEYDOWN()
    ON_WM_SYSKEYUP()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(CShortCutListCtrl::kEmptyCommand, &CShortCutListCtrl::OnEmptyShortcut)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CShortCutListCtrl::OnHeaderClick)
END_MESSAGE_MAP()

CShortCutListCtrl::CShortCutListCtrl() = default;

CShortCutListCtrl::~CShortCutListCtrl()
{
    if (m_hBoldFont)
        DeleteObject(m_hBoldFont);
}

void CShortCutListCtrl::CreateColumns()
{
    // Columns go in by the order of the Column enum, whose values serve as subitem indexes
    // everywhere else.
    InsertColumn(ColumnEmpty, L"", LVCFMT_LEFT, 0);
    InsertColumn(ColumnNo, L"No", LVCFMT_LEFT, 50);
    InsertColumn(ColumnName, L"Name", LVCFMT_LEFT, 300);
    InsertColumn(ColumnShortcut, L"Shortcut", LVCFMT_LEFT, 200);
    SetListCtrlRowHeight(this, 18);
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

void CShortCutListCtrl::FillRows(const CShortcutManager& manager)
{
    DeleteAllItems();
    int row = 0;
    for (POSITION pos = manager.m_CommandList.GetHeadPosition(); pos;) {
        const TShortcutEntry* entry = manager.m_CommandList.GetNext(pos);
        // Commands without a menu path get no row, and row does not advance for them, so the
        // visible numbers run 1, 2, 3 without gaps.
        if (entry->menuPath.IsEmpty())
            continue;
        CString number;
        number.Format(L"%d", row + 1);
        InsertItem(row, L"");
        SetItemText(row, ColumnNo, number);
        SetItemText(row, ColumnName, entry->menuPath);
        SetItemText(row, ColumnShortcut, entry->FormatKeyText());
        // The command id ties the row to its command; the row index cannot, since entries may have
        // been skipped.
        SetItemData(row, static_cast<DWORD_PTR>(entry->commandId));
        ++row;
    }
}

int CShortCutListCtrl::GetSelectedRow() const
{
    POSITION pos = GetFirstSelectedItemPosition();
    return pos ? GetNextSelectedItem(pos) : -1;
}

CString CShortCutListCtrl::FormatKeyCombination(bool ctrl, bool shift, bool alt, UINT key)
{
    CString text;
    // The separator is added only when something is already there, so a key without modifiers
    // gives just its name.
    auto add = [&](LPCWSTR part) {
        if (!text.IsEmpty())
            text += L" + ";
        text += part;
    };
    if (ctrl)
        add(L"Ctrl");
    if (shift)
        add(L"Shift");
    if (alt)
        add(L"Alt");
    add(VirtualKeyToName(static_cast<WORD>(key)));
    return text;
}

int CShortCutListCtrl::FindRowWithShortcut(const CString& text, int exceptRow) const
{
    // Empty text means no shortcut, which many rows may share, so it never counts as a conflict.
    if (text.IsEmpty())
        return -1;
    for (int row = 0; row < GetItemCount(); ++row)
        if (row != exceptRow && GetItemText(row, ColumnShortcut).CompareNoCase(text) == 0)
            return row;
    return -1;
}

COLORREF CShortCutListCtrl::OnGetCellBkColor(int nRow, int)
{
    return nRow % 2 ? RGB(227, 240, 253) : RGB(255, 255, 255);
}

HFONT CShortCutListCtrl::OnGetCellFont(int, int nColumn, DWORD)
{
    if (nColumn != ColumnShortcut)
        return nullptr;
    // Made at the first request and reused for every later cell; the destructor deletes it.
    if (!m_hBoldFont) {
        LOGFONT lf{};
        CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)))->GetLogFont(&lf);
        lf.lfWeight = FW_BOLD;
        m_hBoldFont = CreateFontIndirectW(&lf);
    }
    return m_hBoldFont;
}

BOOL CShortCutListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Other notifications carry different structures, so iItem is read only after the code has
    // shown that this is a header message.
    const auto* header = reinterpret_cast<const NMHEADER*>(lParam);
    // The empty first column holds the row's item data only; it stays at width 0.
    if (header && (header->hdr.code == HDN_BEGINTRACK || header->hdr.code == HDN_DIVIDERDBLCLICK) &&
        header->iItem == ColumnEmpty) {
        // For HDN_BEGINTRACK, a result of TRUE makes the header refuse the drag.
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CMFCListCtrl::OnNotify(wParam, lParam, pResult);
}

void CShortCutListCtrl::OnHeaderClick(NMHDR*, LRESULT* pResult)
{
    // The rows keep the menu order.
    if (pResult)
        *pResult = 0;
}

void CShortCutListCtrl::CaptureKey(UINT nChar)
{
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    // GetKeyState sets the high bit while a key is down, which makes the value negative.
    const CString text = FormatKeyCombination(GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0,
                                              GetKeyState(VK_MENU) < 0, nChar);
    // The old text is taken only at the first press for a row. With "Ctrl + O" in the row, a held
    // Ctrl + S repeats this call, and saving again would replace "Ctrl + O" with the new text and
    // leave nothing to go back to.
    if (m_nPendingRow != row) {
        m_nPendingRow = row;
        m_strPendingOld = GetItemText(row, ColumnShortcut);
    }
    SetItemText(row, ColumnShortcut, text);
}

void CShortCutListCtrl::AskAboutConflict()
{
    const int row = m_nPendingRow;
    // Cleared before the question appears, so the releases of the remaining keys of the
    // combination do not ask a second time.
    m_nPendingRow = -1;
    if (row < 0 || row >= GetItemCount())
        return;
    const CString text = GetItemText(row, ColumnShortcut);
    const int other = FindRowWithShortcut(text, row);
    if (other < 0)
        return;
    CString question;
    question.Format(L"The current accelerator conflict with \"%s %s\".\nYes, apply to the current item and remove the "
                    L"conflicted item.\nNo, don't apply to the current item.",
                    GetItemText(other, ColumnNo).GetString(), GetItemText(other, ColumnName).GetString());
    // Yes leaves the new text here and empties the other row; No leaves the other row alone and
    // restores this one.
    if (dyvex::AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
        SetItemText(other, ColumnShortcut, L"");
    else
        SetItemText(row, ColumnShortcut, m_strPendingOld);
}

void CShortCutListCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // A modifier on its own is no shortcut; its state is read when the key that goes with it
    // arrives.
    if (nChar != VK_SHIFT && nChar != VK_CONTROL && nChar != VK_MENU)
        CaptureKey(nChar);
    CMFCListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Combinations with Alt arrive as system key messages, so they need their own handler. Default
// still passes the message on for normal handling.
void CShortCutListCtrl::OnSysKeyDown(UINT nChar, UINT, UINT)
{
    if (nChar != VK_MENU)
        CaptureKey(nChar);
    Default();
}

void CShortCutListCtrl::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    AskAboutConflict();
    CMFCListCtrl::OnKeyUp(nChar, nRepCnt, nFlags);
}

// A key let go while Alt is still down comes here and not to OnKeyUp, so both have to settle the
// conflict.
void CShortCutListCtrl::OnSysKeyUp(UINT, UINT, UINT)
{
    AskAboutConflict();
    Default();
}

void CShortCutListCtrl::OnContextMenu(CWnd*, CPoint point)
{
    if (GetSelectedRow() < 0)
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, kEmptyCommand, L"Empty the selected \"Shortcut\" item");
    // This window owns the menu, so the chosen command comes back through the message map to
    // OnEmptyShortcut.
    menu.TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
}

void CShortCutListCtrl::OnEmptyShortcut()
{
    const int row = GetSelectedRow();
    // No conflict check is needed, as an empty text cannot clash.
    if (row >= 0)
        SetItemText(row, ColumnShortcut, L"");
}

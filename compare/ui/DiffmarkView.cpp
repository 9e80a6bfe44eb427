/*
 * Shows diffmarks as rows of a docked report list and turns clicks on them into jumps and
 * deletions. Each row keeps its diffmark's number as item data, and that number, not the row
 * index, ties it to the document's map. The list control passes right-clicks and double-clicks to
 * its parent pane, which looks up the number and sends it to the jump target. Filling and updating
 * work on the document passed in, while the menu, double-clicks and deletion use the one stored by
 * SetMergeDoc, so callers need to keep the two in step.
 */
#include "compare/ui/DiffmarkView.h"

#include <vector>

#include "compare/CodeMergeDoc.h"
#include "platform/base/Menu.h"
#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "settings/AppServices.h"
#include "settings/ui/WindowHelpers.h"

namespace {

const wchar_t kTwoWayOnly[] = L"Diffmark feature is only for 2-way file comparison.";
const wchar_t kNewDiffmarkHint[] =
    L"Do you want to new a diffmark? Please go to a diff block and then hit F9 by default or menu \"Merge > "
    L"Diffmark...\".";
const wchar_t kSelectRows[] = L"Please select one or more diffmark rows and then right click again.";

}  // namespace

IMPLEMENT_DYNAMIC(CDiffmarkListCtrl, CMFCListCtrl)

BEGIN_MESSAGE_MAP(CDiffmarkListCtrl, CMFCListCtrl)
    ON_WM_CONTEXTMENU()
    ON_NOTIFY_REFLECT(NM_DBLCLK, &CDiffmarkListCtrl::OnDoubleClick)
END_MESSAGE_MAP()

COLORREF CDiffmarkListCtrl::OnGetCellBkColor(int nRow, int)
{
    // Rows not marked new are greyed, so the diffmarks of this session stand out.
    return GetItemText(nRow, ColumnNew) == L"1" ? RGB(255, 255, 255) : RGB(192, 192, 192);
}

// The commands belong to the pane, so the click is handed up; under a parent of another class it
// does nothing.
void CDiffmarkListCtrl::OnContextMenu(CWnd*, CPoint point)
{
    if (auto* pane = dynamic_cast<CDiffmarkView*>(GetParent()))
        pane->ShowListMenu(point);
}

void CDiffmarkListCtrl::OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // iItem is -1 when the double-click misses the rows; the pane checks the range.
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (auto* pane = dynamic_cast<CDiffmarkView*>(GetParent()))
        pane->OnListDoubleClick(activate->iItem);
}

IMPLEMENT_DYNAMIC(CDiffmarkView, CDockablePane)

BEGIN_MESSAGE_MAP(CDiffmarkView, CDockablePane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_GOTO_DIFFMARK, &CDiffmarkView::OnGoToDiffmarkMessage)
    ON_COMMAND(ID_GOTO_DIFFMARK, &CDiffmarkView::OnGoToDiffmark)
    ON_COMMAND(ID_DELETE_DIFFMARK, &CDiffmarkView::OnDeleteDiffmarks)
END_MESSAGE_MAP()

CDiffmarkView::CDiffmarkView() = default;
CDiffmarkView::~CDiffmarkView() = default;

int CDiffmarkView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Returning -1 here or below makes the creation of the pane fail.
    if (CDockablePane::OnCreate(lpCreateStruct) == -1)
        return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | LVS_REPORT | LVS_AUTOARRANGE;
    if (!m_list.Create(style, CRect(0, 0, 0, 0), this, IDC_DIFFMARK_LIST))
        return -1;
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // Zero width hides this column and the note column: they carry text for the code, such as the
    // "1" that OnGetCellBkColor looks for.
    m_list.InsertColumn(CDiffmarkListCtrl::ColumnNew, L"", LVCFMT_LEFT, 0);
    m_list.InsertColumn(CDiffmarkListCtrl::ColumnNo, L"No.", LVCFMT_LEFT, 50);
    m_list.InsertColumn(CDiffmarkListCtrl::ColumnName, L"Name", LVCFMT_LEFT, 500);
    m_list.InsertColumn(CDiffmarkListCtrl::ColumnType, L"Type", LVCFMT_LEFT, 80);
    m_list.InsertColumn(CDiffmarkListCtrl::ColumnNote, L"Note", LVCFMT_LEFT, 0);
    m_list.EnableMarkSortedColumn(FALSE, FALSE);
    SetListCtrlRowHeight(&m_list, 18);
    LayOutList();
    return 0;
}

void CDiffmarkView::OnSize(UINT nType, int cx, int cy)
{
    CDockablePane::OnSize(nType, cx, cy);
    LayOutList();
}

// Fits the list into the pane and hands spare width to the name column. Called from OnCreate and
// on each resize, so it has to put up with a list that has no window.
void CDiffmarkView::LayOutList()
{
    if (!m_list.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // The one-pixel margin on every side is where OnPaint draws the border.
    m_list.SetWindowPos(nullptr, client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 2,
                        SWP_NOACTIVATE | SWP_NOZORDER);
    // The name column takes whatever width the others leave.
    int total = 0;
    for (int column = CDiffmarkListCtrl::ColumnNew; column <= CDiffmarkListCtrl::ColumnNote; ++column)
        total += m_list.GetColumnWidth(column);
    // With a client width of 802 and columns of 0, 50, 500, 80 and 0, the total is 630 and the
    // spare 170, so the name column grows to 670. When the pane narrows, the spare is negative and
    // the widths stay, leaving the list to scroll sideways.
    const int spare = client.Width() - 2 - total;
    if (spare > 0)
        m_list.SetColumnWidth(CDiffmarkListCtrl::ColumnName, m_list.GetColumnWidth(CDiffmarkListCtrl::ColumnName) + spare);
}

void CDiffmarkView::OnPaint()
{
    // Constructed before the early return, because it is what validates the update region; without
    // it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_list.GetSafeHwnd())
        return;
    CRect frame;
    m_list.GetWindowRect(&frame);
    ScreenToClient(&frame);
    // One pixel outside the list, which is the margin LayOutList left free.
    frame.InflateRect(1, 1);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    dc.Draw3dRect(&frame, shadow, shadow);
}

void CDiffmarkView::OnSetFocus(CWnd* pOldWnd)
{
    CDockablePane::OnSetFocus(pOldWnd);
    // The pane has no keyboard handling of its own, so focus goes on to the rows.
    if (m_list.GetSafeHwnd())
        m_list.SetFocus();
}

// Null both when no document is set and when the document is not a two-way one; callers treat the
// two alike.
CCodeMergeDoc* CDiffmarkView::TwoWayDoc() const
{
    return dynamic_cast<CCodeMergeDoc*>(m_pDoc);
}

void CDiffmarkView::ClearRows()
{
    m_list.DeleteAllItems();
}

// Rebuilds the list from scratch. The old rows go first, so a null document or one of another kind
// leaves an empty list.
void CDiffmarkView::FillRows(CBaseMergeDoc* doc)
{
    ClearRows();
    auto* codeDoc = dynamic_cast<CCodeMergeDoc*>(doc);
    if (!codeDoc)
        return;
    // The map is keyed by number, so this adds them in number order.
    for (const auto& [number, diffmark] : codeDoc->GetDiffmarkMap()) {
        TDiffmarkRow row;
        row.isNew = (diffmark->flags & DIFFMARK_NEW) != 0;
        row.number = number;
        row.name = diffmark->name;
        row.isBlock = diffmark->GetKind() == DIFFMARK_BLOCK;
        row.note = diffmark->note;
        AddRow(row);
    }
}

// Appends one row at the end. The shown number is one higher than the stored one: diffmark 0 reads
// "1", while its item data stays 0 for lookups.
bool CDiffmarkView::AddRow(const TDiffmarkRow& row)
{
    const int index = m_list.InsertItem(m_list.GetItemCount(), row.name);
    if (index < 0)
        return false;
    CString number;
    number.Format(L"%d", row.number + 1);
    m_list.SetItemText(index, CDiffmarkListCtrl::ColumnNew, row.isNew ? L"1" : L"0");
    m_list.SetItemText(index, CDiffmarkListCtrl::ColumnNo, number);
    m_list.SetItemText(index, CDiffmarkListCtrl::ColumnName, row.name);
    // SwapSides compares against these exact words to pick the renaming rule, so both places must
    // change together.
    m_list.SetItemText(index, CDiffmarkListCtrl::ColumnType, row.isBlock ? L"BLOCK" : L"SECTION");
    if (!row.note.IsEmpty())
        m_list.SetItemText(index, CDiffmarkListCtrl::ColumnNote, row.note);
    m_list.SetItemData(index, static_cast<DWORD_PTR>(row.number));
    return true;
}

// Numbers are keys in the document's map, so the search ends at the first match. A number without
// a row changes nothing.
void CDiffmarkView::DeleteRowById(int number)
{
    for (int index = 0; index < m_list.GetItemCount(); ++index) {
        if (static_cast<int>(m_list.GetItemData(index)) == number) {
            m_list.DeleteItem(index);
            return;
        }
    }
}

// Brings existing rows up to date without adding any: rows whose diffmark is gone are dropped and
// renamed ones get their new text. Unlike FillRows, it leaves the rows alone when the document is
// not a two-way one.
void CDiffmarkView::UpdateRows(CBaseMergeDoc* doc)
{
    auto* codeDoc = dynamic_cast<CCodeMergeDoc*>(doc);
    if (!codeDoc)
        return;
    if (codeDoc->GetDiffmarkMap().empty()) {
        ClearRows();
        return;
    }
    for (int index = 0; index < m_list.GetItemCount();) {
        TDiffmark* diffmark = codeDoc->FindDiffmark(static_cast<int>(m_list.GetItemData(index)));
        if (!diffmark) {
            // The next row slides into this index, so the index must not advance.
            m_list.DeleteItem(index);
            continue;
        }
        if (diffmark->flags & DIFFMARK_RENAMED) {
            m_list.SetItemText(index, CDiffmarkListCtrl::ColumnName, diffmark->name);
            // The flag lives in the document's diffmark; clearing it marks the new name as shown,
            // so the next update skips this row.
            diffmark->flags &= ~DIFFMARK_RENAMED;
        }
        ++index;
    }
}

// Exchanges the ranges and turns an addition into a deletion or back, as in "3,5a7" to "7d3,5". A
// change keeps its letter: "2c4" becomes "4c2". A name without any of the three letters comes back
// unchanged.
CString CDiffmarkView::SwapBlockName(const CString& name)
{
    // Normal-diff notation: left range, letter, right range.
    const std::wstring text = name.StdString();
    const size_t at = text.find_first_of(L"cad");
    if (at == std::wstring::npos)
        return name;
    wchar_t letter = text[at];
    if (letter == L'a')
        letter = L'd';
    else if (letter == L'd')
        letter = L'a';
    const std::wstring swapped = text.substr(at + 1) + letter + text.substr(0, at);
    return CString(swapped.c_str());
}

CString CDiffmarkView::SwapSectionName(const CString& name)
{
    // Both tags are exchanged in one pass, so a name with both keeps one of each.
    static const std::wstring left = L"[Left]", right = L"[Right]";
    const std::wstring text = name.StdString();
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        // Near the end of the text compare sees a shorter piece, which simply does not match.
        if (text.compare(i, left.size(), left) == 0) {
            out += right;
            i += left.size();
        } else if (text.compare(i, right.size(), right) == 0) {
            out += left;
            i += right.size();
        } else {
            out += text[i++];
        }
    }
    return CString(out.c_str());
}

// Renames the rows in place by their type text. Only the list changes here; the names in the
// document are not touched.
void CDiffmarkView::SwapSides()
{
    for (int index = 0; index < m_list.GetItemCount(); ++index) {
        const CString name = m_list.GetItemText(index, CDiffmarkListCtrl::ColumnName);
        const CString type = m_list.GetItemText(index, CDiffmarkListCtrl::ColumnType);
        CString swapped = name;
        if (type == L"BLOCK")
            swapped = SwapBlockName(name);
        else if (type == L"SECTION")
            swapped = SwapSectionName(name);
        m_list.SetItemText(index, CDiffmarkListCtrl::ColumnName, swapped);
    }
}

void CDiffmarkView::ShowListMenu(CPoint screenPoint)
{
    if (!TwoWayDoc()) {
        dyvex::AppMessageBox(kTwoWayOnly, MB_OK);
        return;
    }
    const UINT selected = m_list.GetSelectedCount();
    if (selected > 0) {
        CMenu menu;
        if (!menu.CreatePopupMenu())
            return;
        // A jump needs exactly one row, so it is offered only for a single selection.
        if (selected == 1) {
            menu.AppendMenu(MF_STRING, ID_GOTO_DIFFMARK, L"Go to Diffmark");
            menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
            menu.AppendMenu(MF_STRING, ID_DELETE_DIFFMARK, L"Delete Diffmark");
        } else {
            menu.AppendMenu(MF_STRING, ID_DELETE_DIFFMARK, L"Delete Selected Diffmarks");
        }
        // The pane is the menu's owner, so the chosen command arrives at its own message map.
        menu.TrackPopupMenu(TPM_LEFTALIGN, screenPoint.x, screenPoint.y, this);
        return;
    }
    dyvex::AppMessageBox(m_list.GetItemCount() > 0 ? kSelectRows : kNewDiffmarkHint, MB_OK);
}

void CDiffmarkView::OnListDoubleClick(int row)
{
    if (!m_pDoc)
        return;
    if (!TwoWayDoc()) {
        dyvex::AppMessageBox(kTwoWayOnly, MB_OK);
        return;
    }
    // Posted, not sent, so the jump starts after the list has finished with the double-click.
    if (row >= 0 && row < m_list.GetItemCount())
        PostMessage(WM_GOTO_DIFFMARK, static_cast<WPARAM>(row), 1);
    else
        dyvex::AppMessageBox(kNewDiffmarkHint, MB_OK);
}

void CDiffmarkView::OnGoToDiffmark()
{
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    if (!pos) {
        dyvex::AppMessageBox(L"Please select a diffmark row, and then go to it again", MB_OK);
        return;
    }
    // Only the first selected row is used, even if several are selected.
    SendMessage(WM_GOTO_DIFFMARK, static_cast<WPARAM>(m_list.GetNextSelectedItem(pos)), 1);
}

LRESULT CDiffmarkView::OnGoToDiffmarkMessage(WPARAM wParam, LPARAM lParam)
{
    const int row = static_cast<int>(wParam);
    // A row deleted between a posted double-click and now is no longer there to jump to.
    if (row < 0 || row >= m_list.GetItemCount() || !m_pGoToTarget || !m_pGoToTarget->GetSafeHwnd())
        return 0;
    // From here on wParam carries the diffmark number instead of the row, under the same message.
    const int number = static_cast<int>(m_list.GetItemData(row));
    return m_pGoToTarget->SendMessage(WM_GOTO_DIFFMARK, static_cast<WPARAM>(number), lParam);
}

void CDiffmarkView::OnDeleteDiffmarks()
{
    if (m_list.GetSelectedCount() == 0) {
        dyvex::AppMessageBox(L"Please select one or more diffmark rows, and then delete again", MB_OK);
        return;
    }
    if (dyvex::AppMessageBox(L"Delete selected diffmarks?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The numbers first: deleting rows moves the indexes of the rest.
    std::vector<int> numbers;
    for (POSITION pos = m_list.GetFirstSelectedItemPosition(); pos;)
        numbers.push_back(static_cast<int>(m_list.GetItemData(m_list.GetNextSelectedItem(pos))));
    CCodeMergeDoc* doc = TwoWayDoc();
    // Row and diffmark go together, so the list needs no refill. Without a two-way document only
    // the rows go.
    for (const int number : numbers) {
        DeleteRowById(number);
        if (doc)
            doc->RemoveDiffmark(number);
    }
    // One repaint after the loop serves all the removed diffmarks.
    if (doc)
        doc->InvalidateVisibleLinesInViews();
}

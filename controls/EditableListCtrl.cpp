/*
 * Double-clicking a cell lays a child edit window over it, and the typed text goes into the list
 * when editing ends. BeginEdit records the row and column and creates the editor; EndEdit and
 * CancelEdit only hide it, and the next BeginEdit or the destructor destroys it. An edit counts as
 * open while that window is visible, which is what both closing calls test first. The other
 * overrides band the rows, keep them unsorted and hold the first column's width.
 */
#include "controls/EditableListCtrl.h"

#include "platform/base/Messages.h"
#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "platform/base/VirtualKeys.h"

// The editor of a cell: Enter writes the text into the cell and Escape leaves the cell
// as it was, as a user of a list that edits in place expects.
class CMFCEditListCtrl::CellEditor : public CEdit {
public:
    explicit CellEditor(CMFCEditListCtrl& list) : m_list(list) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            if (wParam == VK_RETURN)
                m_list.EndEdit();
            else
                m_list.CancelEdit();
            // The closing calls above hide the editor without deleting it, so this object and
            // m_list are still valid here. Destroying it inside them would break this line.
            m_list.SetFocus();
            return 0;
        }
        // In a dialog, Enter and Escape would otherwise go to the default and cancel buttons and
        // never arrive here as key messages.
        if (message == WM_GETDLGCODE)
            return CEdit::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
        return CEdit::WindowProc(message, wParam, lParam);
    }

private:
    CMFCEditListCtrl& m_list;
};

IMPLEMENT_DYNAMIC(CMFCEditListCtrl, CMFCListCtrl)

BEGIN_MESSAGE_MAP(CMFCEditListCtrl, CMFCListCtrl)
ON_NOTIFY_REFLECT_EX(NM_DBLCLK, &CMFCEditListCtrl::BeginEdit)
ON_NOTIFY_REFLECT(LVN_BEGINLABELEDIT, &CMFCEditListCtrl::OnBeginLabelEdit)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, &CMFCEditListCtrl::OnEndLabelEdit)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CMFCEditListCtrl::CMFCEditListCtrl() = default;

CMFCEditListCtrl::~CMFCEditListCtrl()
{
    if (m_editor && m_editor->m_hWnd)
        m_editor->DestroyWindow();
}

BOOL CMFCEditListCtrl::GetCellRect(int row, int column, CRect& rect) const
{
    if (!GetSubItemRect(row, column, LVIR_BOUNDS, rect))
        return FALSE;
    CHeaderCtrl* header = CListCtrl::GetHeaderCtrl();
    // For column 0 the list reports the bounds of the whole row. With columns 100 and 80 wide that
    // is 0 to 180, cut here to 0 to 100.
    if (column == 0 && header != nullptr && header->GetItemCount() > 1) {
        CRect next;
        if (GetSubItemRect(row, 1, LVIR_BOUNDS, next))
            rect.right = next.left;
    }
    return TRUE;
}

BOOL CMFCEditListCtrl::BeginEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // A cell still being edited keeps its text before another one opens.
    if (IsEditing())
        EndEdit();
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    m_editRow = activate->iItem;
    m_editColumn = activate->iSubItem;
    // A refused cell leaves its row and column recorded, which is harmless to EndEdit because no
    // editor is visible.
    if (m_editRow < 0 || m_editColumn < 0 || m_editColumn == 1)
        return FALSE;

    if (m_editor && m_editor->m_hWnd)
        m_editor->DestroyWindow();
    CRect cell;
    if (!GetCellRect(m_editRow, m_editColumn, cell))
        return FALSE;
    m_editor = std::make_unique<CellEditor>(*this);
    if (!m_editor->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell, this, kEditorId))
        return FALSE;
    m_editor->SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
    const CString text = GetItemText(m_editRow, m_editColumn);
    m_editor->SetWindowText(text);
    m_editor->MoveWindow(&cell);
    m_editor->ShowWindow(SW_SHOW);
    m_editor->SetFocus();
    m_editor->SetSel(text.GetLength(), text.GetLength());
    return TRUE;
}

void CMFCEditListCtrl::EndEdit()
{
    if (m_editRow < 0 || m_editColumn < 0 || !IsEditing())
        return;
    // Hiding comes first, so a nested EndEdit caused by writing the cell stops at the guard. The
    // hidden window still gives up its text.
    m_editor->ShowWindow(SW_HIDE);
    CString text;
    m_editor->GetWindowText(text);
    SetItemText(m_editRow, m_editColumn, text);
    m_editColumn = -1;
}

void CMFCEditListCtrl::CancelEdit()
{
    if (!IsEditing())
        return;
    m_editor->ShowWindow(SW_HIDE);
    m_editColumn = -1;
}

void CMFCEditListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click elsewhere in the list commits the open cell. Otherwise only the column under the
    // pointer is noted, while the row waits for BeginEdit.
    if (IsEditing()) {
        EndEdit();
    } else {
        LVHITTESTINFO hit{};
        hit.pt = point;
        SubItemHitTest(&hit);
        m_editColumn = hit.iSubItem;
    }
    Default();
}

// TRUE refuses the list's built-in label editor, leaving CellEditor as the one in use.
void CMFCEditListCtrl::OnBeginLabelEdit(NMHDR*, LRESULT* pResult) { *pResult = TRUE; }

void CMFCEditListCtrl::OnEndLabelEdit(NMHDR*, LRESULT* pResult)
{
    EndEdit();
    *pResult = TRUE;
}

BOOL CMFCEditListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && (hdr->code == HDN_BEGINTRACKW || hdr->code == HDN_DIVIDERDBLCLICKW)) {
        const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
        // Returning here keeps both dragging and double-clicking the first divider from reaching
        // the base class and the list, so neither can resize column 0.
        if (header->iItem == 0) {
            *pResult = TRUE;
            return TRUE;
        }
    }
    return CMFCListCtrl::OnNotify(wParam, lParam, pResult);
}

void CMFCEditListCtrl::Sort(int, BOOL, BOOL) {}

int CMFCEditListCtrl::OnCompareItems(LPARAM, LPARAM, int) { return 0; }

COLORREF CMFCEditListCtrl::OnGetCellBkColor(int nRow, int) { return (nRow % 2) ? kOddRowColor : kEvenRowColor; }

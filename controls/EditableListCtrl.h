// CMFCEditListCtrl: a report list whose cells are edited in place by double-clicking
// them (the second column never is), with rows banded in two colours, headings that do
// not sort, and a first column whose width is fixed.
#pragma once

#include <memory>

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/MFCListCtrl.h"

class CMFCEditListCtrl : public CMFCListCtrl {
    DECLARE_DYNAMIC(CMFCEditListCtrl)
public:
    static constexpr UINT kEditorId = 1111;
    static constexpr COLORREF kOddRowColor = RGB(227, 241, 253);
    static constexpr COLORREF kEvenRowColor = RGB(255, 255, 255);

    CMFCEditListCtrl();
    ~CMFCEditListCtrl() override;

    // The cell's rectangle; column 0 ends where column 1 begins.
    BOOL GetCellRect(int row, int column, CRect& rect) const;
    // Writes a visible editor's text into its cell and hides it.
    void EndEdit();
    // Hides a visible editor, leaving its cell as it was.
    void CancelEdit();

    CEdit* GetEditor() const { return m_editor.get(); }
    bool IsEditing() const { return m_editor && m_editor->m_hWnd && m_editor->IsWindowVisible(); }
    int GetEditRow() const { return m_editRow; }
    int GetEditColumn() const { return m_editColumn; }

    void Sort(int iColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE) override;
    int OnCompareItems(LPARAM lParam1, LPARAM lParam2, int iColumn) override;
    COLORREF OnGetCellBkColor(int nRow, int nColumn) override;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL BeginEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLButtonDown(UINT nFlags, CPoint point);

private:
    class CellEditor;

    int m_editRow = -1;
    int m_editColumn = -1;
    std::unique_ptr<CEdit> m_editor;

    DECLARE_MESSAGE_MAP()
};

// The diffmark pane: one row per diffmark of the active two-way compare, in the order
// they were added, with a jump to a row and deletion of the selected rows. The rows are
// only as current as the last call that filled or updated them; the two-way frame calls
// those after every change to its diffmarks.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/MFCListCtrl.h"
#include "platform/ui/frames/DockablePane.h"

class CBaseMergeDoc;
class CCodeMergeDoc;

// wParam: the row (to the pane) or the diffmark number (to the frame); lParam passed on.
#define WM_GOTO_DIFFMARK (WM_USER + 101)
#define WM_DELETE_DIFFMARK (WM_USER + 100)

#define IDC_DIFFMARK_LIST 33066
#define ID_GOTO_DIFFMARK 32939
#define ID_DELETE_DIFFMARK 1091

struct TDiffmarkRow {
    bool isNew = false;
    int number = 0;
    CString name;
    bool isBlock = true;
    CString note;
};

class CDiffmarkListCtrl : public CMFCListCtrl {
    DECLARE_DYNAMIC(CDiffmarkListCtrl)
public:
    enum Column { ColumnNew = 0, ColumnNo = 1, ColumnName = 2, ColumnType = 3, ColumnNote = 4 };
    // Rows keep the order they were added in, whatever header is clicked.
    int OnCompareItems(LPARAM, LPARAM, int) override { return 0; }
    COLORREF OnGetCellBkColor(int nRow, int nColumn) override;

protected:
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class CDiffmarkView : public CDockablePane {
    DECLARE_DYNAMIC(CDiffmarkView)
public:
    CDiffmarkView();
    ~CDiffmarkView() override;

    void SetMergeDoc(CBaseMergeDoc* doc) { m_pDoc = doc; }
    CBaseMergeDoc* GetMergeDoc() const { return m_pDoc; }
    // Where WM_GOTO_DIFFMARK goes with the diffmark number: the active compare frame.
    void SetGoToTarget(CWnd* target) { m_pGoToTarget = target; }

    void FillRows(CBaseMergeDoc* doc);
    void ClearRows();
    bool AddRow(const TDiffmarkRow& row);
    void DeleteRowById(int number);
    void UpdateRows(CBaseMergeDoc* doc);
    void SwapSides();

    CDiffmarkListCtrl& GetList() { return m_list; }
    // The name of a block or section diffmark once the sides are exchanged.
    static CString SwapBlockName(const CString& name);
    static CString SwapSectionName(const CString& name);

    // The list's right-click and double-click, answered by the pane.
    void ShowListMenu(CPoint screenPoint);
    void OnListDoubleClick(int row);
    void OnDeleteDiffmarks();
    void OnGoToDiffmark();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    void OnSetFocus(CWnd* pOldWnd);
    void OnContextMenu(CWnd*, CPoint) {}
    LRESULT OnGoToDiffmarkMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CCodeMergeDoc* TwoWayDoc() const;
    void LayOutList();

    CBaseMergeDoc* m_pDoc = nullptr;
    CDiffmarkListCtrl m_list;
    CWnd* m_pGoToTarget = nullptr;
};

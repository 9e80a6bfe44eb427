// CMFCListCtrl: a report list whose header shows sort marks (CMFCHeaderCtrl). A click
// on a heading sorts by that column (again: the other way; with Shift and multiple
// sort: added to the sort), through Sort → SortItems → OnCompareItems. Cell colours
// and fonts come from the OnGetCell… virtuals, asked while the list paints (per-cell
// custom draw).
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/HeaderCtrl.h"
#include "platform/ui/controls/ListCtrl.h"

class CMFCListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CMFCListCtrl)
public:
    CMFCListCtrl() = default;
    ~CMFCListCtrl() override;
    CMFCHeaderCtrl& GetHeaderCtrl() { return m_wndHeader; }

    // Sorts the rows by a column and marks the header. bAdd keeps the other marks when
    // multiple sort is on.
    virtual void Sort(int iColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE);
    void SetSortColumn(int iColumn, BOOL bAscending = TRUE, BOOL bAdd = FALSE);
    void RemoveSortColumn(int iColumn);
    void EnableMultipleSort(BOOL bEnable = TRUE);
    BOOL IsMultipleSort() const;
    int GetSortColumn() const { return m_iSortedColumn; }
    // Cells of the sorted column drawn on a slightly darker background (off at first).
    void EnableMarkSortedColumn(BOOL bMark = TRUE, BOOL bRedraw = TRUE);
    BOOL IsAscending() const { return m_bAscending; }

    // The order of two rows by their item data: negative, zero or positive. 0 here.
    virtual int OnCompareItems(LPARAM lParam1, LPARAM lParam2, int iColumn);
    virtual COLORREF OnGetCellTextColor(int nRow, int nColumn);
    virtual COLORREF OnGetCellBkColor(int nRow, int nColumn);
    // A font for one cell, or null for the list's own.
    virtual HFONT OnGetCellFont(int nRow, int nColumn, DWORD dwData = 0);

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);

    CMFCHeaderCtrl m_wndHeader;
    int m_iSortedColumn = -1;
    BOOL m_bAscending = TRUE;
    BOOL m_bMarkSortedColumn = FALSE;

private:
    void AttachHeader();
    static int CALLBACK CompareProc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

    DECLARE_MESSAGE_MAP()
};

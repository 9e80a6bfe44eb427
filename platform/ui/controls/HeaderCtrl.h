// CHeaderCtrl: the column headings of a list (SysHeader32), drawn by us. Dragging a
// divider asks the parent with HDN_BEGINTRACK (nonzero refuses), reports HDN_TRACK,
// and ends with HDN_ENDTRACK and the new width (HDN_ITEMCHANGING/HDN_ITEMCHANGED);
// with HDS_FULLDRAG the width follows the pointer. A double click on a divider sends
// HDN_DIVIDERDBLCLICK; a click on a heading (HDS_BUTTONS) sends HDN_ITEMCLICK.
//
// CMFCHeaderCtrl adds the sort marks: each column is unsorted, ascending or descending.
#pragma once

#include <map>

#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/core/Wnd.h"

class CImageList;

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    int InsertItem(int nPos, HDITEM* phdi)
    {
        return static_cast<int>(SendMessage(HDM_INSERTITEM, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(phdi)));
    }
    BOOL DeleteItem(int nPos) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(nPos))); }
    BOOL GetItem(int nPos, HDITEM* pHeaderItem) const
    {
        return static_cast<BOOL>(
            SendMessage(HDM_GETITEM, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(pHeaderItem)));
    }
    BOOL SetItem(int nPos, HDITEM* pHeaderItem)
    {
        return static_cast<BOOL>(
            SendMessage(HDM_SETITEM, static_cast<WPARAM>(nPos), reinterpret_cast<LPARAM>(pHeaderItem)));
    }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<BOOL>(
            SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
    }
    int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo)
    {
        return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(pHeaderHitTestInfo)));
    }
    BOOL Layout(HDLAYOUT* pHeaderLayout)
    {
        return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(pHeaderLayout)));
    }
    BOOL GetOrderArray(LPINT piArray, int iCount) const
    {
        return static_cast<BOOL>(
            SendMessage(HDM_GETORDERARRAY, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(piArray)));
    }
    BOOL SetOrderArray(int iCount, LPINT piArray)
    {
        return static_cast<BOOL>(
            SendMessage(HDM_SETORDERARRAY, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(piArray)));
    }
    int OrderToIndex(int nOrder) const
    {
        return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, static_cast<WPARAM>(nOrder)));
    }
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const;
};

class CMFCHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNAMIC(CMFCHeaderCtrl)
public:
    // Marks a column sorted. Without bAdd (or without multiple sort) the other
    // columns lose their marks.
    void SetSortColumn(int iColumn, BOOL bIsAscending = TRUE, BOOL bAdd = FALSE);
    void RemoveSortColumn(int iColumn);
    void RemoveAllSortColumns();
    // The (first) sorted column, or -1.
    int GetSortColumn() const;
    BOOL IsAscending() const;
    // 1 ascending, -1 descending, 0 not sorted.
    int GetColumnState(int iColumn) const;
    void EnableMultipleSort(BOOL bEnable = TRUE);
    BOOL IsMultipleSort() const { return m_bMultipleSort; }

private:
    std::map<int, bool> m_sorted;  // column → ascending
    BOOL m_bMultipleSort = FALSE;
};

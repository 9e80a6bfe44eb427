// CMFCShellListCtrl: the contents of one folder in a report list with the columns
// Name, Size, Type and Modified, folders first, each row with its icon from the system
// image list and an AFX_SHELLITEMINFO as item data (owned by the list). A double click
// on a folder shows that folder; on a file it opens the file with its handler.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/MFCListCtrl.h"
#include "platform/ui/controls/ShellItemInfo.h"

// The columns.
#define AFX_ShellList_ColumnName 0
#define AFX_ShellList_ColumnSize 1
#define AFX_ShellList_ColumnType 2
#define AFX_ShellList_ColumnModified 3

class CMFCShellTreeCtrl;

class CMFCShellListCtrl : public CMFCListCtrl {
    DECLARE_DYNAMIC(CMFCShellListCtrl)
public:
    CMFCShellListCtrl();
    ~CMFCShellListCtrl() override;

    // Shows a folder. E_FAIL (the list unchanged) when it is not a folder.
    virtual HRESULT DisplayFolder(LPCTSTR lpszPath);
    virtual HRESULT DisplayFolder(LPAFX_SHELLITEMINFO lpItemInfo);
    virtual HRESULT DisplayParentFolder();
    void Refresh();
    BOOL GetCurrentFolder(CString& strPath) const;
    // FALSE for a row without a path.
    BOOL GetItemPath(CString& strPath, int iItem) const;
    LPCITEMIDLIST GetCurrentItemIdList() const { return m_pidlCurFQ; }
    IShellFolder* GetCurrentShellFolder() const { return m_psfCurFolder; }
    // SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, with SHCONTF_INCLUDEHIDDEN for dot files.
    void SetItemTypes(SHCONTF nTypes);
    SHCONTF GetItemTypes() const { return m_nTypes; }

    int OnCompareItems(LPARAM lParam1, LPARAM lParam2, int iColumn) override;

protected:
    virtual void OnSetColumns();
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);

    IShellFolder* m_psfCurFolder = nullptr;
    LPITEMIDLIST m_pidlCurFQ = nullptr;

private:
    friend class CMFCShellTreeCtrl;
    void Initialize();
    void ReleaseCurrent();
    CMFCShellTreeCtrl* m_pRelatedTree = nullptr;  // set by the tree's SetRelatedList
    CString m_strFolder;
    SHCONTF m_nTypes = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
    bool m_bColumns = false;

    DECLARE_MESSAGE_MAP()
};

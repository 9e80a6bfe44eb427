// CMFCShellTreeCtrl: the folders of the file system as a tree under one root ("/"),
// read lazily: a folder's children are listed the first time it is expanded. Each item
// has an AFX_SHELLITEMINFO as item data (owned by the tree) and its icon from the
// system image list. With a related list, selecting a folder shows its contents there,
// and a folder the list shows is selected here.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/ShellItemInfo.h"
#include "platform/ui/controls/TreeCtrl.h"

class CMFCShellListCtrl;

class CMFCShellTreeCtrl : public CTreeCtrl {
    DECLARE_DYNAMIC(CMFCShellTreeCtrl)
public:
    CMFCShellTreeCtrl();
    ~CMFCShellTreeCtrl() override;

    // Expands the way to a folder (a file: its folder) and selects it. FALSE when the
    // path is neither.
    BOOL SelectPath(LPCTSTR lpszPath);
    // The item's path (the selected item's without one); FALSE when it has none.
    BOOL GetItemPath(CString& strPath, HTREEITEM hTreeItem = nullptr) const;
    void SetRelatedList(CMFCShellListCtrl* pShellList);
    CMFCShellListCtrl* GetRelatedList() const { return m_pRelatedList; }
    // SHCONTF_ flags of what the tree lists: folders, with SHCONTF_NONFOLDERS files too,
    // with SHCONTF_INCLUDEHIDDEN dot entries. bRefresh rebuilds the tree now.
    void SetFlags(DWORD dwFlags, BOOL bRefresh = TRUE);
    DWORD GetFlags() const { return m_dwFlags; }
    void Refresh();

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);

private:
    friend class CMFCShellListCtrl;
    void Initialize();
    HTREEITEM InsertFolder(HTREEITEM hParent, IShellFolder* parentFolder, const CString& path, const CString& name);
    void Populate(HTREEITEM hItem);
    HTREEITEM FindChild(HTREEITEM hParent, const CString& name);

    CMFCShellListCtrl* m_pRelatedList = nullptr;
    DWORD m_dwFlags = SHCONTF_FOLDERS;
    bool m_bInitialized = false;
    int m_nSyncing = 0;

    DECLARE_MESSAGE_MAP()
};

// The program's own picker of files and folders alike: the folder tree on the left, the
// chosen folder's contents on the right and an editable path on top. The caller gets
// the items selected in the list, in list order, or, when none was selected, the path
// last shown in the edit box.
#pragma once

#include <vector>

#include "controls/EditBrowseCtrlEx.h"
#include "platform/base/List.h"
#include "platform/ui/controls/MFCShellListCtrl.h"
#include "platform/ui/controls/MFCShellTreeCtrl.h"
#include "platform/ui/dialogs/Dialog.h"

// The contents list of the picker: a double-click on a file chooses it (the dialog's OK)
// instead of opening it with its handler; a folder opens in place.
class CMFCShellListCtrl2 : public CMFCShellListCtrl {
    DECLARE_DYNAMIC(CMFCShellListCtrl2)
protected:
    void OnDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class CFileDlgEx : public CDialog {
public:
    explicit CFileDlgEx(const CString& initialPath, CWnd* parent = nullptr);
    INT_PTR DoModal() override;

    // The picked paths, walked with a position; with a null position GetNextPath gives
    // the current path.
    POSITION GetFirstPathPosition() const;
    CString GetNextPath(POSITION& pos) const;
    const CString& GetPath() const { return m_CurrentPath; }
    // All picked paths in list order.
    std::vector<CString> GetPickedPaths() const;

    // Shows a path: a file's folder with the file selected, a folder, or (neither) no
    // folder; the edit shows the path and it becomes the current path.
    void GoToPath(const CString& path);

    CMFCShellTreeCtrl& GetTree() { return m_Tree; }
    CMFCShellListCtrl2& GetList() { return m_List; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    // What the path boxes and the start page run: the picker from a start path; false
    // when cancelled, else the picked paths (the current path when none was picked).
    static bool Pick(CWnd* parent, const CString& start, std::vector<CString>& paths);

protected:
    void OnTreeSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnGo();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ShowCurrentPath(const CString& path);

    CChildEdit m_PathEdit;
    CMFCShellTreeCtrl m_Tree;
    CMFCShellListCtrl2 m_List;
    CString m_CurrentPath;
    CStringList m_PickedPaths;
    bool m_Closing = false;
};

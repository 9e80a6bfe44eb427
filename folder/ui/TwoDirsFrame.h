// CTwoDirsFrame: the tab that compares two folders. Two entity trees side by side show
// the paired model of a CFolderCompare; what the other threads report (a pair read in
// the background, a change on disk) arrives as messages posted to this frame, and the
// status pass runs in short slices between the user's messages, so the window stays
// responsive however large the folders are.
#pragma once

#include "app/ui/VxMDIChildWndEx.h"
#include "controls/MultiSelTree.h"
#include "folder/FolderCompare.h"
#include "platform/base/FileOperation.h"
#include "platform/ui/docview/View.h"

// The view the document template makes for the frame. The trees are the frame's own
// children; this view only ties the tab to its document, and stays hidden.
class CTwoDirsView : public CView {
    DECLARE_DYNCREATE(CTwoDirsView)
public:
    void OnDraw(CDC*) override {}
};

class CTwoDirsFrame : public CVxMDIChildWndEx {
    DECLARE_DYNCREATE(CTwoDirsFrame)
public:
    // A watcher saw a change: wParam the side (0 left, 1 right), lParam its action.
    static constexpr UINT kMsgFolderChanged = WM_USER + 50;
    // Rebuild the titles.
    static constexpr UINT kMsgUpdateTitles = WM_USER + 56;
    // The background reader has pairs ready or has ended.
    static constexpr UINT kMsgReaderNotice = WM_USER + 57;
    // The next slice of the status pass.
    static constexpr UINT kMsgPassSlice = WM_USER + 58;
    // How long one slice of the status pass may take.
    static constexpr int kSliceMilliseconds = 50;

    CTwoDirsFrame();
    ~CTwoDirsFrame() override;

    TChildKind GetChildKind() const override { return kChildFolderCompare; }
    // Stops what runs and compares the two folders; false (and the tab closes) when the
    // user declines comparing a folder with itself.
    bool CompareFolders(LPCWSTR left, LPCWSTR right) override;
    void CollapseBothTrees() override;
    // Writes every differing pair into the main frame's unified-diff report: pairs on
    // both sides through file compares, files on one side only as whole-file hunks.
    // False while the compare is still busy or when there is nothing to report from.
    bool WriteUnifiedDiffReport() override;
    CString GetDocumentName(CObject** pObj) override;
    CString GetSidePath(int side) const override { return side == 0 ? m_left : side == 1 ? m_right : CString(); }
    void AddSidePath(int side, LPCWSTR path) override;
    void RefreshViews() override;

    // Opens the pair of a left item: a file pair as a file compare, a folder pair as a
    // folder compare of its own. False for a placeholder side or while busy.
    bool OpenPair(CEntityItem* leftItem);
    // What a double-click on a row does: a file pair opens; a folder pair that was not
    // read yet (recursion off) is read and shown instead. False when nothing happened.
    bool ActivateRow(int side, HTREEITEM row);
    // The file operations on the selected rows of one side (0 left, 1 right), refused
    // while the compare is busy. The watchers are stopped around them so the frame's
    // own writes do not mark the sides; afterwards the folders are read and decided
    // again, so what a row shows comes from what is on disk (a skipped overwrite or a
    // failed copy stays different).
    // Deletes to the trash; where there is none the user is asked before anything is
    // deleted for good.
    bool DeleteSelected(int side);
    // Copies the selected entries to the same place on the other side.
    bool CopySelectedToOtherSide(int side);
    // Shows the folder holding the selected entry of the side in the file manager, the
    // path handed over as one argument, never as a command line.
    bool OpenContainingFolder(int side);
    // Re-reads the folders: the same as opening the pair again.
    void Refresh();
    // Shows only the rows that differ (isolated ones as the isolated bits say: 0x1 the
    // left side's, 0x2 the right side's), or every row.
    void SetOnlyDifferences(bool only, int isolatedBits);
    bool OnlyDifferences() const { return m_onlyDifferences; }
    // The next file pair after the left item (the first one for null) that is not the
    // same, as the file compares opened from here step to it; null when none follows.
    CEntityItem* NextDifferentFile(const CEntityItem* after) const;

    CFolderCompare& Compare() { return m_compare; }
    CMultiSelTree& Tree(int side) { return m_trees[side == 0 ? 0 : 1]; }
    const CString& TabTitle() const { return m_tabTitle; }

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    void FillTrees();
    void ClearTrees();
    void UpdateTitles();
    void PostPassSlice();
    void OnPassEnded();
    CEntityItem* LeftItemOfRow(int side, HTREEITEM row);
    // The side's items behind the selected rows that have an entry on that side.
    std::vector<CEntityItem*> SelectedItems(int side);
    bool RunFileOperation(UINT function, const std::vector<CString>& from, const std::vector<CString>& to,
                          FILEOP_FLAGS flags);
    // A row about to expand: its folder pair is read first when it was not yet.
    void ReadOnExpand(int side, HTREEITEM row);

    CFolderCompare m_compare;
    CMultiSelTree m_trees[2];
    CString m_left, m_right;
    CString m_tabTitle;
    bool m_slicePosted = false;
    bool m_onlyDifferences = false;
    int m_isolatedBits = 3;
    bool m_created = false;
};

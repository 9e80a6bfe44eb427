// CTwoDirsFrame: the tab that compares two folders. Two column trees side by side (in
// a splitter, under a path box each, with the up buttons, "Refresh" and one vertical
// scroll bar for both) show the paired model of a CFolderCompare; what the other
// threads report (a pair read in the background, a change on disk) arrives as
// messages posted to this frame, and the status pass runs in short slices between the
// user's messages, so the window stays responsive however large the folders are.
//
// The commands that read or change the model are refused while the model is being
// written (the reader runs or the status pass has pairs left): their update handlers
// disable them, and each handler checks again, so a command that arrives some other
// way (a key, a test) cannot act on a subtree being written either.
#pragma once

#include <vector>

#include "app/ui/FolderCompareLink.h"
#include "app/ui/VxMDIChildWndEx.h"
#include "controls/ComboBoxCustom.h"
#include "controls/ExSplitterWnd.h"
#include "controls/LayoutGroup.h"
#include "folder/FolderCompare.h"
#include "folder/ui/ColumnTreeView.h"
#include "platform/base/FileOperation.h"
#include "platform/ui/controls/MFCButton.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/docview/View.h"

// The view the document template makes for the frame. The trees are the splitter's
// panes; this view only ties the tab to its document, and stays hidden.
class CTwoDirsView : public CView {
    DECLARE_DYNCREATE(CTwoDirsView)
public:
    void OnDraw(CDC*) override {}
};

class CTwoDirsFrame : public CVxMDIChildWndEx, public IColumnTreeOwner, public IFolderCompareLink {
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
    // Lay the controls out again.
    static constexpr UINT kMsgLayout = WM_USER + 59;
    // How long one slice of the status pass may take.
    static constexpr int kSliceMilliseconds = 50;

    // Control ids of the frame's children.
    static constexpr UINT kIdSplitter = 113;
    static constexpr UINT kIdLeftPath = 108;
    static constexpr UINT kIdRightPath = 105;
    static constexpr UINT kIdLeftUp = 106;
    static constexpr UINT kIdRightUp = 103;
    static constexpr UINT kIdBothUp = 102;
    static constexpr UINT kIdScrollBar = 116;

    CTwoDirsFrame();
    ~CTwoDirsFrame() override;

    TChildKind GetChildKind() const override { return kChildFolderCompare; }
    // Stops what runs and compares the two folders; false (and the tab closes) when the
    // user declines comparing a folder with itself.
    bool CompareFolders(LPCWSTR left, LPCWSTR right) override;
    // Resets the column widths of both views (the main frame calls it after a compare).
    void CollapseBothTrees() override;
    // Writes every differing pair into the main frame's unified-diff report: pairs on
    // both sides through file compares, files on one side only as whole-file hunks.
    // False while the compare is still busy or when there is nothing to report from.
    bool WriteUnifiedDiffReport() override;
    CString GetDocumentName(CObject** pObj) override;
    CString GetSidePath(int side) const override { return side == 0 ? m_left : side == 1 ? m_right : CString(); }
    void AddSidePath(int side, LPCWSTR path) override;
    void RefreshViews() override;
    int SideAtPoint(CPoint screenPoint) const override;

    // Opens the pair of a left item: a file pair as a file compare (linked back to this
    // frame), a folder pair as a folder compare of its own. With reuse the pair opens
    // in that tab. False for a placeholder side.
    bool OpenPair(CEntityItem* leftItem, CVxMDIChildWndEx* reuse = nullptr);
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
    // Re-reads the folders: the same as opening the pair again, keeping which rows
    // were expanded and selected.
    void Refresh();
    // Shows only the rows that differ (isolated ones as the isolated bits say: 0x1 the
    // left side's, 0x2 the right side's), or every row.
    void SetOnlyDifferences(bool only, int isolatedBits);
    bool OnlyDifferences() const { return m_onlyDifferences; }
    // The next file pair after the left item (the first one for null) that is not the
    // same, as the file compares opened from here step to it; null when none follows.
    CEntityItem* NextDifferentFile(const CEntityItem* after) const;

    CFolderCompare& Compare() { return m_compare; }
    CColumnTreeView& View(int side) { return *m_views[side == 0 ? 0 : 1]; }
    CMultiSelTree& Tree(int side) { return View(side).Tree(); }
    CComboBoxCustom& PathBox(int side) { return m_paths[side == 0 ? 0 : 1]; }
    CScrollBar& SharedScrollBar() { return m_scrollBar; }
    CExSplitterWnd& Splitter() { return m_splitter; }
    const CString& TabTitle() const { return m_tabTitle; }
    // The side whose tree was clicked last (left first); -1 for neither.
    int FocusedSide() const;
    bool CompareWithMode() const;
    // The file compares opened from here that are still open and linked.
    std::vector<CVxMDIChildWndEx*> LinkedFileCompares() const;

    // ---- IFolderCompareLink ----------------------------------------------------------
    bool HasNextDifferentFile(const CEntityItem* after) const override;
    bool OpenNextDifferentFile(const CEntityItem* after, CVxMDIChildWndEx* fileCompare) override;
    void StopWatchers() override { m_compare.StopWatchers(); }
    void StartWatchers() override { m_compare.StartWatchers(); }
    void UpdatePairStatus(CEntityItem* leftItem) override;
    void RemoveLinkedFileCompare(CVxMDIChildWndEx* fileCompare) override;

    // ---- IColumnTreeOwner --------------------------------------------------------------
    bool IsModelBusy() const override { return m_compare.IsBusy(); }
    void RebuildTrees() override { FillTrees(); }
    void OnRowExpanding(int side, HTREEITEM row) override { ReadOnExpand(side, row); }
    void OnRowDoubleClicked(int side, HTREEITEM row) override { ActivateRow(side, row); }
    void OnTreeLeftButtonDown(int side) override;
    void OnTreeContextMenu(int side, CPoint screen) override;
    void OnTreeReturn(int side) override { OnOpenSelected(); }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);

    // ---- Commands and their update handlers ---------------------------------------------
    void OnRefreshAll();
    void OnRefreshSelected();
    void OnUpdateRefreshSelected(CCmdUI* pCmdUI);
    void OnToggleRecursive();
    void OnUpdateToggleRecursive(CCmdUI* pCmdUI);
    void OnStop();
    void OnUpdateStop(CCmdUI* pCmdUI);
    void OnOnlyShowDiff();
    void OnUpdateOnlyShowDiff(CCmdUI* pCmdUI);
    void OnLeftIsolated();
    void OnRightIsolated();
    void OnUpdateLeftIsolated(CCmdUI* pCmdUI);
    void OnUpdateRightIsolated(CCmdUI* pCmdUI);
    void OnIgnoreOptions();
    void OnUpdateIgnoreOptions(CCmdUI* pCmdUI);
    void OnTextCompare();
    void OnUpdateTextCompare(CCmdUI* pCmdUI);
    void OnToggleFilter();
    void OnUpdateToggleFilter(CCmdUI* pCmdUI);
    void OnFilterBox();
    void OnExpandAll();
    void OnCollapseAll();
    void OnUpdateNotPassing(CCmdUI* pCmdUI);
    void OnSortByStatus();
    void OnUpdateNotBusy(CCmdUI* pCmdUI);
    void OnDelete();
    void OnUpdateDelete(CCmdUI* pCmdUI);
    void OnCopy();
    void OnCut();
    void OnPaste();
    void OnPasteInto();
    void OnUndo();
    void OnDeleteBack();
    void OnSelectAll();
    void OnUpdateInTextBox(CCmdUI* pCmdUI);
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnCopyToLeft();
    void OnCopyToRight();
    void OnUpdateCopyToLeft(CCmdUI* pCmdUI);
    void OnUpdateCopyToRight(CCmdUI* pCmdUI);
    void OnOpenContainingFolder();
    void OnUpdateOpenContainingFolder(CCmdUI* pCmdUI);
    void OnUpLeft();
    void OnUpRight();
    void OnUpBoth();
    void OnOpenSelected();
    void OnUpdateHasSelection(CCmdUI* pCmdUI);
    void OnCompareWith();
    void OnUpdateCompareWith(CCmdUI* pCmdUI);
    void OnSwap();
    void OnUpdateSaveMerged(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    bool CreateButton(CMFCButton& button, UINT id, UINT icon, LPCWSTR fallback, LPCWSTR tooltip);
    void Layout(bool force);
    void FillTrees();
    void ClearTrees();
    // Saves the expanded and selected rows for the next fills, along with the rows
    // saved before while a restore is still pending.
    void KeepRows();
    void UpdateTitles();
    void PostPassSlice();
    void OnPassEnded();
    void UpdateProgress();
    void EndProgress();
    void FillPathBoxesFromHistory();
    void OnSharedScroll(WPARAM wParam);
    void OnPathPicked(int count);
    CEntityItem* LeftItemOfRow(int side, HTREEITEM row);
    // The side's items behind the selected rows that have an entry on that side, each
    // without a selected ancestor.
    std::vector<CEntityItem*> SelectedItems(int side);
    std::vector<CString> SelectedPaths(int side);
    bool RunFileOperation(UINT function, const std::vector<CString>& from, const std::vector<CString>& to,
                          FILEOP_FLAGS flags);
    // A row about to expand: its folder pair is read first when it was not yet.
    void ReadOnExpand(int side, HTREEITEM row);
    // Whether the focus is inside one of the path boxes (0 left, 1 right), -1 for none.
    int FocusedPathBox() const;
    // The edit field that has the focus: a path box's, the toolbar's filter box or any
    // other; null when the focus is elsewhere (a tree, say). The edit commands go to it
    // and never to the files selected in a tree.
    HWND FocusedTextBox() const;
    void GoUp(bool left, bool right);
    bool CompareSelectedPair();
    void EndCompareWith();
    void SetCompareWithMode(bool on);
    void SelectPairRow(CEntityItem* leftItem);

    CFolderCompare m_compare;
    CColumnTreeView* m_views[2] = {nullptr, nullptr};
    CExSplitterWnd m_splitter;
    CComboBoxCustom m_paths[2];
    CMFCButton m_upLeft, m_upRight, m_upBoth, m_refresh;
    CScrollBar m_scrollBar;
    CLayoutGroup m_layout;
    CString m_left, m_right;
    CString m_tabTitle;
    bool m_slicePosted = false;
    // Expand All waits for the folders it has the reader read.
    bool m_expandAllWhenRead = false;
    bool m_onlyDifferences = false;
    int m_isolatedBits = 3;
    bool m_created = false;
    bool m_progressShown = false;
    // Rows saved for the fills to come (a refresh, the refills while the folders are
    // read); dropped once a fill of the complete model has restored them.
    bool m_rowsSaved = false;
    int m_lastWidth = -1, m_lastHeight = -1;
    int m_pickedPaths = 0;
    CEntityItem* m_compareWithAnchor = nullptr;  // a left item
    std::vector<HWND> m_linked;  // by window: a closed one is no longer found
};

// Keeps the tab's menus (TwoDirsFrameResources.cpp) in the program: the frame
// calls it.
void LinkFolderWindowResources();

// The function view: the dockable pane in which a code-oriented compare shows the
// sections of both files as two trees side by side (or one above the other), row for
// row: a matched section, or a placeholder where a section exists on one side only.
// The pane never reads the compare tree: what it does to a section it asks of the
// active compare frame by a synchronous message (FunctionViewEntities.h), and the frame
// answers with WM_FV_SELECT_ENTITY and WM_FV_REMOVE_ENTITY.
#pragma once

#include <vector>

#include "compare/FunctionViewEntities.h"
#include "controls/MultiTreeEx.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/frames/DockablePane.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/SplitterWnd.h"
#include "platform/ui/gdi/ImageList.h"

class CBaseMergeDoc;
class CToolBarMenuButtonEx;

// Control ids of the pane.
enum : UINT {
    kIdFunctionStackedSplitter = 112,
    kIdFunctionSideBySideSplitter = 113,
    kIdFunctionHorzBar = 118,
    kIdFunctionVertBar = 119,
    kIdFunctionToolBar = 169,
};

// The pane's toolbar: its commands go to the pane; Delete and Backspace typed into the
// find box edit the box instead of reaching the main window's keys.
class CFunctionViewToolBar : public CMFCToolBar {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override;
};

// Delete (true) or Backspace on an edit's text with the selection [start, end): the new
// text and caret. Exposed for the find box's key handling.
void EditFindBoxText(CString& text, int& start, int end, bool deleteKey);

class CFunctionView : public CDockablePane, public IEntityPickModes {
    DECLARE_DYNAMIC(CFunctionView)
public:
    CFunctionView();
    ~CFunctionView() override;

    // ---- The shown document ---------------------------------------------------------
    void SetDocument(CBaseMergeDoc* doc) { m_pDoc = doc; }
    // The pane shows the document's sections, its frame's maps filled on the way (none
    // in a text-oriented compare); nothing changes when it shows them already.
    void ShowDocument(CBaseMergeDoc* doc, IPairEntityMaps* maps);
    // The pane lets go of the document it shows; false when it shows another one.
    bool LetGoOfDocument(CBaseMergeDoc* doc);
    // The main frame's pane, shared by the compare tabs (null when it has none).
    static CFunctionView* Hosted();
    // The hosted pane shows a tab's document while that tab is the active one; a tab
    // lets go of it (its maps cleared) when the pane showed it.
    static void ShowForTab(CWnd* tab, CBaseMergeDoc* doc, CPairEntityMaps& maps);
    static void LetGoForTab(CBaseMergeDoc* doc, CPairEntityMaps& maps);
    CBaseMergeDoc* GetMergeDoc() const { return m_pDoc; }
    // Takes both lists (null for either: holds none); the trees are refilled by
    // RefreshTrees.
    void SetEntityLists(CEntityList* left, CEntityList* right);
    void FreeEntityLists();
    CEntityList* GetLeftList() const { return m_pLeftList; }
    CEntityList* GetRightList() const { return m_pRightList; }
    void ClearTrees();
    void RefreshTrees();
    void RedrawTrees();
    void RefreshTreeItem(bool leftTree, HTREEITEM item, CEntityItem* entity);
    void SwapSides();
    void EnableTreeToolTips(bool enable);
    // A section new after an edit, with its placeholder on the other side.
    CEntityItem* AddEntity(const CString& name, const CString& placeholder, const CString& parentName,
                           const CString& followingName, bool left);

    // ---- State --------------------------------------------------------------------------
    bool IsAligning() const override { return m_bAligning; }
    bool IsComparePicking() const override { return m_bComparePicking; }
    bool IsOnlyShowName() const { return m_bOnlyShowName; }
    DWORD GetDisplayBits() const { return m_displayBits; }
    bool IsSortRequested() const { return m_bSortRequested; }
    UINT GetFilterButtonCommand() const { return m_filterCommand; }
    // Whether a comes before b in the sorted trees.
    bool CompareEntityNames(CEntityItem* a, CEntityItem* b) const;

    CMultiTreeEx* GetLeftTree() const { return m_pLeftView ? &m_pLeftView->GetTreeCtrl() : nullptr; }
    CMultiTreeEx* GetRightTree() const { return m_pRightView ? &m_pRightView->GetTreeCtrl() : nullptr; }
    CMultiTreeExView* GetLeftTreeView() const { return m_pLeftView; }
    CMultiTreeExView* GetRightTreeView() const { return m_pRightView; }
    // The tree whose active flag is set (left first), null when neither is.
    CMultiTreeEx* GetActiveTree() const;
    CFunctionViewToolBar& GetToolBar() { return m_toolbar; }
    CSplitterWnd& GetSplitter(int layoutMode) { return layoutMode == 1 ? m_stacked : m_sideBySide; }
    // The window the requests go to: the main frame's active compare tab.
    CWnd* GetRequestTarget() const;

    // The clipboard text of Copy Header for the tree's selection.
    CString BuildHeaderText(CMultiTreeEx* tree) const;
    // The first item, from the one after the selection round the tree once, whose bare
    // name matches the pattern; null when none.
    HTREEITEM FindMatchingItem(CMultiTreeEx* tree, const CString& pattern) const;
    // Searches the active tree, then the other, for the pattern; true when found.
    bool FindByPattern(const CString& pattern);

    // ---- Commands (also reached through the toolbar and the context menu) ---------------
    void OnCopyToLeft();
    void OnCopyToRight();
    void OnDeleteEntity();
    void OnDiffmarkEntity();
    void OnCompareWithClipboard();
    void OnCopyHeader();
    void OnAlignTo();
    void OnAlignToSameName();
    void OnCompareWith();
    void OnOnlyShowName();
    void OnDisplayBit(UINT id);
    void OnSortAlphabetic();
    void OnHorizontalLayout();
    void OnFilter(UINT id);
    void OnExpandAll();
    void OnCollapseAll();
    void OnAutoGoToFirstDiff();
    void OnFind();
    // The context menu as it would be shown now: (command, text) per item, 0 for a
    // separator.
    std::vector<std::pair<UINT, CString>> BuildContextMenuItems() const;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    LRESULT OnEntityActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectEntity(WPARAM wParam, LPARAM lParam);
    LRESULT OnRemoveEntity(WPARAM wParam, LPARAM lParam);
    void OnUpdateNeedsSelection(CCmdUI* pCmdUI);
    void OnUpdateNeedsOneSelected(CCmdUI* pCmdUI);
    void OnUpdateCompareWith(CCmdUI* pCmdUI);
    void OnUpdateOnlyShowName(CCmdUI* pCmdUI);
    void OnUpdateDisplayBit(CCmdUI* pCmdUI);
    void OnUpdateSortAlphabetic(CCmdUI* pCmdUI);
    void OnUpdateHorizontalLayout(CCmdUI* pCmdUI);
    void OnUpdateFilter(CCmdUI* pCmdUI);
    void OnUpdateAutoGoToFirstDiff(CCmdUI* pCmdUI);
    void OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    DECLARE_MESSAGE_MAP()

public:
    void AdjustLayout() override;
    void ApplyLayoutMode();
    // What a left-button press passed on by a tree completes: a pick of Align to or
    // Compare with.
    void CompletePick();

private:
    // The section's entity in the left list: the entity itself or its counterpart.
    static CEntityItem* LeftEntityOf(CEntityItem* entity);
    static CEntityItem* EntityOf(const CTreeCtrl* tree, HTREEITEM item);
    // The entities of the active tree's selection, in visible order.
    std::vector<CEntityItem*> SelectedEntities(CMultiTreeEx* tree) const;
    LRESULT Send(UINT message, TEntityPair& pair, LPARAM lParam) const;
    void SendForEachSelected(UINT message);
    void SendActivation(CEntityItem* entity);
    void CompareTwoEntities();
    void ActivateFoundItem(CMultiTreeEx* tree, HTREEITEM item, const CString& pattern);
    void AppendHeaderText(const CMultiTreeEx* tree, HTREEITEM item, CString& text) const;
    void SortList(CEntityList& list);
    void RestoreOrder(CEntityList& list, CEntityList& order);
    void SetPickMode(bool on);
    bool FocusInView(const CMultiTreeExView* view) const;
    void ScrollTreesHome();
    CComboBox* FindBox() const;
    int LayoutMode() const;
    CRect TreeArea() const;

    CSplitterWndEx m_stacked;
    CSplitterWndEx m_sideBySide;
    CMultiTreeExView* m_pLeftView = nullptr;
    CMultiTreeExView* m_pRightView = nullptr;
    CImageList m_images;
    CFunctionViewToolBar m_toolbar;
    CStatic m_corner;
    CScrollBar m_horzBar;
    CScrollBar m_vertBar;
    CEntityList* m_pLeftList = nullptr;
    CEntityList* m_pRightList = nullptr;
    CEntityList* m_pLeftOrder = nullptr;
    CEntityList* m_pRightOrder = nullptr;
    CEntityItem* m_pPending = nullptr;
    CBaseMergeDoc* m_pDoc = nullptr;
    DWORD m_displayBits = 4;
    bool m_bOnlyShowName = false;
    bool m_bAligning = false;
    bool m_bComparePicking = false;
    bool m_bSortRequested = false;
    bool m_bSortApplied = false;
    UINT m_filterCommand = 361;
    CToolBarMenuButtonEx* m_pFilterButton = nullptr;
};

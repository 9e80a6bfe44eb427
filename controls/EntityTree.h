// CEntityTree: the tree control of one side of a comparison-tree pair. Every row shows
// one CEntityItem, carried as the row's item data, and every shown item keeps its row in
// treeItem. Two trees work as a pair, each knowing the other as its partner: wheel
// scrolling, expanding and selecting in one is mirrored in the other, and the pair
// shares one vertical and one horizontal scroll-bar window, held by the active tree.
// The owner (the function view pane, a folder compare view) sets the public members.
#pragma once

#include "controls/EntityItem.h"
#include "controls/EntityList.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/TreeCtrl.h"

class CScrollBar;

// Sent by a tree (both parameters 0) to the pane that owns the pair, its third ancestor,
// when the user activates a row by Enter or a double-click.
#ifndef WM_ENTITY_ACTIVATE
#define WM_ENTITY_ACTIVATE (WM_USER + 6)
#endif

class CEntityTree : public CTreeCtrl {
    DECLARE_DYNCREATE(CEntityTree)
public:
    CEntityTree();
    ~CEntityTree() override;

    CEntityTree* partner = nullptr;      // the other side; null for a tree used alone
    CScrollBar* verticalBar = nullptr;   // the pair's shared bars, held by the active tree
    CScrollBar* horizontalBar = nullptr;
    BYTE syncWithPartner = 1;            // mirror wheel and expansion in the partner
    BYTE noItemText = 0;                 // rows without text: the owner draws it
    DWORD expandAll = 0;                 // expand every row once inserted
    BYTE isActive = 0;
    BYTE isUpdating = 0;                 // window updates locked
    DWORD displayFlags = 0;              // asked of each item for its label
    int side = 0;                        // 0 left, 1 right

    // Inserts a row for the item and its subtree under the parent row (the top level for
    // null), leaving out what the filter rejects. With viaCounterpart the children are
    // taken in the order of the counterpart's children (their counterparts, which are
    // items of this side), so both trees show the same rows in the same order. The new
    // row; null for a null item or one the filter rejects.
    HTREEITEM InsertEntity(CEntityItem* item, HTREEITEM parentRow, TEntityFilter filter, BOOL viaCounterpart);
    // Gives an existing row the item's text, images and data; 0 for a null row.
    int SetItemFromEntity(CEntityItem* item, HTREEITEM row);
    // Applies the item (null: the row's own) to the row again; with children, also to
    // the child rows in order, inserting rows for further children and deleting rows
    // left over.
    virtual void RefreshItem(HTREEITEM row, CEntityItem* item, BOOL withChildren);
    static bool PassesFilter(const CEntityItem* item, TEntityState state, int sides, int viewSide)
    {
        return PassesEntityFilter(item, state, sides, viewSide);
    }
    void InvalidateItem(HTREEITEM row, BOOL textOnly);
    // Sets the state on the row's item and on its parents while theirs is lower (with
    // exact, the row's own item stops the walk only on an equal state), repainting each.
    void RaiseStateToRoot(HTREEITEM row, TEntityState state, BOOL exact);
    void BeginUpdate();
    void EndUpdateUnlocked();
    virtual void Activate(BOOL setBackground);
    virtual void Deactivate(BOOL restoreBackground);
    // Gives the shared bars this tree's scroll information, or the partner's when it
    // scrolls further; a bar neither tree needs is disabled.
    void UpdateSharedScrollBars();
    // Scrolls the partner to this tree's positions.
    void SyncScrollToPartner();
    // The image of an item kind: 0 gives 1, 5 gives 5, any other 3.
    static int GetEntityImage(int kind);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    // The row's text, images and data from the item.
    void ApplyEntity(HTREEITEM row, CEntityItem* item);
    // The pane that owns the pair: the parent of the parent of the parent.
    CWnd* GetOwnerPane() const;
    // Gives the partner's vertical bar this tree's position and scrolls it there.
    void SyncPartnerVertical();
    // Repaints the partner's rows of the counterparts of a selection change's old and
    // new item (their text only, or the whole rows).
    void RepaintCounterparts(const NMHDR* pNMHDR, BOOL textOnly);

    void OnPaint();
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    bool ChooseScrollInfo(int bar, SCROLLINFO& info);
};

inline bool IsActiveTree(const CEntityTree* tree)
{
    return tree && tree->isActive != 0;
}

inline bool IsTreeUpdating(const CEntityTree* tree)
{
    return tree && tree->isUpdating != 0;
}

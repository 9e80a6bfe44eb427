// CMultiTreeEx: the tree of the function view pane. It colours each row by the state of
// its entity, gives selected rows the tree selection colour, underlines the rows whose
// counterpart is selected in the other tree, makes the clicked tree the active one of
// the pair, and reports a double-click to the pane as WM_ENTITY_ACTIVATE.
//
// CMultiTreeExView: the view that hosts one such tree (control id 10). The tree is made
// larger than the view so that its own scroll bars lie outside it: the pane's shared bars
// take their place.
#pragma once

#include "controls/MultiSelTree.h"
#include "platform/ui/docview/View.h"

// What the pane that owns a pair of trees tells the trees' views about a pick under way,
// for the pointer shape over the trees.
class IEntityPickModes {
public:
    virtual bool IsComparePicking() const = 0;  // waiting for the item to compare with
    virtual bool IsAligning() const = 0;        // waiting for the item to align to

protected:
    ~IEntityPickModes() = default;
};

class CMultiTreeEx : public CMultiSelTree {
    DECLARE_DYNCREATE(CMultiTreeEx)
public:
    CMultiTreeEx();
    ~CMultiTreeEx() override;

protected:
    void OnMouseSelectionDone(BOOL leftButton, UINT keyFlags, CPoint point) override;

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelChangedRepaintPartner(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ActivatePair();
    // Whether the item's counterpart has a row that is selected in the partner.
    bool CounterpartSelected(const CEntityItem* item) const;
};

class CMultiTreeExView : public CView {
    DECLARE_DYNCREATE(CMultiTreeExView)
public:
    static constexpr UINT kTreeId = 10;

    CMultiTreeExView();
    ~CMultiTreeExView() override;

    CMultiTreeEx& GetTreeCtrl() { return m_tree; }
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

protected:
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    CMultiTreeEx m_tree;
};

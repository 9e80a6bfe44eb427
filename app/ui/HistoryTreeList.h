// The history tree of the start page: a tree control whose entry nodes show the full
// paths of their comparison in a tip while the pointer rests on them (group nodes have
// none).
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/controls/TreeCtrl.h"

class CHistoryTreeList : public CTreeCtrl {
    DECLARE_DYNAMIC(CHistoryTreeList)
public:
    CHistoryTreeList();
    ~CHistoryTreeList() override;

    // The node whose icon, label or state icon lies under a client point; null elsewhere.
    HTREEITEM NodeAt(CPoint point) const;
    // The tip text of a node: an entry's paths, cut to what a tip holds; empty for a group.
    CString ToolTipText(HTREEITEM node) const;
    CToolTipCtrl& GetToolTip() { return m_ToolTip; }

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    BOOL OnNeedToolTipText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FollowPointer(CPoint point);
    // Hands a mouse message to the tip, which shows, moves or hides by it.
    void RelayToTip(UINT message, CPoint point);

    CToolTipCtrl m_ToolTip;
    HTREEITEM m_ToolNode = nullptr; // the node the one tool stands for
    UINT m_ToolId = 0;              // that tool's id, new for every node
};

// CMultiSelTree: an entity tree in which any number of rows can be selected: click,
// Ctrl-click toggling, Shift-click ranges from an anchor, a rubber band dragged with the
// mouse (scrolling on while the pointer stays outside), and Shift or Ctrl with the arrow
// keys. Collapsing and expanding by the arrow keys is mirrored in the partner tree, and
// the partner's vertical position follows this tree's.
//
// Selection: TVIS_SELECTED marks a selected row; through the item messages TVIS_FOCUSED
// means "is the caret" (the tree's own current item), whatever the control keeps in that
// bit. The queries answer in visible order and leave out rows inside collapsed branches;
// they are served from the set of selected rows the tree keeps, so a folder command that
// asks several of them in a row on a large tree walks no rows.
//
// The mouse selection runs from the press to the release as a state machine over the
// tree's own messages (with timer 1 at 75 ms for scrolling while the pointer is outside),
// never as a message loop of its own, so nothing it does can swallow a quit request.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "controls/EntityTree.h"

class CMultiSelTree : public CEntityTree {
    DECLARE_DYNCREATE(CMultiSelTree)
public:
    // The timer of the band's scrolling and its period.
    static constexpr UINT_PTR kBandTimer = 1;
    static constexpr UINT kBandTimerPeriod = 75;

    CMultiSelTree();
    ~CMultiSelTree() override;

    DWORD multiSelect = 1;     // 0: the tree control's own single selection
    HTREEITEM anchor = nullptr;
    DWORD pickMode = 0;        // the owner waits for a pick in the partner tree
    BYTE firstFocus = 1;

    void Activate(BOOL setBackground) override;
    // Also clears the selection, unless a pick is under way.
    void Deactivate(BOOL restoreBackground) override;

    BOOL IsSelected(HTREEITEM item) const;
    // Selects or clears every visible row.
    void SelectAll(BOOL select);
    // Selects every visible row but one, or clears every selected row but one.
    void SelectAllExcept(BOOL select, HTREEITEM except);
    // Selects the visible rows from one to the other, in either order; with clearOutside
    // the visible rows outside lose their selection.
    void SelectRange(HTREEITEM first, HTREEITEM last, BOOL clearOutside);
    HTREEITEM GetFirstSelectedItem() const;
    HTREEITEM GetNextSelectedItem(HTREEITEM item) const;
    // The selected row when exactly one is selected, else null.
    HTREEITEM GetSingleSelectedItem() const;
    BOOL HasSelection() const;
    UINT GetSelectedCount() const;
    // The selected rows in visible order.
    void GetSelectedItems(std::vector<HTREEITEM>& out) const;
    // Starts the mouse selection of a press at the point (keyFlags: MK_SHIFT, MK_CONTROL);
    // it goes on with the messages that follow until the button is released, Escape is
    // pressed or the capture is lost.
    void TrackMouseSelection(BOOL leftButton, UINT keyFlags, CPoint point);
    bool IsTrackingMouse() const { return m_track.active; }
    // The band being dragged, in client coordinates; empty when none is shown.
    CRect GetBandRect() const { return m_track.bandShown ? m_track.band : CRect(); }
    // WM_NOTIFY with the header's control id to the parent; its reply.
    LRESULT SendNotify(NMHDR* header);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnButtonDown(BOOL leftButton, UINT nFlags, CPoint point);
    // The mouse selection that began with a press (its button, key flags and point) is
    // over: released, cancelled or cut short by the loss of the capture.
    virtual void OnMouseSelectionDone(BOOL leftButton, UINT keyFlags, CPoint point) {}

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnCaptureChanged(CWnd* pWnd);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    struct Track {
        bool active = false;
        bool left = true;
        UINT keyFlags = 0;
        CPoint press;
        bool ctrl = false;
        bool shift = false;
        HTREEITEM hit = nullptr;
        bool hitWasSelected = false;
        CRect client;
        CSize threshold;
        CPoint origin;  // the press, in content coordinates (scroll offset added)
        CPoint last;    // the pointer's last position under the capture
        int rowHeight = 0;
        bool bandShown = false;
        CRect band;  // client coordinates
        std::unordered_set<HTREEITEM> saved;
        // The rows the band covered when it was last applied, by visible row number.
        bool applied = false;
        long long lo = 0, hi = -1;
    };

    // ---- The control's own state, below the interception -----------------------
    LRESULT Native(UINT message, WPARAM wParam, LPARAM lParam) const;
    HTREEITEM NativeCaret() const;
    bool NativeSelected(HTREEITEM item) const;
    bool NativeSetSelected(HTREEITEM item, bool selected);
    // Brings the kept set in line with the control's bit for one row.
    void SyncMember(HTREEITEM item);
    void ForgetBelow(HTREEITEM item, bool itemToo);
    bool IsBelow(HTREEITEM item, HTREEITEM ancestor) const;

    // ---- Item-message interception ---------------------------------------------
    LRESULT OnGetItemState(HTREEITEM item, UINT mask);
    LRESULT OnGetItem(TVITEM* item);
    LRESULT OnSetItem(TVITEM* item);
    void MoveCaretKeepingSelection(HTREEITEM item, bool selectedAfter);

    // ---- Queries -----------------------------------------------------------------------
    // The visible selected rows in visible order, rebuilt after any change.
    const std::vector<HTREEITEM>& Ordered() const;
    void Changed() { m_orderValid = false; }
    // The row's top edge relative to the first row, false for a hidden row.
    bool RowTop(HTREEITEM item, long long& top) const;

    // ---- Mouse selection -----------------------------------------------------------
    CPoint ScrollOffset() const;
    void TrackMove(CPoint point);
    void EndTrack(bool dispatchLast);
    // The selection at the end of a mouse selection; false when no click is to be told.
    bool FinishSelection();
    void UpdateBandSelection();
    void ApplyInside(HTREEITEM item);
    void ApplyOutside(HTREEITEM item);
    void InvalidateBand(const CRect& band);
    void SetSelected(HTREEITEM item, bool selected);
    void SetCaret(HTREEITEM item);
    void InvalidateSelectedText();

    Track m_track;
    std::unordered_set<HTREEITEM> m_selected;
    mutable std::vector<HTREEITEM> m_ordered;
    mutable std::unordered_map<HTREEITEM, std::size_t> m_orderIndex;
    mutable bool m_orderValid = false;
};

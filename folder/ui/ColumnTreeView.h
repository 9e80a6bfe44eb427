// One side of the folder compare: a column tree (name, extension, size, modified time)
// under a header. The view shows its side of the frame's model, draws every row itself
// in the colour of the pair's state, keeps the column widths in line with its width,
// sorts both sides together when a heading is clicked, and keeps the expansion and the
// selection of both trees across a re-sort or a refill.
//
// What the rows lead to (reading a folder pair, opening a pair, the commands) belongs
// to the frame, which the view reaches through IColumnTreeOwner.
#pragma once

#include <array>
#include <string>
#include <unordered_set>

#include "controls/MultiSelTree.h"
#include "platform/ui/controls/HeaderCtrl.h"

struct CFolderSide;
class CColumnTreeView;

// What a column tree asks of the frame that holds the pair of them.
class IColumnTreeOwner {
public:
    virtual ~IColumnTreeOwner() = default;
    // The model is being written (reader or status pass): no sort may run.
    virtual bool IsModelBusy() const = 0;
    // Fills both trees again from the model, as the filter says.
    virtual void RebuildTrees() = 0;
    // A row of the side is about to expand (its folder pair may need reading).
    virtual void OnRowExpanding(int side, HTREEITEM row) = 0;
    // A row was double-clicked (after both rows were toggled).
    virtual void OnRowDoubleClicked(int side, HTREEITEM row) = 0;
    // A left click in the side's tree, once its own selection is made.
    virtual void OnTreeLeftButtonDown(int side) = 0;
    // Return in the side's tree.
    virtual void OnTreeReturn(int side) = 0;
    // The context menu of the side's tree, at a screen point.
    virtual void OnTreeContextMenu(int side, CPoint screen) = 0;
};

// The column widths: the first `count` widths of `widths` are fitted to a view width.
// Each width kept is reduced to (viewWidth - margin) when the view is narrower than
// it plus the margin; then the column that takes the rest (the first or the last)
// gets what remains, never less than 0.
void FitColumnWidths(int viewWidth, int margin, int* widths, int count, bool firstTakesRest);

// The style colour index of a row's text by its state (colour group 3), 0 for a state
// without one (the tree's own text colour).
int ColumnTreeStateColourIndex(TEntityState state);

// The tree control of a column tree view: a multiple-selection entity tree whose rows
// the view draws.
class CColumnTreeCtrl : public CMultiSelTree {
    DECLARE_DYNCREATE(CColumnTreeCtrl)
public:
    CColumnTreeView* view = nullptr;
    BYTE compareWithMode = 0;  // "Compare with ..." waits for the second pick

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseSelectionDone(BOOL leftButton, UINT keyFlags, CPoint point) override;

private:
    void RepaintPartner();
};

class CTreeHeaderCtrl : public CMFCHeaderCtrl {
    DECLARE_DYNAMIC(CTreeHeaderCtrl)
public:
    // A divider was dragged since the last heading click.
    bool dividerDragged = false;
};

class CColumnTreeView : public CWnd {
    DECLARE_DYNCREATE(CColumnTreeView)
public:
    static constexpr int kColumns = 4;
    static constexpr UINT kTreeId = 2;
    static constexpr UINT kHeaderId = 1;
    // Sorts by a column (wParam: 0 name, 1 extension, 2 size, 3 time, 4 status).
    static constexpr UINT kMsgSortByColumn = WM_USER + 1;
    static constexpr int kColumnMargin = 8;
    static constexpr std::array<int, kColumns> kDefaultWidths{1, 80, 80, 120};

    CColumnTreeView();
    ~CColumnTreeView() override;

    // ---- Wiring, done by the frame once the window exists ----------------------------
    void SetSide(int side);
    int GetSide() const { return m_side; }
    void LinkPeer(CColumnTreeView* peer);
    CColumnTreeView* GetPeer() const { return m_peer; }
    void SetOwner(IColumnTreeOwner* owner) { m_owner = owner; }
    // The side of the model the view shows; null until the frame has one.
    void SetModel(CFolderSide* model) { m_model = model; }
    CFolderSide* GetModel() const { return m_model; }

    CColumnTreeCtrl& Tree() { return m_tree; }
    const CColumnTreeCtrl& Tree() const { return m_tree; }
    CTreeHeaderCtrl& Header() { return m_header; }

    // ---- Rows --------------------------------------------------------------------------
    // The item of a row; null for none.
    static CEntityItem* GetItemEntity(const CTreeCtrl& tree, HTREEITEM row);
    // The path of the row's entry on this side; empty for a placeholder.
    CString GetTreeItemPath(HTREEITEM row) const;
    // Deletes every row and inserts the model's roots under the filter (the right view
    // follows the left one's order through the counterparts).
    bool FillTree(TEntityFilter filter);
    // Every row expanded (reading unread folders as they open) or collapsed, with
    // drawing stopped; the first visible row stays in view after an Expand All.
    void ExpandAll();
    void CollapseAll();
    // Gives the rows of folder pairs not read yet (recursion off) an expand button:
    // expanding one is what reads it.
    void MarkUnreadFolders();
    // A selected ancestor (the row is inside something selected already).
    bool HasSelectedAncestor(HTREEITEM row) const;

    // ---- Columns -----------------------------------------------------------------------
    int GetColumnWidth(int column) const { return m_widths[static_cast<size_t>(column)]; }
    // The width a column starts with and goes back to: kDefaultWidths, but never less
    // than a whole modified time needs in the tree's font.
    int GetDefaultColumnWidth(int column) const { return m_defaults[static_cast<size_t>(column)]; }
    // Columns 1 to 3 to their default widths, the name column the rest.
    void ResetColumnWidths();
    // The column's part of a row: the name, extension, size text or time text.
    static CString ColumnText(const CEntityItem* item, int column);
    // Fits a column to its widest shown entry plus 20.
    void FitColumn(int column);

    // ---- Sorting and keeping the expansion ------------------------------------------
    // Sorts both sides by the column, in the header's order for it (status: always
    // ascending), keeping what was expanded and selected.
    void SortByColumn(int column);
    // The end of a status pass: the stored column and order, sort marks of both
    // headers removed first, this header showing the order; no scroll syncing.
    // With mergeSaved the rows saved before are kept along with the ones saved now.
    void ResortAndRestore(bool mergeSaved = false);
    // Remembers the expanded rows (and the selected rows of whichever tree of the pair
    // is active) by their paths; RestoreRows applies them to the rows of a new fill.
    // With merge the rows saved before stay saved too (a refill while the folders are
    // still being read keeps what was open before the refresh).
    void SaveRows(bool merge = false);
    void RestoreRows();
    // Saved-row counts, for the owner's tests.
    std::size_t SavedExpandedCount() const { return m_savedExpanded.size(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A pane made by the splitter goes with its window.
    void PostNcDestroy() override { delete this; }

private:
    friend class CColumnTreeCtrl;
    void PlaceControls();
    void UpdateColumns(bool resized);
    void ApplyWidthsToHeader();
    void OnHeaderClick(int column);
    LRESULT OnNotify(NMHDR* header);
    LRESULT OnCustomDraw(NMTVCUSTOMDRAW* draw);
    void DrawRow(NMTVCUSTOMDRAW* draw);
    void OnDoubleClick();
    // Opens or closes the other tree's row of the pair as this row now is.
    void MirrorExpansion(HTREEITEM row);
    // The key of a row for the saved lists: the relative path of the entry it shows
    // (a placeholder's counterpart's), with a mark for a placeholder row.
    static std::wstring RowKey(const CEntityItem* item);
    void SortModel(int column, int order);

    CColumnTreeCtrl m_tree;
    CTreeHeaderCtrl m_header;
    CColumnTreeView* m_peer = nullptr;
    IColumnTreeOwner* m_owner = nullptr;
    CFolderSide* m_model = nullptr;
    int m_side = 0;
    int m_headerHeight = 20;
    std::array<int, kColumns> m_defaults = kDefaultWidths;
    std::array<int, kColumns> m_widths = kDefaultWidths;
    std::array<int, kColumns> m_remembered = kDefaultWidths;
    bool m_settingWidths = false;
    bool m_widthsFitted = false;
    std::unordered_set<std::wstring> m_savedExpanded;
    std::unordered_set<std::wstring> m_savedSelected;
};

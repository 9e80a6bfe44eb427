// CLinesGraph: the overview bar, the narrow strip beside the compare views that shows
// the whole comparison at once. Every change span of both files is a coloured mark in
// two columns (left file, right file), rows edited since loading are thin marks at the
// columns' left edges, a triangle points at the caret row and a translucent band lies
// over the rows the views show. Clicking or dragging in the bar moves the band, and
// the bar's parent scrolls its views there ("RM_LINESGRAPH_CURRENT_LINE").
//
// Rows map to pixels by one of three scale models (COverviewScale): Linear (all rows
// evenly) or Piecewise Linear and Log, which give the visible rows one pixel each and
// squeeze the rest around them. The mapping and the mark lists are plain code without
// a window, so they can be checked on their own.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "compare/CompareFrameServices.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/gdi/GdiObjects.h"

// The record of "RM_LINESGRAPH_CURRENT_LINE": the visible row range chosen on the bar.
struct TOverviewRange {
    int unused = 0;
    int firstVisible = -1;
    int lastVisible = -1;
};

// The id of the registered message the bar sends its parent after a click or drag;
// wParam points to a TOverviewRange on the bar's stack, lParam is 0.
UINT GetOverviewRangeMessage();

enum TOverviewModel : int {
    OVERVIEW_MODEL_LOG = 0,
    OVERVIEW_MODEL_LINEAR = 1,
    OVERVIEW_MODEL_PIECEWISE = 2,
};

// Rows to pixels and back. rows is N, drawRect gives T (top) and H (height); first and
// last are the visible rows F and L, bandRows B (L - F); bandTop and bandBottom the
// band's pixels yA and yB. An empty comparison, a one-row band or a band that reaches
// past the last row never divides by zero: every quotient with a possible zero divisor
// has its own answer for that case, and rows outside 0..N-1 are held to that range.
class COverviewScale {
public:
    CRect drawRect;
    int rows = 0;
    int currentRow = -1;
    int bandTop = 0;
    int bandBottom = 0;
    int first = -1;
    int last = -1;
    int bandRows = 0;
    int model = OVERVIEW_MODEL_LINEAR;
    int bandModel = OVERVIEW_MODEL_LINEAR;

    void ResetVisibleLines();
    void SetVisibleLines(int firstRow, int lastRow);
    // With bandModel true the model for which the band was placed is used.
    int LineToY(int row, bool useBandModel = false);
    int YToLine(int y, bool useBandModel = false);
    // Places the band around the anchor pixel (the pixel of the current row).
    void PlaceBand(int y);
    // The row at the top of the band after SetCurrentLine moved it to follow a row.
    void FollowRow(int row, bool moveMarker);

private:
    // The visible range held inside 0..N-1, so that the formulas see a real range.
    int ClampedFirst() const;
    int ClampedLast() const;
    // trunc(H x row / N - 1) + T: the Linear place of a row.
    int LinearY(double row) const;
    int EndY() const;
    void PlaceBandIfUnplaced();
};

// The mark lists: sorted by row, marks never overlapping.
using TOverviewMarks = std::vector<TOverviewMark>;
// The index of the mark holding the row, else of the first mark after it (size when none).
size_t FindMark(const TOverviewMarks& marks, int row);
// Rows a..b go: marks inside them disappear, overlapping marks keep their rows outside,
// later marks move up.
void RemoveRowsFromMarks(TOverviewMarks& marks, int a, int b);
// count rows are inserted at row a with the given marks (in final row numbers): a mark
// that straddles a is split, later marks move down.
void InsertRowsIntoMarks(TOverviewMarks& marks, int a, int count, const TOverviewMarks& added);
void ShiftMarks(TOverviewMarks& marks, size_t from, int delta);

class CLinesGraph : public CStatic, public IOverviewBar {
    DECLARE_DYNAMIC(CLinesGraph)
public:
    static constexpr UINT kTooltipTimer = 101;
    static constexpr UINT kTooltipMs = 1000;
    static constexpr int kMargin = 5;

    CLinesGraph();
    ~CLinesGraph() override;

    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Where the bar learns the number of rows (the views' screen lines) when the
    // document fills it through IOverviewBar, which does not carry it.
    void SetRowCountSource(std::function<int()> source) { m_rowCountSource = std::move(source); }

    void SetBlocks(int rowCount, std::unique_ptr<TOverviewMarks> changeMarks);
    void ResetVisibleLines();
    void SetVisibleLines(int firstRow, int lastRow) override;
    void SetCurrentLine(int row, bool moveMarker, bool repaint);
    void Refresh() override;
    void InvalidateBand();
    void DeleteLines(int firstRow, int lastRow, bool repaint);
    void InsertLines(int row, int count, const TOverviewMarks& changeMarks, const TOverviewMarks& modifiedMarks,
                     bool repaint);
    void ReplaceLines(int firstRow, int oldLastRow, int newLastRow, const TOverviewMarks& changeMarks,
                      const TOverviewMarks& modifiedMarks, bool repaint);
    void SwapSides();
    void SetAllBlockKinds(bool leftSide, bool unsaved);
    void CancelToolTip();
    int LineToY(int row, bool useBandModel) { return m_scale.LineToY(row, useBandModel); }
    int YToLine(int y, bool useBandModel) { return m_scale.YToLine(y, useBandModel); }

    // ---- IOverviewBar: the document's edits ------------------------------------------
    void ClearMarks() override;
    void AddMark(const TOverviewMark& mark) override;
    void SetCurrentLine(int row) override { SetCurrentLine(row, true, true); }
    void DeleteLines(int firstRow, int lastRow) override { DeleteLines(firstRow, lastRow, true); }
    void ReplaceLines(int firstRow, int oldLastRow, int newLastRow, const TOverviewMarks& marks) override;
    void InvalidateMarker() override;
    void SetAllBlockKinds(bool leftSide) override { SetAllBlockKinds(leftSide, false); }

    // ---- State, for the frames and tests ---------------------------------------------
    const COverviewScale& GetScale() const { return m_scale; }
    int GetModel() const { return m_scale.model; }
    void SetModel(int model);
    int GetRowCount() const { return m_scale.rows; }
    int GetFirstVisible() const { return m_scale.first; }
    int GetLastVisible() const { return m_scale.last; }
    int GetCurrentLine() const { return m_scale.currentRow; }
    bool IsDragging() const { return m_bDragging; }
    const TOverviewMarks* GetChangeMarks() const { return m_changeMarks.get(); }
    const TOverviewMarks* GetModifiedMarks() const { return m_modifiedMarks.get(); }
    CToolTipCtrl& GetToolTip() { return m_tooltip; }
    // The rectangle rows are mapped in, as the last paint (or layout) left it.
    const CRect& GetDrawRect() const { return m_scale.drawRect; }
    // The draw rectangle for a client rectangle and row count, as DrawItem sets it.
    static CRect ComputeDrawRect(const CRect& client, int rows);
    // The band's rectangle; empty when there is none.
    CRect GetBandRect(int rightLimit = 0);

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    BOOL OnNeedToolTipText(UINT id, NMHDR* header, LRESULT* result);
    void OnModelCommand(UINT id);
    void OnUpdateModelCommand(CCmdUI* cmdUI);
    void OnAlignCommand(UINT id);
    void OnUpdateAlignCommand(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    struct DrawingObjects;
    void CreateDrawingObjects();
    void SyncRowCount();
    void DragBandTo(int y);
    void SendRange();
    // Invalidates what a band or marker move changed: in the Linear model the old and
    // the new band and marker areas, in the others the whole bar.
    void InvalidateMove(const CRect& oldBand, const CRect& oldMarker);
    CRect GetMarkerRect();
    void GetMarkerTriangle(POINT points[3]);
    void DrawMarks(CDC& dc, const TOverviewMarks& marks, bool modifiedMarks, const CRect& leftColumn,
                   const CRect& rightColumn);
    void BlendBand(CDC& dc, const CRect& band);

    COverviewScale m_scale;
    std::unique_ptr<TOverviewMarks> m_changeMarks;
    std::unique_ptr<TOverviewMarks> m_modifiedMarks;
    CString m_tooltipText;
    int m_grabOffset = 5;
    std::unique_ptr<CBitmap> m_bitmap;
    CSize m_bitmapSize;
    std::unique_ptr<DrawingObjects> m_objects;
    CToolTipCtrl m_tooltip;
    bool m_bDragging = false;
    std::function<int()> m_rowCountSource;
};

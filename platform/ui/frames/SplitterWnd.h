// CSplitterWnd: a window divided into rows and columns of panes with bars between them
// that the user drags. A pane is simply the child whose id is IdFromRowCol(row, col), so
// a view moves to another splitter by SetParent + SetDlgCtrlID + RecalcLayout there.
//
// With WS_HSCROLL/WS_VSCROLL in its style the splitter owns the scroll bars: one shared
// horizontal bar under each column (id AFX_IDW_HSCROLL_FIRST + col) and one vertical bar
// right of each row (AFX_IDW_VSCROLL_FIRST + row). Views in a splitter return these from
// GetScrollBarCtrl and have no bars of their own; a message of a shared bar is sent on as
// WM_HSCROLL/WM_VSCROLL(code, pos, bar) to every pane of its column or row.
//
// Layout follows each row's and column's ideal and minimum sizes: every pane but the
// last takes its ideal size (panes without one share the space equally), the last takes
// the rest, and a pane below its minimum is hidden.
#pragma once

#include <vector>

#include "platform/base/CommandIds.h"
#include "platform/base/MessageMap.h"
#include "platform/base/Object.h"
#include "platform/ui/core/Wnd.h"

class CDC;
class CDocument;
class CScrollBar;
class CView;

namespace dyvex::ui {
class ISplitterPainter;
}

// A dynamic splitter (Create) adds panes by splitting.
#define SPLS_DYNAMIC_SPLIT 0x0001L

class CSplitterWnd : public CWnd {
    DECLARE_DYNCREATE(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A splitter with a fixed grid of panes; the caller creates each pane (CreateView).
    virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                              UINT nID = AFX_IDW_PANE_FIRST);
    // A splitter that starts with one pane of the context's view class and splits into
    // at most nMaxRows × nMaxCols panes (at most 2 each), no pane smaller than sizeMin.
    virtual BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
                        UINT nID = AFX_IDW_PANE_FIRST);
    // Creates the pane at (row, col) from a run-time class; sizeInit's parts that are
    // not negative become the ideal width of the column and height of the row.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetMaxRowCount() const { return m_nMaxRows; }
    int GetMaxColumnCount() const { return m_nMaxCols; }
    // The child with the pane's id; null when there is none.
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const;
    // Whether pWnd is one of the panes; its row and column are given back.
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);

    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);

    // WS_HSCROLL and/or WS_VSCROLL: which shared bars the splitter has.
    DWORD GetScrollStyle() const;
    void SetScrollStyle(DWORD dwStyle);
    // Places the panes, the bars and the shared scroll bars for the current client size.
    virtual void RecalcLayout();

    // The active pane: the parent frame's active view when it is one of the panes.
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
    // Makes the next (previous) visible pane active, wrapping around.
    virtual void ActivateNext(BOOL bPrev = FALSE);

    // Dynamic splitters.
    virtual BOOL SplitRow(int cyBefore);
    virtual BOOL SplitColumn(int cxBefore);
    virtual void DeleteRow(int rowDelete);
    virtual void DeleteColumn(int colDelete);

    // The parts the splitter draws. OnDrawSplitter with a null DC only invalidates.
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
    // Inverts the tracking rectangle (drawn and removed the same way).
    virtual void OnInvertTracker(const CRect& rect);

    // What lies at a client point: 0 nothing, 101..115 a row bar (101 + row below it
    // begins), 201..215 a column bar, 301.. an intersection of the two.
    int HitTest(CPoint pt) const;
    BOOL IsTracking() const { return m_bTracking; }
    // Escape, pressed wherever the focus is, cancels a bar drag.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The sizes of the pieces, in pixels.
    int m_cxSplitterGap = 7;  // from the end of one pane to the start of the next
    int m_cySplitterGap = 7;
    int m_cxBorder = 2;  // around each pane
    int m_cyBorder = 2;

protected:
    struct CRowColInfo {
        int nMinSize = 0;
        int nIdealSize = -1;  // -1: share the free space
        int nCurSize = 0;
    };

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
    // The panes' cells: the pane rectangle before its border is taken off.
    CRect PaneRect(int row, int col) const;
    // Where each column (row) starts inside the given area.
    std::vector<int> ColumnStarts(const CRect& inside) const;
    std::vector<int> RowStarts(const CRect& inside) const;
    // The client area left once the shared scroll bars are placed.
    CRect InsideRect() const;
    void SyncScrollBars();
    void LayoutAxis(std::vector<CRowColInfo>& info, int length, int gap, int border);
    // Sends a shared bar's message to every pane of its column (row).
    void FanOutScroll(UINT message, WPARAM wParam, HWND hBar);
    // Gives a pane made by a split its initial update.
    static void SendInitialUpdate(CWnd* pane);
    void StartTracking(int ht);
    void StopTracking(BOOL bAccept);
    CRect TrackerRect(CPoint pt) const;
    void DrawAllSplitBars(CDC* pDC);
    // OnDrawSplitter's work with a given painter; a null DC only invalidates.
    void DrawSplitterWith(dyvex::ui::ISplitterPainter& painter, CDC* pDC, ESplitType nType, const CRect& rect);

    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnCaptureChanged(CWnd* pWnd);

    int m_nRows = 0;
    int m_nCols = 0;
    int m_nMaxRows = 0;
    int m_nMaxCols = 0;
    CSize m_sizeMin{0, 0};
    std::vector<CRowColInfo> m_rowInfo;
    std::vector<CRowColInfo> m_colInfo;
    std::vector<CScrollBar*> m_hBars;  // one per column
    std::vector<CScrollBar*> m_vBars;  // one per row
    // Dynamic splitters create new panes of this class with this context.
    CRuntimeClass* m_pDynamicViewClass = nullptr;
    CDocument* m_pDynamicDoc = nullptr;
    bool m_bDynamic = false;

    bool m_bTracking = false;
    int m_htTrack = 0;
    CPoint m_ptTrackStart{0, 0};
    CPoint m_ptTrackOffset{0, 0};
    CRect m_rectTracker;
    CRect m_rectTracker2;  // the second bar of an intersection
    CRect m_rectLimit;

    DECLARE_MESSAGE_MAP()
};

// The splitter whose border, box and bars are drawn in the application's look.
class CSplitterWndEx : public CSplitterWnd {
    DECLARE_DYNCREATE(CSplitterWndEx)
public:
    CSplitterWndEx();
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
};

namespace dyvex::ui {

// How a CSplitterWndEx draws its border, box and bars: through the current look unless
// a painter is installed (CSplitterWnd itself keeps the system colours).
class ISplitterPainter {
public:
    virtual ~ISplitterPainter() = default;
    virtual void DrawSplitterBorder(CDC* pDC, CSplitterWnd* pSplitter, CRect rect) = 0;
    virtual void DrawSplitterBox(CDC* pDC, CSplitterWnd* pSplitter, CRect& rect) = 0;
    virtual void FillSplitterBackground(CDC* pDC, CSplitterWnd* pSplitter, CRect rect) = 0;
};
// Null puts the default back.
void SetSplitterPainter(ISplitterPainter* painter);
ISplitterPainter& GetSplitterPainter();

}  // namespace dyvex::ui

/*
 * Keeps a grid of child windows apart with draggable bars and lets one shared scroll bar serve a
 * whole row or column of panes. No pane pointers are stored: a pane is found through its control
 * id, which encodes row and column, so creation, splitting, layout and scrolling depend on the
 * same id arithmetic. The ideal and minimum sizes in the row and column records are the input of
 * RecalcLayout, which writes the current sizes that painting, hit testing and dragging read. A
 * drag runs from button down through tracker moves to StopTracking, which turns the tracker's
 * place into ideal sizes and lays out again. Painting goes through a painter object, and two CView
 * methods at the end lead from a view back to its splitter and shared bar.
 */
#include "platform/ui/frames/SplitterWnd.h"

#include <algorithm>

#include "platform/base/MessageMap.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/docview/View.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/WindowRecord.h"

IMPLEMENT_DYNCREATE(CSplitterWnd, CWnd)
IMPLEMENT_DYNCREATE(CSplitterWndEx, CSplitterWnd)

namespace {

// Pane ids leave 16 slots a row.
constexpr int kMaxGrid = 16;

// What HitTest returns, with 0 for no bar. The index of the bar is added to the base, and an
// intersection adds row * 16 + column: row bar 1 crossing column bar 2 gives 301 + 16 + 2 = 319.
// With at most 16 rows and columns the ranges cannot meet, so a code is sorted by comparing it
// with the bases from the highest down; testing them in another order would take an intersection
// for a plain bar.
enum : int {
    kHitRowBar = 101,
    kHitColBar = 201,
    kHitIntersection = 301,
};

// A fixed look in system colours. It holds no state, so one object serves all splitters.
class DefaultSplitterPainter final : public dyvex::ui::ISplitterPainter {
public:
    void DrawSplitterBorder(CDC* pDC, CSplitterWnd*, CRect rect) override
    {
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        rect.DeflateRect(1, 1);
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
    }
    // The rectangle comes by reference and is left as the area inside the two edges: a 20 by 20
    // box comes back as 16 by 16, ready for the caller to fill.
    void DrawSplitterBox(CDC* pDC, CSplitterWnd*, CRect& rect) override
    {
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWFRAME));
        rect.DeflateRect(1, 1);
        pDC->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        rect.DeflateRect(1, 1);
    }
    void FillSplitterBackground(CDC* pDC, CSplitterWnd*, CRect rect) override
    {
        pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    }
};

DefaultSplitterPainter g_defaultPainter;
// Null selects the look's painter. The pointer is not owned, so whoever installs a painter must
// keep it alive until it is replaced.
dyvex::ui::ISplitterPainter* g_painter = nullptr;

// The splitters of the frames draw in the current look unless a painter is installed.
class LookSplitterPainter final : public dyvex::ui::ISplitterPainter {
public:
    void DrawSplitterBorder(CDC* pDC, CSplitterWnd* pSplitter, CRect rect) override
    {
        CMFCVisualManager::GetInstance()->OnDrawSplitterBorder(pDC, pSplitter, rect);
    }
    void DrawSplitterBox(CDC* pDC, CSplitterWnd* pSplitter, CRect& rect) override
    {
        CMFCVisualManager::GetInstance()->OnDrawSplitterBox(pDC, pSplitter, rect);
    }
    void FillSplitterBackground(CDC* pDC, CSplitterWnd* pSplitter, CRect rect) override
    {
        CMFCVisualManager::GetInstance()->OnFillSplitterBackground(pDC, pSplitter, rect);
    }
};
LookSplitterPainter g_lookPainter;

// Where each cell starts along an axis: the first after the border, the next after the
// previous pane and the gap.
std::vector<int> CellStarts(const std::vector<int>& sizes, int origin, int gap, int border)
{
    std::vector<int> starts;
    int pos = origin + border;
    for (int size : sizes) {
        starts.push_back(pos);
        // The gap runs from pane to pane, so it includes the borders of both neighbours. Sizes 100
        // and 50 with origin 0, gap 7 and border 2 start at 2 and 109. A pane of size 0 still
        // takes its gap.
        pos += size + gap;
    }
    return starts;
}

template <class Info>
std::vector<int> CurSizes(const std::vector<Info>& info)
{
    std::vector<int> sizes;
    for (const Info& i : info)
        sizes.push_back(i.nCurSize);
    return sizes;
}

// A row's (column's) current and minimum size; both zero outside the grid.
template <class Info>
void GetAxisInfo(const std::vector<Info>& info, int index, int& cur, int& min)
{
    if (index < 0 || index >= static_cast<int>(info.size())) {
        cur = min = 0;
        return;
    }
    cur = info[static_cast<size_t>(index)].nCurSize;
    min = info[static_cast<size_t>(index)].nMinSize;
}

// Only stores the values; they show after the next RecalcLayout. An index outside the records is
// ignored. A negative ideal size is kept as it is, since LayoutAxis reads it as "no wish, share
// the rest", while a negative minimum becomes 0.
template <class Info>
void SetAxisInfo(std::vector<Info>& info, int index, int ideal, int min)
{
    if (index < 0 || index >= static_cast<int>(info.size()))
        return;
    info[static_cast<size_t>(index)].nIdealSize = ideal;
    info[static_cast<size_t>(index)].nMinSize = std::max(0, min);
}

}  // namespace

namespace dyvex::ui {

// Null goes back to the look's painter. Nothing is repainted here: splitters pick up the change
// the next time they draw.
void SetSplitterPainter(ISplitterPainter* painter)
{
    g_painter = painter;
}

ISplitterPainter& GetSplitterPainter()
{
    return g_painter ? *g_painter : g_lookPainter;
}

}  // namespace dyvex::ui

// Scroll messages are absent here because WindowProc takes those of the shared bars before the map
// is searched.
BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_KEYDOWN()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

// The window has to go while the object is still a CSplitterWnd: WindowProc then still receives
// WM_NCDESTROY and frees the shared scroll bars.
CSplitterWnd::~CSplitterWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

// The common end of CreateStatic and Create, which must set the row and column counts and their
// maxima first. It fails without a parent, when a window exists already, or when a count lies
// outside 1 to 16, the range the pane ids can hold.
BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID)
{
    if (m_hWnd || pParentWnd == nullptr || m_nRows < 1 || m_nCols < 1 || m_nRows > kMaxGrid || m_nCols > kMaxGrid)
        return FALSE;
    m_sizeMin = sizeMin;
    // The records cover the most rows and columns the splitter may reach, so a later split only
    // raises the count. The records past the current count wait unused.
    m_rowInfo.assign(static_cast<size_t>(m_nMaxRows), CRowColInfo{});
    m_colInfo.assign(static_cast<size_t>(m_nMaxCols), CRowColInfo{});
    for (CRowColInfo& info : m_rowInfo)
        info.nMinSize = sizeMin.cy;
    for (CRowColInfo& info : m_colInfo)
        info.nMinSize = sizeMin.cx;
    // SPLS_DYNAMIC_SPLIT is a splitter flag and not a window style, so it must not reach CreateEx;
    // m_bDynamic holds that choice. WS_CLIPCHILDREN keeps the painting of bars and borders off the
    // panes.
    const DWORD style = (dwStyle & ~static_cast<DWORD>(SPLS_DYNAMIC_SPLIT)) | WS_CHILD | WS_CLIPCHILDREN;
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    if (!CreateEx(0, cls, L"", style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    SyncScrollBars();
    return TRUE;
}

// A fixed grid that starts without panes: the caller fills the cells with CreateView, and the
// layout passes over cells left empty. The minimum sizes start at 0, so a small pane is not hidden
// for its size until SetRowInfo or SetColumnInfo sets a minimum.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    if (m_hWnd)
        return FALSE;
    m_nRows = m_nMaxRows = nRows;
    m_nCols = m_nMaxCols = nCols;
    m_bDynamic = false;
    return CreateCommon(pParentWnd, CSize(0, 0), dwStyle, nID);
}

// A splitter the user can divide, up to 2 by 2. It starts as a single pane; the view class and
// document of the context are remembered because SplitRow and SplitColumn make their new panes
// from them. Without a view class in the context it fails.
BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID)
{
    if (m_hWnd || pContext == nullptr || pContext->m_pNewViewClass == nullptr || nMaxRows < 1 || nMaxRows > 2 ||
        nMaxCols < 1 || nMaxCols > 2)
        return FALSE;
    m_nRows = m_nCols = 1;
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    m_bDynamic = true;
    m_pDynamicViewClass = pContext->m_pNewViewClass;
    m_pDynamicDoc = pContext->m_pCurrentDoc;
    if (!CreateCommon(pParentWnd, sizeMin, dwStyle, nID))
        return FALSE;
    // The size of -1 leaves the ideal sizes as they are. A dynamic splitter without its first pane
    // is of no use, so its window is taken down again.
    if (!CreateView(0, 0, m_pDynamicViewClass, CSize(-1, -1), pContext)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Makes an object of the run-time class and creates it as a child whose id names the cell. An
// occupied cell is refused, because two children with one id could not be told apart by GetPane.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (m_hWnd == nullptr || pViewClass == nullptr || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols ||
        GetPane(row, col) != nullptr)
        return FALSE;
    // The size applies to the whole column and row, so the last view created with a size of 0 or
    // more decides it. A negative width or height leaves the record alone.
    if (sizeInit.cx >= 0)
        m_colInfo[static_cast<size_t>(col)].nIdealSize = sizeInit.cx;
    if (sizeInit.cy >= 0)
        m_rowInfo[static_cast<size_t>(row)].nIdealSize = sizeInit.cy;
    CObject* object = pViewClass->CreateObject();
    auto* wnd = dynamic_cast<CWnd*>(object);
    // Either the class could not make an object or the object is no window; deleting null does
    // nothing, so both cases end here.
    if (wnd == nullptr) {
        delete object;
        return FALSE;
    }
    // The view frees itself with its window. That is why destroying the window is all that
    // DeleteRow, DeleteColumn and a failed split do to end a pane.
    if (auto* v = dynamic_cast<CView*>(wnd))
        v->m_bAutoDelete = TRUE;
    // A copy, so that putting in the class being created does not change the caller's context.
    CCreateContext context;
    if (pContext)
        context = *pContext;
    context.m_pNewViewClass = pViewClass;
    // A view that fails its creation deletes itself (PostNcDestroy).
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                     static_cast<UINT>(IdFromRowCol(row, col)), &context))
        return FALSE;
    return TRUE;
}

// Null for an empty cell as well as for a bad index. The limit of 16 matters because ids run on
// from row to row: column 16 of row 0 would have the id of column 0 in row 1.
CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (m_hWnd == nullptr || row < 0 || col < 0 || row >= kMaxGrid || col >= kMaxGrid)
        return nullptr;
    return GetDlgItem(IdFromRowCol(row, col));
}

// Row 1, column 2 gives the first pane id + 18; IsChildPane undoes this with 18 / 16 = 1 and 18 %
// 16 = 2.
int CSplitterWnd::IdFromRowCol(int row, int col) const
{
    return AFX_IDW_PANE_FIRST + row * kMaxGrid + col;
}

// Accepts only a direct child with a pane id inside the current grid, so a window nested in a pane
// is refused. The row and column are written on success only, and either pointer may be null.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol)
{
    if (pWnd == nullptr || m_hWnd == nullptr || ::GetParent(pWnd->m_hWnd) != m_hWnd)
        return FALSE;
    const int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    if (id < 0 || id >= kMaxGrid * kMaxGrid)
        return FALSE;
    const int row = id / kMaxGrid;
    const int col = id % kMaxGrid;
    if (row >= m_nRows || col >= m_nCols)
        return FALSE;
    if (pRow)
        *pRow = row;
    if (pCol)
        *pCol = col;
    return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    GetAxisInfo(m_rowInfo, row, cyCur, cyMin);
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    SetAxisInfo(m_rowInfo, row, cyIdeal, cyMin);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    GetAxisInfo(m_colInfo, col, cxCur, cxMin);
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    SetAxisInfo(m_colInfo, col, cxIdeal, cxMin);
}

DWORD CSplitterWnd::GetScrollStyle() const
{
    return m_hWnd ? GetStyle() & (WS_HSCROLL | WS_VSCROLL) : 0;
}

// Bits other than the two scroll styles are dropped. New bars are created with an empty rectangle
// and get their place in the next RecalcLayout.
void CSplitterWnd::SetScrollStyle(DWORD dwStyle)
{
    if (m_hWnd == nullptr)
        return;
    ModifyStyle(WS_HSCROLL | WS_VSCROLL, dwStyle & (WS_HSCROLL | WS_VSCROLL));
    SyncScrollBars();
}

void CSplitterWnd::SyncScrollBars()
{
    // The style bits say which shared bars exist: they may change through ModifyStyle,
    // so every layout checks them again.
    const DWORD style = GetScrollStyle();
    // Brings one list of bars to the wanted length, adding and removing at the end so that a bar's
    // index always equals its id minus the first id; FanOutScroll and CView::GetScrollBarCtrl rely
    // on that. If a bar cannot be created the list stays short, and the next layout tries again.
    auto sync = [this](std::vector<CScrollBar*>& bars, bool wanted, int count, UINT firstId, DWORD barStyle) {
        const size_t n = wanted ? static_cast<size_t>(count) : 0;
        while (bars.size() > n) {
            CScrollBar* bar = bars.back();
            // Out of the list first, so that nothing handled while its window is destroyed finds
            // the bar there.
            bars.pop_back();
            if (bar->m_hWnd)
                bar->DestroyWindow();
            delete bar;
        }
        while (bars.size() < n) {
            auto* bar = new CScrollBar;
            const UINT id = firstId + static_cast<UINT>(bars.size());
            if (!bar->Create(barStyle | WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id)) {
                delete bar;
                return;
            }
            bars.push_back(bar);
        }
    };
    sync(m_hBars, (style & WS_HSCROLL) != 0, m_nCols, AFX_IDW_HSCROLL_FIRST, SBS_HORZ);
    sync(m_vBars, (style & WS_VSCROLL) != 0, m_nRows, AFX_IDW_VSCROLL_FIRST, SBS_VERT);
}

// The client area less the strips at the right and bottom kept for the shared bars: a client width
// of 400 with a vertical bar 17 wide leaves 383. A window smaller than a strip gives an empty area
// and not an inverted one.
CRect CSplitterWnd::InsideRect() const
{
    CRect rc;
    GetClientRect(&rc);
    const DWORD style = GetScrollStyle();
    if (style & WS_VSCROLL)
        rc.right = std::max(rc.left, rc.right - GetSystemMetrics(SM_CXVSCROLL));
    if (style & WS_HSCROLL)
        rc.bottom = std::max(rc.top, rc.bottom - GetSystemMetrics(SM_CYHSCROLL));
    return rc;
}

// Turns ideal sizes into current sizes along one axis. Take a length of 320, gap 7, border 3 and
// three panes with ideal sizes 100, -1 and -1: 320 - 6 - 14 leaves 300, the first takes 100, and
// the other two share 200, so each gets 100. The ideal size of the last pane is never read.
void CSplitterWnd::LayoutAxis(std::vector<CRowColInfo>& info, int length, int gap, int border)
{
    const int n = static_cast<int>(info.size());
    if (n == 0)
        return;
    const int avail = std::max(0, length - 2 * border - gap * (n - 1));
    // Panes without an ideal size share what the others leave; the last pane always
    // takes the rest, so it counts as one of them.
    int fixed = 0;
    int sharing = 1;
    for (int i = 0; i < n - 1; ++i) {
        if (info[static_cast<size_t>(i)].nIdealSize >= 0)
            fixed += info[static_cast<size_t>(i)].nIdealSize;
        else
            ++sharing;
    }
    const int share = std::max(0, (avail - fixed) / sharing);
    int remaining = avail;
    int lastShown = -1;
    for (int i = 0; i < n - 1; ++i) {
        CRowColInfo& ri = info[static_cast<size_t>(i)];
        const int want = ri.nIdealSize >= 0 ? ri.nIdealSize : share;
        // A pane gets no more than what is left, and one that would fall below its minimum is
        // hidden with size 0 instead of being squeezed; its space passes to the panes after it.
        int size = std::clamp(want, 0, remaining);
        if (size < ri.nMinSize)
            size = 0;
        ri.nCurSize = size;
        remaining -= size;
        if (size > 0)
            lastShown = i;
    }
    CRowColInfo& last = info[static_cast<size_t>(n - 1)];
    last.nCurSize = remaining;
    // With 300 available, a minimum of 30 and an ideal size of 290 for the first of two panes, 10
    // remain for the last. That is too little, so the last gets 0 and the first grows to 300. If
    // no earlier pane is shown, the space stays empty.
    if (remaining < last.nMinSize || remaining == 0) {
        // Too small for the last pane: the space goes to the pane before it.
        last.nCurSize = 0;
        if (lastShown >= 0)
            info[static_cast<size_t>(lastShown)].nCurSize += remaining;
    }
}

std::vector<int> CSplitterWnd::ColumnStarts(const CRect& inside) const
{
    // The sizes include records past the current column count. They come last, so they cannot
    // shift the starts of the columns in use.
    return CellStarts(CurSizes(m_colInfo), inside.left, m_cxSplitterGap, m_cxBorder);
}

std::vector<int> CSplitterWnd::RowStarts(const CRect& inside) const
{
    return CellStarts(CurSizes(m_rowInfo), inside.top, m_cySplitterGap, m_cyBorder);
}

// Built from the current sizes, so it is right only after RecalcLayout; row and col must lie
// within the records. An empty rectangle means the pane is hidden.
CRect CSplitterWnd::PaneRect(int row, int col) const
{
    const CRect inside = InsideRect();
    const std::vector<int> xs = ColumnStarts(inside);
    const std::vector<int> ys = RowStarts(inside);
    const int x = xs[static_cast<size_t>(col)];
    const int y = ys[static_cast<size_t>(row)];
    return CRect(x, y, x + m_colInfo[static_cast<size_t>(col)].nCurSize,
                 y + m_rowInfo[static_cast<size_t>(row)].nCurSize);
}

// Must follow a change of the ideal sizes, the grid or the scroll styles. It first works out the
// sizes, then moves the panes, and last the shared bars, whose places derive from the panes'
// rectangles.
void CSplitterWnd::RecalcLayout()
{
    if (m_hWnd == nullptr)
        return;
    SyncScrollBars();
    const CRect inside = InsideRect();
    // Only the rows and columns in use are laid out. LayoutAxis gives the rest of the space to the
    // last element, so passing the full records of a dynamic splitter with one column of a
    // possible two would give space to a column that does not exist.
    std::vector<CRowColInfo> cols(m_colInfo.begin(), m_colInfo.begin() + m_nCols);
    std::vector<CRowColInfo> rows(m_rowInfo.begin(), m_rowInfo.begin() + m_nRows);
    LayoutAxis(cols, inside.Width(), m_cxSplitterGap, m_cxBorder);
    LayoutAxis(rows, inside.Height(), m_cySplitterGap, m_cyBorder);
    std::copy(cols.begin(), cols.end(), m_colInfo.begin());
    std::copy(rows.begin(), rows.end(), m_rowInfo.begin());

    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            CWnd* pane = GetPane(row, col);
            if (pane == nullptr)
                continue;
            const CRect rc = PaneRect(row, col);
            // A pane without room is hidden, not destroyed: it keeps its id and state and comes
            // back when a later layout gives it space.
            if (rc.IsRectEmpty()) {
                if (pane->GetStyle() & WS_VISIBLE)
                    pane->ShowWindow(SW_HIDE);
                continue;
            }
            // Moved before it is shown, so it appears at its new place at once. SW_SHOWNA shows it
            // without activating it.
            pane->MoveWindow(&rc, FALSE);
            if (!(pane->GetStyle() & WS_VISIBLE))
                pane->ShowWindow(SW_SHOWNA);
        }
    }
    // The shared bars run along their cell, borders included; the last to the edge.
    CRect client;
    GetClientRect(&client);
    for (size_t col = 0; col < m_hBars.size(); ++col) {
        const CRect pane = PaneRect(0, static_cast<int>(col));
        CRect rc(pane.left - m_cxBorder, inside.bottom, pane.right + m_cxBorder, client.bottom);
        if (static_cast<int>(col) == m_nCols - 1)
            rc.right = inside.right;
        m_hBars[col]->MoveWindow(&rc, FALSE);
        // The width alone decides: row 0 may have no height while the column is still seen in
        // another row, and its bar is then still needed.
        m_hBars[col]->ShowWindow(pane.Width() > 0 ? SW_SHOWNA : SW_HIDE);
    }
    for (size_t row = 0; row < m_vBars.size(); ++row) {
        const CRect pane = PaneRect(static_cast<int>(row), 0);
        CRect rc(inside.right, pane.top - m_cyBorder, client.right, pane.bottom + m_cyBorder);
        if (static_cast<int>(row) == m_nRows - 1)
            rc.bottom = inside.bottom;
        m_vBars[row]->MoveWindow(&rc, FALSE);
        m_vBars[row]->ShowWindow(pane.Height() > 0 ? SW_SHOWNA : SW_HIDE);
    }
    Invalidate(TRUE);
}

// ---- Activation ------------------------------------------------------------------------

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    // The frame's active view comes first, and the focus counts only when the frame has none. If
    // the active view lies outside this splitter the result is null, even when a pane has the
    // focus.
    CWnd* pane = nullptr;
    if (CFrameWnd* frame = GetParentFrame())
        pane = frame->GetActiveView();
    if (pane == nullptr)
        pane = CWnd::GetFocus();
    if (pane && IsChildPane(pane, pRow, pCol))
        return pane;
    return nullptr;
}

// A given pWnd takes precedence, and row and col are then not looked at. Views are activated
// through the frame so that it records them, which is where GetActivePane looks first; other
// windows simply get the focus.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    CWnd* pane = pWnd ? pWnd : GetPane(row, col);
    if (pane == nullptr)
        return;
    CFrameWnd* frame = GetParentFrame();
    if (auto* view = dynamic_cast<CView*>(pane); view && frame)
        frame->SetActiveView(view);
    else
        pane->SetFocus();
}

BOOL CSplitterWnd::CanActivateNext(BOOL)
{
    // IsWindowVisible also asks whether the parents are visible, so the answer is FALSE while the
    // frame is hidden, and also when only one pane has room.
    int shown = 0;
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col); pane && pane->IsWindowVisible())
                ++shown;
    return shown > 1;
}

// Walks the cells row by row with wrap-around, skipping empty cells and hidden panes. It gives up
// after one full round, which may end on the pane that was active before.
void CSplitterWnd::ActivateNext(BOOL bPrev)
{
    const int count = m_nRows * m_nCols;
    if (count == 0)
        return;
    int row = 0;
    int col = 0;
    // With no active pane the start is chosen so that the first step lands on an end of the grid:
    // for 4 cells, forward goes from 3 to 0 and backward from 0 to 3.
    int index = GetActivePane(&row, &col) ? row * m_nCols + col : (bPrev ? 0 : count - 1);
    for (int step = 0; step < count; ++step) {
        // Adding count - 1 steps back by one without a negative operand, for which % would give a
        // negative result.
        index = (index + (bPrev ? count - 1 : 1)) % count;
        CWnd* pane = GetPane(index / m_nCols, index % m_nCols);
        if (pane && (pane->GetStyle() & WS_VISIBLE)) {
            SetActivePane(index / m_nCols, index % m_nCols, pane);
            return;
        }
    }
}

// ---- Dynamic splitting -------------------------------------------------------------------

// A pane made by a split gets the initial update a frame gives the panes it creates, once
// it has its place: a view then starts where its neighbour shows the document.
void CSplitterWnd::SendInitialUpdate(CWnd* pane)
{
    if (pane && pane->m_hWnd)
        pane->SendMessage(WM_INITIALUPDATE, 0, 0);
}

// Adds a row below the first, which gets the height cyBefore while the new last row takes the
// rest. Refused for a static splitter, at the maximum number of rows, or when cyBefore is under
// the minimum height.
BOOL CSplitterWnd::SplitRow(int cyBefore)
{
    if (!m_bDynamic || m_nRows >= m_nMaxRows || cyBefore < m_sizeMin.cy)
        return FALSE;
    m_rowInfo[0].nIdealSize = cyBefore;
    // Raised before the panes are made, since CreateView refuses a cell outside the grid.
    ++m_nRows;
    CCreateContext context;
    context.m_pCurrentDoc = m_pDynamicDoc;
    for (int col = 0; col < m_nCols; ++col) {
        if (!CreateView(m_nRows - 1, col, m_pDynamicViewClass, CSize(-1, -1), &context)) {
            // One pane failed, so those already made in the new row go too: a row is added whole
            // or not at all. The count drops only afterwards because the loop still finds the row
            // through it. The ideal height set above has no effect while row 0 is the last row.
            for (int c = 0; c < col; ++c)
                if (CWnd* pane = GetPane(m_nRows - 1, c))
                    pane->DestroyWindow();
            --m_nRows;
            return FALSE;
        }
    }
    RecalcLayout();
    for (int col = 0; col < m_nCols; ++col)
        SendInitialUpdate(GetPane(m_nRows - 1, col));
    return TRUE;
}

// SplitRow along the other axis. When the splitter already has two rows, both are split: a split
// at 200 makes the panes (0,1) and (1,1) and gives column 0 an ideal width of 200.
BOOL CSplitterWnd::SplitColumn(int cxBefore)
{
    if (!m_bDynamic || m_nCols >= m_nMaxCols || cxBefore < m_sizeMin.cx)
        return FALSE;
    m_colInfo[0].nIdealSize = cxBefore;
    ++m_nCols;
    CCreateContext context;
    context.m_pCurrentDoc = m_pDynamicDoc;
    for (int row = 0; row < m_nRows; ++row) {
        if (!CreateView(row, m_nCols - 1, m_pDynamicViewClass, CSize(-1, -1), &context)) {
            for (int r = 0; r < row; ++r)
                if (CWnd* pane = GetPane(r, m_nCols - 1))
                    pane->DestroyWindow();
            --m_nCols;
            return FALSE;
        }
    }
    RecalcLayout();
    for (int row = 0; row < m_nRows; ++row)
        SendInitialUpdate(GetPane(row, m_nCols - 1));
    return TRUE;
}

// The last remaining row cannot be deleted, and a static grid never changes. The panes of the row
// are destroyed before the others are renumbered; otherwise two children would share an id for a
// while and GetPane could return the wrong one.
void CSplitterWnd::DeleteRow(int rowDelete)
{
    if (!m_bDynamic || m_nRows < 2 || rowDelete < 0 || rowDelete >= m_nRows)
        return;
    for (int col = 0; col < m_nCols; ++col)
        if (CWnd* pane = GetPane(rowDelete, col))
            pane->DestroyWindow();
    // The panes below move up one row.
    for (int row = rowDelete + 1; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col))
                pane->SetDlgCtrlID(IdFromRowCol(row - 1, col));
    --m_nRows;
    // Forgets the height of the old split, so the remaining row has no wish of its own.
    m_rowInfo[0].nIdealSize = -1;
    RecalcLayout();
}

void CSplitterWnd::DeleteColumn(int colDelete)
{
    if (!m_bDynamic || m_nCols < 2 || colDelete < 0 || colDelete >= m_nCols)
        return;
    for (int row = 0; row < m_nRows; ++row)
        if (CWnd* pane = GetPane(row, colDelete))
            pane->DestroyWindow();
    // Changing the id is all it takes to move a pane, as layout and lookup go by it. Rising
    // columns always move into a column already vacated: with column 0 deleted, the pane (1,1)
    // goes from the first id + 17 to + 16.
    for (int col = colDelete + 1; col < m_nCols; ++col)
        for (int row = 0; row < m_nRows; ++row)
            if (CWnd* pane = GetPane(row, col))
                pane->SetDlgCtrlID(IdFromRowCol(row, col - 1));
    --m_nCols;
    m_colInfo[0].nIdealSize = -1;
    RecalcLayout();
}

// ---- Messages --------------------------------------------------------------------------------

LRESULT CSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // The scroll-bar style bits name the shared bars; the window itself draws none.
        if (dyvex::ui::WindowRecord* r = dyvex::ui::Record(m_hWnd)) {
            r->ownScrollBars = true;
            dyvex::ui::SyncScrollBarWidget(*r, SB_HORZ);
            dyvex::ui::SyncScrollBarWidget(*r, SB_VERT);
            dyvex::ui::LayoutWidget(*r);
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // For a scroll bar control lParam is its window; for a window's own scroll bar it is null.
        // Only messages from the shared bars are passed on to the panes, and others take the
        // normal way.
        const HWND bar = reinterpret_cast<HWND>(lParam);
        const auto& bars = message == WM_HSCROLL ? m_hBars : m_vBars;
        for (CScrollBar* b : bars) {
            if (bar != nullptr && b->m_hWnd == bar) {
                FanOutScroll(message, wParam, bar);
                return 0;
            }
        }
        break;
    }
    case WM_NCDESTROY: {
        // The bars' windows went with the splitter's children; their objects are ours.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // Emptied as well as deleted, so that no pointer to a freed bar is left for a later
        // SyncScrollBars.
        for (auto* bars : {&m_hBars, &m_vBars}) {
            for (CScrollBar* bar : *bars)
                delete bar;
            bars->clear();
        }
        return result;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Sends a shared bar's message to the panes of its column or row, found from the bar's id. Hidden
// panes get it too, so they stay in step with their neighbours.
void CSplitterWnd::FanOutScroll(UINT message, WPARAM wParam, HWND hBar)
{
    const int id = ::GetDlgCtrlID(hBar);
    std::vector<HWND> panes;
    if (message == WM_HSCROLL) {
        const int col = id - AFX_IDW_HSCROLL_FIRST;
        for (int row = 0; row < m_nRows; ++row)
            if (CWnd* pane = GetPane(row, col))
                panes.push_back(pane->m_hWnd);
    } else {
        const int row = id - AFX_IDW_VSCROLL_FIRST;
        for (int col = 0; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col))
                panes.push_back(pane->m_hWnd);
    }
    // A pane may go while another handles the message.
    for (HWND pane : panes)
        if (::IsWindow(pane))
            ::SendMessageW(pane, message, wParam, reinterpret_cast<LPARAM>(hBar));
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

// Paints the corner, then the bars, then the borders. Bars run the full length of the inside area
// and cross each other; the borders come last and lie over them.
void CSplitterWnd::DrawAllSplitBars(CDC* pDC)
{
    const CRect inside = InsideRect();
    CRect client;
    GetClientRect(&client);
    // The corner between the two kinds of shared bar.
    if (client != inside) {
        // With only one kind of shared bar, one side of this rectangle is zero and nothing is
        // drawn.
        CRect corner(inside.right, inside.bottom, client.right, client.bottom);
        if (!corner.IsRectEmpty())
            OnDrawSplitter(pDC, splitIntersection, corner);
    }
    const std::vector<int> xs = ColumnStarts(inside);
    const std::vector<int> ys = RowStarts(inside);
    for (int col = 0; col + 1 < m_nCols; ++col) {
        // Only the part of the gap between the two borders is filled. With gap 7 and border 2, a
        // pane ending at 102 has its neighbour at 109, and the fill covers 104 to 107.
        const int left = xs[static_cast<size_t>(col)] + m_colInfo[static_cast<size_t>(col)].nCurSize + m_cxBorder;
        const int right = xs[static_cast<size_t>(col) + 1] - m_cxBorder;
        if (right > left)
            OnDrawSplitter(pDC, splitBar, CRect(left, inside.top, right, inside.bottom));
    }
    for (int row = 0; row + 1 < m_nRows; ++row) {
        const int top = ys[static_cast<size_t>(row)] + m_rowInfo[static_cast<size_t>(row)].nCurSize + m_cyBorder;
        const int bottom = ys[static_cast<size_t>(row) + 1] - m_cyBorder;
        if (bottom > top)
            OnDrawSplitter(pDC, splitBar, CRect(inside.left, top, inside.right, bottom));
    }
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            CRect rc = PaneRect(row, col);
            if (rc.IsRectEmpty())
                continue;
            rc.InflateRect(m_cxBorder, m_cyBorder);
            OnDrawSplitter(pDC, splitBorder, rc);
        }
    }
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    DrawAllSplitBars(&dc);
}

// The plain splitter keeps the system colours whatever painter is installed; CSplitterWndEx
// overrides this to follow the installed painter or the look.
void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    DrawSplitterWith(g_defaultPainter, pDC, nType, rect);
}

void CSplitterWnd::DrawSplitterWith(dyvex::ui::ISplitterPainter& painter, CDC* pDC, ESplitType nType,
                                    const CRect& rect)
{
    // Without a DC this is a request to repaint: the rectangle is invalidated, the panes excepted,
    // and drawn later through OnPaint.
    if (pDC == nullptr) {
        RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    switch (nType) {
    case splitBorder:
        painter.DrawSplitterBorder(pDC, this, rect);
        break;
    case splitBox: {
        // A copy, since the painter shrinks it to the area inside the edges. The fill has to come
        // second to use that smaller area.
        CRect rc = rect;
        painter.DrawSplitterBox(pDC, this, rc);
        painter.FillSplitterBackground(pDC, this, rc);
        break;
    }
    case splitBar:
    case splitIntersection:
        painter.FillSplitterBackground(pDC, this, rect);
        break;
    }
}

// Inverting the same pixels twice restores them, so one call draws the tracker and a second with
// the same rectangle removes it. Calls must therefore come in pairs with an unchanged rectangle.
// The empty check lets callers pass the second tracker without asking whether it is in use.
void CSplitterWnd::OnInvertTracker(const CRect& rect)
{
    if (rect.IsRectEmpty())
        return;
    CClientDC dc(this);
    dc.InvertRect(&rect);
}

// The whole gap can be grabbed, borders included, which is wider than the filled bar: with a pane
// ending at 102 and the next starting at 109, x from 102 to 108 hits. A point in both a column and
// a row gap is an intersection. The strips of the shared bars give 0.
int CSplitterWnd::HitTest(CPoint pt) const
{
    const CRect inside = InsideRect();
    if (!inside.PtInRect(pt))
        return 0;
    const std::vector<int> xs = ColumnStarts(inside);
    const std::vector<int> ys = RowStarts(inside);
    int colBar = -1;
    for (int col = 0; col + 1 < m_nCols; ++col) {
        const int end = xs[static_cast<size_t>(col)] + m_colInfo[static_cast<size_t>(col)].nCurSize;
        if (pt.x >= end && pt.x < xs[static_cast<size_t>(col) + 1])
            colBar = col;
    }
    int rowBar = -1;
    for (int row = 0; row + 1 < m_nRows; ++row) {
        const int end = ys[static_cast<size_t>(row)] + m_rowInfo[static_cast<size_t>(row)].nCurSize;
        if (pt.y >= end && pt.y < ys[static_cast<size_t>(row) + 1])
            rowBar = row;
    }
    if (colBar >= 0 && rowBar >= 0)
        return kHitIntersection + rowBar * kMaxGrid + colBar;
    if (colBar >= 0)
        return kHitColBar + colBar;
    if (rowBar >= 0)
        return kHitRowBar + rowBar;
    return 0;
}

// Where the tracker of a single bar belongs for a pointer position; intersections are worked out
// in OnMouseMove. The offset keeps the bar under the spot where it was grabbed: grabbed at 105
// with its left at 102, it stands at 202 when the pointer is at 205. The inner max keeps the upper
// limit from falling below the lower one, which std::clamp requires, when the window is narrower
// than a gap.
CRect CSplitterWnd::TrackerRect(CPoint pt) const
{
    const CRect inside = InsideRect();
    CRect rc;
    if (m_htTrack >= kHitColBar && m_htTrack < kHitIntersection) {
        const int x = std::clamp(pt.x - m_ptTrackOffset.x, inside.left, std::max(inside.left, inside.right - m_cxSplitterGap));
        rc = CRect(x, inside.top, x + m_cxSplitterGap, inside.bottom);
    } else {
        const int y = std::clamp(pt.y - m_ptTrackOffset.y, inside.top, std::max(inside.top, inside.bottom - m_cySplitterGap));
        rc = CRect(inside.left, y, inside.right, y + m_cySplitterGap);
    }
    return rc;
}

// Reads m_ptTrackStart, so the caller must set it first. A code of 0 starts nothing.
void CSplitterWnd::StartTracking(int ht)
{
    if (ht == 0)
        return;
    const CRect inside = InsideRect();
    const std::vector<int> xs = ColumnStarts(inside);
    const std::vector<int> ys = RowStarts(inside);
    const CPoint pt = m_ptTrackStart;
    m_bTracking = true;
    // Clears what an earlier intersection drag left, so that a single bar is not drawn with a
    // second tracker.
    m_rectTracker2.SetRectEmpty();
    auto colBar = [&](int col) {
        const int x = xs[static_cast<size_t>(col)] + m_colInfo[static_cast<size_t>(col)].nCurSize;
        return CRect(x, inside.top, x + m_cxSplitterGap, inside.bottom);
    };
    auto rowBar = [&](int row) {
        const int y = ys[static_cast<size_t>(row)] + m_rowInfo[static_cast<size_t>(row)].nCurSize;
        return CRect(inside.left, y, inside.right, y + m_cySplitterGap);
    };
    if (ht >= kHitIntersection) {
        // An intersection moves both bars; the row bar is the second tracker.
        const int n = ht - kHitIntersection;
        // Code 319 gives n = 18, which is column bar 2 and row bar 1.
        m_rectTracker = colBar(n % kMaxGrid);
        m_rectTracker2 = rowBar(n / kMaxGrid);
        m_ptTrackOffset = CPoint(pt.x - m_rectTracker.left, pt.y - m_rectTracker2.top);
    } else if (ht >= kHitColBar) {
        m_rectTracker = colBar(ht - kHitColBar);
        m_ptTrackOffset = CPoint(pt.x - m_rectTracker.left, 0);
    } else {
        m_rectTracker = rowBar(ht - kHitRowBar);
        m_ptTrackOffset = CPoint(0, pt.y - m_rectTracker.top);
    }
    m_htTrack = ht;
    // The capture brings in the moves and the button's release even outside the window. Losing it
    // ends the drag without a change.
    SetCapture();
    OnInvertTracker(m_rectTracker);
    OnInvertTracker(m_rectTracker2);
}

void CSplitterWnd::StopTracking(BOOL bAccept)
{
    if (!m_bTracking)
        return;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
    // OnCaptureChanged would otherwise call back in here as a cancelled drag.
    m_bTracking = false;
    OnInvertTracker(m_rectTracker);
    OnInvertTracker(m_rectTracker2);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (!bAccept)
        return;
    const CRect inside = InsideRect();
    // The bar's new place sets the size of the pane before it; the pane after keeps
    // its far edge, and the panes before keep the sizes they have now.
    auto apply = [](std::vector<CRowColInfo>& info, int count, int bar, int newStart, int origin, int gap,
                    int border) {
        std::vector<int> starts = CellStarts(CurSizes(info), origin, gap, border);
        // Panes without an ideal size share what is left over, so unless they are fixed here they
        // would change size along with the dragged bar.
        for (int i = 0; i < bar; ++i)
            info[static_cast<size_t>(i)].nIdealSize = info[static_cast<size_t>(i)].nCurSize;
        // Three columns of 100 with gap 7 and border 2 start at 2, 109 and 216. Dragging the first
        // bar from 102 to 132 makes column 0 130 wide; column 1 then starts at 139 and still ends
        // at 209, so its ideal size becomes 70 and column 2 does not move.
        const int oldNextEnd = starts[static_cast<size_t>(bar) + 1] + info[static_cast<size_t>(bar) + 1].nCurSize;
        // A bar dropped at or before the start of its pane gives 0, and the layout hides that
        // pane.
        const int size = std::max(0, newStart - starts[static_cast<size_t>(bar)]);
        info[static_cast<size_t>(bar)].nIdealSize = size;
        // If the next pane is the last one it needs no ideal size, because LayoutAxis gives it the
        // rest.
        if (bar + 1 < count - 1) {
            const int nextStart = starts[static_cast<size_t>(bar)] + size + gap;
            info[static_cast<size_t>(bar) + 1].nIdealSize = std::max(0, oldNextEnd - nextStart);
        }
    };
    int colBar = -1;
    int rowBar = -1;
    if (m_htTrack >= kHitIntersection) {
        colBar = (m_htTrack - kHitIntersection) % kMaxGrid;
        rowBar = (m_htTrack - kHitIntersection) / kMaxGrid;
    } else if (m_htTrack >= kHitColBar) {
        colBar = m_htTrack - kHitColBar;
    } else {
        rowBar = m_htTrack - kHitRowBar;
    }
    if (colBar >= 0)
        apply(m_colInfo, m_nCols, colBar, m_rectTracker.left, inside.left, m_cxSplitterGap, m_cxBorder);
    if (rowBar >= 0) {
        const CRect& rc = m_htTrack >= kHitIntersection ? m_rectTracker2 : m_rectTracker;
        apply(m_rowInfo, m_nRows, rowBar, rc.top, inside.top, m_cySplitterGap, m_cyBorder);
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    if (m_bTracking)
        return;
    m_ptTrackStart = point;
    StartTracking(HitTest(point));
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking)
        return;
    const CRect inside = InsideRect();
    CRect next = m_rectTracker;
    CRect next2 = m_rectTracker2;
    if (m_htTrack >= kHitIntersection) {
        const int x = std::clamp(point.x - m_ptTrackOffset.x, inside.left,
                                 std::max(inside.left, inside.right - m_cxSplitterGap));
        const int y = std::clamp(point.y - m_ptTrackOffset.y, inside.top,
                                 std::max(inside.top, inside.bottom - m_cySplitterGap));
        next = CRect(x, inside.top, x + m_cxSplitterGap, inside.bottom);
        next2 = CRect(inside.left, y, inside.right, y + m_cySplitterGap);
    } else {
        next = TrackerRect(point);
    }
    // The tracker often stays put while the pointer moves, for instance at the limit of its range;
    // returning here avoids flicker.
    if (next == m_rectTracker && next2 == m_rectTracker2)
        return;
    // Both trackers are removed at their old places before the new rectangles are stored, since
    // the second inversion must hit exactly the pixels of the first.
    OnInvertTracker(m_rectTracker);
    OnInvertTracker(m_rectTracker2);
    m_rectTracker = next;
    m_rectTracker2 = next2;
    OnInvertTracker(m_rectTracker);
    OnInvertTracker(m_rectTracker2);
}

// Does nothing when no drag is under way, as StopTracking checks that itself.
void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    StopTracking(TRUE);
}

// Shows the sizing cursor that fits the bar under the pointer, in the splitter's own client area
// only. During a drag the bar being dragged decides, even if the pointer has run past the
// tracker's limit.
BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (pWnd == this && nHitTest == HTCLIENT) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        const int ht = m_bTracking ? m_htTrack : HitTest(pt);
        if (ht >= kHitIntersection) {
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
            return TRUE;
        }
        if (ht >= kHitColBar) {
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        if (ht >= kHitRowBar) {
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// A drag takes the capture but not the focus, so Escape usually goes to a pane; here it is seen on
// its way there and cancels the drag.
BOOL CSplitterWnd::PreTranslateMessage(MSG* pMsg)
{
    if (m_bTracking && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        StopTracking(FALSE);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// Handles Escape for the case where the splitter itself receives the key message.
void CSplitterWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_bTracking && nChar == VK_ESCAPE) {
        StopTracking(FALSE);
        return;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Another window took the capture or it was released elsewhere, so the button's release may never
// arrive; the drag ends and the sizes stay as they were.
void CSplitterWnd::OnCaptureChanged(CWnd* pWnd)
{
    if (m_bTracking && (pWnd == nullptr || pWnd->m_hWnd != m_hWnd))
        StopTracking(FALSE);
}

// ---- CSplitterWndEx ------------------------------------------------------------------------

CSplitterWndEx::CSplitterWndEx() = default;

// The painter is asked for at each call, so a newly installed one is used from the next painting
// on.
void CSplitterWndEx::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    DrawSplitterWith(dyvex::ui::GetSplitterPainter(), pDC, nType, rect);
}

// ---- Views in splitters ---------------------------------------------------------------------

CSplitterWnd* CView::GetParentSplitter(const CWnd* pWnd, BOOL bAnyState)
{
    // Looks at the direct parent only, so a view deeper inside a pane gets null.
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr)
        return nullptr;
    auto* splitter = dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(::GetParent(pWnd->m_hWnd)));
    if (splitter == nullptr)
        return nullptr;
    // Without bAnyState only a splitter that is really split counts.
    if (!bAnyState && splitter->GetRowCount() * splitter->GetColumnCount() < 2)
        return nullptr;
    return splitter;
}

CScrollBar* CView::GetScrollBarCtrl(int nBar) const
{
    // A view with a bar of its own uses it; in a splitter the shared bars stand in.
    if (GetStyle() & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))
        return nullptr;
    // TRUE because a splitter with a single pane may have shared bars as well.
    CSplitterWnd* splitter = GetParentSplitter(this, TRUE);
    int row = 0;
    int col = 0;
    if (splitter == nullptr || !splitter->IsChildPane(const_cast<CView*>(this), &row, &col))
        return nullptr;
    // The view in row 1, column 0 gets horizontal bar 0 and vertical bar 1. If the splitter has no
    // bar of that kind, no child has the id and the result is null.
    const int id = nBar == SB_HORZ ? AFX_IDW_HSCROLL_FIRST + col : AFX_IDW_VSCROLL_FIRST + row;
    return dynamic_cast<CScrollBar*>(splitter->GetDlgItem(id));
}

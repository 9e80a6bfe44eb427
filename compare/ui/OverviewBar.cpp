/*
 * Draws a narrow vertical bar that condenses a whole file comparison into one strip of coloured
 * marks, and lets the user scroll by dragging the band that stands for the visible rows.
 * COverviewScale converts between rows and pixels under a linear, piecewise or logarithmic model,
 * the last two magnifying the visible range. Free functions keep the two mark lists in step with
 * row edits. CLinesGraph owns the scale and the lists, paints them through a cached bitmap, and
 * sends its parent a registered message when a drag changes the range. Marks must stay sorted by
 * row, because lookups use binary search.
 */
#include "compare/ui/OverviewBar.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/ui/MainFrame.h"
#include "app/ui/VxMDIChildWndEx.h"
#include "platform/base/Menu.h"
#include "platform/base/Resources.h"
#include "platform/ui/frames/ContextMenuManager.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiPlus.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"

namespace {

// Every conversion truncates toward zero; a value that is not a finite number (which a
// degenerate range could still produce) becomes 0 rather than undefined behaviour.
int Trunc(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Casting a double outside the int range is undefined, so the value is held to half that range
    // first. The unused half leaves callers room to add an offset such as drawRect.top without
    // overflowing.
    value = std::clamp(value, static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2));
    return static_cast<int>(value);
}

// The three model ids are not consecutive, so a range handler over them also receives the ids in
// between. The dock ids must be consecutive from kCmdDockLeft to kCmdHide, because the alignment
// setting is computed from the distance to kCmdDockLeft.
enum : UINT {
    kCmdLogModel = ID_OVERVIEW_FIRST,       // 32979
    kCmdLinearModel = ID_OVERVIEW_SECOND,   // 32982
    kCmdPiecewiseModel = ID_OVERVIEW_THIRD, // 32984
    kCmdDockLeft = ID_OVERVIEW_OPTION_FIRST,
    kCmdHide = ID_OVERVIEW_OPTION_LAST,
};

const COLORREF kGold = RGB(255, 215, 0);
const COLORREF kGreen = RGB(115, 230, 115);
const COLORREF kLightGrey = RGB(230, 230, 230);
const COLORREF kBandBlend = RGB(150, 150, 254);

using dyvex::MenuCommand;
using dyvex::MenuPopup;
using dyvex::MenuSeparator;

// Registered during static initialisation under the same id that OnContextMenu loads. The commands
// sit inside one popup, which is why that handler asks for submenu 0.
const dyvex::MenuRegistration kOverviewMenu(IDR_OVERVIEW_BAR_POPUP,
                                            {MenuPopup(L"Overviewbar Popup Menu",
                                                       {
                                                           MenuCommand(L"Linear Model", kCmdLinearModel),
                                                           MenuCommand(L"Piecewise Linear Model", kCmdPiecewiseModel),
                                                           MenuCommand(L"Log Model", kCmdLogModel),
                                                           MenuSeparator(),
                                                           MenuCommand(L"Dock to Left", kCmdDockLeft),
                                                           MenuCommand(L"Dock to Right", kCmdDockLeft + 1),
                                                           MenuCommand(L"As Left Scrollbar", kCmdDockLeft + 2),
                                                           MenuCommand(L"As Right Scrollbar", kCmdDockLeft + 3),
                                                           MenuCommand(L"Hide", kCmdHide),
                                                       })});

// The fallback applies when there is no settings object, so the bar can still be drawn without
// one.
COLORREF StyleColour(int id, COLORREF fallback)
{
    CAppSettings* s = GetAppSettings();
    return s ? s->GetStyleColor(5, id) : fallback;
}

} // namespace

UINT GetOverviewRangeMessage()
{
    // Windows returns the same id to everyone who registers this string, so the receiver must use
    // exactly the same text. The static keeps the id after the first call.
    static const UINT id = RegisterWindowMessageW(L"RM_LINESGRAPH_CURRENT_LINE");
    return id;
}

// ---- The mapping ------------------------------------------------------------------------

void COverviewScale::ResetVisibleLines()
{
    bandTop = bandBottom = 0;
    rows = 0;
    first = last = -1;
    currentRow = -1;
}

// The band gets one pixel per row of distance: rows 100 to 120 give bandRows 20 and a band 20
// pixels high. Its top is set by the linear mapping whatever the model is. A range of a single
// row, or an empty file, leaves the band's pixels as they were.
void COverviewScale::SetVisibleLines(int firstRow, int lastRow)
{
    first = firstRow;
    last = lastRow;
    bandRows = lastRow - firstRow;
    if (bandRows != 0 && rows > 0) {
        bandTop = LinearY(ClampedFirst());
        bandBottom = bandTop + bandRows;
    }
}

// Gives -1 when there is no file or no visible range, which callers test before magnifying. The
// stored first row may lie past the end after rows were deleted, so it is limited here and not
// where it is set.
int COverviewScale::ClampedFirst() const
{
    if (rows <= 0 || first < 0)
        return -1;
    return std::min(first, rows - 1);
}

int COverviewScale::ClampedLast() const
{
    const int f = ClampedFirst();
    if (f < 0)
        return -1;
    // A last row above the first is raised to it, so callers can rely on f <= l and need to guard
    // only against l == f when dividing.
    return std::clamp(last, f, rows - 1);
}

int COverviewScale::LinearY(double row) const
{
    if (rows <= 0)
        return 0;
    // The row is a double, so the product cannot overflow an int. With a height of 100 and 200
    // rows, row 50 gives 25 - 1 = 24 pixels below the top. Row 0 lands one pixel above
    // drawRect.top, which is why DrawMarks clamps its results.
    return Trunc(drawRect.Height() * row / rows - 1) + drawRect.top;
}

int COverviewScale::EndY() const { return LinearY(rows - 1); }

// A bandTop of 0 doubles as the sign that no position has been chosen yet, except when the range
// starts at row 0, where 0 is an acceptable place. The model is recorded so that callers can later
// ask for the mapping the band was placed with.
void COverviewScale::PlaceBandIfUnplaced()
{
    if (bandTop != 0 || first == 0)
        return;
    bandTop = LinearY(std::max(ClampedFirst(), 0));
    bandBottom = bandTop + bandRows;
    bandModel = model;
}

// Splits the bar into three zones: above the band, the band itself, and below it. The zones meet
// at bandTop and bandBottom, so a row's pixel depends on where the band stands now. The call may
// place the band as a side effect, which is why it is not const.
int COverviewScale::LineToY(int row, bool useBandModel)
{
    if (rows <= 0)
        return 0;
    row = std::clamp(row, 0, rows - 1);
    const int m = useBandModel ? bandModel : model;
    if (m == OVERVIEW_MODEL_LINEAR)
        return LinearY(row);
    if (m != OVERVIEW_MODEL_PIECEWISE && m != OVERVIEW_MODEL_LOG)
        return 0;
    PlaceBandIfUnplaced();
    const int f = ClampedFirst(), l = ClampedLast();
    // Without a visible range there is nothing to magnify.
    if (f < 0)
        return LinearY(row);
    if (row < f) {
        // Here f is at least 1, because a row from 0 up lies below it, so neither division has a
        // zero divisor.
        if (m == OVERVIEW_MODEL_PIECEWISE)
            return Trunc(static_cast<double>(row) * bandTop / f);
        // Rows near the band get more pixels than distant ones. With f = 99 and bandTop = 200, row
        // 90 gives 1 - log10(10) / log10(100) = 0.5, so pixel 100: the nine rows next to the band
        // take half the space above it.
        return Trunc((1 - std::log10(f - row + 1.0) / std::log10(f + 1.0)) * bandTop);
    }
    // Normally one pixel per row. When the range was cut at the end of the file, l - f is smaller
    // than bandRows and the remaining rows are spread over the full band height.
    if (row <= l)
        return l == f ? bandTop : Trunc(static_cast<double>(bandRows) * (row - f) / (l - f)) + bandTop;
    // If the band already reaches the last row's pixel there is no room below it, and the rows
    // after it all collapse onto bandBottom.
    const int yEnd = EndY();
    if (bandBottom >= yEnd)
        return bandBottom;
    if (m == OVERVIEW_MODEL_PIECEWISE)
        return Trunc(bandBottom + static_cast<double>(row - l) * (yEnd - bandBottom) / (rows - l));
    const double span = std::log10(static_cast<double>(rows - l));
    if (span <= 0)
        return bandBottom;
    // Mirrors the zone above the band. With rows - l = 100, the row nine past l gives log10(10) /
    // log10(100) = 0.5, half way from bandBottom to yEnd, and the last row gives 1, exactly yEnd.
    return Trunc(std::log10(row - l + 1.0) * (yEnd - bandBottom) / span + bandBottom);
}

// The inverse of LineToY, using the same three zones and the same band position. Call it before
// changing first, last or the band, since the answer belongs to the layout the user is looking at.
// Without a visible range the magnifying models fall back to the linear formula.
int COverviewScale::YToLine(int y, bool useBandModel)
{
    if (rows <= 0)
        return 0;
    const int m = useBandModel ? bandModel : model;
    const int h = drawRect.Height(), t = drawRect.top;
    const int f = ClampedFirst(), l = ClampedLast();
    int row = 0;
    if (m == OVERVIEW_MODEL_LINEAR || ((m == OVERVIEW_MODEL_PIECEWISE || m == OVERVIEW_MODEL_LOG) && f < 0)) {
        if (h <= 0)
            return 0;
        // The + 1 undoes the - 1 in LinearY: with a height of 100 and 200 rows, the pixel 24 below
        // the top gives 200 * 25 / 100 = row 50 again.
        row = Trunc(static_cast<double>(rows) * (y - t + 1) / h);
    } else if (m == OVERVIEW_MODEL_PIECEWISE || m == OVERVIEW_MODEL_LOG) {
        const int yEnd = EndY();
        // The band's edges are matched first, so they name exactly the first and last visible rows
        // with no rounding. When both edges coincide, the first row wins.
        if (y == bandTop) {
            row = f;
        } else if (y == bandBottom) {
            row = l;
        } else if (y > bandTop && y < bandBottom) {
            row = bandRows > 0 ? Trunc(f + static_cast<double>(l - f) * (y - bandTop) / bandRows) : f;
        } else if (y < bandTop) {
            // A band at the very top has no space above it, and bandTop is the divisor in both
            // formulas below.
            if (bandTop <= 0)
                row = 0;
            else if (m == OVERVIEW_MODEL_PIECEWISE)
                row = Trunc(static_cast<double>(y) * f / bandTop);
            else
                row = Trunc((1 - std::pow(f + 1.0, -(static_cast<double>(y) / bandTop))) * (f + 1));
        } else if (bandBottom >= yEnd) {
            row = l + 1;
        } else if (m == OVERVIEW_MODEL_PIECEWISE) {
            // The + 1 makes the first pixel below the band name a row past l although the division
            // truncates. Near yEnd the result runs past the file and the final clamp brings it
            // back.
            row = Trunc(l + static_cast<double>(y - bandBottom) * (rows - l) / (yEnd - bandBottom) + 1);
        } else {
            // The power grows from 1 at the band to rows - l at yEnd. With rows - l = 100, half
            // way down gives l - 1 + 10 + 1, which is l + 10.
            row = Trunc(l - 1 + std::pow(static_cast<double>(rows - l),
                                         static_cast<double>(y - bandBottom) / (yEnd - bandBottom)) +
                        1);
        }
    } else {
        return 0;
    }
    // A pixel below the last row's names the last row, not one past the file.
    return std::clamp(row, 0, rows - 1);
}

// Puts the band where currentRow stands at pixel y. Callers that want another anchor store it in
// currentRow for the duration of the call and restore it afterwards, as FollowRow and DragBandTo
// do. first and last must already hold the new range.
void COverviewScale::PlaceBand(int y)
{
    if (model == OVERVIEW_MODEL_LINEAR) {
        bandTop = LinearY(std::max(ClampedFirst(), 0));
        bandBottom = LinearY(std::max(ClampedLast(), 0));
    } else if (model == OVERVIEW_MODEL_LOG || model == OVERVIEW_MODEL_PIECEWISE) {
        const int f = std::max(ClampedFirst(), 0), l = std::max(ClampedLast(), 0);
        // The anchor row stands at the anchor pixel; a marker outside the range is held
        // to its nearer end, so the band still covers the pixel it was placed at.
        const int anchor = std::clamp(currentRow, f, l);
        // With bandRows 20, rows 100 to 120 and anchor 105, pixel 60 gives a top of 60 - 5 = 55
        // and a bottom of 75. A range of one row has nothing to divide by and starts at y.
        bandTop = l > f ? Trunc(y - static_cast<double>(bandRows) * (anchor - f) / (l - f)) : y;
        bandBottom = bandTop + bandRows;
        // A band that would hang over the bottom is moved up whole, keeping its height. The anchor
        // row then no longer stands at y.
        if (bandBottom > drawRect.bottom) {
            bandBottom = drawRect.bottom;
            bandTop = bandBottom - bandRows;
        }
    }
    bandModel = model;
}

// Scrolls the visible range to a row. With moveMarker the row is a caret: nothing happens while it
// is already visible, otherwise the range starts five rows above it. Without it the row becomes
// the first visible one. The range keeps its length: with bandRows 20, caret row 50 gives rows 45
// to 65.
void COverviewScale::FollowRow(int row, bool moveMarker)
{
    if (moveMarker && first <= row && row <= last)
        return;
    if (!moveMarker)
        row = std::max(row, 0);
    // Where the row stands now is where the band goes.
    const int y = LineToY(row);
    // A caret near the top cannot have five rows above it: the band starts at row 0.
    first = moveMarker ? std::max(row - 5, 0) : row;
    // The last row may pass the end of the file here. ClampedLast limits it when it is used, so
    // the length of the range is not lost.
    last = first + bandRows;
    // PlaceBand reads its anchor from currentRow, so the row is lent to it and the real marker put
    // back. Moving the marker is left to the caller.
    const int saved = currentRow;
    currentRow = row;
    PlaceBand(y);
    currentRow = saved;
}

// ---- The mark lists -----------------------------------------------------------------------

size_t FindMark(const TOverviewMarks& marks, int row)
{
    const auto it = std::lower_bound(marks.begin(), marks.end(), row,
                                     [](const TOverviewMark& mark, int r) { return mark.lastRow < r; });
    return static_cast<size_t>(it - marks.begin());
}

void ShiftMarks(TOverviewMarks& marks, size_t from, int delta)
{
    for (size_t i = from; i < marks.size(); ++i) {
        marks[i].firstRow += delta;
        marks[i].lastRow += delta;
    }
}

// Removes rows a to b, both included, and closes the gap. Marks before the cut stay, marks after
// it move up, and marks it touches shrink or vanish.
void RemoveRowsFromMarks(TOverviewMarks& marks, int a, int b)
{
    const int n = b - a + 1;
    if (n <= 0)
        return;
    // In place: an edit of a large pair comes here for each block copied, and a fresh
    // list each time cost an allocation and a copy of every mark.
    size_t kept = 0;
    // The mark is taken by value because slots are overwritten as the loop runs. kept cannot
    // overtake the element being read, so no unread mark is lost.
    for (TOverviewMark mark : marks) {
        if (mark.lastRow < a) {
            marks[kept++] = mark;
            continue;
        }
        if (mark.firstRow > b) {
            mark.firstRow -= n;
            mark.lastRow -= n;
            marks[kept++] = mark;
            continue;
        }
        // Counts the overlap and keeps the rest as one run. Removing 15 to 20 from a mark on 18 to
        // 25 takes 3 rows, leaving 5, which become rows 15 to 19. Removing 15 to 30 from a mark on
        // 10 to 20 leaves 10 to 14.
        const int removed = std::min(mark.lastRow, b) - std::max(mark.firstRow, a) + 1;
        const int length = mark.lastRow - mark.firstRow + 1 - removed;
        if (length <= 0)
            continue;
        mark.firstRow = std::min(mark.firstRow, a);
        mark.lastRow = mark.firstRow + length - 1;
        marks[kept++] = mark;
    }
    marks.resize(kept);
}

// Opens a gap of count rows before row a, then fills it with the given marks, whose rows are
// already numbered as after the insertion.
void InsertRowsIntoMarks(TOverviewMarks& marks, int a, int count, const TOverviewMarks& added)
{
    if (a < 0 || count <= 0)
        return;
    size_t at = FindMark(marks, a);
    // A mark that spans the insertion point is split so the new rows do not inherit its colour.
    // Inserting 3 rows at 15 into a mark on 10 to 20 leaves 10 to 14, and the tail 15 to 20 is
    // shifted to 18 to 23.
    if (at < marks.size() && marks[at].firstRow < a) {
        TOverviewMark tail = marks[at];
        marks[at].lastRow = a - 1;
        tail.firstRow = a;
        marks.insert(marks.begin() + static_cast<std::ptrdiff_t>(at) + 1, tail);
        ++at;
    }
    ShiftMarks(marks, at, count);
    // Only the rows put in take marks here, in row order: a mark the caller gave for a
    // row outside them would stand out of order and outlive the rows it names.
    TOverviewMarks inside;
    const int last = a + count - 1;
    for (TOverviewMark mark : added) {
        mark.firstRow = std::max(mark.firstRow, a);
        mark.lastRow = std::min(mark.lastRow, last);
        if (mark.firstRow <= mark.lastRow)
            inside.push_back(mark);
    }
    // The caller's list need not be sorted, but the stored one must be for FindMark. As the gap
    // holds no other marks, the sorted group can go in at one position.
    std::stable_sort(inside.begin(), inside.end(),
                     [](const TOverviewMark& x, const TOverviewMark& y) { return x.firstRow < y.firstRow; });
    marks.insert(marks.begin() + static_cast<std::ptrdiff_t>(at), inside.begin(), inside.end());
}

// ---- The bar ------------------------------------------------------------------------------

// The cached pens and brushes: the four kind brushes and pens of the style colours
// 111-114, gold and green for edited rows, the background brushes and the pen of 110.
struct CLinesGraph::DrawingObjects {
    CBrush kindBrush[4];
    CBrush goldBrush, greenBrush, styleBackground, lightGrey;
    CPen samePen;
    CPen kindPen[4];
    CPen goldPen, greenPen;
};

IMPLEMENT_DYNAMIC(CLinesGraph, CStatic)

BEGIN_MESSAGE_MAP(CLinesGraph, CStatic)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CONTEXTMENU()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, &CLinesGraph::OnNeedToolTipText)
ON_COMMAND_RANGE(kCmdLogModel, kCmdPiecewiseModel, &CLinesGraph::OnModelCommand)
ON_UPDATE_COMMAND_UI_RANGE(kCmdLogModel, kCmdPiecewiseModel, &CLinesGraph::OnUpdateModelCommand)
ON_COMMAND_RANGE(kCmdDockLeft, kCmdHide, &CLinesGraph::OnAlignCommand)
ON_UPDATE_COMMAND_UI_RANGE(kCmdDockLeft, kCmdHide, &CLinesGraph::OnUpdateAlignCommand)
END_MESSAGE_MAP()

CLinesGraph::CLinesGraph() { CreateDrawingObjects(); }

CLinesGraph::~CLinesGraph() = default;

BOOL CLinesGraph::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // SS_OWNERDRAW routes painting to DrawItem. SS_NOTIFY is needed too, because a plain static
    // control lets mouse messages pass through to its parent.
    if (!CStatic::Create(text, style | WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_OWNERDRAW, rect, parent, id))
        return FALSE;
    // The tool starts with an empty area and gets its real one in OnSize, found again by its id 1.
    // A tooltip that cannot be created does not make the bar fail.
    if (m_tooltip.Create(this)) {
        CRect inner(0, 0, 0, 0);
        m_tooltip.AddTool(this, LPSTR_TEXTCALLBACK, &inner, 1);
    }
    return TRUE;
}

// Builds a fresh set and releases the previous one, so changed style colours take effect. Nothing
// from the old set may still be selected into a device context at that point.
void CLinesGraph::CreateDrawingObjects()
{
    m_objects = std::make_unique<DrawingObjects>();
    static const COLORREF kKindDefaults[4] = {RGB(255, 0, 0), RGB(135, 206, 255), RGB(0, 0, 128),
                                              RGB(192, 192, 192)};
    for (int i = 0; i < 4; ++i) {
        // Kind k uses style 110 + k, stored at index k - 1; DrawMarks applies the same offset.
        const COLORREF colour = StyleColour(111 + i, kKindDefaults[i]);
        m_objects->kindBrush[i].CreateSolidBrush(colour);
        m_objects->kindPen[i].CreatePen(PS_SOLID, 1, colour);
    }
    m_objects->goldBrush.CreateSolidBrush(kGold);
    m_objects->greenBrush.CreateSolidBrush(kGreen);
    m_objects->styleBackground.CreateSolidBrush(StyleColour(115, RGB(255, 255, 255)));
    m_objects->lightGrey.CreateSolidBrush(kLightGrey);
    m_objects->samePen.CreatePen(PS_SOLID, 1, StyleColour(110, RGB(255, 255, 255)));
    m_objects->goldPen.CreatePen(PS_SOLID, 1, kGold);
    m_objects->greenPen.CreatePen(PS_SOLID, 1, kGreen);
}

CRect CLinesGraph::ComputeDrawRect(const CRect& client, int rows)
{
    CRect r(client.left + kMargin, client.top + kMargin, client.right - kMargin, client.bottom - kMargin);
    if (rows <= 0)
        return r;
    // A short file is drawn one pixel per row inside its frame.
    if (rows < r.Height())
        r.bottom = r.top + rows + 2;
    r.DeflateRect(1, 1);
    return r;
}

// Takes the row count from the callback when one is set, otherwise keeps the stored count. The
// drawing area depends on the count for short files, so it is worked out again afterwards.
void CLinesGraph::SyncRowCount()
{
    if (m_rowCountSource)
        m_scale.rows = std::max(m_rowCountSource(), 0);
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        m_scale.drawRect = ComputeDrawRect(client, m_scale.rows);
    }
}

// Takes ownership of the new change marks; null means there are none. Marks for edited rows belong
// to the previous content and are dropped.
void CLinesGraph::SetBlocks(int rowCount, std::unique_ptr<TOverviewMarks> changeMarks)
{
    m_modifiedMarks.reset();
    m_changeMarks = std::move(changeMarks);
    m_scale.rows = std::max(rowCount, 0);
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        m_scale.drawRect = ComputeDrawRect(client, m_scale.rows);
    }
}

void CLinesGraph::ResetVisibleLines() { m_scale.ResetVisibleLines(); }

void CLinesGraph::SetVisibleLines(int firstRow, int lastRow)
{
    if (m_rowCountSource)
        SyncRowCount();
    // The old rectangle is taken after the row count is refreshed but before the range changes, so
    // the comparison below isolates the move of the band.
    const CRect oldBand = GetBandRect();
    m_scale.SetVisibleLines(firstRow, lastRow);
    // The band is placed again every time (the row count may have changed); only a
    // band that moved is repainted.
    if (m_hWnd && GetBandRect() != oldBand) {
        InvalidateRect(&oldBand, FALSE);
        InvalidateBand();
    }
}

CRect CLinesGraph::GetMarkerRect()
{
    if (m_scale.rows <= 0 || m_scale.currentRow < 0)
        return CRect(0, 0, 0, 0);
    POINT p[3];
    GetMarkerTriangle(p);
    // Relies on the point order of GetMarkerTriangle: tip, upper corner, lower corner. The + 1 is
    // there because a rectangle leaves out its right and bottom edges.
    return CRect(p[1].x, p[1].y, p[0].x + 1, p[2].y + 1);
}

void CLinesGraph::InvalidateMove(const CRect& oldBand, const CRect& oldMarker)
{
    if (!m_hWnd)
        return;
    // In the magnifying models the marks are laid out around the band, so moving it shifts them as
    // well and the whole bar must be painted. In the linear model the marks stand still, and the
    // old and new places of band and marker are enough.
    if (m_scale.model != OVERVIEW_MODEL_LINEAR) {
        Invalidate(FALSE);
        return;
    }
    InvalidateRect(&oldBand, FALSE);
    InvalidateRect(&oldMarker, FALSE);
    CRect band = GetBandRect();
    band.InflateRect(0, 2);
    InvalidateRect(&band, FALSE);
    const CRect marker = GetMarkerRect();
    InvalidateRect(&marker, FALSE);
}

// Without repaint this just records the marker row, if asked to, and leaves the band alone. With
// repaint the band follows the row as well.
void CLinesGraph::SetCurrentLine(int row, bool moveMarker, bool repaint)
{
    if (row == m_scale.currentRow)
        return;
    if (repaint) {
        const CRect oldBand = GetBandRect();
        const CRect oldMarker = GetMarkerRect();
        m_scale.FollowRow(row, moveMarker);
        // The marker is set after FollowRow, which restores the old value, and before
        // InvalidateMove, which needs the new one to find the marker's new rectangle.
        if (moveMarker)
            m_scale.currentRow = row;
        InvalidateMove(oldBand, oldMarker);
    }
    if (moveMarker)
        m_scale.currentRow = row;
}

void CLinesGraph::Refresh()
{
    CreateDrawingObjects();
    SyncRowCount();
    if (!m_hWnd)
        return;
    Invalidate(FALSE);
    UpdateWindow();
}

void CLinesGraph::InvalidateBand()
{
    if (!m_hWnd)
        return;
    CRect band = GetBandRect();
    band.InflateRect(0, 2);
    InvalidateRect(&band, FALSE);
}

void CLinesGraph::ClearMarks()
{
    SetBlocks(0, nullptr);
    ResetVisibleLines();
    // Must come last: both calls above set the row count to 0, and this reads the real count back
    // from the source.
    SyncRowCount();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Appends without sorting or repainting, so callers add marks in row order and ask for the repaint
// themselves.
void CLinesGraph::AddMark(const TOverviewMark& mark)
{
    if (!m_changeMarks)
        m_changeMarks = std::make_unique<TOverviewMarks>();
    m_changeMarks->push_back(mark);
}

// Removes an inclusive range from both lists and the row count. The visible range and the marker
// keep their numbers; the scale limits them to the file when mapping.
void CLinesGraph::DeleteLines(int firstRow, int lastRow, bool repaint)
{
    const int n = lastRow - firstRow + 1;
    if (n <= 0)
        return;
    for (TOverviewMarks* marks : {m_changeMarks.get(), m_modifiedMarks.get()})
        if (marks)
            RemoveRowsFromMarks(*marks, firstRow, lastRow);
    m_scale.rows = std::max(m_scale.rows - n, 0);
    if (repaint && m_hWnd)
        Invalidate(FALSE);
}

void CLinesGraph::InsertLines(int row, int count, const TOverviewMarks& changeMarks,
                              const TOverviewMarks& modifiedMarks, bool repaint)
{
    if (row < 0 || count <= 0)
        return;
    if (!m_changeMarks)
        m_changeMarks = std::make_unique<TOverviewMarks>();
    if (!m_modifiedMarks)
        m_modifiedMarks = std::make_unique<TOverviewMarks>();
    // Both lists are shifted even when no marks are supplied for one of them, otherwise its later
    // marks would name the wrong rows.
    InsertRowsIntoMarks(*m_changeMarks, row, count, changeMarks);
    InsertRowsIntoMarks(*m_modifiedMarks, row, count, modifiedMarks);
    m_scale.rows += count;
    if (repaint && m_hWnd)
        Invalidate(FALSE);
}

// Replaces a block by deleting and then inserting at the same row. With firstRow 10, old end 14
// and new end 12, five rows go and three come in. An old end before firstRow makes it a pure
// insertion, a new end before it a pure deletion. Both steps suppress their repaint so the bar is
// invalidated once.
void CLinesGraph::ReplaceLines(int firstRow, int oldLastRow, int newLastRow, const TOverviewMarks& changeMarks,
                               const TOverviewMarks& modifiedMarks, bool repaint)
{
    const int deleteTo = std::min(oldLastRow, m_scale.rows - 1);
    if (deleteTo >= firstRow)
        DeleteLines(firstRow, deleteTo, false);
    InsertLines(firstRow, newLastRow - firstRow + 1, changeMarks, modifiedMarks, false);
    if (repaint && m_hWnd)
        Invalidate(FALSE);
}

void CLinesGraph::ReplaceLines(int firstRow, int oldLastRow, int newLastRow, const TOverviewMarks& marks)
{
    // The document hands both kinds in one list: the edited-row kinds are 5 and 6.
    TOverviewMarks changes, modified;
    for (const TOverviewMark& mark : marks) {
        // One edited side is enough to send the whole mark to the modified list, where DrawMarks
        // recognises kinds 5 and 6 alone.
        const bool edited = mark.leftKind >= 5 || mark.rightKind >= 5;
        (edited ? modified : changes).push_back(mark);
    }
    ReplaceLines(firstRow, oldLastRow, newLastRow, changes, modified, true);
}

void CLinesGraph::InvalidateMarker()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

void CLinesGraph::SwapSides()
{
    bool any = false;
    for (TOverviewMarks* marks : {m_changeMarks.get(), m_modifiedMarks.get()}) {
        if (!marks)
            continue;
        any = true;
        for (TOverviewMark& mark : *marks)
            std::swap(mark.leftKind, mark.rightKind);
    }
    if (any && m_hWnd)
        Invalidate(FALSE);
}

void CLinesGraph::SetAllBlockKinds(bool leftSide, bool unsaved)
{
    if (!m_modifiedMarks)
        return;
    // Only the saved side's own marks change: a row edited on the other side alone
    // must not gain a mark on this one.
    for (TOverviewMark& mark : *m_modifiedMarks) {
        int& kind = leftSide ? mark.leftKind : mark.rightKind;
        // A kind of 0 means this side has no mark. The others become 5 (gold) for unsaved or 6
        // (green) for saved. Repainting is left to the caller.
        if (kind != 0)
            kind = unsaved ? 5 : 6;
    }
}

void CLinesGraph::CancelToolTip()
{
    if (m_hWnd)
        KillTimer(kTooltipTimer);
    if (m_tooltip.m_hWnd)
        m_tooltip.Pop();
}

void CLinesGraph::SetModel(int model)
{
    // Changes the mapping but not the band's pixels or bandModel; the band is placed under the new
    // model the next time it moves.
    m_scale.model = model;
    if (m_hWnd)
        Invalidate(FALSE);
}

// ---- Drawing ------------------------------------------------------------------------------

CRect CLinesGraph::GetBandRect(int rightLimit)
{
    if (m_scale.rows <= 0 || m_scale.first < 0 || m_scale.last < 0)
        return CRect(0, 0, 0, 0);
    const CRect& d = m_scale.drawRect;
    CRect r;
    r.top = LineToY(m_scale.first, false);
    // Keeps the band at least 5 pixels high, so that a short visible range in a long file can
    // still be seen.
    r.bottom = std::max(LineToY(m_scale.last, false), r.top + 5);
    r.left = d.left < 6 ? 0 : d.left - 5;
    // The band sticks out 5 pixels on the right if the limit leaves room: with d.right = 20 a
    // limit of 30 gives 25, while a limit of 24, or -1, gives 20.
    r.right = rightLimit == -1 || rightLimit < d.right + 6 ? d.right : d.right + 5;
    return r;
}

void CLinesGraph::GetMarkerTriangle(POINT points[3])
{
    const int y = LineToY(m_scale.currentRow, false);
    // The tip points right and ends just short of the drawing area. With too little margin the
    // triangle starts at 0 instead and overlaps the marks.
    const int x = m_scale.drawRect.left < 6 ? 0 : m_scale.drawRect.left - 7;
    points[0] = {x + 6, y};
    points[1] = {x, std::max(y - 3, 0)};
    points[2] = {x, y + 3};
}

// Draws one list into the two side columns. A mark squeezed onto one pixel is drawn as a line,
// since long files would otherwise lose their small differences; taller ones are filled.
void CLinesGraph::DrawMarks(CDC& dc, const TOverviewMarks& marks, bool modifiedMarks, const CRect& leftColumn,
                            const CRect& rightColumn)
{
    const CRect& d = m_scale.drawRect;
    auto penOf = [&](int kind) -> CPen* {
        if (modifiedMarks)
            return kind == 5 ? &m_objects->goldPen : kind == 6 ? &m_objects->greenPen : &m_objects->samePen;
        return kind >= 1 && kind <= 4 ? &m_objects->kindPen[kind - 1] : &m_objects->samePen;
    };
    auto brushOf = [&](int kind) -> CBrush* {
        if (modifiedMarks)
            return kind == 5 ? &m_objects->goldBrush : kind == 6 ? &m_objects->greenBrush : nullptr;
        return kind >= 1 && kind <= 4 ? &m_objects->kindBrush[kind - 1] : nullptr;
    };
    for (const TOverviewMark& mark : marks) {
        if (mark.leftKind == 0 && mark.rightKind == 0)
            continue;
        // Row 0 maps onto the frame's top line; the marks stay inside the frame.
        const int y1 = std::clamp(LineToY(mark.firstRow, false), d.top, d.bottom);
        const int y2 = std::clamp(LineToY(mark.lastRow, false), d.top, d.bottom);
        const std::pair<const CRect*, int> columns[2] = {{&leftColumn, mark.leftKind}, {&rightColumn, mark.rightKind}};
        for (const auto& [column, kind] : columns) {
            // Kinds without a colour of their own use the pen of unchanged rows here, whereas the
            // filled case below skips that side altogether.
            if (y1 == y2) {
                CPen* old = dc.SelectObject(penOf(kind));
                dc.MoveTo(column->left, y1);
                dc.LineTo(column->right, y1);
                dc.SelectObject(old);
            } else if (CBrush* brush = brushOf(kind)) {
                // FillRect leaves out the bottom edge, so y2 + 1 is needed to include the last
                // row's pixel.
                CRect fill(column->left, y1, column->right, y2 + 1);
                dc.FillRect(&fill, brush);
            }
        }
    }
}

void CLinesGraph::BlendBand(CDC& dc, const CRect& band)
{
    // A lower alpha during a drag lets more of the marks show through. OnLButtonUp repaints the
    // band to bring back the denser one.
    const BYTE alpha = m_bDragging ? 127 : 175;
    Gdiplus::Graphics graphics(dc.m_hDC);
    Gdiplus::SolidBrush brush(
        Gdiplus::Color(alpha, GetRValue(kBandBlend), GetGValue(kBandBlend), GetBValue(kBandBlend)));
    graphics.FillRectangle(&brush, band.left, band.top, band.Width(), band.Height());
}

// Paints background, frame, change marks, edited marks, marker and band into a memory bitmap and
// copies it over in one step, which prevents flicker. The order matters, as later layers cover
// earlier ones.
void CLinesGraph::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    CDC* target = CDC::FromHandle(drawItem->hDC);
    const CRect item = drawItem->rcItem;
    if (!target || item.IsRectEmpty())
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(target))
        return;
    // The bitmap is kept between paints and rebuilt when the size differs. It must be compatible
    // with the target, because a fresh memory context is monochrome.
    if (!m_bitmap || m_bitmapSize != item.Size()) {
        m_bitmap = std::make_unique<CBitmap>();
        if (!m_bitmap->CreateCompatibleBitmap(target, item.Width(), item.Height())) {
            m_bitmap.reset();
            return;
        }
        m_bitmapSize = item.Size();
    }
    CBitmap* oldBitmap = mem.SelectObject(m_bitmap.get());
    CAppSettings* s = GetAppSettings();
    const CRect local(0, 0, item.Width(), item.Height());
    mem.FillRect(&local, s && s->GeneralOVBSetBackground ? &m_objects->styleBackground : &m_objects->lightGrey);

    // Coordinates inside the bitmap start at 0, so the area is computed from local and not from
    // the item rectangle.
    m_scale.drawRect = ComputeDrawRect(local, m_scale.rows);
    const CRect& d = m_scale.drawRect;
    if (m_scale.rows > 0 && !d.IsRectEmpty()) {
        CRect frame = d;
        frame.InflateRect(1, 1);
        mem.Draw3dRect(&frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        mem.FillSolidRect(&d, StyleColour(110, RGB(255, 255, 255)));
        const int middle = d.left + d.Width() / 2;
        CRect left(d.left, d.top, middle, d.bottom), right(middle, d.top, d.right, d.bottom);
        if (m_changeMarks)
            DrawMarks(mem, *m_changeMarks, false, left, right);
        if (m_modifiedMarks) {
            // Edited rows take a strip 2 pixels wide at the left of each column, so the kind of
            // change stays visible beside them.
            left.right = std::min(left.right, left.left + 2);
            right.right = std::min(right.right, right.left + 2);
            DrawMarks(mem, *m_modifiedMarks, true, left, right);
        }
        if (m_scale.currentRow >= 0) {
            POINT triangle[3];
            GetMarkerTriangle(triangle);
            const COLORREF colour = StyleColour(116, RGB(0, 100, 0));
            CBrush brush;
            brush.CreateSolidBrush(colour);
            CPen pen;
            pen.CreatePen(PS_SOLID, 1, colour);
            CBrush* oldBrush = mem.SelectObject(&brush);
            CPen* oldPen = mem.SelectObject(&pen);
            mem.Polygon(triangle, 3);
            // The old brush and pen go back before the local ones are destroyed, since a GDI
            // object must not be deleted while selected.
            mem.SelectObject(oldBrush);
            mem.SelectObject(oldPen);
        }
        const CRect band = GetBandRect(local.right);
        if (!band.IsRectEmpty()) {
            CBrush frameBrush;
            frameBrush.CreateSolidBrush(StyleColour(117, RGB(85, 107, 47)));
            mem.FrameRect(&band, &frameBrush);
            BlendBand(mem, band);
        }
    }
    target->BitBlt(item.left, item.top, item.Width(), item.Height(), &mem, 0, 0, SRCCOPY);
    // Deselecting the bitmap lets it outlive this context; a bitmap can be selected into just one
    // context at a time.
    mem.SelectObject(oldBitmap);
}

// ---- Messages -----------------------------------------------------------------------------

void CLinesGraph::OnSize(UINT type, int cx, int cy)
{
    CStatic::OnSize(type, cx, cy);
    m_bitmap.reset();
    CreateDrawingObjects();
    m_scale.drawRect = ComputeDrawRect(CRect(0, 0, cx, cy), m_scale.rows);
    if (m_tooltip.m_hWnd) {
        // The limits keep the rectangle from turning inside out when the bar is narrower than its
        // margins.
        CRect inner(kMargin, kMargin, std::max(cx - kMargin, kMargin), std::max(cy - kMargin, kMargin));
        m_tooltip.SetToolRect(this, 1, &inner);
    }
}

// Pressing inside the band grabs it at that row without moving it: rows 100 to 120 pressed at row
// 105 give an offset of 5. Pressing elsewhere, or on the band's first or last row, centres the
// range on the pointer at once.
void CLinesGraph::OnLButtonDown(UINT, CPoint point)
{
    CancelToolTip();
    if (m_scale.rows <= 0)
        return;
    // The capture keeps mouse moves coming while the pointer is outside the narrow bar.
    SetCapture();
    m_bDragging = true;
    const int row = YToLine(point.y, false);
    if (m_scale.first < row && row < m_scale.last) {
        m_grabOffset = row - m_scale.first;
    } else {
        m_grabOffset = std::max(m_scale.last - m_scale.first, 0) / 2;
        DragBandTo(point.y);
    }
}

void CLinesGraph::OnMouseMove(UINT flags, CPoint point)
{
    if (GetCapture() == this && m_bDragging) {
        DragBandTo(point.y);
        // Paints right away, so the band keeps up with the pointer during a stream of mouse
        // messages.
        UpdateWindow();
        return;
    }
    if (m_tooltip.m_hWnd) {
        MSG msg{};
        msg.hwnd = m_hWnd;
        msg.message = WM_MOUSEMOVE;
        msg.wParam = flags;
        msg.lParam = MAKELPARAM(point.x, point.y);
        m_tooltip.RelayEvent(&msg);
    }
}

void CLinesGraph::OnLButtonUp(UINT, CPoint)
{
    if (GetCapture() == this)
        ReleaseCapture();
    m_bDragging = false;
    InvalidateBand();
}

// Turns a pointer position into a visible range and reports it. Above or below the drawing area
// the range snaps to the start or the end of the file.
void CLinesGraph::DragBandTo(int y)
{
    const CRect oldBand = GetBandRect();
    const CRect oldMarker = GetMarkerRect();
    const CRect& d = m_scale.drawRect;
    const int span = std::max(m_scale.last - m_scale.first, 0);
    const int rows = m_scale.rows;
    if (y <= d.top) {
        m_scale.first = 0;
        m_scale.last = span;
    } else if (y >= d.bottom) {
        // The band ends at the last row and keeps its size.
        m_scale.first = std::max(rows - 1 - span, 0);
        m_scale.last = rows - 1;
    } else {
        // The row is read with the old band, before first and last change. With a grab offset of 5
        // and a span of 20, row 205 gives the range 200 to 220.
        const int row = YToLine(y, false);
        m_scale.first = std::max(row - m_grabOffset, 0);
        m_scale.last = m_scale.first + span;
        // The grabbed row stays under the pointer.
        const int saved = m_scale.currentRow;
        m_scale.currentRow = std::min(m_scale.first + m_grabOffset, m_scale.last);
        m_scale.PlaceBand(y);
        m_scale.currentRow = saved;
    }
    InvalidateMove(oldBand, oldMarker);
    SendRange();
}

void CLinesGraph::SendRange()
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // SendMessage returns after the parent has handled the message, so a local struct will do. The
    // receiver must not keep the pointer.
    TOverviewRange range;
    range.firstVisible = m_scale.first;
    range.lastVisible = m_scale.last;
    parent->SendMessage(GetOverviewRangeMessage(), reinterpret_cast<WPARAM>(&range), 0);
}

BOOL CLinesGraph::OnNeedToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    *result = 0;
    // The text lives in a member because the tooltip reads it through a pointer after this handler
    // returns. Left empty, it makes no tip appear, which is the result when numbers are turned
    // off, there are no rows, or the pointer is below the band.
    m_tooltipText.Empty();
    CAppSettings* s = GetAppSettings();
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if ((!s || s->GeneralShowLineNumOnOB) && m_scale.rows > 0 && cursor.y <= m_scale.bandBottom) {
        // Shows the row number as the scale counts it, starting from 0.
        m_tooltipText.Format(L"%d", YToLine(cursor.y, false));
        SetTimer(kTooltipTimer, kTooltipMs, nullptr);
    }
    info->lpszText = const_cast<LPWSTR>(m_tooltipText.GetString());
    return TRUE;
}

void CLinesGraph::OnTimer(UINT_PTR id)
{
    if (id != kTooltipTimer) {
        CStatic::OnTimer(id);
        return;
    }
    KillTimer(kTooltipTimer);
    CancelToolTip();
}

void CLinesGraph::OnDestroy()
{
    CancelToolTip();
    CStatic::OnDestroy();
}

void CLinesGraph::OnContextMenu(CWnd*, CPoint point)
{
    CancelToolTip();
    // The keyboard menu key reports -1, -1 instead of a position, so the menu opens at the centre
    // of the bar.
    if (point.x == -1 && point.y == -1) {
        CRect r;
        GetWindowRect(&r);
        point = r.CenterPoint();
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_OVERVIEW_BAR_POPUP))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // The marks are set here too, so the menu is right whichever way it is shown.
    CAppSettings* s = GetAppSettings();
    const std::pair<UINT, bool> checks[] = {
        {kCmdLinearModel, m_scale.model == OVERVIEW_MODEL_LINEAR},
        {kCmdPiecewiseModel, m_scale.model == OVERVIEW_MODEL_PIECEWISE},
        {kCmdLogModel, m_scale.model == OVERVIEW_MODEL_LOG},
        {kCmdDockLeft, s && s->GeneralOverviewBarAlign == 1},
        {kCmdDockLeft + 1, s && s->GeneralOverviewBarAlign == 2},
        {kCmdDockLeft + 2, s && s->GeneralOverviewBarAlign == 3},
        {kCmdDockLeft + 3, s && s->GeneralOverviewBarAlign == 4},
        {kCmdHide, s && s->GeneralOverviewBarAlign == 5},
    };
    for (const auto& [id, on] : checks)
        popup->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    // The menu manager is used if the application has one, otherwise the plain popup. Either way
    // this window is the owner and receives the chosen command.
    auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
    if (CContextMenuManager* menus = app ? app->GetContextMenuManager() : nullptr)
        menus->ShowPopupMenu(popup->GetSafeHmenu(), point.x, point.y, this, TRUE, FALSE);
    else
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CLinesGraph::OnModelCommand(UINT id)
{
    switch (id) {
    case kCmdLinearModel: SetModel(OVERVIEW_MODEL_LINEAR); break;
    case kCmdPiecewiseModel: SetModel(OVERVIEW_MODEL_PIECEWISE); break;
    case kCmdLogModel: SetModel(OVERVIEW_MODEL_LOG); break;
    // The message map's range also covers ids between the three models; those are ignored.
    default: break;
    }
}

void CLinesGraph::OnUpdateModelCommand(CCmdUI* cmdUI)
{
    const int model = cmdUI->m_nID == kCmdLinearModel      ? OVERVIEW_MODEL_LINEAR
                      : cmdUI->m_nID == kCmdPiecewiseModel ? OVERVIEW_MODEL_PIECEWISE
                                                           : OVERVIEW_MODEL_LOG;
    cmdUI->SetCheck(m_scale.model == model);
}

void CLinesGraph::OnAlignCommand(UINT id)
{
    CAppSettings* s = GetAppSettings();
    // Matches the order of the menu: Dock to Left is 1 and Hide is 5. OnUpdateAlignCommand and the
    // check list in OnContextMenu depend on the same numbering.
    const int align = static_cast<int>(id - kCmdDockLeft) + 1;
    if (!s || s->GeneralOverviewBarAlign == align)
        return;
    // The setting is stored before the frames are laid out again. Without a main window, the
    // parent frame refreshes its own views instead.
    s->SetOverviewBarAlign(align);
    if (CMainFrame* main = GetMainFrameWnd()) {
        main->RelayoutCompareFrames();
        if (CWnd* active = main->MDIGetActive())
            active->Invalidate();
    } else if (auto* frame = dynamic_cast<CVxMDIChildWndEx*>(GetParent())) {
        frame->RefreshViews();
    }
}

void CLinesGraph::OnUpdateAlignCommand(CCmdUI* cmdUI)
{
    CAppSettings* s = GetAppSettings();
    cmdUI->SetCheck(s && s->GeneralOverviewBarAlign == static_cast<int>(cmdUI->m_nID - kCmdDockLeft) + 1);
}

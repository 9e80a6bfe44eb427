/*
 * Picks the fixed layout table for a compare frame from its kind and an align number, and loads it
 * into the frame's CLayoutGroup. The tables are constant, and what varies at run time is the width
 * of the overview bar's slot, which is written into the loaded item afterwards.
 * InitCompareFrameLayout therefore has to run before SetOverviewBarSlot can find a slot to resize.
 * Align 1 to 4 each have a table per frame kind; align 5 uses the first table with a slot of no
 * width and a hidden bar.
 */
#include "compare/ui/CompareFrameLayout.h"

#include <iterator>

#include "compare/ui/3WaysFrame.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/LayoutRows.h"
#include "platform/ui/core/Wnd.h"
#include "res/Resource.h"

namespace {

using P = TLayoutPair;

// Header A: the bar's slot, the tool strip and the panes side by side at the top
// level; header B: the strip, then the bar and the panes in one box.
const TLayoutGroupHeader kHeaderA{0, 0, {0, 0, 0, 0}, 0, 3};
// The last number is the count of top-level rows and must agree with the table used: slot, strip
// and pane box make 3 under header A, strip and shared box make 2 here.
const TLayoutGroupHeader kHeaderB{0, 0, {0, 0, 0, 0}, 0, 2};

// A row of the frames' tables, none of which limits a size.
constexpr TLayoutRow Row(int id, int control, P ref, P mode, P align, P pos, P sizeRef, P size, int kind,
                         int nested)
{
    // The last argument of a row counts the rows right after it that lie inside it, so adding or
    // removing a child row means changing its parent's count as well.
    return MakeLayoutRow(id, control, ref, mode, align, pos, sizeRef, size, kLayoutUnsetPair, kind, nested);
}

// ---- The two-way file compare: the save buttons, Refresh and the two path boxes.

// The tool strip: the same rows in every table.
#define DIFF_FRAME_TOOL_ROWS                                                                                           \
    Row(0, kIdSaveBoth, {1, 1}, {1, 2}, {1, 4}, {-50, 1}, {1, 2}, {30, 0}, -1, 0),                                     \
        Row(0, kIdSaveLeft, {kIdSaveBoth, 2}, {2, 2}, {3, 4}, {1, 1}, {1, 2}, {30, 0}, -1, 0),                         \
        Row(0, kIdSaveRight, {1, 2}, {2, 2}, {3, 4}, {2, 1}, {1, 2}, {30, 0}, -1, 0),                                  \
        Row(0, kIdRefresh, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {1, 2}, {30, 0}, -1, 0),                                    \
        Row(0, kIdLeftPathBox, {kIdRefresh, 2}, {2, 2}, {1, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),                      \
        Row(0, kIdRightPathBox, {kIdSaveBoth, 2}, {2, 2}, {1, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0)

// Eleven rows in three top-level groups: the slot with the bar inside it, the strip with its 6
// tools, and the box with the splitter. The slot's 30 is just a placeholder that
// InitCompareFrameLayout replaces with the bar's real width.
const TLayoutRow kTwoWay1[] = {
    Row(kOverviewBarSlot, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {1, 2}, {30, -1}, 1, 1),
    Row(0, kIdOverviewBar, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, -1, 0),
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 21}, 0, 6),
    DIFF_FRAME_TOOL_ROWS,
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, 0, 1),
    Row(0, kIdSideBySideSplitter, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),
};

// Differs from the first table in the slot row alone, whose align and position pairs put the bar
// at the opposite edge.
const TLayoutRow kTwoWay2[] = {
    Row(kOverviewBarSlot, 0, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {1, 2}, {30, -1}, 1, 1),
    Row(0, kIdOverviewBar, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, -1, 0),
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 21}, 0, 6),
    DIFF_FRAME_TOOL_ROWS,
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, 0, 1),
    Row(0, kIdSideBySideSplitter, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),
};

// The bar and the splitter are siblings in one box here, and the splitter is placed against the
// bar by its control id. The bar's row carries the slot id itself, so looking up kOverviewBarSlot
// works as it does in the tables with a separate slot.
const TLayoutRow kTwoWay3[] = {
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 21}, 0, 6),
    DIFF_FRAME_TOOL_ROWS,
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, 0, 2),
    Row(kOverviewBarSlot, kIdOverviewBar, {1, 2}, {2, 2}, {1, 4}, {1, 1}, {1, 2}, {30, -1}, -1, 0),
    Row(0, kIdSideBySideSplitter, {kIdOverviewBar, 2}, {2, 2}, {1, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),
};

// Mirrors the table before it: the bar takes the opposite edge of the box, and the splitter
// attaches to the bar's other side.
const TLayoutRow kTwoWay4[] = {
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 21}, 0, 6),
    DIFF_FRAME_TOOL_ROWS,
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, 0, 2),
    Row(kOverviewBarSlot, kIdOverviewBar, {1, 2}, {2, 2}, {3, 4}, {2, 1}, {1, 2}, {30, -1}, -1, 0),
    Row(0, kIdSideBySideSplitter, {kIdOverviewBar, 2}, {2, 2}, {3, 4}, {1, 1}, {2, 2}, {-1, -1}, -1, 0),
};

#undef DIFF_FRAME_TOOL_ROWS

// ---- The three-way merge frame: Refresh and the Their, Base and Mine boxes above the
// panes; the save buttons have no row.

#define THREE_WAY_TOOL_ROWS                                                                                            \
    Row(0, kId3WayRefresh, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {1, 2}, {30, 0}, -1, 0),                                    \
        Row(0, kId3WayTheirPathBox, {kId3WayRefresh, 2}, {2, 2}, {1, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),             \
        Row(0, kId3WayBasePathBox, {kId3WayTheirPathBox, 2}, {2, 2}, {1, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),         \
        Row(0, kId3WayMinePathBox, {kId3WayBasePathBox, 2}, {2, 2}, {1, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0)

// Built like the first two-way table, but the strip counts 4 children: Refresh and the three path
// boxes.
const TLayoutRow kThreeWay1[] = {
    Row(kOverviewBarSlot, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {1, 2}, {30, -1}, 1, 1),
    Row(0, IDC_OVERVIEW_BAR, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, -1, 0),
    Row(0, 0, {1, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 21}, 0, 4),
    THREE_WAY_TOOL_ROWS,
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, 0, 1),
    Row(0, kId3WayMainSplitter, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),
};

// The slot stands at the opposite edge from the first three-way table.
const TLayoutRow kThreeWay2[] = {
    Row(kOverviewBarSlot, 0, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {1, 2}, {30, -1}, 1, 1),
    Row(0, IDC_OVERVIEW_BAR, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, -1, 0),
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 21}, 0, 4),
    THREE_WAY_TOOL_ROWS,
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, 0, 1),
    Row(0, kId3WayMainSplitter, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),
};

// The bar shares the pane box, so the splitter's reference must name this frame's own bar id,
// IDC_OVERVIEW_BAR, not the two-way one.
const TLayoutRow kThreeWay3[] = {
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 21}, 0, 4),
    THREE_WAY_TOOL_ROWS,
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, 0, 2),
    Row(kOverviewBarSlot, IDC_OVERVIEW_BAR, {1, 2}, {2, 2}, {1, 4}, {1, 1}, {1, 2}, {30, -1}, -1, 0),
    Row(0, kId3WayMainSplitter, {IDC_OVERVIEW_BAR, 2}, {2, 2}, {1, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),
};

// The mirrored form of the table before it, with the bar's and the splitter's pairs changed
// together; changing one alone would make them disagree about the edge.
const TLayoutRow kThreeWay4[] = {
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 21}, 0, 4),
    THREE_WAY_TOOL_ROWS,
    Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, 0, 2),
    Row(kOverviewBarSlot, IDC_OVERVIEW_BAR, {1, 2}, {2, 2}, {3, 4}, {2, 1}, {1, 2}, {30, -1}, -1, 0),
    Row(0, kId3WayMainSplitter, {IDC_OVERVIEW_BAR, 2}, {2, 2}, {3, 4}, {1, 1}, {2, 2}, {-1, -1}, -1, 0),
};

#undef THREE_WAY_TOOL_ROWS

// Takes the row count from the array type, so it cannot fall out of step when a row is added. The
// result holds pointers, not copies, which is sound because the headers and tables live as long as
// the program.
template <std::size_t N>
TCompareFrameLayout Table(const TLayoutGroupHeader& header, const TLayoutRow (&rows)[N])
{
    return {&header, rows, static_cast<int>(N)};
}

} // namespace

TCompareFrameLayout GetCompareFrameLayout(TCompareFrameKind kind, int align)
{
    const bool twoWay = kind == TCompareFrameKind::kTwoWay;
    switch (align) {
    case 2: return twoWay ? Table(kHeaderA, kTwoWay2) : Table(kHeaderA, kThreeWay2);
    case 3: return twoWay ? Table(kHeaderB, kTwoWay3) : Table(kHeaderB, kThreeWay3);
    case 4: return twoWay ? Table(kHeaderB, kTwoWay4) : Table(kHeaderB, kThreeWay4);
    // Align 1, align 5 and unknown values end up here, so a caller always gets a usable table.
    default: return twoWay ? Table(kHeaderA, kTwoWay1) : Table(kHeaderA, kThreeWay1);
    }
}

DWORD CompareFramePaneScrollStyle(int align)
{
    // Align 3 and 4, the layouts with the bar inside the pane box, give the panes no vertical bar
    // of their own. The conditional binds more loosely than the bitwise or, so both flags belong
    // to the second branch.
    return align == 3 || align == 4 ? WS_HSCROLL : WS_HSCROLL | WS_VSCROLL;
}

int OverviewBarSlotWidth(int align, int barWidth)
{
    // A width of 0 keeps the slot in the layout while it takes no room: a bar width of 30 gives 0
    // for align 5 and 30 for align 2.
    return align == 5 ? 0 : barWidth;
}

void InitCompareFrameLayout(CLayoutGroup& layout, CWnd* frame, TCompareFrameKind kind, int align, int barWidth)
{
    const TCompareFrameLayout table = GetCompareFrameLayout(kind, align);
    CWnd* containers[] = {frame};
    layout.Init(containers, table.header, 1, table.rows, table.rowCount);
    // The item exists only once Init has loaded the rows, so the width is set after it. The
    // constant table keeps its own value for the next frame.
    if (TLayoutItem* item = layout.FindItem(kOverviewBarSlot))
        item->row.size[0] = OverviewBarSlotWidth(align, barWidth);
}

void SetOverviewBarSlot(CLayoutGroup& layout, CWnd& bar, int align, int barWidth)
{
    // This changes the width alone. It neither moves any window nor switches tables, so a change
    // between align 1 and 3, for instance, needs InitCompareFrameLayout again.
    if (TLayoutItem* item = layout.FindItem(kOverviewBarSlot))
        item->row.size[0] = OverviewBarSlotWidth(align, barWidth);
    // The slot can be set while the bar has no window yet; showing or hiding it is then skipped.
    if (bar.m_hWnd)
        bar.ShowWindow(align == 5 ? SW_HIDE : SW_SHOW);
}

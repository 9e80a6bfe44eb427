// The layout tables of the two compare frames (the two-way file compare and the
// three-way merge) and the one way both place their controls by them: a table chosen
// by the overview bar's placement (1 docked left, 2 docked right, 3 as a left scroll
// bar, 4 as a right one, 5 hidden; any other value as 1), the bar's slot (row id 100)
// sized to the bar's width or to nothing when hidden, and the panes' vertical scroll
// bars removed where the bar stands in for them.
#pragma once

#include "controls/LayoutGroup.h"
#include "controls/LayoutGroupTable.h"

class CWnd;

enum class TCompareFrameKind { kTwoWay, kThreeWay };

struct TCompareFrameLayout {
    const TLayoutGroupHeader* header;
    const TLayoutRow* rows;
    int rowCount;
};

// The row id of the overview bar's slot in every table.
inline constexpr int kOverviewBarSlot = 100;

TCompareFrameLayout GetCompareFrameLayout(TCompareFrameKind kind, int overviewBarAlign);
// The scroll bars of the panes' splitters: no vertical one where the bar is one.
DWORD CompareFramePaneScrollStyle(int overviewBarAlign);
// The width of the overview bar's slot: 0 when the bar is hidden.
int OverviewBarSlotWidth(int overviewBarAlign, int barWidth);

// Builds the frame's layout group from its table for the placement (the frame is the
// only container), with the bar's slot sized; the caller lays out after.
void InitCompareFrameLayout(CLayoutGroup& layout, CWnd* frame, TCompareFrameKind kind, int overviewBarAlign,
                            int barWidth);
// Sizes the bar's slot for the placement and shows or hides the bar.
void SetOverviewBarSlot(CLayoutGroup& layout, CWnd& bar, int overviewBarAlign, int barWidth);

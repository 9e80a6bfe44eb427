// The layout tables of the frames, views and dialogs, and the geometry they describe.
// A table is an array of TLayoutRow records in depth-first pre-order with one
// TLayoutGroupHeader per container; BuildLayoutGroups turns it into item trees and
// ComputeLayoutPass gives every item its rectangle for a client rectangle, listing the
// window rectangles of the control rows. Nothing here knows a window: the container's
// child controls that a row references without being an item are reached through a
// lookup the caller supplies, so the whole computation runs and is tested headless.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

// Unset value of every field of the tables.
inline constexpr int kLayoutUnset = -10000;

// Item kinds.
inline constexpr int kLayoutControl = -1;
inline constexpr int kLayoutHorizontalBox = 0;
inline constexpr int kLayoutVerticalBox = 1;

// One table row: thirty 32-bit integers; pairs hold the horizontal value first.
struct TLayoutRow {
    int itemId = 0;
    int controlId = 0;
    int order = 0;
    int positionRef[2] = {0, 0};
    int positionMode[2] = {1, 1};
    int alignment[2] = {1, 4};
    int position[2] = {0, 0};
    int reserved[4] = {kLayoutUnset, kLayoutUnset, kLayoutUnset, kLayoutUnset};
    int sizeRef[2] = {0, 0};
    int size[2] = {0, 0};
    int minSize[2] = {kLayoutUnset, kLayoutUnset};
    int maxSize[2] = {kLayoutUnset, kLayoutUnset};
    int margins[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int inset = 0;
    int kind = kLayoutControl;
    int childCount = 0;
};
static_assert(sizeof(TLayoutRow) == 30 * sizeof(int));

// A row from its pairs as a frame's table writes them: reference, mode, alignment and
// position, then the size's reference and the size; the reserved, minimum and maximum
// values unset and no margins.
struct TLayoutPair {
    int a, b;
};
constexpr TLayoutRow MakeLayoutRow(int itemId, int controlId, TLayoutPair positionRef, TLayoutPair positionMode,
                                   TLayoutPair alignment, TLayoutPair position, TLayoutPair sizeRef, TLayoutPair size,
                                   int kind, int childCount)
{
    TLayoutRow r;
    r.itemId = itemId;
    r.controlId = controlId;
    r.positionRef[0] = positionRef.a;
    r.positionRef[1] = positionRef.b;
    r.positionMode[0] = positionMode.a;
    r.positionMode[1] = positionMode.b;
    r.alignment[0] = alignment.a;
    r.alignment[1] = alignment.b;
    r.position[0] = position.a;
    r.position[1] = position.b;
    r.sizeRef[0] = sizeRef.a;
    r.sizeRef[1] = sizeRef.b;
    r.size[0] = size.a;
    r.size[1] = size.b;
    r.kind = kind;
    r.childCount = childCount;
    return r;
}

// The same with a largest size for the row.
constexpr TLayoutRow MakeLayoutRow(int itemId, int controlId, TLayoutPair positionRef, TLayoutPair positionMode,
                                   TLayoutPair alignment, TLayoutPair position, TLayoutPair sizeRef, TLayoutPair size,
                                   TLayoutPair maxSize, int kind, int childCount)
{
    TLayoutRow r =
        MakeLayoutRow(itemId, controlId, positionRef, positionMode, alignment, position, sizeRef, size, kind, childCount);
    r.maxSize[0] = maxSize.a;
    r.maxSize[1] = maxSize.b;
    return r;
}

inline constexpr TLayoutPair kLayoutUnsetPair{kLayoutUnset, kLayoutUnset};

// One header per container.
struct TLayoutGroupHeader {
    int groupId = 0;
    int containerSlot = 0;
    int margins[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int inset = 0;
    int rowCount = 0;
};
static_assert(sizeof(TLayoutGroupHeader) == 8 * sizeof(int));

struct TLayoutGroup;

struct TLayoutItem {
    // The row's copy; an owner may change it (a found item's width, say) before the
    // next pass.
    TLayoutRow row;
    // In the container's client coordinates, kept from pass to pass (empty before
    // the first): siblings placed later in a pass are seen with last pass's rectangle.
    CRect rect;
    // The rectangle less margins and inset, shrinking as the children are placed.
    CRect free;
    TLayoutItem* parent = nullptr;
    TLayoutGroup* group = nullptr;  // top-level items only
    // The control row's window, set by the window side (null when it does not exist).
    HWND window = nullptr;
    std::vector<std::unique_ptr<TLayoutItem>> children;

    bool IsControl() const { return row.kind == kLayoutControl; }
    // The window rectangle of a control row: the item's rectangle less inset and
    // margins (never a negative size).
    CRect WindowRect() const;
};

struct TLayoutGroup {
    TLayoutGroupHeader header;
    CRect client;
    CRect free;
    bool deferred = true;
    std::vector<std::unique_ptr<TLayoutItem>> items;

    // Control rows at every depth.
    int CountControlRows() const;
};

// Builds one group per header from the rows (the row cursor runs on across groups).
// Rows beyond the table's end are not read: a header or child count that asks for
// more rows than rowCount gives builds what the table holds.
std::vector<std::unique_ptr<TLayoutGroup>> BuildLayoutGroups(const TLayoutGroupHeader* headers, int groupCount,
                                                             const TLayoutRow* rows, int rowCount);

// The window rectangle of a control of the container that is no item, in the
// container's client coordinates; nullopt when the container has no such child.
using LayoutControlLookup = std::function<std::optional<CRect>(int controlId)>;

// A control row placed by a pass: its item and its window rectangle.
struct TLayoutPlacement {
    TLayoutItem* item = nullptr;
    CRect rect;
};

// One pass of a group over the container's client rectangle: every item's rectangle,
// and the control rows' window rectangles in the order computed. With the deferred
// flag set and no control row at all the pass does nothing, as the window side would
// have no batch to apply.
std::vector<TLayoutPlacement> ComputeLayoutPass(TLayoutGroup& group, const CRect& client,
                                                const LayoutControlLookup& lookup);

// The first item (depth-first pre-order) whose itemId is id; null for id 0 or none.
TLayoutItem* FindLayoutItem(const std::vector<std::unique_ptr<TLayoutGroup>>& groups, int id);

// Rewrites every itemId, controlId, positionRef and sizeRef equal to oldId; calls
// changed for each control row whose controlId changed.
void ReplaceLayoutControlId(TLayoutGroup& group, int oldId, int newId,
                            const std::function<void(TLayoutItem&)>& changed);

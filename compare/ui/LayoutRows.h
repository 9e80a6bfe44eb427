// Rows of the compare windows' layout tables, written as the tables list them: the
// position reference, mode, alignment and position, the size reference, the size and
// the largest size, each a pair (horizontal, vertical); whatever a row leaves out is
// unset or empty.
#pragma once

#include "controls/LayoutGroupTable.h"

struct TLayoutPair {
    int a, b;
};

inline constexpr TLayoutPair kLayoutUnsetPair{kLayoutUnset, kLayoutUnset};

constexpr TLayoutRow MakeLayoutRow(int itemId, int control, TLayoutPair ref, TLayoutPair mode, TLayoutPair align,
                                   TLayoutPair pos, TLayoutPair sizeRef, TLayoutPair size, TLayoutPair maxSize,
                                   int kind, int nested)
{
    TLayoutRow r{};
    r.itemId = itemId;
    r.controlId = control;
    r.order = 0;
    r.positionRef[0] = ref.a;
    r.positionRef[1] = ref.b;
    r.positionMode[0] = mode.a;
    r.positionMode[1] = mode.b;
    r.alignment[0] = align.a;
    r.alignment[1] = align.b;
    r.position[0] = pos.a;
    r.position[1] = pos.b;
    for (int& v : r.reserved)
        v = kLayoutUnset;
    r.sizeRef[0] = sizeRef.a;
    r.sizeRef[1] = sizeRef.b;
    r.size[0] = size.a;
    r.size[1] = size.b;
    r.minSize[0] = r.minSize[1] = kLayoutUnset;
    r.maxSize[0] = maxSize.a;
    r.maxSize[1] = maxSize.b;
    r.inset = 0;
    r.kind = kind;
    r.childCount = nested;
    return r;
}

// Filing every named section of one side of a compare tree under its nested name.
// The compare tree's nodes belong to the matching engine, which links this library,
// so the walk is a template over the node type: a node gives its code object of a
// side (GetObject(0) left, GetObject(1) right) and its child nodes in display order
// (GetChildCount(true), GetChildPair(index, true)).
#pragma once

#include <utility>
#include <vector>

#include "parse/CodeObject.h"

// The pair's object of the side is filed under the prefix (AddQualifiedName), then
// each child pair, depth first in display order, under the text that gave. The walk
// keeps its own stack, so any depth of nesting is safe.
template <class TPair>
void FillObjectTree(const TPair* pair, bool bLeft, const CString& prefix, TCodeObjectNameMap& map)
{
    std::vector<std::pair<const TPair*, CString>> pending;
    if (pair)
        pending.emplace_back(pair, prefix);
    while (!pending.empty()) {
        auto [current, currentPrefix] = std::move(pending.back());
        pending.pop_back();
        const CString text = AddQualifiedName(current->GetObject(bLeft ? 0 : 1), currentPrefix, map);
        // Pushed last to first so that the first child is filed first: sections of one
        // name keep the order of the tree.
        for (int i = current->GetChildCount(true) - 1; i >= 0; --i)
            if (const TPair* child = current->GetChildPair(i, true))
                pending.emplace_back(child, text);
    }
}

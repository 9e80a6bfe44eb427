// The entry of a code object in the function view's map from code objects to its
// entries; each entry names the compare pair that shows its object (member pPair).
#pragma once

#include "diff/ObjectPair.h"
#include "parse/CodeDomain.h"

// Flags of the look-up beyond the plain key search.
const int TREE_LOOKUP_BY_NAME = 0x1;          // any scope: the name alone decides
const int TREE_LOOKUP_WITHOUT_PARAMETERS = 0x2; // names compared without their parameter lists

// The map entry of the object, or, when it is no key, with flags set and a section as
// object, the first entry (in map order) whose pair shows on the given side (right for
// true) a section of the same name and, unless TREE_LOOKUP_BY_NAME, the same scope.
// The map's end when none. Callers that find nothing try again with more flags.
template <class Map>
typename Map::const_iterator FindTreeItemForObject(const Map& map, const CCodeObject* object, bool bRight, int flags)
{
    const auto found = map.find(object);
    if (found != map.end() || flags == 0 || !dynamic_cast<const CCodeDomain*>(object))
        return found;
    const bool bParameters = (flags & TREE_LOOKUP_WITHOUT_PARAMETERS) == 0;
    CString scope, name;
    object->GetScopeAndName(scope, name, bParameters, true);
    for (auto it = map.begin(); it != map.end(); ++it) {
        const CObjectPair* pair = it->second.pPair;
        const CCodeObject* shown = pair ? pair->GetObject(bRight ? 1 : 0) : nullptr;
        if (!dynamic_cast<const CCodeDomain*>(shown))
            continue;
        CString otherScope, otherName;
        shown->GetScopeAndName(otherScope, otherName, bParameters, true);
        if (otherName == name && ((flags & TREE_LOOKUP_BY_NAME) || otherScope == scope))
            return it;
    }
    return map.end();
}

// The function view's entities built from the compare tree, and the display names of
// sections.
#include "compare/FunctionViewEntities.h"

#include "compare/BaseMergeDoc.h"
#include "parse/CodeDomain.h"

// The two lists hold one entity per listed pair, so a side without a section still gets a row, and
// one of these two texts fills it. IsPlaceholderEntityName compares by content, so a real section
// whose display name equals either text would count as missing.
const wchar_t* const kBlockEntityName = L"~Block~";
const wchar_t* const kBlankEntityName = L"                ";

namespace {

// Compared with the scope text that GetScopeAndName returns, so the two spellings must agree;
// otherwise a file-level name would be shown with this prefix.
const wchar_t* const kGlobalScope = L"Global Scope";

const CCodeDomain* AsDomain(const CCodeObject* object)
{
    // The cast gives null both for a null object and for one that is no CCodeDomain, so callers
    // can pass a missing side unchecked.
    return dynamic_cast<const CCodeDomain*>(object);
}

// The pair is listed when a present side is an ordinary section.
bool IsListedPair(const CObjectPair* pair)
{
    const CCodeObject* left = GetPairSideObject(pair, true);
    const CCodeObject* right = GetPairSideObject(pair, false);
    // With both sides present one named section is enough: a section paired with a plain block is
    // still listed.
    if (left && right)
        return left->GetKind() == COK_NAMED_SECTION || right->GetKind() == COK_NAMED_SECTION;
    if (left)
        return left->GetKind() == COK_NAMED_SECTION;
    if (right)
        return right->GetKind() == COK_NAMED_SECTION;
    return false;
}

CString SectionName(const CCodeObject* object)
{
    // The object must not be null; GetPairDisplayNames calls this only after its domain check.
    // Scope "A" with name "f" gives "A::f", while an empty or global scope gives just "f".
    CString scope, name;
    object->GetScopeAndName(scope, name, true, false);
    if (scope == kGlobalScope || scope.IsEmpty())
        return name;
    return scope + L"::" + name;
}

} // namespace

bool IsPlaceholderEntityName(const CString& name)
{
    return name.IsEmpty() || name == kBlankEntityName || name == kBlockEntityName;
}

CCodeObject* GetPairSideObject(const CObjectPair* pair, bool bLeft)
{
    if (!pair)
        return nullptr;
    if (bLeft)
        return pair->GetObject(0);
    // Of four sides the right one has index 2; with any other count it is index 1.
    return pair->GetObject(pair->GetSideCount() == 4 ? 2 : 1);
}

int GetEntityKindForDomain(const CCodeDomain* domain)
{
    if (!domain)
        return 1;
    switch (domain->GetSyntaxKind()) {
    case SK_TYPE:
    case SK_NAMESPACE:
        return domain->GetDomainData() == 4 ? 6 : 0;
    case SK_CSS_ID_RULE:
        return 4;
    case SK_CSS_SELECTOR_RULE:
        return 5;
    default:
        return 1;
    }
}

TEntityState GetEntityStateForPair(TPairStatus status)
{
    // Any status other than one-sided or changed counts as the same, not only the identical one.
    switch (status) {
    case PAIR_STATUS_ONE_SIDE:
        return kEntityStateIsolated;
    case PAIR_STATUS_CHANGED:
        return kEntityStateDifferent;
    default:
        return kEntityStateSame;
    }
}

bool MatchesEntityState(TPairStatus status, TEntityState state)
{
    // Stricter than GetEntityStateForPair: each state needs its exact status, so a status that is
    // none of these three matches no state, not even kEntityStateSame.
    return (status == PAIR_STATUS_IDENTICAL && state == kEntityStateSame) ||
           (status == PAIR_STATUS_ONE_SIDE && state == kEntityStateIsolated) ||
           (status == PAIR_STATUS_CHANGED && state == kEntityStateDifferent);
}

void SetEntityStatesFromPair(const CObjectPair* pair, CEntityItem* left, CEntityItem* right)
{
    if (!pair)
        return;
    const TEntityState state = GetEntityStateForPair(pair->GetStatus());
    if (left)
        left->state = state;
    if (right)
        right->state = state;
}

bool SetEntityKindsFromPair(const CObjectPair* pair, CEntityItem* left, CEntityItem* right)
{
    const CCodeDomain* leftDomain = AsDomain(GetPairSideObject(pair, true));
    const CCodeDomain* rightDomain = AsDomain(GetPairSideObject(pair, false));
    if (!leftDomain && !rightDomain)
        return false;
    // The side without a section is a placeholder in the tree: no image.
    if (left)
        left->kind = leftDomain ? GetEntityKindForDomain(leftDomain) : CEntityItem::kUnset;
    if (right)
        right->kind = rightDomain ? GetEntityKindForDomain(rightDomain) : CEntityItem::kUnset;
    return true;
}

void SetEntityTextsFromPair(const CObjectPair* pair, CEntityItem* left, CEntityItem* right)
{
    // Both names are fetched in one call because the placeholder of one side depends on whether
    // the other side is a section.
    CString leftName, rightName;
    GetPairDisplayNames(pair, leftName, rightName);
    SetItemText(left, leftName);
    SetItemText(right, rightName);
}

void SetEntityTextsAndKinds(const CObjectPair* pair, CEntityItem* left, CEntityItem* right)
{
    SetEntityTextsFromPair(pair, left, right);
    SetEntityKindsFromPair(pair, left, right);
}

bool GetPairDisplayNames(const CObjectPair* pair, CString& leftName, CString& rightName)
{
    // Emptied first, so that the early return below leaves no text from an earlier use of the
    // caller's strings.
    leftName.Empty();
    rightName.Empty();
    const CCodeObject* leftObject = GetPairSideObject(pair, true);
    const CCodeObject* rightObject = GetPairSideObject(pair, false);
    const CCodeDomain* leftDomain = AsDomain(leftObject);
    const CCodeDomain* rightDomain = AsDomain(rightObject);
    if (!leftDomain && !rightDomain)
        return true;
    // A section f against a plain block gives "f" and "~Block~"; against no object at all, "f" and
    // the blanks.
    leftName = leftDomain ? SectionName(leftDomain) : CString(leftObject ? kBlockEntityName : kBlankEntityName);
    rightName = rightDomain ? SectionName(rightDomain) : CString(rightObject ? kBlockEntityName : kBlankEntityName);
    return true;
}

void GetPairDisplayName(const CObjectPair* pair, CString& name, bool preferLeft)
{
    CString leftName, rightName;
    GetPairDisplayNames(pair, leftName, rightName);
    // A missing left section overrides preferLeft. When neither side is a section both names are
    // empty, and so is the result.
    if (IsPlaceholderEntityName(leftName))
        name = rightName;
    else if (preferLeft || IsPlaceholderEntityName(rightName))
        name = leftName;
    else
        name = rightName;
}

void GetParentPairDisplayName(const CObjectPair* pair, const CBaseMergeDoc* doc, CString& name, bool preferLeft)
{
    name.Empty();
    const CObjectPair* parent = pair ? pair->GetParentPair() : nullptr;
    // Top-level pairs have the document's root pair as parent, and that one is not named. Without
    // a document the root can't be recognized and is treated like any other parent.
    if (!parent || (doc && parent == doc->GetRootPair()))
        return;
    GetPairDisplayName(parent, name, preferLeft);
}

bool CreateEntityPairForObjectPair(CObjectPair* pair, IPairEntityMaps* maps, CEntityList* leftList,
                                   CEntityList* rightList, CEntityItem*& left, CEntityItem*& right)
{
    // The pair must not be null here; BuildEntityListsRecursive skips null ones beforehand. The
    // new entities are attached to nothing yet: the caller has to put them into a list or under
    // their parents.
    left = new CEntityItem;
    right = new CEntityItem;
    left->PairWith(right);
    SetEntityStatesFromPair(pair, left, right);
    SetEntityTextsAndKinds(pair, left, right);
    const std::vector<CObjectPair*>& children = pair->GetShownChildPairs();
    // The children are hung below these two entities before the entities themselves are attached.
    // Since both parents are given, nothing at this depth is added to the lists as a root.
    if (!children.empty())
        BuildEntityListsRecursive(children, maps, leftList, rightList, left, right);
    return true;
}

bool BuildEntityListsRecursive(const std::vector<CObjectPair*>& pairs, IPairEntityMaps* maps, CEntityList* leftList,
                               CEntityList* rightList, CEntityItem* leftParent, CEntityItem* rightParent)
{
    for (CObjectPair* pair : pairs) {
        // Skipping a pair drops its whole subtree, since child pairs are reached only through
        // CreateEntityPairForObjectPair.
        if (!pair || !IsListedPair(pair))
            continue;
        CEntityItem* left = nullptr;
        CEntityItem* right = nullptr;
        CreateEntityPairForObjectPair(pair, maps, leftList, rightList, left, right);
        if (maps)
            maps->AddPairEntities(pair, left, right);
        // Left and right are added in the same step, which keeps the two trees parallel. Without
        // both parents the entities become roots, so both lists must then be given.
        if (leftParent && rightParent) {
            leftParent->AddChild(left);
            rightParent->AddChild(right);
        } else {
            leftList->AddRoot(left);
            rightList->AddRoot(right);
        }
    }
    return true;
}

bool BuildEntityLists(const CBaseMergeDoc* doc, IPairEntityMaps* maps, CEntityList*& left, CEntityList*& right)
{
    left = nullptr;
    right = nullptr;
    // Cleared before any check can fail, so a build that returns false leaves no entities of an
    // earlier build in the maps.
    if (maps)
        maps->ClearPairItemMaps();
    if (!doc)
        return false;
    const TCompareMode mode = doc->GetCompareMode();
    // This relies on the order of the TCompareMode values: every mode after
    // COMPARE_MODE_SAME_NAME_ALPHA is refused.
    if (mode > COMPARE_MODE_SAME_NAME_ALPHA)
        return false;
    CObjectPair* root = doc->GetRootPair();
    if (!root || root->GetShownChildPairs().empty())
        return false;
    auto* leftList = new CEntityList;
    auto* rightList = new CEntityList;
    BuildEntityListsRecursive(root->GetShownChildPairs(), maps, leftList, rightList, nullptr, nullptr);
    // The root may have child pairs of which none is listed; the lists then stay empty and are
    // destroyed here, and the caller keeps the null pointers set at the start.
    if (leftList->IsEmpty() || rightList->IsEmpty()) {
        leftList->DeleteAllAndDestroy();
        rightList->DeleteAllAndDestroy();
        if (maps)
            maps->ClearPairItemMaps();
        return false;
    }
    left = leftList;
    right = rightList;
    return true;
}

void CPairEntityMaps::ClearPairItemMaps()
{
    left.Clear();
    right.Clear();
}

void CPairEntityMaps::AddPairEntities(CObjectPair* pair, CEntityItem* leftEntity, CEntityItem* rightEntity)
{
    // The pair is the key in both maps, so an entity of either side leads back to it.
    left.Insert(pair, leftEntity);
    right.Insert(pair, rightEntity);
}

CObjectPair* CPairEntityMaps::FindPair(const TEntityPair* request) const
{
    if (!request)
        return nullptr;
    CObjectPair* pair = nullptr;
    // The right entity is consulted only when the request has no left one; a left entity that
    // isn't in the map is not retried through the right.
    if (request->left)
        left.FindKey(request->left, pair);
    else if (request->right)
        right.FindKey(request->right, pair);
    return pair;
}

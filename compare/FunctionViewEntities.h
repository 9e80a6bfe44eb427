// The entities the function view shows for a code-oriented compare: the compare tree
// turned into two parallel root lists of CEntityItem, one per file, each left entity
// linked to its right counterpart, and the rule that names a section for display.
// Window-free: the pane and the frames call these, tests drive them on a document.
#pragma once

#include "compare/DoubleMap.h"
#include "controls/EntityItem.h"
#include "controls/EntityList.h"
#include "diff/ObjectPair.h"
#include "platform/base/String.h"

class CBaseMergeDoc;
class CCodeDomain;

// Messages between the function view and the compare frame that shows its document.
// Every one is sent synchronously; a TEntityPair lives on the sender's stack for the
// call only.
enum : UINT {
    WM_FV_COPY_TO_LEFT = WM_USER + 1,
    WM_FV_COPY_TO_RIGHT = WM_USER + 2,
    WM_FV_ALIGN_ENTITIES = WM_USER + 3,
    WM_FV_COMPARE_ENTITIES = WM_USER + 4,
    WM_FV_DELETE_ENTITY = WM_USER + 5,
    WM_FV_COMPARE_CLIPBOARD = WM_USER + 10,
    WM_FV_ALIGN_SAME_NAME = WM_USER + 13,
    WM_FV_REMOVE_ENTITY = WM_USER + 54,
    WM_FV_DIFFMARK_ENTITY = WM_USER + 60,
    WM_FV_SELECT_ENTITY = WM_USER + 63,
};
// Activation of a section: from a tree to its pane, and from the pane to the frame.
#ifndef WM_ENTITY_ACTIVATE
#define WM_ENTITY_ACTIVATE (WM_USER + 6)
#endif

// A section as the function view hands it to the frame: its entity on each side (either
// may be null) and a mode (0, except for WM_FV_COMPARE_ENTITIES).
struct TEntityPair {
    CEntityItem* left = nullptr;
    CEntityItem* right = nullptr;
    int mode = 0;
};

// What the frame keeps to translate between the pairs of its compare tree and the
// entities that show them.
class IPairEntityMaps {
public:
    virtual void ClearPairItemMaps() = 0;
    virtual void AddPairEntities(CObjectPair* pair, CEntityItem* left, CEntityItem* right) = 0;

protected:
    ~IPairEntityMaps() = default;
};

// The maps a compare frame keeps: each listed pair with its entity on each side.
class CPairEntityMaps : public IPairEntityMaps {
public:
    void ClearPairItemMaps() override;
    void AddPairEntities(CObjectPair* pair, CEntityItem* leftEntity, CEntityItem* rightEntity) override;
    // The pair of a request's section: by its left entity, else by its right one; null
    // when neither is listed.
    CObjectPair* FindPair(const TEntityPair* request) const;
    CDoubleMap<CObjectPair*, CEntityItem*> left;
    CDoubleMap<CObjectPair*, CEntityItem*> right;
};

// The name of a side that has no section while the other has one: a plain block of
// lines, or nothing at all (sixteen blanks).
extern const wchar_t* const kBlockEntityName;
extern const wchar_t* const kBlankEntityName;
// Whether a display name stands for a missing section.
bool IsPlaceholderEntityName(const CString& name);

// The two lists of the document's compare tree, owned by the caller; the maps (when
// given) are cleared first and then get every pair listed. False, with both lists null,
// for a text-oriented compare, no compare tree, or no pair worth listing.
bool BuildEntityLists(const CBaseMergeDoc* doc, IPairEntityMaps* maps, CEntityList*& left, CEntityList*& right);
// The entities of a vector of pairs: the last children of the two parents when both are
// given, else new roots of the two lists.
bool BuildEntityListsRecursive(const std::vector<CObjectPair*>& pairs, IPairEntityMaps* maps, CEntityList* leftList,
                               CEntityList* rightList, CEntityItem* leftParent, CEntityItem* rightParent);
// The two entities of one pair, with the entities of its child pairs below them.
bool CreateEntityPairForObjectPair(CObjectPair* pair, IPairEntityMaps* maps, CEntityList* leftList,
                                   CEntityList* rightList, CEntityItem*& left, CEntityItem*& right);

// The object of the pair's left side and of its right side (side 2 of a three-way pair).
CCodeObject* GetPairSideObject(const CObjectPair* pair, bool bLeft);
// The tree kind of a section: 6 a type or namespace of language 4, 0 other types and
// namespaces, 4 and 5 the two kinds of style rules, 1 anything else (a null one too).
int GetEntityKindForDomain(const CCodeDomain* domain);
TEntityState GetEntityStateForPair(TPairStatus status);
bool MatchesEntityState(TPairStatus status, TEntityState state);
void SetEntityStatesFromPair(const CObjectPair* pair, CEntityItem* left, CEntityItem* right);
// False, with both kinds left alone, when neither side is a section.
bool SetEntityKindsFromPair(const CObjectPair* pair, CEntityItem* left, CEntityItem* right);
void SetEntityTextsFromPair(const CObjectPair* pair, CEntityItem* left, CEntityItem* right);
void SetEntityTextsAndKinds(const CObjectPair* pair, CEntityItem* left, CEntityItem* right);

// Scope, "::" and name of each side that is a section (a file-level scope left out);
// a side without a section beside one that has it gets kBlockEntityName when it holds
// other lines, kBlankEntityName when it holds nothing; both empty when neither side is
// a section. Always true.
bool GetPairDisplayNames(const CObjectPair* pair, CString& leftName, CString& rightName);
// One name for the pair: the left one when preferred (or the right one is missing),
// else the right one; never a placeholder name when a proper one exists.
void GetPairDisplayName(const CObjectPair* pair, CString& name, bool preferLeft);
// The name of the pair's parent; empty for a pair at the top of the document's tree.
void GetParentPairDisplayName(const CObjectPair* pair, const CBaseMergeDoc* doc, CString& name, bool preferLeft);

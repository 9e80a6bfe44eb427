// CSameNameSectionMatcher: pairs the sections of a pair's two code objects by name, at
// every level of the tree, whatever their place in the files, and lists the pairs in
// left order, right order or alphabetic order. A name that occurs twice under one parent
// on one side makes the matcher give up on that parent, which is then compared as text.
//
// The lines between sections (and before the first, after the last) become line-range
// objects paired with the corresponding gap of the other side, so that every line of
// both files stands on a row of the layout.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "diff/MergeDocument.h"
#include "diff/ObjectPair.h"

// Bits of the name-match setting ("ViewAllowDiffName").
const int SAME_NAME_ANY_SCOPE = 0x1;       // a section of another scope still matches by name
const int SAME_NAME_NO_PARAMETERS = 0x2;   // parameter lists are left out of the names

class CSameNameSectionMatcher {
public:
    // The key text of a section and the pair made for it; ordered by key, so alphabetic.
    typedef std::map<std::wstring, CObjectPair*> TNameMap;

    CSameNameSectionMatcher(int language, TCompareMode mode, int nameMatch, ILineSource* left, ILineSource* right,
                            CObjectPair* pair, TCompareOptions& options);
    ~CSameNameSectionMatcher();
    CSameNameSectionMatcher(const CSameNameSectionMatcher&) = delete;
    CSameNameSectionMatcher& operator=(const CSameNameSectionMatcher&) = delete;

    // Matches the pair and every section pair it makes, with a work list: sections nest
    // as deep as the files make them.
    void Run();
    // Registers the children of one side of the pair; false (nothing kept) when the side
    // has none or names one twice.
    bool RegisterSide(bool bLeft);
    // Every section of one side at every depth, by key text.
    void RegisterSideRecursive(bool bLeft);
    const TNameMap& GetNameMap() const { return m_map; }
    // The map entry of the object: its exact key, else with the setting a section of the
    // same name (and, unless any scope is allowed, the same scope) on the other side.
    TNameMap::const_iterator Find(const CCodeObject* object, bool bLeft, int nameMatch) const;
    // Deletes the pairs that were made and empties the map.
    void Clear();

private:
    bool MatchOne();
    void AddGapObjects(int side);
    void BuildChildList();
    std::unique_ptr<CObjectPair> MakePair(CCodeObject* left, CCodeObject* right) const;
    // Takes the map's pair for the child into the parent (once).
    void AppendMapPair(const CCodeObject* child, std::vector<CObjectPair*>& appended);
    void AppendGapPair(CCodeObject* left, CCodeObject* right);
    // The unnamed children that follow a section of the parent's side, up to the next
    // section; the first and last child of the side are the parent's own edges.
    std::vector<CCodeObject*> TrailingGaps(int side, const CCodeObject* section) const;

    int m_language;
    TCompareMode m_mode;
    int m_nameMatch;
    ILineSource* m_pLeft;
    ILineSource* m_pRight;
    CObjectPair* m_pPair;
    TCompareOptions& m_options;
    TNameMap m_map;
    // The pairs made by registering, until the parent takes them.
    std::map<CObjectPair*, std::unique_ptr<CObjectPair>> m_owned;
};

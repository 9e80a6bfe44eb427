// The child pairs of a pair, from the items of the section matching.
#include "diff/ObjectPair.h"
#include "diff/SectionSimilarity.h"
#include "parse/CodeObject.h"

namespace {
bool IsBlockKind(const CCodeObject* object)
{
    return object->GetKind() == COK_LINE_RANGE || object->GetKind() == COK_UNNAMED_SECTION;
}
} // namespace

bool IsSectionBodySimilar(CCodeObject* pLeft, CCodeObject* pRight, ILineSource* pLeftSource,
                          ILineSource* pRightSource, TCompareOptions& options)
{
    if (!pLeft || !pRight)
        return false;
    if (!options.GenIsMatchGoodBodyFunc && pLeft->GetKind() == COK_NAMED_SECTION &&
        pRight->GetKind() == COK_NAMED_SECTION)
        return false;
    TRangePair range = CreateRangePair(0, pLeft->GetOuterStart(true), pLeft->GetOuterEnd(true),
                                       pRight->GetOuterStart(true), pRight->GetOuterEnd(true), pLeftSource,
                                       pRightSource, nullptr, nullptr, 0, options);
    return range.pPair->GetDifferenceRatio(true, -1, -1, -1, -1) <= GetContentSimilarityLimit(options);
}

bool IsSectionPairKept(int kind, CCodeObject* pLeft, CCodeObject* pRight, ILineSource* pLeftSource,
                       ILineSource* pRightSource, TCompareOptions& options)
{
    if (!pLeft || !pRight || kind != DIFF_CHANGED)
        return true;
    if (IsBlockKind(pLeft) && IsBlockKind(pRight))
        return true;
    if (pLeft->GetKind() == COK_NAMED_SECTION && pRight->GetKind() == COK_NAMED_SECTION &&
        pLeft->GetSyntaxKind() == pRight->GetSyntaxKind() &&
        AreSectionNamesSimilar(pLeft->GetName(), pRight->GetName(), options))
        return true;
    // Sections are looked for inside the other side's global blocks only with the
    // block-cutting pass, which is not part of this pairing: a section never pairs with
    // a global block.
    if (pLeft->GetKind() == COK_LINE_RANGE || pRight->GetKind() == COK_LINE_RANGE)
        return false;
    return IsSectionBodySimilar(pLeft, pRight, pLeftSource, pRightSource, options);
}

void CObjectPair::CreateChildPairs(TDiffItemVector& items)
{
    CCodeObject* objects[2] = {m_pLeftObject, m_pRightObject};
    auto childOf = [&](int side, int index) -> CCodeObject* {
        const CCodeObject* object = objects[side];
        if (!object || index < 0 || index >= static_cast<int>(object->GetChildren().size()))
            return nullptr;
        return object->GetChildren()[static_cast<size_t>(index)];
    };
    bool bLeftRunOpen = false;
    int insertIndex = 0;
    for (const TDiffItem& item : items) {
        CCodeObject* left = childOf(0, item.left);
        CCodeObject* right = childOf(1, item.right);
        if (!left && !right)
            continue;
        if (!IsSectionPairKept(item.kind, left, right, m_pLeftSource, m_pRightSource, m_Options)) {
            AddChildForObjects(m_Language, left, nullptr, bLeftRunOpen, insertIndex);
            AddChildForObjects(m_Language, nullptr, right, bLeftRunOpen, insertIndex);
        } else {
            AddChildForObjects(m_Language, left, right, bLeftRunOpen, insertIndex);
        }
    }
    FreeDiffItems(items);
    items.clear();
}

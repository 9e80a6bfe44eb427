// The child pairs of a pair, from the items of the section matching.
#include "diff/ObjectPair.h"
#include "diff/SectionSimilarity.h"
#include "parse/CodeObject.h"

namespace {
// Turns the matched items of a pair's two child lists into child pairs, refusing matches whose
// sections are too unlike each other. CreateChildPairs asks IsSectionPairKept about each item; a
// match that kind and name cannot settle falls to IsSectionBodySimilar, which diffs the lines of
// both sections in a temporary pair. A refused match becomes two one-sided children. With block
// cutting on, the join and match calls also fill replacement records, kept per side and applied
// once the item loop is over.
bool IsBlockKind(const CCodeObject* object)
{
    return object->GetKind() == COK_LINE_RANGE || object->GetKind() == COK_UNNAMED_SECTION;
}
} // namespace

namespace {
TRangePair CompareSectionRanges(CCodeObject* pLeft, CCodeObject* pRight, ILineSource* pLeftSource,
                                ILineSource* pRightSource, TCompareOptions& options)
{
    // The sections hold the hashes of their own lines: the ranges take them.
    return CreateRangePair(0, pLeft->GetOuterStart(true), pLeft->GetOuterEnd(true), pRight->GetOuterStart(true),
                           pRight->GetOuterEnd(true), pLeftSource, pRightSource, nullptr, nullptr, 0, options, pLeft,
                           pRight);
}
} // namespace

int CountSectionChangedLines(CCodeObject* pLeft, CCodeObject* pRight, ILineSource* pLeftSource,
                             ILineSource* pRightSource, TCompareOptions& options)
{
    // The result owns both line range objects and the pair that points to them, so it must outlive
    // the walk over the rows. Three one-sided rows and two changed ones give 3 * 1 + 2 * 2 = 7, as
    // a changed row touches a line on each side.
    const TRangePair range = CompareSectionRanges(pLeft, pRight, pLeftSource, pRightSource, options);
    int count = 0;
    for (const TDiffItem& row : range.pPair->GetRows())
        count += row.kind == DIFF_ONE_SIDE ? 1 : row.kind == DIFF_CHANGED ? 2 : 0;
    return count;
}

bool IsSectionBodySimilar(CCodeObject* pLeft, CCodeObject* pRight, ILineSource* pLeftSource,
                          ILineSource* pRightSource, TCompareOptions& options)
{
    if (!pLeft || !pRight)
        return false;
    // IsSectionPairKept sends two named sections here once their names or syntax kinds have failed
    // to match, so this option decides whether a like body may still pair them. Refusing early
    // also spares the line diff.
    if (!options.GenIsMatchGoodBodyFunc && pLeft->GetKind() == COK_NAMED_SECTION &&
        pRight->GetKind() == COK_NAMED_SECTION)
        return false;
    const TRangePair range = CompareSectionRanges(pLeft, pRight, pLeftSource, pRightSource, options);
    return range.pPair->GetDifferenceRatio(true, -1, -1, -1, -1) <= GetContentSimilarityLimit(options);
}

bool IsSectionPairKept(int kind, CCodeObject* pLeft, CCodeObject* pRight, ILineSource* pLeftSource,
                       ILineSource* pRightSource, TCompareOptions& options)
{
    // Only a changed match of two present objects can be refused; whatever else the matching
    // delivers passes without a look at the sections.
    if (!pLeft || !pRight || kind != DIFF_CHANGED)
        return true;
    if (IsBlockKind(pLeft) && IsBlockKind(pRight))
        return true;
    if (pLeft->GetKind() == COK_NAMED_SECTION && pRight->GetKind() == COK_NAMED_SECTION &&
        pLeft->GetSyntaxKind() == pRight->GetSyntaxKind() &&
        AreSectionNamesSimilar(pLeft->GetName(), pRight->GetName(), options))
        return true;
    // Without the block cutting a section never pairs with a global block.
    if (!options.GenIsMatchDmnToBlk && (pLeft->GetKind() == COK_LINE_RANGE || pRight->GetKind() == COK_LINE_RANGE))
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
    // Each call in the loop that adds children takes these two by reference and carries them on to
    // the next, so the items must be handled in their order.
    bool bLeftRunOpen = false;
    int insertIndex = 0;
    const bool bCut = m_Options.GenIsMatchDmnToBlk && !(m_pLeftSource && m_pLeftSource->IsThreeWaySource());
    TBlockReplacementList replacements[2];
    for (const TDiffItem& item : items) {
        CCodeObject* left = childOf(0, item.left);
        CCodeObject* right = childOf(1, item.right);
        if (!left && !right)
            continue;
        if (!IsSectionPairKept(item.kind, left, right, m_pLeftSource, m_pRightSource, m_Options)) {
            AddChildForObjects(m_Language, left, nullptr, bLeftRunOpen, insertIndex);
            AddChildForObjects(m_Language, nullptr, right, bLeftRunOpen, insertIndex);
        } else if (!bCut) {
            AddChildForObjects(m_Language, left, right, bLeftRunOpen, insertIndex);
        } else if (!left || !right) {
            // The block is on the side opposite the present object.
            TBlockReplacementList& opposite = replacements[left ? 1 : 0];
            TBlockReplacementList& own = replacements[left ? 0 : 1];
            // The order matters: the first call to return true has dealt with the object and the
            // rest are not tried. A plain one-sided child is added only when all three decline.
            if (!JoinBlockPairWithSection(m_Language, left, right, opposite, bLeftRunOpen, insertIndex) &&
                !JoinOneSidedNeighbours(m_Language, left, right, opposite, bLeftRunOpen, insertIndex) &&
                !MatchSectionsInBlock(m_Language, left, right, own, bLeftRunOpen, insertIndex))
                AddChildForObjects(m_Language, left, right, bLeftRunOpen, insertIndex);
        } else if (left->GetKind() != COK_LINE_RANGE || right->GetKind() != COK_LINE_RANGE) {
            AddChildForObjects(m_Language, left, right, bLeftRunOpen, insertIndex);
        } else {
            // Either of the two blocks may be the one that gets cut, so the records go to a list
            // of their own until the block of the first one tells the side. A true result must
            // therefore leave at least one record.
            TBlockReplacementList fresh;
            if (MatchSectionsInBlock(m_Language, left, right, fresh, bLeftRunOpen, insertIndex)) {
                const int side = fresh.front().pBlock == left ? 0 : 1;
                for (TBlockReplacement& record : fresh)
                    replacements[side].push_back(std::move(record));
            } else {
                AddChildForObjects(m_Language, left, right, bLeftRunOpen, insertIndex);
            }
        }
    }
    FreeDiffItems(items);
    items.clear();
    // The records wait until the last item has been looked up by its index in the children lists.
    if (bCut) {
        ApplyBlockReplacements(0, replacements[0]);
        ApplyBlockReplacements(1, replacements[1]);
    }
}

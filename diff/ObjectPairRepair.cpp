// The similarity tests of two candidate sections, and the pairing again by name key of
// the neighbours of a manual alignment.
#include <cwchar>

#include "diff/ObjectPair.h"
#include "diff/SectionRepair.h"
#include "diff/SectionSimilarity.h"
#include "parse/CodeDomain.h"

// Judges whether two candidate sections resemble each other by name or by content, and rebuilds
// the pairs around a manual alignment. The repair methods gather the free sections of each side
// into parallel vectors of objects and keys. PairObjectsByKeys aligns the two key lists and turns
// the resulting rows into new child pairs of the same parent. The two halves split the work at the
// aligned pair, and they report through firstIndex or lastIndex how far into the neighbours they
// reached.
bool IsSectionNameSimilar(const CCodeObject* pLeft, const CCodeObject* pRight, const TCompareOptions& options)
{
    if (!options.GenIsMatchGoodNameFunc)
        return false;
    const auto* left = dynamic_cast<const CCodeDomain*>(pLeft);
    const auto* right = dynamic_cast<const CCodeDomain*>(pRight);
    // A failed dynamic_cast and a null argument both give null, so this test covers them before
    // the kinds are read.
    if (!left || !right || left->GetSyntaxKind() != right->GetSyntaxKind())
        return false;
    return AreSectionNamesSimilar(left->GetDisplayName(true), right->GetDisplayName(true), options);
}

bool IsRangeContentSimilar(int language, CPoint leftStart, CPoint leftEnd, CPoint rightStart, CPoint rightEnd,
                           ILineSource* pLeftSource, ILineSource* pRightSource, CCodeObject* pLeftScope,
                           CCodeObject* pRightScope, TCompareOptions& options)
{
    TRangePair range = CreateRangePair(language, leftStart, leftEnd, rightStart, rightEnd, pLeftSource, pRightSource,
                                       pLeftScope, pRightScope, options.GeneralMinObjCoef, options);
    if (!range.pPair)
        return false;
    // The limit itself still counts as similar.
    return range.pPair->GetDifferenceRatio(true, -1, -1, -1, -1) <= GetContentSimilarityLimit(options);
}

void CollectObjectKey(int side, const CObjectPair* pPair, std::vector<CCodeObject*>& objects,
                      std::vector<std::uint32_t>& keys)
{
    CCodeObject* object = pPair ? pPair->GetObject(side) : nullptr;
    // Nothing is pushed for a missing object, which keeps objects and keys the same length and
    // index for index in step.
    if (!object)
        return;
    objects.push_back(object);
    // Objects that are not named sections share key 0, so they can be told apart only by their
    // order.
    keys.push_back(object->GetKind() == COK_NAMED_SECTION ? object->GetNameKey() : 0);
}

void PairObjectsByKeys(int language, CObjectPair* pParent, const std::vector<CCodeObject*>& leftObjects,
                       const std::vector<std::uint32_t>& leftKeys, const std::vector<CCodeObject*>& rightObjects,
                       const std::vector<std::uint32_t>& rightKeys, std::vector<std::unique_ptr<CObjectPair>>& pairs)
{
    if (!pParent || (leftKeys.empty() && rightKeys.empty()))
        return;
    TDiffItemVector rows;
    // The rows hold indices into the key lists, and these serve as indices into the object lists
    // too.
    DiffObjectKeys(leftKeys, rightKeys, rows);
    // A row without a partner on one side carries a negative index, which becomes a null object
    // here.
    auto at = [](const std::vector<CCodeObject*>& objects, int index) {
        return index >= 0 && index < static_cast<int>(objects.size()) ? objects[static_cast<size_t>(index)] : nullptr;
    };
    TCompareOptions& options = pParent->GetOptions();
    for (const TDiffItem& row : rows) {
        CCodeObject* left = at(leftObjects, row.left);
        CCodeObject* right = at(rightObjects, row.right);
        if (!left && !right)
            continue;
        auto pair = std::make_unique<CObjectPair>(language, options.GeneralEnableInLineComparison, pParent, 0, true,
                                                  true, options);
        // One of the two objects may be null, but both line sources are set in any case.
        pair->SetObjectsAndSources(left, pParent->GetLineSource(true), right, pParent->GetLineSource(false));
        pairs.push_back(std::move(pair));
    }
}

namespace {
bool IsOneSided(const CObjectPair* pair)
{
    return pair && pair->GetStatus() == PAIR_STATUS_ONE_SIDE;
}

void CollectBoth(const CObjectPair* pair, std::vector<CCodeObject*> objects[2], std::vector<std::uint32_t> keys[2])
{
    CollectObjectKey(0, pair, objects[0], keys[0]);
    CollectObjectKey(1, pair, objects[1], keys[1]);
}
} // namespace

void CObjectPair::RepairBefore(int lo, int hi, int chosenIndex, int, const std::vector<CObjectPair*>& children,
                               std::vector<std::unique_ptr<CObjectPair>>& pairs, int& firstIndex)
{
    const int count = static_cast<int>(children.size());
    // On a refused range pairs and firstIndex stay as the caller set them.
    if (lo < 0 || hi >= count || lo >= hi)
        return;
    std::vector<CCodeObject*> objects[2];
    std::vector<std::uint32_t> keys[2];
    int start = lo;
    // One-sided pairs directly above have no partner yet, so they join the new pairing. With lo 4
    // and children 2 and 3 one-sided, start becomes 2.
    while (start > 0 && IsOneSided(children[static_cast<size_t>(start - 1)]))
        --start;
    // The value -1 says that the range begins at the first child; otherwise it is the first child
    // taken in, or lo itself when no one-sided pair precedes it.
    firstIndex = lo == 0 ? -1 : start;
    for (int i = start; i < lo; ++i)
        CollectBoth(children[static_cast<size_t>(i)], objects, keys);
    // The pair at lo keeps the chosen left section when it holds it; its right section,
    // and those of the pairs up to hi, look for new partners above.
    const int side = chosenIndex == lo ? 1 : 0;
    for (int i = lo; i < hi; ++i)
        CollectObjectKey(side, children[static_cast<size_t>(i)], objects[side], keys[side]);
    PairObjectsByKeys(m_Language, this, objects[0], keys[0], objects[1], keys[1], pairs);
}

void CObjectPair::RepairAfter(int lo, int hi, int chosenIndex, int, const std::vector<CObjectPair*>& children,
                              std::vector<std::unique_ptr<CObjectPair>>& pairs, int& lastIndex)
{
    const int count = static_cast<int>(children.size());
    if (lo < 0 || hi >= count || lo >= hi)
        return;
    std::vector<CCodeObject*> objects[2];
    std::vector<std::uint32_t> keys[2];
    // The side is the reverse of the one in RepairBefore. With lo 2, hi 5 and chosenIndex 2,
    // RepairBefore takes the right sections of 2 to 4 and this method the left ones of 3 to 5, so
    // the left of 2 and the right of 5 are in neither list.
    const int side = chosenIndex == lo ? 0 : 1;
    for (int i = lo + 1; i <= hi; ++i)
        CollectObjectKey(side, children[static_cast<size_t>(i)], objects[side], keys[side]);
    int end = hi;
    while (end + 1 < count && IsOneSided(children[static_cast<size_t>(end + 1)]))
        ++end;
    // Here -1 says that the range ends at the last child.
    lastIndex = hi == count - 1 ? -1 : end;
    // These follow the sections up to hi, so the lists stay in child order for the key alignment.
    for (int i = hi + 1; i <= end; ++i)
        CollectBoth(children[static_cast<size_t>(i)], objects, keys);
    PairObjectsByKeys(m_Language, this, objects[0], keys[0], objects[1], keys[1], pairs);
}

// Manual alignment: the user tells the compare that a left section and a right section
// belong together, and the stretch of child pairs between them is paired again around
// the new pair.
#include <algorithm>

#include "diff/MergeDocument.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/ObjectPair.h"
#include "diff/SectionSimilarity.h"
#include "parse/CodeObject.h"

namespace {

// Named sections pair by name; every other object has key 0, so blocks pair with blocks.
std::uint32_t CollectObjectKey(const CCodeObject* object)
{
    return object->GetKind() == COK_NAMED_SECTION ? object->GetNameKey() : 0u;
}

struct TObjectLists {
    std::vector<CCodeObject*> objects[2];
    std::vector<std::uint32_t> keys[2];

    void Add(int side, CCodeObject* object)
    {
        if (!object)
            return;
        objects[side].push_back(object);
        keys[side].push_back(CollectObjectKey(object));
    }
};

} // namespace

bool CObjectPair::AlignChildPairs(IMergeDocument& doc, CObjectPair* pLeftPair, CObjectPair* pRightPair,
                                  int& firstRow, int& oldLastRow, int& newLastRow, bool bCodeOriented)
{
    if (m_AllChildren.size() != m_ShownChildren.size() || !pLeftPair || !pRightPair || pLeftPair == pRightPair)
        return false;
    auto indexOf = [&](const CObjectPair* pair) {
        for (size_t i = 0; i < m_AllChildren.size(); ++i)
            if (m_AllChildren[i].get() == pair)
                return static_cast<int>(i);
        return -1;
    };
    const int ia = indexOf(pLeftPair);
    const int ib = indexOf(pRightPair);
    if (ia < 0 || ib < 0 || !pLeftPair->GetObject(0) || !pRightPair->GetObject(1))
        return false;
    const int lo = std::min(ia, ib), hi = std::max(ia, ib);
    const bool bLeftFirst = ia == lo;
    auto pairAt = [&](int i) { return m_AllChildren[static_cast<size_t>(i)].get(); };
    auto oneSided = [&](int i) { return pairAt(i)->GetStatus() == PAIR_STATUS_ONE_SIDE; };

    // The one-sided runs next to the stretch join the re-pairing.
    int runStart = lo;
    while (runStart > 0 && oneSided(runStart - 1))
        --runStart;
    int runEnd = hi;
    const int lastIndex = static_cast<int>(m_AllChildren.size()) - 1;
    while (runEnd < lastIndex && oneSided(runEnd + 1))
        ++runEnd;

    TObjectLists before, after;
    for (int i = runStart; i < lo; ++i) {
        before.Add(0, pairAt(i)->GetObject(0));
        before.Add(1, pairAt(i)->GetObject(1));
    }
    // The chosen left section comes first: the right sections of the stretch go before
    // the new pair and its left sections after it; the mirror otherwise.
    const int beforeSide = bLeftFirst ? 1 : 0;
    for (int i = lo; i < hi; ++i)
        before.Add(beforeSide, pairAt(i)->GetObject(beforeSide));
    for (int i = lo + 1; i <= hi; ++i)
        after.Add(1 - beforeSide, pairAt(i)->GetObject(1 - beforeSide));
    for (int i = hi + 1; i <= runEnd; ++i) {
        after.Add(0, pairAt(i)->GetObject(0));
        after.Add(1, pairAt(i)->GetObject(1));
    }

    std::vector<std::unique_ptr<CObjectPair>> created;
    auto pairByKeys = [&](const TObjectLists& lists) {
        TDiffItemVector rows;
        DiffObjectKeys(lists.keys[0], lists.keys[1], rows);
        for (const TDiffItem& row : rows) {
            CCodeObject* left = row.left >= 0 ? lists.objects[0][static_cast<size_t>(row.left)] : nullptr;
            CCodeObject* right = row.right >= 0 ? lists.objects[1][static_cast<size_t>(row.right)] : nullptr;
            if (left || right)
                created.push_back(MakeChildPair(m_Language, left, right));
        }
    };
    pairByKeys(before);
    created.push_back(MakeChildPair(m_Language, pLeftPair->GetObject(0), pRightPair->GetObject(1)));
    pairByKeys(after);

    for (auto& pair : created) {
        CObjectMatchEngine engine(m_Language, m_pLeftSource, m_pRightSource, pair.get(), 0, true, m_Options);
        engine.Run(false);
    }

    CObjectPair* firstReplaced = pairAt(runStart);
    firstRow = firstReplaced->GetFirstRow(true);
    oldLastRow = pairAt(runEnd)->GetLastRow(true);
    int offset = firstReplaced->GetFirstRow(false);
    doc.RemoveDiffPairsInRange(firstRow, oldLastRow);
    doc.InsertScreenLines(firstRow, -(oldLastRow - firstRow + 1), this, false);

    m_AllChildren.erase(m_AllChildren.begin() + runStart, m_AllChildren.begin() + runEnd + 1);
    m_ShownChildren.erase(m_ShownChildren.begin() + runStart, m_ShownChildren.begin() + runEnd + 1);
    std::vector<CObjectPair*> inserted;
    for (size_t i = 0; i < created.size(); ++i) {
        inserted.push_back(created[i].get());
        m_ShownChildren.insert(m_ShownChildren.begin() + runStart + static_cast<int>(i), created[i].get());
        m_AllChildren.insert(m_AllChildren.begin() + runStart + static_cast<int>(i), std::move(created[i]));
    }

    for (CObjectPair* pair : inserted) {
        pair->SetInLineCompare(false);
        pair->Run(bCodeOriented);
        offset = pair->LayoutRows(doc, offset, true);
    }
    newLastRow = GetFirstRow(true) + offset - 1;
    inserted.back()->ShiftFollowingSiblings(newLastRow - oldLastRow);
    ComputeStatus();
    return true;
}

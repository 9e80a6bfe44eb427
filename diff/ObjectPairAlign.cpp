// Manual alignment: the user tells the compare that a left section and a right section
// belong together, and the stretch of child pairs between them is paired again around
// the new pair.
#include <algorithm>

#include "diff/MergeDocument.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/ObjectPair.h"
#include "parse/CodeObject.h"


// Takes the left object of one child pair and the right object of the other, makes one pair of
// them and lays the touched run of siblings out again. On true, firstRow and oldLastRow give the
// run's rows before the change and newLastRow its last row after it; on false nothing has changed
// and the three are not set.
bool CObjectPair::AlignChildPairs(IMergeDocument& doc, CObjectPair* pLeftPair, CObjectPair* pRightPair,
                                  int& firstRow, int& oldLastRow, int& newLastRow, bool bCodeOriented)
{
    // Both child lists are cut and filled at the same indexes below, which is right only while no
    // child is left out of the shown list.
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
    auto pairAt = [&](int i) { return m_AllChildren[static_cast<size_t>(i)].get(); };

    // The one-sided runs next to the stretch join the re-pairing: the sections around
    // the chosen two are paired again among themselves before and after the new pair.
    std::vector<CObjectPair*> children;
    for (const auto& child : m_AllChildren)
        children.push_back(child.get());
    std::vector<std::unique_ptr<CObjectPair>> created, after;
    int firstIndex = -1, lastIndex = -1;
    RepairBefore(lo, hi, ia, 0, children, created, firstIndex);
    RepairAfter(lo, hi, ia, 0, children, after, lastIndex);
    const int runStart = firstIndex < 0 ? lo : firstIndex;
    const int runEnd = lastIndex < 0 ? hi : lastIndex;
    created.push_back(MakeChildPair(m_Language, pLeftPair->GetObject(0), pRightPair->GetObject(1)));
    for (auto& pair : after)
        created.push_back(std::move(pair));

    for (auto& pair : created) {
        CObjectMatchEngine engine(m_Language, m_pLeftSource, m_pRightSource, pair.get(), 0, true, m_Options);
        engine.Run(false);
    }

    // The rows have to be read before the erase, which destroys the old pairs; a pointer the
    // caller holds to one of them is dead afterwards.
    CObjectPair* firstReplaced = pairAt(runStart);
    firstRow = firstReplaced->GetFirstRow(true);
    oldLastRow = pairAt(runEnd)->GetLastRow(true);
    int offset = firstReplaced->GetFirstRow(false);
    doc.RemoveDiffPairsInRange(firstRow, oldLastRow);
    // A negative count takes rows out: a run on rows 10 to 14 gives -5.
    doc.InsertScreenLines(firstRow, -(oldLastRow - firstRow + 1), this, false);

    m_AllChildren.erase(m_AllChildren.begin() + runStart, m_AllChildren.begin() + runEnd + 1);
    m_ShownChildren.erase(m_ShownChildren.begin() + runStart, m_ShownChildren.begin() + runEnd + 1);
    std::vector<CObjectPair*> inserted;
    for (size_t i = 0; i < created.size(); ++i) {
        // The raw pointer is kept first, as the move below leaves created[i] empty.
        inserted.push_back(created[i].get());
        m_ShownChildren.insert(m_ShownChildren.begin() + runStart + static_cast<int>(i), created[i].get());
        m_AllChildren.insert(m_AllChildren.begin() + runStart + static_cast<int>(i), std::move(created[i]));
    }

    for (CObjectPair* pair : inserted) {
        pair->SetInLineCompare(false);
        pair->Run(bCodeOriented);
        offset = pair->LayoutRows(doc, offset, true);
    }
    // offset counts from this pair's first row and now lies past the last new pair: first row 100
    // and offset 25 give 124. With an old last row of 120, the siblings after the run move by 4.
    newLastRow = GetFirstRow(true) + offset - 1;
    inserted.back()->ShiftFollowingSiblings(newLastRow - oldLastRow);
    ComputeStatus();
    return true;
}

// Sections that moved: a left-only and a right-only pair that show the same section.
#include "diff/ObjectPair.h"
#include "parse/CodeObject.h"

namespace {
// Replaces whatever ignoreFlags a row held before, as MarkMoved assigns it instead of or-ing it
// in.
const DWORD ROW_MOVED = 0x200;
} // namespace

// Only direct children of this pair are candidates; a child with both objects, or with neither,
// lands in no list. Inner levels are reached through CheckMovedPair.
void CObjectPair::MarkMovedSections()
{
    std::vector<CObjectPair*> leftOnly, rightOnly;
    for (const auto& child : m_AllChildren) {
        if (child->m_pLeftObject && !child->m_pRightObject)
            leftOnly.push_back(child.get());
        else if (child->m_pRightObject && !child->m_pLeftObject)
            rightOnly.push_back(child.get());
    }
    if (leftOnly.empty() || rightOnly.empty())
        return;
    for (CObjectPair* a : leftOnly) {
        for (CObjectPair* b : rightOnly) {
            bool bNamesMatched = false;
            CheckMovedPair(a, b, bNamesMatched);
            // Matching names end the search even when the contents differ, so a later right-only
            // pair of the same name is not tried for this left-only one.
            if (bNamesMatched)
                break;
        }
    }
}

void CObjectPair::MarkMoved()
{
    for (TDiffItem& row : m_Rows)
        row.ignoreFlags = ROW_MOVED;
    m_Blocks.clear();
    ComputeStatus();
}

// Gives 1 when both leaves were found equal and marked, 0 when they are no moved pair, and -1 for
// two inner pairs whose names match, which leaves the descent to the caller. bNamesMatched is set
// but not cleared here, so callers reset it before each call.
int CObjectPair::CheckMovedLeaves(CObjectPair* a, CObjectPair* b, bool& bNamesMatched)
{
    if (!a->m_pLeftObject || !b->m_pRightObject || a->m_Status != PAIR_STATUS_ONE_SIDE ||
        b->m_Status != PAIR_STATUS_ONE_SIDE || a->IsLeaf() != b->IsLeaf() ||
        a->m_pLeftObject->GetNameKey() != b->m_pRightObject->GetNameKey())
        return 0;
    bNamesMatched = true;
    if (!a->IsLeaf())
        return -1;
    CCodeObject* left = a->m_pLeftObject;
    CCodeObject* right = b->m_pRightObject;
    // Equal content hashes count when the texts confirm them; anything else is compared
    // with formatting and comments ignored.
    bool bSame = left->GetContentHash() == right->GetContentHash() && left->GetLineCount() == right->GetLineCount();
    // Equal line counts let one loop index walk both sides from their own base lines. Without both
    // sources the hash and the count decide alone.
    if (bSame && m_pLeftSource && m_pRightSource) {
        const int leftBase = left->GetOuterStart(true).y, rightBase = right->GetOuterStart(true).y;
        for (int line = 0; bSame && line < left->GetLineCount(); ++line) {
            int leftLength = 0, rightLength = 0;
            LPCWSTR leftText = m_pLeftSource->GetLineTextAndLength(leftBase + line, leftLength);
            LPCWSTR rightText = m_pRightSource->GetLineTextAndLength(rightBase + line, rightLength);
            bSame = TextComparer().IsSameHashedText(leftText, leftLength, rightText, rightLength, m_Options.GIO);
        }
    }
    if (!bSame) {
        CIgnoreFlagsOverride flags(m_Options, m_Options.GIO | IGNORE_FORMATTING | IGNORE_COMMENTS);
        CObjectPair temporary(m_Language, false, this, 0, true, true, m_Options);
        temporary.SetClaimsLines(false); // the lines stay with a and b
        temporary.SetObjectsAndSources(left, m_pLeftSource, right, m_pRightSource);
        temporary.Run(true);
        bSame = temporary.m_Status == PAIR_STATUS_IDENTICAL;
    }
    if (!bSame)
        return 0;
    a->MarkMoved();
    b->MarkMoved();
    return 1;
}

bool CObjectPair::CheckMovedPair(CObjectPair* pLeftOnly, CObjectPair* pRightOnly, bool& bNamesMatched)
{
    const int direct = CheckMovedLeaves(pLeftOnly, pRightOnly, bNamesMatched);
    if (direct >= 0)
        return direct == 1;
    // Two inner pairs: their children are tried against each other, as deep as the
    // sections nest, with a stack of its own.
    struct TFrame {
        CObjectPair* a;
        CObjectPair* b;
        // i walks the children of a and j those of b; each child of a is tried against the
        // children of b until a name matches.
        size_t i = 0;
        size_t j = 0;
        bool bAllSame = true;
    };
    std::vector<TFrame> stack{{pLeftOnly, pRightOnly}};
    bool result = false;
    bool bReturning = false;
    bool bChildNamesMatched = false;
    while (!stack.empty()) {
        // f refers into the vector, so the turn ends right after a push or pop.
        TFrame& f = stack.back();
        // The outcome of a child, be it a leaf check or a popped frame, is booked here on the next
        // turn, when its parent frame is on top again.
        if (bReturning) {
            bReturning = false;
            if (bChildNamesMatched) {
                // A child without a namesake leaves bAllSame alone; only a namesake that did not
                // prove equal clears it.
                if (!result)
                    f.bAllSame = false;
                ++f.i;
                f.j = 0;
            } else {
                ++f.j;
            }
        }
        if (f.i < f.a->m_AllChildren.size() && f.j >= f.b->m_AllChildren.size()) {
            ++f.i;
            f.j = 0;
            continue;
        }
        if (f.i >= f.a->m_AllChildren.size()) {
            // ComputeStatus runs only if no namesake failed, yet the result reads the status
            // either way.
            if (f.bAllSame) {
                f.a->ComputeStatus();
                f.b->ComputeStatus();
            }
            result = f.a->m_Status == PAIR_STATUS_IDENTICAL && f.b->m_Status == PAIR_STATUS_IDENTICAL;
            stack.pop_back();
            bReturning = true;
            bChildNamesMatched = true; // the frame was entered only on matching names
            continue;
        }
        CObjectPair* a = f.a->m_AllChildren[f.i].get();
        CObjectPair* b = f.b->m_AllChildren[f.j].get();
        bChildNamesMatched = false;
        const int leaves = CheckMovedLeaves(a, b, bChildNamesMatched);
        if (leaves < 0) {
            stack.push_back({a, b});
            continue;
        }
        result = leaves == 1;
        bReturning = true;
    }
    return result;
}

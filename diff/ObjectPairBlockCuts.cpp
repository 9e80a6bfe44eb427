// Section pairing with block cutting: a section that one side has as a section and the
// other only as lines of a global block (commented out, or not parsed as a section)
// pairs with the piece of that block holding its lines.
#include <algorithm>

#include "diff/LineRangeHelpers.h"
#include "diff/ObjectPair.h"
#include "diff/SectionSimilarity.h"
#include "parse/CodeObject.h"

namespace {

bool IsGlobalBlock(const CCodeObject* object)
{
    return object && object->GetKind() == COK_LINE_RANGE;
}

bool IsNamedSection(const CCodeObject* object)
{
    return object && object->GetKind() == COK_NAMED_SECTION;
}

// A section whose lines now pair with a piece of a block is compared as a whole: its
// own children go and its hashes are taken again.
void FlattenSection(CCodeObject* section, ILineSource* source)
{
    if (!IsNamedSection(section) || !section->HasChildren())
        return;
    section->ClearChildren(true);
    if (source)
        section->ComputeHashes(*source);
}

// The pair's object on one side; the side of a one-sided pair.
int OnlySide(const CObjectPair* pair)
{
    const bool bLeft = pair->GetObject(0) != nullptr;
    const bool bRight = pair->GetObject(1) != nullptr;
    return bLeft == bRight ? -1 : (bLeft ? 0 : 1);
}

TRangePair MakeRangePair(int language, const CCodeObject* left, const CCodeObject* right, ILineSource* leftSource,
                         ILineSource* rightSource, TCompareOptions& options)
{
    return CreateRangePair(language, left->GetOuterStart(true), left->GetOuterEnd(true), right->GetOuterStart(true),
                           right->GetOuterEnd(true), leftSource, rightSource, nullptr, nullptr, 0, options);
}

// The lines of the block side that the rows show from the row of line s0 of the
// section side on and back from the row of line s1; false when there are none.
bool FindBlockLines(const TDiffItemVector& rows, bool bSectionLeft, int s0, int s1, int& b0, int& b1)
{
    int lf = s0, ll = s1, rf = s0, rl = s1;
    if (!FindMatchingLines(rows, bSectionLeft, lf, ll, rf, rl))
        return false;
    b0 = bSectionLeft ? rf : lf;
    b1 = bSectionLeft ? rl : ll;
    return b0 >= 0 && b1 >= b0;
}

} // namespace

std::unique_ptr<CObjectPair> CObjectPair::MakeChildPair(int language, CCodeObject* pLeft, CCodeObject* pRight)
{
    auto child = std::make_unique<CObjectPair>(language, m_Options.GeneralEnableInLineComparison, this, 0, true, true,
                                               m_Options);
    child->SetObjectsAndSources(pLeft, m_pLeftSource, pRight, m_pRightSource);
    return child;
}

namespace {

// A new global block over lines [first, last] of block B (relative to B), with B's
// parent; the end is B's own end position when asked.
CCodeObject* MakePiece(const CCodeObject* block, int first, int last, bool bToBlockEnd, ILineSource* source)
{
    const int start = block->GetStartPosition(true).y;
    const CPoint from = first == 0 ? block->GetStartPosition(true) : CPoint(0, start + first);
    const CPoint to = bToBlockEnd ? block->GetEndPosition(true) : CPoint(0, start + last);
    auto* piece = new CCodeObject(COK_LINE_RANGE, from, to, block->GetParent());
    piece->SetName(GLOBAL_BLOCK_NAME);
    if (source)
        piece->ComputeHashes(*source);
    return piece;
}

} // namespace

bool CObjectPair::CutBlockForSection(int language, CCodeObject* pSection, CCodeObject* pBlock, bool bSectionLeft,
                                     CPoint leftStart, CPoint leftEnd, CPoint rightStart, CPoint rightEnd,
                                     TBlockReplacementList& replacements, bool& bLeftRunOpen, int& insertIndex)
{
    if (!pSection || !pBlock || m_AllChildren.empty())
        return false;
    TRangePair range = CreateRangePair(language, leftStart, leftEnd, rightStart, rightEnd, m_pLeftSource,
                                       m_pRightSource, nullptr, nullptr, 0, m_Options);
    if (!range.pPair)
        return false;
    const int rangeStart = (bSectionLeft ? leftStart : rightStart).y;
    const int s0 = pSection->GetOuterStart(true).y - rangeStart;
    const int s1 = pSection->GetOuterEnd(true).y - rangeStart;
    const int ratio = bSectionLeft ? range.pPair->GetDifferenceRatio(true, s0, s1, -1, -1)
                                   : range.pPair->GetDifferenceRatio(true, -1, -1, s0, s1);
    if (ratio > GetContentSimilarityLimit(m_Options))
        return false;
    int b0 = -1, b1 = -1;
    if (!FindBlockLines(range.pPair->GetRows(), bSectionLeft, s0, s1, b0, b1))
        return false;

    const int blockSide = bSectionLeft ? 1 : 0;
    ILineSource* blockSource = GetLineSource(blockSide == 0);
    const int blockLast = pBlock->GetLineCount() - 1;
    b1 = std::min(b1, blockLast);
    TBlockReplacement record;
    record.pBlock = pBlock;

    CObjectPair* last = m_AllChildren.back().get();
    if (b0 > 0) {
        CCodeObject* head = MakePiece(pBlock, 0, b0 - 1, false, blockSource);
        record.pieces.push_back(head);
        last->SetObject(blockSide, head);
    } else if (last->GetObject(1 - blockSide) && last->GetObject(blockSide) == pBlock) {
        // The last pair still holds lines of the section's side: it keeps them as a
        // one-sided pair, so that no line drops out of the compare.
        last->SetObject(blockSide, nullptr);
    } else {
        m_AllChildren.pop_back();
        if (insertIndex > static_cast<int>(m_AllChildren.size()))
            insertIndex = static_cast<int>(m_AllChildren.size());
    }
    const bool bToEnd = b1 == blockLast;
    CCodeObject* middle = MakePiece(pBlock, b0, b1, bToEnd, blockSource);
    record.pieces.push_back(middle);
    FlattenSection(pSection, GetLineSource(bSectionLeft));
    if (bSectionLeft)
        AddChildForObjects(language, pSection, middle, bLeftRunOpen, insertIndex);
    else
        AddChildForObjects(language, middle, pSection, bLeftRunOpen, insertIndex);
    if (!bToEnd) {
        CCodeObject* tail = MakePiece(pBlock, b1 + 1, blockLast, true, blockSource);
        record.pieces.push_back(tail);
        if (blockSide == 0)
            AddChildForObjects(language, tail, nullptr, bLeftRunOpen, insertIndex);
        else
            AddChildForObjects(language, nullptr, tail, bLeftRunOpen, insertIndex);
    }
    replacements.push_back(std::move(record));
    return true;
}

bool CObjectPair::JoinBlockPairWithSection(int language, CCodeObject* pLeft, CCodeObject* pRight,
                                           TBlockReplacementList& replacements, bool& bLeftRunOpen,
                                           int& insertIndex)
{
    if (m_AllChildren.empty() || (pLeft != nullptr) == (pRight != nullptr))
        return false;
    CObjectPair* last = m_AllChildren.back().get();
    CCodeObject* bl = last->GetObject(0);
    CCodeObject* br = last->GetObject(1);
    if (!IsGlobalBlock(bl) || !IsGlobalBlock(br))
        return false;
    const bool bSectionLeft = pLeft != nullptr;
    CCodeObject* section = bSectionLeft ? pLeft : pRight;
    const CPoint leftEnd = bSectionLeft ? section->GetOuterEnd(true) : bl->GetOuterEnd(true);
    const CPoint rightEnd = bSectionLeft ? br->GetOuterEnd(true) : section->GetOuterEnd(true);
    return CutBlockForSection(language, section, bSectionLeft ? br : bl, bSectionLeft, bl->GetOuterStart(true),
                              leftEnd, br->GetOuterStart(true), rightEnd, replacements, bLeftRunOpen, insertIndex);
}

bool CObjectPair::JoinOneSidedNeighbours(int language, CCodeObject* pLeft, CCodeObject* pRight,
                                         TBlockReplacementList& replacements, bool& bLeftRunOpen, int& insertIndex)
{
    if (m_AllChildren.empty() || (pLeft != nullptr) == (pRight != nullptr))
        return false;
    const int side = pLeft ? 0 : 1;
    CCodeObject* current = pLeft ? pLeft : pRight;
    CObjectPair* last = m_AllChildren.back().get();
    if (OnlySide(last) != 1 - side)
        return false;
    CCodeObject* other = last->GetObject(1 - side);
    if (other->GetKind() == current->GetKind() || (!IsNamedSection(other) && !IsNamedSection(current)))
        return false;
    CCodeObject* left = side == 0 ? current : other;
    CCodeObject* right = side == 0 ? other : current;
    {
        TRangePair range = MakeRangePair(language, left, right, m_pLeftSource, m_pRightSource, m_Options);
        if (range.pPair && range.pPair->GetDifferenceRatio(true, -1, -1, -1, -1) <= GetContentSimilarityLimit(m_Options)) {
            FlattenSection(other, GetLineSource(side == 1));
            FlattenSection(current, GetLineSource(side == 0));
            last->SetObject(side, current);
            // The last pair now shows both sides: like any pair of two objects it ends
            // the run of left-only pairs, whose insertion point lies before it, so that
            // the left lines after it follow it.
            bLeftRunOpen = false;
            return true;
        }
    }
    if (IsGlobalBlock(other) && IsNamedSection(current))
        return CutBlockForSection(language, current, other, side == 0, left->GetOuterStart(true),
                                  left->GetOuterEnd(true), right->GetOuterStart(true), right->GetOuterEnd(true),
                                  replacements, bLeftRunOpen, insertIndex);
    return false;
}

bool CObjectPair::MatchSectionsInBlock(int language, CCodeObject* pLeft, CCodeObject* pRight,
                                       TBlockReplacementList& replacements, bool& bLeftRunOpen, int& insertIndex)
{
    if (m_AllChildren.empty())
        return false;
    const int lastIndex = static_cast<int>(m_AllChildren.size()) - 1;
    CObjectPair* last = m_AllChildren.back().get();
    // The sections stand on one side in one-sided pairs; the block B is the current
    // item's object on the other side.
    int sectionSide;
    if (OnlySide(last) == 0 && pRight)
        sectionSide = 0;
    else if (OnlySide(last) == 1 && pLeft)
        sectionSide = 1;
    else
        return false;
    const int blockSide = 1 - sectionSide;
    CCodeObject* block = blockSide == 0 ? pLeft : pRight;
    CCodeObject* current = sectionSide == 0 ? pLeft : pRight;
    if (!IsGlobalBlock(block))
        return false;
    int runFirst = lastIndex;
    while (runFirst > 0) {
        const CObjectPair* before = m_AllChildren[static_cast<size_t>(runFirst - 1)].get();
        if (OnlySide(before) != sectionSide || !IsNamedSection(before->GetObject(sectionSide)))
            break;
        --runFirst;
    }
    const CCodeObject* firstSection = m_AllChildren[static_cast<size_t>(runFirst)]->GetObject(sectionSide);
    const CCodeObject* lastSection = current ? current : last->GetObject(sectionSide);
    const CPoint sectionsStart = firstSection->GetOuterStart(true);
    const CPoint sectionsEnd = lastSection->GetOuterEnd(true);
    TRangePair range = sectionSide == 0
                           ? CreateRangePair(language, sectionsStart, sectionsEnd, block->GetOuterStart(true),
                                             block->GetOuterEnd(true), m_pLeftSource, m_pRightSource, nullptr,
                                             nullptr, 0, m_Options)
                           : CreateRangePair(language, block->GetOuterStart(true), block->GetOuterEnd(true),
                                             sectionsStart, sectionsEnd, m_pLeftSource, m_pRightSource, nullptr,
                                             nullptr, 0, m_Options);
    if (!range.pPair)
        return false;

    // All cuts are worked out before anything changes, so that a section whose lines
    // cannot be found leaves the pairs and the block as they were.
    struct TCut {
        int pairIndex;
        int b0;
        int b1;
    };
    std::vector<TCut> cuts;
    const bool bSectionLeft = sectionSide == 0;
    const int blockLast = block->GetLineCount() - 1;
    const int limit = GetContentSimilarityLimit(m_Options);
    int p0 = -1, p1 = -1;
    bool bUsedUp = false;
    for (int i = runFirst; i <= lastIndex && !bUsedUp; ++i) {
        const CCodeObject* section = m_AllChildren[static_cast<size_t>(i)]->GetObject(sectionSide);
        if (!section)
            continue;
        const int s0 = section->GetOuterStart(true).y - sectionsStart.y;
        const int s1 = section->GetOuterEnd(true).y - sectionsStart.y;
        const int ratio = bSectionLeft ? range.pPair->GetDifferenceRatio(true, s0, s1, p0, p1)
                                       : range.pPair->GetDifferenceRatio(true, p0, p1, s0, s1);
        if (ratio > limit)
            continue;
        int b0 = -1, b1 = -1;
        if (!FindBlockLines(range.pPair->GetRows(), bSectionLeft, s0, s1, b0, b1))
            return false;
        b1 = std::min(b1, blockLast);
        const int next = cuts.empty() ? 0 : cuts.back().b1 + 1;
        if (b0 < next)
            return false; // the pieces must follow one another through the block
        cuts.push_back({i, b0, b1});
        p0 = b0;
        p1 = b1;
        bUsedUp = b1 == blockLast;
    }

    ILineSource* blockSource = GetLineSource(blockSide == 0);
    TBlockReplacement record;
    record.pBlock = block;
    int next = 0;
    int shift = 0; // pairs inserted before the walk's position
    for (const TCut& cut : cuts) {
        const int at = cut.pairIndex + shift;
        if (next < cut.b0) {
            CCodeObject* gap = MakePiece(block, next, cut.b0 - 1, false, blockSource);
            record.pieces.push_back(gap);
            auto pair = blockSide == 0 ? MakeChildPair(language, gap, nullptr) : MakeChildPair(language, nullptr, gap);
            m_AllChildren.insert(m_AllChildren.begin() + at, std::move(pair));
            if (insertIndex > at)
                ++insertIndex;
            ++shift;
        }
        CObjectPair* pair = m_AllChildren[static_cast<size_t>(cut.pairIndex + shift)].get();
        CCodeObject* piece = MakePiece(block, cut.b0, cut.b1, cut.b1 == blockLast, blockSource);
        record.pieces.push_back(piece);
        FlattenSection(pair->GetObject(sectionSide), GetLineSource(bSectionLeft));
        pair->SetObject(blockSide, piece);
        next = cut.b1 + 1;
    }
    if (bUsedUp) {
        bLeftRunOpen = false;
        insertIndex = -1;
        if (current)
            AddChildForObjects(language, bSectionLeft ? current : nullptr, bSectionLeft ? nullptr : current,
                               bLeftRunOpen, insertIndex);
    } else {
        CCodeObject* rest = MakePiece(block, next, blockLast, true, blockSource);
        record.pieces.push_back(rest);
        FlattenSection(current, GetLineSource(bSectionLeft));
        if (bSectionLeft)
            AddChildForObjects(language, current, rest, bLeftRunOpen, insertIndex);
        else
            AddChildForObjects(language, rest, current, bLeftRunOpen, insertIndex);
    }
    replacements.push_back(std::move(record));
    return true;
}

void CObjectPair::ApplyBlockReplacements(int side, TBlockReplacementList& replacements)
{
    CCodeObject* object = GetObject(side);
    for (TBlockReplacement& record : replacements) {
        if (!object) {
            for (CCodeObject* piece : record.pieces)
                delete piece;
            continue;
        }
        // A block cut again after an earlier cut is itself a piece of that cut: it is a
        // child by then, as the records are applied in order.
        object->RemoveChild(record.pBlock);
        delete record.pBlock;
        std::vector<int> newIndexes, oldIndexes;
        object->MergeChildren(record.pieces, newIndexes, oldIndexes);
    }
    replacements.clear();
}

/*
 * Owns the child pairs of a compare node and keeps its row position, thresholds, blocks and status
 * in step. Child pairs go in one by one through the insertion rule, which leaves the shown list to
 * other code. Row positions are stored relative to the parent, so moving a parent moves its
 * subtree without touching it. Blocks come from the base engine and are joined here. The status is
 * computed last, from the children or, for a leaf, from its blocks.
 */
#include "diff/ObjectPair.h"

#include <algorithm>

CObjectPair::CObjectPair(int language, bool bInLineCompare, CObjectPair* pParent, int linePercent,
                         bool bUseGlobalThresholds, bool bRefine, TCompareOptions& options)
    : CBaseMatchEngine(nullptr, nullptr, language, options), m_pParent(pParent)
{
    m_LinePercent = linePercent;
    m_bUseGlobalThresholds = bUseGlobalThresholds;
    // Reads the percentage and the global flag, so it has to come after both assignments.
    CObjectPair::UpdateThresholds();
    m_bInLineCompare = bInLineCompare;
    m_bRefine = bRefine;
}

CObjectPair::~CObjectPair()
{
    ClearPair();
    ReleaseLines();
    // Code sections nest as deep as the file makes them: the subtree is taken apart from
    // a work list, each pair deleted once its own children have been moved out.
    std::vector<std::unique_ptr<CObjectPair>> pending = std::move(m_AllChildren);
    // These are plain pointers into the list just moved out; the loop below frees what they point
    // to.
    m_ShownChildren.clear();
    while (!pending.empty()) {
        std::unique_ptr<CObjectPair> pair = std::move(pending.back());
        pending.pop_back();
        for (auto& child : pair->m_AllChildren)
            pending.push_back(std::move(child));
        // Moving the owners out leaves null entries behind. The pair's own destructor walks this
        // list and would dereference them, so it has to be empty before the pair dies at the end
        // of this pass.
        pair->m_AllChildren.clear();
        pair->m_ShownChildren.clear();
    }
}

void CObjectPair::SetObjects(CCodeObject* pLeft, CCodeObject* pRight)
{
    m_pLeftObject = pLeft;
    m_pRightObject = pRight;
}

void CObjectPair::SetLineSources(ILineSource* pLeft, ILineSource* pRight)
{
    SetLineSource(true, pLeft);
    SetLineSource(false, pRight);
}

void CObjectPair::SetObjectsAndSources(CCodeObject* pLeft, ILineSource* pLeftSource, CCodeObject* pRight,
                                       ILineSource* pRightSource)
{
    SetObjects(pLeft, pRight);
    SetLineSources(pLeftSource, pRightSource);
}

void CObjectPair::SetLineSource(bool bLeft, ILineSource* pSource)
{
    (bLeft ? m_pLeftSource : m_pRightSource) = pSource;
}

void CObjectPair::SetObject(int side, CCodeObject* pObject)
{
    (side == 0 ? m_pLeftObject : m_pRightObject) = pObject;
}

int CObjectPair::GetChildCount(bool bShown) const
{
    return static_cast<int>(bShown ? m_ShownChildren.size() : m_AllChildren.size());
}

CObjectPair* CObjectPair::GetChildPair(int index, bool bShown) const
{
    if (index < 0 || index >= GetChildCount(bShown))
        return nullptr;
    return bShown ? m_ShownChildren[index] : m_AllChildren[index].get();
}

// The absolute row is the sum of the stored rows up to the root: a root at 10, a child at 5 and a
// grandchild at 2 give 17.
int CObjectPair::GetFirstRow(bool bAbsolute) const
{
    if (!bAbsolute)
        return m_FirstRow;
    int row = 0;
    for (const CObjectPair* pair = this; pair; pair = pair->m_pParent)
        row += pair->m_FirstRow;
    return row;
}

int CObjectPair::GetLastRow(bool bAbsolute) const
{
    if (!bAbsolute || !m_pParent)
        return m_LastRow;
    // The last row is relative to the parent's first row, not to this pair's own: parent at 10,
    // stored last row 8, gives 18.
    return m_pParent->GetFirstRow(true) + m_LastRow;
}

void CObjectPair::SetFirstRow(int row, bool bMakeRelative)
{
    // The parent's own first row must be set before this, or the offset is taken from a stale
    // position.
    m_FirstRow = bMakeRelative && m_pParent ? row - m_pParent->GetFirstRow(true) : row;
}

void CObjectPair::SetLastRow(int row, bool bMakeRelative)
{
    m_LastRow = bMakeRelative && m_pParent ? row - m_pParent->GetFirstRow(true) : row;
}

bool CObjectPair::IsRowInPair(int absoluteRow) const
{
    return GetFirstRow(true) <= absoluteRow && absoluteRow <= GetLastRow(true);
}

// A right-only child goes to the end but leaves the stretch open. Left-only A, right-only B,
// left-only C: A lands at 0 and the index becomes 1, B is appended, C is inserted at 1, giving A,
// C, B. Flag and index carry this between calls, so one pass must hand in the same two variables.
CObjectPair* CObjectPair::InsertChildPair(std::unique_ptr<CObjectPair> child, bool& bLeftRunOpen, int& insertIndex)
{
    CObjectPair* pChild = child.get();
    pChild->m_pParent = this;
    if (pChild->m_pRightObject) {
        if (pChild->m_pLeftObject)
            bLeftRunOpen = false;
        m_AllChildren.push_back(std::move(child));
    } else if (!bLeftRunOpen) {
        m_AllChildren.push_back(std::move(child));
        insertIndex = static_cast<int>(m_AllChildren.size());
        bLeftRunOpen = true;
    } else {
        // Clamped so that an index outside the list still gives a valid insert position.
        const int at = std::min(std::max(insertIndex, 0), static_cast<int>(m_AllChildren.size()));
        m_AllChildren.insert(m_AllChildren.begin() + at, std::move(child));
        insertIndex = at + 1;
    }
    return pChild;
}

void CObjectPair::BuildBlocks(bool bLineMode)
{
    // A one-sided pair is never refined: its line-mode blocks stay as they are.
    if (bLineMode && (!m_pLeftObject || !m_pRightObject))
        return;
    CBaseMatchEngine::BuildBlocks(bLineMode);
    if (!bLineMode)
        JoinBlocksAcrossBlankRows();
}

void CObjectPair::JoinBlocksAcrossBlankRows()
{
    // The first compare builds its blocks while a blank row between two changes still
    // counts as a minor change; the character diff then gives it back kind 0. Blocks
    // built from the rows later would cut there, so an edit, or an edit and its undo,
    // would leave two blocks where the compare showed one.
    if (!m_Options.SELAMC || !m_pLeftObject || !m_pRightObject || m_Blocks.size() < 2)
        return;
    size_t kept = 0;
    for (size_t k = 1; k < m_Blocks.size(); ++k) {
        // The block last kept stays the candidate after a join, so a chain of blocks parted by
        // single blank rows collapses into one.
        TDiffBlock& joined = m_Blocks[kept];
        const TDiffBlock& next = m_Blocks[k];
        const int gap = joined.leftStart + joined.leftCount;
        const TDiffItem* row = gap < GetItemCount() ? &m_Rows[static_cast<size_t>(gap)] : nullptr;
        if (next.leftStart == gap + 1 && row && row->kind == DIFF_IDENTICAL && row->ignoreFlags == 0 &&
            row->left >= 0 && row->right >= 0 && IsBlankLeftLine(row->left)) {
            // The count takes in the blank row: a block at 3 with 2 rows and one at 6 with 1 row
            // leave row 5 between them and become 3 with 4 rows, 3 to 6.
            joined.leftCount = joined.rightCount = next.leftStart + next.leftCount - joined.leftStart;
            continue;
        }
        m_Blocks[++kept] = next;
    }
    m_Blocks.resize(kept + 1);
}

void CObjectPair::UpdateThresholds()
{
    const UINT scale = m_Options.GeneralMaxMatchingCoef;
    // Under global thresholds the option overwrites the pair's stored percentage, so the value
    // given to the constructor is lost.
    if (m_bUseGlobalThresholds)
        m_LinePercent = m_Options.GeneralMinLineCoef;
    m_LineThreshold = ComputeThreshold(scale, m_LinePercent);
    if (m_bUseGlobalThresholds)
        m_WordPercent = m_Options.GeneralMinWordCoef;
    m_WordThreshold = ComputeThreshold(scale, m_WordPercent);
}

// Children, objects and row positions stay as they are. Not virtual, so the destructor and Clear
// share it.
void CObjectPair::ClearPair()
{
    CBaseMatchEngine::Clear();
    m_Status = PAIR_STATUS_NONE;
    UpdateThresholds();
}

void CObjectPair::Clear()
{
    ClearPair();
}

bool CObjectPair::RefineBlock(int blockIndex, int leftStart, int leftCount, int rightStart, int rightCount,
                              int& firstRow, int& lastRow)
{
    // With a side missing, the row outputs are left untouched.
    if (!m_pLeftObject || !m_pRightObject)
        return false;
    return CBaseMatchEngine::RefineBlock(blockIndex, leftStart, leftCount, rightStart, rightCount, firstRow,
                                         lastRow);
}

bool CObjectPair::IsBelowLineThreshold(int score, int, int, int, int)
{
    // A score equal to the threshold still passes.
    return score < m_LineThreshold;
}

void CObjectPair::ComputeStatus()
{
    if (!m_AllChildren.empty()) {
        m_Status = PAIR_STATUS_IDENTICAL;
        for (const auto& child : m_AllChildren) {
            // The constants rise with severity, so the largest child status wins: one-sided
            // 0x400000 beside changed 0x4000000 gives changed. Children must be computed first, as
            // one still at 0 counts as identical.
            if (child && child->m_Status > m_Status)
                m_Status = child->m_Status;
        }
    } else if (!m_Blocks.empty()) {
        m_Status = m_pLeftObject && m_pRightObject ? PAIR_STATUS_CHANGED : PAIR_STATUS_ONE_SIDE;
    } else {
        m_Status = PAIR_STATUS_IDENTICAL;
    }
}

/*
 * Finds diff blocks by row, steps between them and keeps the current block pointing at the right
 * pair while pairs are listed and dropped. Row lookups go through FindBlockAtRow, which bisects
 * the pair list and therefore depends on InsertDiffPair keeping it in row order. The answers to
 * whether a previous or next block exists are cached together with the caret position they were
 * worked out for, and are refreshed when the caret has moved. Choosing a block stores its address
 * first, then moves the active view, then refreshes that cache.
 */
#include "compare/BaseMergeDoc.h"

#include <algorithm>

#include "compare/CompareSettings.h"
#include "parse/CodeDomain.h"
#include "platform/base/UiHooks.h"

namespace {

const UINT PROMPT_DIALOG_ID = 470;

} // namespace

// The rows come from the span's left start and count whatever its kind: start 12 with count 3
// marks rows 12 to 14. For a one-sided span the opposite side gets 4 in a two-way compare and 0 in
// a three-way one. An unlisted kind keeps the mark's default kinds.
TOverviewMark MakeChangeMark(const TMergeBlock& span, bool bThreeWay)
{
    TOverviewMark mark;
    mark.firstRow = span.leftStart;
    mark.lastRow = span.leftStart + span.leftCount - 1;
    switch (span.kind) {
    case SPAN_CHANGED:
        mark.leftKind = mark.rightKind = 1;
        break;
    case SPAN_LEFT_ONLY:
        mark.leftKind = 3;
        mark.rightKind = bThreeWay ? 0 : 4;
        break;
    case SPAN_NORMALISED:
        mark.leftKind = mark.rightKind = 2;
        break;
    case SPAN_RIGHT_ONLY:
        mark.leftKind = bThreeWay ? 0 : 4;
        mark.rightKind = 3;
        break;
    default:
        break;
    }
    return mark;
}

CBaseMergeDoc::CBaseMergeDoc() = default;

CBaseMergeDoc::~CBaseMergeDoc()
{
    // The list holds bare pointers, so clearing it frees no pair. The buffers are destroyed here
    // while the document's other members still exist.
    m_diffPairs.clear();
    m_buffers.clear();
}

CBaseTextBufferEx* CBaseMergeDoc::GetBuffer(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buffers.size()))
        return nullptr;
    return m_buffers[static_cast<size_t>(index)].get();
}

void CBaseMergeDoc::SetViews(IMergeView* v0, IMergeView* v1, IMergeView* v2, IMergeView* v3)
{
    IMergeView* views[4] = {v0, v1, v2, v3};
    m_nViewCount = static_cast<int>(std::count_if(views, views + 4, [](IMergeView* v) { return v != nullptr; }));
    // All four slots are copied, nulls included, so that an index into m_pViews stays the side
    // number.
    if (m_nViewCount > 0)
        std::copy(views, views + 4, m_pViews);
}

IMergeView* CBaseMergeDoc::GetActiveMergeView() const
{
    if (m_pFrame) {
        IMergeView* active = m_pFrame->GetActiveMergeView();
        if (active && std::find(m_pViews, m_pViews + 4, active) != m_pViews + 4)
            return active;
    }
    // Slot 0 may itself be empty, so callers have to test the result for null.
    return m_pViews[0];
}

void CBaseMergeDoc::GetCurrentBlock(int& pairIndex, int& blockIndex) const
{
    pairIndex = m_nCurrentPair;
    blockIndex = m_nCurrentBlock;
}

CObjectPair* CBaseMergeDoc::GetDiffPair(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_diffPairs.size()))
        return nullptr;
    return m_diffPairs[static_cast<size_t>(index)];
}

bool CBaseMergeDoc::GetBlockRowRange(int pairIndex, int blockIndex, int& firstRow, int& lastRow) const
{
    // Callers hand in stored addresses (diffmarks, the report writer); one that no
    // longer names a block is answered, never followed.
    const CObjectPair* pair = GetDiffPair(pairIndex);
    if (!pair || blockIndex < 0 || blockIndex >= pair->GetBlockCount())
        return false;
    int leftRow = 0, leftCount = 0, rightRow = 0, rightCount = 0;
    pair->GetBlockRows(blockIndex, leftRow, leftCount, rightRow, rightCount);
    firstRow = leftRow;
    // With 3 rows on the left and 5 on the right from row 20, the block spans 20 to 24.
    lastRow = leftRow + std::max(leftCount, rightCount) - 1;
    return true;
}

int CBaseMergeDoc::CompareRowToBlockAt(int row, int pairIndex, int blockIndex) const
{
    const CObjectPair* pair = GetDiffPair(pairIndex);
    if (!pair || blockIndex < 0 || blockIndex >= pair->GetBlockCount())
        return 2;
    return pair->CompareRowToBlock(row, blockIndex);
}

// Returns 1, the value for a row after the block, when there is no current block or when the view
// asked about is not the active one. Callers thus see such rows as outside.
int CBaseMergeDoc::CompareWithCurrentBlock(int row, bool checkView, const IMergeView* view) const
{
    if (!HasCurrentBlock())
        return 1;
    if (checkView && view && view != GetActiveMergeView())
        return 1;
    return CompareRowToBlockAt(row, m_nCurrentPair, m_nCurrentBlock);
}

bool CBaseMergeDoc::FindBlockAtRow(int row, int& pairIndex, int& blockIndex)
{
    pairIndex = blockIndex = -1;
    if (m_diffPairs.empty())
        return false;
    // A current block left behind by an edit is repaired before anything reads it.
    if (m_nCurrentPair >= static_cast<int>(m_diffPairs.size())) {
        m_nCurrentPair = m_nCurrentBlock = -1;
    } else if (m_nCurrentPair >= 0) {
        // A block index of 5 in a pair now holding 3 blocks becomes 2; a pair left with no blocks
        // gives -1, which HasCurrentBlock reads as none.
        const int count = m_diffPairs[static_cast<size_t>(m_nCurrentPair)]->GetBlockCount();
        if (m_nCurrentBlock >= count)
            m_nCurrentBlock = count - 1;
    }
    // The pairs are ordered and disjoint, and so are the blocks of a pair: the answer is
    // the block holding the row, else the first one after it, found by bisection.
    const auto firstPair = std::partition_point(m_diffPairs.begin(), m_diffPairs.end(),
                                                [row](const CObjectPair* p) { return p->GetLastRow(true) < row; });
    for (auto it = firstPair; it != m_diffPairs.end(); ++it) {
        const CObjectPair* pair = *it;
        const int count = pair->GetBlockCount();
        int lo = 0, hi = count;
        // Looks for the first block that does not end before the row. With blocks on rows 5 to 7
        // and 12 to 13, row 9 first rules out block 1 as too early a stop, then passes block 0 and
        // settles on index 1: not inside, but the next block.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (pair->CompareRowToBlock(row, mid) > 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        // When lo equals count the row lies past the pair's last block, and the next pair that has
        // blocks supplies its block 0.
        if (lo < count) {
            pairIndex = static_cast<int>(it - m_diffPairs.begin());
            blockIndex = lo;
            return pair->CompareRowToBlock(row, lo) == 0;
        }
    }
    return false;
}

void CBaseMergeDoc::SetCurrentBlock(int pairIndex, int blockIndex, bool show, bool updateState)
{
    // Either index being -1 clears both, so a half-set address is never stored from here.
    if (pairIndex == -1 || blockIndex == -1) {
        m_nCurrentPair = m_nCurrentBlock = -1;
        if (updateState)
            UpdateNavigationState(true, true, CPoint(-1, -1), false, false, false);
        return;
    }
    if (m_diffPairs.empty()) {
        m_nCurrentPair = m_nCurrentBlock = -1;
        ResetNavigationState();
        return;
    }
    m_nCurrentPair = pairIndex;
    m_nCurrentBlock = blockIndex;
    // Without show the function ends here, and the cached navigation state is left alone even when
    // updateState is set.
    if (!show)
        return;
    int firstRow = -1, lastRow = -1;
    // An address that names no block is still stored but moves no view.
    if (IMergeView* view = GetActiveMergeView(); view && GetBlockRowRange(pairIndex, blockIndex, firstRow, lastRow)) {
        view->SelectBlock(firstRow, lastRow);
        if (firstRow >= 0)
            view->SetSelection(CPoint(0, firstRow), CPoint(0, firstRow));
    }
    // The point (-1, -1) makes UpdateNavigationState read the caret, so this has to follow the
    // move of the view.
    if (updateState)
        UpdateNavigationState(true, true, CPoint(-1, -1), false, false, false);
}

int CBaseMergeDoc::RemoveDiffPairsInRangeCount(int firstRow, int lastRow)
{
    // The current block follows its pair when pairs before it go, and is cleared when
    // its own pair goes.
    std::vector<CObjectPair*> kept;
    kept.reserve(m_diffPairs.size());
    int removedBefore = 0;
    bool currentRemoved = false;
    for (size_t i = 0; i < m_diffPairs.size(); ++i) {
        CObjectPair* pair = m_diffPairs[i];
        // Both ends are inclusive: a pair on rows 10 to 14 overlaps a range starting at 14.
        const bool overlaps = pair->GetFirstRow(true) <= lastRow && pair->GetLastRow(true) >= firstRow;
        if (!overlaps) {
            kept.push_back(pair);
            continue;
        }
        // Compared against the old indexes, so m_nCurrentPair must not change until the loop is
        // done. With current pair 5 and pairs 1 and 3 removed, it ends up as 3.
        if (static_cast<int>(i) == m_nCurrentPair)
            currentRemoved = true;
        else if (static_cast<int>(i) < m_nCurrentPair)
            ++removedBefore;
    }
    m_diffPairs.swap(kept);
    if (currentRemoved)
        m_nCurrentPair = m_nCurrentBlock = -1;
    else if (m_nCurrentPair >= 0)
        m_nCurrentPair -= removedBefore;
    return static_cast<int>(m_diffPairs.size());
}

void CBaseMergeDoc::InsertDiffPair(CObjectPair* pair)
{
    if (!pair)
        return;
    // Pairs arriving in row order are appended without a search. An equal first row does not
    // qualify, since the pair could already be listed.
    if (m_diffPairs.empty() || pair->GetFirstRow(true) > m_diffPairs.back()->GetFirstRow(true)) {
        m_diffPairs.push_back(pair);
        return;
    }
    int index = -1;
    // True means the pair is listed already; adding it twice would count its blocks twice.
    if (pair->FindInsertPosition(m_diffPairs, index))
        return;
    // FindInsertPosition finds the pair only at the ends of a run of equal first rows.
    if (std::find(m_diffPairs.begin(), m_diffPairs.end(), pair) != m_diffPairs.end())
        return;
    m_diffPairs.insert(m_diffPairs.begin() + index, pair);
    // An insertion at or before the current pair pushes it one place on: index 2 with current pair
    // 2 makes it 3. With no current pair the value -1 stays below any index.
    if (m_nCurrentPair >= index)
        ++m_nCurrentPair;
}

// With blocksOnly the stored spans are left as they were and only the count is replaced.
// GetChangeMark indexes those spans, so its valid indexes come from the last full count, not from
// m_nChangeCount after a blocks-only one.
int CBaseMergeDoc::CountChanges(bool blocksOnly)
{
    if (blocksOnly) {
        int count = 0;
        for (const CObjectPair* pair : m_diffPairs)
            count += CountPairChanges(pair);
        m_nChangeCount = count;
        return count;
    }
    m_changeSpans.clear();
    for (const CObjectPair* pair : m_diffPairs) {
        for (int block = 0; block < pair->GetBlockCount(); ++block) {
            std::vector<TMergeBlock> spans;
            // The spans come in absolute rows already.
            pair->CollectBlockRowSpans(block, spans);
            m_changeSpans.insert(m_changeSpans.end(), spans.begin(), spans.end());
        }
    }
    m_nChangeCount = static_cast<int>(m_changeSpans.size());
    return m_nChangeCount;
}

bool CBaseMergeDoc::GetChangeMark(int spanIndex, TOverviewMark& mark) const
{
    if (spanIndex < 0 || spanIndex >= static_cast<int>(m_changeSpans.size()))
        return false;
    mark = MakeChangeMark(m_changeSpans[static_cast<size_t>(spanIndex)], IsThreeWay());
    return true;
}

bool CBaseMergeDoc::IsBlockResolvedAt(int pairIndex, int blockIndex) const
{
    const CObjectPair* pair = GetDiffPair(pairIndex);
    // A pair that is not there counts as resolved, so a search for open blocks passes over it.
    return !pair || pair->IsBlockResolved(blockIndex);
}

// Starting from (-1, -1) gives the first block of the list, because no pair is found at -1 and the
// loop begins at pair 0. Pairs without blocks are skipped, and on false the arguments keep their
// values.
bool CBaseMergeDoc::StepForward(int& pairIndex, int& blockIndex) const
{
    const CObjectPair* pair = GetDiffPair(pairIndex);
    if (pair && blockIndex + 1 < pair->GetBlockCount()) {
        ++blockIndex;
        return true;
    }
    for (int p = pairIndex + 1; p < static_cast<int>(m_diffPairs.size()); ++p) {
        if (m_diffPairs[static_cast<size_t>(p)]->GetBlockCount() > 0) {
            pairIndex = p;
            blockIndex = 0;
            return true;
        }
    }
    return false;
}

// From the first block of pair 2 this goes to the last block of pair 1, (1, 3) if that pair has 4
// blocks. Arguments are unchanged when nothing precedes them.
bool CBaseMergeDoc::StepBack(int& pairIndex, int& blockIndex) const
{
    if (blockIndex > 0 && GetDiffPair(pairIndex)) {
        --blockIndex;
        return true;
    }
    for (int p = pairIndex - 1; p >= 0; --p) {
        const int count = m_diffPairs[static_cast<size_t>(p)]->GetBlockCount();
        if (count > 0) {
            pairIndex = p;
            blockIndex = count - 1;
            return true;
        }
    }
    return false;
}

bool CBaseMergeDoc::NextUnresolvedBlock(int pairIndex, int blockIndex, int& nextPair, int& nextBlock) const
{
    // Steps on copies, so the out values are written only when a block is found. The starting
    // block itself is not tested.
    int p = pairIndex, k = blockIndex;
    while (StepForward(p, k)) {
        if (!IsBlockResolvedAt(p, k)) {
            nextPair = p;
            nextBlock = k;
            return true;
        }
    }
    return false;
}

void CBaseMergeDoc::SetBlockDiffmarkId(int pairIndex, int blockIndex, int id)
{
    if (CObjectPair* pair = GetDiffPair(pairIndex))
        pair->SetDiffmarkId(blockIndex, id);
}

int CBaseMergeDoc::GetBlockDiffmarkId(int pairIndex, int blockIndex, bool inherit) const
{
    const CObjectPair* pair = GetDiffPair(pairIndex);
    // A missing pair answers -1.
    return pair ? pair->GetDiffmarkId(blockIndex, inherit) : -1;
}

void CBaseMergeDoc::ClearBlockDiffmark(int pairIndex, int blockIndex)
{
    if (CObjectPair* pair = GetDiffPair(pairIndex))
        pair->ClearDiffmark(blockIndex);
}

int CBaseMergeDoc::GetPairDiffmarkId(int pairIndex, bool inherit) const
{
    // Block index -1 addresses the pair as a whole rather than one of its blocks;
    // ClearPairDiffmark relies on the same convention.
    return GetBlockDiffmarkId(pairIndex, -1, inherit);
}

void CBaseMergeDoc::ClearPairDiffmark(int pairIndex)
{
    ClearBlockDiffmark(pairIndex, -1);
}

void CBaseMergeDoc::InvalidateOtherViewsFrom(const IMergeView* view, int line)
{
    for (int side = 0; side < 2; ++side)
        if (m_pViews[side] && m_pViews[side] != view)
            m_pViews[side]->ResetLineCaches(line);
}

void CBaseMergeDoc::InvalidateLinesInViews(int firstRow, int lastRow)
{
    for (IMergeView* view : m_pViews)
        if (view)
            view->InvalidateLines(firstRow, lastRow);
}

void CBaseMergeDoc::InvalidateVisibleLinesInViews()
{
    for (IMergeView* view : m_pViews)
        if (view)
            view->InvalidateVisibleLines();
}

void CBaseMergeDoc::ShowPair(CObjectPair* pair, int viewIndex)
{
    if (!pair || viewIndex < 0 || viewIndex >= 4)
        return;
    int row = pair->GetFirstRow(true);
    IMergeView* active = GetActiveMergeView();
    if (pair->IsSectionPair() && active) {
        const int side = active->GetSide();
        const auto* domain = dynamic_cast<const CCodeDomain*>(pair->GetObject(side));
        if (domain) {
            const int bodyLine = domain->GetOuterStart(true).y + domain->GetHeaderLineCount();
            const int bodyRow = pair->LineToRow(side, bodyLine);
            if (bodyRow >= 0)
                row = bodyRow;
        }
    }
    if (IMergeView* view = m_pViews[viewIndex])
        view->GoToLine(row, true, true);
}

CPoint CBaseMergeDoc::GetNavigationCaret() const
{
    const IMergeView* view = GetActiveMergeView();
    return view ? view->GetCursorPos() : CPoint(0, 0);
}

void CBaseMergeDoc::ShowNavigationPrompt(bool previous, bool conflictWording)
{
    PromptRequest request;
    request.kind = PROMPT_DIALOG_ID;
    request.caption = L"Remind";
    if (previous)
        request.message = conflictWording ? L"No privous conflict block" : L"No privous diff block";
    else
        request.message = conflictWording ? L"No next conflict block" : L"No next diff block";
    request.checkText = L"Don't prompt";
    // A ticked box counts only together with OK; cancelling leaves the option unchanged. The
    // option is not consulted here, so callers decide through their prompt flags whether to ask at
    // all.
    request.type = MB_OKCANCEL;
    if (AfxPrompt(request) == IDOK && request.dontAskAgain)
        SetCompareOption(&CAppSettings::PromptNoUpNextDiffBlock, 0);
}

void CBaseMergeDoc::UpdateNavigationState(bool updatePrevious, bool updateNext, CPoint position, bool promptPrevious,
                                          bool promptNext, bool conflictWording)
{
    if (!updatePrevious && !updateNext)
        return;
    if (position.x == -1 && position.y == -1)
        position = GetNavigationCaret();
    int p = -1, k = -1;
    const bool inside = FindBlockAtRow(position.y, p, k);
    if (updateNext) {
        if (!inside) {
            // Outside a block, FindBlockAtRow has left the first block after the row in p and k,
            // or -1, -1 when none follows.
            m_bHasNext = p >= 0 && k >= 0;
        } else {
            const bool lastPair = p == static_cast<int>(m_diffPairs.size()) - 1;
            m_bHasNext = !(lastPair && k == m_diffPairs[static_cast<size_t>(p)]->GetBlockCount() - 1);
        }
    }
    // p and k name the block at or after the row, so an address beyond (0, 0) has a block before
    // it. A row between blocks 0 and 1 of pair 0 yields (0, 1), with block 0 behind it. With -1,
    // -1 and a filled list, the row is past the last block and that one precedes it.
    if (updatePrevious)
        m_bHasPrevious = p > 0 || (p == 0 && k > 0) || (!m_diffPairs.empty() && p == -1 && k == -1);
    // The position is remembered only when both flags were renewed; otherwise CanGoPrevious or
    // CanGoNext would accept a stale flag as current.
    if (updatePrevious && updateNext)
        m_navigationPosition = position;
    // At most one prompt appears per call, the one for the previous block taking precedence.
    if (promptPrevious && !m_bHasPrevious)
        ShowNavigationPrompt(true, conflictWording);
    else if (promptNext && !m_bHasNext)
        ShowNavigationPrompt(false, conflictWording);
}

void CBaseMergeDoc::ResetNavigationState(bool promptPrevious, bool promptNext, bool conflictWording)
{
    m_bHasPrevious = m_bHasNext = false;
    // No real caret equals this position, so the next CanGoPrevious or CanGoNext works the flags
    // out again.
    m_navigationPosition = CPoint(-1, -1);
    if (promptPrevious)
        ShowNavigationPrompt(true, conflictWording);
    else if (promptNext)
        ShowNavigationPrompt(false, conflictWording);
}

bool CBaseMergeDoc::CanGoPrevious()
{
    const CPoint caret = GetNavigationCaret();
    if (caret != m_navigationPosition)
        UpdateNavigationState(true, true, caret, false, false, false);
    return m_bHasPrevious;
}

bool CBaseMergeDoc::CanGoNext()
{
    const CPoint caret = GetNavigationCaret();
    if (caret != m_navigationPosition)
        UpdateNavigationState(true, true, caret, false, false, false);
    if (m_bHasNext)
        return true;
    // With no block left, a two-way compare may still go on to another file, so true does not
    // promise a next block in this document.
    if (!m_pFrame || IsThreeWay())
        return false;
    if (CompareOption(&CAppSettings::GeneralAutoGotoNextDiffFile, 1) && m_pFrame->HasNextDiffFile())
        return true;
    return CompareOption(&CAppSettings::GotoNextFileForMulTab, 1) && m_pFrame->HasSeveralFileCompares();
}

// Applies the same rule as UpdateNavigationState to any row, without touching the cached flags or
// position.
bool CBaseMergeDoc::HasNextBlockAtRow(int row)
{
    int p = -1, k = -1;
    if (!FindBlockAtRow(row, p, k))
        return p >= 0 && k >= 0;
    return !(p == static_cast<int>(m_diffPairs.size()) - 1 && k == m_diffPairs[static_cast<size_t>(p)]->GetBlockCount() - 1);
}

bool CBaseMergeDoc::HasPreviousBlockAtRow(int row)
{
    int p = -1, k = -1;
    // The result is ignored on purpose: the test below gives the right answer whether the row is
    // inside a block or before it.
    FindBlockAtRow(row, p, k);
    return p > 0 || (p == 0 && k > 0) || (!m_diffPairs.empty() && p == -1 && k == -1);
}

int CBaseMergeDoc::InsertScreenLines(int row, int count, CObjectPair* pair, bool shift)
{
    Relayout(row, count, pair, shift);
    // Returns the row after the inserted ones: row 10 with count 3 gives 13. A negative count
    // removes rows and returns the row itself.
    return row + std::max(count, 0);
}

BOOL CBaseMergeDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    for (auto& buffer : m_buffers)
        buffer->InitNew(kLineEndAuto);
    SetTitle(L"New Compare View");
    return TRUE;
}

void CBaseMergeDoc::ActivatePair(CObjectPair* pair, int viewIndex, bool gotoDiff)
{
    if (pair->GetStatus() != PAIR_STATUS_IDENTICAL && gotoDiff) {
        // A differing pair missing from the list has no block address and is merely shown. The
        // pair is used without a null test, so callers must pass a real one.
        const int index = pair->IndexInList(m_diffPairs);
        if (index >= 0) {
            SetCurrentBlock(index, 0, true, true);
            return;
        }
    }
    ShowPair(pair, viewIndex);
}

// The three-way node: its rows, blocks, row questions and layout.
#include "diff/3WayObjectPair.h"

#include <algorithm>
#include <string>

#include "diff/MergeDocument.h"
#include "parse/CodeObject.h"

// Mine unchanged means their side is taken, and the row counts as merged only if theirs changed.
// When both changed, a nonzero hint makes a conflict, while a zero hint takes mine as merged. A
// change in mine alone is taken whatever the hint.
void DeriveMergeSource(int theirKind, int mineKind, int hint, int& source, int& state)
{
    if (mineKind == DIFF_IDENTICAL) {
        source = MERGE_SOURCE_THEIR;
        state = theirKind == DIFF_IDENTICAL ? MERGE_STATE_NONE : MERGE_STATE_MERGED;
    } else if (theirKind != DIFF_IDENTICAL && hint != 0) {
        source = MERGE_SOURCE_MERGED;
        state = MERGE_STATE_CONFLICT;
    } else {
        source = MERGE_SOURCE_MINE;
        state = MERGE_STATE_MERGED;
    }
}

// A view need not end in a null character, so each line is copied into a string first. The line
// count is asked again for each line, which puts it after the one just inserted.
void IMergedLineSource::AppendLines(const std::vector<std::wstring_view>& lines)
{
    std::wstring text;
    for (const std::wstring_view line : lines) {
        text.assign(line);
        InsertLine(GetTextLineCount(true), text.c_str());
    }
}

// The flags are ignored here; the lines go through the plain overload.
void IMergedLineSource::AppendLines(const std::vector<std::wstring_view>& lines, const std::vector<bool>&)
{
    AppendLines(lines);
}

// The merged line starts at -1, meaning none, until merged text is assigned to the row. Old runs
// are dropped because they describe the previous lines.
void T3WayItem::Init(int their, int base, int mine, int nTheirKind, int nMineKind, int hint)
{
    lines[SIDE_THEIR] = their;
    lines[SIDE_BASE] = base;
    lines[SIDE_MINE] = mine;
    lines[SIDE_MERGED] = -1;
    theirKind = nTheirKind;
    mineKind = nMineKind;
    FreeInlineRuns();
    DeriveMergeSource(theirKind, mineKind, hint, mergeSource, mergeState);
}

// Lets m_Items hold both kinds of item: those from NewBlockItem carry bInBlock and are left alone,
// those UpdateAfterLinesInsert makes singly are deleted here.
void T3WayItemRelease::operator()(T3WayItem* item) const
{
    // An item of a block, run lists and all, goes with its block.
    if (!bInBlock)
        delete item;
}

// A null list leaves the present runs in place; it does not clear them.
void T3WayItem::SetRuns(int side, std::unique_ptr<TInlineRunList> list)
{
    if (list)
        runs[side] = std::move(list);
}

void T3WayItem::AddRun(int side, TInlineRun run)
{
    if (!runs[side])
        runs[side] = std::make_unique<TInlineRunList>();
    runs[side]->push_back(run);
}

// The base list goes whichever pair is freed, while the runs of the other changed side stay.
void T3WayItem::FreeRunsOfPair(bool bTheir)
{
    runs[SIDE_BASE].reset();
    runs[bTheir ? SIDE_THEIR : SIDE_MINE].reset();
}

void T3WayItem::FreeInlineRuns()
{
    for (auto& list : runs)
        list.reset();
}

C3WayObjectPair::C3WayObjectPair(C3WayObjectPair* pParent, TCompareOptions& options)
    : CObjectPair(0, true, pParent, 0, true, true, options)
{
    // The buffers are copied when the child is made, so a later SetSideBuffers on the parent does
    // not reach children that already exist.
    if (pParent) {
        std::copy(std::begin(pParent->m_pSideBuffers), std::end(pParent->m_pSideBuffers), m_pSideBuffers);
        m_pMerged = pParent->m_pMerged;
    }
    m_FirstRow = 0;
    m_LastRow = 0;
}

C3WayObjectPair::~C3WayObjectPair()
{
    Clear();
}

void C3WayObjectPair::SetSideBuffers(ILineSource* pTheir, ILineSource* pBase, ILineSource* pMine,
                                     IMergedLineSource* pMerged)
{
    m_pSideBuffers[SIDE_THEIR] = pTheir;
    m_pSideBuffers[SIDE_BASE] = pBase;
    m_pSideBuffers[SIDE_MINE] = pMine;
    m_pMerged = pMerged;
}

ILineSource* C3WayObjectPair::GetSideBuffer(int side) const
{
    if (side == SIDE_MERGED)
        return m_pMerged;
    return side >= 0 && side < 3 ? m_pSideBuffers[side] : nullptr;
}

// The cast is unchecked and relies on the children of a three-way pair being three-way pairs too.
C3WayObjectPair* C3WayObjectPair::Get3WayChild(int index) const
{
    return static_cast<C3WayObjectPair*>(GetChildPair(index, false));
}

// The items go before the blocks, so that no pointer in m_Items outlives the storage it points
// into. Zeroing the counter makes the next NewBlockItem start again with a block of 16.
void C3WayObjectPair::Clear()
{
    m_Items.clear();
    m_3WayBlocks.clear();
    m_ItemBlocks.clear();
    m_nBlockItemsUsed = 0;
}

T3WayItemPtr C3WayObjectPair::NewBlockItem()
{
    // Block k holds 16 << k items, at most 4096: a small leaf takes little room, a large
    // one few allocations.
    auto blockSize = [](size_t k) { return size_t{16} << std::min<size_t>(k, 8); };
    // The counter covers only the last block. After 16 items block 0 is full, so block 1 is added
    // with room for 32 and counting restarts. Growing the vector moves only the block pointers, so
    // items handed out earlier keep their addresses. A slot is not reused when its row is erased;
    // its room comes back with Clear.
    if (m_ItemBlocks.empty() || m_nBlockItemsUsed == blockSize(m_ItemBlocks.size() - 1)) {
        m_ItemBlocks.push_back(std::make_unique<T3WayItem[]>(blockSize(m_ItemBlocks.size())));
        m_nBlockItemsUsed = 0;
    }
    T3WayItemRelease release;
    release.bInBlock = true;
    return T3WayItemPtr(&m_ItemBlocks.back()[m_nBlockItemsUsed++], release);
}

CCodeObject* C3WayObjectPair::GetObject(int side) const
{
    return side >= 0 && side < 4 ? m_pSideObjects[side] : nullptr;
}

void C3WayObjectPair::SetObject(int side, CCodeObject* pObject)
{
    if (side >= 0 && side < 4)
        m_pSideObjects[side] = pObject;
}

// With the first row at 100 and 5 items, row 104 gives item 4 and row 105 gives -1.
int C3WayObjectPair::RowToItem(int absoluteRow) const
{
    const int item = absoluteRow - GetFirstRow(true);
    return item >= 0 && item < GetItemCount() ? item : -1;
}

int C3WayObjectPair::GetRowKind(int side, int absoluteRow) const
{
    const int index = RowToItem(absoluteRow);
    if (index < 0)
        return DIFF_IDENTICAL;
    const T3WayItem& item = *m_Items[index];
    const int t = item.theirKind;
    const int m = item.mineKind;
    // A line that one side added has no base line. The opposite side then reports DIFF_ONE_SIDE as
    // well, although its own kind is identical, so both columns mark the row.
    const bool bNoBase = item.lines[SIDE_BASE] < 0;
    switch (side) {
    case SIDE_MERGED:
        if (item.mergeState == MERGE_STATE_CONFLICT)
            return ROW_KIND_CONFLICT;
        // Outside a conflict, mine's kind is shown first and theirs only when mine has none.
        return m != 0 ? m : t;
    case SIDE_THEIR:
        if (t != 0)
            return t;
        return m == DIFF_ONE_SIDE && bNoBase ? DIFF_ONE_SIDE : DIFF_IDENTICAL;
    case SIDE_MINE:
        if (m != 0)
            return m;
        return t == DIFF_ONE_SIDE && bNoBase ? DIFF_ONE_SIDE : DIFF_IDENTICAL;
    case SIDE_BASE:
        if (t == DIFF_ONE_SIDE || t == DIFF_CHANGED)
            return t;
        // Takes the larger code, so the result depends on the numeric order of the DIFF_
        // constants.
        return std::max(t, m);
    default:
        return DIFF_IDENTICAL;
    }
}

// A leaf is judged by its blocks, so BuildBlocks has to run first. An inner pair takes the highest
// status among its children and does not compute theirs, so children must be done before parents.
// The result also relies on the order of the status values.
void C3WayObjectPair::ComputeStatus()
{
    if (IsLeaf()) {
        m_Status = m_3WayBlocks.empty() ? PAIR_STATUS_IDENTICAL : PAIR_STATUS_CHANGED;
        return;
    }
    TPairStatus status = PAIR_STATUS_IDENTICAL;
    for (const auto& child : m_AllChildren)
        if (child)
            status = std::max(status, child->GetStatus());
    m_Status = status;
}

// Gathers each unbroken run of merged or conflicting rows into one block, mixing the two states
// freely: rows none, merged, conflict, none give one block with start 1 and count 2. Blocks are
// appended, so the caller clears the list. The sides share start and count because these are item
// indices, not line numbers.
void C3WayObjectPair::CollectBlocks(int firstItem, int lastItem, std::vector<T3WayLineRange>& blocks) const
{
    lastItem = std::min(lastItem, GetItemCount() - 1);
    for (int i = std::max(firstItem, 0); i <= lastItem;) {
        const int state = m_Items[i]->mergeState;
        if (state != MERGE_STATE_CONFLICT && state != MERGE_STATE_MERGED) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end <= lastItem && (m_Items[end]->mergeState == MERGE_STATE_CONFLICT ||
                                   m_Items[end]->mergeState == MERGE_STATE_MERGED))
            ++end;
        T3WayLineRange block;
        for (int side = 0; side < 3; ++side) {
            block.start[side] = i;
            block.count[side] = end - i;
        }
        blocks.push_back(block);
        i = end;
    }
}

// Blocks hold item indices and go stale once rows are added or removed. ResolveConflictRow does
// not move their bounds, since conflict and merged rows both belong to a block.
void C3WayObjectPair::BuildBlocks(bool)
{
    m_3WayBlocks.clear();
    CollectBlocks(0, GetItemCount() - 1, m_3WayBlocks);
}

// For an unknown block the four results are left untouched, so the caller must set them
// beforehand.
void C3WayObjectPair::GetBlockRows(int blockIndex, int& theirRow, int& theirCount, int& mineRow,
                                   int& mineCount) const
{
    if (blockIndex < 0 || blockIndex >= GetBlockCount())
        return;
    const T3WayLineRange& block = m_3WayBlocks[blockIndex];
    const int first = GetFirstRow(true);
    theirRow = first + block.start[SIDE_THEIR];
    theirCount = block.count[SIDE_THEIR];
    mineRow = first + block.start[SIDE_MINE];
    mineCount = block.count[SIDE_MINE];
}

bool C3WayObjectPair::CollectBlockRowSpans(int blockIndex, std::vector<TMergeBlock>& spans) const
{
    if (blockIndex < 0 || blockIndex >= GetBlockCount())
        return false;
    const T3WayLineRange& block = m_3WayBlocks[blockIndex];
    // The last item is inclusive, hence the minus one.
    CollectRowSpans(block.start[SIDE_THEIR], block.start[SIDE_THEIR] + block.count[SIDE_THEIR] - 1, spans);
    return true;
}

// Cuts finer than CollectBlocks: a span ends where the state changes or, among merged rows, where
// the source does. A block of one conflict, one row merged from theirs and one from mine gives
// three spans.
void C3WayObjectPair::CollectRowSpans(int firstItem, int lastItem, std::vector<TMergeBlock>& spans) const
{
    lastItem = std::min(lastItem, GetItemCount() - 1);
    const int first = GetFirstRow(true);
    for (int i = std::max(firstItem, 0); i <= lastItem;) {
        const T3WayItem& item = *m_Items[i];
        int kind;
        int end = i + 1;
        if (item.mergeState == MERGE_STATE_CONFLICT) {
            kind = SPAN_CHANGED;
            while (end <= lastItem && m_Items[end]->mergeState == MERGE_STATE_CONFLICT)
                ++end;
        } else if (item.mergeState == MERGE_STATE_MERGED) {
            // Everything not taken from theirs counts as right only, including rows whose text
            // exists only in the merged result.
            kind = item.mergeSource == MERGE_SOURCE_THEIR ? SPAN_LEFT_ONLY : SPAN_RIGHT_ONLY;
            while (end <= lastItem && m_Items[end]->mergeState == MERGE_STATE_MERGED &&
                   m_Items[end]->mergeSource == item.mergeSource)
                ++end;
        } else {
            ++i;
            continue;
        }
        TMergeBlock span;
        span.leftStart = span.rightStart = first + i;
        span.leftCount = span.rightCount = end - i;
        span.kind = kind;
        spans.push_back(span);
        i = end;
    }
}

int C3WayObjectPair::RowToLine(int side, int absoluteRow) const
{
    const CCodeObject* object = GetObject(side);
    if (!object)
        return -1;
    const int index = RowToItem(absoluteRow);
    if (index < 0)
        return -1;
    const int line = m_Items[index]->lines[side];
    return line < 0 ? line : line + object->GetOuterStart(true).y;
}

int C3WayObjectPair::FindRowOfLine(int side, int line, int firstItem, int lastItem) const
{
    // The lines of a side rise with the items, with gaps where a row has none.
    int lo = std::max(firstItem, 0);
    int hi = std::min(lastItem, GetItemCount() - 1);
    auto at = [&](int i) { return m_Items[i]->lines[side]; };
    while (lo <= hi) {
        // Both ends are moved off gaps first, since a gap's -1 cannot be compared with the wanted
        // line.
        while (lo <= hi && at(lo) < 0)
            ++lo;
        while (lo <= hi && at(hi) < 0)
            --hi;
        if (lo > hi)
            return -1;
        if (at(lo) == line)
            return lo;
        if (at(hi) == line)
            return hi;
        if (line < at(lo) || line > at(hi))
            return -1;
        int mid = (lo + hi) / 2;
        int probe = mid;
        while (probe <= hi && at(probe) < 0)
            ++probe;
        if (probe > hi) {
            hi = mid - 1;
            continue;
        }
        if (at(probe) == line)
            return probe;
        // Rows from mid up to the probe are gaps, so when the probe is past the line the search
        // can drop everything from mid on.
        if (at(probe) < line)
            lo = probe + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// The inverse of RowToLine: the object's start is taken off before the search. A line that no row
// shows gives -1.
int C3WayObjectPair::LineToRow(int side, int bufferLine) const
{
    const CCodeObject* object = GetObject(side);
    if (!object)
        return -1;
    const int item = FindRowOfLine(side, bufferLine - object->GetOuterStart(true).y, 0, GetItemCount() - 1);
    return item < 0 ? -1 : GetFirstRow(true) + item;
}

const TInlineRunList* C3WayObjectPair::GetInlineRuns(int side, int absoluteRow)
{
    const int index = RowToItem(absoluteRow);
    if (index < 0 || side < 0 || side > 3)
        return nullptr;
    // The inline comparison runs when a row is asked for, which is why this query is not const.
    ComputeInlineDiff(index, true);
    return m_Items[index]->GetInlineRuns(side);
}

void C3WayObjectPair::ClaimLines()
{
    // An explicit stack replaces recursion, so the nesting depth of the tree does not use up the
    // call stack. Only leaves claim lines.
    std::vector<C3WayObjectPair*> pending{this};
    while (!pending.empty()) {
        C3WayObjectPair* pair = pending.back();
        pending.pop_back();
        if (!pair->IsLeaf()) {
            for (const auto& child : pair->m_AllChildren)
                pending.push_back(static_cast<C3WayObjectPair*>(child.get()));
            continue;
        }
        for (int side = 0; side < 4; ++side) {
            const CCodeObject* object = pair->m_pSideObjects[side];
            if (object)
                pair->SetOwnerOfLines(pair->GetSideBuffer(side), object->GetOuterStart(true).y,
                                      object->GetOuterEnd(true).y);
        }
    }
}

void C3WayObjectPair::ResetRows()
{
    CObjectPair::ResetRows();
}

// Lays out the pair and everything below it from firstRow and returns the row after its last.
// Outside the two whole-file modes nothing is inserted and the pair takes just one row.
int C3WayObjectPair::LayoutRows(IMergeDocument& doc, int firstRow, bool bRegister)
{
    ResetRows();
    const TCompareMode mode = doc.GetCompareMode();
    const bool bLayout = mode == COMPARE_MODE_WHOLE_FILE_CODE || mode == COMPARE_MODE_WHOLE_FILE_TEXT;
    // One inner pair in progress: the index of its next child and the row, relative to the pair,
    // where that child starts.
    struct TFrame {
        C3WayObjectPair* pPair;
        size_t next;
        int row;
    };
    std::vector<TFrame> stack;
    // Starts a pair at its row; false when it is an inner pair whose children follow.
    auto begin = [&](C3WayObjectPair* pair, int start) -> bool {
        pair->m_FirstRow = start;
        pair->m_LastRow = start;
        if (!bLayout)
            return true;
        if (!pair->IsLeaf()) {
            stack.push_back({pair, 0, 0});
            return false;
        }
        const int f = pair->GetFirstRow(true);
        const int end = doc.InsertScreenLines(f, pair->GetItemCount(), pair, false);
        // InsertScreenLines works with absolute rows, while m_FirstRow and m_LastRow are relative
        // to the parent, so only the difference is added. When end equals f, the leaf ends one row
        // before its start and takes no room.
        pair->m_LastRow += end - f - 1;
        if (bRegister && pair->m_Status != PAIR_STATUS_IDENTICAL)
            doc.InsertDiffPair(pair);
        return true;
    };
    if (begin(this, firstRow))
        return m_LastRow + 1;
    while (!stack.empty()) {
        TFrame& top = stack.back();
        C3WayObjectPair* pair = top.pPair;
        if (top.next < pair->m_AllChildren.size()) {
            auto* child = static_cast<C3WayObjectPair*>(pair->m_AllChildren[top.next++].get());
            pair->m_ShownChildren.push_back(child);
            child->ResetRows();
            // Starting an inner child pushes a frame and may move the stack's storage, so the
            // parent's frame is reached by index and not through top.
            const size_t depth = stack.size();
            if (begin(child, top.row))
                stack[depth - 1].row = child->m_LastRow + 1;
            continue;
        }
        // All children are placed and top.row is their total height. An inner pair starting at 10
        // with leaves of 4 and 6 rows places them at 0 and 4, ends at 10 + 10 - 1 = 19, and the
        // parent goes on at 20.
        pair->m_LastRow += top.row - 1;
        const int after = pair->m_LastRow + 1;
        stack.pop_back();
        if (!stack.empty())
            stack.back().row = after;
    }
    return m_LastRow + 1;
}

// Also switches a row that is already merged to the other side. Only the row's source and state
// change; the merged text is the caller's business.
void C3WayObjectPair::ResolveConflictRow(int absoluteRow, int side)
{
    const int index = RowToItem(absoluteRow);
    if (index < 0 || (side != SIDE_THEIR && side != SIDE_MINE))
        return;
    T3WayItem& item = *m_Items[index];
    if (item.mergeState != MERGE_STATE_CONFLICT && item.mergeState != MERGE_STATE_MERGED)
        return;
    // The side is stored directly as a source, so the SIDE_ and MERGE_SOURCE_ values for theirs
    // and mine must agree. UpdateAfterLinesInsert also uses a source as an index into lines.
    item.mergeSource = side;
    item.mergeState = MERGE_STATE_MERGED;
}

// Works backwards and stops at the first row that has a line on some side, so only empty rows at
// the end of the range go. Going backwards also keeps the remaining indices valid during the
// erasing.
int C3WayObjectPair::RemoveEmptyRows(int firstItem, int lastItem)
{
    lastItem = std::min(lastItem, GetItemCount() - 1);
    int removed = 0;
    for (int i = lastItem; i >= std::max(firstItem, 0); --i) {
        const T3WayItem& item = *m_Items[i];
        if (item.lines[0] >= 0 || item.lines[1] >= 0 || item.lines[2] >= 0 || item.lines[3] >= 0)
            break;
        m_Items.erase(m_Items.begin() + i);
        ++removed;
    }
    return removed;
}

int C3WayObjectPair::MergedStartLine() const
{
    const CCodeObject* object = m_pSideObjects[SIDE_MERGED];
    return object ? object->GetOuterStart(true).y : 0;
}

// Gives freshly inserted merged lines their rows in three steps: waiting rows take them first,
// leftover lines get new rows, and the rows below are renumbered. Returns the number of rows
// added, which is zero when existing rows took every line.
int C3WayObjectPair::UpdateAfterLinesInsert(int firstLine, int lastLine, int firstRow)
{
    if (lastLine < firstLine)
        return 0;
    SetOwnerOfLines(m_pMerged, firstLine, lastLine);
    const int before = GetItemCount();
    const int start = MergedStartLine();
    const int lastNew = lastLine - start;
    int next = firstLine - start;
    int i = firstRow - GetFirstRow(true);
    i = std::clamp(i, 0, GetItemCount());
    for (; i < GetItemCount() && next <= lastNew; ++i) {
        T3WayItem& item = *m_Items[i];
        if (item.mergeState != MERGE_STATE_CONFLICT && item.mergeState != MERGE_STATE_MERGED)
            break;
        // A row that already shows a merged line at or after the insertion keeps it: the
        // new lines go in front of it, and it moves down with the rows after it. Taking
        // a new number instead would leave two rows on one line and its own line on none.
        if (item.lines[SIDE_MERGED] >= firstLine - start)
            break;
        const int source = item.mergeSource;
        // A row takes a line only if its source has one to give; a row that stands for a deletion
        // stays without a merged line. Conflict rows have the merged source and can always take
        // one.
        if (item.lines[SIDE_MERGED] < 0 && (source == MERGE_SOURCE_MERGED || item.lines[source] >= 0))
            item.lines[SIDE_MERGED] = next++;
    }
    // Lines no row could take get rows of their own, with a line on the merged side only.
    for (; next <= lastNew; ++i) {
        auto item = std::make_unique<T3WayItem>();
        item->theirKind = item->mineKind = DIFF_ONE_SIDE;
        item->mergeSource = MERGE_SOURCE_MERGED;
        item->mergeState = MERGE_STATE_MERGED;
        item->lines[SIDE_MERGED] = next++;
        m_Items.insert(m_Items.begin() + i, std::move(item));
    }
    for (; i < GetItemCount(); ++i)
        if (m_Items[i]->lines[SIDE_MERGED] >= 0)
            m_Items[i]->lines[SIDE_MERGED] = next++;
    Relayout();
    return GetItemCount() - before;
}

// Undoes the merge of the given rows after their merged lines were deleted, and returns the change
// in the number of rows. The row range must match the deleted lines, because rows after it are
// shifted by the line count alone.
int C3WayObjectPair::UpdateAfterLinesDelete(int firstLine, int lastLine, int firstRow, int lastRow)
{
    if (lastLine < firstLine)
        return 0;
    const int deleted = lastLine - firstLine + 1;
    const int before = GetItemCount();
    const int firstItem = std::max(firstRow - GetFirstRow(true), 0);
    const int lastItem = std::min(lastRow - GetFirstRow(true), GetItemCount() - 1);
    for (int i = firstItem; i <= lastItem; ++i) {
        T3WayItem& item = *m_Items[i];
        // The state is derived afresh from the comparison, so a row resolved earlier can become a
        // conflict again.
        DeriveMergeSource(item.theirKind, item.mineKind, ConflictHint(item.lines[SIDE_THEIR], item.lines[SIDE_MINE]),
                          item.mergeSource, item.mergeState);
        item.lines[SIDE_MERGED] = -1;
        item.runs[SIDE_MERGED].reset();
    }
    for (int i = lastItem + 1; i < GetItemCount(); ++i)
        if (m_Items[i]->lines[SIDE_MERGED] >= 0)
            m_Items[i]->lines[SIDE_MERGED] -= deleted;
    // Rows that UpdateAfterLinesInsert added have no line left at this point. Removal follows both
    // loops because it shifts the indices they use.
    RemoveLinelessRows(firstItem, lastItem);
    Relayout();
    return GetItemCount() - before;
}

// Returns -1 for a row before the block, 0 inside and 1 after it: a block at row 20 with 3 rows
// gives 0 for 20 to 22 and 1 for 23. An unknown block also gives 1.
int C3WayObjectPair::CompareRowToBlock(int absoluteRow, int blockIndex) const
{
    if (blockIndex < 0 || blockIndex >= GetBlockCount())
        return 1;
    const T3WayLineRange& block = m_3WayBlocks[static_cast<std::size_t>(blockIndex)];
    const int start = GetFirstRow(true) + block.start[SIDE_THEIR];
    if (absoluteRow < start)
        return -1;
    return absoluteRow < start + block.count[SIDE_THEIR] ? 0 : 1;
}

// Reads the present state of the items, so the answer changes as soon as ResolveConflictRow
// settles the last conflict, without rebuilding the blocks. An unknown block counts as unresolved.
bool C3WayObjectPair::IsBlockResolved(int blockIndex) const
{
    if (blockIndex < 0 || blockIndex >= GetBlockCount())
        return false;
    const T3WayLineRange& block = m_3WayBlocks[static_cast<std::size_t>(blockIndex)];
    const int last = std::min(block.start[SIDE_THEIR] + block.count[SIDE_THEIR], GetItemCount());
    for (int item = std::max(block.start[SIDE_THEIR], 0); item < last; ++item)
        if (m_Items[static_cast<std::size_t>(item)]->mergeState == MERGE_STATE_CONFLICT)
            return false;
    return true;
}

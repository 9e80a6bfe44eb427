// Difference blocks from rows, and their refinement by similarity pairing.
#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <memory>
#include <thread>

#include "diff/BaseMatchEngine.h"
#include "diff/CompareTime.h"
#include "diff/DiffWorker.h"

namespace {
// What the open run of CollectBlocks holds.
const int RUN_NONE = 0;
const int RUN_CHANGED_OR_EQUAL = 1;
const int RUN_ONE_SIDED = 2;
const int RUN_CHANGED = 3; // line mode only
} // namespace

void CBaseMatchEngine::BuildBlocks(bool bLineMode)
{
    m_Blocks.clear();
    if (!m_Rows.empty())
        CollectBlocks(0, static_cast<int>(m_Rows.size()) - 1, m_Blocks, bLineMode);
}

void CBaseMatchEngine::CollectBlocks(int firstRow, int lastRow, std::vector<TDiffBlock>& blocks, bool bLineMode)
{
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, static_cast<int>(m_Rows.size()) - 1);
    int state = RUN_NONE;
    int runStart = 0;
    int firstLeft = -1, firstRight = -1;
    // A one-sided run in line mode is refined only when it has lines on both sides.
    auto runMakesBlock = [&] {
        return state == RUN_CHANGED_OR_EQUAL || state == RUN_CHANGED ||
               (state == RUN_ONE_SIDED && (!bLineMode || (firstLeft >= 0 && firstRight >= 0)));
    };
    auto addRowBlock = [&](int start, int count) {
        if (FindIgnoreReasonForSpan(start, start, count, count, -1, 0) != 0)
            return; // the rows of the span carry the reason now
        TDiffBlock block;
        block.leftStart = block.rightStart = start;
        block.leftCount = block.rightCount = count;
        blocks.push_back(block);
    };
    for (int r = firstRow; r <= lastRow; ++r) {
        TDiffItem& row = m_Rows[r];
        TDiffItemKind kind = row.kind;
        if (!bLineMode && kind != DIFF_IDENTICAL && m_Options.GIO != 0) {
            const DWORD reason = FindIgnoreReason(row, m_Options.CanIgnoreLineInDiffBlock || state == RUN_NONE);
            if (reason != 0) {
                row.SetIgnoreFlags(reason);
                kind = DIFF_IDENTICAL;
            }
        }
        if (kind == DIFF_IDENTICAL || (bLineMode && kind == DIFF_EQUAL_NORMALISED && state == RUN_CHANGED_OR_EQUAL)) {
            if (runMakesBlock()) {
                if (!bLineMode) {
                    addRowBlock(runStart, r - runStart);
                } else {
                    const int lower = state == RUN_CHANGED_OR_EQUAL ? 1 : 0;
                    TDiffBlock block;
                    block.leftStart = firstLeft;
                    block.rightStart = firstRight;
                    block.leftCount = row.left - lower - firstLeft;
                    block.rightCount = row.right - lower - firstRight;
                    if (block.leftCount != 0 || block.rightCount != 0)
                        blocks.push_back(block);
                }
            }
            state = RUN_NONE;
            firstLeft = firstRight = -1;
            continue;
        }
        if (!bLineMode) {
            if (state == RUN_NONE) {
                state = kind == DIFF_ONE_SIDE ? RUN_ONE_SIDED : RUN_CHANGED_OR_EQUAL;
                runStart = r;
            }
            continue;
        }
        if (state == RUN_NONE)
            runStart = r;
        state = kind;
        if (row.left >= 0 && firstLeft == -1)
            firstLeft = row.left;
        if (row.right >= 0 && firstRight == -1)
            firstRight = row.right;
    }
    if (!runMakesBlock())
        return;
    if (!bLineMode) {
        addRowBlock(runStart, lastRow + 1 - runStart);
        return;
    }
    TDiffBlock block;
    block.leftStart = firstLeft;
    block.rightStart = firstRight;
    block.leftCount = GetSideLineCount(true) - firstLeft;
    block.rightCount = GetSideLineCount(false) - firstRight;
    blocks.push_back(block);
}

void CBaseMatchEngine::RebuildAndRefine()
{
    BuildBlocks(true);
    RefineBlocks();
}

bool CBaseMatchEngine::IsSizeLimitedLanguage(int language)
{
    return language == 0 || language == 5 || language == 7;
}

namespace {

// The first row of a line-mode block among the rows, by bisection for a row of one of
// the block's first lines, then back to the earliest of them; -1 when the search finds
// none. rowAt(r) gives row r.
template <class TRowAt>
int FindFirstRowOfBlock(int rowCount, TRowAt rowAt, int leftStart, int rightStart)
{
    auto startsBlock = [&](int r) {
        const TDiffItem& row = rowAt(r);
        return row.left == leftStart || row.right == rightStart;
    };
    int found = -1;
    if (rowCount <= 0)
        return found;
    int lo = 0, hi = rowCount - 1;
    while (lo <= hi) {
        if (startsBlock(lo)) {
            found = lo;
            break;
        }
        if (startsBlock(hi)) {
            found = hi;
            break;
        }
        const int m = (lo + hi) / 2;
        if (m == lo || m == hi)
            break;
        const TDiffItem& row = rowAt(m);
        int line, start;
        if (row.left >= 0) {
            line = row.left;
            start = leftStart;
        } else if (row.right >= 0) {
            line = row.right;
            start = rightStart;
        } else {
            break;
        }
        if (line == start) {
            found = m;
            break;
        }
        if (start < line)
            hi = m;
        else
            lo = m;
        ++lo;
        --hi;
    }
    // The block's other first line may sit on the row before: its first row is the
    // earlier of the two. Rows wholly before the block end the look.
    for (int r = found - 1; found > 0 && r >= 0; --r) {
        const TDiffItem& row = rowAt(r);
        if (startsBlock(r)) {
            found = r;
            break;
        }
        if ((row.left < 0 || row.left < leftStart) && (row.right < 0 || row.right < rightStart))
            break;
    }
    return found;
}

// The number of rows from a block's first row that hold its lines.
template <class TRowAt>
int CountRowsOfBlock(int first, int rowCount, TRowAt rowAt, int leftEnd, int rightEnd)
{
    int end = first;
    while (end < rowCount) {
        const TDiffItem& row = rowAt(end);
        if (row.left >= 0 ? row.left >= leftEnd : row.right >= rightEnd)
            break;
        ++end;
    }
    return end - first;
}

} // namespace

void CBaseMatchEngine::RefineBlocks()
{
    if (m_Blocks.empty())
        return;
    const long long limit = m_Options.GeneralMaxLinesForOpt;
    const bool bSizeLimited = IsSizeLimitedLanguage(m_Language);
    auto eligible = [&](const TDiffBlock& block) {
        return !bSizeLimited || ((block.leftCount <= limit || block.rightCount <= limit) &&
                                 static_cast<long long>(block.leftCount) * block.rightCount <= limit * limit);
    };
    // Refinement replaces rows but never moves lines: the blocks stay valid throughout.
    const std::vector<TDiffBlock> blocks = m_Blocks;
    if (!IsRefinementBlind()) {
        for (const TDiffBlock& block : blocks) {
            if (!eligible(block))
                continue;
            if (IsCompareTimedOut())
                return; // the blocks not reached keep the rows of the sequence diff
            int firstRow = -1, lastRow = -1;
            RefineBlock(-1, block.leftStart, block.leftCount, block.rightStart, block.rightCount, firstRow, lastRow);
        }
        return;
    }
    // Blocks come in the order of their rows, so the rows are rebuilt once from front to
    // back rather than moved along for every block whose row count changes: the rows
    // as each splice would see them are the rebuilt ones and the rest of the old ones.
    // While the rebuilt rows take no more room than the old rows they replace, which is
    // the usual case (refinement pairs one-sided rows into changed ones), they are
    // written over the old rows in the same list; only a block that needs more room
    // than lies free before the next old row moves the rebuilt rows into a new list.
    TDiffItemVector old; // the old rows, once the rebuilt ones have a list of their own
    bool inPlace = true;
    size_t built = 0; // in place: the rows rebuilt so far, at the front of m_Rows
    size_t next = 0;  // the first old row not yet taken over
    auto oldRows = [&]() -> TDiffItemVector& { return inPlace ? m_Rows : old; };
    auto builtCount = [&]() { return inPlace ? built : m_Rows.size(); };
    auto rowAt = [&](int r) -> const TDiffItem& {
        const auto at = static_cast<size_t>(r);
        const size_t done = builtCount();
        return at < done ? m_Rows[at] : oldRows()[next + at - done];
    };
    auto takeOver = [&](size_t count) {
        if (!inPlace) {
            std::move(old.begin() + static_cast<std::ptrdiff_t>(next),
                      old.begin() + static_cast<std::ptrdiff_t>(next + count), std::back_inserter(m_Rows));
        } else if (built != next) {
            // Forward into the room before them: the ranges may overlap, the target first.
            std::move(m_Rows.begin() + static_cast<std::ptrdiff_t>(next),
                      m_Rows.begin() + static_cast<std::ptrdiff_t>(next + count),
                      m_Rows.begin() + static_cast<std::ptrdiff_t>(built));
        }
        built += inPlace ? count : 0;
        next += count;
    };
    // In place, the rows after the rebuilt ones are all taken over or replaced: the list
    // ends with the rebuilt rows.
    auto endWithBuilt = [&]() {
        if (inPlace) {
            m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(built), m_Rows.end());
            next = built = m_Rows.size();
        }
    };
    auto append = [&](TDiffItemVector& rows) {
        if (inPlace && built + rows.size() <= next) {
            std::move(rows.begin(), rows.end(), m_Rows.begin() + static_cast<std::ptrdiff_t>(built));
            built += rows.size();
            return;
        }
        if (inPlace && next == m_Rows.size()) {
            endWithBuilt();
        } else if (inPlace) {
            TDiffItemVector rebuilt;
            rebuilt.reserve(m_Rows.size() + m_Rows.size() / 16);
            std::move(m_Rows.begin(), m_Rows.begin() + static_cast<std::ptrdiff_t>(built),
                      std::back_inserter(rebuilt));
            old = std::move(m_Rows);
            m_Rows = std::move(rebuilt);
            inPlace = false;
        }
        std::move(rows.begin(), rows.end(), std::back_inserter(m_Rows));
        if (inPlace)
            next = built = m_Rows.size();
    };
    // The new rows of each block depend on its lines alone: on a large compare they are
    // made beforehand, the blocks shared out among worker threads, and spliced here in
    // order just as they would have been made.
    TBlockRowsAhead ahead;
    if (CanRefineBlocksOnWorkers())
        RefineBlockRowsAhead(blocks, eligible, ahead);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const TDiffBlock& block = blocks[k];
        if (!eligible(block))
            continue;
        if (IsCompareTimedOut())
            break; // the blocks not reached keep the rows of the sequence diff
        TDiffItemVector newRows;
        const bool bMade = ahead.made.empty()
                               ? DiffLineRanges(block.leftStart, block.leftCount, block.rightStart, block.rightCount,
                                                newRows, true)
                               : ahead.made[k] != 0;
        if (!ahead.made.empty())
            newRows.swap(ahead.rows[k]);
        if (!bMade || newRows.empty())
            continue;
        const size_t done = builtCount();
        const int rowCount = static_cast<int>(done + (oldRows().size() - next));
        const int found = FindFirstRowOfBlock(rowCount, rowAt, block.leftStart, block.rightStart);
        if (found < 0 || found > rowCount)
            continue;
        if (static_cast<size_t>(found) < done) {
            // A block that begins among rows already rebuilt: spliced where it is.
            takeOver(oldRows().size() - next);
            endWithBuilt();
            int firstRow = -1, lastRow = -1;
            ReplaceBlockItems(found, block.leftStart, block.leftCount, block.rightStart, block.rightCount, newRows,
                              firstRow, lastRow);
            if (inPlace)
                next = built = m_Rows.size();
            continue;
        }
        takeOver(static_cast<size_t>(found) - done);
        const int oldCount = CountRowsOfBlock(found, rowCount, rowAt, block.leftStart + block.leftCount,
                                              block.rightStart + block.rightCount);
        next += static_cast<size_t>(oldCount);
        append(newRows);
    }
    takeOver(oldRows().size() - next);
    endWithBuilt();
}

namespace {
// Fewer blocks than this, or fewer lines in them, are refined on the calling thread: a
// worker would cost more to start than it spares (blocks of a line or two each are
// refined faster than threads start).
std::atomic<int> g_leastBlocksForWorkers{16};
std::atomic<int> g_leastLinesForWorkers{2048};
std::atomic<int> g_mostRefineWorkers{3};
} // namespace

CBaseMatchEngine::TRefineWorkerLimits
CBaseMatchEngine::SetRefineWorkerLimits(const TRefineWorkerLimits& limits)
{
    const TRefineWorkerLimits before{g_leastBlocksForWorkers.exchange(limits.leastBlocks),
                                     g_leastLinesForWorkers.exchange(limits.leastLines),
                                     g_mostRefineWorkers.exchange(limits.mostWorkers)};
    return before;
}

void CBaseMatchEngine::RefineBlockRowsAhead(const std::vector<TDiffBlock>& blocks,
                                            const std::function<bool(const TDiffBlock&)>& eligible,
                                            TBlockRowsAhead& ahead)
{
    size_t count = 0;
    long long lines = 0;
    for (const TDiffBlock& block : blocks) {
        if (eligible(block)) {
            ++count;
            lines += static_cast<long long>(block.leftCount) + block.rightCount;
        }
    }
    const int workers = std::min(g_mostRefineWorkers.load(std::memory_order_relaxed),
                                 static_cast<int>(std::thread::hardware_concurrency()) - 1);
    if (count < static_cast<size_t>(std::max(g_leastBlocksForWorkers.load(std::memory_order_relaxed), 1)) ||
        lines < g_leastLinesForWorkers.load(std::memory_order_relaxed) || workers < 1)
        return;
    ahead.made.assign(blocks.size(), 0);
    ahead.rows.assign(blocks.size(), TDiffItemVector());
    // Each thread takes the next block not yet taken; a block reached after the time ran
    // out is left as the sequence diff made it, as the splice would leave it.
    std::atomic<size_t> next{0};
    auto refine = [&] {
        for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < blocks.size();) {
            const TDiffBlock& block = blocks[k];
            if (!eligible(block) || IsCompareTimedOut())
                continue;
            ahead.made[k] = DiffLineRanges(block.leftStart, block.leftCount, block.rightStart, block.rightCount,
                                           ahead.rows[k], true)
                                ? 1
                                : 0;
        }
    };
    RunOnWorkersAndHere(workers, refine, [&] { next.store(blocks.size()); });
}

bool CBaseMatchEngine::RefineBlock(int blockIndex, int leftStart, int leftCount, int rightStart, int rightCount,
                                   int& firstRow, int& lastRow)
{
    TDiffItemVector newRows;
    if (!DiffLineRanges(leftStart, leftCount, rightStart, rightCount, newRows, true))
        return false;
    if (!newRows.empty())
        ReplaceBlockItems(blockIndex, leftStart, leftCount, rightStart, rightCount, newRows, firstRow, lastRow);
    return true;
}

void CBaseMatchEngine::ReplaceBlockItems(int blockIndex, int leftStart, int leftCount, int rightStart,
                                         int rightCount, TDiffItemVector& newRows, int& firstRow, int& lastRow)
{
    if (newRows.empty())
        return;
    const int rowCount = static_cast<int>(m_Rows.size());
    auto rowAt = [&](int r) -> const TDiffItem& { return m_Rows[static_cast<size_t>(r)]; };
    const int found = blockIndex == -1 ? FindFirstRowOfBlock(rowCount, rowAt, leftStart, rightStart) : blockIndex;
    if (found < 0 || found > rowCount) {
        newRows.clear();
        return;
    }
    const int newCount = static_cast<int>(newRows.size());
    firstRow = found;
    lastRow = found + newCount - 1;
    const int oldCount = CountRowsOfBlock(found, rowCount, rowAt, leftStart + leftCount, rightStart + rightCount);
    const int overwrite = std::min(oldCount, newCount);
    auto target = m_Rows.begin() + found;
    std::move(newRows.begin(), newRows.begin() + overwrite, target);
    if (newCount > oldCount)
        m_Rows.insert(target + overwrite, std::make_move_iterator(newRows.begin() + overwrite),
                      std::make_move_iterator(newRows.end()));
    else if (oldCount > newCount)
        m_Rows.erase(target + newCount, target + oldCount);
    newRows.clear();
}

#include "diff/SequenceDiff.h"

#include <algorithm>
#include <cstdlib>

#include "diff/BaseMatchEngine.h"

CSequenceDiffCore::CSequenceDiffCore(TSequenceDiffOptions options, bool bCloseness, int minRunLength,
                                     int windowLength, CBaseMatchEngine* pTieBreak)
    : m_Options(options),
      m_bCloseness(bCloseness),
      m_MinRunLength(minRunLength),
      m_WindowLength(windowLength),
      m_pTieBreak(pTieBreak)
{
}

namespace {
// Room for a first few thousand entries of a table that may hold one entry per element
// but mostly holds far fewer (the classes of a file of blank lines and lone braces, its
// sync candidates): the table starts there and moves once to its full size when that
// fills, as a range of ordinary lines does within its first few thousand elements. On a
// heap of large pages, room reserved is memory touched even where nothing is written.
constexpr size_t FirstTableStep = 4096;

template <class TTable>
void ReserveFirstStep(TTable& table, size_t full)
{
    table.reserve(std::min(full, FirstTableStep));
}

template <class TTable, class TEntry>
void PushWithinFull(TTable& table, size_t full, const TEntry& entry)
{
    if (table.size() == table.capacity())
        table.reserve(std::max(full, table.size() + 1));
    table.push_back(entry);
}

// Whether the row goes on from the one before within one run.
bool ContinuesRun(const TPlainRow& before, const TPlainRow& row)
{
    auto next = [](int line) { return line < 0 ? line : line + 1; };
    return row.kind == before.kind && row.left == next(before.left) && row.right == next(before.right);
}
} // namespace

bool CPlainRowRuns::Pack(const TPlainRowVector& rows)
{
    m_Runs.clear();
    m_RowCount = 0;
    // More runs than this would take no less room than the rows.
    const size_t mostRuns = rows.empty() ? 0 : (rows.size() * sizeof(TPlainRow) - 1) / sizeof(TRun);
    for (size_t k = 0; k < rows.size(); ++k) {
        if (k > 0 && ContinuesRun(rows[k - 1], rows[k])) {
            ++m_Runs.back().count;
            continue;
        }
        if (m_Runs.size() == mostRuns) {
            std::vector<TRun>().swap(m_Runs);
            return false;
        }
        m_Runs.push_back({rows[k], 1});
    }
    m_RowCount = rows.size();
    return !rows.empty();
}

void CPlainRowRuns::Unpack(TPlainRowVector& rows) const
{
    rows.reserve(rows.size() + m_RowCount);
    for (const TRun& run : m_Runs) {
        for (int k = 0; k < run.count; ++k) {
            rows.push_back({run.first.left < 0 ? run.first.left : run.first.left + k,
                            run.first.right < 0 ? run.first.right : run.first.right + k, run.first.kind});
        }
    }
}

int WindowLengthForDensity(int windowLength, double equalPairs, int length1, int length2)
{
    const double window = windowLength;
    const double budget = 0.03 * window * window;
    const double density = equalPairs / (static_cast<double>(length1) * length2);
    if (density * window * window <= budget)
        return windowLength;
    const int shorter = static_cast<int>(std::sqrt(budget / density));
    return std::max({shorter, windowLength / 16, 1});
}

std::vector<TSyncPoint> LongestAscendingChain(const std::vector<TSyncPoint>& candidates)
{
    // Patience sorting: tails[k] is the candidate ending the best chain of length k + 1
    // found so far (the one with the smallest index2).
    // The tails' index2 values are kept beside them, so that the search reads one array.
    // The chain is never longer than the candidates: the tables are sized once, so that
    // none is copied as it grows (only the pages they fill are touched).
    std::vector<int> tails;
    std::vector<int> tailValues;
    tails.reserve(candidates.size());
    tailValues.reserve(candidates.size());
    std::vector<int> previous(candidates.size(), -1);
    for (int c = 0; c < static_cast<int>(candidates.size()); ++c) {
        const int value = candidates[c].index2;
        // Candidates come in ascending order of index1 and mostly of index2 too: the
        // longest chain so far is most often the one to grow.
        size_t at = tailValues.size();
        if (tailValues.empty() || tailValues.back() >= value)
            at = static_cast<size_t>(std::lower_bound(tailValues.begin(), tailValues.end(), value) -
                                     tailValues.begin());
        if (at > 0)
            previous[c] = tails[at - 1];
        if (at == tails.size()) {
            tails.push_back(c);
            tailValues.push_back(value);
        } else {
            tails[at] = c;
            tailValues[at] = value;
        }
    }
    std::vector<TSyncPoint> chain(tails.size());
    for (int c = tails.empty() ? -1 : tails.back(), k = static_cast<int>(tails.size()); c >= 0; c = previous[c])
        chain[--k] = candidates[c];
    return chain;
}

void CSequenceDiffCore::EmitUnmatchedRange(int s1, int e1, int s2, int e2, int o1, int o2,
                                           TDiffItemVector& rows) const
{
    const int m1 = std::max(0, e1 - s1 + 1);
    const int m2 = std::max(0, e2 - s2 + 1);
    if (m_Options & SEQDIFF_ONE_SIDED_UNMATCHED) {
        for (int k = 0; k < m1; ++k)
            rows.emplace_back(o1 + s1 + k, -1, DIFF_ONE_SIDE);
        for (int k = 0; k < m2; ++k)
            rows.emplace_back(-1, o2 + s2 + k, DIFF_ONE_SIDE);
        return;
    }
    const int m = std::min(m1, m2);
    for (int k = 0; k < m; ++k)
        rows.emplace_back(o1 + s1 + k, o2 + s2 + k, DIFF_CHANGED);
    for (int k = m; k < m1; ++k)
        rows.emplace_back(o1 + s1 + k, -1, DIFF_ONE_SIDE);
    for (int k = m; k < m2; ++k)
        rows.emplace_back(-1, o2 + s2 + k, DIFF_ONE_SIDE);
}

bool CSequenceDiffCore::TieWins(const TCommonRun& e, const TCommonRun& g, int p1, int p2, int L2, int o1,
                                int o2) const
{
    if (m_pTieBreak && m_pTieBreak->CompareLinePairs(e.start1 + o1, e.start2 + o2, g.start1 + o1, g.start2 + o2) == 1)
        return true;
    if (!m_bCloseness)
        return g.start1 >= e.start1 && g.start2 >= e.start2;
    const int corner = L2 + p1 - p2 - 1;
    const int de = L2 + e.start1 - e.start2 - 1;
    const int dg = L2 + g.start1 - g.start2 - 1;
    return std::abs(de - corner) < std::abs(dg - corner);
}

// Only the runs of the greatest length can end up best: the first of them met takes
// over from anything shorter, and the rest are weighed against it in order.
int CSequenceDiffCore::PickBestRun(int begin, int end, int maxLength, int p1, int p2, int L2, int o1, int o2) const
{
    int best = -1;
    for (int idx = begin; idx < end; ++idx) {
        const int id = m_RunOrder[idx];
        const TCommonRun& e = m_Runs[id];
        if (e.length != maxLength)
            continue;
        if (best < 0) {
            best = id;
            continue;
        }
        const TCommonRun& g = m_Runs[best];
        if (e.weak == g.weak) {
            if (TieWins(e, g, p1, p2, L2, o1, o2))
                best = id;
        } else if (!e.weak && g.weak) {
            best = id;
        }
    }
    return best;
}

void CSequenceDiffCore::SetBest(TSplitTask& task, int run) const
{
    if (run < 0) {
        task.bestLength = 0;
        return;
    }
    const TCommonRun& e = m_Runs[run];
    task.bestLength = e.length;
    task.best1 = e.start1;
    task.best2 = e.start2;
    task.bestWeak = e.weak;
}

// The weak-run rule looks at a run over the whole remainder: at most 4 elements, all of
// them small.
bool CSequenceDiffCore::IsWeakSegment(int first1, int length) const
{
    if (!(m_Options & SEQDIFF_WEAK_RUN_RULE) || length > 4)
        return false;
    for (int k = 0; k < length; ++k)
        if (!m_Small1[static_cast<size_t>(first1 + k)])
            return false;
    return true;
}

// A range's runs are the parts within it of the runs over the whole remainder: the
// first run of its corner's diagonal starts at the corner exactly when that run holds
// the corner pair.
bool CSequenceDiffCore::FindCornerRun(const TSplitTask& task, int L1, int L2, int& length, bool& weak)
{
    const auto d = static_cast<size_t>(L2 + task.s1 - task.s2 - 1);
    if (m_FirstStart[d] == FirstRunUnknown)
        FindFirstRunOfDiagonal(d, L1, L2);
    const int first = m_FirstStart[d];
    if (first < 0 || first > task.s1)
        return false;
    const int last = first + m_FirstLength[d] - 1;
    if (last < task.s1)
        return false;
    length = std::min({last, task.e1, task.s1 + task.e2 - task.s2}) - task.s1 + 1;
    weak = IsWeakSegment(first, last - first + 1);
    return true;
}

void CSequenceDiffCore::FindFirstRunOfDiagonal(size_t d, int L1, int L2)
{
    const int shift = static_cast<int>(d) - L2 + 1; // i - j on the diagonal
    int i = std::max(0, shift);
    const int end = std::min(L1, L2 + shift);
    while (i < end && !IsEqualPair(i, i - shift))
        ++i;
    if (i == end) {
        m_FirstStart[d] = -1;
        return;
    }
    int last = i;
    while (last + 1 < end && IsEqualPair(last + 1, last + 1 - shift))
        ++last;
    m_FirstStart[d] = i;
    m_FirstLength[d] = last - i + 1;
}

// The maximal runs on each diagonal, row by row, keeping the long ones and the first of
// each diagonal.
void CSequenceDiffCore::ScanLongRuns(int L1, int L2)
{
    // Within a row the columns are taken from the right so that the
    // previous row's marks are still there when read.
    m_ColumnLength.resize(static_cast<size_t>(L2));
    for (int i = 0; i < L1; ++i) {
        const int c = m_Class1[static_cast<size_t>(i)];
        if (c < 0)
            continue;
        for (int p = m_ClassBegin[static_cast<size_t>(c) + 1]; p-- > m_ClassBegin[static_cast<size_t>(c)];) {
            const auto j = static_cast<size_t>(m_Positions[static_cast<size_t>(p)]);
            int run = -1;
            int length = 1;
            if (i > 0 && j > 0 && m_ColumnRow[j - 1] == i - 1) {
                run = m_ColumnRun[j - 1];
                length = m_ColumnLength[j - 1] + 1;
            }
            if (run >= 0) {
                ++m_Runs[static_cast<size_t>(run)].length;
            } else if (length == LongRun) {
                run = static_cast<int>(m_Runs.size());
                m_Runs.push_back({i - LongRun + 1, static_cast<int>(j) - LongRun + 1, LongRun, false});
            }
            const auto d = static_cast<size_t>(L2 + i - static_cast<int>(j) - 1);
            if (length == 1 && m_FirstStart[d] < 0)
                m_FirstStart[d] = i;
            if (m_FirstStart[d] == i - length + 1)
                m_FirstLength[d] = length;
            m_ColumnRow[j] = i;
            m_ColumnRun[j] = run;
            m_ColumnLength[j] = length;
        }
    }
}

int CSequenceDiffCore::ScanRunsByBlocks(int s1, int e1, int s2, int e2, int L2, int blockRows, int classCount)
{
    const int width = e2 - s2 + 1;
    const size_t words = static_cast<size_t>(width + 63) / 64 + 1; // one spare word of zeros
    // A bit set per class met among the range's columns only: many classes of a sparse
    // remainder have none there.
    if (m_SlotOfClass.size() < static_cast<size_t>(classCount))
        m_SlotOfClass.assign(static_cast<size_t>(classCount), -1);
    int slots = 0;
    for (int j = s2; j <= e2; ++j) {
        int& slot = m_SlotOfClass[static_cast<size_t>(m_Class2[static_cast<size_t>(j)])];
        if (slot < 0)
            slot = slots++;
    }
    m_ClassBits.assign(static_cast<size_t>(slots) * words, 0);
    for (int j = s2; j <= e2; ++j)
        m_ClassBits[static_cast<size_t>(m_SlotOfClass[static_cast<size_t>(m_Class2[static_cast<size_t>(j)])]) * words +
                    static_cast<size_t>(j - s2) / 64] |= std::uint64_t{1} << ((j - s2) % 64);
    // The slot of a side-1 element's class, -1 when no column of the range holds it.
    auto slotOfRow = [&](int i) {
        const int c = m_Class1[static_cast<size_t>(i)];
        return c >= 0 ? m_SlotOfClass[static_cast<size_t>(c)] : -1;
    };
    const size_t lowest = static_cast<size_t>(L2 + s1 - e2 - 1);
    std::fill(m_ActiveRun.begin() + static_cast<std::ptrdiff_t>(lowest),
              m_ActiveRun.begin() + static_cast<std::ptrdiff_t>(L2 + e1 - s2), -1);
    const int wanted = 2 * blockRows - 1;
    const int firstRun = static_cast<int>(m_Runs.size());
    m_BlockBits.resize(words);
    for (int r = s1; r + blockRows - 1 <= e1; r += blockRows) {
        // Bit x: the pairs (r + k, s2 + x + k) are equal for every k of the block. Only
        // the words between the first and the last that still hold a bit are looked at.
        const int c0 = slotOfRow(r);
        if (c0 < 0)
            continue;
        std::copy_n(&m_ClassBits[static_cast<size_t>(c0) * words], words, m_BlockBits.begin());
        size_t lo = 0, hi = words - 1; // [lo, hi)
        for (int k = 1; k < blockRows && lo < hi; ++k) {
            const int c = slotOfRow(r + k);
            if (c < 0) {
                hi = lo;
                break;
            }
            const std::uint64_t* row = &m_ClassBits[static_cast<size_t>(c) * words];
            for (size_t w = lo; w < hi; ++w)
                m_BlockBits[w] &= (row[w] >> k) | (row[w + 1] << (64 - k));
            while (lo < hi && m_BlockBits[lo] == 0)
                ++lo;
            while (hi > lo && m_BlockBits[hi - 1] == 0)
                --hi;
        }
        for (size_t w = lo; w < hi; ++w) {
            for (std::uint64_t x = m_BlockBits[w]; x; x &= x - 1) {
                const int j = s2 + static_cast<int>(w * 64) + __builtin_ctzll(x);
                if (j + blockRows - 1 > e2)
                    break;
                const auto d = static_cast<size_t>(L2 + r - j - 1);
                if (m_ActiveRun[d] >= r)
                    continue;
                int a = r, b = j;
                while (a > s1 && b > s2 && IsEqualPair(a - 1, b - 1)) {
                    --a;
                    --b;
                }
                int last = r + blockRows - 1;
                while (last < e1 && j + (last + 1 - r) <= e2 && IsEqualPair(last + 1, j + (last + 1 - r)))
                    ++last;
                m_ActiveRun[d] = last;
                if (last - a + 1 >= wanted)
                    m_Runs.push_back({a, b, last - a + 1, false});
            }
        }
    }
    for (int j = s2; j <= e2; ++j)
        m_SlotOfClass[static_cast<size_t>(m_Class2[static_cast<size_t>(j)])] = -1;
    return static_cast<int>(m_Runs.size()) - firstRun;
}

void CSequenceDiffCore::OrderRuns(int firstRun, int s1, int e1, int s2, int e2, int& listBegin, int& listEnd)
{
    const int lastRun = static_cast<int>(m_Runs.size());
    listBegin = static_cast<int>(m_RunOrder.size());
    const int runCount = lastRun - firstRun;
    // In (diagonal, position) order. The runs were made row by row, so those of one
    // diagonal already come in order along it: when the range has not many more
    // diagonals than runs, one counting pass by diagonal sorts them.
    const int lowest = s1 - e2;
    const int diagonals = (e1 - s1) + (e2 - s2) + 1;
    if (runCount > 1 && diagonals <= 4 * runCount + 64) {
        m_Scratch.assign(static_cast<size_t>(diagonals) + 1, 0);
        for (int id = firstRun; id < lastRun; ++id)
            ++m_Scratch[static_cast<size_t>(m_Runs[id].start1 - m_Runs[id].start2 - lowest + 1)];
        for (int d = 0; d < diagonals; ++d)
            m_Scratch[static_cast<size_t>(d) + 1] += m_Scratch[static_cast<size_t>(d)];
        m_RunOrder.resize(static_cast<size_t>(listBegin + runCount));
        for (int id = firstRun; id < lastRun; ++id)
            m_RunOrder[static_cast<size_t>(
                listBegin + m_Scratch[static_cast<size_t>(m_Runs[id].start1 - m_Runs[id].start2 - lowest)]++)] = id;
    } else {
        for (int id = firstRun; id < lastRun; ++id)
            m_RunOrder.push_back(id);
        std::sort(m_RunOrder.begin() + listBegin, m_RunOrder.end(), [&](int x, int y) {
            const TCommonRun& a = m_Runs[x];
            const TCommonRun& b = m_Runs[y];
            const int da = a.start1 - a.start2;
            const int db = b.start1 - b.start2;
            return da != db ? da < db : a.start1 < b.start1;
        });
    }
    listEnd = static_cast<int>(m_RunOrder.size());
}

void CSequenceDiffCore::FindRunsOfRange(TSplitTask& task, int L1, int L2, int o1, int o2, bool bTop)
{
    const int s1 = task.s1, e1 = task.e1, s2 = task.s2, e2 = task.e2;
    const double area = static_cast<double>(e1 - s1 + 1) * (e2 - s2 + 1);
    // A range whose list was whole from blocks of some size tries blocks a quarter as long.
    const int before = (task.longRun + 1) / 2;
    const int blockRows = before > FewestBlockRows ? std::max(before / 4, FewestBlockRows) : 0;
    if (blockRows >= FewestBlockRows && area * m_Density > EnumeratedArea && e1 - s1 + 1 >= 2 * blockRows &&
        e2 - s2 + 1 >= 2 * blockRows) {
        const int firstRun = static_cast<int>(m_Runs.size());
        task.longRun = 2 * blockRows - 1;
        if (ScanRunsByBlocks(s1, e1, s2, e2, L2, blockRows, m_ClassCount) > 0) {
            int longest = 0;
            for (int id = firstRun; id < static_cast<int>(m_Runs.size()); ++id)
                longest = std::max(longest, m_Runs[static_cast<size_t>(id)].length);
            OrderRuns(firstRun, s1, e1, s2, e2, task.listBegin, task.listEnd);
            task.mode = RUNS_LONG;
            SetBest(task, bTop ? FirstLongestRun(longest)
                               : PickBestRun(task.listBegin, task.listEnd, longest, s1, s2, L2, o1, o2));
            return;
        }
        // None that long: shorter blocks still.
        FindRunsOfRange(task, L1, L2, o1, o2, bTop);
        return;
    }
    const int longest = EnumerateRuns(s1, e1, s2, e2, L1, L2, task.listBegin, task.listEnd);
    task.mode = RUNS_COMPLETE;
    SetBest(task, bTop ? FirstLongestRun(longest)
            : longest > 0 ? PickBestRun(task.listBegin, task.listEnd, longest, s1, s2, L2, o1, o2)
                          : -1);
}

// The longest run of the remainder; among equals the first in row order, then column order.
int CSequenceDiffCore::FirstLongestRun(int longest) const
{
    int best = -1;
    for (int id = 0; id < static_cast<int>(m_Runs.size()); ++id) {
        const TCommonRun& e = m_Runs[static_cast<size_t>(id)];
        if (e.length == longest && longest > 0 &&
            (best < 0 || e.start1 < m_Runs[static_cast<size_t>(best)].start1 ||
             (e.start1 == m_Runs[static_cast<size_t>(best)].start1 &&
              e.start2 < m_Runs[static_cast<size_t>(best)].start2)))
            best = id;
    }
    return best;
}

void CSequenceDiffCore::NoteFirstRuns(int firstRun, int L1, int L2)
{
    m_FirstStart.assign(static_cast<size_t>(L1 + L2 - 1), -1);
    m_FirstLength.resize(static_cast<size_t>(L1 + L2 - 1));
    for (int id = firstRun; id < static_cast<int>(m_Runs.size()); ++id) {
        const TCommonRun& e = m_Runs[id];
        const auto d = static_cast<size_t>(L2 + e.start1 - e.start2 - 1);
        if (m_FirstStart[d] < 0) {
            m_FirstStart[d] = e.start1;
            m_FirstLength[d] = e.length;
        }
    }
}

int CSequenceDiffCore::EnumerateRuns(int s1, int e1, int s2, int e2, int L1, int L2, int& listBegin, int& listEnd)
{
    const int firstRun = static_cast<int>(m_Runs.size());
    for (int i = s1; i <= e1; ++i) {
        const int c = m_Class1[static_cast<size_t>(i)];
        if (c < 0)
            continue;
        const int* begin = m_Positions.data() + m_ClassBegin[static_cast<size_t>(c)];
        const int* end = m_Positions.data() + m_ClassBegin[static_cast<size_t>(c) + 1];
        // From the right, so that the previous row's marks are still there when read.
        for (const int* p = std::upper_bound(begin, end, e2); p-- > begin && *p >= s2;) {
            const int j = *p;
            int run;
            if (i > s1 && j > s2 && m_ColumnRow[static_cast<size_t>(j) - 1] == i - 1) {
                run = m_ColumnRun[static_cast<size_t>(j) - 1];
                ++m_Runs[run].length;
            } else {
                run = static_cast<int>(m_Runs.size());
                m_Runs.push_back({i, j, 1, false});
            }
            m_ColumnRow[static_cast<size_t>(j)] = i;
            m_ColumnRun[static_cast<size_t>(j)] = run;
        }
    }
    int longest = 0;
    const int lastRun = static_cast<int>(m_Runs.size());
    for (int id = firstRun; id < lastRun; ++id) {
        TCommonRun& e = m_Runs[id];
        longest = std::max(longest, e.length);
        if (!(m_Options & SEQDIFF_WEAK_RUN_RULE) || e.length > 4)
            continue;
        // How far the run reaches beyond the range, as far as it matters.
        int first1 = e.start1;
        int length = e.length;
        for (int i = e.start1 - 1, j = e.start2 - 1; length <= 4 && i >= 0 && j >= 0 && IsEqualPair(i, j); --i, --j) {
            first1 = i;
            ++length;
        }
        for (int i = e.start1 + e.length, j = e.start2 + e.length; length <= 4 && i < L1 && j < L2 && IsEqualPair(i, j);
             ++i, ++j)
            ++length;
        e.weak = IsWeakSegment(first1, length);
    }
    OrderRuns(firstRun, s1, e1, s2, e2, listBegin, listEnd);
    return longest;
}

// Splits the runs of a range between the range before its anchor and the range after
// it, cutting each to the part that lies inside. A run that starts in the before-range
// ends up wholly inside it; a run that ends in the after-range is cut from the front.
// Every other run of the range can never be used again (no run can reach from the
// before-range to the after-range: it would be longer than the anchor). The relative
// order of the runs is kept, so ties are met in the same order as along the diagonals.
void CSequenceDiffCore::PartitionRuns(const TSplitTask& task, int c1, int c2, int b, int L2, int o1, int o2,
                                      TSplitTask& before, TSplitTask& after)
{
    const int be1 = c1 - 1;
    const int be2 = c2 - 1;
    const int as1 = c1 + b;
    const int as2 = c2 + b;
    int write = task.listBegin;
    int maxBefore = 0;
    int maxAfter = 0;
    m_Scratch.clear();
    for (int idx = task.listBegin; idx < task.listEnd; ++idx) {
        const int id = m_RunOrder[idx];
        TCommonRun& e = m_Runs[id];
        if (e.start1 >= task.s1 && e.start1 <= be1 && e.start2 >= task.s2 && e.start2 <= be2) {
            if (e.start1 + e.length - 1 > be1 || e.start2 + e.length - 1 > be2)
                e.length = std::min(be1 - e.start1, be2 - e.start2) + 1;
            m_RunOrder[write++] = id;
            maxBefore = std::max(maxBefore, e.length);
            continue;
        }
        const int f1 = e.start1 + e.length - 1;
        const int f2 = e.start2 + e.length - 1;
        if (f1 >= as1 && f1 <= task.e1 && f2 >= as2 && f2 <= task.e2) {
            if (e.start1 < as1 || e.start2 < as2) {
                const int n = std::min(f1 - as1, f2 - as2) + 1;
                e.start1 = f1 - n + 1;
                e.start2 = f2 - n + 1;
                e.length = n;
            }
            m_Scratch.push_back(id);
            maxAfter = std::max(maxAfter, e.length);
        }
    }
    before.listBegin = task.listBegin;
    before.listEnd = write;
    std::copy(m_Scratch.begin(), m_Scratch.end(), m_RunOrder.begin() + write);
    after.listBegin = write;
    after.listEnd = write + static_cast<int>(m_Scratch.size());

    // A list of long runs only is whole for a range whose longest run is long; a range
    // without one finds all its runs when its turn comes.
    auto finish = [&](TSplitTask& part, int longest) {
        part.mode = task.mode;
        part.longRun = task.longRun;
        if (task.mode == RUNS_LONG && longest < task.longRun) {
            part.mode = RUNS_MISSING;
            return;
        }
        SetBest(part, longest > 0 ? PickBestRun(part.listBegin, part.listEnd, longest, part.s1, part.s2, L2, o1, o2)
                                  : -1);
    };
    finish(before, maxBefore);
    finish(after, maxAfter);
}

void CSequenceDiffCore::SplitAtLongestRun(int L1, int L2, int o1, int o2, const TSplitTask& top,
                                          TDiffItemVector& rows)
{
    m_Tasks.clear();
    m_Tasks.push_back(top);
    while (!m_Tasks.empty()) {
        TSplitTask task = m_Tasks.back();
        m_Tasks.pop_back();
        const int s1 = task.s1, e1 = task.e1, s2 = task.s2, e2 = task.e2;

        if (s1 > e1 || s2 > e2) {
            if (s1 > e1 && s2 <= e2) {
                for (int k = s2; k <= e2; ++k)
                    rows.emplace_back(-1, o2 + k, DIFF_ONE_SIDE);
            } else if (s2 > e2 && s1 <= e1) {
                for (int k = s1; k <= e1; ++k)
                    rows.emplace_back(o1 + k, -1, DIFF_ONE_SIDE);
            }
            continue;
        }
        if (task.mode == RUNS_MISSING)
            FindRunsOfRange(task, L1, L2, o1, o2, false);

        int b = task.bestLength;
        if ((b <= m_MinRunLength && L2 > m_MinRunLength) || b == 0) {
            EmitUnmatchedRange(s1, e1, s2, e2, o1, o2, rows);
            continue;
        }
        // The weak-run test compares the range's relative start with the remainder's
        // absolute offsets, so a weak anchor is taken at the top only for a remainder
        // that starts at the very beginning of both sequences.
        if (task.bestWeak && !(s1 >= e1 || s2 >= e2 || (s1 == o1 && s2 == o2))) {
            EmitUnmatchedRange(s1, e1, s2, e2, o1, o2, rows);
            continue;
        }
        int c1 = task.best1;
        int c2 = task.best2;
        bool weak = task.bestWeak;
        if (m_Options & SEQDIFF_PREFER_CORNER_RUN) {
            int length;
            bool cornerWeak;
            if (FindCornerRun(task, L1, L2, length, cornerWeak)) {
                c1 = s1;
                c2 = s2;
                b = length;
                weak = cornerWeak;
            }
        }

        if (c2 == s2 && c2 + b - 1 == e2) {
            for (int k = s1; k < c1; ++k)
                rows.emplace_back(o1 + k, -1, DIFF_ONE_SIDE);
            for (int k = 0; k < b; ++k)
                rows.emplace_back(o1 + c1 + k, o2 + c2 + k, DIFF_IDENTICAL);
            for (int k = c1 + b; k <= e1; ++k)
                rows.emplace_back(o1 + k, -1, DIFF_ONE_SIDE);
            continue;
        }
        if (c1 == s1 && c1 + b - 1 == e1) {
            for (int k = s2; k < c2; ++k)
                rows.emplace_back(-1, o2 + k, DIFF_ONE_SIDE);
            for (int k = 0; k < b; ++k)
                rows.emplace_back(o1 + c1 + k, o2 + c2 + k, DIFF_IDENTICAL);
            for (int k = c2 + b; k <= e2; ++k)
                rows.emplace_back(-1, o2 + k, DIFF_ONE_SIDE);
            continue;
        }

        TSplitTask before{s1, c1 - 1, s2, c2 - 1, 0, 0, 0, false, task.mode, 0, 0};
        TSplitTask after{c1 + b, e1, c2 + b, e2, 0, 0, 0, false, task.mode, 0, 0};
        PartitionRuns(task, c1, c2, b, L2, o1, o2, before, after);
        const TSplitTask run{c1, c1 + b - 1, c2, c2 + b - 1, b, c1, c2, weak, RUNS_COMPLETE, 0, 0};
        // Last pushed is done first: before, then the run, then after.
        m_Tasks.push_back(after);
        m_Tasks.push_back(run);
        m_Tasks.push_back(before);
    }
}

// Takes back the change region a window ends in, so that the next window diffs it again
// with what follows: a deletion or insertion longer than a window continues there
// instead of being cut short.
void CSequenceDiffCore::ResumeAfterWindow(int& start1, int& start2, TDiffItemVector& rows, int limit,
                                          size_t firstRow) const
{
    int identical = 0;
    int differing = 0;
    int regionLeft = -1, regionRight = -1;
    int identicalLeft = -1, identicalRight = -1;
    for (size_t idx = rows.size(); idx-- > firstRow;) {
        const TDiffItem& row = rows[idx];
        if (row.kind == DIFF_IDENTICAL) {
            if (differing > 0)
                break;
            ++identical;
            identicalLeft = row.left;
            identicalRight = row.right;
            continue;
        }
        if (row.left >= 0)
            regionLeft = row.left;
        if (row.right >= 0)
            regionRight = row.right;
        if (++differing == limit + 1)
            break;
    }
    if (identical >= differing)
        return;
    const int left = regionLeft >= 0 ? regionLeft : identicalLeft;
    const int right = regionRight >= 0 ? regionRight : identicalRight;
    if (left >= 0)
        start1 = left;
    if (right >= 0)
        start2 = right;
    rows.resize(rows.size() - static_cast<size_t>(identical + differing));
}

template <class T>
bool TSequenceDiff<T>::AreEqual(int index1, int index2) const
{
    if (m_bWholeClasses) {
        const int c = m_Whole1[index1 - m_WholeStart1];
        return c >= 0 && c == m_Whole2[index2 - m_WholeStart2];
    }
    return m_pSeq1[index1] == m_pSeq2[index2] && (!m_pCheck || CheckEqual(1, index1, 2, index2));
}

template <class T>
template <class TSettled>
void TSequenceDiff<T>::DiffWindows(const T* seq1, int end1, int start1, const T* seq2, int end2, int start2,
                                   TDiffItemVector& rows, TSettled settled)
{
    m_pSeq1 = seq1;
    m_pSeq2 = seq2;
    m_bWholeClassesKept = false;
    if (m_WindowLength == 0 || end1 == 0 || end2 == 0 || end1 - start1 <= m_WindowLength ||
        end2 - start2 <= m_WindowLength) {
        DiffRange(end1, start1, end2, start2, rows);
        return;
    }
    std::vector<TSyncPoint> sync;
    const double equalPairs = FindSyncPoints(start1, end1, start2, end2, sync);
    m_bWholeClasses = true;
    const int windowLength = WindowLengthForDensity(m_WindowLength, equalPairs, end1 - start1, end2 - start2);
    size_t windowFirstRow = rows.size();
    DiffWindowsBetweenSyncPoints(
        windowLength, sync, end1, start1, end2, start2,
        [&](int e1, int s1, int e2, int s2) {
            // The window before took back what it ends in: all rows so far are final.
            settled(rows);
            windowFirstRow = rows.size();
            DiffRange(e1, s1, e2, s2, rows);
        },
        [&](int& s1, int& s2, int limit) { ResumeAfterWindow(s1, s2, rows, limit, windowFirstRow); });
    m_bWholeClasses = false;
    m_bWholeClassesKept = true;
}

template <class T>
void TSequenceDiff<T>::DiffInWindows(const T* seq1, int end1, int start1, const T* seq2, int end2, int start2,
                                     TDiffItemVector& rows)
{
    DiffWindows(seq1, end1, start1, seq2, end2, start2, rows, [](TDiffItemVector&) {});
}

template <class T>
size_t TSequenceDiff<T>::DiffInWindowsPlain(const T* seq1, int end1, int start1, const T* seq2, int end2, int start2,
                                            TPlainRowVector& plain)
{
    size_t identical = 0;
    auto settle = [&](TDiffItemVector& rows) {
        for (const TDiffItem& row : rows) {
            plain.push_back({row.left, row.right, row.kind});
            identical += row.kind == DIFF_IDENTICAL;
        }
        rows.clear();
    };
    TDiffItemVector rows;
    DiffWindows(seq1, end1, start1, seq2, end2, start2, rows, settle);
    settle(rows);
    return identical;
}

template <class T>
bool TSequenceDiff<T>::TakeWholeClasses(std::vector<int>& classes1, std::vector<int>& classes2)
{
    if (!m_bWholeClassesKept)
        return false;
    classes1 = std::move(m_Whole1);
    classes2 = std::move(m_Whole2);
    m_Whole1.clear();
    m_Whole2.clear();
    m_bWholeClassesKept = false;
    return true;
}

template <class T>
void TSequenceDiff<T>::DiffRange(int end1, int start1, int end2, int start2, TDiffItemVector& rows)
{
    if (end1 <= 0 && end2 <= 0)
        return;
    if ((m_Options & SEQDIFF_TRIM_PREFIX) && end1 >= 1 && end2 >= 1) {
        while (start1 < end1 && start2 < end2 && AreEqual(start1, start2)) {
            rows.emplace_back(start1, start2, DIFF_IDENTICAL);
            ++start1;
            ++start2;
        }
    }
    int suffix = 0;
    if ((m_Options & SEQDIFF_TRIM_SUFFIX) && end1 >= 1 && end2 >= 1) {
        while (end1 - 1 >= start1 && end2 - 1 >= start2 && AreEqual(end1 - 1, end2 - 1)) {
            --end1;
            --end2;
            ++suffix;
        }
    }
    DiffRemainder(start1, end1, start2, end2, rows);
    for (int k = 0; k < suffix; ++k)
        rows.emplace_back(end1 + k, end2 + k, DIFF_IDENTICAL);
}

template <class T>
void TSequenceDiff<T>::DiffRemainder(int start1, int end1, int start2, int end2, TDiffItemVector& rows)
{
    if (end1 < 1 && end2 < 1)
        return;
    if (start1 == end1) {
        for (int k = start2; k < end2; ++k)
            rows.emplace_back(-1, k, DIFF_ONE_SIDE);
        return;
    }
    if (start2 == end2) {
        for (int k = start1; k < end1; ++k)
            rows.emplace_back(k, -1, DIFF_ONE_SIDE);
        return;
    }
    const int L1 = end1 - start1;
    const int L2 = end2 - start2;
    TSplitTask top{0, L1 - 1, 0, L2 - 1, 0, 0, 0, false, RUNS_COMPLETE, 0, 0};
    FindLongestCommonRun(start1, L1, start2, L2, top);
    SplitAtLongestRun(L1, L2, start1, start2, top, rows);
}

namespace {
inline size_t HashSlot(std::uint32_t value, size_t mask)
{
    return (static_cast<size_t>(value) * 0x9E3779B97F4A7C15ull >> 29) & mask;
}
} // namespace

template <class T>
void TSequenceDiff<T>::GrowValueSlots(size_t capacity)
{
    std::vector<TValueSlot> held(capacity, TValueSlot{0, -1});
    held.swap(m_ValueSlots);
    const size_t mask = capacity - 1;
    for (const TValueSlot& entry : held) {
        if (entry.head < 0)
            continue;
        size_t slot = HashSlot(entry.value, mask);
        while (m_ValueSlots[slot].head >= 0)
            slot = (slot + 1) & mask;
        m_ValueSlots[slot] = entry;
    }
}

template <class T>
void TSequenceDiff<T>::FindLongestCommonRun(int start1, int L1, int start2, int L2, TSplitTask& top)
{
    // The index: side-2 positions of each class, in ascending order.
    int classCount = 0;
    m_Class2.resize(L2);
    m_Class1.resize(L1);
    if (m_bWholeClasses) {
        // A window of a long diff: its elements were told apart once for the whole
        // range, so the classes are renumbered and no text is compared again.
        m_LocalOfWhole.resize(static_cast<size_t>(m_WholeClassCount), -1);
        for (int j = 0; j < L2; ++j) {
            int& local = m_LocalOfWhole[static_cast<size_t>(m_Whole2[start2 + j - m_WholeStart2])];
            if (local < 0)
                local = classCount++;
            m_Class2[j] = local;
        }
        for (int i = 0; i < L1; ++i) {
            const int whole = m_Whole1[start1 + i - m_WholeStart1];
            m_Class1[i] = whole >= 0 ? m_LocalOfWhole[static_cast<size_t>(whole)] : -1;
        }
        for (int j = 0; j < L2; ++j)
            m_LocalOfWhole[static_cast<size_t>(m_Whole2[start2 + j - m_WholeStart2])] = -1;
    } else {
        classCount = BuildClasses(start1, L1, start2, L2);
    }
    m_ClassBegin.assign(classCount + 1, 0);
    for (int j = 0; j < L2; ++j)
        ++m_ClassBegin[m_Class2[j] + 1];
    for (int c = 0; c < classCount; ++c)
        m_ClassBegin[c + 1] += m_ClassBegin[c];
    m_Positions.resize(L2);
    m_ColumnRun.assign(m_ClassBegin.begin(), m_ClassBegin.end() - 1); // fill cursors
    for (int j = 0; j < L2; ++j)
        m_Positions[m_ColumnRun[m_Class2[j]]++] = j;

    const bool weakRule = (m_Options & SEQDIFF_WEAK_RUN_RULE) != 0;
    m_Small1.resize(static_cast<size_t>(L1));
    if (weakRule)
        for (int i = 0; i < L1; ++i)
            m_Small1[static_cast<size_t>(i)] = static_cast<std::uint32_t>(m_pSeq1[start1 + i]) <= 100;
    m_Runs.clear();
    m_RunOrder.clear();
    m_ColumnRow.assign(static_cast<size_t>(L2), -1);
    m_ColumnRun.resize(static_cast<size_t>(L2));

    // A small remainder takes all its runs at once.
    if (static_cast<long long>(L1) * L2 <= 256) {
        const int longest = EnumerateRuns(0, L1 - 1, 0, L2 - 1, L1, L2, top.listBegin, top.listEnd);
        NoteFirstRuns(0, L1, L2);
        top.mode = RUNS_COMPLETE;
        SetBest(top, FirstLongestRun(longest));
        return;
    }

    const int diagonals = L1 + L2 - 1;
    m_FirstStart.assign(static_cast<size_t>(diagonals), -1);
    m_FirstLength.resize(static_cast<size_t>(diagonals));
    // Equal pairs cost a step each when taken one by one, a row a step per 64 columns
    // when taken as bits: a dense remainder goes by bits.
    double pairs = 0;
    for (int i = 0; i < L1; ++i)
        if (m_Class1[static_cast<size_t>(i)] >= 0)
            pairs += m_ClassBegin[static_cast<size_t>(m_Class1[static_cast<size_t>(i)]) + 1] -
                     m_ClassBegin[static_cast<size_t>(m_Class1[static_cast<size_t>(i)])];
    const double words = (L2 + 64) / 64;
    m_ClassCount = classCount;
    m_Density = pairs / (static_cast<double>(L1) * L2);
    top.longRun = LongRun;
    if (pairs > 0.5 * L1 * words && static_cast<double>(classCount) * words <= (1 << 20) && L1 >= 2 * TopBlockRows &&
        L2 >= 2 * TopBlockRows) {
        std::fill(m_FirstStart.begin(), m_FirstStart.end(), FirstRunUnknown);
        m_ActiveRun.resize(static_cast<size_t>(diagonals));
        ScanRunsByBlocks(0, L1 - 1, 0, L2 - 1, L2, TopBlockRows, classCount);
        top.longRun = 2 * TopBlockRows - 1;
        if (m_Runs.empty()) {
            // None that long: shorter blocks, or all the runs.
            top.mode = RUNS_MISSING;
            FindRunsOfRange(top, L1, L2, start1, start2, true);
            return;
        }
    } else {
        ScanLongRuns(L1, L2);
    }
    if (m_Runs.empty()) {
        // No long run anywhere: all the runs, after all.
        m_ColumnRow.assign(static_cast<size_t>(L2), -1);
        const int longest = EnumerateRuns(0, L1 - 1, 0, L2 - 1, L1, L2, top.listBegin, top.listEnd);
        top.mode = RUNS_COMPLETE;
        SetBest(top, FirstLongestRun(longest));
        return;
    }
    top.mode = RUNS_LONG;
    int longest = 0;
    for (const TCommonRun& e : m_Runs)
        longest = std::max(longest, e.length);
    SetBest(top, FirstLongestRun(longest));

    // Runs by diagonal; within a diagonal they were made in order along it.
    const int runCount = static_cast<int>(m_Runs.size());
    m_DiagonalCount.assign(static_cast<size_t>(diagonals) + 1, 0);
    for (const TCommonRun& e : m_Runs)
        ++m_DiagonalCount[static_cast<size_t>(L2 + e.start1 - e.start2 - 1 + 1)];
    for (int d = 0; d < diagonals; ++d)
        m_DiagonalCount[static_cast<size_t>(d) + 1] += m_DiagonalCount[static_cast<size_t>(d)];
    m_RunOrder.resize(static_cast<size_t>(runCount));
    for (int id = 0; id < runCount; ++id) {
        const TCommonRun& e = m_Runs[static_cast<size_t>(id)];
        m_RunOrder[static_cast<size_t>(m_DiagonalCount[static_cast<size_t>(L2 + e.start1 - e.start2 - 1)]++)] = id;
    }
    top.listBegin = 0;
    top.listEnd = runCount;
}

template <class T>
int TSequenceDiff<T>::BuildClasses(int start1, int L1, int start2, int L2)
{
    // Lines whose texts alone decide (the exact diff without ignore options), all with
    // their records at hand: two elements of equal values are equal when their texts
    // are, which is told here without asking the check, as CheckEqual would tell it.
    if (m_pCheck && m_bLines && m_Lines.bTextDecides && start1 + L1 <= m_Lines.count[0] &&
        start2 + L2 <= m_Lines.count[1]) {
        const CLineInfo* lines[2] = {m_Lines.lines[0], m_Lines.lines[1]};
        return BuildClassesWith(start1, L1, start2, L2, [lines](int side, int index, int representative) {
            const CLineInfo& a = lines[side - 1][index];
            const CLineInfo& b = lines[1][representative];
            const int length = a.GetLength();
            return length == b.GetLength() && SameChars(a.GetText(), b.GetText(), length);
        });
    }
    return BuildClassesWith(start1, L1, start2, L2, [this](int side, int index, int representative) {
        return !m_pCheck || CheckEqual(side, index, 2, representative);
    });
}

template <class T>
template <class TEqual>
int TSequenceDiff<T>::BuildClassesWith(int start1, int L1, int start2, int L2, TEqual equal)
{
    // The table holds every side-2 value at a load of at most a half. A range of few
    // distinct values (blank lines and lone braces) needs only a few slots, and a table
    // sized for all its elements would be megabytes written for nothing: it starts small
    // and moves once to its full size when it fills, as a range of ordinary lines does
    // within its first few thousand.
    size_t full = 16;
    while (full < 2 * static_cast<size_t>(L2))
        full *= 2;
    m_ValueSlots.assign(std::min(full, FirstValueSlots), TValueSlot{0, -1});
    size_t mask = m_ValueSlots.size() - 1;
    size_t values = 0;
    m_Classes.clear();
    m_ClassRepeated.clear();
    // Only side-2 elements start classes: the tables are copied at most once as they grow.
    const size_t mostClasses = static_cast<size_t>(L2);
    ReserveFirstStep(m_Classes, mostClasses);
    ReserveFirstStep(m_ClassRepeated, mostClasses);
    // An element of a known class takes the class the first of its known class found:
    // equal elements always find the same class, the one of the first of them.
    const std::vector<int>* known = m_pKnownClasses;
    auto knownClass = [&](int side, int index) {
        const std::vector<int>& classes = known[side - 1];
        return index < static_cast<int>(classes.size()) ? classes[static_cast<size_t>(index)] : -1;
    };
    if (known) {
        int largest = -1;
        for (int j = 0; j < L2; ++j)
            largest = std::max(largest, knownClass(2, start2 + j));
        m_ClassOfKnown.assign(static_cast<size_t>(largest + 1), -1);
    }
    // The loops read the tables through pointers of their own, taken again whenever a
    // table moves (a new class, the value table grown), so that no store of a class
    // makes the compiler fetch them again.
    const T* const seq1 = m_pSeq1 + start1;
    const T* const seq2 = m_pSeq2 + start2;
    int* const class1 = m_Class1.data();
    int* const class2 = m_Class2.data();
    const TValueSlot* slots = m_ValueSlots.data();
    const TElementClass* classes = m_Classes.data();
    unsigned char* repeated = m_ClassRepeated.data();
    // The slot of a value in the table: the one holding its classes, or the empty one
    // where they would go.
    auto findSlot = [&](std::uint32_t value) {
        size_t slot = HashSlot(value, mask);
        while (slots[slot].head >= 0 && slots[slot].value != value)
            slot = (slot + 1) & mask;
        return slot;
    };
    // The class among those of the slot equal to the element, or -1.
    auto findClass = [&](size_t slot, int side, int index) {
        for (int c = slots[slot].head; c >= 0; c = classes[c].nextSameValue)
            if (equal(side, index, classes[c].representative))
                return c;
        return -1;
    };
    // The table is far larger than the caches and its slots are read in no order: the
    // slot of an element a few places ahead is fetched while this one is looked up.
    const int ahead = 16;
    for (int j = 0; j < L2; ++j) {
        // Elements of known classes mostly take their class without the table.
        if (!known && j + ahead < L2)
            __builtin_prefetch(&slots[HashSlot(static_cast<std::uint32_t>(seq2[j + ahead]), mask)]);
        const int k = known ? knownClass(2, start2 + j) : -1;
        if (k >= 0 && m_ClassOfKnown[static_cast<size_t>(k)] >= 0) {
            class2[j] = m_ClassOfKnown[static_cast<size_t>(k)];
            repeated[class2[j]] = 1;
            continue;
        }
        const auto value = static_cast<std::uint32_t>(seq2[j]);
        size_t slot = findSlot(value);
        int c = findClass(slot, 2, start2 + j);
        if (c < 0) {
            if (slots[slot].head < 0 && 2 * ++values > m_ValueSlots.size() && m_ValueSlots.size() < full) {
                GrowValueSlots(full);
                mask = full - 1;
                slots = m_ValueSlots.data();
                slot = findSlot(value);
            }
            // A side-2 element without an equal starts a class, the newest of its value.
            c = static_cast<int>(m_Classes.size());
            PushWithinFull(m_Classes, mostClasses, TElementClass{value, start2 + j, slots[slot].head});
            PushWithinFull(m_ClassRepeated, mostClasses, static_cast<unsigned char>(0));
            classes = m_Classes.data();
            repeated = m_ClassRepeated.data();
            m_ValueSlots[slot] = {value, c};
        } else {
            repeated[c] = 1;
        }
        class2[j] = c;
        if (k >= 0)
            m_ClassOfKnown[static_cast<size_t>(k)] = c;
    }
    // Side 1 mostly goes along side 2: the element after the last one met that occurs
    // once on side 2 is tried first, and only when it differs is the table read. The
    // classes are those of equal texts, so the class found either way is the same.
    int next2 = 0;
    for (int i = 0; i < L1; ++i) {
        const int k = known ? knownClass(1, start1 + i) : -1;
        if (k >= 0 && k < static_cast<int>(m_ClassOfKnown.size()) && m_ClassOfKnown[static_cast<size_t>(k)] >= 0) {
            class1[i] = m_ClassOfKnown[static_cast<size_t>(k)];
            continue;
        }
        const auto value = static_cast<std::uint32_t>(seq1[i]);
        if (next2 < L2 && static_cast<std::uint32_t>(seq2[next2]) == value && equal(1, start1 + i, start2 + next2)) {
            class1[i] = class2[next2++];
            continue;
        }
        const int c = findClass(findSlot(value), 1, start1 + i);
        class1[i] = c;
        if (c >= 0 && !repeated[c])
            next2 = classes[c].representative - start2 + 1;
    }
    return static_cast<int>(m_Classes.size());
}

template <class T>
double TSequenceDiff<T>::FindSyncPoints(int start1, int end1, int start2, int end2, std::vector<TSyncPoint>& sync)
{
    const int L1 = end1 - start1;
    const int L2 = end2 - start2;
    m_Class2.resize(L2);
    m_Class1.resize(L1);
    const int classCount = BuildClasses(start1, L1, start2, L2);
    // The value table and the class records only served to find the classes: the windows
    // go by the whole range's classes. Their room goes back to the heap for the tables
    // made next (the candidates and their chain); a later diff builds them again.
    std::vector<TValueSlot>().swap(m_ValueSlots);
    std::vector<TElementClass>().swap(m_Classes);
    std::vector<unsigned char>().swap(m_ClassRepeated);
    // Per class: how often on each side, and the side-2 positions in order.
    m_ClassBegin.assign(classCount, 0);
    m_ColumnRun.assign(classCount, 0);
    for (int j = 0; j < L2; ++j)
        ++m_ClassBegin[m_Class2[j]];
    m_DiagonalCount.assign(classCount + 1, 0); // where each class's positions begin
    for (int c = 0; c < classCount; ++c)
        m_DiagonalCount[c + 1] = m_DiagonalCount[c] + m_ClassBegin[c];
    m_Positions.resize(L2);
    m_ColumnRow.assign(m_DiagonalCount.begin(), m_DiagonalCount.end() - 1);
    for (int j = 0; j < L2; ++j)
        m_Positions[m_ColumnRow[m_Class2[j]]++] = start2 + j;
    for (int i = 0; i < L1; ++i)
        if (m_Class1[i] >= 0)
            ++m_ColumnRun[m_Class1[i]];
    m_WholeStart1 = start1;
    m_WholeStart2 = start2;
    m_WholeClassCount = classCount;
    // An element as often on both sides, and rarely, pairs its k-th occurrence on one
    // side with its k-th on the other: a file that holds a part twice still has its
    // places to meet.
    // At most one candidate per element of the shorter side.
    std::vector<TSyncPoint> candidates;
    const size_t mostCandidates = static_cast<size_t>(std::min(L1, L2));
    ReserveFirstStep(candidates, mostCandidates);
    m_ColumnRow.assign(classCount, 0); // occurrences met so far on side 1
    for (int i = 0; i < L1; ++i) {
        const int c = m_Class1[i];
        if (c < 0)
            continue;
        const int k = m_ColumnRow[c]++;
        if (m_ClassBegin[c] == m_ColumnRun[c] && m_ClassBegin[c] <= MaxSyncOccurrences)
            PushWithinFull(candidates, mostCandidates, TSyncPoint{start1 + i, m_Positions[m_DiagonalCount[c] + k]});
    }
    sync = LongestAscendingChain(candidates);
    double equalPairs = 0;
    for (int c = 0; c < classCount; ++c)
        equalPairs += static_cast<double>(m_ClassBegin[c]) * m_ColumnRun[c];
    // The whole range's classes are kept for its windows, which refill m_Class1 and
    // m_Class2 at their own, smaller sizes: the buffers change hands instead of copying.
    m_Whole1.swap(m_Class1);
    m_Whole2.swap(m_Class2);
    return equalPairs;
}

template class TSequenceDiff<wchar_t>;
template class TSequenceDiff<std::uint32_t>;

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
    std::vector<int> tails;
    std::vector<int> previous(candidates.size(), -1);
    for (int c = 0; c < static_cast<int>(candidates.size()); ++c) {
        const int value = candidates[c].index2;
        const auto at = std::lower_bound(tails.begin(), tails.end(), value,
                                         [&](int t, int v) { return candidates[t].index2 < v; });
        if (at != tails.begin())
            previous[c] = *(at - 1);
        if (at == tails.end())
            tails.push_back(c);
        else
            *at = c;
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

// Splits the runs of a range between the range before its anchor and the range after
// it, cutting each to the part that lies inside. A run that starts in the before-range
// ends up wholly inside it; a run that ends in the after-range is cut from the front.
// Every other run of the range can never be used again. The relative order of the runs
// is kept, so ties are met in the same order as along the diagonals.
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

    before.bestLength = maxBefore;
    before.bestRun =
        maxBefore > 0 ? PickBestRun(before.listBegin, before.listEnd, maxBefore, task.s1, task.s2, L2, o1, o2) : -1;
    after.bestLength = maxAfter;
    after.bestRun = maxAfter > 0 ? PickBestRun(after.listBegin, after.listEnd, maxAfter, as1, as2, L2, o1, o2) : -1;
}

void CSequenceDiffCore::SplitAtLongestRun(int L1, int L2, int o1, int o2, int bestLength, int bestRun,
                                          TDiffItemVector& rows)
{
    m_Tasks.clear();
    m_Tasks.push_back({0, L1 - 1, 0, L2 - 1, bestLength, bestRun, 0, static_cast<int>(m_RunOrder.size())});
    while (!m_Tasks.empty()) {
        const TSplitTask task = m_Tasks.back();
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

        int b = task.bestLength;
        int r = task.bestRun;
        if ((b <= m_MinRunLength && L2 > m_MinRunLength) || r < 0) {
            EmitUnmatchedRange(s1, e1, s2, e2, o1, o2, rows);
            continue;
        }
        // The weak-run test compares the range's relative start with the remainder's
        // absolute offsets, so a weak anchor is taken at the top only for a remainder
        // that starts at the very beginning of both sequences.
        if (m_Runs[r].weak && !(s1 >= e1 || s2 >= e2 || (s1 == o1 && s2 == o2))) {
            EmitUnmatchedRange(s1, e1, s2, e2, o1, o2, rows);
            continue;
        }
        if (m_Options & SEQDIFF_PREFER_CORNER_RUN) {
            const int first = m_FirstRunOfDiagonal[L2 + s1 - s2 - 1];
            if (first >= 0 && m_Runs[first].start1 == s1 && m_Runs[first].start2 == s2) {
                r = first;
                b = m_Runs[first].length;
            }
        }
        const int c1 = m_Runs[r].start1;
        const int c2 = m_Runs[r].start2;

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

        TSplitTask before{s1, c1 - 1, s2, c2 - 1, 0, -1, 0, 0};
        TSplitTask after{c1 + b, e1, c2 + b, e2, 0, -1, 0, 0};
        PartitionRuns(task, c1, c2, b, L2, o1, o2, before, after);
        const TSplitTask run{c1, c1 + b - 1, c2, c2 + b - 1, b, r, 0, 0};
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
    return m_pSeq1[index1] == m_pSeq2[index2] && (!m_pCheck || m_pCheck->AreElementsEqual(1, index1, 2, index2));
}

template <class T>
void TSequenceDiff<T>::DiffInWindows(const T* seq1, int end1, int start1, const T* seq2, int end2, int start2,
                                     TDiffItemVector& rows)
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
            windowFirstRow = rows.size();
            DiffRange(e1, s1, e2, s2, rows);
        },
        [&](int& s1, int& s2, int limit) { ResumeAfterWindow(s1, s2, rows, limit, windowFirstRow); });
    m_bWholeClasses = false;
    m_bWholeClassesKept = true;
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
    int bestLength = 0;
    int bestRun = -1;
    FindLongestCommonRun(start1, L1, start2, L2, bestLength, bestRun);
    SplitAtLongestRun(L1, L2, start1, start2, bestLength, bestRun, rows);
}

namespace {
inline size_t HashSlot(std::uint32_t value, size_t mask)
{
    return (static_cast<size_t>(value) * 0x9E3779B97F4A7C15ull >> 29) & mask;
}
} // namespace

// The class of an element among the side-2 classes: same value and, with a check, same
// text as the class's representative. A side-2 element without one starts a new class.
template <class T>
int TSequenceDiff<T>::FindClass(int side, int index, std::uint32_t value) const
{
    const size_t mask = m_ClassOfValueSlot.size() - 1;
    for (size_t slot = HashSlot(value, mask);; slot = (slot + 1) & mask) {
        const int head = m_ClassOfValueSlot[slot];
        if (head < 0)
            return -1;
        if (m_Classes[head].value != value)
            continue;
        for (int c = head; c >= 0; c = m_Classes[c].nextSameValue) {
            if (!m_pCheck || m_pCheck->AreElementsEqual(side, index, 2, m_Classes[c].representative))
                return c;
        }
        return -1;
    }
}

template <class T>
int TSequenceDiff<T>::AddClass(int index2, std::uint32_t value)
{
    const size_t mask = m_ClassOfValueSlot.size() - 1;
    size_t slot = HashSlot(value, mask);
    while (m_ClassOfValueSlot[slot] >= 0 && m_Classes[m_ClassOfValueSlot[slot]].value != value)
        slot = (slot + 1) & mask;
    const int id = static_cast<int>(m_Classes.size());
    m_Classes.push_back({value, index2, m_ClassOfValueSlot[slot]});
    m_ClassOfValueSlot[slot] = id;
    return id;
}

template <class T>
void TSequenceDiff<T>::FindLongestCommonRun(int start1, int L1, int start2, int L2, int& bestLength, int& bestRun)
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

    // The maximal runs on each diagonal, row by row. Within a row the columns are taken
    // from the right so that the previous row's marks are still there when read.
    const bool weakRule = (m_Options & SEQDIFF_WEAK_RUN_RULE) != 0;
    m_Runs.clear();
    m_ColumnRow.assign(L2, -1);
    m_ColumnRun.resize(L2);
    for (int i = 0; i < L1; ++i) {
        const int c = m_Class1[i];
        if (c < 0)
            continue;
        const bool small = static_cast<std::uint32_t>(m_pSeq1[start1 + i]) <= 100;
        for (int p = m_ClassBegin[c + 1]; p-- > m_ClassBegin[c];) {
            const int j = m_Positions[p];
            int run;
            if (i > 0 && j > 0 && m_ColumnRow[j - 1] == i - 1) {
                run = m_ColumnRun[j - 1];
                TCommonRun& e = m_Runs[run];
                ++e.length;
                if (e.weak && (e.length > 4 || !small))
                    e.weak = false;
            } else {
                run = static_cast<int>(m_Runs.size());
                m_Runs.push_back({i, j, 1, weakRule && small});
            }
            m_ColumnRow[j] = i;
            m_ColumnRun[j] = run;
        }
    }

    // The longest run; among equals the first in row order, then column order.
    bestLength = 0;
    bestRun = -1;
    const int runCount = static_cast<int>(m_Runs.size());
    for (int id = 0; id < runCount; ++id) {
        const TCommonRun& e = m_Runs[id];
        if (e.length > bestLength ||
            (e.length == bestLength &&
             (e.start1 < m_Runs[bestRun].start1 ||
              (e.start1 == m_Runs[bestRun].start1 && e.start2 < m_Runs[bestRun].start2)))) {
            bestLength = e.length;
            bestRun = id;
        }
    }

    // Runs by diagonal; within a diagonal they were created in order along it.
    const int diagonals = L1 + L2 - 1;
    m_DiagonalCount.assign(diagonals + 1, 0);
    for (const TCommonRun& e : m_Runs)
        ++m_DiagonalCount[L2 + e.start1 - e.start2 - 1 + 1];
    for (int d = 0; d < diagonals; ++d)
        m_DiagonalCount[d + 1] += m_DiagonalCount[d];
    m_FirstRunOfDiagonal.assign(diagonals, -1);
    m_RunOrder.resize(runCount);
    for (int id = 0; id < runCount; ++id) {
        const TCommonRun& e = m_Runs[id];
        const int d = L2 + e.start1 - e.start2 - 1;
        if (m_FirstRunOfDiagonal[d] < 0)
            m_FirstRunOfDiagonal[d] = id;
        m_RunOrder[m_DiagonalCount[d]++] = id;
    }
}

template <class T>
int TSequenceDiff<T>::BuildClasses(int start1, int L1, int start2, int L2)
{
    size_t capacity = 16;
    while (capacity < 2 * static_cast<size_t>(L2))
        capacity *= 2;
    m_ClassOfValueSlot.assign(capacity, -1);
    m_Classes.clear();
    for (int j = 0; j < L2; ++j) {
        const auto value = static_cast<std::uint32_t>(m_pSeq2[start2 + j]);
        int c = FindClass(2, start2 + j, value);
        if (c < 0)
            c = AddClass(start2 + j, value);
        m_Class2[j] = c;
    }
    for (int i = 0; i < L1; ++i)
        m_Class1[i] = FindClass(1, start1 + i, static_cast<std::uint32_t>(m_pSeq1[start1 + i]));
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
    m_Whole1 = m_Class1;
    m_Whole2 = m_Class2;
    m_WholeStart1 = start1;
    m_WholeStart2 = start2;
    m_WholeClassCount = classCount;
    // An element as often on both sides, and rarely, pairs its k-th occurrence on one
    // side with its k-th on the other: a file that holds a part twice still has its
    // places to meet.
    std::vector<TSyncPoint> candidates;
    m_ColumnRow.assign(classCount, 0); // occurrences met so far on side 1
    for (int i = 0; i < L1; ++i) {
        const int c = m_Class1[i];
        if (c < 0)
            continue;
        const int k = m_ColumnRow[c]++;
        if (m_ClassBegin[c] == m_ColumnRun[c] && m_ClassBegin[c] <= MaxSyncOccurrences)
            candidates.push_back({start1 + i, m_Positions[m_DiagonalCount[c] + k]});
    }
    sync = LongestAscendingChain(candidates);
    double equalPairs = 0;
    for (int c = 0; c < classCount; ++c)
        equalPairs += static_cast<double>(m_ClassBegin[c]) * m_ColumnRun[c];
    return equalPairs;
}

template class TSequenceDiff<wchar_t>;
template class TSequenceDiff<std::uint32_t>;

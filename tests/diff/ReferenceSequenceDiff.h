// The sequence diff exactly as its algorithm reads: a scan of the whole comparison
// matrix into per-diagonal run lists, a recursive split, and a scan of the diagonals
// around each anchor. Slow on purpose; the tests hold the engine's diff to its rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "diff/BaseMatchEngine.h"
#include "diff/SequenceDiff.h"

// Turns two element sequences into rows appended to the caller's vector: kind 0 pairs equal
// elements, kind 3 pairs elements left unmatched, and kind 2 has an element on one side only.
// DiffInWindows is the entry point and hands the whole range, or one window at a time, to
// DiffRange, which can strip equal ends before DiffRemainder builds the run table and splits it
// recursively. Rows come out in order as the recursion proceeds. The sequence pointers, lengths
// and table are members shared by the helpers, so an instance can work on only one diff at a time.
template <class T>
class TReferenceSequenceDiff {
public:
    explicit TReferenceSequenceDiff(TSequenceDiffOptions options = SEQDIFF_DEFAULT_OPTIONS, bool bCloseness = false,
                                    int minRunLength = 0, int windowLength = 0, CBaseMatchEngine* pTieBreak = nullptr)
        : m_Options(options), m_bCloseness(bCloseness), m_MinRun(minRunLength), m_Window(windowLength),
          m_pTieBreak(pTieBreak)
    {
    }

    // The pointer is kept, not owned, so the check must outlive the diffs that use it. With null,
    // elements are compared by value alone.
    void SetEqualElementCheck(const IEqualElementCheck* pCheck) { m_pCheck = pCheck; }

    void DiffInWindows(const T* seq1, int end1, int start1, const T* seq2, int end2, int start2,
                       TDiffItemVector& rows)
    {
        m_pSeq1 = seq1;
        m_pSeq2 = seq2;
        // A window of 0 turns windowing off, and a side no longer than the window needs no
        // cutting, so the range is diffed in one go.
        if (m_Window == 0 || end1 == 0 || end2 == 0 || end1 - start1 <= m_Window || end2 - start2 <= m_Window) {
            DiffRange(end1, start1, end2, start2, rows);
            return;
        }
        // Elements as often on both sides, and rarely: the k-th occurrence on each side.
        std::vector<TSyncPoint> candidates;
        // For A B A against A C A, both A's occur twice on each side, so if the limit admits two,
        // the points are (0,0) and (2,2). The equal counts keep at[rank] in bounds, because rank
        // counts only the earlier occurrences.
        for (int i = start1; i < end1; ++i) {
            int same1 = 0, rank = 0;
            for (int k = start1; k < end1; ++k) {
                same1 += Equal1(i, k);
                rank += k < i && Equal1(i, k);
            }
            std::vector<int> at;
            for (int j = start2; j < end2; ++j)
                if (Equal(i, j))
                    at.push_back(j);
            if (!at.empty() && same1 == static_cast<int>(at.size()) && same1 <= MaxSyncOccurrences)
                candidates.push_back({i, at[static_cast<size_t>(rank)]});
        }
        // Held as a double because the count can reach the product of both lengths: 100000 equal
        // elements on each side give 10^10 pairs, too many for a 32-bit int.
        double equalPairs = 0;
        for (int i = start1; i < end1; ++i)
            for (int j = start2; j < end2; ++j)
                equalPairs += Equal(i, j);
        const int window = WindowLengthForDensity(m_Window, equalPairs, end1 - start1, end2 - start2);
        int windowFirstRow = static_cast<int>(rows.size());
        DiffWindowsBetweenSyncPoints(
            window, LongestAscendingChain(candidates), end1, start1, end2, start2,
            [&](int e1, int s1, int e2, int s2) {
                // Marks where this window's rows begin, before any are added, so that
                // ResumeAfterWindow cannot take back rows of earlier windows.
                windowFirstRow = static_cast<int>(rows.size());
                DiffRange(e1, s1, e2, s2, rows);
            },
            [&](int& s1, int& s2, int limit) { ResumeAfterWindow(s1, s2, rows, limit, windowFirstRow); });
    }

private:
    // A stretch of equal elements along one diagonal. s1 and s2 count from the start of the
    // remainder, not of the sequences, which is why the emitting code adds o1 and o2.
    struct Run {
        int s1, s2, len;
        bool weak;
    };
    // Runs are held by pointer so that the addresses kept as best run stay valid while the vector
    // grows.
    struct Diagonal {
        std::vector<std::unique_ptr<Run>> runs;
        int longest = 0;
    };
    // Both ends are inclusive, so a side is empty when its end is one below its start.
    struct Range {
        int s1, e1, s2, e2;
    };

    bool Equal(int i1, int i2) const
    {
        // The extra check sees only pairs whose values already match, with side numbers 1 and 2
        // and indexes into the full sequences.
        return m_pSeq1[i1] == m_pSeq2[i2] && (!m_pCheck || m_pCheck->AreElementsEqual(1, i1, 2, i2));
    }
    bool Equal1(int a, int b) const
    {
        return m_pSeq1[a] == m_pSeq1[b] && (!m_pCheck || m_pCheck->AreElementsEqual(1, a, 1, b));
    }
    static void Add(TDiffItemVector& rows, int l, int r, int kind) { rows.emplace_back(l, r, kind); }

    // limit -1: the whole change region is taken back.
    void ResumeAfterWindow(int& cur1, int& cur2, TDiffItemVector& rows, int limit, int firstRow)
    {
        // Walking back from the last row, i counts the trailing equal rows and j the changed rows
        // before them. The regL/regR pair ends up with the first changed line on each side,
        // idL/idR with the first line of the trailing matches.
        int i = 0, j = 0, regL = -1, regR = -1, idL = -1, idR = -1;
        for (int idx = static_cast<int>(rows.size()) - 1; idx >= firstRow; --idx) {
            const TDiffItem& row = rows[idx];
            if (row.kind == 0) {
                if (j > 0)
                    break;
                ++i;
                idL = row.left;
                idR = row.right;
            } else {
                if (row.left >= 0)
                    regL = row.left;
                if (row.right >= 0)
                    regR = row.right;
                ++j;
                if (limit >= 0 && j == limit + 1)
                    break;
            }
        }
        // Trailing matches at least as numerous as the changes before them are accepted and
        // nothing is undone; an empty window also ends here.
        if (i >= j)
            return;
        // A side without a changed line resumes at its first trailing match. Rows 0,0:0 1,_:2
        // 2,_:2 3,1:0 give i=1 and j=2, so the last three rows are dropped and both cursors become
        // 1.
        if (regL < 0)
            regL = idL;
        if (regR < 0)
            regR = idR;
        if (regL >= 0)
            cur1 = regL;
        if (regR >= 0)
            cur2 = regR;
        for (int k = 0; k < i + j; ++k)
            rows.pop_back();
    }

    void DiffRange(int end1, int start1, int end2, int start2, TDiffItemVector& rows)
    {
        if (end1 <= 0 && end2 <= 0)
            return;
        if ((m_Options & 0x4) && end1 >= 1 && end2 >= 1) {
            while (start1 < end1 && start2 < end2 && Equal(start1, start2)) {
                Add(rows, start1, start2, 0);
                ++start1;
                ++start2;
            }
        }
        // Matches at the end are found before the middle is diffed, so they wait here until the
        // middle's rows are out. The loop stops at the advanced starts, so no element is paired
        // twice.
        TDiffItemVector suffix;
        if ((m_Options & 0x8) && end1 >= 1 && end2 >= 1) {
            while (end1 - 1 >= start1 && end2 - 1 >= start2 && Equal(end1 - 1, end2 - 1)) {
                suffix.insert(suffix.begin(), TDiffItem(end1 - 1, end2 - 1, 0));
                --end1;
                --end2;
            }
        }
        DiffRemainder(start1, end1, start2, end2, rows);
        for (auto& row : suffix)
            rows.push_back(row);
    }

    void DiffRemainder(int start1, int end1, int start2, int end2, TDiffItemVector& rows)
    {
        if (end1 < 1 && end2 < 1)
            return;
        if (start1 == end1) {
            for (int k = start2; k < end2; ++k)
                Add(rows, -1, k, 2);
            return;
        }
        if (start2 == end2) {
            for (int k = start1; k < end1; ++k)
                Add(rows, k, -1, 2);
            return;
        }
        m_L1 = end1 - start1;
        m_L2 = end2 - start2;
        m_Table.clear();
        // One slot per diagonal. Lengths 3 and 3 need five: pair (0,2) maps to slot 0 and (2,0) to
        // slot 4.
        m_Table.resize(m_L1 + m_L2 - 1);
        int best = 0;
        Run* bestRun = nullptr;
        FindLongestCommonRun(start1, start2, best, bestRun);
        SplitAtLongestRun({0, m_L1 - 1, 0, m_L2 - 1}, start1, start2, best, bestRun, rows);
        // This frees all runs, so no Run pointer may be used past this point.
        m_Table.clear();
    }

    void FindLongestCommonRun(int start1, int start2, int& best, Run*& bestRun)
    {
        const bool weakRule = (m_Options & 0x2) != 0;
        // Scanning row by row visits each diagonal from top to bottom, so only its last run can
        // still grow.
        for (int i = 0; i < m_L1; ++i) {
            for (int j = 0; j < m_L2; ++j) {
                if (!Equal(start1 + i, start2 + j))
                    continue;
                // Under option 0x2 a run starts weak if its element is at most 100, and turns
                // strong once it holds a larger element or reaches five elements. Negative
                // elements become large in the cast and so count as strong.
                const auto value = static_cast<std::uint32_t>(m_pSeq1[start1 + i]);
                const int d = m_L2 + i - j - 1;
                if (!m_Table[d])
                    m_Table[d] = std::make_unique<Diagonal>();
                Diagonal& diag = *m_Table[d];
                Run* run = diag.runs.empty() ? nullptr : diag.runs.back().get();
                if (run && run->s1 + run->len == i && run->s2 + run->len == j) {
                    ++run->len;
                    if (weakRule && (run->len > 4 || value > 100))
                        run->weak = false;
                } else {
                    diag.runs.push_back(std::make_unique<Run>(Run{i, j, 1, weakRule && value <= 100}));
                    run = diag.runs.back().get();
                }
                if (run->len > diag.longest) {
                    diag.longest = run->len;
                    // The strict comparison keeps the run that first reached the greatest length.
                    if (run->len > best) {
                        best = run->len;
                        bestRun = run;
                    }
                }
            }
        }
    }

    int Diag(int i, int j) const { return m_L2 + i - j - 1; }

    // True when e should replace g, two runs of equal length and weakness. The engine's verdict
    // comes first; otherwise e must start no later on both sides, or, with closeness, lie on a
    // diagonal nearer to the range's starting corner (p1, p2).
    bool Tie(const Run& e, const Run& g, int p1, int p2, int o1, int o2) const
    {
        if (m_pTieBreak && m_pTieBreak->CompareLinePairs(e.s1 + o1, e.s2 + o2, g.s1 + o1, g.s2 + o2) == 1)
            return true;
        if (!m_bCloseness)
            return g.s1 >= e.s1 && g.s2 >= e.s2;
        return std::abs(Diag(e.s1, e.s2) - Diag(p1, p2)) < std::abs(Diag(g.s1, g.s2) - Diag(p1, p2));
    }

    void FindBestRunsAround(const Range& B, const Range& A, int o1, int o2, int& bB, Run*& rB, int& bA, Run*& rA)
    {
        // A range's lowest diagonal passes through its first line on side 1 and last on side 2,
        // its highest through the opposite corner. The clamp is needed because empty ranges can
        // give slots outside the table.
        int lo = std::min(Diag(B.s1, B.e2), Diag(A.s1, A.e2));
        int hi = std::max(Diag(B.e1, B.s2), Diag(A.e1, A.s2));
        lo = std::max(lo, 0);
        hi = std::min(hi, static_cast<int>(m_Table.size()) - 1);
        for (int d = lo; d <= hi; ++d) {
            if (!m_Table[d])
                continue;
            for (auto& pe : m_Table[d]->runs) {
                Run& e = *pe;
                if (e.s1 >= B.s1 && e.s1 <= B.e1 && e.s2 >= B.s2 && e.s2 <= B.e2) {
                    // Runs are cut in the table itself, even those that lose. With B covering 0 to
                    // 4 on both sides, a run of 4 at (3,2) shrinks to 2. Uncut, it would end
                    // outside B, and a later split of B, which picks its after-part runs by their
                    // end, would miss it.
                    if (e.s1 + e.len - 1 > B.e1 || e.s2 + e.len - 1 > B.e2)
                        e.len = std::min(B.e1 - e.s1, B.e2 - e.s2) + 1;
                    if (e.len > bB) {
                        bB = e.len;
                        rB = &e;
                        continue;
                    }
                    // rB is set here: each run has a length of at least 1, so the first one found
                    // beats the initial 0.
                    if (e.len == bB && e.weak == rB->weak) {
                        if (Tie(e, *rB, B.s1, B.s2, o1, o2))
                            rB = &e;
                        continue;
                    }
                    if (e.len == bB && !e.weak && rB->weak) {
                        rB = &e;
                        continue;
                    }
                }
                const int f1 = e.s1 + e.len - 1, f2 = e.s2 + e.len - 1;
                if (f1 >= A.s1 && f1 <= A.e1 && f2 >= A.s2 && f2 <= A.e2) {
                    // A run reaching into A from outside loses its head. With A starting at (5,5),
                    // a run of 4 at (3,4) ends at (6,7), so it keeps 2 elements and now starts at
                    // (5,6).
                    if (e.s1 < A.s1 || e.s2 < A.s2) {
                        const int n = std::min(f1 - A.s1, f2 - A.s2) + 1;
                        e.s1 = f1 - n + 1;
                        e.s2 = f2 - n + 1;
                        e.len = n;
                    }
                    if (e.len > bA) {
                        bA = e.len;
                        rA = &e;
                    } else if (e.len == bA && e.weak == rA->weak) {
                        if (Tie(e, *rA, A.s1, A.s2, o1, o2))
                            rA = &e;
                    } else if (e.len == bA && !e.weak && rA->weak) {
                        rA = &e;
                    }
                }
            }
        }
    }

    void EmitUnmatched(const Range& s, int o1, int o2, TDiffItemVector& rows)
    {
        const int m1 = s.e1 - s.s1 + 1, m2 = s.e2 - s.s2 + 1;
        if (m1 <= 0 && m2 <= 0)
            return;
        if (m_Options & 0x10) {
            for (int k = 0; k < m1; ++k)
                Add(rows, o1 + s.s1 + k, -1, 2);
            for (int k = 0; k < m2; ++k)
                Add(rows, -1, o2 + s.s2 + k, 2);
            return;
        }
        // Lines are paired by position and the surplus of the longer side follows alone: three
        // left lines against one right line give one row of kind 3 and two of kind 2.
        const int m = std::min(m1, m2);
        for (int k = 0; k < m; ++k)
            Add(rows, o1 + s.s1 + k, o2 + s.s2 + k, 3);
        for (int k = m; k < m1; ++k)
            Add(rows, o1 + s.s1 + k, -1, 2);
        for (int k = m; k < m2; ++k)
            Add(rows, -1, o2 + s.s2 + k, 2);
    }

    void SplitAtLongestRun(const Range& s, int o1, int o2, int b, Run* r, TDiffItemVector& rows)
    {
        const bool empty1 = s.e1 < s.s1, empty2 = s.e2 < s.s2;
        if (empty1 && !empty2) {
            for (int k = s.s2; k <= s.e2; ++k)
                Add(rows, -1, o2 + k, 2);
            return;
        }
        if (empty2 && !empty1) {
            for (int k = s.s1; k <= s.e1; ++k)
                Add(rows, o1 + k, -1, 2);
            return;
        }
        // An anchor must be longer than m_MinRun. The limit is waived when the remainder's second
        // side is itself no longer than that, since no run there could pass it.
        if (b <= m_MinRun && m_L2 > m_MinRun) {
            EmitUnmatched(s, o1, o2, rows);
            return;
        }
        if (!r)
            return;
        if (r->weak && !(s.s1 >= s.e1 || s.s2 >= s.e2 || (s.s1 == o1 && s.s2 == o2))) {
            EmitUnmatched(s, o1, o2, rows);
            return;
        }
        // Option 0x1 prefers a run starting exactly at the range's first corner, even a shorter
        // one. Only the first run of that diagonal is considered.
        if (m_Options & 0x1) {
            auto& diag = m_Table[Diag(s.s1, s.s2)];
            if (diag && !diag->runs.empty() && diag->runs.front()->s1 == s.s1 && diag->runs.front()->s2 == s.s2) {
                r = diag->runs.front().get();
                b = r->len;
            }
        }
        const int c1 = r->s1, c2 = r->s2;
        if (c2 == s.s2 && c2 + b - 1 == s.e2) {
            for (int k = s.s1; k < c1; ++k)
                Add(rows, o1 + k, -1, 2);
            for (int k = 0; k < b; ++k)
                Add(rows, o1 + c1 + k, o2 + c2 + k, 0);
            for (int k = c1 + b; k <= s.e1; ++k)
                Add(rows, o1 + k, -1, 2);
            return;
        }
        if (c1 == s.s1 && c1 + b - 1 == s.e1) {
            for (int k = s.s2; k < c2; ++k)
                Add(rows, -1, o2 + k, 2);
            for (int k = 0; k < b; ++k)
                Add(rows, o1 + c1 + k, o2 + c2 + k, 0);
            for (int k = c2 + b; k <= s.e2; ++k)
                Add(rows, -1, o2 + k, 2);
            return;
        }
        // The parts before and after the anchor exclude it on both sides, so matches never cross.
        // Both searches must finish before the recursion, which cuts runs further, and the calls
        // go before, anchor, after to keep the rows ascending.
        const Range B{s.s1, c1 - 1, s.s2, c2 - 1};
        const Range A{c1 + b, s.e1, c2 + b, s.e2};
        int bB = 0, bA = 0;
        Run *rB = nullptr, *rA = nullptr;
        FindBestRunsAround(B, A, o1, o2, bB, rB, bA, rA);
        SplitAtLongestRun(B, o1, o2, bB, rB, rows);
        SplitAtLongestRun({c1, c1 + b - 1, c2, c2 + b - 1}, o1, o2, b, r, rows);
        SplitAtLongestRun(A, o1, o2, bA, rA, rows);
    }

    // Bits tested here: 0x1 corner run first, 0x2 weak runs, 0x4 strip equal start, 0x8 strip
    // equal end, 0x10 leave unmatched lines unpaired.
    TSequenceDiffOptions m_Options;
    bool m_bCloseness;
    int m_MinRun;
    int m_Window;
    CBaseMatchEngine* m_pTieBreak;
    const IEqualElementCheck* m_pCheck = nullptr;
    const T* m_pSeq1 = nullptr;
    const T* m_pSeq2 = nullptr;
    // Lengths of the current remainder. Slot numbers depend on m_L2, so it must not change while
    // the table is in use.
    int m_L1 = 0, m_L2 = 0;
    std::vector<std::unique_ptr<Diagonal>> m_Table;
};

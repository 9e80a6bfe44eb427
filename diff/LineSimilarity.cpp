#include "diff/LineSimilarity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "diff/SequenceDiff.h"

double ScaledRatio(double a, double b, double c)
{
    if (a == b)
        return c;
    return a * c / b;
}

int ScaledRatioToInt(int a, int b, UINT scale)
{
    return static_cast<int>(ScaledRatio(a, b, scale));
}

int ScaledRatioToInt(int a, double b, UINT scale)
{
    return static_cast<int>(ScaledRatio(a, b, scale));
}

namespace {

// The counts the character diff of two short lines gives, without its rows: the diff
// splits a range at its longest run of equal characters and does the same on each side
// of it, pairs the characters of a range without any equal pair as changed, in order,
// and trims the common prefix and suffix first when asked. Its runs are the longest
// stretches of equal pairs along a diagonal within the range, the runs of a part being
// those of the whole cut to it; of the longest, the whole text takes the first in row
// order, then column order, and a part the first along the diagonals (lowest row less
// column first, then by row) unless a later one starts no later on both sides. A
// range's corner never starts a run: the prefix is trimmed, and every other corner
// follows a run that ended at an unequal pair, so the preference for a run at the
// corner never applies. The runs are found by one walk along the diagonals, with no
// index of the characters built.
class CShortLineDiff {
public:
    // Lines of at most this many characters take this path; longer ones the full diff.
    static constexpr int MaxLength = 256;

    void Count(const wchar_t* a, int start1, int end1, const wchar_t* b, int start2, int end2, bool bTrim,
               int& identical, int& changed)
    {
        identical = changed = 0;
        if (bTrim && end1 > start1 && end2 > start2) {
            while (start1 < end1 && start2 < end2 && a[start1] == b[start2]) {
                ++start1;
                ++start2;
                ++identical;
            }
            while (end1 > start1 && end2 > start2 && a[end1 - 1] == b[end2 - 1]) {
                --end1;
                --end2;
                ++identical;
            }
        }
        a += start1;
        b += start2;
        const int n1 = end1 - start1, n2 = end2 - start2;
        if (n1 <= 0 || n2 <= 0)
            return;
        FindRuns(a, n1, b, n2);
        m_Tasks.clear();
        TTask top{0, n1 - 1, 0, n2 - 1, 0, static_cast<int>(m_Order.size()), -1};
        // The whole text: the first longest run in row order, then column order.
        for (int k = top.begin; k < top.end; ++k) {
            const TRun& e = m_Runs[static_cast<size_t>(m_Order[static_cast<size_t>(k)])];
            if (top.best < 0 || e.length > Best(top).length ||
                (e.length == Best(top).length &&
                 (e.start1 < Best(top).start1 || (e.start1 == Best(top).start1 && e.start2 < Best(top).start2))))
                top.best = m_Order[static_cast<size_t>(k)];
        }
        m_Tasks.push_back(top);
        while (!m_Tasks.empty()) {
            const TTask task = m_Tasks.back();
            m_Tasks.pop_back();
            if (task.s1 > task.e1 || task.s2 > task.e2)
                continue;
            if (task.best < 0) {
                changed += std::min(task.e1 - task.s1, task.e2 - task.s2) + 1;
                continue;
            }
            const TRun anchor = Best(task);
            const int c1 = anchor.start1, c2 = anchor.start2, length = anchor.length;
            identical += length;
            if ((c2 == task.s2 && c2 + length - 1 == task.e2) || (c1 == task.s1 && c1 + length - 1 == task.e1))
                continue;
            TTask before{task.s1, c1 - 1, task.s2, c2 - 1, task.begin, task.begin, -1};
            TTask after{c1 + length, task.e1, c2 + length, task.e2, 0, 0, -1};
            // The runs that start before the anchor on both sides end there; those that
            // end after it start there; no other can be used again.
            m_Scratch.clear();
            int write = task.begin;
            for (int k = task.begin; k < task.end; ++k) {
                const int id = m_Order[static_cast<size_t>(k)];
                TRun& e = m_Runs[static_cast<size_t>(id)];
                if (e.start1 >= task.s1 && e.start1 <= before.e1 && e.start2 >= task.s2 && e.start2 <= before.e2) {
                    e.length = std::min({e.length, before.e1 - e.start1 + 1, before.e2 - e.start2 + 1});
                    m_Order[static_cast<size_t>(write++)] = id;
                    continue;
                }
                const int f1 = e.start1 + e.length - 1, f2 = e.start2 + e.length - 1;
                if (f1 >= after.s1 && f1 <= task.e1 && f2 >= after.s2 && f2 <= task.e2) {
                    const int n = std::min({e.length, f1 - after.s1 + 1, f2 - after.s2 + 1});
                    e.start1 = f1 - n + 1;
                    e.start2 = f2 - n + 1;
                    e.length = n;
                    m_Scratch.push_back(id);
                }
            }
            before.end = write;
            std::copy(m_Scratch.begin(), m_Scratch.end(), m_Order.begin() + write);
            after.begin = write;
            after.end = write + static_cast<int>(m_Scratch.size());
            PickAlongDiagonals(before);
            PickAlongDiagonals(after);
            m_Tasks.push_back(after);
            m_Tasks.push_back(before);
        }
    }

private:
    struct TRun {
        int start1, start2, length;
    };
    static constexpr int Words = MaxLength / 64;
    typedef std::array<std::uint64_t, Words> TMask;

    // Every run, in diagonal order and along each diagonal: row by row, the columns where
    // a run starts are the bits of the row's character that the row above did not have
    // one column to the left; each run is then followed down its diagonal.
    void FindRuns(const wchar_t* a, int n1, const wchar_t* b, int n2)
    {
        m_Masks.clear();
        m_Chars.clear();
        m_AsciiMask.fill(-1);
        auto maskOf = [&](wchar_t ch, bool bAdd) -> int {
            const auto code = static_cast<unsigned long>(ch);
            if (code < 128) {
                int& index = m_AsciiMask[code];
                if (index < 0 && bAdd) {
                    index = static_cast<int>(m_Masks.size());
                    m_Masks.emplace_back();
                    m_Masks.back().fill(0);
                }
                return index;
            }
            for (const auto& [other, index] : m_Chars)
                if (other == ch)
                    return index;
            if (!bAdd)
                return -1;
            m_Chars.emplace_back(ch, static_cast<int>(m_Masks.size()));
            m_Masks.emplace_back();
            m_Masks.back().fill(0);
            return m_Chars.back().second;
        };
        for (int j = 0; j < n2; ++j)
            m_Masks[static_cast<size_t>(maskOf(b[j], true))][static_cast<size_t>(j / 64)] |= std::uint64_t{1} << (j % 64);
        const int words = (n2 + 63) / 64;
        m_RowRuns.clear();
        TMask above{};
        for (int i = 0; i < n1; ++i) {
            const int index = maskOf(a[i], false);
            TMask row{};
            if (index >= 0)
                row = m_Masks[static_cast<size_t>(index)];
            for (int w = 0; w < words; ++w) {
                const std::uint64_t shifted = (above[static_cast<size_t>(w)] << 1) |
                                              (w > 0 ? above[static_cast<size_t>(w - 1)] >> 63 : 0);
                for (std::uint64_t starts = row[static_cast<size_t>(w)] & ~shifted; starts; starts &= starts - 1) {
                    const int j = w * 64 + __builtin_ctzll(starts);
                    int length = 1;
                    while (i + length < n1 && j + length < n2 && a[i + length] == b[j + length])
                        ++length;
                    m_RowRuns.push_back({i, j, length});
                }
            }
            above = row;
        }
        // By diagonal, keeping the row order within each: a counting sort.
        m_DiagonalStart.assign(static_cast<size_t>(n1 + n2), 0);
        for (const TRun& e : m_RowRuns)
            ++m_DiagonalStart[static_cast<size_t>(e.start1 - e.start2 + n2)];
        for (size_t d = 1; d < m_DiagonalStart.size(); ++d)
            m_DiagonalStart[d] += m_DiagonalStart[d - 1];
        m_Runs.resize(m_RowRuns.size());
        for (size_t k = m_RowRuns.size(); k-- > 0;) {
            const TRun& e = m_RowRuns[k];
            m_Runs[static_cast<size_t>(--m_DiagonalStart[static_cast<size_t>(e.start1 - e.start2 + n2)])] = e;
        }
        m_Order.resize(m_Runs.size());
        for (size_t k = 0; k < m_Runs.size(); ++k)
            m_Order[k] = static_cast<int>(k);
    }
    struct TTask {
        int s1, e1, s2, e2;
        int begin, end; // the task's runs in m_Order
        int best;       // the anchor's run, -1 for none
    };

    const TRun& Best(const TTask& task) const { return m_Runs[static_cast<size_t>(task.best)]; }

    void PickAlongDiagonals(TTask& task) const
    {
        task.best = -1;
        for (int k = task.begin; k < task.end; ++k) {
            const int id = m_Order[static_cast<size_t>(k)];
            const TRun& e = m_Runs[static_cast<size_t>(id)];
            if (task.best < 0 || e.length > Best(task).length ||
                (e.length == Best(task).length && Best(task).start1 >= e.start1 && Best(task).start2 >= e.start2))
                task.best = id;
        }
    }

    std::vector<TMask> m_Masks;
    std::array<int, 128> m_AsciiMask{};
    std::vector<std::pair<wchar_t, int>> m_Chars; // characters above ASCII and their masks
    std::vector<TRun> m_RowRuns;
    std::vector<int> m_DiagonalStart;
    std::vector<TRun> m_Runs;
    std::vector<int> m_Order;
    std::vector<int> m_Scratch;
    std::vector<TTask> m_Tasks;
};

} // namespace

int RunDiffSimilarity(const wchar_t* text1, int end1, int start1, const wchar_t* text2, int end2, int start2,
                      UINT scale, bool bTrimming, int& identical)
{
    if (end1 - start1 <= CShortLineDiff::MaxLength && end2 - start2 <= CShortLineDiff::MaxLength && end1 > 0 &&
        end2 > 0 && start1 >= 0 && start2 >= 0 && start1 <= end1 && start2 <= end2) {
        thread_local CShortLineDiff diff;
        int changed = 0;
        diff.Count(text1, start1, end1, text2, start2, end2, bTrimming, identical, changed);
        // Every character stands on one row: a pair of equal or changed characters on
        // one, any other character on its own.
        const int count = (end1 - start1) + (end2 - start2) - identical - changed;
        if (count == 0)
            return 0;
        return ScaledRatioToInt(identical, count, scale);
    }
    return RunDiffSimilarityByRows(text1, end1, start1, text2, end2, start2, scale, bTrimming, identical);
}

int RunDiffSimilarityByRows(const wchar_t* text1, int end1, int start1, const wchar_t* text2, int end2, int start2,
                            UINT scale, bool bTrimming, int& identical)
{
    const TSequenceDiffOptions options =
        bTrimming ? SEQDIFF_PREFER_CORNER_RUN | SEQDIFF_TRIM_PREFIX | SEQDIFF_TRIM_SUFFIX : 0;
    // Line pairing scores many pairs; the diff's buffers are kept between calls.
    thread_local TSequenceDiff<wchar_t> trimmed(SEQDIFF_PREFER_CORNER_RUN | SEQDIFF_TRIM_PREFIX | SEQDIFF_TRIM_SUFFIX);
    thread_local TSequenceDiff<wchar_t> untrimmed(0);
    thread_local TDiffItemVector rows;
    rows.clear();
    (options ? trimmed : untrimmed).DiffInWindows(text1, end1, start1, text2, end2, start2, rows);
    identical = 0;
    for (const TDiffItem& row : rows) {
        if (row.kind == DIFF_IDENTICAL || row.kind == DIFF_EQUAL_NORMALISED)
            ++identical;
    }
    const int count = static_cast<int>(rows.size());
    rows.clear();
    if (count == 0)
        return 0;
    return ScaledRatioToInt(identical, count, scale);
}

int ComputeLcsLength(const wchar_t* text1, int length1, const wchar_t* text2, int length2)
{
    if (length1 <= 0 || length2 <= 0)
        return 0;
    if (length2 > length1) {
        std::swap(text1, text2);
        std::swap(length1, length2);
    }
    thread_local std::vector<int> previous, current;
    previous.assign(length2 + 1, 0);
    current.assign(length2 + 1, 0);
    for (int i = 0; i < length1; ++i) {
        const wchar_t c = text1[i];
        for (int j = 0; j < length2; ++j)
            current[j + 1] = c == text2[j] ? previous[j] + 1 : std::max(current[j], previous[j + 1]);
        std::swap(previous, current);
    }
    return previous[length2];
}

int ApplySimilarityFloor(int score, int identical, UINT scale, int floor)
{
    if (floor < 0)
        return score;
    const int h = static_cast<int>(static_cast<double>(scale) * 0.618);
    if (score >= floor && score < h)
        return std::min(floor + identical, h);
    return score;
}

int ComputeLineSimilarity(const wchar_t* text1, int end1, int start1, const wchar_t* text2, int end2, int start2,
                          UINT scale, int floor, bool bHalve, bool bTrimming, bool bUseSubsequence)
{
    if (end1 <= 0 || end2 <= 0)
        return 0;
    int identical = 0;
    int score;
    if (bUseSubsequence) {
        const int length1 = end1 - start1, length2 = end2 - start2;
        const int common = ComputeLcsLength(text1 + start1, length1, text2 + start2, length2);
        score = ScaledRatioToInt(common, (length1 + length2) / 2.0, scale);
    } else {
        score = RunDiffSimilarity(text1, end1, start1, text2, end2, start2, scale, bTrimming, identical);
    }
    score = ApplySimilarityFloor(score, identical, scale, floor);
    if (bHalve && score == static_cast<int>(scale) && identical == 1)
        score /= 2;
    return score;
}

// The rows of a compare layout kept as runs, one run for each pair the layout placed:
// the owner of every row without a screen line for each row on each side. A document
// that no window will show (the unattended run, which writes its report and exits)
// lays its rows out into this instead of into its buffers' screen lines; both sides'
// rows have the same owner, so one table of a few entries per pair serves both, and
// the report reads a row's line from the owner just as the buffer's screen line would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

class CObjectPair;

class CLaidOutRows {
public:
    void Clear()
    {
        m_runs.clear();
        m_rowCount = 0;
        m_cursor = 0;
    }

    // Adds count rows of the owner after the last row: true when firstRow is the row
    // count (the layout places its pairs in row order). Any other place, or a count
    // below 1, adds nothing and answers false: the caller then needs real screen lines.
    bool Append(int firstRow, int count, CObjectPair* owner)
    {
        if (count < 1 || firstRow != m_rowCount)
            return false;
        if (m_runs.empty() || m_runs.back().owner != owner)
            m_runs.push_back({firstRow, owner});
        m_rowCount += count;
        return true;
    }

    int GetRowCount() const { return m_rowCount; }
    bool IsEmpty() const { return m_rowCount == 0; }

    // The owner of a row; null outside the rows. A report asks for rows in order, a
    // hunk at a time: the run of the last answer is tried first, then its neighbour,
    // before a search.
    CObjectPair* GetOwner(int row) const
    {
        if (row < 0 || row >= m_rowCount)
            return nullptr;
        if (m_cursor >= m_runs.size() || !Holds(m_cursor, row)) {
            if (m_cursor + 1 < m_runs.size() && Holds(m_cursor + 1, row)) {
                ++m_cursor;
            } else {
                const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                                    [](int r, const TRun& run) { return r < run.firstRow; });
                m_cursor = static_cast<std::size_t>(after - m_runs.begin()) - 1;
            }
        }
        return m_runs[m_cursor].owner;
    }

    // Each run in row order: visit(first row, row count, owner).
    template <class TVisit>
    void ForEachRun(TVisit visit) const
    {
        for (std::size_t i = 0; i < m_runs.size(); ++i)
            visit(m_runs[i].firstRow, End(i) - m_runs[i].firstRow, m_runs[i].owner);
    }

private:
    struct TRun {
        int firstRow;
        CObjectPair* owner;
    };
    int End(std::size_t run) const { return run + 1 < m_runs.size() ? m_runs[run + 1].firstRow : m_rowCount; }
    bool Holds(std::size_t run, int row) const { return row >= m_runs[run].firstRow && row < End(run); }

    std::vector<TRun> m_runs;
    int m_rowCount = 0;
    // The run of the last answer; a report is written on one thread.
    mutable std::size_t m_cursor = 0;
};

/*
 * Keeps a running count of wrap rows over the lines of a view and answers row queries from it.
 * Build fills three vectors of equal size, one entry per line, and the getters only read them, so
 * a changed text or width needs a new Build. Line numbers outside the table get a defined answer.
 */
#include "text/ui/WrapTable.h"

void CWrapTable::Build(int lineCount, int width, int tabSize, const LineText& text,
                       const dyvex::view::RunColumns& columns)
{
    Clear();
    const size_t n = lineCount > 0 ? static_cast<size_t>(lineCount) : 0;
    m_first.resize(n);
    m_breaks.resize(n);
    m_lengths.resize(n);
    int row = 0;
    for (size_t i = 0; i < n; ++i) {
        int length = 0;
        const wchar_t* chars = text(static_cast<int>(i), length);
        if (!chars)
            length = 0;
        m_first[i] = row;
        m_lengths[i] = length;
        m_breaks[i] = dyvex::view::ComputeWrapBreaks(chars, length, width, tabSize, columns);
        // A line takes one row plus one per break: break counts 0, 2, 0 give first rows 0, 1, 4.
        row += 1 + static_cast<int>(m_breaks[i].size());
    }
}

void CWrapTable::Clear()
{
    m_first.clear();
    m_breaks.clear();
    m_lengths.clear();
}

int CWrapTable::GetFirstWrapRow(int line)
{
    if (line < 0)
        return 0;
    if (line >= GetLineCount()) {
        // Past the table: rows continue one per line.
        if (m_first.empty())
            return line;
        const int last = GetLineCount() - 1;
        return m_first.back() + 1 + static_cast<int>(m_breaks.back().size()) + (line - last - 1);
    }
    return m_first[static_cast<size_t>(line)];
}

int CWrapTable::GetExtraWrapRowCount(int line)
{
    if (line < 0 || line >= GetLineCount())
        return 0;
    return static_cast<int>(m_breaks[static_cast<size_t>(line)].size());
}

int CWrapTable::GetWrapRowStart(int line, int k)
{
    if (k < 0)
        return 0;
    if (line < 0 || line >= GetLineCount())
        return 0;
    const std::vector<int>& b = m_breaks[static_cast<size_t>(line)];
    if (k < static_cast<int>(b.size()))
        return b[static_cast<size_t>(k)];
    // From the last row on, the answer is the line's length, which serves as that row's end.
    return m_lengths[static_cast<size_t>(line)];
}

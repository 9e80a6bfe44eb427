// The word-wrap table both views of a two-way compare share, so that a screen line
// takes as many wrap rows on both sides: the larger of the two sides' counts.
#include <algorithm>

#include "compare/CodeMergeDoc.h"
#include "compare/CompareSettings.h"
#include "parse/LexChars.h"

namespace {

const int WRAP_LOOKAHEAD = 64;
// A line with none of these flags counts as equal on both sides, so its right side borrows the
// left breaks.
const DWORD ROW_KIND_BITS = kScreenLineGap | kScreenLineOneSide | kScreenLineEqualNormalised | kScreenLineChanged;

bool IsWrapWordChar(wchar_t ch)
{
    return IsWordChar(ch) || (ch >= L'0' && ch <= L'9');
}

// The length with every tab counted as the full tab size, as the breaks count it.
int DisplayLength(LPCWSTR chars, int length, int tabSize)
{
    int columns = 0;
    for (int i = 0; i < length; ++i)
        columns += chars[i] == L'\t' ? tabSize : 1;
    return columns;
}

} // namespace

// Fills breaks with the offset at which each row after the first starts. With width 5, "ab cdef
// gh" gives 3 and 8: "ab ", "cdef ", "gh". Null text or a width of zero or less gives no breaks.
int ComputeWrapBreaks(LPCWSTR chars, int length, int tabSize, int width, std::vector<int>& breaks)
{
    breaks.clear();
    if (!chars || width <= 0)
        return 0;
    int column = 0, word = 0;
    // Stopping before the last character keeps every break below length, so a line that exactly
    // fills its row gets no empty row after it.
    for (int i = 0; i <= length - 2; ++i) {
        const wchar_t ch = chars[i];
        if (ch == L'\t') {
            column += tabSize;
            word = 0;
        } else {
            ++column;
            word = IsWrapWordChar(ch) ? word + 1 : 0;
        }
        if (column == width) {
            if (word > 0 && word < width && IsWrapWordChar(chars[i + 1])) {
                // The row ends inside a word: the word moves to the next row unless it
                // is too long for any row.
                int wordLength = word + 1;
                int end = i + 2;
                bool tooLong = wordLength > width;
                for (; !tooLong && end < length && IsWrapWordChar(chars[end]); ++end)
                    tooLong = ++wordLength > width;
                if (tooLong) {
                    breaks.push_back(i + 1);
                    column = word = 0;
                } else {
                    // In "ab cdef gh" the row fills at "d"; the scan stops with end 7 and
                    // wordLength 4, so the break goes to 3. The whole word is then already
                    // counted, and i jumps to its last character.
                    breaks.push_back(end - wordLength);
                    column = word = wordLength;
                    i = end - 1;
                }
            } else {
                breaks.push_back(i + 1);
                column = word = 0;
            }
        } else if (column > width) {
            // An overflowing tab opens the next row: at width 10 and tab size 4, a tab after nine
            // letters makes column 13 and the break goes before it. A tab wider than the row that
            // already stands at the row's start is broken after instead, as a break before it
            // would leave an empty row.
            if (ch == L'\t' && (tabSize <= width || column > tabSize)) {
                breaks.push_back(i);
                column = word = tabSize;
            } else {
                breaks.push_back(i + 1);
                column = word = 0;
            }
        }
    }
    return static_cast<int>(breaks.size());
}

void CCodeMergeDoc::SetSharedWrap(bool shared)
{
    m_bWrapShared = shared;
    // Forgets the owner, so neither view sees the table as the other's until ResetWrapTable names
    // one.
    m_pWrapBuiltFor = nullptr;
}

bool CCodeMergeDoc::IsWrapTableFromOtherView(const IMergeView* view) const
{
    return m_bWrapShared && m_pWrapBuiltFor && m_pWrapBuiltFor != view;
}

void CCodeMergeDoc::SetWordWrap(bool on)
{
    m_bWordWrap = on;
    SetCompareOption(&CAppSettings::GeneralWordWrapFlag, on ? 1 : 0);
}

void CCodeMergeDoc::FreeWrapTable()
{
    m_wrapTable.clear();
    m_wrapTable.shrink_to_fit();
    // Must fall together with the table: queries index any line up to this one without checking
    // the size.
    m_nLastWrap = -1;
    m_pWrapBuiltFor = nullptr;
}

void CCodeMergeDoc::ResetWrapTable(const IMergeView* view, int firstLine, int lastLine)
{
    if (!m_bWordWrap || m_wrapTable.empty() || m_nLastWrap < 0)
        return;
    // -1 means through the last line built.
    if (lastLine == -1)
        lastLine = m_nLastWrap;
    firstLine = std::max(firstLine, 0);
    for (int line = firstLine; line <= std::min(lastLine, m_nLastWrap); ++line)
        m_wrapTable[static_cast<size_t>(line)] = TWrapRecord();
    // Lines after the range lose validity too, since their first rows add up the counts before
    // them. With 80 built, resetting 10 to 12 leaves 9 as the last valid line, and the next query
    // rebuilds from 10.
    m_nLastWrap = std::min(m_nLastWrap, firstLine - 1);
    m_pWrapBuiltFor = view;
}

bool CCodeMergeDoc::IsWrapTableApplying() const
{
    if (!m_bWordWrap || !m_pViews[0] || !m_pViews[1])
        return false;
    return m_pLeft->GetView() == m_pViews[0]->GetBufferView() && m_pRight->GetView() == m_pViews[1]->GetBufferView();
}

int CCodeMergeDoc::WrapWidth() const
{
    // The narrower view decides, so that rows fit both. Both views must exist; IsWrapTableApplying
    // checks that before the queries build.
    return std::min(m_pViews[0]->GetVisibleColumnCount(), m_pViews[1]->GetVisibleColumnCount());
}

// Extends the table without gaps from the last valid line, because each record needs the row where
// the previous one ended.
void CCodeMergeDoc::EnsureWrapTable(int line)
{
    const int target = std::min(line, m_pLeft->GetScreenLineCount() - 1);
    if (target < 0 || m_nLastWrap >= target)
        return;
    // The vector grows geometrically, so building line after line stays linear.
    if (static_cast<int>(m_wrapTable.size()) <= target)
        m_wrapTable.resize(static_cast<size_t>(target) + 1);
    int row = 0;
    if (m_nLastWrap >= 0) {
        const TWrapRecord& last = m_wrapTable[static_cast<size_t>(m_nLastWrap)];
        row = last.firstWrapRow + last.extraRows + 1;
    }
    const int width = WrapWidth();
    for (int at = m_nLastWrap + 1; at <= target; ++at)
        row = BuildWrapRecord(at, row, width);
    m_nLastWrap = target;
}

// Returns the next line's first row: from row 20, with two left breaks and three right ones,
// extraRows is 3 and the result is 24. The table must already have room for line.
int CCodeMergeDoc::BuildWrapRecord(int line, int firstRow, int width)
{
    if (width < 0)
        width = WrapWidth();
    TWrapRecord& record = m_wrapTable[static_cast<size_t>(line)];
    record = TWrapRecord();
    record.firstWrapRow = firstRow;
    const int tabSize = m_pViews[0]->GetTabSize();
    auto breaksOf = [&](const CCodeTextBuffer* buffer, std::vector<int>& breaks) {
        LPCWSTR chars = buffer->GetLineChars(line);
        const int length = buffer->GetScreenLineLength(line);
        if (DisplayLength(chars, length, tabSize) > width)
            ComputeWrapBreaks(chars, length, tabSize, width, breaks);
    };
    breaksOf(m_pLeft, record.leftBreaks);
    const bool differs = SharedCompareOptions().GIO != 0 || (m_pLeft->GetLineFlags(line, true) & ROW_KIND_BITS) != 0;
    if (differs)
        breaksOf(m_pRight, record.rightBreaks);
    record.sameAsLeft = !differs;
    const size_t right = record.sameAsLeft ? record.leftBreaks.size() : record.rightBreaks.size();
    record.extraRows = static_cast<int>(std::max(record.leftBreaks.size(), right));
    return firstRow + record.extraRows + 1;
}

int CCodeMergeDoc::GetFirstWrapRow(int line, bool wholeLine)
{
    if (wholeLine || !IsWrapTableApplying())
        return line;
    if (line > m_nLastWrap)
        EnsureWrapTable(line + WRAP_LOOKAHEAD);
    // Still true after building when line is negative or past the end; it then counts as one row.
    if (line < 0 || line > m_nLastWrap)
        return line;
    return m_wrapTable[static_cast<size_t>(line)].firstWrapRow;
}

int CCodeMergeDoc::GetExtraWrapRowCount(int line, bool wholeLine)
{
    // Reads the breaks last made by BuildWholeLineBreaks, whatever line is passed.
    if (wholeLine)
        return static_cast<int>(std::max(m_wholeLineBreaks[0].size(), m_wholeLineBreaks[1].size()));
    if (!IsWrapTableApplying())
        return 0;
    if (line > m_nLastWrap)
        EnsureWrapTable(line + WRAP_LOOKAHEAD);
    if (line < 0 || line > m_nLastWrap)
        return 0;
    return m_wrapTable[static_cast<size_t>(line)].extraRows;
}

// Gives the start of row n + 1, or the line's length past the last break. Breaks 3 and 8 in a line
// of 10 give 0, 3, 8, 10 for n from -1 to 2. A side with fewer breaks thus gets empty padding
// rows. n must not be below -1.
int CCodeMergeDoc::GetWrapRowStart(const IMergeView* view, int line, int n, bool wholeLine)
{
    if (n == -1 || !view || !m_pViews[0] || !m_pViews[1])
        return 0;
    const bool leftView = view == m_pViews[0];
    const CCodeTextBuffer* buffer = leftView ? m_pLeft : m_pRight;
    if (wholeLine) {
        const std::vector<int>& breaks = leftView || m_bWholeLineSameAsLeft ? m_wholeLineBreaks[0] : m_wholeLineBreaks[1];
        return n < static_cast<int>(breaks.size()) ? breaks[static_cast<size_t>(n)] : buffer->GetScreenLineLength(line);
    }
    if (IsWrapTableApplying()) {
        if (line > m_nLastWrap)
            EnsureWrapTable(line + WRAP_LOOKAHEAD);
        if (line >= 0 && line <= m_nLastWrap) {
            const TWrapRecord& record = m_wrapTable[static_cast<size_t>(line)];
            const std::vector<int>& breaks = leftView || record.sameAsLeft ? record.leftBreaks : record.rightBreaks;
            if (n < static_cast<int>(breaks.size()))
                return breaks[static_cast<size_t>(n)];
        }
    }
    return buffer->GetScreenLineLength(line);
}

// Must run before the wholeLine queries, which read its result. Unlike the table, it measures the
// views passed in, each with its own tab size.
void CCodeMergeDoc::BuildWholeLineBreaks(int line, const IMergeView* left, const IMergeView* right)
{
    m_wholeLineBreaks[0].clear();
    m_wholeLineBreaks[1].clear();
    m_nWholeLine = line;
    m_bWholeLineSameAsLeft = false;
    if (line < 0 || !left || !right || line >= m_pLeft->GetScreenLineCount())
        return;
    const int width = std::min(left->GetVisibleColumnCount(), right->GetVisibleColumnCount());
    auto breaksOf = [&](const CCodeTextBuffer* buffer, int tabSize, std::vector<int>& breaks) {
        LPCWSTR chars = buffer->GetLineChars(line);
        const int length = buffer->GetScreenLineLength(line);
        if (DisplayLength(chars, length, tabSize) > width)
            ComputeWrapBreaks(chars, length, tabSize, width, breaks);
    };
    breaksOf(m_pLeft, left->GetTabSize(), m_wholeLineBreaks[0]);
    if ((m_pLeft->GetLineFlags(line, true) & ROW_KIND_BITS) == 0) {
        m_bWholeLineSameAsLeft = true;
        return;
    }
    breaksOf(m_pRight, right->GetTabSize(), m_wholeLineBreaks[1]);
}

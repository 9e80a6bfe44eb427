/*
 * Maps character indexes to display columns and back, and uses that to expand tabs and to break
 * lines into rows. ColumnOfChar is the base: LineDisplayLength, CharAtColumn and ComputeWrapBreaks
 * call it, and the caller's columns function measures the text between tabs. ExpandTabs works
 * without that function and counts one column per character.
 */
#include "text/ui/TextLayout.h"

#include <algorithm>

namespace dyvex::view {

int CountOneColumnEach(const wchar_t*, int count) { return count; }

namespace {
// A column already on a stop moves on by a whole tab: with tab size 4, column 5 gives 8 and column
// 8 gives 12.
int TabStop(int column, int tabSize) { return column + (tabSize - column % tabSize); }
// The result is used as a divisor, so zero or a negative size becomes 1.
int SafeTab(int tabSize) { return tabSize > 0 ? tabSize : 1; }
} // namespace

void ExpandTabs(const wchar_t* line, int first, int count, int tabSize, bool showWhiteSpace, CString& out)
{
    out.Empty();
    if (count <= 0 || !line)
        return;
    const int t = SafeTab(tabSize);
    int column = 0;
    for (int i = 0; i < first; ++i)
        column = line[i] == L'\t' ? TabStop(column, t) : column + 1;
    bool hasTab = false;
    for (int i = first; i < first + count; ++i) {
        if (line[i] == L'\t') {
            hasTab = true;
            break;
        }
    }
    if (!hasTab && !showWhiteSpace) {
        out = CString(line + first, count);
        return;
    }
    std::wstring text;
    text.reserve(static_cast<size_t>(count) + 8);
    for (int i = first; i < first + count; ++i) {
        const wchar_t ch = line[i];
        if (ch == L'\t') {
            const int written = static_cast<int>(text.size());
            // With tab size 4 and "ab" written from column 0, a tab adds 4 - 2 % 4 = 2 characters.
            const int width = t - (column + written) % t;
            for (int k = 0; k < width; ++k)
                text.push_back(k == 0 && showWhiteSpace ? kTabMark : L' ');
        } else if (ch == L' ' && showWhiteSpace) {
            text.push_back(kSpaceMark);
        } else {
            text.push_back(ch);
        }
    }
    out = CString(text.c_str(), static_cast<int>(text.size()));
}

int ColumnOfChar(const wchar_t* line, int index, int tabSize, const RunColumns& columns)
{
    if (!line || index <= 0)
        return 0;
    const int t = SafeTab(tabSize);
    int column = 0;
    int runStart = 0;
    for (int i = 0; i < index; ++i) {
        if (line[i] == L'\t') {
            // A run is measured as a whole, not character by character. With tab size 4, index 3
            // of "a", tab, "bc" is 1 column, then stop 4, then 1 more: column 5.
            column += columns(line + runStart, i - runStart);
            column = TabStop(column, t);
            runStart = i + 1;
        }
    }
    return column + columns(line + runStart, index - runStart);
}

int LineDisplayLength(const wchar_t* line, int length, int tabSize, const RunColumns& columns)
{
    if (!line || length <= 0)
        return 0;
    return ColumnOfChar(line, length, tabSize, columns);
}

int CharAtColumn(const wchar_t* line, int rowStart, int rowEnd, int column, int tabSize, const RunColumns& columns)
{
    if (!line || column <= 0)
        return rowStart;
    const int t = SafeTab(tabSize);
    const int startColumn = ColumnOfChar(line, rowStart, t, columns);
    int at = 0; // column from the row start
    for (int i = rowStart; i < rowEnd; ++i) {
        const int end = line[i] == L'\t' ? TabStop(startColumn + at, t) - startColumn : at + columns(line + i, 1);
        // For a tab of width 4 at the row start, columns 1 and 2 give the index before it, columns
        // 3 and 4 the one after it.
        if (end >= column)
            return end - t / 2 < column ? i + 1 : i;
        at = end;
    }
    return rowEnd;
}

std::vector<int> ComputeWrapBreaks(const wchar_t* line, int length, int width, int tabSize,
                                   const RunColumns& columns)
{
    std::vector<int> breaks;
    if (!line || length <= 0 || width < 1)
        return breaks;
    const int t = SafeTab(tabSize);
    int rowStart = 0;
    int rowStartColumn = 0;
    int column = 0; // from the line start
    int lastBlankEnd = -1;
    for (int i = 0; i < length; ++i) {
        const int end = line[i] == L'\t' ? TabStop(column, t) : column + columns(line + i, 1);
        if (end - rowStartColumn > width && i > rowStart) {
            // At width 5, "ab cdef" overflows at "e"; the last blank ended at 3, so the new row
            // starts with "cdef". Scanning resumes at the break, and the i > rowStart test above
            // keeps a single wide character from looping forever.
            const int brk = lastBlankEnd > rowStart ? lastBlankEnd : i;
            breaks.push_back(brk);
            rowStart = brk;
            rowStartColumn = ColumnOfChar(line, brk, t, columns);
            lastBlankEnd = -1;
            // Characters between the break and i start the new row.
            i = brk - 1;
            column = rowStartColumn;
            continue;
        }
        column = end;
        if (line[i] == L' ' || line[i] == L'\t')
            lastBlankEnd = i + 1;
    }
    return breaks;
}

} // namespace dyvex::view

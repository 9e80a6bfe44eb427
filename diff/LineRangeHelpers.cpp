/*
 * Translates ignore options to lexer filter bits and back, finds the rows that show given lines,
 * compares texts for added braces, and writes statement compare results into rows. The row
 * searches rest on line numbers rising down the rows on each side, with a negative number where a
 * row shows no line of that side. Marking rows and adding runs both turn a buffer line into a
 * relative one first, then look it up from a start row and skip lines that no row shows.
 */
#include "diff/LineRangeHelpers.h"

#include <algorithm>
#include <string_view>

UINT IgnoreFlagsToFilterFlags(TIgnoreFlags flags)
{
    UINT filter = 0;
    // Two options share this bit, so a round trip is lossy: formatting alone comes back as white
    // space.
    if (flags & (IGNORE_WHITE_SPACE | IGNORE_FORMATTING))
        filter |= 0x1;
    if (flags & IGNORE_COMMENTS)
        filter |= 0x2;
    if (flags & IGNORE_STRINGS)
        filter |= 0x4;
    if (flags & IGNORE_NUMBERS)
        filter |= 0x8;
    if (flags & IGNORE_REGEX_WORDS)
        filter |= LEXER_FILTER_REGEX_WORDS;
    return filter;
}

TIgnoreFlags FilterFlagsToIgnoreFlags(UINT filter)
{
    TIgnoreFlags flags = 0;
    if (filter & 0x1)
        flags |= IGNORE_WHITE_SPACE;
    if (filter & 0x2)
        flags |= IGNORE_COMMENTS;
    if (filter & 0x4)
        flags |= IGNORE_STRINGS;
    if (filter & 0x8)
        flags |= IGNORE_NUMBERS;
    if (filter & LEXER_FILTER_REGEX_WORDS)
        flags |= IGNORE_REGEX_WORDS;
    return flags;
}

namespace {
int SideLine(const TDiffItem& row, bool bLeft)
{
    return bLeft ? row.left : row.right;
}
} // namespace

int FindRowNear(bool bLeft, const TDiffItemVector& rows, int startIndex, int line)
{
    const int count = static_cast<int>(rows.size());
    // An empty row list or an index outside it gives -1, so callers may pass on a failed search
    // result.
    if (startIndex < 0 || startIndex >= count)
        return -1;
    const int at = SideLine(rows[startIndex], bLeft);
    if (at == line)
        return startIndex;
    if (line < at) {
        for (int r = startIndex - 1; r >= 0; --r) {
            const int s = SideLine(rows[r], bLeft);
            if (s == line)
                return r;
            if (s >= 0 && s < line)
                return -1; // the lines only fall from here on
        }
        return -1;
    }
    for (int r = startIndex + 1; r < count; ++r) {
        const int s = SideLine(rows[r], bLeft);
        if (s == line)
            return r;
        if (s > line)
            return -1;
    }
    return -1;
}

bool FindMatchingLines(const TDiffItemVector& rows, bool bGivenLeft, int& leftFirst, int& leftLast, int& rightFirst,
                       int& rightLast)
{
    const int givenFirst = bGivenLeft ? leftFirst : rightFirst;
    const int givenLast = bGivenLeft ? leftLast : rightLast;
    const int count = static_cast<int>(rows.size());
    int firstRow = 0;
    while (firstRow < count && SideLine(rows[firstRow], bGivenLeft) != givenFirst)
        ++firstRow;
    int otherFirst = -1;
    // A first line that no row shows leaves firstRow at count, so this loop is skipped and the
    // result is false.
    for (int r = firstRow; r < count && otherFirst < 0; ++r)
        otherFirst = SideLine(rows[r], !bGivenLeft);
    if (otherFirst < 0)
        return false;
    int lastRow = firstRow;
    while (lastRow < count && SideLine(rows[lastRow], bGivenLeft) != givenLast)
        ++lastRow;
    int otherLast = -1;
    // When no row shows the last line, lastRow equals count and the walk starts at the final row
    // instead. With pairs (4,7), (5,-1), (6,-1), left 4 to 6 gives right 7 to 7.
    for (int r = std::min(lastRow, count - 1); r >= firstRow && otherLast < 0; --r)
        otherLast = SideLine(rows[r], !bGivenLeft);
    (bGivenLeft ? rightFirst : leftFirst) = otherFirst;
    if (otherLast < 0)
        return false;
    (bGivenLeft ? rightLast : leftLast) = otherLast;
    return true;
}

// Each step compares the rests inside the outermost braces again; the loop stands for
// that repetition, so deeply nested braces cost no stack.
bool IsBraceWrappedEqual(LPCWSTR leftText, LPCWSTR rightText, bool bSingleStatement)
{
    // Null counts as empty text. The views only narrow, so no pass copies characters.
    std::wstring_view a(leftText ? leftText : L""), b(rightText ? rightText : L"");
    for (;;) {
        size_t p = 0;
        while (p < a.size() && p < b.size() && a[p] == b[p])
            ++p;
        if (p == a.size() && p == b.size())
            return true;
        bool bLeftBraced;
        // The texts differ at p, so at most one of them has a brace there. For "if(x){a;}" and
        // "if(x)a;", p is 5, the rests are "a;}" and "a;", and cutting the closing brace makes
        // them equal on the next pass.
        if (p < a.size() && a[p] == L'{')
            bLeftBraced = true;
        else if (p < b.size() && b[p] == L'{')
            bLeftBraced = false;
        else
            return false;
        const std::wstring_view braced = (bLeftBraced ? a : b).substr(p + 1);
        const std::wstring_view other = (bLeftBraced ? b : a).substr(p);
        size_t suffix = 0;
        while (suffix < braced.size() && suffix < other.size() &&
               braced[braced.size() - 1 - suffix] == other[other.size() - 1 - suffix])
            ++suffix;
        // The only difference is one opening brace without a partner, as in "{a" against "a".
        if (suffix == braced.size() && suffix == other.size())
            return false;
        const size_t bracedFront = braced.size() - suffix;
        const size_t otherFront = other.size() - suffix;
        if (bracedFront < otherFront || bracedFront == 0 || braced[bracedFront - 1] != L'}')
            return false;
        // An empty pair of braces was the whole difference, as in "x{}y" against "xy".
        if (bracedFront == 1 && otherFront == 0)
            return true;
        const std::wstring_view cut = braced.substr(0, bracedFront - 1);
        a = bLeftBraced ? cut : other;
        b = bLeftBraced ? other : cut;
        // Differing first and last positions mean two or more semicolons; with none, both searches
        // give npos and the test passes.
        if (bSingleStatement && a.find(L';') != a.rfind(L';'))
            return false;
        // The statement limit applies to the outermost braces only.
        bSingleStatement = false;
    }
}

void MarkRowsOfLines(bool bLeft, TDiffItemVector& rows, int startRow, int objectFirstLine, const std::set<int>& lines)
{
    for (int line : lines) {
        const int r = FindRowNear(bLeft, rows, startRow, line - objectFirstLine);
        // A row with runs on either side keeps its state, so call order matters: runs added later
        // do not clear the mark.
        if (r >= 0 && !rows[r].HasRuns(true) && !rows[r].HasRuns(false))
            rows[r].SetIgnoreFlags(ROW_STATEMENT_UNCHANGED);
    }
}

void AddRunsAtPositions(bool bLeft, TDiffItemVector& rows, int startRow, int objectFirstLine,
                        const std::set<TLineRun>& runs)
{
    for (const TLineRun& run : runs) {
        const int r = FindRowNear(bLeft, rows, startRow, run.line - objectFirstLine);
        // The end is exclusive: start 4 and end 9 become a run of 5 characters.
        if (r >= 0)
            rows[r].AddInlineRun(bLeft, {run.start, run.end - run.start});
    }
}

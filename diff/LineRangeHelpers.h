// Small operations of the line comparison on rows, line ranges and texts.
#pragma once

#include <map>
#include <set>
#include <tuple>

#include "diff/DiffItem.h"
#include "settings/IgnoreFlags.h"
#include "platform/base/WinTypes.h"

// The lexers' token filter for the ignore options, and back: whitespace or formatting
// limit blank runs, comments, strings and numbers drop their tokens, and the regular-
// expression words ride along for the engine's own token walk.
const UINT LEXER_FILTER_REGEX_WORDS = 0x20;
UINT IgnoreFlagsToFilterFlags(TIgnoreFlags flags);
TIgnoreFlags FilterFlagsToIgnoreFlags(UINT filter);

// The index of the row that shows the line on the side: the start row, or the nearest
// one before it when the line is smaller than the start row's, else the nearest after;
// -1 when none.
int FindRowNear(bool bLeft, const TDiffItemVector& rows, int startIndex, int line);

// With bGivenLeft, the right lines shown from the row of leftFirst on and back from the
// row of leftLast; otherwise the mirror. False when nothing is found.
bool FindMatchingLines(const TDiffItemVector& rows, bool bGivenLeft, int& leftFirst, int& leftLast, int& rightFirst,
                       int& rightLast);

// Whether two texts differ only in that one wraps a part of the other in braces; with
// bSingleStatement the wrapped part holds at most one statement.
bool IsBraceWrappedEqual(LPCWSTR left, LPCWSTR right, bool bSingleStatement);

// Buffer lines, and character runs on them, of a statement compare, written into the rows
// that show them (lines made relative by the side object's first line).
struct TLineRun {
    int line;
    int start;
    int end;
    bool operator<(const TLineRun& o) const { return std::tie(line, start) < std::tie(o.line, o.start); }
};
void MarkRowsOfLines(bool bLeft, TDiffItemVector& rows, int startRow, int objectFirstLine, const std::set<int>& lines);
void AddRunsAtPositions(bool bLeft, TDiffItemVector& rows, int startRow, int objectFirstLine,
                        const std::set<TLineRun>& runs);

// Replaces the value of the map's last entry when it has this key, else inserts it.
template <class Map>
void UpdateLastPositionEntry(Map& map, const typename Map::key_type& key, const typename Map::mapped_type& value)
{
    if (!map.empty() && std::prev(map.end())->first == key)
        std::prev(map.end())->second = value;
    else
        map.insert_or_assign(key, value);
}

// The column arithmetic of the editor view, free of any window: tab expansion with the
// white-space marks, display columns of characters, the character at a column, and
// where a line breaks into rows under word wrap. Tab stops always count from the line
// start, also for a piece that starts in the middle of a line.
#pragma once

#include <functional>
#include <vector>

#include "platform/base/String.h"

namespace dyvex::view {

// Columns a run of characters without tabs takes: its pixel width divided by the
// character width in the view; one per character in a monospace font.
using RunColumns = std::function<int(const wchar_t* chars, int count)>;
// One column per character.
int CountOneColumnEach(const wchar_t* chars, int count);

inline constexpr wchar_t kTabMark = 0x2192;   // rightwards arrow
inline constexpr wchar_t kSpaceMark = 0x2022; // bullet

// The display text of characters [first, first + count) of a line: each tab becomes
// spaces up to the next tab stop (the first of them an arrow when white space is
// shown), each space a bullet when white space is shown.
void ExpandTabs(const wchar_t* line, int first, int count, int tabSize, bool showWhiteSpace, CString& out);

// The column at which character index starts, counted from the line start.
int ColumnOfChar(const wchar_t* line, int index, int tabSize, const RunColumns& columns);

// The display length of a line in columns: each segment before a tab adds its
// columns and then moves to the next tab stop (always by at least one column).
int LineDisplayLength(const wchar_t* line, int length, int tabSize, const RunColumns& columns);

// The character of the row [rowStart, rowEnd) at a display column counted from the
// row start: after the first character whose end column reaches the column when that
// end minus half a tab is below it, else before it; the row end when none reaches it.
int CharAtColumn(const wchar_t* line, int rowStart, int rowEnd, int column, int tabSize, const RunColumns& columns);

// The breaks of a line under word wrap at width columns: b(k) is the character at
// which row k + 1 starts. A row ends after the last blank that fits; a row without
// one is cut at the width; a row always holds at least one character.
std::vector<int> ComputeWrapBreaks(const wchar_t* line, int length, int width, int tabSize,
                                   const RunColumns& columns);

} // namespace dyvex::view

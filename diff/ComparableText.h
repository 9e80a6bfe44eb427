// The texts that line pairing compares: each line as its tokens, comments dropped and
// blanks cut to one, and a keyword score for two lines that start with the same
// statement keyword or both name their section in its header.
//
// A line is analysed once (lexed, classified, joined) and then combined with any number
// of counterparts, so scoring a block of n × m line pairs lexes n + m lines. The texts
// are growing strings: a joined text is longer than its line wherever tokens touch.
#pragma once

#include <functional>
#include <string>

#include "diff/CompareOptions.h"
#include "platform/base/String.h"

struct TComparableLine {
    std::wstring joined;     // the tokens joined, or the line as it is without an analyzer
    std::wstring collapsed;  // the line with every blank run cut to one blank
    bool bAnalysed = false;  // the language has an analyzer
    bool bAsComment = false; // a comment line, or a block comment closed before a "/"
    bool bSlashAfterCommentEnd = false;
    int lineClass = 0;
    bool bKeywordComparable = false; // the analyzer remembers a statement keyword for the line
    CString keyword;
    bool bNameSeen = false; // a header line that names its section
};

// headerName: the display name of the named section whose header holds the line, or null.
void AnalyseComparableLine(int language, LPCWSTR text, LPCWSTR headerName, TComparableLine& line);

// A statement-level score of the two lines; false when they cannot be read as statements.
typedef std::function<bool(int& score)> TStatementLineScorer;

// Writes the texts to compare for a left and a right line and returns the keyword score
// (0 for none).
int CombineComparableLines(const TComparableLine& left, const TComparableLine& right, std::wstring& leftText,
                           std::wstring& rightText, const TCompareOptions& options,
                           const TStatementLineScorer& scoreStatements);

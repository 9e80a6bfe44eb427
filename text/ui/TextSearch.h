// Finding a pattern in one line of text: plainly or as an ECMAScript regular
// expression, with or without case, optionally as a whole word. Window-free, so the
// search rules can be checked without a view.
#pragma once

#include <string>

#include "platform/base/String.h"
#include "settings/RegularExpression.h"

// The bits of a search.
enum TFindFlags : int {
    kFindMatchCase = 1,
    kFindWholeWord = 2,
    kFindUp = 16,
    kFindRegex = 512,
};

// One pattern prepared for a whole search: the expression is built once, not per line.
class CLineMatcher {
public:
    CLineMatcher(const CString& pattern, int flags);
    // False when the pattern is an expression that cannot be built; Error() says why.
    bool IsValid() const { return m_bValid; }
    // Set once an expression reached a match limit on some line (too complex); the
    // search stops there and reports it.
    bool Failed() const { return m_bFailed; }
    const CString& Error() const { return m_error; }
    // The first hit in chars[from, limit) that ends at or before limit: its index in
    // the line, or -1. The whole line is the context, so anchors and word boundaries of
    // an expression see the characters before from.
    int FindFirst(const wchar_t* chars, int length, int from, int limit, int& matchLength);
    // The last hit that starts at or after from and ends at or before limit, or -1.
    int FindLast(const wchar_t* chars, int length, int from, int limit, int& matchLength);

private:
    int FindAt(const wchar_t* chars, int length, int from, int limit, int& matchLength);
    bool IsWholeWordAt(const wchar_t* chars, int length, int start, int matchLength) const;

    std::wstring m_pattern; // lower-cased for a plain search without match case
    bool m_bMatchCase = false;
    bool m_bWholeWord = false;
    bool m_bRegex = false;
    bool m_bValid = true;
    bool m_bFailed = false;
    CString m_error;
    CRegularExpression m_regex;
    std::wstring m_scratch; // the lower-cased line of a plain search
};

// The index of the first hit in the piece, or -1, with the length of the hit. A piece
// is a line or the rest of one; a bad expression gives -1.
int FindStringInLine(const CString& piece, const CString& pattern, bool wholeWord, bool regex, int& length,
                     bool matchCase = true);

// The one place where the program compiles and runs regular expressions: the ignore
// list, the name filters and Find all come here. Users write the ECMAScript grammar
// (a.c, ^foo, [0-9]+, \W, (?=x), \u00e9 …); every match is bounded in steps, depth
// and memory, so an expression that would backtrack without end, or once per
// character of a long line, stops with kRegexTooComplex instead of freezing or
// crashing the window.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/base/String.h"

enum TRegexFlags : unsigned {
    kRegexIgnoreCase = 1, // letters of any script match in either case
    kRegexWhole = 2,      // the expression must match the entire subject
};

enum class TRegexResult {
    Match,
    NoMatch,
    TooComplex, // a limit was reached before the answer was known
};

class CRegularExpression {
public:
    CRegularExpression();
    ~CRegularExpression();
    CRegularExpression(CRegularExpression&&) noexcept;
    CRegularExpression& operator=(CRegularExpression&&) noexcept;

    // False, with the reason in Error(), when the pattern is no valid expression.
    bool Compile(std::wstring_view pattern, unsigned flags = 0);
    bool IsValid() const { return m_code != nullptr; }
    const CString& Error() const { return m_error; }

    // Searches subject[start, length); the characters before start are still seen by
    // look-behinds and \b, and ^ matches only at 0. With notEmpty an empty match does
    // not count. With kRegexWhole only a match of the whole subject counts (start 0).
    TRegexResult Search(const wchar_t* subject, std::size_t length, std::size_t start, std::size_t& matchStart,
                        std::size_t& matchLength, bool notEmpty = false) const;
    // Match or not, without the place.
    TRegexResult Test(const wchar_t* subject, std::size_t length) const;

private:
    struct Code;
    std::unique_ptr<Code> m_code;
    CString m_error;
};

// The messages shown for an expression that cannot be used.
CString IllegalRegexMessage(const CString& pattern);
CString RegexTooComplexMessage(const CString& pattern);

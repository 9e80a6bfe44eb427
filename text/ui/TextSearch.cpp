/*
 * Searches one line for a prepared pattern. The constructor folds or compiles the pattern once;
 * FindAt then does each search step, which FindFirst calls once and FindLast repeats until nothing
 * more is found. An expression that proves too complex sets m_bFailed, and from then on each
 * search by that matcher returns -1.
 */
#include "text/ui/TextSearch.h"

#include "parse/LexChars.h"
#include "platform/base/CharClass.h"

namespace {

bool IsWordBoundaryChar(wchar_t ch)
{
    return IsDigitChar(ch) || IsWordChar(ch) || ch == L'_';
}

wchar_t Lower(wchar_t ch)
{
    return static_cast<wchar_t>(dyvex::towlower(static_cast<wint_t>(ch)));
}

} // namespace

CLineMatcher::CLineMatcher(const CString& pattern, int flags)
    : m_pattern(pattern.GetString(), static_cast<size_t>(pattern.GetLength())),
      m_bMatchCase((flags & kFindMatchCase) != 0),
      m_bWholeWord((flags & kFindWholeWord) != 0),
      m_bRegex((flags & kFindRegex) != 0)
{
    // An empty pattern counts as invalid and leaves Error() empty, so searches with it return -1.
    if (m_pattern.empty()) {
        m_bValid = false;
        return;
    }
    if (m_bRegex) {
        // Ignoring case goes to the engine: lower-casing the pattern would turn \W
        // into \w and \S into \s.
        if (!m_regex.Compile(m_pattern, m_bMatchCase ? 0u : unsigned{kRegexIgnoreCase})) {
            m_bValid = false;
            m_error = m_regex.Error();
        }
    } else if (!m_bMatchCase) {
        for (wchar_t& ch : m_pattern)
            ch = Lower(ch);
    }
}

// Only the neighbours of the hit are tested, and the line's start and end count as boundaries.
// "id" in "my_id" is refused because the underscore before it belongs to a word.
bool CLineMatcher::IsWholeWordAt(const wchar_t* chars, int length, int start, int matchLength) const
{
    if (start > 0 && IsWordBoundaryChar(chars[start - 1]))
        return false;
    const int after = start + matchLength;
    return !(after < length && IsWordBoundaryChar(chars[after]));
}

// The first hit starting at or after from (whole-word rule included) whose end does not
// pass limit; a hit that would pass it ends the search of this line.
int CLineMatcher::FindAt(const wchar_t* chars, int length, int from, int limit, int& matchLength)
{
    if (!m_bValid || m_bFailed || !chars)
        return -1;
    if (limit > length)
        limit = length;
    const wchar_t* text = chars;
    if (!m_bRegex && !m_bMatchCase) {
        // The copy is folded one character for one, so an index found in it is also valid in the
        // caller's line.
        m_scratch.assign(chars, static_cast<size_t>(length));
        for (wchar_t& ch : m_scratch)
            ch = Lower(ch);
        text = m_scratch.c_str();
    }
    // The plain search sees the text only up to limit, while the whole-word test and the
    // expression get the full line.
    std::wstring_view view(text, static_cast<size_t>(limit));
    // Equality is allowed so that an expression matching nothing, such as "$", can still hit at
    // the limit.
    while (from <= limit) {
        int hit = -1;
        int hitLength = 0;
        if (m_bRegex) {
            // The end of the line is the end of the subject, so "$" and "\b" see the
            // line's own end, not the limit; the characters before from are context.
            std::size_t at = 0;
            std::size_t count = 0;
            const TRegexResult result =
                m_regex.Search(text, static_cast<std::size_t>(length), static_cast<std::size_t>(from), at, count, true);
            if (result == TRegexResult::NoMatch)
                return -1;
            if (result == TRegexResult::TooComplex) {
                m_bFailed = true;
                m_error = L"too complex";
                return -1;
            }
            hit = static_cast<int>(at);
            hitLength = static_cast<int>(count);
        } else {
            const size_t at = view.find(m_pattern, static_cast<size_t>(from));
            if (at == std::wstring_view::npos)
                return -1;
            hit = static_cast<int>(at);
            hitLength = static_cast<int>(m_pattern.size());
        }
        if (hit + hitLength > limit)
            return -1;
        if (!m_bWholeWord || IsWholeWordAt(chars, length, hit, hitLength)) {
            matchLength = hitLength;
            return hit;
        }
        // Advancing by one character, not by the hit's length, still finds a hit that overlaps the
        // refused one.
        from = hit + 1;
    }
    return -1;
}

int CLineMatcher::FindFirst(const wchar_t* chars, int length, int from, int limit, int& matchLength)
{
    return FindAt(chars, length, from < 0 ? 0 : from, limit, matchLength);
}

int CLineMatcher::FindLast(const wchar_t* chars, int length, int from, int limit, int& matchLength)
{
    int last = -1;
    int lastLength = 0;
    int position = from < 0 ? 0 : from;
    for (;;) {
        int hitLength = 0;
        const int hit = FindAt(chars, length, position, limit, hitLength);
        if (hit < 0)
            break;
        last = hit;
        lastLength = hitLength;
        // Overlapping hits count: "aa" in "aaa" is found last at 1, while FindFirst gives 0. An
        // empty match also moves on by one, so the loop ends.
        position = hit + 1;
    }
    if (last >= 0)
        matchLength = lastLength;
    return last;
}

// Builds a matcher for this one call, so a loop over many lines is better served by a CLineMatcher
// of its own. No hit, a bad expression and a too complex one all return -1, and length is then
// left as it was.
int FindStringInLine(const CString& piece, const CString& pattern, bool wholeWord, bool regex, int& length,
                     bool matchCase)
{
    CLineMatcher matcher(pattern, (matchCase ? kFindMatchCase : 0) | (wholeWord ? kFindWholeWord : 0) |
                                      (regex ? kFindRegex : 0));
    return matcher.FindFirst(piece.GetString(), piece.GetLength(), 0, piece.GetLength(), length);
}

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
    if (m_pattern.empty()) {
        m_bValid = false;
        return;
    }
    if (m_bRegex) {
        // Ignoring case goes to the engine: lower-casing the pattern would turn \W
        // into \w and \S into \s.
        auto syntax = std::regex_constants::ECMAScript;
        if (!m_bMatchCase)
            syntax |= std::regex_constants::icase;
        try {
            m_regex.assign(m_pattern, syntax);
        } catch (const std::regex_error& e) {
            m_bValid = false;
            m_error = CString(e.what());
        }
    } else if (!m_bMatchCase) {
        for (wchar_t& ch : m_pattern)
            ch = Lower(ch);
    }
}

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
        m_scratch.assign(chars, static_cast<size_t>(length));
        for (wchar_t& ch : m_scratch)
            ch = Lower(ch);
        text = m_scratch.c_str();
    }
    std::wstring_view view(text, static_cast<size_t>(limit));
    while (from <= limit) {
        int hit = -1;
        int hitLength = 0;
        if (m_bRegex) {
            std::wcmatch match;
            auto flags = std::regex_constants::match_not_null;
            if (from > 0)
                flags |= std::regex_constants::match_prev_avail;
            try {
                // The end of the line is the end of the subject, so "$" and "\b" see the
                // line's own end, not the limit.
                if (!std::regex_search(text + from, text + length, match, m_regex, flags))
                    return -1;
            } catch (const std::regex_error& e) {
                m_bFailed = true;
                m_error = CString(e.what());
                return -1;
            }
            hit = from + static_cast<int>(match.position(0));
            hitLength = static_cast<int>(match.length(0));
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
        position = hit + 1;
    }
    if (last >= 0)
        matchLength = lastLength;
    return last;
}

int FindStringInLine(const CString& piece, const CString& pattern, bool wholeWord, bool regex, int& length,
                     bool matchCase)
{
    CLineMatcher matcher(pattern, (matchCase ? kFindMatchCase : 0) | (wholeWord ? kFindWholeWord : 0) |
                                      (regex ? kFindRegex : 0));
    return matcher.FindFirst(piece.GetString(), piece.GetLength(), 0, piece.GetLength(), length);
}

/*
 * Implements the wide CString and the narrow CStringA over a standard string in m_str, with int
 * lengths and positions and -1 for not found. Extracting and inserting clamp their positions and
 * counts into the string, while searches answer -1 for a start outside it. GetBuffer and
 * GetBufferSetLength hand out m_str's own storage, and ReleaseBuffer afterwards settles the
 * length. Conversion between the two classes goes through AnsiToWide and WideToAnsi, formatting
 * through FormatWideV, and LoadString through the function installed with SetStringTableLookup.
 */
#include "platform/base/String.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/base/CharClass.h"
#include "platform/base/CodePage.h"

namespace {

// While this is null, LoadString fails for any id. It is a plain pointer without a lock, so
// install the lookup before other threads load strings.
dyvex::StringTableLookup g_stringTableLookup = nullptr;

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A null set contains nothing. wcschr also matches the set's terminator, so NUL is excluded
// explicitly; otherwise an embedded NUL would count as a member of any set.
bool InSet(wchar_t ch, LPCWSTR set)
{
    return set && std::wcschr(set, ch) != nullptr && ch != L'\0';
}

} // namespace

namespace dyvex {
void SetStringTableLookup(StringTableLookup lookup)
{
    g_stringTableLookup = lookup;
}
} // namespace dyvex

CString::CString(LPCSTR psz)
{
    if (psz)
        m_str = dyvex::AnsiToWide(psz, static_cast<int>(std::strlen(psz)));
}

// Passes the stored length, so embedded NULs reach the converter; the pointer constructor stops at
// the first NUL.
CString::CString(const CStringA& s) : m_str(dyvex::AnsiToWide(s.GetString(), s.GetLength())) {}

// Grows but does not shrink. The added characters are NULs and count towards the length: "abc"
// with GetBuffer(10) has length 10 until ReleaseBuffer cuts it. The pointer holds until the string
// is next changed.
LPWSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<std::size_t>(nMinBufLength));
    return m_str.data();
}

LPWSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(static_cast<std::size_t>(nNewLength > 0 ? nNewLength : 0));
    return m_str.data();
}

// A negative length means the text ends at its first NUL; without one the whole buffer is kept.
// Other lengths can only shorten the string, because a value above the current length is reduced
// to it.
void CString::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0) {
        std::size_t end = m_str.find(L'\0');
        if (end != std::wstring::npos)
            m_str.resize(end);
        return;
    }
    m_str.resize(static_cast<std::size_t>(std::min(nNewLength, GetLength())));
}

void CString::Truncate(int nNewLength)
{
    if (nNewLength >= 0 && nNewLength < GetLength())
        m_str.resize(static_cast<std::size_t>(nNewLength));
}

CString CString::Left(int nCount) const
{
    nCount = Clamp(nCount, 0, GetLength());
    return CString(m_str.substr(0, static_cast<std::size_t>(nCount)));
}

CString CString::Mid(int iFirst) const
{
    // The full length is more than can remain after iFirst; the clamp in the other overload trims
    // it.
    return Mid(iFirst, GetLength());
}

CString CString::Mid(int iFirst, int nCount) const
{
    // iFirst is clamped first so that the room left after it cannot be negative. "abcdef".Mid(4,
    // 5) becomes start 4, count 2 and gives "ef". A negative start moves to 0 without shortening
    // the count.
    iFirst = Clamp(iFirst, 0, GetLength());
    nCount = Clamp(nCount, 0, GetLength() - iFirst);
    return CString(m_str.substr(static_cast<std::size_t>(iFirst), static_cast<std::size_t>(nCount)));
}

CString CString::Right(int nCount) const
{
    nCount = Clamp(nCount, 0, GetLength());
    return CString(m_str.substr(static_cast<std::size_t>(GetLength() - nCount)));
}

// With a null set this returns an empty string, and SpanExcluding returns the whole string.
CString CString::SpanIncluding(LPCWSTR pszCharSet) const
{
    int n = 0;
    while (n < GetLength() && InSet(m_str[static_cast<std::size_t>(n)], pszCharSet))
        ++n;
    return Left(n);
}

CString CString::SpanExcluding(LPCWSTR pszCharSet) const
{
    int n = 0;
    while (n < GetLength() && !InSet(m_str[static_cast<std::size_t>(n)], pszCharSet))
        ++n;
    return Left(n);
}

// Skips leading delimiters, so empty tokens are not returned. For "a,,b" split at ",", the first
// call gives "a" and sets iStart to 2, the second gives "b" and sets it to 5, and the third gives
// an empty string and -1. Test iStart for -1 after each call, before using the token.
CString CString::Tokenize(LPCWSTR pszTokens, int& iStart) const
{
    if (iStart < 0 || iStart >= GetLength()) {
        iStart = -1;
        return CString();
    }
    int from = iStart;
    while (from < GetLength() && InSet(m_str[static_cast<std::size_t>(from)], pszTokens))
        ++from;
    if (from >= GetLength()) {
        iStart = -1;
        return CString();
    }
    int to = from;
    while (to < GetLength() && !InSet(m_str[static_cast<std::size_t>(to)], pszTokens))
        ++to;
    // Steps past the delimiter. After a last token this lies beyond the end, not at -1, so that
    // token still counts as found.
    iStart = to + 1;
    return Mid(from, to - from);
}

int CString::Find(wchar_t ch, int iStart) const
{
    if (iStart < 0 || iStart >= GetLength())
        return -1;
    std::size_t pos = m_str.find(ch, static_cast<std::size_t>(iStart));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCWSTR pszSub, int iStart) const
{
    // Unlike the character search, a start equal to the length is accepted, so an empty pszSub is
    // found at the very end.
    if (!pszSub || iStart < 0 || iStart > GetLength())
        return -1;
    std::size_t pos = m_str.find(pszSub, static_cast<std::size_t>(iStart));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const
{
    std::size_t pos = m_str.rfind(ch);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(LPCWSTR pszCharSet) const
{
    if (!pszCharSet || !*pszCharSet)
        return -1;
    std::size_t pos = m_str.find_first_of(pszCharSet);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(wchar_t chOld, wchar_t chNew)
{
    int count = 0;
    for (wchar_t& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++count;
        }
    }
    return count;
}

// Builds the result in a separate string, so replaced text is not searched again and matches do
// not overlap: "aaa" with "aa" replaced by "b" gives "ba" and returns 1. A null pszNew deletes the
// matches; an empty pszOld is refused, since it would match at each position without advancing.
int CString::Replace(LPCWSTR pszOld, LPCWSTR pszNew)
{
    if (!pszOld || !*pszOld)
        return 0;
    const std::wstring from(pszOld);
    const std::wstring to(pszNew ? pszNew : L"");
    int count = 0;
    std::wstring out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = m_str.find(from, pos);
        if (hit == std::wstring::npos)
            break;
        out.append(m_str, pos, hit - pos);
        out += to;
        pos = hit + from.size();
        ++count;
    }
    // Without a match m_str is left untouched; otherwise the text after the last match still has
    // to be copied.
    if (count) {
        out.append(m_str, pos, std::wstring::npos);
        m_str.swap(out);
    }
    return count;
}

int CString::Remove(wchar_t ch)
{
    std::size_t before = m_str.size();
    // std::remove moves the kept characters to the front and erase drops the leftover tail; the
    // count is the difference in length.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int iIndex, wchar_t ch)
{
    // A negative index inserts at the front and one past the end appends. The result is the new
    // length.
    iIndex = Clamp(iIndex, 0, GetLength());
    m_str.insert(static_cast<std::size_t>(iIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int iIndex, LPCWSTR psz)
{
    iIndex = Clamp(iIndex, 0, GetLength());
    if (psz)
        m_str.insert(static_cast<std::size_t>(iIndex), psz);
    return GetLength();
}

int CString::Delete(int iIndex, int nCount)
{
    if (iIndex < 0)
        iIndex = 0;
    // The count is cut to what follows iIndex: Delete(4, 10) on "abcdef" removes two characters
    // and returns 4. An index at or past the end removes nothing.
    if (nCount > 0 && iIndex < GetLength())
        m_str.erase(static_cast<std::size_t>(iIndex), static_cast<std::size_t>(std::min(nCount, GetLength() - iIndex)));
    return GetLength();
}

CString& CString::Trim()
{
    // Cutting the right end first leaves fewer characters for TrimLeft's erase to move.
    return TrimRight().TrimLeft();
}

CString& CString::Trim(wchar_t chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::Trim(LPCWSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

CString& CString::TrimLeft()
{
    std::size_t n = 0;
    while (n < m_str.size() && CharClass::IsSpace(m_str[n]))
        ++n;
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(wchar_t chTarget)
{
    std::size_t n = 0;
    while (n < m_str.size() && m_str[n] == chTarget)
        ++n;
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(LPCWSTR pszTargets)
{
    std::size_t n = 0;
    while (n < m_str.size() && InSet(m_str[n], pszTargets))
        ++n;
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    // n is the length to keep, one past the last kept character, so the loop can stop at 0 without
    // the unsigned value wrapping.
    std::size_t n = m_str.size();
    while (n > 0 && CharClass::IsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::TrimRight(wchar_t chTarget)
{
    std::size_t n = m_str.size();
    while (n > 0 && m_str[n - 1] == chTarget)
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::TrimRight(LPCWSTR pszTargets)
{
    std::size_t n = m_str.size();
    while (n > 0 && InSet(m_str[n - 1], pszTargets))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::MakeUpper()
{
    for (wchar_t& c : m_str)
        c = CharClass::ToUpper(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (wchar_t& c : m_str)
        c = CharClass::ToLower(c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

int CString::Compare(LPCWSTR psz) const
{
    const wchar_t* a = m_str.c_str();
    // Null compares as an empty string.
    const wchar_t* b = psz ? psz : L"";
    // The string may hold embedded NULs; like the C comparison, stop at the first one.
    for (;; ++a, ++b) {
        // The casts order characters by code value even where wchar_t is signed. The terminator
        // takes part, so "ab" sorts before "abc": NUL is less than 'c'.
        if (*a != *b)
            return static_cast<unsigned>(*a) < static_cast<unsigned>(*b) ? -1 : 1;
        if (*a == L'\0')
            return 0;
    }
}

int CString::CompareNoCase(LPCWSTR psz) const
{
    const wchar_t* a = m_str.c_str();
    const wchar_t* b = psz ? psz : L"";
    for (;; ++a, ++b) {
        // Both sides are folded to lower case, which also sets the order: '_' (95) comes before
        // 'A', compared as 'a' (97), although Compare puts it after 'A' (65).
        wchar_t la = CharClass::ToLower(*a);
        wchar_t lb = CharClass::ToLower(*b);
        if (la != lb)
            return static_cast<unsigned>(la) < static_cast<unsigned>(lb) ? -1 : 1;
        // The two are equal here, so one NUL test ends both strings.
        if (la == L'\0')
            return 0;
    }
}

void CString::FormatV(LPCWSTR pszFormat, va_list args)
{
    // The text is fully formatted before m_str changes, so an argument may point into this string.
    // args is used up by the call; a caller that needs it again must va_copy it first.
    m_str = dyvex::FormatWideV(pszFormat, args);
}

void CString::AppendFormatV(LPCWSTR pszFormat, va_list args)
{
    m_str += dyvex::FormatWideV(pszFormat, args);
}

BOOL CString::LoadString(UINT nID)
{
    // The lookup fills a local, so a failed one cannot leave partial text in m_str. Failure
    // empties the string instead of keeping its old value.
    std::wstring text;
    if (g_stringTableLookup && g_stringTableLookup(nID, text)) {
        m_str = std::move(text);
        return TRUE;
    }
    m_str.clear();
    return FALSE;
}

CStringA::CStringA(LPCWSTR psz)
{
    if (psz)
        m_str = dyvex::WideToAnsi(psz, static_cast<int>(std::wcslen(psz)));
}

CStringA::CStringA(const CString& s) : m_str(dyvex::WideToAnsi(s.GetString(), s.GetLength())) {}

LPSTR CStringA::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<std::size_t>(nMinBufLength));
    return m_str.data();
}

LPSTR CStringA::GetBufferSetLength(int nNewLength)
{
    m_str.resize(static_cast<std::size_t>(nNewLength > 0 ? nNewLength : 0));
    return m_str.data();
}

// Follows the same rules as CString::ReleaseBuffer.
void CStringA::ReleaseBuffer(int nNewLength)
{
    if (nNewLength < 0) {
        std::size_t end = m_str.find('\0');
        if (end != std::string::npos)
            m_str.resize(end);
        return;
    }
    m_str.resize(static_cast<std::size_t>(std::min(nNewLength, GetLength())));
}

int CStringA::Find(char ch, int iStart) const
{
    if (iStart < 0 || iStart >= GetLength())
        return -1;
    std::size_t pos = m_str.find(ch, static_cast<std::size_t>(iStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CStringA::Find(LPCSTR pszSub, int iStart) const
{
    if (!pszSub || iStart < 0 || iStart > GetLength())
        return -1;
    std::size_t pos = m_str.find(pszSub, static_cast<std::size_t>(iStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CStringA CStringA::Left(int nCount) const
{
    nCount = Clamp(nCount, 0, GetLength());
    return CStringA(m_str.substr(0, static_cast<std::size_t>(nCount)));
}

CStringA CStringA::Mid(int iFirst, int nCount) const
{
    iFirst = Clamp(iFirst, 0, GetLength());
    // A negative count means the rest of the string, unlike CString::Mid, where it gives nothing:
    // Mid(2, -1) on "abcdef" is "cdef" here and empty there.
    if (nCount < 0)
        nCount = GetLength() - iFirst;
    nCount = Clamp(nCount, 0, GetLength() - iFirst);
    return CStringA(m_str.substr(static_cast<std::size_t>(iFirst), static_cast<std::size_t>(nCount)));
}

int CStringA::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    if (!pszOld || !*pszOld)
        return 0;
    // Copies, because the loop edits m_str in place and either argument may point into it.
    const std::string from(pszOld);
    const std::string to(pszNew ? pszNew : "");
    int count = 0;
    std::size_t pos = 0;
    while ((pos = m_str.find(from, pos)) != std::string::npos) {
        m_str.replace(pos, from.size(), to);
        // Continues after the inserted text; otherwise replacing "a" with "aa" would find its own
        // output without end.
        pos += to.size();
        ++count;
    }
    return count;
}

CStringA& CStringA::Trim()
{
    // Space and the codes 9 to 13 (tab to carriage return), independent of the locale; bytes above
    // 127 are kept.
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t b = 0, e = m_str.size();
    while (b < e && isSpace(m_str[b]))
        ++b;
    // Stopping at b keeps e - b from wrapping when the string is all spaces; the result is then
    // empty.
    while (e > b && isSpace(m_str[e - 1]))
        --e;
    m_str = m_str.substr(b, e - b);
    return *this;
}

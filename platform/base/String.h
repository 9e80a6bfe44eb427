// CString: the wide string of the program (one wchar_t is one character), with the
// members the program uses. CStringA is its narrow sibling.
#pragma once

#include <cstdarg>
#include <string>
#include <utility>

#include "platform/base/StringFormat.h"
#include "platform/base/WinTypes.h"

// Only declared here, because CString's conversion constructor below takes a CStringA by reference
// while CStringA itself needs CString to be declared first.
class CStringA;

// Format's argument capture: the overloads for built-in types live in dyvex, those for
// the string classes below.
using dyvex::MakeFormatArg;

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    // A null pointer gives an empty string. The constructor is implicit, so a literal or an
    // LPCWSTR can be passed wherever a CString is expected.
    CString(LPCWSTR psz) : m_str(psz ? psz : L"") {}
    // Copies exactly nLength characters and does not stop at a NUL, so that many must be readable:
    // (L"abc", 2) gives "ab". A zero or negative length gives an empty string; without the test a
    // negative int would turn into a huge size.
    CString(LPCWSTR pch, int nLength) : m_str(pch ? std::wstring(pch, nLength > 0 ? nLength : 0) : std::wstring()) {}
    // Explicit, so that a lone character never becomes a string unnoticed. A zero or negative
    // repeat count gives an empty string.
    explicit CString(wchar_t ch, int nRepeat = 1) : m_str(nRepeat > 0 ? nRepeat : 0, ch) {}
    CString(const std::wstring& s) : m_str(s) {}
    CString(std::wstring&& s) noexcept : m_str(std::move(s)) {}
    // Narrow text is taken as the ANSI code page, as the Windows conversion does.
    explicit CString(LPCSTR psz);
    explicit CString(const CStringA& s);

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCWSTR psz)
    {
        m_str = psz ? psz : L"";
        return *this;
    }
    CString& operator=(wchar_t ch)
    {
        m_str.assign(1, ch);
        return *this;
    }
    CString& operator=(const std::wstring& s)
    {
        m_str = s;
        return *this;
    }

    // The pointer looks into this object. It becomes stale when the string is changed or
    // destroyed, so one taken from a temporary must not be kept beyond the full expression.
    operator LPCWSTR() const { return m_str.c_str(); }
    LPCWSTR GetString() const { return m_str.c_str(); }
    const std::wstring& StdString() const { return m_str; }
    // Hands out the live string for direct editing. CString keeps no cached length or other state
    // beside it, so there is nothing to update afterwards.
    std::wstring& StdString() { return m_str; }

    // Counts wchar_t units, embedded NULs included, so it can exceed what a NUL-terminated reader
    // of GetString sees.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // There is no range check. An index equal to GetLength() reads the terminator; a negative one
    // turns into a huge unsigned index and is out of bounds.
    wchar_t GetAt(int i) const { return m_str[static_cast<std::size_t>(i)]; }
    // Replaces an existing character only; i must lie in 0..GetLength()-1, since the string does
    // not grow.
    void SetAt(int i, wchar_t ch) { m_str[static_cast<std::size_t>(i)] = ch; }
    wchar_t operator[](int i) const { return m_str[static_cast<std::size_t>(i)]; }

    // GetBuffer hands out a writable buffer of at least nMinBufLength characters plus
    // the terminator; ReleaseBuffer(-1) takes the length up to the first NUL.
    LPWSTR GetBuffer(int nMinBufLength);
    LPWSTR GetBuffer() { return GetBuffer(0); }
    LPWSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    // Reserves capacity only: length and content stay as they are, and a negative request counts
    // as 0.
    void Preallocate(int nLength) { m_str.reserve(nLength > 0 ? static_cast<std::size_t>(nLength) : 0); }
    void Truncate(int nNewLength);

    CString Left(int nCount) const;
    CString Mid(int iFirst) const;
    CString Mid(int iFirst, int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCWSTR pszCharSet) const;
    CString SpanExcluding(LPCWSTR pszCharSet) const;
    CString Tokenize(LPCWSTR pszTokens, int& iStart) const;

    int Find(wchar_t ch, int iStart = 0) const;
    int Find(LPCWSTR pszSub, int iStart = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(LPCWSTR pszCharSet) const;

    int Replace(wchar_t chOld, wchar_t chNew);
    int Replace(LPCWSTR pszOld, LPCWSTR pszNew);
    int Remove(wchar_t ch);
    int Insert(int iIndex, wchar_t ch);
    int Insert(int iIndex, LPCWSTR psz);
    int Delete(int iIndex, int nCount = 1);

    // White space is what CharClass calls space: blank, tab, CR, LF, VT, FF and the
    // Unicode spaces.
    CString& Trim();
    CString& Trim(wchar_t chTarget);
    CString& Trim(LPCWSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t chTarget);
    CString& TrimLeft(LPCWSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(wchar_t chTarget);
    CString& TrimRight(LPCWSTR pszTargets);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Ordinal comparison of characters; CompareNoCase compares the lower-case forms.
    int Compare(LPCWSTR psz) const;
    int CompareNoCase(LPCWSTR psz) const;
    // The collating forms forward to the plain comparisons, so sorting with either gives the same
    // order.
    int Collate(LPCWSTR psz) const { return Compare(psz); }
    int CollateNoCase(LPCWSTR psz) const { return CompareNoCase(psz); }

    template <class... Args>
    void Format(LPCWSTR pszFormat, const Args&... args)
    {
        // The extra Signed(0) keeps the array from having zero elements when there are no
        // arguments. The count passed below leaves it out, so it is never consumed: Format(L"%d",
        // 5) captures two entries and passes 1.
        const dyvex::FormatArg captured[] = {MakeFormatArg(args)..., dyvex::FormatArg::Signed(0)};
        // The text is complete before m_str is replaced, so the string may be its own argument:
        // with "ab" in s, s.Format(L"%s!", s) gives "ab!".
        m_str = dyvex::FormatWide(pszFormat, captured, sizeof...(Args));
    }
    template <class... Args>
    void Format(UINT nFormatID, const Args&... args)
    {
        // The format is loaded into a local, not into *this, because *this may be among the
        // arguments. An id without a string leaves the format empty, and so the result too.
        CString format;
        format.LoadString(nFormatID);
        Format(format.GetString(), args...);
    }
    template <class... Args>
    void AppendFormat(LPCWSTR pszFormat, const Args&... args)
    {
        // Captures as Format does; the new text is built apart from m_str and only then added, so
        // the old content may be an argument here as well.
        const dyvex::FormatArg captured[] = {MakeFormatArg(args)..., dyvex::FormatArg::Signed(0)};
        m_str += dyvex::FormatWide(pszFormat, captured, sizeof...(Args));
    }
    void FormatV(LPCWSTR pszFormat, va_list args);
    void AppendFormatV(LPCWSTR pszFormat, va_list args);

    // Loads a string of the current module's string table; FALSE (and an empty string)
    // when the id has no string.
    BOOL LoadString(UINT nID);

    CString& operator+=(const CString& s)
    {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(LPCWSTR psz)
    {
        if (psz)
            m_str += psz;
        return *this;
    }
    CString& operator+=(wchar_t ch)
    {
        m_str += ch;
        return *this;
    }
    void Append(LPCWSTR psz) { *this += psz; }
    void Append(LPCWSTR psz, int nLength)
    {
        // Appends exactly nLength characters without stopping at a NUL. A null pointer or a length
        // of zero or less changes nothing.
        if (psz && nLength > 0)
            m_str.append(psz, static_cast<std::size_t>(nLength));
    }
    void AppendChar(wchar_t ch) { m_str += ch; }

    // In the overloads that take a pointer, null counts as an empty string.
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, LPCWSTR b) { return CString(a.m_str + (b ? b : L"")); }
    friend CString operator+(LPCWSTR a, const CString& b) { return CString((a ? a : L"") + b.m_str); }
    // Needed for more than convenience: the constructor from a character is explicit, so without
    // this overload s + L'x' would compile as pointer arithmetic on the result of operator
    // LPCWSTR.
    friend CString operator+(const CString& a, wchar_t b) { return CString(a.m_str + b); }
    friend CString operator+(wchar_t a, const CString& b) { return CString(a + b.m_str); }

    // Compares the whole contents, embedded NULs included. The pointer overloads give an exact
    // match for mixed operands; otherwise the conversions to and from LPCWSTR would make s == L"x"
    // ambiguous.
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_str != b.m_str; }
    friend bool operator!=(const CString& a, LPCWSTR b) { return a.Compare(b) != 0; }
    friend bool operator!=(LPCWSTR a, const CString& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }
    friend bool operator<(const CString& a, LPCWSTR b) { return a.Compare(b) < 0; }
    // With the pointer on the left the call is turned round, and so is the sign: L"a" < s with s
    // holding "b" asks whether s compares greater than "a".
    friend bool operator<(LPCWSTR a, const CString& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CString& a, const CString& b) { return b.m_str < a.m_str; }
    friend bool operator>(const CString& a, LPCWSTR b) { return a.Compare(b) > 0; }
    friend bool operator>(LPCWSTR a, const CString& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
    friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }

private:
    std::wstring m_str;
};
// The same type under a second name, so a function cannot be overloaded on CString and CStringW.
typedef CString CStringW;

// Format's templates find this overload by argument-dependent lookup although it is declared after
// them. The captured argument borrows the string's pointer, so the string must live until
// formatting is done, and %s ends at its first NUL.
inline dyvex::FormatArg MakeFormatArg(const CString& s)
{
    return dyvex::FormatArg::Wide(s.GetString());
}

// The narrow string: bytes in the ANSI code page or UTF-8, whichever the caller chose.
class CStringA {
public:
    CStringA() = default;
    CStringA(LPCSTR psz) : m_str(psz ? psz : "") {}
    // Takes exactly nLength bytes, past any NUL; a null pointer or a length of zero or less gives
    // an empty string.
    CStringA(LPCSTR pch, int nLength) : m_str(pch ? std::string(pch, nLength > 0 ? nLength : 0) : std::string()) {}
    CStringA(const std::string& s) : m_str(s) {}
    // Wide text is converted to the ANSI code page ("?" for what it cannot hold).
    explicit CStringA(LPCWSTR psz);
    explicit CStringA(const CString& s);

    operator LPCSTR() const { return m_str.c_str(); }
    LPCSTR GetString() const { return m_str.c_str(); }
    const std::string& StdString() const { return m_str; }
    std::string& StdString() { return m_str; }
    // Counts bytes, not characters; in a multi-byte encoding one character may take several.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    char GetAt(int i) const { return m_str[static_cast<std::size_t>(i)]; }
    char operator[](int i) const { return m_str[static_cast<std::size_t>(i)]; }
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    int Find(char ch, int iStart = 0) const;
    int Find(LPCSTR pszSub, int iStart = 0) const;
    CStringA Left(int nCount) const;
    CStringA Mid(int iFirst, int nCount = -1) const;
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    CStringA& Trim();

    template <class... Args>
    void Format(LPCSTR pszFormat, const Args&... args)
    {
        const dyvex::FormatArg captured[] = {MakeFormatArg(args)..., dyvex::FormatArg::Signed(0)};
        // As in CString::Format, the result is finished before m_str is replaced, so this string
        // may appear among the arguments.
        m_str = dyvex::FormatNarrow(pszFormat, captured, sizeof...(Args));
    }

    CStringA& operator+=(const CStringA& s)
    {
        m_str += s.m_str;
        return *this;
    }
    CStringA& operator+=(LPCSTR psz)
    {
        if (psz)
            m_str += psz;
        return *this;
    }
    CStringA& operator+=(char ch)
    {
        m_str += ch;
        return *this;
    }
    friend CStringA operator+(const CStringA& a, const CStringA& b) { return CStringA(a.m_str + b.m_str); }
    friend CStringA operator+(const CStringA& a, LPCSTR b) { return CStringA(a.m_str + (b ? b : "")); }
    friend bool operator==(const CStringA& a, const CStringA& b) { return a.m_str == b.m_str; }
    // A null pointer equals an empty string here.
    friend bool operator==(const CStringA& a, LPCSTR b) { return a.m_str == (b ? b : ""); }
    friend bool operator!=(const CStringA& a, const CStringA& b) { return a.m_str != b.m_str; }
    friend bool operator<(const CStringA& a, const CStringA& b) { return a.m_str < b.m_str; }

private:
    // The encoding is not recorded, so appending a UTF-8 string to an ANSI one joins the bytes
    // without converting them.
    std::string m_str;
};

// Borrows the pointer, as for CString. When the output is wide the formatter decodes these bytes
// as the ANSI code page, so UTF-8 text has to be converted before it is passed to CString::Format.
inline dyvex::FormatArg MakeFormatArg(const CStringA& s)
{
    return dyvex::FormatArg::Narrow(s.GetString());
}

namespace dyvex {
// The string-table look-up behind CString::LoadString. The resource registry installs
// it; until then every id reads as missing.
using StringTableLookup = bool (*)(UINT nID, std::wstring& out);
void SetStringTableLookup(StringTableLookup lookup);
} // namespace dyvex

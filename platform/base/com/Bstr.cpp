/*
 * Allocates, measures and frees length-prefixed wide strings, and builds the longer CComBSTR
 * operations on them. New strings come from Allocate, which hands out a pointer just past the
 * prefix; the length functions and SysFreeString step back to it through PrefixOf. They therefore
 * accept only null or a pointer that came from these allocators.
 */
#include "platform/base/com/Bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// The byte-count prefix of a BSTR. The block starts kPrefix bytes before the characters.
std::uint32_t* PrefixOf(BSTR s)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(s) - kPrefix);
}

BSTR Allocate(const OLECHAR* source, std::size_t length)
{
    // The byte count must fit its 32-bit prefix.
    if (length > (std::numeric_limits<std::uint32_t>::max() - kPrefix) / sizeof(OLECHAR) - 1)
        return nullptr;
    std::size_t bytes = length * sizeof(OLECHAR);
    // Room for the prefix, the characters and the NUL, which the stored byte count leaves out.
    // With a 4-byte wchar_t, L"abc" takes 4 + 12 + 4 = 20 bytes and stores 12.
    char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    *reinterpret_cast<std::uint32_t*>(block) = static_cast<std::uint32_t>(bytes);
    BSTR s = reinterpret_cast<BSTR>(block + kPrefix);
    if (source)
        std::memcpy(s, source, bytes);
    else
        std::memset(s, 0, bytes);
    s[length] = L'\0';
    return s;
}

} // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    return Allocate(psz, std::wcslen(psz));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    return Allocate(strIn, ui);
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    // A null psz gives a new empty string here, not a null BSTR as in SysAllocString.
    return SysReAllocStringLen(pbstr, psz, psz ? static_cast<UINT>(std::wcslen(psz)) : 0);
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr)
        return FALSE;
    // The source may be the old string itself, so copy before freeing.
    BSTR copy = Allocate(psz, len);
    // On failure *pbstr still holds the old string, and the caller still owns it.
    if (!copy)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = copy;
    return TRUE;
}

void SysFreeString(BSTR bstrString)
{
    if (bstrString)
        std::free(PrefixOf(bstrString));
}

UINT SysStringLen(BSTR pbstr)
{
    return pbstr ? *PrefixOf(pbstr) / sizeof(OLECHAR) : 0;
}

UINT SysStringByteLen(BSTR bstr)
{
    return bstr ? *PrefixOf(bstr) : 0;
}

namespace dyvex {

BSTR AllocSysString(const CString& text)
{
    return SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
}

} // namespace dyvex

bool CComBSTR::operator==(const CComBSTR& other) const
{
    UINT n = Length();
    if (n != other.Length())
        return false;
    return n == 0 || std::wmemcmp(m_str, other.m_str, n) == 0;
}

bool CComBSTR::operator==(LPCOLESTR psz) const
{
    // Null matches only a null m_str, while L"" matches both a null m_str and an allocated empty
    // string.
    if (!psz)
        return m_str == nullptr;
    std::size_t n = std::wcslen(psz);
    return n == Length() && (n == 0 || std::wmemcmp(m_str, psz, n) == 0);
}

HRESULT CComBSTR::CopyTo(BSTR* pbstr) const
{
    if (!pbstr)
        return E_POINTER;
    *pbstr = Copy();
    // A null copy is a failure only if there was a string to copy.
    return (*pbstr || !m_str) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CComBSTR::Append(LPCOLESTR psz)
{
    return psz ? Append(psz, static_cast<int>(std::wcslen(psz))) : S_OK;
}

HRESULT CComBSTR::Append(LPCOLESTR psz, int nLen)
{
    if (nLen <= 0)
        return S_OK;
    UINT old = Length();
    BSTR joined = SysAllocStringLen(nullptr, old + static_cast<UINT>(nLen));
    if (!joined)
        return E_OUTOFMEMORY;
    if (old)
        std::wmemcpy(joined, m_str, old);
    if (psz)
        std::wmemcpy(joined + old, psz, static_cast<std::size_t>(nLen));
    // Freed only after both copies, since psz is m_str itself when a string is appended to itself.
    SysFreeString(m_str);
    m_str = joined;
    return S_OK;
}

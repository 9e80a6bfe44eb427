// BSTR: a wide string that knows its length. The length (in bytes of our wchar_t)
// sits in the 4 bytes just before the characters, and the characters are always
// followed by a NUL, so a BSTR also reads as a plain LPCWSTR. A null BSTR is the empty
// string.
#pragma once

#include <utility>

#include "platform/base/String.h"
#include "platform/base/com/Guid.h"

typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;

// Null for a null psz (and when memory runs out).
BSTR SysAllocString(const OLECHAR* psz);
// ui characters; with a null strIn they are zeros. The result may hold NULs inside.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// Replaces *pbstr with a new copy (the old one is freed). FALSE when memory runs out.
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
void SysFreeString(BSTR bstrString);
// Characters, and bytes (characters × sizeof(OLECHAR)); 0 for null.
UINT SysStringLen(BSTR pbstr);
UINT SysStringByteLen(BSTR bstr);

namespace dyvex {
// The string as a new BSTR that the receiver frees (what CString::AllocSysString gives).
BSTR AllocSysString(const CString& text);
} // namespace dyvex

// Owns one BSTR.
class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(std::nullptr_t) noexcept {}
    CComBSTR(LPCOLESTR psz) : m_str(SysAllocString(psz)) {}
    CComBSTR(int nSize, LPCOLESTR sz = nullptr) : m_str(SysAllocStringLen(sz, static_cast<UINT>(nSize))) {}
    CComBSTR(const CString& s) : m_str(SysAllocStringLen(s.GetString(), static_cast<UINT>(s.GetLength()))) {}
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& other)
    {
        if (this != &other) {
            BSTR copy = other.Copy();
            SysFreeString(m_str);
            m_str = copy;
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& other) noexcept
    {
        std::swap(m_str, other.m_str);
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR psz)
    {
        if (psz != m_str) {
            BSTR copy = SysAllocString(psz);
            SysFreeString(m_str);
            m_str = copy;
        }
        return *this;
    }

    operator BSTR() const noexcept { return m_str; }
    // For out parameters: whatever was held is freed first.
    BSTR* operator&() noexcept
    {
        Empty();
        return &m_str;
    }
    bool operator!() const noexcept { return m_str == nullptr; }
    bool operator==(const CComBSTR& other) const;
    bool operator==(LPCOLESTR psz) const;

    unsigned int Length() const noexcept { return SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }
    BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
    HRESULT CopyTo(BSTR* pbstr) const;
    void Attach(BSTR src) noexcept
    {
        if (src != m_str) {
            SysFreeString(m_str);
            m_str = src;
        }
    }
    BSTR Detach() noexcept
    {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Empty() noexcept
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    HRESULT Append(LPCOLESTR psz);
    HRESULT Append(LPCOLESTR psz, int nLen);
    HRESULT Append(const CComBSTR& other) { return Append(other.m_str, static_cast<int>(other.Length())); }
    CComBSTR& operator+=(LPCOLESTR psz)
    {
        Append(psz);
        return *this;
    }
    CComBSTR& operator+=(const CComBSTR& other)
    {
        Append(other);
        return *this;
    }

    BSTR m_str = nullptr;
};

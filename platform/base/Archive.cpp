/*
 * Turns values and objects into bytes appended to a vector, and reads them back in the same order.
 * Numbers, string characters and object tags go through PutUnsigned and GetUnsigned, which fix the
 * width and byte order; class names are written raw. Loading shares one read position and a
 * failure flag that nothing here clears, so a caller can read a group of values and check
 * HasFailed once at the end. Objects may nest, since WriteObject and ReadObject call Serialize,
 * which can call back into the same archive.
 */
#include "platform/base/Archive.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/base/Object.h"

namespace {

// Objects inside objects are read recursively; the nesting a buffer may ask for is
// bounded so that a damaged buffer cannot exhaust the stack.
constexpr int kMaxObjectDepth = 64;
constexpr BYTE kNullObjectTag = 0;
constexpr BYTE kObjectTag = 1;

}  // namespace

CArchive::CArchive(std::vector<BYTE>& buffer, UINT nMode) : m_buffer(buffer), m_nMode(nMode) {}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    ASSERT(IsStoring());
    if (nMax == 0)
        return;
    const BYTE* p = static_cast<const BYTE*>(lpBuf);
    m_buffer.insert(m_buffer.end(), p, p + nMax);
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    ASSERT(IsLoading());
    // A short read is allowed: with 3 bytes left and 8 asked for, it copies 3 and returns 3.
    std::size_t available = m_nReadPos < m_buffer.size() ? m_buffer.size() - m_nReadPos : 0;
    UINT n = available < nMax ? static_cast<UINT>(available) : nMax;
    if (n > 0)
        std::memcpy(lpBuf, m_buffer.data() + m_nReadPos, n);
    m_nReadPos += n;
    return n;
}

// Lowest byte first: 0x1234 in two bytes is stored as 0x34, 0x12.
CArchive& CArchive::PutUnsigned(unsigned long long value, int nBytes)
{
    ASSERT(IsStoring());
    for (int i = 0; i < nBytes; ++i)
        m_buffer.push_back(static_cast<BYTE>(value >> (8 * i)));
    return *this;
}

unsigned long long CArchive::GetUnsigned(int nBytes)
{
    ASSERT(IsLoading());
    // A value that does not fit whole is not read in part. Moving to the end makes later reads of
    // values fail too, instead of decoding from the middle of one.
    if (m_buffer.size() - std::min(m_nReadPos, m_buffer.size()) < static_cast<std::size_t>(nBytes)) {
        m_nReadPos = m_buffer.size();
        m_bFailed = true;
        return 0;
    }
    unsigned long long value = 0;
    for (int i = 0; i < nBytes; ++i)
        value |= static_cast<unsigned long long>(m_buffer[m_nReadPos + i]) << (8 * i);
    m_nReadPos += static_cast<std::size_t>(nBytes);
    return value;
}

CArchive& CArchive::operator<<(float f)
{
    // The bit pattern is copied, not converted, so fractions survive the integer path.
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return PutUnsigned(bits, 4);
}

CArchive& CArchive::operator<<(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return PutUnsigned(bits, 8);
}

CArchive& CArchive::operator<<(const CString& s)
{
    // A character count, then four bytes per character: a two-character string takes 12 bytes.
    PutUnsigned(static_cast<unsigned int>(s.GetLength()), 4);
    for (int i = 0; i < s.GetLength(); ++i)
        PutUnsigned(static_cast<unsigned long long>(s.GetAt(i)), 4);
    return *this;
}

CArchive& CArchive::operator>>(bool& b)
{
    b = GetUnsigned(1) != 0;
    return *this;
}

CArchive& CArchive::operator>>(float& f)
{
    auto bits = static_cast<std::uint32_t>(GetUnsigned(4));
    std::memcpy(&f, &bits, sizeof bits);
    return *this;
}

CArchive& CArchive::operator>>(double& d)
{
    std::uint64_t bits = GetUnsigned(8);
    std::memcpy(&d, &bits, sizeof bits);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    s.Empty();
    auto count = static_cast<std::size_t>(GetUnsigned(4));
    // The count comes from the buffer: never allocate more than the buffer can hold.
    std::size_t available = (m_buffer.size() - std::min(m_nReadPos, m_buffer.size())) / 4;
    // With 10 bytes left after the count, at most 2 characters fit, so a count of 3 fails and
    // leaves the string empty.
    if (count > available) {
        m_nReadPos = m_buffer.size();
        m_bFailed = true;
        return *this;
    }
    std::wstring text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        text.push_back(static_cast<wchar_t>(GetUnsigned(4)));
    s = std::move(text);
    return *this;
}

UINT CArchive::GetObjectSchema()
{
    UINT nResult = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return nResult;
}

void CArchive::WriteObject(const CObject* pOb)
{
    ASSERT(IsStoring());
    if (pOb == nullptr) {
        PutUnsigned(kNullObjectTag, 1);
        return;
    }
    const CRuntimeClass* pClass = pOb->GetRuntimeClass();
    ASSERT(pClass->IsSerializable());
    PutUnsigned(kObjectTag, 1);
    std::size_t nameLength = std::strlen(pClass->m_lpszClassName);
    PutUnsigned(static_cast<unsigned int>(nameLength), 4);
    Write(pClass->m_lpszClassName, static_cast<UINT>(nameLength));
    // The versionable flag is stripped, so the buffer holds the bare schema number that ReadObject
    // compares.
    PutUnsigned(pClass->m_wSchema & ~VERSIONABLE_SCHEMA, 4);
    // Serialize is not const in its signature; storing does not change the object.
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    ASSERT(IsLoading());
    // A stored null also returns nullptr but leaves the failure flag alone, so HasFailed tells it
    // from a damaged object.
    if (GetUnsigned(1) != kObjectTag || m_bFailed)
        return nullptr;
    auto nameLength = static_cast<std::size_t>(GetUnsigned(4));
    if (m_bFailed || nameLength > m_buffer.size() - m_nReadPos) {
        m_bFailed = true;
        return nullptr;
    }
    std::string name(reinterpret_cast<const char*>(m_buffer.data() + m_nReadPos), nameLength);
    m_nReadPos += nameLength;
    auto nSchema = static_cast<UINT>(GetUnsigned(4));

    CRuntimeClass* pClass = CRuntimeClass::FromName(name.c_str());
    // The class is checked before an object of it is created. Depth counts the Serialize calls now
    // open, so 64 nested levels load and a 65th fails.
    if (m_bFailed || pClass == nullptr || !pClass->IsSerializable() ||
        (pClassRefRequested != nullptr && !pClass->IsDerivedFrom(pClassRefRequested)) ||
        m_nObjectDepth >= kMaxObjectDepth) {
        m_bFailed = true;
        return nullptr;
    }
    // A class that is not versionable reads only its own schema.
    bool versionable = (pClass->m_wSchema & VERSIONABLE_SCHEMA) != 0;
    if (!versionable && nSchema != pClass->m_wSchema) {
        m_bFailed = true;
        return nullptr;
    }
    // Owned here until loading succeeds, so a half-read object is deleted on failure; release then
    // passes ownership to the caller.
    std::unique_ptr<CObject> pOb(pClass->CreateObject());
    if (!pOb) {
        m_bFailed = true;
        return nullptr;
    }
    // Saved because Serialize may read inner objects, each setting its own schema; the outer
    // object's must be back in place when they finish.
    UINT nOuterSchema = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    ++m_nObjectDepth;
    pOb->Serialize(*this);
    --m_nObjectDepth;
    m_nObjectSchema = nOuterSchema;
    if (m_bFailed)
        return nullptr;
    return pOb.release();
}

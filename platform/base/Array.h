// CArray and its named relatives: growable arrays with the members the program uses.
//
// One template carries the behaviour; the named arrays (CStringArray, CPtrArray,
// CDWordArray...) are thin derived classes so that they can be forward-declared, and
// CTypedPtrArray is a typed face over a pointer array.
//
// Storage is a std::vector, so growth relocates elements by move (the element types may
// be move-only; only a copyable type whose move may throw is copied, so that a failed
// growth loses nothing) and no element is ever copied bytewise. An index out of range asserts in
// debug builds and throws std::out_of_range otherwise; nothing is written out of bounds.
// The arrays cannot be copied by accident (an array of owned pointers copied and then
// freed twice is the fault this prevents); Copy and Append say it on purpose.
#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CObject;

namespace dyvex {

[[noreturn]] inline void ThrowCollectionRange(const char* what)
{
    ASSERT(!"collection index or position out of range");
    throw std::out_of_range(what);
}

} // namespace dyvex

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
    // The element can arrive as ARG_TYPE, as a TYPE to copy or as a TYPE to move; the
    // extra overloads exist only where ARG_TYPE does not already cover them.
    static constexpr bool kExtraMove = !std::is_same_v<ARG_TYPE, TYPE>;
    static constexpr bool kExtraCopy = !std::is_same_v<ARG_TYPE, TYPE> && !std::is_same_v<ARG_TYPE, const TYPE&>;

public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    CArray(CArray&&) noexcept = default;
    CArray& operator=(CArray&&) noexcept = default;
    ~CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_data.empty(); }

    // New elements are value-initialised (zero for numbers and pointers). nGrowBy only
    // reserves room: growth is always geometric, so a small step cannot make adding
    // quadratic.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nNewSize < 0)
            dyvex::ThrowCollectionRange("CArray::SetSize");
        if (nNewSize == 0) {
            RemoveAll();
            return;
        }
        ResizeTo(nNewSize);
        if (nGrowBy > 0)
            m_data.reserve(m_data.size() + static_cast<std::size_t>(nGrowBy));
    }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& operator[](INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    const TYPE& operator[](INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }

    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = std::forward<ARG_TYPE>(newElement); }
    void SetAt(INT_PTR nIndex, TYPE&& newElement)
        requires kExtraMove
    {
        m_data[Checked(nIndex)] = std::move(newElement);
    }
    void SetAt(INT_PTR nIndex, const TYPE& newElement)
        requires kExtraCopy
    {
        m_data[Checked(nIndex)] = newElement;
    }

    TYPE* GetData() { return m_data.data(); }
    const TYPE* GetData() const { return m_data.data(); }

    // Add returns the index of the new element.
    INT_PTR Add(ARG_TYPE newElement) { return AddValue(std::forward<ARG_TYPE>(newElement)); }
    INT_PTR Add(TYPE&& newElement)
        requires kExtraMove
    {
        return AddValue(std::move(newElement));
    }
    INT_PTR Add(const TYPE& newElement)
        requires kExtraCopy
    {
        return AddValue(newElement);
    }

    // Growing past the end fills the gap with value-initialised elements.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) { SetGrowValue(nIndex, std::forward<ARG_TYPE>(newElement)); }
    void SetAtGrow(INT_PTR nIndex, TYPE&& newElement)
        requires kExtraMove
    {
        SetGrowValue(nIndex, std::move(newElement));
    }
    void SetAtGrow(INT_PTR nIndex, const TYPE& newElement)
        requires kExtraCopy
    {
        SetGrowValue(nIndex, newElement);
    }

    // Inserting at or past the end is allowed; past the end, the gap is filled with
    // value-initialised elements first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        InsertValue(nIndex, std::forward<ARG_TYPE>(newElement), nCount);
    }
    void InsertAt(INT_PTR nIndex, TYPE&& newElement)
        requires kExtraMove
    {
        InsertValue(nIndex, std::move(newElement), 1);
    }
    void InsertAt(INT_PTR nIndex, const TYPE& newElement, INT_PTR nCount = 1)
        requires kExtraCopy
    {
        InsertValue(nIndex, newElement, nCount);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (pNewArray == nullptr || nStartIndex < 0)
            dyvex::ThrowCollectionRange("CArray::InsertAt");
        if (pNewArray->m_data.empty())
            return;
        // Inserting an array into itself inserts it as it was before the call.
        std::vector<TYPE> copy;
        const std::vector<TYPE>* source = &pNewArray->m_data;
        if (pNewArray == this) {
            copy = m_data;
            source = &copy;
        }
        if (nStartIndex > GetSize())
            ResizeTo(nStartIndex);
        m_data.insert(m_data.begin() + nStartIndex, source->begin(), source->end());
    }

    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nCount > GetSize() - nIndex)
            dyvex::ThrowCollectionRange("CArray::RemoveAt");
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

    void RemoveAll()
    {
        m_data.clear();
        m_data.shrink_to_fit();
    }

    // Returns the size before appending.
    INT_PTR Append(const CArray& src)
    {
        const INT_PTR oldSize = GetSize();
        if (&src == this) {
            std::vector<TYPE> copy(m_data);
            m_data.insert(m_data.end(), copy.begin(), copy.end());
            return oldSize;
        }
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return oldSize;
    }

    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data = src.m_data;
    }

    void FreeExtra() { m_data.shrink_to_fit(); }

private:
    std::size_t Checked(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetSize())
            dyvex::ThrowCollectionRange("CArray index");
        return static_cast<std::size_t>(nIndex);
    }

    void ResizeTo(INT_PTR nNewSize)
    {
        if constexpr (std::is_default_constructible_v<TYPE>)
            m_data.resize(static_cast<std::size_t>(nNewSize));
        else if (nNewSize > GetSize())
            dyvex::ThrowCollectionRange("CArray: element type has no default value");
        else
            m_data.erase(m_data.begin() + nNewSize, m_data.end());
    }

    template <class U>
    INT_PTR AddValue(U&& value)
    {
        m_data.emplace_back(std::forward<U>(value));
        return GetSize() - 1;
    }

    template <class U>
    void SetGrowValue(INT_PTR nIndex, U&& value)
    {
        if (nIndex < 0)
            dyvex::ThrowCollectionRange("CArray::SetAtGrow");
        if (nIndex < GetSize()) {
            m_data[static_cast<std::size_t>(nIndex)] = std::forward<U>(value);
            return;
        }
        // The value may be one of our own elements: take it before growing moves them.
        TYPE element(std::forward<U>(value));
        ResizeTo(nIndex + 1);
        m_data[static_cast<std::size_t>(nIndex)] = std::move(element);
    }

    template <class U>
    void InsertValue(INT_PTR nIndex, U&& value, INT_PTR nCount)
    {
        if (nIndex < 0 || nCount < 0)
            dyvex::ThrowCollectionRange("CArray::InsertAt");
        if constexpr (!std::is_copy_constructible_v<TYPE>) {
            if (nCount > 1)
                dyvex::ThrowCollectionRange("CArray::InsertAt: several copies of a move-only element");
        }
        if (nCount == 0)
            return;
        // The value may be one of our own elements: take it before anything moves.
        TYPE element(std::forward<U>(value));
        if (nIndex > GetSize())
            ResizeTo(nIndex);
        const auto where = m_data.begin() + nIndex;
        if constexpr (std::is_copy_constructible_v<TYPE>) {
            if (nCount > 1) {
                m_data.insert(where, static_cast<std::size_t>(nCount), element);
                return;
            }
        }
        m_data.insert(where, std::move(element));
    }

    std::vector<TYPE> m_data;
};

class CStringArray : public CArray<CString, LPCWSTR> {};
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

// A pointer array whose members take and give TYPE (a pointer type) instead of the
// base's void* or CObject*. Elements come back by value: handing out a reference to the
// base's slot as a TYPE& would reinterpret one pointer type as another, which is wrong
// for a base class at a non-zero offset. Assign through SetAt.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    TYPE ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAtGrow(nIndex, ptr); }
    INT_PTR Add(TYPE ptr) { return BASE_CLASS::Add(ptr); }
    void InsertAt(INT_PTR nIndex, TYPE ptr, INT_PTR nCount = 1) { BASE_CLASS::InsertAt(nIndex, ptr, nCount); }
    void InsertAt(INT_PTR nStartIndex, const CTypedPtrArray* pNewArray)
    {
        BASE_CLASS::InsertAt(nStartIndex, pNewArray);
    }
    INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
};

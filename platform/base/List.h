// CList and its named relatives: doubly linked lists walked with POSITION values.
//
// One template carries the behaviour; CPtrList, CObList and CStringList are thin derived
// classes, and CTypedPtrList is a typed face over a pointer list. Every element lives in
// its own node, so a POSITION stays valid until that node itself is removed, whatever
// else is added or removed around it. A null POSITION where an element is needed, or an
// element taken from an empty list, asserts in debug builds and throws std::out_of_range
// otherwise. Like the arrays, the lists cannot be copied by accident.
#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/base/Array.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CObject;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
    static constexpr bool kExtraMove = !std::is_same_v<ARG_TYPE, TYPE>;
    static constexpr bool kExtraCopy = !std::is_same_v<ARG_TYPE, TYPE> && !std::is_same_v<ARG_TYPE, const TYPE&>;

    struct Node {
        template <class U>
        explicit Node(U&& value) : data(std::forward<U>(value))
        {
        }
        Node* pNext = nullptr;
        Node* pPrev = nullptr;
        TYPE data;
    };

public:
    CList() = default;
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    CList(CList&& other) noexcept { TakeFrom(other); }
    CList& operator=(CList&& other) noexcept
    {
        if (&other != this) {
            RemoveAll();
            TakeFrom(other);
        }
        return *this;
    }
    ~CList() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return NonEmpty(m_pHead)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_pHead)->data; }
    TYPE& GetTail() { return NonEmpty(m_pTail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_pTail)->data; }

    TYPE RemoveHead() { return Extract(NonEmpty(m_pHead)); }
    TYPE RemoveTail() { return Extract(NonEmpty(m_pTail)); }

    POSITION AddHead(ARG_TYPE newElement)
    {
        return Link(NewNode(std::forward<ARG_TYPE>(newElement)), nullptr, m_pHead);
    }
    POSITION AddHead(TYPE&& newElement)
        requires kExtraMove
    {
        return Link(NewNode(std::move(newElement)), nullptr, m_pHead);
    }
    POSITION AddHead(const TYPE& newElement)
        requires kExtraCopy
    {
        return Link(NewNode(newElement), nullptr, m_pHead);
    }
    POSITION AddTail(ARG_TYPE newElement)
    {
        return Link(NewNode(std::forward<ARG_TYPE>(newElement)), m_pTail, nullptr);
    }
    POSITION AddTail(TYPE&& newElement)
        requires kExtraMove
    {
        return Link(NewNode(std::move(newElement)), m_pTail, nullptr);
    }
    POSITION AddTail(const TYPE& newElement)
        requires kExtraCopy
    {
        return Link(NewNode(newElement), m_pTail, nullptr);
    }

    // Copies of the other list's elements go in front, in their order. The walks are
    // bounded by the other list's count, so a list may be added to itself.
    void AddHead(const CList* pNewList)
    {
        if (pNewList == nullptr)
            dyvex::ThrowCollectionRange("CList::AddHead");
        const Node* node = pNewList->m_pTail;
        for (INT_PTR n = pNewList->m_nCount; n > 0; --n, node = node->pPrev)
            Link(NewNode(node->data), nullptr, m_pHead);
    }
    void AddTail(const CList* pNewList)
    {
        if (pNewList == nullptr)
            dyvex::ThrowCollectionRange("CList::AddTail");
        const Node* node = pNewList->m_pHead;
        for (INT_PTR n = pNewList->m_nCount; n > 0; --n, node = node->pNext)
            Link(NewNode(node->data), m_pTail, nullptr);
    }

    void RemoveAll()
    {
        Node* node = m_pHead;
        while (node != nullptr) {
            Node* next = node->pNext;
            delete node;
            node = next;
        }
        m_pHead = m_pTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return ToPosition(m_pHead); }
    POSITION GetTailPosition() const { return ToPosition(m_pTail); }

    // Both return the element at rPosition and move rPosition on (null past the end).
    TYPE& GetNext(POSITION& rPosition)
    {
        Node* node = ToNode(rPosition);
        rPosition = ToPosition(node->pNext);
        return node->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        const Node* node = ToNode(rPosition);
        rPosition = ToPosition(node->pNext);
        return node->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        Node* node = ToNode(rPosition);
        rPosition = ToPosition(node->pPrev);
        return node->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        const Node* node = ToNode(rPosition);
        rPosition = ToPosition(node->pPrev);
        return node->data;
    }

    TYPE& GetAt(POSITION position) { return ToNode(position)->data; }
    const TYPE& GetAt(POSITION position) const { return ToNode(position)->data; }

    void SetAt(POSITION pos, ARG_TYPE newElement) { ToNode(pos)->data = std::forward<ARG_TYPE>(newElement); }
    void SetAt(POSITION pos, TYPE&& newElement)
        requires kExtraMove
    {
        ToNode(pos)->data = std::move(newElement);
    }
    void SetAt(POSITION pos, const TYPE& newElement)
        requires kExtraCopy
    {
        ToNode(pos)->data = newElement;
    }

    void RemoveAt(POSITION position) { delete Unlink(ToNode(position)); }

    // A null position inserts at the head (InsertBefore) or at the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        return LinkBefore(position, NewNode(std::forward<ARG_TYPE>(newElement)));
    }
    POSITION InsertBefore(POSITION position, TYPE&& newElement)
        requires kExtraMove
    {
        return LinkBefore(position, NewNode(std::move(newElement)));
    }
    POSITION InsertBefore(POSITION position, const TYPE& newElement)
        requires kExtraCopy
    {
        return LinkBefore(position, NewNode(newElement));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        return LinkAfter(position, NewNode(std::forward<ARG_TYPE>(newElement)));
    }
    POSITION InsertAfter(POSITION position, TYPE&& newElement)
        requires kExtraMove
    {
        return LinkAfter(position, NewNode(std::move(newElement)));
    }
    POSITION InsertAfter(POSITION position, const TYPE& newElement)
        requires kExtraCopy
    {
        return LinkAfter(position, NewNode(newElement));
    }

    // The first element equal to searchValue after startAfter (from the head when null).
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        const Node* node = startAfter == nullptr ? m_pHead : ToNode(startAfter)->pNext;
        for (; node != nullptr; node = node->pNext) {
            if (node->data == searchValue)
                return ToPosition(node);
        }
        return nullptr;
    }

    // The position of the element at zero-based nIndex; null when out of range.
    POSITION FindIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        const Node* node = m_pHead;
        while (nIndex-- > 0)
            node = node->pNext;
        return ToPosition(node);
    }

private:
    static POSITION ToPosition(const Node* node) { return reinterpret_cast<POSITION>(const_cast<Node*>(node)); }

    static Node* ToNode(POSITION position)
    {
        if (position == nullptr)
            dyvex::ThrowCollectionRange("CList position");
        return reinterpret_cast<Node*>(position);
    }

    static Node* NonEmpty(Node* end)
    {
        if (end == nullptr)
            dyvex::ThrowCollectionRange("CList is empty");
        return end;
    }

    template <class U>
    static Node* NewNode(U&& value)
    {
        return new Node(std::forward<U>(value));
    }

    // Puts node between prev and next, which are neighbours (or null at an end).
    POSITION Link(Node* node, Node* prev, Node* next)
    {
        node->pPrev = prev;
        node->pNext = next;
        (prev != nullptr ? prev->pNext : m_pHead) = node;
        (next != nullptr ? next->pPrev : m_pTail) = node;
        ++m_nCount;
        return ToPosition(node);
    }

    POSITION LinkBefore(POSITION position, Node* node)
    {
        if (position == nullptr)
            return Link(node, nullptr, m_pHead);
        Node* next = reinterpret_cast<Node*>(position);
        return Link(node, next->pPrev, next);
    }

    POSITION LinkAfter(POSITION position, Node* node)
    {
        if (position == nullptr)
            return Link(node, m_pTail, nullptr);
        Node* prev = reinterpret_cast<Node*>(position);
        return Link(node, prev, prev->pNext);
    }

    Node* Unlink(Node* node)
    {
        (node->pPrev != nullptr ? node->pPrev->pNext : m_pHead) = node->pNext;
        (node->pNext != nullptr ? node->pNext->pPrev : m_pTail) = node->pPrev;
        --m_nCount;
        return node;
    }

    TYPE Extract(Node* node)
    {
        Unlink(node);
        TYPE value(std::move(node->data));
        delete node;
        return value;
    }

    void TakeFrom(CList& other) noexcept
    {
        m_pHead = std::exchange(other.m_pHead, nullptr);
        m_pTail = std::exchange(other.m_pTail, nullptr);
        m_nCount = std::exchange(other.m_nCount, 0);
    }

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
};

class CPtrList : public CList<void*, void*> {};
class CObList : public CList<CObject*, CObject*> {};
class CStringList : public CList<CString, LPCWSTR> {};

// A pointer list whose members take and give TYPE (a pointer type) instead of the base's
// void* or CObject*. Elements come back by value (see CTypedPtrArray); assign through
// SetAt. Find is the base's: a TYPE converts to the base's element type.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    TYPE GetNext(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetNext(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    void AddHead(const CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
    void AddTail(const CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
    POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
    POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
};

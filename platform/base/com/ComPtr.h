// Smart pointers to interfaces: they hold one reference and give it back when they
// let go.
#pragma once

#include <utility>

#include "platform/base/com/CoApi.h"
#include "platform/base/com/Unknown.h"

// Holds one counted reference to an interface and releases it on destruction or reassignment.
// CComPtr takes pointers of its own type as they are, while CComQIPtr also accepts other interface
// types and queries them for T. Raw pointers passed to the constructor or assignment are counted
// anew, whereas Attach, Detach and out parameters transfer a reference without counting. An empty
// pointer is valid and holds null.
template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* lp) noexcept : p(lp)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* lp) noexcept
    {
        if (lp != p) {
            // The new reference is taken before the old one is dropped, since the old object may
            // be all that keeps the new one alive.
            if (lp)
                lp->AddRef();
            T* old = p;
            // Updated before Release, whose destructor code might reach this pointer again and
            // must not find the old object in it.
            p = lp;
            if (old)
                old->Release();
        }
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        // Moving onto itself would otherwise release the reference and leave the pointer empty.
        if (this != &other) {
            Release();
            p = other.p;
            other.p = nullptr;
        }
        return *this;
    }

    // The result is borrowed: no reference is added, so it is good only while something still
    // holds the object.
    operator T*() const noexcept { return p; }
    T& operator*() const { return *p; }
    T* operator->() const noexcept
    {
        ASSERT(p);
        return p;
    }
    // For out parameters: the pointer must be empty, so no reference leaks.
    T** operator&() noexcept
    {
        ASSERT(!p);
        return &p;
    }
    bool operator!() const noexcept { return p == nullptr; }
    bool operator==(T* other) const noexcept { return p == other; }
    bool operator!=(T* other) const noexcept { return p != other; }

    void Release() noexcept
    {
        T* old = p;
        if (old) {
            p = nullptr;
            old->Release();
        }
    }
    // Takes over a reference the caller already owns, so there is no AddRef.
    void Attach(T* lp) noexcept
    {
        Release();
        p = lp;
    }
    // The reference passes to the caller, who must release it.
    T* Detach() noexcept
    {
        T* out = p;
        p = nullptr;
        return out;
    }
    // An empty pointer still gives S_OK, with null stored; a non-null result carries its own
    // reference.
    HRESULT CopyTo(T** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = p;
        if (p)
            p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!p)
            return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
    }
    // Two pointers name the same object when their IUnknown identities are equal.
    bool IsEqualObject(IUnknown* other) const noexcept
    {
        if (!p && !other)
            return true;
        if (!p || !other)
            return false;
        // Interface pointers of one object may differ in address, but COM requires the same
        // pointer for every IUnknown query. Both temporaries release their references on return.
        CComPtr<IUnknown> a, b;
        p->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&a));
        other->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&b));
        return a.p == b.p;
    }
    HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept
    {
        ASSERT(!p);
        // The leading colons matter: without them the name would find this member function instead
        // of the global one.
        return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, __uuidof(T), reinterpret_cast<void**>(&p));
    }

    T* p = nullptr;
};

// A pointer filled by asking another object for the interface T.
template <class T>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(std::nullptr_t) noexcept {}
    CComQIPtr(T* lp) noexcept : CComPtr<T>(lp) {}
    CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
    // Chosen for pointers of another type; a plain T pointer takes the overload above, which needs
    // no query.
    template <class U>
    CComQIPtr(U* lp) noexcept
    {
        Assign(lp);
    }
    template <class U>
    CComQIPtr(const CComPtr<U>& other) noexcept
    {
        Assign(other.p);
    }
    CComQIPtr& operator=(const CComQIPtr& other) noexcept
    {
        CComPtr<T>::operator=(other.p);
        return *this;
    }
    CComQIPtr& operator=(T* lp) noexcept
    {
        CComPtr<T>::operator=(lp);
        return *this;
    }
    template <class U>
    CComQIPtr& operator=(U* lp) noexcept
    {
        this->Release();
        Assign(lp);
        return *this;
    }

private:
    // The pointer must be empty on entry, because the query writes over p without releasing it. A
    // null source leaves it empty, and so does an object that lacks T, so callers test the pointer
    // to learn the outcome.
    template <class U>
    void Assign(U* lp) noexcept
    {
        if (lp)
            lp->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&this->p));
    }
};

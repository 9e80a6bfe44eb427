// An owning holder of a heap block together with how it must be freed. It holds the
// address of the owner's pointer variable, so releasing also nulls that variable.
#pragma once

#include <cstdlib>
#include <type_traits>

class TOwnedPtr {
public:
    enum {
        OWN_OBJECT = 1, // delete one object
        OWN_ARRAY = 2,  // delete an array, every element's destructor running
        OWN_RAW = 3,    // release a block of the plain allocator (malloc, calloc); no destructor
    };

    TOwnedPtr() = default;
    ~TOwnedPtr() { Release(); }
    TOwnedPtr(const TOwnedPtr&) = delete;
    TOwnedPtr& operator=(const TOwnedPtr&) = delete;

    // Releases what was held, then takes over *ppOwner.
    template <class T>
    void Set(T** ppOwner, int kind)
    {
        Release();
        m_pOwner = ppOwner;
        m_Kind = kind;
        m_pfnRelease = &ReleaseAs<T>;
    }

    // Frees by the kind and nulls the owner's pointer; a kind outside 1–3 frees nothing
    // and leaves the owner's pointer as it is. The holder is empty afterwards.
    void Release()
    {
        if (m_pOwner && m_pfnRelease)
            m_pfnRelease(m_pOwner, m_Kind);
        m_pOwner = nullptr;
        m_pfnRelease = nullptr;
        m_Kind = 0;
    }

    bool IsSet() const { return m_pOwner != nullptr; }

private:
    template <class T>
    static void ReleaseAs(void* pOwner, int kind)
    {
        T*& p = *static_cast<T**>(pOwner);
        if (!p)
            return;
        switch (kind) {
        case OWN_OBJECT:
            if constexpr (!std::is_void_v<T>)
                delete p;
            break;
        case OWN_ARRAY:
            if constexpr (!std::is_void_v<T>)
                delete[] p;
            break;
        case OWN_RAW:
            std::free(const_cast<std::remove_cv_t<T>*>(p));
            break;
        default:
            return;
        }
        p = nullptr;
    }

    void* m_pOwner = nullptr;
    int m_Kind = 0;
    void (*m_pfnRelease)(void*, int) = nullptr;
};

// The object framework the IDE add-in is written in: a root with the reference count,
// an interface map, the concrete CComObject that closes the class, class-object
// support, and automatic entries in the module's object map.
//
//     class CThing : public CComObjectRootEx<CComSingleThreadModel>,
//                    public CComCoClass<CThing, &CLSID_Thing>,
//                    public IThing {
//     public:
//         BEGIN_COM_MAP(CThing)
//             COM_INTERFACE_ENTRY(IThing)
//         END_COM_MAP()
//     };
//     OBJECT_ENTRY_AUTO(CLSID_Thing, CThing)
//
// Reference counts are atomic whatever the threading model says. Like the module
// state, everything here is private to the module that includes it.
#pragma once

#include <atomic>
#include <new>

#include "platform/base/com/ComModule.h"
#include "platform/base/com/Unknown.h"

#pragma GCC visibility push(hidden)

namespace dyvex {

struct ComMapEntry {
    const IID* piid;
    IUnknown* (*cast)(void* object); // null ends the map
};

} // namespace dyvex

class CComSingleThreadModel {};
class CComMultiThreadModel {};

class CComObjectRootBase {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

    // IUnknown answers with the first entry, so every interface of the object gives
    // the same identity.
    static HRESULT InternalQueryInterface(void* pThis, const dyvex::ComMapEntry* entries, REFIID iid, void** ppvObject)
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (!entries || !entries[0].cast)
            return E_NOINTERFACE;
        IUnknown* found = nullptr;
        if (IsEqualGUID(iid, __uuidof(IUnknown))) {
            found = entries[0].cast(pThis);
        } else {
            for (const dyvex::ComMapEntry* e = entries; e->cast; ++e) {
                if (IsEqualGUID(*e->piid, iid)) {
                    found = e->cast(pThis);
                    break;
                }
            }
        }
        if (!found)
            return E_NOINTERFACE;
        found->AddRef();
        *ppvObject = found;
        return S_OK;
    }

protected:
    std::atomic<LONG> m_dwRef{0};
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
public:
    ULONG InternalAddRef() { return static_cast<ULONG>(++m_dwRef); }
    ULONG InternalRelease() { return static_cast<ULONG>(--m_dwRef); }
};

#define DYVEX_COM_CONCAT_(a, b) a##b
#define DYVEX_COM_CONCAT(a, b) DYVEX_COM_CONCAT_(a, b)

#define BEGIN_COM_MAP(x) \
public: \
    typedef x _ComMapClass; \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) \
    { \
        return InternalQueryInterface(this, _GetEntries(), iid, ppvObject); \
    } \
    IUnknown* GetUnknown() { return _GetEntries()[0].cast(this); } \
    static const ::dyvex::ComMapEntry* _GetEntries() \
    { \
        static const ::dyvex::ComMapEntry _entries[] = {
#define COM_INTERFACE_ENTRY(I) \
    {&__uuidof(I), [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},
#define COM_INTERFACE_ENTRY_IID(iid, I) \
    {&(iid), [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},
// I reached through the base Via, where the class has I more than once (IDispatch of
// two dual interfaces).
#define COM_INTERFACE_ENTRY2(I, Via) \
    {&__uuidof(I), \
     [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<Via*>(static_cast<_ComMapClass*>(p))); }},
#define END_COM_MAP() \
    {nullptr, nullptr} \
    } \
    ; \
    return _entries; \
    } \
    STDMETHOD_(ULONG, AddRef)() = 0; \
    STDMETHOD_(ULONG, Release)() = 0; \
    STDMETHOD(QueryInterface)(REFIID, void**) = 0;

#define DECLARE_NOT_AGGREGATABLE(x)
#define DECLARE_PROTECT_FINAL_CONSTRUCT()
// The rows RegisterTable writes for the class (ComModule.h).
#define DECLARE_REGISTRY_TABLE(rows) \
    static const ::dyvex::RegistryRow* GetRegistryTable() { return rows; }

// The concrete object: counts itself among the module's live objects and deletes
// itself at the last Release.
template <class Base>
class CComObject final : public Base {
public:
    CComObject() { ++dyvex::ThisModuleCounts().objects; }
    ~CComObject()
    {
        this->FinalRelease();
        --dyvex::ThisModuleCounts().objects;
    }

    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        ULONG left = this->InternalRelease();
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }

    // A new object with no reference yet, after FinalConstruct succeeded.
    static HRESULT CreateInstance(CComObject<Base>** pp)
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        auto* object = new (std::nothrow) CComObject<Base>();
        if (!object)
            return E_OUTOFMEMORY;
        // A reference held across FinalConstruct, so an AddRef/Release pair inside it
        // cannot destroy the object.
        object->InternalAddRef();
        HRESULT hr = object->FinalConstruct();
        object->InternalRelease();
        if (FAILED(hr)) {
            delete object;
            return hr;
        }
        *pp = object;
        return S_OK;
    }
};

template <class T, const CLSID* pclsid = &GUID_NULL>
class CComCoClass {
public:
    static const CLSID& GetObjectCLSID() { return *pclsid; }
    // The class object's creator: no aggregation.
    static HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter)
            return CLASS_E_NOAGGREGATION;
        CComObject<T>* object = nullptr;
        HRESULT hr = CComObject<T>::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        object->AddRef();
        hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    // No registration unless the class declares a table.
    static const ::dyvex::RegistryRow* GetRegistryTable() { return nullptr; }
};

namespace dyvex {

// One entry of this module's object map, linked in at static initialisation.
struct ComObjectMapNode : ComObjectEntry {
    ComObjectMapNode(const CLSID* clsid, ComCreatorFunction create, ComRegistryTableFunction table)
        : ComObjectEntry{clsid, create, table, ThisModuleObjectMap()}
    {
        ThisModuleObjectMap() = this;
    }
};

} // namespace dyvex

#define OBJECT_ENTRY_AUTO(clsid, class) \
    static ::dyvex::ComObjectMapNode DYVEX_COM_CONCAT(_dyvexObjectEntry, __LINE__)(&(clsid), &class::CreateInstance, \
                                                                                &class::GetRegistryTable);

#pragma GCC visibility pop

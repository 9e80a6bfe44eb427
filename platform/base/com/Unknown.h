// The root interface of every object that crosses a module boundary, and the class
// factory through which such objects are made.
//
// An interface is a struct of pure virtual functions. The plug-ins and their hosts are
// built by the same compiler, so the vtable layout is simply the compiler's own.
#pragma once

#include "platform/base/com/Guid.h"

#define interface struct
#define PURE = 0
#define STDAPICALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" type STDAPICALLTYPE
#define NOERROR S_OK

struct IUnknown {
    // Fills *ppvObject with the interface and adds a reference, or clears it and
    // returns E_NOINTERFACE.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) = 0;
    STDMETHOD_(ULONG, AddRef)() = 0;
    STDMETHOD_(ULONG, Release)() = 0;

    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
};
typedef IUnknown* LPUNKNOWN;
DYVEX_DECLARE_UUID(IUnknown, "{00000000-0000-0000-C000-000000000046}");

struct IClassFactory : public IUnknown {
    // A non-null outer object asks for aggregation, which no class here supports:
    // CLASS_E_NOAGGREGATION.
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    STDMETHOD(LockServer)(BOOL fLock) = 0;
};
typedef IClassFactory* LPCLASSFACTORY;
DYVEX_DECLARE_UUID(IClassFactory, "{00000001-0000-0000-C000-000000000046}");

#define IID_IUnknown __uuidof(IUnknown)
#define IID_IClassFactory __uuidof(IClassFactory)

// The entry points every in-process server exports, looked up by name.
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT (*LPFNCANUNLOADNOW)();

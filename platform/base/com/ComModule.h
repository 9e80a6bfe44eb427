// The server side of in-process classes: what a plug-in needs behind its four exports.
//
//     CMyModule _AtlModule;                    // class CMyModule : public CAtlDllModuleT<CMyModule> {};
//     STDAPI DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }
//     STDAPI DllGetClassObject(REFCLSID c, REFIID i, LPVOID* p) { return _AtlModule.DllGetClassObject(c, i, p); }
//     STDAPI DllRegisterServer() { return _AtlModule.DllRegisterServer(); }
//     STDAPI DllUnregisterServer() { return _AtlModule.DllUnregisterServer(); }
//
// Each module (the program, every plug-in) keeps its own counts and its own object
// map (the classes OBJECT_ENTRY_AUTO lists): everything below the visibility pragma
// is private to the shared library or program that includes it, so two plug-ins
// loaded in one process never share them even though they share this layer.
//
// Registration writes a table of rows to the registry store, in place of a registrar
// script. In keys and texts "%CLSID%" stands for the class identifier in braces and
// "%MODULE%" for the module's file path.
#pragma once

#include <atomic>

#include "platform/base/Registry.h"
#include "platform/base/String.h"
#include "platform/base/com/Unknown.h"

namespace dyvex {

enum : UINT {
    // The key is deleted with everything below it before the rows are written, so
    // leftovers of an earlier registration go.
    kRegForceRemove = 1,
    // The key is shared with others: unregistration removes only the row's value.
    kRegNoRemove = 2,
};

// One key, and optionally one value in it (type REG_NONE: the key alone). A null value
// name is the key's default value.
struct RegistryRow {
    HKEY root;
    LPCWSTR key;
    LPCWSTR valueName;
    DWORD type; // REG_NONE, REG_SZ or REG_DWORD
    LPCWSTR text;
    DWORD number;
    UINT flags;
};
// A table ends with a row whose key is null.
#define DYVEX_REGISTRY_END {nullptr, nullptr, nullptr, REG_NONE, nullptr, 0, 0}

// S_OK, or SELFREG_E_CLASS at the first row that cannot be written.
HRESULT RegisterTable(const RegistryRow* rows, REFCLSID clsid, const CString& modulePath);
// Deletes the rows' keys with what lies below them, last row first, keeping the keys
// that only lie on the way to them; a key already missing is no failure. S_OK, or
// SELFREG_E_CLASS at the first key that cannot be deleted.
HRESULT UnregisterTable(const RegistryRow* rows, REFCLSID clsid, const CString& modulePath);

struct ComModuleCounts {
    std::atomic<LONG> objects{0};
    std::atomic<LONG> locks{0};
};

typedef HRESULT (*ComCreatorFunction)(IUnknown* pUnkOuter, REFIID riid, void** ppv);
typedef const RegistryRow* (*ComRegistryTableFunction)();

struct ComObjectEntry {
    const CLSID* clsid;
    ComCreatorFunction create;
    ComRegistryTableFunction registryTable;
    ComObjectEntry* next;
};

// A class factory that makes objects with create. It counts as one live object of
// counts while it exists, and LockServer changes counts' locks.
HRESULT CreateClassFactory(ComCreatorFunction create, ComModuleCounts* counts, REFIID riid, void** ppv);
// DllGetClassObject over an object map: CLASS_E_CLASSNOTAVAILABLE for a class not in it.
HRESULT GetClassObjectFromMap(const ComObjectEntry* map, ComModuleCounts* counts, REFCLSID rclsid, REFIID riid,
                              LPVOID* ppv);
HRESULT RegisterObjectMap(const ComObjectEntry* map, const CString& modulePath, bool reg);
// The file of the module (shared library or program) that holds the address.
CString ModulePathOf(const void* addressInModule);

} // namespace dyvex

#pragma GCC visibility push(hidden)

namespace dyvex {

// This module's own counts and object map.
inline ComModuleCounts& ThisModuleCounts()
{
    static ComModuleCounts counts;
    return counts;
}
inline ComObjectEntry*& ThisModuleObjectMap()
{
    static ComObjectEntry* head = nullptr;
    return head;
}

} // namespace dyvex

class CComModule {
public:
    // Locks from LockServer and from the module's own users.
    LONG Lock() { return ++dyvex::ThisModuleCounts().locks; }
    LONG Unlock() { return --dyvex::ThisModuleCounts().locks; }
    LONG GetLockCount() const { return dyvex::ThisModuleCounts().locks; }
    // Live objects: every CComObject and class factory of this module.
    LONG GetObjectCount() const { return dyvex::ThisModuleCounts().objects; }

    HRESULT DllCanUnloadNow()
    {
        return GetLockCount() == 0 && GetObjectCount() == 0 ? S_OK : S_FALSE;
    }
    HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
    {
        return dyvex::GetClassObjectFromMap(dyvex::ThisModuleObjectMap(), &dyvex::ThisModuleCounts(), rclsid, riid, ppv);
    }
    HRESULT DllRegisterServer(BOOL = TRUE)
    {
        return dyvex::RegisterObjectMap(dyvex::ThisModuleObjectMap(), GetModulePath(), true);
    }
    HRESULT DllUnregisterServer(BOOL = TRUE)
    {
        return dyvex::RegisterObjectMap(dyvex::ThisModuleObjectMap(), GetModulePath(), false);
    }
    CString GetModulePath() const { return dyvex::ModulePathOf(&dyvex::ThisModuleCounts()); }
};

template <class T>
class CAtlDllModuleT : public CComModule {};

#pragma GCC visibility pop

// A tiny in-process server, loaded by ComTest the way a host loads a plug-in.
#include <cwchar>

#include "ComTestInterfaces.h"
#include "platform/base/com/ComModule.h"
#include "platform/base/com/ComObject.h"

namespace {

// Registration fills in %CLSID% and %MODULE%. A null value name is the key's default value. The
// force-remove row clears its key with any subkeys first, while the no-remove row spares its key
// on unregistering. DYVEX_REGISTRY_END ends the table.
const dyvex::RegistryRow kGreeterRows[] = {
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%", nullptr, REG_SZ, L"Test Greeter", 0, 0},
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%\\InProcServer32", nullptr, REG_SZ, L"%MODULE%", 0, 0},
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%\\InProcServer32", L"ThreadingModel", REG_SZ, L"Apartment", 0, 0},
    {HKEY_CURRENT_USER, L"Software\\DyvexTest\\Greeter", L"Level", REG_DWORD, nullptr, 3, dyvex::kRegForceRemove},
    {HKEY_CURRENT_USER, L"Software\\DyvexTest", L"Shared", REG_SZ, L"%MODULE%,1", 0, dyvex::kRegNoRemove},
    DYVEX_REGISTRY_END,
};

// One object answers for both interfaces, with a single reference count and a counter of its own.
class CTestGreeter : public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<CTestGreeter, &CLSID_TestGreeter>,
                     public ITestGreeter,
                     public ITestCounter {
public:
    DECLARE_REGISTRY_TABLE(kGreeterRows)

    BEGIN_COM_MAP(CTestGreeter)
        COM_INTERFACE_ENTRY(ITestGreeter)
        COM_INTERFACE_ENTRY(ITestCounter)
    END_COM_MAP()

    STDMETHOD(Greet)(LPCOLESTR name, BSTR* greeting) override
    {
        if (!greeting)
            return E_POINTER;
        CComBSTR text(L"Hello, ");
        // Detach then passes the string to the caller, who must free it. Otherwise text would free
        // it on return.
        text += name;
        *greeting = text.Detach();
        return S_OK;
    }
    STDMETHOD(Next)(LONG* value) override
    {
        if (!value)
            return E_POINTER;
        *value = ++m_count;
        return S_OK;
    }

private:
    LONG m_count = 0;
};

// Enters the class in the module's table, where DllGetClassObject and the registration calls find
// it.
OBJECT_ENTRY_AUTO(CLSID_TestGreeter, CTestGreeter)

class CTestModule : public CAtlDllModuleT<CTestModule> {};
CTestModule _AtlModule;

} // namespace

// STDAPI gives the entry points C linkage, so dlsym finds them by their plain names.
STDAPI DllCanUnloadNow()
{
    return _AtlModule.DllCanUnloadNow();
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return _AtlModule.DllGetClassObject(rclsid, riid, ppv);
}

STDAPI DllRegisterServer()
{
    return _AtlModule.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    return _AtlModule.DllUnregisterServer();
}

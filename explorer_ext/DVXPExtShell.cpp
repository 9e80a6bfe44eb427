// The four exports through which a host loads, registers and unloads the extension.
#include <new>

#include "explorer_ext/ShellExt.h"
#include "platform/base/Module.h"

DYVEX_DEFINE_MODULE(L"DVXPExtShell");

#define DVXP_EXPORT extern "C" __attribute__((visibility("default")))

// The count covers live factories and extension objects, so S_OK comes only once the last of them
// is destroyed.
DVXP_EXPORT HRESULT DllCanUnloadNow()
{
    return g_cDllRef == 0 ? S_OK : S_FALSE;
}

DVXP_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_DyvexShellExt))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) CShellExtClassFactory();
    if (!factory)
        return E_OUTOFMEMORY;
    // The factory starts at a count of zero. This temporary reference keeps it alive through
    // QueryInterface; the Release below then destroys it if the interface was refused, or leaves
    // the caller's reference as the only one.
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

DVXP_EXPORT HRESULT DllRegisterServer()
{
    return RegisterExtension();
}

DVXP_EXPORT HRESULT DllUnregisterServer()
{
    return UnregisterExtension();
}

// The four exports through which an IDE loads, registers and unloads the add-in.
#include "platform/base/Module.h"
#include "vs_addin/Connect.h"

DYVEX_DEFINE_MODULE(L"Brantel");

// Puts CConnect into ATL's object map, which the module walks both to hand out class factories and
// to register the class.
OBJECT_ENTRY_AUTO(CLSID_Connect, CConnect)

namespace {
class CAddInModule : public CAtlDllModuleT<CAddInModule> {};
CAddInModule _AtlModule;
} // namespace

#define BRANTEL_EXPORT extern "C" __attribute__((visibility("default")))

BRANTEL_EXPORT HRESULT DllCanUnloadNow()
{
    return _AtlModule.DllCanUnloadNow();
}

BRANTEL_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    // Makes this module's MFC state current until the function returns, so resources are looked up
    // here and not in the host.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return _AtlModule.DllGetClassObject(rclsid, riid, ppv);
}

BRANTEL_EXPORT HRESULT DllRegisterServer()
{
    return _AtlModule.DllRegisterServer();
}

BRANTEL_EXPORT HRESULT DllUnregisterServer()
{
    return _AtlModule.DllUnregisterServer();
}

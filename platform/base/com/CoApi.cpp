/*
 * Makes COM objects from a class identifier, using one process-wide state: a table of registered
 * class objects and a list of loaded server libraries, both guarded by one mutex. CoCreateInstance
 * gets a factory from CoGetClassObject and lets it make the object; CoGetClassObject tries the
 * table, then the library path in the registry. QueryInterface and Release on objects from the
 * table run outside the lock, since they may call back into these functions. The initialise and
 * uninitialise functions keep no state, so nothing here depends on their being called first.
 */
#include "platform/base/com/CoApi.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/base/Registry.h"

HRESULT CoInitialize(LPVOID)
{
    return S_OK;
}

HRESULT CoInitializeEx(LPVOID, DWORD)
{
    return S_OK;
}

void CoUninitialize() {}

HRESULT OleInitialize(LPVOID)
{
    return S_OK;
}

void OleUninitialize() {}

namespace {

// The object carries one counted reference, taken in CoRegisterClassObject and given back by
// CoRevokeClassObject; it is never null.
struct ClassRegistration {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
};

struct ServerLibrary {
    std::string path;
    HMODULE handle;
    // Never null in a listed library: one without this export is freed again instead of being
    // added.
    LPFNGETCLASSOBJECT getClassObject;
    // Null when the library does not export DllCanUnloadNow; CoFreeUnusedLibraries then keeps it
    // loaded.
    LPFNCANUNLOADNOW canUnloadNow;
};

struct CoState {
    std::mutex lock;
    std::vector<ClassRegistration> classes;
    DWORD nextCookie = 1;
    std::vector<ServerLibrary> libraries;
};

CoState& State()
{
    static CoState* state = new CoState; // never destroyed: libraries may call in during exit
    return *state;
}

// Server libraries load as every module does, so a plug-in's own start-up runs and its
// exports stay its own.
HMODULE LoadServerLibrary(const std::string& path)
{
    return LoadLibraryW(dyvex::PathFromNative(path.c_str()));
}

void* ServerSymbol(HMODULE library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(library, name));
}

// The library path registered for a class, or empty.
CString RegisteredServerPath(REFCLSID rclsid)
{
    CString key = L"CLSID\\" + dyvex::GuidToString(rclsid) + L"\\InProcServer32";
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return CString();
    DWORD type = 0;
    DWORD size = 0;
    CString path;
    // The first query passes no buffer and learns only the type and the size in bytes; the second
    // fetches the text. The buffer is zero-filled and one WCHAR longer than the value, so text
    // stored without its terminator still ends: 20 WCHARs go into 21.
    if (RegQueryValueExW(hKey, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(WCHAR)) {
        std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, L'\0');
        if (RegQueryValueExW(hKey, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) ==
            ERROR_SUCCESS)
            path = buffer.data();
    }
    RegCloseKey(hKey);
    return path;
}

} // namespace

HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD, DWORD, LPDWORD lpdwRegister)
{
    if (!pUnk || !lpdwRegister)
        return E_INVALIDARG;
    CoState& state = State();
    // The table's own reference, taken before the lock because AddRef is the object's code.
    pUnk->AddRef();
    std::lock_guard<std::mutex> guard(state.lock);
    DWORD cookie = state.nextCookie++;
    // A second registration of the same class is accepted under its own cookie. Lookups run front
    // to back, so with cookies 1 and 2 for one class, the object of 1 is served until it is
    // revoked.
    state.classes.push_back({cookie, rclsid, pUnk});
    *lpdwRegister = cookie;
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD dwRegister)
{
    CoState& state = State();
    // Stays null when no entry has the cookie, since the table holds no null objects.
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        for (auto it = state.classes.begin(); it != state.classes.end(); ++it) {
            if (it->cookie == dwRegister) {
                object = it->object;
                state.classes.erase(it);
                break;
            }
        }
    }
    if (!object)
        return CO_E_OBJNOTREG;
    // Released outside the lock: the object's destructor may call back in here.
    object->Release();
    return S_OK;
}

// The context is ignored: whatever dwClsContext asks for, a class found through the registry is
// served by a library in this process.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD, LPVOID, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    CoState& state = State();
    IUnknown* registered = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        for (const ClassRegistration& entry : state.classes) {
            if (IsEqualGUID(entry.clsid, rclsid)) {
                registered = entry.object;
                // Taken under the lock: a CoRevokeClassObject on another thread could otherwise
                // drop the last reference before QueryInterface runs.
                registered->AddRef();
                break;
            }
        }
    }
    if (registered) {
        HRESULT hr = registered->QueryInterface(riid, ppv);
        registered->Release();
        return hr;
    }

    CString widePath = RegisteredServerPath(rclsid);
    if (widePath.IsEmpty())
        return REGDB_E_CLASSNOTREG;
    std::string path = dyvex::PathToNative(widePath);
    // A bare or relative name would be looked up along the loader's search path, so a
    // library planted there could be loaded in place of the registered one.
    if (path.empty() || path[0] != '/')
        return CO_E_DLLNOTFOUND;

    LPFNGETCLASSOBJECT getClassObject = nullptr;
    {
        // Search and load happen under one hold of the lock, so two threads asking for the same
        // path cannot both load it and list it twice.
        std::lock_guard<std::mutex> guard(state.lock);
        for (const ServerLibrary& library : state.libraries) {
            if (library.path == path) {
                getClassObject = library.getClassObject;
                break;
            }
        }
        if (!getClassObject) {
            HMODULE handle = LoadServerLibrary(path);
            if (!handle)
                return CO_E_DLLNOTFOUND;
            getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(ServerSymbol(handle, "DllGetClassObject"));
            if (!getClassObject) {
                // Balances the load above. Nothing was listed, so a later call tries the library
                // again.
                FreeLibrary(handle);
                return CO_E_ERRORINDLL;
            }
            auto canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(ServerSymbol(handle, "DllCanUnloadNow"));
            state.libraries.push_back({path, handle, getClassObject, canUnloadNow});
        }
    }
    return getClassObject(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, __uuidof(IClassFactory),
                                  reinterpret_cast<LPVOID*>(&factory));
    if (FAILED(hr))
        return hr;
    // Covers a server that reports success but hands back no factory.
    if (!factory)
        return E_UNEXPECTED;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    factory->Release();
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}

void CoFreeUnusedLibraries()
{
    CoState& state = State();
    // Handles are gathered here and freed after the lock is released, because unloading runs the
    // library's exit code, which may call in. Their entries are gone by then, so a later request
    // loads the library anew.
    std::vector<HMODULE> unload;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        for (auto it = state.libraries.begin(); it != state.libraries.end();) {
            // A library that cannot say is kept: unloading code that is still in use
            // would crash later, far from here.
            if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
                unload.push_back(it->handle);
                it = state.libraries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (HMODULE handle : unload)
        FreeLibrary(handle);
}

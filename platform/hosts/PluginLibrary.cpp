/*
 * Takes a COM class from the registry to a live factory without the system's own activation: class
 * identifier text, library path, loaded module, DllGetClassObject. A successful load hands the
 * caller both a module and a factory reference. The caller releases the factory and every object
 * made from it before offering the module to FreeLibraryIfUnused.
 */
#include "platform/hosts/PluginLibrary.h"

#include <vector>

#include "platform/base/Module.h"
#include "platform/base/Registry.h"
#include "platform/base/WinError.h"
#include "platform/base/com/CoApi.h"

namespace dyvex {

bool ReadClassesRootDefault(const CString& key, CString& value)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    bool ok = false;
    if (RegQueryValueExW(h, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // Registry strings may be stored without a terminator, hence one extra slot: 38 bare
        // characters get 39, and the last is forced to zero below. Should the value outgrow the
        // buffer between the two queries, the second fails and value stays untouched.
        std::vector<wchar_t> buffer(size / sizeof(WCHAR) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
        if (RegQueryValueExW(h, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) ==
            ERROR_SUCCESS) {
            buffer.back() = L'\0';
            value = buffer.data();
            ok = true;
        }
    }
    RegCloseKey(h);
    return ok;
}

HRESULT LoadClassFactory(const CString& libraryPath, REFCLSID clsid, HMODULE& module, IClassFactory** factory)
{
    *factory = nullptr;
    HMODULE loaded = LoadLibraryW(libraryPath);
    if (!loaded)
        return CO_E_DLLNOTFOUND;
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(loaded, "DllGetClassObject"));
    HRESULT hr = getClassObject ? getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory))
                                : CO_E_ERRORINDLL;
    // A success code without a factory is turned into a failure, so callers can use the pointer
    // after checking only the result.
    if (SUCCEEDED(hr) && !*factory)
        hr = E_FAIL;
    if (FAILED(hr)) {
        *factory = nullptr;
        FreeLibrary(loaded);
        return hr;
    }
    module = loaded;
    return S_OK;
}

HRESULT LoadRegisteredClassFactory(const CString& clsidText, CString& libraryPath, HMODULE& module,
                                   IClassFactory** factory)
{
    *factory = nullptr;
    CLSID clsid{};
    if (FAILED(CLSIDFromString(clsidText, &clsid)))
        return REGDB_E_CLASSNOTREG;
    // Names compare without case, so "InprocServer32" and "InProcServer32" are one key.
    if (!ReadClassesRootDefault(L"CLSID\\" + clsidText + L"\\InProcServer32", libraryPath) || libraryPath.IsEmpty())
        return REGDB_E_CLASSNOTREG;
    return LoadClassFactory(libraryPath, clsid, module, factory);
}

HRESULT FreeLibraryIfUnused(HMODULE& module)
{
    if (!module)
        return S_OK;
    HRESULT answer = S_OK;
    auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
    if (canUnload)
        answer = canUnload();
    // A library that lacks the export counts as unused and is freed. On any other answer module
    // keeps its handle, so a later call can ask again.
    if (answer == S_OK) {
        FreeLibrary(module);
        module = nullptr;
    }
    return answer;
}

} // namespace dyvex

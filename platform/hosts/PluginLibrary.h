// What both hosts do with a plug-in's library: load it and take a class factory, and
// free it once the library says nothing of it is in use any more.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "platform/base/com/Unknown.h"

namespace dyvex {

// The default string of a key under HKEY_CLASSES_ROOT; false when it is missing.
bool ReadClassesRootDefault(const CString& key, CString& value);

// Loads the library and asks its DllGetClassObject for the class's factory. On failure
// nothing stays loaded: CO_E_DLLNOTFOUND, CO_E_ERRORINDLL or the factory's own result.
HRESULT LoadClassFactory(const CString& libraryPath, REFCLSID clsid, HMODULE& module, IClassFactory** factory);
// The class of a braced identifier text, loaded from the library that
// "CLSID\{…}\InProcServer32" names: REGDB_E_CLASSNOTREG when either is missing, else as
// LoadClassFactory.
HRESULT LoadRegisteredClassFactory(const CString& clsidText, CString& libraryPath, HMODULE& module,
                                   IClassFactory** factory);
// Asks DllCanUnloadNow and frees the library (clearing module) when it answers S_OK.
// Its answer; S_OK when nothing was loaded.
HRESULT FreeLibraryIfUnused(HMODULE& module);

} // namespace dyvex

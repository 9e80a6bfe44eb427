// Making objects by class identifier.
//
// CoCreateInstance looks in the process's class table first (CoRegisterClassObject),
// then in the registry store: HKEY_CLASSES_ROOT\CLSID\{…}\InProcServer32 holds, as its
// default value, the absolute path of the shared library that serves the class. The
// library is loaded, its DllGetClassObject gives the class factory, and the factory
// makes the object. Libraries stay loaded until CoFreeUnusedLibraries finds that their
// DllCanUnloadNow allows unloading.
#pragma once

#include "platform/base/com/Unknown.h"

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1
#define REGCLS_MULTI_SEPARATE 2

#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0L))
#define CO_E_DLLNOTFOUND (static_cast<HRESULT>(0x800401F8L))
#define CO_E_ERRORINDLL (static_cast<HRESULT>(0x800401F9L))
#define CO_E_OBJNOTREG (static_cast<HRESULT>(0x800401FBL))

// There are no apartments here: objects are called on the thread that calls them.
// These succeed with S_OK every time, so callers may pair them as they like.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();
HRESULT OleInitialize(LPVOID pvReserved);
void OleUninitialize();

// *ppv is cleared first. A class neither in the table nor in the registry gives
// REGDB_E_CLASSNOTREG; a library that cannot be loaded CO_E_DLLNOTFOUND; one without
// DllGetClassObject CO_E_ERRORINDLL. Otherwise the factory's own result.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);

// The class table holds a reference to the object until it is revoked. The cookie is
// never 0 and never reused.
HRESULT CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags, LPDWORD lpdwRegister);
HRESULT CoRevokeClassObject(DWORD dwRegister);

// Unloads the libraries whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

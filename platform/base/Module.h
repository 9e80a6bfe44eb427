// Modules: the program, its plug-ins (shared libraries) and the built-in stand-ins for
// system libraries, each behind an HMODULE.
//
// LoadLibraryW first looks for a built-in module registered under the name (platform/ui
// registers "USER32.DLL", platform/net "MAPI32.DLL"); any other name is a shared library,
// loaded with dlopen, after which its optional AfxDllMain export runs. Module handles
// are serials that are never reused, so a handle kept past the last FreeLibrary fails
// with ERROR_MOD_NOT_FOUND rather than naming some later module.
//
// Every loaded image (the executable, each plug-in) has a module state: its instance
// handle and the handle its resources are looked up in. Look-ups use the current
// module state, which is the executable's unless a plug-in's export switched to its
// own with AFX_MANAGE_STATE(AfxGetStaticModuleState()).
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

// Exports are cast to their real type before the call. void (*)() is the one function
// type the compiler lets such casts go from without a warning.
typedef void(WINAPI* FARPROC)();

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

// A plug-in's optional initialiser, called with DLL_PROCESS_ATTACH after the first
// LoadLibraryW that loads it and with DLL_PROCESS_DETACH before the last FreeLibrary
// unloads it. FALSE from the attach call makes LoadLibraryW fail
// (ERROR_DLL_INIT_FAILED).
typedef BOOL (*AFX_DLLMAIN_PROC)(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved);

#ifndef ERROR_DLL_INIT_FAILED
#define ERROR_DLL_INIT_FAILED 1114L
#endif

// A built-in name compares without case and with ".DLL" implied ("user32" is
// "USER32.DLL"). A shared library named without a folder is looked for beside the
// program first, then where the dynamic loader looks. ERROR_MOD_NOT_FOUND when there is
// no such module (or it cannot be loaded).
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// ERROR_PROC_NOT_FOUND when the module has no such export (only the module's own
// exports count, not those of libraries it uses).
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hModule);
// NULL → the executable; a built-in name, a module's defined name, or the file name or
// path of a loaded shared library. Takes no reference.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// Copies the path and returns its length: NULL is the executable (/proc/self/exe),
// a shared library its file, a built-in module its name. A buffer that is too small
// receives as much as fits with a NUL, and the call returns nSize with
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

namespace dyvex {

struct BuiltinProc {
    const char* name;
    FARPROC proc;
};
// Registering a name again replaces its exports (handles already given stay valid).
void RegisterBuiltinModule(LPCWSTR name, std::vector<BuiltinProc> procs);
// Makes a built-in name unknown again; its handles go stale.
void UnregisterBuiltinModule(LPCWSTR name);

// The module of the image that holds an address (code or data); the image is
// registered on first sight. Null for an address outside every loaded image.
HMODULE ModuleFromAddress(const void* address);
HMODULE ExecutableModule();

// Names the module of the image that holds the object, for GetModuleHandleW.
class ModuleDefinition {
public:
    explicit ModuleDefinition(LPCWSTR name);
};

} // namespace dyvex

// DYVEX_DEFINE_MODULE(L"DyvexShellExt") once in each program, plug-in or host.
#define DYVEX_MODULE_CONCAT2(a, b) a##b
#define DYVEX_MODULE_CONCAT(a, b) DYVEX_MODULE_CONCAT2(a, b)
#define DYVEX_DEFINE_MODULE(name) \
    static const ::dyvex::ModuleDefinition DYVEX_MODULE_CONCAT(dyvexModuleDefinition_, __LINE__)(name)

// ---- Module state -----------------------------------------------------------------
class CWinApp;

struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    LPCWSTR m_lpszCurrentAppName = nullptr;
    CWinApp* m_pCurrentWinApp = nullptr;
};

// The current module state of the calling thread.
AFX_MODULE_STATE* AfxGetModuleState();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Changes where the current module looks up its resources.
void AfxSetResourceHandle(HINSTANCE hInstResource);

namespace dyvex {
AFX_MODULE_STATE* ModuleStateForAddress(const void* address);
// Makes a state current on this thread and returns the one it replaces.
AFX_MODULE_STATE* SwapModuleState(AFX_MODULE_STATE* state);
} // namespace dyvex

// The state of the module the caller is compiled into. Hidden, so every shared library
// has its own copy and the anchor below lies in its own image.
__attribute__((visibility("hidden"))) inline AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    static const char anchor = 0;
    return dyvex::ModuleStateForAddress(&anchor);
}

// Makes a module state current for the enclosing scope.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_previous(dyvex::SwapModuleState(state)) {}
    ~AFX_MAINTAIN_STATE2() { dyvex::SwapModuleState(m_previous); }
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

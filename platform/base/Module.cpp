/*
 * Keeps one process-wide table that maps opaque module handles to records, for shared libraries
 * opened with dlopen as well as for built-in modules that exist only as lists of functions. Code
 * addresses and dlopen handles are both reduced to the loader's link_map, so whichever way an
 * image is first seen, it ends up with the same record, handle and module state. Table access goes
 * through one lock, while dlopen, dlclose and the AfxDllMain calls run outside it. Resource and
 * instance look-ups go through a per-thread current state that falls back to the executable's.
 */
#include "platform/base/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/String.h"
#include "platform/base/WinError.h"

namespace {

// Describes either a built-in module (builtinName and procs) or a loaded image (image and perhaps
// library). The state lives inside the record, so a pointer to it is good only until the record is
// erased.
struct ModuleRecord {
    HMODULE handle = nullptr;
    std::wstring builtinName;          // set for a built-in module
    std::vector<dyvex::BuiltinProc> procs;
    const link_map* image = nullptr;   // set for loaded code
    void* library = nullptr;           // our dlopen handle while LoadLibraryW holds it
    // Counts LoadLibraryW calls not yet matched by FreeLibrary. It stays 0 for an image that was
    // only seen through an address.
    int loadCount = 0;
    std::wstring path;
    std::wstring definedName;
    AFX_MODULE_STATE state;
};

struct ModuleTable {
    std::recursive_mutex lock;
    std::uint64_t nextSerial = 0x100;
    // Owns the records. They are held by pointer, so their addresses survive a rehash, which
    // byImage and the module state pointers handed out depend on.
    std::unordered_map<std::uint64_t, std::unique_ptr<ModuleRecord>> records;
    std::unordered_map<const link_map*, ModuleRecord*> byImage;
};

ModuleTable& Table()
{
    static ModuleTable* table = new ModuleTable; // never destroyed: plug-ins unload during exit
    return *table;
}

std::uint64_t SerialOf(HMODULE h)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
}

void* MainProgram()
{
    // This handle searches the program and the libraries loaded with it, so a symbol found through
    // it still needs the image check in OwnSymbol.
    static void* handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

const link_map* MainImage()
{
    static const link_map* image = [] {
        link_map* map = nullptr;
        if (void* h = MainProgram())
            dlinfo(h, RTLD_DI_LINKMAP, &map);
        return map;
    }();
    return image;
}

std::wstring RealPath(const char* path)
{
    if (!path || !*path)
        return std::wstring();
    // realpath allocates the result, or returns null when the file can't be resolved. In that case
    // the path is used as given, and free(nullptr) does nothing.
    char* resolved = realpath(path, nullptr);
    std::wstring out = dyvex::PathFromNative(resolved ? resolved : path).GetString();
    free(resolved);
    return out;
}

// Upper case, with ".DLL" implied when the name has no extension.
std::wstring BuiltinKey(LPCWSTR name)
{
    std::wstring key;
    for (const wchar_t* p = name; *p; ++p)
        key += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*p)));
    std::size_t slash = key.find_last_of(L"/\\");
    std::size_t dot = key.rfind(L'.');
    // A dot before the last slash belongs to a folder, not to an extension: "user32" becomes
    // "USER32.DLL" and "a.b/foo" becomes "A.B/FOO.DLL". The folder stays in the key, so a built-in
    // registered under a bare name is not found by a full path.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        key += L".DLL";
    return key;
}

ModuleRecord& NewRecord(ModuleTable& t)
{
    std::uint64_t serial = t.nextSerial;
    // Serials only go up (0x100, 0x104, 0x108), so a handle to an erased record can't match a
    // later one.
    t.nextSerial += 4;
    auto record = std::make_unique<ModuleRecord>();
    record->handle = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(serial));
    record->state.m_hCurrentInstanceHandle = record->handle;
    // Resources are looked up in the module itself until AfxSetResourceHandle changes this.
    record->state.m_hCurrentResourceHandle = record->handle;
    ModuleRecord& ref = *record;
    t.records.emplace(serial, std::move(record));
    return ref;
}

// Called with the table locked.
ModuleRecord& RecordForImage(ModuleTable& t, const link_map* image)
{
    auto it = t.byImage.find(image);
    if (it != t.byImage.end())
        return *it->second;
    ModuleRecord& record = NewRecord(t);
    record.image = image;
    // The loader leaves l_name empty for the main program, so its path has to come from
    // GetExePath.
    record.path = image == MainImage() ? std::wstring(dyvex::GetExePath().GetString()) : RealPath(image->l_name);
    t.byImage.emplace(image, &record);
    return record;
}

ModuleRecord* FindRecord(ModuleTable& t, HMODULE h)
{
    auto it = t.records.find(SerialOf(h));
    // Serials start at 0x100, so a null handle never has a record. The error is set here, and
    // callers can simply return their own failure value.
    if (!h || it == t.records.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return it->second.get();
}

// Called with the table locked. The record registered under a built-in name, if any.
ModuleRecord* FindBuiltin(ModuleTable& t, LPCWSTR name)
{
    std::wstring key = BuiltinKey(name);
    for (auto& [serial, record] : t.records)
        if (record->builtinName == key)
            return record.get();
    return nullptr;
}

void EraseRecord(ModuleTable& t, ModuleRecord* record)
{
    // The image key must go first, while the record still exists to supply it. An entry left
    // behind would dangle, and the loader may later give another library a link_map at the same
    // address.
    if (record->image)
        t.byImage.erase(record->image);
    t.records.erase(SerialOf(record->handle));
}

const link_map* ImageOf(const void* address)
{
    Dl_info info;
    link_map* map = nullptr;
    // Fails for an address outside every loaded image, null included. The link_map returned is the
    // same object dlinfo reports, which is why pointers can be compared and used as keys.
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP))
        return nullptr;
    return map;
}

// A symbol of the image itself, not of a library it uses.
void* OwnSymbol(void* library, const link_map* image, const char* name)
{
    dlerror();
    void* symbol = dlsym(library, name);
    // dlsym also searches the library's dependencies. Without this comparison, a plug-in that has
    // no AfxDllMain could run the one of a library it links to.
    if (!symbol || ImageOf(symbol) != image)
        return nullptr;
    return symbol;
}

// Null means that nothing was switched on this thread, and AfxGetModuleState then uses the
// executable's state.
thread_local AFX_MODULE_STATE* t_currentState = nullptr;

} // namespace

namespace dyvex {

void RegisterBuiltinModule(LPCWSTR name, std::vector<BuiltinProc> procs)
{
    if (!name || !*name)
        return;
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (ModuleRecord* known = FindBuiltin(t, name)) {
        // Only the exports change. The handle, load count and module state stay, so modules
        // already loaded by callers see the new functions.
        known->procs = std::move(procs);
        return;
    }
    ModuleRecord& record = NewRecord(t);
    record.builtinName = BuiltinKey(name);
    record.path = record.builtinName;
    record.procs = std::move(procs);
}

void UnregisterBuiltinModule(LPCWSTR name)
{
    if (!name)
        return;
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (ModuleRecord* known = FindBuiltin(t, name))
        EraseRecord(t, known);
}

HMODULE ModuleFromAddress(const void* address)
{
    const link_map* image = ImageOf(address);
    if (!image)
        return nullptr;
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return RecordForImage(t, image).handle;
}

HMODULE ExecutableModule()
{
    const link_map* image = MainImage();
    if (!image)
        return nullptr;
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return RecordForImage(t, image).handle;
}

ModuleDefinition::ModuleDefinition(LPCWSTR name)
{
    // The object's own address identifies the image, so it must have static storage, as
    // DYVEX_DEFINE_MODULE gives it. An object on the stack or heap lies in no image and would name
    // nothing.
    const link_map* image = ImageOf(this);
    if (!image || !name)
        return;
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    RecordForImage(t, image).definedName = name;
}

AFX_MODULE_STATE* ModuleStateForAddress(const void* address)
{
    const link_map* image = ImageOf(address);
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    // An address in no image, such as the null passed by AfxGetModuleState, selects the
    // executable.
    if (!image)
        image = MainImage();
    return &RecordForImage(t, image).state;
}

AFX_MODULE_STATE* SwapModuleState(AFX_MODULE_STATE* state)
{
    // The caller must hand the returned state back when done, in reverse order for nested
    // switches. AFX_MAINTAIN_STATE2 does so in its destructor.
    AFX_MODULE_STATE* previous = t_currentState;
    t_currentState = state;
    return previous;
}

} // namespace dyvex

AFX_MODULE_STATE* AfxGetModuleState()
{
    if (t_currentState)
        return t_currentState;
    static AFX_MODULE_STATE* executable = dyvex::ModuleStateForAddress(nullptr);
    return executable;
}

HINSTANCE AfxGetInstanceHandle()
{
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource;
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName)
{
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& t = Table();
    {
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        // Built-in keys are never empty, so a loaded library (no built-in name) never matches.
        if (ModuleRecord* known = FindBuiltin(t, lpLibFileName)) {
            ++known->loadCount;
            SetLastError(ERROR_SUCCESS);
            return known->handle;
        }
    }

    // dlopen runs the library's static initialisers, which register its resources and
    // so take the table's lock: it is not held here.
    CString name = lpLibFileName;
    void* library = nullptr;
    // Only a bare name is tried beside the program: with the program in /opt/app, "plug.so" is
    // tried there first and then left to the loader's search. A name with a folder goes straight
    // to the second dlopen.
    if (name.FindOneOf(L"/\\") < 0) {
        CString beside = dyvex::JoinPath(dyvex::ParentPath(dyvex::GetExePath()), name);
        library = dlopen(dyvex::PathToNative(beside).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!library)
        library = dlopen(dyvex::PathToNative(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    link_map* image = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &image) != 0 || !image) {
        dlclose(library);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }

    HMODULE handle;
    bool first;
    {
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        ModuleRecord& record = RecordForImage(t, image);
        record.library = library; // dlopen gives one handle per library
        // Each successful dlopen adds a loader reference, which FreeLibrary gives back with one
        // dlclose. Only the step from 0 to 1 runs AfxDllMain: after two loads the count is 2, but
        // the attach call was made once.
        first = ++record.loadCount == 1;
        handle = record.handle;
    }
    if (first) {
        auto dllMain = reinterpret_cast<AFX_DLLMAIN_PROC>(OwnSymbol(library, image, "AfxDllMain"));
        if (dllMain && !dllMain(handle, DLL_PROCESS_ATTACH, nullptr)) {
            {
                std::lock_guard<std::recursive_mutex> guard(t.lock);
                if (ModuleRecord* record = FindRecord(t, handle))
                    record->loadCount = 0;
            }
            dlclose(library);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FreeLibrary(HMODULE hModule)
{
    ModuleTable& t = Table();
    void* library = nullptr;
    const link_map* image = nullptr;
    std::wstring path;
    bool last = false;
    {
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        ModuleRecord* record = FindRecord(t, hModule);
        if (!record)
            return FALSE;
        // A handle from GetModuleHandleW or ModuleFromAddress carries no reference, so it can't be
        // used to unload a module nobody loaded.
        if (record->loadCount <= 0) {
            SetLastError(ERROR_MOD_NOT_FOUND); // never loaded through LoadLibraryW
            return FALSE;
        }
        // A built-in has nothing to unload. Its record stays at count 0 and can be loaded again,
        // until UnregisterBuiltinModule removes it.
        if (!record->builtinName.empty()) {
            --record->loadCount;
            return TRUE;
        }
        library = record->library;
        image = record->image;
        path = record->path;
        last = --record->loadCount == 0;
    }
    if (last) {
        // The detach call has to come before dlclose, which may unmap the code it runs.
        if (auto dllMain = reinterpret_cast<AFX_DLLMAIN_PROC>(OwnSymbol(library, image, "AfxDllMain")))
            dllMain(hModule, DLL_PROCESS_DETACH, nullptr);
    }
    dlclose(library);
    if (last) {
        // The library may stay loaded (another library uses it); only a library that is
        // really gone loses its record, so its handle goes stale.
        void* still = dlopen(dyvex::PathToNative(path.c_str()).c_str(), RTLD_NOW | RTLD_NOLOAD);
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        if (ModuleRecord* record = FindRecord(t, hModule)) {
            record->library = nullptr;
            if (!still && record->loadCount == 0)
                EraseRecord(t, record);
        }
        // RTLD_NOLOAD loads nothing, but it takes a reference when the library is still present.
        // Keeping that reference would pin the library in memory.
        if (still)
            dlclose(still);
    }
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    ModuleTable& t = Table();
    void* library = nullptr;
    const link_map* image = nullptr;
    std::wstring path;
    {
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        ModuleRecord* record = FindRecord(t, hModule);
        if (!record)
            return nullptr;
        if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
            SetLastError(ERROR_PROC_NOT_FOUND); // exports are found by name only
            return nullptr;
        }
        if (!record->builtinName.empty()) {
            for (const dyvex::BuiltinProc& proc : record->procs) {
                if (std::strcmp(proc.name, lpProcName) == 0)
                    return proc.proc;
            }
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        library = record->library;
        image = record->image;
        path = record->path;
    }
    bool opened = false;
    // An image known only by address has no handle of ours. The main program uses its permanent
    // handle, and any other image is reopened with RTLD_NOLOAD, which yields a handle only if it
    // is already in memory.
    if (!library) {
        library = image == MainImage() ? MainProgram()
                                       : dlopen(dyvex::PathToNative(path.c_str()).c_str(), RTLD_NOW | RTLD_NOLOAD);
        opened = library && image != MainImage();
    }
    void* symbol = library ? OwnSymbol(library, image, lpProcName) : nullptr;
    // Gives back just the temporary reference taken above. The record's own handle and the main
    // program's must stay open.
    if (opened)
        dlclose(library);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName)
{
    if (!lpModuleName)
        return dyvex::ExecutableModule();
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::wstring key = BuiltinKey(lpModuleName);
    std::wstring name = lpModuleName;
    // Searches existing records only, so a library the loader has mapped but this table has not
    // yet seen is not found. Built-ins match by their upper-cased key, while images need an exact,
    // case-sensitive match on defined name, path or file name.
    for (auto& [serial, record] : t.records) {
        if (!record->builtinName.empty()) {
            if (record->builtinName == key)
                return record->handle;
            continue;
        }
        std::wstring fileName = dyvex::FileNamePart(CString(record->path.c_str())).GetString();
        if (record->definedName == name || record->path == name || fileName == name)
            return record->handle;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    std::wstring path;
    if (!hModule) {
        path = dyvex::GetExePath().GetString();
    } else {
        ModuleTable& t = Table();
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        ModuleRecord* record = FindRecord(t, hModule);
        if (!record)
            return 0;
        path = record->path;
    }
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    DWORD length = static_cast<DWORD>(path.size());
    // The terminating NUL needs room too. "/opt/a.so" has 9 characters: a buffer of 10 takes it
    // all and the call returns 9, while a buffer of 5 gets "/opt" plus the NUL and the call
    // returns 5. A result equal to nSize therefore means the path was cut.
    if (length + 1 > nSize) {
        std::wmemcpy(lpFilename, path.c_str(), nSize - 1);
        lpFilename[nSize - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::wmemcpy(lpFilename, path.c_str(), length + 1);
    SetLastError(ERROR_SUCCESS);
    return length;
}

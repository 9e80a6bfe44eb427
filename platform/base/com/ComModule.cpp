/*
 * Implements the server side of in-process classes: it writes and removes registry rows, and hands
 * out class factories from a module's linked list of classes. RegisterObjectMap applies each
 * class's row table through RegisterTable or UnregisterTable, stopping at the first failure
 * without undoing earlier classes. GetClassObjectFromMap finds the class and wraps its creator
 * function in a ClassFactory. The factory works on the counts its caller passes in, which is how a
 * module learns whether it can be unloaded.
 */
#include "platform/base/com/ComModule.h"

#include <dlfcn.h>

#include <new>
#include <string>

#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/WinError.h"

namespace dyvex {

namespace {

// A null text becomes an empty string. The class identifier is put in first, so a module path that
// happens to contain %CLSID% is left as it is.
CString Expand(LPCWSTR text, const CString& clsidText, const CString& modulePath)
{
    CString out(text ? text : L"");
    out.Replace(L"%CLSID%", clsidText);
    out.Replace(L"%MODULE%", modulePath);
    return out;
}

// Starts with no references; CreateClassFactory takes the first. It adds itself to the live
// objects for its whole lifetime, so a module whose factory is still held does not report that it
// can unload.
class ClassFactory final : public IClassFactory {
public:
    ClassFactory(ComCreatorFunction create, ComModuleCounts* counts) : m_create(create), m_counts(counts)
    {
        ++m_counts->objects;
    }
    ~ClassFactory() { --m_counts->objects; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualGUID(riid, __uuidof(IUnknown)) || IsEqualGUID(riid, __uuidof(IClassFactory))) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // Kept in a local because m_refs is gone once the object has deleted itself.
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        return m_create(pUnkOuter, riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL fLock) override
    {
        // Each TRUE needs a matching FALSE: CComModule's DllCanUnloadNow answers S_OK only when
        // the lock count is exactly 0.
        if (fLock)
            ++m_counts->locks;
        else
            --m_counts->locks;
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{0};
    ComCreatorFunction m_create;
    // Not owned; it must outlive the factory, whose destructor still writes to it.
    ComModuleCounts* m_counts;
};

} // namespace

HRESULT RegisterTable(const RegistryRow* rows, REFCLSID clsid, const CString& modulePath)
{
    if (!rows)
        return S_OK;
    CString clsidText = GuidToString(clsid);
    for (const RegistryRow* row = rows; row->key; ++row) {
        // All forced removals come before any write. In a single pass, a later row with this flag
        // would delete what earlier rows had just written under the same key.
        if (row->flags & kRegForceRemove) {
            LSTATUS status = RegDeleteTreeW(row->root, Expand(row->key, clsidText, modulePath));
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
                return SELFREG_E_CLASS;
        }
    }
    for (const RegistryRow* row = rows; row->key; ++row) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(row->root, Expand(row->key, clsidText, modulePath), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
        LSTATUS status = ERROR_SUCCESS;
        if (row->type == REG_SZ || row->type == REG_EXPAND_SZ) {
            CString text = Expand(row->text, clsidText, modulePath);
            // The size is in bytes and includes the terminator: a text of 3 characters is stored
            // as 4 WCHARs.
            status = RegSetValueExW(key, row->valueName, 0, row->type, reinterpret_cast<const BYTE*>(text.GetString()),
                                    static_cast<DWORD>((text.GetLength() + 1) * sizeof(WCHAR)));
        } else if (row->type == REG_DWORD) {
            status = RegSetValueExW(key, row->valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&row->number),
                                    sizeof(DWORD));
        }
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

HRESULT UnregisterTable(const RegistryRow* rows, REFCLSID clsid, const CString& modulePath)
{
    if (!rows)
        return S_OK;
    CString clsidText = GuidToString(clsid);
    const RegistryRow* end = rows;
    while (end->key)
        ++end;
    // Walks from the terminating row back to the first, so keys listed after their parents go
    // before them. With 3 rows, the order is 2, 1, 0. The step down is at the top of the body,
    // which lets continue move on.
    for (const RegistryRow* row = end; row != rows;) {
        --row;
        CString keyPath = Expand(row->key, clsidText, modulePath);
        LSTATUS status;
        if (row->flags & kRegNoRemove) {
            // A shared key without a value of its own leaves nothing to remove.
            if (row->type == REG_NONE)
                continue;
            HKEY key = nullptr;
            status = RegOpenKeyExW(row->root, keyPath, 0, KEY_WRITE, &key);
            if (status == ERROR_SUCCESS) {
                status = RegDeleteValueW(key, row->valueName);
                RegCloseKey(key);
            }
        } else {
            status = RegDeleteTreeW(row->root, keyPath);
        }
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && status != ERROR_PATH_NOT_FOUND)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

HRESULT CreateClassFactory(ComCreatorFunction create, ComModuleCounts* counts, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!create || !counts)
        return E_INVALIDARG;
    auto* factory = new (std::nothrow) ClassFactory(create, counts);
    if (!factory)
        return E_OUTOFMEMORY;
    // Holds the factory during the query. On success the count goes 1, 2, 1 and the caller owns
    // the last reference; on failure it goes 1, 0 and Release deletes the factory.
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT GetClassObjectFromMap(const ComObjectEntry* map, ComModuleCounts* counts, REFCLSID rclsid, REFIID riid,
                              LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The first match wins. ComObjectMapNode links new entries in at the head, so of two entries
    // for one class the later one is found.
    for (const ComObjectEntry* entry = map; entry; entry = entry->next)
        if (IsEqualGUID(*entry->clsid, rclsid))
            return CreateClassFactory(entry->create, counts, riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT RegisterObjectMap(const ComObjectEntry* map, const CString& modulePath, bool reg)
{
    for (const ComObjectEntry* entry = map; entry; entry = entry->next) {
        // A class without a table gives null rows, which both table functions accept as success.
        const RegistryRow* rows = entry->registryTable ? entry->registryTable() : nullptr;
        HRESULT hr = reg ? RegisterTable(rows, *entry->clsid, modulePath)
                         : UnregisterTable(rows, *entry->clsid, modulePath);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// dladdr finds the loaded file that contains the address, so the caller must pass something that
// lies in its own module; CComModule passes its counts.
CString ModulePathOf(const void* addressInModule)
{
    Dl_info info{};
    if (dladdr(addressInModule, &info) && info.dli_fname && info.dli_fname[0] == '/')
        return PathFromNative(info.dli_fname);
    // The program itself is reported by the name it was started under, or not at all.
    return GetExePath();
}

} // namespace dyvex

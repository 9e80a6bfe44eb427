/*
 * Plays the IDE's part for one COM add-in: the registry leads from the add-in key to a class and
 * its library, and the one object made there is held through two interfaces, one for connection
 * events and one for commands. Connecting, disconnecting and commands answer E_UNEXPECTED until
 * Load has succeeded. Unloading does not disconnect, so a caller that wants OnDisconnection to run
 * calls Disconnect first.
 */
#include "platform/hosts/IdeHost.h"

#include "platform/base/Module.h"
#include "platform/base/Registry.h"
#include "platform/base/WinError.h"
#include "platform/base/com/Bstr.h"
#include "platform/base/com/CoApi.h"
#include "platform/hosts/PluginLibrary.h"
#include "platform/hosts/ShellExtHost.h"

namespace dyvex {

namespace {

bool ReadLoadBehavior(const CString& key, DWORD& value)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = sizeof(value);
    // The type is checked as well, since a very short string could fit into the four bytes and
    // pass for a number.
    bool ok = RegQueryValueExW(h, L"LoadBehavior", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                  ERROR_SUCCESS &&
              type == REG_DWORD;
    RegCloseKey(h);
    return ok;
}

} // namespace

CIdeHost::~CIdeHost()
{
    Unload();
}

HRESULT CIdeHost::Load(LPCWSTR ideVersion, LPCWSTR progId)
{
    if (m_addIn)
        return S_OK;
    DWORD behaviour = 0;
    const CString addInKey = CString(L"SOFTWARE\\Microsoft\\VisualStudio\\") + ideVersion + L"\\AddIns\\" + progId;
    // Only bit 0 counts: 3 (binary 11) passes, while 2 (binary 10) is refused just like a missing
    // key.
    if (!ReadLoadBehavior(addInKey, behaviour) || (behaviour & 1) == 0)
        return REGDB_E_CLASSNOTREG;
    CString clsidText;
    if (!ReadClassesRootDefault(CString(progId) + L"\\CLSID", clsidText))
        return REGDB_E_CLASSNOTREG;
    CString path;
    HMODULE module = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = LoadRegisteredClassFactory(clsidText, path, module, &factory);
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(nullptr, __uuidof(_IDTExtensibility2), reinterpret_cast<void**>(&m_addIn));
    factory->Release();
    if (SUCCEEDED(hr))
        hr = m_addIn->QueryInterface(__uuidof(IDTCommandTarget), reinterpret_cast<void**>(&m_target));
    // The object may exist and still lack IDTCommandTarget, so it is released here, before
    // FreeLibrary, because the code of its Release lives in that library.
    if (FAILED(hr)) {
        if (m_addIn)
            m_addIn->Release();
        m_addIn = nullptr;
        FreeLibrary(module);
        return hr;
    }
    m_module = module;
    m_libraryPath = path;
    return S_OK;
}

HRESULT CIdeHost::Connect(FakeDte& ide, ext_ConnectMode mode)
{
    if (!m_addIn)
        return E_UNEXPECTED;
    return m_addIn->OnConnection(ide.Application(), mode, ide.AddInInstance(), nullptr);
}

HRESULT CIdeHost::Disconnect(ext_DisconnectMode mode)
{
    if (!m_addIn)
        return E_UNEXPECTED;
    return m_addIn->OnDisconnection(mode, nullptr);
}

HRESULT CIdeHost::QueryStatus(const CString& command, vsCommandStatus& status, vsCommandStatusTextWanted wanted)
{
    if (!m_target)
        return E_UNEXPECTED;
    CComBSTR name(command);
    VARIANT text;
    VariantInit(&text);
    HRESULT hr = m_target->QueryStatus(name, wanted, &status, &text);
    VariantClear(&text);
    return hr;
}

HRESULT CIdeHost::Exec(const CString& command, bool& handled, vsCommandExecOption option)
{
    if (!m_target)
        return E_UNEXPECTED;
    CComBSTR name(command);
    VARIANT_BOOL wasHandled = VARIANT_FALSE;
    HRESULT hr = m_target->Exec(name, option, nullptr, nullptr, &wasHandled);
    handled = wasHandled != VARIANT_FALSE;
    return hr;
}

HRESULT CIdeHost::Unload()
{
    // Both references go before the library is asked, as a live object would normally make it
    // refuse. Nulling them lets the destructor run this again after an explicit call.
    if (m_target) {
        m_target->Release();
        m_target = nullptr;
    }
    if (m_addIn) {
        m_addIn->Release();
        m_addIn = nullptr;
    }
    return FreeLibraryIfUnused(m_module);
}

} // namespace dyvex

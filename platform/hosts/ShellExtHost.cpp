/*
 * Stands in for a desktop shell towards one context-menu handler. Load keeps a class factory, and
 * each menu request makes a new extension object from it, lets it fill a temporary menu and copies
 * out the texts and command offsets. That object stays held afterwards, because invoking a command
 * and asking for its verb or help text go to the object of the latest request.
 */
#include "platform/hosts/ShellExtHost.h"

#include "platform/hosts/PluginLibrary.h"

#include "platform/base/Menu.h"
#include "platform/base/Module.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/com/CoApi.h"
#include "platform/base/com/DataObject.h"

namespace dyvex {

CShellExtHost::~CShellExtHost()
{
    Unload();
}

HRESULT CShellExtHost::Load(LPCWSTR handler)
{
    if (m_factory)
        return S_OK;
    CString clsidText;
    // A handler registered for files is preferred; the one for folders is read only when that key
    // gives no string.
    if (!ReadClassesRootDefault(CString(L"*\\shellex\\ContextMenuHandlers\\") + handler, clsidText) &&
        !ReadClassesRootDefault(CString(L"Directory\\shellex\\ContextMenuHandlers\\") + handler, clsidText))
        return REGDB_E_CLASSNOTREG;
    CString path;
    HMODULE module = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = LoadRegisteredClassFactory(clsidText, path, module, &factory);
    if (FAILED(hr))
        return hr;
    m_module = module;
    m_factory = factory;
    m_libraryPath = path;
    return S_OK;
}

void CShellExtHost::ReleaseObject()
{
    if (m_menu) {
        m_menu->Release();
        m_menu = nullptr;
    }
}

HRESULT CShellExtHost::NewMenu(IDataObject* data, UINT flags, std::vector<ShellMenuItem>& items)
{
    items.clear();
    // The previous object goes first, so if creating or initialising the new one fails, Invoke
    // answers E_UNEXPECTED instead of acting on the old selection.
    ReleaseObject();
    if (!m_factory)
        return E_UNEXPECTED;
    IShellExtInit* init = nullptr;
    HRESULT hr = m_factory->CreateInstance(nullptr, __uuidof(IShellExtInit), reinterpret_cast<void**>(&init));
    if (FAILED(hr))
        return hr;
    hr = init->Initialize(nullptr, data, nullptr);
    if (SUCCEEDED(hr))
        hr = init->QueryInterface(__uuidof(IContextMenu), reinterpret_cast<void**>(&m_menu));
    // m_menu holds its own reference to the same object, which therefore outlives this release.
    init->Release();
    if (FAILED(hr))
        return hr;

    constexpr UINT kFirstId = 1;
    HMENU menu = CreatePopupMenu();
    hr = m_menu->QueryContextMenu(menu, 0, kFirstId, 0x7FFF, flags);
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[1024] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 1024, MF_BYPOSITION);
        // The handler numbers its commands from kFirstId, while InvokeCommand counts from zero: id
        // 3 becomes offset 2.
        items.push_back({GetMenuItemID(menu, i) - kFirstId, text});
    }
    DestroyMenu(menu);
    return hr;
}

HRESULT CShellExtHost::Menu(const std::vector<CString>& paths, UINT flags, std::vector<ShellMenuItem>& items)
{
    HDROP drop = BuildHDrop(paths, POINT{0, 0});
    if (!drop)
        return E_OUTOFMEMORY;
    IDataObject* data = nullptr;
    HRESULT hr = CreateSingleFormatDataObject(CF_HDROP, GlobalFromHDrop(drop), &data);
    if (FAILED(hr))
        return hr;
    hr = NewMenu(data, flags, items);
    // Only this function's reference ends here; an extension that needs the selection later, when
    // invoked, must hold its own.
    data->Release();
    return hr;
}

HRESULT CShellExtHost::MenuWithoutData(UINT flags, std::vector<ShellMenuItem>& items)
{
    return NewMenu(nullptr, flags, items);
}

HRESULT CShellExtHost::Invoke(UINT offset)
{
    if (!m_menu)
        return E_UNEXPECTED;
    CMINVOKECOMMANDINFO info = {};
    info.cbSize = sizeof(info);
    // The verb field takes either a string pointer or a small number in the pointer's place, so
    // offset 2 travels as the pointer value 2.
    info.lpVerb = reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(offset));
    info.nShow = SW_SHOWNORMAL;
    return m_menu->InvokeCommand(&info);
}

CString CShellExtHost::CommandString(UINT offset, UINT kind)
{
    if (!m_menu)
        return CString();
    // The result of the call is not looked at: the buffer starts zeroed, so a handler that writes
    // nothing yields an empty string. Both kinds in use are the wide ones, hence the cast.
    wchar_t buffer[260] = {};
    m_menu->GetCommandString(offset, kind, nullptr, reinterpret_cast<CHAR*>(buffer), 260);
    return buffer;
}

CString CShellExtHost::Verb(UINT offset)
{
    return CommandString(offset, GCS_VERBW);
}

CString CShellExtHost::HelpText(UINT offset)
{
    return CommandString(offset, GCS_HELPTEXTW);
}

HRESULT CShellExtHost::Unload()
{
    // The menu object and the factory both come from the library, so they must be gone before it
    // is asked whether it can unload.
    ReleaseObject();
    if (m_factory) {
        m_factory->Release();
        m_factory = nullptr;
    }
    return FreeLibraryIfUnused(m_module);
}

} // namespace dyvex

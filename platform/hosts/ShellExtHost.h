// Loads the file-manager extension the way a desktop shell loads a context-menu
// handler: the handler key names the class, the class key names the library, and the
// library's class factory makes one extension object per menu.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "platform/base/com/ShellInterfaces.h"
#include "platform/hosts/PluginLibrary.h"

namespace dyvex {

struct ShellMenuItem {
    UINT offset; // the command offset InvokeCommand takes
    CString text;
};

class CShellExtHost {
public:
    CShellExtHost() = default;
    ~CShellExtHost();
    CShellExtHost(const CShellExtHost&) = delete;
    CShellExtHost& operator=(const CShellExtHost&) = delete;

    // Follows "<kind>\shellex\ContextMenuHandlers\<handler>" (kind "*", else
    // "Directory") to the class and "CLSID\{…}\InProcServer32" to the library, loads it
    // and takes its class factory. The failure's HRESULT otherwise.
    HRESULT Load(LPCWSTR handler = L"Dyvex");
    bool IsLoaded() const { return m_factory != nullptr; }

    // A fresh extension object for a menu over these paths: Initialize with a CF_HDROP
    // data object, then QueryContextMenu(menu, 0, 1, 0x7FFF, flags). items gets what it
    // inserted, with the offsets counted from the first command id.
    HRESULT Menu(const std::vector<CString>& paths, UINT flags, std::vector<ShellMenuItem>& items);
    // Initialize without any data object, as a shell that has no selection would.
    HRESULT MenuWithoutData(UINT flags, std::vector<ShellMenuItem>& items);
    // InvokeCommand on the object of the last Menu, with the offset as verb.
    HRESULT Invoke(UINT offset);
    CString Verb(UINT offset);
    CString HelpText(UINT offset);

    // Releases the objects, asks DllCanUnloadNow and frees the library when it agrees.
    // The answer of DllCanUnloadNow (S_OK when nothing was loaded).
    HRESULT Unload();

    CString LibraryPath() const { return m_libraryPath; }

private:
    HRESULT NewMenu(IDataObject* data, UINT flags, std::vector<ShellMenuItem>& items);
    CString CommandString(UINT offset, UINT kind);
    void ReleaseObject();

    HMODULE m_module = nullptr;
    IClassFactory* m_factory = nullptr;
    IContextMenu* m_menu = nullptr;
    CString m_libraryPath;
};

} // namespace dyvex

// The file-manager context-menu extension: the object a host creates for one menu, the
// class factory that makes it, and the helpers behind its menu texts, its launch and
// its registration.
//
// The extension only ever starts the main program, with "/H" and two paths, as an
// argument vector: no path is ever spliced into a command string.
#pragma once

#include <vector>

#include "platform/base/Registry.h"
#include "platform/base/String.h"
#include "platform/base/com/ShellInterfaces.h"

// {6F4C2D1A-83B5-4E0F-9A71-2C5D8E3B4F60}
DEFINE_GUID(CLSID_DyvexShellExt, 0x6F4C2D1A, 0x83B5, 0x4E0F, 0x9A, 0x71, 0x2C, 0x5D, 0x8E, 0x3B, 0x4F, 0x60);

// The shared per-user key of the program and its plug-ins.
inline constexpr const wchar_t* kDyvexKey = L"Software\\Ostrel Software\\Dyvex";
inline constexpr const wchar_t* kLeftPathValue = L"Left Path of Compare";
// The main program's file, beside this library.
inline constexpr const wchar_t* kMainProgramName = L"Dyvex";

enum TShellPathKind { kPathMissing = 0, kPathFolder = 1, kPathFile = 2 };

TShellPathKind GetShellPathKind(const CString& path);
CString AbbreviatePath(const CString& path, int maximum);

// The argument vector that starts the main program from the given folder (which ends
// in its separator): the program alone when both paths are empty, else the program,
// "/H", left and right. Empty when the folder is empty.
std::vector<CString> BuildLaunchArguments(const CString& folder, const CString& left, const CString& right);
// The folder of this library, with its trailing separator; empty when unknown.
CString ExtensionFolder();

bool SetRegistryString(HKEY root, LPCWSTR key, LPCWSTR valueName, const CString& text);
bool GetRegistryString(HKEY root, LPCWSTR key, LPCWSTR valueName, CString& text);

HRESULT RegisterExtension();
HRESULT UnregisterExtension();

// The live objects of this library (factories and extension objects).
extern LONG g_cDllRef;

class CShellExtClassFactory final : public IClassFactory {
public:
    CShellExtClassFactory();
    ~CShellExtClassFactory();

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
    STDMETHOD(LockServer)(BOOL fLock) override;

private:
    LONG m_cRef = 0;
};

// IShellExtInit is the object's identity; IContextMenu its second face.
class CShellExt final : public IContextMenu, public IShellExtInit {
public:
    CShellExt();
    ~CShellExt();

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    STDMETHOD(Initialize)(PCIDLIST_ABSOLUTE pidlFolder, IDataObject* pdtobj, HKEY hkeyProgID) override;

    STDMETHOD(QueryContextMenu)(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT uFlags) override;
    STDMETHOD(InvokeCommand)(CMINVOKECOMMANDINFO* pici) override;
    STDMETHOD(GetCommandString)(UINT_PTR idCmd, UINT uType, UINT* pReserved, CHAR* pszName, UINT cchMax) override;

private:
    static HRESULT ReadSelection(IDataObject* pdtobj, std::vector<CString>& paths);

    LONG m_cRef = 0;
    std::vector<CString> m_paths;
    CString m_left;
    CString m_right;
};

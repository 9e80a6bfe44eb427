// dyvex-shell-menu: the program the desktop file managers' actions call with the
// selected paths. It loads the context-menu extension as a shell would, pops its items
// up at the pointer and invokes the chosen one.
//
//   dyvex-shell-menu [--] <paths…>             the menu at the pointer
//   dyvex-shell-menu --list [--] <paths…>      the items, one "offset<TAB>text" a line
//   dyvex-shell-menu --invoke N [--] <paths…>  invokes item N without a menu
//   dyvex-shell-menu --register | --unregister
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/KnownFolders.h"
#include "platform/base/Menu.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"
#include "platform/base/Utf16.h"
#include "platform/hosts/FileManagerActions.h"
#include "platform/hosts/ShellExtHost.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/docview/WinMain.h"

DYVEX_DEFINE_MODULE(L"dyvex-shell-menu");

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void Print(FILE* to, const CString& text)
{
    std::string bytes = dyvex::ToUtf8(std::wstring(text.GetString()));
    std::fputs(bytes.c_str(), to);
}

// File managers pass absolute paths; a relative one (a Nautilus script's, or typed)
// is made absolute here, which also keeps a name starting with "-" from reading as an
// option in the program that gets it.
CString Absolute(const CString& path)
{
    if (!path.IsEmpty() && path[0] == L'/')
        return path;
    wchar_t folder[4096] = {};
    GetCurrentDirectoryW(4096, folder);
    return dyvex::JoinPath(folder, path);
}

CString ExtensionLibrary()
{
    return dyvex::JoinPath(dyvex::GetExeFolder(), L"DVXPExtShell.so");
}

int CallRegistration(const char* exportName)
{
    HMODULE module = LoadLibraryW(ExtensionLibrary());
    if (!module) {
        Print(stderr, L"dyvex-shell-menu: cannot load " + ExtensionLibrary() + L"\n");
        return kExitFailure;
    }
    auto call = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, exportName));
    HRESULT hr = call ? call() : E_FAIL;
    FreeLibrary(module);
    return SUCCEEDED(hr) ? 0 : kExitFailure;
}

int Register()
{
    if (CallRegistration("DllRegisterServer") != 0)
        return kExitFailure;
    if (!dyvex::InstallFileManagerActions(dyvex::GetExePath())) {
        Print(stderr, L"dyvex-shell-menu: the file-manager actions could not be installed\n");
        return kExitFailure;
    }
    return 0;
}

int Unregister()
{
    bool filesGone = dyvex::RemoveFileManagerActions();
    int status = CallRegistration("DllUnregisterServer");
    return filesGone && status == 0 ? 0 : kExitFailure;
}

struct Request {
    enum Mode { Popup, List, Invoke } mode = Popup;
    UINT offset = 0;
    std::vector<CString> paths;
};

int RunList(dyvex::CShellExtHost& host, const std::vector<dyvex::ShellMenuItem>& items)
{
    for (const dyvex::ShellMenuItem& item : items) {
        CString line;
        line.Format(L"%u\t%s\n", item.offset, item.text.GetString());
        Print(stdout, line);
    }
    return 0;
}

int g_popupStatus = 0;
Request g_request;

// The menu needs the window layer, which only the interactive road starts.
class CShellMenuApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        dyvex::CShellExtHost host;
        std::vector<dyvex::ShellMenuItem> items;
        if (FAILED(host.Load()) || FAILED(host.Menu(g_request.paths, CMF_NORMAL, items))) {
            g_popupStatus = kExitFailure;
            return FALSE;
        }
        HMENU menu = CreatePopupMenu();
        for (const dyvex::ShellMenuItem& item : items)
            AppendMenuW(menu, MF_STRING, item.offset + 1, item.text);
        POINT at{0, 0};
        GetCursorPos(&at);
        int chosen = items.empty() ? 0 : TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, nullptr, nullptr);
        DestroyMenu(menu);
        if (chosen > 0 && host.Invoke(static_cast<UINT>(chosen - 1)) != S_OK)
            g_popupStatus = kExitFailure;
        return FALSE;
    }
    int ExitInstance() override { return g_popupStatus; }
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<CString> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(dyvex::PathFromNative(argv[i]));
    if (args.size() == 1 && args[0] == L"--register")
        return Register();
    if (args.size() == 1 && args[0] == L"--unregister")
        return Unregister();

    Request& request = g_request;
    std::size_t i = 0;
    if (i < args.size() && args[i] == L"--list") {
        request.mode = Request::List;
        ++i;
    } else if (i < args.size() && args[i] == L"--invoke") {
        if (i + 1 >= args.size())
            return kExitUsage;
        wchar_t* end = nullptr;
        unsigned long offset = std::wcstoul(args[i + 1], &end, 10);
        if (args[i + 1].IsEmpty() || *end != L'\0' || offset > 0xFFFF)
            return kExitUsage;
        request.mode = Request::Invoke;
        request.offset = static_cast<UINT>(offset);
        i += 2;
    }
    if (i < args.size() && args[i] == L"--")
        ++i;
    else if (i < args.size() && args[i].GetLength() > 1 && args[i][0] == L'-') {
        Print(stderr, L"dyvex-shell-menu: unknown option " + args[i] + L"\n");
        return kExitUsage;
    }
    for (; i < args.size(); ++i)
        request.paths.push_back(Absolute(args[i]));

    if (request.mode == Request::Popup) {
        CShellMenuApp app;
        return AfxWinMain(argc, argv);
    }
    dyvex::CShellExtHost host;
    std::vector<dyvex::ShellMenuItem> items;
    if (const HRESULT loaded = host.Load(); FAILED(loaded)) {
        // Said rather than an empty answer, so that whoever runs it learns the step missed.
        Print(stderr, loaded == REGDB_E_CLASSNOTREG
                          ? CString(L"dyvex-shell-menu: the context-menu extension is not registered; run "
                                    L"dyvex-shell-menu --register first\n")
                          : CString(L"dyvex-shell-menu: the context-menu extension cannot be loaded\n"));
        return kExitFailure;
    }
    if (FAILED(host.Menu(request.paths, CMF_NORMAL, items)))
        return kExitFailure;
    if (request.mode == Request::List)
        return RunList(host, items);
    return host.Invoke(request.offset) == S_OK ? 0 : kExitFailure;
}

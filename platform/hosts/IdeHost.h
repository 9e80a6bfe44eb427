// Loads the IDE add-in as its IDE would, for tests: the add-in key of an IDE version
// (LoadBehavior 1) names the programmatic identifier, which leads to the class and the
// library; then it connects the add-in to a FakeDte and calls its commands.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "platform/hosts/DteModel.h"
#include "platform/hosts/FakeDte.h"

namespace dyvex {

class CIdeHost {
public:
    CIdeHost() = default;
    ~CIdeHost();
    CIdeHost(const CIdeHost&) = delete;
    CIdeHost& operator=(const CIdeHost&) = delete;

    // S_OK, REGDB_E_CLASSNOTREG when a key on the way is missing (or the add-in is not
    // to be loaded at start-up), or the loading failure.
    HRESULT Load(LPCWSTR ideVersion = L"10.0", LPCWSTR progId = L"Brantel.Connect");
    bool IsLoaded() const { return m_addIn != nullptr; }
    HRESULT Connect(FakeDte& ide, ext_ConnectMode mode = ext_cm_Startup);
    HRESULT Disconnect(ext_DisconnectMode mode = ext_dm_HostShutdown);

    HRESULT QueryStatus(const CString& command, vsCommandStatus& status,
                        vsCommandStatusTextWanted wanted = vsCommandStatusTextWantedNone);
    HRESULT Exec(const CString& command, bool& handled, vsCommandExecOption option = vsCommandExecOptionDoDefault);

    // Releases the add-in and frees the library when DllCanUnloadNow agrees; its answer.
    HRESULT Unload();
    CString LibraryPath() const { return m_libraryPath; }

private:
    HMODULE m_module = nullptr;
    _IDTExtensibility2* m_addIn = nullptr;
    IDTCommandTarget* m_target = nullptr;
    CString m_libraryPath;
};

} // namespace dyvex

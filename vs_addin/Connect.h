// The IDE add-in object: it adds the compare commands to the code editor's context
// menu and to a menu of its own, and starts the configured comparison program through
// the command templates.
#pragma once

#include "platform/base/com/ComObject.h"
#include "platform/base/com/ComPtr.h"
#include "platform/hosts/DteModel.h"
#include "vs_addin/CommandTemplates.h"

// {3E9A7C52-1B64-4F0D-8C3A-95D2E0B7A611}
DEFINE_GUID(CLSID_Connect, 0x3E9A7C52, 0x1B64, 0x4F0D, 0x8C, 0x3A, 0x95, 0xD2, 0xE0, 0xB7, 0xA6, 0x11);
// {3E9A7C52-1B64-4F0D-8C3A-95D2E0B7A612}
DEFINE_GUID(LIBID_BrantelLib, 0x3E9A7C52, 0x1B64, 0x4F0D, 0x8C, 0x3A, 0x95, 0xD2, 0xE0, 0xB7, 0xA6, 0x12);

class CConnect : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CConnect, &CLSID_Connect>,
                 public IDispatchImpl<IDTCommandTarget>,
                 public IDispatchImpl<_IDTExtensibility2> {
public:
    static const dyvex::RegistryRow* GetRegistryTable();

    BEGIN_COM_MAP(CConnect)
        COM_INTERFACE_ENTRY(_IDTExtensibility2)
        COM_INTERFACE_ENTRY(IDTCommandTarget)
        COM_INTERFACE_ENTRY2(IDispatch, _IDTExtensibility2)
    END_COM_MAP()

    CConnect();
    ~CConnect();

    STDMETHOD(OnConnection)(IDispatch* application, ext_ConnectMode mode, IDispatch* addInInstance,
                            SAFEARRAY** custom) override;
    STDMETHOD(OnDisconnection)(ext_DisconnectMode mode, SAFEARRAY** custom) override;
    STDMETHOD(OnAddInsUpdate)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(OnStartupComplete)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(OnBeginShutdown)(SAFEARRAY**) override { return S_OK; }

    STDMETHOD(QueryStatus)(BSTR cmdName, vsCommandStatusTextWanted neededText, vsCommandStatus* status,
                           VARIANT* commandText) override;
    STDMETHOD(Exec)(BSTR cmdName, vsCommandExecOption option, VARIANT* in, VARIANT* out,
                    VARIANT_BOOL* handled) override;

    virtual HRESULT CompareFile();
    virtual HRESULT CompareFolder();
    virtual HRESULT CompareClipboard();
    virtual HRESULT ShowOptions();

    void InitTemplates();

private:
    HRESULT SetUpCommands();
    // The template is empty: offers the options dialog; true when the command may go on.
    bool HasTemplate(const CString& commandTemplate);
    // With a template, the active document's full name; otherwise (or with no such
    // document) the user is told and found stays false.
    HRESULT BeginDocumentCompare(const CString& commandTemplate, CString& fullName, bool& found);

    CComPtr<DTE2> m_pDTE;
    CComPtr<AddIn> m_pAddInInstance;
    CommandTemplates m_templates;
    bool m_templatesMade = false;
};

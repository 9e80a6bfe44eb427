/*
 * Plugs the compare commands into the IDE and runs them. At start-up OnConnection keeps the IDE's
 * automation object, and SetUpCommands creates the commands, places their controls and loads the
 * templates. The IDE then asks QueryStatus whether a command is available and calls Exec, which
 * picks a handler by the command's full name. The compare handlers check their template, collect
 * the operands and end in LaunchTemplate. All of them share m_pDTE and m_templates;
 * OnDisconnection removes the commands and lets the IDE's objects go.
 */
#include "vs_addin/Connect.h"

#include "platform/base/UiHooks.h"
#include "vs_addin/AddInServices.h"
#include "vs_addin/OptionsDialog.h"

namespace {

// The IDE forms a full name from the add-in's ProgID and the short name given when the command is
// added. These strings must therefore match both kConnectRows and SetUpCommands; otherwise
// look-up, status and execution all miss the command.
constexpr const wchar_t* kCompareFile = L"Brantel.Connect.CompareFile";
constexpr const wchar_t* kCompareFolder = L"Brantel.Connect.CompareFolder";
constexpr const wchar_t* kCompareClipboard = L"Brantel.Connect.CompareClipboard";
constexpr const wchar_t* kOptions = L"Brantel.Connect.OstrelBrantelOption";
constexpr const wchar_t* const kAllCommands[] = {kCompareFile, kCompareFolder, kCompareClipboard, kOptions};
constexpr const wchar_t* kBarName = L"Brantel";
// An icon number from Office's built-in set, used where the MSO button argument is VARIANT_TRUE.
// kOptionsBitmap goes with VARIANT_FALSE and is a resource number in the add-in's satellite DLL.
constexpr long kOfficeFace = 59;
constexpr long kOptionsBitmap = 206;
// Supported without enabled shows a command greyed out, which QueryStatus uses when there is
// nothing to compare.
constexpr long kSupportedAndEnabled = vsCommandStatusSupported | vsCommandStatusEnabled;

// A null name matches nothing. Case is ignored in the comparison.
bool SameName(BSTR a, LPCWSTR b)
{
    return a && CString(a).CompareNoCase(b) == 0;
}

CComVariant Name(LPCWSTR name)
{
    return CComVariant(name);
}

// A failed look-up comes back as a null pointer, so callers can test the result directly and need
// no HRESULT.
CComPtr<Command> FindCommand(Commands* commands, LPCWSTR name, long id)
{
    CComPtr<Command> command;
    if (FAILED(commands->Item(Name(name), id, &command)))
        command.Release();
    return command;
}

CComPtr<CommandBar> FindBar(CommandBars* bars, LPCWSTR name)
{
    CComPtr<CommandBar> bar;
    if (FAILED(bars->get_Item(Name(name), &bar)))
        bar.Release();
    return bar;
}

// The registrar's rows: the programmatic identifiers, the class, and the add-in key of
// each IDE version, replaced whole on registration.
#define DYVEX_ADDIN_ROWS(version) \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", nullptr, \
     REG_NONE, nullptr, 0, dyvex::kRegForceRemove}, \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", \
     L"LoadBehavior", REG_DWORD, nullptr, 1, 0}, \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", \
     L"CommandLineSafe", REG_DWORD, nullptr, 0, 0}, \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", \
     L"CommandPreload", REG_DWORD, nullptr, 0, 0}, \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", \
     L"FriendlyName", REG_SZ, L"Brantel", 0, 0}, \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", \
     L"Description", REG_SZ, L"Brantel - Compare files or folders by using external comparison application", 0, 0}, \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", \
     L"AboutBoxDetails", REG_SZ, L"Brantel starts Dyvex to compare files and folders. https://www.ostrel.example", 0, \
     0}, \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", \
     L"AboutBoxIcon", REG_SZ, L"%MODULE%,1", 0, 0}, \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", \
     L"SatelliteDLLName", REG_SZ, L"..\\Brantel.dll", 0, 0}, \
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\VisualStudio\\" version L"\\AddIns\\Brantel.Connect", \
     L"SatelliteDLLPath", REG_SZ, L"%MODULE%\\..", 0, 0}

// DYVEX_REGISTRY_END closes the table, so new rows go above it, and another IDE version needs one
// more DYVEX_ADDIN_ROWS line. LoadBehavior 1 asks for loading at start-up, the only mode in which
// OnConnection creates commands. CommandPreload 0 means the IDE makes no separate set-up call, so
// the commands are built on each start.
const dyvex::RegistryRow kConnectRows[] = {
    {HKEY_CLASSES_ROOT, L"Brantel.Connect.1", nullptr, REG_SZ, L"Connect Class", 0, 0},
    {HKEY_CLASSES_ROOT, L"Brantel.Connect.1\\CLSID", nullptr, REG_SZ, L"%CLSID%", 0, 0},
    {HKEY_CLASSES_ROOT, L"Brantel.Connect", nullptr, REG_SZ, L"Connect Class", 0, 0},
    {HKEY_CLASSES_ROOT, L"Brantel.Connect\\CLSID", nullptr, REG_SZ, L"%CLSID%", 0, 0},
    {HKEY_CLASSES_ROOT, L"Brantel.Connect\\CurVer", nullptr, REG_SZ, L"Brantel.Connect.1", 0, 0},
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%", nullptr, REG_SZ, L"Connect Class", 0, 0},
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%\\ProgID", nullptr, REG_SZ, L"Brantel.Connect.1", 0, 0},
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%\\VersionIndependentProgID", nullptr, REG_SZ, L"Brantel.Connect", 0, 0},
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%\\Programmable", nullptr, REG_NONE, nullptr, 0, 0},
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%\\InprocServer32", nullptr, REG_SZ, L"%MODULE%", 0, 0},
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%\\InprocServer32", L"ThreadingModel", REG_SZ, L"Apartment", 0, 0},
    {HKEY_CLASSES_ROOT, L"CLSID\\%CLSID%\\TypeLib", nullptr, REG_SZ, L"{3E9A7C52-1B64-4F0D-8C3A-95D2E0B7A612}", 0, 0},
    DYVEX_ADDIN_ROWS(L"10.0"),
    DYVEX_ADDIN_ROWS(L"9.0"),
    DYVEX_ADDIN_ROWS(L"9.0Exp"),
    DYVEX_ADDIN_ROWS(L"8.0"),
    DYVEX_ADDIN_ROWS(L"8.0Exp"),
    DYVEX_REGISTRY_END,
};

} // namespace

const dyvex::RegistryRow* CConnect::GetRegistryTable()
{
    return kConnectRows;
}

// Every living instance holds one module lock, which the destructor gives back. The two must stay
// paired, or the count drifts.
CConnect::CConnect()
{
    dyvex::ThisModuleCounts().locks++;
}

CConnect::~CConnect()
{
    dyvex::ThisModuleCounts().locks--;
}

void CConnect::InitTemplates()
{
    // LoadTemplates leaves a field as it is when neither a stored value nor a default can be had.
    // Clearing first makes such a field empty, which HasTemplate recognises, instead of keeping
    // old text.
    m_templates = CommandTemplates{};
    // Set even if loading yields nothing, so that ShowOptions does not load a second time.
    m_templatesMade = true;
    LoadTemplates(m_templates);
}

STDMETHODIMP CConnect::OnConnection(IDispatch* application, ext_ConnectMode mode, IDispatch* addInInstance,
                                    SAFEARRAY**)
{
    // CComPtr expects to be empty when its address is taken below, so old references are dropped
    // first. After a failed QueryInterface the pointer stays null, and later code tests for that.
    m_pDTE.Release();
    m_pAddInInstance.Release();
    if (application)
        application->QueryInterface(__uuidof(DTE2), reinterpret_cast<void**>(&m_pDTE));
    if (addInInstance)
        addInInstance->QueryInterface(__uuidof(AddIn), reinterpret_cast<void**>(&m_pAddInInstance));
    // Commands and templates exist only for a load at start-up, which the registration
    // asks for.
    if (mode != ext_cm_Startup)
        return S_OK;
    if (!m_pDTE)
        return E_FAIL;
    return SetUpCommands();
}

// Clears old entries, adds the commands, places their controls and loads the templates, in that
// order. A failure on the way returns before InitTemplates, so m_templatesMade is not set by that
// attempt.
HRESULT CConnect::SetUpCommands()
{
    CComPtr<Commands> commands;
    if (FAILED(m_pDTE->get_Commands(&commands)) || !commands)
        return E_FAIL;
    CComQIPtr<Commands2> commands2(commands.p);
    if (!commands2)
        return E_FAIL;
    CComPtr<IDispatch> barsDispatch;
    if (FAILED(m_pDTE->get_CommandBars(&barsDispatch)) || !barsDispatch)
        return E_FAIL;
    CComQIPtr<CommandBars> bars(barsDispatch.p);
    if (!bars)
        return E_FAIL;

    // Leftovers of an earlier run.
    for (LPCWSTR name : kAllCommands) {
        // AddNamedCommand fails for a name that is already registered, so an existing command must
        // go before it is added again.
        if (CComPtr<Command> old = FindCommand(commands, name, 0))
            old->Delete();
    }
    if (CComPtr<CommandBar> old = FindBar(bars, kBarName))
        old->Delete();

    CComPtr<Command> options;
    // Options comes first and is required: if it can't be added, set-up stops. A compare command
    // that fails is merely skipped.
    HRESULT hr = commands->AddNamedCommand(m_pAddInInstance, CComBSTR(L"OstrelBrantelOption"), CComBSTR(L"Option..."),
                                           CComBSTR(L"Ostrel Brantel Option"), VARIANT_FALSE, kOptionsBitmap, nullptr,
                                           kSupportedAndEnabled, &options);
    if (FAILED(hr))
        return hr;

    // These are the IDE's main menu bar and the context menu of its code editor. Both are needed
    // before any compare command is created.
    CComPtr<CommandBar> menuBar = FindBar(bars, L"MenuBar");
    CComPtr<CommandBar> codeWindow = FindBar(bars, L"Code Window");
    if (!menuBar || !codeWindow)
        return E_FAIL;
    CComPtr<CommandBarControls> menuControls;
    CComPtr<CommandBarControls> codeControls;
    if (FAILED(menuBar->get_Controls(&menuControls)) || FAILED(codeWindow->get_Controls(&codeControls)))
        return E_FAIL;
    // Positions start at one, so an empty menu is refused. Starting from the count puts the
    // commands by the menu's end: with 10 controls they are asked for at 10, 11 and 12.
    int position = 0;
    codeControls->get_Count(&position);
    if (position == 0)
        return E_FAIL;

    // The order of the rows is the order in both menus. A command that stays null marks a failed
    // row for the second loop.
    struct NewCommand {
        LPCWSTR name;
        LPCWSTR text;
        LPCWSTR tooltip;
        CComPtr<Command> command;
    } compares[] = {
        {L"CompareFile", L"Compare File with...",
         L"Call external application to compare the active file with the other.", {}},
        {L"CompareFolder", L"Compare Folder with...",
         L"Call external application to compare the containing folder of the active file with the other.", {}},
        {L"CompareClipboard", L"Compare Selected Text with...",
         L"Call external application to compare the selected text with the other.", {}},
    };
    for (NewCommand& c : compares) {
        CComVariant face(static_cast<int>(kOfficeFace));
        if (FAILED(commands2->AddNamedCommand2(m_pAddInInstance, CComBSTR(c.name), CComBSTR(c.text),
                                               CComBSTR(c.tooltip), VARIANT_TRUE, face, nullptr, kSupportedAndEnabled,
                                               vsCommandStyleText, vsCommandControlTypeButton, &c.command)) ||
            !c.command)
            continue;
        // position moves on only when a command exists, so a skipped one leaves no gap in the
        // context menu.
        CComPtr<CommandBarControl> control;
        c.command->AddControl(codeWindow, position++, &control);
    }

    // The bar was deleted above, so it is normally created here, at position 4 of the menu bar. A
    // bar that survived the deletion is used again.
    CComPtr<CommandBar> ownBar = FindBar(bars, kBarName);
    if (!ownBar) {
        CComPtr<IDispatch> created;
        hr = commands->AddCommandBar(CComBSTR(kBarName), vsCommandBarTypeMenu, menuBar, 4, &created);
        if (FAILED(hr))
            return hr;
        // AddCommandBar hands back a plain IDispatch, and the controls need the CommandBar
        // interface, so it is queried for.
        if (!created || FAILED(created->QueryInterface(__uuidof(CommandBar), reinterpret_cast<void**>(&ownBar))) ||
            !ownBar)
            return E_FAIL;
    }
    ownBar->put_Visible(VARIANT_TRUE);
    long slot = 1;
    for (NewCommand& c : compares) {
        CComPtr<CommandBarControl> control;
        if (c.command)
            c.command->AddControl(ownBar, slot, &control);
        // Counts rows and not added controls, so each command keeps its own number: 1 to 3 for the
        // compares, 4 for the options.
        ++slot;
    }
    CComPtr<CommandBarControl> optionsControl;
    if (options && SUCCEEDED(options->AddControl(ownBar, 4, &optionsControl)) && optionsControl)
        optionsControl->put_BeginGroup(VARIANT_TRUE);

    InitTemplates();
    return S_OK;
}

// Undoes SetUpCommands as far as the IDE allows: a failed step is passed over and the result is
// S_OK regardless. The disconnect mode is ignored, so the commands go on any unload and the next
// start creates them again.
STDMETHODIMP CConnect::OnDisconnection(ext_DisconnectMode, SAFEARRAY**)
{
    if (m_pDTE) {
        CComPtr<Commands> commands;
        if (SUCCEEDED(m_pDTE->get_Commands(&commands)) && commands) {
            for (LPCWSTR name : kAllCommands) {
                if (CComPtr<Command> command = FindCommand(commands, name, 1))
                    command->Delete();
            }
        }
        CComPtr<IDispatch> barsDispatch;
        if (SUCCEEDED(m_pDTE->get_CommandBars(&barsDispatch)) && barsDispatch) {
            CComQIPtr<CommandBars> bars(barsDispatch.p);
            if (bars) {
                if (CComPtr<CommandBar> bar = FindBar(bars, kBarName))
                    bar->Delete();
            }
        }
    }
    // Released last, because the clean-up above works through m_pDTE. Holding on to either pointer
    // would keep the IDE's objects referenced after the unload.
    m_pDTE.Release();
    m_pAddInInstance.Release();
    return S_OK;
}

// Answers only the plain status question; requests for a name or status text return at once. For a
// command name it does not know, status is left as the caller set it.
STDMETHODIMP CConnect::QueryStatus(BSTR cmdName, vsCommandStatusTextWanted neededText, vsCommandStatus* status,
                                   VARIANT*)
{
    if (neededText != vsCommandStatusTextWantedNone || !status)
        return S_OK;
    // Stays null when there is no IDE object, no open document or a failed call, and all three
    // read as no document below.
    CComPtr<Document> document;
    if (m_pDTE)
        m_pDTE->get_ActiveDocument(&document);
    if (SameName(cmdName, kCompareFile) || SameName(cmdName, kCompareFolder)) {
        *status = static_cast<vsCommandStatus>(document ? kSupportedAndEnabled : static_cast<long>(vsCommandStatusSupported));
    } else if (SameName(cmdName, kCompareClipboard)) {
        bool hasText = false;
        CComPtr<TextSelection> selection;
        // A document alone is not enough here: a bare caret yields text of length 0 and the
        // command stays greyed.
        if (document && SUCCEEDED(document->get_Selection(&selection)) && selection) {
            CComBSTR text;
            hasText = SUCCEEDED(selection->get_Text(&text)) && text.Length() > 0;
        }
        *status = static_cast<vsCommandStatus>(hasText ? kSupportedAndEnabled : static_cast<long>(vsCommandStatusSupported));
    } else if (SameName(cmdName, kOptions)) {
        *status = static_cast<vsCommandStatus>(kSupportedAndEnabled);
    }
    return S_OK;
}

STDMETHODIMP CConnect::Exec(BSTR cmdName, vsCommandExecOption option, VARIANT*, VARIANT*, VARIANT_BOOL* handled)
{
    // Cleared before anything else, so options other than the default action and unknown names
    // report the command as not handled.
    if (handled)
        *handled = VARIANT_FALSE;
    if (option != vsCommandExecOptionDoDefault)
        return S_OK;
    HRESULT (CConnect::*run)() = nullptr;
    if (SameName(cmdName, kCompareFile))
        run = &CConnect::CompareFile;
    else if (SameName(cmdName, kCompareFolder))
        run = &CConnect::CompareFolder;
    else if (SameName(cmdName, kCompareClipboard))
        run = &CConnect::CompareClipboard;
    else if (SameName(cmdName, kOptions))
        run = &CConnect::ShowOptions;
    if (!run)
        return S_OK;
    // Set before the handler runs: the command is ours even if it fails, and the failure goes back
    // as the return value.
    if (handled)
        *handled = VARIANT_TRUE;
    return (this->*run)();
}

// Returns false for an empty template even if the user then configures one, so the current command
// ends and has to be chosen again.
bool CConnect::HasTemplate(const CString& commandTemplate)
{
    if (!commandTemplate.IsEmpty())
        return true;
    if (MessageBoxW(nullptr, L"Failed to get external comparison application, do you want to configure? ", L"Error",
                    MB_YESNO | MB_ICONQUESTION) == IDYES)
        ShowOptions();
    return false;
}

// The HRESULT and found answer different questions. S_OK with found false means the command should
// end quietly, because the user has already seen a message; an error code means the IDE could not
// be asked. fullName is written only when found becomes true. The template is checked first, so an
// unconfigured add-in offers its options even with no document open.
HRESULT CConnect::BeginDocumentCompare(const CString& commandTemplate, CString& fullName, bool& found)
{
    found = false;
    if (!HasTemplate(commandTemplate))
        return S_OK;
    if (!m_pDTE)
        return E_FAIL;
    CComPtr<Document> document;
    HRESULT hr = m_pDTE->get_ActiveDocument(&document);
    if (FAILED(hr))
        return hr;
    // With no document open the call can succeed and still give null, so success alone does not
    // prove there is a file.
    if (!document) {
        MessageBoxW(nullptr, L"Failed to get the active file", L"Error", MB_OK);
        return S_OK;
    }
    CComBSTR name;
    if (FAILED(document->get_FullName(&name)) || !name) {
        MessageBoxW(nullptr, L"Failed to get the active file full name", L"Error", MB_OK);
        return S_OK;
    }
    fullName = CString(name.m_str);
    found = true;
    return S_OK;
}

HRESULT CConnect::CompareFile()
{
    CString fullName;
    bool found = false;
    HRESULT hr = BeginDocumentCompare(m_templates.file, fullName, found);
    // Passes on either the error or the S_OK of a case already dealt with.
    if (!found)
        return hr;
    CString other;
    // The active file's own path is the starting point, so the dialog opens in its folder with its
    // name filled in. Cancelling is not an error.
    if (!PickFile(nullptr, other, fullName, L"All Files(*.*)|*.*"))
        return S_OK;
    // The paths go in as arguments of their own; they need no quotes.
    LaunchTemplate(m_templates.file, fullName, other);
    return S_OK;
}

HRESULT CConnect::CompareFolder()
{
    CString fullName;
    bool found = false;
    HRESULT hr = BeginDocumentCompare(m_templates.folder, fullName, found);
    if (!found)
        return hr;
    CString folder;
    CString name;
    // Only the folder is compared: for /p/a.cpp the picker starts at /p, and /p becomes the first
    // operand.
    SplitFolderAndName(fullName, folder, name);
    CString other;
    if (!PickFolder(nullptr, other, folder))
        return S_OK;
    LaunchTemplate(m_templates.folder, folder, other);
    return S_OK;
}

// Needs no document, so it does not go through BeginDocumentCompare. Any failure to get the
// selection just leaves text empty.
HRESULT CConnect::CompareClipboard()
{
    if (!HasTemplate(m_templates.clipboard))
        return S_OK;
    CString text;
    CComPtr<Document> document;
    if (m_pDTE && SUCCEEDED(m_pDTE->get_ActiveDocument(&document)) && document) {
        CComPtr<TextSelection> selection;
        if (SUCCEEDED(document->get_Selection(&selection)) && selection) {
            CComBSTR selected;
            if (SUCCEEDED(selection->get_Text(&selected)) && selected)
                text = CString(selected.m_str);
        }
    }
    // Must come before the launch, since the text reaches the program through the clipboard and
    // not as an argument. Empty text still clears the clipboard, so no older content is compared
    // in its place.
    CopyTextToClipboard(text, nullptr);
    // Both operands are empty, so a %1 standing alone in a custom template becomes an empty
    // argument. The default template has no placeholders.
    LaunchTemplate(m_templates.clipboard, CString(), CString());
    return S_OK;
}

HRESULT CConnect::ShowOptions()
{
    // Covers instances connected in a mode other than start-up, where SetUpCommands never loaded
    // the templates and the dialog would open with blank ones.
    if (!m_templatesMade)
        InitTemplates();
    CDlgOptions dialog(m_templates);
    dialog.DoModal();
    return S_OK;
}

#include "app/ui/VxCodeApp.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <ctime>
#include <map>

#include "app/IdenticalInputs.h"
#include "app/LanguageSettings.h"
#include "app/UnattendedResponder.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/HandOverWait.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StartupServices.h"
#include "platform/base/CommandIds.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/NamedMutex.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/Time.h"
#include "platform/base/Utf16.h"
#include "platform/base/WinError.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frames/ContextMenuManager.h"
#include "platform/ui/shell/WindowDirectory.h"
#include "res/Resource.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"

namespace {

struct TChildClasses {
    CRuntimeClass* doc = nullptr;
    CRuntimeClass* frame = nullptr;
    CRuntimeClass* view = nullptr;
};

std::map<int, TChildClasses>& ChildClasses()
{
    static std::map<int, TChildClasses> classes;
    return classes;
}

// Whether anybody can see a window: not in the toolkit's offscreen platform, which the
// start picks when no display is named.
bool CanShowWindows()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && (std::string(platform) == "offscreen" || std::string(platform) == "minimal"))
        return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

constexpr int kConfigurationVersion = 12;

} // namespace

const UINT RM_LINESGRAPH_CURRENT_LINE = RegisterWindowMessageW(L"RM_LINESGRAPH_CURRENT_LINE");

void RegisterChildWindowClasses(TChildKind kind, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                                CRuntimeClass* viewClass)
{
    ChildClasses()[kind] = TChildClasses{docClass, frameClass, viewClass};
}

void ClearChildWindowClasses()
{
    ChildClasses().clear();
}

CVxCodeApp* GetCodeApp()
{
    return dynamic_cast<CVxCodeApp*>(AfxGetApp());
}

IMPLEMENT_DYNAMIC(CVxCodeApp, CWinAppEx)

BEGIN_MESSAGE_MAP(CVxCodeApp, CWinAppEx)
    ON_COMMAND(ID_APP_ABOUT, &CVxCodeApp::OnAppAbout)
    ON_COMMAND(ID_APP_EXIT, &CVxCodeApp::OnAppExit)
    ON_COMMAND(ID_FILE_OPEN, &CVxCodeApp::OnFileOpen)
    ON_COMMAND(ID_TAB_CLOSE_ALL_BUT_THIS, &CVxCodeApp::OnCloseAllButThis)
END_MESSAGE_MAP()

CVxCodeApp::CVxCodeApp() : CWinAppEx(TRUE, L"Dyvex")
{
    m_pPaths = std::make_unique<CAppPaths>();
    m_pSettings = std::make_unique<CAppSettings>(m_pPaths.get());
    m_pServices = std::make_unique<TStartupServices>();
    CommandLine.Clear();
}

CVxCodeApp::~CVxCodeApp()
{
    if (m_pServices)
        RemoveStartupServices(*m_pServices);
    dyvex::SetAppServices(nullptr);
}

CMainFrame* CVxCodeApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

CMultiDocTemplate* CVxCodeApp::TemplateOf(TChildKind kind) const
{
    switch (kind) {
    case kChildStart:
        return StartTemplate;
    case kChildFolderCompare:
        return FolderTemplate;
    case kChildFileCompare:
        return FileTemplate;
    case kChildThreeWayMerge:
        return ThreeWayTemplate;
    case kChildOther:
        break;
    }
    return nullptr;
}

int CVxCodeApp::GetTemplateKind(const CDocTemplate* tmpl) const
{
    if (tmpl == nullptr)
        return 0;
    if (tmpl == FolderTemplate)
        return 2;
    if (tmpl == StartTemplate)
        return 1;
    if (tmpl == FileTemplate)
        return 3;
    return 0;
}

CArray<dyvex::TemplateInfo> CVxCodeApp::GetTemplates()
{
    CArray<dyvex::TemplateInfo> list;
    for (CMultiDocTemplate* tmpl : {StartTemplate, FolderTemplate, FileTemplate, ThreeWayTemplate}) {
        if (tmpl == nullptr)
            continue;
        dyvex::TemplateInfo info;
        info.kind = GetTemplateKind(tmpl);
        info.sharedMenu = tmpl->m_hMenuShared;
        info.accelTable = &tmpl->m_hAccelTable;
        info.keysResource = tmpl->m_nIDResource;
        list.Add(info);
    }
    return list;
}

bool CVxCodeApp::CreateTemplates()
{
    const struct {
        TChildKind kind;
        UINT resource;
        CMultiDocTemplate** member;
    } templates[] = {
        {kChildStart, IDR_STARTVIEW, &StartTemplate},
        {kChildFolderCompare, IDR_FOLDERCOMPARE, &FolderTemplate},
        {kChildFileCompare, IDR_FILECOMPARE, &FileTemplate},
        {kChildThreeWayMerge, IDR_THREEWAYMERGE, &ThreeWayTemplate},
    };
    for (const auto& t : templates) {
        auto found = ChildClasses().find(t.kind);
        // A window that is not part of this program gets no template; opening it says so.
        if (found == ChildClasses().end() || found->second.frame == nullptr)
            continue;
        auto* tmpl = new CMultiDocTemplate(t.resource, found->second.doc, found->second.frame, found->second.view);
        *t.member = tmpl;
        AddDocTemplate(tmpl);
    }
    return true;
}

void CVxCodeApp::PreLoadState()
{
    CContextMenuManager* menus = GetContextMenuManager();
    if (menus == nullptr)
        return;
    const struct {
        const wchar_t* name;
        UINT id;
    } popups[] = {
        {L"Folder View Popup Menu", IDR_FOLDER_VIEW_POPUP},
        {L"Function View Popup Menu", IDR_FUNCTION_VIEW_POPUP},
        {L"File View Margin Popup Menu", IDR_FILE_VIEW_MARGIN_POPUP},
        {L"File View Popup Menu", IDR_FILE_VIEW_POPUP},
        {L"Overviewbar Popup Menu", IDR_OVERVIEW_BAR_POPUP},
        {L"History Tree Popup Menu", IDR_HISTORY_TREE_POPUP},
        {L"3way merge view Popup Menu", IDR_THREEWAY_MERGE_POPUP},
    };
    for (const auto& p : popups)
        menus->AddMenu(p.name, p.id);
}

void CVxCodeApp::ResetWorkspaceWhenOld()
{
    // Only the window layout lives under the workspace key: the values the plug-ins
    // and the installer keep beside it stay.
    if (static_cast<int>(GetProfileInt(L"Settings", L"Configuration Ver", 0)) != kConfigurationVersion) {
        CleanState();
        WriteProfileInt(L"Settings", L"Configuration Ver", kConfigurationVersion);
    }
}

BOOL CVxCodeApp::ParseAppCommandLine()
{
    TCommandLineSettings options;
    CAppSettings* settings = m_pSettings.get();
    options.backupLeftFile = settings->BackupLeftFileCommandLine != 0;
    options.backupLeftFileTfs = settings->BackupLeftFileCommandLineTFS != 0;
    options.promptIdenticalInputs = [settings](const CString& l, const CString& r) {
        return PromptIdenticalInputs(l, r, settings) != FALSE;
    };
    options.makeAbsolute = &MakeAbsolutePath;
    TCommandLineParse parse = ParseCommandLine(m_args, options);
    CommandLine = parse.record;
    if (parse.result == TCommandLineParse::Accepted)
        return TRUE;
    if (parse.result == TCommandLineParse::Refused) {
        // Said on standard error too, so that a script sees why nothing happened; the
        // box only when somebody can see it.
        std::string text = dyvex::ToUtf8(std::wstring(parse.message.GetString(), parse.message.GetLength()));
        std::fprintf(stderr, "Dyvex: %s\n", text.c_str());
        if (!m_pUnattended)
            dyvex::AppMessageBox(parse.message, MB_OK);
        m_nExitStatus = 2;
    } else {
        m_nExitStatus = 1;
    }
    return FALSE;
}

BOOL CVxCodeApp::ActivateRunningInstance()
{
    for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h && IsWindow(h); h = GetWindow(h, GW_HWNDNEXT)) {
        if (!dyvex::ui::IsRemoteWindow(h) || GetPropW(h, L"Dyvex") == nullptr)
            continue;
        if (!IsWindowVisible(h))
            ShowWindow(h, SW_SHOWNORMAL);
        else if (IsIconic(h))
            ShowWindow(h, SW_RESTORE);
        SetForegroundWindow(h);
        std::vector<BYTE> bytes = CommandLine.ToBytes();
        // A start that hands over a compare stays until the windows it handed over are
        // closed: the tool that started it (git difftool --dir-diff, say) removes the
        // compared files as soon as it ends.
        std::unique_ptr<CHandOverWaiter> waiter;
        if (HandOverOpensWindows(CommandLine)) {
            waiter = std::make_unique<CHandOverWaiter>();
            if (!waiter->Create())
                waiter.reset();
        }
        COPYDATASTRUCT block{waiter ? kHandOverAndWait : 0, static_cast<DWORD>(bytes.size()), bytes.data()};
        LRESULT accepted = SendMessageW(h, WM_COPYDATA, waiter ? reinterpret_cast<WPARAM>(waiter->m_hWnd) : 0,
                                        reinterpret_cast<LPARAM>(&block));
        if (waiter)
            m_nExitStatus = accepted ? waiter->Wait(h) : 1;
        return TRUE;
    }
    return FALSE;
}

BOOL CVxCodeApp::RunSingleInstance()
{
    // An automation run stays out of the single-instance protocol altogether: a later
    // start must neither hand its request to a hidden run that closes by itself nor
    // wait for one. A merge into a named output file stays out too: its starter waits
    // for this process to say whether the merge was saved.
    if (RunsInItsOwnProcess(CommandLine))
        return TRUE;
    m_bHandOver = true;
    AppMutex = CreateMutexW(nullptr, FALSE, L"MutexDVXP_APP");
    const bool existed = AppMutex && GetLastError() == ERROR_ALREADY_EXISTS;
    const bool single = m_pSettings->GeneralOneInstance != 0 && !CommandLine.Automation;
    if (single && existed) {
        CloseHandle(AppMutex);
        AppMutex = nullptr;
        bool mayExist = true;
        for (int attempt = 1; attempt <= 256; attempt *= 2) {
            HANDLE frameMutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"MutexDVXP_MainFrame");
            if (frameMutex == nullptr && GetLastError() == ERROR_FILE_NOT_FOUND)
                mayExist = false;
            if (frameMutex == nullptr && mayExist) {
                Sleep(50);
                continue;
            }
            if (frameMutex && mayExist)
                WaitForSingleObject(frameMutex, 2000);
            BOOL handed = ActivateRunningInstance();
            if (frameMutex) {
                ReleaseMutex(frameMutex);
                CloseHandle(frameMutex);
            }
            if (handed) {
                // The running instance owns the options file from here on: this start
                // may wait for its tabs for a whole session, and writing back at its
                // end what it read at its start would undo everything the running
                // instance recorded meanwhile (its history, the options changed).
                m_pSettings->SetSettingsFilePath(CString());
                return FALSE;
            }
            Sleep(100);
        }
        if (dyvex::AppMessageBox(L"Time-out occurred while waiting to run in only one Dyvex instance.\n"
                                 L"Do you want to continue and run in another instance?",
                                 MB_YESNO | MB_ICONQUESTION) != IDYES) {
            m_nExitStatus = 1;
            return FALSE;
        }
        m_bHandOver = false;
        return TRUE;
    }
    if (single && m_bHandOver) {
        m_hMainFrameMutex = CreateMutexW(nullptr, FALSE, L"MutexDVXP_MainFrame");
        if (m_hMainFrameMutex == nullptr && GetLastError() == ERROR_ALREADY_EXISTS &&
            dyvex::AppMessageBox(L"For some problems, Dyvex cannot allow only one instance run.\n"
                                 L"Do you want to run multiple instances and continue?",
                                 MB_YESNO | MB_ICONQUESTION) != IDYES) {
            m_nExitStatus = 1;
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CVxCodeApp::InitInstance()
{
    CWinAppEx::InitInstance();
    SetRegistryKey(L"Ostrel Software");
    InstallStartupServices(*m_pPaths, *m_pSettings, *m_pServices);
    dyvex::SetAppServices(this);
    InitContextMenuManager();
    InitKeyboardManager();
    InitShellManager();
    PreLoadState();
    if (!CreateTemplates())
        return FALSE;
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    if (ArgumentsAskForAutomation(m_args) || !(m_bWindowsSeen || CanShowWindows())) {
        m_pUnattended = std::make_unique<CUnattendedResponder>();
        m_pUnattendedScope = std::make_unique<dyvex::ScopedResponder>(*m_pUnattended);
    }
    if (!ParseAppCommandLine())
        return FALSE;
    if (!RunSingleInstance())
        return FALSE;
    ResetWorkspaceWhenOld();

    auto* frame = new CMainFrame;
    frame->SetLanguageSettings(m_pServices->languageSettings.get());
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        // A frame whose creation failed has destroyed itself with its window.
        if (m_hMainFrameMutex) {
            ReleaseMutex(m_hMainFrameMutex);
            CloseHandle(m_hMainFrameMutex);
            m_hMainFrameMutex = nullptr;
        }
        m_nExitStatus = 1;
        return FALSE;
    }
    m_pMainWnd = frame;
    frame->DragAcceptFiles(TRUE);
    // The keys of the options file go into the accelerator tables of the main frame and
    // the templates, which now all exist.
    m_pSettings->m_ShortcutManager.BuildCommandList();

    // Shown before its first request is opened, so that a message of that opening
    // stands in front of the program's window rather than alone on the screen.
    if (CommandLine.Automation) {
        frame->ShowWindow(SW_HIDE);
        frame->ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    } else {
        frame->ShowWindow(m_nCmdShow);
        frame->UpdateWindow();
    }
    // Every opening request of this start goes the same way as a later instance's.
    std::vector<BYTE> bytes = CommandLine.ToBytes();
    COPYDATASTRUCT block{1, static_cast<DWORD>(bytes.size()), bytes.data()};
    frame->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block));
    if (m_hMainFrameMutex) {
        ReleaseMutex(m_hMainFrameMutex);
        CloseHandle(m_hMainFrameMutex);
        m_hMainFrameMutex = nullptr;
    }
    // A merge nobody can see would wait for ever for someone to resolve it: the run
    // ends now, the merge unsaved (its window goes without questions) and the exit
    // status a failure, so that the tool that started it does not wait either.
    auto* active = dynamic_cast<CVxMDIChildWndEx*>(frame->MDIGetActive());
    if (m_pUnattended && !CommandLine.Automation && !m_bDrivenOffscreen && active &&
        active->GetChildKind() == kChildThreeWayMerge) {
        std::fprintf(stderr, "Dyvex: nobody can resolve a merge in a run without a display: it ends unsaved\n");
        m_nExitStatus = 1;
        return FALSE;
    }
    return TRUE;
}

BOOL CVxCodeApp::OnIdle(LONG lCount)
{
    BOOL more = CWinAppEx::OnIdle(lCount);
    if (IdleWorkPending) {
        // The folder compares' next-difference walks come with those windows; no
        // frame of this program has one yet, so one empty pass clears the flag.
        IdleWorkPending = 0;
    }
    return IdleWorkPending || more;
}

int CVxCodeApp::ExitInstance()
{
    if (AppMutex) {
        ReleaseMutex(AppMutex);
        CloseHandle(AppMutex);
        AppMutex = nullptr;
    }
    m_pUnattendedScope.reset();
    int code = CWinAppEx::ExitInstance();
    return m_nExitStatus != 0 ? m_nExitStatus : code;
}

void CVxCodeApp::CloseAllFileCompareDocs()
{
    if (FileTemplate == nullptr)
        return;
    std::vector<CDocument*> docs;
    for (POSITION pos = FileTemplate->GetFirstDocPosition(); pos;)
        docs.push_back(FileTemplate->GetNextDoc(pos));
    for (CDocument* doc : docs)
        doc->OnCloseDocument();
}

void CVxCodeApp::OnFileOpen()
{
    CMainFrame* main = GetMainFrame();
    if (main == nullptr)
        return;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, L"All Files (*.*)|*.*||", main);
    if (dialog.DoModal() != IDOK || dialog.GetPathName().IsEmpty())
        return;
    main->OpenTwoWayCompare(dialog.GetPathName(), L"", kCompareTextFiles, nullptr, TRUE, 0, 0);
}

void CVxCodeApp::OnCloseAllButThis()
{
    CMainFrame* main = GetMainFrame();
    if (main == nullptr)
        return;
    CVxMDIChildWndEx* active = main->GetActiveChild();
    std::vector<CVxMDIChildWndEx*> others;
    for (CVxMDIChildWndEx* child : main->GetChildrenOfKind(kChildOther)) {
        TChildKind kind = child->GetChildKind();
        if (child != active && kind != kChildThreeWayMerge)
            others.push_back(child);
    }
    // Edits are never thrown away unasked: a cancelled save question stops the command.
    for (CVxMDIChildWndEx* child : others) {
        if (child->GetChildKind() == kChildFileCompare && !child->SaveModifiedSides())
            return;
    }
    for (CVxMDIChildWndEx* child : others) {
        if (child->GetChildKind() == kChildFolderCompare) {
            child->SendMessage(WM_CLOSE);
        } else if (CDocument* doc = child->GetActiveDocument()) {
            doc->OnCloseDocument();
        } else {
            child->DestroyWindow();
        }
    }
}

void CVxCodeApp::OnAppExit()
{
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->SendMessage(WM_CLOSE);
}

void CVxCodeApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

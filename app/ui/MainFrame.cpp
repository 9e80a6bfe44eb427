/*
 * Runs the application's main window: it builds the menu, toolbars, status bar and two docking
 * panes, and keeps them in step with the compare and merge tabs inside it. The constructor settles
 * the look and publishes the frame, OnCreate builds the bars during LoadFrame, and LoadFrame then
 * restores the pane layout that OnClose saved. Tab activation chooses the visible toolbar through
 * FollowTabActivation. Status values are stored first and drawn later, when the update handlers
 * run for the active tab. Helpers that look for tabs go through GetChildrenOfKind or
 * GetActiveChild, and file type questions are handed to the language settings object.
 */
#include "app/ui/MainFrame.h"

#include <algorithm>

#include "app/LanguageSettings.h"
#include "app/ui/DlgFeedback.h"
#include "app/ui/VxCodeApp.h"
#include "platform/base/CommandIds.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/frames/MFCPopupMenu.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/frames/MFCTabCtrl.h"
#include "platform/ui/frames/VisualManager.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/ui/IconHelpers.h"

void LinkMainFrameResources(); // MainFrameResources.cpp

const wchar_t* const START_PAGE_TITLE = L"Start";

namespace {

// Set by the constructor and cleared by the destructor, so GetMainFrameWnd can return a frame
// whose window does not exist yet, and null outside the frame's lifetime.
CMainFrame* g_mainFrame = nullptr;

// The order fixes each pane's index: the progress bar is laid over index 1, and kPaneWidths is
// read with the same index. A pane added here needs a width there and a change to the count of 9
// used in OnCreate.
const UINT kIndicators[] = {
    ID_SEPARATOR,          ID_INDICATOR_PROGRESS,   ID_INDICATOR_TEXT,
    ID_INDICATOR_FOURTH_TEXT, ID_INDICATOR_VALUE,   ID_INDICATOR_FIRST_TEXT,
    ID_INDICATOR_SECOND_TEXT, ID_INDICATOR_THIRD_TEXT, ID_INDICATOR_CAPS,
};
// Widths in pixels, parallel to kIndicators. The first is 0 because that pane stretches over
// whatever room is left; the others are minimum widths that FitStatusPane may exceed.
const int kPaneWidths[] = {0, 125, 215, 135, 125, 50, 50, 50, 20};

// Null and the empty string both count as no path, so callers may pass either for a missing side.
bool IsPresent(LPCWSTR path)
{
    return path != nullptr && *path != 0;
}

// The title for a tab that has no paths yet; null for kChildOther, which BuildTitle reports as
// having no title.
LPCWSTR DefaultTitle(TChildKind kind, bool full)
{
    switch (kind) {
    case kChildFileCompare:
        return L"New File Compare";
    case kChildFolderCompare:
        return L"New Folder Compare";
    case kChildStart:
        return full ? START_PAGE_TITLE : L"Start";
    case kChildThreeWayMerge:
        return L"New 3Way Merge";
    case kChildOther:
        break;
    }
    return nullptr;
}

int BuildTitle(LPCWSTR left, LPCWSTR right, CString& title, TChildKind kind, BOOL leftModified, BOOL rightModified,
               bool haveFrame, bool full)
{
    // Set before any return, so the caller's string holds something to show even when the result
    // is 0.
    title = L"Unknown";
    // Without a frame the kind says nothing about the tab, so no default title is looked up. One
    // path alone is enough to go on.
    if (!haveFrame && !IsPresent(left) && !IsPresent(right))
        return 0;
    if (!IsPresent(left) && !IsPresent(right)) {
        LPCWSTR fallback = DefaultTitle(kind, full);
        if (fallback == nullptr)
            return 0;
        title = fallback;
        return 1;
    }
    // One side may still be null here, and the comparison and joining below need real strings.
    CString l = left ? left : L"";
    CString r = right ? right : L"";
    if (!full) {
        l = GetFileNameFromPath(l);
        r = GetFileNameFromPath(r);
        // Equal names are shown once, and one star then stands for a change on either side. The
        // comparison is case-sensitive, so "A.txt" and "a.txt" are shown as a pair.
        if (l == r) {
            title = l + ((leftModified || rightModified) ? L"*" : L"");
            return 1;
        }
    }
    title = l + (leftModified ? L"*" : L"") + L"<-->" + r + (rightModified ? L"*" : L"");
    return 1;
}

} // namespace

int BuildTabTitle(LPCWSTR left, LPCWSTR right, CString& title, TChildKind kind, BOOL leftModified, BOOL rightModified,
                  bool haveFrame)
{
    return BuildTitle(left, right, title, kind, leftModified, rightModified, haveFrame, false);
}

int BuildFullTabTitle(LPCWSTR left, LPCWSTR right, CString& title, TChildKind kind, BOOL leftModified,
                      BOOL rightModified, bool haveFrame)
{
    return BuildTitle(left, right, title, kind, leftModified, rightModified, haveFrame, true);
}

// A null frame becomes kChildOther with haveFrame false, so empty paths then give "Unknown" and 0
// instead of a default title for the kind.
int BuildTabTitle(LPCWSTR left, LPCWSTR right, CString& title, const CVxMDIChildWndEx* frame, BOOL leftModified,
                  BOOL rightModified)
{
    return BuildTabTitle(left, right, title, frame ? frame->GetChildKind() : kChildOther, leftModified,
                         rightModified, frame != nullptr);
}

int BuildFullTabTitle(LPCWSTR left, LPCWSTR right, CString& title, const CVxMDIChildWndEx* frame,
                      BOOL leftModified, BOOL rightModified)
{
    return BuildFullTabTitle(left, right, title, frame ? frame->GetChildKind() : kChildOther, leftModified,
                             rightModified, frame != nullptr);
}

CMainFrame* GetMainFrameWnd()
{
    return g_mainFrame;
}

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWndEx)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWndEx)
    ON_MESSAGE(ID_MSG_PAD_DOWNLOADED, &CMainFrame::OnPadDownloaded)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_COPYDATA, &CMainFrame::OnCopyDataMessage)
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_FONTCHANGE, &CMainFrame::OnThemeChanged)
    ON_MESSAGE(WM_SETTINGCHANGE, &CMainFrame::OnThemeChanged)
    ON_MESSAGE(WM_THEMECHANGED, &CMainFrame::OnThemeChanged)
    ON_REGISTERED_MESSAGE(AFX_WM_RESETTOOLBAR, &CMainFrame::OnToolbarReset)
    ON_REGISTERED_MESSAGE(AFX_WM_CREATETOOLBAR, &CMainFrame::OnToolbarCreateNew)
    ON_COMMAND_RANGE(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST, &CMainFrame::OnApplicationLook)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST, &CMainFrame::OnUpdateApplicationLook)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_VALUE, &CMainFrame::OnUpdateStatusPane)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_FIRST_TEXT, &CMainFrame::OnUpdateStatusPane)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_TEXT, &CMainFrame::OnUpdateStatusPane)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SECOND_TEXT, &CMainFrame::OnUpdateStatusPane)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_THIRD_TEXT, &CMainFrame::OnUpdateStatusPane)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_FOURTH_TEXT, &CMainFrame::OnUpdateStatusPane)
    ON_COMMAND(ID_FILE_START, &CMainFrame::OnFileStart)
    ON_COMMAND(ID_FILE_OPEN_FILE_COMPARE, &CMainFrame::OnFileOpenFileCompare)
    ON_COMMAND(ID_FILE_OPEN_FOLDER_COMPARE, &CMainFrame::OnFileOpenFolderCompare)
    ON_COMMAND(ID_FILE_NEW_THREEWAY_MERGE, &CMainFrame::OnFileNewThreeWayMerge)
    ON_COMMAND(ID_FILE_SAMPLE, &CMainFrame::OnFileSample)
    ON_COMMAND(ID_FILE_CLOSE_ACTIVE_TAB, &CMainFrame::OnFileCloseActiveTab)
    ON_COMMAND(ID_FILE_UNIFIED_DIFF_ALL_TABS, &CMainFrame::OnUnifiedDiffAllTabs)
    ON_COMMAND(ID_FILE_UNIFIED_DIFF_FOLDER, &CMainFrame::OnUnifiedDiffFolder)
    ON_COMMAND(ID_TOOLS_OPTIONS, &CMainFrame::OnToolsOptions)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_OPTIONS, &CMainFrame::OnUpdateToolsOptions)
    ON_COMMAND(ID_TOOLS_SNAPSHOT, &CMainFrame::OnToolsSnapshot)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_SNAPSHOT, &CMainFrame::OnUpdateToolsSnapshot)
    ON_COMMAND(ID_VIEW_TOOLBAR_STANDARD, &CMainFrame::OnViewStandardToolBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR_STANDARD, &CMainFrame::OnUpdateViewStandardToolBar)
    ON_COMMAND(ID_VIEW_TOOLBAR_FOLDER_COMPARE, &CMainFrame::OnViewFolderToolBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR_FOLDER_COMPARE, &CMainFrame::OnUpdateViewFolderToolBar)
    ON_COMMAND(ID_VIEW_FUNCTION_VIEW, &CMainFrame::OnViewFunctionView)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FUNCTION_VIEW, &CMainFrame::OnUpdateViewFunctionView)
    ON_COMMAND(ID_VIEW_DIFFMARK_VIEW, &CMainFrame::OnViewDiffmarkView)
    ON_UPDATE_COMMAND_UI(ID_VIEW_DIFFMARK_VIEW, &CMainFrame::OnUpdateViewDiffmarkView)
    ON_COMMAND_RANGE(ID_HELP, ID_HELP, &CMainFrame::OnHelpPage)
    ON_COMMAND(ID_HELP_FEEDBACK, &CMainFrame::OnHelpFeedback)
    ON_UPDATE_COMMAND_UI(ID_HELP_FEEDBACK, &CMainFrame::OnUpdateHelpFeedback)
    ON_COMMAND_RANGE(ID_HELP_COMMAND_LINE, ID_HELP_COMMAND_LINE, &CMainFrame::OnHelpPage)
    ON_COMMAND_RANGE(ID_HELP_CHECK_UPDATES, ID_HELP_CHECK_UPDATES, &CMainFrame::OnHelpPage)
    ON_COMMAND_RANGE(ID_HELP_RELEASE_NOTES, ID_HELP_RELEASE_NOTES, &CMainFrame::OnHelpPage)
    ON_UPDATE_COMMAND_UI(ID_HELP_RELEASE_NOTES, &CMainFrame::OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_HELP_LOCAL, &CMainFrame::OnHelpLocal)
    ON_COMMAND(ID_VIEW_TOOLBAR_COMPARE, &CMainFrame::OnViewCompareToolBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR_COMPARE, &CMainFrame::OnUpdateViewCompareToolBar)
    ON_COMMAND(ID_TOOLBAR_CUSTOMIZE, &CMainFrame::OnViewCustomize)
    ON_COMMAND_RANGE(ID_TAB_NEW_HORIZONTAL_GROUP, ID_TAB_MOVE_TO_PREVIOUS_GROUP, &CMainFrame::OnTabGroup)
    ON_COMMAND_RANGE(ID_FILTER_FIRST, ID_FILTER_LAST, &CMainFrame::OnFolderFilter)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FILTER_FIRST, ID_FILTER_LAST, &CMainFrame::OnUpdateFolderFilter)
    ON_COMMAND(ID_FILE_REPORT_UNIFIED_DIFF, &CMainFrame::OnReportThisTab)
    ON_UPDATE_COMMAND_UI(ID_FILE_REPORT_UNIFIED_DIFF, &CMainFrame::OnUpdateReportThisTab)
END_MESSAGE_MAP()

namespace {
// Read once per frame, while the constructor initialises its members; a factory set after that has
// no effect on the existing frame.
CMainFrame::DiffmarkPaneFactory g_diffmarkPaneFactory = nullptr;

// Without a factory, or when the factory returns null, a plain docking pane takes its place. The
// constructor can therefore dereference the result unchecked.
CDockablePane* NewDiffmarkPane()
{
    CDockablePane* pane = g_diffmarkPaneFactory ? g_diffmarkPaneFactory() : nullptr;
    return pane ? pane : new CDockablePane;
}
} // namespace

void CMainFrame::SetDiffmarkPaneFactory(DiffmarkPaneFactory factory) { g_diffmarkPaneFactory = factory; }

namespace {
CMainFrame::FunctionPaneFactory g_functionPaneFactory = nullptr;

CDockablePane* NewFunctionPane()
{
    CDockablePane* pane = g_functionPaneFactory ? g_functionPaneFactory() : nullptr;
    return pane ? pane : new CDockablePane;
}
} // namespace

void CMainFrame::SetFunctionPaneFactory(FunctionPaneFactory factory) { g_functionPaneFactory = factory; }

// Each view member is initialised from the pane its pointer holds. Members are initialised in the
// order the class declares them, not the order written here, so each pointer must be declared
// before its view.
CMainFrame::CMainFrame()
    : m_pFunctionPane(NewFunctionPane()), m_FunctionView(*m_pFunctionPane), m_pDiffmarkPane(NewDiffmarkPane()),
      m_DiffmarkView(*m_pDiffmarkPane)
{
    LinkMainFrameResources();
    if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()))
        m_nAppLook = static_cast<UINT>(app->GetInt(L"ApplicationLook", ID_VIEW_APPLOOK_SILVER));
    // The stored number may be out of date or damaged. A stored -1, for example, becomes a huge
    // unsigned value, fails the upper bound and falls back to silver.
    if (m_nAppLook < ID_VIEW_APPLOOK_FIRST || m_nAppLook > ID_VIEW_APPLOOK_LAST)
        m_nAppLook = ID_VIEW_APPLOOK_SILVER;
    if (CVxCodeApp* app = GetCodeApp())
        app->AppLook = m_nAppLook;
    // Published before the window is created, so code that runs during creation can already reach
    // the frame through GetMainFrameWnd.
    g_mainFrame = this;
    dyvex::SetMainFrame(this);
}

CMainFrame::~CMainFrame()
{
    // Callers that come late (tabs closing while the frame goes) find no main frame.
    g_mainFrame = nullptr;
    dyvex::SetMainFrame(nullptr);
    // The run's state must not outlive the frame that owns it.
    m_Run.End();
    // These icons were loaded by CreateDockingWindows and are released here, after the panes had
    // the use of them. A slot is null when its icon could not be loaded.
    for (HICON icon : m_hPaneIcons) {
        if (icon)
            DestroyIcon(icon);
    }
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MAXIMIZEBOX;
    // Room for two files side by side, within the screen and in its middle.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // Worked through for a 1024 by 768 screen: the width is min(1200, 921) = 921 and the height
    // min(800, 691) = 691, placed at 51, 38. On 1920 by 1080 the fixed limits win: 1200 by 800 at
    // 360, 140.
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    cs.cx = std::min(1200, screenWidth * 9 / 10);
    cs.cy = std::min(800, screenHeight * 9 / 10);
    cs.x = (screenWidth - cs.cx) / 2;
    cs.y = (screenHeight - cs.cy) / 2;
    return CMDIFrameWndEx::PreCreateWindow(cs);
}

// A result of -1 makes the window's creation fail, and LoadFrame with it. The order matters: the
// look comes before the bars that are drawn with it, the panes are created before they are docked,
// and the service addresses are applied before the update check starts.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWndEx::OnCreate(lpCreateStruct) == -1)
        return -1;
    ApplyLook(m_nAppLook);

    CMDITabInfo tabs;
    tabs.m_style = 1; // the 3-D OneNote look
    // The two close button styles exclude each other: the setting picks one and the next line
    // turns the other on when it is off. Without settings the active tab carries the button.
    tabs.m_bActiveTabCloseButton = GetAppSettings() ? GetAppSettings()->PopActiveTabCloseBtn != 0 : TRUE;
    tabs.m_bTabCloseButton = !tabs.m_bActiveTabCloseButton;
    tabs.m_bTabIcons = TRUE;
    tabs.m_bTabCustomTooltips = TRUE;
    tabs.m_bAutoColor = FALSE;
    tabs.m_bDocumentMenu = TRUE;
    tabs.m_bEnableTabSwap = TRUE;
    tabs.m_bFlatFrame = TRUE;
    EnableMDITabbedGroups(TRUE, tabs);

    if (!m_MenuBar.Create(this))
        return -1;
    // A menu opened from the bar leaves the keyboard focus where it was.
    CMFCPopupMenu::SetForceMenuFocus(FALSE);
    // One table drives both the creation loop and the docking loop further down, so a bar added
    // here is created, titled and docked alike. Its place in the row still has to be given by the
    // DockPaneLeftOf calls.
    const struct {
        CMFCToolBar* bar;
        UINT window;
        UINT resource;
        UINT title;
    } bars[] = {
        {&m_StandardToolBar, AFX_IDW_TOOLBAR, IDR_MAINFRAME, IDS_STANDARD_TOOLBAR},
        {&m_FileCompareToolBar, ID_VIEW_FILE_COMPARE_TOOLBAR_WINDOW, IDR_FILE_COMPARE_TOOLBAR, IDS_FILE_COMPARE_TOOLBAR},
        {&m_ThreeWayToolBar, ID_VIEW_THREEWAY_TOOLBAR_WINDOW, IDR_THREEWAY_TOOLBAR, IDS_THREEWAY_TOOLBAR},
        {&m_FolderCompareToolBar, ID_VIEW_FOLDER_COMPARE_TOOLBAR_WINDOW, IDR_FOLDER_COMPARE_TOOLBAR,
         IDS_FOLDER_COMPARE_TOOLBAR},
    };
    CString customize;
    customize.LoadString(IDS_TOOLBAR_CUSTOMIZE);
    for (const auto& item : bars) {
        // OnToolbarReset appends to this menu and puts its handle into the toolbar's filter
        // button, so the menu has to exist before that message can arrive for the folder bar.
        if (item.bar == &m_FolderCompareToolBar)
            m_FilterMenu.CreatePopupMenu();
        if (!item.bar->CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(1, 1, 1, 1), item.window) ||
            !item.bar->LoadToolBar(item.resource))
            return -1;
        CString title;
        title.LoadString(item.title);
        item.bar->SetWindowText(title);
        item.bar->EnableCustomizeButton(TRUE, ID_TOOLBAR_CUSTOMIZE, customize);
    }
    CMFCToolBar::AddToolBarForImageCollection(IDR_TOOLBAR_IMAGES);
    InitUserToolbars(nullptr, ID_VIEW_USER_TOOLBAR_FIRST, ID_VIEW_USER_TOOLBAR_LAST);

    // The count must match the entries of kIndicators and kPaneWidths.
    if (!m_StatusBar.Create(this) || !m_StatusBar.SetIndicators(kIndicators, 9))
        return -1;
    // The progress bar is a child of the status bar, so its position is in status bar coordinates.
    // The size here is a placeholder; ShowProgress moves it over pane 1 before showing it.
    if (!m_ProgressCtrl.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_StatusBar, 1))
        return -1;
    // StepProgress counts finished items one by one. With a step of 1 the bar lands exactly on its
    // upper limit, whereas stepping beyond the limit would make a Windows progress bar start over.
    m_ProgressCtrl.SetStep(1);
    m_ProgressCtrl.ShowWindow(SW_HIDE);

    EnableWindowsDialog(ID_WINDOW_MANAGER, IDS_WINDOWS_MANAGER, TRUE);
    EnablePaneMenu(TRUE, ID_TOOLBAR_CUSTOMIZE, customize, AFX_IDW_TOOLBAR);
    CMFCToolBar::EnableQuickCustomization();

    // Pane 0 takes the stretch style and absorbs changes of the frame's width, which leaves the
    // other panes at their own widths.
    for (int i = 0; i < 9; ++i) {
        UINT style = SBPS_NOBORDERS | (i == 0 ? SBPS_STRETCH : 0);
        m_StatusBar.SetPaneInfo(i, kIndicators[i], style, kPaneWidths[i]);
    }

    EnableDocking(CBRS_ALIGN_ANY);
    EnableAutoHidePanes(CBRS_ALIGN_ANY);
    if (!CreateDockingWindows())
        return -1;

    m_MenuBar.EnableDocking(CBRS_ALIGN_ANY);
    DockPane(&m_MenuBar);
    for (const auto& item : bars) {
        item.bar->EnableDocking(CBRS_ALIGN_ANY);
        DockPane(item.bar);
    }
    m_FunctionView.EnableDocking(CBRS_ALIGN_ANY);
    m_DiffmarkView.EnableDocking(CBRS_ALIGN_ANY);
    DockPane(&m_FunctionView);
    DockPane(&m_DiffmarkView);
    // Each call places its first bar directly left of the second, so the chain is built from the
    // right. The row ends up as standard, file compare, folder compare, three-way merge. Both bars
    // must already be docked, hence the loop above.
    DockPaneLeftOf(&m_FolderCompareToolBar, &m_ThreeWayToolBar);
    DockPaneLeftOf(&m_FileCompareToolBar, &m_FolderCompareToolBar);
    DockPaneLeftOf(&m_StandardToolBar, &m_FileCompareToolBar);

    DragAcceptFiles(TRUE);
    // A second instance finds the running one by this property; a hidden automation run
    // is not one to hand a request to.
    CVxCodeApp* app = GetCodeApp();
    if (app == nullptr || !app->CommandLine.Automation)
        SetPropW(m_hWnd, L"Dyvex", reinterpret_cast<HANDLE>(1));
    // Must come before StartUpdateCheck, which would otherwise start without the address named in
    // the options. It also runs for automation, where no check is started.
    ApplyServiceAddresses();
    // A known update is shown from the cached file; an unattended run asks nothing.
    if (app == nullptr || !app->CommandLine.Automation) {
        ShowUpdateInfo();
        StartUpdateCheck();
    }
    return 0;
}

// Copies the configured addresses to the update check and the feedback dialog. Having no settings
// changes nothing.
void CMainFrame::ApplyServiceAddresses()
{
    const CAppSettings* settings = GetAppSettings();
    if (!settings)
        return;
    // Only what the options file names: an address set otherwise (or none) stays.
    const CAppSettings::TServiceAddresses& services = settings->GetServiceAddresses();
    if (!services.updateAddress.IsEmpty())
        SetUpdateAddress(services.updateAddress);
    if (!services.feedbackServer.IsEmpty()) {
        // The current settings are read first and written back whole, so the fields other than
        // server and port survive. The port is taken over only together with a server name.
        TFeedbackSettings feedback = CDlgFeedback::GetSettings();
        feedback.server = services.feedbackServer;
        feedback.port = services.feedbackPort;
        CDlgFeedback::SetSettings(feedback);
    }
}

// Creates both panes without docking them; OnCreate does that afterwards. FALSE means a pane could
// not be created and ends the frame's creation, while a missing icon does not count as a failure.
BOOL CMainFrame::CreateDockingWindows()
{
    CString functionTitle;
    functionTitle.LoadString(IDS_FUNCTION_VIEW);
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM;
    if (!m_FunctionView.Create(functionTitle, this, CRect(0, 0, 200, 200), TRUE, ID_VIEW_FUNCTION_VIEW_PANE, style))
        return FALSE;
    if (!m_DiffmarkView.Create(L"Diffmark View", this, CRect(0, 0, 200, 200), TRUE, ID_VIEW_DIFFMARK_VIEW_PANE, style))
        return FALSE;
    // The small icons stand on the panes' buttons when they are slid away; a program
    // without them keeps the buttons' text.
    const int cx = GetSystemMetrics(SM_CXSMICON);
    const int cy = GetSystemMetrics(SM_CYSMICON);
    m_hPaneIcons[0] = LoadIconResource(IDI_FUNCTION_VIEW, cx, cy);
    m_hPaneIcons[1] = LoadIconResource(IDI_DIFFMARK_PANE, cx, cy);
    if (m_hPaneIcons[0])
        m_FunctionView.SetIcon(m_hPaneIcons[0], FALSE);
    if (m_hPaneIcons[1])
        m_DiffmarkView.SetIcon(m_hPaneIcons[1], FALSE);
    return TRUE;
}

// OnCreate runs inside the base call, so the panes and toolbars exist only after it succeeds. That
// is why the saved pane state is applied here and not earlier.
BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CMDIFrameWndEx::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    CAppSettings* settings = GetAppSettings();
    // The default of 2 slides the function pane away as a button and leaves the diffmark pane
    // hidden.
    ApplyPaneState(settings ? settings->GDVSM : 2);
    // A compare window shows its own bar when it becomes active.
    ShowPane(&m_FileCompareToolBar, FALSE, FALSE, FALSE);
    ShowPane(&m_ThreeWayToolBar, FALSE, FALSE, FALSE);
    ShowPane(&m_FolderCompareToolBar, FALSE, FALSE, FALSE);
    CString customize;
    customize.LoadString(IDS_TOOLBAR_CUSTOMIZE);
    // Gives the user's own toolbars that exist by now the same customize button; an index without
    // a toolbar yields null. Toolbars created later get theirs in OnToolbarCreateNew.
    for (int i = 0; i < 10; ++i) {
        if (CMFCToolBar* bar = GetUserToolBarByIndex(i))
            bar->EnableCustomizeButton(TRUE, ID_TOOLBAR_CUSTOMIZE, customize);
    }
    return TRUE;
}

// Restores the layout from a bit set: 1 and 4 show the function and diffmark panes, 2 and 8 make
// them auto-hide. The value 6 gives a function pane that is slid away and a diffmark pane that
// stands open. CollectPaneState writes the same bits, so both must change together.
void CMainFrame::ApplyPaneState(int bits)
{
    struct {
        CDockablePane* pane;
        int shown;
        int autoHide;
    } panes[] = {{&m_FunctionView, 1, 2}, {&m_DiffmarkView, 4, 8}};
    for (const auto& p : panes) {
        BOOL autoHide = (bits & p.autoHide) != 0;
        // A visible pane is hidden before its mode changes, and the visibility test further down
        // shows it again in the new mode. Panes already in the wanted mode are left alone.
        if (p.pane->IsAutoHideMode() != autoHide) {
            if (p.pane->IsVisible())
                p.pane->ShowPane(FALSE, FALSE, FALSE);
            p.pane->SetAutoHideMode(autoHide, p.pane->GetCurrentAlignment());
        }
        // An auto-hidden pane is shown as its button on the side bar.
        BOOL shown = autoHide || (bits & p.shown) != 0;
        if (p.pane->IsVisible() != shown)
            p.pane->ShowPane(shown, FALSE, FALSE);
    }
    RecalcLayout();
}

// The inverse of ApplyPaneState. Auto-hide is tested first and excludes the plain shown bit, so a
// pane adds at most one bit; a pane that is merely hidden adds none.
int CMainFrame::CollectPaneState() const
{
    int bits = 0;
    if (m_FunctionView.IsAutoHideMode())
        bits |= 2;
    else if (m_FunctionView.IsVisible())
        bits |= 1;
    if (m_DiffmarkView.IsAutoHideMode())
        bits |= 8;
    else if (m_DiffmarkView.IsVisible())
        bits |= 4;
    return bits;
}

// The state is read before the base handler runs, because closing may destroy the panes it is read
// from.
void CMainFrame::OnClose()
{
    if (CAppSettings* settings = GetAppSettings())
        settings->GDVSM = CollectPaneState();
    CMDIFrameWndEx::OnClose();
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CMDIFrameWndEx::OnSize(nType, cx, cy);
    // Sizing can happen while the frame is still being created, before the progress bar has a
    // window, hence the handle test. A hidden bar needs no move, as ShowProgress places it afresh.
    if (m_ProgressCtrl.m_hWnd && m_ProgressCtrl.IsWindowVisible()) {
        CRect rect;
        m_StatusBar.GetItemRect(1, &rect);
        m_ProgressCtrl.MoveWindow(rect);
    }
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    CMDIFrameWndEx::OnSetFocus(pOldWnd);
    UpdateChildFonts();
}

// Serves font, setting and theme changes alike; the work depends on the state of the GUI font, not
// on which message came.
LRESULT CMainFrame::OnThemeChanged(WPARAM, LPARAM)
{
    UpdateChildFonts();
    return 1;
}

void CMainFrame::UpdateChildFonts()
{
    // Only when the shared GUI font went away do the children need their fonts again;
    // otherwise (nearly always) a focus change must not repaint every tab.
    if (GetStockObject(DEFAULT_GUI_FONT) != nullptr)
        return;
    // As a filter, kChildOther stands for tabs of every kind, so this refreshes all of them.
    for (CVxMDIChildWndEx* child : GetChildrenOfKind(kChildOther))
        child->RefreshViews();
}

// Sees mouse messages before the tab control does. A click that hits no tab goes on to the base
// class and keeps its normal effect.
BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // A double click or a middle click on a tab closes that tab.
    if (pMsg->message == WM_LBUTTONDBLCLK || pMsg->message == WM_MBUTTONDOWN) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        if (auto* tabs = dynamic_cast<CMFCTabCtrl*>(target)) {
            // The coordinates are signed 16-bit values and can be negative, so they are cast
            // through short; taken as unsigned, -5 would become 65531.
            CPoint point(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
            int tab = tabs->GetTabFromPoint(point);
            if (tab >= 0) {
                // WM_CLOSE is sent, not posted, so the tab has dealt with it before the next line.
                // Returning TRUE then keeps the click from reaching a tab control whose tab may
                // just have gone.
                if (CWnd* wnd = tabs->GetTabWnd(tab))
                    wnd->SendMessage(WM_CLOSE);
                return TRUE;
            }
        }
    }
    return CMDIFrameWndEx::PreTranslateMessage(pMsg);
}

// The document name comes first and the hint on a second line. For a child of another class the
// name is empty and the hint remains.
CString CMainFrame::TabToolTip(CMDIChildWnd* child) const
{
    auto* ex = dynamic_cast<CMDIChildWndEx*>(child);
    CString name = ex ? ex->GetDocumentName(nullptr) : CString();
    return name + L"\nYou can close tab by double click or middle click.";
}

// The menu is loaded afresh each time, so entries deleted for one tab are back for the next. The
// entries left are those the framework allows for this tab, and the chosen command arrives at this
// frame, where the tab group range goes to OnTabGroup.
BOOL CMainFrame::OnShowMDITabContextMenu(CPoint point, DWORD dwAllowedItems, BOOL)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_MDI_TAB_MENU))
        return FALSE;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return FALSE;
    if (!(dwAllowedItems & AFX_MDI_CREATE_HORZ_GROUP))
        popup->DeleteMenu(ID_TAB_NEW_HORIZONTAL_GROUP, MF_BYCOMMAND);
    if (!(dwAllowedItems & AFX_MDI_CREATE_VERT_GROUP))
        popup->DeleteMenu(ID_TAB_NEW_VERTICAL_GROUP, MF_BYCOMMAND);
    if (!(dwAllowedItems & AFX_MDI_CAN_MOVE_NEXT))
        popup->DeleteMenu(ID_TAB_MOVE_TO_NEXT_GROUP, MF_BYCOMMAND);
    if (!(dwAllowedItems & AFX_MDI_CAN_MOVE_PREV))
        popup->DeleteMenu(ID_TAB_MOVE_TO_PREVIOUS_GROUP, MF_BYCOMMAND);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    return TRUE;
}

// Refills the folder filter menu each time it opens, so it follows the current settings. Other
// popups pass through unchanged.
BOOL CMainFrame::OnShowPopupMenu(CMFCPopupMenu* pMenuPopup)
{
    CMDIFrameWndEx::OnShowPopupMenu(pMenuPopup);
    if (pMenuPopup == nullptr)
        return TRUE;
    CMFCToolBarMenuButton* parent = pMenuPopup->GetParentButton();
    if (parent == nullptr || parent->m_nID != ID_FILTER_MENU_BUTTON)
        return TRUE;
    // Returning FALSE stops the popup, so the list is not rebuilt while toolbars are being
    // customized.
    if (CMFCToolBar::IsCustomizeMode())
        return FALSE;
    // One entry per folder filter of the settings, at most ten.
    CMFCPopupMenuBar* bar = pMenuPopup->GetMenuBar();
    bar->RemoveAllButtons();
    // Commands are handed out in list order: the filter at position 3, counted from 0, gets
    // ID_FILTER_FIRST + 3. Filters beyond ID_FILTER_LAST are left out.
    UINT command = ID_FILTER_FIRST;
    if (CAppSettings* settings = GetAppSettings()) {
        for (POSITION pos = settings->m_FolderFilters.GetHeadPosition(); pos && command <= ID_FILTER_LAST;) {
            const TFolderFilter* filter = settings->m_FolderFilters.GetNext(pos);
            bar->InsertButton(CMFCToolBarButton(command++, -1, filter->name));
        }
    }
    // The command has not moved, so there are no filters. The placeholder has an id of its own and
    // cannot be taken for the first filter.
    if (command == ID_FILTER_FIRST)
        bar->InsertButton(CMFCToolBarButton(ID_FILTER_EMPTY, -1, L"(Empty)"));
    return TRUE;
}

// Resource toolbars can hold plain buttons only, so this swaps some of them for combo box, menu
// and edit box buttons. A replacement finds its place by command id, so the resource must contain
// a button with that id.
LRESULT CMainFrame::OnToolbarReset(WPARAM wParam, LPARAM)
{
    switch (static_cast<UINT>(wParam)) {
    case IDR_FILE_COMPARE_TOOLBAR:
    case IDR_THREEWAY_TOOLBAR: {
        UINT command = wParam == IDR_FILE_COMPARE_TOOLBAR ? ID_COMPARE_SELECT_MODE : ID_COMPARE_SELECT_MODE_THREEWAY;
        CMFCToolBarComboBoxButton mode(command, GetCmdMgr()->GetCmdImage(ID_COMPARE_SELECT_MODE), CBS_DROPDOWNLIST);
        mode.AddItem(L"Text-oriented mode");
        mode.AddItem(L"Code-oriented mode");
        mode.SelectItem(0, TRUE);
        CMFCToolBar& bar = wParam == IDR_FILE_COMPARE_TOOLBAR ? m_FileCompareToolBar : m_ThreeWayToolBar;
        bar.ReplaceButton(command, mode);
        break;
    }
    case IDR_FOLDER_COMPARE_TOOLBAR: {
        // A placeholder so the button has a menu to open; OnShowPopupMenu replaces its content
        // when it does.
        m_FilterMenu.AppendMenu(MF_STRING, ID_FILTER_FIRST, L"(Empty)");
        CMFCToolBarMenuButton filter(ID_FILTER_MENU_BUTTON, m_FilterMenu.GetSafeHmenu(),
                                     GetCmdMgr()->GetCmdImage(ID_FILTER_MENU_BUTTON), L"Menu");
        m_FolderCompareToolBar.ReplaceButton(ID_FILTER_MENU_BUTTON, filter);
        CMFCToolBarEditBoxButton edit(ID_COMPARE_FILTER_BOX, GetCmdMgr()->GetCmdImage(ID_COMPARE_FILTER_BOX),
                                      ES_AUTOHSCROLL);
        m_FolderCompareToolBar.ReplaceButton(ID_COMPARE_FILTER_BOX, edit);
        break;
    }
    default:
        break;
    }
    return 0;
}

// The base class returns the new toolbar's pointer as a number, or 0 when none was made; the null
// test covers that case and the result is passed on unchanged.
LRESULT CMainFrame::OnToolbarCreateNew(WPARAM wParam, LPARAM lParam)
{
    LRESULT made = CMDIFrameWndEx::OnToolbarCreateNew(wParam, lParam);
    if (auto* bar = reinterpret_cast<CMFCToolBar*>(made)) {
        CString customize;
        customize.LoadString(IDS_TOOLBAR_CUSTOMIZE);
        bar->EnableCustomizeButton(TRUE, ID_TOOLBAR_CUSTOMIZE, customize);
    }
    return made;
}

namespace {

// Looks up the box by command because customizing can move or remove it. Buttons with this command
// that are not edit boxes are skipped, and null means there is none at the moment.
CMFCToolBarEditBoxButton* FindFilterEdit()
{
    CObList buttons;
    if (CMFCToolBar::GetCommandButtons(ID_COMPARE_FILTER_BOX, buttons) <= 0)
        return nullptr;
    for (POSITION pos = buttons.GetHeadPosition(); pos;) {
        if (auto* edit = dynamic_cast<CMFCToolBarEditBoxButton*>(buttons.GetNext(pos)))
            return edit;
    }
    return nullptr;
}

} // namespace

void CMainFrame::EnableFilterEdit(bool enable)
{
    if (CMFCToolBarEditBoxButton* edit = FindFilterEdit())
        edit->EnableWindow(enable);
}

// The result tells whether an edit box was found, not whether its text was stored; without
// settings it is still true.
bool CMainFrame::ReadFilterEdit()
{
    CMFCToolBarEditBoxButton* edit = FindFilterEdit();
    if (edit == nullptr)
        return false;
    if (CAppSettings* settings = GetAppSettings())
        settings->CurrentFolderFilter = edit->GetContents();
    return true;
}

// The reverse of ReadFilterEdit: it puts the stored filter into the box and does nothing when
// either the settings or the box is missing.
void CMainFrame::ShowCurrentFilterInEdit()
{
    CAppSettings* settings = GetAppSettings();
    if (settings == nullptr)
        return;
    if (CMFCToolBarEditBoxButton* edit = FindFilterEdit())
        edit->SetContents(settings->CurrentFolderFilter);
}

// ---- Status bar and progress -------------------------------------------------------

namespace {

// Maps a numeric pane to its index in m_StatusValues and in the label table of FormatStatusPane;
// -1 marks a pane that holds no number. The three must stay in the same order.
int ValueSlot(UINT pane)
{
    switch (pane) {
    case ID_INDICATOR_VALUE:
        return 0;
    case ID_INDICATOR_FIRST_TEXT:
        return 1;
    case ID_INDICATOR_SECOND_TEXT:
        return 2;
    case ID_INDICATOR_THIRD_TEXT:
        return 3;
    default:
        return -1;
    }
}

} // namespace

// Stores the number without drawing it; OnUpdateStatusPane shows it at the next update. A negative
// value means that there is nothing to count, and a pane without a number is ignored.
void CMainFrame::SetStatusValue(UINT pane, int value)
{
    int slot = ValueSlot(pane);
    if (slot >= 0)
        m_StatusValues[slot] = value;
}

int CMainFrame::GetStatusValue(UINT pane) const
{
    int slot = ValueSlot(pane);
    return slot >= 0 ? m_StatusValues[slot] : 0;
}

void CMainFrame::SetStatusText(UINT pane, const CString& text)
{
    if (pane == ID_INDICATOR_TEXT)
        m_EncodingText = text;
    else if (pane == ID_INDICATOR_FOURTH_TEXT)
        m_LineEndingText = text;
}

// A pane without a value shows its bare label. A block count of 12 gives "Total diff blocks 12"
// and -1 gives "Total diff blocks", while 0 is a real value and is printed.
CString CMainFrame::FormatStatusPane(UINT pane) const
{
    static const wchar_t* const kLabels[] = {L"Total diff blocks", L"Scr", L"Org", L"Ch"};
    CString text;
    int slot = ValueSlot(pane);
    if (slot >= 0) {
        int value = m_StatusValues[slot];
        if (value < 0)
            text = kLabels[slot];
        else
            text.Format(L"%s %d", kLabels[slot], value);
        return text;
    }
    // Every pane other than the encoding pane that reaches this point is treated as the line
    // ending pane.
    const CString& value = pane == ID_INDICATOR_TEXT ? m_EncodingText : m_LineEndingText;
    const wchar_t* label = pane == ID_INDICATOR_TEXT ? L"Encoding" : L"Line Ending";
    if (value.IsEmpty())
        return label;
    text.Format(L"%s %s", label, value.GetString());
    return text;
}

// Runs for each text pane whenever the frame updates its controls, so it must stay cheap. Panes
// that do not apply to the active tab are emptied and shrink back to their usual width.
void CMainFrame::OnUpdateStatusPane(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    CVxMDIChildWndEx* child = GetActiveChild();
    // A merge tab fills the caret's panes alone; its other panes stay empty.
    const bool caretPane = pCmdUI->m_nID == STATUS_PANE_SCREEN_LINE || pCmdUI->m_nID == STATUS_PANE_TEXT_LINE ||
                           pCmdUI->m_nID == STATUS_PANE_COLUMN;
    const bool shown = child != nullptr && (child->GetChildKind() == kChildFileCompare ||
                                            (child->GetChildKind() == kChildThreeWayMerge && caretPane));
    if (!shown) {
        pCmdUI->SetText(L"");
        FitStatusPane(pCmdUI->m_nID, CString());
        return;
    }
    // A tab without an active document leaves the pane's text as it was.
    if (child->GetActiveDocument() == nullptr)
        return;
    const CString text = FormatStatusPane(pCmdUI->m_nID);
    pCmdUI->SetText(text);
    FitStatusPane(pCmdUI->m_nID, text);
}

// Grows or shrinks one pane to fit its text. In a pane of usual width 125, a text 180 pixels wide
// gives 181, and a later text of 90 pixels brings it back to 125.
void CMainFrame::FitStatusPane(UINT pane, const CString& text)
{
    const int index = m_StatusBar.CommandToIndex(pane);
    // Index 0 is the stretching pane and is not sized here; a negative index means the bar has no
    // such pane. The upper bound protects the lookup in kPaneWidths.
    if (index <= 0 || index >= static_cast<int>(std::size(kPaneWidths)) || !m_StatusBar.GetSafeHwnd())
        return;
    // A pane keeps its usual width and grows to its whole text: a count of thousands of
    // blocks or a line ending with its conversion is read in full, not cut short.
    int width = kPaneWidths[index];
    if (!text.IsEmpty()) {
        CClientDC dc(&m_StatusBar);
        // The font is measured in the default GUI font, and the old one is selected again before
        // the device context is released.
        CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
        width = std::max(width, static_cast<int>(dc.GetTextExtent(text).cx) + 1);
        dc.SelectObject(old);
    }
    UINT id = 0, style = 0;
    int current = 0;
    m_StatusBar.GetPaneInfo(index, id, style, current);
    // Updates come often and mostly with unchanged text, so the width is set only when it differs;
    // this avoids needless layout and flicker.
    if (current != width)
        m_StatusBar.SetPaneWidth(index, width);
}

// Starts a run of progress: ShowProgress sets the range, SetProgressPos or StepProgress advances
// it, and reaching the upper limit hides the bar again.
void CMainFrame::ShowProgress(int lower, int upper)
{
    m_nProgressLower = lower;
    m_nProgressUpper = upper;
    m_ProgressCtrl.SetRange32(lower, upper);
    // An empty range means there is nothing to wait for, so the bar is not brought up.
    if (lower == upper)
        return;
    m_ProgressCtrl.SetPos(0);
    CRect rect;
    m_StatusBar.GetItemRect(1, &rect);
    m_ProgressCtrl.MoveWindow(rect);
    m_ProgressCtrl.ShowWindow(SW_SHOW);
}

void CMainFrame::SetProgressPos(int pos)
{
    if (pos == m_nProgressUpper)
        HideProgress();
    else
        m_ProgressCtrl.SetPos(pos);
}

// The limit is compared with the control's own position, so the range from ShowProgress has to be
// set before the first step. With a range of 0 to 3, the third step hides the bar.
void CMainFrame::StepProgress()
{
    m_ProgressCtrl.StepIt();
    if (m_ProgressCtrl.GetPos() >= m_nProgressUpper)
        HideProgress();
}

void CMainFrame::HideProgress()
{
    m_ProgressCtrl.ShowWindow(SW_HIDE);
}

// False before the control is created, and also while the frame itself is hidden, because Windows
// counts a child as visible only if its parents are.
bool CMainFrame::IsProgressVisible() const
{
    return m_ProgressCtrl.m_hWnd && m_ProgressCtrl.IsWindowVisible();
}

// ---- Children ----------------------------------------------------------------------

std::vector<CVxMDIChildWndEx*> CMainFrame::GetChildrenOfKind(TChildKind kind) const
{
    // Passing kChildOther collects tabs of every kind; another kind collects just its own. The
    // result is a snapshot of plain pointers, so it should be used at once and not kept across the
    // closing of tabs.
    std::vector<CVxMDIChildWndEx*> found;
    if (m_pClient == nullptr)
        return found;
    for (CMDIChildWnd* child : m_pClient->GetChildren()) {
        auto* ex = dynamic_cast<CVxMDIChildWndEx*>(child);
        if (ex && (kind == kChildOther || ex->GetChildKind() == kind))
            found.push_back(ex);
    }
    return found;
}

// Null when no tab is active and also when the active child is of another class, so callers test
// one condition for both.
CVxMDIChildWndEx* CMainFrame::GetActiveChild() const
{
    return dynamic_cast<CVxMDIChildWndEx*>(MDIGetActive());
}

CFrameWnd* CMainFrame::GetActiveChildFrame()
{
    return MDIGetActive();
}

// The menu bar takes over the default menu once it is created; until then the frame's own handle
// is used.
HMENU CMainFrame::GetAccelOwnerMenu()
{
    return m_MenuBar.m_hWnd ? m_MenuBar.GetDefaultMenu() : m_hMenuDefault;
}

// A missing client window counts as having no tabs, so the compare bars are hidden then too.
void CMainFrame::HideToolbarsIfNoChild()
{
    if (m_pClient && !m_pClient->GetChildren().empty())
        return;
    ShowPane(&m_FileCompareToolBar, FALSE, FALSE, FALSE);
    ShowPane(&m_ThreeWayToolBar, FALSE, FALSE, FALSE);
    ShowPane(&m_FolderCompareToolBar, FALSE, FALSE, FALSE);
}

// Null for the start page and other kinds, which have no bar of their own; the callers take that
// to mean there is nothing to do.
CMFCToolBar* CMainFrame::TabToolbar(TChildKind kind)
{
    switch (kind) {
    case kChildFileCompare:
        return &m_FileCompareToolBar;
    case kChildThreeWayMerge:
        return &m_ThreeWayToolBar;
    case kChildFolderCompare:
        return &m_FolderCompareToolBar;
    default:
        return nullptr;
    }
}

namespace {

// Shows or hides a bar only when that changes it: every switch of tabs passes here and
// a bar shown or hidden lays the frame out again.
void SetBarShown(CMFCToolBar* bar, bool show)
{
    if (bar == nullptr || !::IsWindow(bar->m_hWnd))
        return;
    // Reads the bar's own style bit, not its visibility on screen, so the answer is right even
    // while the frame is hidden or minimised.
    const bool shown = (bar->GetStyle() & WS_VISIBLE) != 0;
    if (shown != show)
        bar->ShowPane(show ? TRUE : FALSE, FALSE, FALSE);
}

} // namespace

// Leaves one compare bar at most. A kind without a bar returns at once and changes nothing, so the
// bar of the previous tab can stay while the start page is in front.
void CMainFrame::ShowTabToolbars(TChildKind kind)
{
    CMFCToolBar* own = TabToolbar(kind);
    if (own == nullptr)
        return;
    for (TChildKind other : {kChildFileCompare, kChildThreeWayMerge, kChildFolderCompare})
        if (other != kind)
            SetBarShown(TabToolbar(other), false);
    // The user's choice for this kind. When it is off the bar is not shown, though the bars of the
    // other kinds have been hidden all the same.
    const BYTE wanted = kind == kChildFileCompare     ? ShowFileCompareToolBar
                        : kind == kChildThreeWayMerge ? ShowThreeWayToolBar
                                                      : ShowFolderToolBar;
    if (wanted)
        SetBarShown(own, true);
}

void CMainFrame::HideTabToolbar(TChildKind kind)
{
    SetBarShown(TabToolbar(kind), false);
}

// Called for the tab gaining activation and for the one losing it. Gaining brings up that kind's
// bar; losing hides it just for the pairs listed below.
void CMainFrame::FollowTabActivation(const CVxMDIChildWndEx* tab, BOOL activate, CWnd* activated)
{
    if (tab == nullptr)
        return;
    const TChildKind kind = tab->GetChildKind();
    if (activate) {
        ShowTabToolbars(kind);
        return;
    }
    const auto* next = dynamic_cast<const CVxMDIChildWndEx*>(activated);
    // Without a known successor the kind is kChildOther, which matches no pair, so the bar stays.
    const TChildKind nextKind = next ? next->GetChildKind() : kChildOther;
    const bool givesWay = (kind == kChildFileCompare && nextKind == kChildFolderCompare) ||
                          (kind == kChildFolderCompare && nextKind == kChildFileCompare) ||
                          (kind == kChildThreeWayMerge && nextKind == kChildStart);
    if (givesWay)
        HideTabToolbar(kind);
}

// The setting decides whether the program ends with its last tab. Unlike in HideToolbarsIfNoChild,
// a missing client window does not count as empty here, so a frame still being built does not
// close itself. The message is sent directly, so OnClose saves the pane state before this returns.
void CMainFrame::CloseIfNoTabs()
{
    CAppSettings* settings = GetAppSettings();
    if (settings == nullptr || !settings->GeneralIsCloseAppWhen)
        return;
    if (m_pClient && m_pClient->GetChildren().empty())
        SendMessage(WM_CLOSE);
}

bool CMainFrame::HasSeveralFileCompares() const
{
    return GetChildrenOfKind(kChildFileCompare).size() > 1;
}

void CMainFrame::RefreshFileCompareFrames()
{
    for (CVxMDIChildWndEx* child : GetChildrenOfKind(kChildFileCompare))
        child->RefreshViews();
}

// Start page and merge tabs are left alone, as is the case of no active tab.
void CMainFrame::RefreshActiveFrame()
{
    CVxMDIChildWndEx* child = GetActiveChild();
    if (child && (child->GetChildKind() == kChildFileCompare || child->GetChildKind() == kChildFolderCompare))
        child->RefreshViews();
}

void CMainFrame::RelayoutCompareFrames()
{
    RefreshFileCompareFrames();
    for (CVxMDIChildWndEx* child : GetChildrenOfKind(kChildThreeWayMerge))
        child->RefreshViews();
}

// ---- Visual style ------------------------------------------------------------------

void CMainFrame::ApplyLook(UINT lookCommand)
{
    // Also called from OnCreate with the look already chosen, so it has to work before the bars
    // exist and must accept any command in the look range.
    CWaitCursor wait;
    m_nAppLook = lookCommand;
    if (CVxCodeApp* app = GetCodeApp())
        app->AppLook = lookCommand;
    switch (lookCommand) {
    case ID_VIEW_APPLOOK_WIN_2000:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
        break;
    case ID_VIEW_APPLOOK_OFF_XP:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOfficeXP));
        break;
    case ID_VIEW_APPLOOK_WIN_XP:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
        break;
    case ID_VIEW_APPLOOK_OFF_2003:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2003));
        break;
    case ID_VIEW_APPLOOK_VS_2005:
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerVS2005));
        break;
    default: {
        static const CMFCVisualManagerOffice2007::Style kStyles[] = {
            CMFCVisualManagerOffice2007::Office2007_LunaBlue, CMFCVisualManagerOffice2007::Office2007_ObsidianBlack,
            CMFCVisualManagerOffice2007::Office2007_Silver, CMFCVisualManagerOffice2007::Office2007_Aqua};
        // Commands from ID_VIEW_APPLOOK_BLUE on index the style table: BLUE + 1 gives 1, the black
        // style. A command below BLUE, or an index of 4 or more, ends up at 2, silver.
        UINT index = lookCommand >= ID_VIEW_APPLOOK_BLUE ? lookCommand - ID_VIEW_APPLOOK_BLUE : 2;
        // The style is chosen before the manager is installed, so the manager starts with the
        // right colours.
        CMFCVisualManagerOffice2007::SetStyle(kStyles[index < 4 ? index : 2]);
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
        break;
    }
    }
    // Title bar and children are repainted at once, while the wait cursor is up. Without a window
    // there is nothing to redraw.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ERASE);
    // Stored under the name the constructor reads, so the look returns at the next start.
    if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()))
        app->WriteInt(L"ApplicationLook", static_cast<int>(lookCommand));
}

void CMainFrame::OnApplicationLook(UINT id)
{
    ApplyLook(id);
}

void CMainFrame::OnUpdateApplicationLook(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(m_nAppLook == pCmdUI->m_nID);
}

// ---- Language settings -------------------------------------------------------------

bool CMainFrame::LoadLanguageSettings()
{
    // The result is true even without a settings object; IsLanguageSettingsLoaded tells whether
    // settings are really there.
    if (m_pLanguageSettings)
        m_pLanguageSettings->LoadLanguageSettings();
    return true;
}

bool CMainFrame::IsLanguageSettingsLoaded() const
{
    return m_pLanguageSettings && m_pLanguageSettings->IsLanguageSettingsLoaded();
}

const TLanguageRecord* CMainFrame::FindFileType(int languageId)
{
    return m_pLanguageSettings ? m_pLanguageSettings->FindFileType(static_cast<TLanguageId>(languageId)) : nullptr;
}

bool CMainFrame::FindFileTypeByExtension(LPCWSTR path, const TLanguageRecord*& record)
{
    // Without a settings object the result is false and the record is left untouched, so a caller
    // must test the result before using it. GetCommonFileType and GetCommonFileType3 behave the
    // same way.
    return m_pLanguageSettings && m_pLanguageSettings->FindFileTypeByExtension(path, record);
}

bool CMainFrame::GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& entry)
{
    return m_pLanguageSettings && m_pLanguageSettings->GetCommonFileType(left, right, entry);
}

bool CMainFrame::GetCommonFileType3(LPCWSTR first, LPCWSTR second, LPCWSTR third, const TLanguageRecord*& entry)
{
    return m_pLanguageSettings && m_pLanguageSettings->GetCommonFileType3(first, second, third, entry);
}

// Null when no tab is active or when the active tab is neither a file compare nor a merge.
const TLanguageRecord* CMainFrame::GetActiveDocFileType() const
{
    CVxMDIChildWndEx* child = GetActiveChild();
    if (child == nullptr)
        return nullptr;
    TChildKind kind = child->GetChildKind();
    return kind == kChildFileCompare || kind == kChildThreeWayMerge ? child->GetDocFileType() : nullptr;
}

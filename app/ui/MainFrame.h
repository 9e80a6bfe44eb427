// The one main window: a tabbed MDI frame holding the start page, folder compares, file
// compares and three-way merges as tabs, with the menu bar, four toolbars, the status
// bar with its progress control, and the two panes the compare windows share. Every
// opening request of the program enters through its WM_COPYDATA handler.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/CommandLine.h"
#include "app/UnifiedDiffRun.h"
#include "app/UpdateCheck.h"
#include "app/ui/VxMDIChildWndEx.h"
#include "platform/base/Menu.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/frames/DockablePane.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/MFCMenuBar.h"
#include "platform/ui/frames/MFCStatusBar.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "settings/AppServices.h"
#include "settings/FileHelpers.h"

class CAppSettings;
class CDocument;
class CLanguageSettings;
struct TLanguageRecord;

// The status panes that other windows fill.
enum TStatusPane : UINT {
    STATUS_PANE_PROGRESS = 312,
    STATUS_PANE_TOTAL_DIFF = 311,
    STATUS_PANE_SCREEN_LINE = 313,
    STATUS_PANE_ENCODING = 314,
    STATUS_PANE_TEXT_LINE = 315,
    STATUS_PANE_COLUMN = 318,
    STATUS_PANE_LINE_ENDING = 349,
};

// The tab titles of a compare. Both set "Unknown" and return 0 when there is no frame
// and neither path is present. kind is the frame's kind (kChildOther: none).
int BuildTabTitle(LPCWSTR left, LPCWSTR right, CString& title, TChildKind kind, BOOL leftModified,
                  BOOL rightModified, bool haveFrame = true);
int BuildFullTabTitle(LPCWSTR left, LPCWSTR right, CString& title, TChildKind kind, BOOL leftModified,
                      BOOL rightModified, bool haveFrame = true);
int BuildTabTitle(LPCWSTR left, LPCWSTR right, CString& title, const CVxMDIChildWndEx* frame, BOOL leftModified,
                  BOOL rightModified);
int BuildFullTabTitle(LPCWSTR left, LPCWSTR right, CString& title, const CVxMDIChildWndEx* frame,
                      BOOL leftModified, BOOL rightModified);
// Posted by the update check's worker when its download ended (wParam 1: written).
constexpr UINT ID_MSG_PAD_DOWNLOADED = WM_USER + 11;

// The start page's name, "Start".
extern const wchar_t* const START_PAGE_TITLE;

class CMainFrame : public CMDIFrameWndEx, public dyvex::IMainFrameServices {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnShowMDITabContextMenu(CPoint point, DWORD dwAllowedItems, BOOL bTabDrop) override;
    BOOL OnShowPopupMenu(CMFCPopupMenu* pMenuPopup) override;

    // ---- Status bar and progress -----------------------------------------------------
    void SetStatusValue(UINT pane, int value);
    int GetStatusValue(UINT pane) const;
    void SetStatusText(UINT pane, const CString& text);
    // The text a status pane shows for the active child (see the pane table).
    CString FormatStatusPane(UINT pane) const;
    // Sizes a status pane to show the whole text (never narrower than its usual width).
    void FitStatusPane(UINT pane, const CString& text);
    // The range is 32-bit: a folder scan may well count more than 32767 entries.
    void ShowProgress(int lower, int upper);
    void SetProgressPos(int pos);
    void StepProgress();
    void HideProgress();
    bool IsProgressVisible() const;
    CProgressCtrl& GetProgressCtrl() { return m_ProgressCtrl; }
    CMFCStatusBar& GetStatusBar() { return m_StatusBar; }

    // ---- Folder filter box of the Folder Compare toolbar -----------------------------
    void EnableFilterEdit(bool enable);
    bool ReadFilterEdit();
    void ShowCurrentFilterInEdit();

    // ---- Tabs and children -----------------------------------------------------------
    void HideToolbarsIfNoChild();
    // The compare toolbars follow the active tab. ShowTabToolbars runs when a tab of the
    // kind becomes active: the other kinds' bars hide and the kind's own shows while its
    // byte below is 1. HideTabToolbar hides the kind's bar when its tab gives way.
    void ShowTabToolbars(TChildKind kind);
    void HideTabToolbar(TChildKind kind);
    // What a tab's activation hook calls: on activation its kind's toolbars as above; on
    // deactivation its bar hides when the tab taking over is the kind it gives way to (a
    // file compare to a folder compare and back, a three-way merge to the start page).
    void FollowTabActivation(const CVxMDIChildWndEx* tab, BOOL activate, CWnd* activated);
    // The bar of a kind of tab; null for the kinds without one.
    CMFCToolBar* TabToolbar(TChildKind kind);
    void CloseIfNoTabs();
    bool HasSeveralFileCompares() const;
    std::vector<CVxMDIChildWndEx*> GetChildrenOfKind(TChildKind kind) const;
    CVxMDIChildWndEx* GetActiveChild() const;
    // The tooltip of a tab: its document name and the hint how to close it.
    CString TabToolTip(CMDIChildWnd* child) const;
    void UpdateChildFonts();

    // ---- Panes -------------------------------------------------------------------------
    CDockablePane* GetFunctionView() { return &m_FunctionView; }
    CDockablePane* GetDiffmarkView() { return &m_DiffmarkView; }
    // Reads and writes the option "GDVSM".
    void ApplyPaneState(int bits);
    int CollectPaneState() const;

    // ---- Visual style ------------------------------------------------------------------
    void ApplyLook(UINT lookCommand);
    UINT GetLook() const { return m_nAppLook; }

    // ---- Opening entry points --------------------------------------------------------
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    // WM_COPYDATA with the sender's window as it came (a waiting start's window lives in
    // another process and has no window object here).
    BOOL ReceiveCopyData(HWND sender, COPYDATASTRUCT* pCopyDataStruct);
    // The request of an own start or a hand-over, after its record was checked; the tab
    // that shows it (opened or brought forward), null when it opened none.
    CVxMDIChildWndEx* OpenRequest(const TCommandLineRecord& record, bool ownStart);
    // A waiting start handed this request over: it is told once no tab shows it any
    // more (at once when none does).
    void WatchHandedWindows(HWND waiter, CVxMDIChildWndEx* shown, const TCommandLineRecord& record);
    // A tab is being destroyed: the waiting starts whose tabs are all gone are told.
    void HandedWindowClosing(CVxMDIChildWndEx* closing);
    // A tab now shows other inputs than those it was opened with (a compare reused for
    // another pair): a start waiting for the inputs it showed before no longer waits
    // for it.
    void HandedWindowReused(CVxMDIChildWndEx* reused);
    // The number of waiting starts not told yet.
    std::size_t GetHandOverWaiterCount() const { return m_HandOverWatches.size(); }
    BOOL OpenTwoWayCompare(LPCWSTR left, LPCWSTR right, TCompareKind kind, CVxMDIChildWndEx* target,
                           BOOL addToHistory, BYTE unifiedDiff, BYTE reuse);
    BOOL OpenThreeWayMerge(LPCWSTR their, LPCWSTR base, LPCWSTR mine, CVxMDIChildWndEx* target, BOOL addToHistory);
    void CompareWithClipboard();
    void OnDropFiles(HDROP hDropInfo);
    void RefreshStartPage();

    // ---- Hooks of windows whose libraries cannot link this one ---------------------------
    // The options sheet, opened at a page; the snapshot tool. Until a hook is installed
    // its command is disabled.
    using OptionsSheetHook = void (*)(CWnd* owner, int startPage);
    using SnapshotHook = void (*)(CWnd* owner);
    // Makes the pane that lists the diffmarks of the active compare; without one the
    // frame keeps an empty pane in its place.
    using DiffmarkPaneFactory = CDockablePane* (*)();
    static void SetDiffmarkPaneFactory(DiffmarkPaneFactory factory);
    // Makes the pane that lists the sections of the active compare, in the same way.
    using FunctionPaneFactory = CDockablePane* (*)();
    static void SetFunctionPaneFactory(FunctionPaneFactory factory);
    static void SetOptionsSheetHook(OptionsSheetHook hook);
    static void SetSnapshotHook(SnapshotHook hook);
    // Whether the snapshot tool (or its editor) is on the screen, which ticks its
    // command; and its end, when the main window goes.
    using SnapshotShowingHook = bool (*)();
    using SnapshotCloseHook = void (*)();
    static void SetSnapshotStateHooks(SnapshotShowingHook showing, SnapshotCloseHook close);
    // The report dialog of one file compare; without one, "Report Unified Diff for This
    // Tab" writes that tab's report in the default format and shows it.
    using FileReportHook = void (*)(CVxMDIChildWndEx* fileCompare, CWnd* owner);
    static void SetFileReportHook(FileReportHook hook);

    // ---- Update check ------------------------------------------------------------------
    // The address of the product-description file; none (the default) checks nothing.
    static void SetUpdateAddress(const CString& url);
    static CString GetUpdateAddress();
    // The web page a Help menu command opens; empty for any other command.
    static CString HelpPageUrl(UINT id);
    // Takes the servers of the update check and of the feedback mail from the options
    // file's "[Services]" section (run at creation).
    void ApplyServiceAddresses();
    // Starts the download on a worker when a check is due.
    void StartUpdateCheck();
    // Reads the cached file when it changed; 1 when it shows a newer version.
    int ShowUpdateInfo();
    LRESULT OnPadDownloaded(WPARAM, LPARAM);
    CString GetMergedOutputPath() const { return m_MergedOutputPath; }
    // A new frame of the kind from its template; null (after saying so) when the kind's
    // window is not part of this program, or the template could not make one.
    CVxMDIChildWndEx* CreateChildFrame(TChildKind kind);

    // ---- Unified-diff run ------------------------------------------------------------
    CUnifiedDiffRun& GetUnifiedDiffRun() { return m_Run; }
    bool IsUnifiedDiffOutputMode() const { return m_Run.IsOutputMode(); }
    CString GetUnifiedDiffFileName() const { return m_Run.UnifiedDiffFileName; }
    void SetUnifiedDiffFileName(const CString& name) { m_Run.UnifiedDiffFileName = name; }
    CString GetUnifiedDiffLogPath() const { return m_Run.UnifiedDiffLogPath; }
    int GetUnifiedDiffFormat() const { return m_Run.UnifiedDiffFormat; }
    void SetUnifiedDiffFormat(int format) { m_Run.UnifiedDiffFormat = format; }
    BYTE GetUnifiedDiffWriterFlag() const { return m_Run.UnifiedDiffWriterFlag; }
    void SetUnifiedDiffWriterFlag(BYTE flag) { m_Run.UnifiedDiffWriterFlag = flag; }
    void OpenUnifiedDiffLog(const CString& reportPath) { m_Run.OpenUnifiedDiffLog(reportPath); }
    // A file compare opened with the unified-diff flag has written its report (or
    // failed to). The run ends with it; an automation run closes the program.
    void UnifiedDiffWritten(bool succeeded);
    // While a folder compare writes its unified diff: each file compare it opens
    // appends its pair, and the run goes on after it (its failure is kept for the end).
    bool IsFolderReportRunning() const { return m_bFolderReportRunning; }
    // Ends an automation run: the program closes with the exit status.
    void EndAutomationRun(int exitStatus);
    // The exit status of the process, once an automation run decided it.
    int GetRunExitStatus() const { return m_nRunExitStatus; }

    // ---- Language settings and input file types ---------------------------------------
    void SetLanguageSettings(CLanguageSettings* settings) { m_pLanguageSettings = settings; }
    bool IsLanguageSettingsLoaded() const;
    bool GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& entry);
    bool GetCommonFileType3(LPCWSTR first, LPCWSTR second, LPCWSTR third, const TLanguageRecord*& entry);
    // The file type of the active compare: a file compare's, else a three-way merge's.
    const TLanguageRecord* GetActiveDocFileType() const;

    // ---- What the lower libraries ask (settings/AppServices.h) -------------------------
    const TLanguageRecord* FindFileType(int languageId) override;
    bool FindFileTypeByExtension(LPCWSTR path, const TLanguageRecord*& record) override;
    bool LoadLanguageSettings() override;
    int AddHistory2Way(LPCWSTR left, LPCWSTR right, int* kind) override;
    int AddHistory3Way(LPCWSTR their, LPCWSTR base, LPCWSTR mine) override;
    void RefreshFileCompareFrames() override;
    void RefreshActiveFrame() override;
    void RelayoutCompareFrames() override;
    void EnableFunctionViewToolTips(bool enable) override {}
    CFrameWnd* GetActiveChildFrame() override;
    HMENU GetAccelOwnerMenu() override;
    HACCEL& MainAccelTable() override { return m_hAccelTable; }

    // The toolbar bytes the compare windows read on activation.
    BYTE ShowFileCompareToolBar = 1;
    BYTE ShowThreeWayToolBar = 1;
    BYTE ShowFolderToolBar = 1;
    BYTE ClosingFlag = 0;
    CDocument* StartDocument = nullptr;
    // What the last product-description file said: a newer version, where to get it
    // and the text the start page's link shows as its tooltip.
    int UpdateAvailable = 0;
    CString UpdateUrl;
    CString UpdateText;

    CMFCToolBar& GetStandardToolBar() { return m_StandardToolBar; }
    CMFCToolBar& GetFileCompareToolBar() { return m_FileCompareToolBar; }
    CMFCToolBar& GetThreeWayToolBar() { return m_ThreeWayToolBar; }
    CMFCToolBar& GetFolderCompareToolBar() { return m_FolderCompareToolBar; }
    CMFCMenuBar& GetMenuBarCtrl() { return m_MenuBar; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnSetFocus(CWnd* pOldWnd);
    void OnFontChange();
    void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    LRESULT OnThemeChanged(WPARAM, LPARAM);
    LRESULT OnToolbarReset(WPARAM wParam, LPARAM lParam);
    LRESULT OnToolbarCreateNew(WPARAM wParam, LPARAM lParam);
    void OnApplicationLook(UINT id);
    void OnUpdateApplicationLook(CCmdUI* pCmdUI);
    void OnUpdateStatusPane(CCmdUI* pCmdUI);
    void OnFileStart();
    void OnFileOpenFileCompare();
    void OnFileOpenFolderCompare();
    void OnFileNewThreeWayMerge();
    void OnFileSample();
    void OnFileCloseActiveTab();
    void OnUnifiedDiffAllTabs();
    void OnUnifiedDiffFolder();
    void OnToolsOptions();
    void OnUpdateToolsOptions(CCmdUI* pCmdUI);
    void OnToolsSnapshot();
    void OnUpdateToolsSnapshot(CCmdUI* pCmdUI);
    void OnViewStandardToolBar();
    void OnUpdateViewStandardToolBar(CCmdUI* pCmdUI);
    void OnViewFolderToolBar();
    void OnUpdateViewFolderToolBar(CCmdUI* pCmdUI);
    void OnViewFunctionView();
    void OnUpdateViewFunctionView(CCmdUI* pCmdUI);
    void OnViewDiffmarkView();
    void OnUpdateViewDiffmarkView(CCmdUI* pCmdUI);
    void OnHelpPage(UINT id);
    void OnHelpFeedback();
    void OnUpdateHelpFeedback(CCmdUI* pCmdUI);
    void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
    void OnHelpLocal();
    void OnViewCompareToolBar();
    void OnUpdateViewCompareToolBar(CCmdUI* pCmdUI);
    void OnViewCustomize();
    void OnTabGroup(UINT id);
    void OnFolderFilter(UINT id);
    void OnUpdateFolderFilter(CCmdUI* pCmdUI);
    void OnReportThisTab();
    void OnUpdateReportThisTab(CCmdUI* pCmdUI);
    // The View menu's pane commands: an auto-hidden pane that is slid out goes back in;
    // otherwise the pane becomes auto-hidden at its edge and slides out.
    void TogglePane(CDockablePane& pane);
    static void UpdatePaneToggle(CDockablePane& pane, CCmdUI* pCmdUI);

    BOOL CreateDockingWindows();
    // The report of a report command: the one the request named, else a new one in the
    // temporary folder with its log; empty when none could be made.
    CString ReportPathOfCommand(int format);
    void OpenReportForViewing(const CString& report);
    // Writes the reports of these file compares into one new report file and shows it.
    void WriteReportOfTabs(const std::vector<CVxMDIChildWndEx*>& frames);
    // Adds an entry through the settings, shows it on the start page and writes it.
    BOOL AddToHistory(const std::function<void(CAppSettings&)>& add);
    // Says that a window of this kind cannot be opened yet; false.
    bool ReportMissingWindow(TChildKind kind);
    CVxMDIChildWndEx* FindReusableOrOpen(const CString& title, const CString& left, const CString& right,
                                         TCompareKind kind, bool& activated);

    DECLARE_MESSAGE_MAP()

private:
    CMFCMenuBar m_MenuBar;
    CMFCToolBar m_StandardToolBar;
    CMFCToolBar m_FileCompareToolBar;
    CMFCToolBar m_ThreeWayToolBar;
    CMFCToolBar m_FolderCompareToolBar;
    CMFCStatusBar m_StatusBar;
    CProgressCtrl m_ProgressCtrl;
    int m_nProgressLower = 0;
    int m_nProgressUpper = 0;
    std::unique_ptr<CDockablePane> m_pFunctionPane; // owns what m_FunctionView names
    CDockablePane& m_FunctionView;
    std::unique_ptr<CDockablePane> m_pDiffmarkPane; // owns what m_DiffmarkView names
    CDockablePane& m_DiffmarkView;
    HICON m_hPaneIcons[2] = {nullptr, nullptr}; // the panes' small icons, owned
    CMenu m_FilterMenu;
    int m_StatusValues[4] = {0, 0, 0, 0};
    CString m_EncodingText;
    CString m_LineEndingText;
    CString m_MergedOutputPath;
    UINT m_nAppLook = 217;
    CUnifiedDiffRun m_Run;
    int m_nRunExitStatus = 0;
    // A waiting start, the tabs opened for its request and the paths it handed over:
    // a tab opened later on one of those paths (a file pair of a handed folder pair)
    // keeps it waiting too.
    struct THandOverWatch {
        HWND waiter = nullptr;
        std::vector<HWND> frames;
        std::vector<CString> paths;
    };
    std::vector<THandOverWatch> m_HandOverWatches;
    void TellHandOverWaiter(HWND waiter, int status);
    LRESULT OnCopyDataMessage(WPARAM wParam, LPARAM lParam);
    bool m_bFolderReportRunning = false;
    bool m_bFolderReportFailed = false;
    CLanguageSettings* m_pLanguageSettings = nullptr; // owned by the application
    std::unique_ptr<dyvex::update::CPadDownload> m_pPadDownload;
    std::time_t m_PadFileTime = 0; // of the product-description file shown last
};

// The one main frame, between the end of its constructor and the start of its
// destructor; null otherwise.
CMainFrame* GetMainFrameWnd();

// Pieces of the main window's menu that the tabs' own menus carry as well: the items
// that open new tabs (the start of the File menu, followed by then) and the Tools menu.
std::vector<dyvex::MenuTemplateItem> MainMenuNewTabItems(std::vector<dyvex::MenuTemplateItem> then);
dyvex::MenuTemplateItem MainMenuToolsPopup();

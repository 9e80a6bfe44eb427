// The main frame's commands that belong to no compare window: toolbars and panes, the
// options sheet and the snapshot tool (each reached through a hook its own library
// installs, the command disabled until then), the tab groups, the folder filters, the
// report of this tab, local help and the web pages of the Help menu.
#include "app/UnifiedDiffRun.h"
#include "app/UpdateCheck.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/DlgFeedback.h"
#include "app/ui/MainFrame.h"
#include "app/ui/SmallDialogs.h"
#include "platform/base/Process.h"
#include "platform/ui/frames/ToolBarsCustomizeDialog.h"
#include "res/Resource.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"

namespace {

// Hands out a reference to the one stored hook, so the setter assigns through it and both the
// command and its update handler read the same slot. It starts null, which stands for "not
// installed"; the other two accessors here work the same way.
CMainFrame::OptionsSheetHook& OptionsHook()
{
    static CMainFrame::OptionsSheetHook hook = nullptr;
    return hook;
}

CMainFrame::SnapshotHook& SnapshotToolHook()
{
    static CMainFrame::SnapshotHook hook = nullptr;
    return hook;
}

// Null until SetSnapshotStateHooks runs, so each use has to test the pointer before calling it.
CMainFrame::SnapshotShowingHook g_snapshotShowing = nullptr;
CMainFrame::SnapshotCloseHook g_snapshotClose = nullptr;

CMainFrame::FileReportHook& ReportHook()
{
    static CMainFrame::FileReportHook hook = nullptr;
    return hook;
}

} // namespace

void CMainFrame::SetOptionsSheetHook(OptionsSheetHook hook)
{
    OptionsHook() = hook;
}

void CMainFrame::SetSnapshotHook(SnapshotHook hook)
{
    SnapshotToolHook() = hook;
}

void CMainFrame::SetSnapshotStateHooks(SnapshotShowingHook showing, SnapshotCloseHook close)
{
    g_snapshotShowing = showing;
    g_snapshotClose = close;
}

void CMainFrame::OnDestroy()
{
    // The tool is owned by this window: it goes first.
    if (g_snapshotClose)
        g_snapshotClose();
    // The program ends: every start still waiting for its tabs is let go.
    std::vector<THandOverWatch> watches = std::move(m_HandOverWatches);
    // A moved-from vector is valid but its contents are unspecified, so the clear makes the member
    // surely empty. The loop below then walks a local list that no call can change under it, and
    // GetHandOverWaiterCount already reads 0.
    m_HandOverWatches.clear();
    for (const THandOverWatch& watch : watches)
        TellHandOverWaiter(watch.waiter, 0);
    CMDIFrameWndEx::OnDestroy();
}

void CMainFrame::SetFileReportHook(FileReportHook hook)
{
    ReportHook() = hook;
}

void CMainFrame::OnToolsOptions()
{
    if (OptionsSheetHook hook = OptionsHook()) {
        CAppSettings* settings = GetAppSettings();
        // Without settings the sheet opens at page 0.
        hook(this, settings ? settings->SavedOptionPageIndex : 0);
    }
}

void CMainFrame::OnUpdateToolsOptions(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(OptionsHook() != nullptr);
}

void CMainFrame::OnToolsSnapshot()
{
    if (SnapshotHook hook = SnapshotToolHook())
        hook(this);
}

void CMainFrame::OnUpdateToolsSnapshot(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(SnapshotToolHook() != nullptr);
    // The pointer test comes first: with no state hook the command is simply unticked, whether or
    // not the tool itself is installed.
    pCmdUI->SetCheck(g_snapshotShowing && g_snapshotShowing());
}

void CMainFrame::OnViewStandardToolBar()
{
    // No byte is kept for this bar; its new state is the opposite of what is on the screen.
    ShowControlBar(&m_StandardToolBar, !m_StandardToolBar.IsWindowVisible(), FALSE);
    RecalcLayout();
}

void CMainFrame::OnUpdateViewStandardToolBar(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_StandardToolBar.IsWindowVisible());
}

void CMainFrame::OnViewFolderToolBar()
{
    // The byte takes its value from the screen instead of being flipped. If it is 1 while the bar
    // is hidden because another kind of tab is active, flipping would give 0 and the command would
    // show nothing; this way the byte stays 1 and the bar appears.
    ShowFolderToolBar = !m_FolderCompareToolBar.IsWindowVisible();
    ShowControlBar(&m_FolderCompareToolBar, ShowFolderToolBar, FALSE);
    RecalcLayout();
}

void CMainFrame::OnUpdateViewFolderToolBar(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_FolderCompareToolBar.IsWindowVisible());
}

void CMainFrame::OnViewCompareToolBar()
{
    CVxMDIChildWndEx* child = GetActiveChild();
    const TChildKind kind = child ? child->GetChildKind() : kChildOther;
    if (kind == kChildFileCompare) {
        // Here the byte itself is flipped and the bar follows it: 1 becomes 0 and hides the bar.
        // File compares and merges each have their own byte, so hiding one kind's bar leaves the
        // other's choice alone.
        ShowFileCompareToolBar = !ShowFileCompareToolBar;
        ShowPane(&m_FileCompareToolBar, ShowFileCompareToolBar, FALSE, FALSE);
    } else if (kind == kChildThreeWayMerge) {
        ShowThreeWayToolBar = !ShowThreeWayToolBar;
        ShowPane(&m_ThreeWayToolBar, ShowThreeWayToolBar, FALSE, FALSE);
    } else {
        return;
    }
    RecalcLayout();
}

// The tick comes from the byte that OnViewCompareToolBar flips, not from the bar's window, so the
// two handlers must keep choosing the byte by the same kind.
void CMainFrame::OnUpdateViewCompareToolBar(CCmdUI* pCmdUI)
{
    CVxMDIChildWndEx* child = GetActiveChild();
    const TChildKind kind = child ? child->GetChildKind() : kChildOther;
    if (kind == kChildFileCompare)
        pCmdUI->SetCheck(ShowFileCompareToolBar != 0);
    else if (kind == kChildThreeWayMerge)
        pCmdUI->SetCheck(ShowThreeWayToolBar != 0);
    else
        pCmdUI->SetCheck(TRUE);
}

void CMainFrame::TogglePane(CDockablePane& pane)
{
    // Both tests are needed. A pane that is visible but docked must take the other branch, where
    // it becomes auto-hidden and slides out; only one that is already auto-hidden and slid out
    // goes back in.
    if (pane.IsAutoHideMode() && pane.IsWindowVisible()) {
        pane.ShowPane(FALSE, FALSE, FALSE);
    } else {
        // The mode is set only on a pane that lacks it, with its present alignment, so it tucks
        // away at the edge where it was docked.
        if (!pane.IsAutoHideMode())
            pane.SetAutoHideMode(TRUE, pane.GetCurrentAlignment());
        pane.ShowPane(TRUE, FALSE, TRUE);
    }
    RecalcLayout();
}

// An auto-hidden pane is ticked only while it is slid out, which matches the state TogglePane
// tests before sliding it back in.
void CMainFrame::UpdatePaneToggle(CDockablePane& pane, CCmdUI* pCmdUI)
{
    if (pane.IsAutoHideMode())
        pCmdUI->SetCheck(pane.IsWindowVisible());
    else
        pCmdUI->SetCheck(pane.IsVisible());
}

void CMainFrame::OnViewFunctionView()
{
    TogglePane(m_FunctionView);
}

void CMainFrame::OnUpdateViewFunctionView(CCmdUI* pCmdUI)
{
    UpdatePaneToggle(m_FunctionView, pCmdUI);
}

void CMainFrame::OnViewDiffmarkView()
{
    TogglePane(m_DiffmarkView);
}

void CMainFrame::OnUpdateViewDiffmarkView(CCmdUI* pCmdUI)
{
    UpdatePaneToggle(m_DiffmarkView, pCmdUI);
}

void CMainFrame::OnViewCustomize()
{
    // Modeless; the dialog deletes itself when it closes.
    auto* dialog = new CMFCToolBarsCustomizeDialog(this, TRUE,
                                                   AFX_CUSTOMIZE_MENU_SHADOWS | AFX_CUSTOMIZE_TEXT_LABELS |
                                                       AFX_CUSTOMIZE_MENU_ANIMATIONS | AFX_CUSTOMIZE_NOHELP);
    // Lets the user create, rename and delete toolbars of their own; set before Create makes the
    // dialog's window.
    dialog->EnableUserDefinedToolbars();
    dialog->Create();
}

void CMainFrame::OnTabGroup(UINT id)
{
    // The flag is TRUE for a vertical group in MDITabNewGroup and TRUE for the next group in
    // MDITabMoveToNextGroup.
    switch (id) {
    case ID_TAB_NEW_HORIZONTAL_GROUP:
        MDITabNewGroup(FALSE);
        break;
    case ID_TAB_NEW_VERTICAL_GROUP:
        MDITabNewGroup(TRUE);
        break;
    case ID_TAB_MOVE_TO_NEXT_GROUP:
        MDITabMoveToNextGroup(TRUE);
        break;
    case ID_TAB_MOVE_TO_PREVIOUS_GROUP:
        MDITabMoveToNextGroup(FALSE);
        break;
    default:
        break;
    }
}

void CMainFrame::OnFolderFilter(UINT id)
{
    CAppSettings* settings = GetAppSettings();
    if (settings == nullptr)
        return;
    // The command's offset is the filter's zero-based place in m_FolderFilters, so the menu must
    // list the filters in that order. ID_FILTER_FIRST + 2 gives 2: the loop passes indexes 0 and 1
    // and takes the third filter. An id beyond the end of the list changes and saves nothing.
    const int wanted = static_cast<int>(id - ID_FILTER_FIRST);
    int index = 0;
    for (POSITION pos = settings->m_FolderFilters.GetHeadPosition(); pos; ++index) {
        // GetNext returns the current entry and moves pos on, so index must advance in the loop
        // header, after the comparison.
        const TFolderFilter* filter = settings->m_FolderFilters.GetNext(pos);
        if (index == wanted) {
            settings->CurrentFolderFilter = filter->patterns;
            ShowCurrentFilterInEdit();
            settings->Save();
            return;
        }
    }
}

void CMainFrame::OnUpdateFolderFilter(CCmdUI* pCmdUI)
{
    CAppSettings* settings = GetAppSettings();
    // The filter commands are enabled together, by whether the list has entries, without looking
    // at the single id.
    pCmdUI->Enable(settings && !settings->m_FolderFilters.IsEmpty());
}

void CMainFrame::OnReportThisTab()
{
    CVxMDIChildWndEx* child = GetActiveChild();
    if (child == nullptr || child->GetChildKind() != kChildFileCompare) {
        dyvex::AppMessageBox(L"Error: The current window is not file comparison window.", MB_OK | MB_ICONERROR);
        return;
    }
    // An installed dialog takes over completely; the direct report below is written only without
    // one.
    if (FileReportHook hook = ReportHook()) {
        hook(child, this);
        return;
    }
    WriteReportOfTabs({child});
}

void CMainFrame::OnUpdateReportThisTab(CCmdUI* pCmdUI)
{
    CVxMDIChildWndEx* child = GetActiveChild();
    CAppSettings* settings = GetAppSettings();
    // A file compare without differences can be reported only when UdPromptSameFile is set. With
    // that option off, or with no settings at all, HasDiffPairs decides alone.
    pCmdUI->Enable(child && child->GetChildKind() == kChildFileCompare && child->GetActiveDocument() &&
                   (child->HasDiffPairs() || (settings && settings->UdPromptSameFile)));
}

void CMainFrame::OnHelpLocal()
{
    CAppPaths* paths = GetAppPaths();
    const CString folder = paths ? paths->GetExeFolder() : CString();
    const CString help = CAppPaths::WithTrailingSeparator(folder) + L"dvxp.chm";
    // Any other path type leads to the dialog, which is given the program's folder as GetExeFolder
    // returned it, without the separator added for the file name.
    if (GetPathType(help) == 2) {
        ShellExecuteW(m_hWnd, L"open", help, nullptr, nullptr, SW_SHOWMAXIMIZED);
        return;
    }
    CDlgHelpFile dialog(this);
    dialog.m_Folder = folder;
    dialog.DoModal();
}

void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

// An empty result tells OnHelpPage to open nothing, so a new help page needs its own case here as
// well.
CString CMainFrame::HelpPageUrl(UINT id)
{
    const wchar_t* page = nullptr;
    switch (id) {
    case ID_HELP:
        page = L"/help/dvxp_help.html";
        break;
    case ID_HELP_COMMAND_LINE:
        page = L"/main/commandline";
        break;
    case ID_HELP_CHECK_UPDATES:
        page = L"/main/downloads";
        break;
    case ID_HELP_RELEASE_NOTES:
        page = L"/main/releasenotes";
        break;
    default:
        return CString();
    }
    // Each page begins with a slash, so MAKER_SITE has to end without one.
    return CString(MAKER_SITE) + page;
}

void CMainFrame::OnHelpPage(UINT id)
{
    CString url = HelpPageUrl(id);
    if (url.IsEmpty())
        return;
    // Opened as an argument vector through the desktop's opener, never a shell.
    dyvex::update::OpenUpdateUrl(url);
}

void CMainFrame::OnHelpFeedback()
{
    CDlgFeedback dialog;
    dialog.DoModal();
}

// The server is asked for at each update of the command, so there is no enabled state to keep in
// step with the settings.
void CMainFrame::OnUpdateHelpFeedback(CCmdUI* pCmdUI)
{
    // Without a mail server in the settings there is nowhere to send to.
    pCmdUI->Enable(!CDlgFeedback::GetSettings().server.IsEmpty());
}

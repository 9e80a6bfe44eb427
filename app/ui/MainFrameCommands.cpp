// The main frame's commands that belong to no compare window: toolbars and panes, the
// options sheet and the snapshot tool (each reached through a hook its own library
// installs, the command disabled until then) and the web pages of the Help menu.
#include "app/UpdateCheck.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/DlgFeedback.h"
#include "app/ui/MainFrame.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"

namespace {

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

} // namespace

void CMainFrame::SetOptionsSheetHook(OptionsSheetHook hook)
{
    OptionsHook() = hook;
}

void CMainFrame::SetSnapshotHook(SnapshotHook hook)
{
    SnapshotToolHook() = hook;
}

void CMainFrame::OnToolsOptions()
{
    if (OptionsSheetHook hook = OptionsHook()) {
        CAppSettings* settings = GetAppSettings();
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
}

void CMainFrame::OnViewStandardToolBar()
{
    ShowControlBar(&m_StandardToolBar, !m_StandardToolBar.IsWindowVisible(), FALSE);
    RecalcLayout();
}

void CMainFrame::OnUpdateViewStandardToolBar(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_StandardToolBar.IsWindowVisible());
}

void CMainFrame::OnViewFolderToolBar()
{
    ShowFolderToolBar = !m_FolderCompareToolBar.IsWindowVisible();
    ShowControlBar(&m_FolderCompareToolBar, ShowFolderToolBar, FALSE);
    RecalcLayout();
}

void CMainFrame::OnUpdateViewFolderToolBar(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_FolderCompareToolBar.IsWindowVisible());
}

void CMainFrame::OnViewFunctionView()
{
    m_FunctionView.ShowPane(!m_FunctionView.IsVisible(), FALSE, TRUE);
}

void CMainFrame::OnUpdateViewFunctionView(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_FunctionView.IsVisible());
}

void CMainFrame::OnViewDiffmarkView()
{
    m_DiffmarkView.ShowPane(!m_DiffmarkView.IsVisible(), FALSE, TRUE);
}

void CMainFrame::OnUpdateViewDiffmarkView(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_DiffmarkView.IsVisible());
}

void CMainFrame::OnHelpPage(UINT id)
{
    const wchar_t* page = nullptr;
    switch (id) {
    case ID_HELP:
        page = L"/help/";
        break;
    case ID_HELP_COMMAND_LINE:
        page = L"/help/command-line.html";
        break;
    case ID_HELP_CHECK_UPDATES:
        page = L"/downloads/";
        break;
    case ID_HELP_RELEASE_NOTES:
        page = L"/release-notes.html";
        break;
    default:
        return;
    }
    // Opened as an argument vector through the desktop's opener, never a shell.
    dyvex::update::OpenUpdateUrl(CString(MAKER_SITE) + page);
}

void CMainFrame::OnHelpFeedback()
{
    CDlgFeedback dialog;
    dialog.DoModal();
}

void CMainFrame::OnUpdateHelpFeedback(CCmdUI* pCmdUI)
{
    // Without a mail server in the settings there is nowhere to send to.
    pCmdUI->Enable(!CDlgFeedback::GetSettings().server.IsEmpty());
}

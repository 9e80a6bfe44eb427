// The two-way frame keeping in step with what happens around it: files changed or
// removed outside the program while they are open (asked about, never dropping unsaved
// edits), the close request at the end of the blocks, the request to show a section,
// the idle update of the tab title and the save buttons, and the background.
#include "app/ui/DlgPromptMessage.h"
#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/ToolBarButtons.h"
#include "platform/ui/gdi/DC.h"
#include "res/Resource.h"
#include "text/ui/DlgFindText.h"
#include "settings/AppSettings.h"

namespace {

// The question of a prompt with a "don't ask again" box; IDOK when the user agreed, the
// option then taking the state of the box.
bool AskWithAutoOption(const CString& caption, const CString& text, const CString& checkText, int& autoOption)
{
    CDlgPromptMessage prompt(caption, text, checkText, nullptr, false);
    if (prompt.DoModal() != IDOK)
        return false;
    autoOption = prompt.GetDontPrompt() ? 1 : 0;
    return true;
}

} // namespace

void CDiffFrame::OnSetFocus(CWnd* pOldWnd)
{
    CVxMDIChildWndEx::OnSetFocus(pOldWnd);
    // Asked once the focus has settled, never from inside the focus change.
    PostMessage(kMsgCheckFilesChanged);
}

BOOL CDiffFrame::OnEraseBkgnd(CDC* pDC)
{
    const COLORREF old = pDC->SetBkColor(RGB(0xE6, 0xE6, 0xE6));
    const BOOL erased = CVxMDIChildWndEx::OnEraseBkgnd(pDC);
    pDC->SetBkColor(old);
    return erased;
}

LRESULT CDiffFrame::OnCheckFilesChanged(WPARAM, LPARAM)
{
    if (m_bMissingFile || m_bCheckingFiles)
        return 0;
    bool leftChanged = false, rightChanged = false, leftMissing = false, rightMissing = false;
    if (!CheckFilesChanged(leftChanged, rightChanged, leftMissing, rightMissing))
        return 0;
    // The questions below take the focus away and back: a check they set off waits.
    m_bCheckingFiles = true;
    CAppSettings* s = GetAppSettings();
    if (leftMissing || rightMissing) {
        m_bMissingFile = true;
        if (s && s->detectFileRemoved) {
            bool close = true;
            if (!s->ARROF) {
                LPCWSTR text =
                    leftMissing && rightMissing
                        ? L"The left and right file have been removed outside of dyvex. Do you want to close them?"
                    : leftMissing ? L"The left file has been removed outside of dyvex. Do you want to close it?"
                                  : L"The right file has been removed outside of dyvex. Do you want to close it?";
                int autoClose = 0;
                close = AskWithAutoOption(L"Close", text, L"Auto-close and don't prompt again", autoClose);
                if (close)
                    s->ARROF = autoClose;
            }
            if (!close) {
                // Kept open: the text of a removed file can be saved somewhere else.
                if (leftMissing)
                    SaveSideAs(true);
                if (rightMissing)
                    SaveSideAs(false);
            } else {
                // Closing asks about unsaved edits as every close does; it runs once
                // this handler has returned.
                PostMessage(WM_CLOSE);
            }
        }
        m_bCheckingFiles = false;
        return 0;
    }
    bool reload = true;
    if (!s || !s->ARMOF) {
        LPCWSTR text = leftChanged && rightChanged
                           ? L"The left and right file have been modified outside of dyvex. Do you want to reload them?"
                       : leftChanged ? L"The left file has been modified outside of dyvex. Do you want to reload it?"
                                     : L"The right file has been modified outside of dyvex. Do you want to reload it?";
        int autoReload = 0;
        reload = AskWithAutoOption(L"Reload", text, L"Auto-reload and don't prompt again", autoReload);
        if (reload && s)
            s->ARMOF = autoReload;
    }
    // The reload asks before it drops unsaved edits of either side.
    if (reload)
        OnRefresh();
    m_bCheckingFiles = false;
    return 0;
}

bool CDiffFrame::IsDiffLine(int line) const
{
    if (line < 0)
        return false;
    constexpr DWORD kDiffBits = 0x6C00000;
    for (const CCodeMergeView* view : {m_pLeftView, m_pRightView})
        if (view && view->GetBuffer() && line < view->GetLineCount() && (view->GetLineFlags(line, 0) & kDiffBits))
            return true;
    return false;
}

void CDiffFrame::HighlightActivePathBox()
{
    CCodeMergeView* view = FocusedCompareView();
    if (!view)
        view = dynamic_cast<CCodeMergeView*>(GetActiveView());
    const int side = view ? view->GetSide() : -1;
    if (side < 0 || side == m_nHighlightedSide)
        return;
    m_nHighlightedSide = side;
    if (m_leftPath.m_hWnd && m_rightPath.m_hWnd) {
        m_leftPath.SetHighlight(side == 0);
        m_rightPath.SetHighlight(side == 1);
    }
}

void CDiffFrame::ShowDocumentStatus()
{
    CMainFrame* main = GetMainFrameWnd();
    if (!m_pDoc || !main)
        return;
    main->SetStatusText(STATUS_PANE_ENCODING, m_pDoc->GetEncodingText());
    main->SetStatusText(STATUS_PANE_LINE_ENDING, m_pDoc->GetLineEndText());
    main->SetStatusValue(STATUS_PANE_TOTAL_DIFF, m_pDoc->GetDiffBlockCount());
}

void CDiffFrame::UpdateCompareModeCombo()
{
    CMainFrame* main = GetMainFrameWnd();
    if (!m_pDoc || !main || main->MDIGetActive() != this)
        return;
    ShowCompareModeInToolbar(ID_COMPARE_SELECT_MODE, m_pDoc->IsCodeOriented());
}

void ShowCompareModeInToolbar(UINT command, bool codeOriented)
{
    const int entry = codeOriented ? 1 : 0;
    CObList buttons;
    CMFCToolBar::GetCommandButtons(command, buttons);
    for (POSITION pos = buttons.GetHeadPosition(); pos;)
        if (auto* box = dynamic_cast<CMFCToolBarComboBoxButton*>(buttons.GetNext(pos));
            box && box->GetCurSel() != entry && !box->HasFocus())
            box->SelectItem(entry, FALSE);
}

void CDiffFrame::HideFloatingWindows()
{
    m_bFindWasVisible = m_pFindDialog && ::IsWindow(m_pFindDialog->m_hWnd) && m_pFindDialog->IsWindowVisible();
    if (m_bFindWasVisible)
        m_pFindDialog->ShowWindow(SW_HIDE);
    // A tab in the background keeps no drawing caches.
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView})
        if (view && view->m_hWnd)
            view->ResetDisplayCache();
}

void CDiffFrame::ShowFloatingWindows()
{
    if (m_bFindWasVisible && m_pFindDialog && ::IsWindow(m_pFindDialog->m_hWnd))
        m_pFindDialog->ShowWindow(SW_SHOWNOACTIVATE);
    m_bFindWasVisible = false;
}

LRESULT CDiffFrame::OnCloseAtEndOfBlocks(WPARAM, LPARAM)
{
    if (!HasSeveralFileCompares())
        return 0;
    SetNextTabMarker();
    PostMessage(WM_CLOSE);
    return 0;
}

void CDiffFrame::SetNextTabMarker()
{
    const CAppSettings* settings = GetAppSettings();
    CMainFrame* main = GetMainFrameWnd();
    if (main && (!settings || settings->InertialJumpBtnNoMove))
        main->ClosingFlag = 1;
}

void CDiffFrame::TakeNextTabMarker()
{
    CMainFrame* main = GetMainFrameWnd();
    if (!main || !main->ClosingFlag)
        return;
    main->ClosingFlag = 0;
    auto* view = dynamic_cast<CBaseMergeView*>(GetActiveView());
    if (!view)
        view = m_pLeftView;
    if (view)
        view->SetHoverSuppressed(true);
}

LRESULT CDiffFrame::OnShowObject(WPARAM wParam, LPARAM lParam)
{
    const auto* object = reinterpret_cast<const CCodeObject*>(wParam);
    if (m_pDoc && object && (lParam == 0 || lParam == 1))
        m_pDoc->ShowObject(object, 1 - static_cast<int>(lParam));
    return 0;
}

LRESULT CDiffFrame::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    if (m_pDoc && IsWindowVisible()) {
        const bool leftModified = m_pDoc->GetLeftBuffer()->IsModified();
        const bool rightModified = m_pDoc->GetRightBuffer()->IsModified();
        CString full;
        BuildFullTabTitle(m_pDoc->GetLeftFileName(), m_pDoc->GetRightFileName(), full, this, leftModified,
                          rightModified);
        if (full != m_strFullTitle) {
            m_strFullTitle = full;
            CString title;
            BuildTabTitle(m_pDoc->GetLeftFileName(), m_pDoc->GetRightFileName(), title, this, leftModified,
                          rightModified);
            m_pDoc->SetTitle(title);
            OnUpdateFrameTitle(TRUE);
        }
        UpdateCompareModeCombo();
        HighlightActivePathBox();
        for (auto [button, on] : {std::pair{&m_saveLeft, leftModified}, std::pair{&m_saveRight, rightModified},
                                  std::pair{&m_saveBoth, leftModified || rightModified}})
            if (button->m_hWnd && (button->IsWindowEnabled() != FALSE) != on)
                button->EnableWindow(on);
    }
    return CVxMDIChildWndEx::OnIdleUpdateCmdUI(wParam, lParam);
}

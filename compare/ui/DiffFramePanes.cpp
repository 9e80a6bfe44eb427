// The two-way frame and the main frame's diffmark pane: the pane follows the document
// of the active compare tab, lets go of it when the tab goes, and sends its jumps back
// here. Also the Go To Line command, which moves the caret of one side.
#include <algorithm>

#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/DiffmarkView.h"
#include "compare/ui/DlgGoToLine.h"
#include "compare/ui/DlgReport.h"
#include "compare/ui/WholeLineWnd.h"
#include "settings/AppSettings.h"

namespace {

// The number of text lines a view shows: the text line of its last screen line that
// holds one (gap rows hold none), plus 1.
int TextLineCount(const CCodeMergeView* view)
{
    if (!view)
        return 0;
    for (int line = view->GetLineCount() - 1; line >= 0; --line) {
        const int text = view->ConvertLineIndex(line, true, false);
        if (text >= 0)
            return text + 1;
    }
    return 0;
}

} // namespace

CDiffmarkView* CDiffFrame::HostedDiffmarkPane()
{
    CMainFrame* main = GetMainFrameWnd();
    return main ? dynamic_cast<CDiffmarkView*>(main->GetDiffmarkView()) : nullptr;
}

void CDiffFrame::LetGoOfDiffmarkPane(CBaseMergeDoc* doc)
{
    CDiffmarkView* pane = HostedDiffmarkPane();
    if (!pane || (doc && pane->GetMergeDoc() != doc))
        return;
    if (::IsWindow(pane->m_hWnd))
        pane->ClearRows();
    pane->SetMergeDoc(nullptr);
    pane->SetGoToTarget(nullptr);
}

void CDiffFrame::ResetPanes(bool) { LetGoOfDiffmarkPane(nullptr); }

void CDiffFrame::DetachFunctionView(CBaseMergeDoc* doc)
{
    LetGoOfDiffmarkPane(doc);
    LetGoOfFunctionView(doc);
}

void CDiffFrame::ActivateDocument(CBaseMergeDoc* doc)
{
    ShowDocInFunctionView(doc);
    CDiffmarkView* pane = HostedDiffmarkPane();
    if (!pane || !doc)
        return;
    pane->SetMergeDoc(doc);
    pane->SetGoToTarget(this);
    if (::IsWindow(pane->m_hWnd))
        pane->FillRows(doc);
}

void CDiffFrame::RefreshDiffmarkPane()
{
    CDiffmarkView* pane = HostedDiffmarkPane();
    if (!pane || !m_pDoc)
        return;
    // A text compare's rescan lets go of the pane without taking it back; the active
    // tab takes it again once its diffmarks change, so a new one is listed at once.
    CMainFrame* main = GetMainFrameWnd();
    if (!pane->GetMergeDoc() && main && main->MDIGetActive() == this) {
        ActivateDocument(m_pDoc);
        return;
    }
    if (pane->GetMergeDoc() == m_pDoc && ::IsWindow(pane->m_hWnd))
        pane->FillRows(m_pDoc);
}

void CDiffFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CVxMDIChildWndEx::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    if (CMainFrame* main = GetMainFrameWnd())
        main->FollowTabActivation(this, bActivate, pActivateWnd);
    if (bActivate)
        TakeNextTabMarker();
    // The floating windows of a tab show only while the tab is the active one.
    if (!bActivate)
        HideFloatingWindows();
    else
        ShowFloatingWindows();
    KeepWholeLineWindowWithTab(bActivate != FALSE);
    if (!bActivate || !m_pDoc) {
        LetGoOfFunctionView(m_pDoc);
        return;
    }
    ShowInFunctionView();
    // Coming back to the tab is coming back to its files: were they changed meanwhile?
    PostMessage(kMsgCheckFilesChanged);
    ShowDocumentStatus();
    // The pane is refilled only when it showed another document, so its marks of new
    // rows survive a switch away and back.
    CDiffmarkView* pane = HostedDiffmarkPane();
    if (pane && pane->GetMergeDoc() != m_pDoc)
        ActivateDocument(m_pDoc);
}

LRESULT CDiffFrame::OnGoToDiffmark(WPARAM wParam, LPARAM)
{
    if (!m_pDoc)
        return 0;
    const TDiffmark* diffmark = m_pDoc->FindDiffmark(static_cast<int>(wParam));
    if (!diffmark)
        return 0;
    CCodeMergeView* view = dynamic_cast<CCodeMergeView*>(GetActiveView());
    if (!view)
        view = m_pLeftView;
    if (!view)
        return 0;
    switch (diffmark->GetKind()) {
    case DIFFMARK_BLOCK: {
        int first = 0, last = 0;
        if (m_pDoc->GetBlockRowRange(diffmark->pairIndex, diffmark->blockIndex, first, last))
            static_cast<CBaseMergeView*>(view)->GoToLine(first, false, true, false, false, true);
        break;
    }
    case DIFFMARK_LISTED_SECTION:
        if (CObjectPair* pair = m_pDoc->GetDiffPair(diffmark->pairIndex))
            m_pDoc->ShowPair(pair, view->GetSide());
        break;
    case DIFFMARK_SECTION:
        if (diffmark->pPair)
            m_pDoc->ShowPair(diffmark->pPair, view->GetSide());
        break;
    default:
        break;
    }
    return 0;
}

void CDiffFrame::OnGoToLine()
{
    if (!m_pLeftView || !m_pRightView)
        return;
    // The dialog starts on the side whose view has the focus, else on the left.
    const HWND focus = ::GetFocus();
    const bool rightFocused = focus == m_pRightView->m_hWnd && focus != m_pLeftView->m_hWnd;
    CGoToLineDlg dlg(m_pLeftView->GetCaretLineNumber(false), TextLineCount(m_pLeftView),
                     m_pRightView->GetCaretLineNumber(false), TextLineCount(m_pRightView), rightFocused ? 1 : 0, this);
    if (dlg.DoModal() == IDOK)
        SendMessage(kMsgGoToLine, static_cast<WPARAM>(dlg.m_nNumber), static_cast<LPARAM>(dlg.m_nSide));
}

void CDiffFrame::OnUpdateGoToLine(CCmdUI* cmdUI)
{
    auto* view = dynamic_cast<CCodeMergeView*>(GetActiveView());
    cmdUI->Enable(view && view->GetLineCount() > 0);
}

LRESULT CDiffFrame::OnGoToLineMessage(WPARAM wParam, LPARAM lParam)
{
    CCodeMergeView* view = lParam == 0 ? m_pLeftView : lParam == 1 ? m_pRightView : nullptr;
    const int line = static_cast<int>(wParam);
    if (view && line >= 1)
        static_cast<CBaseMergeView*>(view)->GoToLine(line - 1, false, true, false, true, true);
    return 0;
}

// ---- The overview bar and the report dialog ------------------------------------------------

IOverviewBar* CDiffFrame::GetOverviewBar() { return m_overviewBar.m_hWnd ? &m_overviewBar : nullptr; }

void CDiffFrame::UpdateOverviewVisibleLines()
{
    if (!m_pLeftView || !m_pLeftView->m_hWnd || !m_overviewBar.m_hWnd)
        return;
    const int top = m_pLeftView->CVxTextView::GetTopLine();
    const int count = std::max(m_pLeftView->CVxTextView::GetVisibleLineCount(), 1);
    m_overviewBar.SetVisibleLines(top, top + count - 1);
}

void CDiffFrame::ScrollViewsToRow(int row)
{
    if (row < 0 || !m_pLeftView || !m_pRightView)
        return;
    CCodeMergeView* active = dynamic_cast<CCodeMergeView*>(GetActiveView());
    // The other view first, so the active one, scrolled last, sets where both stand.
    CCodeMergeView* other = active == m_pLeftView ? m_pRightView : m_pLeftView;
    other->ScrollToLine(row, false, true);
    if (active)
        active->ScrollToLine(row, false, true);
}

LRESULT CDiffFrame::OnOverviewRange(WPARAM wParam, LPARAM)
{
    const auto* range = reinterpret_cast<const TOverviewRange*>(wParam);
    if (!range || range->firstVisible < 0)
        return 0;
    ScrollViewsToRow(range->firstVisible);
    return 0;
}

void CDiffFrame::OnOverviewBarToggle()
{
    CAppSettings* s = GetAppSettings();
    if (!s)
        return;
    s->SetOverviewBarAlign(s->GeneralOverviewBarAlign == 5 ? s->m_nOverviewBarReturn : 5);
    ApplyLayout();
}

void CDiffFrame::OnUpdateOverviewBarToggle(CCmdUI* cmdUI)
{
    CAppSettings* s = GetAppSettings();
    cmdUI->SetCheck(s && s->GeneralOverviewBarAlign != 5);
}

void CDiffFrame::OnReportDialog()
{
    if (!m_pDoc)
        return;
    CFileReportDlg dlg(this);
    dlg.DoModal();
}

bool CDiffFrame::HasDiffPairs() const { return m_pDoc && m_pDoc->HasDiffPairs(); }

void CDiffFrame::OnUpdateReportDialog(CCmdUI* cmdUI) { cmdUI->Enable(m_pDoc != nullptr); }

// ---- The whole-line window ---------------------------------------------------------------

namespace {

void CALLBACK WholeLineTimerProc(HWND hwnd, UINT, UINT_PTR, DWORD)
{
    if (auto* frame = dynamic_cast<CDiffFrame*>(CWnd::FromHandlePermanent(hwnd)))
        frame->OnWholeLineTimer();
}

// Bits of a row's screen-line flags that say it differs.
constexpr DWORD kDiffRowBits = 0x6C00000;

} // namespace

int ComputeWholeLineX(int pointerX, int width, int screenWidth)
{
    int x = 0;
    if (pointerX >= width / 2)
        x = pointerX + width / 2 >= screenWidth ? screenWidth - width - 1 : pointerX - width / 2;
    return std::max(x, 0);
}

bool CDiffFrame::IsDiffLine(int line)
{
    if (line < 0)
        return false;
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView})
        if (view && line < view->GetLineCount() && (view->GetLineFlags(line, 0) & kDiffRowBits))
            return true;
    return false;
}

bool CDiffFrame::IsLineWiderThanView(int line)
{
    if (!m_pLeftView || !m_pRightView || line < 0 || line >= m_pLeftView->GetLineCount())
        return false;
    // -1: the view knows no length for the line; false: it fits; true: it is cut off.
    auto wider = [line](CCodeMergeView* view) {
        const int length = view->GetLineLength(line);
        if (length < 0)
            return -1;
        const int columns = view->CVxTextView::GetVisibleColumnCount();
        if (length > columns)
            return 1;
        CString expanded;
        view->ExpandTabs(view->GetLineChars(line), 0, length, expanded);
        return expanded.GetLength() > columns ? 1 : 0;
    };
    const int left = wider(m_pLeftView);
    if (left != 0)
        return left > 0;
    return wider(m_pRightView) > 0;
}

bool CDiffFrame::ShouldShowWholeLine(int line)
{
    CAppSettings* s = GetAppSettings();
    if (line < 0 || (s && !s->LineDlgShow))
        return false;
    if (s && s->LineDlgOnlyShowDiff && !IsDiffLine(line))
        return false;
    if ((!s || s->LineDlgOnlyShowIncompleted) && !IsLineWiderThanView(line))
        return false;
    return true;
}

bool CDiffFrame::IsWholeLineWindowVisible() const
{
    return m_pWholeLine && m_pWholeLine->m_hWnd && m_pWholeLine->IsWindowVisible();
}

bool CDiffFrame::SetWholeLineHover(int line)
{
    if (line == m_nHoverLine)
        return false;
    KillTimer(kWholeLineTimer);
    m_nHoverLine = line;
    const bool visible = m_pWholeLine && m_pWholeLine->m_hWnd && m_pWholeLine->IsWindowVisible();
    if (line < 0) {
        if (visible)
            m_pWholeLine->ShowWindow(SW_HIDE);
        return false;
    }
    if (visible) {
        m_pWholeLine->SetLine(line);
        MoveWholeLineWindow();
    } else {
        CAppSettings* s = GetAppSettings();
        SetTimer(kWholeLineTimer, s ? static_cast<UINT>(s->LineDlgDelay) : 500u, &WholeLineTimerProc);
    }
    return true;
}

void CDiffFrame::OnWholeLineTimer()
{
    KillTimer(kWholeLineTimer);
    if (m_nHoverLine < 0)
        return;
    if (!m_pWholeLine) {
        auto* window = new CDlgLine(this);
        if (!window->CreateForFrame(this)) {
            delete window;
            return;
        }
        m_pWholeLine = window;
    }
    m_pWholeLine->AttachToFrame(this);
    m_pWholeLine->SetLine(m_nHoverLine);
    MoveWholeLineWindow();
    if (!m_pWholeLine->IsWindowVisible())
        m_pWholeLine->ShowWindow(SW_SHOWNOACTIVATE);
}

void CDiffFrame::MoveWholeLineWindow()
{
    if (!m_pWholeLine || !m_pWholeLine->m_hWnd || !m_pLeftView || m_nHoverLine < 0)
        return;
    // The window's bottom edge at the top of the hovered row of the left view.
    CPoint row(0, (m_nHoverLine - m_pLeftView->CVxTextView::GetTopLine()) * m_pLeftView->GetLineHeight());
    m_pLeftView->ClientToScreen(&row);
    CPoint pointer;
    ::GetCursorPos(&pointer);
    CAppSettings* s = GetAppSettings();
    const int width = s ? static_cast<int>(s->LineDlgWidth) : 600;
    CRect window;
    m_pWholeLine->GetWindowRect(&window);
    const int x = ComputeWholeLineX(pointer.x, width, ::GetSystemMetrics(SM_CXSCREEN));
    m_pWholeLine->SetPositioned(false);
    m_pWholeLine->MoveWindow(x, row.y - window.Height(), width, window.Height());
    m_pWholeLine->SetPositioned(true);
}

void CDiffFrame::ForgetWholeLineWindow(CDlgLine* window)
{
    if (m_pWholeLine == window)
        m_pWholeLine = nullptr;
}

void CDiffFrame::KeepWholeLineWindowWithTab(bool active)
{
    // Another tab's floating windows and tips would stand over this one's views.
    if (!active) {
        m_overviewBar.CancelToolTip();
        m_bWholeLineShownWhenLeft = m_pWholeLine && m_pWholeLine->m_hWnd && m_pWholeLine->IsWindowVisible();
        if (m_bWholeLineShownWhenLeft)
            m_pWholeLine->ShowWindow(SW_HIDE);
        return;
    }
    if (m_bWholeLineShownWhenLeft && m_pWholeLine && m_pWholeLine->m_hWnd)
        m_pWholeLine->ShowWindow(SW_SHOWNOACTIVATE);
    m_bWholeLineShownWhenLeft = false;
}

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
    if (!bActivate || !m_pDoc) {
        LetGoOfFunctionView(m_pDoc);
        return;
    }
    ShowInFunctionView();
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

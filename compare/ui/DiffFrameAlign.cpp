// Word wrap and manual alignment from the menus of a two-way compare tab. The document
// keeps the wrap table both views share and the alignment's two anchors; the frame
// decides when a command applies and which view it works on.
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "platform/base/CmdUI.h"
#include "res/Resource.h"

CCodeMergeView* CDiffFrame::ActiveOrLeftView()
{
    auto* view = dynamic_cast<CCodeMergeView*>(GetActiveView());
    return view ? view : m_pLeftView;
}

// Alignment picks rows of whole-file compares only: a filtered or same-name compare
// shows rows that are not where the file has them.
bool CDiffFrame::CanAlignRows() const
{
    if (!m_pDoc)
        return false;
    return !m_pDoc->IsCodeOriented() || (m_pDoc->GetSectionFilter() == SECTION_FILTER_ALL &&
                                         m_pDoc->GetCompareMode() == COMPARE_MODE_WHOLE_FILE_CODE);
}

void CDiffFrame::OnWordWrap()
{
    if (!m_pDoc || !m_pLeftView || !m_pRightView)
        return;
    CWaitCursor wait;
    m_pDoc->SetWordWrap(!m_pDoc->GetWordWrap());
    ApplyWordWrapToViews();
}

void CDiffFrame::ApplyWordWrapToViews()
{
    if (!m_pDoc || !m_pLeftView || !m_pRightView)
        return;
    m_pDoc->FreeWrapTable();
    // Both views are reset against one table, built for whichever asks first.
    m_pDoc->SetSharedWrap(true);
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView}) {
        view->ApplyWordWrap();
        view->Invalidate(FALSE);
    }
    m_pDoc->SetSharedWrap(false);
}

void CDiffFrame::OnUpdateWordWrap(CCmdUI* cmdUI)
{
    CCodeMergeView* view = ActiveOrLeftView();
    cmdUI->Enable(m_pDoc != nullptr);
    cmdUI->SetCheck(view && view->IsWordWrap() ? 1 : 0);
}

void CDiffFrame::OnAlignLine()
{
    CCodeMergeView* view = ActiveOrLeftView();
    if (!m_pDoc || !view)
        return;
    for (CCodeMergeView* each : {m_pLeftView, m_pRightView})
        if (each)
            each->SetFirstAlignAnchor(false);
    if (m_pDoc->IsWaitingForSecondAnchor()) {
        m_pDoc->SetFirstAlignAnchor(nullptr, -1);
    } else {
        m_pDoc->SetFirstAlignAnchor(view, view->GetCursorPos().y);
        view->SetFirstAlignAnchor(true);
    }
    m_pDoc->InvalidateVisibleLinesInViews();
}

void CDiffFrame::OnUpdateAlignLine(CCmdUI* cmdUI)
{
    const bool waiting = m_pDoc && m_pDoc->IsWaitingForSecondAnchor();
    cmdUI->SetText(waiting || !m_pDoc ? L"Cancel manual alignment" : L"Align Line to...");
    CCodeMergeView* view = ActiveOrLeftView();
    cmdUI->Enable(waiting || (CanAlignRows() && view && view->CaretRowHasTextLine()));
}

void CDiffFrame::OnAlignToSameName()
{
    CCodeMergeView* view = ActiveOrLeftView();
    if (!m_pDoc || !view)
        return;
    CWaitCursor wait;
    const int row = m_pDoc->AlignToSameNameSection(view, view->GetCursorPos().y);
    if (row >= 0)
        view->MoveCaretToRow(row);
    m_pDoc->InvalidateVisibleLinesInViews();
}

void CDiffFrame::OnUpdateAlignToSameName(CCmdUI* cmdUI)
{
    CCodeMergeView* view = ActiveOrLeftView();
    cmdUI->Enable(m_pDoc && m_pDoc->IsCodeOriented() && CanAlignRows() && view && view->CaretRowHasTextLine() &&
                  SectionAtCaret(view) != nullptr);
}

// The merge tab and the main frame's function view: while the tab is active the pane
// lists the merge's sections, Their on the left against Mine on the right, and a
// section activated there is shown in the panes. The pane's other requests (copy,
// delete, align, diffmark, compare) change nothing in a merge, so they are not handled.
#include "app/ui/MainFrame.h"
#include "compare/3WayMergeDoc.h"
#include "compare/ui/3WayMergeView.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/FunctionView.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"

void C3WaysFrame::ShowInFunctionView()
{
    CFunctionView::ShowForTab(this, m_pDoc, m_entityMaps);
}

void C3WaysFrame::ShowDocInFunctionView(CBaseMergeDoc* doc)
{
    if (doc && doc == m_pDoc)
        ShowInFunctionView();
}

void C3WaysFrame::LetGoOfFunctionView(CBaseMergeDoc* doc)
{
    CFunctionView::LetGoForTab(doc, m_entityMaps);
}

void C3WaysFrame::ClearPairItemMaps()
{
    // The pane's entities are about to name pairs that no longer exist: it lets go too.
    LetGoOfFunctionView(m_pDoc);
    m_entityMaps.ClearPairItemMaps();
}

int C3WaysFrame::GetSplitMiddle()
{
    CRect window;
    GetWindowRect(&window);
    const CAppSettings* s = GetAppSettings();
    return ComputeSplitMiddle(s ? static_cast<int>(s->GeneralOverviewBarAlign) : 4,
                              s ? static_cast<int>(s->GeneralOverviewBarWidth) : 25, window.Width());
}

LRESULT C3WaysFrame::OnEntityActivate(WPARAM wParam, LPARAM)
{
    auto* view = dynamic_cast<C3WayMergeView*>(GetActiveView());
    CObjectPair* pair = m_entityMaps.FindPair(reinterpret_cast<const TEntityPair*>(wParam));
    if (!view || !m_pDoc || !pair)
        return 0;
    const CAppSettings* s = GetAppSettings();
    m_pDoc->ActivatePair(pair, view->GetSide(), !s || s->GeneralDclkFvNameGotoDiff);
    // The function view keeps the keyboard: the caret panes follow the jump all the same.
    view->ShowCaretStatus();
    return 0;
}

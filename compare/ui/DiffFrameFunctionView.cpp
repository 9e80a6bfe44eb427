// The two-way frame and the main frame's function view: the pane shows the sections of
// the active tab, the tab answers the pane's requests on those sections (copy, delete,
// align, diffmark, show), keeps the pane's entities in step with its compare tree, and
// runs Go > Section.
#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/DlgGoToSection.h"
#include "compare/ui/FunctionView.h"
#include "parse/CodeDomain.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"

namespace {

CAppSettings* FrameSettings() { return GetAppSettings(); }

// Sets an option for as long as the object lives.
class TScopedOption {
public:
    // The pointer to member lets one class serve any int option, and m_old is filled before the
    // option is overwritten. Without settings nothing is changed.
    TScopedOption(int CAppSettings::*member, int value) : m_member(member)
    {
        if (CAppSettings* s = FrameSettings()) {
            m_old = s->*member;
            s->*member = value;
        }
    }
    // Runs on every way out of the enclosing scope, so an early return cannot leave the option
    // changed. The settings are fetched again and may be null here too.
    ~TScopedOption()
    {
        if (CAppSettings* s = FrameSettings())
            s->*m_member = m_old;
    }
    // A copy would write the old value back a second time, at the end of its own life.
    TScopedOption(const TScopedOption&) = delete;
    TScopedOption& operator=(const TScopedOption&) = delete;

private:
    int CAppSettings::*m_member;
    int m_old = 0;
};

} // namespace

// ---- The maps between pairs and entities ----------------------------------------------

void CDiffFrame::ClearPairItemMaps()
{
    // The pane's entities are about to name pairs that no longer exist: it lets go too.
    LetGoOfFunctionView(m_pDoc);
    // Emptied only after the pane has let go, because LetGoForTab is handed these same maps.
    m_entityMaps.ClearPairItemMaps();
}

// Null means the pair has no entity. RemovePairEntities and UpdatePairEntities use that as their
// test for whether a pair is listed.
CEntityItem* CDiffFrame::GetLeftEntity(CObjectPair* pair) const
{
    CEntityItem* entity = nullptr;
    m_entityMaps.left.FindValue(pair, entity);
    return entity;
}

CObjectPair* CDiffFrame::GetEntityPair(const TEntityPair* request) const { return m_entityMaps.FindPair(request); }

// ---- Hosting ----------------------------------------------------------------------------

void CDiffFrame::LetGoOfFunctionView(CBaseMergeDoc* doc)
{
    CFunctionView::LetGoForTab(doc, m_entityMaps);
}

void CDiffFrame::ShowInFunctionView()
{
    CFunctionView::ShowForTab(this, m_pDoc, m_entityMaps);
}

// A request for another document is ignored, since this frame can show only the sections of its
// own.
void CDiffFrame::ShowDocInFunctionView(CBaseMergeDoc* doc)
{
    if (doc == m_pDoc)
        ShowInFunctionView();
}

// ---- Upkeep after edits -----------------------------------------------------------------

void CDiffFrame::NotifyPair(TPairNotice notice, CObjectPair* pair, bool refresh)
{
    UpdatePairEntities(notice, pair, refresh);
}

// Drops a pair and everything listed below it: first from both maps, then from the pane. The maps
// are cleaned even when the pane shows another tab's document, so that no stale entity is left
// behind in them.
void CDiffFrame::RemovePairEntities(CObjectPair* pair, bool refresh)
{
    CEntityItem* left = GetLeftEntity(pair);
    if (!left)
        return;
    // The entities of the pairs below go with the pane's removal of this one.
    std::vector<CEntityItem*> subtree{left};
    // The vector grows while it is walked, so the outer loop uses an index: push_back may move the
    // elements and would break an iterator. With children A and B, and C below A, the order
    // becomes left, A, B, C.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (CEntityItem* child : subtree[i]->children)
            subtree.push_back(child);
    for (CEntityItem* entity : subtree) {
        CObjectPair* key = nullptr;
        // The left map is searched backwards, from entity to pair. The pair found is the key in
        // both maps, so one lookup serves both erasures.
        if (m_entityMaps.left.FindKey(entity, key))
            m_entityMaps.left.Erase(key), m_entityMaps.right.Erase(key);
    }
    m_entityMaps.left.Erase(pair);
    m_entityMaps.right.Erase(pair);
    CFunctionView* pane = CFunctionView::Hosted();
    // SendMessage returns only after the pane has handled the removal, so the entity pointer is
    // not left waiting in a queue.
    if (pane && ::IsWindow(pane->m_hWnd) && pane->GetMergeDoc() == m_pDoc)
        pane->SendMessage(WM_FV_REMOVE_ENTITY, reinterpret_cast<WPARAM>(left), refresh ? 1 : 0);
}

void CDiffFrame::UpdatePairEntities(TPairNotice kind, CObjectPair* pair, bool refresh)
{
    if (!pair)
        return;
    // Handled before the pane is checked, because a removed pair must leave the maps even if the
    // pane is showing another document.
    if (kind == PAIR_REMOVED) {
        RemovePairEntities(pair, refresh);
        return;
    }
    CFunctionView* pane = CFunctionView::Hosted();
    if (!pane || pane->GetMergeDoc() != m_pDoc)
        return;
    CEntityItem* left = GetLeftEntity(pair);
    // A changed pair without an entity passes the change up. Its parent's status is recomputed,
    // and the parent is updated if that status moved or if this pair is its first shown child. The
    // recursion climbs until it meets a listed pair or runs out of parents.
    if (kind == PAIR_CHANGED && !left) {
        CObjectPair* parent = pair->GetParentPair();
        if (parent) {
            const TPairStatus before = parent->GetStatus();
            parent->ComputeStatus();
            if (parent->GetStatus() != before || pair->IndexInList(parent->GetShownChildPairs()) == 0)
                UpdatePairEntities(PAIR_CHANGED, parent, refresh);
        }
        return;
    }
    // Only pairs with a CCodeDomain on at least one side are listed.
    if (!dynamic_cast<CCodeDomain*>(GetPairSideObject(pair, true)) &&
        !dynamic_cast<CCodeDomain*>(GetPairSideObject(pair, false)))
        return;
    CString leftName, rightName;
    GetPairDisplayNames(pair, leftName, rightName);
    CEntityItem* right = nullptr;
    // left cannot be null here: a changed pair without an entity has already returned above.
    if (kind == PAIR_CHANGED) {
        right = left->counterpart;
        SetItemText(left, leftName);
        SetItemText(right, rightName);
    } else {
        if (left)
            return; // listed already
        // The new row is placed relative to its next neighbour, so the neighbour decides the side
        // to insert on: left if it has a domain there, otherwise right. Without a neighbour the
        // pair's own left object decides, and the following name stays empty.
        CObjectPair* next = pair->GetNextPair(true, false);
        const bool leftSide = next ? dynamic_cast<CCodeDomain*>(GetPairSideObject(next, true)) != nullptr
                                   : dynamic_cast<CCodeDomain*>(GetPairSideObject(pair, true)) != nullptr;
        CString following, parentName;
        if (next)
            GetPairDisplayName(next, following, true);
        GetParentPairDisplayName(pair, m_pDoc, parentName, leftSide);
        CEntityItem* entity = leftSide ? pane->AddEntity(leftName, rightName, parentName, following, true)
                                       : pane->AddEntity(rightName, leftName, parentName, following, false);
        if (!entity)
            return;
        // AddEntity was asked for one side and returns that side's entity. Going through
        // counterpart gives left and right their fixed meaning again before they enter the maps.
        left = leftSide ? entity : entity->counterpart;
        right = left->counterpart;
        m_entityMaps.AddPairEntities(pair, left, right);
    }
    // Must be read before SetEntityStatesFromPair overwrites it, as the choice between repainting
    // one row and rebuilding the trees depends on the difference.
    const TEntityState before = left->state;
    SetEntityStatesFromPair(pair, left, right);
    SetEntityKindsFromPair(pair, left, right);
    // Without refresh the entities and maps are up to date but the trees are not redrawn, which is
    // then left to the caller.
    if (!refresh || !::IsWindow(pane->m_hWnd))
        return;
    CAppSettings* s = FrameSettings();
    // Repainting the two rows is enough when the state is unchanged or when GFVFM is 1. The parent
    // may still need a new state, so it is checked as well.
    if (left->state == before || !s || s->GFVFM == 1) {
        pane->RefreshTreeItem(true, left->treeItem, left);
        pane->RefreshTreeItem(false, right->treeItem, right);
        CObjectPair* parent = pair->GetParentPair();
        if (parent && left->parent) {
            const TPairStatus old = parent->GetStatus();
            parent->ComputeStatus();
            // The climb stops at the first parent whose status did not change or whose entity
            // already matches it.
            if (parent->GetStatus() != old && !MatchesEntityState(parent->GetStatus(), left->parent->state))
                UpdatePairEntities(PAIR_CHANGED, parent, refresh);
        }
    } else {
        // A state change under a filter may show or hide the row.
        pane->RefreshTrees();
    }
}

void CDiffFrame::SelectInFunctionView(int screenLine)
{
    // Option SFVWC switches this off. OnFvEntityActivate sets it to 0 for the length of its jump,
    // which keeps the pane and the views from answering each other. Without settings the selection
    // is sent.
    CAppSettings* s = FrameSettings();
    if (s && !s->SFVWC)
        return;
    auto* view = dynamic_cast<CCodeMergeView*>(GetActiveView());
    CFunctionView* pane = CFunctionView::Hosted();
    if (!view || !m_pDoc || !pane || pane->GetMergeDoc() != m_pDoc || !::IsWindow(pane->m_hWnd))
        return;
    CCodeTextBuffer* buffer = m_pDoc->GetSideBuffer(view == m_pLeftView);
    // The range is checked first because the line number is used directly to fetch the screen
    // line's record.
    if (!buffer || screenLine < 0 || screenLine >= buffer->GetScreenLineCount())
        return;
    CEntityItem* left = GetLeftEntity(buffer->GetScreenLineInfo(screenLine).m_pOwner);
    // The left entity identifies the row even for the right view; the last argument, 1 for right,
    // names the tree.
    if (left)
        pane->SendMessage(WM_FV_SELECT_ENTITY, reinterpret_cast<WPARAM>(left), view == m_pRightView ? 1 : 0);
}

// ---- Requests of the pane --------------------------------------------------------------

LRESULT CDiffFrame::OnFvCopyToLeft(WPARAM wParam, LPARAM)
{
    CObjectPair* pair = GetEntityPair(reinterpret_cast<const TEntityPair*>(wParam));
    // An identical pair has nothing to copy, so the request is dropped.
    if (m_pDoc && pair && pair->GetStatus() != PAIR_STATUS_IDENTICAL)
        m_pDoc->CopyPair(false, pair, true, false);
    return 0;
}

// Mirrors OnFvCopyToLeft; the first argument of CopyPair gives the direction, true meaning to the
// right.
LRESULT CDiffFrame::OnFvCopyToRight(WPARAM wParam, LPARAM)
{
    CObjectPair* pair = GetEntityPair(reinterpret_cast<const TEntityPair*>(wParam));
    if (m_pDoc && pair && pair->GetStatus() != PAIR_STATUS_IDENTICAL)
        m_pDoc->CopyPair(true, pair, true, false);
    return 0;
}

LRESULT CDiffFrame::OnFvDeleteEntity(WPARAM wParam, LPARAM lParam)
{
    CObjectPair* pair = GetEntityPair(reinterpret_cast<const TEntityPair*>(wParam));
    if (!m_pDoc || !pair)
        return 0;
    // The section's rows on the active tree's side: the left buffer for lParam 1.
    m_pDoc->DeleteRows(lParam != 1, pair->GetFirstRow(true), pair->GetLastRow(true), false);
    Invalidate();
    return 0;
}

LRESULT CDiffFrame::OnFvEntityActivate(WPARAM wParam, LPARAM)
{
    CObjectPair* pair = GetEntityPair(reinterpret_cast<const TEntityPair*>(wParam));
    if (!m_pDoc || !pair)
        return 0;
    // The active view need not be a code view, in which case the left one takes the jump.
    auto* view = dynamic_cast<CCodeMergeView*>(GetActiveView());
    if (!view)
        view = m_pLeftView;
    if (!view)
        return 0;
    // The caret moves made here send no selection back to the pane.
    TScopedOption quiet(&CAppSettings::SFVWC, 0);
    CAppSettings* s = FrameSettings();
    m_pDoc->ActivatePair(pair, view->GetSide(), !s || s->GeneralDclkFvNameGotoDiff);
    return 0;
}

LRESULT CDiffFrame::OnFvAlignEntities(WPARAM wParam, LPARAM)
{
    const auto* request = reinterpret_cast<const TEntityPair*>(wParam);
    if (!m_pDoc || !request)
        return 0;
    CWaitCursor wait;
    // Only mode 0 carries one entity from each side; the other modes hold two from the same side.
    if (request->mode != 0) {
        dyvex::AppMessageBox(L"Should select two items from different side to do alignment.", MB_OK);
        return 0;
    }
    if (!request->left || !request->right)
        return 0;
    CObjectPair* leftPair = nullptr;
    CObjectPair* rightPair = nullptr;
    // Each entity is looked up in its own side's map, because the two normally belong to different
    // pairs.
    m_entityMaps.left.FindKey(request->left, leftPair);
    m_entityMaps.right.FindKey(request->right, rightPair);
    if (!leftPair || !rightPair)
        return 0;
    // One pair holding both entities means they already share their rows.
    if (leftPair == rightPair) {
        dyvex::AppMessageBox(L"The selected sections have been aligned.", MB_OK);
        return 0;
    }
    m_pDoc->SetFirstAlignAnchor(m_pLeftView, leftPair->GetFirstRow(true));
    m_pDoc->SetSecondAlignAnchor(m_pRightView, rightPair->GetFirstRow(true));
    // A result of -1 gives no row to go to, so the caret stays where it is.
    const int row = m_pDoc->AlignRows(false);
    if (row != -1 && m_pLeftView)
        m_pLeftView->SetCursorPos(CPoint(0, row));
    return 0;
}

LRESULT CDiffFrame::OnFvAlignSameName(WPARAM wParam, LPARAM)
{
    const auto* request = reinterpret_cast<const TEntityPair*>(wParam);
    if (!m_pDoc || !request)
        return 0;
    if (request->mode != 0) {
        dyvex::AppMessageBox(L"Should select only one item to do alignment.", MB_OK);
        return 0;
    }
    CObjectPair* pair = GetEntityPair(request);
    // The side that was clicked is told by which pointer is set: a left entity selects the left
    // view, otherwise the right one is used.
    CCodeMergeView* view = request->left ? m_pLeftView : m_pRightView;
    if (!pair || !view)
        return 0;
    const int row = m_pDoc->AlignToSameNameSection(view, pair->GetFirstRow(true));
    if (row != -1)
        view->SetCursorPos(CPoint(0, row));
    return 0;
}

LRESULT CDiffFrame::OnFvDiffmarkEntity(WPARAM wParam, LPARAM)
{
    CObjectPair* pair = GetEntityPair(reinterpret_cast<const TEntityPair*>(wParam));
    // An id of 0 or more means the pair is marked already, so repeating the request adds no second
    // diffmark.
    if (!m_pDoc || !pair || pair->GetDiffmarkId(-1, true) >= 0)
        return 0;
    if (m_pDoc->AddSectionDiffmark(pair) >= 0)
        RefreshDiffmarkPane();
    return 0;
}

// ---- Go > Section ---------------------------------------------------------------------

LRESULT CDiffFrame::OnShowSectionMessage(WPARAM wParam, LPARAM lParam)
{
    const auto* object = reinterpret_cast<const CCodeObject*>(wParam);
    // lParam is 0 for left and 1 for right, while ShowObject is given the reverse: 0 becomes 1 and
    // 1 becomes 0. Other values are ignored.
    if (m_pDoc && object && (lParam == 0 || lParam == 1))
        m_pDoc->ShowObject(object, 1 - static_cast<int>(lParam));
    return 0;
}

void CDiffFrame::OnGoToSection()
{
    if (!m_pDoc || !m_pLeftView || !m_pRightView)
        return;
    // Read before the dialog opens, since the dialog takes the focus. Anything but the right view
    // counts as left.
    const HWND focus = ::GetFocus();
    const int side = focus == m_pRightView->m_hWnd ? 1 : 0;
    CCodeMergeView* view = side ? m_pRightView : m_pLeftView;
    // The section at the caret is offered first.
    const CCodeObject* current = nullptr;
    if (CObjectPair* pair = m_pDoc->GetPairAtRow(view->GetCursorPos().y, true))
        current = GetPairSideObject(pair, side == 0);
    CGoToSymbolDlg dlg(m_pDoc->GetRootPair(), side, 1, current, this);
    if (dlg.DoModal() == IDOK && dlg.m_pChosen)
        SendMessage(kMsgShowSection, reinterpret_cast<WPARAM>(static_cast<const CCodeObject*>(dlg.m_pChosen)),
                    static_cast<LPARAM>(dlg.m_nSide));
}

void CDiffFrame::OnUpdateGoToSection(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_pDoc && m_pDoc->HasCompareTree() && m_pDoc->IsCodeOriented());
}

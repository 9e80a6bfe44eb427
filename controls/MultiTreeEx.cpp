/*
 * Drives one tree of a linked pair and the view it sits in. A press first makes its tree the
 * active one, then runs the inherited selection; the pane is told of a left press through
 * OnMouseSelectionDone, at once or after tracking. Painting runs in stages: the item prepaint
 * picks the colours and asks for a postpaint where a line is wanted, and the postpaint draws it.
 * Both trees are tied together by partner and by the counterpart link of each entity, which the
 * drawing and repainting code follows.
 */
#include "controls/MultiTreeEx.h"

#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"
#include "settings/AppSettings.h"

IMPLEMENT_DYNCREATE(CMultiTreeEx, CMultiSelTree)

BEGIN_MESSAGE_MAP(CMultiTreeEx, CMultiSelTree)
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CMultiTreeEx::OnCustomDraw)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CMultiTreeEx::OnSelChangedRepaintPartner)
    ON_NOTIFY_REFLECT(NM_DBLCLK, &CMultiTreeEx::OnDblClk)
END_MESSAGE_MAP()

CMultiTreeEx::CMultiTreeEx() = default;
CMultiTreeEx::~CMultiTreeEx() = default;

// Deactivating the partner also drops its selection unless a pick is under way, so a caller that
// wants the pick ended must clear pickMode on both trees before calling this.
void CMultiTreeEx::ActivatePair()
{
    Activate(FALSE);
    if (partner)
        partner->Deactivate(FALSE);
}

void CMultiTreeEx::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Activation comes before the inherited handler, so that this tree is already active when the
    // press changes its selection.
    ActivatePair();
    CMultiSelTree::OnLButtonDown(nFlags, point);
    // A press the tree's mouse selection took over reaches the pane once it is over.
    if (!IsTrackingMouse() && ::IsWindow(m_hWnd))
        OnMouseSelectionDone(TRUE, nFlags, point);
}

void CMultiTreeEx::OnRButtonDown(UINT nFlags, CPoint point)
{
    // A right click cancels a pick on both sides.
    if (pickMode) {
        pickMode = 0;
        if (auto* other = dynamic_cast<CMultiSelTree*>(partner))
            other->pickMode = 0;
    }
    ActivatePair();
    CMultiSelTree::OnRButtonDown(nFlags, point);
}

// The point passed on is that of the press, still in the tree's client coordinates.
void CMultiTreeEx::OnMouseSelectionDone(BOOL leftButton, UINT keyFlags, CPoint point)
{
    // The function view pane completes its picks from the press, after the selection.
    if (!leftButton)
        return;
    if (CWnd* pane = GetOwnerPane())
        pane->SendMessage(WM_LBUTTONDOWN, keyFlags, MAKELPARAM(point.x, point.y));
}

// Any missing link gives false: no partner or no window for it, an entity without a counterpart,
// or a counterpart that has no row.
bool CMultiTreeEx::CounterpartSelected(const CEntityItem* item) const
{
    if (!item || !partner || !::IsWindow(partner->m_hWnd) || !item->counterpart || !item->counterpart->treeItem)
        return false;
    return (partner->GetItemState(item->counterpart->treeItem, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

void CMultiTreeEx::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = CDRF_DODEFAULT;
    // While the tree is being updated the default reply stands, so no item stage is requested and
    // rows get the control's plain colours.
    if (isUpdating)
        return;
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(pNMHDR);
    const CAppSettings* settings = GetAppSettings();
    const auto* item = reinterpret_cast<const CEntityItem*>(draw->nmcd.lItemlParam);
    switch (draw->nmcd.dwDrawStage) {
    // Without this reply the control would not send the item stages below.
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT: {
        if (!item)
            return;
        LRESULT reply = CDRF_DODEFAULT;
        if (item->treeItem && (GetItemState(item->treeItem, TVIS_SELECTED) & TVIS_SELECTED)) {
            if (settings)
                draw->clrTextBk = settings->GetTreeSelColor();
            // Only a selected row of the inactive tree asks for the postpaint stage; a selected
            // row of the active tree gets no line.
            if (!isActive && CounterpartSelected(item))
                reply = CDRF_NOTIFYPOSTPAINT;
        }
        // Zero stands for no state colour and leaves the control's text colour alone.
        int colour = 0;
        switch (item->state) {
        case kEntityStateSame: colour = 1; break;
        case kEntityStateIsolated: colour = 13; break;
        case kEntityStateDifferent: colour = 5; break;
        default: break;
        }
        if (colour && settings) {
            // The flag is OR-ed in, because a plain assignment would lose the postpaint request
            // made above.
            const COLORREF text = settings->GetStyleColor(4, colour);
            if (text != draw->clrText) {
                draw->clrText = text;
                reply |= CDRF_NEWFONT;
            }
        }
        *pResult = reply;
        return;
    }
    // The label rectangle's bottom edge is exclusive: with bottom at 40 the line is drawn at y 39,
    // the label's last pixel row.
    case CDDS_ITEMPOSTPAINT: {
        CRect text;
        if (!item || !item->treeItem || !CounterpartSelected(item) || !GetItemRect(item->treeItem, &text, TRUE))
            return;
        // A line along the bottom of the label marks the row linked to the selection.
        if (CDC* dc = CDC::FromHandle(draw->nmcd.hdc))
            dc->FillSolidRect(text.left, text.bottom - 1, text.Width(), 1,
                              settings ? settings->GetTreeLinkedSelColor() : RGB(23, 132, 23));
        return;
    }
    default:
        return;
    }
}

// With either tree empty there is no pair of rows to repaint.
void CMultiTreeEx::OnSelChangedRepaintPartner(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (isUpdating || !partner || !::IsWindow(partner->m_hWnd) || !GetRootItem() || !partner->GetRootItem())
        return;
    RepaintCounterparts(pNMHDR, TRUE);
}

// The nonzero reply keeps the control from its own double-click action, so the row does not also
// expand or collapse.
void CMultiTreeEx::OnDblClk(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 1;
    if (CWnd* pane = GetOwnerPane())
        pane->SendMessage(WM_ENTITY_ACTIVATE, 0, 0);
}

// ---- The view ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMultiTreeExView, CView)

BEGIN_MESSAGE_MAP(CMultiTreeExView, CView)
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CMultiTreeExView::CMultiTreeExView() = default;
CMultiTreeExView::~CMultiTreeExView() = default;

void CMultiTreeExView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // The view may be initialised more than once; the tree is created only the first time.
    if (m_tree.m_hWnd)
        return;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | TVS_HASBUTTONS | TVS_HASLINES |
                        TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS;
    if (m_tree.Create(style, CRect(0, 0, 0, 0), this, kTreeId)) {
        m_tree.ShowScrollBar(SB_BOTH, TRUE);
        // The tree's own bars stay, disabled while there is nothing to scroll: they lie
        // outside the view, and without them the tree's rows would run on under the
        // pane's shared bars, its last row out of reach.
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO keep{};
            keep.cbSize = sizeof keep;
            keep.fMask = SIF_DISABLENOSCROLL;
            ::SetScrollInfo(m_tree.m_hWnd, bar, &keep, FALSE);
        }
    }
    CRect client;
    GetClientRect(&client);
    // The tree was created with an empty rectangle, so it is given its size here without waiting
    // for the next WM_SIZE.
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
}

// The tree covers the whole client area, which leaves nothing to paint.
void CMultiTreeExView::OnDraw(CDC*) {}

void CMultiTreeExView::OnSize(UINT nType, int cx, int cy)
{
    Default();
    if (nType == SIZE_MINIMIZED || !m_tree.m_hWnd)
        return;
    // With bars 17 pixels thick, a 300 by 200 view gets a 317 by 217 tree, whose rows then fill
    // exactly the visible 300 by 200.
    m_tree.MoveWindow(0, 0, cx + GetSystemMetrics(SM_CXHSCROLL), cy + GetSystemMetrics(SM_CYHSCROLL), TRUE);
}

BOOL CMultiTreeExView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // The cast to WORD keeps the bits of a negative delta: -120 travels as 0xFF88 and is read back
    // as a signed short.
    if (m_tree.m_hWnd)
        m_tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, static_cast<WORD>(zDelta)), MAKELPARAM(pt.x, pt.y));
    return FALSE;
}

// The pick modes are looked up on the parent's parent. Compare picking wins when both modes are
// on, and TRUE stops further processing that would put the ordinary pointer back.
BOOL CMultiTreeExView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CWnd* parent = GetParent();
    const auto* modes = dynamic_cast<const IEntityPickModes*>(parent ? parent->GetParent() : nullptr);
    if (modes && (modes->IsComparePicking() || modes->IsAligning())) {
        ::SetCursor(::LoadCursorW(nullptr, modes->IsComparePicking() ? IDC_HELP : IDC_HAND));
        return TRUE;
    }
    return static_cast<BOOL>(Default());
}

/*
 * Keeps MDI documents as plain child windows of a client managed here. Two lists hold its state:
 * the order of use, whose front is the active child, and the tab groups, which decide where a
 * child is shown. A child's LoadFrame makes its window and then adds it to the client; its
 * WM_DESTROY takes it out again. Requests to activate, from the frame's methods or from messages,
 * end in Activate, which reorders, selects the tab and lays out before it tells the children.
 * Relayout alone sizes, shows and hides the children, so a change of tabs or groups must be
 * followed by it.
 */
#include "platform/ui/frames/MDIFrameWnd.h"

#include <algorithm>

#include "platform/base/DocTemplate.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/frames/DockablePane.h"
#include "platform/ui/frames/MFCTabCtrl.h"

IMPLEMENT_DYNAMIC(CMDIClientWnd, CWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWndEx, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWndEx, CMDIChildWnd)

// ---- CMDIClientWnd ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIClientWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_MDIACTIVATE, &CMDIClientWnd::OnMDIActivateMessage)
    ON_MESSAGE(WM_MDIGETACTIVE, &CMDIClientWnd::OnMDIGetActive)
    ON_MESSAGE(WM_MDINEXT, &CMDIClientWnd::OnMDINextMessage)
END_MESSAGE_MAP()

CMDIClientWnd::CMDIClientWnd() = default;
CMDIClientWnd::~CMDIClientWnd() = default;

CMDIChildWnd* CMDIClientWnd::GetActive() const
{
    return m_order.empty() ? nullptr : m_order.front();
}

CMFCTabCtrl* CMDIClientWnd::GroupOf(HWND hWnd) const
{
    for (CMFCTabCtrl* group : m_groups)
        if (group->GetTabFromHwnd(hWnd) >= 0)
            return group;
    return nullptr;
}

CMFCTabCtrl* CMDIClientWnd::AddGroup(int iPos)
{
    auto* group = new CMFCTabCtrl(this);
    // The tab bar deletes itself with its window (PostNcDestroy).
    if (!group->CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), this, 0)) 
        return nullptr;
    iPos = std::clamp(iPos, 0, static_cast<int>(m_groups.size()));
    m_groups.insert(m_groups.begin() + iPos, group);
    return group;
}

void CMDIClientWnd::AddChild(CMDIChildWnd* pChild)
{
    if (std::find(m_order.begin(), m_order.end(), pChild) != m_order.end())
        return;
    // A new child goes to the back, so the document in use stays active until the new one is
    // activated; only in an empty client does it land at the front.
    m_order.push_back(pChild);
    // The tab joins the active child's group. The first child finds only itself, which is in no
    // group yet, and so takes the first group or has one made.
    CMFCTabCtrl* group = GetActive() ? GroupOf(GetActive()->m_hWnd) : nullptr;
    if (group == nullptr)
        group = m_groups.empty() ? AddGroup(0) : m_groups.front();
    if (group)
        group->InsertTab(pChild->m_hWnd);
    Relayout();
}

void CMDIClientWnd::DropEmptyGroups()
{
    // The last group stays, empty or not.
    for (std::size_t i = 0; i < m_groups.size() && m_groups.size() > 1;) {
        if (m_groups[i]->GetTabsNum() == 0) {
            // The pointer leaves the list before DestroyWindow, which deletes the tab bar; i
            // stays, since the next group has moved into its place.
            CMFCTabCtrl* group = m_groups[i];
            m_groups.erase(m_groups.begin() + static_cast<std::ptrdiff_t>(i));
            group->DestroyWindow();
        } else {
            ++i;
        }
    }
}

void CMDIClientWnd::RemoveChild(CMDIChildWnd* pChild)
{
    auto it = std::find(m_order.begin(), m_order.end(), pChild);
    if (it == m_order.end())
        return;
    const bool wasActive = it == m_order.begin();
    const bool wasTold = pChild == m_pToldActive;
    if (wasTold)
        m_pToldActive = nullptr;
    m_order.erase(it);
    if (CMFCTabCtrl* group = GroupOf(pChild->m_hWnd))
        group->RemoveTab(pChild->m_hWnd);
    DropEmptyGroups();
    if (m_bDestroying)
        return;
    if (wasActive) {
        CMDIChildWnd* next = GetActive();
        // The leaving child hears of its deactivation only if it was told it was active.
        // m_pToldActive is already null by now, so Activate below does not send it the message
        // again.
        if (wasTold)
            ::SendMessageW(pChild->m_hWnd, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pChild->m_hWnd),
                         reinterpret_cast<LPARAM>(next ? next->m_hWnd : nullptr));
        if (next) {
            Activate(next);
        } else if (auto* frame = dynamic_cast<CMDIFrameWnd*>(GetParentFrame())) {
            frame->OnUpdateFrameMenu(nullptr);
            frame->OnUpdateFrameTitle(TRUE);
        }
    }
    Relayout();
}

// May be called for a child that is active already: the messages are then skipped, but tab,
// layout, menu, title and focus are brought up to date. NewGroup and MoveToNextGroup rely on this
// after moving a tab.
void CMDIClientWnd::Activate(CMDIChildWnd* pChild)
{
    if (pChild == nullptr || !::IsWindow(pChild->m_hWnd))
        return;
    CMDIChildWnd* previous = m_pToldActive;
    if (std::find(m_order.begin(), m_order.end(), pChild) == m_order.end())
        m_order.insert(m_order.begin(), pChild);
    auto it = std::find(m_order.begin(), m_order.end(), pChild);
    // Moves the child to the front and keeps the others in order: A B C with C activated becomes C
    // A B.
    std::rotate(m_order.begin(), it, it + 1);
    if (CMFCTabCtrl* group = GroupOf(pChild->m_hWnd))
        group->SetActiveTab(group->GetTabFromHwnd(pChild->m_hWnd));
    pChild->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Relayout();
    if (previous != pChild) {
        // Set before the messages go out, so a handler that activates the same child again starts
        // no second round.
        m_pToldActive = pChild;
        HWND hOld = previous ? previous->m_hWnd : nullptr;
        // To a child, WM_MDIACTIVATE carries the window losing activation in wParam and the one
        // gaining it in lParam; the old child hears first.
        if (previous && ::IsWindow(hOld))
            ::SendMessageW(hOld, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hOld),
                         reinterpret_cast<LPARAM>(pChild->m_hWnd));
        ::SendMessageW(pChild->m_hWnd, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hOld),
                     reinterpret_cast<LPARAM>(pChild->m_hWnd));
    }
    if (!::IsWindow(pChild->m_hWnd))
        return;
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(GetParentFrame())) {
        frame->OnUpdateFrameMenu(pChild->m_hMenuShared);
        frame->OnUpdateFrameTitle(TRUE);
    }
    if (CView* view = pChild->GetActiveView())
        view->SetFocus();
}

void CMDIClientWnd::ActivateNext(BOOL bPrevious)
{
    if (m_order.size() < 2)
        return;
    if (bPrevious) {
        Activate(m_order.back());
        return;
    }
    CMDIChildWnd* current = m_order.front();
    // From A B C this gives B A C, and the rotation below makes it B C A. Going back then
    // activates A from the end and restores A B C.
    Activate(m_order[1]);
    // The one left goes to the end, so repeating walks every child.
    auto it = std::find(m_order.begin(), m_order.end(), current);
    // Activation runs message handlers that may have taken the old child out, so it is looked up
    // anew and may be missing.
    if (it != m_order.end())
        std::rotate(it, it + 1, m_order.end());
}

void CMDIClientWnd::EnableTabs(BOOL bEnable, const CMDITabInfo& info)
{
    m_bTabs = bEnable;
    m_tabInfo = info;
    Relayout();
}

BOOL CMDIClientWnd::NewGroup(BOOL bVert)
{
    CMDIChildWnd* active = GetActive();
    CMFCTabCtrl* group = active ? GroupOf(active->m_hWnd) : nullptr;
    if (!m_bTabs || group == nullptr || group->GetTabsNum() < 2)
        return FALSE;
    // The groups lie side by side in one direction.
    if (m_groups.size() > 1 && m_bVertGroups != bVert)
        return FALSE;
    m_bVertGroups = bVert;
    int index = static_cast<int>(std::find(m_groups.begin(), m_groups.end(), group) - m_groups.begin());
    CMFCTabCtrl* created = AddGroup(index + 1);
    if (created == nullptr)
        return FALSE;
    // The tab leaves its old group first, since GroupOf returns the first group that holds the
    // window.
    group->RemoveTab(active->m_hWnd);
    created->InsertTab(active->m_hWnd);
    Activate(active);
    return TRUE;
}

BOOL CMDIClientWnd::MoveToNextGroup(BOOL bNext)
{
    CMDIChildWnd* active = GetActive();
    CMFCTabCtrl* group = active ? GroupOf(active->m_hWnd) : nullptr;
    if (group == nullptr)
        return FALSE;
    auto index = std::find(m_groups.begin(), m_groups.end(), group) - m_groups.begin();
    // Signed, so that going back from the first group gives -1 and is refused; there is no
    // wrapping round.
    auto target = bNext ? index + 1 : index - 1;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(m_groups.size()))
        return FALSE;
    group->RemoveTab(active->m_hWnd);
    m_groups[static_cast<std::size_t>(target)]->InsertTab(active->m_hWnd);
    DropEmptyGroups();
    Activate(active);
    return TRUE;
}

DWORD CMDIClientWnd::GetAllowedItems() const
{
    CMDIChildWnd* active = GetActive();
    CMFCTabCtrl* group = active ? GroupOf(active->m_hWnd) : nullptr;
    if (!m_bTabs || group == nullptr)
        return 0;
    // One group of two tabs allows both kinds of new group (0x0003). With two vertical groups and
    // the active tab among three in the first, the result is 0x0009: another vertical group, or a
    // move to the next.
    DWORD items = 0;
    if (group->GetTabsNum() > 1) {
        if (m_groups.size() == 1 || m_bVertGroups)
            items |= AFX_MDI_CREATE_VERT_GROUP;
        if (m_groups.size() == 1 || !m_bVertGroups)
            items |= AFX_MDI_CREATE_HORZ_GROUP;
    }
    auto index = std::find(m_groups.begin(), m_groups.end(), group) - m_groups.begin();
    if (index > 0)
        items |= AFX_MDI_CAN_MOVE_PREV;
    if (index + 1 < static_cast<std::ptrdiff_t>(m_groups.size()))
        items |= AFX_MDI_CAN_MOVE_NEXT;
    return items;
}

// Gives each group an equal share of the client area, and its children what is left below the tab
// strip. Within a group only the child of the active tab is shown, so two groups can show two
// documents at once.
void CMDIClientWnd::Relayout()
{
    if (!::IsWindow(m_hWnd))
        return;
    CRect rc;
    GetClientRect(&rc);
    const int count = std::max<int>(1, static_cast<int>(m_groups.size()));
    for (int g = 0; g < static_cast<int>(m_groups.size()); ++g) {
        CMFCTabCtrl* group = m_groups[static_cast<std::size_t>(g)];
        CRect area = rc;
        if (m_bVertGroups) {
            // Multiplying before dividing leaves no gaps: a width of 1001 in two groups gives 0 to
            // 500 and 500 to 1001.
            area.left = rc.left + rc.Width() * g / count;
            area.right = rc.left + rc.Width() * (g + 1) / count;
        } else {
            area.top = rc.top + rc.Height() * g / count;
            area.bottom = rc.top + rc.Height() * (g + 1) / count;
        }
        CRect body = area;
        if (m_bTabs) {
            // The strip is cut to the area, so in a very low client the body becomes empty rather
            // than turned inside out.
            CRect strip(area.left, area.top, area.right, std::min(area.bottom, area.top + group->GetBarHeight()));
            group->MoveWindow(&strip);
            group->ShowWindow(SW_SHOWNA);
            group->Invalidate();
            body.top = strip.bottom;
        } else {
            group->ShowWindow(SW_HIDE);
        }
        for (int t = 0; t < group->GetTabsNum(); ++t) {
            CWnd* child = group->GetTabWnd(t);
            if (child == nullptr)
                continue;
            CRect current;
            child->GetWindowRect(&current);
            ScreenToClient(&current);
            // A child already in place is spared a needless move and repaint. Hidden children are
            // sized too, so they have the right size when their tab is chosen.
            if (current != body)
                child->MoveWindow(&body);
            child->ShowWindow(t == group->GetActiveTab() ? SW_SHOWNA : SW_HIDE);
        }
    }
}

void CMDIClientWnd::OnDestroy()
{
    // A window gets WM_DESTROY before its children do, so the flag is up by the time the child
    // frames call RemoveChild.
    m_bDestroying = true;
    CWnd::OnDestroy();
}

void CMDIClientWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    Relayout();
}

LRESULT CMDIClientWnd::OnMDIActivateMessage(WPARAM wParam, LPARAM)
{
    // To the client, wParam names the child to activate. A window that is not a child frame
    // becomes null here, which Activate ignores.
    Activate(dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam))));
    return 0;
}

// lParam may point to a BOOL for the maximised state, which is TRUE whenever a child is active, as
// children fill their group.
LRESULT CMDIClientWnd::OnMDIGetActive(WPARAM, LPARAM lParam)
{
    if (lParam)
        *reinterpret_cast<BOOL*>(lParam) = GetActive() != nullptr;
    CMDIChildWnd* active = GetActive();
    return reinterpret_cast<LRESULT>(active ? active->m_hWnd : nullptr);
}

LRESULT CMDIClientWnd::OnMDINextMessage(WPARAM, LPARAM lParam)
{
    ActivateNext(lParam != 0);
    return 0;
}

// ---- CMDIFrameWnd -----------------------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    m_pClient = new CMDIClientWnd;
    if (!m_pClient->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST)) {
        m_pClient = nullptr;
        return FALSE;
    }
    m_hWndMDIClient = m_pClient->m_hWnd;
    return TRUE;
}

CWnd* CMDIFrameWnd::GetLayoutClient()
{
    return m_pClient && ::IsWindow(m_pClient->m_hWnd) ? m_pClient : nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    // The stored handle tells whether the client still lives without reading the client object,
    // which is deleted with its window.
    CMDIChildWnd* active = m_pClient && ::IsWindow(m_hWndMDIClient) ? m_pClient->GetActive() : nullptr;
    if (pbMaximized)
        *pbMaximized = active != nullptr;
    return active;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    if (m_pClient)
        m_pClient->Activate(dynamic_cast<CMDIChildWnd*>(pWndActivate));
}

void CMDIFrameWnd::MDINext()
{
    if (m_pClient)
        m_pClient->ActivateNext(FALSE);
}

void CMDIFrameWnd::MDIPrev()
{
    if (m_pClient)
        m_pClient->ActivateNext(TRUE);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* active = MDIGetActive();
    return active ? static_cast<CFrameWnd*>(active) : this;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        if (!::IsWindowEnabled(m_hWnd))
            return FALSE;
        // The active document's keys first, then the main frame's own.
        CMDIChildWnd* active = MDIGetActive();
        if (active && TranslateAccelerator(active->m_hAccelTable, pMsg))
            return TRUE;
        if (TranslateAccelerator(m_hAccelTable, pMsg))
            return TRUE;
        return FALSE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return dyvex::RouteMDIFrameCmdMsg(this, MDIGetActive(), AfxGetApp(), nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CFrameWnd::OnUpdateFrameTitle(bAddToTitle);
}

BOOL CMDIFrameWnd::EnableMDITabs(BOOL bEnable)
{
    return EnableMDITabbedGroups(bEnable, CMDITabInfo());
}

BOOL CMDIFrameWnd::EnableMDITabbedGroups(BOOL bEnable, const CMDITabInfo& params)
{
    if (m_pClient == nullptr)
        return FALSE;
    m_pClient->EnableTabs(bEnable, params);
    RecalcLayout();
    return TRUE;
}

BOOL CMDIFrameWnd::MDITabNewGroup(BOOL bVert)
{
    return m_pClient ? m_pClient->NewGroup(bVert) : FALSE;
}

BOOL CMDIFrameWnd::MDITabMoveToNextGroup(BOOL bNext)
{
    return m_pClient ? m_pClient->MoveToNextGroup(bNext) : FALSE;
}

const std::vector<CMFCTabCtrl*>& CMDIFrameWnd::GetMDITabGroups() const
{
    // Gives a frame without a client a valid reference to return; otherwise callers see the
    // client's live list, which changes as groups come and go.
    static const std::vector<CMFCTabCtrl*> none;
    return m_pClient ? m_pClient->GetGroups() : none;
}

DWORD CMDIFrameWnd::GetMDITabsContextMenuAllowedItems()
{
    return m_pClient ? m_pClient->GetAllowedItems() : 0;
}

BOOL CMDIFrameWnd::OnShowMDITabContextMenu(CPoint, DWORD, BOOL)
{
    // No menu is shown here; a derived frame can override this to show one from the allowed items.
    return FALSE;
}

CMDIFrameWndEx::CMDIFrameWndEx() = default;

// ---- CMDIChildWnd -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_MDIACTIVATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    auto* main = dynamic_cast<CMDIFrameWnd*>(pParentWnd ? pParentWnd : AfxGetMainWnd());
    if (main == nullptr || main->GetMDIClient() == nullptr) {
        // As when creation fails, the frame object goes (PostNcDestroy deletes it).
        PostNcDestroy();
        return FALSE;
    }
    m_nIDHelp = nIDResource;
    CString title;
    if (title.LoadString(nIDResource)) {
        // Only the part before the first newline is the title: "Sheet\nSht" gives "Sheet".
        int nl = title.Find(L'\n');
        m_strTitle = nl < 0 ? title : title.Left(nl);
    }
    if (pContext && pContext->m_pNewDocTemplate) {
        m_hMenuShared = pContext->m_pNewDocTemplate->m_hMenuShared;
        m_hAccelTable = pContext->m_pNewDocTemplate->m_hAccelTable;
    }
    // Caption, border and visibility bits are dropped: the child fills its group, and Relayout
    // shows it when its tab is the active one.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (dwDefaultStyle & (FWS_ADDTOTITLE | FWS_PREFIXTITLE));
    CMDIClientWnd* client = main->GetMDIClient();
    CRect rc;
    client->GetClientRect(&rc);
    if (!CreateEx(0, nullptr, m_strTitle, style, rc, client, 0, pContext))
        return FALSE;
    LoadFrameIcons(nIDResource);
    // Needs the window to exist, since the tab groups know a child by its handle.
    client->AddChild(this);
    return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return dynamic_cast<CMDIFrameWnd*>(GetParentFrame());
}

void CMDIChildWnd::MDIActivate()
{
    if (CMDIFrameWnd* main = GetMDIFrame())
        main->MDIActivate(this);
}

void CMDIChildWnd::ActivateFrame(int)
{
    MDIActivate();
    if (CView* view = GetActiveView())
        view->SetFocus();
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    return CWnd::PreTranslateMessage(pMsg);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* doc = GetActiveDocument();
    CString title = (bAddToTitle && doc) ? doc->GetTitle() : m_strTitle;
    CString current;
    GetWindowText(current);
    if (current != title)
        SetWindowText(title);
    CMDIFrameWnd* main = GetMDIFrame();
    // The main title is refreshed only for the active child; a background document changes just
    // its own window text.
    if (main && main->MDIGetActive() == this)
        main->OnUpdateFrameTitle(TRUE);
}

// Passes the change on to the view, which is given as both the view activated and the one
// deactivated, so it learns nothing of the other child's view.
void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd*, CWnd*)
{
    if (CView* view = GetActiveView())
        view->OnActivateView(bActivate, view, view);
}

void CMDIChildWnd::OnDestroy()
{
    // Comes before the base class, while the handle is still valid: RemoveChild finds the tab by
    // it and may send this window its deactivation.
    if (CMDIFrameWnd* main = GetMDIFrame(); main && main->GetMDIClient())
        main->GetMDIClient()->RemoveChild(this);
    CFrameWnd::OnDestroy();
}

CMDIChildWndEx::CMDIChildWndEx() = default;

CString CMDIChildWndEx::GetDocumentName(CObject**)
{
    CDocument* doc = GetActiveDocument();
    return doc ? doc->GetPathName() : CString();
}

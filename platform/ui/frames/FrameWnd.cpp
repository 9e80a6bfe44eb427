/*
 * Builds a frame window from its resources, keeps its bars and client area laid out, and turns
 * keys, menus and close requests into commands and document checks. Sizing, docking and bar
 * visibility all end in RecalcLayout, which has LayoutBars compute every rectangle from the child
 * windows and m_dockRows before it moves anything. Handles in m_dockRows may outlive their
 * windows, so they are tested before use and purged by UndockControlBar. LoadFrame must have the
 * menu ready before it creates the window, because OnCreate runs inside that call and puts the
 * menu in a bar. The frame object ends with its window, in PostNcDestroy.
 */
#include "platform/ui/frames/FrameWnd.h"

#include <algorithm>
#include <vector>

#include "platform/base/Accel.h"
#include "platform/base/CmdUI.h"
#include "platform/base/DocTemplate.h"
#include "platform/base/MessageMap.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Module.h"
#include "platform/base/Resources.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/frames/ControlBar.h"
#include "platform/ui/frames/MFCMenuBar.h"
#include "platform/ui/gdi/Icons.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

// ---- CWnd::GetParentFrame ---------------------------------------------------------------

CFrameWnd* CWnd::GetParentFrame() const
{
    // Only the chain of parents counts: a top-level window's owner is not its frame.
    for (HWND h = m_hWnd; h && (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD);) {
        // The walk steps up before it tests, so a frame that is itself a child window gets the
        // frame around it, not itself. The loop condition then looks at the style of the window
        // just reached and stops after the first one without WS_CHILD.
        h = ::GetParent(h);
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h)))
            return frame;
    }
    return nullptr;
}

// ---- Menu update pass -------------------------------------------------------------------

namespace {

// Writes the state an update handler gives into the menu item at its position.
class MenuItemCmdUI : public CCmdUI {
public:
    explicit MenuItemCmdUI(HMENU menu) : m_menu(menu) {}
    void Enable(BOOL bOn) override
    {
        EnableMenuItem(m_menu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
        CCmdUI::Enable(bOn);
    }
    void SetCheck(int nCheck) override
    {
        // A menu has no third check state, so any nonzero value, the indeterminate 2 included,
        // shows as a plain check mark.
        CheckMenuItem(m_menu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
        CCmdUI::SetCheck(nCheck);
    }
    void SetRadio(BOOL bOn) override
    {
        // Only the type flags are read, changed and written back, so the item keeps its text and
        // its other type bits. An item that can't be read still gets its check state below.
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        if (GetMenuItemInfoW(m_menu, m_nIndex, TRUE, &info)) {
            info.fType = bOn ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
            SetMenuItemInfoW(m_menu, m_nIndex, TRUE, &info);
        }
        CheckMenuItem(m_menu, m_nIndex, MF_BYPOSITION | (bOn ? MF_CHECKED : MF_UNCHECKED));
        CCmdUI::SetRadio(bOn);
    }
    void SetText(LPCTSTR lpszText) override
    {
        // ModifyMenuW replaces the item's state along with its text. The grey and check bits are
        // carried over, or a handler that disables or checks the item and then sets its text would
        // lose the earlier change.
        UINT state = GetMenuState(m_menu, m_nIndex, MF_BYPOSITION);
        if (state == static_cast<UINT>(-1))
            return;
        state &= MF_GRAYED | MF_DISABLED | MF_CHECKED;
        ModifyMenuW(m_menu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
        CCmdUI::SetText(lpszText);
    }

private:
    // Borrowed from the caller; the object lives for one item of one update pass.
    HMENU m_menu;
};

// Visits the windows below hwnd, but not hwnd itself, each parent before its children and siblings
// in z-order. With children A and B, and A1 inside A, the order is A, A1, B.
void SendToDescendants(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Window trees are shallow and made by the program; an explicit stack still keeps
    // the walk free of recursion.
    std::vector<HWND> pending;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        pending.push_back(child);
    // The stack is popped from the back, so siblings go in reversed to come out in their own
    // order.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        HWND h = pending.back();
        pending.pop_back();
        // A handler run earlier in the walk may have destroyed a window that was still waiting
        // here.
        if (!IsWindow(h))
            continue;
        SendMessageW(h, message, wParam, lParam);
        // Children are collected after the message has been handled, so windows the handler has
        // just created are visited too.
        std::vector<HWND> children;
        for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// Returns the text before the first newline: "Editor\nText" gives "Editor". A string without a
// newline comes back whole, and a missing resource gives an empty string.
CString FirstDocStringPart(UINT nID)
{
    CString text;
    if (!text.LoadString(nID))
        return CString();
    int nl = text.Find(L'\n');
    return nl < 0 ? text : text.Left(nl);
}

}  // namespace

void dyvex::ui::UpdateMenuItems(CCmdTarget* pTarget, HMENU hMenu, BOOL bDisableIfNoHndler)
{
    if (pTarget == nullptr || !IsMenu(hMenu))
        return;
    // The count is read again on each turn because an update handler may remove items, or even add
    // some. Items beyond the first count wait for the next pass, and a menu that shrinks ends the
    // loop early.
    const int count = GetMenuItemCount(hMenu);
    for (int i = 0; i < count && i < GetMenuItemCount(hMenu); ++i) {
        UINT id = GetMenuItemID(hMenu, i);
        // Separators are not commands; submenus are updated when they open.
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;
        MenuItemCmdUI state(hMenu);
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(count);
        state.m_pMenu = CMenu::FromHandle(hMenu);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// ---- CControlBar --------------------------------------------------------------------------

namespace {
// Registered messages have a number range of their own, so this one can't clash with the WM_USER
// or WM_APP messages of a derived bar.
const UINT kRelayoutFrame = RegisterWindowMessageW(L"DyvexControlBarRelayout");
}  // namespace

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
    ON_WM_SHOWWINDOW()
    ON_REGISTERED_MESSAGE(kRelayoutFrame, &CControlBar::OnRelayoutFrame)
END_MESSAGE_MAP()

void CControlBar::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CWnd::OnShowWindow(bShow, nStatus);
    // The message comes before the change: the layout follows it.
    if (!m_bRelayoutPosted && dynamic_cast<CFrameWnd*>(GetParent())) {
        // The flag merges requests: several show or hide changes before the posted message arrives
        // cause one layout.
        m_bRelayoutPosted = true;
        PostMessage(kRelayoutFrame, 0, 0);
    }
}

LRESULT CControlBar::OnRelayoutFrame(WPARAM, LPARAM)
{
    // Cleared before the layout runs, so that a visibility change made during the layout can post
    // a new request.
    m_bRelayoutPosted = false;
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        frame->RecalcLayout();
    return 0;
}

CControlBar::CControlBar() = default;

// By default a bar asks for the size it already has. CreateBarWindow starts bars at zero size, so
// a bar gets no height from the layout until it is sized or its class overrides this.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    CRect rc;
    GetWindowRect(&rc);
    return CSize(rc.Width(), rc.Height());
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    // An owner frame set explicitly wins over the frame found through the parents.
    return m_pOwnerFrame ? m_pOwnerFrame : GetParentFrame();
}

BOOL CControlBar::CreateBarWindow(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // Of dwStyle only WS_VISIBLE reaches the window. The empty rectangle is enough because the
    // layout below places the bar.
    if (!CWnd::CreateEx(0, nullptr, L"", WS_CHILD | (dwStyle & WS_VISIBLE), CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    return TRUE;
}

void CControlBar::ShowPane(BOOL bShow, BOOL, BOOL)
{
    if (!::IsWindow(m_hWnd))
        return;
    // This reads the bar's own visible bit. IsWindowVisible would also report FALSE for a shown
    // bar whose frame is still hidden. SW_SHOWNA shows the bar without activating it.
    const bool shown = (GetStyle() & WS_VISIBLE) != 0;
    if (shown != (bShow != FALSE))
        ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        frame->RecalcLayout();
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Here the state of the parents counts as well: a bar the user can't see needs no update. For
    // this message wParam says whether commands without a handler are disabled.
    if (!IsWindowVisible())
        return 0;
    if (CFrameWnd* target = GetDockingFrame())
        OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    return 0;
}

// ---- CFrameWnd ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The bar is deleted before the menu it was given is destroyed. A bar the program supplied is
    // only forgotten.
    if (m_bOwnsMenuBar)
        delete m_pMenuBar;
    m_pMenuBar = nullptr;
    if (m_bOwnsMenu && m_hMenuDefault)
        DestroyMenu(m_hMenuDefault);
    for (HICON& icon : m_hIcons) {
        if (icon)
            DestroyIcon(icon);
        icon = nullptr;
    }
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    m_strTitle = FirstDocStringPart(nIDResource);
    // A menu or accelerator table set before the call is kept. Such a menu is not marked as owned,
    // so the destructor leaves it alone.
    if (m_hMenuDefault == nullptr) {
        m_hMenuDefault = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
        m_bOwnsMenu = m_hMenuDefault != nullptr;
    }
    if (m_hAccelTable == nullptr)
        m_hAccelTable = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
    HWND parent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    // No menu is passed here, since a top-level frame shows it in a menu bar. After a failure
    // nothing touches the members, because the destroyed window may already have taken the frame
    // object with it.
    if (!CreateEx(0, nullptr, m_strTitle, dwDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, parent, nullptr, pContext))
        return FALSE;
    LoadFrameIcons(nIDResource);
    return TRUE;
}

// The resource's icon is the frame's, as its menu and accelerators are: the document
// tabs and the desktop show it.
void CFrameWnd::LoadFrameIcons(UINT nIDResource)
{
    // Either icon being set means they were loaded before; loading again would lose handles the
    // frame must destroy.
    if (m_hIcons[0] != nullptr || m_hIcons[1] != nullptr)
        return;
    // Index 0 is the small size and index 1 the big one, so the loop index also serves as the
    // big-icon flag of SetIcon.
    const int sizes[2][2] = {{GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)},
                             {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}};
    for (int big = 0; big < 2; ++big) {
        // Without LR_SHARED each handle is the frame's own and is destroyed in the destructor. A
        // module without this icon leaves the entry null, and the window keeps the icon it had.
        m_hIcons[big] = static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource),
                                                      IMAGE_ICON, sizes[big][0], sizes[big][1], 0));
        if (m_hIcons[big])
            SetIcon(m_hIcons[big], big);
    }
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // This is the context LoadFrame passed to CreateEx. It may be null, which OnCreateClient
    // accepts. Returning -1 from here makes the window creation fail.
    auto* context = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (!OnCreateClient(lpCreateStruct, context))
        return -1;
    // A top-level frame shows its menu in a bar of its own.
    if (m_hMenuDefault && !(GetStyle() & WS_CHILD)) {
        auto* bar = new CMFCMenuBar;
        // Create leads to SetMenuBar, which clears m_bOwnsMenuBar, so ownership can be recorded
        // only after it returns. If the bar can't be made, the frame carries on without one.
        if (!bar->Create(this)) {
            delete bar;
        } else {
            // Creating the bar made it the frame's menu bar (SetMenuBar).
            m_bOwnsMenuBar = m_pMenuBar == bar;
            m_pMenuBar->SetMenu(m_hMenuDefault);
        }
    }
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A frame without a view class is valid and simply gets no view.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return nullptr;
    // The class comes from runtime information, so the result may be null or something other than
    // a window. Deleting it covers both cases. Auto-delete is set before Create because a failing
    // Create already relies on it.
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (view == nullptr) {
        delete object;
        return nullptr;
    }
    if (auto* v = dynamic_cast<CView*>(view))
        v->m_bAutoDelete = TRUE;
    // A view that fails to be created deletes itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return view;
}

CView* CFrameWnd::GetActiveView() const
{
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (pViewNew == old)
        return;
    // The new view is stored before anyone is told, so both handlers already see it as the active
    // one. A null pViewNew just clears the activation.
    m_pViewActive = pViewNew;
    if (!bNotify)
        return;
    if (old && ::IsWindow(old->m_hWnd))
        old->OnActivateView(FALSE, pViewNew, old);
    // The old view's handler may itself have activated another view; pViewNew is then no longer
    // active and must not be told that it is.
    if (pViewNew && m_pViewActive == pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    // GetActiveFrame is virtual, so a frame that answers with a different one also reports that
    // frame's document.
    CFrameWnd* frame = GetActiveFrame();
    CView* view = frame ? frame->GetActiveView() : nullptr;
    return view ? view->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame()
{
    return this;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
    // The view is made active without notice, because it should not hear of its activation before
    // WM_INITIALUPDATE has reached it.
    if (GetActiveView() == nullptr) {
        if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
            SetActiveView(view, FALSE);
    }
    SendToDescendants(m_hWnd, WM_INITIALUPDATE, 0, 0);
    if (!::IsWindow(m_hWnd))
        return;
    if (bMakeVisible) {
        // SetActiveView would do nothing now that the view is already active, so it is notified
        // directly. Passing the same view twice means that the frame was activated without a
        // change of view.
        ActivateFrame();
        if (CView* view = GetActiveView())
            view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // The default of -1 stands for SW_SHOW.
    ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
    if (CView* view = GetActiveView())
        view->SetFocus();
    else
        SetFocus();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // For a document "Report" in a frame titled "Editor" the result is "Report - Editor". With no
    // frame title it is "Report", and with no document, or an untitled one, "Editor".
    CString title = m_strTitle;
    CDocument* doc = GetActiveDocument();
    if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && doc && !doc->GetTitle().IsEmpty())
        title = m_strTitle.IsEmpty() ? doc->GetTitle() : doc->GetTitle() + L" - " + m_strTitle;
    // This runs on every idle update, so the caption is written only when it differs, which avoids
    // needless repainting.
    CString current;
    GetWindowText(current);
    if (current != title)
        SetWindowText(title);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt)
{
    if (m_pMenuBar)
        m_pMenuBar->SetMenu(hMenuAlt ? hMenuAlt : m_hMenuDefault);
}

CWnd* CFrameWnd::GetLayoutClient()
{
    return GetDlgItem(AFX_IDW_PANE_FIRST);
}

namespace {
// A bar and the place computed for it, in the frame's client coordinates. The bar is not owned.
struct BarPlacement {
    CControlBar* bar;
    CRect rect;
};

bool InRows(const std::vector<std::vector<HWND>>& rows, HWND h)
{
    for (const auto& row : rows)
        if (std::find(row.begin(), row.end(), h) != row.end())
            return true;
    return false;
}

// Bars never docked stack outermost (the menu bar first): top bars downwards, bottom
// bars upwards. The docked rows follow inside them, the first row outermost.
CRect LayoutBars(CWnd* frame, const std::vector<std::vector<HWND>>* dockRows,
                 std::vector<BarPlacement>* placements)
{
    // rc starts as the whole client area and loses a strip for each bar or row placed. What is
    // left is returned for the client. With placements null the function only measures.
    CRect rc;
    frame->GetClientRect(&rc);
    // Accepts a handle only while it is a direct child of this frame, belongs to a CControlBar and
    // has its own visible bit set. The last test lets the layout work before the frame itself is
    // shown.
    auto visibleBar = [frame](HWND h) -> CControlBar* {
        if (!::IsWindow(h) || ::GetParent(h) != frame->m_hWnd)
            return nullptr;
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h));
        return bar && (bar->GetStyle() & WS_VISIBLE) ? bar : nullptr;
    };
    std::vector<CControlBar*> bars;
    for (HWND h = GetWindow(frame->m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        // Docked bars are placed with their rows further down and must not get a strip here as
        // well.
        if (InRows(dockRows[0], h) || InRows(dockRows[1], h))
            continue;
        if (CControlBar* bar = visibleBar(h))
            bars.push_back(bar);
    }
    // The comparison only tells the menu bar from the rest. The sort has to be stable so that the
    // other bars keep their z-order among themselves.
    std::stable_sort(bars.begin(), bars.end(), [](CControlBar* a, CControlBar* b) {
        return (a->GetDlgCtrlID() == AFX_IDW_MENUBAR) > (b->GetDlgCtrlID() == AFX_IDW_MENUBAR);
    });
    for (CControlBar* bar : bars) {
        CSize size = bar->CalcFixedLayout(TRUE, TRUE);
        CRect place;
        // In a client area 600 high, a top bar of 24 gets 0 to 24 and a bottom bar of 20 gets 580
        // to 600, leaving 24 to 580. The clamps stop the remainder from turning inside out when
        // the window is too small. Bars without the bottom style go to the top.
        if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
            place = CRect(rc.left, std::max(rc.top, rc.bottom - size.cy), rc.right, rc.bottom);
            rc.bottom = place.top;
        } else {
            place = CRect(rc.left, rc.top, rc.right, std::min(rc.bottom, rc.top + size.cy));
            rc.top = place.bottom;
        }
        if (placements)
            placements->push_back({bar, place});
    }
    for (int edge = 0; edge < 2; ++edge) {
        for (const auto& row : dockRows[edge]) {
            std::vector<CControlBar*> shown;
            int height = 0;
            for (HWND h : row) {
                if (CControlBar* bar = visibleBar(h)) {
                    shown.push_back(bar);
                    // The tallest visible bar sets the height, and every bar in the row is given
                    // all of it.
                    height = std::max(height, static_cast<int>(bar->CalcFixedLayout(TRUE, TRUE).cy));
                }
            }
            // A row whose bars are all hidden takes no room.
            if (shown.empty())
                continue;
            int top = 0;
            if (edge == 0) {
                top = rc.top;
                rc.top = std::min(rc.bottom, rc.top + height);
            } else {
                top = std::max(rc.top, rc.bottom - height);
                rc.bottom = top;
            }
            int x = rc.left;
            // In a row 800 wide, bars of 200 and 150 get 0 to 200 and 200 to 800, since the last
            // one takes the rest. If the row is too narrow, the last bar keeps its natural width
            // and runs past the right edge. A bar reporting no width takes whatever is left.
            for (size_t i = 0; i < shown.size(); ++i) {
                const int natural = static_cast<int>(shown[i]->CalcFixedLayout(FALSE, TRUE).cx);
                int width = natural > 0 ? natural : std::max(0, rc.right - x);
                if (i + 1 == shown.size())
                    width = std::max(width, rc.right - x);
                if (placements)
                    placements->push_back({shown[i], CRect(x, top, x + width, top + height)});
                x += width;
            }
        }
    }
    return rc;
}
}  // namespace

CRect CFrameWnd::GetClientAreaRect()
{
    return LayoutBars(this, m_dockRows, nullptr);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (!::IsWindow(m_hWnd))
        return;
    std::vector<BarPlacement> placements;
    CRect rest = LayoutBars(this, m_dockRows, &placements);
    // GetWindowRect gives screen coordinates, so they are converted before the comparison. Windows
    // already in place are not moved, which saves their size messages and repainting and makes
    // repeated layouts cheap.
    for (const BarPlacement& p : placements) {
        CRect current;
        p.bar->GetWindowRect(&current);
        ScreenToClient(&current);
        if (current != p.rect)
            p.bar->MoveWindow(&p.rect);
    }
    if (CWnd* client = GetLayoutClient()) {
        CRect current;
        client->GetWindowRect(&current);
        ScreenToClient(&current);
        if (current != rest)
            client->MoveWindow(&rest);
    }
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

// ---- Docked bars --------------------------------------------------------------------------

void CFrameWnd::SetMenuBar(CMFCMenuBar* pMenuBar)
{
    if (pMenuBar == m_pMenuBar)
        return;
    // The pointer and the ownership flag change before the old bar is destroyed, so an
    // OnMenuBarDestroyed call for the old bar no longer matches and can't clear the new one.
    CMFCMenuBar* old = m_pMenuBar;
    const bool owned = m_bOwnsMenuBar;
    m_pMenuBar = pMenuBar;
    m_bOwnsMenuBar = false;
    if (old && owned) {
        // The frame's own bar gives way to the program's.
        UndockControlBar(old->m_hWnd);
        if (::IsWindow(old->m_hWnd))
            old->DestroyWindow();
        delete old;
    }
    // A bar that arrives without a menu gets the frame's default; one that already has a menu
    // keeps it.
    if (m_pMenuBar && ::IsWindow(m_pMenuBar->m_hWnd) && m_pMenuBar->GetHMenu() == nullptr && m_hMenuDefault)
        m_pMenuBar->SetMenu(m_hMenuDefault);
    RecalcLayout();
}

void CFrameWnd::OnMenuBarDestroyed(CMFCMenuBar* pMenuBar)
{
    // An owned bar keeps its pointer even after its window is gone, because the frame still has to
    // delete the object.
    if (pMenuBar == m_pMenuBar && !m_bOwnsMenuBar)
        m_pMenuBar = nullptr;
}

// Also drops handles of windows that no longer exist and then removes emptied rows, so row numbers
// obtained earlier may be out of date afterwards. A null hBar does just this cleaning.
void CFrameWnd::UndockControlBar(HWND hBar)
{
    for (auto& rows : m_dockRows) {
        for (auto& row : rows)
            row.erase(std::remove_if(row.begin(), row.end(), [hBar](HWND h) { return h == hBar || !::IsWindow(h); }),
                      row.end());
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const std::vector<HWND>& row) { return row.empty(); }),
                   rows.end());
    }
}

BOOL CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID)
{
    if (pBar == nullptr || !::IsWindow(pBar->m_hWnd) || ::GetParent(pBar->m_hWnd) != m_hWnd)
        return FALSE;
    // Zero means the bar names no edges, and its present style then decides when no dock bar is
    // given. A bar that allows only the bottom goes there with nDockBarID 0, but a request for the
    // top edge by ID returns FALSE and changes nothing.
    const DWORD allowed = pBar->GetEnabledAlignment();
    bool bottom = false;
    if (nDockBarID == AFX_IDW_DOCKBAR_BOTTOM)
        bottom = true;
    else if (nDockBarID == 0 && allowed != 0 && !(allowed & CBRS_ALIGN_TOP) && (allowed & CBRS_ALIGN_BOTTOM))
        bottom = true;
    else if (nDockBarID == 0 && allowed == 0)
        bottom = (pBar->GetBarStyle() & CBRS_ALIGN_BOTTOM) != 0;
    // An edge the bar does not take leaves it where it is.
    if (allowed != 0 && !(allowed & (bottom ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP)))
        return FALSE;
    // Leaving the old row first makes docking again a move, so the bar is never in two rows. The
    // new row goes last, which is the innermost place.
    UndockControlBar(pBar->m_hWnd);
    m_dockRows[bottom ? 1 : 0].push_back({pBar->m_hWnd});
    // The style has to match the edge, since a later call without a dock bar reads it to choose
    // one.
    DWORD style = pBar->GetBarStyle() & ~static_cast<DWORD>(CBRS_ALIGN_ANY);
    pBar->SetBarStyle(style | (bottom ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP));
    RecalcLayout();
    return TRUE;
}

BOOL CFrameWnd::DockControlBarLeftOf(CControlBar* pBar, CControlBar* pLeftOf)
{
    if (pBar == nullptr || pLeftOf == nullptr || pBar == pLeftOf || !::IsWindow(pBar->m_hWnd) ||
        ::GetParent(pBar->m_hWnd) != m_hWnd)
        return FALSE;
    BOOL bottom = FALSE;
    int row = -1;
    int index = -1;
    // pLeftOf must already be docked, and its edge becomes the edge of pBar. On failure nothing
    // has been moved yet.
    if (!GetBarDockPosition(pLeftOf, &bottom, &row, &index))
        return FALSE;
    UndockControlBar(pBar->m_hWnd);
    // Taking the bar out may have emptied (and removed) a row before pLeftOf's.
    GetBarDockPosition(pLeftOf, &bottom, &row, &index);
    auto& target = m_dockRows[bottom ? 1 : 0][static_cast<size_t>(row)];
    // The index was looked up again too: if pBar stood before pLeftOf in the same row, its removal
    // shifted pLeftOf one place left.
    target.insert(target.begin() + index, pBar->m_hWnd);
    DWORD style = pBar->GetBarStyle() & ~static_cast<DWORD>(CBRS_ALIGN_ANY);
    pBar->SetBarStyle(style | (bottom ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP));
    RecalcLayout();
    return TRUE;
}

BOOL CFrameWnd::GetBarDockPosition(const CControlBar* pBar, BOOL* pbBottom, int* pnRow, int* pnIndex) const
{
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return FALSE;
    // Edge 0 is the top and 1 the bottom. Each output is optional and is written only when the bar
    // is found.
    for (int edge = 0; edge < 2; ++edge) {
        const auto& rows = m_dockRows[edge];
        for (size_t r = 0; r < rows.size(); ++r) {
            auto it = std::find(rows[r].begin(), rows[r].end(), pBar->m_hWnd);
            if (it == rows[r].end())
                continue;
            if (pbBottom)
                *pbBottom = edge == 1;
            if (pnRow)
                *pnRow = static_cast<int>(r);
            if (pnIndex)
                *pnIndex = static_cast<int>(it - rows[r].begin());
            return TRUE;
        }
    }
    return FALSE;
}

void CFrameWnd::SetDockRows(BOOL bBottom, std::vector<std::vector<HWND>> rows)
{
    m_dockRows[bBottom ? 1 : 0] = std::move(rows);
    // The new rows may hold handles of windows that are gone, or be empty; this call clears both
    // out.
    UndockControlBar(nullptr);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (pBar)
        pBar->ShowPane(bShow, bDelay, FALSE);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // Without a status bar among the direct children the text is dropped.
    if (CWnd* bar = GetDlgItem(AFX_IDW_STATUS_BAR))
        bar->SetWindowText(lpszText);
}

void CFrameWnd::SetMessageText(UINT nID)
{
    CString text;
    // A missing string leaves the text empty, which clears the pane. Only the part before the
    // newline is shown.
    text.LoadString(nID);
    int nl = text.Find(L'\n');
    SetMessageText(nl < 0 ? text : text.Left(nl));
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    // Text in lParam takes precedence over a string ID in wParam; with both zero the idle message
    // returns.
    if (lParam)
        SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
    else
        SetMessageText(wParam ? static_cast<UINT>(wParam) : static_cast<UINT>(AFX_IDS_IDLEMESSAGE));
    return 0;
}

bool CFrameWnd::IsMainFrame() const
{
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd == this;
}

BOOL CFrameWnd::TranslateAccelerator(HACCEL hAccel, MSG* pMsg)
{
    // The high bit of GetKeyState means the key is down. The 1 in the high word of wParam marks
    // the command as coming from an accelerator, as Windows does itself.
    WORD cmd = 0;
    if (hAccel == nullptr ||
        !dyvex::MatchAccelerator(hAccel, *pMsg, &cmd, [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; }))
        return FALSE;
    // The command is tested with an update pass on its way (CWnd::OnCommand): a disabled
    // one is dropped, but the key is still taken.
    SendMessage(WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return TRUE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The range includes the WM_SYSKEY messages, so Alt combinations reach the table as well.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        // While a modal dialog runs its owner is disabled, and keys are the dialog's.
        HWND top = GetAncestorTopLevel(m_hWnd);
        if (!::IsWindowEnabled(top) || !::IsWindowEnabled(m_hWnd))
            return FALSE;
        if (TranslateAccelerator(m_hAccelTable, pMsg))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return dyvex::RouteFrameCmdMsg(this, GetActiveView(), AfxGetApp(), nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnClose()
{
    // The handle is copied because closing the documents may destroy this window and delete the
    // object. The later test must then not read a member.
    HWND self = m_hWnd;
    CWinApp* app = AfxGetApp();
    if (IsMainFrame()) {
        // The main window goes last: every modified document is asked first, and a
        // Cancel keeps everything open.
        if (app && !app->SaveAllModified())
            return;
        if (app)
            app->CloseAllDocuments(FALSE);
        if (::IsWindow(self))
            DestroyWindow();
        return;
    }
    // The document may refuse, for example when the user cancels, and the frame then stays open.
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (::IsWindow(self))
        DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // The test must come before m_pMainWnd is cleared. It also proves that there is an application
    // object. The quit message then ends the message loop.
    if (IsMainFrame()) {
        AfxGetApp()->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
    // Frames are made with new (by their template or the application) and die with
    // their window.
    delete this;
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // Focus given to the frame is passed on to the view, so that typing reaches it when the frame
    // is activated.
    if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd))
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    // The items of the system menu are not commands of this route, so their state is left to
    // Windows.
    if (bSysMenu || pPopupMenu == nullptr)
        return;
    dyvex::ui::UpdateMenuItems(this, pPopupMenu->m_hMenu, m_bAutoMenuEnable);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Refreshing on idle lets a changed document title show without the document having to tell
    // the frame.
    OnUpdateFrameTitle(TRUE);
    return 0;
}

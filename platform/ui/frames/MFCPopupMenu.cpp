/*
 * Turns a menu into toolbar buttons, lets the top-level frame edit or refuse them, rebuilds a menu
 * from the buttons, runs it and posts the chosen command to the message window. Toolbar buttons
 * come in through OpenButtonMenu, which picks the target and calls Run on a copy of the menu; a
 * frame's own menu goes through RunFrameMenu, which shows the original when nothing was edited.
 * Both need the same order: update message, import, the frame's decision, export, run. The menu in
 * progress sits in one file-wide pointer that each run saves and restores.
 */
#include "platform/ui/frames/MFCPopupMenu.h"

#include <string>

#include "platform/base/Menu.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/qt/PopupMenu.h"

IMPLEMENT_DYNAMIC(CMFCPopupMenuBar, CMFCToolBar)
IMPLEMENT_DYNAMIC(CMFCPopupMenu, CObject)

BOOL CMFCPopupMenu::s_bForceMenuFocus = TRUE;

namespace {

// Does not own the menu. Only ActiveScope writes it, so an early return from a run still restores
// the earlier value.
CMFCPopupMenu* g_active = nullptr;

// The menu being run is the active one until its run ends; a nested run gives the
// outer menu back.
struct ActiveScope {
    CMFCPopupMenu* previous;
    explicit ActiveScope(CMFCPopupMenu* menu) : previous(g_active) { g_active = menu; }
    ~ActiveScope() { g_active = previous; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;
};

// The frame whose OnShowPopupMenu sees every popup: the top-level frame of the window
// that gets the command, else the main frame.
CFrameWnd* TopFrame(CWnd* wnd)
{
    // A top-level parent that is not a frame, such as a dialog, also falls through to the main
    // window. The result is null when that is no frame either, and callers then skip the frame's
    // decision.
    if (wnd && ::IsWindow(wnd->m_hWnd)) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(wnd->GetTopLevelParent()))
            return frame;
    }
    return dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
}

}  // namespace

// ---- CMFCPopupMenuBar ------------------------------------------------------------------

CMFCPopupMenuBar::CMFCPopupMenuBar()
{
    m_bListed = false;
}

// The old buttons go before the handle is tested, so an invalid menu leaves the bar empty as well
// as returning FALSE.
BOOL CMFCPopupMenuBar::ImportFromMenu(HMENU hMenu)
{
    RemoveAllButtons();
    if (!IsMenu(hMenu))
        return FALSE;
    for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
        UINT state = GetMenuState(hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        HMENU sub = GetSubMenu(hMenu, i);
        // The submenu test must come first: Win32 puts a submenu's item count in the high byte of
        // its state, so a submenu of 8 items gives 0x0800, which is also MF_SEPARATOR.
        if (sub == nullptr && (state & MF_SEPARATOR)) {
            InsertSeparator();
            continue;
        }
        UINT id = sub ? static_cast<UINT>(-1) : GetMenuItemID(hMenu, i);
        CMFCToolBarMenuButton item(id, sub, -1, dyvex::ui::MenuItemText(hMenu, i));
        // Greyed and disabled items share one button flag, and ExportToMenu writes it back as
        // MF_GRAYED.
        if (state & (MF_GRAYED | MF_DISABLED))
            item.m_nStyle |= TBBS_DISABLED;
        if (!sub && (state & MF_CHECKED))
            item.m_nStyle |= TBBS_CHECKED;
        InsertButton(item);
    }
    return TRUE;
}

HMENU CMFCPopupMenuBar::ExportToMenu() const
{
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < GetCount(); ++i) {
        CMFCToolBarButton* button = GetButton(i);
        if (button->IsSeparator()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = (button->m_nStyle & TBBS_DISABLED) ? MF_GRAYED : MF_ENABLED;
        auto* menuButton = dynamic_cast<CMFCToolBarMenuButton*>(button);
        // An attached submenu is destroyed together with the menu returned, so callers destroy
        // just the outer handle.
        if (menuButton && menuButton->GetMenuModel()) {
            AppendMenuW(menu, MF_POPUP | flags, reinterpret_cast<UINT_PTR>(menuButton->CreateMenu()),
                        button->m_strText);
            continue;
        }
        if (button->m_nStyle & TBBS_CHECKED)
            flags |= MF_CHECKED;
        AppendMenuW(menu, MF_STRING | flags, button->m_nID, button->m_strText);
    }
    return menu;
}

// ---- CMFCPopupMenu -------------------------------------------------------------------------

CMFCPopupMenu::CMFCPopupMenu() = default;

CMFCPopupMenu::~CMFCPopupMenu() = default;

CMFCPopupMenu* CMFCPopupMenu::GetActiveMenu()
{
    return g_active;
}

UINT CMFCPopupMenu::Run(HMENU hMenu, int x, int y, CWnd* pMessageWnd, CMFCToolBarMenuButton* pParentButton,
                        bool bSendCommand)
{
    // The update pass writes its states into this copy, so the caller's menu keeps its own.
    HMENU menu = dyvex::ui::CopyMenuModel(hMenu);
    if (menu == nullptr)
        return 0;
    m_pParentButton = pParentButton;
    m_pMessageWnd = pMessageWnd;
    m_point = CPoint(x, y);
    // The scope opens after the fields are set and before the first message goes out, so a handler
    // that asks for the active menu finds its position, button and window filled in.
    ActiveScope scope(this);

    const bool live = pMessageWnd && ::IsWindow(pMessageWnd->m_hWnd);
    if (live) {
        pMessageWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
        // A frame runs its update pass for WM_INITMENUPOPUP; another window's handlers
        // are asked here, without greying what it does not handle.
        if (::IsWindow(pMessageWnd->m_hWnd) && dynamic_cast<CFrameWnd*>(pMessageWnd) == nullptr)
            dyvex::ui::UpdateMenuItems(pMessageWnd, menu, FALSE);
    }
    m_bar.ImportFromMenu(menu);
    DestroyMenu(menu);

    if (CFrameWnd* frame = TopFrame(pMessageWnd)) {
        if (!frame->OnShowPopupMenu(this))
            return 0;
    }
    HMENU shown = m_bar.ExportToMenu();
    // TPM_RETURNCMD makes the choice come back as a result instead of being sent, which leaves the
    // posting to the code below.
    int chosen = dyvex::ui::RunMenuModel(shown, TPM_LEFTALIGN | TPM_RETURNCMD, POINT{x, y}, pMessageWnd);
    DestroyMenu(shown);
    if (chosen <= 0)
        return 0;
    if (bSendCommand && pMessageWnd && ::IsWindow(pMessageWnd->m_hWnd))
        pMessageWnd->PostMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return static_cast<UINT>(chosen);
}

namespace {

// Compares the top level by count, then id, state and text at each position, so a mere change of
// order also counts as a difference.
bool SameItems(HMENU a, HMENU b)
{
    const int count = GetMenuItemCount(a);
    if (count != GetMenuItemCount(b))
        return false;
    for (int i = 0; i < count; ++i) {
        const UINT pos = static_cast<UINT>(i);
        if (GetMenuItemID(a, i) != GetMenuItemID(b, i) ||
            GetMenuState(a, pos, MF_BYPOSITION) != GetMenuState(b, pos, MF_BYPOSITION) ||
            dyvex::ui::MenuItemText(a, i) != dyvex::ui::MenuItemText(b, i))
            return false;
    }
    return true;
}

}  // namespace

// Unlike Run, this works on the caller's menu itself: the update pass changes hMenu directly, and
// hMenu is never destroyed here.
UINT CMFCPopupMenu::RunFrameMenu(HMENU hMenu, int x, int y, CFrameWnd* pFrame)
{
    if (!IsMenu(hMenu) || pFrame == nullptr || !::IsWindow(pFrame->m_hWnd))
        return 0;
    m_pParentButton = nullptr;
    m_pMessageWnd = pFrame;
    m_point = CPoint(x, y);
    ActiveScope scope(this);

    pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, FALSE));
    // A handler of the update message can destroy the menu or the frame, so both are tested again.
    if (!IsMenu(hMenu) || !::IsWindow(pFrame->m_hWnd))
        return 0;
    m_bar.ImportFromMenu(hMenu);
    // The snapshot is an export too, because the trip through buttons loses detail: an item that
    // was only MF_DISABLED comes back MF_GRAYED, and comparing with hMenu itself would report an
    // edit nobody made.
    HMENU before = m_bar.ExportToMenu();
    CFrameWnd* top = TopFrame(pFrame);
    if (top && !top->OnShowPopupMenu(this)) {
        DestroyMenu(before);
        return 0;
    }
    HMENU after = m_bar.ExportToMenu();
    const bool unchanged = SameItems(before, after);
    DestroyMenu(before);
    int chosen = 0;
    if (unchanged) {
        DestroyMenu(after);
        chosen = dyvex::ui::RunMenuModel(hMenu, TPM_LEFTALIGN | TPM_RETURNCMD, POINT{x, y}, pFrame);
    } else {
        chosen = dyvex::ui::RunMenuModel(after, TPM_LEFTALIGN | TPM_RETURNCMD, POINT{x, y}, pFrame);
        DestroyMenu(after);
    }
    if (chosen <= 0)
        return 0;
    if (::IsWindow(pFrame->m_hWnd))
        pFrame->PostMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return static_cast<UINT>(chosen);
}

UINT dyvex::ui::OpenButtonMenu(CMFCToolBarMenuButton* pButton)
{
    if (pButton == nullptr)
        return 0;
    CMFCToolBar* bar = pButton->GetParentBar();
    CWnd* target = pButton->GetMessageWnd();
    // The order of choice is the button's own window, the docking frame if the bar routes through
    // it, then the bar's owner.
    if (target == nullptr && bar != nullptr) {
        if (bar->GetRouteCommandsViaFrame())
            target = bar->GetDockingFrame();
        if (target == nullptr)
            target = bar->GetOwner();
    }
    CPoint at(0, 0);
    if (bar && ::IsWindow(bar->m_hWnd)) {
        CRect rect = pButton->Rect();
        // The menu's top left corner meets the button's bottom left one: a button with left 40 and
        // bottom 24 opens it at client point (40, 24). Without a live bar window it opens at
        // screen (0, 0).
        at = CPoint(rect.left, rect.bottom);
        bar->ClientToScreen(&at);
    }
    CMFCPopupMenu popup;
    return popup.Run(pButton->GetMenuModel(), at.x, at.y, target, pButton, true);
}

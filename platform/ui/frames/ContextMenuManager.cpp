/*
 * Keeps loaded menu resources in m_menus and runs popups through a CMFCPopupMenu that lives for
 * one call. An entry holds the whole loaded menu, while the lookups by id or name hand out its
 * first submenu. Both ShowPopupMenu overloads end in the same Run call with a target for the
 * command; TrackPopupMenu makes the call with its last argument false and returns the result
 * instead.
 */
#include "platform/ui/frames/ContextMenuManager.h"

#include <memory>

#include "platform/base/Menu.h"
#include "platform/base/Module.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/MFCPopupMenu.h"
#include "platform/ui/frames/WinAppEx.h"

IMPLEMENT_DYNAMIC(CContextMenuManager, CObject)

namespace {

CPoint Where(int x, int y)
{
    // Only the pair means the pointer's place: (-1, 40) is an ordinary point, such as one on a
    // monitor left of the primary one.
    if (x == -1 && y == -1) {
        POINT pt{0, 0};
        GetCursorPos(&pt);
        return CPoint(pt.x, pt.y);
    }
    return CPoint(x, y);
}

}  // namespace

CContextMenuManager::CContextMenuManager() = default;

CContextMenuManager::~CContextMenuManager()
{
    // Destroying a menu takes its submenus along, so popups handed out by the lookups end with the
    // manager.
    for (Entry& entry : m_menus)
        if (entry.loaded)
            DestroyMenu(entry.loaded);
}

BOOL CContextMenuManager::AddMenu(LPCTSTR lpszName, UINT uiMenuResId)
{
    if (lpszName == nullptr)
        return FALSE;
    HMENU loaded = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(uiMenuResId));
    if (loaded == nullptr)
        return FALSE;
    // A resource with plain commands only has no submenu at position 0 and is refused before it is
    // stored, so the lookups can rely on one.
    if (GetSubMenu(loaded, 0) == nullptr) {
        DestroyMenu(loaded);
        return FALSE;
    }
    for (Entry& entry : m_menus) {
        // Entries are matched by resource id, not by name. Adding an id again swaps in the fresh
        // menu and the new name, and popup handles obtained earlier for that id become invalid.
        if (entry.resId == uiMenuResId) {
            DestroyMenu(entry.loaded);
            entry.loaded = loaded;
            entry.name = lpszName;
            return TRUE;
        }
    }
    m_menus.push_back(Entry{CString(lpszName), uiMenuResId, loaded});
    return TRUE;
}

BOOL CContextMenuManager::AddMenu(UINT uiMenuNameResId, UINT uiMenuResId)
{
    CString name;
    name.LoadString(uiMenuNameResId);
    return AddMenu(name, uiMenuResId);
}

const CContextMenuManager::Entry* CContextMenuManager::Find(UINT resId) const
{
    for (const Entry& entry : m_menus)
        if (entry.resId == resId)
            return &entry;
    return nullptr;
}

HMENU CContextMenuManager::GetMenuById(UINT nMenuResId) const
{
    const Entry* entry = Find(nMenuResId);
    return entry ? GetSubMenu(entry->loaded, 0) : nullptr;
}

HMENU CContextMenuManager::GetMenuByName(LPCTSTR lpszName, UINT* puiOrigResID) const
{
    if (lpszName == nullptr)
        return nullptr;
    for (const Entry& entry : m_menus) {
        // Case is ignored. Two ids may share a name, and then the one added first is found.
        if (entry.name.CompareNoCase(lpszName) == 0) {
            if (puiOrigResID)
                *puiOrigResID = entry.resId;
            return GetSubMenu(entry.loaded, 0);
        }
    }
    return nullptr;
}

BOOL CContextMenuManager::ShowPopupMenu(UINT uiMenuResId, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage,
                                        BOOL bRightAlign)
{
    HMENU popup = GetMenuById(uiMenuResId);
    if (popup == nullptr)
        return FALSE;
    return ShowPopupMenu(popup, x, y, pWndOwner, bOwnMessage, TRUE, bRightAlign);
}

BOOL CContextMenuManager::ShowPopupMenu(HMENU hmenuPopup, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage, BOOL,
                                        BOOL)
{
    if (!IsMenu(hmenuPopup))
        return FALSE;
    CWnd* target = pWndOwner;
    // The owner's top-level window is taken if it is a frame, otherwise the application's main
    // frame; when neither is one, the command stays with pWndOwner.
    if (!bOwnMessage) {
        CWnd* top = pWndOwner && ::IsWindow(pWndOwner->m_hWnd) ? pWndOwner->GetTopLevelParent() : nullptr;
        if (auto* frame = dynamic_cast<CFrameWnd*>(top))
            target = frame;
        else if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            target = main;
    }
    CPoint at = Where(x, y);
    CMFCPopupMenu popup;
    popup.Run(hmenuPopup, at.x, at.y, target, nullptr, true);
    return TRUE;
}

UINT CContextMenuManager::TrackPopupMenu(HMENU hmenuPopup, int x, int y, CWnd* pWndOwner, BOOL)
{
    if (!IsMenu(hmenuPopup))
        return 0;
    CPoint at = Where(x, y);
    CMFCPopupMenu popup;
    return popup.Run(hmenuPopup, at.x, at.y, pWndOwner, nullptr, false);
}

// Made on the first call and kept by the application object; callers only borrow the pointer.
CContextMenuManager* CWinAppEx::GetContextMenuManager()
{
    if (!m_pContextMenuManager)
        m_pContextMenuManager = std::make_shared<CContextMenuManager>();
    return m_pContextMenuManager.get();
}

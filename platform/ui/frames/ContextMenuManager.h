// CContextMenuManager: the application's named popup menus and the way context menus
// are shown. A menu is registered by name and resource id; its first submenu is the
// popup. Every popup goes through CMFCPopupMenu (update pass, the frame's
// OnShowPopupMenu, then the modal responders).
#pragma once

#include <map>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/ui/core/Wnd.h"

class CContextMenuManager : public CObject {
    DECLARE_DYNAMIC(CContextMenuManager)
public:
    CContextMenuManager();
    ~CContextMenuManager() override;
    CContextMenuManager(const CContextMenuManager&) = delete;
    CContextMenuManager& operator=(const CContextMenuManager&) = delete;

    // FALSE when the menu resource does not exist or has no popup.
    BOOL AddMenu(LPCTSTR lpszName, UINT uiMenuResId);
    BOOL AddMenu(UINT uiMenuNameResId, UINT uiMenuResId);
    // The popup registered for the resource (owned by the manager); null when none.
    HMENU GetMenuById(UINT nMenuResId) const;
    HMENU GetMenuByName(LPCTSTR lpszName, UINT* puiOrigResID = nullptr) const;

    // Shows the popup at (x, y) in screen coordinates ((-1, -1): at the pointer). The
    // command chosen goes to pWndOwner with bOwnMessage, otherwise to the owner's
    // top-level frame, which routes it. FALSE when nothing was shown.
    BOOL ShowPopupMenu(UINT uiMenuResId, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage = FALSE,
                       BOOL bRightAlign = FALSE);
    // The popup is copied; the caller keeps hmenuPopup. The menu runs to its end here,
    // so no popup object outlives the call and only success is returned.
    BOOL ShowPopupMenu(HMENU hmenuPopup, int x, int y, CWnd* pWndOwner, BOOL bOwnMessage = FALSE,
                       BOOL bAutoDestroy = TRUE, BOOL bRightAlign = FALSE);
    // Shows the popup and returns the command chosen (0 for none), sending nothing.
    UINT TrackPopupMenu(HMENU hmenuPopup, int x, int y, CWnd* pWndOwner, BOOL bRightAlign = FALSE);

private:
    struct Entry {
        CString name;
        UINT resId = 0;
        HMENU loaded = nullptr;
    };
    const Entry* Find(UINT resId) const;
    std::vector<Entry> m_menus;
};

// Menus as a model: an HMENU is a list of items (text, command id, state, an optional
// submenu) held in a table of its own, so menus can be built, walked and changed
// without a display. platform/ui shows them; the shortcut manager and the frames only
// read and edit the model.
//
// Handles are serials that are never reused: a destroyed menu's handle fails with
// ERROR_INVALID_MENU_HANDLE and is never mistaken for a newer menu. A submenu belongs to
// the menu that holds it: DestroyMenu and DeleteMenu destroy it too, RemoveMenu hands it
// back alive. MF_BYCOMMAND looks through submenus depth first.
#pragma once

#include <vector>

#include "platform/base/Object.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CWnd;

#define MF_INSERT 0x00000000
#define MF_CHANGE 0x00000080
#define MF_APPEND 0x00000100
#define MF_DELETE 0x00000200
#define MF_REMOVE 0x00001000
#define MF_BYCOMMAND 0x00000000
#define MF_BYPOSITION 0x00000400
#define MF_SEPARATOR 0x00000800
#define MF_ENABLED 0x00000000
#define MF_GRAYED 0x00000001
#define MF_DISABLED 0x00000002
#define MF_UNCHECKED 0x00000000
#define MF_CHECKED 0x00000008
#define MF_USECHECKBITMAPS 0x00000200
#define MF_STRING 0x00000000
#define MF_BITMAP 0x00000004
#define MF_OWNERDRAW 0x00000100
#define MF_POPUP 0x00000010
#define MF_MENUBARBREAK 0x00000020
#define MF_MENUBREAK 0x00000040
#define MF_UNHILITE 0x00000000
#define MF_HILITE 0x00000080
#define MF_DEFAULT 0x00001000
#define MF_SYSMENU 0x00002000
#define MF_HELP 0x00004000
#define MF_RIGHTJUSTIFY 0x00004000
#define MF_MOUSESELECT 0x00008000

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY

#define MFS_GRAYED 0x00000003
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_HORIZONTAL 0x0000
#define TPM_VERTICAL 0x0040
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

typedef struct tagMENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOW, *LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;
typedef MENUITEMINFOW MENUITEMINFO;
typedef LPMENUITEMINFOW LPMENUITEMINFO;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Builds a menu from the menu resource lpMenuName (MAKEINTRESOURCE(id)) of hInstance.
HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);

// With MF_POPUP, uIDNewItem is the submenu's HMENU; the menu then owns it.
BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
// Inserts before the item at uPosition (MF_BYPOSITION; -1 or past the end appends) or
// before the item with that command (MF_BYCOMMAND, in whichever submenu holds it).
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
// Replaces the item; a submenu it opened is destroyed unless it is the new one.
BOOL ModifyMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

int GetMenuItemCount(HMENU hMenu); // -1 for an invalid handle
// The command id at nPos; 0xFFFFFFFF (-1) for an item that opens a submenu or a
// position past the end, 0 for a separator.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
// Copies at most cchMax - 1 characters and a NUL; returns the characters copied, or the
// text's length when lpString is null. 0 when there is no such item.
int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED bits), or -1 (0xFFFFFFFF).
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// The previous check state (MF_CHECKED or MF_UNCHECKED), or -1.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// Checks idCheck with a radio mark and clears the check of every other item from
// idFirst to idLast (by command: the ids in that range; by position: the positions).
BOOL CheckMenuRadioItem(HMENU hMenu, UINT idFirst, UINT idLast, UINT idCheck, UINT uFlags);
// The item's MF_ flags; for a submenu the low byte holds them (with MF_POPUP) and the
// high byte the submenu's item count. -1 when there is no such item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// Recorded for the drawing layer.
BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked, HBITMAP hBitmapChecked);
BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii);
BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii);
BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi);

// Shows a popup menu and, unless TPM_RETURNCMD is given, sends the chosen command to
// the owner. Runs through the hook platform/ui installs; without it, the modal
// responders (Responder.h, OnPopupMenu) may answer, which gives the chosen command with
// TPM_RETURNCMD and TRUE without it; otherwise 0.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);

namespace dyvex {

using TrackPopupMenuFn = BOOL (*)(HMENU menu, UINT flags, int x, int y, CWnd* owner, const RECT* rect);
void SetTrackPopupMenuHook(TrackPopupMenuFn fn);

// A menu resource: nested items declared as C++ tables in res/.
//   const dyvex::MenuTemplate kMenu = {
//       dyvex::MenuPopup(L"&File", {
//           dyvex::MenuCommand(L"&Open...\tCtrl+O", ID_FILE_OPEN),
//           dyvex::MenuSeparator(),
//           dyvex::MenuCommand(L"E&xit", ID_APP_EXIT),
//       }),
//   };
struct MenuTemplateItem {
    CString text;
    UINT id = 0;
    UINT flags = 0; // MF_ flags; MF_POPUP when items is not empty
    std::vector<MenuTemplateItem> items;
};
using MenuTemplate = std::vector<MenuTemplateItem>;

inline MenuTemplateItem MenuCommand(LPCWSTR text, UINT id, UINT flags = 0)
{
    return MenuTemplateItem{text, id, flags, {}};
}
inline MenuTemplateItem MenuSeparator()
{
    return MenuTemplateItem{CString(), 0, MF_SEPARATOR, {}};
}
inline MenuTemplateItem MenuPopup(LPCWSTR text, std::vector<MenuTemplateItem> items, UINT flags = 0)
{
    return MenuTemplateItem{text, 0, flags | MF_POPUP, std::move(items)};
}

// Builds a popup menu (or, with menuBar, a menu bar) from a template.
HMENU BuildMenu(const MenuTemplate& menu, bool menuBar = true);

} // namespace dyvex

class CMenu : public CObject {
public:
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    // Destroys the menu it holds, as the framework's menus do; Detach first to keep it.
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // The CMenu attached to the handle, or one kept with the menu for as long as it lives;
    // null for a null or destroyed handle.
    static CMenu* PASCAL FromHandle(HMENU hMenu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCWSTR lpszResourceName);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);

    CMenu* GetSubMenu(int nPos) const;
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    int GetMenuString(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);

    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
};

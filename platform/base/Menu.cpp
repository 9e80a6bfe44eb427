/*
 * Keeps menus in one process-wide table keyed by serial number and edits them there under a single
 * lock. The Win32-style functions turn a handle into a MenuObject, usually through Locate, then
 * read or change one MenuItem in place. CMenu is a thin layer that forwards its own handle to
 * those functions. The table and the CMenu objects point at each other, so destroying a menu also
 * clears the handle in any CMenu tied to it. Showing a popup goes out through an installed hook
 * or, failing that, the modal responders.
 */
#include "platform/base/Menu.h"

#include <atomic>
#include <cwchar>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/MessageMap.h"
#include "platform/base/Resources.h"
#include "platform/base/Responder.h"
#include "platform/base/WinError.h"

namespace {

// What AppendMenu, InsertMenu and ModifyMenu keep of their flags.
constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_BITMAP | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                            MF_MENUBREAK | MF_OWNERDRAW | MFT_RADIOCHECK | MF_SEPARATOR | MF_RIGHTJUSTIFY;
// The bits that fState carries in the item info calls. MF_POPUP is in neither this mask nor
// kTypeFlags, so replacing state or type cannot cut an item off from its submenu.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT kTypeFlags = MF_BITMAP | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MFT_RADIOCHECK |
                            MF_SEPARATOR | MFT_RIGHTORDER | MF_RIGHTJUSTIFY;
// Has two uses: the "no such item" return value, and a position past any end, which AppendMenuW
// relies on.
constexpr UINT kNoItem = 0xFFFFFFFFu;

// One entry of a menu. MF_POPUP in flags decides whether submenu means anything, so the two must
// change together.
struct MenuItem {
    UINT flags = 0; // type and state bits, MF_POPUP when it opens a submenu
    UINT id = 0;
    std::wstring text;
    // Serial of the submenu, not a pointer. It can outlive the menu it names, so it is looked up
    // in the table at each use.
    std::uint64_t submenu = 0;
    HBITMAP bitmap = nullptr;
    HBITMAP checkedBitmap = nullptr;
    HBITMAP uncheckedBitmap = nullptr;
    // The caller's own value, taken from the text argument for MF_OWNERDRAW or from dwItemData.
    ULONG_PTR data = 0;
};

// A menu as the table stores it. It lives behind a unique_ptr, so its address holds while the map
// grows.
struct MenuObject {
    bool bar = false;
    std::vector<MenuItem> items;
    CMenu* attached = nullptr;         // the CMenu that owns the handle, if any
    std::unique_ptr<CMenu> wrapper;    // what FromHandle returns otherwise
};

// The lock guards the map, the items of each menu and the links to CMenu objects.
struct MenuTable {
    std::recursive_mutex lock;
    // Serials go up by 4: 0x100, 0x104, 0x108. None is handed out as 0, so a null handle does not
    // match a menu.
    std::uint64_t nextSerial = 0x100;
    std::unordered_map<std::uint64_t, std::unique_ptr<MenuObject>> menus;
};

MenuTable& Table()
{
    static MenuTable* table = new MenuTable; // never destroyed: menus may go during exit
    return *table;
}

// The handle is the serial itself cast to a pointer type, so it must not be dereferenced.
std::uint64_t SerialOf(HMENU h)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
}

HMENU HandleOf(std::uint64_t serial)
{
    return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(serial));
}

// Called with the table locked.
MenuObject* Find(MenuTable& t, HMENU h)
{
    // Unknown and null handles both set the last error here, so callers that fail on a null result
    // need not set it again.
    auto it = t.menus.find(SerialOf(h));
    if (h == nullptr || it == t.menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

HMENU NewMenu(bool bar)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::uint64_t serial = t.nextSerial;
    t.nextSerial += 4;
    auto menu = std::make_unique<MenuObject>();
    menu->bar = bar;
    t.menus.emplace(serial, std::move(menu));
    return HandleOf(serial);
}

// Points at an item by index. It holds only while the lock is held and until that menu's items are
// inserted or erased.
struct Location {
    MenuObject* menu;
    std::size_t index;
};

// The item at a position, or the first item with the command id in a depth-first walk
// of the menu and its submenus. The walk keeps its own stack and skips menus it has
// seen, so a menu that holds itself cannot loop.
std::optional<Location> Locate(MenuTable& t, HMENU h, UINT item, UINT flags)
{
    MenuObject* root = Find(t, h);
    if (!root)
        return std::nullopt;
    // A position counts only in the given menu, not in its submenus. One past the end returns
    // nothing and leaves the last error as it was.
    if (flags & MF_BYPOSITION) {
        if (item < root->items.size())
            return Location{root, item};
        return std::nullopt;
    }
    struct Frame {
        MenuObject* menu;
        std::size_t next;
    };
    std::vector<Frame> stack{{root, 0}};
    std::unordered_set<const MenuObject*> seen{root};
    while (!stack.empty()) {
        // This reference dies when the stack grows, so the loop moves on right after push_back
        // without touching it again.
        Frame& frame = stack.back();
        if (frame.next >= frame.menu->items.size()) {
            stack.pop_back();
            continue;
        }
        // Advancing before going into a submenu lets the parent resume at the following item. With
        // items 10, a popup holding 20, and 30, the ids are tested in the order 10, 20, 30.
        std::size_t index = frame.next++;
        MenuItem& entry = frame.menu->items[index];
        // An item that opens a submenu is not matched by its own id, only searched through. A
        // submenu that is already destroyed is passed over.
        if (entry.flags & MF_POPUP) {
            auto sub = t.menus.find(entry.submenu);
            if (sub != t.menus.end() && seen.insert(sub->second.get()).second)
                stack.push_back({sub->second.get(), 0});
            continue;
        }
        if (entry.id == item)
            return Location{frame.menu, index};
    }
    return std::nullopt;
}

// Destroys a menu and every submenu reachable from it.
void DestroyLocked(MenuTable& t, std::uint64_t serial)
{
    // Works in two passes. The first takes the menus out of the table, the second cuts their links
    // to CMenu objects; the objects themselves die on return, with the table already consistent.
    std::vector<std::uint64_t> pending{serial};
    std::vector<std::unique_ptr<MenuObject>> doomed;
    while (!pending.empty()) {
        std::uint64_t current = pending.back();
        pending.pop_back();
        // A submenu reached twice, or through a cycle, is gone from the table by the second visit
        // and is skipped.
        auto it = t.menus.find(current);
        if (it == t.menus.end())
            continue;
        for (const MenuItem& entry : it->second->items)
            if (entry.flags & MF_POPUP)
                pending.push_back(entry.submenu);
        doomed.push_back(std::move(it->second));
        t.menus.erase(it);
    }
    for (auto& menu : doomed) {
        // An attached CMenu outlives the menu, so its handle is cleared and it can be used for
        // another menu.
        if (menu->attached)
            menu->attached->m_hMenu = nullptr;
        if (menu->wrapper)
            menu->wrapper->m_hMenu = nullptr; // so its destructor leaves the table alone
    }
}

// Fills out from the arguments shared by the append, insert and modify calls. It changes no menu,
// so a caller can still back out when it returns false. Must run with the table locked.
bool MakeItem(MenuTable& t, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem, MenuItem& out)
{
    out = MenuItem{};
    out.flags = flags & kItemFlags;
    if (flags & MF_POPUP) {
        // The same argument is a submenu handle or a command id, depending on MF_POPUP. A handle
        // that names no live menu fails, with the last error set by Find.
        HMENU sub = reinterpret_cast<HMENU>(idNewItem);
        if (!Find(t, sub))
            return false;
        out.submenu = SerialOf(sub);
    } else {
        out.id = static_cast<UINT>(idNewItem);
    }
    // newItem is a bitmap handle, the caller's data or a string, tested in that order. Only a
    // string is copied; a separator ignores it.
    if (flags & MF_BITMAP)
        out.bitmap = reinterpret_cast<HBITMAP>(const_cast<wchar_t*>(newItem));
    else if (flags & MF_OWNERDRAW)
        out.data = reinterpret_cast<ULONG_PTR>(newItem);
    else if (!(flags & MF_SEPARATOR) && newItem)
        out.text = newItem;
    return true;
}

std::atomic<dyvex::TrackPopupMenuFn> g_trackPopupMenu{nullptr};

// Initialising this constant registers the handle lookup as a side effect, so nothing has to call
// a setup function.
const bool g_menuLookupInstalled = [] {
    dyvex::SetMenuFromHandleHook(&CMenu::FromHandle);
    return true;
}();

} // namespace

namespace dyvex {

// Passing null sends popups back to the modal responders.
void SetTrackPopupMenuHook(TrackPopupMenuFn fn)
{
    g_trackPopupMenu.store(fn);
}

// Creates the root, then fills one level at a time. The template must stay alive only during the
// call, as the pending frames point into it.
HMENU BuildMenu(const MenuTemplate& menu, bool menuBar)
{
    HMENU root = menuBar ? ::CreateMenu() : ::CreatePopupMenu();
    // Templates nest as deep as their authors wrote them; the walk still keeps its own
    // stack rather than recursing.
    struct Frame {
        const MenuTemplate* items;
        HMENU target;
    };
    std::vector<Frame> pending{{&menu, root}};
    while (!pending.empty()) {
        // Copied, because pop_back would destroy the element. Each level is filled completely
        // before another is taken, so items keep their template order whatever order the submenus
        // are processed in.
        Frame frame = pending.back();
        pending.pop_back();
        for (const MenuTemplateItem& item : *frame.items) {
            if (item.flags & MF_POPUP) {
                // The submenu must exist before it is appended, or MakeItem would reject its
                // handle. It is filled later, which works because the parent stores only the
                // serial.
                HMENU sub = ::CreatePopupMenu();
                AppendMenuW(frame.target, item.flags, reinterpret_cast<UINT_PTR>(sub), item.text.GetString());
                pending.push_back({&item.items, sub});
            } else {
                AppendMenuW(frame.target, item.flags, item.id, item.text.GetString());
            }
        }
    }
    return root;
}

} // namespace dyvex

HMENU CreateMenu()
{
    return NewMenu(true);
}

HMENU CreatePopupMenu()
{
    return NewMenu(false);
}

// The result is a new menu at each call, which the caller must destroy or attach to a CMenu.
HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName)
{
    const dyvex::MenuTemplate* menu = dyvex::FindMenuResource(hInstance, lpMenuName);
    if (!menu) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return dyvex::BuildMenu(*menu, true);
}

// Destroying a submenu through its own handle leaves the parent's item in place with a serial that
// no longer resolves; Locate, GetSubMenu and GetMenuState check for that.
BOOL DestroyMenu(HMENU hMenu)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!Find(t, hMenu))
        return FALSE;
    DestroyLocked(t, SerialOf(hMenu));
    return TRUE;
}

// Unlike the calls that go through Find, this leaves the last error alone, so TrackPopup sets it
// itself.
BOOL IsMenu(HMENU hMenu)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return t.menus.count(SerialOf(hMenu)) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    // MF_BYPOSITION keeps InsertMenuW from searching for a command, and kItemFlags strips it
    // before the item is stored.
    return InsertMenuW(hMenu, kNoItem, uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

// The handle and the new item are both checked before any list changes, so a failed call leaves
// the menu as it was.
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* menu = Find(t, hMenu);
    if (!menu)
        return FALSE;
    MenuItem item;
    if (!MakeItem(t, uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    if (uFlags & MF_BYPOSITION) {
        // With 3 items, position 1 inserts before the second one, while 3 and 0xFFFFFFFF both
        // append.
        std::size_t at = uPosition < menu->items.size() ? uPosition : menu->items.size();
        menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return TRUE;
    }
    // The match may sit in a nested submenu, so the insertion goes into where->menu, which need
    // not be hMenu.
    std::optional<Location> where = Locate(t, hMenu, uPosition, uFlags);
    if (!where) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    where->menu->items.insert(where->menu->items.begin() + static_cast<std::ptrdiff_t>(where->index), std::move(item));
    return TRUE;
}

// Builds the replacement completely before touching the old item, so a bad submenu handle leaves
// the old item standing.
BOOL ModifyMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hMenu, uPosition, uFlags);
    if (!where)
        return FALSE;
    MenuItem item;
    if (!MakeItem(t, uFlags, uIDNewItem, lpNewItem, item))
        return FALSE;
    MenuItem& old = where->menu->items[where->index];
    // Read before the assignment below, which overwrites the old item and its serial.
    std::uint64_t oldSubmenu = (old.flags & MF_POPUP) ? old.submenu : 0;
    // The check mark bitmaps are not among the arguments, so they are carried over from the
    // replaced item.
    item.checkedBitmap = old.checkedBitmap;
    item.uncheckedBitmap = old.uncheckedBitmap;
    old = std::move(item);
    // By now old holds the new item. Passing the same submenu handle again, for instance to rename
    // a popup entry, therefore keeps that submenu alive.
    if (oldSubmenu && !((old.flags & MF_POPUP) && old.submenu == oldSubmenu))
        DestroyLocked(t, oldSubmenu);
    return TRUE;
}

// Shared by DeleteMenu and RemoveMenu, which differ only in what happens to a submenu.
static BOOL RemoveItem(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroySubmenu)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hMenu, uPosition, uFlags);
    if (!where)
        return FALSE;
    // Moved out before the erase, since its flags and submenu serial are still needed afterwards.
    MenuItem removed = std::move(where->menu->items[where->index]);
    where->menu->items.erase(where->menu->items.begin() + static_cast<std::ptrdiff_t>(where->index));
    if (destroySubmenu && (removed.flags & MF_POPUP))
        DestroyLocked(t, removed.submenu);
    return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return RemoveItem(hMenu, uPosition, uFlags, true);
}

// The detached submenu is not returned, so fetch its handle with GetSubMenu first; from then on
// the caller has to destroy it.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return RemoveItem(hMenu, uPosition, uFlags, false);
}

int GetMenuItemCount(HMENU hMenu)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* menu = Find(t, hMenu);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

// A popup item, a bad position and an invalid handle all give the same value; only the invalid
// handle sets the last error.
UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* menu = Find(t, hMenu);
    if (!menu || nPos < 0 || static_cast<std::size_t>(nPos) >= menu->items.size())
        return kNoItem;
    const MenuItem& item = menu->items[static_cast<std::size_t>(nPos)];
    return (item.flags & MF_POPUP) ? kNoItem : item.id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* menu = Find(t, hMenu);
    if (!menu || nPos < 0 || static_cast<std::size_t>(nPos) >= menu->items.size())
        return nullptr;
    const MenuItem& item = menu->items[static_cast<std::size_t>(nPos)];
    // The extra lookup covers a submenu that was destroyed through its own handle while this item
    // still names it.
    if (!(item.flags & MF_POPUP) || !t.menus.count(item.submenu))
        return nullptr;
    return HandleOf(item.submenu);
}

// Bitmap, owner-drawn and separator items made by the append calls have no text and give 0, the
// same as a missing item.
int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hMenu, uIDItem, flags);
    if (!where)
        return 0;
    const std::wstring& text = where->menu->items[where->index].text;
    if (!lpString)
        return static_cast<int>(text.size());
    if (cchMax <= 0)
        return 0;
    // One place is kept for the terminator: "Options" with cchMax 5 copies "Opti" and returns 4.
    std::size_t copied = std::min(text.size(), static_cast<std::size_t>(cchMax - 1));
    std::wmemcpy(lpString, text.data(), copied);
    lpString[copied] = L'\0';
    return static_cast<int>(copied);
}

// uEnable carries both the lookup mode and the new state. MF_ENABLED is 0, so passing it clears
// both bits: a grayed item returns 1 and ends up with neither.
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hMenu, uIDEnableItem, uEnable);
    if (!where)
        return kNoItem;
    MenuItem& item = where->menu->items[where->index];
    UINT previous = item.flags & (MF_GRAYED | MF_DISABLED);
    item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

// Only the check bit changes, so an item marked as a radio item by CheckMenuRadioItem stays one
// when it is unchecked.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hMenu, uIDCheckItem, uCheck);
    if (!where)
        return kNoItem;
    MenuItem& item = where->menu->items[where->index];
    DWORD previous = item.flags & MF_CHECKED;
    item.flags = (item.flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return previous;
}

// The group is limited to the menu that holds idCheck; items with ids in the range but in other
// submenus are left alone.
BOOL CheckMenuRadioItem(HMENU hMenu, UINT idFirst, UINT idLast, UINT idCheck, UINT uFlags)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hMenu, idCheck, uFlags);
    if (!where)
        return FALSE;
    std::vector<MenuItem>& items = where->menu->items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        UINT key = (uFlags & MF_BYPOSITION) ? static_cast<UINT>(i) : items[i].id;
        // By command, popup items are skipped because their id is not a command that was searched
        // for.
        if ((items[i].flags & MF_POPUP) && !(uFlags & MF_BYPOSITION))
            continue;
        // Both ends are included. For ids 10 to 12 with 11 checked, choosing 12 clears all three
        // here, and the line after the loop then checks 12.
        if (key >= idFirst && key <= idLast)
            items[i].flags &= ~MF_CHECKED;
    }
    // Runs after the clearing loop, which would otherwise remove the new mark.
    items[where->index].flags |= MF_CHECKED | MFT_RADIOCHECK;
    return TRUE;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hMenu, uId, uFlags);
    if (!where)
        return kNoItem;
    const MenuItem& item = where->menu->items[where->index];
    if (item.flags & MF_POPUP) {
        auto sub = t.menus.find(item.submenu);
        UINT count = sub == t.menus.end() ? 0 : static_cast<UINT>(sub->second->items.size());
        // A grayed popup (0x11) with 5 items gives 0x0511. The count is cut to 8 bits, so 256
        // items read as 0; type bits above 0xFF are dropped too.
        return ((count & 0xFF) << 8) | (item.flags & 0xFF);
    }
    return item.flags;
}

// Only the handles are stored; the bitmaps are not copied or freed here, so they must outlive
// their use by the menu.
BOOL SetMenuItemBitmaps(HMENU hMenu, UINT uPosition, UINT uFlags, HBITMAP hBitmapUnchecked, HBITMAP hBitmapChecked)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hMenu, uPosition, uFlags);
    if (!where)
        return FALSE;
    MenuItem& item = where->menu->items[where->index];
    item.uncheckedBitmap = hBitmapUnchecked;
    item.checkedBitmap = hBitmapChecked;
    return TRUE;
}

// Writes just the fields that fMask asks for and leaves the others as the caller set them.
BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii)
{
    if (!lpmii) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hmenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!where)
        return FALSE;
    const MenuItem& entry = where->menu->items[where->index];
    UINT mask = lpmii->fMask;
    if (mask & MIIM_STATE)
        lpmii->fState = entry.flags & kStateFlags;
    if (mask & MIIM_ID)
        lpmii->wID = entry.id;
    if (mask & MIIM_SUBMENU)
        lpmii->hSubMenu = (entry.flags & MF_POPUP) ? HandleOf(entry.submenu) : nullptr;
    if (mask & MIIM_CHECKMARKS) {
        lpmii->hbmpChecked = entry.checkedBitmap;
        lpmii->hbmpUnchecked = entry.uncheckedBitmap;
    }
    if (mask & MIIM_DATA)
        lpmii->dwItemData = entry.data;
    // MIIM_TYPE asks for type and text together, so it is tested here and again for the string
    // below.
    if (mask & (MIIM_FTYPE | MIIM_TYPE))
        lpmii->fType = entry.flags & kTypeFlags;
    if (mask & MIIM_BITMAP)
        lpmii->hbmpItem = entry.bitmap;
    if (mask & (MIIM_STRING | MIIM_TYPE)) {
        // Without a buffer only the length comes back, terminator not counted. For "Open" that is
        // 4, so the second call needs a buffer and cch of 5.
        if (!lpmii->dwTypeData || lpmii->cch == 0) {
            lpmii->cch = static_cast<UINT>(entry.text.size());
        } else {
            // cch cannot be 0 here, so the subtraction does not wrap.
            std::size_t copied = std::min<std::size_t>(entry.text.size(), lpmii->cch - 1);
            std::wmemcpy(lpmii->dwTypeData, entry.text.data(), copied);
            lpmii->dwTypeData[copied] = L'\0';
            lpmii->cch = static_cast<UINT>(copied);
        }
    }
    return TRUE;
}

// Changes only what fMask names, which lets SetMenuItemInfoW edit an existing item and
// InsertMenuItemW fill a fresh one. Must run with the table locked.
static void ApplyItemInfo(MenuTable& t, MenuItem& entry, LPCMENUITEMINFOW info)
{
    UINT mask = info->fMask;
    if (mask & MIIM_STATE)
        entry.flags = (entry.flags & ~kStateFlags) | (info->fState & kStateFlags);
    if (mask & MIIM_ID)
        entry.id = info->wID;
    if (mask & MIIM_SUBMENU) {
        // A null or dead handle turns the item into a plain one; the serial and MF_POPUP are
        // always set or cleared together.
        if (info->hSubMenu && Find(t, info->hSubMenu)) {
            entry.submenu = SerialOf(info->hSubMenu);
            entry.flags |= MF_POPUP;
        } else {
            entry.submenu = 0;
            entry.flags &= ~MF_POPUP;
        }
    }
    if (mask & MIIM_CHECKMARKS) {
        entry.checkedBitmap = info->hbmpChecked;
        entry.uncheckedBitmap = info->hbmpUnchecked;
    }
    if (mask & MIIM_DATA)
        entry.data = info->dwItemData;
    if (mask & (MIIM_FTYPE | MIIM_TYPE))
        entry.flags = (entry.flags & ~kTypeFlags) | (info->fType & kTypeFlags);
    if (mask & MIIM_BITMAP)
        entry.bitmap = info->hbmpItem;
    // Computed after the new type bits are in place. MIIM_TYPE with a separator type therefore
    // leaves the text alone, while MIIM_STRING replaces it whatever the type.
    bool textType = !(entry.flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW));
    if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && textType))
        entry.text = info->dwTypeData ? info->dwTypeData : L"";
}

BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii)
{
    if (!lpmii) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    std::optional<Location> where = Locate(t, hmenu, item, fByPositon ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!where)
        return FALSE;
    ApplyItemInfo(t, where->menu->items[where->index], lpmii);
    return TRUE;
}

BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi)
{
    if (!lpmi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* menu = Find(t, hmenu);
    if (!menu)
        return FALSE;
    // Starts from defaults, so whatever fMask leaves out is zero or empty in the new item.
    MenuItem entry;
    ApplyItemInfo(t, entry, lpmi);
    if (fByPosition) {
        std::size_t at = item < menu->items.size() ? item : menu->items.size();
        menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        return TRUE;
    }
    std::optional<Location> where = Locate(t, hmenu, item, MF_BYCOMMAND);
    if (!where)
        return FALSE;
    where->menu->items.insert(where->menu->items.begin() + static_cast<std::ptrdiff_t>(where->index), std::move(entry));
    return TRUE;
}

// Takes the table lock only inside IsMenu, so it is free while the popup is up and menus can still
// be read or edited.
static BOOL TrackPopup(HMENU hMenu, UINT uFlags, int x, int y, CWnd* owner, const RECT* rect)
{
    if (!IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Loaded once, so the pointer tested is the one called even if another thread changes the hook
    // meanwhile.
    if (dyvex::TrackPopupMenuFn hook = g_trackPopupMenu.load())
        return hook(hMenu, uFlags, x, y, owner, rect);
    dyvex::PopupMenuRequest request;
    request.menu = hMenu;
    request.flags = uFlags;
    request.point = POINT{x, y};
    request.owner = owner;
    int answer = dyvex::AskRespondersPopupMenu(request);
    // No responder and a dismissed menu look the same to the caller: 0.
    if (answer == dyvex::IModalResponder::kNotHandled || answer == dyvex::IModalResponder::kMenuDismissed)
        return 0;
    // A command id is handed back only with TPM_RETURNCMD; otherwise the result just says that
    // something was chosen.
    return (uFlags & TPM_RETURNCMD) ? answer : TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT* prcRect)
{
    return TrackPopup(hMenu, uFlags, x, y, dyvex::WndFromHandle(hWnd), prcRect);
}

// ---- CMenu -------------------------------------------------------------------------

CMenu::~CMenu()
{
    // Does nothing when the handle is already null, as it is after Detach or once the menu was
    // destroyed elsewhere.
    DestroyMenu();
}

// Refuses when this object already holds a menu, so the current one must be destroyed or detached
// first.
BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !hMenu)
        return FALSE;
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* menu = Find(t, hMenu);
    if (!menu)
        return FALSE;
    // This back link lets FromHandle return this object and lets DestroyLocked clear its handle.
    menu->attached = this;
    m_hMenu = hMenu;
    return TRUE;
}

// The menu stays in the table and the caller becomes responsible for destroying it.
HMENU CMenu::Detach()
{
    HMENU hMenu = m_hMenu;
    if (hMenu) {
        MenuTable& t = Table();
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        auto it = t.menus.find(SerialOf(hMenu));
        // The link is cleared only if it still points here, so another CMenu attached since then
        // keeps its own.
        if (it != t.menus.end() && it->second->attached == this)
            it->second->attached = nullptr;
    }
    m_hMenu = nullptr;
    return hMenu;
}

// An attached CMenu is preferred to the stored wrapper. The caller must not delete the result, and
// a wrapper's address is good only until the menu is destroyed.
CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
    MenuTable& t = Table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    auto it = t.menus.find(SerialOf(hMenu));
    if (!hMenu || it == t.menus.end())
        return nullptr;
    MenuObject& menu = *it->second;
    if (menu.attached)
        return menu.attached;
    if (!menu.wrapper) {
        menu.wrapper = std::make_unique<CMenu>();
        // Set directly, because Attach would record the wrapper as the attached owner.
        menu.wrapper->m_hMenu = hMenu;
    }
    return menu.wrapper.get();
}

// Call this only on a CMenu that holds nothing, since Attach refuses a second menu.
BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(MAKEINTRESOURCEW(nIDResource));
}

BOOL CMenu::LoadMenu(LPCWSTR lpszResourceName)
{
    HMENU hMenu = ::LoadMenuW(AfxGetResourceHandle(), lpszResourceName);
    if (!hMenu)
        return FALSE;
    // If this object already holds a menu, the freshly loaded one has no owner and is destroyed
    // again.
    if (!Attach(hMenu)) {
        ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    HMENU hMenu = m_hMenu;
    // Cleared before the call because, when this object is a FromHandle wrapper, destroying the
    // menu deletes the object too. No member may be touched after that call.
    m_hMenu = nullptr;
    return ::DestroyMenu(hMenu);
}

// Like the other forwarding methods, this passes a null handle when no menu is held, and the call
// then fails with ERROR_INVALID_MENU_HANDLE.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}

// Null when the item opens no submenu. The returned object belongs to the submenu or to whoever
// attached it.
CMenu* CMenu::GetSubMenu(int nPos) const
{
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}

// The -1 for an invalid handle becomes 0xFFFFFFFF here, so compare with that before looping up to
// the count.
UINT CMenu::GetMenuItemCount() const
{
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    return ::GetMenuItemID(m_hMenu, nPos);
}

int CMenu::GetMenuString(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const
{
    return ::GetMenuStringW(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call only measures: "Save" gives 4 and a buffer of 5. A missing item gives 0, and
    // rString ends up empty.
    int length = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    int copied = ::GetMenuStringW(m_hMenu, nIDItem, buffer.data(), length + 1, nFlags);
    // The lock is released between the two calls, so the length comes from the second one, which
    // is bounded by the buffer even if the text has grown.
    rString = CString(buffer.data(), copied);
    return copied;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}

BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos)
{
    return ::GetMenuItemInfoW(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}

BOOL CMenu::SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos)
{
    return ::SetMenuItemInfoW(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}

// Goes straight to TrackPopup, as the owner is already a CWnd and needs no handle lookup.
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return TrackPopup(m_hMenu, nFlags, x, y, pWnd, lpRect);
}

/*
 * Checks the Win32-style menu calls and the CMenu wrapper without a display. A template registered
 * under a resource id is loaded into a tree of menu handles, which the tests then query and edit
 * by command id or by position. A command id is looked up through the submenus as well, while a
 * position counts only the items of the given menu. Destroying a menu takes its attached submenus
 * along, so several checks ask whether a handle is still alive. Popup tracking gets its answer
 * from a responder in place of a user.
 */
#include "platform/base/Menu.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/base/Resources.h"
#include "platform/base/Responder.h"
#include "platform/base/WinError.h"

namespace {

// The unsigned form of -1, which the calls return for an item that opens a submenu or does not
// exist. It differs from 0, the id of a separator.
constexpr UINT kNone = 0xFFFFFFFFu;

// Builds the text from the returned length, so an item that is not found, with length 0, gives an
// empty string.
std::wstring StringOf(HMENU menu, UINT item, UINT flags)
{
    wchar_t buffer[128];
    int length = GetMenuStringW(menu, item, buffer, 128, flags);
    return std::wstring(buffer, static_cast<std::size_t>(length));
}

// File(Open 101, Save > (Left 201, Right 202), -, Exit 103), Edit(Copy 301, Undo 302)
const dyvex::MenuTemplate kTemplate = {
    dyvex::MenuPopup(L"&File", {
        dyvex::MenuCommand(L"&Open...\tCtrl+O", 101),
        dyvex::MenuPopup(L"Save File...", {
            dyvex::MenuCommand(L"Save Left File", 201),
            dyvex::MenuCommand(L"Save Right File", 202, MF_GRAYED),
        }),
        dyvex::MenuSeparator(),
        dyvex::MenuCommand(L"E&xit", 103),
    }),
    dyvex::MenuPopup(L"&Edit", {
        dyvex::MenuCommand(L"Copy\tCtrl+C", 301, MF_CHECKED),
        dyvex::MenuCommand(L"&Undo\tCtrl+Z", 302),
    }),
};

// Registers during static initialisation, before any test runs. It has to stay below kTemplate,
// because objects of one source file are initialised in the order of their definitions.
const dyvex::MenuRegistration kRegisteredMenu(9001, kTemplate);

TEST(Menu, BuiltFromATemplateAndWalked)
{
    HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(9001));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemID(bar, 0), kNone); // opens a submenu
    EXPECT_EQ(GetMenuItemID(bar, 5), kNone); // past the end
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), 101u);
    EXPECT_EQ(GetMenuItemID(file, 1), kNone);
    EXPECT_EQ(GetMenuItemID(file, 2), 0u); // separator
    EXPECT_EQ(GetMenuItemID(file, 3), 103u);
    EXPECT_EQ(GetSubMenu(file, 0), nullptr);

    struct Case {
        UINT item;
        UINT flags;
        std::wstring text;
    };
    // 202 and 302 are found from the bar although they sit in submenus. Position 7 is past the two
    // items of the bar and gives an empty text, as the unknown id 999 does.
    const Case strings[] = {
        {0, MF_BYPOSITION, L"&File"},
        {1, MF_BYPOSITION, L"&Edit"},
        {101, MF_BYCOMMAND, L"&Open...\tCtrl+O"},
        {202, MF_BYCOMMAND, L"Save Right File"}, // two levels down
        {302, MF_BYCOMMAND, L"&Undo\tCtrl+Z"},
        {999, MF_BYCOMMAND, L""},
        {7, MF_BYPOSITION, L""},
    };
    for (const Case& c : strings)
        EXPECT_EQ(StringOf(bar, c.item, c.flags), c.text) << c.item;
    // Without a buffer the call only measures: 8 characters for the label, 1 for the tab and 6 for
    // the shortcut make 15.
    EXPECT_EQ(GetMenuStringW(bar, 101, nullptr, 0, MF_BYCOMMAND), 15);
    // Room for four characters and the terminator, so the text is cut to fit and the return value
    // counts what was copied.
    wchar_t small[5];
    EXPECT_EQ(GetMenuStringW(bar, 101, small, 5, MF_BYCOMMAND), 4);
    EXPECT_STREQ(small, L"&Ope");

    EXPECT_EQ(GetMenuState(bar, 202, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(bar, 301, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), static_cast<UINT>(MF_ENABLED));
    // For a submenu the item count sits in the second byte above the flags. Save File has two
    // items, hence 2 shifted left by 8.
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), (2u << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), kNone);

    EXPECT_TRUE(DestroyMenu(bar));
    // The submenus went with it, and the handles are stale.
    EXPECT_FALSE(IsMenu(file));
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    // The handle is already stale, so destroying it a second time has to fail.
    EXPECT_FALSE(DestroyMenu(bar));
}

TEST(Menu, EditingItems)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, L"Ten"));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 30, L"Thirty"));
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 40, L"Forty"));
    // For a popup item the id argument carries the submenu handle, and the parent menu then takes
    // the submenu along when it is destroyed.
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Sub"));
    // Before the item with the command, and before a position.
    ASSERT_TRUE(InsertMenuW(menu, 30, MF_BYCOMMAND | MF_STRING, 20, L"Twenty"));
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(InsertMenuW(menu, 40, MF_BYCOMMAND, 35, L"Thirty-five")); // lands in the submenu
    // Position -1 means behind the last item.
    ASSERT_TRUE(InsertMenuW(menu, static_cast<UINT>(-1), MF_BYPOSITION, 50, L"Fifty"));
    EXPECT_FALSE(InsertMenuW(menu, 999, MF_BYCOMMAND, 1, L"x"));

    // The edits took the menu from 10, 30, Sub to 10, 20, 30, Sub, then put the separator in front
    // and 50 at the end. The 35 is missing here because it went into the submenu before 40.
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        ids.push_back(GetMenuItemID(menu, i));
    EXPECT_EQ(ids, (std::vector<UINT>{0, 10, 20, 30, kNone, 50}));
    EXPECT_EQ(GetMenuItemID(sub, 0), 35u);

    // Enable and check return the previous state.
    EXPECT_EQ(EnableMenuItem(menu, 40, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 40, MF_BYCOMMAND | MF_ENABLED), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_BYCOMMAND), kNone);
    // Position 1 is the item with id 10, as the separator holds position 0. That is why the next
    // call, by command, reports it as checked.
    EXPECT_EQ(CheckMenuItem(menu, 1, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 10, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));

    // Radio checks clear the others of the range only.
    CheckMenuItem(menu, 50, MF_CHECKED);
    EXPECT_TRUE(CheckMenuRadioItem(menu, 10, 30, 20, MF_BYCOMMAND));
    // An ordinary check next to the radio choice of 20, so the second radio call has two marks to
    // clear, on 10 and on 20. Item 50 lies outside the range and keeps its check.
    CheckMenuItem(menu, 10, MF_CHECKED);
    EXPECT_TRUE(CheckMenuRadioItem(menu, 10, 30, 30, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(menu, 10, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(menu, 20, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(menu, 30, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED | MFT_RADIOCHECK));
    EXPECT_NE(GetMenuState(menu, 50, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // Modify by command replaces text and id, in the submenu too.
    EXPECT_TRUE(ModifyMenuW(menu, 40, MF_BYCOMMAND | MF_STRING, 41, L"Forty-one"));
    EXPECT_EQ(StringOf(menu, 41, MF_BYCOMMAND), L"Forty-one");
    // The old id is gone after the change, so looking it up gives an empty text.
    EXPECT_EQ(StringOf(menu, 40, MF_BYCOMMAND), L"");

    // Item info.
    MENUITEMINFOW info = {};
    // The structure size and the mask have to be set before the call, since the mask selects which
    // fields are filled in.
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    wchar_t text[32];
    info.dwTypeData = text;
    // Goes in as the capacity of the text buffer and comes back as the length of the text, 3 for
    // Sub.
    info.cch = 32;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 4, TRUE, &info));
    EXPECT_EQ(info.hSubMenu, sub);
    EXPECT_STREQ(text, L"Sub");
    EXPECT_EQ(info.cch, 3u);
    // Narrowed to the text, so the rename leaves the id and the attached submenu as they are.
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<LPWSTR>(L"Renamed");
    ASSERT_TRUE(SetMenuItemInfoW(menu, 4, TRUE, &info));
    EXPECT_EQ(StringOf(menu, 4, MF_BYPOSITION), L"Renamed");

    // RemoveMenu hands the submenu back alive; DeleteMenu destroys it.
    EXPECT_TRUE(RemoveMenu(menu, 4, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(sub));
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    // Puts the surviving submenu back, so that DeleteMenu can be tried on the same handle.
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Again"));
    EXPECT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_TRUE(DeleteMenu(menu, 20, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(menu, 20, MF_BYCOMMAND));
    // Of the five items left after RemoveMenu, deleting 20 leaves the separator, 10, 30 and 50.
    // The submenu came and went in between.
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_TRUE(DestroyMenu(menu));
}

TEST(Menu, AMenuHoldingItselfDoesNotLoop)
{
    // The id 77 is in no item, so the search has to visit everything and would follow the menu
    // into itself without end if it did not stop. Destroying the menu walks the same loop.
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), L"Self"));
    EXPECT_EQ(GetMenuStringW(menu, 77, nullptr, 0, MF_BYCOMMAND), 0);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
}

// Plays the user in front of a popup: it notes the menu and point of the request for later checks
// and returns the answer it was built with.
class MenuAnswer : public dyvex::IModalResponder {
public:
    explicit MenuAnswer(int answer) : m_answer(answer) {}
    int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
    {
        m_seen = request.menu;
        m_point = request.point;
        return m_answer;
    }
    HMENU m_seen = nullptr;
    POINT m_point = {0, 0};

private:
    int m_answer;
};

TEST(CMenu, WrapsHandles)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(9001));
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(CMenu::FromHandle(file->GetSafeHmenu()), file); // one object per handle
    // The wrapper that loaded the menu is itself the object registered for the handle, so no
    // second one is made.
    EXPECT_EQ(CMenu::FromHandle(menu.m_hMenu), &menu);
    EXPECT_EQ(file->GetMenuItemCount(), 4u);
    CString text;
    EXPECT_EQ(file->GetMenuString(201, text, MF_BYCOMMAND), 14);
    EXPECT_EQ(text, L"Save Left File");

    // No display: a responder picks from the popup.
    MenuAnswer answer(103);
    {
        dyvex::ScopedResponder scope(answer);
        // With TPM_RETURNCMD the result is the chosen command, 103. Without the flag, as below, it
        // only tells success.
        EXPECT_EQ(file->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 20, nullptr), 103);
        EXPECT_EQ(answer.m_seen, file->m_hMenu);
        EXPECT_EQ(answer.m_point.x, 10);
        EXPECT_EQ(file->TrackPopupMenu(0, 10, 20, nullptr), TRUE);
    }
    // A dismissed popup must come out as 0, the value for no command chosen.
    MenuAnswer dismiss(dyvex::IModalResponder::kMenuDismissed);
    {
        dyvex::ScopedResponder scope(dismiss);
        EXPECT_EQ(file->TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 0);
    }

    // Detach gives up the handle without destroying the menu, so the handle stays valid and can
    // pass to another wrapper.
    HMENU kept = menu.Detach();
    EXPECT_EQ(menu.m_hMenu, nullptr);
    EXPECT_TRUE(IsMenu(kept));
    CMenu other;
    ASSERT_TRUE(other.Attach(kept));
    // A wrapper that already holds a menu refuses another Attach, even of the same handle.
    EXPECT_FALSE(other.Attach(kept));
    // The destructor destroys what it holds.
    {
        CMenu scoped;
        ASSERT_TRUE(scoped.CreatePopupMenu());
        // Only the handle value is kept past the block, to show that both the menu and its entry
        // in the handle map are gone.
        kept = scoped.m_hMenu;
    }
    EXPECT_FALSE(IsMenu(kept));
    EXPECT_EQ(CMenu::FromHandle(kept), nullptr);
}

} // namespace

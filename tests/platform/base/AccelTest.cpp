/*
 * Checks how accelerator tables turn key messages into command ids, and how tables and menus
 * registered under an id are loaded. Tables come either from CreateAcceleratorTableW or from
 * registration objects with static storage. Message builds the input and Held answers modifier
 * queries from g_held, so a test sets g_held before a match and needs no real keyboard. The key
 * state provider outlives a single call, and the test that sets it also clears it.
 */
#include "platform/base/Accel.h"

#include <gtest/gtest.h>

#include "platform/base/CommandIds.h"
#include "platform/base/Messages.h"
#include "platform/base/Resources.h"
#include "platform/base/VirtualKeys.h"
#include "platform/base/WinError.h"
#include "res/Resource.h"

namespace {

// A fixed set of held modifier keys, for the query MatchAccelerator takes.
BYTE g_held = 0;
// Each modifier is one bit, the same FSHIFT, FCONTROL and FALT bits that ACCEL entries carry, so
// Ctrl with Shift is written FCONTROL | FSHIFT. A key other than these three counts as up.
bool Held(int vk)
{
    switch (vk) {
    case VK_SHIFT:
        return g_held & FSHIFT;
    case VK_CONTROL:
        return g_held & FCONTROL;
    case VK_MENU:
        return g_held & FALT;
    default:
        return false;
    }
}

// The lParam matters for Alt: bit 29 of a keystroke message is its Alt context bit, which one case
// below sets while g_held is empty.
MSG Message(UINT message, WPARAM key, LPARAM lParam = 0)
{
    MSG msg = {};
    msg.message = message;
    msg.wParam = key;
    msg.lParam = lParam;
    return msg;
}

// Registered during static initialisation, so LoadAcceleratorsW can find it by the id 9101.
// CopyLoadAndErrors counts on exactly two entries in this order.
const dyvex::AcceleratorRegistration kRegistered(9101, {
    {FVIRTKEY | FCONTROL, 'O', 57601},
    {FVIRTKEY, VK_LEFT, 32799},
});

TEST(Accelerators, MatchesByTableOrderAndExactModifiers)
{
    // Order decides between the two F5 entries: FNOINVERT is no modifier, so both fit the same
    // keystroke and the first one's 132 wins. The two R entries differ in Shift and so do not
    // compete.
    ACCEL entries[] = {
        {FVIRTKEY | FCONTROL, 'S', 57603},
        {FVIRTKEY | FCONTROL | FSHIFT, 'R', 32893},
        {FVIRTKEY | FCONTROL, 'R', 32867},
        {FVIRTKEY, VK_F5, 132},
        {FVIRTKEY | FNOINVERT, VK_F5, 9999},  // never reached: F5 matched first
        {FVIRTKEY | FALT, VK_BACK, 57643},
        {FVIRTKEY | FSHIFT, VK_DELETE, 57635},
        {0, 'a', 7001},                       // a character, not a key
        {FALT, 'x', 7002},
    };
    HACCEL table = CreateAcceleratorTableW(entries, 9);
    ASSERT_NE(table, nullptr);

    struct Case {
        UINT message;
        WPARAM key;
        BYTE held;
        LPARAM lParam;
        int expected; // -1: no match
    };
    // Trace for R: with FCONTROL | FSHIFT held, the Ctrl+Shift entry fits and gives 32893. With
    // FCONTROL alone its Shift bit is unmet, so the Ctrl entry after it matches and gives 32867.
    const Case cases[] = {
        {WM_KEYDOWN, 'S', FCONTROL, 0, 57603},
        {WM_KEYDOWN, 'S', FCONTROL | FSHIFT, 0, -1}, // an extra modifier: no match
        {WM_KEYDOWN, 'S', 0, 0, -1},
        {WM_KEYDOWN, 'R', FCONTROL | FSHIFT, 0, 32893},
        {WM_KEYDOWN, 'R', FCONTROL, 0, 32867},
        {WM_KEYDOWN, VK_F5, 0, 0, 132},
        {WM_KEYDOWN, VK_F5, FCONTROL, 0, -1},
        {WM_SYSKEYDOWN, VK_BACK, FALT, 0, 57643},
        {WM_SYSKEYDOWN, VK_BACK, 0, LPARAM(1) << 29, 57643}, // Alt known from the message
        {WM_KEYDOWN, VK_BACK, 0, 0, -1},
        {WM_KEYDOWN, VK_DELETE, FSHIFT, 0, 57635},
        {WM_KEYUP, VK_F5, 0, 0, -1},
        {WM_CHAR, 'a', 0, 0, 7001},
        {WM_CHAR, 'A', 0, 0, -1},                    // characters compare exactly
        {WM_KEYDOWN, 'A', 0, 0, -1},                 // a character entry is no key entry
        {WM_SYSCHAR, 'x', FALT, 0, 7002},
        {WM_CHAR, 'x', 0, 0, -1},
        {WM_CHAR, 'S', FCONTROL, 0, -1},             // a key entry is no character entry
    };
    for (const Case& c : cases) {
        g_held = c.held;
        WORD cmd = 0;
        bool matched = dyvex::MatchAccelerator(table, Message(c.message, c.key, c.lParam), &cmd, &Held);
        // cmd is widened to int here, so -1 cannot collide with a command id, which lies between 0
        // and 65535.
        EXPECT_EQ(matched ? cmd : -1, c.expected) << "message " << c.message << " key " << c.key;
    }

    // The settable provider stands in when the caller passes no query.
    g_held = FCONTROL;
    dyvex::SetKeyStateProvider(&Held);
    WORD cmd = 0;
    EXPECT_TRUE(dyvex::MatchAccelerator(table, Message(WM_KEYDOWN, 'S'), &cmd));
    EXPECT_EQ(cmd, 57603);
    // Passing null takes Held out again. g_held still has FCONTROL set, so the failed match below
    // comes from the provider being gone, not from the modifiers.
    dyvex::SetKeyStateProvider(nullptr);
    EXPECT_FALSE(dyvex::MatchAccelerator(table, Message(WM_KEYDOWN, 'S'), &cmd));

    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_FALSE(dyvex::MatchAccelerator(table, Message(WM_KEYDOWN, VK_F5), &cmd, &Held));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
}

TEST(Accelerators, CopyLoadAndErrors)
{
    HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(9101));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 2);
    ACCEL copy[2] = {};
    EXPECT_EQ(CopyAcceleratorTableW(table, copy, 1), 1);
    EXPECT_EQ(copy[0].cmd, 57601);
    EXPECT_EQ(copy[1].cmd, 0);
    // The result is limited by the table, not by the 5 asked for; its two entries just fill copy.
    EXPECT_EQ(CopyAcceleratorTableW(table, copy, 5), 2);
    EXPECT_EQ(copy[1].key, VK_LEFT);
    WORD cmd = 0;
    g_held = 0;
    EXPECT_TRUE(dyvex::MatchAccelerator(table, Message(WM_KEYDOWN, VK_LEFT), &cmd, &Held));
    EXPECT_EQ(cmd, 32799);
    DestroyAcceleratorTable(table);

    EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(9199)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(CreateAcceleratorTableW(copy, 0), nullptr);
}

} // namespace

namespace {

// The ids of res/Resource.h in tables built the way the frames build theirs.
const dyvex::AcceleratorRegistration kMainFrameKeys(IDR_MAINFRAME, {
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY, VK_LEFT, ID_EDIT_CHAR_LEFT},
    {FVIRTKEY, VK_RIGHT, ID_EDIT_CHAR_RIGHT},
    {FVIRTKEY, VK_UP, ID_EDIT_LINE_UP},
    {FVIRTKEY, VK_DOWN, ID_EDIT_LINE_DOWN},
    {FVIRTKEY, VK_BACK, ID_EDIT_DELETE_BACK},
    {FVIRTKEY, VK_DELETE, ID_EDIT_DELETE},
});

// Positions count from zero at each level: &File is 0 and &Edit is 1, and within &Edit, Refresh is
// 1. The test below relies on this order.
const dyvex::MenuRegistration kFileCompareMenu(IDR_FILECOMPARE, {
    dyvex::MenuPopup(L"&File", {
        dyvex::MenuPopup(L"Save File...", {
            dyvex::MenuCommand(L"Save Left File", ID_FILE_SAVE_LEFT),
            dyvex::MenuCommand(L"Save Right File", ID_FILE_SAVE_RIGHT),
            dyvex::MenuCommand(L"Save Both File", ID_FILE_SAVE_BOTH),
        }),
    }),
    dyvex::MenuPopup(L"&Edit", {
        dyvex::MenuCommand(L"Delete\tDel", ID_EDIT_DELETE),
        dyvex::MenuCommand(L"Refresh", ID_REFRESH),
    }),
});

TEST(ResourceIds, FrameTablesLookedUpByKeyAndCommand)
{
    // Checked at compile time, so a changed id stops the build instead of failing a run.
    static_assert(ID_TOOLS_OPTIONS == 32851 && ID_FILE_SAVE_LEFT == 32998 && ID_FILE_SAVE_RIGHT == 33001);
    static_assert(ID_REFRESH == 132 && IDD_CRLF_WARNING == 419 && IDD_IGNORE_OPTIONS == 479);
    static_assert(IDD_FIND_TEXT == 1008 && IDR_STARTVIEW == 115 && IDR_THREEWAYMERGE == 473);

    HACCEL keys = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(keys, nullptr);
    WORD cmd = 0;
    g_held = FCONTROL;
    EXPECT_TRUE(dyvex::MatchAccelerator(keys, Message(WM_KEYDOWN, 'O'), &cmd, &Held));
    EXPECT_EQ(cmd, 57601);
    g_held = 0;
    EXPECT_TRUE(dyvex::MatchAccelerator(keys, Message(WM_KEYDOWN, VK_DELETE), &cmd, &Held));
    EXPECT_EQ(cmd, 32793);
    DestroyAcceleratorTable(keys);

    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_FILECOMPARE));
    CString text;
    // MF_BYCOMMAND searches by id through nested popups, so the item is found inside Save File...
    // under &File.
    EXPECT_GT(menu.GetMenuString(ID_FILE_SAVE_RIGHT, text, MF_BYCOMMAND), 0);
    EXPECT_EQ(text, L"Save Right File");
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuItemID(1), 132u);
}

} // namespace

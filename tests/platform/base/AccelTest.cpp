#include "platform/base/Accel.h"

#include <gtest/gtest.h>

#include "platform/base/Messages.h"
#include "platform/base/Resources.h"
#include "platform/base/VirtualKeys.h"
#include "platform/base/WinError.h"

namespace {

// A fixed set of held modifier keys, for the query MatchAccelerator takes.
BYTE g_held = 0;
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

MSG Message(UINT message, WPARAM key, LPARAM lParam = 0)
{
    MSG msg = {};
    msg.message = message;
    msg.wParam = key;
    msg.lParam = lParam;
    return msg;
}

const dyvex::AcceleratorRegistration kRegistered(9101, {
    {FVIRTKEY | FCONTROL, 'O', 57601},
    {FVIRTKEY, VK_LEFT, 32799},
});

TEST(Accelerators, MatchesByTableOrderAndExactModifiers)
{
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
        EXPECT_EQ(matched ? cmd : -1, c.expected) << "message " << c.message << " key " << c.key;
    }

    // The settable provider stands in when the caller passes no query.
    g_held = FCONTROL;
    dyvex::SetKeyStateProvider(&Held);
    WORD cmd = 0;
    EXPECT_TRUE(dyvex::MatchAccelerator(table, Message(WM_KEYDOWN, 'S'), &cmd));
    EXPECT_EQ(cmd, 57603);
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

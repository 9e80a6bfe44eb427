// Qt input turned into WM_ messages: keys, mouse buttons, wheel, capture, context menus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include "platform/base/MessageMap.h"
#include "WndTestSupport.h"

using namespace dyvex::test;
using ::testing::ElementsAre;

namespace {

// Feeds simulated keys, clicks, drags and wheel turns through the UI harness and checks the WM_
// messages that two nested windows record. Both windows write to one shared log, so the order of
// its entries shows how a message travels: pre-translation from the child up to the frame, then
// dispatch to the target. The child holds the focus and so receives the keys. Tests clear the log
// between steps, because their checks count entries or look at the last one.
class InputTest : public ::testing::Test {
protected:
    UiTestHarness& ui = UiTestHarness::Get();
    // Declared before the windows that refer to it, so it is constructed first and destroyed last.
    MessageLog log;
    ExpectNoModal noModal;
    LogWnd top{log, "top"};
    LogWnd view{log, "view"};

    void SetUp() override
    {
        ASSERT_TRUE(top.CreateTop(CRect(100, 100, 400, 300)));
        ASSERT_TRUE(view.CreateChild(&top, CRect(10, 10, 210, 110), 5, WS_VISIBLE, WS_EX_CLIENTEDGE));
        view.SetFocus();
        ui.Pump();
        // Drops what creation, focus and activation recorded, so each test starts from an empty
        // log.
        log.Clear();
    }
    void TearDown() override
    {
        // Destroying the frame destroys its child window too, while the log is still alive.
        top.DestroyWindow();
        ui.Pump();
    }
};

struct KeyCase {
    const char* name;
    int qtKey;
    UINT mods;
    // The text given with the key event, or null. Ctrl+C passes null and must still produce
    // character 3.
    const wchar_t* text;
    UINT downMessage;
    UINT vk;
    bool extended;
    // Expected characters in order; empty for a key that types nothing.
    std::vector<UINT> chars;
    // Searched for even when chars is empty, so a stray character fails the case.
    UINT charMessage;
};

TEST_F(InputTest, KeysBecomeKeyDownThenOneCharPerCharacter)
{
    // The virtual key names the physical key, not the typed character: a shifted colon gives
    // VK_OEM_1 and '!' gives '1'. Delete carries text and must still yield no character.
    const KeyCase cases[] = {
        {"letter", Qt::Key_A, 0, L"a", WM_KEYDOWN, 'A', false, {'a'}, WM_CHAR},
        {"shifted letter", Qt::Key_A, kShift, L"A", WM_KEYDOWN, 'A', false, {'A'}, WM_CHAR},
        {"ctrl letter", Qt::Key_C, kCtrl, nullptr, WM_KEYDOWN, 'C', false, {3}, WM_CHAR},
        {"alt letter", Qt::Key_F, kAlt, L"f", WM_SYSKEYDOWN, 'F', false, {'f'}, WM_SYSCHAR},
        {"enter", Qt::Key_Return, 0, L"\r", WM_KEYDOWN, VK_RETURN, false, {13}, WM_CHAR},
        {"tab", Qt::Key_Tab, 0, nullptr, WM_KEYDOWN, VK_TAB, false, {9}, WM_CHAR},
        {"backspace", Qt::Key_Backspace, 0, nullptr, WM_KEYDOWN, VK_BACK, false, {8}, WM_CHAR},
        {"escape", Qt::Key_Escape, 0, nullptr, WM_KEYDOWN, VK_ESCAPE, false, {27}, WM_CHAR},
        {"delete types nothing", Qt::Key_Delete, 0, L"\x7f", WM_KEYDOWN, VK_DELETE, true, {}, WM_CHAR},
        {"arrow", Qt::Key_Left, 0, nullptr, WM_KEYDOWN, VK_LEFT, true, {}, WM_CHAR},
        {"F10 is a system key", Qt::Key_F10, 0, nullptr, WM_SYSKEYDOWN, VK_F10, false, {}, WM_CHAR},
        {"oem by unshifted character", Qt::Key_Colon, kShift, L":", WM_KEYDOWN, VK_OEM_1, false, {':'}, WM_CHAR},
        {"oem minus", Qt::Key_Minus, 0, L"-", WM_KEYDOWN, VK_OEM_MINUS, false, {'-'}, WM_CHAR},
        {"shifted digit", Qt::Key_Exclam, kShift, L"!", WM_KEYDOWN, '1', false, {'!'}, WM_CHAR},
        {"keypad digit", Qt::Key_7, kKeypad, L"7", WM_KEYDOWN, VK_NUMPAD7, false, {'7'}, WM_CHAR},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        ui.Key(c.qtKey, c.mods, c.text);
        std::vector<Logged> got;
        // Only entries recorded under the child's own name count, so the size below is the number
        // of messages dispatched to it.
        for (const Logged& e : log.Of(c.downMessage))
            if (e.who == "view")
                got.push_back(e);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].wParam, c.vk);
        EXPECT_EQ(LOWORD(got[0].lParam), 1);                          // repeat count
        EXPECT_EQ(((got[0].lParam >> 24) & 1) != 0, c.extended);      // extended key
        EXPECT_EQ(((got[0].lParam >> 29) & 1) != 0, (c.mods & kAlt) != 0);  // context code
        EXPECT_EQ((got[0].lParam >> 30) & 3, 0);                      // was up, going down
        std::vector<UINT> chars;
        for (const Logged& e : log.Of(c.charMessage))
            if (e.who == "view")
                chars.push_back(static_cast<UINT>(e.wParam));
        EXPECT_EQ(chars, c.chars);
        // A key that went down as a system key also comes up as one, as with Alt+F and F10.
        UINT upMessage = c.downMessage == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP;
        std::vector<Logged> ups;
        for (const Logged& e : log.Of(upMessage))
            if (e.who == "view")
                ups.push_back(e);
        ASSERT_EQ(ups.size(), 1u);
        EXPECT_EQ((ups[0].lParam >> 30) & 3, 3);  // was down, going up
    }
}

TEST_F(InputTest, KeyDownIsDispatchedBeforeItsCharAndPreTranslationCanEatIt)
{
    ui.Key(Qt::Key_B, 0, L"b");
    // Each message passes pre-translation in the child and then the frame before it is dispatched,
    // and the character follows only after its key down has been handled.
    EXPECT_THAT(log.Names({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
                ElementsAre("view.pre:KEYDOWN", "top.pre:KEYDOWN", "view:KEYDOWN", "view.pre:CHAR", "top.pre:CHAR",
                            "view:CHAR", "view.pre:KEYUP", "top.pre:KEYUP", "view:KEYUP"));
    log.Clear();
    // The frame takes the key (as an accelerator does): no WM_KEYDOWN and no WM_CHAR.
    top.m_eatMessage = WM_KEYDOWN;
    ui.Key(Qt::Key_B, 0, L"b");
    EXPECT_THAT(log.Names({WM_KEYDOWN, WM_CHAR}), ElementsAre("view.pre:KEYDOWN", "top.pre:KEYDOWN"));
    top.m_eatMessage = 0;
    log.Clear();
    ui.KeyDown(Qt::Key_B, 0, L"b");
    // The last argument marks an auto-repeat: a second key down with no key up between.
    ui.KeyDown(Qt::Key_B, 0, L"b", true);
    ui.KeyUp(Qt::Key_B);
    std::vector<Logged> downs;
    for (const Logged& e : log.Of(WM_KEYDOWN))
        if (e.who == "view")
            downs.push_back(e);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ((downs[1].lParam >> 30) & 1, 1);  // the repeat says the key was down
}

TEST_F(InputTest, ClicksCarryClientCoordinatesAndKeyFlags)
{
    ui.Click(view, POINT{12, 34}, MK_LBUTTON, kCtrl);
    auto downs = log.Of(WM_LBUTTONDOWN);
    ASSERT_FALSE(downs.empty());
    // The last entry is the dispatch to the target; the pre-translation entries come before it.
    const Logged& d = downs.back();
    EXPECT_EQ(d.who, "view");
    EXPECT_EQ(d.wParam, static_cast<WPARAM>(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(GET_X_LPARAM(d.lParam), 12);
    EXPECT_EQ(GET_Y_LPARAM(d.lParam), 34);
    auto ups = log.Of(WM_LBUTTONUP);
    ASSERT_FALSE(ups.empty());
    // On release wParam holds what is still pressed, so the left button is gone and only Ctrl
    // remains.
    EXPECT_EQ(ups.back().wParam, static_cast<WPARAM>(MK_CONTROL));
    // Activation and the cursor are asked before the button goes down.
    EXPECT_THAT(log.Names({WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
                ElementsAre("view:MOUSEACTIVATE", "top:MOUSEACTIVATE", "view:SETCURSOR", "top:SETCURSOR",
                            "view.pre:LBUTTONDOWN", "top.pre:LBUTTONDOWN", "view:LBUTTONDOWN"));
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyle)
{
    ui.DoubleClick(view, POINT{5, 5});
    // The second press arrives as a double click in place of a button down, and each press has its
    // own release.
    EXPECT_THAT(log.Names({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
                ElementsAre("view.pre:LBUTTONDOWN", "top.pre:LBUTTONDOWN", "view:LBUTTONDOWN", "view.pre:LBUTTONUP",
                            "top.pre:LBUTTONUP", "view:LBUTTONUP", "view.pre:LBUTTONDBLCLK",
                            "top.pre:LBUTTONDBLCLK", "view:LBUTTONDBLCLK", "view.pre:LBUTTONUP",
                            "top.pre:LBUTTONUP", "view:LBUTTONUP"));
    // A class registered with style 0 lacks CS_DBLCLKS, so the second press stays an ordinary
    // button down.
    LPCTSTR plain = AfxRegisterWndClass(0);
    LogWnd other(log, "other");
    ASSERT_TRUE(other.CreateChild(&top, CRect(220, 10, 280, 60), 6, WS_VISIBLE, 0, plain));
    log.Clear();
    ui.DoubleClick(other, POINT{5, 5});
    EXPECT_EQ(log.Of(WM_LBUTTONDBLCLK).size(), 0u);
    EXPECT_THAT(log.Names({WM_LBUTTONDOWN}),
                ElementsAre("other.pre:LBUTTONDOWN", "top.pre:LBUTTONDOWN", "other:LBUTTONDOWN",
                            "other.pre:LBUTTONDOWN", "top.pre:LBUTTONDOWN", "other:LBUTTONDOWN"));
}

TEST_F(InputTest, MovesOutsideGoToTheWindowUnderThePointerUnlessCaptured)
{
    LogWnd other(log, "other");
    ASSERT_TRUE(other.CreateChild(&top, CRect(220, 10, 280, 60), 6));
    // From view (client 10,10 at screen 122,122) to a point over other.
    ui.Drag(view, POINT{10, 10}, POINT{220, 10});
    // The release is at screen x 100 + 10 + 2 + 220 = 332, inside the other window's 320 to 380,
    // and without capture that window gets it.
    EXPECT_EQ(log.Of(WM_LBUTTONUP).back().who, "other");
    log.Clear();
    view.SetCapture();
    ui.Drag(view, POINT{10, 10}, POINT{220, 10});
    auto ups = log.Of(WM_LBUTTONUP);
    EXPECT_EQ(ups.back().who, "view");
    // With capture the point stays relative to the capturing window, even where it lies outside
    // its client area.
    EXPECT_EQ(GET_X_LPARAM(ups.back().lParam), 220);
    ReleaseCapture();
    EXPECT_THAT(log.Names({WM_CAPTURECHANGED}), ElementsAre("view:CAPTURECHANGED"));
}

TEST_F(InputTest, WheelDeltasComeInStepsOfFortyWithTheRestKept)
{
    // The first 60 sends 40 and keeps 20; the second makes 80 and sends all of it; -120 goes out
    // whole; the last 30 is below one step and sends nothing.
    ui.Wheel(view, POINT{5, 5}, 60);
    ui.Wheel(view, POINT{5, 5}, 60);
    ui.Wheel(view, POINT{5, 5}, -120);
    ui.Wheel(view, POINT{5, 5}, 30);
    std::vector<int> deltas;
    for (const Logged& e : log.Of(WM_MOUSEWHEEL))
        if (e.who == "view")
            deltas.push_back(GET_WHEEL_DELTA_WPARAM(e.wParam));
    EXPECT_THAT(deltas, ElementsAre(40, 80, -120));
    // Unhandled, the wheel goes on to the parent, with screen coordinates.
    auto all = log.Of(WM_MOUSEWHEEL);
    EXPECT_EQ(all.back().who, "top");
    // The sum is the frame's left edge, the child's offset in it, the child's 2-pixel client edge
    // and the point's own x.
    EXPECT_EQ(GET_X_LPARAM(all.back().lParam), 100 + 10 + 2 + 5);
}

TEST_F(InputTest, RightButtonUpAsksForAContextMenuThatGoesUpToTheParent)
{
    ui.Click(view, POINT{7, 8}, MK_RBUTTON);
    auto menus = log.Of(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].who, "view");
    EXPECT_EQ(menus[1].who, "top");
    // The parent still learns which window was clicked, because wParam keeps the child's handle on
    // the way up.
    EXPECT_EQ(reinterpret_cast<HWND>(menus[1].wParam), view.m_hWnd);
    EXPECT_EQ(GET_X_LPARAM(menus[1].lParam), 100 + 10 + 2 + 7);
    log.Clear();
    ui.Key(Qt::Key_Menu);
    ASSERT_EQ(log.Of(WM_CONTEXTMENU).size(), 2u);
    // A menu asked for by key has no pointer position, which the message states as (-1, -1).
    EXPECT_EQ(log.Of(WM_CONTEXTMENU)[0].lParam, MAKELPARAM(-1, -1));
}

}  // namespace

// The translucent tool dialog: its alpha at start, opaque with the cursor over it on an
// idle update, back when the cursor leaves, and the cases without the system function.
#include <gtest/gtest.h>

#include "controls/DialogTransparent.h"
#include "platform/base/Messages.h"
#include "platform/base/Styles.h"
#include "platform/ui/core/LayeredWindow.h"
#include "platform/ui/test/UiTestHarness.h"

using dyvex::test::UiTestHarness;

namespace {

// Runs CDialogTransparent windows through the UI harness and reads their alpha back from the
// layered-window attributes. The fixture's tests create a dialog from one template, move the
// cursor between it and a second popup, and send the idle message by hand before they look at the
// result. The system function that applies the alpha can be replaced; that replacement is shared
// state, so teardown puts the real one back.
dyvex::DialogTemplate ToolTemplate()
{
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.x = 10;
    t.y = 10;
    t.cx = 120;
    t.cy = 60;
    t.caption = L"Tool";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    return t;
}

class ToolDialog : public CDialogTransparent {
public:
    explicit ToolDialog(int percent = -1) : m_percent(percent) {}
    // A negative percentage falls through to the base class, so the default constructor tests the
    // built-in value: the first test then reads 204, which is AlphaOf(80).
    int GetTransparency() override { return m_percent < 0 ? CDialogTransparent::GetTransparency() : m_percent; }
    int m_percent;
};

class DialogTransparentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This popup lies well away from the dialog's corner near (10, 10), so moving the cursor
        // onto it takes the cursor out of the dialog.
        ASSERT_TRUE(elsewhere.CreateEx(0, nullptr, L"elsewhere", WS_POPUP | WS_VISIBLE, CRect(600, 400, 700, 500),
                                       nullptr, 0));
        ui->Pump();
    }
    void TearDown() override
    {
        // Restored here, not in the test that clears it, so a failed assertion there cannot leave
        // later tests without the function.
        dyvex::SetLayeredWindowAttributesProc(&::SetLayeredWindowAttributes);
        elsewhere.DestroyWindow();
        ui->Pump();
    }
    static int Alpha(CWnd& wnd)
    {
        BYTE alpha = 0;
        DWORD flags = 0;
        // -1 lies outside the BYTE range, so a failed read cannot pass for an alpha of 0.
        if (!GetLayeredWindowAttributes(wnd.m_hWnd, nullptr, &alpha, &flags))
            return -1;
        return alpha;
    }
    void CursorOver(CWnd& wnd)
    {
        ui->MouseMove(wnd.m_hWnd, {5, 5});
        ui->Pump();
    }
    void Idle(CWnd& wnd) { wnd.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0); }

    UiTestHarness* ui = &UiTestHarness::Get();
    CWnd elsewhere;
};

} // namespace

TEST_F(DialogTransparentTest, TheAlphaFollowsTheCursorOnIdleUpdates)
{
    EXPECT_EQ(CDialogTransparent::AlphaOf(80), 204);
    EXPECT_EQ(CDialogTransparent::AlphaOf(20), 51);
    EXPECT_EQ(CDialogTransparent::AlphaOf(100), 255);
    ToolDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(ToolTemplate()));
    EXPECT_TRUE(dlg.GetExStyle() & WS_EX_LAYERED);
    CursorOver(dlg);
    EXPECT_EQ(Alpha(dlg), 204) << "translucent until an idle update sees the cursor";
    Idle(dlg);
    EXPECT_TRUE(dlg.IsCursorInside());
    EXPECT_EQ(Alpha(dlg), 255);
    CursorOver(elsewhere);
    Idle(dlg);
    EXPECT_FALSE(dlg.IsCursorInside());
    EXPECT_EQ(Alpha(dlg), 204);

    // Hidden, the dialog keeps its state whatever the cursor does.
    dlg.ShowWindow(SW_HIDE);
    CursorOver(dlg);
    Idle(dlg);
    EXPECT_FALSE(dlg.IsCursorInside());
    dlg.DestroyWindow();
}

TEST_F(DialogTransparentTest, AnOpaqueDialogStaysOpaque)
{
    ToolDialog dlg(100);
    ASSERT_TRUE(dlg.CreateIndirect(ToolTemplate()));
    EXPECT_EQ(Alpha(dlg), 255);
    CursorOver(dlg);
    Idle(dlg);
    EXPECT_EQ(Alpha(dlg), 255);
    CursorOver(elsewhere);
    Idle(dlg);
    EXPECT_EQ(Alpha(dlg), 255);
    dlg.DestroyWindow();
}

TEST_F(DialogTransparentTest, WithoutTheSystemFunctionNoAlphaIsApplied)
{
    // Cleared before the dialog is created, so its start-up also runs without the function. The
    // layered style is still set and the cursor still tracked; only the alpha stays at 255.
    dyvex::SetLayeredWindowAttributesProc(nullptr);
    ToolDialog dlg(30);
    ASSERT_TRUE(dlg.CreateIndirect(ToolTemplate()));
    EXPECT_TRUE(dlg.GetExStyle() & WS_EX_LAYERED);
    EXPECT_EQ(Alpha(dlg), 255);
    CursorOver(dlg);
    Idle(dlg);
    EXPECT_TRUE(dlg.IsCursorInside());
    EXPECT_EQ(Alpha(dlg), 255);
    dlg.DestroyWindow();
}

TEST(LayeredWindow, OnlyLayeredTopLevelWindowsTakeAnAlpha)
{
    // There is no fixture here, so the harness is fetched before the first window is created.
    UiTestHarness::Get();
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, L"plain", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_FALSE(SetLayeredWindowAttributes(plain.m_hWnd, 0, 100, LWA_ALPHA));
    // The same call is refused before this style is added and accepted after it.
    plain.ModifyStyleEx(0, WS_EX_LAYERED);
    EXPECT_TRUE(SetLayeredWindowAttributes(plain.m_hWnd, 0, 100, LWA_ALPHA));
    BYTE alpha = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(plain.m_hWnd, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 100);
    EXPECT_FALSE(SetLayeredWindowAttributes(plain.m_hWnd, RGB(1, 2, 3), 0, LWA_COLORKEY));
    plain.DestroyWindow();
}

// The snapshot tool over another program's window, with the user's pointer and button
// given through the X test extension: pressing on "Window", moving over the other
// window frames it in green, and the release opens the editor over exactly its pixels
// without the frame. The whole-screen capture covers the virtual screen.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/GdiPlus.h"
#include "platform/ui/shell/ForeignWindows.h"
#include "platform/ui/shell/ScreenCapture.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/x11/ServerWait.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "snapshot/SnapshotDialog.h"
#include "snapshot/SnapshotEditor.h"

using namespace dyvex::snapshot;
using dyvex::test::UiTestHarness;

namespace {

constexpr uint32_t kBluePixel = 0x0000FF; // 24-bit true colour
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The other program: a second X connection, so its window is no window of ours.
class OtherProgram : public dyvex::test::XClient {
public:
    ~OtherProgram()
    {
        if (m_button)
            Fake(XCB_BUTTON_RELEASE, 1, 0, 0);
        for (xcb_window_t w : m_windows)
            xcb_destroy_window(m_c, w);
        Sync();
    }
    void Window(RECT r)
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        m_windows.push_back(window);
        const uint32_t values[] = {kBluePixel, 1}; // background, override-redirect
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_screen->root, static_cast<int16_t>(r.left),
                          static_cast<int16_t>(r.top), static_cast<uint16_t>(r.right - r.left),
                          static_cast<uint16_t>(r.bottom - r.top), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          m_screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_c, window);
        Sync();
    }
    void Move(POINT pt) { Fake(XCB_MOTION_NOTIFY, 0, pt.x, pt.y); }
    void Button(bool down)
    {
        Fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, 0, 0);
        m_button = down;
    }
private:
    void Fake(uint8_t type, uint8_t detail, int x, int y)
    {
        xcb_test_fake_input(m_c, type, detail, XCB_CURRENT_TIME, m_screen->root, static_cast<int16_t>(x),
                            static_cast<int16_t>(y), 0);
        Sync();
    }
    std::vector<xcb_window_t> m_windows;
    bool m_button = false;
};

using dyvex::test::Eventually;

class SnapshotPickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        settings.SnapshotDontPrompt = 0;
        SetAppSettings(&settings);
        ASSERT_TRUE(other.Ok()) << "no X server";
        ASSERT_TRUE(dyvex::ui::ForeignWindowsAvailable());
        ASSERT_TRUE(IsScreenCaptureAvailable());
        other.Window(place);
    }
    void TearDown() override
    {
        CloseSnapshotTool();
        SetAppSettings(nullptr);
        Gdiplus::GdiplusShutdown(token);
    }
    static COLORREF At(Gdiplus::Bitmap& b, int x, int y)
    {
        Gdiplus::Color c;
        b.GetPixel(x, y, &c);
        return c.ToCOLORREF();
    }

    ULONG_PTR token = 0;
    CAppSettings settings{nullptr};
    OtherProgram other;
    const RECT place{100, 120, 400, 320};
};

// The editor's client area, where the capture is drawn, in screen coordinates.
CRect ClientOnScreen(CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    window.ClientToScreen(&client);
    return client;
}

TEST_F(SnapshotPickTest, PressDragAndReleaseOverAnotherProgramCapturesItsWindow)
{
    RunSnapshotTool(nullptr);
    CDlgSnapshot* tool = GetSnapshotTool();
    ASSERT_NE(tool, nullptr);
    tool->SetWindowPos(nullptr, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CRect button;
    tool->GetDlgItem(IDC_SNAPSHOT_WINDOW)->GetWindowRect(&button);
    ASSERT_TRUE(Eventually([&] { return ::WindowFromPoint(button.CenterPoint()) == tool->GetDlgItem(IDC_SNAPSHOT_WINDOW)->GetSafeHwnd(); }));

    other.Move(button.CenterPoint());
    other.Button(true);
    ASSERT_TRUE(Eventually([&] { return tool->GetMode() == 1; }));
    EXPECT_FALSE(tool->IsWindowVisible());
    other.Move({250, 200});
    ASSERT_TRUE(Eventually([&] { return dyvex::ui::IsForeignWindow(tool->GetTarget()); }));
    EXPECT_TRUE(Eventually([&] { return dyvex::ui::ForeignHighlightShown(tool->GetTarget()); }));
    const HWND picked = tool->GetTarget();
    other.Button(false);
    ASSERT_TRUE(Eventually([&] { return tool->GetEditor() && tool->GetEditor()->IsWindowVisible(); }));
    EXPECT_FALSE(dyvex::ui::ForeignHighlightShown(picked)) << "the frame went before the capture";

    CDlgSnapshotPic* editor = tool->GetEditor();
    EXPECT_EQ(ClientOnScreen(*editor), CRect(place)) << "the capture is drawn over the pixels it froze";
    auto out = editor->ComposeOutput();
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetWidth(), 300u);
    ASSERT_EQ(out->GetHeight(), 200u);
    // Blue to the very edge: the green frame is not in the picture.
    for (POINT p : {POINT{0, 0}, POINT{2, 2}, POINT{150, 1}, POINT{299, 199}, POINT{150, 100}})
        EXPECT_EQ(At(*out, p.x, p.y), kBlue) << p.x << "," << p.y;
}

TEST_F(SnapshotPickTest, MovingBetweenTwoWindowsFramesOnlyTheOneUnderThePointer)
{
    other.Window({500, 120, 700, 320});
    RunSnapshotTool(nullptr);
    CDlgSnapshot* tool = GetSnapshotTool();
    tool->SetWindowPos(nullptr, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CWnd* windowButton = tool->GetDlgItem(IDC_SNAPSHOT_WINDOW);
    CRect button;
    windowButton->GetWindowRect(&button);
    ASSERT_TRUE(Eventually([&] { return ::WindowFromPoint(button.CenterPoint()) == windowButton->GetSafeHwnd(); }));
    other.Move(button.CenterPoint());
    other.Button(true);
    ASSERT_TRUE(Eventually([&] { return tool->GetMode() == 1; }));

    other.Move({250, 200});
    ASSERT_TRUE(Eventually([&] { return dyvex::ui::IsForeignWindow(tool->GetTarget()); }));
    const HWND first = tool->GetTarget();
    other.Move({600, 200});
    ASSERT_TRUE(Eventually([&] { return tool->GetTarget() != first && dyvex::ui::IsForeignWindow(tool->GetTarget()); }));
    const HWND second = tool->GetTarget();
    EXPECT_TRUE(Eventually([&] { return dyvex::ui::ForeignHighlightShown(second); }));
    EXPECT_FALSE(dyvex::ui::ForeignHighlightShown(first)) << "the window left behind is redrawn clean";
    other.Move({250, 200});
    ASSERT_TRUE(Eventually([&] { return tool->GetTarget() == first; }));
    EXPECT_TRUE(Eventually([&] { return dyvex::ui::ForeignHighlightShown(first); }));
    EXPECT_FALSE(dyvex::ui::ForeignHighlightShown(second));
    other.Button(false);
    ASSERT_TRUE(Eventually([&] { return tool->GetEditor() && tool->GetEditor()->IsWindowVisible(); }));
    EXPECT_FALSE(dyvex::ui::ForeignHighlightShown(first));
}

TEST_F(SnapshotPickTest, TheEditorLiesExactlyOverThePixelsItFroze)
{
    // A window pick and a screen capture alike: the capture is drawn where it was taken,
    // so the screen does not move by a pixel when the editor comes up.
    settings.SnapshotDontPrompt = 1;
    RunSnapshotTool(nullptr);
    CDlgSnapshotPic* editor = GetSnapshotTool()->GetEditor();
    ASSERT_NE(editor, nullptr);
    const CRect screen(::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                       ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_EQ(ClientOnScreen(*editor), screen);
}

TEST_F(SnapshotPickTest, TheCaptureDialogIsNotInTheScreenItCaptures)
{
    // The dialog is put over a window of our own, as it lies over the main frame; "Area"
    // hides it and captures the screen, which must show that window where the dialog
    // was: the window has to have drawn itself there again first.
    CBrush blue;
    blue.CreateSolidBrush(kBlue);
    CWnd below;
    ASSERT_TRUE(below.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(blue.GetSafeHandle())),
                               L"below", WS_POPUP | WS_VISIBLE, 200, 200, 600, 400, nullptr, nullptr));
    ASSERT_TRUE(Eventually([&] { return ::WindowFromPoint({500, 400}) == below.GetSafeHwnd(); }));
    RunSnapshotTool(&below);
    CDlgSnapshot* tool = GetSnapshotTool();
    ASSERT_NE(tool, nullptr);
    tool->SetWindowPos(nullptr, 400, 350, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CRect dialog;
    tool->GetWindowRect(&dialog);
    CWnd* area = tool->GetDlgItem(IDC_SNAPSHOT_AREA);
    ASSERT_TRUE(Eventually([&] { return ::WindowFromPoint(dialog.CenterPoint()) != nullptr && tool->IsWindowVisible(); }));
    // Long enough for the dialog to be on the screen, as a user sees it before clicking.
    for (int i = 0; i < 20; ++i) {
        UiTestHarness::Get().Pump();
        usleep(5000);
    }
    tool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SNAPSHOT_AREA, BN_CLICKED), reinterpret_cast<LPARAM>(area->m_hWnd));
    UiTestHarness::Get().AdvanceClock(CDlgSnapshot::kAreaCaptureDelayMs);
    ASSERT_TRUE(Eventually([&] { return tool->GetEditor() && tool->GetEditor()->IsWindowVisible(); }));
    EXPECT_FALSE(tool->IsWindowVisible());
    auto out = tool->GetEditor()->ComposeOutput();
    ASSERT_TRUE(out);
    for (POINT p : {POINT(dialog.CenterPoint()), POINT{dialog.left + 3, dialog.top + 3}, POINT{dialog.right - 3, dialog.bottom - 3}})
        EXPECT_EQ(At(*out, p.x, p.y), kBlue) << p.x << "," << p.y;
    CloseSnapshotTool();
    below.DestroyWindow();
}

TEST_F(SnapshotPickTest, TheAreaCaptureCoversTheWholeVirtualScreen)
{
    settings.SnapshotDontPrompt = 1;
    RunSnapshotTool(nullptr);
    CDlgSnapshotPic* editor = GetSnapshotTool()->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsAreaMode());
    EXPECT_EQ(ClientOnScreen(*editor), CRect(0, 0, 1024, 768));
    auto out = editor->ComposeOutput();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetWidth(), 1024u);
    EXPECT_EQ(At(*out, 250, 200), kBlue) << "the other program's window is in the capture";
}

} // namespace

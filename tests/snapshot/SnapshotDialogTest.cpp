// The capture dialog with our own windows as targets: press on "Window", drag over a
// window and release opens the editor over exactly that window's pixels, without the
// green frame; a release over nothing opens nothing; the Snapshot command brings a
// showing editor back with its work, or captures the whole screen at once when asked
// not to prompt.
#include <gtest/gtest.h>

#include "platform/base/MessageMap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiPlus.h"
#include "platform/ui/shell/ScreenCapture.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "snapshot/SnapshotDialog.h"
#include "snapshot/SnapshotEditor.h"
#include "snapshot/SnapshotStrips.h"

using namespace dyvex::snapshot;
using namespace dyvex::test;

namespace {

// The output check compares pixels with this colour exactly, so even a thin frame drawn over the
// target shows up as a mismatch.
constexpr COLORREF kBlue = RGB(0, 0, 200);

class SolidWnd : public CWnd {
protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, kBlue);
    }
    // TRUE tells Windows the background is dealt with; OnPaint covers the whole client area, so
    // the target never shows another colour between erase and paint.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SolidWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// A window's client area (where the editor draws its capture) in screen coordinates.
CRect ClientOnScreen(CWnd& window)
{
    CRect client;
    window.GetClientRect(&client);
    window.ClientToScreen(&client);
    return client;
}

CRect VirtualScreen()
{
    // The origin is negative when a monitor lies left of or above the primary one, so right and
    // bottom are origin plus size: x = -1920 with a width of 3840 gives a right edge of 1920.
    const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return CRect(x, y, x + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), y + ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

// The tool is reached through free functions and reads its options through a pointer to this
// fixture's settings, so both outlive a single call and have to be undone in TearDown for the next
// test to start fresh.
class SnapshotDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = &UiTestHarness::Get();
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
        settings.SnapshotDontPrompt = 0;
        // The address is handed over, which is why a test can still change an option after SetUp,
        // before it runs the command, and can read back what the dialog stored.
        SetAppSettings(&settings);
        if (!IsScreenCaptureAvailable())
            GTEST_SKIP() << "no screen to capture";
        // A popup without border or caption has a client area equal to its window rectangle, so
        // the expected capture is exactly 100 by 60 pixels at (300, 200).
        ASSERT_TRUE(target.CreateEx(0, nullptr, L"target", WS_POPUP | WS_VISIBLE, CRect(300, 200, 400, 260), nullptr, 0));
        ui->Pump();
    }
    void TearDown() override
    {
        // The tool goes first, while the settings and GDI+ it may use are still there. The
        // settings pointer is cleared before the fixture that owns them is destroyed.
        CloseSnapshotTool();
        // TearDown also runs after a skipped SetUp, when the target was never created.
        if (target.GetSafeHwnd())
            target.DestroyWindow();
        SetAppSettings(nullptr);
        Gdiplus::GdiplusShutdown(token);
    }

    // The dialog's client point over a screen point, for input while it is hidden.
    CPoint DialogClient(CDlgSnapshot* tool, POINT screen)
    {
        // The screen position of client (0, 0) is subtracted from the point. With the client
        // origin at (500, 400), screen (350, 230) becomes (-150, -170); negative values are normal
        // for a point outside the dialog.
        CPoint origin(0, 0);
        tool->ClientToScreen(&origin);
        return CPoint(screen.x - origin.x, screen.y - origin.y);
    }
    // Only the press is sent, so the drag stays open and the caller must send the move and the
    // release to the dialog itself. ASSERT_NE needs a void function, as it leaves by a plain
    // return.
    void PressOnWindowButton(CDlgSnapshot* tool)
    {
        CWnd* button = tool->GetDlgItem(IDC_SNAPSHOT_WINDOW);
        ASSERT_NE(button, nullptr);
        CRect r;
        button->GetClientRect(&r);
        ui->MouseDown(button->GetSafeHwnd(), r.CenterPoint());
    }

    UiTestHarness* ui = nullptr;
    ULONG_PTR token = 0;
    CAppSettings settings{nullptr};
    SolidWnd target;
};

TEST_F(SnapshotDialogTest, PressDragReleaseOverAWindowOpensTheEditorOverIt)
{
    RunSnapshotTool(nullptr);
    CDlgSnapshot* tool = GetSnapshotTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->IsWindowVisible());
    EXPECT_TRUE(IsSnapshotToolShowing());

    PressOnWindowButton(tool);
    // The mode is 1 while a window is being picked, 2 while an Area capture is pending, and 0
    // otherwise.
    EXPECT_EQ(tool->GetMode(), 1);
    EXPECT_FALSE(tool->IsWindowVisible());
    const HWND hidden = tool->GetSafeHwnd();
    // (350, 230) is the middle of the target. The move is what sets the target; the press alone
    // does not.
    ui->MouseMove(hidden, DialogClient(tool, {350, 230}), MK_LBUTTON);
    EXPECT_EQ(tool->GetTarget(), target.GetSafeHwnd());
    ui->MouseUp(hidden, DialogClient(tool, {350, 230}));
    EXPECT_EQ(tool->GetMode(), 0);

    CDlgSnapshotPic* editor = tool->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_FALSE(editor->IsAreaMode());
    ASSERT_TRUE(editor->HasCapture());
    EXPECT_EQ(ClientOnScreen(*editor), CRect(300, 200, 400, 260)) << "drawn over the pixels it froze";
    // The capture is the window's blue, with no green frame at its edge.
    auto out = editor->ComposeOutput();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetWidth(), 100u);
    EXPECT_EQ(out->GetHeight(), 60u);
    // The top-left corner, a point just inside the left edge, the centre and the last pixel of the
    // 100 by 60 image: a leftover frame or a shifted crop would show at the edges first.
    for (POINT p : {POINT{0, 0}, POINT{2, 30}, POINT{50, 30}, POINT{99, 59}}) {
        Gdiplus::Color c;
        out->GetPixel(p.x, p.y, &c);
        EXPECT_EQ(c.ToCOLORREF(), kBlue) << p.x << "," << p.y;
    }
    EXPECT_TRUE(editor->GetToolStrip()->IsWindowVisible());
    EXPECT_TRUE(IsSnapshotToolShowing()) << "the editor shows";
    editor->Cancel();
    EXPECT_FALSE(IsSnapshotToolShowing());
}

TEST_F(SnapshotDialogTest, AReleaseBeforeAnyWindowWasHighlightedOpensNothing)
{
    RunSnapshotTool(nullptr);
    CDlgSnapshot* tool = GetSnapshotTool();
    PressOnWindowButton(tool);
    // No move comes between press and release, so there is no target to open an editor over.
    ui->MouseUp(tool->GetSafeHwnd(), CPoint(5, 5));
    EXPECT_EQ(tool->GetMode(), 0);
    EXPECT_EQ(tool->GetEditor(), nullptr);
    EXPECT_FALSE(tool->IsWindowVisible());
    // The next command shows the dialog again.
    RunSnapshotTool(nullptr);
    EXPECT_TRUE(tool->IsWindowVisible());
}

TEST_F(SnapshotDialogTest, TheCommandWithoutPromptCapturesTheScreenAndASecondOneKeepsTheWork)
{
    settings.SnapshotDontPrompt = 1;
    RunSnapshotTool(nullptr);
    CDlgSnapshot* tool = GetSnapshotTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->IsWindowVisible());
    CDlgSnapshotPic* editor = tool->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsAreaMode());
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(ClientOnScreen(*editor), VirtualScreen());

    // The first drag in area mode chooses the selection; once the line tool is set, the next drag
    // draws inside it. The selection checked at the end is therefore still the first drag's
    // rectangle.
    ui->Drag(editor->GetSafeHwnd(), {10, 10}, {110, 60});
    editor->SetTool(kToolLine);
    ui->Drag(editor->GetSafeHwnd(), {20, 20}, {80, 50});
    ASSERT_EQ(editor->Objects().GetCount(), 1);

    // A second Snapshot command brings the editor back as it was.
    RunSnapshotTool(nullptr);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_TRUE(editor->HasCapture());
    EXPECT_EQ(editor->Objects().GetCount(), 1);
    EXPECT_EQ(editor->GetSelection(), CRect(10, 10, 110, 60));
}

TEST_F(SnapshotDialogTest, AreaFromTheShownDialogCapturesOnceTheDialogIsGone)
{
    RunSnapshotTool(nullptr);
    CDlgSnapshot* tool = GetSnapshotTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->IsWindowVisible());
    auto clickArea = [&] {
        // SendMessage returns only after the handler has run, so the checks that follow see the
        // state between the click and the delayed capture.
        tool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SNAPSHOT_AREA, BN_CLICKED),
                          reinterpret_cast<LPARAM>(tool->GetDlgItem(IDC_SNAPSHOT_AREA)->GetSafeHwnd()));
    };
    clickArea();
    EXPECT_FALSE(tool->IsWindowVisible()) << "hidden at once";
    EXPECT_TRUE(tool->GetEditor() == nullptr || !tool->GetEditor()->IsWindowVisible())
        << "the screen is not read while the dialog may still be on it";
    EXPECT_EQ(tool->GetMode(), 2);
    ui->AdvanceClock(CDlgSnapshot::kAreaCaptureDelayMs);
    CDlgSnapshotPic* editor = tool->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_TRUE(editor->IsAreaMode());
    EXPECT_TRUE(editor->HasCapture());
    EXPECT_EQ(ClientOnScreen(*editor), VirtualScreen());
    EXPECT_EQ(tool->GetMode(), 0);
    // With the editor still showing, the next command would bring it back instead of the dialog.
    editor->Cancel();

    // The dialog shown again before the capture: the user wants the dialog.
    RunSnapshotTool(nullptr);
    ASSERT_TRUE(tool->IsWindowVisible());
    clickArea();
    RunSnapshotTool(nullptr);
    ASSERT_TRUE(tool->IsWindowVisible());
    // The full delay passes again, so a capture still pending from the second click would show the
    // editor here.
    ui->AdvanceClock(CDlgSnapshot::kAreaCaptureDelayMs);
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(tool->GetMode(), 0);
    EXPECT_TRUE(tool->IsWindowVisible());
}

TEST_F(SnapshotDialogTest, TheCheckBoxStoresTheOption)
{
    RunSnapshotTool(nullptr);
    CDlgSnapshot* tool = GetSnapshotTool();
    CWnd* box = tool->GetDlgItem(IDC_DONT_PROMPT);
    ASSERT_NE(box, nullptr);
    CRect r;
    box->GetClientRect(&r);
    // x = 5 lands near the left end of the control, at half its height. The option is expected to
    // change with each click, without the dialog being closed.
    ui->Click(box->GetSafeHwnd(), CPoint(5, r.Height() / 2));
    EXPECT_EQ(settings.SnapshotDontPrompt, 1);
    ui->Click(box->GetSafeHwnd(), CPoint(5, r.Height() / 2));
    EXPECT_EQ(settings.SnapshotDontPrompt, 0);
}

} // namespace

// The pictures the program carries: the Window and Area buttons and every button of the
// tool strip show a picture and no caption, and a tool's checked picture differs from
// its plain one.
TEST_F(SnapshotDialogTest, TheButtonsShowTheirPictures)
{
    // Skipping the prompt creates the editor and its strip at once, so the buttons of both windows
    // can be checked in one run.
    settings.SnapshotDontPrompt = 1;
    RunSnapshotTool(nullptr);
    CDlgSnapshot* tool = GetSnapshotTool();
    ASSERT_NE(tool, nullptr);
    for (int id : {IDC_SNAPSHOT_WINDOW, IDC_SNAPSHOT_AREA}) {
        CString caption;
        tool->GetDlgItemText(id, caption);
        EXPECT_TRUE(caption.IsEmpty()) << id << ": " << CStringA(caption).GetString();
    }
    CDlgSnapshotPic* editor = tool->GetEditor();
    ASSERT_NE(editor, nullptr);
    CWnd* strip = editor->GetToolStrip();
    ASSERT_NE(strip, nullptr);
    for (int id : {IDC_SNAP_SELECT, IDC_SNAP_LINE, IDC_SNAP_ARROW, IDC_SNAP_RECT, IDC_SNAP_POLYGON, IDC_SNAP_ELLIPSE,
                   IDC_SNAP_TEXT, IDC_SNAP_FREEHAND, IDC_SNAP_CURVE, IDC_SNAP_ERASE, IDC_SNAP_SAVE, IDC_SNAP_CANCEL,
                   IDC_SNAP_OK}) {
        CString caption;
        strip->GetDlgItemText(id, caption);
        EXPECT_TRUE(caption.IsEmpty()) << id << ": " << CStringA(caption).GetString();
    }
    for (const ToolButton& b : kToolButtons) {
        EXPECT_NE(b.image, b.checkedImage) << b.id;
        for (const ToolButton& other : kToolButtons) {
            // Entries are compared by address, so a button skips only itself and two entries
            // sharing a picture are still caught. The check is on the table's image values, not on
            // drawn pixels.
            if (&other != &b) {
                EXPECT_TRUE(other.image != b.image && other.checkedImage != b.checkedImage) << b.id << " " << other.id;
            }
        }
    }
    editor->Cancel();
}

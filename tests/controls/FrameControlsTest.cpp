// The splitter of the compare frames (dragging switched off, commands to the frame,
// bars in the look), the toolbar menu button that shows a command's image, and the
// colour swatch, driven through messages and read back from the pixels.
#include <gtest/gtest.h>

#include "controls/ColorSwatch.h"
#include "controls/ExSplitterWnd.h"
#include "controls/Printers.h"
#include "controls/ToolBarMenuButtonEx.h"
#include "platform/base/Archive.h"
#include "platform/base/Messages.h"
#include "platform/base/Styles.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/test/UiTestHarness.h"

using dyvex::test::UiTestHarness;

namespace {

constexpr UINT kCommand = 0x7101;
constexpr UINT kFilterA = 0x7201;
constexpr UINT kFilterB = 0x7202;

class CommandFrame : public CFrameWnd {
public:
    // Counts kCommand as it arrives through the message map, which shows that the command was
    // really routed to a handler.
    int commands = 0;
    int notifies = 0;

protected:
    void OnCommandSeen() { ++commands; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counted here and not in the message map, so a notification counts whatever its code or
        // sender. The base class still gets it.
        if (message == WM_NOTIFY)
            ++notifies;
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandFrame, CFrameWnd)
ON_COMMAND(kCommand, &CommandFrame::OnCommandSeen)
END_MESSAGE_MAP()

// Draws the splitter's parts in colours of its own and counts them.
class FlatPainter : public dyvex::ui::ISplitterPainter {
public:
    int borders = 0, boxes = 0, fills = 0;
    // Colours chosen for the test, so a pixel in one of them shows that this painter drew it.
    static constexpr COLORREF kBorder = RGB(0, 0, 200);
    static constexpr COLORREF kFill = RGB(0, 160, 0);
    void DrawSplitterBorder(CDC* pDC, CSplitterWnd*, CRect rect) override
    {
        ++borders;
        // The same colour for both pairs of edges makes a plain outline one pixel wide, which
        // leaves the inside to the fill.
        pDC->Draw3dRect(&rect, kBorder, kBorder);
    }
    void DrawSplitterBox(CDC*, CSplitterWnd*, CRect&) override { ++boxes; }
    void FillSplitterBackground(CDC* pDC, CSplitterWnd*, CRect rect) override
    {
        ++fills;
        pDC->FillSolidRect(&rect, kFill);
    }
};

class FrameControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame->CreateEx(0, nullptr, L"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300),
                                    nullptr, 0));
        ui->Pump();
    }
    void TearDown() override
    {
        // The painter set by a test is a local of that test and no longer exists here. The shared
        // pointer is cleared before the windows are destroyed, so no later drawing can go through
        // it.
        dyvex::ui::SetSplitterPainter(nullptr);
        frame->DestroyWindow();
        ui->Pump();
    }
    // A 1 × 2 splitter with plain panes, column 0 at 150 pixels.
    void MakeSplitter()
    {
        ASSERT_TRUE(splitter.CreateStatic(frame, 1, 2));
        // The splitter finds its panes by their child ids, so each pane has to be created with the
        // id of its row and column. The size given here is replaced by the layout.
        for (int col = 0; col < 2; ++col)
            ASSERT_TRUE(panes[col].Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter,
                                          splitter.IdFromRowCol(0, col)));
        // The width is a request, with 10 as the minimum. It takes effect in RecalcLayout, so the
        // layout has to follow the change.
        splitter.SetColumnInfo(0, 150, 10);
        splitter.MoveWindow(0, 0, 400, 200);
        splitter.RecalcLayout();
        ui->Pump();
    }
    // Finds the bar by asking the splitter along the middle of its height. Hit codes 201 to 215
    // are the vertical bars. The result is two pixels inside the bar, clear of its border, or -1
    // if there is none.
    int BarX()
    {
        for (int x = 0; x < 400; ++x) {
            const int ht = splitter.HitTest(CPoint(x, 100));
            if (ht >= 201 && ht <= 215)
                return x + 2;
        }
        return -1;
    }
    // Gives the width after layout. The minimum has to be fetched with it but is not used.
    int Column0()
    {
        int cur = 0, min = 0;
        splitter.GetColumnInfo(0, cur, min);
        return cur;
    }

    UiTestHarness* ui = &UiTestHarness::Get();
    CommandFrame* frame = new CommandFrame;  // deletes itself when destroyed
    // The splitter and the pane objects belong to the fixture, while their windows go with the
    // frame in TearDown, before these objects are destroyed.
    CExSplitterWnd splitter;
    CWnd panes[2];
};

}  // namespace

TEST_F(FrameControlsTest, DraggingTheBarCanBeSwitchedOff)
{
    MakeSplitter();
    EXPECT_TRUE(splitter.IsTrackingEnabled());
    const int bar = BarX();
    ASSERT_GT(bar, 0);
    const int before = Column0();

    splitter.EnableTracking(FALSE);
    // The same drag of 60 pixels is repeated at the end with tracking on, which shows that the
    // first one failed because of the switch and not because it missed the bar.
    ui->Drag(splitter.m_hWnd, {bar, 100}, {bar + 60, 100});
    EXPECT_FALSE(splitter.IsTracking());
    EXPECT_EQ(Column0(), before) << "a press on a bar does nothing";

    splitter.SetColumnInfo(0, 80, 10);  // the program still resizes it
    splitter.RecalcLayout();
    EXPECT_EQ(Column0(), 80);
    // Back to 150, so that the last drag starts from the width stored in "before" and should end
    // near 210.
    splitter.SetColumnInfo(0, 150, 10);
    splitter.RecalcLayout();

    splitter.EnableTracking(TRUE);
    // The bar is looked up again because the layout has been done anew since the first lookup.
    ui->Drag(splitter.m_hWnd, {BarX(), 100}, {BarX() + 60, 100});
    EXPECT_NEAR(Column0(), before + 60, 2);
}

TEST_F(FrameControlsTest, PostedCommandsAndNotificationsReachTheFrameOnce)
{
    MakeSplitter();
    // Posted to the splitter, not to the frame, so the count shows that the splitter passes it on,
    // and that it does so once.
    splitter.PostMessage(WM_COMMAND, kCommand, 0);
    ui->Pump();
    EXPECT_EQ(frame->commands, 1);
    // A posted message carries just the address of the header, which therefore has to stay valid
    // until Pump has delivered it.
    static NMHDR hdr{panes[0].m_hWnd, 5, NM_CLICK};
    splitter.PostMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr));
    ui->Pump();
    EXPECT_EQ(frame->notifies, 1);
}

TEST_F(FrameControlsTest, BarsAndBordersAreDrawnInTheLook)
{
    FlatPainter painter;
    // Set before the splitter is created, so that its first painting already goes through this
    // painter.
    dyvex::ui::SetSplitterPainter(&painter);
    MakeSplitter();
    splitter.Invalidate();
    const dyvex::test::Pixels px = ui->Grab(splitter.m_hWnd);
    EXPECT_GT(painter.fills, 0);
    EXPECT_GT(painter.borders, 0);
    // BarX lies two pixels into the bar, past the outline, so the fill colour is expected and not
    // the border's.
    EXPECT_EQ(px.At(BarX(), 100), FlatPainter::kFill);
}

TEST_F(FrameControlsTest, TheMenuButtonShowsItsCommandsImage)
{
    // Two 16 × 15 images, red and blue, as the commands' images.
    CBitmap strip;
    {
        CClientDC screen(frame);
        CDC mem;
        ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
        ASSERT_TRUE(strip.CreateCompatibleBitmap(&screen, 32, 15));
        CBitmap* old = mem.SelectObject(&strip);
        mem.FillSolidRect(0, 0, 16, 15, RGB(255, 0, 0));
        mem.FillSolidRect(16, 0, 16, 15, RGB(0, 0, 255));
        // The bitmap is taken out of the context before the image list uses it, since a bitmap can
        // be selected into just one context at a time.
        mem.SelectObject(old);
    }
    // Returns the index of the first image added, so red is at "first" and blue at first + 1.
    // Images already in the shared list do not matter.
    const int first = CMFCToolBar::GetImages().AddImages(static_cast<HBITMAP>(strip.GetSafeHandle()), CSize(16, 15));
    ASSERT_GE(first, 0);
    GetCmdMgr()->SetCmdImage(kFilterA, first, FALSE);
    GetCmdMgr()->SetCmdImage(kFilterB, first + 1, FALSE);

    CWnd pane;
    ASSERT_TRUE(pane.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 100, 100, 200), frame, 77));
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kFilterA, L"A");
    menu.AppendMenu(MF_STRING, kFilterB, L"B");
    CToolBarMenuButtonEx button(menu.GetSafeHmenu());
    // Ties the button to the command and to the window its messages go to. The image is then
    // looked up from the command, which is why the images are registered beforehand.
    button.Init(kFilterA, &pane);
    EXPECT_EQ(button.GetImage(), first);
    EXPECT_EQ(button.GetMessageWnd(), &pane);
    EXPECT_EQ(button.m_nStyle, 0u);

    CMFCToolBar bar;
    ASSERT_TRUE(bar.CreateEx(frame));
    // The bar keeps a copy, so the checks below use the button fetched from the bar and not the
    // local one.
    bar.InsertButton(button);
    bar.MoveWindow(0, 0, 200, 30);
    auto* placed = dynamic_cast<CToolBarMenuButtonEx*>(bar.GetButton(0));
    ASSERT_NE(placed, nullptr) << "the bar's copy keeps the class";
    EXPECT_EQ(placed->GetMessageWnd(), &pane);

    // Grabs the bar anew at each call, so a count taken after changing the command shows the new
    // image. A full image has 16 × 15 = 240 pixels; a limit of 100 leaves some room.
    const auto count = [&](COLORREF colour) {
        const dyvex::test::Pixels px = ui->Grab(bar.m_hWnd);
        int n = 0;
        for (COLORREF c : px.data)
            n += c == colour ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(RGB(255, 0, 0)), 100);
    EXPECT_EQ(count(RGB(0, 0, 255)), 0);
    placed->SetCommandImage(kFilterB);
    EXPECT_EQ(placed->GetImage(), first + 1);
    EXPECT_EQ(count(RGB(255, 0, 0)), 0);
    EXPECT_GT(count(RGB(0, 0, 255)), 100);

    // Saved with the workspace and made again by its class.
    const CRuntimeClass* cls = RUNTIME_CLASS(CToolBarMenuButtonEx);
    EXPECT_EQ(cls->m_wSchema, 1u);
    // Looking the class up by name has to give the same object, because a saved workspace stores
    // the class name and creates the button from it.
    EXPECT_EQ(CRuntimeClass::FromName("CToolBarMenuButtonEx"), cls);
    std::unique_ptr<CObject> made(cls->CreateObject());
    ASSERT_NE(dynamic_cast<CToolBarMenuButtonEx*>(made.get()), nullptr);
    std::vector<BYTE> bytes;
    {
        // The inner block ends the writing archive before the reading one opens the same bytes.
        CArchive out(bytes, CArchive::store);
        placed->Serialize(out);
    }
    auto* back = static_cast<CToolBarMenuButtonEx*>(made.get());
    {
        CArchive in(bytes, CArchive::load);
        back->Serialize(in);
    }
    EXPECT_EQ(back->GetImage(), first + 1);
    // The bar is a local, but its parent frame lives until TearDown, so its window is destroyed
    // here while the object still exists.
    bar.DestroyWindow();
}

TEST_F(FrameControlsTest, TheSwatchIsFramedFilledAndFocused)
{
    CStaticFocus swatch;
    ASSERT_TRUE(swatch.Create(L"Abc", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 50), frame, 90));
    EXPECT_EQ(swatch.m_textColor, RGB(0, 0, 0));
    EXPECT_EQ(swatch.m_backColor, RGB(230, 230, 230));
    EXPECT_EQ(swatch.m_focus, 0);
    swatch.m_backColor = RGB(250, 220, 120);
    swatch.m_textColor = RGB(200, 0, 0);
    swatch.Invalidate();
    dyvex::test::Pixels px = ui->Grab(swatch.m_hWnd);
    ASSERT_EQ(px.width, 100);
    // Corners and edge points of the 100 × 40 control. With the checks at (1, 1) and (98, 38) they
    // show that the frame is exactly one pixel thick there.
    for (POINT p : {POINT{0, 0}, POINT{99, 0}, POINT{0, 39}, POINT{99, 39}, POINT{50, 0}, POINT{0, 20}})
        EXPECT_EQ(px.At(p.x, p.y), CStaticFocus::kFrameColor) << p.x << "," << p.y;
    EXPECT_EQ(px.At(1, 1), swatch.m_backColor);
    EXPECT_EQ(px.At(98, 38), swatch.m_backColor);
    int red = 0, rowThree = 0;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x) {
            const COLORREF c = px.At(x, y);
            // Smoothed text has mixed shades, so red is judged by range. The background has a
            // green part of 220 and is not counted.
            red += GetRValue(c) > 150 && GetGValue(c) < 80 ? 1 : 0;
            // Row 3 from column 3 to 96 is where the top of the focus rectangle will run: 94
            // pixels, all background for now.
            if (y == 3 && x >= 3 && x < 97)
                rowThree += c != swatch.m_backColor ? 1 : 0;
        }
    EXPECT_GT(red, 10) << "the text in its colour";
    EXPECT_EQ(rowThree, 0) << "no focus rectangle";

    swatch.m_focus = 1;
    swatch.Invalidate();
    px = ui->Grab(swatch.m_hWnd);
    rowThree = 0;
    for (int x = 3; x < 97; ++x)
        rowThree += px.At(x, 3) != swatch.m_backColor ? 1 : 0;
    // A dotted line changes some of the 94 pixels but not all of them, so the count has to lie
    // between the two limits.
    EXPECT_GT(rowThree, 30) << "the dotted rectangle 3 pixels inside";
    EXPECT_LT(rowThree, 94) << "dotted, not solid";
    EXPECT_EQ(px.At(2, 20), swatch.m_backColor);
    swatch.DestroyWindow();
}

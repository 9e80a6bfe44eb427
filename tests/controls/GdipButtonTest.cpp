// Image buttons from PNG resources: loading, the off-screen context, the normal,
// pressed and hot looks read back from the pixels, the owner's move reports and the
// command fired on a press without taking the focus.
#include <gtest/gtest.h>

#include <cstdlib>

#include "controls/GdipButton.h"
#include "controls/Printers.h"
#include "platform/base/Messages.h"
#include "platform/base/Styles.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/test/UiTestHarness.h"

using dyvex::test::UiTestHarness;

namespace {

// Embedded in this executable by tests/controls/CMakeLists.txt.
constexpr UINT kFacePng = 9101;  // 20 × 16: violet inside a transparent 2-pixel border
constexpr UINT kBrokenPng = 9102;
constexpr UINT kAltPng = 9103;  // 20 × 16 opaque orange
constexpr COLORREF kAlt = RGB(250, 150, 0);
constexpr COLORREF kFace = RGB(100, 50, 200);
constexpr COLORREF kBack = RGB(30, 120, 60);

// Compares channel by channel, since blending may round either way. The channels are bytes but are
// widened to int before the subtraction, so a negative difference comes out right.
bool Near(COLORREF a, COLORREF b, int tolerance = 1)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The owner and parent of the button: a solid background, and every report kept.
class Owner : public CWnd {
public:
    // Command ids in order of arrival, so repeated clicks can be counted.
    std::vector<UINT> commands;
    std::vector<std::pair<UINT, CPoint>> moves;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT: {
            // Creating the paint context marks the window as painted. Without it Windows would go
            // on sending WM_PAINT.
            CPaintDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            dc.FillSolidRect(&rc, kBack);
            return 0;
        }
        case WM_COMMAND:
            // A control's notification carries its window in lParam. The edit box sends some when
            // it gains or loses the focus, and they must not be mixed with the button's commands.
            if (lParam == 0)  // not a control's notification
                commands.push_back(LOWORD(wParam));
            return 0;
        case WM_GDIPBUTTON_MOVE_COPY:
        case WM_GDIPBUTTON_MOVE_UP:
        case WM_GDIPBUTTON_MOVE_DOWN:
            // The position comes as x in wParam and y in lParam, not packed into one value as in
            // the mouse messages of Windows.
            moves.push_back({message, CPoint(static_cast<int>(wParam), static_cast<int>(lParam))});
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

class GdipButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
        // Something other than the button that can hold the focus, for the test that a press
        // leaves the focus alone.
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(100, 10, 190, 30), &owner, 9));
        ui->Pump();
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        ui->Pump();
    }
    void MakeButton(CGdipButton& button)
    {
        // 20 × 16 pixels, the size of the face image, so that image and button pixels match one to
        // one.
        ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 26), &owner, 500));
        ASSERT_TRUE(button.LoadStdImage(kFacePng, L"PNG"));
        button.Invalidate();
        ui->Pump();
    }
    // A point clear of both the button and the edit box, so moving there ends the hovering.
    CPoint Outside() { return CPoint(150, 80); }

    UiTestHarness* ui = &UiTestHarness::Get();
    Owner owner;
    CEdit edit;
};

}  // namespace

TEST(GdiPlusBitmapResourceTest, LoadsPngResourcesAndRefusesTheRest)
{
    CGdiPlusBitmapResource image;
    ASSERT_TRUE(image.Load(kFacePng, L"PNG"));
    ASSERT_TRUE(image.IsLoaded());
    EXPECT_EQ(image.GetBitmap()->GetWidth(), 20u);
    EXPECT_EQ(image.GetBitmap()->GetHeight(), 16u);
    Gdiplus::Color c;
    // (5, 5) lies in the violet part and is opaque. (0, 0), read next, is in the 2-pixel border
    // and has alpha 0.
    image.GetBitmap()->GetPixel(5, 5, &c);
    EXPECT_EQ(c.GetR(), 100);
    EXPECT_EQ(c.GetA(), 255);
    image.GetBitmap()->GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetA(), 0);

    // Three ways to fail: data that cannot be decoded, an id with no resource, and an existing id
    // under the wrong type. The first starts with an image still loaded, so a failed load must
    // also drop the earlier image.
    struct Case {
        UINT id;
        LPCWSTR type;
    } refused[] = {{kBrokenPng, L"PNG"}, {4242, L"PNG"}, {kFacePng, L"GIF"}};
    for (const Case& c : refused) {
        EXPECT_FALSE(image.Load(c.id, c.type)) << c.id;
        EXPECT_FALSE(image.IsLoaded()) << "nothing held after a failure";
    }
    // The form "#9101" is the Windows way of writing a numeric resource id as a name.
    EXPECT_TRUE(image.Load(L"#9101", L"png")) << "by name, the type without case";
    image.Empty();
    EXPECT_FALSE(image.IsLoaded());
}

TEST_F(GdipButtonTest, TheMemoryContextCopiesItselfToItsTarget)
{
    {
        CClientDC target(&owner);
        const CRect area(40, 40, 60, 60);
        {
            // The copy to the target happens when this object goes, so the inner block must end
            // while the target context is still open.
            CMemDC2 mem(&target, &area, true);
            EXPECT_EQ(mem.GetRect(), area);
            // Fills 45 to 49 in both directions, so (47, 47) is red. (41, 41) is inside the copied
            // area but not drawn on, and (70, 70) is outside it.
            mem.FillSolidRect(45, 45, 5, 5, RGB(255, 0, 0));  // the target's coordinates
        }
    }
    const dyvex::test::Pixels px = ui->Surface(owner.m_hWnd);
    EXPECT_EQ(px.At(47, 47), RGB(255, 0, 0));
    EXPECT_EQ(px.At(41, 41), kBack) << "copied in first, copied back unchanged";
    EXPECT_EQ(px.At(70, 70), kBack) << "outside its rectangle";
}

TEST_F(GdipButtonTest, NormalPressedAndHotLooks)
{
    CGdipButton button(&owner, CGdipButton::kModeCopy, true);
    MakeButton(button);
    // The button was created without an owner-draw style, so it must have set the style itself.
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_TRUE(button.AreImagesPrepared());
    dyvex::test::Pixels px = ui->Grab(button.m_hWnd);
    EXPECT_EQ(button.GetShownLook(), CGdipButton::Look::Normal);
    EXPECT_EQ(px.At(0, 0), kBack) << "the parent's background shows through the image";
    EXPECT_EQ(px.At(2, 2), kFace);
    // The last violet pixel: 20 - 2 - 1 = 17 across and 16 - 2 - 1 = 13 down. The next one
    // diagonally is border again.
    EXPECT_EQ(px.At(17, 13), kFace);
    EXPECT_EQ(px.At(18, 14), kBack);

    button.SendMessage(BM_SETSTATE, TRUE);
    px = ui->Grab(button.m_hWnd);
    EXPECT_EQ(button.GetShownLook(), CGdipButton::Look::Pressed);
    // The face now covers 3 to 18 across and 3 to 14 down, so (2, 2) has turned into background
    // and (18, 14) into face.
    EXPECT_EQ(px.At(2, 2), kBack) << "one pixel down and right";
    EXPECT_EQ(px.At(18, 14), kFace);
    // Released before the hover check, since the pressed look would otherwise still apply.
    button.SendMessage(BM_SETSTATE, FALSE);

    // Resting over it: lighter by the colour matrix (×1.05 + 0.15).
    ui->MouseMove(button.m_hWnd, {5, 5});
    // The harness has a clock of its own. Moving it on and pumping brings the hover state without
    // any real waiting.
    ui->AdvanceClock(30);
    ui->Pump();
    EXPECT_TRUE(button.IsHovering());
    px = ui->Grab(button.m_hWnd);
    EXPECT_EQ(button.GetShownLook(), CGdipButton::Look::Hot);
    // Worked out per channel as value × 1.05 + 0.15 × 255: 100 gives 143.25, 50 gives 90.75 and
    // 200 gives 248.25, rounded to 143, 91 and 248.
    const COLORREF hot = RGB(143, 91, 248);
    EXPECT_TRUE(Near(px.At(5, 5), hot)) << std::hex << px.At(5, 5);
    EXPECT_EQ(px.At(0, 0), kBack) << "transparent stays transparent";

    ui->MouseMove(owner.m_hWnd, Outside());
    ui->AdvanceClock(30);
    ui->Pump();
    EXPECT_FALSE(button.IsHovering());
    px = ui->Grab(button.m_hWnd);
    EXPECT_EQ(button.GetShownLook(), CGdipButton::Look::Normal);
    EXPECT_EQ(px.At(5, 5), kFace);

    // Tracking is armed again on the next move.
    ui->MouseMove(button.m_hWnd, {6, 6});
    ui->AdvanceClock(30);
    ui->Pump();
    EXPECT_TRUE(button.IsHovering());
}

TEST_F(GdipButtonTest, HotColorMatrixIsTheLighteningTransform)
{
    const Gdiplus::ColorMatrix m = CGdipButton::HotColorMatrix();
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            // The first three diagonal entries scale the colours, and the last row adds the
            // offset. Alpha has factor 1 and no offset, so the transparent border does not become
            // visible.
            float expected = 0.0f;
            if (row == col)
                expected = row < 3 ? 1.05f : 1.0f;
            else if (row == 4 && col < 3)
                expected = 0.15f;
            EXPECT_FLOAT_EQ(m.m[row][col], expected) << row << "," << col;
        }
}

TEST_F(GdipButtonTest, PressesFireTheCommandAndLeaveTheFocus)
{
    CGdipButton button(&owner, CGdipButton::kModeCopy, true);
    MakeButton(button);
    // The focus is put on the edit box first, so that a button taking it would be noticed.
    edit.SetFocus();
    ui->Click(button.m_hWnd, {5, 5});
    EXPECT_EQ(owner.commands, std::vector<UINT>{500});
    EXPECT_EQ(CWnd::GetFocus(), &edit);
    owner.commands.clear();
    // Windows delivers the second press of a double click to a button as a message of its own
    // kind. It has to fire the command like the first.
    ui->DoubleClick(button.m_hWnd, {5, 5});
    EXPECT_EQ(owner.commands, (std::vector<UINT>{500, 500})) << "quick repeated clicks all count";
    EXPECT_EQ(CWnd::GetFocus(), &edit);
}

TEST_F(GdipButtonTest, MovesAreReportedByMode)
{
    struct Case {
        int mode;
        bool notify;
        UINT expected;  // 0: nothing
    } cases[] = {
        {CGdipButton::kModeCopy, true, WM_USER + 57},
        {CGdipButton::kModeUp, true, WM_USER + 58},
        {CGdipButton::kModeDown, true, WM_USER + 59},
        {CGdipButton::kModeCopy, false, 0},
    };
    for (const Case& c : cases) {
        owner.moves.clear();
        CGdipButton button(&owner, c.mode, c.notify);
        MakeButton(button);
        ui->MouseMove(button.m_hWnd, {3, 4});
        ui->MouseMove(button.m_hWnd, {7, 9});
        if (c.expected == 0) {
            EXPECT_TRUE(owner.moves.empty());
        } else {
            // One report per move, with the position inside the button and not in the owner's
            // coordinates.
            ASSERT_EQ(owner.moves.size(), 2u) << c.mode;
            EXPECT_EQ(owner.moves[0].first, c.expected);
            EXPECT_EQ(owner.moves[1].second, CPoint(7, 9));
        }
        ui->MouseMove(owner.m_hWnd, Outside());
        ui->AdvanceClock(30);
        // The pointer leaves and the window goes before the next pass creates another button in
        // the same place.
        button.DestroyWindow();
        ui->Pump();
    }
}

TEST_F(GdipButtonTest, WithoutAnImageNothingIsPrepared)
{
    CGdipButton button(&owner);
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 26), &owner, 501));
    // The load fails because there is no such resource. Painting afterwards has to cope with the
    // missing image and leave the look at None.
    EXPECT_FALSE(button.LoadStdImage(4242));
    button.Invalidate();
    ui->Pump();
    EXPECT_FALSE(button.AreImagesPrepared());
    EXPECT_EQ(button.GetShownLook(), CGdipButton::Look::None);
}

TEST_F(GdipButtonTest, AlternateImageDisabledLookAndHoverCursor)
{
    CGdipButton button(&owner, CGdipButton::kModeCopy, true);
    MakeButton(button);
    ASSERT_TRUE(button.LoadAltImage(kAltPng));
    EXPECT_EQ(ui->Grab(button.m_hWnd).At(5, 5), kFace) << "off until asked for";
    button.UseAlternateImage(TRUE);
    dyvex::test::Pixels px = ui->Grab(button.m_hWnd);
    // The second image is opaque up to its edge, so the corner that showed the background now
    // shows orange.
    EXPECT_EQ(px.At(0, 0), kAlt);
    EXPECT_EQ(px.At(5, 5), kAlt);
    button.UseAlternateImage(FALSE);
    EXPECT_EQ(ui->Grab(button.m_hWnd).At(5, 5), kFace);

    // Drawn disabled: grey by luminance at half the opacity over the background.
    button.SetDrawDisabled(TRUE);
    px = ui->Grab(button.m_hWnd);
    EXPECT_EQ(button.GetShownLook(), CGdipButton::Look::Disabled);
    // The grey of the face is 0.299 × 100 + 0.587 × 50 + 0.114 × 200, about 82. Averaged with the
    // background 30, 120, 60 it gives 56, 101 and 71.
    EXPECT_TRUE(Near(px.At(5, 5), RGB(56, 101, 71), 2)) << std::hex << px.At(5, 5);
    EXPECT_EQ(px.At(0, 0), kBack);
    button.SetDrawDisabled(FALSE);
    EXPECT_EQ(ui->Grab(button.m_hWnd).At(5, 5), kFace);

    // The hover cursor.
    HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
    // The cursor is handed over with the button's image message, using the cursor type, and not
    // through a method of the class.
    button.SendMessage(BM_SETIMAGE, IMAGE_CURSOR, reinterpret_cast<LPARAM>(hand));
    EXPECT_EQ(button.GetHoverCursor(), hand);
    // TRUE means that the button has set the cursor itself, which stops further handling from
    // replacing it.
    EXPECT_TRUE(button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), hand);
}

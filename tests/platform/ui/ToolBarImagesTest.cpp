// Toolbar button images: a toolbar's bitmap strip cut into one image per button, drawn
// on the buttons with the strip's grey left transparent and washed out to grey while
// the command is unavailable; images registered without a bar reaching a button of the
// command on another bar; and an empty button where a bitmap has no image.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/base/Resources.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/FrameTestSupport.h"
#include "tests/platform/ui/BitmapFixture.h"

namespace {

constexpr UINT IDR_IMGMAIN = 7700;
// Each test loads resources of its own: the images of a resource join the one
// collection once per process.
constexpr UINT IDR_STRIP = 7701;
constexpr UINT IDR_SHORT = 7702;
constexpr UINT IDR_NOBITMAP = 7703;
constexpr UINT IDR_AFTER = 7704;
constexpr UINT IDR_COLLECTION = 7705;
constexpr UINT IDB_COLLECTION = 7706;
constexpr UINT IDR_HOST = 7707;

constexpr UINT ID_RED = 33601;
constexpr UINT ID_GREEN = 33602;
constexpr UINT ID_BLUE = 33603;
constexpr UINT ID_SHORT_1 = 33611;
constexpr UINT ID_SHORT_2 = 33612;
constexpr UINT ID_MISSING = 33621;
constexpr UINT ID_AFTER = 33631;
constexpr UINT ID_EXTRA = 33641;
constexpr UINT ID_HOSTED = 33651;

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(200, 30, 40);
constexpr COLORREF kGreen = RGB(20, 160, 60);
constexpr COLORREF kBlue = RGB(30, 60, 210);
constexpr COLORREF kYellow = RGB(230, 210, 20);

const dyvex::StringTableRegistration kStrings{{IDR_IMGMAIN, L"Images Test"}};
const dyvex::ToolbarRegistration kStrip(IDR_STRIP, dyvex::ToolbarResource{16, 15, {ID_RED, 0, ID_GREEN, ID_BLUE}});
const dyvex::ToolbarRegistration kShort(IDR_SHORT, dyvex::ToolbarResource{16, 15, {ID_SHORT_1, ID_SHORT_2}});
const dyvex::ToolbarRegistration kNoBitmap(IDR_NOBITMAP, dyvex::ToolbarResource{16, 15, {ID_MISSING}});
const dyvex::ToolbarRegistration kAfter(IDR_AFTER, dyvex::ToolbarResource{16, 15, {ID_AFTER}});
const dyvex::ToolbarRegistration kCollection(IDR_COLLECTION, dyvex::ToolbarResource{16, 15, {ID_EXTRA}});
const dyvex::ToolbarRegistration kHost(IDR_HOST, dyvex::ToolbarResource{16, 15, {ID_HOSTED}});

// A strip of 16 x 15 images in the given colours, each with a one-pixel frame of the
// transparent grey.
dyvex::test::BitmapResource Strip(UINT id, std::vector<COLORREF> colours)
{
    const int count = static_cast<int>(colours.size());
    return dyvex::test::BitmapResource(id, 16 * count, 15, [colours](int x, int y) {
        const int col = x % 16;
        if (col == 0 || col == 15 || y == 0 || y == 14)
            return kGrey;
        return colours[static_cast<size_t>(x / 16)];
    });
}

const dyvex::test::BitmapResource kStripBitmap = Strip(IDR_STRIP, {kRed, kGreen, kBlue});
const dyvex::test::BitmapResource kShortBitmap = Strip(IDR_SHORT, {kGreen});
const dyvex::test::BitmapResource kAfterBitmap = Strip(IDR_AFTER, {kBlue});
const dyvex::test::BitmapResource kCollectionBitmap = Strip(IDB_COLLECTION, {kYellow});

class ImagesMain : public CMDIFrameWndEx {
public:
    void OnCommand(UINT) {}
    // ID_GREEN has no handler: its button is disabled on idle.
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ImagesMain, CMDIFrameWndEx)
    ON_COMMAND_RANGE(ID_RED, ID_RED, &ImagesMain::OnCommand)
    ON_COMMAND_RANGE(ID_BLUE, ID_BLUE, &ImagesMain::OnCommand)
    ON_COMMAND_RANGE(ID_SHORT_1, ID_SHORT_2, &ImagesMain::OnCommand)
    ON_COMMAND_RANGE(ID_MISSING, ID_MISSING, &ImagesMain::OnCommand)
    ON_COMMAND_RANGE(ID_AFTER, ID_AFTER, &ImagesMain::OnCommand)
    ON_COMMAND_RANGE(ID_EXTRA, ID_EXTRA, &ImagesMain::OnCommand)
    ON_COMMAND_RANGE(ID_HOSTED, ID_HOSTED, &ImagesMain::OnCommand)
END_MESSAGE_MAP()

class ToolBarImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dyvex::test::UiTestHarness::Get();
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
        m_main = new ImagesMain;
        ASSERT_TRUE(m_main->LoadFrame(IDR_IMGMAIN));
        m_app.m_pMainWnd = m_main;
        m_main->MoveWindow(0, 0, 600, 400);
        m_main->ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        m_bars.clear();
        dyvex::test::CloseMainWindow(m_app);
    }
    void Pump() { dyvex::test::UiTestHarness::Get().Pump(); }
    CMFCToolBar* AddBar(UINT resource)
    {
        auto bar = std::make_unique<CMFCToolBar>();
        EXPECT_TRUE(bar->CreateEx(m_main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(1, 1, 1, 1),
                                  static_cast<UINT>(0xE830 + m_bars.size())));
        EXPECT_TRUE(bar->LoadToolBar(resource));
        m_bars.push_back(std::move(bar));
        Pump();
        // Input wakes the idle pass that updates the buttons; past the buttons, so none
        // is under the pointer.
        dyvex::test::UiTestHarness::Get().MouseMove(m_bars.back()->m_hWnd, CPoint(590, 4));
        Pump();
        return m_bars.back().get();
    }
    // The pixel of a button's image at (x, y) of the 16 x 15 image.
    COLORREF ImagePixel(CMFCToolBar* bar, int index, int x, int y)
    {
        CRect rect;
        bar->GetItemRect(index, &rect);
        dyvex::test::Pixels pixels = dyvex::test::UiTestHarness::Get().Grab(bar->m_hWnd);
        return pixels.At(rect.left + (rect.Width() - 16) / 2 + x, rect.top + (rect.Height() - 15) / 2 + y);
    }
    COLORREF Face() { return CMFCVisualManager::GetInstance()->GetPalette().barFace; }

    CWinAppEx m_app{FALSE, L"ToolBarImagesTest"};
    ImagesMain* m_main = nullptr;
    std::vector<std::unique_ptr<CMFCToolBar>> m_bars;
    dyvex::StrictResponder m_strict;
};

TEST_F(ToolBarImagesTest, ButtonsShowTheirImagesFromTheStripTransparentWhereGrey)
{
    CMFCToolBar* bar = AddBar(IDR_STRIP);
    const COLORREF face = CMFCVisualManager::GetInstance()->GetPalette().barFace;
    // Index 1 is the separator: the images go to the buttons in order past it.
    const struct {
        int button;
        UINT command;
        COLORREF colour;
    } cases[] = {{0, ID_RED, kRed}, {3, ID_BLUE, kBlue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(ImagePixel(bar, c.button, 8, 7), c.colour);
        EXPECT_EQ(ImagePixel(bar, c.button, 0, 0), face);  // the grey frame is not drawn
        const int image = GetCmdMgr()->GetCmdImage(c.command);
        ASSERT_GE(image, 0);
        EXPECT_EQ(bar->GetButton(c.button)->GetImage(), image);
        EXPECT_TRUE(CMFCToolBar::GetImages().HasImage(image));
    }
}

TEST_F(ToolBarImagesTest, AnUnavailableCommandsImageIsWashedOutToGrey)
{
    CMFCToolBar* bar = AddBar(IDR_STRIP);
    ASSERT_NE(bar->GetButtonStyle(2) & TBBS_DISABLED, 0u);  // no handler for ID_GREEN
    const COLORREF shown = ImagePixel(bar, 2, 8, 7);
    EXPECT_EQ(shown, CMFCToolBarImages::DisabledColour(kGreen));
    EXPECT_EQ(GetRValue(shown), GetGValue(shown));
    EXPECT_EQ(GetGValue(shown), GetBValue(shown));
    EXPECT_NE(shown, kGreen);
    // Light and dark images stay apart when greyed.
    EXPECT_NE(CMFCToolBarImages::DisabledColour(RGB(0, 0, 0)), CMFCToolBarImages::DisabledColour(RGB(255, 255, 255)));
}

TEST_F(ToolBarImagesTest, ButtonsBeyondTheImagesOfTheirBitmapAreEmpty)
{
    // The short strip holds one image for two buttons; the next resource has no bitmap
    // at all; the one after that still finds its own image.
    CMFCToolBar* shortBar = AddBar(IDR_SHORT);
    CMFCToolBar* missing = AddBar(IDR_NOBITMAP);
    CMFCToolBar* after = AddBar(IDR_AFTER);
    const struct {
        CMFCToolBar* bar;
        int button;
        COLORREF expected;
    } cases[] = {
        {shortBar, 0, kGreen},
        {shortBar, 1, Face()},
        {missing, 0, Face()},
        {after, 0, kBlue},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ImagePixel(cases[i].bar, cases[i].button, 8, 7), cases[i].expected) << i;
    EXPECT_FALSE(CMFCToolBar::GetImages().HasImage(GetCmdMgr()->GetCmdImage(ID_MISSING)));
}

TEST_F(ToolBarImagesTest, ImagesRegisteredWithoutABarReachTheCommandsButtonsElsewhere)
{
    ASSERT_TRUE(CMFCToolBar::AddToolBarForImageCollection(IDR_COLLECTION, IDB_COLLECTION));
    const int image = GetCmdMgr()->GetCmdImage(ID_EXTRA);
    ASSERT_GE(image, 0);
    CMFCToolBar* bar = AddBar(IDR_HOST);
    ASSERT_EQ(bar->ReplaceButton(ID_HOSTED, CMFCToolBarButton(ID_EXTRA, image)), 1);
    Pump();
    EXPECT_EQ(ImagePixel(bar, 0, 8, 7), kYellow);
    // A resource that does not exist gives no images.
    EXPECT_FALSE(CMFCToolBar::AddToolBarForImageCollection(7799));
}

}  // namespace

// The looks: choosing a visual manager re-colours the frame's bars (read back from their
// pixels) and leaves the system colours alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/base/Resources.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/MFCTabCtrl.h"
#include "platform/ui/frames/MFCStatusBar.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/DocViewTestSupport.h"
#include "tests/platform/ui/FrameTestSupport.h"

namespace {

// One ID keys the string table entry, the toolbar resource and the document template, so
// LoadToolBar(IDR_LOOKS) and the template built in SetUp both depend on the registrations below.
constexpr UINT IDR_LOOKS = 7500;
constexpr UINT ID_LOOK_RUN = 33401;

const dyvex::StringTableRegistration kStrings{
    {IDR_LOOKS, L"Looks\nNote\nNote"},
    {AFX_IDS_IDLEMESSAGE, L"Ready"},
    {ID_LOOK_RUN, L"Run it\nRun"},
};
// The toolbar holds a single command. Item 0 is therefore its only button, and the right part of
// the bar stays bare for BarFace to sample.
const dyvex::ToolbarRegistration kToolbar(IDR_LOOKS, dyvex::ToolbarResource{16, 15, {ID_LOOK_RUN}});

using dyvex::test::NoteDoc;
using dyvex::test::NoteView;

class LooksFrame : public CFrameWnd {
    DECLARE_DYNCREATE(LooksFrame)
public:
    CMFCToolBar m_toolbar;
    CMFCStatusBar m_status;
    // The base class runs first, then the status bar, then the toolbar. Returning -1 from any step
    // makes window creation fail, so a test never gets a frame with a bar missing.
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR};
        if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 1))
            return -1;
        return m_toolbar.CreateEx(this) && m_toolbar.LoadToolBar(IDR_LOOKS) ? 0 : -1;
    }
    // The body is empty because only the map entry matters: in MFC a command without a handler has
    // its button disabled.
    void OnRun() {}
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(LooksFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(LooksFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_LOOK_RUN, &LooksFrame::OnRun)
END_MESSAGE_MAP()

class LooksTest : public ::testing::Test {
protected:
    // The current look is shared by the whole process, so it is set to the plain one before the
    // frame exists. A fixed window size and a pump then let the bars lay out and paint before a
    // test reads pixels. If the ASSERT fails, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        dyvex::test::UiTestHarness::Get();
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
        m_tmpl = new CMultiDocTemplate(IDR_LOOKS, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(LooksFrame),
                                       RUNTIME_CLASS(NoteView));
        // In MFC the application owns its templates once they are added, so nothing here deletes
        // m_tmpl.
        m_app.AddDocTemplate(m_tmpl);
        m_frame = dyvex::test::OpenDocumentFrame<LooksFrame>(m_tmpl);
        ASSERT_NE(m_frame, nullptr);
        m_app.m_pMainWnd = m_frame;
        m_frame->MoveWindow(0, 0, 400, 200);
        Pump();
    }
    // Style and manager are static state that outlives the fixture. Both are put back so that the
    // next test in the process does not start with this one's colours.
    void TearDown() override
    {
        CMFCVisualManagerOffice2007::SetStyle(CMFCVisualManagerOffice2007::Office2007_LunaBlue);
        CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
        dyvex::test::CloseMainWindow(m_app);
    }
    void Pump() { dyvex::test::UiTestHarness::Get().Pump(); }
    // A pixel of the bar's background: right of a toolbar's buttons, inside the
    // status line's only pane, away from its text and border.
    COLORREF BarFace(CWnd& bar)
    {
        // The point scales with the grabbed image: one 400 pixels wide and 30 high is read at x =
        // 300, y = 15.
        dyvex::test::Pixels pixels = dyvex::test::UiTestHarness::Get().Grab(bar.m_hWnd);
        return pixels.At(pixels.width * 3 / 4, pixels.height / 2);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    CWinAppEx m_app{FALSE, L"LooksTest"};
    CMultiDocTemplate* m_tmpl = nullptr;
    LooksFrame* m_frame = nullptr;
    dyvex::StrictResponder m_strict;
};

TEST_F(LooksTest, ALookChangeRecoloursTheBars)
{
    using Office2007 = CMFCVisualManagerOffice2007;
    // Each row carries a style as well as a class, so no row inherits the style of the one before
    // it. The last four rows share a class and differ by style alone.
    struct Case {
        CRuntimeClass* look;
        Office2007::Style style;
    };
    const Case cases[] = {
        {RUNTIME_CLASS(CMFCVisualManagerOfficeXP), Office2007::Office2007_LunaBlue},
        {RUNTIME_CLASS(CMFCVisualManagerWindows), Office2007::Office2007_LunaBlue},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2003), Office2007::Office2007_LunaBlue},
        {RUNTIME_CLASS(CMFCVisualManagerVS2005), Office2007::Office2007_LunaBlue},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2007), Office2007::Office2007_LunaBlue},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2007), Office2007::Office2007_ObsidianBlack},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2007), Office2007::Office2007_Silver},
        {RUNTIME_CLASS(CMFCVisualManagerOffice2007), Office2007::Office2007_Aqua},
    };
    const COLORREF plain = BarFace(m_frame->m_toolbar);
    EXPECT_EQ(plain, GetSysColor(COLOR_BTNFACE));
    // Starts with the plain face and grows by one per row, so the eighth row is compared with
    // eight earlier colours.
    std::vector<COLORREF> seen{plain};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look->m_lpszClassName);
        // The class name alone would not tell the Office 2007 rows apart in a failure message.
        SCOPED_TRACE(static_cast<int>(c.style));
        Office2007::SetStyle(c.style);
        CMFCVisualManager::SetDefaultManager(c.look);
        // Messages caused by the switch are handled before the bars are grabbed.
        Pump();
        const COLORREF face = CMFCVisualManager::GetInstance()->GetPalette().barFace;
        EXPECT_EQ(BarFace(m_frame->m_toolbar), face);
        EXPECT_EQ(BarFace(m_frame->m_status), face);
        // Every look has a face of its own.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), face), 0);
        seen.push_back(face);
        // Dialogs and the system colours keep the desktop's palette.
        EXPECT_EQ(GetSysColor(COLOR_BTNFACE), plain);
    }
}

TEST_F(LooksTest, AStyleChangeRecoloursTheCurrentOfficeLook)
{
    using Office2007 = CMFCVisualManagerOffice2007;
    Office2007::SetStyle(Office2007::Office2007_LunaBlue);
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
    Pump();
    const COLORREF blue = BarFace(m_frame->m_toolbar);
    // Only the style changes here. SetDefaultManager is not called again, so the look already in
    // use has to pick up the new colours.
    Office2007::SetStyle(Office2007::Office2007_ObsidianBlack);
    Pump();
    const COLORREF black = BarFace(m_frame->m_toolbar);
    EXPECT_NE(black, blue);
    EXPECT_EQ(black, CMFCVisualManager::GetInstance()->GetPalette().barFace);
    // A class that is no look leaves the current one.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CObject));
    CMFCVisualManager::SetDefaultManager(nullptr);
    // The cast gives null for any other manager, so this one check covers both calls above.
    EXPECT_NE(dynamic_cast<Office2007*>(CMFCVisualManager::GetInstance()), nullptr);
}

TEST_F(LooksTest, TooltipsTakeTheLooksColours)
{
    CToolTipCtrl* tips = m_frame->m_toolbar.GetToolTips();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->GetTipBkColor(), GetSysColor(COLOR_INFOBK));
    // No pump follows: the tip is asked for its colours directly, so they must be right as soon as
    // this call returns.
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2007));
    COLORREF back = 0;
    COLORREF text = 0;
    CMFCVisualManager::GetInstance()->GetToolTipColors(back, text);
    // Without this, the next check could pass on a tip that had kept the system colour.
    EXPECT_NE(back, GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(tips->GetTipBkColor(), back);
    EXPECT_EQ(tips->GetTipTextColor(), text);
}

TEST_F(LooksTest, TextLabelsAreDrawnBelowTheButtons)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    CRect button;
    // Taken before labels are enabled and not refreshed, so both counts start from the same button
    // edge.
    bar.GetItemRect(0, &button);
    auto labelInk = [&] {
        dyvex::test::Pixels pixels = dyvex::test::UiTestHarness::Get().Grab(bar.m_hWnd);
        const COLORREF face = CMFCVisualManager::GetInstance()->GetPalette().barFace;
        int ink = 0;
        // The bottom edge is exclusive, so the scan begins on the first row under the button. It
        // covers at most 14 rows, clipped to the image: with bottom 25 and height 30, rows 25 to
        // 29.
        for (int y = button.bottom; y < std::min(pixels.height, button.bottom + 14); ++y)
            for (int x = button.left; x < button.right; ++x)
                ink += pixels.At(x, y) != face;
        return ink;
    };
    const int before = bar.CalcFixedLayout(FALSE, TRUE).cy;
    // A zero count beforehand ties any ink found later to the labels.
    EXPECT_EQ(labelInk(), 0);
    bar.EnableTextLabels(TRUE);
    Pump();
    EXPECT_GT(bar.CalcFixedLayout(FALSE, TRUE).cy, before);
    EXPECT_GT(labelInk(), 0);
}

constexpr UINT IDR_LOOKS_MAIN = 7510;
constexpr UINT IDR_LOOKS_DOC = 7511;
const dyvex::StringTableRegistration kMdiStrings{
    {IDR_LOOKS_MAIN, L"Looks MDI"},
    {IDR_LOOKS_DOC, L"\nPair\nPair"},
};
const dyvex::MenuRegistration kMdiMenu(IDR_LOOKS_MAIN, {dyvex::MenuPopup(L"&File", {})});

class LooksChild : public CMDIChildWndEx {
    DECLARE_DYNCREATE(LooksChild)
};
IMPLEMENT_DYNCREATE(LooksChild, CMDIChildWndEx)

TEST(LooksTabsTest, TheDocumentTabsTakeTheLook)
{
    dyvex::test::UiTestHarness& ui = dyvex::test::UiTestHarness::Get();
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
    CWinAppEx app(FALSE, L"LooksTabsTest");
    auto* tmpl = new CMultiDocTemplate(IDR_LOOKS_DOC, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(LooksChild),
                                       RUNTIME_CLASS(NoteView));
    app.AddDocTemplate(tmpl);
    // Never deleted here: an MFC frame window deletes itself once it is destroyed.
    auto* main = new CMDIFrameWndEx;
    ASSERT_TRUE(main->LoadFrame(IDR_LOOKS_MAIN));
    app.m_pMainWnd = main;
    main->EnableMDITabbedGroups(TRUE, CMDITabInfo());
    main->MoveWindow(0, 0, 600, 400);
    main->ShowWindow(SW_SHOW);
    ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
    ui.Pump();
    ASSERT_FALSE(main->GetMDITabGroups().empty());
    CMFCTabCtrl* tabs = main->GetMDITabGroups()[0];
    CRect first;
    tabs->GetTabRect(0, first);
    auto areaPixel = [&] {
        dyvex::test::Pixels pixels = ui.Grab(tabs->m_hWnd);
        // With one document open, a point 20 pixels from the right edge, level with the first
        // tab's centre, falls on the strip beside the tabs.
        return pixels.At(pixels.width - 20, first.CenterPoint().y);
    };
    EXPECT_EQ(areaPixel(), GetSysColor(COLOR_BTNFACE));
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerOffice2003));
    ui.Pump();
    EXPECT_EQ(areaPixel(), CMFCVisualManager::GetInstance()->GetPalette().tabArea);
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManager));
    main->DestroyWindow();
    ui.Pump();
    ui.TakeQuit();
}

}  // namespace

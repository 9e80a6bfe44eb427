// A single-view frame with its bars: status panes and toolbar buttons updated on idle
// through the frame's route, toolbar clicks routed, and the application's profile and
// workspace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/CommandIds.h"
#include "platform/base/MessageMap.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Resources.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/docview/WinMain.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/MFCStatusBar.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/DocViewTestSupport.h"
#include "tests/platform/ui/FrameTestSupport.h"

namespace {

// Runs a real frame on the test harness and reads back what its bars show. The fixture opens a
// NoteDoc in a NoteFrame through a document template, makes that frame the main window and runs
// one idle pass, so tests start with the panes and buttons already updated. Tests then change the
// frame's plain members, which its update handlers read on the next idle pass, so such a change
// needs Idle() before it can be checked. The WinMain test at the end stands apart from the fixture
// and runs an application of its own from start to quit code.
constexpr UINT IDR_SINGLE = 7200;
constexpr UINT ID_PANE_LINE = 33101;
constexpr UINT ID_PANE_OFF = 33102;
constexpr UINT ID_TB_ON = 33103;
constexpr UINT ID_TB_NONE = 33104;
constexpr UINT ID_TB_CHECKED = 33105;

// Global because the template creates the frame from its runtime class, so a test cannot hand the
// frame a place to record into. SetUp empties it so that clicks from one test do not count in the
// next.
std::vector<std::string> g_events;

// The part of a command's string after the newline is its tooltip, so ID_TB_ON shows "Run".
const dyvex::StringTableRegistration kStrings{
    {IDR_SINGLE, L"Bars\nNote\nNote"},
    {AFX_IDS_IDLEMESSAGE, L"Ready"},
    {ID_PANE_LINE, L"Ln 0000"},
    {ID_PANE_OFF, L"OVR"},
    {ID_INDICATOR_CAPS, L"CAP"},
    {ID_TB_ON, L"Run it\nRun"},
};
// The 0 becomes a separator that takes an index of its own, so the commands sit at 0, 2 and 3 and
// the bar counts four items.
const dyvex::ToolbarRegistration kToolbar(IDR_SINGLE, dyvex::ToolbarResource{16, 15, {ID_TB_ON, 0, ID_TB_NONE, ID_TB_CHECKED}});

using dyvex::test::NoteDoc;
using dyvex::test::NoteView;

class NoteFrame : public CFrameWnd {
    DECLARE_DYNCREATE(NoteFrame)
public:
    CMFCStatusBar m_status;
    CMFCToolBar m_toolbar;
    int m_line = 1;
    bool m_lineShown = true;
    // Stays 0 until OnResetToolbar runs, so a test can tell whether the message came at all.
    UINT m_resetId = 0;

    // The base class goes first because both bars are created as children of this frame. Returning
    // -1 makes the window's creation fail.
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        // The order here fixes the pane indexes the tests use: 0 is the separator pane that holds
        // messages, 1 the line, 2 the disabled pane and 3 caps lock.
        static const UINT indicators[] = {ID_SEPARATOR, ID_PANE_LINE, ID_PANE_OFF, ID_INDICATOR_CAPS};
        if (!m_status.Create(this) || !m_status.SetIndicators(indicators, 4))
            return -1;
        if (!m_toolbar.CreateEx(this) || !m_toolbar.LoadToolBar(IDR_SINGLE))
            return -1;
        return 0;
    }
    void OnUpdateLine(CCmdUI* pCmdUI)
    {
        // Hidden, the pane holds a space, which shows nothing.
        CString text = L" ";
        if (m_lineShown)
            text.Format(L"Ln %d", m_line);
        pCmdUI->SetText(text);
    }
    // Disabling a status pane blanks it, so its "OVR" string is not shown.
    void OnUpdateOff(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnRun() { g_events.push_back("run"); }
    // The body is empty, but the map entry gives ID_TB_CHECKED a command handler on the route.
    // ID_TB_NONE has none, and its button is disabled for that reason.
    void OnChecked() {}
    void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    LRESULT OnResetToolbar(WPARAM wParam, LPARAM)
    {
        m_resetId = static_cast<UINT>(wParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(NoteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(NoteFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_UPDATE_COMMAND_UI(ID_PANE_LINE, &NoteFrame::OnUpdateLine)
    ON_UPDATE_COMMAND_UI(ID_PANE_OFF, &NoteFrame::OnUpdateOff)
    ON_COMMAND(ID_TB_ON, &NoteFrame::OnRun)
    ON_COMMAND(ID_TB_CHECKED, &NoteFrame::OnChecked)
    ON_UPDATE_COMMAND_UI(ID_TB_CHECKED, &NoteFrame::OnUpdateChecked)
    ON_REGISTERED_MESSAGE(AFX_WM_RESETTOOLBAR, &NoteFrame::OnResetToolbar)
END_MESSAGE_MAP()

class BarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        // The first Get() comes before any window is made, since the frame needs the harness's
        // environment.
        dyvex::test::UiTestHarness::Get();
        m_tmpl = new CMultiDocTemplate(IDR_SINGLE, RUNTIME_CLASS(NoteDoc), RUNTIME_CLASS(NoteFrame),
                                       RUNTIME_CLASS(NoteView));
        m_app.AddDocTemplate(m_tmpl);
        m_frame = dyvex::test::OpenDocumentFrame<NoteFrame>(m_tmpl, &m_doc);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_NE(m_frame, nullptr);
        m_app.m_pMainWnd = m_frame;
        m_frame->MoveWindow(0, 0, 500, 300);
        Idle();
    }
    void TearDown() override
    {
        // Also runs after the test that closes the frame itself, when m_pMainWnd is already null.
        dyvex::test::CloseMainWindow(m_app);
    }
    void Pump() { dyvex::test::UiTestHarness::Get().Pump(); }
    // A posted message restarts idle processing, which runs the bars' update passes.
    void Idle()
    {
        m_frame->PostMessage(WM_NULL);
        Pump();
    }

    CWinAppEx m_app{FALSE, L"BarsTest"};
    CMultiDocTemplate* m_tmpl = nullptr;
    CDocument* m_doc = nullptr;
    NoteFrame* m_frame = nullptr;
    dyvex::StrictResponder m_strict;
};

TEST_F(BarsTest, StatusPanesFollowTheirUpdateHandlers)
{
    CMFCStatusBar& bar = m_frame->m_status;
    EXPECT_EQ(bar.GetPaneText(0), CString(L"Ready"));
    EXPECT_EQ(bar.GetPaneText(1), CString(L"Ln 1"));
    EXPECT_EQ(bar.GetPaneText(2), CString());  // disabled: blank
    m_frame->m_line = 42;
    Idle();
    EXPECT_EQ(bar.GetPaneText(1), CString(L"Ln 42"));
    // SetMessageText reaches pane 0 directly, so the text is checked without an idle pass in
    // between.
    m_frame->SetMessageText(L"Comparing...");
    EXPECT_EQ(bar.GetPaneText(0), CString(L"Comparing..."));
    EXPECT_EQ(bar.CommandToIndex(ID_PANE_OFF), 2);
    // The separator pane stretches; the others keep their string's width, in order.
    CRect r0, r1, r2, client;
    bar.GetItemRect(0, &r0);
    bar.GetItemRect(1, &r1);
    bar.GetItemRect(2, &r2);
    bar.GetClientRect(&client);
    // With whole pixels, right < left + 1 means right <= left: panes may touch, as with 300 and
    // 300, but may not overlap.
    EXPECT_LT(r0.right, r1.left + 1);
    EXPECT_LT(r1.right, r2.left + 1);
    EXPECT_GT(r0.Width(), r1.Width());
    EXPECT_LE(r2.right, client.right);
    // The bars sit at the frame's edges, the view between them.
    CRect view;
    // AFX_IDW_PANE_FIRST is the id of the frame's view. Both rectangles come from GetWindowRect,
    // so they share screen coordinates and can be compared.
    m_frame->GetDlgItem(AFX_IDW_PANE_FIRST)->GetWindowRect(&view);
    CRect status;
    bar.GetWindowRect(&status);
    EXPECT_LE(view.bottom, status.top);
}

// A prompt longer than the stretching pane runs on over the borderless panes after it
// that show nothing, up to the first that shows a text, a control or a border; a key
// indicator nobody answers for is blank while its key is off.
TEST_F(BarsTest, TheFirstPaneTakesTheRoomOfBlankPanesAfterIt)
{
    CMFCStatusBar& bar = m_frame->m_status;
    EXPECT_EQ(bar.GetPaneText(3), CString()) << "caps lock is off";
    for (int i = 1; i < 4; ++i)
        bar.SetPaneStyle(i, bar.GetPaneStyle(i) | SBPS_NOBORDERS);
    CRect panes[4];
    for (int i = 0; i < 4; ++i)
        bar.GetItemRect(i, &panes[i]);
    // A prompt wider than the first pane that fits the first two.
    CString prompt = L"Captures a window";
    {
        CClientDC dc(&bar);
        CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
        // Grows the prompt until it covers the first pane and half of the second. With panes 300
        // and 60 wide it stops at the first width of 330 or more, which is past the first pane yet
        // still short of the second one's end.
        while (dc.GetTextExtent(prompt).cx < panes[0].Width() + panes[1].Width() / 2)
            prompt += L" x";
        dc.SelectObject(old);
    }
    m_frame->SetMessageText(prompt);
    // The ink of the text's row in the second pane's room, left of its own text.
    auto inkInSecondPane = [&] {
        // Lets pending painting finish before the window's pixels are grabbed.
        Pump();
        const dyvex::test::Pixels pixels = dyvex::test::UiTestHarness::Get().Grab(bar.m_hWnd);
        // Inside the pane's border.
        const COLORREF back = pixels.At(panes[1].left + 3, panes[1].top + 3);
        int ink = 0;
        // Only the left half is scanned, and every pixel that differs from the sampled background
        // counts as ink. The bound on pixels.height keeps the reads inside the grabbed image.
        for (int x = panes[1].left + 3; x < panes[1].left + panes[1].Width() / 2; ++x)
            for (int y = panes[1].top + 3; y < panes[1].bottom - 3 && y < pixels.height; ++y)
                ink += pixels.At(x, y) != back;
        return ink;
    };
    struct Case {
        const char* name;
        bool lineShown;
        bool control;
        bool border;   // the second pane's
        int textRight; // the pane the first pane's text ends in
    } cases[] = {
        {"the next panes blank", false, false, false, 3},
        {"the next pane shows its text", true, false, false, 0},
        {"a control over the next pane", false, true, false, 0},
        {"the next pane with a border", false, false, true, 0},
    };
    CProgressCtrl progress;
    // Created without WS_VISIBLE, so it is hidden until a case shows it.
    ASSERT_TRUE(progress.Create(WS_CHILD, panes[1], &bar, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame->m_lineShown = c.lineShown;
        progress.ShowWindow(c.control ? SW_SHOW : SW_HIDE);
        // Clears the flag first and puts it back unless the case wants a border. Each round sets
        // all three conditions, so no case depends on the one before.
        const UINT style = bar.GetPaneStyle(1) & ~static_cast<UINT>(SBPS_NOBORDERS);
        bar.SetPaneStyle(1, c.border ? style : style | SBPS_NOBORDERS);
        Idle();
        CRect text;
        bar.GetPaneTextRect(0, &text);
        // The text must end within the last ten pixels of the expected pane and not beyond it: for
        // a right edge of 480, from 471 to 480.
        EXPECT_GT(text.right, panes[c.textRight].right - 10);
        EXPECT_LE(text.right, panes[c.textRight].right);
        if (c.textRight > 0) {
            EXPECT_GT(inkInSecondPane(), 0) << "the prompt is drawn on";
        }
    }
}

TEST_F(BarsTest, ToolbarButtonsUpdateOnIdleAndRouteClicks)
{
    CMFCToolBar& bar = m_frame->m_toolbar;
    // The reset message arrived while OnCreate was loading the toolbar, with the resource id in
    // wParam.
    EXPECT_EQ(m_frame->m_resetId, IDR_SINGLE);
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_DISABLED, 0u);
    EXPECT_NE(bar.GetButtonStyle(1) & TBBS_SEPARATOR, 0u);
    EXPECT_NE(bar.GetButtonStyle(2) & TBBS_DISABLED, 0u);  // no handler anywhere
    EXPECT_NE(bar.GetButtonStyle(3) & TBBS_CHECKED, 0u);
    EXPECT_EQ(bar.GetButtonTooltip(0), CString(L"Run"));
    CRect rect;
    bar.GetItemRect(0, &rect);
    dyvex::test::UiTestHarness::Get().Click(bar.m_hWnd, rect.CenterPoint());
    // Button 2 is disabled, so this click must add nothing and g_events keeps its single "run".
    bar.GetItemRect(2, &rect);
    dyvex::test::UiTestHarness::Get().Click(bar.m_hWnd, rect.CenterPoint());
    EXPECT_EQ(g_events, (std::vector<std::string>{"run"}));
}

TEST_F(BarsTest, ProfileAndWorkspace)
{
    m_app.SetRegistryKey(L"Dyvex Test");
    EXPECT_TRUE(m_app.WriteProfileInt(L"Settings", L"Count", 7));
    EXPECT_TRUE(m_app.WriteProfileString(L"Settings", L"Name", L"left.txt"));
    EXPECT_EQ(m_app.GetProfileInt(L"Settings", L"Count", 0), 7u);
    EXPECT_EQ(m_app.GetProfileString(L"Settings", L"Name"), CString(L"left.txt"));
    EXPECT_EQ(m_app.GetProfileInt(L"Settings", L"Missing", 3), 3u);
    EXPECT_TRUE(m_app.WriteInt(L"Layout", 5));
    EXPECT_EQ(m_app.GetInt(L"Layout"), 5);
    // Clears the workspace value, so Layout falls back to the default of -1, while the profile's
    // Count stays 7.
    EXPECT_TRUE(m_app.CleanState());
    EXPECT_EQ(m_app.GetInt(L"Layout", -1), -1);
    EXPECT_EQ(m_app.GetProfileInt(L"Settings", L"Count", 0), 7u);
}

TEST_F(BarsTest, SingleFrameClosesAsMainWindowAfterAsking)
{
    // A modified document makes closing ask whether to save, which is the question the responders
    // below answer.
    m_doc->SetModifiedFlag(TRUE);
    // Kept apart because m_frame must not be used once the window has closed.
    HWND frame = m_frame->m_hWnd;
    {
        dyvex::test::ScriptedResponder responder;
        responder.Answer(IDCANCEL);
        ::SendMessageW(frame, WM_CLOSE, 0, 0);
        Pump();
        EXPECT_TRUE(IsWindow(frame));
    }
    dyvex::test::ScriptedResponder responder;
    // No discards the changes and lets the close go through, where Cancel above left the window
    // standing.
    responder.Answer(IDNO);
    ::SendMessageW(frame, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(m_app.GetOpenDocumentCount(), 0);
    // Starts at -1 so that the 0 checked below must have been written by TakeQuit.
    int code = -1;
    EXPECT_TRUE(dyvex::test::UiTestHarness::Get().TakeQuit(&code));
    EXPECT_EQ(code, 0);
}

}  // namespace

namespace {

class QuittingApp : public CWinApp {
public:
    QuittingApp() : CWinApp(L"Quitting") {}
    BOOL InitInstance() override
    {
        steps.push_back("init");
        // The quit is posted before the message loop starts. Returning TRUE still enters the loop,
        // which then ends at once with code 3.
        PostQuitMessage(3);
        return TRUE;
    }
    int ExitInstance() override
    {
        steps.push_back("exit");
        // The base class returns the quit code, which is how the 3 reaches AfxWinMain's caller.
        return CWinApp::ExitInstance();
    }
    std::vector<std::string> steps;
};

TEST(WinMainTest, RunsInitRunExitAndReturnsTheQuitCode)
{
    dyvex::test::UiTestHarness::Get();
    QuittingApp app;
    static char name[] = "platform_ui_tests";
    static char* argv[] = {name, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), 3);
    EXPECT_EQ(app.steps, (std::vector<std::string>{"init", "exit"}));
}

}  // namespace

// Windows: creation and destruction order, handles, the message path, posting and
// cross-thread sends, timers and idle, geometry and the tree, focus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/base/MessageMap.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/ui/core/WinApp.h"
#include "WndTestSupport.h"

using namespace dyvex::test;
using ::testing::ElementsAre;

namespace {

class WindowTest : public ::testing::Test {
protected:
    UiTestHarness& ui = UiTestHarness::Get();
    MessageLog log;
    ExpectNoModal noModal;
    // Runs after the test body's local windows are gone and empties the queue, so leftover
    // messages do not reach the next test.
    void TearDown() override { ui.Pump(); }
};

TEST_F(WindowTest, CreationSendsCreateThenSizeAndMoveAndDestructionGoesParentFirst)
{
    LogWnd top(log, "top");
    ASSERT_TRUE(top.CreateTop(CRect(10, 20, 310, 220)));
    LogWnd a(log, "a"), b(log, "b");
    ASSERT_TRUE(a.CreateChild(&top, CRect(0, 0, 50, 50), 1));
    ASSERT_TRUE(b.CreateChild(&a, CRect(5, 5, 20, 20), 2));
    EXPECT_THAT(log.Names({WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
                ElementsAre("top:CREATE", "top:SIZE", "top:MOVE", "top:SHOWWINDOW", "a:CREATE", "a:SIZE", "a:MOVE",
                            "b:CREATE", "b:SIZE", "b:MOVE"));
    auto sizes = log.Of(WM_SIZE);
    // The size is that of the rectangle: 310 - 10 wide and 220 - 20 high.
    EXPECT_EQ(LOWORD(sizes[0].lParam), 300);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 200);
    // The moves were logged for top, a and b in turn, so index 2 is b, whose left edge is 5 within
    // a.
    EXPECT_EQ(LOWORD(log.Of(WM_MOVE)[2].lParam), 5);

    log.Clear();
    // Kept aside because m_hWnd is null once the window is destroyed.
    HWND hb = b.m_hWnd;
    ASSERT_TRUE(top.DestroyWindow());
    // WM_DESTROY travels down the tree and WM_NCDESTROY comes back up, so a parent still exists
    // while its children finish. The 0xFFFF entry follows each window's own WM_NCDESTROY, before
    // its parent's; the log prints that number in decimal.
    EXPECT_THAT(log.Names({WM_DESTROY, WM_NCDESTROY, 0xFFFF}),
                ElementsAre("top:DESTROY", "a:DESTROY", "b:DESTROY", "b:NCDESTROY", "b:0x65535", "a:NCDESTROY",
                            "a:0x65535", "top:NCDESTROY", "top:0x65535"));
    EXPECT_FALSE(IsWindow(hb));
    EXPECT_EQ(top.m_hWnd, nullptr);
    EXPECT_EQ(b.m_hWnd, nullptr);
}

TEST_F(WindowTest, CreateReturningMinusOneAbortsCreation)
{
    LogWnd top(log, "top");
    top.m_failCreate = true;
    EXPECT_FALSE(top.CreateTop(CRect(0, 0, 100, 100)));
    EXPECT_EQ(top.m_hWnd, nullptr);
    // No WM_SIZE is sent after the refusal, but both destroy messages are. A WM_DESTROY handler
    // must therefore cope with a window whose creation did not complete.
    EXPECT_THAT(log.Names({WM_CREATE, WM_SIZE, WM_DESTROY, WM_NCDESTROY}),
                ElementsAre("top:CREATE", "top:DESTROY", "top:NCDESTROY"));
}

TEST_F(WindowTest, StaleHandlesAreDetectedAndNeverReused)
{
    LogWnd one(log, "one");
    ASSERT_TRUE(one.CreateTop(CRect(0, 0, 100, 100)));
    HWND old = one.m_hWnd;
    one.DestroyWindow();
    EXPECT_FALSE(IsWindow(old));
    EXPECT_FALSE(PostMessageW(old, WM_USER, 0, 0));
    // A send to a dead handle returns 0, which a live window may also return; PostMessageW above
    // reports the failure by its result.
    EXPECT_EQ(SendMessageW(old, WM_USER, 0, 0), 0);
    LogWnd two(log, "two");
    ASSERT_TRUE(two.CreateTop(CRect(0, 0, 100, 100)));
    // The second window is created right after the first has gone, when a freed handle value could
    // be handed out again.
    EXPECT_NE(two.m_hWnd, old);
    EXPECT_EQ(CWnd::FromHandlePermanent(old), nullptr);
}

// A window that closes itself from inside its own handler and deletes itself in
// PostNcDestroy: the delete must wait until the handler has returned.
class SelfClosing : public CWnd {
public:
    // The list is held by reference and must outlive the object, which deletes itself.
    explicit SelfClosing(std::vector<std::string>& events) : m_events(events) {}
    std::vector<std::string>& m_events;

protected:
    void OnLButtonDown(UINT, CPoint)
    {
        DestroyWindow();
        // Uses a member after DestroyWindow, so it would touch freed memory if PostNcDestroy had
        // already run.
        m_events.push_back("after destroy");  // still a live object here
    }
    void PostNcDestroy() override
    {
        m_events.push_back("post nc destroy");
        // Requires an object made with new, and nothing may use a member after this.
        delete this;
    }
    DECLARE_MESSAGE_MAP()
};
// OnLButtonDown is reached through this map; without the entry the click would go to the base
// class's handling.
BEGIN_MESSAGE_MAP(SelfClosing, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(WindowTest, PostNcDestroyWaitsForTheHandlerThatDestroyedTheWindow)
{
    std::vector<std::string> events;
    // There is no matching delete here, because PostNcDestroy frees the object. After the click w
    // dangles, so the handle is copied out beforehand.
    auto* w = new SelfClosing(events);
    ASSERT_TRUE(w->CreateEx(0, nullptr, L"self", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    HWND h = w->m_hWnd;
    ui.MouseDown(h, POINT{10, 10});
    EXPECT_THAT(events, ElementsAre("after destroy", "post nc destroy"));
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, PostedMessagesArriveInOrderAndArePreTranslatedFirst)
{
    LogWnd top(log, "top");
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 100, 100)));
    LogWnd child(log, "child");
    ASSERT_TRUE(child.CreateChild(&top, CRect(0, 0, 10, 10), 7));
    // Delivers what creation left in the queue, so that the log holds only the three posted
    // messages.
    ui.Pump();
    log.Clear();
    // The parent's pre-translation claims this message, so it must not reach the child's window
    // procedure.
    top.m_eatMessage = WM_USER + 2;
    child.PostMessage(WM_USER + 1, 1, 0);
    child.PostMessage(WM_USER + 2, 2, 0);
    child.PostMessage(WM_USER + 3, 3, 0);
    ui.Pump();
    std::vector<std::string> seen;
    // Collects the log by message number, so the list shows the route within each message. The
    // wParam, 1 to 3, tells the messages apart.
    for (UINT m = WM_USER + 1; m <= WM_USER + 3; ++m) {
        for (const Logged& e : log.Of(m))
            seen.push_back(e.who + ":" + std::to_string(e.wParam));
    }
    // Each goes to the child's PreTranslateMessage, then its parent's; the parent eats #2.
    EXPECT_THAT(seen, ElementsAre("child.pre:1", "top.pre:1", "child:1", "child.pre:2", "top.pre:2", "child.pre:3",
                                  "top.pre:3", "child:3"));
}

TEST_F(WindowTest, SendMessageFromAWorkerIsHandledWhileTheUiThreadWaitsForIt)
{
    LogWnd top(log, "top");
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 100, 100)));
    // Lives on this test's stack and is written by the worker, so the thread must have ended
    // before the test returns.
    struct Args {
        HWND hwnd;
        LRESULT result;
        DWORD handlerThread;
    } args{top.m_hWnd, 0, 0};
    auto worker = [](LPVOID p) -> DWORD {
        auto* a = static_cast<Args*>(p);
        // Blocks the worker until the window's own thread has handled the message.
        a->result = SendMessageW(a->hwnd, WM_GETTEXTLENGTH, 0, 0);
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, worker, &args, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The send has to be served inside this wait, since the UI thread does nothing else meanwhile.
    // Otherwise each thread would wait for the other until the 10 seconds ran out.
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(args.result, 3);  // "top"
    ASSERT_EQ(log.Of(WM_GETTEXTLENGTH).size(), 1u);
}

class IdleApp : public CWinApp {
public:
    // Has to be set before the first pump, since OnIdle uses it unchecked.
    std::vector<std::string>* events = nullptr;
    BOOL OnIdle(LONG lCount) override
    {
        events->push_back("idle " + std::to_string(lCount));
        // A nonzero result asks for another round. Counts 0 and 1 ask for more and 2 does not,
        // which makes three calls after a burst of messages.
        return lCount < 2;
    }
};

class TimerWnd : public CWnd {
public:
    std::vector<std::string>* events = nullptr;

protected:
    void OnTimer(UINT_PTR id) { events->push_back("timer " + std::to_string(id)); }
    LRESULT OnPing(WPARAM w, LPARAM)
    {
        events->push_back("ping " + std::to_string(w));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
// Connects the two handlers, which are not virtual: the timer by its standard entry, OnPing by its
// message number.
BEGIN_MESSAGE_MAP(TimerWnd, CWnd)
ON_WM_TIMER()
ON_MESSAGE(WM_APP + 5, &TimerWnd::OnPing)
END_MESSAGE_MAP()

TEST_F(WindowTest, TimersFireOnTheInjectedClockAndIdleFollowsMessages)
{
    // Declared before app and w, so it is destroyed after both of them and their pointers stay
    // valid.
    std::vector<std::string> events;
    IdleApp app;
    app.events = &events;
    TimerWnd w;
    w.events = &events;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"t", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    ui.Pump();
    // Drops the idle rounds that followed the creation messages.
    events.clear();

    w.PostMessage(WM_APP + 5, 1);
    ui.Pump();
    EXPECT_THAT(events, ElementsAre("ping 1", "idle 0", "idle 1", "idle 2"));

    events.clear();
    w.SetTimer(7, 100);
    w.SetTimer(8, 250);
    // One millisecond short of the shorter timer. The list stays quite empty, so moving the clock
    // with nothing due runs no idle round either.
    ui.AdvanceClock(99);
    EXPECT_TRUE(events.empty());
    // Timer 7 is due at 100, 200 and 300 ms and timer 8 at 250, so the calls come as 7, 7, 8, 7.
    // One large step must deliver each due call, in order of time.
    ui.AdvanceClock(251);  // now 350 ms after SetTimer
    // Idle rounds may follow the timer messages; only the timer entries are compared.
    std::vector<std::string> timers;
    for (const auto& e : events)
        if (e.rfind("timer", 0) == 0)
            timers.push_back(e);
    EXPECT_THAT(timers, ElementsAre("timer 7", "timer 7", "timer 8", "timer 7"));

    events.clear();
    w.KillTimer(7);
    w.KillTimer(8);
    ui.AdvanceClock(1000);
    EXPECT_TRUE(events.empty());
    w.DestroyWindow();
}

TEST_F(WindowTest, ClientAreaExcludesBordersAndScrollBarsAndMapsToScreen)
{
    LogWnd top(log, "top");
    ASSERT_TRUE(top.CreateTop(CRect(100, 50, 400, 350)));
    LogWnd child(log, "child");
    // The child is 100 by 100. The client edge takes 2 pixels on each side, which leaves 96, and
    // the vertical bar takes its width from that.
    ASSERT_TRUE(child.CreateChild(&top, CRect(10, 20, 110, 120), 3, WS_VISIBLE | WS_VSCROLL, WS_EX_CLIENTEDGE));
    CRect client;
    child.GetClientRect(&client);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(client.Width(), 96 - bar);  // the client edge and the bar
    EXPECT_EQ(client.Height(), 96);

    // Nothing to scroll: the bar hides itself and the client grows.
    log.Clear();
    // The values after the mask are minimum, maximum, page, position and track position. The range
    // 0..9 holds 10 units and the page shows 10, so everything fits.
    SCROLLINFO none{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
    child.SetScrollInfo(SB_VERT, &none);
    child.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 96);
    // Hiding the bar changes the client area, so the window hears of it through a single WM_SIZE.
    ASSERT_EQ(log.Of(WM_SIZE).size(), 1u);

    log.Clear();
    // The range 0..99 is larger than the page of 10, so the bar returns. Position 500 is out of
    // range and is cut to the last one that still shows a full page: 99 - 10 + 1 = 90.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
    child.SetScrollInfo(SB_VERT, &si);
    child.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 96 - bar);
    ASSERT_EQ(log.Of(WM_SIZE).size(), 1u);
    EXPECT_EQ(LOWORD(log.Of(WM_SIZE)[0].lParam), 96 - bar);
    EXPECT_EQ(child.GetScrollPos(SB_VERT), 90);  // nMax - nPage + 1
    SCROLLINFO got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(child.GetScrollInfo(SB_VERT, &got));
    EXPECT_EQ(got.nMax, 99);
    EXPECT_EQ(got.nPage, 10u);
    EXPECT_EQ(got.nTrackPos, 90);

    CPoint pt(0, 0);
    child.ClientToScreen(&pt);
    // Origin of the parent, plus the child's offset, plus the 2 pixels of client edge: (112, 72).
    EXPECT_EQ(pt, CPoint(100 + 10 + 2, 50 + 20 + 2));
    CRect wr;
    child.GetWindowRect(&wr);
    // The window rectangle includes the edge, so it begins at (110, 70) and not at the client
    // origin.
    EXPECT_EQ(wr, CRect(110, 70, 210, 170));
    child.ScreenToClient(&pt);
    EXPECT_EQ(pt, CPoint(0, 0));
}

TEST_F(WindowTest, ChildrenAreInCreationOrderAndMoveInZOrder)
{
    LogWnd top(log, "top");
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 200, 200)));
    LogWnd a(log, "a"), b(log, "b"), c(log, "c");
    a.CreateChild(&top, CRect(0, 0, 10, 10), 1);
    b.CreateChild(&top, CRect(0, 0, 10, 10), 2);
    c.CreateChild(&top, CRect(0, 0, 10, 10), 3);
    // Children keep the order of creation, first one first, unlike top-level windows, where the
    // newest comes first.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a.m_hWnd);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b.m_hWnd);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b.m_hWnd);
    EXPECT_EQ(top.GetDlgItem(3), &c);
    EXPECT_EQ(c.GetParent(), &top);
    // The two flags make the call ignore the zero position and size, so only the order changes:
    // from a, b, c to c, a, b.
    c.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c.m_hWnd);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a.m_hWnd);
    // The lookup follows the current id: 9 finds b at once and the former 2 finds nothing.
    b.SetDlgCtrlID(9);
    EXPECT_EQ(top.GetDlgItem(9), &b);
    EXPECT_EQ(top.GetDlgItem(2), nullptr);
}

TEST_F(WindowTest, TopLevelWindowsShareOneStackingOrder)
{
    // The last created or last raised top-level window is first for the desktop's child
    // list and for hit testing alike, so a click lands on the window that is on top.
    LogWnd a(log, "a"), b(log, "b");
    ASSERT_TRUE(a.CreateTop(CRect(100, 100, 400, 400), WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(b.CreateTop(CRect(200, 200, 500, 500), WS_POPUP | WS_VISIBLE));
    // The windows overlap from 200 to 400 in both directions, so this point lies in both and the
    // stacking order alone decides the hit.
    const POINT shared{300, 300};
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), b.m_hWnd);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a.m_hWnd);
    EXPECT_EQ(WindowFromPoint(shared), b.m_hWnd);

    a.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), a.m_hWnd);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b.m_hWnd);
    EXPECT_EQ(WindowFromPoint(shared), a.m_hWnd);
    EXPECT_EQ(WindowFromPoint(POINT{450, 450}), b.m_hWnd) << "where only b is, b is hit";

    // Sending a to the bottom uncovers b, although b itself was not moved.
    a.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(shared), b.m_hWnd);
}

TEST_F(WindowTest, StateAndTextGoThroughTheMessages)
{
    LogWnd top(log, "top");
    // Created without WS_VISIBLE, so the child counts as hidden despite its own state.
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 200, 200), WS_OVERLAPPEDWINDOW));
    LogWnd child(log, "child");
    child.CreateChild(&top, CRect(0, 0, 10, 10), 1);
    EXPECT_FALSE(child.IsWindowVisible());  // its parent is hidden
    top.ShowWindow(SW_SHOW);
    EXPECT_TRUE(child.IsWindowVisible());
    // EnableWindow returns whether the window was disabled before the call, not whether it
    // succeeded: false here, true when it is enabled again below.
    EXPECT_FALSE(child.EnableWindow(FALSE));
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_TRUE(child.EnableWindow(TRUE));
    child.SetWindowText(L"hello");
    CString text;
    child.GetWindowText(text);
    EXPECT_EQ(text, CString(L"hello"));
    EXPECT_EQ(log.Of(WM_SETTEXT).size(), 1u);
}

TEST_F(WindowTest, FocusSendsKillFocusToTheOldWindowThenSetFocusToTheNew)
{
    LogWnd top(log, "top");
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 200, 200)));
    LogWnd a(log, "a"), b(log, "b");
    a.CreateChild(&top, CRect(0, 0, 10, 10), 1);
    b.CreateChild(&top, CRect(20, 0, 30, 10), 2);
    // Gives a the focus first, so that there is an old window to lose it; clearing the log then
    // leaves only the change to b.
    a.SetFocus();
    log.Clear();
    EXPECT_EQ(b.SetFocus(), &a);
    EXPECT_THAT(log.Names({WM_SETFOCUS, WM_KILLFOCUS}), ElementsAre("a:KILLFOCUS", "b:SETFOCUS"));
    // Each message names the other window: the loser is told who gains the focus, the gainer who
    // lost it.
    EXPECT_EQ(reinterpret_cast<HWND>(log.Of(WM_KILLFOCUS)[0].wParam), b.m_hWnd);
    EXPECT_EQ(reinterpret_cast<HWND>(log.Of(WM_SETFOCUS)[0].wParam), a.m_hWnd);
    EXPECT_EQ(CWnd::GetFocus(), &b);
    b.DestroyWindow();
    // Destroying the window with the focus leaves no focus at all; it does not pass to the parent
    // or a sibling.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, PaintErasesWithTheClassBrushOnlyWhereInvalid)
{
    // A system colour stands in for a brush as its index plus 1, so that index 0 is not mistaken
    // for no brush.
    LPCTSTR cls = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
    LogWnd top(log, "top");
    ASSERT_TRUE(top.CreateTop(CRect(0, 0, 60, 40), WS_POPUP | WS_VISIBLE, cls));
    Pixels p = ui.Grab(top);
    ASSERT_EQ(p.width, 60);
    EXPECT_EQ(p.At(0, 0), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(p.At(59, 39), GetSysColor(COLOR_HIGHLIGHT));
    log.Clear();
    CRect part(0, 0, 10, 10);
    top.InvalidateRect(&part);
    top.UpdateWindow();
    // The erase comes after WM_PAINT because it is sent while the paint is being handled, when
    // painting begins.
    EXPECT_THAT(log.Names({WM_PAINT, WM_ERASEBKGND}), ElementsAre("top:PAINT", "top:ERASEBKGND"));
    ui.Pump();
    // Still one: UpdateWindow painted at once and left nothing invalid for the pump.
    EXPECT_EQ(log.Of(WM_PAINT).size(), 1u);
}

// A handler that invalidates part of its window while it paints (after BeginPaint) is
// asked to paint that part once more; one that never calls BeginPaint is not asked again.
class InvalidatingWnd : public CWnd {
public:
    int paints = 0;
    // When false, the handler returns before BeginPaint and the window stays unvalidated.
    bool validate = true;
    CRect lastPaint;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_PAINT)
            return CWnd::WindowProc(message, wParam, lParam);
        ++paints;
        if (!validate)
            return 0;
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        lastPaint = ps.rcPaint;
        // Only the first paint invalidates again; doing so on each one would keep the painting
        // going without end.
        if (paints == 1) {
            CRect again(5, 5, 15, 15);
            // BeginPaint has already cleared the old update region, so this part is new and
            // survives EndPaint.
            InvalidateRect(&again, FALSE);
        }
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
};

TEST_F(WindowTest, InvalidatingDuringPaintPaintsAgain)
{
    InvalidatingWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"w", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    ui.Pump();
    EXPECT_EQ(w.paints, 2);
    // The second paint covers only the 10 by 10 part invalidated during the first, not the whole
    // 60 by 40.
    EXPECT_EQ(w.lastPaint, CRect(5, 5, 15, 15));
    InvalidatingWnd lazy;
    lazy.validate = false;
    ASSERT_TRUE(lazy.CreateEx(0, nullptr, L"l", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    ui.Pump();
    // One request is made even though nothing was validated, so the pump comes to an end instead
    // of sending WM_PAINT for ever.
    EXPECT_EQ(lazy.paints, 1);
    w.DestroyWindow();
    lazy.DestroyWindow();
}

}  // namespace

// Tooltips: tools hit by relayed mouse moves, the text asked for by notification, the
// delays on the test clock, tracking tips, and the tip painted in its colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// A window whose tools ask for their text; it keeps the tip notifications.
class ToolOwner : public CWnd {
public:
    // Each WM_NOTIFY appends one entry to both codes and ids, so the same index in each describes
    // one notification; clear them together.
    std::vector<UINT> codes;
    std::vector<UINT_PTR> ids;
    // In the lpszText case the tip is handed a pointer into this string, so it has to stay alive
    // and unchanged while the tip reads it.
    CString answer = L"from the callback";
    bool useBuffer = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            codes.push_back(hdr->code);
            ids.push_back(hdr->idFrom);
            if (hdr->code == TTN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                // szText holds 80 characters. Copying at most 79 leaves the last one for the
                // terminator, and wcsncpy zero-fills the rest when the answer is shorter.
                if (useBuffer)
                    wcsncpy(info->szText, answer.GetString(), 79);
                else
                    info->lpszText = const_cast<LPWSTR>(answer.GetString());
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ToolTipTest : public ::testing::Test {
protected:
    // The owner is created first because the tip is created against it. It is a borderless popup
    // at (40, 40), so client point (10, 10) is screen point (50, 50).
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(tip.Create(&owner, TTS_ALWAYSTIP | TTS_NOPREFIX));
        h->Pump();
    }
    void TearDown() override
    {
        tip.DestroyWindow();
        owner.DestroyWindow();
        h->Pump();
    }
    // Hands the tip a mouse move directly, bypassing the message queue. The coordinates are client
    // coordinates of the owner.
    void Move(int x, int y)
    {
        MSG msg{};
        msg.hwnd = owner.m_hWnd;
        msg.message = WM_MOUSEMOVE;
        msg.lParam = MAKELPARAM(x, y);
        tip.RelayEvent(&msg);
    }
    // Reads the tip's own style bit, so the answer is current without pumping or painting.
    bool Shown() const { return (tip.GetStyle() & WS_VISIBLE) != 0; }
    CString Text() const
    {
        CString s;
        tip.GetWindowText(s);
        return s;
    }

    UiTestHarness* h = nullptr;
    ToolOwner owner;
    CToolTipCtrl tip;
};

TEST_F(ToolTipTest, ARestingPointerShowsTheToolTextAfterTheInitialDelay)
{
    CRect left(0, 0, 100, 100), right(100, 0, 200, 100);
    ASSERT_TRUE(tip.AddTool(&owner, L"Left tool", &left, 1));
    ASSERT_TRUE(tip.AddTool(&owner, LPSTR_TEXTCALLBACK, &right, 2));
    EXPECT_EQ(tip.GetToolCount(), 2);
    // The clock steps below straddle this delay: 200 ms is too early, 200 + 150 = 350 ms is past
    // it.
    tip.SetDelayTime(TTDT_INITIAL, 300);

    Move(10, 10);
    h->AdvanceClock(200);
    EXPECT_FALSE(Shown());
    h->AdvanceClock(150);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Text(), CString(L"Left tool"));
    // This tool was added with its own text, so showing it sends no TTN_GETDISPINFOW.
    EXPECT_EQ(owner.codes, (std::vector<UINT>{TTN_SHOW}));
    // The tip appears below the pointer, in screen coordinates.
    CRect wr;
    tip.GetWindowRect(&wr);
    CPoint pointer(10, 10);
    owner.ClientToScreen(&pointer);
    EXPECT_EQ(wr.left, pointer.x);
    EXPECT_GT(wr.top, pointer.y);

    // Moving within the tool keeps it; onto the other tool pops it and asks for text.
    Move(50, 50);
    EXPECT_TRUE(Shown());
    // Dropping the earlier TTN_SHOW makes the pop entry 0 and the text request entry 1, which the
    // index into ids below relies on.
    owner.codes.clear();
    owner.ids.clear();
    Move(150, 10);
    EXPECT_FALSE(Shown());
    h->AdvanceClock(400);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(owner.codes, (std::vector<UINT>{TTN_POP, TTN_GETDISPINFOW, TTN_SHOW}));
    EXPECT_EQ(owner.ids[1], 2u);
    EXPECT_EQ(Text(), CString(L"from the callback"));

    // The szText buffer works as well as lpszText, and TTM_UPDATE asks again.
    owner.useBuffer = true;
    owner.answer = L"buffered";
    // The tip is still up, so the new text must appear without another move or clock step.
    tip.Update();
    EXPECT_EQ(Text(), CString(L"buffered"));

    // A click pops it; so does leaving every tool.
    MSG down{};
    down.hwnd = owner.m_hWnd;
    down.message = WM_LBUTTONDOWN;
    tip.RelayEvent(&down);
    EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, UpdatedTextShowsAtOnceAndDeactivationHides)
{
    CRect all(0, 0, 300, 200);
    tip.AddTool(&owner, L"before", &all, 7);
    Move(5, 5);
    // No delay is set in this test, so 600 ms has to outlast the default initial delay.
    h->AdvanceClock(600);
    ASSERT_TRUE(Shown());
    tip.UpdateTipText(L"after", &owner, 7);
    EXPECT_EQ(Text(), CString(L"after"));
    CString stored;
    // Reads the text stored for the tool, where Text() reads what the tip window holds. The owner
    // and id 7 together pick the tool.
    tip.GetText(stored, &owner, 7);
    EXPECT_EQ(stored, CString(L"after"));

    tip.Activate(FALSE);
    EXPECT_FALSE(Shown());
    Move(6, 6);
    h->AdvanceClock(600);
    EXPECT_FALSE(Shown());
    tip.Activate(TRUE);
    Move(7, 7);
    h->AdvanceClock(600);
    EXPECT_TRUE(Shown());
    // The auto-pop delay hides a tip that was left alone.
    h->AdvanceClock(6000);
    EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, ATrackingTipShowsOnlyWhileActivatedAtItsPosition)
{
    // The window and the zero uId identify this tool, so the same structure serves to add it and
    // later to switch tracking on and off.
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_TRACK | TTF_TRANSPARENT;
    ti.hwnd = owner.m_hWnd;
    ti.lpszText = const_cast<LPWSTR>(L"the whole entry text");
    ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    // Tracking tools ignore the pointer.
    Move(5, 5);
    h->AdvanceClock(1000);
    EXPECT_FALSE(Shown());

    tip.SetTipBkColor(RGB(0, 0, 128));
    tip.SetTipTextColor(RGB(255, 255, 255));
    // The position is in screen coordinates and is set before activation, so the tip first appears
    // there. The owner's offset of 40 is not added.
    tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(120, 90));
    tip.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Text(), CString(L"the whole entry text"));
    CRect wr;
    tip.GetWindowRect(&wr);
    EXPECT_EQ(wr.TopLeft(), CPoint(120, 90));
    // Lets the tip paint before its pixels are grabbed.
    h->Pump();
    Pixels px = h->Grab(tip.m_hWnd);
    ASSERT_GT(px.width, 4);
    EXPECT_EQ(px.At(2, 1), RGB(0, 0, 128));
    bool textDrawn = false;
    // Text smoothing may leave no pure white, so light blends count too. The background has red 0
    // and blue 128, and neither exceeds 128, so it can't match by itself.
    for (COLORREF c : px.data)
        textDrawn = textDrawn || c == RGB(255, 255, 255) || (GetRValue(c) > 128 && GetBValue(c) > 128);
    EXPECT_TRUE(textDrawn);

    tip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(130, 95));
    tip.GetWindowRect(&wr);
    EXPECT_EQ(wr.TopLeft(), CPoint(130, 95));
    // No auto-pop for a tracked tip.
    h->AdvanceClock(20000);
    EXPECT_TRUE(Shown());
    tip.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, AWindowToolAndRemovingTools)
{
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, L"child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, owner.m_hWnd, nullptr));
    ASSERT_TRUE(tip.AddTool(&child, L"the child"));
    TOOLINFOW ti{};
    ASSERT_TRUE(tip.GetToolInfo(ti, &child));
    // Added without a rectangle, the child window itself is the tool: it is identified by its
    // handle, and its parent is recorded as the tool's window.
    EXPECT_TRUE(ti.uFlags & TTF_IDISHWND);
    EXPECT_EQ(ti.hwnd, owner.m_hWnd);
    MSG msg{};
    msg.hwnd = child.m_hWnd;
    msg.message = WM_MOUSEMOVE;
    // Relative to the child, whose handle the message carries; in the owner this is (13, 13).
    msg.lParam = MAKELPARAM(3, 3);
    tip.RelayEvent(&msg);
    h->AdvanceClock(600);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Text(), CString(L"the child"));
    // Deleting the tool on display must hide the tip at once, with no clock step.
    tip.DelTool(&child);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(tip.GetToolCount(), 0);
    child.DestroyWindow();
}

} // namespace
} // namespace dyvex::test

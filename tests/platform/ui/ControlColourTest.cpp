// Controls ask their parent for colours before they paint: which request each kind
// sends, and the brush, text colour and background mode read back from the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// Creates real controls under a test parent and checks which colour request arrives and what the
// answer does to the pixels. Make creates a child and pumps, so by the time it returns the parent
// has recorded the requests of the first paint. ColourParent answers with a brush and sets the
// text colours on the DC; the tests then read the recorded requests and grab pixels. The parent's
// fields steer the answer, so a test sets them before the control paints. The three colours are
// far apart, so a pixel tells whether brush, text or parent paint produced it.
constexpr COLORREF kBrush = RGB(0, 0, 200);
constexpr COLORREF kText = RGB(255, 0, 0);
constexpr COLORREF kParentPaint = RGB(255, 0, 255);

struct Request {
    UINT message;  // WM_CTLCOLORxxx, from the kind the handler got
    HWND control;
    UINT kind;
};

// A parent answering every colour request through its message map.
class ColourParent : public CWnd {
public:
    std::vector<Request> requests;
    // Null means no answer of its own: the handler then returns what CWnd::OnCtlColor gave and
    // leaves the DC's colours alone.
    HBRUSH answer = nullptr;
    COLORREF text = kText;
    int bkMode = TRANSPARENT;
    // CLR_INVALID stands for "do not touch the background colour", so it matters only to tests
    // that switch to OPAQUE.
    COLORREF bkColor = CLR_INVALID;
    // Held as a member because the handler hands out the bare handle, which must stay valid while
    // controls paint with it.
    CBrush brush{kBrush};

    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        HBRUSH hbr = CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
        // The WM_CTLCOLORxxx numbers run in the same order as the CTLCOLOR_xxx kinds, starting at
        // MSGBOX with kind 0. CTLCOLOR_STATIC is 6, so 0x0132 + 6 gives 0x0138, WM_CTLCOLORSTATIC.
        requests.push_back({WM_CTLCOLORMSGBOX + nCtlColor, pWnd ? pWnd->m_hWnd : nullptr, nCtlColor});
        if (answer == nullptr)
            return hbr;
        // Only the brush travels back as the return value; the text colour and background mode
        // reach the control through the DC it passed in.
        pDC->SetTextColor(text);
        pDC->SetBkMode(bkMode);
        if (bkColor != CLR_INVALID)
            pDC->SetBkColor(bkColor);
        return answer;
    }
    // The parent paints its whole client area, so a transparent child shows it.
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, kParentPaint);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ColourParent, CWnd)
    ON_WM_CTLCOLOR()
    ON_WM_PAINT()
END_MESSAGE_MAP()

// A static that chooses its own colours (a reflected request).
class SelfColouredStatic : public CStatic {
public:
    // Green differs from the parent's blue, so a pixel shows which of the two answered.
    CBrush brush{RGB(0, 160, 0)};
    bool giveNull = false;
    int asked = 0;
    HBRUSH CtlColor(CDC* pDC, UINT)
    {
        // Counted before the null check, so a request that is declined counts as well.
        ++asked;
        if (giveNull)
            return nullptr;
        pDC->SetBkMode(TRANSPARENT);
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SelfColouredStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// Glyph pixels: within a small distance of the colour (the stems of antialiased text).
int CountNear(const Pixels& p, COLORREF c)
{
    int n = 0;
    // Each channel may differ by up to 24, the limit included. For kText (255, 0, 0) a pixel of
    // (231, 24, 0) counts and one of (230, 0, 0) does not.
    for (COLORREF x : p.data)
        n += std::abs(GetRValue(x) - GetRValue(c)) <= 24 && std::abs(GetGValue(x) - GetGValue(c)) <= 24 &&
                     std::abs(GetBValue(x) - GetBValue(c)) <= 24
                 ? 1
                 : 0;
    return n;
}

class ControlColourTest : public ::testing::Test {
protected:
    // The answer is set only once the window exists; from then on requests get the blue brush
    // unless a test replaces it.
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr));
        parent.answer = parent.brush;
    }
    void TearDown() override
    {
        // Destroying the parent takes its remaining children with it, so tests need not destroy
        // each control. It happens here, while the parent object that handles their messages is
        // still alive.
        parent.DestroyWindow();
        h->Pump();
    }
    // Places the control at (10, 10) in the parent, so two controls made without destroying the
    // first overlap. For a child window the menu argument carries the control id.
    HWND Make(LPCWSTR cls, LPCWSTR text, DWORD style, int cx = 120, int cy = 40, int id = 100)
    {
        HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, parent.m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        h->Pump();
        return hwnd;
    }
    // Keeps the order of arrival, so front() is the first request the control sent. Requests from
    // other controls are left out.
    std::vector<UINT> MessagesFrom(HWND control) const
    {
        std::vector<UINT> out;
        for (const Request& r : parent.requests)
            if (r.control == control)
                out.push_back(r.message);
        return out;
    }
    UiTestHarness* h = nullptr;
    ColourParent parent;
};

TEST_F(ControlColourTest, EachKindSendsItsRequestAndTakesTheBrush)
{
    struct Case {
        LPCWSTR cls;
        DWORD style;
        UINT message;
        UINT kind;
        POINT probe;  // a background pixel, clear of text and frames
    };
    // An edit that cannot be typed into, read-only or disabled, asks with the static's message and
    // not with WM_CTLCOLOREDIT.
    const Case cases[] = {
        {L"Static", SS_LEFT, WM_CTLCOLORSTATIC, CTLCOLOR_STATIC, {110, 35}},
        {L"Button", BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC, CTLCOLOR_STATIC, {110, 35}},
        {L"Button", BS_AUTORADIOBUTTON, WM_CTLCOLORSTATIC, CTLCOLOR_STATIC, {110, 35}},
        {L"Edit", ES_AUTOHSCROLL, WM_CTLCOLOREDIT, CTLCOLOR_EDIT, {100, 20}},
        {L"Edit", ES_AUTOHSCROLL | ES_READONLY, WM_CTLCOLORSTATIC, CTLCOLOR_STATIC, {100, 20}},
        {L"Edit", ES_AUTOHSCROLL | WS_DISABLED, WM_CTLCOLORSTATIC, CTLCOLOR_STATIC, {100, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.cls == std::wstring(L"Edit") ? "edit" : "static/button") << " style 0x"
                                        << std::hex << c.style);
        // Without this, back() could be a request of an earlier case, and a reused window handle
        // could match an old entry.
        parent.requests.clear();
        HWND control = Make(c.cls, L"Ab", c.style);
        const std::vector<UINT> got = MessagesFrom(control);
        ASSERT_FALSE(got.empty()) << "no colour request before the first paint";
        EXPECT_EQ(got.front(), c.message);
        EXPECT_EQ(parent.requests.back().kind, c.kind);
        EXPECT_EQ(h->Grab(control).At(c.probe.x, c.probe.y), kBrush);
        // The next case puts its control at the same place, so this one has to go first.
        DestroyWindow(control);
        h->Pump();
    }
}

TEST_F(ControlColourTest, AGroupBoxAsksForItsCaptionColourAndLeavesItsInsideToWhatLiesUnder)
{
    // A group box draws its frame and caption only: the parent's paint and a control
    // placed inside the box stay visible, whatever the stacking order.
    HWND group = Make(L"Button", L"Ab", BS_GROUPBOX, 200, 100, 100);
    // In parent coordinates the box covers 10..209 by 10..109 and this static 60..99 by 50..69.
    // The probe (30, 80) is therefore inside the box but beside the static, and (80, 60) is within
    // the static.
    HWND inner = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_LEFT, 60, 50, 40, 20, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(101)), nullptr, nullptr);
    ASSERT_NE(inner, nullptr);
    const std::vector<UINT> got = MessagesFrom(group);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), static_cast<UINT>(WM_CTLCOLORSTATIC));
    const Pixels p = h->Composite(parent.m_hWnd);
    EXPECT_EQ(p.At(30, 80), kParentPaint) << "inside the box, clear of other controls";
    EXPECT_EQ(p.At(80, 60), kBrush) << "the static inside the box";
    DestroyWindow(inner);
    DestroyWindow(group);
    h->Pump();
}

TEST_F(ControlColourTest, StaticTextTakesTheTextColourAndBackgroundMode)
{
    // Transparent text on the brush: the glyphs are red, the rest blue, no other colour
    // beyond the antialiased edges.
    HWND label = Make(L"Static", L"HHHH", SS_LEFT, 120, 40);
    Pixels p = h->Grab(label);
    EXPECT_GT(CountNear(p, kText), 10);
    // The last pixel of the 120 by 40 control, so the brush must fill right into the corner.
    EXPECT_EQ(p.At(119, 39), kBrush);
    DestroyWindow(label);

    // Opaque text: its cells take the background colour the handler chose, the area
    // below the line keeps the brush.
    parent.bkMode = OPAQUE;
    // Yellow is neither brush, text nor parent paint, so finding it proves that the text cells
    // used this colour.
    parent.bkColor = RGB(255, 255, 0);
    label = Make(L"Static", L"HHHH", SS_LEFT, 120, 40);
    p = h->Grab(label);
    EXPECT_GT(CountNear(p, kText), 10);
    EXPECT_EQ(p.At(3, 12), RGB(255, 255, 0)) << "inside the first text cell, below the glyph";
    EXPECT_EQ(p.At(110, 35), kBrush);
}

TEST_F(ControlColourTest, WithoutAnAnswerTheDefaultColoursAreUsed)
{
    parent.answer = nullptr;
    HWND label = Make(L"Static", L"HHHH", SS_LEFT);
    // Lies over the label's top 24 rows; the label's background probe at y 35 is below it.
    HWND edit = Make(L"Edit", L"", ES_AUTOHSCROLL, 120, 24, 101);
    EXPECT_EQ(h->Grab(label).At(110, 35), GetSysColor(COLOR_BTNFACE));
    EXPECT_GT(CountNear(h->Grab(label), GetSysColor(COLOR_WINDOWTEXT)), 5);
    EXPECT_EQ(h->Grab(edit).At(100, 12), GetSysColor(COLOR_WINDOW));
}

TEST_F(ControlColourTest, AReflectedHandlerWinsUnlessItAnswersNull)
{
    SelfColouredStatic own;
    ASSERT_TRUE(own.Create(L"IIII", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 10, 130, 50), &parent, 200));
    h->Pump();
    // A lower bound only, since the number of paints is not part of the rule.
    EXPECT_GE(own.asked, 1);
    EXPECT_TRUE(MessagesFrom(own.m_hWnd).empty()) << "the parent is not asked when the control answers";
    EXPECT_EQ(h->Grab(own.m_hWnd).At(110, 35), RGB(0, 160, 0));

    own.giveNull = true;
    // Changing the flag does not repaint anything; a new request comes only with a new paint.
    own.Invalidate();
    h->Pump();
    EXPECT_FALSE(MessagesFrom(own.m_hWnd).empty());
    EXPECT_EQ(h->Grab(own.m_hWnd).At(110, 35), kBrush);
    // The wrapper is a local object and goes before TearDown destroys the parent, so its window is
    // closed while the wrapper still exists.
    own.DestroyWindow();
}

TEST_F(ControlColourTest, AHollowBrushShowsTheParent)
{
    // A stock object belongs to the system, so nothing here deletes it. Filling with it paints
    // nothing, which leaves the magenta underneath visible.
    parent.answer = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    HWND label = Make(L"Static", L"HHHH", SS_LEFT);
    HWND check = Make(L"Button", L"Check", BS_AUTOCHECKBOX, 120, 40, 101);
    EXPECT_EQ(h->Grab(label).At(110, 35), kParentPaint);
    EXPECT_GT(CountNear(h->Grab(label), kText), 5);
    EXPECT_EQ(h->Grab(check).At(110, 35), kParentPaint);
}

TEST_F(ControlColourTest, AHollowControlCoveringAllOfItsParentStillShowsThePaintUnderIt)
{
    // The parent leaves to its children what they cover, but not under a control that
    // shows through, even when that control covers every pixel of it.
    parent.answer = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    // Made directly because Make always uses (10, 10); from (0, 0) at 400 by 300 it covers the
    // parent's client area exactly.
    HWND label = CreateWindowExW(0, L"Static", L"HHHH", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 400, 300,
                                 parent.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(label, nullptr);
    const Pixels p = h->Grab(label);
    EXPECT_EQ(p.At(300, 200), kParentPaint);
    EXPECT_EQ(p.At(0, 299), kParentPaint);
    EXPECT_GT(CountNear(p, kText), 5);
}

TEST_F(ControlColourTest, AnOwnerDrawnButtonAsksBeforeItIsDrawn)
{
    // ColourParent does not handle WM_DRAWITEM, so only the colour request is checked here, not
    // the drawing.
    HWND button = Make(L"Button", L"", BS_OWNERDRAW, 40, 20);
    const std::vector<UINT> got = MessagesFrom(button);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), static_cast<UINT>(WM_CTLCOLORBTN));
}

TEST_F(ControlColourTest, AComboBoxPassesItsListsRequestToItsParent)
{
    HWND combo = Make(L"ComboBox", L"", CBS_DROPDOWNLIST, 150, 120);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    h->Pump();
    HWND list = nullptr;
    // The list is a window of its own whose handle the test does not have, so it is taken from the
    // request it sent.
    for (const Request& r : parent.requests)
        if (r.message == WM_CTLCOLORLISTBOX)
            list = r.control;
    ASSERT_NE(list, nullptr) << "the drop list asked no colours";
    EXPECT_EQ(parent.requests.back().kind, static_cast<UINT>(CTLCOLOR_LISTBOX));
    Pixels p = h->Grab(list);
    // Four pixels in from the lower right corner, which is clear of the border and of the short
    // item text at the left.
    EXPECT_EQ(p.At(p.width - 4, p.height - 4), kBrush);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

// A dialog-class window asks itself (WM_CTLCOLORDLG) for its background.
class ColourDialogWnd : public CWnd {
public:
    CBrush brush{RGB(0, 128, 128)};
    int asked = 0;
    HBRUSH OnCtlColor(CDC*, CWnd* pWnd, UINT nCtlColor)
    {
        // Answers only for the window itself; other kinds and other windows get null, so asked
        // counts background requests alone.
        if (nCtlColor == CTLCOLOR_DLG && pWnd == this) {
            ++asked;
            return brush;
        }
        return nullptr;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ColourDialogWnd, CWnd)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(ControlColourTest, ADialogErasesWithItsOwnAnswer)
{
    ColourDialogWnd dlg;
    ASSERT_TRUE(dlg.CreateEx(0, L"#32770", L"dlg", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, nullptr));
    h->Pump();
    EXPECT_GE(dlg.asked, 1);
    // The middle of the 100 by 80 window.
    EXPECT_EQ(h->Grab(dlg.m_hWnd).At(50, 40), RGB(0, 128, 128));
    dlg.DestroyWindow();
}

}  // namespace
}  // namespace dyvex::test

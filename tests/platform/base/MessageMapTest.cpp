// Message maps: inheritance of entries, messages by id and registered messages,
// reflection of control notifications, and the cracking of each handler family.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/base/Messages.h"
#include "platform/base/Notify.h"
#include "platform/base/VirtualKeys.h"

namespace {

// Handlers append their text here in call order, so a string comparison checks which handlers ran,
// in what sequence and with which arguments.
std::vector<std::string> g_log;

// Joins the entries with single spaces and empties the log, so each check sees just what was
// logged since the previous call. Two entries "child:click" and "parent:click:1116" come back as
// "child:click parent:click:1116", and an empty log gives an empty string.
std::string TakeLog()
{
    std::string joined;
    for (const std::string& entry : g_log)
        joined += (joined.empty() ? "" : " ") + entry;
    // Without this, entries from one dispatch would show up again in the next comparison.
    g_log.clear();
    return joined;
}

// Handles stand for the window and DC objects the user-interface layer will look up;
// the fakes only compare the pointers, never use them.
CWnd* FakeWndFromHandle(HWND hWnd)
{
    return reinterpret_cast<CWnd*>(hWnd);
}

CDC* FakeDCFromHandle(HDC hDC)
{
    return reinterpret_cast<CDC*>(hDC);
}

// The window handle that the fake hook reports for whatever target is asked about. It stays null
// except while the cracking test needs a known window for WM_MDIACTIVATE.
HWND g_hWndOfTarget = nullptr;
HWND FakeWindowOfTarget(const CCmdTarget*)
{
    return g_hWndOfTarget;
}

// Prints the address in decimal, so the expected strings hold decimal forms of the hexadecimal
// fake handles: 0x1000 is 4096, 0x2000 is 8192, 0x3000 is 12288 and 0x4000 is 16384. A null
// pointer prints as 0.
std::string P(const void* p)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(p));
}

// Keeps the sign of both coordinates, which lets the tests tell -1 from 65535.
std::string P(CPoint pt)
{
    return "(" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")";
}

// Installs the three lookup hooks for the length of one test. The hooks are set through free
// functions and outlive the fixture object, so TearDown has to put them back to null;
// WithoutLookupsHandlersGetNullObjects relies on finding none installed.
class HookedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dyvex::SetWndFromHandleHook(&FakeWndFromHandle);
        dyvex::SetDCFromHandleHook(&FakeDCFromHandle);
        dyvex::SetWindowOfTargetHook(&FakeWindowOfTarget);
        // Tests that do not use this fixture share the same log, so anything they left is dropped
        // before the first comparison.
        g_log.clear();
    }
    void TearDown() override
    {
        dyvex::SetWndFromHandleHook(nullptr);
        dyvex::SetDCFromHandleHook(nullptr);
        dyvex::SetWindowOfTargetHook(nullptr);
    }
};

// ---- Inheritance ---------------------------------------------------------------

class BaseWindow : public CCmdTarget {
public:
    void OnCommand400() { g_log.push_back("base:400"); }
    void OnCommand401() { g_log.push_back("base:401"); }
    void OnShared() { g_log.push_back("base-handler"); }
    // The entry ON_WM_SIZE() takes no argument: it finds its handler by this fixed name, so
    // renaming the method breaks the map.
    void OnSize(UINT, int, int) { g_log.push_back("base:size"); }
    void OnPaint() { g_log.push_back("base:paint"); }
    DECLARE_MESSAGE_MAP()
};

// Has no map of its own, like a class whose handlers its subclasses enter.
class MiddleWindow : public BaseWindow {};

// OnCommand400 and OnPaint hide the base methods and are not virtual. Which one runs is decided by
// the member pointer in the first matching map entry, not by a virtual call.
class DerivedWindow : public MiddleWindow {
public:
    void OnCommand400() { g_log.push_back("derived:400"); }
    void OnPaint() { g_log.push_back("derived:paint"); }
    DECLARE_MESSAGE_MAP()
};

// DerivedWindow's map names MiddleWindow as its base although that class has no map. The search
// then continues in the map MiddleWindow inherits, which is this one, so 401 and WM_SIZE are found
// here for a DerivedWindow.
BEGIN_MESSAGE_MAP(BaseWindow, CCmdTarget)
    ON_COMMAND(400, &BaseWindow::OnCommand400)
    ON_COMMAND(401, &BaseWindow::OnCommand401)
    ON_WM_SIZE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(DerivedWindow, MiddleWindow)
    ON_COMMAND(400, &DerivedWindow::OnCommand400)
    ON_COMMAND(402, &BaseWindow::OnShared)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(MessageMap, DerivedEntriesComeFirstAndBaseEntriesAreStillReached)
{
    // The ids cover the cases in turn: 400 is in both maps and the derived entry wins, 401 is in
    // the base map only, 402 is a derived entry that points at a base class method, and 403 is in
    // neither map, so the call returns false.
    DerivedWindow window;
    EXPECT_TRUE(window.OnCmdMsg(400, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(TakeLog(), "derived:400");
    EXPECT_TRUE(window.OnCmdMsg(401, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(TakeLog(), "base:401");
    EXPECT_TRUE(window.OnCmdMsg(402, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(TakeLog(), "base-handler");
    EXPECT_FALSE(window.OnCmdMsg(403, CN_COMMAND, nullptr, nullptr));

    // Starts at a value no handler here produces, so the zero checked after WM_SIZE must have been
    // written by the dispatch.
    LRESULT result = -1;
    EXPECT_TRUE(dyvex::DispatchMessageMap(&window, WM_PAINT, 0, 0, &result));
    EXPECT_EQ(TakeLog(), "derived:paint");
    // OnSize is void, so the message result is 0 even though a handler ran; that it was handled is
    // told by the return value alone.
    EXPECT_TRUE(dyvex::DispatchMessageMap(&window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 20), &result));
    EXPECT_EQ(TakeLog(), "base:size");
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(dyvex::DispatchMessageMap(&window, WM_TIMER, 1, 0, &result));

    // A plain base object never sees the derived class's entries.
    BaseWindow base;
    EXPECT_FALSE(base.OnCmdMsg(402, CN_COMMAND, nullptr, nullptr));
}

// ---- Messages by id and registered messages ------------------------------------

const UINT g_msgLabelKillFocus = ::RegisterWindowMessageW(L"Label Kill Focus");
// Stays 0 until the test registers the message. The map entry refers to this variable rather than
// to a copy of its value, which is why a later assignment takes effect without rebuilding the map.
UINT g_msgRegisteredLate = 0;

// The test also sends WM_USER + 7, the next id up, to show that an entry matches its exact id and
// not a range.
constexpr UINT WM_ENTITY_ACTIVATE = WM_USER + 6;

// The handlers get wParam and lParam uncracked and their return value becomes the message result.
// The results differ (42, wParam + 1 and 7), so a wrong match shows in the result as well as in
// the log.
class MessageWindow : public CCmdTarget {
public:
    LRESULT OnEntityActivate(WPARAM wParam, LPARAM lParam)
    {
        g_log.push_back("activate:" + std::to_string(wParam) + "," + std::to_string(lParam));
        return 42;
    }
    LRESULT OnLabelKillFocus(WPARAM wParam, LPARAM)
    {
        g_log.push_back("label:" + std::to_string(wParam));
        return static_cast<LRESULT>(wParam) + 1;
    }
    LRESULT OnLate(WPARAM, LPARAM)
    {
        g_log.push_back("late");
        return 7;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MessageWindow, CCmdTarget)
    ON_MESSAGE(WM_ENTITY_ACTIVATE, &MessageWindow::OnEntityActivate)
    ON_REGISTERED_MESSAGE(g_msgLabelKillFocus, &MessageWindow::OnLabelKillFocus)
    ON_REGISTERED_MESSAGE(g_msgRegisteredLate, &MessageWindow::OnLate)
END_MESSAGE_MAP()

TEST(MessageMap, MessagesByIdAndRegisteredMessages)
{
    MessageWindow window;
    LRESULT result = 0;
    EXPECT_TRUE(dyvex::DispatchMessageMap(&window, WM_ENTITY_ACTIVATE, 0, 0, &result));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(TakeLog(), "activate:0,0");

    // Registered message names are compared without regard to case, so this spelling yields the
    // same id as "Label Kill Focus" and reaches that entry. With wParam 1 the handler returns 2.
    EXPECT_TRUE(dyvex::DispatchMessageMap(&window, ::RegisterWindowMessageW(L"LABEL KILL FOCUS"), 1, 0, &result));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(TakeLog(), "label:1");

    // An entry whose variable is not filled in yet matches nothing, not even WM_NULL.
    EXPECT_FALSE(dyvex::DispatchMessageMap(&window, WM_NULL, 0, 0, &result));
    // The map already exists and has been searched once by now, so the match below shows that the
    // id is read at each dispatch.
    g_msgRegisteredLate = ::RegisterWindowMessageW(L"Registered after the map was built");
    EXPECT_TRUE(dyvex::DispatchMessageMap(&window, g_msgRegisteredLate, 0, 0, &result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(TakeLog(), "late");

    EXPECT_FALSE(dyvex::DispatchMessageMap(&window, WM_USER + 7, 0, 0, &result));
    EXPECT_TRUE(g_log.empty());
}

// ---- Reflection ----------------------------------------------------------------

constexpr UINT kChildId = 1116;
// Arbitrary distinct values that are only compared, never painted with. They tell whether the
// control or its parent supplied the brush.
HBRUSH const kChildBrush = reinterpret_cast<HBRUSH>(std::uintptr_t{0x5000});
HBRUSH const kParentBrush = reinterpret_cast<HBRUSH>(std::uintptr_t{0x6000});

// The plain reflect entries always claim the notification, while the _EX ones let the handler's
// BOOL decide whether the parent still sees it. For colours a null brush plays the part of FALSE.
// The test sets m_bTake to steer those three handlers.
class ChildControl : public CCmdTarget {
public:
    void OnDblClk(NMHDR*, LRESULT* pResult)
    {
        g_log.push_back("child:dblclk");
        *pResult = 1;
    }
    // Writes the result before it decides whether to claim the click. When it declines, the 5
    // stays in place because the parent's click handler leaves the result alone, so both NM_CLICK
    // cases expect 5.
    BOOL OnClick(NMHDR*, LRESULT* pResult)
    {
        g_log.push_back("child:click");
        *pResult = 5;
        return m_bTake;
    }
    void OnSelChange() { g_log.push_back("child:selchange"); }
    BOOL OnDropDown()
    {
        g_log.push_back("child:dropdown");
        return m_bTake;
    }
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        g_log.push_back("child:ctlcolor:" + P(pDC) + ":" + std::to_string(nCtlColor));
        return m_bTake ? kChildBrush : nullptr;
    }
    BOOL m_bTake = TRUE;
    DECLARE_MESSAGE_MAP()
};

// Holds the ordinary counterpart of each reflected entry in ChildControl. Its notification
// handlers ignore the result pointer, so a value set by the control survives them.
class ParentWindow : public CCmdTarget {
public:
    void OnChildDblClk(NMHDR*, LRESULT*) { g_log.push_back("parent:dblclk"); }
    void OnChildClick(NMHDR* pNMHDR, LRESULT*) { g_log.push_back("parent:click:" + std::to_string(pNMHDR->idFrom)); }
    void OnChildSelChange() { g_log.push_back("parent:selchange"); }
    void OnChildDropDown() { g_log.push_back("parent:dropdown"); }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        g_log.push_back("parent:ctlcolor:" + P(pDC) + ":" + P(pWnd) + ":" + std::to_string(nCtlColor));
        return kParentBrush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ChildControl, CCmdTarget)
    ON_NOTIFY_REFLECT(NM_DBLCLK, &ChildControl::OnDblClk)
    ON_NOTIFY_REFLECT_EX(NM_CLICK, &ChildControl::OnClick)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, &ChildControl::OnSelChange)
    ON_CONTROL_REFLECT_EX(CBN_DROPDOWN, &ChildControl::OnDropDown)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(ParentWindow, CCmdTarget)
    ON_NOTIFY(NM_DBLCLK, kChildId, &ParentWindow::OnChildDblClk)
    ON_NOTIFY(NM_CLICK, kChildId, &ParentWindow::OnChildClick)
    ON_CBN_SELCHANGE(kChildId, &ParentWindow::OnChildSelChange)
    ON_CBN_DROPDOWN(kChildId, &ParentWindow::OnChildDropDown)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// What a parent window does with a WM_NOTIFY or control WM_COMMAND: the control first,
// then the parent's own map.
LRESULT ParentReceives(ParentWindow& parent, ChildControl& child, UINT message, WPARAM wParam, LPARAM lParam)
{
    // One variable serves both the control and the parent, so what the control wrote is still
    // there when the parent's handler runs.
    LRESULT result = 0;
    // A true return means the control claimed the message, and the parent's map is then not
    // searched at all.
    if (dyvex::ReflectChildNotify(&child, message, wParam, lParam, &result))
        return result;
    if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify = {&result, pNMHDR};
        // The second argument carries the notification code in its low word and WM_NOTIFY in its
        // high word, which sets it apart from a command with the same code. The codes are
        // negative, so NM_CLICK (-2) travels as 0xFFFE in the low word.
        parent.OnCmdMsg(static_cast<UINT>(pNMHDR->idFrom), MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
    } else if (message == WM_COMMAND) {
        // A control's WM_COMMAND has the control id in the low word and the notification code in
        // the high word. No result is passed along, so it stays 0 when the control declines
        // CBN_DROPDOWN.
        parent.OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
    } else {
        dyvex::DispatchMessageMap(&parent, message, wParam, lParam, &result);
    }
    return result;
}

// Runs each notification through ParentReceives with the control claiming or declining it, and
// compares both the order of handlers and the final result.
TEST_F(HookedTest, ReflectedNotificationsReachTheParentOnlyWhenLeft)
{
    HWND hChild = reinterpret_cast<HWND>(std::uintptr_t{0x1000});
    HDC hDC = reinterpret_cast<HDC>(std::uintptr_t{0x2000});
    struct Case {
        UINT message;
        UINT code;
        BOOL bChildTakes;
        const char* expected;
        LRESULT result;
    };
    // NM_RCLICK has no entry in either map and so leaves an empty log and a zero result. The
    // trailing 6 in the colour cases is the control type taken from the message: WM_CTLCOLORSTATIC
    // arrives as CTLCOLOR_STATIC. A claimed WM_COMMAND reports 1.
    const Case cases[] = {
        {WM_NOTIFY, NM_DBLCLK, TRUE, "child:dblclk", 1},
        {WM_NOTIFY, NM_CLICK, TRUE, "child:click", 5},
        {WM_NOTIFY, NM_CLICK, FALSE, "child:click parent:click:1116", 5},
        {WM_NOTIFY, NM_RCLICK, TRUE, "", 0},
        {WM_COMMAND, CBN_SELCHANGE, TRUE, "child:selchange", 1},
        {WM_COMMAND, CBN_DROPDOWN, TRUE, "child:dropdown", 1},
        {WM_COMMAND, CBN_DROPDOWN, FALSE, "child:dropdown parent:dropdown", 0},
        {WM_CTLCOLORSTATIC, 0, TRUE, "child:ctlcolor:8192:6", reinterpret_cast<LRESULT>(kChildBrush)},
        // A null brush from the control leaves the colours to the parent.
        {WM_CTLCOLORSTATIC, 0, FALSE, "child:ctlcolor:8192:6 parent:ctlcolor:8192:4096:6",
         reinterpret_cast<LRESULT>(kParentBrush)},
    };
    ParentWindow parent;
    ChildControl child;
    for (const Case& c : cases) {
        child.m_bTake = c.bChildTakes;
        // lParam points at this structure for WM_NOTIFY, so it has to live until ParentReceives
        // returns. It is filled for the other messages too, where nothing reads it.
        NMHDR nmhdr = {hChild, kChildId, c.code};
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        if (c.message == WM_NOTIFY) {
            wParam = kChildId;
            lParam = reinterpret_cast<LPARAM>(&nmhdr);
        } else if (c.message == WM_COMMAND) {
            wParam = MAKEWPARAM(kChildId, c.code);
            lParam = reinterpret_cast<LPARAM>(hChild);
        } else {
            // Colour messages pass the device context in wParam and the control's window in
            // lParam. The parent logs both, as 8192 and 4096.
            wParam = reinterpret_cast<WPARAM>(hDC);
            lParam = reinterpret_cast<LPARAM>(hChild);
        }
        LRESULT result = ParentReceives(parent, child, c.message, wParam, lParam);
        // The cast shows notification codes such as NM_DBLCLK as -3 instead of a large unsigned
        // number when a case fails.
        EXPECT_EQ(TakeLog(), c.expected) << c.message << " " << static_cast<int>(c.code);
        EXPECT_EQ(result, c.result) << c.message << " " << static_cast<int>(c.code);
    }
}

// ---- Cracking, one case per handler family ---------------------------------------

class CrackedWindow : public CCmdTarget {
public:
    // The -1 must come back unchanged as the result of WM_CREATE, since that value makes window
    // creation fail.
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        g_log.push_back("create:" + std::to_string(lpcs->cx));
        return -1;
    }
    void OnSize(UINT nType, int cx, int cy)
    {
        g_log.push_back("size:" + std::to_string(nType) + ":" + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void OnMove(int x, int y) { g_log.push_back("move:" + P(CPoint(x, y))); }
    void OnLButtonDown(UINT nFlags, CPoint point) { g_log.push_back("ldown:" + std::to_string(nFlags) + P(point)); }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        g_log.push_back("wheel:" + std::to_string(nFlags) + ":" + std::to_string(zDelta) + P(pt));
        return TRUE;
    }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        g_log.push_back("key:" + std::to_string(nChar) + ":" + std::to_string(nRepCnt) + ":" + std::to_string(nFlags));
    }
    void OnTimer(UINT_PTR nIDEvent) { g_log.push_back("timer:" + std::to_string(nIDEvent)); }
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        g_log.push_back("hscroll:" + std::to_string(nSBCode) + ":" + std::to_string(nPos) + ":" + P(pScrollBar));
    }
    void OnContextMenu(CWnd* pWnd, CPoint pos) { g_log.push_back("context:" + P(pWnd) + P(pos)); }
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
    {
        // The hit test arrives unsigned, so the cast is needed to show HTERROR as -2.
        g_log.push_back("cursor:" + P(pWnd) + ":" + std::to_string(static_cast<int>(nHitTest)) + ":" +
                        std::to_string(message));
        return TRUE;
    }
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
    {
        g_log.push_back("activate:" + std::to_string(nState) + ":" + P(pWndOther) + ":" + std::to_string(bMinimized));
    }
    // The message itself carries only the two windows. bActivate is worked out by comparing the
    // activated window with the window of the receiving target, which is what g_hWndOfTarget
    // supplies.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
    {
        g_log.push_back("mdiactivate:" + std::to_string(bActivate) + ":" + P(pActivateWnd) + ":" + P(pDeactivateWnd));
    }
    int OnMouseActivate(CWnd*, UINT nHitTest, UINT message)
    {
        g_log.push_back("mouseactivate:" + std::to_string(nHitTest) + ":" + std::to_string(message));
        return MA_NOACTIVATEANDEAT;
    }
    BOOL OnEraseBkgnd(CDC* pDC)
    {
        g_log.push_back("erase:" + P(pDC));
        return TRUE;
    }
    UINT OnGetDlgCode()
    {
        g_log.push_back("dlgcode");
        return DLGC_WANTALLKEYS;
    }
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
    {
        g_log.push_back("copydata:" + P(pWnd) + ":" + std::to_string(pCopyDataStruct->cbData));
        return TRUE;
    }
    void OnKillFocus(CWnd* pNewWnd) { g_log.push_back("killfocus:" + P(pNewWnd)); }
    // The handler is void, yet the message result is TRUE, which tells the sender that the item
    // was drawn. It must not touch the structure, because the test passes a null one.
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT) { g_log.push_back("drawitem:" + std::to_string(nIDCtl)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CrackedWindow, CCmdTarget)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_TIMER()
    ON_WM_HSCROLL()
    ON_WM_CONTEXTMENU()
    ON_WM_SETCURSOR()
    ON_WM_ACTIVATE()
    ON_WM_MDIACTIVATE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_ERASEBKGND()
    ON_WM_GETDLGCODE()
    ON_WM_COPYDATA()
    ON_WM_KILLFOCUS()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

// A handler with another message's signature is refused at compile time.
static_assert(!dyvex::msgmap::kHasSignature<&CrackedWindow::OnMove, dyvex::msgmap::CrackSize::Signature>);
// OnTimer takes one UINT_PTR where the key family expects three UINT arguments.
static_assert(!dyvex::msgmap::kHasSignature<&CrackedWindow::OnTimer, dyvex::msgmap::CrackKey::Signature>);
// The positive check guards the two refusals above: a trait that was false for every method would
// satisfy them as well.
static_assert(dyvex::msgmap::kHasSignature<&CrackedWindow::OnSize, dyvex::msgmap::CrackSize::Signature>);

TEST_F(HookedTest, EachHandlerFamilyGetsItsArguments)
{
    // Stands for the other window or scroll bar in several cases and prints as 12288.
    const auto hOther = static_cast<LPARAM>(0x3000);
    CREATESTRUCTW cs = {};
    cs.cx = 640;
    // Only the byte count, 2604, is looked at, so the null data pointer is never followed.
    COPYDATASTRUCT copyData = {1, 2604, nullptr};
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* expected;
        LRESULT result;
    };
    // Coordinates are signed 16-bit halves of lParam, so 65535 is read as -1. Flags add up:
    // MK_LBUTTON | MK_SHIFT is 1 + 4 = 5. The key flags are the high word, 0x100 + 0x53 = 339,
    // beside a repeat count of 1. For WM_MDIACTIVATE, wParam is the window losing activation and
    // lParam the one gaining it.
    const Case cases[] = {
        {WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), "create:640", -1},
        {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600), "size:2:800x600", 0},
        {WM_MOVE, 0, MAKELPARAM(-1920, -5), "move:(-1920,-5)", 0},
        // Positions left of or above the window are negative.
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-3, 65535), "ldown:5(-3,-1)", 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -240), MAKELPARAM(100, 200), "wheel:8:-240(100,200)", TRUE},
        {WM_KEYDOWN, VK_DELETE, MAKELPARAM(1, KF_EXTENDED | 0x53), "key:46:1:339", 0},
        {WM_TIMER, 17, 0, "timer:17", 0},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1234), hOther, "hscroll:5:1234:12288", 0},
        {WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0, "hscroll:8:0:0", 0},
        {WM_CONTEXTMENU, 0x3000, MAKELPARAM(-1, -1), "context:12288(-1,-1)", 0},
        {WM_SETCURSOR, 0x3000, MAKELPARAM(HTERROR, WM_LBUTTONDOWN), "cursor:12288:-2:513", TRUE},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), hOther, "activate:2:12288:1", 0},
        // The child receiving the message is the one gaining activation.
        {WM_MDIACTIVATE, 0x3000, 0x4000, "mdiactivate:1:16384:12288", 0},
        {WM_MDIACTIVATE, 0x4000, 0x3000, "mdiactivate:0:12288:16384", 0},
        {WM_MOUSEACTIVATE, 0x3000, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), "mouseactivate:1:513", MA_NOACTIVATEANDEAT},
        {WM_ERASEBKGND, 0x2000, 0, "erase:8192", TRUE},
        {WM_GETDLGCODE, 0, 0, "dlgcode", DLGC_WANTALLKEYS},
        {WM_COPYDATA, 0x3000, reinterpret_cast<LPARAM>(&copyData), "copydata:12288:2604", TRUE},
        {WM_KILLFOCUS, 0, 0, "killfocus:0", 0},
        {WM_DRAWITEM, 1051, 0, "drawitem:1051", TRUE},
    };
    // Makes the target's own window 0x4000. With 0x4000 in lParam bActivate is 1, and with the two
    // handles exchanged it is 0.
    g_hWndOfTarget = reinterpret_cast<HWND>(std::uintptr_t{0x4000});
    CrackedWindow window;
    for (const Case& c : cases) {
        // A value no case expects, so a result that the dispatch failed to write cannot pass, not
        // even for the void handlers that expect 0.
        LRESULT result = 12345;
        EXPECT_TRUE(dyvex::DispatchMessageMap(&window, c.message, c.wParam, c.lParam, &result)) << c.message;
        EXPECT_EQ(TakeLog(), c.expected) << c.message;
        EXPECT_EQ(result, c.result) << c.message;
    }
    g_hWndOfTarget = nullptr;
}

// Uses plain TEST on purpose of having no hooks: the window argument becomes null and prints as 0,
// although wParam holds 0x3000. The point needs no lookup and still arrives as (5,6).
TEST(MessageMap, WithoutLookupsHandlersGetNullObjects)
{
    CrackedWindow window;
    // There is no fixture here to clear the log.
    g_log.clear();
    LRESULT result = 0;
    EXPECT_TRUE(dyvex::DispatchMessageMap(&window, WM_CONTEXTMENU, 0x3000, MAKELPARAM(5, 6), &result));
    EXPECT_EQ(TakeLog(), "context:0(5,6)");
    // Commands and notifications are not window-message entries.
    EXPECT_FALSE(dyvex::DispatchMessageMap(&window, WM_COMMAND, 0, 0, &result));
}

// ---- Wait cursor ---------------------------------------------------------------

std::vector<int> g_waitCalls;
// Keeps the codes in order, so the test can check the sequence as well as the count.
void RecordWaitCursor(int nCode)
{
    g_waitCalls.push_back(nCode);
}

// Begin, restore and end reach the hook as 1, 0 and -1, the change each makes to a nesting count.
TEST(MessageMap, WaitCursorGoesThroughTheHook)
{
    CCmdTarget target;
    g_waitCalls.clear();
    // The setter hands back the hook it replaces. It is kept so that the test can put it back and
    // leave no trace for later tests.
    dyvex::WaitCursorHook previous = dyvex::SetWaitCursorHook(&RecordWaitCursor);
    target.BeginWaitCursor();
    target.RestoreWaitCursor();
    target.EndWaitCursor();
    dyvex::SetWaitCursorHook(previous);
    // This call would add a fourth entry if the recorder were still installed.
    target.BeginWaitCursor();  // no hook of ours any more
    EXPECT_EQ(g_waitCalls, (std::vector<int>{1, 0, -1}));
}

}  // namespace

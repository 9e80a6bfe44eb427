// Files dropped from another program reach the nearest accepting window as a posted
// WM_DROPFILES whose HDROP holds the names and the point in that window's client area.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/ui/shell/DragDrop.h"
#include "platform/ui/test/UiTestHarness.h"

using namespace dyvex::test;

namespace {

// One record for each WM_DROPFILES that a DropWnd handles. The windows of a test append to one
// shared log, so hwnd tells which of them got the drop. inClient keeps the result of
// DragQueryPoint, which is FALSE for a point outside the client area.
struct Dropped {
    HWND hwnd;
    std::vector<CString> files;
    POINT pt;
    BOOL inClient;
};

// Keeps a reference to the caller's log, so the log must outlive the window.
class DropWnd : public CWnd {
public:
    explicit DropWnd(std::vector<Dropped>& log) : m_log(log) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_DROPFILES)
            return CWnd::WindowProc(message, wParam, lParam);
        // wParam carries the drop handle. The names and the point are copied out before DragFinish
        // frees it, so nothing in the log refers to the handle.
        auto drop = reinterpret_cast<HDROP>(wParam);
        Dropped d{m_hWnd, {}, {}, FALSE};
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            wchar_t name[MAX_PATH];
            DragQueryFileW(drop, i, name, MAX_PATH);
            d.files.emplace_back(name);
        }
        // The point is filled in even when the result is FALSE; the border test reads (-1, -1)
        // that way.
        d.inClient = DragQueryPoint(drop, &d.pt);
        DragFinish(drop);
        m_log.push_back(d);
        return 0;
    }

private:
    std::vector<Dropped>& m_log;
};

class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 500, 400),
                                 nullptr, 0));
        // The child has no border, so its client origin lies at (30, 40) in top's client area, and
        // the grandchild's at (10, 10) in the child's. The expected points below are built from
        // these offsets.
        ASSERT_TRUE(child.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(30, 40, 230, 190), &top, 7));
        ASSERT_TRUE(grandChild.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &child, 8));
        UiTestHarness::Get().Pump();
    }
    void TearDown() override
    {
        // Destroying top destroys the child and grandchild windows with it, before the three CWnd
        // members are destructed.
        top.DestroyWindow();
        UiTestHarness::Get().Pump();
    }

    // Declared before the windows because they bind to it: members are constructed in this order
    // and destructed in reverse.
    std::vector<Dropped> log;
    DropWnd top{log};
    DropWnd child{log};
    DropWnd grandChild{log};
};

std::vector<CString> Urls(const std::vector<CString>& paths)
{
    std::vector<CString> urls;
    for (const CString& p : paths)
        urls.push_back(L"file://" + p);
    return urls;
}

TEST_F(DragDropTest, TheNearestAcceptingWindowGetsTheFilesAndThePointInItsClientArea)
{
    const std::vector<CString> files = {L"/tmp/left file.txt", L"/tmp/r\u00e9ght.txt"};
    struct Case {
        const char* name;
        bool topAccepts, childAccepts;
        CWnd* droppedOn;
        POINT at;               // in the client area of droppedOn
        CWnd* expected;         // null: nothing is delivered
        POINT expectedPoint;    // in the expected window's client area
    };
    // The point is translated once for each level climbed. From the grandchild, (1, 2) plus (10,
    // 10) is (11, 12) in the child, and plus (30, 40) is (41, 52) in top.
    const Case cases[] = {
        {"on the accepting window itself", true, false, &top, {5, 6}, &top, {5, 6}},
        {"child passes to its parent", true, false, &child, {12, 13}, &top, {42, 53}},
        {"grandchild passes two levels up", true, false, &grandChild, {1, 2}, &top, {41, 52}},
        {"an accepting child takes it first", true, true, &grandChild, {1, 2}, &child, {11, 12}},
        {"a child that accepts under a parent that does not", false, true, &child, {3, 4}, &child, {3, 4}},
        {"nobody accepts", false, false, &child, {3, 4}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set in every case, as the windows are shared and would otherwise keep the
        // previous case's style.
        top.DragAcceptFiles(c.topAccepts);
        child.DragAcceptFiles(c.childAccepts);
        log.clear();
        bool accepted = UiTestHarness::Get().DropUrls(c.droppedOn->m_hWnd, c.at, Urls(files));
        EXPECT_EQ(accepted, c.expected != nullptr);
        // Posted, not sent: nothing arrives before the queue runs.
        EXPECT_TRUE(log.empty());
        UiTestHarness::Get().Pump();
        if (c.expected == nullptr) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        // The fatal check guards the log[0] reads that follow.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].hwnd, c.expected->m_hWnd);
        EXPECT_EQ(log[0].files, files);
        EXPECT_EQ(log[0].pt.x, c.expectedPoint.x);
        EXPECT_EQ(log[0].pt.y, c.expectedPoint.y);
        EXPECT_TRUE(log[0].inClient);
    }
}

TEST_F(DragDropTest, AcceptingIsTheExtendedStyleBitAndCanBeTurnedOff)
{
    top.DragAcceptFiles(TRUE);
    EXPECT_TRUE(top.GetExStyle() & WS_EX_ACCEPTFILES);
    top.DragAcceptFiles(FALSE);
    EXPECT_FALSE(top.GetExStyle() & WS_EX_ACCEPTFILES);
    EXPECT_FALSE(UiTestHarness::Get().DropUrls(top.m_hWnd, {5, 5}, Urls({L"/tmp/a.txt"})));
    UiTestHarness::Get().Pump();
    EXPECT_TRUE(log.empty());

    // A window created with the style accepts from the start.
    DropWnd other(log);
    ASSERT_TRUE(other.CreateEx(WS_EX_ACCEPTFILES, nullptr, L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CRect(10, 10, 200, 200), nullptr, 0));
    EXPECT_TRUE(UiTestHarness::Get().DropUrls(other.m_hWnd, {5, 5}, Urls({L"/tmp/a.txt"})));
    UiTestHarness::Get().Pump();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, other.m_hWnd);
    other.DestroyWindow();
}

TEST_F(DragDropTest, ControlsPassDroppedFilesToTheAcceptingWindowAndKeepTheirText)
{
    top.DragAcceptFiles(TRUE);
    // A plain Edit without WS_EX_ACCEPTFILES, and not a DropWnd, so the log can get an entry only
    // if the drop climbs to top.
    HWND edit = CreateWindowExW(0, L"Edit", L"typed", WS_CHILD | WS_VISIBLE | WS_BORDER, 250, 20, 120, 24, top.m_hWnd,
                                reinterpret_cast<HMENU>(9), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    UiTestHarness::Get().Pump();
    EXPECT_TRUE(UiTestHarness::Get().DropUrls(edit, {5, 5}, Urls({L"/tmp/a.txt"})));
    UiTestHarness::Get().Pump();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, top.m_hWnd);
    wchar_t text[32] = {};
    GetWindowTextW(edit, text, 32);
    // The text is unchanged, so the edit did not insert the dropped path as typed text.
    EXPECT_STREQ(text, L"typed");
}

TEST_F(DragDropTest, APointOnTheAcceptingWindowsBorderIsOutsideItsClientArea)
{
    DropWnd framed(log);
    // WS_BORDER puts a frame around the client area, so the client point (-1, -1) is still on the
    // window but outside its client area.
    ASSERT_TRUE(framed.CreateEx(WS_EX_ACCEPTFILES, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                CRect(250, 200, 350, 260), &top, 10));
    UiTestHarness::Get().Pump();
    EXPECT_TRUE(UiTestHarness::Get().DropUrls(framed.m_hWnd, {-1, -1}, Urls({L"/tmp/a.txt"})));
    UiTestHarness::Get().Pump();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, framed.m_hWnd);
    EXPECT_EQ(log[0].pt.x, -1);
    EXPECT_EQ(log[0].pt.y, -1);
    EXPECT_FALSE(log[0].inClient);
}

TEST_F(DragDropTest, OnlyLocalFilesAreTaken)
{
    top.DragAcceptFiles(TRUE);
    // The second list shows that one remote address refuses the whole drop: its local file is not
    // delivered alone. The empty list is refused as well.
    const std::vector<std::vector<CString>> refused = {
        {L"https://example.org/file.txt"},
        {L"file:///tmp/a.txt", L"https://example.org/b.txt"},
        {},
    };
    for (const auto& urls : refused) {
        EXPECT_FALSE(UiTestHarness::Get().DropUrls(top.m_hWnd, {5, 5}, urls));
        UiTestHarness::Get().Pump();
    }
    EXPECT_TRUE(log.empty());
}

} // namespace

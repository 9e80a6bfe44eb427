// RedrawWindow: which windows of a tree are invalidated, validated, erased and painted
// at once, by its flags and its area.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// Counts a message before passing it on. The base class still has to see WM_PAINT: a window whose
// update region is never validated keeps getting that message, and the counts would mean nothing.
class CountingWnd : public CWnd {
public:
    int paints = 0;
    int erases = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
            ++paints;
        else if (message == WM_ERASEBKGND)
            ++erases;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A parent with two children side by side; the left child has a child of its own.
class RedrawWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        // The popup has no border or caption, so its client area is the full 200 by 100. The left
        // child covers x 0 to 100 and the right one 100 to 200; the inner window spans 10 to 60
        // both ways, in the parent's coordinates too.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100, nullptr, nullptr));
        ASSERT_TRUE(left.CreateEx(0, nullptr, L"left", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent.m_hWnd, nullptr));
        ASSERT_TRUE(right.CreateEx(0, nullptr, L"right", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, parent.m_hWnd,
                                   nullptr));
        ASSERT_TRUE(inner.CreateEx(0, nullptr, L"inner", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, left.m_hWnd, nullptr));
        // Creating visible windows causes paints of its own; they are run here and then cleared,
        // so that tests start from zero with nothing invalid.
        h->Pump();
        Reset();
    }
    void TearDown() override
    {
        // Destroying the parent destroys its child windows with it.
        parent.DestroyWindow();
        h->Pump();
    }
    void Reset()
    {
        for (CountingWnd* w : All())
            w->paints = w->erases = 0;
    }
    // This order (parent, left, right, inner) is the one the expected lists of counts use.
    std::vector<CountingWnd*> All() { return {&parent, &left, &right, &inner}; }
    std::vector<int> Paints()
    {
        std::vector<int> out;
        for (CountingWnd* w : All())
            out.push_back(w->paints);
        return out;
    }
    UiTestHarness* h = nullptr;
    CountingWnd parent, left, right, inner;
};

TEST_F(RedrawWindowTest, ChildrenTakePartOnlyWithAllChildrenAndWithinTheArea)
{
    // Covers x 0 to 50, which meets the left child and the inner window but stops short of the
    // right child at 100.
    const RECT leftHalf{0, 0, 50, 100};
    const RECT rightEdge{150, 0, 200, 100};
    struct Case {
        const char* name;
        const RECT* area;
        UINT flags;
        std::vector<int> painted;  // parent, left, right, inner
    };
    const Case cases[] = {
        {"whole tree", nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN, {1, 1, 1, 1}},
        {"no children", nullptr, RDW_INVALIDATE | RDW_NOCHILDREN, {1, 0, 0, 0}},
        {"neither flag", nullptr, RDW_INVALIDATE, {1, 0, 0, 0}},
        {"no children wins", nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_NOCHILDREN, {1, 0, 0, 0}},
        {"left half reaches the grandchild", &leftHalf, RDW_INVALIDATE | RDW_ALLCHILDREN, {1, 1, 0, 1}},
        {"right edge", &rightEdge, RDW_INVALIDATE | RDW_ALLCHILDREN, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        ::RedrawWindow(parent.m_hWnd, c.area, nullptr, c.flags);
        // Invalidating just marks an area; the paint messages come when the loop runs in Pump
        // below.
        EXPECT_EQ(Paints(), (std::vector<int>{0, 0, 0, 0})) << "nothing paints before the loop runs";
        h->Pump();
        EXPECT_EQ(Paints(), c.painted);
    }
}

TEST_F(RedrawWindowTest, UpdateNowPaintsAtOnceAndEraseErases)
{
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // There is no Pump before this check, so the paints must have happened inside the call.
    EXPECT_EQ(Paints(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(parent.erases + left.erases + right.erases + inner.erases, 0) << "no erase asked";

    Reset();
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (CountingWnd* w : All())
        EXPECT_EQ(w->erases, 1);

    Reset();
    // RDW_UPDATENOW is kept while the children are excluded, so the parent alone is erased and
    // painted within the call.
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(Paints(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(parent.erases, 1);
    EXPECT_EQ(left.erases, 0);
}

TEST_F(RedrawWindowTest, ValidateTakesBackWhatWasInvalid)
{
    ::InvalidateRect(left.m_hWnd, nullptr, TRUE);
    ::InvalidateRect(inner.m_hWnd, nullptr, TRUE);
    ::RedrawWindow(parent.m_hWnd, nullptr, nullptr, RDW_VALIDATE | RDW_NOERASE | RDW_ALLCHILDREN);
    // Would paint the left and inner windows if their invalid areas had survived the validation,
    // which was asked of the parent alone and reached them through RDW_ALLCHILDREN.
    h->Pump();
    EXPECT_EQ(Paints(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(RedrawWindowTest, ARegionLimitsTheArea)
{
    CRgn rgn;
    // In the parent's client coordinates this small square lies wholly in the right child, at x 20
    // to 30 there, so the left child and the inner window stay unpainted.
    ASSERT_TRUE(rgn.CreateRectRgn(120, 10, 130, 20));
    ::RedrawWindow(parent.m_hWnd, nullptr, static_cast<HRGN>(rgn.GetSafeHandle()), RDW_INVALIDATE | RDW_ALLCHILDREN);
    h->Pump();
    EXPECT_EQ(Paints(), (std::vector<int>{1, 0, 1, 0}));
    // A null window makes the call fail here, even with a valid flag.
    EXPECT_FALSE(::RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE));
}

}  // namespace
}  // namespace dyvex::test

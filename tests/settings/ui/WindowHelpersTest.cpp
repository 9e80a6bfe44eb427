#include "settings/ui/WindowHelpers.h"

#include <gtest/gtest.h>

#include "platform/ui/core/Wnd.h"
#include "platform/ui/test/UiTestHarness.h"

namespace {

TEST(HasFocus, OnlyTheFocusWindow)
{
    dyvex::test::UiTestHarness::Get();
    CWnd top, a, b;
    ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(a.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
    ASSERT_TRUE(b.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 0, 30, 10), &top, 2));
    a.SetFocus();
    EXPECT_TRUE(HasFocus(&a));
    EXPECT_FALSE(HasFocus(&b));
    b.SetFocus();
    EXPECT_FALSE(HasFocus(&a));
    EXPECT_TRUE(HasFocus(&b));
    EXPECT_FALSE(HasFocus(nullptr));
    CWnd never;
    EXPECT_FALSE(HasFocus(&never));
    top.DestroyWindow();
}

} // namespace

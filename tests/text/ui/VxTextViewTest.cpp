// The view's life cycle and measurements on a window driven through the harness.
#include <gtest/gtest.h>

#include "platform/ui/test/UiTestHarness.h"
#include "text/ui/VxTextView.h"
#include "ViewTestSupport.h"

using namespace dyvex::test;

namespace {

// Members are destroyed in reverse order, so the view goes before the buffer it may show, and the
// buffer before the row mapper.
class ViewFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (view.m_hWnd)
            view.DestroyWindow();
        ui->Pump();
    }
    void Create(int width = 400, int height = 200)
    {
        // A failed ASSERT here leaves only Create, not the test that called it.
        ASSERT_TRUE(view.CreateEx(0, nullptr, L"view", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0));
        ui->Pump();
    }
    // First: the application exists before the view makes its fonts.
    UiTestHarness* ui = &UiTestHarness::Get();
    IdentityRows rows;
    CBaseTextBuffer buffer;
    CVxTextView view;
};

} // namespace

TEST_F(ViewFixture, AViewWithoutABufferHasOneEmptyLine)
{
    Create();
    EXPECT_EQ(view.GetLineCount(), 1);
    EXPECT_EQ(view.GetLineLength(0), 0);
    EXPECT_EQ(view.GetLineChars(0), nullptr);
    CString text;
    view.GetTextRange(CPoint(0, 0), CPoint(5, 0), text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(view.BufferHasCutLines());
}

TEST_F(ViewFixture, MarginWidthFollowsTheDigitsOfTheLineCount)
{
    Create();
    const int cw = view.GetCharWidth();
    ASSERT_GT(cw, 0);
    ASSERT_GT(view.GetLineHeight(), 0);
    struct Case {
        int lines;
        int digits;
    };
    // With character width w the margins are w + 21, 2w + 21 and 21. The empty case comes last, so
    // the checks after the loop run on a buffer without digits to show.
    for (const Case c : {Case{9, 1}, Case{10, 2}, Case{0, 0}}) {
        buffer.FreeAll(true);
        for (int i = 0; i < c.lines; ++i) {
            buffer.InsertLine(L"x", -1, -1, false);
            buffer.AddScreenLine(IdentityRows::Owner());
        }
        view.AttachBuffer(&buffer);
        EXPECT_EQ(view.GetMarginWidth(), c.digits * cw + 1 + 20) << c.lines;
    }
    view.Options().selectionMargin = 0;
    // The empty buffer adds no digits and the selection margin's 20 are gone, which leaves 1.
    EXPECT_EQ(view.GetMarginWidth(), 1);
    EXPECT_EQ(view.GetMarginGap(), 5);
    view.Options().marginGap = 0;
    EXPECT_EQ(view.GetMarginGap(), 0);
    view.DetachBuffer();
}

TEST_F(ViewFixture, VisibleCountsComeFromTheClientSize)
{
    Create(400, 200);
    FillBuffer(buffer, {L"one", L"two\tx"});
    view.AttachBuffer(&buffer);
    CRect client;
    view.GetClientRect(&client);
    // Integer division drops a line that is only partly visible. The column count below does the
    // same, after taking the margin and its gap off the width.
    EXPECT_EQ(view.GetVisibleLineCount(), client.Height() / view.GetLineHeight());
    EXPECT_EQ(view.GetVisibleColumnCount(),
              (client.Width() - view.GetMarginWidth() - view.GetMarginGap()) / view.GetCharWidth());
    // "two" fills columns 0 to 2, the tab ends at column 4 and the x makes 5. The other line has
    // 3, so 5 is also the maximum.
    EXPECT_EQ(view.GetLineDisplayLength(1), 5);
    EXPECT_EQ(view.GetMaxLineLength(false), 5);
    view.DetachBuffer();
}

// Copy to the clipboard, the paste test and Select Line of the read-only view.
#include <gtest/gtest.h>

#include <utility>

#include "platform/base/Messages.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/test/UiTestHarness.h"
#include "settings/ui/ClipboardHelpers.h"
#include "text/ui/VxTextView.h"
#include "ViewTestSupport.h"

using namespace dyvex::test;

namespace {

class ClipboardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(view.CreateEx(0, nullptr, L"view", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
        FillBuffer(buffer, {L"first line", L"second", L"last"});
        view.AttachBuffer(&buffer);
        ui->Pump();
    }
    void TearDown() override
    {
        view.DetachBuffer();
        view.DestroyWindow();
        ui->Pump();
    }
    void SelectLine(CPoint caret)
    {
        view.MoveCursorTo(caret, true, true, false, false);
        view.SendMessage(WM_COMMAND, 32920, 0);
    }
    UiTestHarness* ui = &UiTestHarness::Get();
    IdentityRows rows;
    CBaseTextBuffer buffer;
    CVxTextView view;
};

} // namespace

TEST_F(ClipboardFixture, CopyPutsTheSelectionOnTheClipboard)
{
    ASSERT_EQ(SetClipboardText(L"before"), 1);
    CString text;
    // The lines are joined with the buffer's own line end.
    const std::pair<TLineEndStyle, const wchar_t*> styles[] = {
        {kLineEndUnix, L"line\nsec"}, {kLineEndMac, L"line\rsec"}, {kLineEndDos, L"line\r\nsec"}};
    for (auto [style, copied] : styles) {
        buffer.SetLineEndStyle(style);
        view.SetSelection(CPoint(6, 0), CPoint(3, 1));
        view.Copy();
        ASSERT_EQ(GetClipboardText(text), 1);
        EXPECT_EQ(text, CString(copied)) << style;
    }
    const CString expected = L"line\r\nsec";
    EXPECT_TRUE(view.CanPaste());

    // Without a selection the clipboard keeps what it had.
    view.SetSelection(CPoint(2, 2), CPoint(2, 2));
    view.Copy();
    ASSERT_EQ(GetClipboardText(text), 1);
    EXPECT_EQ(text, expected);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(view.CanPaste());
}

TEST_F(ClipboardFixture, SelectLineTakesTheLineAndItsEnd)
{
    CPoint start, end;
    SelectLine(CPoint(3, 1));
    view.GetSelection(start, end);
    EXPECT_EQ(start, CPoint(0, 1));
    EXPECT_EQ(end, CPoint(0, 2));
    EXPECT_EQ(view.GetCursorPos(), CPoint(0, 2));

    // The last line has no line end: the selection ends with its text.
    SelectLine(CPoint(1, 2));
    view.GetSelection(start, end);
    EXPECT_EQ(start, CPoint(0, 2));
    EXPECT_EQ(end, CPoint(4, 2));

    // A gap line (no text line on this side) selects nothing.
    buffer.AddScreenLine(IdentityRows::Owner());
    view.AttachBuffer(&buffer);
    SelectLine(CPoint(0, 3));
    view.GetSelection(start, end);
    EXPECT_EQ(start, end);
}

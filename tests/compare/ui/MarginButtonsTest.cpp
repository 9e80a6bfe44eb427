// The margin buttons of the two-way views, driven by mouse messages offscreen: where
// the button square stands, which button a pointer over a row brings (copy on a
// difference row, a jump elsewhere), what the options switch off, the rows the copy
// button brackets and names, and what a click on each button does.
#include <gtest/gtest.h>

#include <string>

#include "controls/GdipButton.h"
#include "platform/base/Resources.h"
#include "tests/compare/ui/DiffFrameTestSupport.h"

using dyvex::test::UiTestHarness;

namespace {

constexpr UINT IDR_MARGIN_MAIN = 7320;

const dyvex::test::TestMainResources kResources(IDR_MARGIN_MAIN, L"Margin Test");

using namespace dyvex::test;

class MarginButtonsTest : public DiffFrameFixture {
protected:
    MarginButtonsTest() : DiffFrameFixture(IDR_MARGIN_MAIN, L"MarginButtonsTest") {}

    // A point in the selection margin of the view at the middle of a row shown.
    CPoint MarginPoint(CCodeMergeView* view, int row)
    {
        CRect client;
        view->GetClientRect(&client);
        const int margin = view->GetSelectionMarginWidth();
        const int x = view->GetSide() == 1 ? margin / 2 : client.Width() - margin / 2;
        return CPoint(x, (row - view->CVxTextView::GetTopLine()) * view->GetLineHeight() + view->GetLineHeight() / 2);
    }
    // A point in the text of the row, away from the margin.
    CPoint TextPoint(CCodeMergeView* view, int row)
    {
        CRect client;
        view->GetClientRect(&client);
        CPoint p = MarginPoint(view, row);
        p.x = client.Width() / 2;
        return p;
    }
    void Hover(CCodeMergeView* view, CPoint point)
    {
        ui().MouseMove(view->m_hWnd, point);
        ui().Pump();
    }
    static bool Shown(CGdipButton* button) { return button && button->m_hWnd && button->IsWindowVisible(); }
};

TEST(MarginButtonRectTest, TheSquareStandsInTheSelectionMarginBesideThePointer)
{
    struct Case {
        CPoint pointer;
        bool marginLeft;
        CRect expected;
    };
    // A selection margin of 20 pixels in a view 300 pixels wide.
    const Case cases[] = {
        {{5, 100}, true, {2, 93, 17, 108}},
        {{290, 100}, false, {283, 93, 298, 108}},
        {{5, 3}, true, {2, 0, 17, 15}},  // never above the top
        {{5, 0}, false, {283, 0, 298, 15}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCodeMergeView::MarginButtonRect(c.pointer, 20, 300, c.marginLeft), c.expected);
}

TEST_F(MarginButtonsTest, ADifferenceRowBringsTheCopyButtonWhichCopiesItsBlock)
{
    Open(kLeft, kRight);
    const int row = BlockRow(0, 0);
    int first = -1, last = -1;
    ASSERT_TRUE(doc->GetBlockRowRange(0, 0, first, last));
    Hover(leftView, TextPoint(leftView, row));
    CGdipButton* copy = leftView->GetCopyButton();
    ASSERT_TRUE(Shown(copy));
    EXPECT_FALSE(leftView->IsCopyButtonForLines());
    EXPECT_EQ(leftView->GetCopyButtonRow(), row);
    // Beside the pointer, in the margin.
    CRect rect, client;
    copy->GetWindowRect(&rect);
    leftView->ScreenToClient(&rect);
    leftView->GetClientRect(&client);
    EXPECT_EQ(rect, CCodeMergeView::MarginButtonRect(TextPoint(leftView, row), leftView->GetSelectionMarginWidth(),
                                                     client.Width(), false));
    // The block's rows are bracketed and named.
    int hlFirst = -1, hlLast = -1;
    leftView->GetHighlightRange(hlFirst, hlLast);
    EXPECT_EQ(hlFirst, first);
    EXPECT_EQ(hlLast, last);
    EXPECT_TRUE(leftView->IsInHighlightRange(row));
    EXPECT_EQ(leftView->GetCopyStatusText(), CString(L"Copy the selected lines( original line 2 ~ 3 ) to right"));
    EXPECT_FALSE(Shown(rightView->GetCopyButton()));
    EXPECT_FALSE(Shown(leftView->GetJumpButton(false)));

    // A press copies the block to the right and the button goes with the difference.
    ui().Click(copy->m_hWnd, CPoint(5, 5));
    ui().Pump();
    EXPECT_EQ(TextOf(doc->GetRightBuffer()), "alpha\nbeta one\ngamma\ndelta\nepsilon\nzeta");
    EXPECT_FALSE(Shown(leftView->GetCopyButton()));
}

TEST_F(MarginButtonsTest, TheRightViewsButtonCopiesToTheLeft)
{
    Open(kLeft, kRight);
    Hover(rightView, MarginPoint(rightView, BlockRow(0, 1)));
    CGdipButton* copy = rightView->GetCopyButton();
    ASSERT_TRUE(Shown(copy));
    EXPECT_EQ(rightView->GetCopyStatusText(), CString(L"Copy the selected lines( original line 4 ~ 4 ) to left"));
    ui().Click(copy->m_hWnd, CPoint(5, 5));
    ui().Pump();
    EXPECT_EQ(TextOf(doc->GetLeftBuffer()), "alpha\nbeta one\ngamma\ndelta\nepsilon\nzeta");
}

TEST_F(MarginButtonsTest, OverASelectionTheButtonCopiesTheSelectedLines)
{
    Open(kLeft, kRight);
    // Rows 0 to 1 selected as whole lines: a same row and the first row of a block.
    frame->SetActiveView(leftView, FALSE);
    leftView->CBaseMergeView::SetSelection(CPoint(0, 0), CPoint(0, 2), true);
    ui().Pump();
    ASSERT_TRUE(leftView->IsLineSelection());
    Hover(leftView, TextPoint(leftView, 0));
    CGdipButton* copy = leftView->GetCopyButton();
    ASSERT_TRUE(Shown(copy));
    EXPECT_TRUE(leftView->IsCopyButtonForLines());
    int first = -1, last = -1;
    leftView->GetHighlightRange(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1) << "an end at the start of a row leaves that row out";
    EXPECT_EQ(leftView->GetCopyStatusText(), CString(L"Copy the selected lines( original line 1 ~ 2 ) to right"));
    // A row outside the selection shows no button.
    Hover(leftView, TextPoint(leftView, 3));
    EXPECT_FALSE(Shown(leftView->GetCopyButton()));
    Hover(leftView, TextPoint(leftView, 1));
    ASSERT_TRUE(Shown(leftView->GetCopyButton()));
    ui().Click(leftView->GetCopyButton()->m_hWnd, CPoint(5, 5));
    ui().Pump();
    EXPECT_EQ(TextOf(doc->GetRightBuffer()), "alpha\nbeta one\ndelta\nepsilon\nzeta");
}

TEST_F(MarginButtonsTest, AButtonReplacedWhileItReportsThePointerLivesOn)
{
    Open(kLeft, kRight);
    Hover(leftView, TextPoint(leftView, BlockRow(0, 0)));
    CGdipButton* blockButton = leftView->GetCopyButton();
    ASSERT_TRUE(Shown(blockButton));
    ASSERT_FALSE(leftView->IsCopyButtonForLines());
    // Lines get selected; the pointer then moves on the button itself, which tells the
    // view, and the view puts a button for lines in its place meanwhile.
    frame->SetActiveView(leftView, FALSE);
    leftView->CBaseMergeView::SetSelection(CPoint(0, 0), CPoint(0, 2), true);
    ui().MouseMove(blockButton->m_hWnd, CPoint(5, 5));
    ui().Pump();
    ASSERT_NE(leftView->GetCopyButton(), nullptr);
    EXPECT_TRUE(leftView->IsCopyButtonForLines());
    EXPECT_TRUE(Shown(leftView->GetCopyButton()));
    // The view's next own move lets the old one go.
    Hover(leftView, TextPoint(leftView, 1));
    EXPECT_TRUE(leftView->IsCopyButtonForLines());
}

TEST_F(MarginButtonsTest, TheOptionsDecideWhereTheCopyButtonShows)
{
    struct Case {
        const char* name;
        int midWindow, marginOnly;
        bool inText, inMargin;
    };
    const Case cases[] = {
        {"anywhere in the row", 1, 0, true, true},
        {"only in the margin", 1, 1, false, true},
        {"only in the margin, the other option off", 0, 1, false, true},
        {"never", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.AllowShowCpyBtnInMidWin = c.midWindow;
        settings.GeneralIsShowCpyBtnWhenMIM = c.marginOnly;
        Open(kLeft, kRight);
        const int row = BlockRow(0, 0);
        Hover(leftView, TextPoint(leftView, row));
        EXPECT_EQ(Shown(leftView->GetCopyButton()), c.inText);
        Hover(leftView, TextPoint(leftView, 0));
        Hover(leftView, MarginPoint(leftView, row));
        EXPECT_EQ(Shown(leftView->GetCopyButton()), c.inMargin);
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

TEST_F(MarginButtonsTest, NoCopyButtonWhileAManualAlignmentWaits)
{
    Open(kLeft, kRight);
    doc->SetFirstAlignAnchor(leftView, 0);
    ASSERT_TRUE(doc->IsWaitingForSecondAnchor());
    Hover(rightView, TextPoint(rightView, BlockRow(0, 0)));
    EXPECT_FALSE(Shown(rightView->GetCopyButton()));
    EXPECT_FALSE(rightView->IsInHighlightRange(BlockRow(0, 0)));
}

// Sixty lines with changes at lines 20 and 45, longer than the views show.
std::string LongText(bool right)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += (right && (i == 20 || i == 45) ? "changed " : "line ") + std::to_string(i) + "\n";
    return text;
}

TEST_F(MarginButtonsTest, JumpButtonsOfferTheBlocksBeforeAndAfter)
{
    settings.GeneralJumpToFirstDiff = 0;
    settings.GotoNextFileForMulTab = 0;
    Open(LongText(false), LongText(true));
    ASSERT_LT(leftView->GetVisibleLineCount(), 60);
    frame->SetActiveView(leftView, FALSE);
    CPoint top(0, 0);
    leftView->CBaseMergeView::SetCursorPos(top, true);
    ui().Pump();
    const int visible = leftView->GetVisibleLineCount();
    // In the upper third with no block before the caret: nothing.
    Hover(leftView, TextPoint(leftView, 1));
    EXPECT_FALSE(Shown(leftView->GetJumpButton(true)));
    EXPECT_FALSE(Shown(leftView->GetJumpButton(false)));
    // Lower down, with a block below: the next-block button.
    const int lower = visible * 2 / 3;
    ASSERT_LT(lower, 20);
    Hover(leftView, TextPoint(leftView, lower));
    CGdipButton* next = leftView->GetJumpButton(false);
    ASSERT_TRUE(Shown(next));
    EXPECT_EQ(leftView->GetJumpButtonRow(false), lower);
    EXPECT_FALSE(Shown(leftView->GetCopyButton()));
    ui().Click(next->m_hWnd, CPoint(5, 5));
    ui().Pump();
    EXPECT_EQ(leftView->GetCursorPos().y, BlockRow(0, 0)) << "the jump went to the first block";
    EXPECT_TRUE(leftView->IsHoverSuppressed()) << "the button stays for the next click";

    // A move lets the buttons follow again. With the second block shown and the caret
    // on it, the upper third (past the first block) offers the previous one.
    doc->SetCurrentBlock(0, 1, true, true);
    ui().Pump();
    const int upper = leftView->CVxTextView::GetTopLine() + 1;
    ASSERT_GT(upper, BlockRow(0, 0));
    ASSERT_FALSE(leftView->IsUnignoredDiffLine(upper));
    Hover(leftView, TextPoint(leftView, upper));
    EXPECT_FALSE(leftView->IsHoverSuppressed());
    CGdipButton* previous = leftView->GetJumpButton(true);
    ASSERT_TRUE(Shown(previous));
    EXPECT_FALSE(Shown(leftView->GetJumpButton(false))) << "one jump button at a time";
    ui().Click(previous->m_hWnd, CPoint(5, 5));
    ui().Pump();
    EXPECT_EQ(leftView->GetCursorPos().y, BlockRow(0, 0));
}

TEST_F(MarginButtonsTest, NoNextButtonWhenTheEndOfTheTextIsInView)
{
    settings.GotoNextFileForMulTab = 0;
    Open(kLeft, kRight);
    frame->SetActiveView(leftView, FALSE);
    CPoint top(0, 0);
    leftView->CBaseMergeView::SetCursorPos(top, true);
    ui().Pump();
    // The whole text is shown: below the upper third, on a same row, nothing is offered.
    Hover(leftView, TextPoint(leftView, 5));
    EXPECT_FALSE(Shown(leftView->GetJumpButton(false)));
    EXPECT_FALSE(Shown(leftView->GetCopyButton()));
}

TEST_F(MarginButtonsTest, LeavingTheViewElsewhereHidesTheButtons)
{
    Open(kLeft, kRight);
    Hover(leftView, TextPoint(leftView, BlockRow(0, 0)));
    ASSERT_TRUE(Shown(leftView->GetCopyButton()));
    // The pointer goes to the other view.
    Hover(rightView, TextPoint(rightView, 0));
    leftView->SendMessage(WM_MOUSELEAVE);
    ui().Pump();
    EXPECT_FALSE(Shown(leftView->GetCopyButton()));
}

} // namespace

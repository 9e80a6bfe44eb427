// The whole-line window over a real compare tab: when it may open, the delay before it
// does, the cut-off line shown whole and wrapped in both panes, its height following
// the wrap rows in either layout, the copy buttons, Esc, and its options dialog.
#include <gtest/gtest.h>

#include "compare/ui/WholeLineWnd.h"
#include "platform/ui/controls/ScrollBar.h"
#include "tests/compare/ui/CompareTabFixture.h"

using compare_tab_test::CompareTabTest;
using dyvex::test::Pixels;

namespace {

TEST(WholeLinePlacementTest, StaysOnTheScreen)
{
    struct Case {
        int pointer, width, screen, x;
    } cases[] = {
        {100, 600, 1280, 0},    // less than half the width from the left edge
        {300, 600, 1280, 0},    // exactly half: centred, which is the edge
        {640, 600, 1280, 340},  // centred on the pointer
        {1000, 600, 1280, 679}, // would pass the right edge
        {400, 600, 500, 0},     // a screen narrower than the window: never negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeWholeLineX(c.pointer, c.width, c.screen), c.x) << c.pointer << " on " << c.screen;
}

class WholeLineWndTest : public CompareTabTest {
protected:
    void SetUp() override
    {
        CompareTabTest::SetUp();
        // Row 1 is a long line cut off by the views and differing; row 2 is long and the
        // same on both sides; rows 0 and 3 are short.
        longLeft = "begin";
        longRight = "begin";
        for (int i = 0; i < 40; ++i) {
            longLeft += " word" + std::to_string(i);
            longRight += (i == 30 ? " other" : " word") + std::to_string(i);
        }
        std::string same = "same";
        for (int i = 0; i < 40; ++i)
            same += " text" + std::to_string(i);
        Open("short\n" + longLeft + "\n" + same + "\nend\n", "short\n" + longRight + "\n" + same + "\nend\n", 800,
             400);
    }
    // Hovers a line and lets the delay pass.
    CDlgLine* HoverAndWait(int line)
    {
        frame->SetWholeLineHover(line);
        ui().AdvanceClock(settings.LineDlgDelay + 10);
        ui().Pump();
        return frame->GetWholeLineWindow();
    }
    std::string longLeft, longRight;
};

TEST_F(WholeLineWndTest, OpensOnlyForTheLinesTheOptionsAllow)
{
    ASSERT_TRUE(frame->IsLineWiderThanView(1));
    ASSERT_FALSE(frame->IsLineWiderThanView(0));
    EXPECT_TRUE(frame->IsDiffLine(1));
    EXPECT_FALSE(frame->IsDiffLine(2));
    EXPECT_FALSE(frame->IsDiffLine(-1));
    EXPECT_FALSE(frame->IsLineWiderThanView(-1));
    EXPECT_FALSE(frame->IsLineWiderThanView(99));
    struct Case {
        int show, onlyDiff, onlyIncomplete;
        int line;
        bool opens;
    } cases[] = {
        {0, 0, 1, 1, false}, // switched off
        {1, 0, 1, 0, false}, // a line that fits
        {1, 0, 1, 1, true},  // a cut-off line
        {1, 0, 0, 0, true},  // any line once incomplete lines are not required
        {1, 1, 1, 2, false}, // a cut-off line without differences
        {1, 1, 1, 1, true},  // a cut-off differing line
    };
    for (const Case& c : cases) {
        settings.LineDlgShow = c.show;
        settings.LineDlgOnlyShowDiff = c.onlyDiff;
        settings.LineDlgOnlyShowIncompleted = c.onlyIncomplete;
        EXPECT_EQ(frame->ShouldShowWholeLine(c.line), c.opens)
            << c.show << c.onlyDiff << c.onlyIncomplete << " line " << c.line;
    }
}

TEST_F(WholeLineWndTest, AppearsAfterTheDelayAndShowsTheCutLineWhole)
{
    settings.LineDlgDelay = 500;
    frame->SetWholeLineHover(1);
    ui().AdvanceClock(400);
    ui().Pump();
    EXPECT_EQ(frame->GetWholeLineWindow(), nullptr) << "not before the delay";
    ui().AdvanceClock(150);
    ui().Pump();
    CDlgLine* window = frame->GetWholeLineWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(window->GetLine(), 1);
    EXPECT_TRUE(window->IsStacked()) << "stacked by default";

    CCodeLineView* left = window->GetPane(true);
    CCodeLineView* right = window->GetPane(false);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetBuffer(), leftView->GetBuffer());
    EXPECT_EQ(right->GetBuffer(), rightView->GetBuffer());
    // The line is wider than the window: it wraps, and the window is as tall as its rows.
    const int extra = left->GetShownExtraRows();
    EXPECT_GT(extra, 0);
    CRect rect;
    window->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), static_cast<int>(settings.LineDlgWidth));
    for (CCodeLineView* pane : {left, right}) {
        CRect client;
        pane->GetClientRect(&client);
        EXPECT_GE(client.Height(), left->GetLineHeight() * (extra + 1)) << "every row of the line shows";
        EXPECT_LT(client.Height(), left->GetLineHeight() * (extra + 2)) << "and no more";
    }

    // The last wrap row of each pane holds text, the part the compare view cuts off,
    // in the dark text colour (not the light hatch of an empty row).
    ui().Pump();
    for (CCodeLineView* pane : {left, right}) {
        const Pixels p = ui().Grab(pane->m_hWnd);
        const int h = left->GetLineHeight();
        int inked = 0;
        for (int y = extra * h; y < (extra + 1) * h && y < p.height; ++y)
            for (int x = 0; x < p.width / 2; ++x) {
                const COLORREF c = p.At(x, y);
                inked += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
            }
        EXPECT_GT(inked, 20) << "the tail of the line is drawn";
    }

    // A differing line: both copy buttons work.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, CDlgLine::kIdCopyLeft)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, CDlgLine::kIdCopyRight)));
}

TEST_F(WholeLineWndTest, ANewLineShowsAtOnceAndLeavingHidesIt)
{
    settings.LineDlgOnlyShowIncompleted = 0;
    CDlgLine* window = HoverAndWait(1);
    ASSERT_NE(window, nullptr);
    // While visible, a new line needs no delay.
    EXPECT_TRUE(frame->SetWholeLineHover(2));
    EXPECT_EQ(window->GetLine(), 2);
    // The same line again changes nothing.
    EXPECT_FALSE(frame->SetWholeLineHover(2));
    // A line without differences cannot be copied.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, CDlgLine::kIdCopyRight)));
    // Off the line numbers the window hides but stays for the next time.
    frame->SetWholeLineHover(-1);
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_EQ(frame->GetWholeLineWindow(), window);
    EXPECT_EQ(HoverAndWait(1), window);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(window->GetLine(), 1);
}

TEST_F(WholeLineWndTest, TheLineNumbersUnderThePointerOpenItAndLeavingTakesItAway)
{
    settings.LineDlgShow = 1;
    settings.LineDlgOnlyShowDiff = 0;
    settings.LineDlgOnlyShowIncompleted = 0;
    CCodeMergeView* view = leftView;
    const int height = view->GetLineHeight();
    // The x of the line numbers: inside the margin, past the selection strip.
    CRect client;
    view->GetClientRect(&client);
    const int margin = view->GetMarginWidth();
    const int selection = view->GetSelectionMarginWidth();
    ASSERT_GT(margin, selection);
    const int numbersX = view->IsMarginLeft() ? (selection + margin) / 2
                                                : client.Width() - (selection + margin) / 2;
    const int textX = view->IsMarginLeft() ? margin + 40 : 40;
    auto move = [&](int x, int row) {
        ui().MouseMove(view->m_hWnd, CPoint(x, row * height + height / 2));
        ui().Pump();
    };
    move(numbersX, 1);
    EXPECT_EQ(frame->GetWholeLineHover(), 1);
    ui().AdvanceClock(settings.LineDlgDelay + 10);
    ui().Pump();
    ASSERT_NE(frame->GetWholeLineWindow(), nullptr);
    EXPECT_TRUE(frame->GetWholeLineWindow()->IsWindowVisible());
    EXPECT_EQ(frame->GetWholeLineWindow()->GetLine(), 1);

    // Over the text the window goes.
    move(textX, 1);
    EXPECT_EQ(frame->GetWholeLineHover(), -1);
    EXPECT_FALSE(frame->GetWholeLineWindow()->IsWindowVisible());

    // Leaving before the delay ends opens nothing, and coming back to the same line
    // starts the delay again.
    move(numbersX, 3);
    EXPECT_EQ(frame->GetWholeLineHover(), 3);
    // Into the other view, away from its line numbers.
    ui().MouseMove(rightView->m_hWnd, CPoint(client.Width() / 2, 3 * height + height / 2));
    ui().Pump();
    EXPECT_EQ(frame->GetWholeLineHover(), -1);
    ui().AdvanceClock(settings.LineDlgDelay + 10);
    ui().Pump();
    EXPECT_FALSE(frame->GetWholeLineWindow()->IsWindowVisible());
    move(numbersX, 3);
    ui().AdvanceClock(settings.LineDlgDelay + 10);
    ui().Pump();
    EXPECT_TRUE(frame->GetWholeLineWindow()->IsWindowVisible());
    EXPECT_EQ(frame->GetWholeLineWindow()->GetLine(), 3);
}

TEST_F(WholeLineWndTest, GoesAwayWithItsTabAndComesBackWithIt)
{
    CDlgLine* window = HoverAndWait(1);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsWindowVisible());
    CDiffFrame* first = frame;
    // A second tab becomes active: the first one's window hides.
    Open("a\n", "b\n");
    ASSERT_NE(frame, first);
    EXPECT_FALSE(window->IsWindowVisible());
    main->MDIActivate(first);
    ui().Pump();
    EXPECT_TRUE(window->IsWindowVisible());
}

TEST_F(WholeLineWndTest, AWidthGivenByHandIsKeptForTheNextWindows)
{
    settings.LineDlgWidth = 600;
    CDlgLine* window = HoverAndWait(1);
    ASSERT_NE(window, nullptr);
    CRect rect;
    window->GetWindowRect(&rect);
    // The frame's own moves store nothing.
    frame->MoveWholeLineWindow();
    EXPECT_EQ(settings.LineDlgWidth, 600u);
    // The user drags the window wider.
    window->MoveWindow(rect.left, rect.top, 700, rect.Height());
    ui().Pump();
    EXPECT_EQ(settings.LineDlgWidth, 700u);
    // The next showing is placed by the frame at the stored width.
    window->MoveWindow(rect.left, rect.top, 650, rect.Height());
    settings.LineDlgWidth = 700;
    frame->SetWholeLineHover(-1);
    ASSERT_EQ(HoverAndWait(2), window);
    window->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 700);
    EXPECT_EQ(settings.LineDlgWidth, 700u);
}

TEST_F(WholeLineWndTest, TheLayoutKeepsTheLineAndTheHeightFollowsItsRows)
{
    CDlgLine* window = HoverAndWait(1);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->IsStacked());
    window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLine::kIdLayout, BN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(window->m_hWnd, CDlgLine::kIdLayout)));
    ui().Pump();
    EXPECT_FALSE(window->IsStacked());
    EXPECT_EQ(settings.LineDlgLayoutMode, 0u);
    EXPECT_EQ(window->GetLine(), 1);
    CCodeLineView* left = window->GetPane(true);
    // Side by side each pane has half the width: more rows, one pane high.
    CRect client;
    left->GetClientRect(&client);
    const int rows = left->GetShownExtraRows() + 1;
    EXPECT_GE(client.Height(), left->GetLineHeight() * rows);
    EXPECT_LT(client.Height(), left->GetLineHeight() * (rows + 1));
    CRect l, r;
    left->GetWindowRect(&l);
    window->GetPane(false)->GetWindowRect(&r);
    EXPECT_LE(l.right, r.left) << "side by side";
    EXPECT_EQ(l.top, r.top);
}

TEST_F(WholeLineWndTest, CopiesTheLineAcrossAndEscCloses)
{
    CDlgLine* window = HoverAndWait(1);
    ASSERT_NE(window, nullptr);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLine::kIdCopyRight, BN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(window->m_hWnd, CDlgLine::kIdCopyRight)));
    ui().Pump();
    EXPECT_EQ(CString(doc->GetRightBuffer()->GetLineText(1)), CString(doc->GetLeftBuffer()->GetLineText(1)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, CDlgLine::kIdCopyRight)));

    window->SendMessage(WM_COMMAND, IDCANCEL);
    ui().Pump();
    EXPECT_EQ(frame->GetWholeLineWindow(), nullptr) << "Esc destroys it and the frame forgets it";
}

TEST_F(WholeLineWndTest, TheOptionsDialogStoresRoundedValues)
{
    settings.LineDlgDelay = 500;
    settings.LineDlgShow = 1;
    dyvex::test::ScriptedResponder answers;
    CDlgLineOption dlg(frame);
    answers.OnNextDialog([](dyvex::DialogRequest& request) {
        HWND h = request.hwnd;
        HWND delay = ::GetDlgItem(h, CDlgLineOption::kIdDelay);
        ::SendMessageW(h, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1234), reinterpret_cast<LPARAM>(delay));
        wchar_t text[16] = {};
        ::GetDlgItemTextW(h, CDlgLineOption::kIdDelayEdit, text, 16);
        EXPECT_EQ(CString(text), CString(L"1230"));
        // Without the window at all, its other settings are out of reach.
        ::CheckDlgButton(h, CDlgLineOption::kIdShow, BST_UNCHECKED);
        ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(CDlgLineOption::kIdShow, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(h, CDlgLineOption::kIdShow)));
        EXPECT_FALSE(::IsWindowEnabled(delay));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, CDlgLineOption::kIdOnlyDiff)));
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(settings.LineDlgDelay, 1230u);
    EXPECT_EQ(settings.LineDlgShow, 0);
    EXPECT_EQ(settings.OptionsChanged, 1);
}

} // namespace

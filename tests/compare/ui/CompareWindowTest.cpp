// The two-way compare window offscreen: a document template opens the frame with its
// two views, the frame opens two small files, and the test reads back what a user
// would see (row colours, hatched rows, changed characters), drives navigation,
// editing, undo and saving through messages, and checks the frame's layout.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/FileCompareDoc.h"
#include "compare/ui/OverviewBar.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/Resources.h"
#include "platform/base/Responder.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/docview/DocTemplates.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/ColorMath.h"
#include "tests/compare/ui/CompareFixtureBase.h"
#include "tests/platform/ui/FrameTestSupport.h"

using dyvex::test::Pixels;
using dyvex::test::UiTestHarness;

namespace {

constexpr UINT IDR_COMPARE_MAIN = 7300;
constexpr UINT kCmdUndo = 57643;

const dyvex::test::TestMainResources kResources(IDR_COMPARE_MAIN, L"Compare Test");

using dyvex::test::KeptAnswers;
using dyvex::test::ReadBytes;

// Rows of the sample pair: = same, * changed, < left only, > right only.
const char* const kLeft = "alpha\nbeta one\ngamma\ndelta\nzeta\n";
const char* const kRight = "alpha\nbeta two\ndelta\nepsilon\nzeta\n";
enum : int { kRowSame = 0, kRowChanged = 1, kRowDeleted = 2, kRowInserted = 4 };

class CompareWindowTest : public dyvex::test::TwoWayFixtureBase {
protected:
    CompareWindowTest() : TwoWayFixtureBase(IDR_COMPARE_MAIN, L"CompareWindowTest") {}

    // A new compare tab over two files written for the test; with a language the
    // document compares code, else the frame opens the files as the main frame would.
    void Open(const std::string& left, const std::string& right, const char* suffix = ".txt",
              const TLanguageRecord* language = nullptr)
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        leftPath = WriteTestFile(name + "_l" + suffix, left);
        rightPath = WriteTestFile(name + "_r" + suffix, right);
        ASSERT_NO_FATAL_FAILURE(NewTab(900, 500));
        if (language)
            ASSERT_TRUE(frame->GetMergeDoc()->OpenDocs(leftPath, rightPath, language, true));
        else
            ASSERT_TRUE(frame->OpenFiles(leftPath, rightPath, FALSE, FALSE));
        TakeTab();
    }

    // The colours of the pixels of one row of a view between two x positions.
    static std::vector<COLORREF> RowPixels(CCodeMergeView* view, int row, int x0, int x1)
    {
        Pixels p = ui().Grab(view->m_hWnd);
        const int h = view->GetLineHeight();
        std::vector<COLORREF> out;
        const int y = (row - view->CVxTextView::GetTopLine()) * h + h / 2;
        for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x)
            out.push_back(p.At(x, y));
        return out;
    }
    CCodeMergeView* OtherOf(CCodeMergeView* view) const { return view == leftView ? rightView : leftView; }
    static bool Has(const std::vector<COLORREF>& pixels, COLORREF colour)
    {
        return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
    }
    // The text area's part right of the text of short rows, where only the row's
    // background shows (the left view's margin is at its right edge).
    static std::vector<COLORREF> RowTail(CCodeMergeView* view, int row)
    {
        CRect client;
        view->GetClientRect(&client);
        const int cw = view->GetCharWidth();
        const int right = client.Width() - view->GetMarginWidth() - view->GetMarginGap();
        const int left = view->GetSide() == 0 ? 0 : view->GetMarginWidth() + view->GetMarginGap();
        return RowPixels(view, row, left + 20 * cw, left + right - 4);
    }

    // The vertical scroll bars shown anywhere under a window.
    static int VisibleVerticalBars(HWND parent)
    {
        int count = 0;
        for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(child))
                continue;
            if (dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(child)) &&
                (::GetWindowLongPtrW(child, GWL_STYLE) & SBS_VERT))
                ++count;
            if (::GetWindowLongPtrW(child, GWL_STYLE) & WS_VSCROLL)
                ++count;
            count += VisibleVerticalBars(child);
        }
        return count;
    }

    // Every question is answered Yes and kept.
    KeptAnswers answers{IDYES};
};

TEST_F(CompareWindowTest, OpeningShowsBothFilesInTheirViews)
{
    Open(kLeft, kRight);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(leftView->GetBuffer(), doc->GetLeftBuffer());
    EXPECT_EQ(rightView->GetBuffer(), doc->GetRightBuffer());
    EXPECT_EQ(leftView->GetSide(), 0);
    EXPECT_EQ(rightView->GetSide(), 1);
    EXPECT_EQ(leftView->GetLineCount(), rightView->GetLineCount());
    EXPECT_EQ(frame->GetSidePath(0), leftPath);
    EXPECT_EQ(frame->GetSidePath(1), rightPath);
    CString text;
    frame->GetPathBox(true).GetWindowText(text);
    EXPECT_EQ(text, leftPath);
    EXPECT_NE(frame->GetDocumentName(nullptr).Find(L"<-->"), -1) << frame->GetDocumentName(nullptr).GetString();
    EXPECT_TRUE(doc->HasDiffPairs());
    EXPECT_EQ(frame->GetActiveView(), leftView);
    EXPECT_TRUE(answers.asked.empty()) << answers.asked.front().GetString();
}

TEST_F(CompareWindowTest, RowsShowTheirKindsInTheStyleColours)
{
    Open(kLeft, kRight);
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF leftChanged = AdjustColorLightness(settings.GetStyleColor(2, 7), false, true);
    const COLORREF rightChanged = AdjustColorLightness(settings.GetStyleColor(2, 8), false, true);
    const COLORREF leftLone = settings.GetStyleColor(2, 15);
    const COLORREF rightLone = settings.GetStyleColor(2, 16);
    const COLORREF hatch = settings.GetStyleColor(2, 17);
    const COLORREF hatchBack = settings.GetStyleColor(2, 19);
    ASSERT_NE(hatch, hatchBack);

    struct Case {
        bool left;
        int row;
        std::vector<COLORREF> present;
        std::vector<COLORREF> absent;
        const char* what;
    } cases[] = {
        {true, kRowSame, {white}, {leftChanged, hatch}, "an identical row"},
        {true, kRowChanged, {leftChanged}, {white}, "a changed row on the left"},
        {false, kRowChanged, {rightChanged}, {white}, "a changed row on the right"},
        {true, kRowDeleted, {leftLone}, {hatch}, "a deleted row where it stands"},
        {false, kRowDeleted, {hatch, hatchBack}, {rightLone}, "a deleted row's gap"},
        {true, kRowInserted, {hatch, hatchBack}, {leftLone}, "an inserted row's gap"},
        {false, kRowInserted, {rightLone}, {hatch}, "an inserted row where it stands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<COLORREF> tail = RowTail(c.left ? leftView : rightView, c.row);
        ASSERT_FALSE(tail.empty());
        for (COLORREF colour : c.present)
            EXPECT_TRUE(Has(tail, colour)) << std::hex << colour;
        for (COLORREF colour : c.absent)
            EXPECT_FALSE(Has(tail, colour)) << std::hex << colour;
    }
}

TEST_F(CompareWindowTest, TheChangedCharactersOfARowStandOut)
{
    Open(kLeft, kRight);
    const COLORREF runBack = settings.GetStyleColor(2, 7);
    const COLORREF rowBack = AdjustColorLightness(runBack, false, true);
    const int cw = leftView->GetCharWidth();
    // "beta one" against "beta two": "one" differs, "beta " does not. The font need not
    // be fixed-pitch, so the run is looked for in the row's text, not at its columns.
    const std::vector<COLORREF> same = RowPixels(leftView, kRowChanged, 0, 2 * cw);
    const std::vector<COLORREF> text = RowPixels(leftView, kRowChanged, 0, 14 * cw);
    const std::vector<COLORREF> tail = RowTail(leftView, kRowChanged);
    EXPECT_TRUE(Has(same, rowBack));
    EXPECT_FALSE(Has(same, runBack));
    EXPECT_TRUE(Has(text, runBack));
    EXPECT_TRUE(Has(tail, rowBack));
    EXPECT_FALSE(Has(tail, runBack));

    // With the option off the row is drawn in its row colours alone.
    settings.GeneralEnableInLineComparison = 0;
    leftView->Invalidate();
    ui().Pump();
    EXPECT_FALSE(Has(RowPixels(leftView, kRowChanged, 0, 14 * cw), runBack));
}

TEST_F(CompareWindowTest, NavigationStepsThroughTheBlocksInBothViews)
{
    Open(kLeft, kRight);
    // The first block is current after opening.
    const int first = leftView->GetCursorPos().y;
    EXPECT_TRUE(leftView->IsUnignoredDiffLine(first));
    doc->GoToNextDiff();
    ui().Pump();
    const int next = leftView->GetCursorPos().y;
    EXPECT_GT(next, first);
    EXPECT_TRUE(leftView->IsUnignoredDiffLine(next));
    EXPECT_EQ(rightView->GetCursorPos().y, next);
    leftView->SendMessage(WM_COMMAND, 32775, 0);
    ui().Pump();
    EXPECT_EQ(leftView->GetCursorPos().y, first);
}

TEST_F(CompareWindowTest, EditingASideCanBeUndoneAndSaved)
{
    Open(kLeft, kRight);
    CPoint start(0, kRowSame);
    leftView->SetFocus();
    leftView->CBaseMergeView::SetCursorPos(start, true);
    ui().Pump();
    ui().Type(L"X");
    ui().Pump();
    CCodeTextBuffer* buffer = doc->GetLeftBuffer();
    EXPECT_EQ(CString(buffer->GetLineText(0)), CString(L"Xalpha"));
    EXPECT_TRUE(buffer->IsModified());
    // The row now differs, and the view says so.
    EXPECT_TRUE(leftView->IsUnignoredDiffLine(kRowSame));

    leftView->SendMessage(WM_COMMAND, kCmdUndo, 0);
    ui().Pump();
    EXPECT_EQ(CString(buffer->GetLineText(0)), CString(L"alpha"));

    ui().Type(L"Y");
    ui().Pump();
    frame->SendMessage(WM_COMMAND, kIdSaveLeft, 0);
    ui().Pump();
    EXPECT_EQ(ReadBytes(leftPath), std::string("Yalpha\nbeta one\ngamma\ndelta\nzeta\n"));
    EXPECT_EQ(ReadBytes(rightPath), std::string(kRight)) << "the other side is left alone";
}

TEST_F(CompareWindowTest, TheTabsKeysStepThroughBlocksAndUndo)
{
    Open(kLeft, kRight);
    leftView->SetFocus();
    ui().Pump();
    const int first = leftView->GetCursorPos().y;
    ui().Key(dyvex::test::Key::Down, dyvex::test::kAlt);
    ui().Pump();
    const int next = leftView->GetCursorPos().y;
    EXPECT_GT(next, first) << "Alt+Down goes to the next block";
    ui().Key(dyvex::test::Key::Up, dyvex::test::kAlt);
    ui().Pump();
    EXPECT_EQ(leftView->GetCursorPos().y, first) << "Alt+Up comes back";
    // As a keyboard gives it: the Alt key goes down first and comes up last.
    constexpr int kQtAlt = 0x01000023;
    ui().KeyDown(kQtAlt, dyvex::test::kAlt);
    ui().Key(dyvex::test::Key::Down, dyvex::test::kAlt);
    ui().KeyUp(kQtAlt);
    ui().Pump();
    EXPECT_EQ(leftView->GetCursorPos().y, next) << "Alt held down, then Down";
    ui().KeyDown(kQtAlt, dyvex::test::kAlt);
    ui().Key(dyvex::test::Key::Up, dyvex::test::kAlt);
    ui().KeyUp(kQtAlt);
    ui().Pump();
    EXPECT_EQ(leftView->GetCursorPos().y, first);

    CPoint start(0, kRowSame);
    leftView->CBaseMergeView::SetCursorPos(start, true);
    ui().Type(L"Q");
    ui().Pump();
    EXPECT_EQ(CString(doc->GetLeftBuffer()->GetLineText(0)), CString(L"Qalpha"));
    ui().Key('Z', dyvex::test::kCtrl);
    ui().Pump();
    EXPECT_EQ(CString(doc->GetLeftBuffer()->GetLineText(0)), CString(L"alpha"));
}

TEST_F(CompareWindowTest, BothViewsScrollTogetherAndTheFrameHearsOfTheCaret)
{
    std::string left, right;
    for (int i = 0; i < 200; ++i) {
        left += "line " + std::to_string(i) + "\n";
        right += (i == 150 ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    // Docked beside the views, the overview bar leaves them their vertical scroll bar
    // (as a scroll bar it stands in for it).
    settings.GeneralOverviewBarAlign = 2;
    Open(left, right);
    // The first block is shown: both views scrolled to it alike.
    EXPECT_GT(leftView->CVxTextView::GetTopLine(), 0);
    EXPECT_EQ(rightView->CVxTextView::GetTopLine(), leftView->CVxTextView::GetTopLine());
    EXPECT_EQ(frame->GetLastCursorLine(), leftView->GetCursorPos().y);

    leftView->SetFocus();
    leftView->GoToLine(10, true, true, false, false, true);
    ui().Pump();
    EXPECT_EQ(leftView->CVxTextView::GetTopLine(), 10);
    EXPECT_EQ(rightView->CVxTextView::GetTopLine(), 10);
    EXPECT_EQ(frame->GetLastCursorLine(), 10);

    // The scroll bar of either view moves both.
    CScrollBar* bar = leftView->GetScrollBarCtrl(SB_VERT);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, rightView->GetScrollBarCtrl(SB_VERT)) << "side by side, the views share one bar";
    const LPARAM barHandle = reinterpret_cast<LPARAM>(bar->m_hWnd);
    frame->GetSplitter(0).SendMessage(WM_VSCROLL, SB_LINEDOWN, barHandle);
    ui().Pump();
    EXPECT_EQ(leftView->CVxTextView::GetTopLine(), 11);
    EXPECT_EQ(rightView->CVxTextView::GetTopLine(), 11);
    // Each column has a horizontal bar of its own: the other view follows it.
    CScrollBar* across = leftView->GetScrollBarCtrl(SB_HORZ);
    ASSERT_NE(across, nullptr);
    EXPECT_NE(across, rightView->GetScrollBarCtrl(SB_HORZ));
    frame->GetSplitter(0).SendMessage(WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(across->m_hWnd));
    ui().Pump();
    EXPECT_EQ(rightView->GetFirstVisibleColumn(), leftView->GetFirstVisibleColumn());
    leftView->GoToLine(10, true, true, false, false, true);
    ui().Pump();

    // A text line past the end is refused with a message, and nothing moves.
    answers.asked.clear();
    leftView->GoToLine(5000, false, true, false, true, true);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0], CString(L"The line number is invalid."));
    EXPECT_EQ(leftView->GetCursorPos().y, 10);
}

// Every scroll-bar message keeps both views on the same top row, in either arrangement
// and wherever the overview bar stands while the views keep a vertical bar: a bar both
// views share moves the pair once, a bar of one view's own brings the other along.
TEST_F(CompareWindowTest, EveryVerticalBarKeepsBothViewsOnTheSameTopRow)
{
    std::string left, right;
    for (int i = 0; i < 600; ++i) {
        left += "line " + std::to_string(i) + "\n";
        right += (i == 300 ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    struct Step {
        UINT code;
        int thumb;
    };
    const Step steps[] = {{SB_PAGEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_PAGEUP, 0},     {SB_THUMBTRACK, 250},
                          {SB_ENDSCROLL, 0}, {SB_LINEUP, 0},  {SB_THUMBPOSITION, 40}, {SB_BOTTOM, 0}, {SB_TOP, 0}};
    for (int align : {1, 2, 3, 4, 5}) {
        // Placed as a scroll bar, the overview bar is the views' only vertical bar.
        const bool barStandsIn = align == 3 || align == 4;
        for (int layout : {0, 1}) {
            SCOPED_TRACE("overview bar alignment " + std::to_string(align) + ", layout " + std::to_string(layout));
            settings.GeneralOverviewBarAlign = align;
            Open(left, right);
            if (frame->GetLayoutMode() != layout)
                frame->OnSwitchLayout();
            ui().Pump();
            ASSERT_EQ(frame->GetLayoutMode(), layout);
            CExSplitterWnd& splitter = frame->GetSplitter(layout);
            ASSERT_EQ((splitter.GetStyle() & WS_VSCROLL) != 0, !barStandsIn);
            if (barStandsIn) {
                EXPECT_EQ(VisibleVerticalBars(frame->m_hWnd), 0) << "no bar beside the views";
                EXPECT_FALSE(leftView->GetStyle() & WS_VSCROLL);
                EXPECT_FALSE(rightView->GetStyle() & WS_VSCROLL);
            }
            for (CCodeMergeView* mover : {leftView, rightView}) {
                mover->ScrollToLine(390, false, true);
                mover->SyncSplitterScroll(true);
                ui().Pump();
                ASSERT_EQ(rightView->CVxTextView::GetTopLine(), leftView->CVxTextView::GetTopLine());
                // Without a bar to show, a view still keeps its scroll values (the wheel
                // and the keys read them).
                CScrollBar* bar = mover->GetScrollBarCtrl(SB_VERT);
                ASSERT_NE(bar, nullptr);
                if (!barStandsIn) {
                    EXPECT_EQ(bar == OtherOf(mover)->GetScrollBarCtrl(SB_VERT), layout == 0)
                        << "side by side the views share their row's bar, stacked each has its own";
                }
                for (const Step& step : steps) {
                    for (bool direct : {false, true}) {
                        // A shared bar's message reaches the right view only after the left.
                        if (direct && !barStandsIn && layout == 0 && mover == rightView)
                            continue;
                        // No splitter bar to send it through.
                        if (!direct && barStandsIn)
                            continue;
                        SCOPED_TRACE(std::to_string(step.code) + (direct ? " to the view" : " through the splitter"));
                        const int before = mover->CVxTextView::GetTopLine();
                        if (step.thumb) {
                            SCROLLINFO si{};
                            si.cbSize = sizeof si;
                            si.fMask = SIF_POS;
                            si.nPos = step.thumb;
                            bar->SetScrollInfo(&si, FALSE);
                        }
                        // As a click on the bar reaches the views: through the splitter, or
                        // straight to the view whose pane the bar stands by.
                        const LPARAM handle = reinterpret_cast<LPARAM>(bar->m_hWnd);
                        if (direct)
                            mover->SendMessage(WM_VSCROLL, MAKEWPARAM(step.code, step.thumb), handle);
                        else
                            splitter.SendMessage(WM_VSCROLL, MAKEWPARAM(step.code, step.thumb), handle);
                        ui().Pump();
                        const int top = mover->CVxTextView::GetTopLine();
                        EXPECT_EQ(OtherOf(mover)->CVxTextView::GetTopLine(), top);
                        if (step.code == SB_PAGEDOWN) {
                            EXPECT_LE(top - before, mover->GetVisibleLineCount()) << "moved once, not once per view";
                        }
                        if (step.thumb) {
                            EXPECT_EQ(top, step.thumb);
                        }
                    }
                }
                // The wheel over either view moves both.
                CRect client;
                mover->GetClientRect(&client);
                ui().Wheel(mover->m_hWnd, client.CenterPoint(), -240);
                ui().Pump();
                EXPECT_GT(mover->CVxTextView::GetTopLine(), 0) << "the wheel scrolled";
                EXPECT_EQ(OtherOf(mover)->CVxTextView::GetTopLine(), mover->CVxTextView::GetTopLine());
            }
            if (align != 5) {
                // Dragging the overview bar's band moves both views to the same row.
                CLinesGraph& overview = frame->GetLinesGraph();
                const CRect& d = overview.GetDrawRect();
                ui().Drag(overview.m_hWnd, CPoint(d.CenterPoint().x, d.top + 2),
                          CPoint(d.CenterPoint().x, d.top + d.Height() * 3 / 4));
                ui().Pump();
                EXPECT_GT(leftView->CVxTextView::GetTopLine(), 200);
                EXPECT_EQ(rightView->CVxTextView::GetTopLine(), leftView->CVxTextView::GetTopLine());
            }
            frame->SendMessage(WM_CLOSE);
            ui().Pump();
        }
    }
}

// A scroll from the bar takes the caret with its text, and hides it while its row is
// out of sight, rather than leaving it drawn over whatever row came under its place.
TEST_F(CompareWindowTest, TheCaretGoesWithItsTextWhenABarScrollsTheViews)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    settings.GeneralOverviewBarAlign = 1;
    Open(text, text + "more\n");
    leftView->SetFocus();
    leftView->GoToLine(0, true, true, false, false, true);
    CPoint caret(2, 3);
    leftView->CBaseMergeView::SetCursorPos(caret, true);
    ui().Pump();
    ASSERT_EQ(leftView->CVxTextView::GetTopLine(), 0);
    ASSERT_EQ(CWnd::GetCaretPos().y, leftView->TextPointToClient(CPoint(2, 3)).y);
    CScrollBar* bar = leftView->GetScrollBarCtrl(SB_VERT);
    ASSERT_NE(bar, nullptr);
    frame->GetSplitter(0).SendMessage(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar->m_hWnd));
    ui().Pump();
    ASSERT_EQ(leftView->CVxTextView::GetTopLine(), 1);
    EXPECT_EQ(CWnd::GetCaretPos().y, leftView->TextPointToClient(CPoint(2, 3)).y) << "one row up with its text";

    // Paged away: the caret goes out of sight with its row.
    frame->GetSplitter(0).SendMessage(WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar->m_hWnd));
    ui().Pump();
    ASSERT_GT(leftView->CVxTextView::GetTopLine(), 3);
    EXPECT_EQ(CWnd::GetCaretPos().y, leftView->TextPointToClient(CPoint(2, 3)).y);
    EXPECT_LT(CWnd::GetCaretPos().y, 0) << "the caret stands above the view with its row";
}

// Wherever the overview bar stands, every vertical bar a view shows tells where that
// view is, also when the view only followed the other one.
TEST_F(CompareWindowTest, EachViewsScrollBarFollowsWhenTheOtherViewScrolls)
{
    std::string left, right;
    for (int i = 0; i < 300; ++i) {
        left += "line " + std::to_string(i) + "\n";
        right += (i == 5 ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    for (int align : {1, 2, 3, 4}) {
        SCOPED_TRACE("overview bar alignment " + std::to_string(align));
        settings.GeneralOverviewBarAlign = align;
        Open(left, right);
        for (CCodeMergeView* mover : {leftView, rightView}) {
            mover->SetFocus();
            for (int top : {120, 40}) {
                mover->GoToLine(top, true, true, false, false, true);
                ui().Pump();
                for (CCodeMergeView* view : {leftView, rightView}) {
                    ASSERT_EQ(view->CVxTextView::GetTopLine(), top);
                    SCROLLINFO si{};
                    si.cbSize = sizeof si;
                    si.fMask = SIF_POS;
                    ASSERT_TRUE(view->GetScrollInfo(SB_VERT, &si));
                    EXPECT_EQ(si.nPos, top) << (view == mover ? "the view scrolled" : "the view that followed");
                }
            }
        }
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

TEST_F(CompareWindowTest, TheSelectionStaysOnItsTextWhenRowsComeAndGo)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    // Identical files would ask whether to compare them at all.
    Open(text, text + "one more\n");
    struct Case {
        CPoint s, e;
        int row, delta;
        CPoint expectS, expectE;
        const char* what;
    } cases[] = {
        {{0, 5}, {2, 8}, 3, 2, {0, 7}, {2, 10}, "rows inserted before"},
        {{0, 5}, {2, 8}, 6, 2, {0, 5}, {2, 10}, "rows inserted inside"},
        {{0, 5}, {2, 8}, 1, -2, {0, 3}, {2, 6}, "rows removed before"},
        {{0, 5}, {0, 7}, 5, -3, {0, 5}, {0, 5}, "every selected row removed"},
        {{1, 4}, {2, 9}, 6, -2, {1, 4}, {2, 7}, "rows removed from inside"},
        {{1, 4}, {2, 7}, 6, -3, {1, 4}, {6, 5}, "the selection's end removed"},
        {{1, 6}, {2, 12}, 5, -3, {0, 5}, {2, 9}, "the selection's start removed"},
        {{1, 2}, {2, 3}, 6, -3, {1, 2}, {2, 3}, "rows removed after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        leftView->CBaseMergeView::SetSelection(c.s, c.e, false);
        leftView->AdjustSelectionForRows(c.row, c.delta);
        CPoint s, e;
        leftView->GetSelection(s, e);
        EXPECT_EQ(s, c.expectS);
        EXPECT_EQ(e, c.expectE);
    }
}

TEST_F(CompareWindowTest, BracketsPairWithinTheCodeAndNotInsideStrings)
{
    const TLanguageRecord* cpp = lookup.FindFileType(LANG_CPP);
    ASSERT_NE(cpp, nullptr);
    Open("int f(int a)\n{\n    return g(a, \")\");\n}\n", "int f(int a)\n{\n    return h(a);\n}\n", ".c", cpp);
    CPoint first, second;
    ASSERT_TRUE(leftView->FindMatchingBracket(CPoint(5, 0), first, second));
    EXPECT_EQ(first, CPoint(5, 0));
    EXPECT_EQ(second, CPoint(11, 0));
    // The caret after the bracket finds it too.
    ASSERT_TRUE(leftView->FindMatchingBracket(CPoint(12, 0), first, second));
    EXPECT_EQ(first, CPoint(11, 0));
    EXPECT_EQ(second, CPoint(5, 0));
    // A brace pair across lines.
    ASSERT_TRUE(leftView->FindMatchingBracket(CPoint(0, 1), first, second));
    EXPECT_EQ(second.y, leftView->GetLineCount() > 3 ? 3 : second.y);
    EXPECT_EQ(second.x, 0);
    // The bracket in the string has no partner.
    const int row = 2;
    const CString line(leftView->CVxTextView::GetLineChars(row), leftView->CVxTextView::GetLineLength(row));
    const int quoted = line.Find(L"\")\"") + 1;
    ASSERT_GT(quoted, 0);
    EXPECT_FALSE(leftView->FindMatchingBracket(CPoint(quoted, row), first, second));
}

TEST_F(CompareWindowTest, TheToolStripStandsAboveTheViews)
{
    Open(kLeft, kRight);
    CRect leftBox, rightBox, splitter, save, client;
    frame->GetPathBox(true).GetWindowRect(&leftBox);
    frame->GetPathBox(false).GetWindowRect(&rightBox);
    frame->GetSplitter(0).GetWindowRect(&splitter);
    frame->GetDlgItem(kIdSaveBoth)->GetWindowRect(&save);
    frame->GetClientRect(&client);
    EXPECT_LT(leftBox.left, rightBox.left);
    EXPECT_LE(leftBox.right, rightBox.left);
    EXPECT_GE(splitter.top, leftBox.bottom);
    EXPECT_GE(splitter.top, save.bottom);
    EXPECT_GT(splitter.Height(), client.Height() / 2);
    EXPECT_TRUE(frame->GetSplitter(0).IsWindowVisible());
    EXPECT_FALSE(frame->GetSplitter(1).IsWindowVisible());
}

TEST_F(CompareWindowTest, SwitchingTheLayoutTwiceComesBack)
{
    Open(kLeft, kRight);
    const int option = settings.GeneralFileViewLayoutMode;
    frame->SendMessage(WM_COMMAND, kIdSwitchLayout, 0);
    ui().Pump();
    EXPECT_EQ(frame->GetLayoutMode(), 1);
    EXPECT_EQ(leftView->GetParent(), &frame->GetSplitter(1));
    EXPECT_EQ(rightView->GetParent(), &frame->GetSplitter(1));
    EXPECT_EQ(rightView->GetLayoutMode(), 1);
    CRect top, bottom;
    leftView->GetWindowRect(&top);
    rightView->GetWindowRect(&bottom);
    EXPECT_LE(top.bottom, bottom.top) << "stacked: the left view above the right one";
    frame->SendMessage(WM_COMMAND, kIdSwitchLayout, 0);
    ui().Pump();
    EXPECT_EQ(frame->GetLayoutMode(), 0);
    EXPECT_EQ(settings.GeneralFileViewLayoutMode, option);
    EXPECT_EQ(leftView->GetParent(), &frame->GetSplitter(0));
}

TEST_F(CompareWindowTest, OpeningWithoutPathsGivesAnEmptyCompare)
{
    Open(kLeft, kRight);
    EXPECT_TRUE(frame->OpenFiles(nullptr, L"", FALSE, FALSE));
    ui().Pump();
    EXPECT_FALSE(doc->HasDiffPairs());
    EXPECT_EQ(doc->GetTitle(), CString(L"New File Compare"));
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(CompareWindowTest, ThePathBoxesOfferTheLatestFilesOfTheHistory)
{
    std::vector<CString> lefts;
    for (int i = 0; i < 7; ++i) {
        const std::string n = std::to_string(i);
        lefts.push_back(WriteTestFile("history_l" + n + ".txt", "l"));
        settings.AddHistory2Way(lefts.back(), WriteTestFile("history_r" + n + ".txt", "r"), 1);
    }
    // The same left file twice counts once.
    settings.AddHistory2Way(lefts[6], WriteTestFile("history_r_again.txt", "r"), 1);
    Open(kLeft, kRight);
    CComboBoxCustom& box = frame->GetPathBox(true);
    // The five most recent distinct left files, and the file just opened.
    std::vector<CString> items;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString text;
        box.GetLBText(i, text);
        items.push_back(text);
    }
    EXPECT_EQ(items.size(), 6u);
    for (int i = 2; i < 7; ++i)
        EXPECT_NE(std::find(items.begin(), items.end(), lefts[static_cast<size_t>(i)]), items.end()) << i;
    EXPECT_EQ(std::find(items.begin(), items.end(), lefts[1]), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), leftPath), items.end());
}

// The line numbers of both views stand whole inside their column, beside the text or
// beside the other view: a bare pixel column at each edge of the numbers, ink between.
// The text is set in a proportional face whose space (the editor's character cell) is
// much narrower than a digit.
TEST_F(CompareWindowTest, LineNumbersAreNotClippedAtTheirColumnsEdges)
{
    CVxFontItem* text = settings.GetFontItem(2);
    ASSERT_NE(text, nullptr);
    text->m_strFaceName = L"DejaVu Sans";
    text->m_bUseDefault = 0;
    std::string lines;
    for (int i = 1; i <= 120; ++i)
        lines += "line " + std::to_string(i) + "\n";
    Open(lines, lines + "one more\n");
    for (CCodeMergeView* view : {leftView, rightView}) {
        SCOPED_TRACE(view->GetSide());
        CRect client;
        view->GetClientRect(&client);
        const int margin = view->GetMarginWidth();
        const int selection = view->GetSelectionMarginWidth();
        ASSERT_GT(margin - selection, 2) << "line numbers are shown";
        // The numbers' column: beside the text for the right view, at the far edge of
        // the left one (its margin stands on its right).
        const bool marginLeft = view->GetSide() != 0;
        const int first = marginLeft ? selection : client.Width() - margin;
        const int last = marginLeft ? margin - 1 : client.Width() - selection - 1;
        const int h = view->GetLineHeight();
        const COLORREF back = RGB(240, 240, 240);
        for (int top : {0, 99}) {
            view->ScrollToLine(top);
            ui().Pump();
            const Pixels shot = ui().Grab(view->m_hWnd);
            int ink = 0;
            for (int y = 0; y < h; ++y) {
                EXPECT_EQ(shot.At(first, y), back) << "ink at the first edge, row " << top << " pixel " << y;
                EXPECT_EQ(shot.At(last, y), back) << "ink at the last edge, row " << top << " pixel " << y;
                for (int x = first; x <= last; ++x)
                    ink += shot.At(x, y) != back;
            }
            EXPECT_GT(ink, 0) << "no number drawn on row " << top;
        }
    }
}

TEST_F(CompareWindowTest, AFileGoneMissingIsToldByWhichSide)
{
    Open(kLeft, kRight);
    answers.answer = IDNO;
    const CString gone = leftPath + L".gone";
    struct Case {
        CString left, right;
        const wchar_t* text;
    } cases[] = {
        {gone, gone, L"The both file are no longer available, click \"Yes\" to close diff."},
        {leftPath, gone, L"The right file is no longer available, click \"Yes\" to close diff."},
        {gone, rightPath, L"The left file is no longer available, click \"Yes\" to close diff."},
    };
    for (const Case& c : cases) {
        answers.asked.clear();
        EXPECT_FALSE(frame->CheckFilesAvailable(c.left, c.right));
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(answers.asked[0], CString(c.text));
    }
    answers.asked.clear();
    EXPECT_TRUE(frame->CheckFilesAvailable(leftPath, rightPath));
    EXPECT_TRUE(answers.asked.empty());
    ui().Pump();
    EXPECT_EQ(main->MDIGetActive(), frame) << "answered No: the tab stays";
}

TEST(DiffFrameLayoutTest, EachOverviewBarPlacementHasItsTable)
{
    struct Case {
        int align;
        int rows;
        int topLevel;
    } cases[] = {{1, 11, 3}, {2, 11, 3}, {3, 10, 2}, {4, 10, 2}, {5, 11, 3}, {0, 11, 3}, {9, 11, 3}};
    for (const Case& c : cases) {
        const TDiffFrameLayout layout = GetDiffFrameLayout(c.align);
        EXPECT_EQ(layout.rowCount, c.rows) << c.align;
        EXPECT_EQ(layout.header->rowCount, c.topLevel) << c.align;
    }
    // Any value outside 1-5 is the table of 1.
    EXPECT_EQ(GetDiffFrameLayout(7).rows, GetDiffFrameLayout(1).rows);
    EXPECT_EQ(GetDiffFrameLayout(5).rows, GetDiffFrameLayout(1).rows);
}

TEST(DiffFrameLayoutTest, ThePaneSizesAndTheMiddleFollowThePlacement)
{
    const CSize splitter(800, 400);
    struct Pane {
        int mode, align;
        int expected;
    } panes[] = {
        {0, 1, 395}, {0, 2, 395}, {0, 3, 1000 / 2 - 25 - 5}, {0, 4, 1000 / 2 - 5},
        {1, 1, 195}, {1, 3, 195}, {1, 4, 195},
    };
    for (const Pane& p : panes)
        EXPECT_EQ(ComputeFirstPaneSize(p.mode, p.align, 25, splitter, 1000), p.expected) << p.mode << " " << p.align;
    EXPECT_EQ(ComputeSplitMiddle(1, 25, 1001), 25 + 976 / 2 - 3);
    EXPECT_EQ(ComputeSplitMiddle(2, 25, 1001), 976 / 2 - 3);
    EXPECT_EQ(ComputeSplitMiddle(3, 25, 1001), 500 - 3);
}

} // namespace


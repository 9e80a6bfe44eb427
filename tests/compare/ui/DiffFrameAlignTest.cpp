// Word wrap and manual alignment from the two-way tab's menus, offscreen on real
// compare documents: the commands go through the frame's routing (update pass first),
// the second pick of an alignment is a click in the other view, and the test reads the
// rows of both views back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/Resources.h"
#include "tests/compare/ui/DiffFrameTestSupport.h"

namespace {

constexpr UINT IDR_ALIGN_MAIN = 7311;

const dyvex::test::TestMainResources kResources(IDR_ALIGN_MAIN, L"Align Test");

using namespace dyvex::test;

class DiffFrameAlignTest : public DiffFrameFixture {
protected:
    DiffFrameAlignTest() : DiffFrameFixture(IDR_ALIGN_MAIN, L"DiffFrameAlignTest") {}

    // The screen row that shows a text line of a side; -1 when none does.
    int RowOfLine(int side, int line) const
    {
        CCodeMergeView* view = View(side);
        for (int row = 0; row < view->GetLineCount(); ++row)
            if (view->ConvertLineIndex(row, true, true) == line)
                return row;
        return -1;
    }
    void ClickUp(int side)
    {
        View(side)->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
        ui().Pump();
    }
    // The pixels of a view that a paint of the whole view changes: what its update after
    // a change left from before.
    int StalePixels(int side)
    {
        const Pixels shown = ui().Surface(View(side)->m_hWnd);
        View(side)->Invalidate(FALSE);
        ui().Pump();
        const Pixels fresh = ui().Surface(View(side)->m_hWnd);
        if (shown.data.size() != fresh.data.size())
            return -1;
        int stale = 0;
        for (size_t i = 0; i < shown.data.size(); ++i)
            stale += shown.data[i] != fresh.data[i] ? 1 : 0;
        return stale;
    }
};

TEST_F(DiffFrameAlignTest, WordWrapTogglesBothViewsAndKeepsThemRowAligned)
{
    const std::string longLine(400, 'w');
    Open("short\n" + longLine + "\nend\n", "short\nother\nend\n");
    EXPECT_EQ(Update(ID_VIEW_WORD_WRAP).checked, 0);
    ASSERT_TRUE(Run(ID_VIEW_WORD_WRAP));
    EXPECT_TRUE(leftView->IsWordWrap());
    EXPECT_TRUE(rightView->IsWordWrap());
    EXPECT_EQ(settings.GeneralWordWrapFlag, 1u);
    EXPECT_EQ(Update(ID_VIEW_WORD_WRAP).checked, 1);
    // The long line takes several rows, on the side without it as well.
    EXPECT_GT(leftView->GetWrapRowCount(), leftView->GetLineCount());
    EXPECT_EQ(leftView->GetWrapRowCount(), rightView->GetWrapRowCount());

    ASSERT_TRUE(Run(ID_VIEW_WORD_WRAP));
    EXPECT_FALSE(leftView->IsWordWrap());
    EXPECT_FALSE(rightView->IsWordWrap());
    EXPECT_EQ(settings.GeneralWordWrapFlag, 0u);
    EXPECT_EQ(leftView->GetWrapRowCount(), leftView->GetLineCount());
}

// With word wrap stored in the options, a new tab opens wrapped: both views, in step,
// the menu checked, the shared horizontal bar disabled; the command then unwraps.
TEST_F(DiffFrameAlignTest, WordWrapStoredInTheOptionsOpensBothViewsWrapped)
{
    settings.GeneralWordWrapFlag = 1;
    const std::string longLine(400, 'w');
    Open("short\n" + longLine + "\nend\n", "short\nother\nend\n");
    ASSERT_TRUE(doc->GetWordWrap());
    EXPECT_TRUE(leftView->IsWordWrap());
    EXPECT_TRUE(rightView->IsWordWrap());
    EXPECT_EQ(Update(ID_VIEW_WORD_WRAP).checked, 1);
    EXPECT_GT(leftView->GetWrapRowCount(), leftView->GetLineCount());
    EXPECT_EQ(leftView->GetWrapRowCount(), rightView->GetWrapRowCount());
    for (CCodeMergeView* view : {leftView, rightView}) {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        view->GetScrollInfo(SB_HORZ, &si, SIF_RANGE | SIF_PAGE | SIF_POS);
        EXPECT_EQ(si.nMax, 0) << (view == leftView ? "left" : "right");
        EXPECT_EQ(si.nPos, 0) << (view == leftView ? "left" : "right");
    }
    ASSERT_TRUE(Run(ID_VIEW_WORD_WRAP));
    EXPECT_FALSE(leftView->IsWordWrap());
    EXPECT_FALSE(rightView->IsWordWrap());
    EXPECT_EQ(leftView->GetWrapRowCount(), leftView->GetLineCount());
}

// Edits change rows under a wrapped compare: copying everything across, and undoing
// it, leave every line with the wrap rows a fresh table gives it, and the top row on
// its line, instead of the rows of lines that stood there before.
TEST_F(DiffFrameAlignTest, WrapRowsFollowEditsThatMoveRows)
{
    std::string left, right;
    for (int i = 0; i < 40; ++i) {
        std::string words;
        for (int w = 0; w < 10 + (i * 7) % 50; ++w)
            words += "word" + std::to_string(w) + " ";
        left += "line " + std::to_string(i) + " " + words + "\n";
        if (i % 4 != 1)
            right += "line " + std::to_string(i) + (i % 5 == 0 ? " changed" : "") + " " + words + "\n";
    }
    Open(left, right);
    ASSERT_TRUE(Run(ID_VIEW_WORD_WRAP));
    auto wrapRows = [&](CCodeMergeView* view) {
        std::vector<int> rows;
        for (int line = 0; line < view->GetLineCount(); ++line)
            rows.push_back(view->GetFirstWrapRow(line) * 1000 + view->GetExtraWrapRowCount(line));
        return rows;
    };
    auto expectFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        ui().Pump();
        const std::vector<int> shown[2] = {wrapRows(leftView), wrapRows(rightView)};
        const int top[2] = {leftView->GetTopWrapRow(), rightView->GetTopWrapRow()};
        doc->FreeWrapTable();
        for (int side : {0, 1}) {
            CCodeMergeView* view = View(side);
            EXPECT_EQ(shown[side], wrapRows(view)) << "side " << side;
            EXPECT_EQ(top[side], view->GetFirstWrapRow(view->CVxTextView::GetTopLine())) << "side " << side;
        }
    };
    ASSERT_GT(doc->GetDiffPairCount(), 0);
    doc->CopyAllExceptDiffmarks(true, false, false);
    expectFresh("copy all to the right");
    CPoint at;
    ASSERT_TRUE(doc->GetRightBuffer()->Undo(at));
    expectFresh("undo");
}

// No wrapped row is wider than the narrower view, also after the tab changed its size:
// a row wider than its view has its end cut off on screen.
TEST_F(DiffFrameAlignTest, WrappedRowsFitTheNarrowerViewAfterEveryResize)
{
    std::string left, right;
    for (int i = 0; i < 30; ++i) {
        std::string words;
        for (int w = 0; w < 60; ++w)
            words += (i % 3 == 0 && w == 30) ? "changed " : "word ";
        left += "line " + std::to_string(i) + " " + words + "\n";
        right += "line " + std::to_string(i) + (i % 3 == 0 ? " " + words : std::string()) + "\n";
    }
    Open(left, right);
    ASSERT_TRUE(Run(ID_VIEW_WORD_WRAP));
    for (int width : {900, 600, 1100, 700}) {
        SCOPED_TRACE("tab width " + std::to_string(width));
        frame->MoveWindow(0, 0, width, 500);
        ui().Pump();
        const int columns =
            std::min(leftView->CVxTextView::GetVisibleColumnCount(), rightView->CVxTextView::GetVisibleColumnCount());
        ASSERT_GT(columns, 10);
        for (CCodeMergeView* view : {leftView, rightView})
            for (int line = 0; line < view->GetLineCount(); ++line) {
                const int rows = view->GetExtraWrapRowCount(line) + 1;
                const int first = view->GetFirstWrapRow(line);
                for (int k = 0; k < rows; ++k)
                    ASSERT_LE(view->GetWrapRowLength(CPoint(0, first + k), line), columns)
                        << (view == leftView ? "left" : "right") << " line " << line << " row " << k;
            }
        EXPECT_EQ(leftView->GetWrapRowCount(), rightView->GetWrapRowCount());
    }
}

TEST_F(DiffFrameAlignTest, AlignLineJoinsTheRowPickedInTheOtherView)
{
    // "x" and "y" would not be paired by the compare; the user pairs them.
    Open("a\nx\nb\nc\n", "a\nb\ny\nc\n");
    ASSERT_NE(RowOfLine(0, 1), RowOfLine(1, 2));
    PutCaret(0, RowOfLine(0, 1));
    TestCmdUI before = Update(ID_COMPARE_ALIGN_LINE);
    EXPECT_TRUE(before.enabled);
    EXPECT_EQ(before.text, CString(L"Align Line to..."));
    ASSERT_TRUE(Run(ID_COMPARE_ALIGN_LINE));
    EXPECT_TRUE(doc->IsWaitingForSecondAnchor());
    EXPECT_EQ(Update(ID_COMPARE_ALIGN_LINE).text, CString(L"Cancel manual alignment"));

    // The pointer over either view is a hand while the second line is wanted.
    auto pointer = [&](int side) {
        View(side)->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(View(side)->m_hWnd),
                                MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND);
    EXPECT_EQ(pointer(0), hand);
    EXPECT_EQ(pointer(1), hand);

    // A click in the first view only says what to do.
    ClickUp(0);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_NE(answers.asked[0].Find(L"Click a line on the other side"), -1);
    EXPECT_TRUE(doc->IsWaitingForSecondAnchor());

    PutCaret(1, RowOfLine(1, 2));
    ClickUp(1);
    EXPECT_FALSE(doc->IsWaitingForSecondAnchor());
    const int joined = RowOfLine(0, 1);
    EXPECT_NE(joined, -1);
    EXPECT_EQ(joined, RowOfLine(1, 2));
    // The texts are untouched: alignment only pairs rows.
    EXPECT_EQ(TextOf(doc->GetLeftBuffer()), "a\nx\nb\nc");
    EXPECT_EQ(TextOf(doc->GetRightBuffer()), "a\nb\ny\nc");
    EXPECT_EQ(Update(ID_COMPARE_ALIGN_LINE).text, CString(L"Align Line to..."));
    EXPECT_NE(pointer(1), hand) << "the hand goes with the alignment";
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(DiffFrameAlignTest, AligningALineWithALaterOneRepaintsBothViewsAndShowsEachLineOnce)
{
    // The lines after the picked one are paired with the lines after the other pick; the
    // lines between the two picks on the other side stand alone. No line shows twice.
    const std::string sampleLeft = ReadText(DYVEX_TEST_DATA_DIR "/../../data/sample/file1.c");
    const std::string sampleRight = ReadText(DYVEX_TEST_DATA_DIR "/../../data/sample/file2.c");
    ASSERT_FALSE(sampleLeft.empty());
    const struct {
        const char* name;
        std::string left;
        std::string right;
        bool code;
        int leftLine;
        int rightLine;
        int copyRightLineFirst;  // a right line copied to the left before (-1: none)
    } cases[] = {
        {"text lines", "top\nhead one\nbody a\nbody b\nbody c\nbody d\ntail\n",
         "top\nhead two\nbody a\nbody b\nbody c\nbody d\ntail\n", false, 1, 4, -1},
        // A function's head picked for a line inside the renamed function it is paired with.
        {"a renamed function", sampleLeft, sampleRight, true, 131, 169, -1},
        {"a renamed function after a line was copied", sampleLeft, sampleRight, true, 131, 169, 172},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.left, c.right, c.code);
        if (c.copyRightLineFirst >= 0) {
            PutCaret(1, RowOfLine(1, c.copyRightLineFirst));
            ASSERT_TRUE(Run(CCodeMergeView::kIdCopyLinesToLeftKey));
        }
        PutCaret(0, RowOfLine(0, c.leftLine));
        ASSERT_TRUE(Run(ID_COMPARE_ALIGN_LINE));
        PutCaret(1, RowOfLine(1, c.rightLine));
        ClickUp(1);
        ASSERT_FALSE(doc->IsWaitingForSecondAnchor());
        EXPECT_EQ(RowOfLine(0, c.leftLine), RowOfLine(1, c.rightLine));
        // Both views show the new rows everywhere: what they show now is what a paint of
        // the whole view gives. (The first case's join takes the rows past nine, which
        // widens the line numbers above the joined rows too.)
        for (int side = 0; side < 2; ++side)
            EXPECT_EQ(StalePixels(side), 0) << "pixels left from before the alignment, side " << side;
        for (int side = 0; side < 2; ++side) {
            std::vector<int> shown;
            for (int row = 0; row < View(side)->GetLineCount(); ++row) {
                const int line = View(side)->ConvertLineIndex(row, true, true);
                if (line >= 0)
                    shown.push_back(line);
            }
            const CCodeTextBuffer* buffer = side == 0 ? doc->GetLeftBuffer() : doc->GetRightBuffer();
            std::vector<int> each(static_cast<size_t>(buffer->GetTextLineCount()));
            for (size_t i = 0; i < each.size(); ++i)
                each[i] = static_cast<int>(i);
            EXPECT_EQ(shown, each) << "side " << side;
        }
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

// An edit that takes the rows past a power of ten widens the line numbers: the rows
// above the edit move as well and are painted again, in both views, whichever is edited.
TEST_F(DiffFrameAlignTest, AnEditThatWidensTheLineNumbersRepaintsTheRowsAboveIt)
{
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left edited" : "right edited");
        Open("l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9", "l1\nl2\nl3\nl4\nx5\nl6\nl7\nl8\nl9");
        ASSERT_EQ(View(side)->GetLineCount(), 9);
        const int narrow = View(side)->GetMarginWidth();
        for (int each = 0; each < 2; ++each)
            ASSERT_EQ(StalePixels(each), 0);
        View(side)->SetFocus();
        CPoint end(2, 8);
        View(side)->CBaseMergeView::SetCursorPos(end, true);
        ui().Pump();
        ui().Key(Key::Return, 0, L"\r");
        ui().Pump();
        ASSERT_EQ(View(side)->GetLineCount(), 10);
        ASSERT_GT(View(side)->GetMarginWidth(), narrow);
        for (int each = 0; each < 2; ++each)
            EXPECT_EQ(StalePixels(each), 0) << "pixels left from before the edit, side " << each;
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

TEST_F(DiffFrameAlignTest, AlignLineAgainCancelsAndARowWithoutTextIsRefused)
{
    Open("a\nx\nb\nc\n", "a\nb\ny\nc\n");
    PutCaret(0, RowOfLine(0, 1));
    ASSERT_TRUE(Run(ID_COMPARE_ALIGN_LINE));
    ASSERT_TRUE(Run(ID_COMPARE_ALIGN_LINE));
    EXPECT_FALSE(doc->IsWaitingForSecondAnchor());
    // Once cancelled, a click in the other view is an ordinary click.
    ClickUp(1);
    EXPECT_TRUE(answers.asked.empty());

    ASSERT_TRUE(Run(ID_COMPARE_ALIGN_LINE));
    // The right view's row beside the left-only "x" has no line of its own.
    const int gap = RowOfLine(0, 1);
    ASSERT_EQ(rightView->ConvertLineIndex(gap, true, true), -1);
    PutCaret(1, gap);
    ClickUp(1);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0], CString(L"Should click a real line."));
    EXPECT_TRUE(doc->IsWaitingForSecondAnchor());
}

TEST_F(DiffFrameAlignTest, AlignToSameNameNeedsASectionAtTheCaret)
{
    Open(kLeftCode, kRightCode, true);
    PutCaret(0, 0);
    EXPECT_TRUE(Update(ID_COMPARE_ALIGN_TO_SAME_NAME).enabled);
    // Sections of one name are paired already: nothing to align, the user is told.
    ASSERT_TRUE(Run(ID_COMPARE_ALIGN_TO_SAME_NAME));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0], CString(L"The sameName section has been aligned."));

    Open("x\ny\n", "x\nz\n");
    PutCaret(0, 0);
    EXPECT_FALSE(Update(ID_COMPARE_ALIGN_TO_SAME_NAME).enabled);
}

} // namespace

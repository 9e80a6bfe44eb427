// Caret, selection, coordinates, scrolling and word wrap, driven through keys, mouse
// and wheel input on a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/test/UiTestHarness.h"
#include "text/ui/VxTextView.h"
#include "ViewTestSupport.h"

using namespace dyvex::test;

namespace {

class CaretFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        view.DetachBuffer();
        if (view.m_hWnd)
            view.DestroyWindow();
        ui->Pump();
    }
    void Open(std::initializer_list<const wchar_t*> lines, int width = 400, int height = 160)
    {
        FillBuffer(buffer, lines);
        ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0));
        view.AttachBuffer(&buffer);
        view.SetFocus();
        ui->Pump();
    }
    CPoint Caret() const { return view.GetCursorPos(); }
    CPoint Sel(bool end)
    {
        CPoint s, e;
        view.GetSelection(s, e);
        return end ? e : s;
    }
    UiTestHarness* ui = &UiTestHarness::Get();
    IdentityRows rows;
    CBaseTextBuffer buffer;
    CVxTextView view;
};

struct KeyStep {
    int key;
    UINT mods;
};

} // namespace

TEST_F(CaretFixture, KeySequencesLeaveTheCaretAndSelectionTheTableGives)
{
    Open({L"int main(void)", L"    indented line", L"", L"short", L"a much longer line here"});
    struct Case {
        const char* name;
        std::vector<KeyStep> keys;
        CPoint caret, selStart, selEnd;
    };
    const Case cases[] = {
        {"right twice", {{kKeyRight, 0}, {kKeyRight, 0}}, {2, 0}, {2, 0}, {2, 0}},
        {"end then right wraps to next line", {{kKeyEnd, 0}, {kKeyRight, 0}}, {0, 1}, {0, 1}, {0, 1}},
        {"left at start stays", {{kKeyLeft, 0}}, {0, 0}, {0, 0}, {0, 0}},
        {"shift+right selects", {{kKeyRight, kShift}, {kKeyRight, kShift}, {kKeyRight, kShift}}, {3, 0}, {0, 0}, {3, 0}},
        {"left collapses to the start", {{kKeyEnd, 0}, {kKeyLeft, kShift}, {kKeyLeft, kShift}, {kKeyLeft, 0}},
         {12, 0}, {12, 0}, {12, 0}},
        {"ctrl+right word by word", {{kKeyRight, kCtrl}, {kKeyRight, kCtrl}}, {8, 0}, {8, 0}, {8, 0}},
        {"ctrl+shift+left to word start", {{kKeyEnd, 0}, {kKeyLeft, kCtrl | kShift}}, {13, 0}, {13, 0}, {14, 0}},
        {"home goes to the first non-blank, then the row start",
         {{kKeyDown, 0}, {kKeyEnd, 0}, {kKeyHome, 0}}, {4, 1}, {4, 1}, {4, 1}},
        {"second home", {{kKeyDown, 0}, {kKeyEnd, 0}, {kKeyHome, 0}, {kKeyHome, 0}}, {0, 1}, {0, 1}, {0, 1}},
        {"down keeps the ideal column over a short line",
         {{kKeyDown, 0}, {kKeyEnd, 0}, {kKeyDown, 0}, {kKeyDown, 0}, {kKeyDown, 0}, {kKeyDown, 0}},
         {17, 4}, {17, 4}, {17, 4}},
        {"ctrl+end", {{kKeyEnd, kCtrl}}, {23, 4}, {23, 4}, {23, 4}},
        {"ctrl+shift+home from the end", {{kKeyEnd, kCtrl}, {kKeyHome, kCtrl | kShift}}, {0, 0}, {0, 0}, {23, 4}},
        {"shift+down then up", {{kKeyDown, kShift}, {kKeyDown, kShift}, {kKeyUp, kShift}}, {0, 1}, {0, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        // Back to the start without a selection.
        ui->Key(kKeyHome, kCtrl);
        for (const KeyStep& k : c.keys)
            ui->Key(k.key, k.mods);
        EXPECT_EQ(Caret(), c.caret) << c.name;
        EXPECT_EQ(Sel(false), c.selStart) << c.name;
        EXPECT_EQ(Sel(true), c.selEnd) << c.name;
    }
}

TEST_F(CaretFixture, CtrlUpAndDownScrollWithoutMovingTheCaret)
{
    std::vector<std::wstring> many;
    FillBufferN(buffer, 100, [](int i, CString& s) {
        s.Format(L"%d", i);
        return s.GetString();
    });
    ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 150), nullptr, 0));
    view.AttachBuffer(&buffer);
    view.SetFocus();
    ui->Pump();
    ui->Key(kKeyDown, kCtrl);
    ui->Key(kKeyDown, kCtrl);
    EXPECT_EQ(view.GetTopLine(), 2);
    EXPECT_EQ(Caret(), CPoint(0, 0));
    ui->Key(kKeyUp, kCtrl);
    EXPECT_EQ(view.GetTopLine(), 1);
    // The wheel: a notch is three rows, and never past the last page.
    ui->Wheel(view, CPoint(50, 50), -120);
    EXPECT_EQ(view.GetTopLine(), 4);
    ui->Wheel(view, CPoint(50, 50), 120);
    EXPECT_EQ(view.GetTopLine(), 1);
    for (int i = 0; i < 50; ++i)
        ui->Wheel(view, CPoint(50, 50), -120);
    EXPECT_EQ(view.GetTopLine(), 100 - view.GetVisibleLineCount());
    // Page down near the end puts the caret on the last row.
    ui->Key(kKeyEnd, kCtrl);
    EXPECT_EQ(Caret(), CPoint(2, 99));
}

TEST_F(CaretFixture, SelectionBoundsAndContainment)
{
    Open({L"abcdef", L"ghijkl", L"mnopqr"});
    view.SetSelection(CPoint(4, 1), CPoint(2, 0));
    view.UpdateOrderedSelection();
    EXPECT_TRUE(view.IsInsideSelection(CPoint(2, 0)));
    EXPECT_FALSE(view.IsInsideSelection(CPoint(4, 1)));
    EXPECT_TRUE(view.IsInsideSelection(CPoint(0, 1)));
    EXPECT_FALSE(view.IsInsideSelection(CPoint(1, 0)));
    EXPECT_FALSE(view.IsInsideSelection(CPoint(0, 2)));
    CString text;
    view.GetTextRange(CPoint(2, 0), CPoint(4, 1), text);
    EXPECT_STREQ(text.GetString(), (std::wstring(L"cdef") + buffer.GetLineEndString() + L"ghij").c_str());
    // Select All leaves the anchor.
    view.SetAnchor(CPoint(1, 1));
    view.OnEditSelectAll();
    EXPECT_EQ(view.GetAnchor(), CPoint(1, 1));
    EXPECT_EQ(Sel(true), CPoint(6, 2));
}

TEST_F(CaretFixture, MouseDragsSelectCharactersWordsAndLines)
{
    Open({L"alpha beta gamma", L"delta epsilon", L"zeta"});
    const int h = view.GetLineHeight();
    const int cw = view.GetCharWidth();
    const int left = view.GetMarginWidth() + view.GetMarginGap();
    auto at = [&](int ch, int line) { return CPoint(left + ch * cw + 1, line * h + h / 2); };
    // A character drag from the middle of line 0 into line 1.
    ui->Drag(view, at(2, 0), at(5, 1));
    EXPECT_EQ(Sel(false), CPoint(2, 0));
    EXPECT_EQ(Sel(true), CPoint(5, 1));
    EXPECT_EQ(Caret(), CPoint(5, 1));
    // Ctrl: whole words from the anchor's word to the word under the mouse.
    ui->Drag(view, at(7, 0), at(2, 1), MK_LBUTTON, kCtrl);
    EXPECT_EQ(Sel(false), CPoint(6, 0));
    EXPECT_EQ(Sel(true), CPoint(5, 1));
    // The line-number margin: whole lines down to the start of the line after.
    const CPoint margin(view.GetSelectionMarginWidth() + 2, h / 2);
    ui->Drag(view, margin, CPoint(margin.x, h + h / 2));
    EXPECT_EQ(Sel(false), CPoint(0, 0));
    EXPECT_EQ(Sel(true), CPoint(0, 2));
    // The selection margin itself ignores the press.
    const CPoint before = Caret();
    ui->Click(view, CPoint(2, 2 * h + 2));
    EXPECT_EQ(Caret(), before);
    // A double click selects the word.
    ui->DoubleClick(view, at(8, 1));
    EXPECT_EQ(Sel(false), CPoint(6, 1));
    EXPECT_EQ(Sel(true), CPoint(13, 1));
}

TEST_F(CaretFixture, WrapPointsMapBothWaysOnWrappedLinesWithTabs)
{
    Open({L"abcdefghij", L"\tx yyyyyy z", L"", L"end"});
    CWrapTable table;
    table.Build(view.GetLineCount(), 6, view.GetTabSize(), [this](int line, int& length) {
        length = view.GetLineLength(line);
        return view.GetLineChars(line);
    });
    view.SetWordWrap(true, &table);
    // Line 0: rows "abcdef" "ghij"; line 1: "\tx " (tab to 4, x, blank) "yyyyyy" " z".
    struct Case {
        CPoint text;
        CPoint wrap;
        int rowStart;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, 0},  {{5, 0}, {5, 0}, 0},  {{6, 0}, {0, 1}, 6},  {{10, 0}, {4, 1}, 6},
        {{0, 1}, {0, 2}, 0},  {{3, 1}, {0, 3}, 3},  {{9, 1}, {0, 4}, 9},  {{11, 1}, {2, 4}, 9},
        {{0, 2}, {0, 5}, 0},  {{2, 3}, {2, 6}, 0},
    };
    ASSERT_EQ(view.GetWrapRowCount(), 7);
    for (const Case& c : cases) {
        CPoint wrap;
        EXPECT_EQ(view.TextPointToWrapPoint(c.text, wrap), c.rowStart) << c.text.x << "," << c.text.y;
        EXPECT_EQ(wrap, c.wrap) << c.text.x << "," << c.text.y;
        CPoint back;
        view.WrapRowToTextPoint(c.wrap, back);
        EXPECT_EQ(back, c.text) << c.wrap.x << "," << c.wrap.y;
    }
    // Columns count from the row start; tabs from the line start.
    EXPECT_EQ(view.CharPosToColumn(1, 1), 4);
    EXPECT_EQ(view.CharPosToColumn(1, 4), 1);
    // Down from the first row keeps the column on the wrap rows.
    ui->Key(kKeyHome, kCtrl);
    ui->Key(kKeyRight, 0);
    ui->Key(kKeyRight, 0);
    ui->Key(kKeyDown, 0);
    EXPECT_EQ(Caret(), CPoint(8, 0));
    ui->Key(kKeyDown, 0);
    EXPECT_EQ(Caret(), CPoint(0, 1)); // inside the tab: after it would be column 4
    // End on a row that is not the last puts the caret where the next row starts.
    ui->Key(kKeyHome, kCtrl);
    ui->Key(kKeyEnd, 0);
    EXPECT_EQ(Caret(), CPoint(6, 0));
    // A click on the second row of line 1 lands on its characters.
    const int h = view.GetLineHeight();
    const int cw = view.GetCharWidth();
    const int left = view.GetMarginWidth() + view.GetMarginGap();
    ui->Click(view, CPoint(left + 2 * cw + 1, 3 * h + h / 2));
    EXPECT_EQ(Caret(), CPoint(5, 1));
    view.SetWordWrap(false, nullptr);
}

// A table shared with another view gives a line the rows of the other side's wrapped
// text: rows past this side's own breaks are empty and start at the line's end.
class PaddedRows : public IWrapRowSource {
public:
    // Per line: the rows the line takes and this side's own breaks.
    struct Line {
        int extra;
        std::vector<int> breaks;
        int length;
    };
    explicit PaddedRows(std::vector<Line> lines) : m_lines(std::move(lines)) {}
    int GetFirstWrapRow(int line) override
    {
        int row = 0;
        for (int i = 0; i < line && i < static_cast<int>(m_lines.size()); ++i)
            row += 1 + m_lines[static_cast<size_t>(i)].extra;
        return row;
    }
    int GetExtraWrapRowCount(int line) override { return m_lines[static_cast<size_t>(line)].extra; }
    int GetWrapRowStart(int line, int k) override
    {
        const Line& l = m_lines[static_cast<size_t>(line)];
        return k < static_cast<int>(l.breaks.size()) ? l.breaks[static_cast<size_t>(k)] : l.length;
    }

private:
    std::vector<Line> m_lines;
};

// The caret on a line shorter than its rows stands on the row its text is drawn on,
// not on the empty rows below it, and Down goes on past those rows to the next line.
TEST_F(CaretFixture, TheCaretOnAShortLineOfATallRowBlockStaysOnItsText)
{
    Open({L"abc", L"abcdefghij", L"xy"});
    // Line 0 is short beside two rows of the other side; line 1 wraps at 6 beside
    // three rows; line 2 is one row.
    PaddedRows rows({{2, {}, 3}, {2, {6}, 10}, {0, {}, 2}});
    view.SetWordWrap(true, &rows);
    ASSERT_EQ(view.GetWrapRowCount(), 7);
    struct Case {
        CPoint text;
        CPoint wrap;
        int rowStart;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, 0}, {{2, 0}, {2, 0}, 0}, {{3, 0}, {3, 0}, 0},   // the line's end: still its row
        {{5, 1}, {5, 3}, 0}, {{6, 1}, {0, 4}, 6}, {{10, 1}, {4, 4}, 6}, // the wrapped row's end
        {{2, 2}, {2, 6}, 0},
    };
    for (const Case& c : cases) {
        CPoint wrap;
        EXPECT_EQ(view.TextPointToWrapPoint(c.text, wrap), c.rowStart) << c.text.x << "," << c.text.y;
        EXPECT_EQ(wrap, c.wrap) << c.text.x << "," << c.text.y;
    }
    // End on the short line leaves the caret bar on the line's own row.
    ui->Key(kKeyHome, kCtrl);
    ui->Key(kKeyEnd, 0);
    ui->Pump();
    EXPECT_EQ(Caret(), CPoint(3, 0));
    EXPECT_EQ(CWnd::GetCaretPos().y, 0);
    // Down goes past the empty rows to the next line, and Up comes back.
    ui->Key(kKeyDown, 0);
    EXPECT_EQ(Caret().y, 1);
    ui->Key(kKeyDown, 0);
    EXPECT_EQ(Caret(), CPoint(9, 1)) << "the wrapped line's second row";
    ui->Key(kKeyDown, 0);
    EXPECT_EQ(Caret().y, 2);
    ui->Key(kKeyUp, 0);
    EXPECT_EQ(Caret().y, 1);
    ui->Key(kKeyUp, 0);
    ui->Key(kKeyUp, 0);
    EXPECT_EQ(Caret().y, 0);
    // A click on an empty row puts the caret at the end of the line above it, drawn on
    // that line's row.
    const int h = view.GetLineHeight();
    ui->Click(view, CPoint(view.GetMarginWidth() + view.GetMarginGap() + 2, h + h / 2));
    EXPECT_EQ(Caret(), CPoint(3, 0));
    EXPECT_EQ(CWnd::GetCaretPos().y, 0);
    view.SetWordWrap(false, nullptr);
}

// The caret bar stands where the text point is: at the text's left edge on column 0,
// whichever side the margin is on.
TEST_F(CaretFixture, TheCaretStandsAtItsTextPointWhicheverSideTheMarginIs)
{
    Open({L"typedef struct {", L"x"});
    for (const bool marginLeft : {true, false}) {
        SCOPED_TRACE(marginLeft ? "margin left" : "margin right");
        view.SetMarginOnLeft(marginLeft);
        for (const int column : {0, 8, 16}) {
            SCOPED_TRACE(column);
            view.MoveCursorTo(CPoint(column, 0), true, true, false, false);
            ui->Pump();
            const CPoint expected = view.TextPointToClient(CPoint(column, 0));
            const CPoint at = CWnd::GetCaretPos();
            EXPECT_LE(at.x, expected.x);
            EXPECT_GE(at.x, expected.x - 3);
            EXPECT_EQ(at.y, expected.y);
        }
    }
}

// A scroll-bar scroll takes the caret with its text, as a sideways one does, rather
// than leaving it drawn where it stood over whatever text came there.
TEST_F(CaretFixture, AVerticalBarScrollTakesTheCaretWithItsText)
{
    FillBufferN(buffer, 60, [](int, CString&) { return L"some line"; });
    ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 160), nullptr, 0));
    view.AttachBuffer(&buffer);
    view.SetFocus();
    view.MoveCursorTo(CPoint(2, 3), true, true, false, false);
    ui->Pump();
    ASSERT_EQ(CWnd::GetCaretPos().y, view.TextPointToClient(CPoint(2, 3)).y);
    for (UINT code : {SB_LINEDOWN, SB_LINEDOWN, SB_PAGEDOWN, SB_LINEUP, SB_TOP}) {
        SCOPED_TRACE(code);
        view.SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
        ui->Pump();
        EXPECT_EQ(CWnd::GetCaretPos().y, view.TextPointToClient(CPoint(2, 3)).y);
        EXPECT_EQ(Caret(), CPoint(2, 3)) << "the caret keeps its text point";
    }
}

// Holding the button below the view keeps scrolling on the drag timer and the selection
// follows the text under the pointer; above the view it scrolls back. Releasing outside
// ends the drag and the timer.
TEST_F(CaretFixture, DraggingOutsideTheViewScrollsAndExtendsTheSelection)
{
    FillBufferN(buffer, 60, [](int i, CString& scratch) -> const wchar_t* {
        scratch.Format(L"line %d", i);
        return scratch;
    });
    ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 160), nullptr, 0));
    view.AttachBuffer(&buffer);
    view.SetFocus();
    ui->Pump();
    const int h = view.GetLineHeight();
    const int left = view.GetMarginWidth() + view.GetMarginGap();
    const CPoint start(left + 2 * view.GetCharWidth() + 1, h / 2);
    ui->MouseDown(view, start);
    const CPoint below(start.x, 160 + 2 * h);  // more than a line below: fast scrolling
    ui->MouseMove(view, below, MK_LBUTTON);
    EXPECT_EQ(view.GetTopLine(), 0);
    ui->AdvanceClock(300);
    const int top = view.GetTopLine();
    EXPECT_GT(top, 0);
    EXPECT_EQ(Sel(false), CPoint(2, 0));
    EXPECT_GE(Sel(true).y, top + 160 / h - 1);
    ui->AdvanceClock(300);
    EXPECT_GT(view.GetTopLine(), top);
    // Back above the view: the view scrolls up again.
    const int lowest = view.GetTopLine();
    ui->MouseMove(view, CPoint(start.x, -h / 2), MK_LBUTTON);
    ui->AdvanceClock(300);
    EXPECT_LT(view.GetTopLine(), lowest);
    ui->MouseUp(view, CPoint(start.x, -h / 2));
    const int settled = view.GetTopLine();
    ui->AdvanceClock(1000);
    EXPECT_EQ(view.GetTopLine(), settled);
    EXPECT_EQ(Sel(false), CPoint(2, 0));
    EXPECT_EQ(Caret().y, Sel(true).y);
}

// What a user sees of a painted view, read back as pixels: margin, gap, selection,
// tab widths, white-space marks, a syntax-coloured keyword, and lines of only ignored
// tokens drawn as unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/LanguageLookup.h"
#include "parse/Token.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/test/UiTestHarness.h"
#include "text/ui/LexBlocks.h"
#include "text/ui/VxTextView.h"
#include "ViewTestSupport.h"

using namespace dyvex::test;

namespace {

const COLORREF kEmpty = RGB(255, 255, 255);
const COLORREF kBack = RGB(250, 250, 240);
const COLORREF kText = RGB(0, 0, 0);
const COLORREF kMargin = RGB(200, 200, 200);
const COLORREF kSel = RGB(0, 0, 255);
const COLORREF kKeyword = RGB(255, 0, 0);
const COLORREF kSelText = RGB(255, 255, 0);
const int kKeywordIndex = 50;

class CppKeywords : public ILanguageLookup {
public:
    CppKeywords() : m_record(L"C/C++")
    {
        m_record.languageId = LANG_CPP;
        m_record.keywords.emplace(L"int", KC_DATATYPE);
        SetLanguageLookup(this);
    }
    ~CppKeywords() override { SetLanguageLookup(nullptr); }
    const TLanguageRecord* FindFileType(TLanguageId id) const override
    {
        return id == LANG_CPP ? &m_record : nullptr;
    }

private:
    TLanguageRecord m_record;
};

class ColouredView : public CVxTextView {
public:
    COLORREF GetColorByIndex(int index) override
    {
        switch (index) {
        case 0: return kEmpty;
        case 1: return kBack;
        case 2: return kText;
        case 3: return kMargin;
        case 4: return kSel;
        case kColorSelectionText: return selectionText;
        case kKeywordIndex: return kKeyword;
        default: return kText;
        }
    }
    DWORD ParseLineBlocks(DWORD previous, int, const wchar_t* chars, int length, TTextBlock* blocks,
                          int& count) override
    {
        return LexLineBlocks(LANG_CPP, previous, chars, length, blocks, count,
                             [](TTokenType type, int, void*) {
                                 TBlockColor c;
                                 if (type == TT_KEYWORD) {
                                     c.textColor = kKeywordIndex;
                                     c.hasTextColor = true;
                                 }
                                 return c;
                             },
                             nullptr);
    }
    COLORREF selectionText = kSelText;
};

class DrawFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        view.DetachBuffer();
        if (view.m_hWnd)
            view.DestroyWindow();
        ui->Pump();
    }
    void Open(std::initializer_list<const wchar_t*> lines)
    {
        FillBuffer(buffer, lines);
        ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
        view.AttachBuffer(&buffer);
        view.SetFocus();
        ui->Pump();
        h = view.GetLineHeight();
        cw = view.GetCharWidth();
        left = view.GetMarginWidth() + view.GetMarginGap();
    }
    Pixels Paint()
    {
        view.Invalidate();
        ui->Pump();
        return ui->Surface(view);
    }
    // Whether any pixel of the cells [first, last) of a line has the colour.
    static bool CellsHold(const Pixels& p, int x0, int y0, int w, int hh, COLORREF c)
    {
        for (int y = y0; y < y0 + hh; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (p.At(x, y) == c)
                    return true;
        return false;
    }
    // Whether any pixel of the area is ink: neither the line background nor empty.
    static bool Inked(const Pixels& p, int x0, int y0, int w, int hh)
    {
        for (int y = y0; y < y0 + hh; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (p.At(x, y) != kBack && p.At(x, y) != kEmpty)
                    return true;
        return false;
    }
    int CellX(int column) const { return left + column * cw; }
    UiTestHarness* ui = &UiTestHarness::Get();
    IdentityRows rows;
    CppKeywords keywords;
    CBaseTextBuffer buffer;
    ColouredView view;
    int h = 0, cw = 0, left = 0;
};

} // namespace

TEST_F(DrawFixture, MarginGapAndTheAreaBelowTheText)
{
    Open({L"x"});
    const Pixels p = Paint();
    EXPECT_EQ(p.At(2, 2), kMargin);                           // the selection margin
    EXPECT_EQ(p.At(view.GetMarginWidth() + 1, 2), kBack);     // the gap strip
    EXPECT_EQ(p.At(CellX(10), h / 2), kEmpty);                // right of the text, no fill
    EXPECT_EQ(p.At(CellX(10), 3 * h + 1), kEmpty);            // rows below the last line
    EXPECT_EQ(p.At(view.GetMarginWidth() + 1, 3 * h + 1), kBack);
}

TEST_F(DrawFixture, ASelectedRangeHasTheSelectionBackground)
{
    Open({L"abcdef", L"", L"ghi"});
    view.SetSelection(CPoint(1, 0), CPoint(0, 2));
    const Pixels p = Paint();
    EXPECT_NE(p.At(CellX(0), 0), kSel);
    EXPECT_EQ(p.At(CellX(1), 0), kSel);
    EXPECT_EQ(p.At(CellX(5) + cw - 1, 0), kSel);
    // The selected line end is one character cell, then the tail as usual.
    EXPECT_EQ(p.At(CellX(6), 1), kSel);
    EXPECT_EQ(p.At(CellX(7) + 1, 1), kEmpty);
    // A selected empty line shows one cell.
    EXPECT_EQ(p.At(CellX(0) + 1, h + 1), kSel);
    EXPECT_EQ(p.At(CellX(1) + 1, h + 1), kEmpty);
    // The line where the selection ends is not selected from its end on.
    EXPECT_NE(p.At(CellX(0), 2 * h), kSel);
}

TEST_F(DrawFixture, SelectedTextTakesTheSelectionTextColour)
{
    // A keyword inside the selection is drawn in the selection's text colour, not its
    // syntax colour, which may be unreadable on the selection.
    Open({L"int value;"});
    view.SetSelection(CPoint(0, 0), CPoint(3, 0));
    const Pixels p = Paint();
    EXPECT_TRUE(CellsHold(p, CellX(0), 0, 3 * cw, h, kSelText));
    EXPECT_FALSE(CellsHold(p, CellX(0), 0, 3 * cw, h, kKeyword));
    EXPECT_FALSE(CellsHold(p, CellX(4), 0, 5 * cw, h, kSelText)); // outside the selection
    // A view whose selection colour leaves the syntax colours readable keeps them.
    view.selectionText = CLR_NONE;
    const Pixels kept = Paint();
    EXPECT_TRUE(CellsHold(kept, CellX(0), 0, 3 * cw, h, kKeyword));
    EXPECT_TRUE(CellsHold(kept, CellX(0), 0, 3 * cw, h, kSel));
}

TEST_F(DrawFixture, ThePlainViewDrawsSelectedTextInTheSystemHighlightColours)
{
    CBaseTextBuffer plainBuffer;
    FillBuffer(plainBuffer, {L"abc"});
    CVxTextView plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
    plain.AttachBuffer(&plainBuffer);
    plain.SetFocus();
    plain.SetSelection(CPoint(0, 0), CPoint(3, 0));
    plain.Invalidate();
    const Pixels p = ui->Surface(plain);
    const int x0 = plain.GetMarginWidth() + plain.GetMarginGap();
    EXPECT_TRUE(CellsHold(p, x0, 0, 3 * plain.GetCharWidth(), plain.GetLineHeight(), GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_TRUE(CellsHold(p, x0, 0, 3 * plain.GetCharWidth(), plain.GetLineHeight(), GetSysColor(COLOR_HIGHLIGHTTEXT)));
    EXPECT_FALSE(CellsHold(p, x0, 0, 3 * plain.GetCharWidth(), plain.GetLineHeight(), GetSysColor(COLOR_WINDOWTEXT)));
    plain.DetachBuffer();
    plain.DestroyWindow();
    ui->Pump();
}

TEST_F(DrawFixture, AttachingABufferRepaintsTheView)
{
    // The view was painted empty before; attaching alone must bring the text.
    ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    ui->Pump();
    FillBuffer(buffer, {L"abc"});
    view.AttachBuffer(&buffer);
    ui->Pump();
    const Pixels p = ui->Surface(view);
    const int x0 = view.GetMarginWidth() + view.GetMarginGap();
    EXPECT_TRUE(CellsHold(p, x0, 0, 3 * view.GetCharWidth(), view.GetLineHeight(), kText));
    // Detaching clears it again.
    view.DetachBuffer();
    ui->Pump();
    EXPECT_FALSE(CellsHold(ui->Surface(view), x0, 0, 3 * view.GetCharWidth(), view.GetLineHeight(), kText));
}

TEST_F(DrawFixture, TheCaretLeavesTheNextGlyphUncovered)
{
    // The caret between "a" and "b" is drawn over the boundary, leaning left: the
    // columns of "b" past its first keep their pixels.
    Open({L"ab"});
    view.MoveCursorTo(CPoint(1, 0), true, true, false, false);
    Paint();
    const Pixels plain = ui->Surface(view);
    const Pixels shown = ui->Grab(view);
    int first = -1, last = -1;
    for (int x = 0; x < plain.width; ++x)
        for (int y = 0; y < h; ++y)
            if (plain.At(x, y) != shown.At(x, y)) {
                first = first < 0 ? x : first;
                last = x;
            }
    ASSERT_GE(first, 0) << "no caret drawn";
    EXPECT_LT(first, CellX(1)) << "the caret starts at or after the boundary";
    EXPECT_LE(last, CellX(1)) << "the caret covers the glyph after it";
}

TEST_F(DrawFixture, ATabReachesTheNextTabStop)
{
    Open({L"\tX", L"ab\tX"});
    const Pixels p = Paint();
    const int t = view.GetTabSize();
    for (int line = 0; line < 2; ++line) {
        // No ink before the tab stop, ink in the cell of X after it.
        EXPECT_FALSE(CellsHold(p, CellX(line == 0 ? 0 : 2), line * h, (t - (line == 0 ? 0 : 2)) * cw, h, kText))
            << line;
        EXPECT_TRUE(CellsHold(p, CellX(t), line * h, cw, h, kText)) << line;
    }
}

TEST_F(DrawFixture, AKeywordIsDrawnInItsSyntaxColour)
{
    Open({L"int value;"});
    const Pixels p = Paint();
    EXPECT_TRUE(CellsHold(p, CellX(0), 0, 3 * cw, h, kKeyword));
    EXPECT_FALSE(CellsHold(p, CellX(4), 0, 5 * cw, h, kKeyword));
    EXPECT_TRUE(CellsHold(p, CellX(4), 0, 5 * cw, h, kText));
    // Without syntax colouring the keyword is plain text.
    view.Options().syntaxColouring = 0;
    const Pixels plain = Paint();
    EXPECT_FALSE(CellsHold(plain, CellX(0), 0, 3 * cw, h, kKeyword));
}

TEST_F(DrawFixture, WhiteSpaceMarksShowOnlyWhenAskedFor)
{
    Open({L"a b\tc"});
    const Pixels off = Paint();
    EXPECT_FALSE(Inked(off, CellX(1), 0, cw, h)); // the blank
    EXPECT_FALSE(Inked(off, CellX(3), 0, cw, h)); // the tab
    view.SetShowWhiteSpace(true);
    const Pixels on = Paint();
    EXPECT_TRUE(Inked(on, CellX(1), 0, cw, h));   // a bullet
    EXPECT_TRUE(Inked(on, CellX(3), 0, cw, h));   // an arrow
    EXPECT_TRUE(Inked(on, CellX(4), 0, cw, h));   // c at the tab stop
    view.SetShowWhiteSpace(false);
}

// The marks stand in for the blanks they show, one column each: the text after them
// keeps its columns, pixel for pixel, whether the marks show or not, so that the caret
// and the selection still fall between its characters.
TEST_F(DrawFixture, TextAfterWhiteSpaceMarksKeepsItsColumns)
{
    Open({L"\t\tab cd", L"  \tx  y"});
    struct Cells {
        int line, first, count;
    };
    // "ab" and "cd" after two tabs, "x" and "y" after blanks and a tab.
    const Cells words[] = {{0, 8, 2}, {0, 11, 2}, {1, 4, 1}, {1, 7, 1}};
    const Pixels off = Paint();
    view.SetShowWhiteSpace(true);
    const Pixels on = Paint();
    view.SetShowWhiteSpace(false);
    ASSERT_TRUE(Inked(on, CellX(0), 0, cw, h)); // the marks do show
    for (const Cells& w : words) {
        SCOPED_TRACE(testing::Message() << "line " << w.line << " column " << w.first);
        ASSERT_TRUE(Inked(off, CellX(w.first), w.line * h, w.count * cw, h));
        int differing = 0;
        for (int y = w.line * h; y < (w.line + 1) * h; ++y)
            for (int x = CellX(w.first); x < CellX(w.first + w.count); ++x)
                differing += off.At(x, y) != on.At(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(DrawFixture, WrappedRowsDrawTheirPiecesAtTheLeftEdge)
{
    Open({L"abcdefghXY"});
    CWrapTable table;
    table.Build(1, 8, view.GetTabSize(), [this](int line, int& length) {
        length = view.GetLineLength(line);
        return view.GetLineChars(line);
    });
    view.SetWordWrap(true, &table);
    view.SetSelection(CPoint(8, 0), CPoint(9, 0));
    const Pixels p = Paint();
    EXPECT_EQ(p.At(CellX(0), h), kSel);    // X on the second row, selected
    EXPECT_NE(p.At(CellX(1), h), kSel);    // Y not
    EXPECT_EQ(p.At(CellX(9), h / 2), kBack); // the rest of a wrapped row takes the fill colour
    view.SetWordWrap(false, nullptr);
}

namespace {

const COLORREF kChangedBack = RGB(255, 220, 220);
const COLORREF kChangedText = RGB(0, 128, 0);

// A changed row of a compare, whose pair ignores what the test says.
class IgnoringView : public ColouredView {
public:
    void QueryLineColors(int, COLORREF& background, COLORREF& text, bool& fill) override
    {
        background = kChangedBack;
        text = kChangedText;
        fill = true;
    }
    TIgnoreFlags GetLineIgnoreOptions(int) const override { return ignored; }
    TIgnoreFlags ignored = 0;
};

class IgnoredLineFixture : public DrawFixture {
protected:
    IgnoringView ignoring;
};

} // namespace

TEST_F(IgnoredLineFixture, ALineOfOnlyIgnoredTokensIsDrawnAsUnchanged)
{
    struct Case {
        const wchar_t* text;
        TIgnoreFlags ignored;
        bool drawnAsUnchanged;
    } cases[] = {
        {L"// note", IGNORE_COMMENTS, true},
        {L"  /* a */ // b", IGNORE_COMMENTS, true},
        {L"int x; // note", IGNORE_COMMENTS, false},  // code beside the comment
        {L"// note", IGNORE_STRINGS, false},           // the other option
        {L"// note", 0, false},
        {L"\"text\"", IGNORE_STRINGS, true},
        {L"  'c'  \"s\"", IGNORE_STRINGS | IGNORE_COMMENTS, true},
        {L"f(\"text\")", IGNORE_STRINGS, false},
        {L"\"text\"", IGNORE_COMMENTS, false},
        {L"    ", IGNORE_COMMENTS | IGNORE_STRINGS, false}, // blanks alone are no comment
    };
    ASSERT_TRUE(ignoring.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0));
    for (const Case& c : cases) {
        ignoring.DetachBuffer();
        FillBuffer(buffer, {c.text});
        ignoring.ignored = c.ignored;
        ignoring.AttachBuffer(&buffer);
        ignoring.Invalidate();
        ui->Pump();
        const Pixels p = ui->Surface(ignoring);
        const int lh = ignoring.GetLineHeight();
        const int w = ignoring.GetCharWidth();
        const int x0 = ignoring.GetMarginWidth() + ignoring.GetMarginGap();
        const int len = static_cast<int>(wcslen(c.text));
        // The text cells and the row right of the text take the line's background.
        const COLORREF back = c.drawnAsUnchanged ? kBack : kChangedBack;
        EXPECT_TRUE(CellsHold(p, x0, 0, len * w, lh, back)) << c.text;
        EXPECT_EQ(p.At(x0 + (len + 2) * w, lh / 2), back) << c.text;
        // A line drawn as unchanged keeps its own text colours, not the changed row's.
        const bool hasGlyphs = wcsspn(c.text, L" ") < static_cast<size_t>(len);
        EXPECT_EQ(CellsHold(p, x0, 0, len * w, lh, kChangedText), hasGlyphs && !c.drawnAsUnchanged) << c.text;
    }
    ignoring.DetachBuffer();
    ignoring.DestroyWindow();
    ui->Pump();
}

TEST(IgnoredBlocksTest, OnlyBlanksBesideAtLeastOneCommentOrString)
{
    struct Case {
        std::vector<int> kinds;
        bool commentOnly, stringOnly;
    } cases[] = {
        {{}, false, false},
        {{TT_BLANK}, false, false},
        {{TT_LINE_COMMENT}, true, false},
        {{TT_BLANK, TT_BLOCK_COMMENT, TT_BLANK, TT_LINE_COMMENT}, true, false},
        {{TT_COMMENT_LINE}, true, false},
        {{TT_COMMENT_OPEN}, true, false},
        {{TT_COMMENT_CLOSE, TT_BLANK}, true, false},
        {{TT_STRING}, false, true},
        {{TT_BLANK, TT_STRING_CONTINUED}, false, true},
        {{TT_STRING, TT_LINE_COMMENT}, false, false}, // a mix is neither
        {{TT_KEYWORD, TT_LINE_COMMENT}, false, false},
        {{TT_STRING, TT_OPERATOR}, false, false},
    };
    for (const Case& c : cases) {
        std::vector<TTextBlock> blocks(c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i)
            TLineDrawInfo::Init(blocks[i], c.kinds[i], static_cast<int>(i), 0, false, false, false, 0);
        const int n = static_cast<int>(blocks.size());
        const std::string kinds = ::testing::PrintToString(c.kinds);
        EXPECT_EQ(CVxTextView::IsCommentOnlyBlocks(blocks.data(), n), c.commentOnly) << kinds;
        EXPECT_EQ(CVxTextView::IsStringOnlyBlocks(blocks.data(), n), c.stringOnly) << kinds;
    }
}

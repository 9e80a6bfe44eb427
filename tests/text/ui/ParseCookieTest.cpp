// Parse cookies and syntax blocks: runs computed at once, long runs on the worker,
// the worker's end seen by the timer, stops and partial resets.
#include <gtest/gtest.h>

#include <atomic>

#include "parse/Token.h"
#include "platform/ui/test/UiTestHarness.h"
#include "text/ui/LexBlocks.h"
#include "text/ui/VxTextView.h"
#include "ViewTestSupport.h"

using namespace dyvex::test;

namespace {

// Cookie of a line = the previous cookie + 1, so that the value shows the chain.
class CountingView : public CVxTextView {
public:
    std::atomic<int> parsed{0};
    DWORD ParseLineBlocks(DWORD previous, int, const wchar_t*, int length, TTextBlock* blocks, int& count) override
    {
        ++parsed;
        count = 0;
        if (length > 0)
            TLineDrawInfo::Init(blocks[count++], 2, 0, 0, false, false, false, 0);
        return previous + 1;
    }
};

// The C-family lexer: comments carry their state across lines.
class CppView : public CVxTextView {
public:
    DWORD ParseLineBlocks(DWORD previous, int, const wchar_t* chars, int length, TTextBlock* blocks,
                          int& count) override
    {
        return LexLineBlocks(LANG_CPP, previous, chars, length, blocks, count, nullptr, nullptr);
    }
};

const wchar_t* NumberedLine(int i, CString& scratch)
{
    scratch.Format(L"line %d", i);
    return scratch.GetString();
}

class CookieFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        view.DetachBuffer();
        if (view.m_hWnd)
            view.DestroyWindow();
        ui->Pump();
    }
    UiTestHarness* ui = &UiTestHarness::Get();
    IdentityRows rows;
    CBaseTextBuffer buffer;
    CountingView view;
};

} // namespace

TEST_F(CookieFixture, ARunOfUpTo1024LinesIsComputedAtOnce)
{
    FillBufferN(buffer, 3000, NumberedLine);
    view.AttachBuffer(&buffer);
    EXPECT_EQ(view.GetParseCookie(1023), 1024u);
    EXPECT_FALSE(view.IsParseWorkerRunning());
    EXPECT_EQ(view.parsed.load(), 1024);
    EXPECT_EQ(view.PeekParseCookie(1024), -1);
    // The next lines continue from the last known one.
    EXPECT_EQ(view.GetParseCookie(1030), 1031u);
    EXPECT_EQ(view.parsed.load(), 1031);
}

TEST_F(CookieFixture, ALongerRunGoesToTheWorkerAndItsEndRepaints)
{
    ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    FillBufferN(buffer, 6000, NumberedLine);
    view.AttachBuffer(&buffer);
    ui->Pump();
    const int before = view.parsed.load();
    EXPECT_EQ(view.GetParseCookie(2500), 0u);
    EXPECT_TRUE(view.IsParseWorkerRunning());
    // A second long run before the worker's end was seen starts nothing.
    EXPECT_EQ(view.GetParseCookie(5999), 0u);
    view.WaitForParseWorker();
    EXPECT_EQ(view.PeekParseCookie(2500), 2501);
    EXPECT_EQ(view.PeekParseCookie(5999), -1);
    EXPECT_EQ(view.PeekParseCookie(1500), 1501);
    EXPECT_EQ(view.parsed.load() - before, 2501 - before); // each line once
    ui->AdvanceClock(1000);
    ui->Pump();
    EXPECT_FALSE(view.IsParseWorkerRunning());
}

TEST_F(CookieFixture, DetachingStopsARunningWorker)
{
    FillBufferN(buffer, 200000, NumberedLine);
    view.AttachBuffer(&buffer);
    EXPECT_EQ(view.GetParseCookie(199999), 0u);
    view.DetachBuffer();
    EXPECT_FALSE(view.IsParseWorkerRunning());
    EXPECT_LT(view.parsed.load(), 200000 + 1);
}

TEST_F(CookieFixture, ABufferChangeResetsCookiesFromTheChangedLineOnly)
{
    FillBufferN(buffer, 50, NumberedLine);
    view.AttachBuffer(&buffer);
    view.GetParseCookie(49);
    view.OnBufferChanged(nullptr, nullptr, 0, CPoint(0, 0), 20);
    EXPECT_EQ(view.PeekParseCookie(19), 20);
    EXPECT_EQ(view.PeekParseCookie(20), -1);
    // A line more: the array grows and keeps what was known before the line.
    buffer.InsertLine(L"new", -1, -1, false);
    buffer.AddScreenLine(IdentityRows::Owner());
    view.OnBufferChanged(nullptr, nullptr, kUpdateVertical, CPoint(0, 0), 30);
    EXPECT_EQ(view.PeekParseCookie(29), -1); // reset earlier from line 20
    EXPECT_EQ(view.PeekParseCookie(19), 20);
    EXPECT_EQ(view.GetParseCookie(50), 51u);
}

TEST(LexBlocksTest, CookiesCarryTheLexerStateAcrossLines)
{
    UiTestHarness::Get();
    IdentityRows rows;
    CBaseTextBuffer buffer;
    FillBuffer(buffer, {L"int a; /* open", L"still inside", L"done */ int b;", L""});
    CppView view;
    view.AttachBuffer(&buffer);
    EXPECT_EQ(view.GetParseCookie(0), static_cast<DWORD>(LS_BLOCK_COMMENT));
    EXPECT_EQ(view.GetParseCookie(1), static_cast<DWORD>(LS_BLOCK_COMMENT));
    EXPECT_EQ(view.GetParseCookie(2), static_cast<DWORD>(LS_NORMAL));
    std::vector<TTextBlock> blocks(32);
    int count = 0;
    view.GetLineBlocks(1, blocks.data(), count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(blocks[0].m_nKind, TT_COMMENT_LINE);
    view.GetLineBlocks(2, blocks.data(), count);
    ASSERT_GE(count, 1);
    EXPECT_EQ(blocks[0].m_nKind, TT_COMMENT_CLOSE);
    view.GetLineBlocks(3, blocks.data(), count);
    EXPECT_EQ(count, 0); // an empty line has no blocks
    view.DetachBuffer();
}

TEST(LexBlocksTest, TheStateInsideAnHtmlTagIsCarried)
{
    TTextBlock blocks[32];
    int count = 0;
    const DWORD cookie = LexLineBlocks(LANG_HTML, 0, L"<a href=\"x\"", 11, blocks, count, nullptr, nullptr);
    EXPECT_EQ(cookie, static_cast<DWORD>(LS_HTML_TAG));
    EXPECT_GT(count, 0);
}

namespace {

// A view that counts its lexed lines, for the runs a reset must stop.
class GatedView : public CVxTextView {
public:
    int parsed = 0;
    DWORD ParseLineBlocks(DWORD previous, int, const wchar_t*, int, TTextBlock*, int& count) override
    {
        ++parsed;
        count = 0;
        return previous + 1;
    }
};

class LinkedView : public CVxTextView {};

class StaleCookieFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillBufferN(buffer, 6000, NumberedLine);
        view.AttachBuffer(&buffer);
        ASSERT_EQ(view.GetParseCookie(5000), 0u);
        ASSERT_TRUE(view.IsParseWorkerRunning());
    }
    void TearDown() override
    {
        view.WaitForParseWorker();
        view.DetachBuffer();
    }
    // After the reset, the stopped run must not bring back cookies of the old lines,
    // neither at the ticks of its timer nor when it is waited for.
    void ExpectNoCookieWrittenAfterRelease()
    {
        const int before = view.parsed;
        ui->AdvanceClock(1000);
        ui->Pump();
        view.WaitForParseWorker();
        EXPECT_EQ(view.parsed, before);
        for (int line : {0, 1, 100, 5000})
            EXPECT_EQ(view.PeekParseCookie(line), -1) << "line " << line;
    }
    UiTestHarness* ui = &UiTestHarness::Get();
    IdentityRows rows;
    CBaseTextBuffer buffer;
    GatedView view;
};

} // namespace

TEST_F(StaleCookieFixture, ResettingALinkedViewStopsItsPartnersWorker)
{
    LinkedView linked;
    linked.SetWholeLineMode(&view);
    linked.ResetLineCaches(0);
    EXPECT_FALSE(view.IsParseWorkerRunning());
    ExpectNoCookieWrittenAfterRelease();
}

TEST_F(StaleCookieFixture, ChangingTheSelectionStopsTheWorkerBeforeTheCookiesAreDropped)
{
    // A selection within one line highlights its text, which every line's blocks show.
    view.ChangeSelection(CPoint(0, 1), CPoint(4, 1));
    EXPECT_FALSE(view.IsParseWorkerRunning());
    ExpectNoCookieWrittenAfterRelease();
}

namespace {

// C lines whose comments and strings open on one line and close several lines later, so
// that a wrong cookie carried from one slice to the next shows in every later line.
const wchar_t* CommentedLine(int i, CString& scratch)
{
    switch (i % 7) {
    case 0: scratch.Format(L"int v%d; /* opens", i); break;
    case 1: scratch = L"   still in the comment \"not a string"; break;
    case 2: scratch.Format(L"   closes */ char *s%d = \"text\";", i); break;
    case 3: scratch = L"// a line comment /* that opens nothing"; break;
    case 4: scratch.Format(L"#define M%d(x) ((x) + 1)", i); break;
    case 5: scratch = L""; break;
    default: scratch.Format(L"return f(%d, 'c');", i); break;
    }
    return scratch.GetString();
}

std::vector<TTextBlock> BlocksOf(CVxTextView& view, int line, int length)
{
    std::vector<TTextBlock> blocks(static_cast<size_t>(std::max(length, 1)));
    int count = 0;
    view.GetLineBlocks(line, blocks.data(), count);
    blocks.resize(static_cast<size_t>(count));
    return blocks;
}

} // namespace

TEST(LexBlocksTest, TheBackgroundRunLexesInSlicesAndGivesTheCookiesOfOnePass)
{
    UiTestHarness& ui = UiTestHarness::Get();
    IdentityRows rows;
    CBaseTextBuffer buffer;
    const int lines = 3 * kCookieSliceLines + 300;
    FillBufferN(buffer, lines, CommentedLine);

    CppView background;
    ASSERT_TRUE(background.CreateEx(0, nullptr, L"v", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    background.AttachBuffer(&buffer);
    ASSERT_EQ(background.GetParseCookie(lines - 1), 0u);
    ASSERT_TRUE(background.IsParseWorkerRunning());
    // One tick lexes one slice, from the first missing line on.
    ui.AdvanceClock(kCookieSliceMs);
    ui.Pump();
    EXPECT_TRUE(background.IsParseWorkerRunning());
    EXPECT_NE(background.PeekParseCookie(kCookieSliceLines - 1), -1);
    EXPECT_EQ(background.PeekParseCookie(kCookieSliceLines), -1);
    for (int tick = 0; tick < 10 && background.IsParseWorkerRunning(); ++tick) {
        ui.AdvanceClock(kCookieSliceMs);
        ui.Pump();
    }
    ASSERT_FALSE(background.IsParseWorkerRunning());

    // The same text lexed line by line on the spot, each run short enough to be done at once.
    CBaseTextBuffer sameText;
    FillBufferN(sameText, lines, CommentedLine);
    CppView onTheSpot;
    onTheSpot.AttachBuffer(&sameText);
    for (int line = 0; line < lines; line += kSyncCookieLines / 2)
        onTheSpot.GetParseCookie(line);
    for (int line = 0; line < lines; ++line) {
        ASSERT_EQ(background.PeekParseCookie(line), static_cast<int>(onTheSpot.GetParseCookie(line)))
            << "line " << line;
        const std::vector<TTextBlock> got = BlocksOf(background, line, buffer.GetLineLength(line));
        const std::vector<TTextBlock> want = BlocksOf(onTheSpot, line, sameText.GetLineLength(line));
        ASSERT_EQ(got.size(), want.size()) << "line " << line;
        for (size_t b = 0; b < got.size(); ++b) {
            EXPECT_EQ(got[b].m_nStart, want[b].m_nStart) << "line " << line;
            EXPECT_EQ(got[b].m_nKind, want[b].m_nKind) << "line " << line;
            EXPECT_EQ(got[b].m_nTextColor, want[b].m_nTextColor) << "line " << line;
        }
    }
    background.DetachBuffer();
    background.DestroyWindow();
    onTheSpot.DetachBuffer();
}

TEST(LexBlocksTest, AnEditStopsTheBackgroundRunAndTheNextAskStartsAgainFromTheEdit)
{
    UiTestHarness& ui = UiTestHarness::Get();
    IdentityRows rows;
    CBaseTextBuffer buffer;
    const int lines = 3 * kCookieSliceLines;
    FillBufferN(buffer, lines, CommentedLine);
    CppView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    view.AttachBuffer(&buffer);
    view.GetParseCookie(lines - 1);
    ui.AdvanceClock(kCookieSliceMs);
    ui.Pump();
    ASSERT_TRUE(view.IsParseWorkerRunning());
    // A comment opened at the end of line 11: it runs on until line 16 closes it.
    const wchar_t opening[] = L" /* opens here";
    buffer.AppendToLine(11, opening, static_cast<int>(std::size(opening)) - 1);
    view.OnBufferChanged(nullptr, nullptr, 0, CPoint(0, 11), 11);
    EXPECT_FALSE(view.IsParseWorkerRunning());
    EXPECT_NE(view.PeekParseCookie(10), -1) << "lines above the edit keep their cookies";
    EXPECT_EQ(view.PeekParseCookie(11), -1);
    EXPECT_EQ(view.GetParseCookie(lines - 1), 0u);
    ASSERT_TRUE(view.IsParseWorkerRunning());
    view.WaitForParseWorker();
    for (int line : {11, 12, 13, 14, 15})
        EXPECT_EQ(view.PeekParseCookie(line), static_cast<int>(LS_BLOCK_COMMENT)) << "line " << line;
    EXPECT_EQ(view.PeekParseCookie(16), static_cast<int>(LS_NORMAL));
    view.DetachBuffer();
    view.DestroyWindow();
}

// A cookie or a display length known for a line far past the lines known before it (a
// painted page while the worker still runs) is cleared by an edit above it, so that a
// reset which stops early never leaves a stale value behind.
TEST_F(CookieFixture, AnEditClearsValuesKnownFarPastTheKnownRun)
{
    FillBufferN(buffer, 3000, NumberedLine);
    view.AttachBuffer(&buffer);
    EXPECT_EQ(view.GetParseCookie(10), 11u);
    TTextBlock blocks[16];
    int count = 0;
    view.GetLineBlocks(2500, blocks, count); // past the run at once: the worker is asked
    ASSERT_NE(view.PeekParseCookie(2500), -1);

    const struct {
        int editLine;
        int cookieLine;
        bool cleared;
    } cases[] = {{2700, 2500, false}, {100, 2500, true}, {2600, 10, false}, {5, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editLine);
        view.GetParseCookie(10);
        view.GetLineBlocks(2500, blocks, count);
        view.OnBufferChanged(nullptr, nullptr, 0, CPoint(0, 0), c.editLine);
        EXPECT_EQ(view.PeekParseCookie(c.cookieLine) == -1, c.cleared);
    }

    // A line put in at line 2000 after its length was known: the change from line 100
    // drops the old length.
    view.GetLineBlocks(2500, blocks, count);
    EXPECT_EQ(view.GetLineDisplayLength(2000), 9); // "line 2000"
    buffer.InsertLine(L"a longer line", -1, 2000, false);
    buffer.AddScreenLine(IdentityRows::Owner());
    view.OnBufferChanged(nullptr, nullptr, kUpdateVertical, CPoint(0, 0), 100);
    EXPECT_EQ(view.GetLineDisplayLength(2000), 13);
    EXPECT_EQ(view.PeekParseCookie(2500), -1);
}

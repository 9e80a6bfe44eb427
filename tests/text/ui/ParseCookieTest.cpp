// Parse cookies and syntax blocks: runs computed at once, long runs on the worker,
// the worker's end seen by the timer, stops and partial resets.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

// A view whose worker waits at its first line until it is released or told to stop,
// so that a test can reset the caches while the worker is mid-run.
class GatedView : public CVxTextView {
public:
    std::atomic<bool> release{false};
    std::thread::id uiThread = std::this_thread::get_id();
    DWORD ParseLineBlocks(DWORD previous, int, const wchar_t*, int, TTextBlock*, int& count) override
    {
        count = 0;
        while (std::this_thread::get_id() != uiThread && !release.load() && !m_bStopWorker.load())
            std::this_thread::yield();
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
        view.release = true;
        view.WaitForParseWorker();
        view.DetachBuffer();
    }
    // After the reset, the released worker must not bring back cookies of the old lines.
    void ExpectNoCookieWrittenAfterRelease()
    {
        view.release = true;
        view.WaitForParseWorker();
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

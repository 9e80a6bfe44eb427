/*
 * Checks time stamps, regular expressions, token splitting and thread start. Two helpers keep
 * state between calls. The regex error latch is shared by all callers: the first illegal
 * expression shows a box and sets it, and later ones stay silent until ClearRegexErrorLatch. The
 * token functions keep their place in the caller's position, which starts at 0 and becomes -1 when
 * the text is used up.
 */
#include "settings/GeneralHelpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Handle.h"
#include "platform/base/Responder.h"
#include "platform/base/Sync.h"

namespace {

TEST(FormatTimeStamp, ZeroPaddedTwentyFourHourClock)
{
    CString out;
    FormatTimeStamp(CTime(2009, 3, 5, 7, 8, 9), out);
    EXPECT_EQ(out, L"2009-03-05 07:08:09");
    FormatTimeStamp(CTime(2021, 12, 31, 23, 59, 58), out);
    EXPECT_EQ(out, L"2021-12-31 23:59:58");
}

TEST(RegexMatch, WholeMatchAgainstSearch)
{
    dyvex::StrictResponder responder;
    // The last argument asks for the whole text to match. "ab" lies inside "xaby", so it is found
    // by the search alone.
    EXPECT_FALSE(RegexMatchWide(L"xaby", L"ab", true));
    EXPECT_TRUE(RegexMatchWide(L"xaby", L"ab", false));
    EXPECT_TRUE(RegexMatchWide(L"ab", L"ab", true));
    EXPECT_FALSE(RegexMatchWide(L"AB", L"ab", false)); // case-sensitive
    EXPECT_TRUE(RegexMatch(L"m_value", L"m_[a-z]+", true));
    EXPECT_TRUE(responder.Empty()) << responder.Describe().GetString();
}

TEST(RegexMatch, IllegalExpressionIsShownOncePerLatchPeriod)
{
    dyvex::StrictResponder responder;
    // A latch left set by an earlier call would swallow the box that this test waits for.
    ClearRegexErrorLatch();
    EXPECT_FALSE(RegexMatchWide(L"text", L"(", false));
    ASSERT_EQ(responder.Requests().size(), 1u);
    EXPECT_EQ(responder.Requests()[0].text, L"Illegal regular expression: (");
    EXPECT_TRUE(IsRegexErrorLatched());

    EXPECT_FALSE(RegexMatchWide(L"text", L"(", true));
    // A different illegal expression is silent too: the latch does not remember which one caused
    // it.
    EXPECT_FALSE(RegexMatchWide(L"text", L"[", true));
    EXPECT_EQ(responder.Requests().size(), 1u);

    ClearRegexErrorLatch(); // the ignore list was saved anew
    EXPECT_FALSE(RegexMatchWide(L"text", L"(", false));
    EXPECT_EQ(responder.Requests().size(), 2u);
    // The call before set the latch again, and it would outlast this test.
    ClearRegexErrorLatch();
}

// Collects tokens until the function returns 0. An empty token still counts as found, so the
// return value must be tested and not the token. The position is a reference, so the caller can
// check where the scan ended.
std::vector<CString> AllTokens(LPCWSTR text, wchar_t delimiter, int& position)
{
    std::vector<CString> tokens;
    CString token;
    while (GetNextToken(text, delimiter, position, token))
        tokens.push_back(token);
    return tokens;
}

TEST(GetNextToken, EmptyTokensBetweenAndAfterDelimiters)
{
    int position = 0;
    EXPECT_EQ(AllTokens(L"a;b;;c", L';', position), (std::vector<CString>{L"a", L"b", L"", L"c"}));
    EXPECT_EQ(position, -1);

    position = 0;
    // A delimiter at the end is followed by one more, empty token. A text that is empty from the
    // start gives none at all.
    EXPECT_EQ(AllTokens(L"a;b;", L';', position), (std::vector<CString>{L"a", L"b", L""}));

    position = 0;
    EXPECT_EQ(AllTokens(L"", L';', position), std::vector<CString>{});
    EXPECT_EQ(position, -1);
    EXPECT_EQ(AllTokens(nullptr, L';', position), std::vector<CString>{});

    position = -1;
    // Filled beforehand to show that a finished scan clears the token and does not leave old text
    // behind.
    CString token = L"stale";
    EXPECT_EQ(GetNextToken(L"abc", L';', position, token), 0);
    EXPECT_TRUE(token.IsEmpty());
}

TEST(GetNextToken, AnyOfASetOfDelimiters)
{
    std::vector<CString> tokens;
    CString token;
    int position = 0;
    while (GetNextTokenAny(L"a,b;c", L",;", position, token))
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<CString>{L"a", L"b", L"c"}));

    position = 0;
    // With no delimiters the scan ends at once and does not return the whole text as a single
    // token.
    EXPECT_EQ(GetNextTokenAny(L"a,b", L"", position, token), 0);
    EXPECT_EQ(position, -1);
}

DWORD WINAPI StoreParameter(LPVOID parameter)
{
    *static_cast<int*>(parameter) = 42;
    return 7;
}

TEST(StartThread, RunsTheProcedureAndHandsOverItsHandle)
{
    int value = 0;
    // The thread writes to a local variable of this test, so the test must not return or read the
    // value before the wait below has succeeded.
    HANDLE thread = StartThread(StoreParameter, &value, 0);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(value, 42);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    // The handle belongs to the caller. The end of the thread does not close it.
    CloseHandle(thread);
}

} // namespace

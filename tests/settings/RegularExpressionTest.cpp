// The expression engine behind the ignore list, the name filters and Find: the
// ECMAScript grammar users write, and matches that stay bounded whatever the pattern.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Responder.h"
#include "settings/GeneralHelpers.h"
#include "settings/RegularExpression.h"

namespace {

struct GrammarCase {
    const wchar_t* pattern;
    unsigned flags;
    std::wstring subject;
    bool found;
    std::size_t at;
    std::size_t length;
};

TEST(RegularExpression, EcmaScriptGrammar)
{
    const unsigned I = kRegexIgnoreCase, W = kRegexWhole;
    const GrammarCase cases[] = {
        {L"ab", 0, L"xaby", true, 1, 2},
        {L"ab", W, L"xaby", false, 0, 0},
        {L"ab", W, L"ab", true, 0, 2},
        {L"ab", 0, L"AB", false, 0, 0}, // case-sensitive unless asked
        {L"ab", I, L"xAB", true, 1, 2},
        {L"[0-9]+", W, L"123", true, 0, 3},
        {L"[0-9]+", W, L"123a", false, 0, 0},
        {L"foo|foobar", W, L"foobar", true, 0, 6}, // the whole text, through any alternative
        {L"a.c", 0, L"xxabc", true, 2, 3},
        {L"a.c", 0, L"a\nc", false, 0, 0}, // "." stops at a line end
        {L"^foo", 0, L"x^foo", false, 0, 0},
        {L"^foo", 0, L"foo", true, 0, 3},
        {L"A$", 0, L"xA", true, 1, 1},
        {L"A$", 0, L"A\n", false, 0, 0}, // "$" only at the very end
        {L"\\W", 0, L"ab cd", true, 2, 1},
        {L"\\bcd\\b", 0, L"abcd cd", true, 5, 2},
        {L"\\d", 0, L"\u0663", false, 0, 0},        // digits are 0 to 9
        {L"\\w+", 0, L"caf\u00e9", true, 0, 3},      // word characters are ASCII ones
        {L"caf\\u00e9", 0, L"un caf\u00e9", true, 3, 4},
        {L"\\x41", 0, L"zA", true, 1, 1},
        {L"\u00c9T\u00c9", I, L"\u00e9t\u00e9", true, 0, 3}, // case of any script
        {L"a(?=b)", 0, L"ac ab", true, 3, 1},
        {L"a(?!b)", 0, L"ab ac", true, 3, 1},
        {L"a+?", 0, L"aaa", true, 0, 1},
        {L"a{2,3}", 0, L"aaaa", true, 0, 3},
        {L"(a)?\\1b", 0, L"b", true, 0, 1}, // a group that took no part matches empty
        {L"(\\w)\\1", 0, L"abccd", true, 2, 2},
        {L"[]", 0, L"abc", false, 0, 0},
        {L"[^]", 0, L"abc", true, 0, 1},
        {L"[[:digit:]]+", 0, L"x42", true, 1, 2},
        {L"abc", 0, std::wstring{L'\xDC80', L'a', L'b', L'c'}, true, 1, 3}, // a byte of invalid UTF-8
        {L"x", 0, std::wstring{L'a', L'\0', L'x'}, true, 2, 1},              // a NUL is a character
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(dyvex::WideToUtf8(c.pattern) + " in " + dyvex::WideToUtf8(c.subject));
        CRegularExpression re;
        ASSERT_TRUE(re.Compile(c.pattern, c.flags)) << dyvex::WideToUtf8(re.Error().GetString());
        std::size_t at = 99, length = 99;
        const TRegexResult result = re.Search(c.subject.data(), c.subject.size(), 0, at, length);
        EXPECT_EQ(result, c.found ? TRegexResult::Match : TRegexResult::NoMatch);
        if (c.found) {
            EXPECT_EQ(at, c.at);
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(RegularExpression, SearchFromAPlaceSeesWhatCameBefore)
{
    CRegularExpression re;
    ASSERT_TRUE(re.Compile(L"\\bcd"));
    const std::wstring text = L"abcd cd";
    std::size_t at = 0, length = 0;
    EXPECT_EQ(re.Search(text.data(), text.size(), 2, at, length), TRegexResult::Match);
    EXPECT_EQ(at, 5u); // not at 2: "b" stands before it
    ASSERT_TRUE(re.Compile(L"^x"));
    EXPECT_EQ(re.Search(L"xx", 2, 1, at, length), TRegexResult::NoMatch);
    ASSERT_TRUE(re.Compile(L"a*"));
    EXPECT_EQ(re.Search(L"bab", 3, 0, at, length, true), TRegexResult::Match);
    EXPECT_EQ(at, 1u); // an empty match does not count
    EXPECT_EQ(length, 1u);
}

TEST(RegularExpression, BadPatternsDoNotCompile)
{
    for (const wchar_t* pattern : {L"(", L"[", L"a{2,1}", L"*a", L"(?<n>a)(?<n>b)"}) {
        CRegularExpression re;
        EXPECT_FALSE(re.Compile(pattern)) << dyvex::WideToUtf8(pattern);
        EXPECT_FALSE(re.IsValid());
        EXPECT_FALSE(re.Error().IsEmpty());
        std::size_t at = 0, length = 0;
        EXPECT_EQ(re.Search(L"a", 1, 0, at, length), TRegexResult::NoMatch);
    }
    // Nesting without end is refused at once instead of compiled at any cost.
    CRegularExpression deep;
    EXPECT_FALSE(deep.Compile(std::wstring(100000, L'(') + std::wstring(100000, L')')));
}

// Patterns that backtrack without end or recurse once per character: each answer comes
// at once, and an answer the limits do not allow is "too complex", never a hang or a
// crash.
TEST(RegularExpression, EveryMatchIsBounded)
{
    std::wstring alternating(100000, L'a');
    for (std::size_t i = 1; i < alternating.size(); i += 2)
        alternating[i] = L'b';
    struct Case {
        const wchar_t* pattern;
        std::wstring subject;
        bool mayMatch;
    } cases[] = {
        {L"(a*)*b", std::wstring(20, L'a'), false},
        {L"(a*)*b", std::wstring(5000, L'a'), false},
        {L"(a|b)*c", alternating, false},
        {L"(a|b)*c", std::wstring(10000, L'a'), false},
        {L"(a|b)*c", alternating + L"c", true},
        {L"(x+x+)+y", std::wstring(40, L'x'), false},
        {L"^(a|a)*(b|c)$", std::wstring(60, L'a'), false},
        {L"(.*){12}z", std::wstring(60, L'q'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dyvex::WideToUtf8(c.pattern));
        CRegularExpression re;
        ASSERT_TRUE(re.Compile(c.pattern));
        const TRegexResult result = re.Test(c.subject.data(), c.subject.size());
        if (!c.mayMatch) {
            EXPECT_NE(result, TRegexResult::Match);
        }
        CRegularExpression whole;
        ASSERT_TRUE(whole.Compile(c.pattern, kRegexWhole));
        const TRegexResult wholeResult = whole.Test(c.subject.data(), c.subject.size());
        if (!c.mayMatch) {
            EXPECT_NE(wholeResult, TRegexResult::Match);
        }
    }
    // One that must reach the step limit: nested repeats with no way to fail early.
    CRegularExpression hard;
    ASSERT_TRUE(hard.Compile(L"^(\\w+\\s?)*$"));
    const std::wstring words = std::wstring(60, L'w') + L"!";
    EXPECT_EQ(hard.Test(words.data(), words.size()), TRegexResult::TooComplex);
}

// The ignore test says once that an expression is too complex, and from then on
// treats it as matching nothing until the list is saved anew.
TEST(RegexMatch, AnExpressionTooComplexIsToldOnceAndThenSkipped)
{
    dyvex::StrictResponder boxes;
    ClearRegexErrorLatch();
    const std::wstring pattern = L"^(\\w+\\s?)*$";
    const std::wstring words = std::wstring(60, L'w') + L"!";
    EXPECT_FALSE(RegexMatch(words, pattern, true));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text,
              CString(L"The regular expression is too complex to match: ") + pattern.c_str());
    EXPECT_TRUE(IsRegexErrorLatched());
    EXPECT_FALSE(RegexMatch(L"word", pattern, true)); // skipped, silently
    EXPECT_EQ(boxes.Requests().size(), 1u);
    ClearRegexErrorLatch();
    EXPECT_TRUE(RegexMatch(L"word", pattern, true)); // another chance
    EXPECT_TRUE(boxes.Requests().size() == 1u);
    ClearRegexErrorLatch();
}

} // namespace

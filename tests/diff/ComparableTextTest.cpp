/*
 * Checks the text that two lines are reduced to before their words are compared, and the score the
 * pair gets for its syntax. Each test goes through Combine, which analyses the two lines
 * separately and then combines them into two texts and one score. The fixture supplies the
 * keywords of language 1, on which the statement scores rest.
 */
#include <gtest/gtest.h>

#include <string>

#include "../parse/FakeLanguageLookup.h"
#include "diff/ComparableText.h"

namespace {

struct TPair {
    std::wstring left, right;
    int score;
};

// A name left null means that the line has no section name, and a null scorer leaves the score to
// the keywords and names alone.
TPair Combine(int language, LPCWSTR a, LPCWSTR b, LPCWSTR nameA = nullptr, LPCWSTR nameB = nullptr,
              const TStatementLineScorer& scorer = nullptr, const TCompareOptions& options = TCompareOptions())
{
    TComparableLine left, right;
    AnalyseComparableLine(language, a, nameA, left);
    AnalyseComparableLine(language, b, nameB, right);
    TPair pair;
    pair.score = CombineComparableLines(left, right, pair.left, pair.right, options, scorer);
    return pair;
}

class ComparableTextTest : public ::testing::Test {
protected:
    // The words if and while share the value 5, yet a pair of them must score 0: an equal value is
    // not enough, the word has to be the same.
    ComparableTextTest() { m_Lookup.Add(1, {{L"if", 5}, {L"while", 5}, {L"int", 9}}); }
    CFakeLanguageLookup m_Lookup;
};

TEST_F(ComparableTextTest, TokensJoinedWithoutComments)
{
    const TPair p = Combine(1, L"int  a=b+1;   // the count", L"\tint a = b;");
    EXPECT_EQ(p.left, L"int a = b + 1 ;");
    EXPECT_EQ(p.right, L" int a = b ;"); // a leading blank run is one blank
    EXPECT_EQ(p.score, 0);
}

TEST_F(ComparableTextTest, CommentLinesAreCollapsedWhole)
{
    // A trailing comment is dropped from a code line, but a line that is nothing but a comment
    // keeps its text, with each blank run made one blank.
    const TPair p = Combine(1, L"   //  a   comment", L"x;");
    EXPECT_EQ(p.left, L" // a comment");
    EXPECT_EQ(p.right, L"x ;");
}

TEST_F(ComparableTextTest, WithoutALanguageLinesAreTakenAsTheyAre)
{
    const TPair p = Combine(0, L"a  +b", L"if (x)");
    EXPECT_EQ(p.left, L"a  +b");
    EXPECT_EQ(p.right, L"if (x)");
    EXPECT_EQ(p.score, 0);
}

TEST_F(ComparableTextTest, LongLineOfTouchingTokensGrowsItsText)
{
    // Every token touches the next: the joined text is nearly twice the line.
    std::wstring line;
    for (int k = 0; k < 3000; ++k)
        line += L"x+";
    line += L"x";
    const TPair p = Combine(1, line.c_str(), L"y");
    // The line has 6001 one-character tokens, and the 6000 blanks put between them make 12001
    // characters.
    EXPECT_EQ(p.left.size(), 2 * line.size() - 1);
    EXPECT_EQ(p.left.substr(0, 9), L"x + x + x");
}

TEST_F(ComparableTextTest, SameStatementKeywordScores)
{
    EXPECT_EQ(Combine(1, L"if (a > b)", L"if (c)").score, 4096);
    EXPECT_EQ(Combine(1, L"if (a > b)", L"while (c)").score, 0);
    // Makes a scorer that reports a fixed value. The score for equal keywords starts at 4096, and
    // a scorer can only raise it, up to 8192: 6000 is taken, 3000 gives 4096 and 9000 gives 8192.
    // A scorer returning false leaves 4096.
    const auto scoreOf = [](int value) { return [value](int& score) { score = value; return true; }; };
    EXPECT_EQ(Combine(1, L"if (a)", L"if (c)", nullptr, nullptr, scoreOf(6000)).score, 6000);
    EXPECT_EQ(Combine(1, L"if (a)", L"if (c)", nullptr, nullptr, scoreOf(3000)).score, 4096);
    EXPECT_EQ(Combine(1, L"if (a)", L"if (c)", nullptr, nullptr, scoreOf(9000)).score, 8192);
    EXPECT_EQ(Combine(1, L"if (a)", L"if (c)", nullptr, nullptr, [](int&) { return false; }).score, 4096);
    TCompareOptions noSyntax;
    noSyntax.GeneralMatchSyntax = false;
    EXPECT_EQ(Combine(1, L"if (a)", L"if (c)", nullptr, nullptr, nullptr, noSyntax).score, 0);
}

TEST_F(ComparableTextTest, HeaderLinesNamingTheirSection)
{
    // The score needs a name on both sides and each line to contain its own; a right line naming
    // other, or a missing right name, gives 0.
    EXPECT_EQ(Combine(1, L"void compute(int a)", L"int compute(long b, long c)", L"compute", L"compute").score, 4096);
    EXPECT_EQ(Combine(1, L"void compute(int a)", L"int other(long b)", L"compute", L"compute").score, 0);
    EXPECT_EQ(Combine(1, L"void compute(int a)", L"int compute(long b)", L"compute", nullptr).score, 0);
}

} // namespace

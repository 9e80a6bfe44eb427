// The statement-level runs of a changed row, through the real statement parsers and the
// comparer the engine installs for them.
#include <gtest/gtest.h>

#include "CodeFileFixture.h"
#include "diff/EngineLineHasher.h"
#include "diff/ObjectPair.h"
#include "diff/StatementCompare.h"
#include "platform/base/CodePage.h"

namespace {

class StatementCompareTest : public ::testing::Test {
protected:
    StatementCompareTest()
    {
        EXPECT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
        InstallStatementRangeComparer();
    }
    ~StatementCompareTest() override { SetStatementRangeComparer(nullptr); }

    // The rows of the two texts compared as one pair, without runs yet.
    std::unique_ptr<CObjectPair> Compare(TCodeFile& left, TCodeFile& right)
    {
        auto pair = std::make_unique<CObjectPair>(LANG_CPP, false, nullptr, 0, true, true, options);
        pair->SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
        pair->Run(false);
        return pair;
    }

    CFakeLanguageLookup lookup;
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
};

// "start+length" of each run.
std::string Runs(const TInlineRunList& runs)
{
    std::string out;
    for (const TInlineRun& run : runs) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(run.start);
        out += '+';
        out += std::to_string(run.length);
    }
    return out;
}

TEST_F(StatementCompareTest, StringChangeUnderTheIgnoreOptions)
{
    struct TCase {
        TIgnoreFlags gio;
        bool bMultiLine;
        const char* leftRuns;
        const char* rightRuns;
        DWORD flags;
    } cases[] = {
        // The statements compare equal once the strings are dropped: no runs, and the
        // row is marked as compared.
        {IGNORE_FORMATTING | IGNORE_STRINGS, true, "", "", ROW_STATEMENT_UNCHANGED},
        // Without the formatting bit the characters are diffed.
        {IGNORE_STRINGS, true, "13+5", "13+4", 0},
        {IGNORE_FORMATTING | IGNORE_STRINGS, false, "13+5", "13+4", 0},
    };
    for (const TCase& c : cases) {
        options.GIO = c.gio;
        options.MatchMultiLine = c.bMultiLine;
        TCodeFile left({L"if (name == \"alpha\")"}), right({L"if (name == \"beta\")"});
        auto pair = Compare(left, right);
        ASSERT_EQ(pair->GetRows().size(), 1u);
        ASSERT_EQ(pair->GetRows()[0].kind, DIFF_CHANGED);
        pair->ComputeInlineDiff(0, true);
        const TDiffItem& row = pair->GetRows()[0];
        EXPECT_EQ(Runs(row.leftRuns), c.leftRuns) << c.gio << " " << c.bMultiLine;
        EXPECT_EQ(Runs(row.rightRuns), c.rightRuns) << c.gio << " " << c.bMultiLine;
        EXPECT_EQ(row.ignoreFlags & ROW_STATEMENT_UNCHANGED, c.flags) << c.gio << " " << c.bMultiLine;
    }
}

TEST_F(StatementCompareTest, ConditionSplitOverTwoLines)
{
    options.GIO = IGNORE_FORMATTING;
    TCodeFile left({L"if (a && b) {"}), right({L"if (a &&", L"    c) {"});
    auto pair = Compare(left, right);
    ASSERT_EQ(pair->GetRows().size(), 2u);
    ASSERT_EQ(pair->GetRows()[0].left, 0);
    ASSERT_EQ(pair->GetRows()[0].right, 0);
    ASSERT_EQ(pair->GetRows()[1].right, 1);
    pair->ComputeInlineDiff(0, true);
    const TDiffItemVector& rows = pair->GetRows();
    // The one changed token of each side, on its own line.
    EXPECT_EQ(Runs(rows[0].leftRuns), "9+1");
    EXPECT_EQ(Runs(rows[0].rightRuns), "");
    EXPECT_EQ(Runs(rows[1].rightRuns), "4+1");
}

TEST_F(StatementCompareTest, KeywordScoreOfTwoStatementLines)
{
    // Two lines that start with the same statement keyword score at least the keyword
    // score; the statement compare raises it when most of the statement is the same.
    struct TCase {
        const wchar_t* left;
        const wchar_t* right;
        int minScore;
        int maxScore;
    } cases[] = {
        {L"if (alpha > 1)", L"if (beta < gamma)", 4096, 6000},
        {L"if (count > limit)", L"if (count > limits)", 6000, 8191},
        {L"x = alpha + 1;", L"y = beta;", 0, 0},
    };
    for (const TCase& c : cases) {
        TCodeFile left({c.left}), right({c.right});
        CObjectPair pair(LANG_CPP, false, nullptr, 0, true, true, options);
        pair.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
        std::wstring leftText, rightText;
        int score = -1;
        pair.DiffWordsOfLines(0, 0, leftText, rightText, score);
        EXPECT_GE(score, c.minScore) << dyvex::WideToUtf8(c.left);
        EXPECT_LE(score, c.maxScore) << dyvex::WideToUtf8(c.left);
    }
}

// The words a line pair compares by do not depend on what was asked before: lines at
// the same places with other texts, other languages or at other places give their own.
TEST_F(StatementCompareTest, WordsOfLinesDependOnlyOnTheLines)
{
    struct TAnswer {
        int score;
        std::wstring left, right;
        bool operator==(const TAnswer&) const = default;
    };
    struct TCase {
        int language;
        std::vector<std::wstring> left, right;
        int leftLine, rightLine;
    };
    auto ask = [&](const TCase& c) {
        TCodeFile left(c.left), right(c.right);
        CObjectPair pair(c.language, false, nullptr, 0, true, true, options);
        pair.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
        TAnswer answer;
        pair.DiffWordsOfLines(c.leftLine, c.rightLine, answer.left, answer.right, answer.score);
        return answer;
    };
    const TCase cases[] = {
        {LANG_CPP, {L"if (count > limit)"}, {L"if (count > limits)"}, 0, 0},
        {LANG_CPP, {L"x = alpha + 1;"}, {L"y = beta;"}, 0, 0},
        {0, {L"if (count > limit)"}, {L"if (count > limits)"}, 0, 0},
        {LANG_CPP, {L"// if (count > limit)"}, {L"if (count > limits)"}, 0, 0},
        {LANG_CPP, {L"x = 1;", L"if (count > limit)"}, {L"y;", L"if (count > limits)"}, 1, 1},
        {LANG_CPP, {L"if (count > limit)", L"x = 1;"}, {L"y;", L"if (count > limits)"}, 0, 1},
    };
    std::vector<TAnswer> first;
    for (const TCase& c : cases)
        first.push_back(ask(c));
    // Asked again in the other order, each case gives what it gave the first time.
    for (size_t k = std::size(cases); k-- > 0;)
        EXPECT_EQ(ask(cases[k]), first[k]) << k;
    // The same lines at other places, and the same texts under another language, agree
    // with the first answers where they should.
    EXPECT_EQ(first[4], first[0]);
    EXPECT_EQ(first[5], first[0]);
    EXPECT_NE(first[2], first[0]);
    EXPECT_NE(first[3], first[0]);
}

TEST_F(StatementCompareTest, TokenRangesOneSidedAndEmpty)
{
    // A call whose argument list grew by one argument, compared range against range.
    std::vector<CLineInfo> lines(2);
    lines[0].SetText(L"f(a, b);", -1);
    lines[1].SetText(L"f(a, b, c);", -1);
    auto left = CreateStatementParser(LANG_CPP, 0, 0, 0, lines);
    auto right = CreateStatementParser(LANG_CPP, 1, 1, 1, lines);
    ASSERT_TRUE(left->Parse());
    ASSERT_TRUE(right->Parse());
    options.GIO = IGNORE_WHITE_SPACE;
    const int leftLast = static_cast<int>(left->GetTokens().size()) - 1;
    const int rightLast = static_cast<int>(right->GetTokens().size()) - 1;
    struct TCase {
        const char* name;
        int lf, ll, rf, rl;
        bool result;
        TStatementChanges leftRuns, rightRuns;
    } cases[] = {
        {"both empty", 0, -1, 0, -1, true, {}, {}},
        {"left only", 0, leftLast, 0, -1, true, {{{0, 0}, 1}, {{0, 1}, 2}, {{0, 2}, 3}, {{0, 3}, 4}, {{0, 5}, 6},
                                                  {{0, 6}, 7}, {{0, 7}, 8}},
         {}},
        {"the added argument", 0, leftLast, 0, rightLast, true, {}, {{{1, 6}, 7}, {{1, 8}, 9}}},
    };
    for (const TCase& c : cases) {
        TStatementChanges leftRuns, rightRuns;
        EXPECT_EQ(CompareStatementRanges(c.lf, c.ll, *left, leftRuns, c.rf, c.rl, *right, rightRuns, options),
                  c.result)
            << c.name;
        EXPECT_EQ(leftRuns, c.leftRuns) << c.name;
        EXPECT_EQ(rightRuns, c.rightRuns) << c.name;
    }
}

TEST_F(StatementCompareTest, IdenticalRowWhoseLineChangedIsRechecked)
{
    TCodeFile left({L"int a = 1;"}), right({L"int a = 1;"});
    auto pair = Compare(left, right);
    ASSERT_EQ(pair->GetRows()[0].kind, DIFF_IDENTICAL);
    // The text changes under the row, as after an edit not yet compared again.
    right.source.lines[0].SetText(L"int a = 2;", -1);
    pair->ComputeInlineDiff(0, false);
    EXPECT_EQ(pair->GetRows()[0].kind, DIFF_IDENTICAL);
    pair->ComputeInlineDiff(0, true);
    EXPECT_EQ(pair->GetRows()[0].kind, DIFF_CHANGED);
    EXPECT_EQ(Runs(pair->GetRows()[0].rightRuns), "8+1");
}

} // namespace


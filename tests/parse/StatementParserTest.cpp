/*
 * Checks the parser that reads one statement from a list of lines, and the comparison of two
 * parsed statements. A parser starts at a given line, takes in following lines while it looks for
 * the end, never past the last allowed line, and keeps the tokens, a map from line to first token,
 * and the statement found. Statements refer to tokens by index, so they mean nothing without their
 * parser. CompareWith hands two token ranges to the installed comparer, and the recorder here
 * notes them so the tests can see what was passed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/FakeLanguageLookup.h"
#include "parse/StatementParser.h"
#include "platform/base/CodePage.h"

namespace {

std::vector<CLineInfo> MakeLines(const std::vector<std::wstring>& texts)
{
    std::vector<CLineInfo> lines(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        lines[i].SetText(texts[i].c_str(), static_cast<int>(texts[i].size()));
    return lines;
}

// The significant token texts of [first, last], one blank apart; "-" for an unset range.
std::string RangeText(const CStatementParser& parser, int first, int last)
{
    // An unset range prints as "-" to keep it apart from a range that is set but holds nothing,
    // which prints as "": "if ()" has an empty condition, not a missing one.
    if (first < 0)
        return "-";
    std::wstring out;
    const TTokenList& tokens = parser.GetTokens();
    for (int i = first; i <= last && i < static_cast<int>(tokens.size()); ++i) {
        const TToken& t = tokens[static_cast<std::size_t>(i)];
        // Blanks and comments drop out and one blank goes between the rest, so expected texts do
        // not depend on the source's spacing; "&&" is two tokens and reads "& &".
        if (t.type == TT_BLANK || IsCommentTokenType(t.type))
            continue;
        if (!out.empty())
            out += L' ';
        out += t.text.StdString();
    }
    return dyvex::WideToUtf8(out);
}

std::string MapLines(const CStatementParser& parser)
{
    std::string out;
    for (const auto& [line, first] : parser.GetLineFirstToken()) {
        if (!out.empty())
            out += ',';
        out += std::to_string(line);
    }
    return out;
}

class StatementParserTest : public ::testing::Test {
protected:
    StatementParserTest()
    {
        // Every language's statements are lexed with the C/C++ lexer and its keywords.
        m_lookup.Add(LANG_CPP, {{L"if", 5},
                                {L"else", 5},
                                {L"while", 5},
                                {L"switch", 5},
                                {L"for", 5},
                                {L"return", 6},
                                {L"int", 9}});
    }
    CFakeLanguageLookup m_lookup;
};

// Records the ranges it is asked to compare and marks every token of a range as changed.
class CRecordingComparer : public IStatementRangeComparer {
public:
    // The object installs itself and clears the hook when destroyed, so it works for its own
    // lifetime and leaves no dangling pointer. Clearing sets null rather than an earlier comparer,
    // so two of them must not overlap.
    CRecordingComparer() { SetStatementRangeComparer(this); }
    ~CRecordingComparer() override { SetStatementRangeComparer(nullptr); }

    bool CompareStatementRanges(int firstA, int lastA, const CStatementParser& parserA, TStatementChanges& changesA,
                                int firstB, int lastB, const CStatementParser& parserB,
                                TStatementChanges& changesB) override
    {
        ++calls;
        // An empty range arrives with first after last. It is handled before RangeText, which
        // would turn a negative first into "-".
        a = firstA <= lastA ? RangeText(parserA, firstA, lastA) : "";
        b = firstB <= lastB ? RangeText(parserB, firstB, lastB) : "";
        Mark(firstA, lastA, parserA, changesA);
        Mark(firstB, lastB, parserB, changesB);
        return true;
    }
    static void Mark(int first, int last, const CStatementParser& parser, TStatementChanges& changes)
    {
        for (int i = first; i <= last; ++i) {
            const TToken& t = parser.GetTokens()[static_cast<std::size_t>(i)];
            if (t.type != TT_BLANK)
                changes[{FindEntryBeforeLine(i, parser.GetLineFirstToken()), t.start}] = t.end;
        }
    }
    // Lets a test tell a refused comparison from one that reached the comparer.
    int calls = 0;
    std::string a;
    std::string b;
};

} // namespace

TEST_F(StatementParserTest, RecognisesStatements)
{
    // Each row parses one statement from line, reading no further than lastLine. A head ends at
    // its closing parenthesis, so the brace after it is not in the text, and a leading "else" is
    // left out too: "else if (a > b) {" gives "if ( a > b )".
    const struct {
        std::vector<std::wstring> lines;
        int line;
        int lastLine;
        int commentLine; // a line marked as holding only comment text, or -1
        bool parsed;
        int kind; // 0: no statement
        const char* text;
        const char* condition;
        // The lines that got tokens, which shows how far the search went: "return x" before "}"
        // yields no statement, yet "0,1" tells that the second line was read.
        const char* mapLines;
    } cases[] = {
        {{L"// only a note"}, 0, 0, 0, true, STMT_COMMENT_LINE, "-", "-", ""},
        {{L"else if (a > b) {"}, 0, 0, -1, true, STMT_CONDITION, "if ( a > b )", "a > b", "0"},
        // Only a line that starts with the "else" is taken as one: after a brace the
        // line reads as a call.
        {{L"} else if (a > b) {"}, 0, 0, -1, true, STMT_CALL, "} else if ( a > b )", "a > b", "0"},
        {{L"if (a &&", L"    b) {"}, 0, 1, -1, true, STMT_CONDITION, "if ( a & & b )", "a & & b", "0,1"},
        // Stop at ";": the parenthesis left open ends at the next line's ";".
        {{L"if (a &&", L"x = 1;"}, 0, 1, -1, true, STMT_CONDITION, "if ( a & & x = 1 ;", "-", "0,1"},
        {{L"for (i = 0; i < n; ++i)"}, 0, 0, -1, true, STMT_FOR, "for ( i = 0 ; i < n ; ++ i )",
         "i = 0 ; i < n ; ++ i", "0"},
        {{L"for (i = 0;", L"     i < n; ++i) {"}, 0, 1, -1, true, STMT_FOR, "for ( i = 0 ; i < n ; ++ i )",
         "i = 0 ; i < n ; ++ i", "0,1"},
        {{L"switch (v) {"}, 0, 0, -1, true, STMT_CONDITION, "switch ( v )", "v", "0"},
        {{L"while (f(a)", L"  && g(b))"}, 0, 1, -1, true, STMT_CONDITION, "while ( f ( a ) & & g ( b ) )",
         "f ( a ) & & g ( b )", "0,1"},
        {{L"if ()"}, 0, 0, -1, true, STMT_CONDITION, "if ( )", "", "0"},
        {{L"a == b;"}, 0, 0, -1, false, 0, "", "", "0"},
        {{L"foo(a, b);"}, 0, 0, -1, true, STMT_CALL, "foo ( a , b )", "a , b", "0"},
        {{L"foo(a,", L"    b(c),", L"    d);"}, 0, 2, -1, true, STMT_CALL, "foo ( a , b ( c ) , d )",
         "a , b ( c ) , d", "0,1,2"},
        // The assignment test comes before the call test.
        {{L"x = foo(a);"}, 0, 0, -1, true, STMT_ASSIGNMENT, "x = foo ( a ) ;", "-", "0"},
        {{L"  int x = 1; // set"}, 0, 0, -1, true, STMT_ASSIGNMENT, "int x = 1 ;", "-", "0"},
        {{L"x = a +", L"    b;"}, 0, 1, -1, true, STMT_ASSIGNMENT, "x = a + b ;", "-", "0,1"},
        {{L"return x +", L"  y;"}, 0, 1, -1, true, STMT_RETURN, "return x + y ;", "-", "0,1"},
        {{L"return x", L"}"}, 0, 1, -1, false, 0, "", "", "0,1"},
        // A token list of one token ends nothing.
        {{L"return", L";"}, 0, 1, -1, false, 0, "", "", "0"},
        {{L"#include <a.h>"}, 0, 0, -1, true, STMT_PREPROCESSOR, "#include < a . h >", "-", "0"},
        {{L"else x = 1;"}, 0, 0, -1, false, 0, "", "", "0"},
        {{L"   "}, 0, 0, -1, false, 0, "", "", "0"},
        {{L"))) foo("}, 0, 0, -1, false, 0, "", "", "0"},
        // Nothing past the object's last line is read.
        {{L"foo(a,", L"b);"}, 0, 0, -1, false, 0, "", "", "0"},
        {{L"x = 1", L"y = 2;"}, 0, 0, -1, false, 0, "", "", "0"},
        // The parsed line is the object's second line; the search runs to the records' end.
        {{L"{", L"bar(1,", L"2);"}, 1, 9, -1, true, STMT_CALL, "bar ( 1 , 2 )", "1 , 2", "1,2"},
        {{L"x = 1;"}, 3, 3, -1, false, 0, "", "", ""},
        {{L"x = 1;"}, -1, 0, -1, false, 0, "", "", ""},
    };
    for (TLanguageId language : {LANG_CPP, LANG_CSHARP, LANG_JAVA}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(dyvex::WideToUtf8(c.lines.front()) + " language " + std::to_string(language));
            std::vector<CLineInfo> lines = MakeLines(c.lines);
            if (c.commentLine >= 0)
                lines[static_cast<std::size_t>(c.commentLine)].m_nLineMark = 8;
            std::unique_ptr<CStatementParser> parser = CreateStatementParser(language, c.line, 0, c.lastLine, lines);
            ASSERT_NE(parser, nullptr);
            EXPECT_EQ(parser->Parse(), c.parsed);
            EXPECT_EQ(MapLines(*parser), c.mapLines);
            if (c.kind == 0) {
                EXPECT_TRUE(parser->GetStatements().empty());
                EXPECT_FALSE(parser->HasMarkedStatement());
                continue;
            }
            ASSERT_EQ(parser->GetStatements().size(), 1u);
            const CStatement& s = *parser->GetStatements().front();
            EXPECT_EQ(s.kind, c.kind);
            // Comment and preprocessor lines are statements but unmarked; CompareWith refuses an
            // unmarked one, as tested below.
            EXPECT_EQ(s.marked, c.kind != STMT_COMMENT_LINE && c.kind != STMT_PREPROCESSOR);
            EXPECT_EQ(parser->HasMarkedStatement(), s.marked);
            EXPECT_EQ(RangeText(*parser, s.firstToken, s.lastToken), c.text);
            // The kind goes with the dynamic type: conditions and "for" are CCppIfStatement, and
            // count as CCppStatement too; a call is CCppStatement alone; assignments and returns
            // are neither.
            const auto* cpp = dynamic_cast<const CCppStatement*>(&s);
            EXPECT_EQ(cpp != nullptr, c.kind == STMT_CONDITION || c.kind == STMT_FOR || c.kind == STMT_CALL);
            EXPECT_EQ(dynamic_cast<const CCppIfStatement*>(&s) != nullptr,
                      c.kind == STMT_CONDITION || c.kind == STMT_FOR);
            // Only types with a condition range are checked; for the other kinds the table's "-"
            // is not compared with anything.
            if (cpp) {
                EXPECT_EQ(cpp->conditionFirst < 0 ? "-" : RangeText(*parser, cpp->conditionFirst, cpp->conditionLast),
                          c.condition);
            }
        }
    }
}

TEST_F(StatementParserTest, OnlyTheCFamilyHasStatementParsers)
{
    std::vector<CLineInfo> lines = MakeLines({L"x = 1;"});
    const TLanguageId others[] = {LANG_NONE, LANG_CSS, LANG_JAVASCRIPT, LANG_PHP, LANG_HTML, 42};
    for (TLanguageId language : others)
        EXPECT_EQ(CreateStatementParser(language, 0, 0, 0, lines), nullptr) << language;
}

TEST_F(StatementParserTest, FindEntryBeforeLine)
{
    EXPECT_EQ(FindEntryBeforeLine(0, {}), -1);
    const std::map<int, int> map = {{3, 0}, {4, 5}, {5, 9}};
    const int expected[][2] = {{0, 3}, {4, 3}, {5, 4}, {8, 4}, {9, 5}, {100, 5}};
    for (const auto& [token, line] : expected)
        EXPECT_EQ(FindEntryBeforeLine(token, map), line) << token;
}

TEST_F(StatementParserTest, CompareWith)
{
    std::vector<CLineInfo> left = MakeLines({L"if (a &&", L"    b) {", L"x = f(a);", L"// note", L"if (a", L"x;"});
    std::vector<CLineInfo> right = MakeLines({L"if (a && c) {", L"x = f(b);", L"y(2);", L"while (p"});
    left[3].m_nLineMark = 8;
    auto parse = [](std::vector<CLineInfo>& lines, int line) {
        std::unique_ptr<CStatementParser> parser = CreateStatementParser(LANG_CPP, line, 0, line + 1, lines);
        EXPECT_TRUE(parser->Parse()) << line;
        EXPECT_EQ(parser->GetStatements().size(), 1u);
        return parser;
    };
    const auto leftIf = parse(left, 0);
    const auto leftAssign = parse(left, 2);
    const auto leftComment = parse(left, 3);
    const auto leftNoCondition = parse(left, 4);
    const auto rightIf = parse(right, 0);
    const auto rightAssign = parse(right, 1);
    const auto rightCall = parse(right, 2);
    // Returns a reference into the parser, which must stay alive while the statement is used.
    auto first = [](const std::unique_ptr<CStatementParser>& p) -> const CStatement& { return *p->GetStatements()[0]; };

    // Both maps are passed to every call and never cleared, so the entry checks stand right after
    // the first compare that fills them.
    TStatementChanges ownChanges;
    TStatementChanges otherChanges;
    // No comparer installed: nothing can be compared.
    EXPECT_FALSE(first(leftIf).CompareWith(first(rightIf), *leftIf, *rightIf, ownChanges, otherChanges));

    CRecordingComparer comparer;
    // Conditions are compared by their parenthesised parts only; a changed token maps
    // back to the line that holds it.
    EXPECT_TRUE(first(leftIf).CompareWith(first(rightIf), *leftIf, *rightIf, ownChanges, otherChanges));
    EXPECT_EQ(comparer.a, "a & & b");
    EXPECT_EQ(comparer.b, "a & & c");
    EXPECT_EQ(ownChanges.count({1, 4}), 1u); // "b" on the second line
    EXPECT_EQ(ownChanges.at({1, 4}), 5);
    // "c" sits at column 9 of "if (a && c) {", so columns count from the start of the line, not
    // from the condition.
    EXPECT_EQ(otherChanges.count({0, 9}), 1u);

    EXPECT_TRUE(first(leftAssign).CompareWith(first(rightAssign), *leftAssign, *rightAssign, ownChanges, otherChanges));
    EXPECT_EQ(comparer.a, "x = f ( a ) ;");
    EXPECT_EQ(comparer.b, "x = f ( b ) ;");

    // A head without a condition compares as an empty range.
    EXPECT_TRUE(first(leftNoCondition).CompareWith(first(rightIf), *leftNoCondition, *rightIf, ownChanges, otherChanges));
    EXPECT_EQ(comparer.a, "");
    EXPECT_EQ(comparer.b, "a & & c");

    // Snapshot to show that none of the refused pairs below reaches the comparer.
    const int calls = comparer.calls;
    // Different kinds, an unmarked statement, or a condition against a plain statement
    // of the same kind: no compare.
    EXPECT_FALSE(first(leftAssign).CompareWith(first(rightCall), *leftAssign, *rightCall, ownChanges, otherChanges));
    EXPECT_FALSE(first(leftIf).CompareWith(first(rightAssign), *leftIf, *rightAssign, ownChanges, otherChanges));
    EXPECT_FALSE(first(leftComment).CompareWith(first(leftComment), *leftComment, *leftComment, ownChanges, otherChanges));
    // The kind matches leftIf, but the plain base type has no condition range. rightIf only fills
    // the parser argument.
    CStatement plain(STMT_CONDITION, true);
    EXPECT_FALSE(first(leftIf).CompareWith(plain, *leftIf, *rightIf, ownChanges, otherChanges));
    EXPECT_EQ(comparer.calls, calls);
}

TEST_F(StatementParserTest, BadInputNeverCrashes)
{
    const std::wstring deepOpen = L"foo" + std::wstring(10000, L'(');
    const std::wstring deepClose(10000, L')');
    const std::wstring longLine = L"x = \"" + std::wstring(1 << 20, L'a') + L"\";";
    {
        // 10 000 parentheses opened on one line and closed on the next.
        std::vector<CLineInfo> lines = MakeLines({deepOpen, deepClose});
        auto parser = CreateStatementParser(LANG_CPP, 0, 0, 1, lines);
        EXPECT_TRUE(parser->Parse());
        EXPECT_EQ(parser->GetStatements().front()->kind, STMT_CALL);
        // The same lines, but the last allowed line is now the first, so the closing parentheses
        // are never reached.
        auto unclosed = CreateStatementParser(LANG_CPP, 0, 0, 0, lines);
        EXPECT_FALSE(unclosed->Parse());
    }
    {
        // One parenthesis per line over 10 000 lines, then all closed at once.
        std::vector<std::wstring> texts(1, L"if (");
        for (int i = 0; i < 10000; ++i)
            texts.push_back(L"(");
        // "if (" opens one and the loop 10000 more, so 10001 are needed to close. The statement
        // then ends on the list's last token, and the map has an entry for each of the 10002
        // lines.
        texts.push_back(std::wstring(10001, L')'));
        std::vector<CLineInfo> lines = MakeLines(texts);
        auto parser = CreateStatementParser(LANG_JAVA, 0, 0, static_cast<int>(texts.size()) - 1, lines);
        EXPECT_TRUE(parser->Parse());
        const auto* s = dynamic_cast<const CCppStatement*>(parser->GetStatements().front().get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->lastToken, static_cast<int>(parser->GetTokens().size()) - 1);
        EXPECT_EQ(parser->GetLineFirstToken().size(), texts.size());
    }
    {
        std::vector<CLineInfo> lines = MakeLines({longLine});
        auto parser = CreateStatementParser(LANG_CSHARP, 0, 0, 0, lines);
        EXPECT_TRUE(parser->Parse());
        EXPECT_EQ(parser->GetStatements().front()->kind, STMT_ASSIGNMENT);
        // The last token is the ";" after the string of 1048576 letters; its end equals the line's
        // length, so nothing was cut.
        EXPECT_EQ(parser->GetTokens()[static_cast<std::size_t>(parser->GetStatements().front()->lastToken)].end,
                  static_cast<int>(longLine.size()));
    }
    {
        // The length is given because a plain literal would stop at the first NUL and keep only "x
        // = f(".
        const std::wstring withNul(L"x = f(\0);\0\0", 11);
        std::vector<CLineInfo> lines(3);
        for (CLineInfo& line : lines)
            line.SetText(withNul.c_str(), static_cast<int>(withNul.size()));
        auto parser = CreateStatementParser(LANG_CPP, 0, 0, 2, lines);
        parser->Parse(); // any result, no crash
        for (const std::wstring& text : {std::wstring(L"/* open"), std::wstring(L"\"open"), std::wstring(L"}}}{{"),
                                         std::wstring(L"else"), std::wstring(L"if"), std::wstring(L"for ((;;")}) {
            // Each broken start is followed by an open "if (" and surplus closers, so a search
            // running on meets unbalanced input too.
            std::vector<CLineInfo> one = MakeLines({text, L"if (", L"));"});
            CreateStatementParser(LANG_CPP, 0, 0, 2, one)->Parse();
        }
    }
}

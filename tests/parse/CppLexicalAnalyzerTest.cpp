/*
 * Checks how the C-family lexer cuts one line into tokens, what state it leaves for the next line
 * and which class it gives the line. A line is lexed with a token list and a state passed by
 * address: the state goes in as what the neighbouring line left behind and comes out as what the
 * next one starts from. Expected tokens are written as the type number followed by the text in
 * quotes. The later tests compare two ways of reading the same line, such as the quick brace scan
 * or tokens taken over from an upward walk, with plain lexing, so the lexer itself is the
 * yardstick there.
 */
#include <gtest/gtest.h>

#include <random>

#include "parse/CppLexicalAnalyzer.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/LexerTestSupport.h"

namespace {

// The look-up lives as long as one test. No test here hands it to the lexer, which finds it
// through GetLanguageLookup(); the plain TEST further down expects that to be null, so a fixture's
// look-up must not outlast its test.
class CppLexerTest : public ::testing::Test {
protected:
    CppLexerTest()
    {
        // Only these six words are keywords in the tests of this fixture. Adding one changes the
        // expected type from 2 to 3 wherever the word occurs in a line below. The number beside a
        // word is what GetKeywordClassOfLanguage returns for it, 9 for "int".
        m_lookup.Add(LANG_CPP, {{L"if", 5}, {L"else", 5}, {L"while", 5}, {L"return", 6}, {L"class", 4}, {L"int", 9}});
    }
    CFakeLanguageLookup m_lookup;
};

} // namespace

TEST_F(CppLexerTest, SingleLines)
{
    // Each row holds the line, its tokens, the state it leaves and its class. Rows do not feed
    // each other: "// c \" leaves LS_LINE_COMMENT, yet the row after it is lexed as ordinary code.
    // After "#include" an opening brace has type 17, like a parenthesis, instead of 23, so it
    // cannot count as the start of a block.
    ExpectEachLine(LANG_CPP, {
        {L"int x = 1; // c", "3'int' 1' ' 2'x' 1' ' 11'=' 1' ' 10'1' 15';' 1' ' 5'// c'", 0, LC_STATEMENT_END},
        {L"a*b/c", "2'a' 0'*' 2'b' 0'/' 2'c'", 0, LC_CODE},
        {L"x+/*c*/-y", "2'x' 11'+' 6'/*c*/' 11'-' 2'y'", 0, LC_CODE},
        {L"p<//c", "2'p' 11'<//' 2'c'", 0, LC_CODE}, // "//" inside an operator run starts no comment
        {L"{ }", "23'{' 1' ' 24'}'", 0, LC_CODE},
        {L"/* a */ /* b", "6'/* a */' 1' ' 8'/* b'", LS_BLOCK_COMMENT, LC_COMMENT},
        // A "*/" that nothing on the line opened ends a comment of an earlier line.
        {L"x = 1; */ y", "9'x = 1; */' 1' ' 2'y'", 0, LC_CODE},
        {L"// c \\", "5'// c ' 25'\\'", LS_LINE_COMMENT, LC_COMMENT},
        {L"s = \"abc\\", "2's' 1' ' 11'=' 1' ' 20'\"abc' 25'\\'", LS_STRING, LC_CODE},
        {L"a \\ b", "2'a' 1' ' 0'\\' 1' ' 2'b'", 0, LC_CODE},
        // A macro continuation carries no state.
        {L"#define X(a) \\", "21'#define' 1' ' 2'X' 17'(' 2'a' 18')' 1' ' 25'\\'", 0, LC_PREPROCESSOR},
        {L"#include <a.h> {", "21'#include' 1' ' 11'<' 2'a' 0'.' 2'h' 11'>' 1' ' 17'{'", 0, LC_PREPROCESSOR},
        {L"# if", "21'#' 1' ' 3'if'", 0, LC_PREPROCESSOR},
        {L"  if (a) {", "1'  ' 3'if' 1' ' 17'(' 2'a' 18')' 1' ' 23'{'", 0, LC_CONTROL_KEYWORD},
        {L"} else {", "24'}' 1' ' 3'else' 1' ' 23'{'", 0, LC_CONTROL_KEYWORD},
        {L"return x;", "3'return' 1' ' 2'x' 15';'", 0, LC_CONTROL_KEYWORD},
        {L"label:", "2'label' 13':'", 0, LC_STATEMENT_END},
        {L" label:", "1' ' 2'label' 13':'", 0, LC_CODE},
        {L";; // c", "15';;' 1' ' 5'// c'", 0, LC_STATEMENT_END},
        {L"   ", "1'   '", 0, LC_BLANK},
        {L"  // c", "1'  ' 5'// c'", 0, LC_COMMENT},
        {L"", "", 0, LC_BLANK},
        {L"'\\\\' \"\\\"\"", "19''\\\\'' 1' ' 19'\"\\\"\"'", 0, LC_CODE},
        {L"~CFoo() {}", "2'~CFoo' 17'(' 18')' 1' ' 23'{' 24'}'", 0, LC_CODE},
    });
}

TEST_F(CppLexerTest, BlockCommentOverLines)
{
    // Here the state runs from row to row, so their order matters. Type 8 is a comment left open,
    // 7 a line wholly inside it and 9 the part up to its end; an empty line inside still yields
    // one empty token. A line that starts in a comment is LC_CONTINUED whatever follows the end
    // mark, while the first row stays LC_STATEMENT_END because its trailing comment does not
    // count.
    ExpectLines(LANG_CPP, {
        {L"int a; /* start", "3'int' 1' ' 2'a' 15';' 1' ' 8'/* start'", LS_BLOCK_COMMENT, LC_STATEMENT_END},
        {L"  middle", "7'  middle'", LS_BLOCK_COMMENT, LC_CONTINUED},
        {L"", "7''", LS_BLOCK_COMMENT, LC_CONTINUED},
        {L"end */ x = {", "9'end */' 1' ' 2'x' 1' ' 11'=' 1' ' 23'{'", 0, LC_CONTINUED},
        {L"next /* again", "2'next' 1' ' 8'/* again'", LS_BLOCK_COMMENT, LC_CODE},
        // The rest of a closing line may open the next comment.
        {L"*/ y /* more", "9'*/' 1' ' 2'y' 1' ' 8'/* more'", LS_BLOCK_COMMENT, LC_CONTINUED},
        {L"*/", "9'*/'", 0, LC_CONTINUED},
    });
}

TEST_F(CppLexerTest, ContinuedLineComment)
{
    // Each line needs its own backslash to carry the comment on. "b \" has one, so "c { }" is
    // still comment text and its braces are not tokens; that line has none, so the state falls
    // back to 0 and the "{" after it is a real brace.
    ExpectLines(LANG_CPP, {
        {L"// a \\", "5'// a ' 25'\\'", LS_LINE_COMMENT, LC_COMMENT},
        {L"b \\", "5'b \\'", LS_LINE_COMMENT, LC_CONTINUED},
        {L"c { }", "5'c { }'", 0, LC_CONTINUED},
        {L"{", "23'{'", 0, LC_CODE},
    });
    // An empty line ends the continued comment.
    ExpectLines(LANG_CPP, {
        {L"// a \\", "5'// a ' 25'\\'", LS_LINE_COMMENT, LC_COMMENT},
        {L"", "5''", 0, LC_CONTINUED},
    });
}

TEST_F(CppLexerTest, ContinuedString)
{
    // The brace in "def {\" belongs to the string and must not be paired; the one after the
    // closing quote in the third row is an ordinary opening brace.
    ExpectLines(LANG_CPP, {
        {L"s = \"abc\\", "2's' 1' ' 11'=' 1' ' 20'\"abc' 25'\\'", LS_STRING, LC_CODE},
        {L"def {\\", "19'def {\\'", LS_STRING, LC_CONTINUED},
        {L"gh\" ; {", "19'gh\"' 1' ' 15';' 1' ' 23'{'", 0, LC_CONTINUED},
    });
    // A continued line with neither a closing quote nor a backslash still reads as string text but
    // ends the string there, so a missing quote cannot swallow the rest of the file: "x" is a word
    // again.
    ExpectLines(LANG_CPP, {
        {L"\"a\\", "20'\"a' 25'\\'", LS_STRING, LC_CODE},
        {L"no quote, no backslash", "19'no quote, no backslash'", 0, LC_CONTINUED},
        {L"x", "2'x'", 0, LC_CODE},
    });
    // A string closed on the continued line may leave another one open.
    ExpectLines(LANG_CPP, {
        {L"\"a\\", "20'\"a' 25'\\'", LS_STRING, LC_CODE},
        {L"b\" \"c\\", "19'b\"' 1' ' 20'\"c' 25'\\'", LS_STRING, LC_CONTINUED},
    });
}

TEST_F(CppLexerTest, RestOfAContinuedLineKeepsTheIncludeRule)
{
    TTokenList tokens;
    TLexLineState state = LS_BLOCK_COMMENT;
    const std::wstring line = L"*/ #include <x> {";
    CCppLexicalAnalyzer lexer(line.c_str(), &tokens, &state, true, false, 4096);
    lexer.Tokenize();
    EXPECT_EQ(DescribeTokens(tokens, line), "9'*/' 1' ' 21'#include' 1' ' 11'<' 2'x' 11'>' 1' ' 17'{'");
    EXPECT_TRUE(lexer.IsAfterInclude());
}

// Walking upwards, a comment is met at its end first; the line state then tells
// that the line above lies inside it.
TEST_F(CppLexerTest, ReverseWalkThroughABlockComment)
{
    ExpectLines(LANG_CPP,
                {
                    {L"int a; /* open", "8'int a; /*' 1' ' 2'open'", 0, LC_CONTINUED},
                    {L"inside", "7'inside'", LS_BLOCK_COMMENT, LC_CONTINUED},
                    {L"close */ b;", "9'close */' 1' ' 2'b' 15';'", LS_BLOCK_COMMENT, LC_STATEMENT_END},
                    {L"c;", "2'c' 15';'", 0, LC_STATEMENT_END},
                },
                true);
    // A backslash at a line's end says nothing of the line above it.
    EXPECT_EQ(Lex(LANG_CPP, L"x; // c \\", 0, true).state, 0);
    // Read downwards, the same text leaves LS_STRING, as the single-line cases show.
    EXPECT_EQ(Lex(LANG_CPP, L"s = \"a\\", 0, true).state, 0);
    // States 1 and 3 are not followed upwards.
    EXPECT_EQ(Lex(LANG_CPP, L"x", LS_LINE_COMMENT, true).tokens, "");
    EXPECT_EQ(Lex(LANG_CPP, L"x", LS_LINE_COMMENT, true).state, LS_LINE_COMMENT);
    // No tokens are made for such a line, and a line without tokens counts as blank although it
    // holds an "x".
    EXPECT_EQ(Lex(LANG_CPP, L"x", LS_STRING, true).lineClass, LC_BLANK);
}

TEST_F(CppLexerTest, WithoutTokenText)
{
    // The last argument turns off storing each token's text. Types and positions stay the same;
    // only checks that compare the words themselves lose their basis.
    const TLexResult r = Lex(LANG_CPP, L"if (a) {", 0, false, false);
    EXPECT_EQ(r.tokens, "3'if' 1' ' 17'(' 2'a' 18')' 1' ' 23'{'"); // braces still recognised
    EXPECT_EQ(r.lineClass, LC_CODE); // the control-keyword test needs the text
}

TEST_F(CppLexerTest, ControlKeywordsAndLineEnds)
{
    // The lexer is given the addresses of the line's text, the token list and the state, and is
    // used after this lambda returns. All three must therefore be named variables that outlive it;
    // a temporary string would leave it with a dangling pointer.
    const auto make = [](const std::wstring& line, TTokenList& tokens, TLexLineState& state) {
        auto lexer = std::make_unique<CCppLexicalAnalyzer>(line.c_str(), &tokens, &state, true, false, 4096);
        lexer->Tokenize();
        return lexer;
    };
    TTokenList t1, t2, t3;
    TLexLineState s1 = 0, s2 = 0, s3 = 0;
    const std::wstring l1 = L"  if (a)", l2 = L"if(b) {", l3 = L"while (c)";
    auto a = make(l1, t1, s1), b = make(l2, t2, s2), c = make(l3, t3, s3);
    EXPECT_EQ(a->ClassifyLine(false), LC_CODE);
    // Both lines hold "if", but neither has been classified with true yet, and it is that call
    // that records the control keyword. Calling HasSameControlKeyword or GetControlKeyword earlier
    // gives no useful answer.
    EXPECT_FALSE(a->HasSameControlKeyword(*b));
    EXPECT_EQ(a->ClassifyLine(true), LC_CONTROL_KEYWORD);
    EXPECT_EQ(a->GetControlKeyword(), L"if");
    b->ClassifyLine(true);
    c->ClassifyLine(true);
    EXPECT_TRUE(a->HasSameControlKeyword(*b));
    EXPECT_FALSE(a->HasSameControlKeyword(*c));

    const std::wstring open = L"f(a, // c", closed = L"f(a)", slash = L"x *//y";
    TTokenList t4, t5, t6;
    TLexLineState s4 = 0, s5 = 0, s6 = 0;
    // The trailing comment is passed over, so the line is judged by "f(a," and counts as an
    // unfinished statement, while "f(a)" does not.
    EXPECT_EQ(make(open, t4, s4)->ClassifyLineEnd(), LC_OPEN_STATEMENT);
    EXPECT_EQ(make(closed, t5, s5)->ClassifyLineEnd(), LC_CODE);
    EXPECT_TRUE(make(slash, t6, s6)->HasCommentEndBeforeSlash());
    EXPECT_FALSE(a->HasCommentEndBeforeSlash());
}

TEST_F(CppLexerTest, KeywordsComeFromTheLanguageSettings)
{
    // The look-up is case-sensitive: "int" is found, "Int" stays a word. A word that is not listed
    // gives KC_NONE.
    EXPECT_EQ(GetKeywordClassOfLanguage(LANG_CPP, L"int"), 9);
    EXPECT_EQ(GetKeywordClassOfLanguage(LANG_CPP, L"foo"), KC_NONE);
    EXPECT_EQ(Lex(LANG_CPP, L"int").tokens, "3'int'");
    EXPECT_EQ(Lex(LANG_CPP, L"Int").tokens, "2'Int'");
}

// Without the keyword look-up a line is cut the same way and leaves the same state:
// only keywords read as words. The parse's brace scan relies on it.
TEST_F(CppLexerTest, WithoutKeywordLookUpOnlyKeywordsChange)
{
    // The starting states cover normal code, a block comment, a continued line comment and a
    // continued string, since each takes its own path into the line.
    const struct {
        std::wstring line;
        TLexLineState state;
    } cases[] = {
        {L"int f(int a) { return a; } // int", LS_NORMAL},
        {L"  while (x) { if (y) } else {", LS_NORMAL},
        {L"end */ int x = { /* int", LS_BLOCK_COMMENT},
        {L"still int inside", LS_BLOCK_COMMENT},
        {L"continued int \\", LS_LINE_COMMENT},
        {L"int\" s = \"int {", LS_STRING},
        {L"#include <int> {", LS_NORMAL},
        {L"#if return", LS_NORMAL},
        {L"~int class", LS_NORMAL},
    };
    for (const auto& c : cases) {
        TTokenList withKeywords, withoutKeywords;
        // Each lexer overwrites the state it is given, so both need their own copy of the starting
        // one.
        TLexLineState stateWith = c.state, stateWithout = c.state;
        auto lexer = CreateLexicalAnalyzer(LANG_CPP, c.line.c_str(), &withKeywords, &stateWith, true, false, 4096, false);
        lexer->Tokenize();
        auto plain =
            CreateLexicalAnalyzer(LANG_CPP, c.line.c_str(), &withoutKeywords, &stateWithout, true, false, 4096, false);
        // The switch has to be set before Tokenize(), which does the looking up.
        plain->SetKeywordLookup(false);
        plain->Tokenize();
        const std::string line = dyvex::WideToUtf8(c.line);
        EXPECT_EQ(stateWithout, stateWith) << line;
        ASSERT_EQ(withoutKeywords.size(), withKeywords.size()) << line;
        for (std::size_t i = 0; i < withKeywords.size(); ++i) {
            const TToken& a = withKeywords[i];
            const TToken& b = withoutKeywords[i];
            // What follows a comment's end on the line is read by an analyzer of its
            // own, which looks keywords up.
            EXPECT_TRUE(b.type == a.type || (a.type == TT_KEYWORD && b.type == TT_WORD)) << line << " token " << i;
            // For a line that starts in normal code the rule is exact: every keyword becomes a
            // word, 3'int' turning into 2'int', and no other type changes.
            if (c.state == LS_NORMAL) {
                EXPECT_EQ(b.type, a.type == TT_KEYWORD ? TT_WORD : a.type) << line << " token " << i;
            }
            EXPECT_EQ(b.start, a.start) << line;
            EXPECT_EQ(b.end, a.end) << line;
        }
    }
    // The cases above do hold keywords that were looked up.
    EXPECT_EQ(Lex(LANG_CPP, L"int f(int a) { return a; } // int").tokens.substr(0, 6), "3'int'");
}

TEST(CppLexerWithoutSettingsTest, NoWordIsAKeyword)
{
    // This is a plain TEST without the fixture, so no settings are present. Lexing must still work
    // then, with "if" as an ordinary word.
    EXPECT_EQ(GetLanguageLookup(), nullptr);
    EXPECT_EQ(Lex(LANG_CPP, L"if (a)").tokens, "2'if' 1' ' 17'(' 2'a' 18')'");
    EXPECT_EQ(GetKeywordClassOfLanguage(LANG_CPP, L"if"), KC_NONE);
    EXPECT_FALSE(IsKeywordOfLanguage(LANG_CPP, L"if"));
}

TEST(IsSingleTokenOfTypeTest, Cases)
{
    // All calls share this state, which works because none of the lines leaves a comment or string
    // open. The last argument says whether a ";" may follow the token: "42;" passes only with
    // true. Blanks and comments never count against a match, but an empty line holds no token to
    // match, and LANG_NONE matches nothing.
    TLexLineState state = 0;
    EXPECT_TRUE(IsSingleTokenOfType(LANG_CPP, TT_NUMBER, L"42;", &state, true));
    EXPECT_FALSE(IsSingleTokenOfType(LANG_CPP, TT_NUMBER, L"42;", &state, false));
    EXPECT_TRUE(IsSingleTokenOfType(LANG_CPP, TT_NUMBER, L"42 // c", &state, false));
    EXPECT_FALSE(IsSingleTokenOfType(LANG_CPP, TT_NUMBER, L"", &state, true));
    EXPECT_TRUE(IsSingleTokenOfType(LANG_CPP, TT_OPEN_BRACE, L"  { /* x */", &state, true));
    EXPECT_FALSE(IsSingleTokenOfType(LANG_CPP, TT_OPEN_BRACE, L"{ a", &state, true));
    EXPECT_FALSE(IsSingleTokenOfType(LANG_NONE, TT_WORD, L"a", &state, true));
}

// The brace reading of the line scan gives the braces and the next line's state the
// lexer gives, on lines made to mix every character that starts or ends a string,
// comment or operator run.
TEST_F(CppLexerTest, BraceScanGivesTheLexersBracesAndState)
{
    const auto expectSame = [](const std::wstring& line) {
        const std::string shown = dyvex::WideToUtf8(line);
        TTokenList braces;
        TLexLineState scanned = LS_NORMAL;
        const bool read = ScanCppLineBraces(line.c_str(), braces, scanned);
        // The scan must refuse any line with a "#" instead of guessing, because a directive
        // changes what a brace means; its caller then has to use the lexer.
        if (line.find(L'#') != std::wstring::npos) {
            EXPECT_FALSE(read) << shown;
            return;
        }
        // Inside a lambda ASSERT_TRUE leaves only the lambda, so the loops below go on with the
        // next line after a failure.
        ASSERT_TRUE(read) << shown;
        TTokenList tokens;
        TLexLineState lexed = LS_NORMAL;
        auto lexer = CreateLexicalAnalyzer(LANG_CPP, line.c_str(), &tokens, &lexed, false, false, 4096, false);
        lexer->SetKeywordLookup(false);
        lexer->Tokenize();
        TTokenList expected;
        for (const TToken& token : tokens)
            if (token.type == TT_OPEN_BRACE || token.type == TT_CLOSE_BRACE)
                expected.emplace_back(token.type, token.start, token.end);
        EXPECT_EQ(DescribeTokens(braces, line), DescribeTokens(expected, line)) << shown;
        EXPECT_EQ(scanned, lexed) << shown;
    };
    for (const wchar_t* line : {
             L"", L"{", L"} else {", L"int f() { return 0; }", L"s = \"{\"; {", L"c = '}'; }", L"\"a\\\" {\" }",
             L"\"a\\\\\" {", L"x = \"open \\", L"x = \"even \\\\", L"// { \\", L"//\\", L"/\\", L"a = b // {",
             L"p<//c {", L"a=*/ {", L"x */ { y", L"{ */ }", L"/* { */ }", L"/* { ", L"a /*/ {", L"a */* b {",
             L"x-/*c*/{", L"a+*/{", L"a\\", L"a \\ {", L"~A() {}", L"\u00e9t\u00e9 { \u4e2d }", L"#if X {",
             L"f(a, b) { g(\"}\", '\\'', '{'); }", L"a = 1; */ // {", L"  \t{\t}  ",
         })
        expectSame(line);
    // Random lines over those characters, the same each run.
    std::mt19937 random(20261228);
    // The "*" is listed twice and so is drawn twice as often as the others. There is no "#",
    // because such a line would only test the refusal and skip the comparison.
    const std::wstring alphabet = L"{}\"'\\/**=<+- a1;:~!\t\u00e9(,";
    // The standard fixes the numbers mt19937 produces but not how a distribution maps them, so
    // another standard library may draw different lines from the same seed. The failure message
    // shows the line itself.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    for (int i = 0; i < 20000; ++i) {
        std::wstring line;
        for (int n = length(random); n > 0; --n)
            line += alphabet[pick(random)];
        expectSame(line);
    }
}

// A line lexed upwards from the normal state, whose tokens an analyzer reading
// downwards takes over, gives that analyzer the state, line class and "#include" mark
// it would have from lexing the line itself, in every language with sections.
TEST_F(CppLexerTest, AdoptedTokensGiveWhatLexingGives)
{
    const struct {
        TLanguageId language;
        std::wstring line;
    } cases[] = {
        {LANG_CPP, L"int f(int a) {"},
        {LANG_CPP, L"/* open"},
        {LANG_CPP, L"x */ int y"},
        {LANG_CPP, L"// continued \\"},
        {LANG_CPP, L"s = \"abc\\"},
        {LANG_CPP, L"#include <a> {"},
        {LANG_CPP, L"#ifdef X"},
        {LANG_CPP, L"   "},
        {LANG_CPP, L"  // c"},
        {LANG_CPP, L"return x;"},
        {LANG_JAVASCRIPT, L"function f(a) { /* b"},
        {LANG_JAVASCRIPT, L"var x = { // c \\"},
        {LANG_JAVA, L"@Override"},
        {LANG_JAVA, L"void f() /* c"},
        {LANG_CSHARP, L"[Serializable]"},
        {LANG_CSHARP, L"class C // doc"},
        {LANG_CSS, L"a.b, #c:hover { /* x"},
        {LANG_CSS, L"/* rule */"},
    };
    for (const auto& c : cases) {
        const std::string shown = dyvex::WideToUtf8(c.line);
        // All three lexers of a case get the same setting, as the line class can depend on the
        // stored text.
        const bool keepText = ClassifiesByTokenText(c.language);
        TTokenList upwards;
        TLexLineState upState = LS_NORMAL;
        CreateLexicalAnalyzer(c.language, c.line.c_str(), &upwards, &upState, keepText, true, 4096, false)->Tokenize();

        TTokenList lexedTokens;
        TLexLineState lexedState = LS_NORMAL;
        auto lexed = CreateLexicalAnalyzer(c.language, c.line.c_str(), &lexedTokens, &lexedState, keepText, false, 4096,
                                           false);
        lexed->Tokenize();
        // The new analyzer gets a copy that is already filled, so that AdoptTokens() can take the
        // place of Tokenize(), which is not called on it.
        TTokenList adoptedTokens = upwards;
        // The upward walk's state is of no use here: for the line ending in "abc\" it leaves 0,
        // whereas reading downwards must give LS_STRING. AdoptTokens() has to work the state out
        // from the tokens.
        TLexLineState adoptedState = LS_NORMAL;
        auto adopted = CreateLexicalAnalyzer(c.language, c.line.c_str(), &adoptedTokens, &adoptedState, keepText,
                                             false, 4096, false);
        ASSERT_TRUE(adopted->AdoptTokens()) << shown;
        EXPECT_EQ(DescribeTokens(adoptedTokens, c.line), DescribeTokens(lexedTokens, c.line)) << shown;
        EXPECT_EQ(adoptedState, lexedState) << shown;
        EXPECT_EQ(adopted->ClassifyLine(false), lexed->ClassifyLine(false)) << shown;
        // Analyzers that are not of the C family have no "#include" mark; the cast gives null for
        // them and the check is skipped.
        if (auto* cpp = dynamic_cast<CCppLexicalAnalyzer*>(lexed.get())) {
            EXPECT_EQ(dynamic_cast<CCppLexicalAnalyzer*>(adopted.get())->IsAfterInclude(), cpp->IsAfterInclude())
                << shown;
        }
    }
    // A line that starts inside a comment is lexed, never taken over.
    TTokenList tokens;
    TLexLineState state = LS_BLOCK_COMMENT;
    // The refusal is reported only by the return value, so a caller must check it and call
    // Tokenize() itself when it is false.
    EXPECT_FALSE(CreateLexicalAnalyzer(LANG_CPP, L"a */ b", &tokens, &state, false, false, 4096, false)->AdoptTokens());
}

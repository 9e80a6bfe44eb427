/*
 * Checks how JavaScript lines are cut into tokens and classified, and how PHP differs from it.
 * Tables of independent lines and of runs that carry the line state go through the shared helpers,
 * while the last test also builds analyzers directly. Keywords come from the fixture's lookup,
 * filled per language.
 */
#include <gtest/gtest.h>

#include "parse/FakeLanguageLookup.h"
#include "parse/JsLexicalAnalyzer.h"
#include "parse/LexerTestSupport.h"

namespace {

class JsLexerTest : public ::testing::Test {
protected:
    JsLexerTest()
    {
        m_lookup.Add(LANG_JAVASCRIPT, {{L"if", 5}, {L"function", 4}, {L"var", 9}, {L"return", 6}});
        // "echo" is added for PHP alone, so the same line gives a type 3 token there and a type 2
        // word in JavaScript.
        m_lookup.Add(LANG_PHP, {{L"echo", 10}, {L"if", 5}});
    }
    CFakeLanguageLookup m_lookup;
};

} // namespace

TEST_F(JsLexerTest, SingleLines)
{
    // Each row starts from state 0, so the string left open by the trailing backslash does not
    // reach the next row. Note that "===" gives three type 28 tokens, but "<=" a single type 11.
    ExpectEachLine(LANG_JAVASCRIPT, {
        {L"obj.m = function (x) {", "2'obj' 27'.' 2'm' 1' ' 28'=' 1' ' 3'function' 1' ' 17'(' 2'x' 18')' 1' ' 23'{'", 0,
         LC_CONTROL_KEYWORD},
        {L"a === b", "2'a' 1' ' 28'=' 28'=' 28'=' 1' ' 2'b'", 0, LC_CODE},
        {L"a <= b; c += 1;", "2'a' 1' ' 11'<=' 1' ' 2'b' 15';' 1' ' 2'c' 1' ' 11'+=' 1' ' 10'1' 15';'", 0,
         LC_STATEMENT_END},
        {L"#x ~y", "0'#' 2'x' 1' ' 0'~' 2'y'", 0, LC_CODE},
        {L"label:", "2'label' 13':'", 0, LC_CODE}, // no label lines in JavaScript
        {L"var s = \"a\\", "3'var' 1' ' 2's' 1' ' 28'=' 1' ' 20'\"a' 25'\\'", LS_STRING, LC_CODE},
        {L"x(); // c", "2'x' 17'(' 18')' 15';' 1' ' 5'// c'", 0, LC_STATEMENT_END},
        {L"/* c */", "6'/* c */'", 0, LC_COMMENT},
        {L"// c \\", "5'// c ' 25'\\'", LS_LINE_COMMENT, LC_COMMENT},
    });
}

TEST_F(JsLexerTest, CommentOverLines)
{
    // Row order matters here: the last row begins in the comment state, which makes it
    // LC_CONTINUED even though "if" follows.
    ExpectLines(LANG_JAVASCRIPT, {
        {L"x = 1; /* doc", "2'x' 1' ' 28'=' 1' ' 10'1' 15';' 1' ' 8'/* doc'", LS_BLOCK_COMMENT, LC_STATEMENT_END},
        {L"  text", "7'  text'", LS_BLOCK_COMMENT, LC_CONTINUED},
        {L"*/ if (a) {", "9'*/' 1' ' 3'if' 1' ' 17'(' 2'a' 18')' 1' ' 23'{'", 0, LC_CONTINUED},
    });
}

TEST_F(JsLexerTest, LineEndsAndLanguages)
{
    TTokenList tokens;
    TLexLineState state = 0;
    const std::wstring open = L"f(a,";
    CJsLexicalAnalyzer js(open.c_str(), &tokens, &state, true, false, 4096);
    js.Tokenize();
    EXPECT_EQ(js.ClassifyLineEnd(), LC_CODE);

    EXPECT_EQ(Lex(LANG_PHP, L"echo $x;").tokens, "3'echo' 1' ' 0'$' 2'x' 15';'");
    EXPECT_EQ(Lex(LANG_JAVASCRIPT, L"echo $x;").tokens, "2'echo' 1' ' 0'$' 2'x' 15';'");
    EXPECT_EQ(Lex(LANG_PHP, L"if ($a) {").lineClass, LC_CONTROL_KEYWORD);

    // Only the reported language is checked; Tokenize is not called, so the tokens left from above
    // do no harm.
    auto php = CreateLexicalAnalyzer(LANG_PHP, L"", &tokens, &state, true, false, 4096, false);
    auto jsAnalyzer = CreateLexicalAnalyzer(LANG_JAVASCRIPT, L"", &tokens, &state, true, false, 4096, false);
    EXPECT_EQ(GetLexerLanguage(php.get()), LANG_PHP);
    EXPECT_EQ(GetLexerLanguage(jsAnalyzer.get()), LANG_JAVASCRIPT);
}

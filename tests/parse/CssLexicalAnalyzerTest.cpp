/*
 * Runs stylesheet lines through the CSS lexer and checks the tokens, the state each line leaves
 * behind and the class it is given. Each fixture object installs its own small keyword record,
 * which the lexer consults while a test runs. Single lines are checked one by one, while comments
 * and strings over several lines rely on the state passed between rows.
 */
#include <gtest/gtest.h>

#include "parse/CssLexicalAnalyzer.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/LexerTestSupport.h"

namespace {

class CssLexerTest : public ::testing::Test {
protected:
    // The classes 9 and 10 both show up as token type 3 in the rows below; unlisted words such as
    // "color" come out as type 2.
    CssLexerTest() { m_lookup.Add(LANG_CSS, {{L"background-color", 9}, {L"media", 10}}); }
    CFakeLanguageLookup m_lookup;
};

// Starts from state 0 and drops the blanks before classifying, so the order of the calls matters:
// "a, b {" is LC_STATEMENT_END unfiltered but LC_CODE here.
TLineClass ClassOfFiltered(const std::wstring& line)
{
    TTokenList tokens;
    TLexLineState state = 0;
    auto lexer = CreateLexicalAnalyzer(LANG_CSS, line.c_str(), &tokens, &state, true, false, 4096, false);
    lexer->Tokenize();
    lexer->FilterTokens(TF_BLANKS, 0);
    return lexer->ClassifyLine(false);
}

} // namespace

TEST_F(CssLexerTest, SingleLines)
{
    ExpectEachLine(LANG_CSS, {
        {L"a,b{", "2'a' 22',' 2'b' 23'{'", 0, LC_CODE},
        {L"a, b {", "2'a' 22',' 1' ' 2'b' 1' ' 23'{'", 0, LC_STATEMENT_END}, // blanks count until filtered
        {L"background-color: #fff;", "3'background-color' 13':' 1' ' 26'#' 2'fff' 15';'", 0, LC_STATEMENT_END},
        {L"#header", "26'#' 2'header'", 0, LC_CODE},
        {L".btn:hover>a{", "27'.' 2'btn' 13':' 2'hover' 11'>' 2'a' 23'{'", 0, LC_CODE},
        {L"}", "24'}'", 0, LC_STATEMENT_END},
        {L"10px", "10'10' 2'px'", 0, LC_STATEMENT_END},
        {L"a ~ b", "2'a' 1' ' 2'~' 1' ' 2'b'", 0, LC_STATEMENT_END},
        {L"~b", "2'~b'", 0, LC_CODE},
        {L"a!important", "2'a' 0'!' 2'important'", 0, LC_STATEMENT_END},
        {L"-moz-box", "11'-' 2'moz-box'", 0, LC_CODE},
        {L"@media screen {", "0'@' 3'media' 1' ' 2'screen' 1' ' 23'{'", 0, LC_STATEMENT_END},
        {L"// note", "5'// note'", 0, LC_COMMENT},
        {L"a { /* c */", "2'a' 1' ' 23'{' 1' ' 6'/* c */'", 0, LC_STATEMENT_END},
        {L"url(\"a\\", "2'url' 17'(' 20'\"a' 25'\\'", LS_STRING, LC_STATEMENT_END},
        {L"", "", 0, LC_BLANK},
    });
    EXPECT_EQ(ClassOfFiltered(L"a, b {"), LC_CODE);
    EXPECT_EQ(ClassOfFiltered(L"  .x .y {  "), LC_CODE);
    EXPECT_EQ(ClassOfFiltered(L"color: red;"), LC_STATEMENT_END);
}

TEST_F(CssLexerTest, CommentsAndStringsOverLines)
{
    ExpectLines(LANG_CSS, {
        {L"a { /* open", "2'a' 1' ' 23'{' 1' ' 8'/* open'", LS_BLOCK_COMMENT, LC_STATEMENT_END},
        {L"  still", "7'  still'", LS_BLOCK_COMMENT, LC_CONTINUED},
        {L"*/ .b {", "9'*/' 1' ' 27'.' 2'b' 1' ' 23'{'", 0, LC_CONTINUED},
        {L"content: \"x\\", "2'content' 13':' 1' ' 20'\"x' 25'\\'", LS_STRING, LC_STATEMENT_END},
        {L"y\";", "19'y\"' 15';'", 0, LC_CONTINUED},
    });
    ExpectLines(LANG_CSS,
                {
                    {L"/* open", "8'/*' 1' ' 2'open'", 0, LC_CONTINUED},
                    {L"close */ a {", "9'close */' 1' ' 2'a' 1' ' 23'{'", LS_BLOCK_COMMENT, LC_STATEMENT_END},
                },
                true);

    TTokenList tokens;
    TLexLineState state = 0;
    const std::wstring line = L"color: red,";
    CCssLexicalAnalyzer lexer(line.c_str(), &tokens, &state, true, false, 4096);
    lexer.Tokenize();
    // The trailing comma leaves the declaration open, where a semicolon would end it.
    EXPECT_EQ(lexer.ClassifyLineEnd(), LC_OPEN_STATEMENT);
    // False even against itself, as the line holds no control keyword.
    EXPECT_FALSE(lexer.HasSameControlKeyword(lexer));
}

#include <gtest/gtest.h>

#include "parse/FakeLanguageLookup.h"
#include "parse/LexerTestSupport.h"

namespace {

class HtmlLexerTest : public ::testing::Test {
protected:
    HtmlLexerTest()
    {
        m_lookup.Add(LANG_HTML, {{L"a", 9}, {L"div", 9}, {L"input", 9}, {L"br", 9}, {L"script", 9}, {L"href", 10},
                                 {L"type", 10}, {L"value", 10}});
    }
    CFakeLanguageLookup m_lookup;
};

} // namespace

TEST_F(HtmlLexerTest, SingleLines)
{
    ExpectEachLine(LANG_HTML, {
        // Words are keywords only inside a tag.
        {L"<div class=\"x\">div</div>", "17'<' 3'div' 1' ' 2'class' 11'=' 19'\"x\"' 18'>' 2'div' 17'<' 11'/' 3'div' 18'>'", 0,
         LC_CODE},
        {L"( { : ; #", "0'(' 1' ' 0'{' 1' ' 0':' 1' ' 0';' 1' ' 0'#'", 0, LC_CODE},
        {L"a, b", "2'a' 22',' 1' ' 2'b'", 0, LC_CODE},
        // The "/" of a self-closing tag takes the ">" into its operator run: the tag stays open.
        {L"<br/>", "17'<' 3'br' 11'/>'", LS_HTML_TAG, LC_CODE},
        {L"<!-- c --> ", "6'<!-- c -->' 1' '", 0, LC_COMMENT},
        {L"x <!-- open", "2'x' 1' ' 8'<!-- open'", LS_BLOCK_COMMENT, LC_CODE},
        // A comment end that nothing on the line opened.
        {L"a --> b", "9'a -->' 1' ' 2'b'", 0, LC_CODE},
        {L"a - b", "2'a' 1' ' 0'-' 1' ' 2'b'", 0, LC_CODE},
        {L"   ", "1'   '", 0, LC_BLANK},
        {L"", "", 0, LC_BLANK},
    });
}

TEST_F(HtmlLexerTest, TagLeftOpenOverLines)
{
    ExpectLines(LANG_HTML, {
        {L"<input type=\"text\"", "17'<' 3'input' 1' ' 3'type' 11'=' 19'\"text\"'", LS_HTML_TAG, LC_CODE},
        {L"  value=\"v\"", "1'  ' 3'value' 11'=' 19'\"v\"'", LS_HTML_TAG, LC_CODE},
        {L"  href=x>div", "1'  ' 3'href' 11'=' 2'x' 18'>' 2'div'", 0, LC_CODE},
        {L"div", "2'div'", 0, LC_CODE},
    });
}

TEST_F(HtmlLexerTest, CommentOverLines)
{
    ExpectLines(LANG_HTML, {
        {L"x <!-- open", "2'x' 1' ' 8'<!-- open'", LS_BLOCK_COMMENT, LC_CODE},
        {L"inside <div>", "7'inside <div>'", LS_BLOCK_COMMENT, LC_CONTINUED},
        // What follows the comment end may leave a tag open.
        {L"end --> <a", "9'end -->' 1' ' 17'<' 3'a'", LS_HTML_TAG, LC_CONTINUED},
        {L"href>", "3'href' 18'>'", 0, LC_CODE},
    });
    ExpectLines(LANG_HTML,
                {
                    {L"a <!-- x", "8'a <!--' 1' ' 2'x'", 0, LC_CONTINUED},
                    {L"y", "7'y'", LS_BLOCK_COMMENT, LC_CONTINUED},
                    {L"z --> b", "9'z -->' 1' ' 2'b'", LS_BLOCK_COMMENT, LC_CODE},
                },
                true);
}

// Script and server code inside a page are lexed by the page's own rules: a "<" in
// them opens a tag, and nothing is a script keyword.
TEST_F(HtmlLexerTest, EmbeddedScriptAndPhp)
{
    const TLexResult script = Lex(LANG_HTML, L"<script>if (a < b) x();</script>");
    EXPECT_EQ(script.tokens, "17'<' 3'script' 18'>' 2'if' 1' ' 0'(' 2'a' 1' ' 17'<' 1' ' 2'b' 0')' 1' ' 2'x' 0'(' 0')' "
                             "0';' 17'<' 11'/' 3'script' 18'>'");
    EXPECT_EQ(script.state, 0);
    const TLexResult php = Lex(LANG_HTML, L"<?php echo \"<b>\"; ?>");
    EXPECT_EQ(php.tokens, "17'<' 0'?' 2'php' 1' ' 2'echo' 1' ' 19'\"<b>\"' 0';' 1' ' 0'?' 18'>'");
    EXPECT_EQ(php.state, 0);
    ExpectLines(LANG_HTML, {
        {L"<?php if ($x", "17'<' 0'?' 2'php' 1' ' 2'if' 1' ' 0'(' 0'$' 2'x'", LS_HTML_TAG, LC_CODE},
        {L"  && $b) { ?>", "1'  ' 0'&' 0'&' 1' ' 0'$' 2'b' 0')' 1' ' 0'{' 1' ' 0'?' 18'>'", 0, LC_CODE},
    });
}

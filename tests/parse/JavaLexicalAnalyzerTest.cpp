/*
 * Lexes Java lines and compares each token dump and line class with a table. The fixture fills the
 * keyword lookup before each test, and Lex or ExpectLines then does the cutting and classifying.
 */
#include <gtest/gtest.h>

#include "parse/FakeLanguageLookup.h"
#include "parse/LexerTestSupport.h"

namespace {

class JavaLexerTest : public ::testing::Test {
protected:
    // Class 4 on "class" matters: "public class A {" is a control keyword line although "public",
    // of class 9, comes first.
    JavaLexerTest() { m_lookup.Add(LANG_JAVA, {{L"class", 4}, {L"if", 5}, {L"public", 9}}); }
    CFakeLanguageLookup m_lookup;
};

} // namespace

TEST_F(JavaLexerTest, Lines)
{
    const struct {
        const wchar_t* line;
        const char* tokens;
        TLineClass lineClass;
    } cases[] = {
        {L"a.b.c()", "2'a' 16'.' 2'b' 16'.' 2'c' 17'(' 18')'", LC_CODE},
        {L"3.5", "10'3' 16'.' 10'5'", LC_CODE},
        {L"@Override", "0'@' 2'Override'", LC_ANNOTATION},
        {L"  @Test // fast", "1'  ' 0'@' 2'Test' 1' ' 5'// fast'", LC_ANNOTATION},
        {L"@", "0'@'", LC_CODE},
        {L"public class A {", "3'public' 1' ' 3'class' 1' ' 2'A' 1' ' 23'{'", LC_CONTROL_KEYWORD},
        {L"#if X", "21'#if' 1' ' 2'X'", LC_PREPROCESSOR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dyvex::WideToUtf8(c.line));
        const TLexResult r = Lex(LANG_JAVA, c.line);
        EXPECT_EQ(r.tokens, c.tokens);
        EXPECT_EQ(r.lineClass, c.lineClass);
    }
    // The annotation test reads token text.
    EXPECT_EQ(Lex(LANG_JAVA, L"@Override", 0, false, false).lineClass, LC_CODE);
    // The second row starts inside the comment the first leaves open, so it is LC_CONTINUED
    // despite its annotation.
    ExpectLines(LANG_JAVA, {
        {L"/** doc", "8'/** doc'", LS_BLOCK_COMMENT, LC_COMMENT},
        {L" */ @Deprecated", "9' */' 1' ' 0'@' 2'Deprecated'", 0, LC_CONTINUED},
    });
}

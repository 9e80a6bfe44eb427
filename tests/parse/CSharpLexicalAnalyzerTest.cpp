/*
 * Checks how C# lines are split into tokens, how each line is classed and what the attribute
 * filter leaves of it. Each table row is first run through the Lex helper; rows with a filtered
 * text are then lexed again with a lexer of their own, because FilterTokens works on the token
 * list that lexer filled.
 */
#include <gtest/gtest.h>

#include "parse/FakeLanguageLookup.h"
#include "parse/LexerTestSupport.h"

TEST(CSharpLexerTest, LinesAndAttributeFilter)
{
    CFakeLanguageLookup lookup;
    // Only these two words are keywords here, so "var" and "in" get type 2 like plain names.
    lookup.Add(LANG_CSHARP, {{L"class", 4}, {L"foreach", 5}});
    const struct {
        const wchar_t* line;
        const char* tokens;
        TLineClass lineClass;
        TTokenFilter filterResult; // FilterTokens with flags 0
        const char* filtered;
    } cases[] = {
        {L"[Serializable]", "17'[' 2'Serializable' 18']'", LC_ANNOTATION, TF_ATTRIBUTE, ""},
        {L"  [Test, Category(\"x\")] // c", "1'  ' 17'[' 2'Test' 22',' 1' ' 2'Category' 17'(' 19'\"x\"' 18')' 18']' 1' ' 5'// c'",
         LC_ANNOTATION, TF_ATTRIBUTE, ""},
        {L"a[1]", "2'a' 17'[' 10'1' 18']'", LC_CODE, 0, "2'a' 17'[' 10'1' 18']'"},
        {L"x.y()", "2'x' 16'.' 2'y' 17'(' 18')'", LC_CODE, 0, "2'x' 16'.' 2'y' 17'(' 18')'"},
        {L"#region Helpers", "21'#region' 1' ' 2'Helpers'", LC_PREPROCESSOR, 0, "21'#region' 1' ' 2'Helpers'"},
        {L"foreach (var v in list) {", "3'foreach' 1' ' 17'(' 2'var' 1' ' 2'v' 1' ' 2'in' 1' ' 2'list' 18')' 1' ' 23'{'",
         LC_CONTROL_KEYWORD, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dyvex::WideToUtf8(c.line));
        const TLexResult r = Lex(LANG_CSHARP, c.line);
        EXPECT_EQ(r.tokens, c.tokens);
        EXPECT_EQ(r.lineClass, c.lineClass);
        if (!c.filtered)
            continue;
        TTokenList tokens;
        TLexLineState state = 0;
        auto lexer = CreateLexicalAnalyzer(LANG_CSHARP, c.line, &tokens, &state, true, false, 4096, false);
        lexer->Tokenize();
        // Filtering changes the list itself: "[Serializable]" leaves nothing, while the index in
        // "a[1]" stays.
        EXPECT_EQ(lexer->FilterTokens(0, 0), c.filterResult);
        EXPECT_EQ(DescribeTokens(tokens, c.line), c.filtered);
    }
}

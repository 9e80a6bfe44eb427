/*
 * Checks the character predicates, the word helpers and the lexer that turns one line into typed
 * tokens. The token tests follow one path: make an analyzer over a line with a token list and an
 * optional line state, call Tokenize, then read the list the caller owns, through a text form that
 * shows type numbers beside token texts. Filtering and bracket removal run after Tokenize and edit
 * that same list. The last test runs the factory and a reusable slot side by side and expects
 * equal results.
 */
#include <gtest/gtest.h>

#include "parse/LexChars.h"
#include "parse/LexerTestSupport.h"

TEST(LexCharsTest, CharacterClasses)
{
    const struct {
        wchar_t ch;
        bool word, alnum, digit, blank, op;
    } cases[] = {
        {L'a', true, true, false, false, false},
        {L'_', true, false, false, false, false},
        {L'7', false, true, true, false, false},
        {L'\u00e9', true, true, false, false, false}, // é
        {L'\u4e2d', true, true, false, false, false}, // 中
        {L'\u2026', true, false, false, false, false}, // … : a word character, not alphanumeric
        {L' ', false, false, false, true, false},
        {L'\t', false, false, false, true, false},
        {L'\u3000', true, false, false, true, false}, // ideographic space: non-ASCII, and a space
        {L'=', false, false, false, false, true},
        {L'/', false, false, false, false, true},
        {L'!', false, false, false, false, false},
        {L'&', false, false, false, false, false},
        {L'|', false, false, false, false, false},
        {L'%', false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ch));
        EXPECT_EQ(IsWordChar(c.ch), c.word);
        EXPECT_EQ(IsAlnumChar(c.ch, false), c.alnum);
        EXPECT_EQ(IsDigitChar(c.ch), c.digit);
        EXPECT_EQ(IsBlankChar(c.ch), c.blank);
        EXPECT_EQ(IsOperatorChar(c.ch), c.op);
    }
    EXPECT_TRUE(IsAlnumChar(L'_', true));
    // The ASCII shortcuts give what the classification gives.
    for (wchar_t ch = 0; ch < 128; ++ch) {
        EXPECT_EQ(IsSpaceChar(ch), CharClass::IsSpace(ch)) << int(ch);
        EXPECT_EQ(IsDigitChar(ch), CharClass::IsAlnum(ch) && !CharClass::IsAlpha(ch)) << int(ch);
        EXPECT_EQ(IsAlnumChar(ch, false), CharClass::IsAlpha(ch) || CharClass::IsDigit(ch)) << int(ch);
        // Digits are left out of the ASCII word characters; in the same way "0x1F" below splits
        // into 10'0' and 2'x1F'.
        EXPECT_EQ(IsWordChar(ch), ch == L'_' || CharClass::IsAlpha(ch)) << int(ch);
    }
    // Values outside Unicode never trip the classes up.
    EXPECT_TRUE(IsWordChar(static_cast<wchar_t>(0x7fffffff)));
    EXPECT_TRUE(IsWordChar(static_cast<wchar_t>(-5)));
    EXPECT_FALSE(IsDigitChar(static_cast<wchar_t>(-5)));
}

TEST(LexCharsTest, WordHelpers)
{
    // Start 1 and length 5 cover "oo ba". Both ends cut a word, so the range grows to start 0 and
    // length 7.
    int start = 1, length = 5;
    TrimToWord(L"foo bar", start, length, false);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 7);
    start = 3, length = 1;
    TrimToWord(L"foo bar", start, length, false);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(length, 1);

    // Positions name a character, not a gap: going forward from 0 stops on the last letter of
    // "abc", index 2, and a start on the blank at 3 stays there.
    int pos = 0;
    ExtendWordForward(L"abc def", pos, false);
    EXPECT_EQ(pos, 2);
    pos = 3;
    ExtendWordForward(L"abc def", pos, false);
    EXPECT_EQ(pos, 3);
    pos = 2;
    ExtendWordBackward(L"abc", pos, false);
    EXPECT_EQ(pos, 0);

    CString out;
    // The result tells whether the text was changed, and out is filled in both cases. A run of
    // blanks, tabs included, shrinks to one space, also at the ends.
    EXPECT_TRUE(CollapseBlanks(L"  a \t b  ", out));
    EXPECT_EQ(out, L" a b ");
    EXPECT_FALSE(CollapseBlanks(L"ab", out));
    EXPECT_EQ(out, L"ab");

    int a = 1, b = 2;
    SwapInts(a, b);
    EXPECT_EQ(a * 10 + b, 21);
}

// The plain lexer: the shared scanners, every line class 0.
TEST(LexicalAnalyzerTest, PlainTokens)
{
    // Expected tokens are written as the type number and the quoted text. The backslash count at
    // the end of an open string picks the type: none or two give 19 over the whole text, while one
    // or three give 20 and split the last backslash off as a token of type 0.
    const struct {
        const wchar_t* line;
        const char* tokens;
    } cases[] = {
        {L"a ::: b", "2'a' 1' ' 12':::' 1' ' 2'b'"},
        {L"a::b:c", "2'a' 14'::' 2'b' 13':' 2'c'"},
        {L"x;;", "2'x' 15';;'"},
        {L"a!=b", "2'a!' 11'=' 2'b'"},
        {L"~Foo()", "2'~Foo' 17'(' 18')'"},
        {L"3.14 0x1F", "10'3' 0'.' 10'14' 1' ' 10'0' 2'x1F'"},
        {L"a<=b//c", "2'a' 11'<=' 2'b' 11'//' 2'c'"},
        {L"f(a, b[1]) {}", "2'f' 17'(' 2'a' 22',' 1' ' 2'b' 17'[' 10'1' 18']' 18')' 1' ' 17'{' 18'}'"},
        {L"#x ~", "0'#' 2'x' 1' ' 2'~'"},
        // Strings: a quote after an odd run of backslashes is escaped.
        {L"\"a\\\"b\" c", "19'\"a\\\"b\"' 1' ' 2'c'"},
        {L"\"a\\\\\" c", "19'\"a\\\\\"' 1' ' 2'c'"},
        {L"\"a\\\\\\\"{\" c", "19'\"a\\\\\\\"{\"' 1' ' 2'c'"},
        {L"'\\\\' x", "19''\\\\'' 1' ' 2'x'"},
        {L"\"open", "19'\"open'"},
        {L"\"cont\\", "20'\"cont' 0'\\'"},
        {L"\"two\\\\", "19'\"two\\\\'"},
        {L"\"odd\\\\\\", "20'\"odd\\\\' 0'\\'"},
        {L"\u00e9t\u00e9 \u4e2d\u6587", "2'\u00e9t\u00e9' 1' ' 2'\u4e2d\u6587'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dyvex::WideToUtf8(c.line));
        const TLexResult r = Lex(LANG_NONE, c.line);
        EXPECT_EQ(r.tokens, c.tokens);
        EXPECT_EQ(r.lineClass, LC_CODE);
        // Even the open and the continued strings must leave the state at 0, so no row hands
        // anything on to a following line.
        EXPECT_EQ(r.state, 0);
    }
    EXPECT_EQ(Lex(LANG_NONE, L"").tokens, "");
    EXPECT_EQ(Lex(LANG_NONE, L"   ").lineClass, LC_CODE);
}

TEST(LexicalAnalyzerTest, FilterTokens)
{
    const auto filter = [](const wchar_t* line, TTokenFilter flags, int limit, TTokenFilter expectedResult,
                           const char* expectedTokens) {
        SCOPED_TRACE(dyvex::WideToUtf8(line));
        TTokenList tokens;
        TLexLineState state = 0;
        // The analyzer writes through these pointers when Tokenize runs, so the list and the state
        // are declared before it and outlive it.
        auto lexer = CreateLexicalAnalyzer(LANG_NONE, line, &tokens, &state, true, false, 4096, true);
        lexer->Tokenize();
        // The result names the requested kinds met on the line, not the ones removed: at limit 1
        // below all three blanks stay, yet TF_BLANKS is in the result. TF_COMMENTS on "x" gives 0.
        EXPECT_EQ(lexer->FilterTokens(flags, limit), expectedResult);
        EXPECT_EQ(DescribeTokens(tokens, line), expectedTokens);
    };
    filter(L"a  b ", 0, 0, 0, "2'a' 1'  ' 2'b' 1' '");
    filter(L"a  b ", TF_BLANKS, 0, TF_BLANKS, "2'a' 2'b'");
    filter(L"a \"s\" 12 b", TF_STRINGS | TF_NUMBERS, 0, TF_STRINGS | TF_NUMBERS, "2'a' 1' ' 1' ' 1' ' 2'b'");
    // With a limit of 1 only a blank right after another blank goes; a removed token
    // between two blanks ends the run.
    filter(L"a \"s\" 12 b", TF_BLANKS | TF_STRINGS | TF_NUMBERS, 1, TF_BLANKS | TF_STRINGS | TF_NUMBERS,
           "2'a' 1' ' 1' ' 1' ' 2'b'");
    filter(L"x", TF_COMMENTS, 0, 0, "2'x'");
}

TEST(LexicalAnalyzerTest, RemoveTokensOfType)
{
    const std::wstring line = L"a b(c(d";
    // With cut the first opening bracket and all after it go, so "(c(d" is dropped; without it
    // only the two brackets go and 'c' and 'd' stay.
    for (bool cut : {true, false}) {
        TTokenList tokens;
        auto lexer = CreateLexicalAnalyzer(LANG_NONE, line.c_str(), &tokens, nullptr, true, false, 4096, true);
        lexer->Tokenize();
        lexer->RemoveTokensOfType(TT_OPEN_BRACKET, cut);
        EXPECT_EQ(DescribeTokens(tokens, line), cut ? "2'a' 1' ' 2'b'" : "2'a' 1' ' 2'b' 2'c' 2'd'");
    }
}

TEST(LexicalAnalyzerTest, FactoryAndBadInput)
{
    TTokenList tokens;
    // The last argument decides what an unknown language gives: null when false, the plain
    // analyzer when true.
    EXPECT_EQ(CreateLexicalAnalyzer(99, L"x", &tokens, nullptr, false, false, 4096, false), nullptr);
    auto plain = CreateLexicalAnalyzer(99, L"x", &tokens, nullptr, false, false, 4096, true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GetLexerLanguage(plain.get()), LANG_NONE);
    EXPECT_EQ(GetLexerLanguage(nullptr), LANG_NONE);

    // A null text is an empty line.
    auto none = CreateLexicalAnalyzer(LANG_NONE, nullptr, &tokens, nullptr, true, false, 0, true);
    none->Tokenize();
    EXPECT_TRUE(tokens.empty());

    // A line far past any buffer limit is tokenized whole, whatever the length a
    // caller gave; its one long token is not cut.
    std::wstring huge(1 << 20, L'x');
    // The blank at index 100 makes three tokens: 100 letters, the blank, and 1048475 letters that
    // end at 1048576. The 16 passed below must not shorten them.
    huge[100] = L' ';
    auto lexer = CreateLexicalAnalyzer(LANG_NONE, huge.c_str(), &tokens, nullptr, false, false, 16, true);
    lexer->Tokenize();
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens.back().end, static_cast<int>(huge.size()));

    // A NUL ends the line.
    const wchar_t withNul[] = L"ab\0cd";
    lexer = CreateLexicalAnalyzer(LANG_NONE, withNul, &tokens, nullptr, true, false, 4096, true);
    // The list still holds three tokens from the long line, so a single "ab" shows that the list
    // is started afresh, not appended to.
    lexer->Tokenize();
    EXPECT_EQ(DescribeTokens(tokens, L"ab"), "2'ab'");
}

// An analyzer made in the slot is the one the factory makes: the same language, tokens
// and line state for every language, in both directions, when one slot serves line
// after line; and none where the factory gives none.
TEST(LexicalAnalyzerTest, SlotMakesTheFactoryAnalyzer)
{
    struct TCase {
        TLanguageId language;
        const wchar_t* line;
        TLexLineState state;
        bool reverse;
    };
    const TCase cases[] = {
        {LANG_CPP, L"int f(int a) { return a; } // done \\", LS_NORMAL, false},
        {LANG_CPP, L"still */ x = \"s\\", LS_BLOCK_COMMENT, false},
        {LANG_CPP, L"a */ b /* c", LS_NORMAL, true},
        {LANG_CSHARP, L"[Serializable] public class A : B {", LS_NORMAL, false},
        {LANG_JAVA, L"@Override public void run() {", LS_NORMAL, false},
        {LANG_CSS, L"#id .cls { color: red; } /* x", LS_NORMAL, false},
        {LANG_JAVASCRIPT, L"var f = function (a) { return a.b; };", LS_NORMAL, false},
        {LANG_PHP, L"$a = $b . 'c'; // x", LS_NORMAL, false},
        {LANG_HTML, L"<div class=\"a\">text</div> <!-- open", LS_NORMAL, false},
        {LANG_HTML, L"closed --> <p>", LS_BLOCK_COMMENT, true},
        {LANG_NONE, L"plain words; and: more", LS_NORMAL, false},
    };
    // One slot serves all rows, so each analyzer after the first takes the place of an earlier
    // one, often of another language; anything left over could show up against the fresh factory
    // analyzer.
    CLexerSlot slot;
    for (const TCase& c : cases) {
        SCOPED_TRACE(dyvex::WideToUtf8(c.line));
        for (const bool keepText : {false, true}) {
            TTokenList expected, actual;
            // Each analyzer needs its own copy of the incoming state, since Tokenize may change
            // it; a shared one would start the second analyzer from the first one's result.
            TLexLineState expectedState = c.state, actualState = c.state;
            auto made = CreateLexicalAnalyzer(c.language, c.line, &expected, &expectedState, keepText, c.reverse, 4096,
                                              true);
            ASSERT_NE(made, nullptr);
            made->Tokenize();
            CLexicalAnalyzer* inSlot =
                slot.Create(c.language, c.line, &actual, &actualState, keepText, c.reverse, 4096, true);
            ASSERT_NE(inSlot, nullptr);
            inSlot->Tokenize();
            EXPECT_EQ(GetLexerLanguage(inSlot), GetLexerLanguage(made.get()));
            EXPECT_EQ(DescribeTokens(actual, c.line), DescribeTokens(expected, c.line));
            EXPECT_EQ(actualState, expectedState);
            EXPECT_EQ(inSlot->ClassifyLine(false), made->ClassifyLine(false));
            ExpectWellFormed(actual, c.line, keepText);
        }
    }
    TTokenList tokens;
    EXPECT_EQ(slot.Create(99, L"x", &tokens, nullptr, false, false, 4096, false), nullptr);
    ASSERT_NE(slot.Create(99, L"x", &tokens, nullptr, false, false, 4096, true), nullptr);
    // The first call drops the analyzer just made, the second finds the slot already empty and
    // must do no harm.
    slot.Reset();
    slot.Reset();
}

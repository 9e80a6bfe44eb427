// Every lexer over hostile lines: very long tokens, NULs, unterminated comments and
// strings, random text in every start state, and many threads at once.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "parse/FakeLanguageLookup.h"
#include "parse/LexerTestSupport.h"
#include "parse/TestFiles.h"

namespace {

constexpr TLanguageId kLanguages[] = {LANG_NONE, LANG_CPP, LANG_CSHARP, LANG_JAVA, LANG_CSS, LANG_JAVASCRIPT, LANG_PHP,
                                      LANG_HTML};

// Lexes one line and checks that the tokens cover it; gives the token count.
std::size_t LexChecked(TLanguageId language, const std::wstring& line, TLexLineState& state, bool reverse,
                       bool keepText = true)
{
    TTokenList tokens;
    auto lexer = CreateLexicalAnalyzer(language, line.c_str(), &tokens, &state, keepText, reverse, 4096, true);
    lexer->Tokenize();
    lexer->ClassifyLine(true);
    const std::wstring visible(line.c_str()); // up to the first NUL
    if (!tokens.empty())
        ExpectWellFormed(tokens, visible, keepText);
    EXPECT_GE(state, 0);
    EXPECT_LE(state, LS_HTML_TAG);
    lexer->FilterTokens(TF_BLANKS | TF_COMMENTS | TF_STRINGS | TF_NUMBERS, 1);
    return tokens.size();
}

class LexerRobustnessTest : public ::testing::Test {
protected:
    LexerRobustnessTest() { EXPECT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt"))); }
    CFakeLanguageLookup m_lookup;
};

} // namespace

TEST_F(LexerRobustnessTest, MegabyteLines)
{
    const std::size_t mb = 1 << 20;
    // Lines of a few huge tokens, in every lexer and start state, and upwards.
    const std::wstring fewTokens[] = {
        L"/*" + std::wstring(mb, L'x'),   // unterminated block comment
        L"\"" + std::wstring(mb, L'a'),  // unterminated string
        std::wstring(mb, L'w'),           // one word
        L"<!--" + std::wstring(mb, L'-'), // unterminated HTML comment
        L"// " + std::wstring(mb, L'/'),  // line comment
    };
    for (const std::wstring& line : fewTokens) {
        for (TLanguageId language : kLanguages) {
            for (TLexLineState start : {0, 1, 2, 3, 4}) {
                TLexLineState state = start;
                LexChecked(language, line, state, false, false);
            }
            for (TLexLineState start : {0, 2}) {
                TLexLineState state = start;
                LexChecked(language, line, state, true, false);
            }
        }
    }
    // Lines of a million one-character tokens.
    const std::wstring manyTokens[] = {
        std::wstring(mb, L'\\'),
        std::wstring(mb, L'"'),
        std::wstring(mb, L'<'),
        std::wstring(mb / 2, L'*') + std::wstring(mb / 2, L'/'),
    };
    for (const std::wstring& line : manyTokens) {
        for (TLanguageId language : {LANG_CPP, LANG_HTML}) {
            TLexLineState state = 0;
            LexChecked(language, line, state, false, false);
        }
    }
    // The long token is whole, not cut at any buffer size.
    TTokenList tokens;
    const std::wstring comment = L"x /*" + std::wstring(mb, L'c');
    auto lexer = CreateLexicalAnalyzer(LANG_CPP, comment.c_str(), &tokens, nullptr, false, false, 4096, false);
    lexer->Tokenize();
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2].type, TT_COMMENT_OPEN);
    EXPECT_EQ(tokens[2].end, static_cast<int>(comment.size()));
}

TEST_F(LexerRobustnessTest, NulCharactersEndTheLine)
{
    const std::wstring line(L"int a = \"b\0c\"; /* d\0 */", 23);
    for (TLanguageId language : kLanguages) {
        TLexLineState state = 0;
        LexChecked(language, line, state, false);
    }
    TLexLineState state = 0;
    TTokenList tokens;
    auto lexer = CreateLexicalAnalyzer(LANG_CPP, line.c_str(), &tokens, &state, true, false, 4096, false);
    lexer->Tokenize();
    EXPECT_EQ(tokens.back().type, TT_STRING); // the literal stops at the NUL
    EXPECT_EQ(tokens.back().end, 10);
}

// Random lines from an alphabet of the characters the scanners care about, in every
// start state, forwards and backwards, carrying the state from line to line.
TEST_F(LexerRobustnessTest, RandomLines)
{
    const std::wstring alphabet = L"ab_1 \t/*\\\"'#{}()[]<>!-=.,:;~@$\u00e9\u4e2d\u2026";
    std::mt19937 random(12345);
    for (TLanguageId language : kLanguages) {
        for (bool reverse : {false, true}) {
            TLexLineState state = 0;
            for (int n = 0; n < 3000; ++n) {
                std::wstring line(random() % 40, L' ');
                for (wchar_t& ch : line)
                    ch = alphabet[random() % alphabet.size()];
                if (random() % 10 == 0)
                    state = static_cast<TLexLineState>(random() % 5);
                LexChecked(language, line, state, reverse);
            }
        }
    }
}

// Analyzers share nothing: the same lines give the same tokens on many threads at
// once, whatever line lengths the other threads pass.
TEST_F(LexerRobustnessTest, ThreadsLexIndependently)
{
    std::vector<std::wstring> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(L"if (x" + std::to_wstring(i) + L") { s = \"" + std::wstring(5000 + i, L'q') + L"\"; } /* c");
    const auto lexAll = [&lines](int minBuffer) {
        std::string out;
        TLexLineState state = 0;
        for (const std::wstring& line : lines) {
            TTokenList tokens;
            auto lexer = CreateLexicalAnalyzer(LANG_CPP, line.c_str(), &tokens, &state, true, false, minBuffer, false);
            lexer->Tokenize();
            out += DescribeTokens(tokens, line) + "\n";
        }
        return out;
    };
    const std::string expected = lexAll(4096);
    std::vector<std::string> results(6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] { results[t] = lexAll(t % 2 ? 16 : 1 << 20); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ(result, expected);
}

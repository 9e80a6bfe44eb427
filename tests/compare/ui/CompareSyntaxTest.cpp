// The colour blocks and cookies of one line of a compare view, and the steps of the
// bracket search, over the real lexers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "compare/ui/CompareSyntax.h"
#include "parse/LexerFactory.h"

namespace {

// Runs single lines through the lexing functions of the compare views and checks the blocks,
// cookies, bracket pairs and merged run colours that come back. Blocks lexes one line from a given
// previous cookie, and Search lexes several, handing each cookie on to the next line before it
// steps through the tokens. The last tests build their blocks by hand and print them with
// Describe, so merging runs is checked apart from the lexer. The tests share no state.
struct Lexed {
    DWORD cookie = 0;
    std::vector<TTextBlock> blocks;
};

Lexed Blocks(const std::wstring& line, DWORD previous, TLanguageId language = LANG_CPP, bool hasLanguage = true,
             const TCompareLexState* state = nullptr)
{
    TCompareLexState st;
    if (state)
        st = *state;
    // The language arguments win over those of a passed state, so a test fills in only the
    // bracket, word and selection fields it needs.
    st.language = language;
    st.hasLanguage = hasLanguage;
    Lexed out;
    // The room given is one block per character, and one for an empty line so that data() still
    // points at an element. The count reported back then cuts the vector to the blocks really
    // filled.
    out.blocks.resize(std::max<size_t>(line.size(), 1));
    int count = 0;
    out.cookie = CompareLineBlocks(st, previous, line.c_str(), static_cast<int>(line.size()), out.blocks.data(), count);
    out.blocks.resize(static_cast<size_t>(count));
    return out;
}

// The text colour of the block that covers the character.
int ColourAt(const Lexed& lexed, int character)
{
    // A block stores only its start and reaches to the start of the next, so the last one starting
    // at or before the character wins. This relies on ascending starts; -1 means that no block
    // covers the character.
    int colour = -1;
    for (const TTextBlock& b : lexed.blocks)
        if (b.m_nStart <= character)
            colour = b.m_nTextColor;
    return colour;
}

TEST(CompareSyntaxTest, TheCookieCarriesTheLexerStateAcrossLines)
{
    struct Case {
        const wchar_t* line;
        DWORD previous;
        DWORD stateBits; // of the result, 0x20 | 0x40 | 0x80
        const char* why;
    } cases[] = {
        {L"int a; /* open", 0, 0x40, "a block comment left open"},
        {L"still inside", 0x40, 0x40, "a line wholly inside the comment"},
        {L"closed */ int b;", 0x40, 0, "the comment ends on the line"},
        {L"", 0x40 | 0x20 | 0x80, 0x60, "an empty line passes only the comment states"},
        {L"", 0x80, 0, "a string continuation ends at an empty line"},
        {L"char *s = \"abc\\", 0, 0x80, "a string continued by a final backslash"},
        {L"// comment \\", 0, 0x20, "a line comment continued by a final backslash"},
        {L"int c = 1;", 0x20 | 0x80, 0, "a plain line ends both continuations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Lexed lexed = Blocks(c.line, c.previous);
        // The mask 0xE0 is 0x20 | 0x40 | 0x80, so bits telling what else the line holds do not
        // disturb the comparison.
        EXPECT_EQ(lexed.cookie & 0xE0u, c.stateBits);
    }
    // With several state bits set, the string comes before the line comment and that before the
    // block comment: 0xA0 gives LS_STRING, 0x60 gives LS_LINE_COMMENT. The bits 0x01 and 0x10
    // carry no state.
    EXPECT_EQ(GetLineStateFromCookie(0x80 | 0x20), LS_STRING);
    EXPECT_EQ(GetLineStateFromCookie(0x20 | 0x40), LS_LINE_COMMENT);
    EXPECT_EQ(GetLineStateFromCookie(0x40), LS_BLOCK_COMMENT);
    EXPECT_EQ(GetLineStateFromCookie(0x01 | 0x10), LS_NORMAL);
}

TEST(CompareSyntaxTest, TokensTakeTheColoursOfTheirKind)
{
    const std::wstring line = L"x = 42; // note";
    const Lexed lexed = Blocks(line, 0);
    EXPECT_EQ(ColourAt(lexed, 0), 2) << "a word";
    EXPECT_EQ(ColourAt(lexed, 1), 7) << "a blank run";
    EXPECT_EQ(ColourAt(lexed, 4), 10) << "a number";
    EXPECT_EQ(ColourAt(lexed, 9), 9) << "a comment";
    // Comparing with the whole mask demands both bits; a test for nonzero would pass with one of
    // them.
    EXPECT_EQ(lexed.cookie & 0x11u, 0x11u) << "the line holds a word and a comment";

    // A comment that stays open colours the rest of the line.
    const Lexed open = Blocks(L"a /* b c", 0);
    EXPECT_EQ(ColourAt(open, 7), 9);
    EXPECT_EQ(open.cookie & 0x40u, 0x40u);
}

TEST(CompareSyntaxTest, ALoneApostropheIsPlainTextWhereNoStringCanBe)
{
    // Prose with one apostrophe in a text-oriented compare is no string.
    const Lexed text = Blocks(L"don't stop", 0, LANG_NONE, false);
    // Every block is checked, as the string colour must not turn up on either side of the
    // apostrophe.
    for (const TTextBlock& b : text.blocks)
        EXPECT_NE(b.m_nTextColor, 12) << "block at " << b.m_nStart;
    EXPECT_EQ(text.cookie & 0x08u, 0u);

    // A real string keeps its colour in either mode.
    const Lexed string = Blocks(L"s = \"two words\";", 0);
    EXPECT_EQ(ColourAt(string, 5), 12);
    EXPECT_EQ(string.cookie & 0x08u, 0x08u);
}

TEST(CompareSyntaxTest, TheMatchedBracketsAndTheHighlightedWordGetBackgrounds)
{
    const std::wstring line = L"f(count) + count";
    TCompareLexState st;
    st.bracketValid = true;
    st.bracket1 = CPoint(1, 3);
    st.bracket2 = CPoint(7, 3);
    st.line = 3;
    const CString word = L"count";
    st.highlightWord = true;
    // The state keeps a pointer, so the word has to outlive each call that lexes with it.
    st.word = &word;
    st.hasSelection = true;
    const Lexed lexed = Blocks(line, 0, LANG_CPP, true, &st);
    int brackets = 0, words = 0;
    for (const TTextBlock& b : lexed.blocks) {
        if (b.m_nKind == kBlockBracket) {
            ++brackets;
            EXPECT_TRUE(b.m_bHasBackground);
            EXPECT_EQ(b.m_nBackColor, 4);
        }
        if (b.m_nKind == kBlockSameText) {
            ++words;
            EXPECT_TRUE(b.m_bHasBackground);
            EXPECT_EQ(b.m_nBackColor, 5);
        }
    }
    // The brackets are those at 1 and 7, the words those at 2 and 11; exact counts also catch a
    // block marked twice.
    EXPECT_EQ(brackets, 2);
    EXPECT_EQ(words, 2);

    // On another line the pair is not this line's.
    st.line = 4;
    // The text still has brackets at 1 and 7, so a marked block here would mean that the line
    // number was not compared.
    const Lexed other = Blocks(line, 0, LANG_CPP, true, &st);
    for (const TTextBlock& b : other.blocks)
        EXPECT_NE(b.m_nKind, kBlockBracket);
}

TEST(CompareSyntaxTest, BracketCharactersPairUp)
{
    const std::pair<wchar_t, wchar_t> pairs[] = {{L'(', L')'}, {L')', L'('}, {L'[', L']'},
                                                 {L']', L'['}, {L'{', L'}'}, {L'}', L'{'}};
    for (auto [a, b] : pairs)
        EXPECT_EQ(GetMatchingBracketChar(a), b);
    // Zero stands for "no partner", also for an angle bracket.
    EXPECT_EQ(GetMatchingBracketChar(L'<'), 0);
    EXPECT_EQ(GetMatchingBracketChar(L'a'), 0);
    EXPECT_TRUE(IsOpeningBracket(L'{'));
    EXPECT_FALSE(IsOpeningBracket(L')'));
}

// Steps the search over the tokens of lines given one per entry.
TBracketSearch Search(const std::vector<std::wstring>& lines, CPoint start)
{
    TBracketSearch s;
    s.start = start;
    // The start must lie on an existing character, since neither index is checked. The partner and
    // the direction both follow from this character.
    s.bracket = lines[static_cast<size_t>(start.y)][static_cast<size_t>(start.x)];
    s.partner = GetMatchingBracketChar(s.bracket);
    s.forward = IsOpeningBracket(s.bracket);
    s.first = start;
    DWORD cookie = 0;
    std::vector<TTokenList> tokens(lines.size());
    // All lines are lexed from the top, even for a backward search, because a comment opened
    // further up reaches a line only through the cookie.
    for (size_t i = 0; i < lines.size(); ++i)
        cookie = CompareLineTokens(LANG_CPP, true, cookie, lines[i].c_str(), static_cast<int>(lines[i].size()),
                                   tokens[i]);
    auto step = [&](int line, const TToken& t) {
        return MatchBracketToken(s, line, t, lines[static_cast<size_t>(line)].c_str());
    };
    if (s.forward) {
        // The start line is passed whole, so tokens before the start reach MatchBracketToken too.
        // A false result ends the search, and s.found tells whether it succeeded.
        for (int line = start.y; line < static_cast<int>(lines.size()); ++line)
            for (const TToken& t : tokens[static_cast<size_t>(line)])
                if (!step(line, t))
                    return s;
    } else {
        // Lines and the tokens within them are both walked in reverse, so nested pairs are met
        // from their closing side.
        for (int line = start.y; line >= 0; --line)
            for (auto it = tokens[static_cast<size_t>(line)].rbegin(); it != tokens[static_cast<size_t>(line)].rend();
                 ++it)
                if (!step(line, *it))
                    return s;
    }
    return s;
}

TEST(CompareSyntaxTest, TheBracketSearchCountsNestingAndSkipsStringsAndComments)
{
    const std::vector<std::wstring> lines = {
        L"if (a(b) && \")\" ) {",
        L"  x[1] = /* } */ 2;",
        L"}",
    };
    // From the bracket at 3, the one at 5 opens a nested pair that 7 closes; 13 lies in the
    // string, which leaves 16.
    TBracketSearch round = Search(lines, CPoint(3, 0));
    EXPECT_TRUE(round.found);
    EXPECT_EQ(round.second, CPoint(16, 0)) << "the nested pair and the quoted one are passed";

    TBracketSearch brace = Search(lines, CPoint(18, 0));
    EXPECT_TRUE(brace.found);
    EXPECT_EQ(brace.second, CPoint(0, 2)) << "the brace in the comment is passed";

    TBracketSearch back = Search(lines, CPoint(0, 2));
    EXPECT_TRUE(back.found);
    EXPECT_EQ(back.second, CPoint(18, 0));

    // A bracket inside a string has no partner.
    TBracketSearch quoted = Search(lines, CPoint(13, 0));
    EXPECT_FALSE(quoted.found);
    // Search had set this to the start, so (-1, -1) shows that the stepping cleared it as well.
    EXPECT_EQ(quoted.first, CPoint(-1, -1));
    EXPECT_EQ(quoted.second, CPoint(-1, -1));
}

} // namespace

namespace {

TTextBlock Block(int kind, int start, int colour, bool background = false, int backColour = 0)
{
    TTextBlock b;
    TLineDrawInfo::Init(b, kind, start, colour, true, false, background, backColour);
    return b;
}

// The highlighted word and the matched brackets are what the ignore options ignore here.
bool IgnoresMarked(const TTextBlock& b, void*)
{
    // Kind and background must both fit. The context pointer is not used, hence the nullptr in the
    // calls.
    return (b.m_nKind == kBlockSameText || b.m_nKind == kBlockBracket) && b.m_bHasBackground;
}

std::string Describe(const std::vector<TTextBlock>& blocks)
{
    std::ostringstream out;
    for (const TTextBlock& b : blocks) {
        // Each block prints as start:kind/text colour, with the background added only when it has
        // one, and a space after it: "9:32/2/4 ".
        out << b.m_nStart << ':' << b.m_nKind << '/' << b.m_nTextColor;
        if (b.m_bHasBackground)
            out << '/' << b.m_nBackColor;
        out << ' ';
    }
    return out.str();
}

TEST(MergeRunsTest, RunsTakeTheRunColoursExceptWhereTokensAreIgnored)
{
    // "int x = f(y);" with the run over "x = f(y" (4..11).
    const TTextBlock blocks[] = {
        Block(TT_KEYWORD, 0, 8),      Block(TT_BLANK, 3, 7), Block(TT_WORD, 4, 2),
        Block(TT_BLANK, 5, 7),        Block(TT_OTHER, 6, 2), Block(TT_BLANK, 7, 7),
        Block(TT_WORD, 8, 2),         Block(kBlockBracket, 9, 2, true, 4),
        Block(TT_WORD, 10, 2),        Block(TT_CLOSE_BRACKET, 11, 2), Block(TT_OTHER, 12, 2),
    };
    // The run is a start and a length, so {4, 7} ends before 11. The five blocks from 4 to 8 fuse
    // into one, the ignored bracket at 9 keeps 2/4, and a new run block starts at 10.
    const std::vector<TTextBlock> merged =
        MergeRunsIntoBlocks(blocks, 11, {{4, 7}}, 13, 20, 21, &IgnoresMarked, nullptr);
    // The gap before keeps the syntax colours (the keyword at 0 too); the run is one
    // block of run colours broken by the ignored bracket; the tail keeps its colours.
    EXPECT_EQ(Describe(merged), "0:3/8 3:1/7 4:30/20/21 9:32/2/4 10:30/20/21 11:18/2 12:0/2 ") << Describe(merged);
}

TEST(MergeRunsTest, ARunAtTheLineStartHasNoGapAndOneAtTheEndNoTail)
{
    const TTextBlock blocks[] = {Block(TT_WORD, 0, 2), Block(TT_BLANK, 3, 7), Block(TT_WORD, 4, 2)};
    // The run spans all 7 characters of the line, so an empty gap or tail block would show up as a
    // second entry.
    const std::vector<TTextBlock> merged = MergeRunsIntoBlocks(blocks, 3, {{0, 7}}, 7, 20, 21, &IgnoresMarked, nullptr);
    ASSERT_EQ(merged.size(), 1u) << Describe(merged);
    EXPECT_EQ(merged[0].m_nKind, 30);
    EXPECT_EQ(merged[0].m_nStart, 0);

    // No runs: the blocks as they were.
    const std::vector<TTextBlock> plain = MergeRunsIntoBlocks(blocks, 3, {}, 7, 20, 21, &IgnoresMarked, nullptr);
    EXPECT_EQ(Describe(plain), "0:2/2 3:1/7 4:2/2 ");
}

} // namespace

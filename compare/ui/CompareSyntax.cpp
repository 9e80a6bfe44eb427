/*
 * Turns one line's lexer tokens into colour blocks and into the cookie the next line starts from.
 * CompareLineBlocks and CompareLineTokens both lex from the incoming cookie and fold the tokens
 * and the lexer's end state into a new one, so lines must be taken from top to bottom, each with
 * the cookie of the line before. MatchBracketToken looks through such tokens for a bracket's
 * partner, and MergeRunsIntoBlocks lays changed character runs over finished blocks. A block is
 * given only its start and reaches to the next one, so block starts must ascend.
 */
#include "compare/ui/CompareSyntax.h"

#include <algorithm>

#include "parse/LexerFactory.h"

namespace {

// Every lexer is given room for at least this many characters.
constexpr int kMinLexBuffer = 4096;

// A string token with exactly one apostrophe: a lone quote of prose ("don't"), or a
// character literal cut short.
bool HasSingleApostrophe(const wchar_t* chars, const TToken& token)
{
    // first and last part as soon as a second apostrophe turns up; without one both stay -1.
    int first = -1, last = -1;
    for (int i = token.start; i < token.end; ++i) {
        if (chars[i] == L'\'') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first >= 0 && first == last;
}

bool DrawsStringAsPlainText(bool hasLanguage, const wchar_t* chars, const TToken& token)
{
    if (!HasSingleApostrophe(chars, token))
        return false;
    if (!hasLanguage)
        return true;
    // In a document with a language only a quote followed by t counts as prose: the token 't of
    // don't is drawn plain, while a cut 'x stays a string.
    const int second = token.start + 1;
    return second < token.end && (chars[second] == L't' || chars[second] == L'T');
}

// Settles the bits for an open line comment and an open string from the lexer's end state. The
// block comment bit is left alone here, because the token loops set and clear it themselves.
DWORD CarryLineEndState(DWORD cookie, TLexLineState state)
{
    if (state == LS_LINE_COMMENT)
        return cookie | kCookieLineCommentOpen;
    if (state == LS_STRING)
        return (cookie & ~static_cast<DWORD>(kCookieLineCommentOpen)) | kCookieStringOpen;
    return cookie & ~static_cast<DWORD>(kCookieLineCommentOpen | kCookieStringOpen);
}

bool IsBracketToken(TTokenType type)
{
    return type == TT_OPEN_BRACKET || type == TT_CLOSE_BRACKET || type == TT_OPEN_BRACE || type == TT_CLOSE_BRACE;
}

// Runs the document's lexer over one line from the state the previous cookie carries.
bool LexLine(TLanguageId language, DWORD cookie, const wchar_t* chars, int length, TTokenList& tokens,
             TLexLineState& state)
{
    // state goes in as the line's start state; the lexer gets its address, and the callers read it
    // afterwards as the state at the line's end.
    state = GetLineStateFromCookie(cookie);
    auto lexer = CreateLexicalAnalyzer(language, chars, &tokens, &state, false, false, std::max(kMinLexBuffer, length),
                                       true);
    if (!lexer)
        return false;
    lexer->Tokenize();
    return true;
}

} // namespace

TLexLineState GetLineStateFromCookie(DWORD cookie)
{
    // The order of the tests decides when several bits are set: 0xC0 gives LS_STRING, not
    // LS_BLOCK_COMMENT.
    if (cookie & kCookieStringOpen)
        return LS_STRING;
    if (cookie & kCookieLineCommentOpen)
        return LS_LINE_COMMENT;
    if (cookie & kCookieBlockCommentOpen)
        return LS_BLOCK_COMMENT;
    return LS_NORMAL;
}

wchar_t GetMatchingBracketChar(wchar_t ch)
{
    switch (ch) {
    case L'(': return L')';
    case L')': return L'(';
    case L'[': return L']';
    case L']': return L'[';
    case L'{': return L'}';
    case L'}': return L'{';
    // IsBracketChar relies on this 0 to tell brackets from other characters; angle brackets end up
    // here too.
    default: return 0;
    }
}

bool IsBracketChar(wchar_t ch) { return GetMatchingBracketChar(ch) != 0; }

bool IsOpeningBracket(wchar_t ch) { return ch == L'(' || ch == L'[' || ch == L'{'; }

DWORD CompareLineBlocks(const TCompareLexState& st, DWORD c, const wchar_t* chars, int length, TTextBlock* blocks,
                        int& count)
{
    count = 0;
    // An empty line hands open comments on but ends an open string, and drops the bits for what a
    // line holds: 0xD1 becomes 0x40.
    if (length <= 0 || !chars)
        return c & (kCookieLineCommentOpen | kCookieBlockCommentOpen);
    TTokenList tokens;
    TLexLineState state = LS_NORMAL;
    // Without a lexer the line gets no blocks, and the cookie 0 starts the next line in LS_NORMAL.
    if (!LexLine(st.language, c, chars, length, tokens, state))
        return 0;

    auto put = [&](const TToken& token, int kind, int colour, bool background = false, int backColour = 0) {
        // With blocks null the token loop still runs, for the cookie alone. Otherwise the cap
        // keeps the writes within the room for length blocks.
        if (!blocks || count >= length)
            return;
        // A token that starts before the last block is dropped to keep the starts in order.
        if (count > 0 && token.start < blocks[count - 1].m_nStart)
            return;
        TLineDrawInfo::Init(blocks[count++], kind, token.start, colour, true, false, background, backColour);
    };
    auto isHighlighted = [&](const TToken& token) {
        if (!st.highlightWord || !st.word || st.word->IsEmpty())
            return false;
        const int n = token.end - token.start;
        // The whole token must equal the word, case included: "count" lights up neither in
        // "counter" nor as "Count".
        return n == st.word->GetLength() && std::equal(chars + token.start, chars + token.end, st.word->GetString());
    };
    auto isMatchedBracket = [&](const TToken& token) {
        if (!st.bracketValid)
            return false;
        return (st.bracket1.y == st.line && st.bracket1.x == token.start) ||
               (st.bracket2.y == st.line && st.bracket2.x == token.start);
    };

    TTokenType previous = TT_OTHER;
    bool first = true;
    for (const TToken& token : tokens) {
        // A token skipped here does not become previous either, so it has no say in how a
        // continuation is drawn.
        if (token.start < 0 || token.start >= length)
            continue;
        switch (token.type) {
        case TT_BLANK:
            put(token, token.type, 7);
            break;
        case TT_WORD:
        case TT_KEYWORD:
            if (isHighlighted(token))
                put(token, kBlockSameText, 2, st.hasSelection, 5);
            else
                put(token, token.type, token.type == TT_KEYWORD ? 8 : 2);
            c |= kCookieWord;
            break;
        case TT_LINE_COMMENT:
        case TT_BLOCK_COMMENT:
            put(token, TT_LINE_COMMENT, 9);
            c |= kCookieComment;
            break;
        case TT_COMMENT_LINE:
        case TT_COMMENT_OPEN:
            put(token, TT_LINE_COMMENT, 9);
            // The rest of the line is comment: its block runs to the line end.
            if (state == LS_BLOCK_COMMENT)
                return c | kCookieBlockCommentOpen;
            break;
        case TT_COMMENT_CLOSE:
            put(token, TT_LINE_COMMENT, 9);
            // The comment carried in from above ends here: with 0x40 coming in, a close followed
            // by a word leaves 0x01 and then 0x11.
            c = (c & ~static_cast<DWORD>(kCookieBlockCommentOpen)) | kCookieComment;
            break;
        case TT_NUMBER:
            put(token, token.type, 10);
            c |= kCookieWord;
            break;
        case TT_OPEN_BRACKET:
        case TT_CLOSE_BRACKET:
        case TT_OPEN_BRACE:
        case TT_CLOSE_BRACE:
            if (isMatchedBracket(token))
                put(token, kBlockBracket, 2, true, 4);
            else
                put(token, token.type, 2);
            break;
        case TT_STRING:
        case TT_STRING_CONTINUED:
            if (DrawsStringAsPlainText(st.hasLanguage, chars, token)) {
                put(token, TT_WORD, 2);
            } else {
                put(token, token.type, 12);
                c |= kCookieString;
            }
            break;
        case TT_PREPROCESSOR:
            put(token, token.type, 13);
            c |= kCookiePreprocessor;
            break;
        // A continuation is drawn like the token before it, judged by that token's own type and
        // not by how it was drawn. A second continuation in a row follows TT_CONTINUATION and so
        // becomes plain text.
        case TT_CONTINUATION:
            if (!first && previous == TT_LINE_COMMENT) {
                put(token, TT_LINE_COMMENT, 9);
                c |= kCookieComment;
            } else if (!first && previous == TT_STRING_CONTINUED) {
                put(token, TT_STRING, 12);
                c |= kCookieString;
            } else {
                put(token, TT_WORD, 2);
            }
            break;
        default:
            put(token, token.type, 2);
            break;
        }
        previous = token.type;
        first = false;
    }
    return CarryLineEndState(c, state);
}

// Its open-state rules must stay in step with CompareLineBlocks; if they part, the bracket search
// reads later lines in another state than the one they are coloured in. The token list is complete
// even on the early return, since the lexer fills it before the loop.
DWORD CompareLineTokens(TLanguageId language, bool hasLanguage, DWORD c, const wchar_t* chars, int length,
                        TTokenList& tokens)
{
    tokens.clear();
    if (length <= 0 || !chars)
        return c & (kCookieLineCommentOpen | kCookieBlockCommentOpen);
    TLexLineState state = LS_NORMAL;
    if (!LexLine(language, c, chars, length, tokens, state))
        return 0;
    TTokenType previous = TT_OTHER;
    bool first = true;
    for (const TToken& token : tokens) {
        switch (token.type) {
        case TT_LINE_COMMENT:
        case TT_BLOCK_COMMENT:
            c |= kCookieComment;
            break;
        case TT_COMMENT_LINE:
        case TT_COMMENT_OPEN:
            if (state == LS_BLOCK_COMMENT)
                return c | kCookieBlockCommentOpen;
            break;
        case TT_COMMENT_CLOSE:
            c = (c & ~static_cast<DWORD>(kCookieBlockCommentOpen)) | kCookieComment;
            break;
        case TT_STRING:
        case TT_STRING_CONTINUED:
            if (!DrawsStringAsPlainText(hasLanguage, chars, token))
                c |= kCookieString;
            break;
        case TT_CONTINUATION:
            if (!first && previous == TT_LINE_COMMENT)
                c |= kCookieComment;
            else if (!first && previous == TT_STRING_CONTINUED)
                c |= kCookieString;
            break;
        default:
            break;
        }
        previous = token.type;
        first = false;
    }
    return CarryLineEndState(c, state);
}

// True means the search goes on. The caller feeds the tokens in the direction of the search, from
// last to first when going backward, because depth counts nested pairs in the order they are met.
// A hit sets second but not first.
bool MatchBracketToken(TBracketSearch& s, int line, const TToken& token, const wchar_t* chars)
{
    if (line == s.start.y) {
        // Passes over what lies on the start line on the side the search moves away from.
        if (s.forward ? token.end <= s.start.x : token.start > s.start.x)
            return true;
        if (token.start <= s.start.x && s.start.x < token.end) {
            if (IsBracketToken(token.type))
                return true;
            // The bracket stands inside a string or a comment: it has no partner.
            s.first = s.second = CPoint(-1, -1);
            s.found = false;
            return false;
        }
    }
    if (!IsBracketToken(token.type) || !chars)
        return true;
    const wchar_t ch = chars[token.start];
    if (ch == s.partner) {
        // Forward from column 0 of "(a(b)c)", the bracket at 2 raises depth to 1, the one at 4
        // lowers it to 0, and the one at 6 is the partner. Other kinds of bracket leave depth as
        // it is.
        if (s.depth > 0) {
            --s.depth;
            return true;
        }
        s.second = CPoint(token.start, line);
        s.found = true;
        return false;
    }
    if (ch == s.bracket)
        ++s.depth;
    return true;
}

std::vector<TTextBlock> MergeRunsIntoBlocks(const TTextBlock* blocks, int count, const std::vector<TRowRun>& runs,
                                            int lineLength, int runText, int runBack, IsTokenIgnoredFn ignored,
                                            void* context)
{
    constexpr int kGapKind = 29;
    constexpr int kRunKind = 30;
    struct Segment {
        int a, b;
        bool run;
    };
    std::vector<Segment> segments;
    int prev = 0;
    for (const TRowRun& r : runs) {
        // Clamping to prev trims overlapping runs, so the segments cover the line in order without
        // overlap: in a line of 10, the runs 2+3 and 4+4 give gap 0-2, run 2-5, run 5-8 and gap
        // 8-10.
        const int start = std::clamp(r.start, prev, lineLength);
        const int end = std::clamp(r.start + r.length, start, lineLength);
        if (start > prev)
            segments.push_back({prev, start, false});
        if (end > start)
            segments.push_back({start, end, true});
        prev = end;
    }
    if (prev < lineLength)
        segments.push_back({prev, lineLength, false});

    std::vector<TTextBlock> out;
    out.reserve(static_cast<size_t>(std::max(lineLength, 1)));
    auto write = [&](const TTextBlock& block, bool replaceOpener) {
        // Keeps one block for each start: a later block at the same column is dropped unless it is
        // a marked word or bracket with a background, or a token that takes over a gap's opener.
        if (!out.empty() && out.back().m_nStart == block.m_nStart) {
            const bool marked = (block.m_nKind == kBlockSameText || block.m_nKind == kBlockBracket) &&
                                block.m_bHasBackground;
            // A token at a gap's start keeps its own colours rather than the gap's.
            if (marked || (replaceOpener && out.back().m_nKind == kGapKind))
                out.back() = block;
            return;
        }
        if (!out.empty() && block.m_nStart < out.back().m_nStart)
            return;
        out.push_back(block);
    };
    int cursor = 0;
    bool lastIgnored = false;
    bool done = false;
    for (const Segment& seg : segments) {
        if (done)
            break;
        // An ignored token that reaches over the segment's border keeps its colours until the next
        // token starts, so no opener cuts it short.
        const bool carried = lastIgnored && cursor < count && blocks[cursor].m_nStart > seg.a;
        if (!carried) {
            TTextBlock opener;
            if (seg.run)
                TLineDrawInfo::Init(opener, kRunKind, seg.a, runText, true, false, true, runBack);
            else
                TLineDrawInfo::Init(opener, kGapKind, seg.a, 2, true, false, false, 0);
            write(opener, false);
        }
        while (cursor < count && blocks[cursor].m_nStart < seg.b) {
            const TTextBlock& block = blocks[cursor++];
            const bool isIgnored = ignored && ignored(block, context);
            if (seg.run && isIgnored == lastIgnored) {
                // The open block goes on.
            } else if (!seg.run || isIgnored) {
                TTextBlock copy = block;
                copy.m_nStart = std::max(copy.m_nStart, seg.a);
                write(copy, !seg.run);
            } else {
                // Takes the run colours up again after an ignored token. With a run from 2 to 6
                // and blocks at 0, 3 (ignored) and 4, the result is syntax at 0, run at 2, syntax
                // at 3 and run at 4.
                TTextBlock runBlock;
                TLineDrawInfo::Init(runBlock, kRunKind, std::max(block.m_nStart, seg.a), runText, true, false, true,
                                    runBack);
                if (!out.empty() && out.back().m_nStart == runBlock.m_nStart)
                    out.back() = runBlock;
                else
                    write(runBlock, false);
            }
            lastIgnored = isIgnored;
            // No token follows to end the ignored one, so the remaining segments must not open
            // over it.
            if (cursor == count && isIgnored)
                done = true;
        }
    }
    return out;
}

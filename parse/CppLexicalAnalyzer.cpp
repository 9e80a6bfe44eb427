/*
 * Turns one line of C or C++ into tokens, sorts the line into a class, and carries an open comment
 * or string over to the next line through the line state. A line that starts in the normal state
 * goes through the token loop, which uses the scanners here, chosen by first character, while any
 * other line is taken as a continuation. Classification reads the finished tokens, so it comes
 * after tokenizing, and it leaves behind the control keyword by which two lines are compared. A
 * separate pass at the end finds the braces straight from the characters and has to agree with the
 * token path on their places and on the line state.
 */
#include "parse/CppLexicalAnalyzer.h"

#include <array>
#include <cstdint>
#include <cwchar>

#include "parse/LexChars.h"

void CCppLexicalAnalyzer::Tokenize()
{
    m_bAfterInclude = false;
    m_bContinuedLine = false;
    if (GetLineState() != LS_NORMAL) {
        TokenizeContinuedLine();
    } else {
        RunTokenLoop();
        UpdateLineState();
    }
}

bool CCppLexicalAnalyzer::AdoptTokens()
{
    // Refused before anything is changed, so the flags and the control keyword are still as they
    // were when the caller gets false.
    if (GetLineState() != LS_NORMAL)
        return false;
    m_bAfterInclude = false;
    m_bContinuedLine = false;
    m_strControlKeyword.Empty();
    // The token loop's own pass over each token again, for the flags it sets: on
    // tokens it has seen once it changes nothing more.
    for (TToken& token : Tokens())
        PostProcessToken(Chars(token.start, token.end), token);
    UpdateLineState();
    return true;
}

void CCppLexicalAnalyzer::TokenizeContinuedLine()
{
    TokenizeContinuedComment(m_bContinuedLine);
}

void CCppLexicalAnalyzer::UpdateLineState()
{
    UpdateCommentLineState();
}

void CCppLexicalAnalyzer::TokenizeRest(int index)
{
    auto rest = TokenizeRestOfLine(index);
    // The rest of the line is read by a lexer of its own, so an "#include" there raises only that
    // lexer's flag. It is carried over here, and only ever to true, so that one found earlier on
    // the line is not lost.
    if (auto* cpp = dynamic_cast<CCppLexicalAnalyzer*>(rest.get()); cpp && cpp->IsAfterInclude())
        m_bAfterInclude = true;
}

void CCppLexicalAnalyzer::ScanToken(int& pos, TToken& token)
{
    const wchar_t ch = CharAt(pos);
    switch (ch) {
    case L'"':
    case L'\'':
        ScanString(pos, token);
        return;
    case L'#':
        ScanPreprocessorWord(pos, token);
        return;
    case L'*':
        ScanStar(pos, token);
        return;
    case L'/':
        ScanSlash(pos, token);
        return;
    case L':':
        ScanColons(pos, token);
        return;
    case L';':
        ScanSemicolons(pos, token);
        return;
    case L'\\':
        ScanBackslash(pos, token);
        return;
    case L'~':
        ScanWord(pos, token);
        return;
    default:
        break;
    }
    ScanByCharClass(pos, token, true);
}

// The call to ScanToken is qualified on purpose: a derived ScanToken that uses this method would
// otherwise be called again without end. The first scan has already moved the position, so a lone
// "." is scanned a second time from its own start. A dot that the first scan made part of a token
// of another type keeps that type.
void CCppLexicalAnalyzer::ScanTokenWithMemberDot(int& pos, TToken& token)
{
    const wchar_t ch = CharAt(pos);
    CCppLexicalAnalyzer::ScanToken(pos, token);
    if (token.type == TT_OTHER && ch == L'.') {
        pos = token.start;
        ScanSingleChar(pos, token, TT_MEMBER_DOT);
    }
}

// Takes the character at the position as the "#" without testing it; the caller has to have seen
// it. Further "#" characters belong to the same word, so "##" is one token of two characters.
void CCppLexicalAnalyzer::ScanPreprocessorWord(int& pos, TToken& token)
{
    const int start = pos++;
    while (pos < GetTextLength()) {
        const wchar_t ch = CharAt(pos);
        if (!(ch == L'#' || IsWordChar(ch) || IsDigitChar(ch)))
            break;
        ++pos;
    }
    SetTokenPlace(token, TT_PREPROCESSOR, start, pos);
}

void CCppLexicalAnalyzer::ScanWord(int& pos, TToken& token)
{
    ScanPlainWord(pos, token);
    // Looks the word up by its characters in the line, not by token.text, which is empty when text
    // is not kept.
    if (IsKeywordLookup() && IsKeyword(Chars(token.start, token.end)))
        token.type = TT_KEYWORD;
}

// Depends on the tokens coming in line order: once "#include" has raised the flag, the later
// tokens of the line return before the brace marking.
void CCppLexicalAnalyzer::PostProcessToken(std::wstring_view chars, TToken& token)
{
    if (token.type == TT_PREPROCESSOR && chars == L"#include") {
        m_bAfterInclude = true;
        return;
    }
    if (m_bAfterInclude)
        return;
    MarkCurlyBrace(chars, token);
}

bool CCppLexicalAnalyzer::IsControlKeywordToken(const TToken& token)
{
    if (token.type != TT_KEYWORD)
        return false;
    const int cls = GetKeywordClass(token.text.StdString());
    // "return" is accepted by its text, whatever class the language settings give it.
    return cls == KC_DOMAIN || cls == KC_MAIN_1 || cls == KC_MAIN_2 || token.text == L"return";
}

const TToken* CCppLexicalAnalyzer::FirstCodeToken() const
{
    for (const TToken& token : GetTokens())
        if (!IsCommentTokenType(token.type) && token.type != TT_BLANK)
            return &token;
    return nullptr;
}

const TToken* CCppLexicalAnalyzer::LastCodeToken() const
{
    const TTokenList& tokens = GetTokens();
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
        if (!IsCommentTokenType(it->type) && it->type != TT_BLANK)
            return &*it;
    return nullptr;
}

// The order of the tests matters, as the first that fits decides. With the keyword check on,
// "return x;" is a control keyword line, since its first code token is tested before the closing
// semicolon; with the check off it is a statement end.
TLineClass CCppLexicalAnalyzer::ClassifyLine(bool checkControlKeyword)
{
    if (m_bContinuedLine)
        return LC_CONTINUED;
    const TTokenList& tokens = GetTokens();
    if (tokens.empty() || GetTextLength() == 0)
        return LC_BLANK;

    if (const TToken* first = FirstCodeToken(); first && checkControlKeyword && IsControlKeywordToken(*first)) {
        m_strControlKeyword = first->text;
        return LC_CONTROL_KEYWORD;
    }
    if (tokens.back().type == TT_SEMICOLONS)
        return LC_STATEMENT_END;
    if (tokens.size() == 1) {
        const TTokenType type = tokens[0].type;
        return IsCommentTokenType(type) ? LC_COMMENT
               : type == TT_BLANK       ? LC_BLANK
               : type == TT_PREPROCESSOR ? LC_PREPROCESSOR
                                        : LC_CODE;
    }
    if (tokens.size() == 2) {
        if (tokens[1].type == TT_COLON) // a label
            return LC_STATEMENT_END;
        // A comment followed only by a continuation mark is still nothing but a comment.
        if (IsCommentTokenType(tokens[0].type) && tokens[1].type == TT_CONTINUATION)
            return LC_COMMENT;
    }
    // LC_CODE here means that the line end decided nothing, and the search through the tokens goes
    // on.
    if (const TLineClass byEnd = ClassifyByLineEnd(tokens); byEnd != LC_CODE)
        return byEnd;
    return ClassifyByKeywords(tokens, checkControlKeyword);
}

// The first code token has already been tested by ClassifyLine, so a control keyword found here
// stands further along, for instance behind a closing brace.
TLineClass CCppLexicalAnalyzer::ClassifyByKeywords(const TTokenList& tokens, bool checkControlKeyword)
{
    for (const TToken& token : tokens) {
        if (IsCommentTokenType(token.type))
            continue;
        if (token.type == TT_KEYWORD && checkControlKeyword && IsControlKeywordToken(token)) {
            m_strControlKeyword = token.text;
            return LC_CONTROL_KEYWORD;
        }
        if (token.type == TT_PREPROCESSOR)
            return LC_PREPROCESSOR;
    }
    return LC_CODE;
}

TLineClass CCppLexicalAnalyzer::ClassifyLineEnd()
{
    return ClassifyOpenLineEnd();
}

bool CCppLexicalAnalyzer::HasCommentEndBeforeSlash()
{
    const TTokenList& tokens = GetTokens();
    // Written as i + 1 < size() because the size is unsigned: size() - 1 would wrap round for an
    // empty list.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].type == TT_COMMENT_CLOSE && tokens[i + 1].type == TT_OTHER && tokens[i + 1].text == L"/")
            return true;
    return false;
}

// ClassifyLine has to have run on both lines with the keyword check on, as it stores the keyword.
// The test for empty keeps two lines without a keyword from counting as alike.
bool CCppLexicalAnalyzer::HasSameControlKeyword(const CLexicalAnalyzer& other)
{
    return !m_strControlKeyword.IsEmpty() && m_strControlKeyword == other.GetControlKeyword();
}

namespace {

// The characters that start or end a token the brace reading must follow; every other
// character ends up in a token that holds none of them (blanks, words, numbers,
// colons, semicolons, brackets).
enum : std::uint8_t {
    // Has to stay the first value, 0: the table below starts out zeroed, and each character it
    // does not name is plain through that.
    SC_PLAIN,
    SC_END, // the terminator
    SC_QUOTE,
    SC_SLASH,
    SC_STAR,
    SC_BACKSLASH,
    SC_OPEN_BRACE,
    SC_CLOSE_BRACE,
    SC_OPERATOR, // an operator character other than "/" and "*"
    SC_HASH,
};

constexpr auto kStructureClass = [] {
    std::array<std::uint8_t, 128> table{};
    table[0] = SC_END;
    table['"'] = table['\''] = SC_QUOTE;
    table['/'] = SC_SLASH;
    table['*'] = SC_STAR;
    table['\\'] = SC_BACKSLASH;
    table['{'] = SC_OPEN_BRACE;
    table['}'] = SC_CLOSE_BRACE;
    for (const char ch : {'+', '-', '<', '=', '>'})
        table[static_cast<unsigned char>(ch)] = SC_OPERATOR;
    table['#'] = SC_HASH;
    return table;
}();

inline std::uint8_t StructureClass(wchar_t ch)
{
    // The unsigned cast turns a negative wchar_t, on platforms where the type is signed, into a
    // large number, which then fails the range test and counts as plain.
    const auto code = static_cast<std::uint32_t>(ch);
    return code < kStructureClass.size() ? kStructureClass[code] : static_cast<std::uint8_t>(SC_PLAIN);
}

} // namespace

// Walks the text once up to its terminator and remembers only the last two token types, which is
// all the next line's state depends on. The state is written only at the terminator, so a false
// return leaves it alone, but the list may then hold braces found before the "#".
bool ScanCppLineBraces(LPCWSTR text, TTokenList& braces, TLexLineState& state)
{
    braces.clear();
    if (!text || state != LS_NORMAL)
        return false;
    // The types of the last two tokens, which decide the state for the next line; a
    // token of no interest here counts as TT_OTHER.
    TTokenType last = TT_BLANK, beforeLast = TT_BLANK;
    bool any = false;
    const auto note = [&](TTokenType type) {
        beforeLast = last;
        last = type;
        any = true;
    };
    LPCWSTR p = text;
    for (;;) {
        switch (StructureClass(*p)) {
        case SC_END: {
            // As the token loop's end: a comment left open goes on, and so does a line
            // comment or string continued by a final backslash.
            if (any) {
                if (last == TT_COMMENT_OPEN)
                    state = LS_BLOCK_COMMENT;
                else if (last == TT_CONTINUATION && beforeLast == TT_LINE_COMMENT)
                    state = LS_LINE_COMMENT;
                else if (last == TT_CONTINUATION && beforeLast == TT_STRING_CONTINUED)
                    state = LS_STRING;
            }
            return true;
        }
        // Only a "#" outside strings and comments gets here, as those cases step over their whole
        // contents.
        case SC_HASH:
            return false;
        case SC_PLAIN:
            // A run of such characters is one or more tokens of no interest.
            do
                ++p;
            while (StructureClass(*p) == SC_PLAIN);
            note(TT_OTHER);
            break;
        case SC_QUOTE: {
            // To the same quote after an even run of backslashes; at the line end after
            // an odd run, the last backslash is left for the next token.
            const wchar_t quote = *p++;
            int backslashes = 0;
            bool closed = false;
            while (*p) {
                const wchar_t ch = *p++;
                // In "a\"b" the quote follows one backslash and is part of the string; in "a\\"
                // the closing quote follows two, an even run, and ends it.
                if (ch == quote && backslashes % 2 == 0) {
                    closed = true;
                    break;
                }
                backslashes = ch == L'\\' ? backslashes + 1 : 0;
            }
            if (!closed && backslashes % 2 == 1) {
                --p;
                note(TT_STRING_CONTINUED);
            } else {
                note(TT_STRING);
            }
            break;
        }
        case SC_SLASH:
            if (p[1] == L'/') {
                // To the line end, a final backslash after the two slashes left for
                // the continuation mark.
                const std::size_t rest = std::wcslen(p);
                note(TT_LINE_COMMENT);
                // For "// a\" rest is 5 and p[4] is the backslash, so the two notes give
                // LS_LINE_COMMENT at the terminator.
                if (rest >= 3 && p[rest - 1] == L'\\')
                    note(TT_CONTINUATION);
                p += rest;
            } else if (p[1] == L'*') {
                LPCWSTR q = p + 2;
                while (*q && !(q[0] == L'*' && q[1] == L'/'))
                    ++q;
                if (*q) {
                    p = q + 2;
                    note(TT_BLOCK_COMMENT);
                } else {
                    p = q;
                    note(TT_COMMENT_OPEN);
                }
            } else {
                ++p;
                note(TT_OTHER);
            }
            break;
        case SC_STAR:
            if (p[1] == L'/') {
                // The end of a comment begun above: what came before it on the line is
                // part of that comment.
                braces.clear();
                last = beforeLast = TT_BLANK;
                p += 2;
                note(TT_COMMENT_CLOSE);
            } else {
                ++p;
                note(TT_OTHER);
            }
            break;
        case SC_BACKSLASH:
            // A backslash continues the line only as its very last character; a blank behind it
            // makes it TT_OTHER.
            note(p[1] == 0 ? TT_CONTINUATION : TT_OTHER);
            ++p;
            break;
        case SC_OPEN_BRACE:
        case SC_CLOSE_BRACE: {
            const int start = static_cast<int>(p - text);
            braces.emplace_back(StructureClass(*p) == SC_OPEN_BRACE ? TT_OPEN_BRACE : TT_CLOSE_BRACE, start, start + 1);
            ++p;
            // Noted as an opening brace for both kinds: the test at the terminator looks for
            // neither, so the difference does not matter there.
            note(TT_OPEN_BRACE);
            break;
        }
        case SC_OPERATOR:
            // A run of operator characters, "/" and "*" among them, up to a comment mark.
            for (++p;; ++p) {
                const std::uint8_t next = StructureClass(*p);
                if (next == SC_SLASH ? p[1] == L'*' : next == SC_STAR ? p[1] == L'/' : next != SC_OPERATOR)
                    break;
            }
            note(TT_OPERATOR);
            break;
        default:
            ++p;
            note(TT_OTHER);
            break;
        }
    }
}

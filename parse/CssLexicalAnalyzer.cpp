/*
 * Splits one line of a style sheet into tokens and tells the header walk what kind of line it is.
 * The line state on entry picks the path: a line that starts inside a comment is read as its
 * continuation, any other goes through the token loop, which calls back for each token.
 * Classification reads the token list and the continued flag, so it comes after tokenizing or
 * adopting.
 */
#include "parse/CssLexicalAnalyzer.h"

#include "parse/LexChars.h"

void CCssLexicalAnalyzer::Tokenize()
{
    m_bContinuedLine = false;
    if (GetLineState() != LS_NORMAL) {
        TokenizeContinuedComment(m_bContinuedLine);
    } else {
        RunTokenLoop();
        UpdateCommentLineState();
    }
}

bool CCssLexicalAnalyzer::AdoptTokens()
{
    // A line entered inside a comment is refused, since its continued flag comes from reading the
    // text.
    if (GetLineState() != LS_NORMAL)
        return false;
    m_bContinuedLine = false;
    m_strControlKeyword.Empty();
    UpdateCommentLineState();
    return true;
}

void CCssLexicalAnalyzer::ScanToken(int& pos, TToken& token)
{
    const wchar_t ch = CharAt(pos);
    switch (ch) {
    case L'"':
    case L'\'':
        ScanString(pos, token);
        return;
    case L'#':
        ScanSingleChar(pos, token, TT_HASH);
        return;
    case L'*':
        ScanCommentEndStar(pos, token);
        return;
    case L'.':
        ScanSingleChar(pos, token, TT_DOT);
        return;
    case L'/':
        ScanSlashComment(pos, token);
        return;
    case L':':
        ScanColons(pos, token);
        return;
    case L';':
        ScanSemicolons(pos, token);
        return;
    case L'\\':
        ScanLineBackslash(pos, token);
        return;
    case L'~':
        ScanWord(pos, token);
        return;
    default:
        break;
    }
    ScanByCharClass(pos, token, true);
}

// Property names and values keep their hyphens; "!" and "~" end a word.
void CCssLexicalAnalyzer::ScanWord(int& pos, TToken& token)
{
    // The first character is taken unchecked, so "~" can start a word: "~b" is one token, while
    // "a~b" read from "a" stops after "a".
    const int start = pos++;
    while (pos < GetTextLength()) {
        const wchar_t ch = CharAt(pos);
        if (!(IsWordChar(ch) || IsDigitChar(ch) || ch == L'-'))
            break;
        ++pos;
    }
    SetTokenPlace(token, IsKeyword(Chars(start, pos)) ? TT_KEYWORD : TT_WORD, start, pos);
}

void CCssLexicalAnalyzer::PostProcessToken(std::wstring_view chars, TToken& token)
{
    MarkCurlyBrace(chars, token);
}

TLineClass CCssLexicalAnalyzer::ClassifyLine(bool)
{
    // Tested before the blank check, so an empty line inside a comment still counts as continued.
    if (m_bContinuedLine)
        return LC_CONTINUED;
    const TTokenList& tokens = GetTokens();
    if (tokens.empty() || GetTextLength() == 0)
        return LC_BLANK;
    if (const TLineClass byEnd = ClassifyByLineEnd(tokens); byEnd != LC_CODE)
        return byEnd;
    // A selector line holds only selector tokens; blanks count against it, so callers
    // filter blanks out first.
    for (const TToken& token : tokens) {
        if (IsCommentTokenType(token.type))
            continue;
        switch (token.type) {
        case TT_WORD:
        case TT_KEYWORD:
        case TT_OPERATOR:
        case TT_COLON:
        case TT_COMMA:
        case TT_OPEN_BRACE:
        case TT_HASH:
        case TT_DOT:
            break;
        default:
            // One number or closing brace is enough to end up here, and the header walk stops at
            // such a line.
            return LC_STATEMENT_END;
        }
    }
    return LC_CODE;
}

bool CCssLexicalAnalyzer::HasSameControlKeyword(const CLexicalAnalyzer& other)
{
    // Without the empty test, two lines that both lack a keyword would match.
    return !m_strControlKeyword.IsEmpty() && m_strControlKeyword == other.GetControlKeyword();
}

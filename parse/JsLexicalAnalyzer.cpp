/*
 * Lexes JavaScript and PHP lines: characters with a meaning of their own get their scanner in
 * ScanToken, and the rest go by character class. ClassifyLine then judges the finished tokens.
 */
#include "parse/JsLexicalAnalyzer.h"

#include "parse/LexChars.h"

void CJsLexicalAnalyzer::ScanToken(int& pos, TToken& token)
{
    const wchar_t ch = CharAt(pos);
    switch (ch) {
    case L'"':
    case L'\'':
        ScanString(pos, token);
        return;
    case L'*':
        ScanStar(pos, token);
        return;
    case L'.':
        ScanSingleChar(pos, token, TT_DOT);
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
    case L'=':
        // One token is made per character, so "==" gives two TT_EQUALS tokens in a row.
        ScanSingleChar(pos, token, TT_EQUALS);
        return;
    case L'\\':
        ScanBackslash(pos, token);
        return;
    default:
        break;
    }
    ScanByCharClass(pos, token, true);
}

void CJsLexicalAnalyzer::PostProcessToken(std::wstring_view chars, TToken& token)
{
    MarkCurlyBrace(chars, token);
}

// The order of the tests decides the class. The semicolon test precedes the single-token test, so
// a line of just ";" ends a statement and is not plain code. Keywords are consulted only when the
// line end has given no class.
TLineClass CJsLexicalAnalyzer::ClassifyLine(bool checkControlKeyword)
{
    if (m_bContinuedLine)
        return LC_CONTINUED;
    const TTokenList& tokens = GetTokens();
    if (tokens.empty() || GetTextLength() == 0)
        return LC_BLANK;
    if (tokens.back().type == TT_SEMICOLONS)
        return LC_STATEMENT_END;
    if (tokens.size() == 1) {
        const TTokenType type = tokens[0].type;
        return IsCommentTokenType(type) ? LC_COMMENT : type == TT_BLANK ? LC_BLANK : LC_CODE;
    }
    // A comment followed by a continuation mark is still only a comment.
    if (tokens.size() == 2 && IsCommentTokenType(tokens[0].type) && tokens[1].type == TT_CONTINUATION)
        return LC_COMMENT;
    if (const TLineClass byEnd = ClassifyByLineEnd(tokens); byEnd != LC_CODE)
        return byEnd;
    return ClassifyByKeywords(tokens, checkControlKeyword);
}

/*
 * Splits HTML lines into tokens and carries two things from line to line: an open comment and an
 * open tag. ScanToken chooses a scanner by the first character, and "<" and ">" switch m_bInTag,
 * which decides whether words are looked up as keywords. At the line end UpdateLineState turns an
 * open tag into a line state, and TokenizeContinuedLine starts the next line from that state.
 */
#include "parse/HtmlLexicalAnalyzer.h"

#include "parse/LexChars.h"

void CHtmlLexicalAnalyzer::ScanToken(int& pos, TToken& token)
{
    const wchar_t ch = CharAt(pos);
    switch (ch) {
    case L'"':
    case L'\'':
        ScanString(pos, token);
        return;
    case L'-':
        ScanDash(pos, token);
        return;
    case L'<':
        ScanAngle(pos, token);
        return;
    case L'>':
        ScanSingleChar(pos, token, TT_CLOSE_BRACKET);
        m_bInTag = false;
        return;
    default:
        break;
    }
    if (IsBlankChar(ch))
        ScanBlanks(pos, token);
    else if (IsWordChar(ch))
        ScanWord(pos, token);
    else if (IsDigitChar(ch))
        ScanNumber(pos, token);
    else if (IsOperatorChar(ch))
        ScanOperators(pos, token, false);
    else
        ScanSingleChar(pos, token, IsComma(ch) ? TT_COMMA : TT_OTHER);
}

// The closing mark is searched from the fifth character on, so the dashes of "<!--" cannot count
// as part of it: "<!-->" stays open, while "<!---->" is a whole comment of 7 characters. A comment
// without an end takes the rest of the line.
void CHtmlLexicalAnalyzer::ScanAngle(int& pos, TToken& token)
{
    const std::wstring_view rest = Chars(pos, GetTextLength());
    if (rest.substr(0, 4) == L"<!--") {
        const std::size_t close = rest.find(L"-->", 4);
        const int start = pos;
        if (close == std::wstring_view::npos) {
            pos = GetTextLength();
            SetTokenPlace(token, TT_COMMENT_OPEN, start, pos);
        } else {
            pos = start + static_cast<int>(close) + 3;
            SetTokenPlace(token, TT_BLOCK_COMMENT, start, pos);
        }
        return;
    }
    m_bInTag = true;
    ScanSingleChar(pos, token, TT_OPEN_BRACKET);
}

void CHtmlLexicalAnalyzer::ScanDash(int& pos, TToken& token)
{
    if (CharAt(pos + 1) == L'-' && CharAt(pos + 2) == L'>') {
        // The comment began on an earlier line, so whatever was lexed before "-->" was comment
        // text. Those tokens are dropped and one token from place 0 covers them.
        Tokens().clear();
        pos += 3;
        SetTokenPlace(token, TT_COMMENT_CLOSE, 0, pos);
    } else {
        ScanSingleChar(pos, token, TT_OTHER);
    }
}

// Text between tags is never a keyword; names and attributes inside a tag are.
void CHtmlLexicalAnalyzer::ScanWord(int& pos, TToken& token)
{
    if (m_bInTag)
        CCppLexicalAnalyzer::ScanWord(pos, token);
    else
        ScanPlainWord(pos, token);
}

void CHtmlLexicalAnalyzer::UpdateLineState()
{
    CCppLexicalAnalyzer::UpdateLineState();
    // Only a normal state is replaced: a state the base class has set, such as an open comment,
    // takes precedence over the tag.
    if (GetLineState() == LS_NORMAL && m_bInTag)
        SetLineState(LS_HTML_TAG);
}

void CHtmlLexicalAnalyzer::TokenizeContinuedLine()
{
    const int length = GetTextLength();
    switch (GetLineState()) {
    case LS_BLOCK_COMMENT: {
        m_bContinuedLine = true;
        const std::wstring_view line = Chars(0, length);
        // When lines are read from the bottom up, a comment is entered at its end and left at its
        // "<!--", so the mark to look for is the opposite one.
        const std::wstring_view mark = IsReverse() ? L"<!--" : L"-->";
        const std::size_t p = line.find(mark);
        // Without the mark the whole line is comment and the state stays as it is, so the next
        // line is still inside the comment. In "a --> b" the mark is at 2 and the comment token
        // ends at 5.
        if (p == std::wstring_view::npos) {
            AppendToken(MakeToken(TT_COMMENT_LINE, 0, length));
            return;
        }
        const int end = static_cast<int>(p + mark.size());
        AppendToken(MakeToken(IsReverse() ? TT_COMMENT_OPEN : TT_COMMENT_CLOSE, 0, end));
        SetLineState(LS_NORMAL);
        if (end < length)
            TokenizeRest(end);
        return;
    }
    case LS_HTML_TAG:
        // The line is lexed from its start as the inside of the open tag; this runs
        // the plain token loop once, as the state is now 0.
        m_bInTag = true;
        SetLineState(LS_NORMAL);
        Tokenize();
        return;
    default:
        return;
    }
}

TLineClass CHtmlLexicalAnalyzer::ClassifyLine(bool)
{
    // This comes first, so a line that began inside a comment is a continued line even if code
    // follows the end mark.
    if (m_bContinuedLine)
        return LC_CONTINUED;
    const TTokenList& tokens = GetTokens();
    if (tokens.empty() || GetTextLength() == 0)
        return LC_BLANK;
    if (tokens.size() == 1) {
        const TTokenType type = tokens[0].type;
        return IsCommentTokenType(type) ? LC_COMMENT : type == TT_BLANK ? LC_BLANK : LC_CODE;
    }
    bool sawComment = false;
    // One token that is neither comment nor blank makes the line code, wherever it stands.
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (IsCommentTokenType(it->type))
            sawComment = true;
        else if (it->type != TT_BLANK)
            return LC_CODE;
    }
    return sawComment ? LC_COMMENT : LC_BLANK;
}

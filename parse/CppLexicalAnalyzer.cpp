#include "parse/CppLexicalAnalyzer.h"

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

void CCppLexicalAnalyzer::ScanTokenWithMemberDot(int& pos, TToken& token)
{
    const wchar_t ch = CharAt(pos);
    CCppLexicalAnalyzer::ScanToken(pos, token);
    if (token.type == TT_OTHER && ch == L'.') {
        pos = token.start;
        ScanSingleChar(pos, token, TT_MEMBER_DOT);
    }
}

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
    if (IsKeywordLookup() && IsKeyword(Chars(token.start, token.end)))
        token.type = TT_KEYWORD;
}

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
        if (IsCommentTokenType(tokens[0].type) && tokens[1].type == TT_CONTINUATION)
            return LC_COMMENT;
    }
    if (const TLineClass byEnd = ClassifyByLineEnd(tokens); byEnd != LC_CODE)
        return byEnd;
    return ClassifyByKeywords(tokens, checkControlKeyword);
}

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
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].type == TT_COMMENT_CLOSE && tokens[i + 1].type == TT_OTHER && tokens[i + 1].text == L"/")
            return true;
    return false;
}

bool CCppLexicalAnalyzer::HasSameControlKeyword(const CLexicalAnalyzer& other)
{
    return !m_strControlKeyword.IsEmpty() && m_strControlKeyword == other.GetControlKeyword();
}

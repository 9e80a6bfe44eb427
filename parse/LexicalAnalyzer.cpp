/*
 * Cuts one line of text into typed tokens with start and end offsets, and holds the steps that
 * lexers share for filtering tokens, judging line ends and carrying comments or strings across
 * lines. RunTokenLoop calls ScanToken until the line is used up; a scanner moves pos past what it
 * took and sets the token's type and place. Tokens and line state go to the caller's objects, or
 * to the analyzer's own when null was passed. The text is held by pointer, so it must outlive the
 * analyzer. Filtering and classifying work on the list that tokenizing filled.
 */
#include "parse/LexicalAnalyzer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cwchar>

#include "parse/LanguageLookup.h"
#include "parse/LexerFactory.h"
#include "parse/LexChars.h"

CLexicalAnalyzer::CLexicalAnalyzer(LPCWSTR text, TTokenList* tokens, TLexLineState* lineState, bool keepText,
                                   bool reverse, int /*minBufferLength*/)
    : m_pszText(text ? text : L""),
      m_pTokens(tokens ? tokens : &m_ownTokens),
      m_pLineState(lineState ? lineState : &m_ownLineState),
      m_bKeepText(keepText),
      m_bReverse(reverse)
{
    const std::size_t length = std::wcslen(m_pszText);
    // Offsets are int. A longer text is cut off here, which keeps pos + 1 in the scanners from
    // overflowing.
    m_nLength = length > static_cast<std::size_t>(INT_MAX - 1) ? INT_MAX - 1 : static_cast<int>(length);
}

CLexicalAnalyzer::~CLexicalAnalyzer() = default;

void FillTokenTexts(LPCWSTR text, int length, TTokenList& tokens)
{
    // Meant for tokens that carry offsets only. The offsets must refer to this same text; a token
    // with an empty or outlying range keeps the text it has.
    for (TToken& token : tokens)
        if (token.start >= 0 && token.end > token.start && token.end <= length)
            token.text = CString(text + token.start, token.end - token.start);
}

bool ClassifiesByTokenText(TLanguageId languageId)
{
    return languageId == LANG_JAVA || languageId == LANG_CSHARP;
}

const TLanguageRecord* CLexicalAnalyzer::GetRecord()
{
    // The flag, not the pointer, tells that the search was made, so a language without a record is
    // not searched for again at every word.
    if (!m_bRecordLooked) {
        m_pRecord = FindLanguageRecord(GetLanguageId());
        m_bRecordLooked = true;
    }
    return m_pRecord;
}

bool CLexicalAnalyzer::IsKeyword(std::wstring_view word)
{
    return IsKeywordInRecord(GetRecord(), word);
}

int CLexicalAnalyzer::GetKeywordClass(std::wstring_view word)
{
    const TLanguageRecord* record = GetRecord();
    return record ? record->GetKeywordClass(word) : KC_NONE;
}

TToken CLexicalAnalyzer::MakeToken(TTokenType type, int start, int end) const
{
    TToken token(type, start, end);
    if (m_bKeepText && end > start)
        token.text = CString(m_pszText + start, end - start);
    return token;
}

void CLexicalAnalyzer::AppendToken(TToken token)
{
    m_pTokens->push_back(std::move(token));
}

namespace {

// Per thread, so that parses on several workers neither share nor race on it.
thread_local std::uint64_t t_tokensLexed = 0;

} // namespace

void CLexicalAnalyzer::Tokenize()
{
    RunTokenLoop();
}

void CLexicalAnalyzer::RunTokenLoop()
{
    // The line state is left alone, since it may carry over from the line before. An empty line
    // ends with an empty list.
    m_pTokens->clear();
    m_strControlKeyword.Empty();
    if (m_nLength == 0)
        return;
    // Room for a line's usual tokens at once: growing a fresh list token by token
    // moves every token already in it several times.
    m_pTokens->reserve(static_cast<std::size_t>(std::min(m_nLength / 3 + 4, 256)));
    int pos = 0;
    while (pos < m_nLength) {
        const int before = pos;
        TToken token;
        ScanToken(pos, token);
        // Every scanner advances; should one ever fail to, the character becomes a
        // token of its own rather than a loop that never ends.
        if (pos <= before || pos > m_nLength || token.start < 0 || token.end > m_nLength ||
            token.start > token.end) {
            // With asserts on, the program stops here; with NDEBUG the lines below repair the
            // token and the loop goes on.
            assert(false && "a scanner did not advance within the line");
            pos = before + 1;
            SetTokenPlace(token, TT_OTHER, before, pos);
        }
        if (m_bKeepText && token.end > token.start)
            token.text = CString(m_pszText + token.start, token.end - token.start);
        // Gets the characters as a view as well, so it can judge the token even when no text is
        // kept.
        PostProcessToken(Chars(token.start, token.end), token);
        // Appended only after the scan, because ScanCommentEndStar may empty the list and its
        // token must then be the first one.
        AppendMovedToken(*m_pTokens, token);
    }
    t_tokensLexed += static_cast<std::uint64_t>(m_pTokens->size());
}

std::uint64_t CLexicalAnalyzer::TokensLexedOnThisThread()
{
    return t_tokensLexed;
}

void CLexicalAnalyzer::ScanToken(int& pos, TToken& token)
{
    const wchar_t ch = CharAt(pos);
    // These characters are tested first: ScanByCharClass would turn each of them into a single
    // TT_OTHER token.
    if (ch == L'"' || ch == L'\'')
        ScanString(pos, token);
    else if (ch == L':')
        ScanColons(pos, token);
    else if (ch == L';')
        ScanSemicolons(pos, token);
    else if (ch == L'~')
        ScanWord(pos, token);
    else
        ScanByCharClass(pos, token, false);
}

void CLexicalAnalyzer::ScanByCharClass(int& pos, TToken& token, bool stopBeforeCommentMarks)
{
    const wchar_t ch = CharAt(pos);
    // The order matters above ASCII, where IsWordChar accepts everything: a non-ASCII space is
    // caught here as a blank, while a non-ASCII digit starts a word and never reaches ScanNumber.
    if (IsBlankChar(ch))
        ScanBlanks(pos, token);
    else if (IsWordChar(ch))
        ScanWord(pos, token);
    else if (IsDigitChar(ch))
        ScanNumber(pos, token);
    else if (IsOperatorChar(ch))
        ScanOperators(pos, token, stopBeforeCommentMarks);
    else
        ScanOtherChar(pos, token);
}

// Called for each token between its scan and its place in the list; the base leaves the token as
// it is.
void CLexicalAnalyzer::PostProcessToken(std::wstring_view, TToken&)
{
}

void CLexicalAnalyzer::ScanWord(int& pos, TToken& token)
{
    ScanPlainWord(pos, token);
}

void CLexicalAnalyzer::ScanPlainWord(int& pos, TToken& token)
{
    // Every character above ASCII goes on a word; below it, one table look-up.
    static constexpr auto inWord = [] {
        std::array<bool, 128> table{};
        for (int ch = 0; ch < 128; ++ch)
            table[static_cast<std::size_t>(ch)] = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                                  (ch >= '0' && ch <= '9') || ch == '_' || ch == '~' || ch == '!';
        return table;
    }();
    // The first character is taken untested, as the caller chose it. Digits, '~' and '!' may
    // follow, so "~Foo2" and "a!b" are one word each, while "a-b" stops at the '-'.
    const int start = pos++;
    while (pos < m_nLength) {
        const wchar_t ch = m_pszText[pos];
        // The range test must come first, since the table has entries for 0 to 127 only.
        if (!IsAboveAscii(ch) && !inWord[static_cast<std::size_t>(ch)])
            break;
        ++pos;
    }
    SetTokenPlace(token, TT_WORD, start, pos);
}

void CLexicalAnalyzer::ScanOtherChar(int& pos, TToken& token)
{
    // One character at a time: "((" gives two bracket tokens, where a run of semicolons, colons or
    // operators gives one.
    const wchar_t ch = CharAt(pos);
    ScanSingleChar(pos, token, IsComma(ch) ? TT_COMMA
                               : IsOpeningBracket(ch) ? TT_OPEN_BRACKET
                               : IsClosingBracket(ch) ? TT_CLOSE_BRACKET
                                                      : TT_OTHER);
}

void CLexicalAnalyzer::ScanSingleChar(int& pos, TToken& token, TTokenType type)
{
    SetTokenPlace(token, type, pos, pos + 1);
    ++pos;
}

void CLexicalAnalyzer::ScanSemicolons(int& pos, TToken& token)
{
    const int start = pos;
    while (pos < m_nLength && m_pszText[pos] == L';')
        ++pos;
    SetTokenPlace(token, TT_SEMICOLONS, start, pos);
}

void CLexicalAnalyzer::ScanColons(int& pos, TToken& token)
{
    const int start = pos;
    while (pos < m_nLength && m_pszText[pos] == L':')
        ++pos;
    const int n = pos - start;
    // The whole run is one token, typed by its length: ":::" is a single TT_COLONS, not a double
    // colon and a colon.
    SetTokenPlace(token, n == 1 ? TT_COLON : n == 2 ? TT_DOUBLE_COLON : TT_COLONS, start, pos);
}

void CLexicalAnalyzer::ScanBlanks(int& pos, TToken& token)
{
    const int start = pos;
    // Indentation is mostly spaces: they are passed before the full test.
    while (pos < m_nLength && m_pszText[pos] == L' ')
        ++pos;
    // Takes up at the first character that is not a space, so a space, a tab and another space
    // still make one token.
    while (pos < m_nLength && IsBlankChar(m_pszText[pos]))
        ++pos;
    SetTokenPlace(token, TT_BLANK, start, pos);
}

void CLexicalAnalyzer::ScanNumber(int& pos, TToken& token)
{
    // Digits only: with the base scanners "3.14" gives a number, a TT_OTHER and a number, and
    // "0x1F" a number "0" and a word "x1F".
    const int start = pos;
    while (pos < m_nLength && IsDigitChar(m_pszText[pos]))
        ++pos;
    SetTokenPlace(token, TT_NUMBER, start, pos);
}

void CLexicalAnalyzer::ScanOperators(int& pos, TToken& token, bool stopBeforeCommentMarks)
{
    const int start = pos++;
    while (pos < m_nLength && IsOperatorChar(m_pszText[pos])) {
        if (stopBeforeCommentMarks) {
            const wchar_t ch = m_pszText[pos], next = CharAt(pos + 1);
            if ((ch == L'/' && next == L'*') || (ch == L'*' && next == L'/'))
                break;
        }
        ++pos;
    }
    SetTokenPlace(token, TT_OPERATOR, start, pos);
}

// A string or character literal. A quote is escaped by an odd run of backslashes
// before it, so "a\\" ends at its last quote and "a\\\"" does not; a literal that
// reaches the line end after an odd run of backslashes continues on the next line,
// and its last backslash is left for the next token.
void CLexicalAnalyzer::ScanString(int& pos, TToken& token)
{
    const wchar_t quote = CharAt(pos);
    const int start = pos++;
    // Length of the backslash run right before the current character; any other character sets it
    // back to 0. The other kind of quote counts as plain text.
    int backslashes = 0;
    while (pos < m_nLength) {
        const wchar_t ch = m_pszText[pos++];
        if (ch == quote && backslashes % 2 == 0) {
            SetTokenPlace(token, TT_STRING, start, pos);
            return;
        }
        backslashes = ch == L'\\' ? backslashes + 1 : 0;
    }
    if (backslashes % 2 == 1) {
        // The backslash left over can become a TT_CONTINUATION through ScanLineBackslash, the pair
        // that UpdateCommentLineState looks for. The opening quote was already passed, so the
        // token still holds at least that.
        --pos;
        SetTokenPlace(token, TT_STRING_CONTINUED, start, pos);
    } else {
        SetTokenPlace(token, TT_STRING, start, pos);
    }
}

TTokenFilter CLexicalAnalyzer::FilterTokens(TTokenFilter flags, int blankRunLimit)
{
    // Without flags nothing changes, not even the blanks at the end of the line.
    if (m_pTokens->empty() || flags == 0)
        return 0;
    // The kept tokens move up in place: the list keeps its storage for the next line.
    TTokenList& tokens = *m_pTokens;
    TTokenFilter result = 0;
    std::size_t kept = 0;
    const auto keep = [&tokens, &kept](std::size_t i) {
        // kept never passes i, so the place written to has been read already. Until the first
        // token is dropped both are the same, so source and target may be one token.
        MoveToken(tokens[kept], tokens[i]);
        ++kept;
    };
    int blankRun = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TTokenType type = tokens[i].type;
        if (type == TT_BLANK && (flags & TF_BLANKS)) {
            // The result names the kinds that were asked for and found; for blanks it is set even
            // when the limit lets the token stay.
            result |= TF_BLANKS;
            // A limit of 0 drops every blank, a limit of 1 keeps the first of each run.
            if (blankRun < blankRunLimit)
                keep(i);
            ++blankRun;
            continue;
        }
        blankRun = 0;
        if (IsCommentTokenType(type) && (flags & TF_COMMENTS))
            result |= TF_COMMENTS;
        else if (IsStringTokenType(type) && (flags & TF_STRINGS))
            result |= TF_STRINGS;
        else if (type == TT_NUMBER && (flags & TF_NUMBERS))
            result |= TF_NUMBERS;
        else
            keep(i);
    }
    // Blanks at the end go even if TF_BLANKS was not asked for: dropping the comment of "x = 1; //
    // note" leaves the blank before it last.
    while (kept > 0 && tokens[kept - 1].type == TT_BLANK)
        --kept;
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(kept), tokens.end());
    return result;
}

void CLexicalAnalyzer::RemoveTokensOfType(TTokenType type, bool cut)
{
    if (m_pTokens->empty())
        return;
    TTokenList& tokens = *m_pTokens;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].type == type) {
            // For a word, a semicolon run and a word, removing TT_SEMICOLONS keeps both words;
            // with cut only the first word stays, as everything from the match on goes.
            if (cut)
                break;
            continue;
        }
        MoveToken(tokens[kept], tokens[i]);
        ++kept;
    }
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(kept), tokens.end());
}

// The base has no rules for lines: every line counts as code, and the two tests below answer no.
TLineClass CLexicalAnalyzer::ClassifyLine(bool)
{
    return LC_CODE;
}

bool CLexicalAnalyzer::HasCommentEndBeforeSlash()
{
    return false;
}

bool CLexicalAnalyzer::HasSameControlKeyword(const CLexicalAnalyzer&)
{
    return false;
}

void CLexicalAnalyzer::ScanSlashComment(int& pos, TToken& token)
{
    const int start = pos;
    const wchar_t next = CharAt(pos + 1);
    if (next == L'/') {
        int end = m_nLength;
        // A closing backslash is left to be a token of its own, from which UpdateCommentLineState
        // learns that the comment goes on. The bound keeps both slashes in the comment: "//\"
        // gives "//" and the backslash.
        if (end - 1 >= start + 2 && m_pszText[end - 1] == L'\\')
            --end;
        SetTokenPlace(token, TT_LINE_COMMENT, start, end);
        pos = end;
    } else if (next == L'*') {
        for (int i = start + 2; i + 1 < m_nLength; ++i) {
            if (m_pszText[i] == L'*' && m_pszText[i + 1] == L'/') {
                pos = i + 2;
                SetTokenPlace(token, TT_BLOCK_COMMENT, start, pos);
                return;
            }
        }
        // An open comment takes the rest of the line and so is its last token, which is where
        // UpdateCommentLineState looks for it.
        pos = m_nLength;
        SetTokenPlace(token, TT_COMMENT_OPEN, start, pos);
    } else {
        ScanSingleChar(pos, token, TT_OTHER);
    }
}

void CLexicalAnalyzer::ScanCommentEndStar(int& pos, TToken& token)
{
    if (CharAt(pos + 1) == L'/') {
        m_pTokens->clear();
        pos += 2;
        SetTokenPlace(token, TT_COMMENT_CLOSE, 0, pos);
    } else {
        ScanSingleChar(pos, token, TT_OTHER);
    }
}

void CLexicalAnalyzer::ScanLineBackslash(int& pos, TToken& token)
{
    // Only the very last character of the line continues it; with a blank behind it the backslash
    // is TT_OTHER.
    ScanSingleChar(pos, token, pos == m_nLength - 1 ? TT_CONTINUATION : TT_OTHER);
}

void CLexicalAnalyzer::UpdateCommentLineState()
{
    const TTokenList& tokens = *m_pTokens;
    // This method only sets states and never goes back to LS_NORMAL: where no case below applies,
    // the state stays as it was.
    if (tokens.empty())
        return;
    if (tokens.back().type == TT_COMMENT_OPEN) {
        SetLineState(LS_BLOCK_COMMENT);
        return;
    }
    // A continued "//" comment or string carries on to the line below. Read upwards
    // the backslash says nothing of the line above, so the walk does not take it.
    if (!m_bReverse && tokens.back().type == TT_CONTINUATION && tokens.size() >= 2) {
        const TTokenType before = tokens[tokens.size() - 2].type;
        if (before == TT_LINE_COMMENT) {
            SetLineState(LS_LINE_COMMENT);
            return;
        }
        if (before == TT_STRING_CONTINUED) {
            SetLineState(LS_STRING);
            return;
        }
    }
    // Read upwards, a line that starts with the end of a block comment means that the lines above
    // it still belong to the comment.
    if (m_bReverse && tokens.front().type == TT_COMMENT_CLOSE)
        SetLineState(LS_BLOCK_COMMENT);
}

void CLexicalAnalyzer::TokenizeContinuedComment(bool& continuedLine)
{
    const std::wstring_view line = Chars(0, m_nLength);
    const bool endsWithBackslash = m_nLength > 0 && m_pszText[m_nLength - 1] == L'\\';
    // continuedLine is only ever set to true, so the caller must give it a starting value. It
    // stays untouched when the state asks for nothing, and for line comments and strings when
    // reading upwards.
    switch (GetLineState()) {
    case LS_LINE_COMMENT:
        if (m_bReverse)
            return;
        continuedLine = true;
        AppendToken(MakeToken(TT_LINE_COMMENT, 0, m_nLength));
        // The comment lasts only as long as each line ends with a backslash; the first one without
        // it is still comment, but the line after it is not.
        SetLineState(endsWithBackslash ? LS_LINE_COMMENT : LS_NORMAL);
        return;
    case LS_BLOCK_COMMENT: {
        continuedLine = true;
        // Reading upwards enters a block comment at its end, so the mark that leaves it is the
        // opening one.
        const std::size_t p = line.find(m_bReverse ? L"/*" : L"*/");
        if (p == std::wstring_view::npos) {
            // No mark on this line: the state stays LS_BLOCK_COMMENT and the next line is treated
            // the same way.
            AppendToken(MakeToken(TT_COMMENT_LINE, 0, m_nLength));
            return;
        }
        const int end = static_cast<int>(p) + 2;
        AppendToken(MakeToken(m_bReverse ? TT_COMMENT_OPEN : TT_COMMENT_CLOSE, 0, end));
        // Set before the rest is lexed, so that a state set by the rest, such as for another
        // comment opened there, is not overwritten.
        SetLineState(LS_NORMAL);
        if (end < m_nLength)
            TokenizeRest(end);
        return;
    }
    case LS_STRING: {
        if (m_bReverse)
            return;
        continuedLine = true;
        const std::size_t p = line.find(L'"');
        if (p == std::wstring_view::npos) {
            AppendToken(MakeToken(TT_STRING, 0, m_nLength));
            // As with line comments, a string without a closing quote goes on only past a
            // backslash at the line end.
            SetLineState(endsWithBackslash ? LS_STRING : LS_NORMAL);
            return;
        }
        const int end = static_cast<int>(p) + 1;
        AppendToken(MakeToken(TT_STRING, 0, end));
        SetLineState(LS_NORMAL);
        if (end < m_nLength)
            TokenizeRest(end);
        return;
    }
    default:
        return;
    }
}

std::unique_ptr<CLexicalAnalyzer> CLexicalAnalyzer::TokenizeRestOfLine(int index)
{
    // A list of its own, because Tokenize clears the list it is given and the tokens already found
    // for this line would be lost.
    TTokenList rest;
    // Shares the line state, so what the rest leaves there counts for the next line. Gives null
    // for a language without a lexer of its own.
    auto analyzer = CreateLexicalAnalyzer(GetLanguageId(), m_pszText + index, &rest, m_pLineState, m_bKeepText, false,
                                          4096, false);
    if (!analyzer)
        return nullptr;
    analyzer->Tokenize();
    for (TToken& token : rest) {
        // The rest counted its offsets from index: with index 5 a token at 0 to 3 becomes 5 to 8
        // of the whole line.
        token.start += index;
        token.end += index;
        m_pTokens->push_back(std::move(token));
    }
    return analyzer;
}

TLineClass CLexicalAnalyzer::ClassifyOpenLineEnd() const
{
    // The last token that is neither blank nor comment decides: a line ending in "a +" or "f(a,"
    // is open, one ending in ")", a number or a semicolon is LC_CODE, and so is a line with no
    // such token.
    for (auto it = m_pTokens->rbegin(); it != m_pTokens->rend(); ++it) {
        if (IsCommentTokenType(it->type) || it->type == TT_BLANK)
            continue;
        switch (it->type) {
        case TT_WORD:
        case TT_KEYWORD:
        case TT_OPERATOR:
        case TT_COLON:
        case TT_DOUBLE_COLON:
        case TT_OPEN_BRACKET:
        case TT_COMMA:
            return LC_OPEN_STATEMENT;
        default:
            return LC_CODE;
        }
    }
    return LC_CODE;
}

TLineClass CLexicalAnalyzer::ClassifyByLineEnd(const TTokenList& tokens)
{
    bool sawComment = false;
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (IsCommentTokenType(it->type)) {
            sawComment = true;
            continue;
        }
        if (it->type == TT_BLANK)
            continue;
        // "x = 1; // set" gives LC_STATEMENT_END and "x = 1" gives LC_CODE, since comments and
        // blanks behind the last real token are passed over.
        return it->type == TT_SEMICOLONS ? LC_STATEMENT_END : LC_CODE;
    }
    // Reached only when no other token was found, so an empty list counts as a blank line.
    return sawComment ? LC_COMMENT : LC_BLANK;
}

/*
 * Recognises the statement that starts on one line and hands the token ranges of two such
 * statements to an installed comparer. Parse lexes the line, ParseStatement picks the kind from
 * the first significant token, and FindCondition or FindStatementEnd append later lines until the
 * end is found. The indexes kept in a statement point into its parser's m_tokens, which only
 * grows, so they stay valid. A compare therefore needs both parsers, each with its Parse done, and
 * it gives false while no comparer is installed.
 */
#include "parse/StatementParser.h"

#include <algorithm>
#include <atomic>

#include "parse/GrammarParser.h"
#include "parse/LexerFactory.h"

namespace {

// Not owned here. The atomic pointer can be swapped while another thread reads it, but that does
// not keep the object alive.
std::atomic<IStatementRangeComparer*> g_comparer{nullptr};

// Lines of at most this many characters are lexed with the usual buffer; longer
// ones are lexed whole all the same.
const int STATEMENT_LINE_LIMIT = 4096;

bool IsSignificant(const TToken& token)
{
    return token.type != TT_BLANK && !IsCommentTokenType(token.type);
}

bool IsText(const TToken& token, TTokenType type, const wchar_t* text)
{
    return token.type == type && token.text == text;
}

} // namespace

void SetStatementRangeComparer(IStatementRangeComparer* comparer)
{
    g_comparer.store(comparer);
}

IStatementRangeComparer* GetStatementRangeComparer()
{
    return g_comparer.load();
}

bool CStatement::CompareWith(const CStatement& other, const CStatementParser& ownParser,
                             const CStatementParser& otherParser, TStatementChanges& ownChanges,
                             TStatementChanges& otherChanges) const
{
    if (!marked || other.kind != kind)
        return false;
    // The pointer is read once into a local, so the null test and the call see the same comparer.
    IStatementRangeComparer* comparer = GetStatementRangeComparer();
    if (!comparer)
        return false;
    return comparer->CompareStatementRanges(firstToken, lastToken, ownParser, ownChanges, other.firstToken,
                                            other.lastToken, otherParser, otherChanges);
}

// Hands over only the conditions, so the cast has to prove that the other statement has those
// fields too. Empty parentheses also give an empty range: with "(" at 1 and ")" at 2 the condition
// runs from 2 to 1.
bool CCppIfStatement::CompareWith(const CStatement& other, const CStatementParser& ownParser,
                                  const CStatementParser& otherParser, TStatementChanges& ownChanges,
                                  TStatementChanges& otherChanges) const
{
    const auto* otherIf = dynamic_cast<const CCppIfStatement*>(&other);
    if (other.kind != kind || !otherIf)
        return false;
    IStatementRangeComparer* comparer = GetStatementRangeComparer();
    if (!comparer)
        return false;
    // A head that ended at a ";" before its ")" has no condition: an empty range,
    // never a range at index -1.
    const auto range = [](const CCppStatement& s) {
        return s.conditionFirst < 0 ? std::pair<int, int>(0, -1) : std::pair<int, int>(s.conditionFirst, s.conditionLast);
    };
    const auto [ownFirst, ownLast] = range(*this);
    const auto [otherFirst, otherLast] = range(*otherIf);
    return comparer->CompareStatementRanges(ownFirst, ownLast, ownParser, ownChanges, otherFirst, otherLast,
                                            otherParser, otherChanges);
}

// The lines are kept by reference, so the vector has to outlive the parser.
CStatementParser::CStatementParser(int line, int firstLine, int lastLine, const std::vector<CLineInfo>& lines)
    : m_line(line), m_firstLine(firstLine), m_lastLine(lastLine), m_lines(lines)
{
}

CStatementParser::~CStatementParser() = default;

// Comment and preprocessor lines are stored unmarked, so a successful Parse does not imply true
// here.
bool CStatementParser::HasMarkedStatement() const
{
    for (const auto& statement : m_statements)
        if (statement->marked)
            return true;
    return false;
}

bool CStatementParser::LexLine(LPCWSTR text, TLexLineState& state, TTokenList& out)
{
    // The analyzer replaces the list it fills, so it fills a list of its own.
    TTokenList lineTokens;
    std::unique_ptr<CLexicalAnalyzer> lexer =
        CreateLexicalAnalyzer(LANG_CPP, text ? text : L"", &lineTokens, &state, true, false, STATEMENT_LINE_LIMIT, false);
    if (!lexer)
        return false;
    lexer->Tokenize();
    out.insert(out.end(), lineTokens.begin(), lineTokens.end());
    return true;
}

bool CStatementParser::AppendLineTokens(int line)
{
    if (line < 0 || line >= static_cast<int>(m_lines.size()))
        return false;
    // The index is taken before lexing, since the line's first token lands there: with 5 tokens so
    // far the line maps to 5. A line without tokens shares its index with the line appended after
    // it. Each line starts in LS_NORMAL, with nothing carried over from the line before.
    const int first = static_cast<int>(m_tokens.size());
    TLexLineState state = LS_NORMAL;
    if (!LexLine(m_lines[static_cast<std::size_t>(line)].GetText(), state, m_tokens))
        return false;
    m_lineFirstToken.insert_or_assign(line, first);
    return true;
}

int CStatementParser::LastReadableLine() const
{
    return std::min(m_lastLine, static_cast<int>(m_lines.size()) - 1);
}

bool CCppStatementParser::Parse()
{
    if (m_line < 0 || m_line >= static_cast<int>(m_lines.size()))
        return false;
    // A line with this mark is not lexed: its statement keeps -1 as token indexes and the token
    // list stays empty.
    if (m_lines[static_cast<std::size_t>(m_line)].m_nLineMark == 8) {
        m_statements.push_back(std::make_unique<CStatement>(STMT_COMMENT_LINE, false));
        return true;
    }
    if (!AppendLineTokens(m_line))
        return false;
    return ParseStatement(m_line);
}

int CCppStatementParser::NextSignificantToken(int from) const
{
    for (int i = std::max(from, 0); i < static_cast<int>(m_tokens.size()); ++i)
        if (IsSignificant(m_tokens[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

// Looks at the tokens lexed so far, which is the first line when ParseStatement calls it. The text
// has to be exactly "=", so a "+=" token does not count.
bool CCppStatementParser::HasAssignment(int first) const
{
    for (int i = std::max(first, 0); i < static_cast<int>(m_tokens.size()); ++i)
        if (IsText(m_tokens[static_cast<std::size_t>(i)], TT_OPERATOR, L"="))
            return true;
    return false;
}

// The order of the tests matters: "x = f(a);" is an assignment because that test comes before the
// one for a call. When the search for the end fails no statement is stored, though lines already
// lexed stay in the token list.
bool CCppStatementParser::ParseStatement(int line)
{
    if (m_tokens.empty())
        return false;
    const int i = NextSignificantToken(0);
    if (i < 0)
        return false;
    const TToken& token = m_tokens[static_cast<std::size_t>(i)];

    std::unique_ptr<CStatement> statement;
    bool found = false;
    if (token.type == TT_KEYWORD && (token.text == L"if" || token.text == L"switch" || token.text == L"while")) {
        auto condition = std::make_unique<CCppIfStatement>(STMT_CONDITION, true);
        condition->firstToken = i;
        found = FindCondition(i, line, *condition, true);
        statement = std::move(condition);
    } else if (token.type == TT_KEYWORD && token.text == L"for") {
        auto loop = std::make_unique<CCppIfStatement>(STMT_FOR, true);
        loop->firstToken = i;
        // A for head has semicolons of its own, so they must not stop the search.
        found = FindCondition(i, line, *loop, false);
        statement = std::move(loop);
    } else if (token.type == TT_KEYWORD && token.text == L"else") {
        const int j = NextSignificantToken(i + 1);
        if (j < 0 || !IsText(m_tokens[static_cast<std::size_t>(j)], TT_KEYWORD, L"if"))
            return false;
        // "else if (a)" gets the same kind as "if (a)", so the two can be compared with each
        // other.
        auto condition = std::make_unique<CCppIfStatement>(STMT_CONDITION, true);
        condition->firstToken = j;
        found = FindCondition(j, line, *condition, true);
        statement = std::move(condition);
    } else if (token.type == TT_KEYWORD && token.text == L"return") {
        statement = std::make_unique<CStatement>(STMT_RETURN, true);
        statement->firstToken = i;
        found = FindStatementEnd(i, line, *statement);
    } else if (token.type == TT_PREPROCESSOR) {
        statement = std::make_unique<CStatement>(STMT_PREPROCESSOR, false);
        statement->firstToken = i;
        statement->lastToken = static_cast<int>(m_tokens.size()) - 1;
        found = true;
    } else if (HasAssignment(i)) {
        statement = std::make_unique<CStatement>(STMT_ASSIGNMENT, true);
        statement->firstToken = i;
        found = FindStatementEnd(i, line, *statement);
    } else {
        int opening = -1;
        int afterClosing = -1;
        int depth = 0;
        // Only opening is used: it shows that a parenthesis exists, even if its partner is on a
        // later line.
        FindParenGroup(m_tokens, i + 1, static_cast<int>(m_tokens.size()), opening, afterClosing, depth);
        if (opening < 0)
            return false;
        auto call = std::make_unique<CCppStatement>(STMT_CALL, true);
        call->firstToken = i;
        found = FindCondition(i, line, *call, false);
        statement = std::move(call);
    }
    if (!found)
        return false;
    m_statements.push_back(std::move(statement));
    return true;
}

// Runs to the first semicolon, which belongs to the range. For "x = a +" followed by "b;", counted
// without blanks, the lines hold tokens 0 to 3 and 4 to 5, so lastToken is 5. It fails when the
// first line gave a single token or no semicolon comes up to LastReadableLine.
bool CCppStatementParser::FindStatementEnd(int first, int line, CStatement& statement)
{
    if (m_tokens.size() == 1)
        return false;
    int end = -1;
    for (int k = first + 1; k < static_cast<int>(m_tokens.size()) && end < 0; ++k)
        if (m_tokens[static_cast<std::size_t>(k)].type == TT_SEMICOLONS)
            end = k;
    const int lastLine = LastReadableLine();
    for (int next = line + 1; end < 0 && next <= lastLine; ++next) {
        const int from = static_cast<int>(m_tokens.size());
        if (!AppendLineTokens(next))
            return false;
        for (int k = from; k < static_cast<int>(m_tokens.size()) && end < 0; ++k)
            if (m_tokens[static_cast<std::size_t>(k)].type == TT_SEMICOLONS)
                end = k;
    }
    if (end < 0)
        return false;
    statement.lastToken = end;
    return true;
}

bool CCppStatementParser::FindCondition(int first, int line, CCppStatement& statement, bool stopAtSemicolon)
{
    if (m_tokens.size() == 1)
        return false;
    int opening = -1;
    int afterClosing = -1;
    int open = 0;
    const bool closedHere =
        FindParenGroup(m_tokens, first + 1, static_cast<int>(m_tokens.size()), opening, afterClosing, open);
    if (opening < 0)
        return false;
    int closing = closedHere ? afterClosing - 1 : -1;
    int semicolon = -1;
    const int lastLine = LastReadableLine();
    for (int next = line + 1; closing < 0 && semicolon < 0 && next <= lastLine; ++next) {
        const int from = static_cast<int>(m_tokens.size());
        if (!AppendLineTokens(next))
            return false;
        // pushed counts the parentheses opened on this line, which close before those counted in
        // open. For "if (a &&" followed by "(b || c))", open is 1; the "(" makes pushed 1, the
        // first ")" takes it back, and the second brings open to 0 and ends the condition.
        int pushed = 0;
        for (int k = from; k < static_cast<int>(m_tokens.size()); ++k) {
            const TToken& token = m_tokens[static_cast<std::size_t>(k)];
            if (stopAtSemicolon && token.type == TT_SEMICOLONS) {
                semicolon = k;
                break;
            }
            if (IsText(token, TT_OPEN_BRACKET, L"(")) {
                ++pushed;
            } else if (IsText(token, TT_CLOSE_BRACKET, L")")) {
                if (pushed > 0) {
                    --pushed;
                } else if (--open <= 0) {
                    closing = k;
                    break;
                }
            }
        }
        // Groups still open at the end of this line are carried over to the next.
        open += pushed;
    }
    if (closing >= 0) {
        statement.conditionFirst = opening + 1;
        statement.conditionLast = closing - 1;
        statement.lastToken = closing;
        return true;
    }
    // The condition indexes stay at -1, which CompareWith turns into an empty range.
    if (semicolon >= 0) {
        statement.lastToken = semicolon;
        return true;
    }
    return false;
}

std::unique_ptr<CStatementParser> CreateStatementParser(TLanguageId languageId, int line, int firstLine, int lastLine,
                                                        const std::vector<CLineInfo>& lines)
{
    if (languageId != LANG_CPP && languageId != LANG_CSHARP && languageId != LANG_JAVA)
        return nullptr;
    // The language is not handed on, so GetLanguageId gives LANG_CPP for C# and Java too.
    return std::make_unique<CCppStatementParser>(line, firstLine, lastLine, lines);
}

// Relies on lines that were added in ascending order without gaps. With 10 at 0, 11 at 5 and 12 at
// 9, token 6 lies before 9 and gives 12 - 1 = 11, while token 9 finds no later entry and gives 12.
// The strict comparison passes over lines without tokens.
int FindEntryBeforeLine(int tokenIndex, const std::map<int, int>& lineFirstToken)
{
    if (lineFirstToken.empty())
        return -1;
    for (const auto& [line, firstToken] : lineFirstToken)
        if (firstToken > tokenIndex)
            return line - 1;
    return std::prev(lineFirstToken.end())->first;
}

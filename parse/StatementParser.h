// Statement parsers: a changed line of C/C++, C# or Java is recognised as one
// statement (a condition, a loop head, a return, a call or an assignment), following
// it over later lines of its code object to its end, so that two such statements can
// be compared token by token. All three languages are lexed with the C/C++ lexer.
//
// A parser is made for one line, parses once, is read and deleted; it reads the
// buffer's lines and never changes them.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "parse/Token.h"
#include "text/LineInfo.h"

class CStatementParser;

// The changed characters a statement compare finds on one side: (line, start
// character) → end character.
typedef std::map<std::pair<int, int>, int> TStatementChanges;

// Comparing two token ranges belongs to the matching engine, which installs its
// comparer at start; tests install fakes. Without one no statement compare runs.
class IStatementRangeComparer {
public:
    virtual ~IStatementRangeComparer() = default;
    // True when the comparison ran. A range is empty when last < first; the token
    // indexes of a range that is not empty are inside the parser's token list.
    virtual bool CompareStatementRanges(int firstA, int lastA, const CStatementParser& parserA,
                                        TStatementChanges& changesA, int firstB, int lastB,
                                        const CStatementParser& parserB, TStatementChanges& changesB) = 0;
};
// Installs the comparer (null removes it); the comparer must outlive every compare.
void SetStatementRangeComparer(IStatementRangeComparer* comparer);
IStatementRangeComparer* GetStatementRangeComparer();

// Statement kinds.
enum : int {
    STMT_COMMENT_LINE = 1,
    STMT_PREPROCESSOR = 2,
    STMT_CONDITION = 6, // if, switch, while, else if
    STMT_FOR = 7,
    STMT_RETURN = 15,
    STMT_CALL = 20,
    STMT_ASSIGNMENT = 26,
};

class CStatement {
public:
    CStatement(int kind_, bool marked_) : kind(kind_), marked(marked_) {}
    virtual ~CStatement() = default;
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    // Compares with a statement of the other side through the installed comparer;
    // false when this statement is not compared, the kinds differ or no compare ran.
    virtual bool CompareWith(const CStatement& other, const CStatementParser& ownParser,
                             const CStatementParser& otherParser, TStatementChanges& ownChanges,
                             TStatementChanges& otherChanges) const;

    int kind;
    bool marked;
    int firstToken = -1;
    int lastToken = -1;
};

class CCppStatement : public CStatement {
public:
    using CStatement::CStatement;
    // The first and last token inside the statement's parentheses.
    int conditionFirst = -1;
    int conditionLast = -1;
};

// A conditional or loop head: compared by its parenthesised condition only.
class CCppIfStatement : public CCppStatement {
public:
    using CCppStatement::CCppStatement;
    bool CompareWith(const CStatement& other, const CStatementParser& ownParser, const CStatementParser& otherParser,
                     TStatementChanges& ownChanges, TStatementChanges& otherChanges) const override;
};

class CStatementParser {
public:
    // line is the line to parse; [firstLine, lastLine] the absolute lines of the code
    // object that holds it: nothing past lastLine (nor past the records) is read.
    CStatementParser(int line, int firstLine, int lastLine, const std::vector<CLineInfo>& lines);
    virtual ~CStatementParser();
    CStatementParser(const CStatementParser&) = delete;
    CStatementParser& operator=(const CStatementParser&) = delete;

    // True when a statement was recognised (or the line is a comment line).
    virtual bool Parse() = 0;
    // Lexes the line and appends its tokens, recording the index of its first token;
    // false when no analyzer could be made or the line is outside the records.
    virtual bool AppendLineTokens(int line);

    bool HasMarkedStatement() const;

    // The tokens of one line (C/C++ lexer, token texts kept, the whole line however
    // long) appended to out; false when no analyzer could be made.
    static bool LexLine(LPCWSTR text, TLexLineState& state, TTokenList& out);

    TLanguageId GetLanguageId() const { return m_languageId; }
    int GetLine() const { return m_line; }
    int GetFirstLine() const { return m_firstLine; }
    int GetLastLine() const { return m_lastLine; }
    const std::vector<std::unique_ptr<CStatement>>& GetStatements() const { return m_statements; }
    const TTokenList& GetTokens() const { return m_tokens; }
    // Line → index of its first token in the token list.
    const std::map<int, int>& GetLineFirstToken() const { return m_lineFirstToken; }

protected:
    // The last line a search over following lines may read.
    int LastReadableLine() const;

    TLanguageId m_languageId = LANG_CPP;
    int m_line;
    int m_firstLine;
    int m_lastLine;
    const std::vector<CLineInfo>& m_lines;
    std::vector<std::unique_ptr<CStatement>> m_statements;
    TTokenList m_tokens;
    std::map<int, int> m_lineFirstToken;
};

class CCppStatementParser : public CStatementParser {
public:
    using CStatementParser::CStatementParser;
    bool Parse() override;
    // Recognises the statement that starts among the tokens lexed so far, which begin
    // at the line; later lines are lexed and appended as the search needs them.
    virtual bool ParseStatement(int line);

private:
    bool FindStatementEnd(int first, int line, CStatement& statement);
    bool FindCondition(int first, int line, CCppStatement& statement, bool stopAtSemicolon);
    bool HasAssignment(int first) const;
    int NextSignificantToken(int from) const;
};

// A statement parser for C/C++, C# or Java (the C/C++ lexer for all three); null for
// any other language.
std::unique_ptr<CStatementParser> CreateStatementParser(TLanguageId languageId, int line, int firstLine, int lastLine,
                                                        const std::vector<CLineInfo>& lines);

// The line of a token: the first entry whose first token lies after it gives its line
// - 1; with none, the last entry's line; -1 for an empty map.
int FindEntryBeforeLine(int tokenIndex, const std::map<int, int>& lineFirstToken);

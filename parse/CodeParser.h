// The code parser and its parse driver: a range of a buffer's lines becomes the tree
// of sections the matching engine pairs. Every pair of matching curly braces is a
// section, sections nest by brace depth, and each is then finished with its header
// lines, comment header and name. The language classes only say which lines need
// tokenizing, how a line is tokenized, how braces and conditional-compilation lines
// are read, and how a section's header lines are found.
//
// A parser is made for one parse: Parse is called once and the parser deleted. It
// writes three values into the lines it scans: the lexer state after the line, the
// line of the matching brace, and the line mark.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "parse/CodeObject.h"
#include "parse/LanguageRecord.h"
#include "parse/Token.h"
#include "text/LineInfo.h"

// The options a parse reads, taken once when the parser is made so that a parse on
// a worker thread does not read the settings while they change.
struct TCodeParseOptions {
    bool extractSections = true;    // "GeneralExtractSection": find sections at all
    bool matchingBraces = true;     // "GeneralMatchingQuote": brace marks and matching-brace lines
    bool includeComments = false;   // "GeneralIsIncFuncComment": comment lines above a declaration
    bool includeBlankLines = true;  // "GeneralIsIncFuncEmptyLine": blank lines above a declaration
    bool markCommentLines = false;  // "GIO" holds the ignore-comments bit

    // From the application's settings; the defaults without them.
    static TCodeParseOptions FromSettings();
};

// The line mark values.
enum : int {
    LINE_MARK_NONE = 0,
    LINE_MARK_COMMENT = 8,
    LINE_MARK_MORE_OPENING = 9,
    LINE_MARK_MORE_CLOSING = 10,
};

// The start of the name of the object over a range without sections.
inline constexpr const wchar_t* WHOLE_RANGE_NAME_PREFIX = L"@File_Header$";

typedef int TConditionalKind;
enum : TConditionalKind {
    CK_IFDEF = 15,
    CK_IF = 16,
    CK_ELSE = 17,
    CK_ELIF = 18,
    CK_IFNDEF = 19,
    CK_ENDIF = 20,
};

// One conditional-compilation line: its kind, line and operand ("#else" and
// "#endif" carry the directive; an "#else" has the operand of its block appended).
struct TConditionalRecord {
    TConditionalKind kind = CK_IF;
    int line = 0;
    CString text;
};

// One brace of the range, with the conditional block it was read in.
struct TBraceRecord {
    int line = 0;
    TToken brace; // its type and place; the text is not kept
    const TConditionalRecord* conditional = nullptr;

    bool IsOpening() const { return brace.type == TT_OPEN_BRACE; }
    bool SameAs(const TBraceRecord& other) const
    {
        return line == other.line && brace.type == other.brace.type && brace.start == other.brace.start &&
               brace.end == other.brace.end && conditional == other.conditional;
    }
};
typedef std::deque<TBraceRecord> TBraceList;

class CCodeParser : public IHeaderLineCollector {
public:
    // The record may be null (then nothing is scanned). The lines are the buffer's;
    // the range [firstLine, lastLine] is inclusive and clamped to them.
    CCodeParser(const TLanguageRecord* record, std::vector<CLineInfo>& lines, int firstLine, int lastLine,
                const TCodeParseOptions& options);
    ~CCodeParser() override;
    CCodeParser(const CCodeParser&) = delete;
    CCodeParser& operator=(const CCodeParser&) = delete;

    // Gives the top-level sections in order of their opening brace, each with its
    // nested sections, or else one object over the whole range. Objects already in
    // the vector are destroyed first; the caller owns what is in it afterwards.
    bool Parse(TCodeObjectVector& children, TLexLineState initialState);

    using IHeaderLineCollector::CollectHeaderLines;
    void CollectHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts) override {}

    int GetLineCount() const { return m_lastLine - m_firstLine + 1; }
    TLanguageId GetLanguageId() const { return m_pRecord ? m_pRecord->languageId : LANG_NONE; }
    int GetFirstLine() const { return m_firstLine; }
    int GetLastLine() const { return m_lastLine; }
    const TCodeParseOptions& GetOptions() const { return m_options; }

protected:
    virtual bool ScanLines(TBraceList& braces, TLexLineState initialState);
    virtual void RecordBraces(TLexLineState state, int line, const TTokenList& tokens, TBraceList& braces,
                              const TConditionalRecord* conditional)
    {
    }
    // Tokenizes the line into tokens (code tokens only, or for a line without a
    // preprocessor word every token, since only its braces are read then) and, when
    // asked, rawTokens (as the lexer gave them); the state is read and written for the
    // next line.
    virtual void TokenizeLine(TLexLineState& state, LPCWSTR text, int line, TTokenList& tokens,
                              TTokenList* rawTokens, int bufferLength)
    {
    }
    virtual bool ReadConditional(TLexLineState state, int line, const TTokenList& tokens,
                                 std::unique_ptr<TConditionalRecord>& record)
    {
        return false;
    }
    // Whether the line (length characters, followed by a 0) may hold what the scan
    // records: when not, its tokens are not needed.
    virtual bool MayHoldStructure(TLexLineState state, LPCWSTR text, int length) { return true; }
    virtual bool BuildSections(TBraceList& braces);
    virtual void PairBraces(TBraceList& braces);
    virtual void AddSection(const TBraceRecord& opening, const TBraceRecord& closing, int depth);
    virtual void ExtendSectionToBrace(CCodeObject* section, const TBraceRecord& brace);
    virtual bool FinishSections() { return true; }
    virtual bool AddWholeRangeObject(TCodeObjectVector& children);

    bool NestSections();
    bool DropBrokenSections();
    void MarkCommentLine(int line, TLexLineState before, TLexLineState after, const TTokenList& tokens);
    CString MakeWholeRangeName() const;

    bool IsLineInBuffer(int line) const { return line >= 0 && line < static_cast<int>(m_lines.size()); }
    CLineInfo& Line(int line) { return m_lines[static_cast<std::size_t>(line)]; }
    LPCWSTR LineText(int line) const
    {
        return IsLineInBuffer(line) ? m_lines[static_cast<std::size_t>(line)].GetText() : L"";
    }
    int LineLength(int line) const
    {
        return IsLineInBuffer(line) ? m_lines[static_cast<std::size_t>(line)].GetLength() : 0;
    }
    void SetLineMark(int line, int mark)
    {
        if (IsLineInBuffer(line))
            Line(line).m_nLineMark = mark;
    }

    const TLanguageRecord* m_pRecord;
    std::vector<CLineInfo>& m_lines;
    int m_firstLine;
    int m_lastLine;
    TCodeParseOptions m_options;
    std::vector<std::unique_ptr<TConditionalRecord>> m_conditionals;
    // In order of their opening brace; owned until Parse hands them over.
    std::deque<CCodeObject*> m_sections;
};

// The parser of the language: C/C++, C#, Java, JavaScript and CSS have their own
// when the options ask for sections; any other case gives the plain parser, which
// finds none.
std::unique_ptr<CCodeParser> CreateCodeParser(const TLanguageRecord* record, std::vector<CLineInfo>& lines,
                                              int firstLine, int lastLine, const TCodeParseOptions& options);
std::unique_ptr<CCodeParser> CreateCodeParser(const TLanguageRecord* record, std::vector<CLineInfo>& lines,
                                              int firstLine, int lastLine);

// A section the grammar parsers name: a code object with a language, a body range
// on its own text from the opening brace, a comment header and the declaration kind.
// Its outer range moves up over its header lines; the body stays. Body lines are
// relative to the section's own outer start line once it is attached.
#pragma once

#include <memory>

#include "parse/CodeObject.h"
#include "parse/Token.h"

class CCodeDomain : public CCodeObject {
public:
    // Absolute positions, a body range equal to the outer one, kind 0.
    CCodeDomain(CPoint start, CPoint end, int depth, TLanguageId language);
    ~CCodeDomain() override;

    void SetStartPosition(CPoint position, bool outer) override;
    void SetEndPosition(CPoint position, bool outer) override;
    CPoint GetStartPosition(bool outer) const override;
    CPoint GetEndPosition(bool outer) const override;
    CPoint GetOuterStart(bool outer) const override;
    CPoint GetOuterEnd(bool outer) const override;
    bool IsAtOrBeforeBodyStart(CPoint position) const override;

    void RebuildHeaderAndName(const std::vector<CString>& headerLines) override;
    // The same with the tokens the header walk lexed of the lines, which are taken
    // where they are what lexing the line again would give.
    void RebuildHeaderAndName(const std::vector<CString>& headerLines, CHeaderLineTokens* lexed);
    void ExtendOverHeaderLines(IHeaderLineCollector* parser, CPoint previousEnd) override;
    // Types and namespaces; functions only in JavaScript.
    bool CanHaveChildren() const override;
    // The comment header over the leading comment, blank and preprocessor lines of
    // the header lines (C# attribute lines too; CSS without preprocessor lines).
    // False when there is none.
    // When the walk stops at once, at the outer start line, that line was lexed from
    // the first state just as the declaration reads it: given a record, the walk
    // leaves that lexer in it for the declaration to go on with. Where it stops
    // further down, it leaves the lexer of that line with the state it was lexed
    // from, which the declaration takes when it reaches the line in the same state.
    struct TFirstLine;
    bool BuildHeaderObject(const std::vector<CString>& headerLines, TFirstLine* firstLine = nullptr);
    // The name and syntax kind from the declaration lines below the comment header
    // and the body start line up to its "{".
    void ComputeDisplayName(CPoint headerEnd, const std::vector<CString>& headerLines,
                            TFirstLine* firstLine = nullptr);
    // The code tokens of the declaration: the lines from the comment header's last
    // line down, each lexed with the line state carried, without blanks and comments,
    // and the body start line's tokens before its first "{".
    TTokenList CollectDeclarationTokens(CPoint headerEnd, const std::vector<CString>& headerLines,
                                        TFirstLine* firstLine = nullptr) const;

    TLanguageId GetDomainData() const { return m_language; }
    TSyntaxKind GetSyntaxKind() const override { return m_syntaxKind; }
    void SetSyntaxKind(TSyntaxKind kind) { m_syntaxKind = kind; }

    const CCodeObject* GetHeader() const { return m_pHeader.get(); }
    void SetHeader(std::unique_ptr<CCodeObject> header) { m_pHeader = std::move(header); }
    int GetHeaderLineCount() const { return m_pHeader ? m_pHeader->GetLineCount() : 0; }
    // The comment header's end, or the section's start without one.
    CPoint GetHeaderEnd() const { return m_pHeader ? m_pHeader->GetEndPosition(true) : m_start; }

protected:
    bool ComputeOwnHeader(IHeaderLineCollector* parser, CPoint previousEnd) override;

    TLanguageId m_language;
    std::unique_ptr<CCodeObject> m_pHeader;
    CPoint m_bodyStart;
    CPoint m_bodyEnd;
    TSyntaxKind m_syntaxKind = 0;
};

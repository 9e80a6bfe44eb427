// The code parsers of the brace languages: C and C++, and the C#, Java and
// JavaScript variants, which differ only in their header walk and in whether they
// read conditional-compilation lines.
#pragma once

#include "parse/CodeParser.h"

class CCppParser : public CCodeParser {
public:
    using CCodeParser::CCodeParser;

    // Walks up from the section's opening brace: the declaration lines, and the
    // comment, blank and preprocessor lines above them as the options allow.
    void CollectHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts) override;
    void CollectHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts,
                            CHeaderLineTokens& lexed) override;

protected:
    // What the header walk of a language does differently.
    struct THeaderWalkRules {
        bool addPreprocessor = true; // a preprocessor line may belong to a header
        bool addAnnotation = false;  // a C# attribute or Java annotation line does
        bool blankOnStartLine = false; // a blank start line counts as a blank above
        bool addStartLineAlone = true; // with no line taken, the start line is the header
    };
    virtual THeaderWalkRules GetHeaderWalkRules() const { return {}; }
    // The part of a section's brace line its header may take: from the end of what
    // came before it on that line (a previous section, the parent's brace) up to
    // and with its own brace.
    CString StartLineSegment(CPoint previousEnd, CPoint bodyStart) const;
    // The header walk; gives the tokens of the lines it takes when asked.
    void WalkHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts, CHeaderLineTokens* lexed);

    bool MayHoldStructure(TLexLineState state, LPCWSTR text, int length) override;
    void TokenizeLine(TLexLineState& state, LPCWSTR text, int line, TTokenList& tokens, TTokenList* rawTokens,
                      int bufferLength) override;
    void RecordBraces(TLexLineState state, int line, const TTokenList& tokens, TBraceList& braces,
                      const TConditionalRecord* conditional) override;
    bool ReadConditional(TLexLineState state, int line, const TTokenList& tokens,
                         std::unique_ptr<TConditionalRecord>& record) override;
    bool FinishSections() override;
    bool ContinuesInto(const CCodeObject& section, const CCodeObject& next) override;
    // Whether a single ":" follows a closed "(" ... ")" group between the positions.
    bool HasColonAfterParameters(CPoint from, CPoint to) const;
};

class CCSharpParser : public CCppParser {
public:
    using CCppParser::CCppParser;

protected:
    // A brace alone on its line is no blank line above the head here either: a
    // "#pragma" or "#endif" line between a head and its brace is part of the header.
    THeaderWalkRules GetHeaderWalkRules() const override { return {true, true, false, false}; }
};

class CJavaParser : public CCppParser {
public:
    using CCppParser::CCppParser;

protected:
    THeaderWalkRules GetHeaderWalkRules() const override { return {true, true, true, false}; }
    bool ReadConditional(TLexLineState, int, const TTokenList&, std::unique_ptr<TConditionalRecord>&) override
    {
        return false;
    }
};

class CJsParser : public CCppParser {
public:
    using CCppParser::CCppParser;

protected:
    THeaderWalkRules GetHeaderWalkRules() const override { return {false, false, true, false}; }
    bool ReadConditional(TLexLineState, int, const TTokenList&, std::unique_ptr<TConditionalRecord>&) override
    {
        return false;
    }
};

// The style-sheet parser: every brace pair is a rule or an at-rule block, its header
// the selector lines above the "{"; a rule starting where the previous kept rule ends
// is dropped. It shares the brace reading and the header walk of the brace
// languages, without conditional or preprocessor lines.
class CCssParser : public CCppParser {
public:
    using CCppParser::CCppParser;

protected:
    THeaderWalkRules GetHeaderWalkRules() const override { return {false, false, false, true}; }
    bool MayHoldStructure(TLexLineState state, LPCWSTR text, int length) override;
    bool ReadConditional(TLexLineState, int, const TTokenList&, std::unique_ptr<TConditionalRecord>&) override
    {
        return false;
    }
    bool FinishSections() override;
};

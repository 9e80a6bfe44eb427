// The HTML lexer: "<!--" comments over several lines, and tags, whose names and
// attributes are looked up as keywords; a tag left open carries over to the next
// line (state 4).
#pragma once

#include "parse/CppLexicalAnalyzer.h"

class CHtmlLexicalAnalyzer : public CCppLexicalAnalyzer {
public:
    using CCppLexicalAnalyzer::CCppLexicalAnalyzer;

    TLanguageId GetLanguageId() const override { return LANG_HTML; }
    TLineClass ClassifyLine(bool checkControlKeyword) override;
    bool IsInTag() const { return m_bInTag; }
    // A line's tag state is the lexer's own, beside its tokens.
    bool AdoptTokens() override { return false; }

protected:
    void ScanToken(int& pos, TToken& token) override;
    void PostProcessToken(std::wstring_view, TToken&) override {}
    void ScanWord(int& pos, TToken& token) override;
    void TokenizeContinuedLine() override;
    void UpdateLineState() override;

    // "<!--" opens a comment; any other "<" opens a tag.
    void ScanAngle(int& pos, TToken& token);
    // "-->" ends a comment begun on an earlier line.
    void ScanDash(int& pos, TToken& token);

private:
    bool m_bInTag = false;
};

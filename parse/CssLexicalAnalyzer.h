// The style-sheet lexer: the C family's comments and continued strings, words with
// hyphens, "#" and "." as tokens of their own, and a line class that tells selector
// lines (0) from declaration lines (1).
#pragma once

#include "parse/LexicalAnalyzer.h"

class CCssLexicalAnalyzer : public CLexicalAnalyzer {
public:
    using CLexicalAnalyzer::CLexicalAnalyzer;

    TLanguageId GetLanguageId() const override { return LANG_CSS; }
    void Tokenize() override;
    bool AdoptTokens() override;
    TLineClass ClassifyLine(bool checkControlKeyword) override;
    bool HasSameControlKeyword(const CLexicalAnalyzer& other) override;

    // 3 when the statement is left open at the line end, else 0.
    TLineClass ClassifyLineEnd() const { return ClassifyOpenLineEnd(); }
    bool IsContinuedLine() const { return m_bContinuedLine; }

protected:
    void ScanToken(int& pos, TToken& token) override;
    void PostProcessToken(std::wstring_view chars, TToken& token) override;
    void ScanWord(int& pos, TToken& token) override;

private:
    bool m_bContinuedLine = false;
};

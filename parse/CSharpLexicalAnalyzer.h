// The C# lexer: the C family with member-access dots and attribute lines, which
// every filtered comparison leaves out.
#pragma once

#include "parse/CppLexicalAnalyzer.h"

class CCSharpLexicalAnalyzer : public CCppLexicalAnalyzer {
public:
    using CCppLexicalAnalyzer::CCppLexicalAnalyzer;

    TLanguageId GetLanguageId() const override { return LANG_CSHARP; }
    // The C-family class; otherwise 5 for an attribute line ("[" first, "]" last).
    TLineClass ClassifyLine(bool checkControlKeyword) override;
    // An attribute line is removed whole (result TF_ATTRIBUTE), whatever the flags.
    TTokenFilter FilterTokens(TTokenFilter flags, int blankRunLimit) override;

protected:
    void ScanToken(int& pos, TToken& token) override { ScanTokenWithMemberDot(pos, token); }
};

// The Java lexer: the C family with member-access dots and annotation lines.
#pragma once

#include "parse/CppLexicalAnalyzer.h"

class CJavaLexicalAnalyzer : public CCppLexicalAnalyzer {
public:
    using CCppLexicalAnalyzer::CCppLexicalAnalyzer;

    TLanguageId GetLanguageId() const override { return LANG_JAVA; }
    // The C-family class; otherwise 5 for an annotation line ("@" first).
    TLineClass ClassifyLine(bool checkControlKeyword) override;

protected:
    void ScanToken(int& pos, TToken& token) override { ScanTokenWithMemberDot(pos, token); }
};

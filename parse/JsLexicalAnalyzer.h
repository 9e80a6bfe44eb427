// The lexers of JavaScript and PHP: the C family without preprocessor words, with
// "." and "=" as tokens of their own. PHP differs only in its language, which picks
// the PHP keywords.
#pragma once

#include "parse/CppLexicalAnalyzer.h"

class CJsLexicalAnalyzer : public CCppLexicalAnalyzer {
public:
    using CCppLexicalAnalyzer::CCppLexicalAnalyzer;

    TLanguageId GetLanguageId() const override { return LANG_JAVASCRIPT; }
    TLineClass ClassifyLine(bool checkControlKeyword) override;
    TLineClass ClassifyLineEnd() override { return LC_CODE; }

protected:
    void ScanToken(int& pos, TToken& token) override;
    void PostProcessToken(std::wstring_view chars, TToken& token) override;
};

class CPhpLexicalAnalyzer : public CJsLexicalAnalyzer {
public:
    using CJsLexicalAnalyzer::CJsLexicalAnalyzer;

    TLanguageId GetLanguageId() const override { return LANG_PHP; }
};

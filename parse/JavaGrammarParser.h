// The grammar of Java declarations (see CSharpGrammarParser.h).
#pragma once

#include "parse/CppGrammarParser.h"

class CJavaGrammarParser : public CCppGrammarParser {
public:
    using CCppGrammarParser::CCppGrammarParser;

    TLanguageId GetLanguageId() const override { return LANG_JAVA; }

protected:
    bool IsTypeDefinition() override;
    bool IsNamespace() override;
};

// The namespace test of C# and Java: the keyword, then words, "::" and member dots.
bool IsDottedNamespace(const TTokenList& tokens, int keyword, int end);

// The grammar of Java declarations (see CSharpGrammarParser.h); annotations and
// their arguments stay out of a method's parameter list, and an array return type
// out of its name.
#pragma once

#include "parse/CppGrammarParser.h"

class CJavaGrammarParser : public CCppGrammarParser {
public:
    using CCppGrammarParser::CCppGrammarParser;

    TLanguageId GetLanguageId() const override { return LANG_JAVA; }

protected:
    bool IsTypeDefinition() override;
    bool IsNamespace() override;
    bool FindParameterList() override;
    bool FindScopedName(int index, int bracketStart) override;
    // Whether the "(" at index opens the arguments of an annotation: "@", a name
    // (dotted or not) and the "(".
    bool FollowsAnnotationName(int index) const;
};

// The namespace test of C# and Java: the keyword, then words, "::" and member dots.
bool IsDottedNamespace(const TTokenList& tokens, int keyword, int end);

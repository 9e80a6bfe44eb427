// The grammars of C# and Java: the C++ tests with "interface" among the type
// keywords and dotted namespaces; C# adds a member kind (a property header ending in
// a word) and keeps attribute brackets out of a method's name; Java takes "extends"
// and "implements" into a type head.
#pragma once

#include "parse/CppGrammarParser.h"

class CCSharpGrammarParser : public CCppGrammarParser {
public:
    using CCppGrammarParser::CCppGrammarParser;

    TLanguageId GetLanguageId() const override { return LANG_CSHARP; }

protected:
    TSyntaxKind Classify() override;
    bool IsTypeDefinition() override;
    bool IsNamespace() override;
    bool FindScopedName(int index, int bracketStart) override;
    bool IsFunctionName() override;
    // The "<" that the angle bracket run at close (">" or ">>") closes, walking back
    // from it; -1 when there is none.
    int MatchingAngleOpen(int close) const;
    virtual bool IsMember();
    virtual void MakeMember();
    void MakeOtherKind(TSyntaxKind kind) override;
};

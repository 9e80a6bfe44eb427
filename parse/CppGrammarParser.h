// The grammar of C and C++ declarations, and the base of the C#, Java and JavaScript
// grammars. The tests run in a fixed order: a statement ended by semicolons, a
// control statement, then (after cutting a template prefix and anything after a
// colon) an initialised array, a function, a type and a namespace.
#pragma once

#include <initializer_list>

#include "parse/GrammarParser.h"

// How far a token moves the nesting of template argument brackets: +n for a run of
// n "<", -n for a run of n ">" (">>" closes two groups), 0 for anything else.
int AngleBracketStep(const TToken& token);

class CCppGrammarParser : public CGrammarParser {
public:
    using CGrammarParser::CGrammarParser;

    void Parse() override;
    void GetScopeAndName(const CCodeObject& object, CString& scope, CString& name, bool withParameters,
                         bool withParentScope) const override;
    TLanguageId GetLanguageId() const override { return LANG_CPP; }

    // The first token of the range with the text (keywords only: of type 3); the end
    // token index when there is none.
    int FindToken(LPCWSTR text, bool keywordsOnly) const;
    int FindKeyword(std::initializer_list<LPCWSTR> texts, bool keywordsOnly) const;

protected:
    virtual TSyntaxKind Classify();
    virtual void PrepareTokens(bool withTemplate, bool withColonCut);
    virtual bool EndsWithSemicolon();
    virtual bool IsTypeDefinition();
    virtual bool IsTypeHead(int keywordIndex, bool allowDeclspec);
    virtual bool IsFunction();
    virtual bool IsNamespace();
    // The namespace form of C# and Java: a "namespace" keyword, then only words, "::"
    // and member dots; the name runs from the keyword to the end.
    bool IsDottedNamespaceDeclaration();
    virtual bool IsArrayDefinition();
    virtual bool IsControlStatement(bool resultDomain, bool resultMain1, bool resultMain2);
    virtual bool IsFunctionName();
    virtual bool FindScopedName(int index, int bracketStart);
    virtual bool FindOperatorName(int index, int bracketStart);
    virtual bool FindNewDeleteOperator(int index, int bracketStart);
    // A conversion operator: the keyword "operator", then only type tokens up to the
    // "(" at bracketStart; the name runs from the scope before the keyword.
    bool FindConversionOperator(int index, int bracketStart);
    bool IsScopeWord(int index) const;
    virtual void MakeStatement();
    virtual void MakeTypeDefinition();
    virtual void MakeFunction();
    virtual void MakeNamespace();
    virtual void MakeArrayDefinition();
    // A kind of declaration only a derived grammar recognises.
    virtual void MakeOtherKind(TSyntaxKind kind) {}
    virtual bool FindParameterList();
    virtual void BuildNameText();
    virtual void BuildParameterText();

    // The texts of tokens [start, end) joined by single blanks.
    CString JoinTokens(int start, int end) const;
};

// The grammar of JavaScript: functions by the keyword "function" (named, or given
// to a member or a variable), objects by "prototype", by a "var" given an object
// literal, or by an object-literal member; names are split at dots.
#pragma once

#include "parse/CppGrammarParser.h"

class CJsGrammarParser : public CCppGrammarParser {
public:
    using CCppGrammarParser::CCppGrammarParser;

    void GetScopeAndName(const CCodeObject& object, CString& scope, CString& name, bool withParameters,
                         bool withParentScope) const override;
    TLanguageId GetLanguageId() const override { return LANG_JAVASCRIPT; }

protected:
    TSyntaxKind Classify() override;
    void PrepareTokens(bool, bool) override {}
    bool IsTypeDefinition() override;
    bool IsTypeHead(int, bool) override { return false; }
    bool IsArrayDefinition() override { return false; }
    bool IsFunctionName() override;
    virtual bool IsPrototypeDefinition();
    virtual bool IsVarObject();
    virtual bool IsObjectMember();
};

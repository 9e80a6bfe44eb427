// The grammar of CSS rules: a single class selector, a single id selector, or any
// other selector made of selector tokens, named by the selector's tokens joined the
// way CSS writes them.
#pragma once

#include "parse/GrammarParser.h"

class CCssGrammarParser : public CGrammarParser {
public:
    using CGrammarParser::CGrammarParser;

    void Parse() override;
    void GetScopeAndName(const CCodeObject& object, CString& scope, CString& name, bool withParameters,
                         bool withParentScope) const override;
    TLanguageId GetLanguageId() const override { return LANG_CSS; }

protected:
    virtual TSyntaxKind Classify();
    virtual bool IsClassSelector();
    virtual bool IsIdSelector();
    virtual bool IsSelectorRule();
    virtual void MakeRule(TSyntaxKind kind);
    virtual void BuildNameText();

private:
    bool IsSingleSelector(TTokenType leadType);
};

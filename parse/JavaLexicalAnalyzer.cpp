/*
 * Refines the C-family line class: plain code whose first code token is "@" becomes an annotation
 * line.
 */
#include "parse/JavaLexicalAnalyzer.h"

TLineClass CJavaLexicalAnalyzer::ClassifyLine(bool checkControlKeyword)
{
    const TLineClass cls = CCppLexicalAnalyzer::ClassifyLine(checkControlKeyword);
    if (cls != LC_CODE || GetTokens().size() < 2)
        return cls;
    const TToken* first = FirstCodeToken();
    return first && first->type == TT_OTHER && first->text == L"@" ? LC_ANNOTATION : LC_CODE;
}

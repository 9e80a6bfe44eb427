/*
 * Sorts out C# lines that are wholly attributes and leaves the rest to the C family analysis.
 * FilterTokens relies on ClassifyLine for that decision, so both agree on which lines count.
 */
#include "parse/CSharpLexicalAnalyzer.h"

TLineClass CCSharpLexicalAnalyzer::ClassifyLine(bool checkControlKeyword)
{
    const TLineClass cls = CCppLexicalAnalyzer::ClassifyLine(checkControlKeyword);
    if (cls != LC_CODE || GetTokens().size() < 2)
        return cls;
    // "[Obsolete]" becomes LC_ANNOTATION, while "[Obsolete] int x;" ends in ";" and stays LC_CODE.
    const TToken* first = FirstCodeToken();
    const TToken* last = LastCodeToken();
    return first && last && first->type == TT_OPEN_BRACKET && first->text == L"[" &&
                   last->type == TT_CLOSE_BRACKET && last->text == L"]"
               ? LC_ANNOTATION
               : LC_CODE;
}

TTokenFilter CCSharpLexicalAnalyzer::FilterTokens(TTokenFilter flags, int blankRunLimit)
{
    if (ClassifyLine(false) == LC_ANNOTATION) {
        Tokens().clear();
        return TF_ATTRIBUTE;
    }
    return CCppLexicalAnalyzer::FilterTokens(flags, blankRunLimit);
}

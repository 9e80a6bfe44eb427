/*
 * Turns a language id into a lexer through one switch, shared by two ways of making it: on the
 * heap for CreateLexicalAnalyzer and in the slot's own storage for CLexerSlot::Create. The switch
 * only picks the class; the lambda handed to it does the construction. IsSingleTokenOfType builds
 * on the heap way to lex a text and check the token types that remain.
 */
#include "parse/LexerFactory.h"

#include <new>

#include "parse/CSharpLexicalAnalyzer.h"
#include "parse/CppLexicalAnalyzer.h"
#include "parse/CssLexicalAnalyzer.h"
#include "parse/HtmlLexicalAnalyzer.h"
#include "parse/JavaLexicalAnalyzer.h"
#include "parse/JsLexicalAnalyzer.h"

namespace {

// Calls make with the lexer class of the language (the plain lexer only with the
// fall-back) and gives what it made; null for a language without one.
template <class TMake>
CLexicalAnalyzer* MakeLexerOfLanguage(TLanguageId languageId, bool plainFallback, TMake&& make)
{
    switch (languageId) {
    case LANG_CPP:
        // The lexer class appears in no argument, so it cannot be deduced and is named on the call
        // operator itself.
        return make.template operator()<CCppLexicalAnalyzer>();
    case LANG_CSHARP:
        return make.template operator()<CCSharpLexicalAnalyzer>();
    case LANG_JAVA:
        return make.template operator()<CJavaLexicalAnalyzer>();
    case LANG_CSS:
        return make.template operator()<CCssLexicalAnalyzer>();
    case LANG_JAVASCRIPT:
        return make.template operator()<CJsLexicalAnalyzer>();
    case LANG_PHP:
        return make.template operator()<CPhpLexicalAnalyzer>();
    case LANG_HTML:
        return make.template operator()<CHtmlLexicalAnalyzer>();
    default:
        return plainFallback ? make.template operator()<CLexicalAnalyzer>() : nullptr;
    }
}

} // namespace

std::unique_ptr<CLexicalAnalyzer> CreateLexicalAnalyzer(TLanguageId languageId, LPCWSTR text, TTokenList* tokens,
                                                        TLexLineState* lineState, bool keepText, bool reverse,
                                                        int minBufferLength, bool plainFallback)
{
    return std::unique_ptr<CLexicalAnalyzer>(
        MakeLexerOfLanguage(languageId, plainFallback, [&]<class TLexer>() -> CLexicalAnalyzer* {
            return new TLexer(text, tokens, lineState, keepText, reverse, minBufferLength);
        }));
}

CLexicalAnalyzer* CLexerSlot::Create(TLanguageId languageId, LPCWSTR text, TTokenList* tokens,
                                     TLexLineState* lineState, bool keepText, bool reverse, int minBufferLength,
                                     bool plainFallback)
{
    // The old lexer must end before its bytes are used again. It also leaves the pointer null, so
    // a constructor that throws leaves nothing for the slot to destroy.
    Reset();
    m_pLexer = MakeLexerOfLanguage(languageId, plainFallback, [&]<class TLexer>() -> CLexicalAnalyzer* {
        // Compiled once for each class the switch names, so a lexer that outgrows the storage
        // stops the build.
        static_assert(sizeof(TLexer) <= STORAGE_SIZE && alignof(TLexer) <= alignof(std::max_align_t),
                      "the lexer slot is too small for this lexer");
        return new (m_storage) TLexer(text, tokens, lineState, keepText, reverse, minBufferLength);
    });
    return m_pLexer;
}

void CLexerSlot::Reset()
{
    if (m_pLexer) {
        // The storage belongs to the slot, so the destructor is called by hand and nothing is
        // freed. Clearing the pointer keeps a second Reset, such as the slot's own destructor,
        // from ending the lexer twice.
        m_pLexer->~CLexicalAnalyzer();
        m_pLexer = nullptr;
    }
}

TLanguageId GetLexerLanguage(const CLexicalAnalyzer* analyzer)
{
    return analyzer ? analyzer->GetLanguageId() : LANG_NONE;
}

bool IsSingleTokenOfType(TLanguageId languageId, TTokenType type, LPCWSTR text, TLexLineState* lineState,
                         bool allowSemicolons)
{
    // Declared outside the block because the analyzer fills it by pointer and must not outlive it.
    TTokenList tokens;
    {
        auto analyzer = CreateLexicalAnalyzer(languageId, text, &tokens, lineState, true, false, 4096, false);
        if (!analyzer)
            return false;
        analyzer->Tokenize();
        analyzer->FilterTokens(TF_BLANKS | TF_COMMENTS, 0);
    }
    // For TT_WORD with semicolons allowed, a word and a semicolon run give true, a semicolon run
    // alone leaves this false, and a word followed by a number returns false at the number.
    bool matched = false;
    for (const TToken& token : tokens) {
        if (token.type == type)
            matched = true;
        else if (!(allowSemicolons && token.type == TT_SEMICOLONS))
            return false;
    }
    return matched;
}

#include "parse/LexerFactory.h"

#include <new>

#include "parse/CSharpLexicalAnalyzer.h"
#include "parse/CppLexicalAnalyzer.h"
#include "parse/CssLexicalAnalyzer.h"
#include "parse/HtmlLexicalAnalyzer.h"
#include "parse/JavaLexicalAnalyzer.h"
#include "parse/JsLexicalAnalyzer.h"

std::unique_ptr<CLexicalAnalyzer> CreateLexicalAnalyzer(TLanguageId languageId, LPCWSTR text, TTokenList* tokens,
                                                        TLexLineState* lineState, bool keepText, bool reverse,
                                                        int minBufferLength, bool plainFallback)
{
    switch (languageId) {
    case LANG_CPP:
        return std::make_unique<CCppLexicalAnalyzer>(text, tokens, lineState, keepText, reverse, minBufferLength);
    case LANG_CSHARP:
        return std::make_unique<CCSharpLexicalAnalyzer>(text, tokens, lineState, keepText, reverse, minBufferLength);
    case LANG_JAVA:
        return std::make_unique<CJavaLexicalAnalyzer>(text, tokens, lineState, keepText, reverse, minBufferLength);
    case LANG_CSS:
        return std::make_unique<CCssLexicalAnalyzer>(text, tokens, lineState, keepText, reverse, minBufferLength);
    case LANG_JAVASCRIPT:
        return std::make_unique<CJsLexicalAnalyzer>(text, tokens, lineState, keepText, reverse, minBufferLength);
    case LANG_PHP:
        return std::make_unique<CPhpLexicalAnalyzer>(text, tokens, lineState, keepText, reverse, minBufferLength);
    case LANG_HTML:
        return std::make_unique<CHtmlLexicalAnalyzer>(text, tokens, lineState, keepText, reverse, minBufferLength);
    default:
        if (!plainFallback)
            return nullptr;
        return std::make_unique<CLexicalAnalyzer>(text, tokens, lineState, keepText, reverse, minBufferLength);
    }
}

namespace {

template <class TLexer>
CLexicalAnalyzer* MakeIn(unsigned char* storage, LPCWSTR text, TTokenList* tokens, TLexLineState* lineState,
                         bool keepText, bool reverse, int minBufferLength)
{
    static_assert(sizeof(TLexer) <= CLexerSlot::STORAGE_SIZE && alignof(TLexer) <= alignof(std::max_align_t),
                  "the lexer slot is too small for this lexer");
    return new (storage) TLexer(text, tokens, lineState, keepText, reverse, minBufferLength);
}

} // namespace

CLexicalAnalyzer* CLexerSlot::Create(TLanguageId languageId, LPCWSTR text, TTokenList* tokens,
                                     TLexLineState* lineState, bool keepText, bool reverse, int minBufferLength,
                                     bool plainFallback)
{
    Reset();
    unsigned char* s = m_storage;
    switch (languageId) {
    case LANG_CPP:
        m_pLexer = MakeIn<CCppLexicalAnalyzer>(s, text, tokens, lineState, keepText, reverse, minBufferLength);
        break;
    case LANG_CSHARP:
        m_pLexer = MakeIn<CCSharpLexicalAnalyzer>(s, text, tokens, lineState, keepText, reverse, minBufferLength);
        break;
    case LANG_JAVA:
        m_pLexer = MakeIn<CJavaLexicalAnalyzer>(s, text, tokens, lineState, keepText, reverse, minBufferLength);
        break;
    case LANG_CSS:
        m_pLexer = MakeIn<CCssLexicalAnalyzer>(s, text, tokens, lineState, keepText, reverse, minBufferLength);
        break;
    case LANG_JAVASCRIPT:
        m_pLexer = MakeIn<CJsLexicalAnalyzer>(s, text, tokens, lineState, keepText, reverse, minBufferLength);
        break;
    case LANG_PHP:
        m_pLexer = MakeIn<CPhpLexicalAnalyzer>(s, text, tokens, lineState, keepText, reverse, minBufferLength);
        break;
    case LANG_HTML:
        m_pLexer = MakeIn<CHtmlLexicalAnalyzer>(s, text, tokens, lineState, keepText, reverse, minBufferLength);
        break;
    default:
        if (plainFallback)
            m_pLexer = MakeIn<CLexicalAnalyzer>(s, text, tokens, lineState, keepText, reverse, minBufferLength);
        break;
    }
    return m_pLexer;
}

void CLexerSlot::Reset()
{
    if (m_pLexer) {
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
    TTokenList tokens;
    {
        auto analyzer = CreateLexicalAnalyzer(languageId, text, &tokens, lineState, true, false, 4096, false);
        if (!analyzer)
            return false;
        analyzer->Tokenize();
        analyzer->FilterTokens(TF_BLANKS | TF_COMMENTS, 0);
    }
    bool matched = false;
    for (const TToken& token : tokens) {
        if (token.type == type)
            matched = true;
        else if (!(allowSemicolons && token.type == TT_SEMICOLONS))
            return false;
    }
    return matched;
}

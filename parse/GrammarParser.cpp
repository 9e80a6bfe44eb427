/*
 * Shared base of the language grammars: it holds the token list and the texts a parse finds, joins
 * them into a section's stored name, and picks the grammar class for a language. A caller makes a
 * parser over a token list, either on the heap or in place in a CGrammarSlot, runs Parse and then
 * reads the results. Both ways of making one go through the same language switch, so they agree on
 * which languages have a grammar.
 */
#include "parse/GrammarParser.h"

#include <new>

#include "parse/CSharpGrammarParser.h"
#include "parse/CppGrammarParser.h"
#include "parse/CssGrammarParser.h"
#include "parse/JavaGrammarParser.h"
#include "parse/JsGrammarParser.h"
#include "parse/LexChars.h"

CGrammarParser::CGrammarParser(const TTokenList* tokens)
    : m_pTokens(tokens), m_endToken(tokens ? static_cast<int>(tokens->size()) : 0)
{
    // A null list is replaced by one shared empty list, so TokenCount and TokenAt can dereference
    // the pointer without a test. m_endToken is 0 in that case as well.
    static const TTokenList empty;
    if (!m_pTokens)
        m_pTokens = &empty;
}

void CGrammarParser::GetScopeAndName(const CCodeObject& object, CString& scope, CString& name, bool, bool) const
{
    scope = GLOBAL_SCOPE_NAME;
    name = object.GetName();
}

// The length is added up under the same conditions as the appends below, so the two must change
// together. Name "Foo", parameters "(int)" and template "<T>" give "Foo(int) <T>", 3 + 5 + 1 + 3 =
// 12 characters. The blank goes in even when the text after it is empty.
CString& CGrammarParser::BuildName(CString& out, bool withTemplate, bool withParameters, bool withFourth) const
{
    // Made at its final size: a section keeps its name for as long as the tree
    // lives, so the room that growing by appends leaves would be kept as long.
    std::size_t length = static_cast<std::size_t>(m_strName.GetLength());
    if (withParameters)
        length += static_cast<std::size_t>(m_strParameters.GetLength());
    if (withTemplate)
        length += 1 + static_cast<std::size_t>(m_strTemplate.GetLength());
    if (withFourth)
        length += 1 + static_cast<std::size_t>(m_strFourth.GetLength());
    std::wstring text;
    text.reserve(length);
    text += m_strName.StdString();
    if (withParameters)
        text += m_strParameters.StdString();
    if (withTemplate) {
        text += L' ';
        text += m_strTemplate.StdString();
    }
    if (withFourth) {
        text += L' ';
        text += m_strFourth.StdString();
    }
    out = CString(std::move(text));
    return out;
}

bool CGrammarParser::IsToken(int index, TTokenType type, LPCWSTR text) const
{
    if (!IsInList(index))
        return false;
    const TToken& token = TokenAt(index);
    return (type < 0 || token.type == type) && token.text == text;
}

// Only the outermost pair is reported: for the tokens f ( a ( b ) ) opening is 1 and afterClosing
// is 7, one past the last token. If the range ends inside a group, opening keeps the place of the
// unclosed "(" and afterClosing stays -1. depth is written only when the range runs out, and is
// then 0 if no "(" was met.
bool FindParenGroup(const TTokenList& tokens, int from, int to, int& opening, int& afterClosing, int& depth)
{
    if (to - 1 < 0)
        return false;
    opening = -1;
    afterClosing = -1;
    int open = 0;
    const int end = std::min(to, static_cast<int>(tokens.size()));
    for (int i = std::max(from, 0); i < end; ++i) {
        const TToken& token = tokens[static_cast<std::size_t>(i)];
        if (token.type == TT_OPEN_BRACKET && token.text == L"(") {
            if (open == 0)
                opening = i;
            ++open;
        } else if (token.type == TT_CLOSE_BRACKET && token.text == L")") {
            // A ")" before any "(" ends the search at once, even if a complete group follows it.
            if (open == 0)
                return false;
            if (open == 1) {
                afterClosing = i + 1;
                return true;
            }
            --open;
        }
    }
    depth = open;
    return false;
}

namespace {

// Calls make with the grammar class of the language and gives what it made; null for
// a language without one.
template <class TMake>
CGrammarParser* MakeGrammarOfLanguage(TLanguageId languageId, TMake&& make)
{
    // make is a lambda with a template parameter and no argument to deduce it from, hence the
    // explicit operator() call with the class.
    switch (languageId) {
    case LANG_CPP:
        return make.template operator()<CCppGrammarParser>();
    case LANG_CSHARP:
        return make.template operator()<CCSharpGrammarParser>();
    case LANG_JAVA:
        return make.template operator()<CJavaGrammarParser>();
    case LANG_CSS:
        return make.template operator()<CCssGrammarParser>();
    case LANG_JAVASCRIPT:
        return make.template operator()<CJsGrammarParser>();
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<CGrammarParser> CreateGrammarParser(TLanguageId languageId, const TTokenList* tokens)
{
    return std::unique_ptr<CGrammarParser>(MakeGrammarOfLanguage(
        languageId, [&]<class TGrammar>() -> CGrammarParser* { return new TGrammar(tokens); }));
}

CGrammarParser* CGrammarSlot::Create(TLanguageId languageId, const TTokenList* tokens)
{
    // The old parser must be destroyed before the new one is built over the same bytes. Reset also
    // nulls the pointer, so a constructor that throws leaves the slot empty instead of pointing at
    // a dead object.
    Reset();
    m_pParser = MakeGrammarOfLanguage(languageId, [&]<class TGrammar>() -> CGrammarParser* {
        static_assert(sizeof(TGrammar) <= STORAGE_SIZE && alignof(TGrammar) <= alignof(std::max_align_t),
                      "the grammar slot is too small for this grammar");
        return new (m_storage) TGrammar(tokens);
    });
    return m_pParser;
}

void CGrammarSlot::Reset()
{
    if (m_pParser) {
        // The parser lives in m_storage, so only its destructor is run and no memory is freed. The
        // virtual destructor reaches the language's own class.
        m_pParser->~CGrammarParser();
        m_pParser = nullptr;
    }
}

TLanguageId GetGrammarParserLanguage(const CGrammarParser* parser)
{
    return parser ? parser->GetLanguageId() : LANG_NONE;
}

CString CGrammarParser::NameFrom(const std::wstring& text, std::size_t start, bool withParameters, bool lastParen)
{
    while (start < text.size() && IsBlankChar(text[start]))
        ++start;
    std::wstring part = start < text.size() ? text.substr(start) : std::wstring();
    if (!withParameters) {
        // The last "(" is for names that hold parentheses themselves: "operator()(int)" gives
        // "operator()" when cut at the last one, but "operator" when cut at the first.
        std::size_t cut = lastParen ? part.rfind(L'(') : part.find(L'(');
        if (cut != std::wstring::npos) {
            while (cut > 0 && IsBlankChar(part[cut - 1]))
                --cut;
            part.resize(cut);
        }
    }
    return CString(std::move(part));
}

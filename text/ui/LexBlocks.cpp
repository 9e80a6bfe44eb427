/*
 * Runs the language lexer over one line and turns its tokens into colour blocks. The state a line
 * returns goes in as the previous cookie of the line after it, so lines are lexed in order.
 */
#include "text/ui/LexBlocks.h"

#include <string_view>

#include "parse/LanguageLookup.h"
#include "parse/LexerFactory.h"

DWORD LexLineBlocks(TLanguageId language, DWORD previousCookie, const wchar_t* chars, int length,
                    TTextBlock* blocks, int& count, BlockColorOf colorOf, void* context)
{
    count = 0;
    TLexLineState state = static_cast<TLexLineState>(previousCookie);
    if (!chars || length <= 0) {
        // An empty line carries the state on unchanged, as the lexers do.
        TTokenList none;
        if (auto lexer = CreateLexicalAnalyzer(language, L"", &none, &state, false, false, 0, true))
            lexer->Tokenize();
        return static_cast<DWORD>(state);
    }
    TTokenList tokens;
    auto lexer = CreateLexicalAnalyzer(language, chars, &tokens, &state, false, false, length, true);
    // Without a lexer for the language the line gets no blocks, since count is already 0, and the
    // cookie passes through unchanged.
    if (!lexer)
        return previousCookie;
    lexer->Tokenize();
    for (const TToken& token : tokens) {
        if (count >= length)
            break;
        // A block has to start on a character of the line, so a token starting outside it is
        // skipped and takes no slot.
        if (token.start < 0 || token.start >= length)
            continue;
        const int keywordClass =
            token.type == TT_KEYWORD || token.type == TT_WORD
                ? GetKeywordClassOfLanguage(language, std::wstring_view(chars + token.start,
                                                                        static_cast<size_t>(token.end - token.start)))
                : KC_NONE;
        // Without a colour table the blocks still carry kind and start, with no text colour set.
        const TBlockColor c = colorOf ? colorOf(token.type, keywordClass, context) : TBlockColor{};
        TLineDrawInfo::Init(blocks[count++], token.type, token.start, c.textColor, c.hasTextColor, c.bold, false, 0);
    }
    return static_cast<DWORD>(state);
}

// Creating the lexical analyzer of a language, and whole-text tests built on it.
#pragma once

#include <cstddef>
#include <memory>

#include "parse/LexicalAnalyzer.h"

// The analyzer of the language over one line (see CLexicalAnalyzer). Languages 1 to
// 7 give their own lexers; any other id gives the plain lexer when plainFallback is
// set, else null.
std::unique_ptr<CLexicalAnalyzer> CreateLexicalAnalyzer(TLanguageId languageId, LPCWSTR text, TTokenList* tokens,
                                                        TLexLineState* lineState, bool keepText, bool reverse,
                                                        int minBufferLength, bool plainFallback);

// Room for one analyzer of any language, made in place: a caller that lexes line after
// line makes each line's analyzer here and so allocates none. Making a new analyzer
// destroys the one before; the slot destroys its last on its way out.
class CLexerSlot {
public:
    CLexerSlot() = default;
    ~CLexerSlot() { Reset(); }
    CLexerSlot(const CLexerSlot&) = delete;
    CLexerSlot& operator=(const CLexerSlot&) = delete;

    // As CreateLexicalAnalyzer; the analyzer lives until the next Create or Reset.
    CLexicalAnalyzer* Create(TLanguageId languageId, LPCWSTR text, TTokenList* tokens, TLexLineState* lineState,
                             bool keepText, bool reverse, int minBufferLength, bool plainFallback);
    void Reset();

    // Large and aligned enough for every lexer class (checked where they are made).
    static constexpr std::size_t STORAGE_SIZE = 512;

private:
    alignas(std::max_align_t) unsigned char m_storage[STORAGE_SIZE];
    CLexicalAnalyzer* m_pLexer = nullptr;
};

// The language of the analyzer's most derived class; 0 for the plain lexer or null.
TLanguageId GetLexerLanguage(const CLexicalAnalyzer* analyzer);

// Whether the text, blanks and comments aside, is made of tokens of the type (and,
// when allowed, semicolon runs), with at least one of the type.
bool IsSingleTokenOfType(TLanguageId languageId, TTokenType type, LPCWSTR text, TLexLineState* lineState,
                         bool allowSemicolons);

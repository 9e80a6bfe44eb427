// Creating the lexical analyzer of a language, and whole-text tests built on it.
#pragma once

#include <memory>

#include "parse/LexicalAnalyzer.h"

// The analyzer of the language over one line (see CLexicalAnalyzer). Languages 1 to
// 7 give their own lexers; any other id gives the plain lexer when plainFallback is
// set, else null.
std::unique_ptr<CLexicalAnalyzer> CreateLexicalAnalyzer(TLanguageId languageId, LPCWSTR text, TTokenList* tokens,
                                                        TLexLineState* lineState, bool keepText, bool reverse,
                                                        int minBufferLength, bool plainFallback);

// The language of the analyzer's most derived class; 0 for the plain lexer or null.
TLanguageId GetLexerLanguage(const CLexicalAnalyzer* analyzer);

// Whether the text, blanks and comments aside, is made of tokens of the type (and,
// when allowed, semicolon runs), with at least one of the type.
bool IsSingleTokenOfType(TLanguageId languageId, TTokenType type, LPCWSTR text, TLexLineState* lineState,
                         bool allowSemicolons);

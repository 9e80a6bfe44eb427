// Syntax blocks of one line from the language lexer: one block per token, in order,
// with the colour the caller's table gives its token type (and, for keywords, its
// keyword class). The cookie is the lexer's line state after the line, so every
// state is carried, the inside of an HTML tag included.
#pragma once

#include "parse/Token.h"
#include "platform/base/WinTypes.h"
#include "text/ui/TextBlock.h"

struct TBlockColor {
    int textColor = 0; // colour index
    bool hasTextColor = false;
    bool bold = false;
};
// The colour of a token; keywordClass is KC_NONE for anything but keywords.
using BlockColorOf = TBlockColor (*)(TTokenType type, int keywordClass, void* context);

// chars must be terminated at length. Blocks get room for one per character; tokens
// past that room are dropped (a line has at most one token per character).
DWORD LexLineBlocks(TLanguageId language, DWORD previousCookie, const wchar_t* chars, int length,
                    TTextBlock* blocks, int& count, BlockColorOf colorOf, void* context);

// One coloured run of a line as the editor view draws it, and the view's own highlight
// kinds.
#pragma once

#include <cstdint>

struct TTextBlock {
    int32_t m_nKind = 0;        // token type of the lexer, or a highlight kind below
    int32_t m_nStart = 0;       // first character of the run
    int32_t m_nTextColor = 0;   // colour index of the text
    int32_t m_nBackColor = 0;   // colour index of the background
    uint8_t m_bHasTextColor = 0;
    uint8_t m_bHasBackground = 0;
    uint8_t m_bBold = 0;
};

enum : int32_t {
    kBlockSameText = 4, // an occurrence of the same-text highlight
    kBlockBracket = 32, // a bracket of the highlighted bracket pair
};

struct TLineDrawInfo {
    // Fills a block; the arguments keep the order the compare views pass them in.
    static void Init(TTextBlock& block, int kind, int start, int textColor, bool hasTextColor, bool bold,
                     bool hasBackground, int backColor)
    {
        block.m_nKind = kind;
        block.m_nStart = start;
        block.m_nTextColor = textColor;
        block.m_nBackColor = backColor;
        block.m_bHasTextColor = hasTextColor ? 1 : 0;
        block.m_bHasBackground = hasBackground ? 1 : 0;
        block.m_bBold = bold ? 1 : 0;
    }
};

// Syntax colouring and bracket matching of the compare views, as pure functions over
// one line of text: the view supplies the line, the previous line's cookie and its
// highlight state, and gets the line's colour blocks (or tokens) and its cookie.
//
// The cookie of a line says what the line holds in its low bits and carries the
// lexer's state into the next line in the bits 0x20 (a line comment continues), 0x40
// (inside a block comment) and 0x80 (a string continues).
#pragma once

#include <vector>

#include "parse/Token.h"
#include "platform/base/Geometry.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "text/ui/TextBlock.h"

enum : DWORD {
    kCookieComment = 0x01,
    kCookiePreprocessor = 0x02,
    kCookieString = 0x08,
    kCookieWord = 0x10,
    kCookieLineCommentOpen = 0x20,
    kCookieBlockCommentOpen = 0x40,
    kCookieStringOpen = 0x80,
};

// What colours a line beside its tokens: the view's highlighted word and bracket pair.
struct TCompareLexState {
    TLanguageId language = LANG_NONE;
    bool hasLanguage = false;      // a code-oriented compare (the document has a language)
    bool highlightWord = false;    // the view's highlighted-word switch
    const CString* word = nullptr; // the word to highlight
    bool hasSelection = false;     // the highlighted word's background shows only then
    bool bracketValid = false;
    CPoint bracket1{-1, -1};
    CPoint bracket2{-1, -1};
    int line = -1; // the screen line being coloured
};

TLexLineState GetLineStateFromCookie(DWORD cookie);
// The partner of a bracket or brace character; 0 for any other.
wchar_t GetMatchingBracketChar(wchar_t ch);
bool IsBracketChar(wchar_t ch);
bool IsOpeningBracket(wchar_t ch);

// The colour blocks of one line (blocks may be null: only the cookie). chars must be
// NUL-terminated at length; blocks has room for length blocks.
DWORD CompareLineBlocks(const TCompareLexState& state, DWORD cookie, const wchar_t* chars, int length,
                        TTextBlock* blocks, int& count);
// The tokens of one line for the bracket search, with the cookie rules of the blocks
// except the word and preprocessor bits.
DWORD CompareLineTokens(TLanguageId language, bool hasLanguage, DWORD cookie, const wchar_t* chars, int length,
                        TTokenList& tokens);

// One step of the bracket search over a token of a line. Returns false when the
// search ends (found, or failed: a bracket inside a string or comment).
struct TBracketSearch {
    bool forward = true;
    CPoint start;        // the bracket's own position
    wchar_t bracket = 0; // the bracket at start
    wchar_t partner = 0;
    int depth = 0;
    bool found = false;
    CPoint first{-1, -1};
    CPoint second{-1, -1};
};
bool MatchBracketToken(TBracketSearch& search, int line, const TToken& token, const wchar_t* chars);

// The syntax blocks of a changed row merged with its changed character runs, for a
// view whose ignore options are active: inside the runs, tokens that the options ignore
// keep their syntax colours and every other token takes the run colours (text
// runText, background runBack); between the runs the syntax colours stay.
struct TRowRun {
    int start = 0;
    int length = 0;
};
using IsTokenIgnoredFn = bool (*)(const TTextBlock& block, void* context);
std::vector<TTextBlock> MergeRunsIntoBlocks(const TTextBlock* blocks, int count, const std::vector<TRowRun>& runs,
                                            int lineLength, int runText, int runBack, IsTokenIgnoredFn ignored,
                                            void* context);

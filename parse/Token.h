// The vocabulary every lexer and parser shares: language codes, tokens and their
// types, the state a lexer carries from one line to the next, the class it gives a
// whole line, and the keyword classes of the language settings.
#pragma once

#include <utility>
#include <vector>

#include "platform/base/String.h"

// The language of a file and of every analyzer and parser.
typedef int TLanguageId;
enum : TLanguageId {
    LANG_NONE = 0, // plain text
    LANG_CPP = 1,
    LANG_CSHARP = 2,
    LANG_JAVA = 3,
    LANG_CSS = 4,
    LANG_JAVASCRIPT = 5,
    LANG_PHP = 6,
    LANG_HTML = 7,
};

typedef int TTokenType;
enum : TTokenType {
    TT_OTHER = 0,             // any other single character
    TT_BLANK = 1,             // run of blank characters
    TT_WORD = 2,              // identifier
    TT_KEYWORD = 3,           // a word of the language's keyword map
    TT_UNUSED = 4,            // made by no lexer; kept so that range tests 2..5 read as elsewhere
    TT_LINE_COMMENT = 5,      // "//" to the line end, or a whole line continuing one
    TT_BLOCK_COMMENT = 6,     // block comment opened and closed on the line
    TT_COMMENT_LINE = 7,      // a whole line inside a block comment
    TT_COMMENT_OPEN = 8,      // block comment opened and not closed on the line
    TT_COMMENT_CLOSE = 9,     // from the line start up to and including the comment end
    TT_NUMBER = 10,           // run of digits
    TT_OPERATOR = 11,         // run of operator characters
    TT_COLONS = 12,           // three or more colons
    TT_COLON = 13,            // single colon
    TT_DOUBLE_COLON = 14,     // "::"
    TT_SEMICOLONS = 15,       // run of semicolons
    TT_MEMBER_DOT = 16,       // "." in Java and C#
    TT_OPEN_BRACKET = 17,     // "(", "[", "{"; the "<" opening an HTML tag
    TT_CLOSE_BRACKET = 18,    // ")", "]", "}"; the HTML ">"
    TT_STRING = 19,           // string or character literal
    TT_STRING_CONTINUED = 20, // string left open by a final backslash
    TT_PREPROCESSOR = 21,     // "#" followed by word characters
    TT_COMMA = 22,
    TT_OPEN_BRACE = 23,
    TT_CLOSE_BRACE = 24,
    TT_CONTINUATION = 25,     // a backslash that is the last character of the line
    TT_HASH = 26,             // "#" in CSS
    TT_DOT = 27,              // "." in CSS, JavaScript and PHP
    TT_EQUALS = 28,           // "=" in JavaScript and PHP
};

inline bool IsCommentTokenType(TTokenType type)
{
    return type >= TT_LINE_COMMENT && type <= TT_COMMENT_CLOSE;
}
inline bool IsStringTokenType(TTokenType type)
{
    return type == TT_STRING || type == TT_STRING_CONTINUED;
}

// The state at the start of a line; the analyzer writes the state for the next line.
typedef int TLexLineState;
enum : TLexLineState {
    LS_NORMAL = 0,
    LS_LINE_COMMENT = 1,  // a "//" comment continues from the previous line
    LS_BLOCK_COMMENT = 2, // inside a block comment
    LS_STRING = 3,        // a string continues from the previous line
    LS_HTML_TAG = 4,      // inside an HTML tag left open by the previous line
};

// What ClassifyLine says of a tokenized line.
typedef int TLineClass;
enum : TLineClass {
    LC_CODE = 0,
    LC_STATEMENT_END = 1,
    LC_CONTINUED = 2,
    LC_OPEN_STATEMENT = 3,
    LC_PREPROCESSOR = 4,
    LC_ANNOTATION = 5,
    LC_BLANK = 7,
    LC_COMMENT = 8,
    LC_CONTROL_KEYWORD = 11,
};

// The keyword class of a word: the id of the settings-file directive that listed it.
enum : int {
    KC_DOMAIN = 4,    // ".domain_keywords_0"
    KC_MAIN_1 = 5,    // ".main_keywords_1"
    KC_MAIN_2 = 6,    // ".main_keywords_2"
    KC_DATATYPE = 9,  // ".datatype"
    KC_ALL = 10,      // ".all"
    KC_NONE = 12,     // not a keyword, or no language record
};

struct TToken {
    TTokenType type = TT_OTHER;
    int start = 0;
    int end = 0; // one past the last character
    int value = 0;
    CString text; // filled only when the analyzer keeps token text

    TToken() = default;
    TToken(TTokenType type_, int start_, int end_) : type(type_), start(start_), end(end_) {}
    TToken(TTokenType type_, int start_, int end_, const CString& text_)
        : type(type_), start(start_), end(end_), text(text_)
    {
    }
};

typedef std::vector<TToken> TTokenList;

// Makes the token what TToken(type, start, end) would be, in place: no second
// token is made and moved in for every token a lexer scans.
inline void SetTokenPlace(TToken& token, TTokenType type, int start, int end)
{
    token.type = type;
    token.start = start;
    token.end = end;
    token.value = 0;
    token.text.Empty();
}

// Moves a token to another place. Moving an empty text still copies its short
// buffer, and most tokens of a parse carry none, so their fields alone are copied.
inline void MoveToken(TToken& to, TToken& from)
{
    if (&to == &from)
        return;
    if (from.text.IsEmpty()) {
        to.type = from.type;
        to.start = from.start;
        to.end = from.end;
        to.value = from.value;
        to.text.Empty();
    } else {
        to = std::move(from);
    }
}
// Appends a token, as push_back of the moved token.
inline void AppendMovedToken(TTokenList& tokens, TToken& token)
{
    if (token.text.IsEmpty()) {
        tokens.emplace_back(token.type, token.start, token.end).value = token.value;
    } else {
        tokens.push_back(std::move(token));
    }
}

// The ignore options: the bit set held by the option "GIO". This header stands alone so
// that the matching engine and the parsers can use the bits without linking the
// settings store.
#pragma once

#include "platform/base/WinTypes.h"

typedef UINT TIgnoreFlags;

const TIgnoreFlags IGNORE_CASE = 0x1;
const TIgnoreFlags IGNORE_WHITE_SPACE = 0x2;     // tabs and spaces
const TIgnoreFlags IGNORE_FORMATTING = 0x4;      // tabs, spaces, line breaks and braces that do not change the program
const TIgnoreFlags IGNORE_COMMENTS = 0x8;        // code-oriented compares only
const TIgnoreFlags IGNORE_STRINGS = 0x10;        // text in double or single quotes
const TIgnoreFlags IGNORE_NUMBERS = 0x20;
const TIgnoreFlags IGNORE_REGEX_WORDS = 0x80;    // words matching an enabled ignore expression
// Never offered in the ignore dialog: the engine sets it for itself (and it may come in
// from a hand-edited options file).
const TIgnoreFlags IGNORE_CURLY_BRACES = 0x100;
const TIgnoreFlags IGNORE_MOVED_SECTIONS = 0x200; // code-oriented compares only

// The bits the ignore-options dialog and the matching page edit; every other bit of
// "GIO" keeps the value it was read with.
const TIgnoreFlags IGNORE_USER_FLAGS = IGNORE_CASE | IGNORE_WHITE_SPACE | IGNORE_FORMATTING | IGNORE_COMMENTS |
                                       IGNORE_STRINGS | IGNORE_NUMBERS | IGNORE_REGEX_WORDS | IGNORE_MOVED_SECTIONS;

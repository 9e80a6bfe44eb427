// The ignore options ("GIO"): which kinds of difference a compare may disregard.
//
// The settings library owns this bit set; until it exists the engine keeps the one
// definition here, and settings takes the file over (same names, same values) when it
// lands, so that nothing ever defines the bits twice.
#pragma once

#include "platform/base/WinTypes.h"

typedef UINT TIgnoreFlags;

const TIgnoreFlags IGNORE_CASE = 0x1;            // a–z against A–Z only
const TIgnoreFlags IGNORE_WHITE_SPACE = 0x2;     // tabs and spaces
const TIgnoreFlags IGNORE_FORMATTING = 0x4;      // tabs, spaces, line breaks and harmless braces
const TIgnoreFlags IGNORE_COMMENTS = 0x8;        // code-oriented compares only
const TIgnoreFlags IGNORE_STRINGS = 0x10;        // text in double or single quotes
const TIgnoreFlags IGNORE_NUMBERS = 0x20;
const TIgnoreFlags IGNORE_REGEX_WORDS = 0x80;    // words matching an enabled ignore expression
// Never offered in the ignore dialog: the engine sets it for itself (and it may come in
// from a hand-edited options file). Hashing drops curly braces under it.
const TIgnoreFlags IGNORE_CURLY_BRACES = 0x100;
const TIgnoreFlags IGNORE_MOVED_SECTIONS = 0x200; // code-oriented compares only

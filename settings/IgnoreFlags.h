// The ignore options: the bit set held by the option "GIO". This header stands alone so
// that the matching engine and the parsers can use the bits without linking the
// settings store.
#pragma once
#include <cstdint>

enum TIgnoreFlags : std::uint32_t {
    IGNORE_NONE = 0x0,
    IGNORE_CASE = 0x1,
    IGNORE_WHITESPACE = 0x2,       // tabs and spaces
    IGNORE_FORMATTING = 0x4,       // tabs, spaces, line breaks and braces that do not change the program
    IGNORE_COMMENTS = 0x8,         // code-oriented mode only
    IGNORE_STRINGS = 0x10,         // text in double or single quotes
    IGNORE_NUMBERS = 0x20,
    IGNORE_ROW_MARKED = 0x40,      // a row the user marked ignored (set by the buffers, never in "GIO")
    IGNORE_REGEX_WORDS = 0x80,     // words matching an enabled ignore expression
    IGNORE_BRACES = 0x100,         // engine-internal reason bit; never set in "GIO" by the user interface
    IGNORE_MOVED_SECTIONS = 0x200, // code-oriented mode only
};

// The bits the ignore-options dialog and the matching page edit; every other bit of
// "GIO" keeps the value it was read with.
constexpr std::uint32_t IGNORE_USER_FLAGS = IGNORE_CASE | IGNORE_WHITESPACE | IGNORE_FORMATTING | IGNORE_COMMENTS |
                                            IGNORE_STRINGS | IGNORE_NUMBERS | IGNORE_REGEX_WORDS |
                                            IGNORE_MOVED_SECTIONS;

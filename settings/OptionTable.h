// The option table: each option's id, key (its name in the options file), kind and
// default. The table ends with a sentinel row that is no option.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"

enum TOptionKind {
    OPTION_BOOL = 1,   // 0 or 1 in a 32-bit integer, written "%d"
    OPTION_STRING = 4, // the text itself
    OPTION_INT = 5,    // signed 32-bit, written "%d"
    OPTION_UINT = 6,   // unsigned 32-bit, written "%d": 2^31 and more are written negative
};

struct TOptionRecord {
    int id;
    LPCWSTR key;
    int kind;
    int defaultValue;      // kinds 1, 5 and 6
    LPCWSTR defaultText;   // kind 4
};

// The sentinel that closes the table.
constexpr int OPTION_ID_SENTINEL = 161;

// The rows in table order, the sentinel last; count includes the sentinel.
const TOptionRecord* GetOptionTable(int& count);
// A number for the option, held to the range its option page allows (the history
// length to 0 to 256, the tab size to 1 to 16, …); options without a range take any
// number. A value read from a hand-edited or damaged options file goes through this,
// so -7 history entries does not become four thousand million. A negative number
// for an option whose range starts at 0 gives the option's default.
std::int32_t LimitOptionValue(int id, std::int32_t number);
// The row of an option id; null for an id that names no option (the sentinel included).
const TOptionRecord* FindOptionRecord(int id);
// The lower-case form of a key, the one CString::CompareNoCase compares, up to the
// first character 0: two keys equal without their case have the same form.
std::wstring OptionKeyLowerCase(LPCWSTR key);
// Whether a key is equal, without case, to the one whose lower-case form is given.
bool IsSameOptionKey(const std::wstring& lowerKey, LPCWSTR key);
// The row whose key is the given one, letters compared without their case; null for
// a key that names no option.
const TOptionRecord* FindOptionRecordByKey(LPCWSTR key);

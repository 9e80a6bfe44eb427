// Exact UTF-16 at the places bytes leave or enter the process: UTF-16 files (options
// file, reports, logs) and fixed UTF-16 fields of records. Inside, a wide character is
// one code point; here pairs are split and joined. Lone surrogates are kept as they
// are both ways, so a file read and written again is the same byte for byte.
#pragma once

#include <cstddef>
#include <string>

namespace dyvex {

// Bytes of UTF-16 little- or big-endian, optionally after a byte-order mark. A value
// outside Unicode is written as U+FFFD.
std::string ToUtf16LE(const std::wstring& text, bool withBom);
std::string ToUtf16BE(const std::wstring& text, bool withBom);
// Text from UTF-16 bytes. A leading byte-order mark of the same order is skipped; a
// trailing odd byte reads as U+FFFD.
std::wstring FromUtf16LE(const char* bytes, std::size_t count);
std::wstring FromUtf16BE(const char* bytes, std::size_t count);

// Writes text into a fixed field of fieldUnits UTF-16 units: always terminated inside
// the field, the rest zero-filled, and a pair never split. Returns true when the text
// was cut (it had more than fieldUnits - 1 units, or a NUL before its end).
bool PackUtf16Field(const std::wstring& text, char16_t* field, std::size_t fieldUnits);
// Reads a field up to its first NUL or its end.
std::wstring UnpackUtf16Field(const char16_t* field, std::size_t units);

// UTF-8 both ways: invalid bytes decode to U+FFFD, and lone surrogates encode as
// U+FFFD (the one place they are replaced).
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);

} // namespace dyvex

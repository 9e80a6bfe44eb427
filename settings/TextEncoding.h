// How the bytes of a text file are encoded and which line end a text uses: the codes
// every file-handling part shares, their detection, names, and the conversions between
// wide text and the ANSI code page or UTF-8.
#pragma once

#include <string>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// A plain int. Detection gives 0 to 6; GetFileEncodingType adds -1, 7 and 8.
typedef int TEncodingType;
enum : int {
    kEncodingEmptyPath = -1,
    kEncodingEmpty = 0,    // the sample was empty
    kEncodingAnsi = 1,
    kEncodingUtf8 = 2,     // with byte-order mark
    kEncodingUtf8NoBom = 3,
    kEncodingUtf16LE = 4,
    kEncodingUtf16BE = 5,
    kEncodingBinary = 6,   // also a file that cannot be opened for reading
    kEncodingNoSuchPath = 7,
    kEncodingFolder = 8,
};

// A plain int: 0 DOS (CR LF), 1 UNIX (LF), 2 MAC (CR), -1 detect.
typedef int TLineEndStyle;
enum : int {
    kLineEndAuto = -1,
    kLineEndDos = 0,
    kLineEndUnix = 1,
    kLineEndMac = 2,
};

// The most a detection reads from the start of a file.
constexpr DWORD kEncodingSampleSize = 0x80000;

// The TEncodingType 0 to 6 of a sample: byte-order mark (EF BB BF, FF FE, FE FF), then a
// zero byte anywhere (binary), then UTF-8 (3) or ANSI (1). A two-byte sample EF BB also
// counts as the UTF-8 mark, since nothing more of it can be seen.
TEncodingType DetectEncodingType(const BYTE* bytes, UINT count);
// sampleIsWholeFile says that nothing follows the sample: a multi-byte sequence cut by
// its end is then a broken file, not a sample limit.
TEncodingType DetectEncodingType(const BYTE* bytes, UINT count, bool sampleIsWholeFile);

// The first byte of 0x80 or above in bytes[0, count), or count.
std::size_t FindHighByte(const BYTE* bytes, std::size_t count);

// True when the sample is well-formed UTF-8 and holds at least one multi-byte sequence.
// Overlong forms, surrogates, code points above U+10FFFF and the obsolete 5- and 6-byte
// forms are not UTF-8: decoding them would not give the same bytes back. A sequence cut
// by the end of the sample is accepted unless the sample is the whole file.
bool IsUtf8Text(const BYTE* bytes, int count);
bool IsUtf8Text(const BYTE* bytes, int count, bool sampleIsWholeFile);

// The TEncodingType of a file from at most its first 0x80000 bytes: -1 empty path, 7 no
// such path, 8 a folder, 6 a file that cannot be opened. A longer file whose sample is
// all 7-bit gives 1; the text-file reader, which decodes the rest anyway, then lets the
// rest decide between ANSI and UTF-8.
TEncodingType GetFileEncodingType(LPCWSTR path);

// The style of the first line end among the first *count characters (stopping at a NUL),
// or the requested style when it is 0, 1 or 2. When the text shows none, or the request
// is out of range, the result is defaultStyle: the option "CompareViewDefaultCRLF"
// (id 29), which the caller reads and passes in, so this may run on any thread.
TLineEndStyle DetectLineEndStyle(LPCWSTR text, const UINT* count, TLineEndStyle requested,
                                 TLineEndStyle defaultStyle);

// "ANSI", "UTF8", "UTF8 NOBOM", "Unicode", "Unicode Big Endian", "Binary", else "Unknown".
CString GetEncodingName(TEncodingType encoding);
// "UNIX", "MAC", "AUTO", and "DOS" for 0 and every other value.
CString GetLineEndStyleName(TLineEndStyle style);

// The system conversions with no flags and no default character: the units written, or
// with a null target and size 0 the units needed; 0 on failure. A source count of -1
// converts through the terminating NUL. Wide units are characters here.
int WideToAnsi(LPCWSTR source, int sourceCount, LPSTR target, int targetBytes);
int WideToUtf8(LPCWSTR source, int sourceCount, LPSTR target, int targetBytes);
int AnsiToWide(LPCSTR source, int sourceBytes, LPWSTR target, int targetCount);
int Utf8ToWide(LPCSTR source, int sourceBytes, LPWSTR target, int targetCount);

// The text in the ANSI code page, without a terminator inside.
std::string WideToAnsiString(LPCWSTR text);

/*
 * Works out a text's encoding and line ends, names them, and converts between wide and byte
 * strings. GetFileEncodingType sorts out paths that are not readable files, then reads a sample
 * and passes it to DetectEncodingType, which looks for byte-order marks, then zero bytes, then
 * valid UTF-8. IsUtf8Text does that last check, using FindHighByte to skip 7-bit stretches.
 * Whether the sample is the whole file is passed all the way down, because it decides how a
 * sequence cut at the end is judged.
 */
#include "settings/TextEncoding.h"

#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/CodePage.h"
#include "platform/base/CrtFile.h"
#include "settings/FileHelpers.h"

namespace {

// Length of the well-formed sequence that starts with lead, 0 for a byte that cannot
// start one. The second byte's range closes the overlong, surrogate and beyond-U+10FFFF
// forms (the table of well-formed byte sequences of the Unicode standard).
int Utf8SequenceLength(BYTE lead, BYTE& secondLow, BYTE& secondHigh)
{
    // The usual range of a continuation byte; a few lead bytes narrow it below. The caller applies
    // it to the second byte.
    secondLow = 0x80;
    secondHigh = 0xBF;
    // C0 and C1 are left out because they could encode nothing but values below 0x80, which take
    // one byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 80 80 would be an overlong form, so the second byte starts at A0. ED A0 80 would be
        // the surrogate D800, so after ED it ends at 9F.
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
        return 4;
    }
    return 0;
}

} // namespace

// Sixteen bytes at a time where the processor tests them together.
std::size_t FindHighByte(const BYTE* bytes, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // The bound keeps each load inside the buffer; the last 0 to 15 bytes are left to the loop
    // below.
    for (; i + 16 <= count; i += 16) {
        // The mask has one bit per byte, taken from the byte's top bit, with the lowest bit for
        // the first byte. If bytes 0 to 18 are 7-bit and byte 19 is not, the second pass starts at
        // 16, finds bit 3 lowest and returns 19. The load needs no alignment.
        const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
        if (mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (i < count && bytes[i] < 0x80)
        ++i;
    return i;
}

bool IsUtf8Text(const BYTE* bytes, int count, bool sampleIsWholeFile)
{
    if (!bytes || count <= 0)
        return false;
    // Stays false for pure 7-bit text, which DetectEncodingType then reports as ANSI.
    bool multiByteSeen = false;
    int i = 0;
    while (i < count) {
        const BYTE lead = bytes[i];
        if (lead < 0x80) {
            // A run of 7-bit bytes is passed at once.
            i += static_cast<int>(FindHighByte(bytes + i, static_cast<std::size_t>(count - i)));
            continue;
        }
        BYTE low = 0, high = 0;
        const int length = Utf8SequenceLength(lead, low, high);
        if (length == 0)
            return false;
        multiByteSeen = true;
        // For E2 82 AC the length is 3 and the range stays 80 to BF; 82 and AC both fit, and i
        // moves on by 3. A lead byte followed by a 7-bit byte fails here.
        for (int k = 1; k < length; ++k) {
            if (i + k >= count)
                return !sampleIsWholeFile; // cut by the end of the sample
            const BYTE b = bytes[i + k];
            // The narrowed range holds for the second byte; later ones use the full continuation
            // range.
            const BYTE lo = k == 1 ? low : 0x80;
            const BYTE hi = k == 1 ? high : 0xBF;
            if (b < lo || b > hi)
                return false;
        }
        i += length;
    }
    return multiByteSeen;
}

bool IsUtf8Text(const BYTE* bytes, int count)
{
    return IsUtf8Text(bytes, count, false);
}

TEncodingType DetectEncodingType(const BYTE* bytes, UINT count, bool sampleIsWholeFile)
{
    if (!bytes || count == 0)
        return kEncodingEmpty;
    const BYTE b0 = bytes[0];
    // A one-byte sample gets 0 here, which matches none of the marks.
    const BYTE b1 = count > 1 ? bytes[1] : 0;
    // The UTF-8 mark is three bytes: EF BB and another third byte is text (ANSI) whose
    // third byte the reader must not skip.
    if (b0 == 0xEF && b1 == 0xBB && (count == 2 || bytes[2] == 0xBF))
        return kEncodingUtf8;
    // The UTF-16 marks must be tested before the zero-byte search: 7-bit characters in UTF-16 have
    // a zero byte each, and such a file would otherwise count as binary.
    if (b0 == 0xFF && b1 == 0xFE)
        return kEncodingUtf16LE;
    if (b0 == 0xFE && b1 == 0xFF)
        return kEncodingUtf16BE;
    if (std::memchr(bytes, 0, count))
        return kEncodingBinary;
    return IsUtf8Text(bytes, static_cast<int>(count), sampleIsWholeFile) ? kEncodingUtf8NoBom : kEncodingAnsi;
}

TEncodingType DetectEncodingType(const BYTE* bytes, UINT count)
{
    return DetectEncodingType(bytes, count, false);
}

TEncodingType GetFileEncodingType(LPCWSTR path)
{
    if (!path || !*path)
        return kEncodingEmptyPath;
    // Type 0 means nothing is there and 1 means a folder; any other value is treated as a file to
    // open.
    switch (GetPathType(path)) {
    case 0:
        return kEncodingNoSuchPath;
    case 1:
        return kEncodingFolder;
    default:
        break;
    }
    FILE* stream = _wfopen(path, L"rb");
    if (!stream)
        return kEncodingBinary;
    // One sample buffer per thread: a folder compare samples every file it meets.
    thread_local std::vector<BYTE> sample(kEncodingSampleSize + 1);
    // One byte more than the sample tells whether the sample is the whole file.
    const std::size_t got = std::fread(sample.data(), 1, kEncodingSampleSize + 1, stream);
    std::fclose(stream);
    // A file of exactly 0x80000 bytes gives got = 0x80000 and counts as whole. A longer one gives
    // 0x80001; the extra byte has done its job and is left out of the sample.
    const bool whole = got <= kEncodingSampleSize;
    const UINT used = static_cast<UINT>(whole ? got : kEncodingSampleSize);
    return DetectEncodingType(sample.data(), used, whole);
}

TLineEndStyle DetectLineEndStyle(LPCWSTR text, const UINT* count, TLineEndStyle requested, TLineEndStyle defaultStyle)
{
    TLineEndStyle style = requested;
    if (requested == kLineEndAuto) {
        // A null text or count means no characters are examined, so an automatic request ends with
        // defaultStyle.
        const UINT n = text && count ? *count : 0;
        for (UINT i = 0; i < n; ++i) {
            const wchar_t ch = text[i];
            if (ch == 0)
                break;
            if (ch == L'\n') {
                style = kLineEndUnix;
                break;
            }
            if (ch == L'\r') {
                // A CR as the last counted character could be MAC or the first half of CR LF. The
                // style then stays automatic and the check below turns it into defaultStyle.
                if (i + 1 < n)
                    style = text[i + 1] == L'\n' ? kLineEndDos : kLineEndMac;
                break;
            }
        }
    }
    if (style < kLineEndDos || style > kLineEndMac)
        return defaultStyle;
    return style;
}

CString GetEncodingName(TEncodingType encoding)
{
    switch (encoding) {
    case kEncodingAnsi:
        return L"ANSI";
    case kEncodingUtf8:
        return L"UTF8";
    case kEncodingUtf8NoBom:
        return L"UTF8 NOBOM";
    case kEncodingUtf16LE:
        return L"Unicode";
    case kEncodingUtf16BE:
        return L"Unicode Big Endian";
    case kEncodingBinary:
        return L"Binary";
    default:
        return L"Unknown";
    }
}

CString GetLineEndStyleName(TLineEndStyle style)
{
    switch (style) {
    case kLineEndUnix:
        return L"UNIX";
    case kLineEndMac:
        return L"MAC";
    case kLineEndAuto:
        return L"AUTO";
    default:
        return L"DOS";
    }
}

// The last two arguments are null, so the caller is not told when a character has no equivalent in
// the code page.
int WideToAnsi(LPCWSTR source, int sourceCount, LPSTR target, int targetBytes)
{
    return WideCharToMultiByte(CP_ACP, 0, source, sourceCount, target, targetBytes, nullptr, nullptr);
}

int WideToUtf8(LPCWSTR source, int sourceCount, LPSTR target, int targetBytes)
{
    return WideCharToMultiByte(CP_UTF8, 0, source, sourceCount, target, targetBytes, nullptr, nullptr);
}

int AnsiToWide(LPCSTR source, int sourceBytes, LPWSTR target, int targetCount)
{
    return MultiByteToWideChar(CP_ACP, 0, source, sourceBytes, target, targetCount);
}

int Utf8ToWide(LPCSTR source, int sourceBytes, LPWSTR target, int targetCount)
{
    return MultiByteToWideChar(CP_UTF8, 0, source, sourceBytes, target, targetCount);
}

// Null, empty and unconvertible text all give an empty string, so a caller cannot tell them apart.
std::string WideToAnsiString(LPCWSTR text)
{
    std::string result;
    if (!text || !*text)
        return result;
    const int length = static_cast<int>(std::wcslen(text));
    // The first call measures and the second converts. Passing the real length instead of -1 keeps
    // the terminator out of the count.
    const int needed = WideToAnsi(text, length, nullptr, 0);
    if (needed <= 0)
        return result;
    result.resize(static_cast<std::size_t>(needed));
    const int written = WideToAnsi(text, length, result.data(), needed);
    result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return result;
}

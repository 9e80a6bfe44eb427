#include "text/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/CodePage.h"
#include "platform/base/CrtFile.h"
#include "platform/base/WinError.h"
#include "settings/FileHelpers.h"

namespace {

constexpr std::size_t kOutputFlushBytes = 1 << 16;
// Room beyond a small file's size in the buffer its bytes are read into.
constexpr std::size_t kSmallFileSpareBytes = 256;

// The first byte of an invalid UTF-8 sequence is carried as U+DC00 + byte, a code point
// no valid UTF-8 decodes to, and the writer turns it back into that byte.
constexpr wchar_t kRawByteBase = 0xDC00;

bool IsRawByte(wchar_t ch)
{
    return ch >= kRawByteBase + 0x80 && ch <= kRawByteBase + 0xFF;
}

// The odd last byte of a UTF-16 file is carried as a value past the last code point,
// which no decoded text holds, so that an unedited file is written back byte for byte.
constexpr wchar_t kOddByteBase = 0x110000;

bool IsOddByte(wchar_t ch)
{
    return ch >= kOddByteBase && ch <= kOddByteBase + 0xFF;
}

// Widens the bytes below 0x80 at the start of bytes[0, count) in blocks of eight (of
// sixteen where the processor widens them together) and returns how many it took; the
// rest, fewer than a block or starting at a byte of 0x80 or above, is the caller's.
std::size_t WidenPlainRun(const BYTE* bytes, std::size_t count, wchar_t* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(chunk) != 0)
            break;
        const __m128i low = _mm_unpacklo_epi8(chunk, zero);
        const __m128i high = _mm_unpackhi_epi8(chunk, zero);
        __m128i* to = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
    }
#endif
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0)
            break;
        for (std::size_t k = 0; k < 8; ++k)
            out[i + k] = bytes[i + k];
    }
    return i;
}

// The length of the well-formed sequence a lead byte starts, and the range of its
// second byte; 0 when the byte cannot start one.
int Utf8Length(BYTE lead, BYTE& low, BYTE& high)
{
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
        return 4;
    }
    return 0;
}

// The encoders write into a small chunk on the stack through a local pointer and hand
// it to the output whole: appending byte by byte to the output string was most of the
// cost of a save. encode writes the bytes of one character (at most four) at p and
// returns the place after them.
template <typename Encode>
void AppendEncoded(std::string& out, const wchar_t* text, int count, Encode encode)
{
    char chunk[4096];
    char* p = chunk;
    char* const limit = chunk + sizeof(chunk) - 4;
    for (int i = 0; i < count; ++i) {
        if (p > limit) {
            out.append(chunk, static_cast<std::size_t>(p - chunk));
            p = chunk;
        }
        p = encode(p, text[i]);
    }
    out.append(chunk, static_cast<std::size_t>(p - chunk));
}

inline char* PutUtf8(char* p, wchar_t ch)
{
    std::uint32_t c = static_cast<std::uint32_t>(ch);
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
        return p;
    }
    if (IsRawByte(ch)) {
        *p++ = static_cast<char>(c - kRawByteBase);
        return p;
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
    return p;
}

// Narrows the characters below 0x80 at the start of text[0, count) to bytes at out, in
// blocks of sixteen where the processor narrows them together, and returns how many it
// took: the character after them is the first of 0x80 or above, or count.
std::size_t NarrowPlainRun(const wchar_t* text, std::size_t count, char* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const __m128i highBits = _mm_set1_epi32(~0x7F);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i* from = reinterpret_cast<const __m128i*>(text + i);
        const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
        const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
        const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, highBits), zero)) != 0xFFFF)
            break;
        // Every value is below 0x80, so neither packing saturates.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
#endif
    for (; i < count && static_cast<std::uint32_t>(text[i]) < 0x80; ++i)
        out[i] = static_cast<char>(text[i]);
    return i;
}

// Appends the bytes of text[0, count) to out: runs of characters below 0x80 as
// themselves, many at a time, and each other character as put (at most four bytes,
// written at p, returning the place after them). Stops at the first other character
// when put is null, returning how many characters it took.
template <typename Put>
int AppendWithPlainRuns(std::string& out, const wchar_t* text, int count, Put put)
{
    char chunk[4096];
    char* p = chunk;
    char* const end = chunk + sizeof(chunk);
    // Room for a block of plain characters and one other character.
    constexpr std::ptrdiff_t kLeastRoom = 64;
    int i = 0;
    while (i < count) {
        if (end - p < kLeastRoom) {
            out.append(chunk, static_cast<std::size_t>(p - chunk));
            p = chunk;
        }
        const std::size_t room = static_cast<std::size_t>(end - p) - 4;
        const std::size_t run = NarrowPlainRun(text + i, std::min(room, static_cast<std::size_t>(count - i)), p);
        p += run;
        i += static_cast<int>(run);
        if (i >= count || run == room)
            continue;
        if constexpr (std::is_same_v<Put, std::nullptr_t>)
            break;
        else
            p = put(p, text[i++]);
    }
    out.append(chunk, static_cast<std::size_t>(p - chunk));
    return i;
}

void AppendUtf8(std::string& out, const wchar_t* text, int count)
{
    AppendWithPlainRuns(out, text, count, [](char* p, wchar_t c) { return PutUtf8(p, c); });
}

bool IsPlainAnsi(wchar_t c)
{
    return static_cast<std::uint32_t>(c) < 0x80;
}

// The code pages give every character below 0x80 as itself, so only the runs of other
// characters go through the conversion, which treats each character on its own.
void AppendAnsi(std::string& out, const wchar_t* text, int count)
{
    int i = 0;
    while (i < count) {
        const int j = i + AppendWithPlainRuns(out, text + i, count - i, nullptr);
        int k = j;
        while (k < count && !IsPlainAnsi(text[k]))
            ++k;
        if (k > j)
            out += dyvex::WideToAnsi(text + j, k - j);
        i = k;
    }
}

inline char* PutUnit(char* p, std::uint32_t unit, bool bigEndian)
{
    const char lo = static_cast<char>(unit & 0xFF);
    const char hi = static_cast<char>((unit >> 8) & 0xFF);
    p[0] = bigEndian ? hi : lo;
    p[1] = bigEndian ? lo : hi;
    return p + 2;
}

void AppendUnit(std::string& out, std::uint32_t unit, bool bigEndian)
{
    char bytes[2];
    PutUnit(bytes, unit, bigEndian);
    out.append(bytes, 2);
}

// Lone surrogates go out as they came in, so a UTF-16 file is written back unchanged.
template <bool BigEndian>
inline char* PutUtf16(char* p, wchar_t ch)
{
    std::uint32_t c = static_cast<std::uint32_t>(ch);
    if (c > 0x10FFFF)
        c = 0xFFFD;
    if (c >= 0x10000) {
        c -= 0x10000;
        p = PutUnit(p, 0xD800 | (c >> 10), BigEndian);
        return PutUnit(p, 0xDC00 | (c & 0x3FF), BigEndian);
    }
    return PutUnit(p, c, BigEndian);
}

void AppendUtf16(std::string& out, const wchar_t* text, int count, bool bigEndian)
{
    if (bigEndian)
        AppendEncoded(out, text, count, [](char* p, wchar_t c) { return PutUtf16<true>(p, c); });
    else
        AppendEncoded(out, text, count, [](char* p, wchar_t c) { return PutUtf16<false>(p, c); });
}

} // namespace

std::uint64_t GetFileLength(LPCWSTR path)
{
    struct _stat64 status;
    if (!path || _wstat64(path, &status) != 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

int GetBomLength(TEncodingType encoding)
{
    switch (encoding) {
    case kEncodingUtf8:
        return 3;
    case kEncodingUtf16LE:
    case kEncodingUtf16BE:
        return 2;
    default:
        return 0;
    }
}

int SwapBytePairs(BYTE* bytes, int unitCount)
{
    for (int i = 0; i < unitCount; ++i)
        std::swap(bytes[2 * i], bytes[2 * i + 1]);
    return unitCount;
}

CTextFile::CTextFile() = default;

CTextFile::~CTextFile()
{
    Close();
}

void CTextFile::ResetReadState()
{
    m_readPosition = 0;
    m_blockBase = 0;
    m_blockSize = 0;
    m_carried = 0;
}

TEncodingType CTextFile::SampleEncoding()
{
    // The sample GetFileEncodingType takes, read from the stream already open rather
    // than from a second one: the first bytes, and one more, which tells whether the
    // sample is the whole file. The read blocks then use the same bytes of memory, room
    // for a block of the loader taken at once. A file smaller than that gets room for
    // its own bytes only (and a few more, for the read that finds its end): a compare
    // of two such files reads both at once, and every byte of room is touched.
    const std::size_t wanted = kEncodingSampleSize + 1;
    ReserveRaw(static_cast<std::size_t>(
        std::min<std::uint64_t>(m_fileSize + kSmallFileSpareBytes, 2 * kEncodingSampleSize)));
    std::size_t got = std::fread(m_raw.get(), 1, std::min(wanted, m_rawCapacity), m_stream);
    if (got < wanted && got == m_rawCapacity) {
        // The file grew since it was measured: the rest of the sample, in full room.
        m_carried = got;
        ReserveRaw(2 * kEncodingSampleSize);
        m_carried = 0;
        got += std::fread(m_raw.get() + got, 1, wanted - got, m_stream);
    }
    std::clearerr(m_stream);
    const bool whole = got <= kEncodingSampleSize;
    const UINT used = static_cast<UINT>(whole ? got : kEncodingSampleSize);
    const TEncodingType encoding = DetectEncodingType(m_raw.get(), used, whole);
    // A sample of 7-bit bytes says nothing of what follows it: the text read decides.
    m_encodingOpen = encoding == kEncodingAnsi && !whole && FindHighByte(m_raw.get(), used) == used;
    return encoding;
}

void CTextFile::SettleOpenEncoding(const BYTE* bytes, std::size_t count, bool final)
{
    const BYTE* end = bytes + count;
    const BYTE* high = bytes + FindHighByte(bytes, count);
    if (high != end) {
        if (IsUtf8Text(high, static_cast<int>(end - high), final)) {
            m_encoding = kEncodingUtf8NoBom;
            m_utf8HandedOut = true;
        } else {
            // Not UTF-8 after all. Text already handed out as UTF-8 stays consistent with
            // the rest only when read again; until then bytes that are not UTF-8 come back
            // as themselves.
            m_encodingOpen = false;
            if (m_utf8HandedOut)
                m_readAgain = true;
            else
                m_encoding = kEncodingAnsi;
            return;
        }
    }
    if (final)
        m_encodingOpen = false;
}

void CTextFile::ReadAgain()
{
    if (m_readAgain) {
        m_readAgain = false;
        m_encoding = kEncodingAnsi;
    }
    m_encodingOpen = false;
    Seek(GetBomLength(m_encoding), SEEK_SET);
}

void CTextFile::ReserveRaw(std::size_t count)
{
    if (count <= m_rawCapacity)
        return;
    // Every byte is read before it is used: no need to clear them.
    std::unique_ptr<BYTE[]> grown = std::make_unique_for_overwrite<BYTE[]>(count);
    std::copy(m_raw.get(), m_raw.get() + m_carried, grown.get());
    m_raw = std::move(grown);
    m_rawCapacity = count;
}

bool CTextFile::Open(LPCWSTR path, TTextFileMode mode)
{
    Close();
    if (!path || !*path)
        return false;
    if (mode < kTextFileRead || mode > kTextFileAppend)
        mode = kTextFileRead;
    const bool reading = mode == kTextFileRead || mode == kTextFileReadRaw;
    // A folder opens as a stream on this system, but it is no text file.
    if (reading && GetPathType(path) != 2)
        return false;

    m_fileSize = reading ? GetFileLength(path) : 0;
    m_written = 0;
    m_writeError = false;
    m_error = 0;
    m_pendingOddByte = -1;
    m_output.clear();
    m_encodingOpen = false;
    m_utf8HandedOut = false;
    m_readAgain = false;
    if (mode == kTextFileWrite) {
        auto writer = std::make_unique<dyvex::AtomicFileWriter>();
        if (!writer->Open(path)) {
            m_error = GetLastError();
            return false;
        }
        m_writer = std::move(writer);
    } else {
        m_stream = _wfopen(path, reading ? L"rb" : L"ab+");
        if (!m_stream) {
            m_error = ErrorFromErrno(errno);
            return false;
        }
    }
    m_path = path;
    m_mode = mode;
    if (mode == kTextFileReadRaw)
        m_encoding = kEncodingBinary;
    else if (mode == kTextFileRead)
        m_encoding = SampleEncoding();
    if (reading)
        _fseeki64(m_stream, GetBomLength(m_encoding), SEEK_SET);
    ResetReadState();
    return true;
}

bool CTextFile::Close()
{
    bool ok = true;
    if (m_pendingOddByte >= 0) {
        m_output += static_cast<char>(m_pendingOddByte);
        m_pendingOddByte = -1;
    }
    if (m_writer) {
        ok = FlushOutput() && !m_writeError;
        if (ok) {
            ok = m_writer->Commit() != FALSE;
            if (!ok)
                m_error = GetLastError();
        } else {
            m_writer->Abort();
        }
        m_writer.reset();
    }
    if (m_stream) {
        if (m_mode == kTextFileAppend)
            ok = FlushOutput() && !m_writeError;
        if (std::fclose(m_stream) != 0 && m_mode == kTextFileAppend) {
            if (ok)
                m_error = ErrorFromErrno(errno);
            ok = false;
        }
        m_stream = nullptr;
    }
    m_output.clear();
    // The bytes read go with the file: a loader that closes it before making its lines
    // has their room back for the lines. The last block stays for ReadLine.
    m_raw.reset();
    m_rawCapacity = 0;
    m_carried = 0;
    return ok;
}

void CTextFile::Abort()
{
    if (m_writer) {
        m_writer->Abort();
        m_writer.reset();
        m_output.clear();
        m_pendingOddByte = -1;
        return;
    }
    Close();
}

bool CTextFile::IsEof() const
{
    if (m_writer)
        return false;
    return !m_stream || (std::feof(m_stream) && m_carried == 0);
}

bool CTextFile::IsPastHalfBlock() const
{
    return IsEof() && m_readPosition >= m_blockBase + m_blockSize;
}

void CTextFile::DecodeBlock(const BYTE* bytes, std::size_t count, bool final)
{
    m_block.resize(count + 1);
    m_blockSize = DecodeInto(bytes, count, final, m_block.data());
    m_block[m_blockSize] = 0;
}

std::size_t CTextFile::DecodeInto(const BYTE* bytes, std::size_t count, bool final, wchar_t* out)
{
    std::size_t produced = 0;
    std::size_t used = count; // bytes consumed; the rest is carried to the next block
    if (m_encodingOpen)
        SettleOpenEncoding(bytes, count, final);

    switch (m_encoding) {
    case kEncodingAnsi: {
        // The code pages give every byte below 0x80 as itself, so a block of nothing
        // else needs no conversion; any other block is converted in one call, as no
        // byte gives more than one character and the block holds room for one each.
        const std::size_t plain = WidenPlainRun(bytes, count, out);
        if (FindHighByte(bytes + plain, count - plain) == count - plain) {
            std::copy(bytes + plain, bytes + count, out + plain);
            produced = count;
        } else if (count > 0) {
            const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes), static_cast<int>(count),
                                              out, static_cast<int>(count));
            produced = static_cast<std::size_t>(std::max(n, 0));
        }
        break;
    }
    case kEncodingUtf8:
    case kEncodingUtf8NoBom: {
        std::size_t i = 0;
        while (i < count) {
            // Runs of plain characters many bytes at a time.
            const std::size_t run = WidenPlainRun(bytes + i, count - i, out + produced);
            produced += run;
            i += run;
            if (i >= count)
                break;
            const BYTE lead = bytes[i];
            if (lead < 0x80) {
                out[produced++] = lead;
                ++i;
                continue;
            }
            BYTE low = 0, high = 0;
            const int length = Utf8Length(lead, low, high);
            int k = 1;
            bool valid = length > 0;
            while (valid && k < length && i + static_cast<std::size_t>(k) < count) {
                const BYTE b = bytes[i + static_cast<std::size_t>(k)];
                if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
                    valid = false;
                else
                    ++k;
            }
            if (valid && k < length) {
                // Cut by the end of what was read.
                if (!final) {
                    used = i;
                    break;
                }
                valid = false;
            }
            if (!valid) {
                out[produced++] = static_cast<wchar_t>(kRawByteBase + lead);
                ++i;
                continue;
            }
            std::uint32_t c = lead & (0xFF >> (length + 1));
            for (int j = 1; j < length; ++j)
                c = (c << 6) | (bytes[i + static_cast<std::size_t>(j)] & 0x3F);
            out[produced++] = static_cast<wchar_t>(c);
            i += static_cast<std::size_t>(length);
        }
        break;
    }
    case kEncodingUtf16LE:
    case kEncodingUtf16BE: {
        const bool big = m_encoding == kEncodingUtf16BE;
        const std::size_t units = count / 2;
        auto unitAt = [&](std::size_t u) -> std::uint32_t {
            const BYTE a = bytes[2 * u], b = bytes[2 * u + 1];
            return big ? (static_cast<std::uint32_t>(a) << 8 | b) : (static_cast<std::uint32_t>(b) << 8 | a);
        };
        std::size_t u = 0;
        used = units * 2;
        while (u < units) {
            const std::uint32_t unit = unitAt(u);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (u + 1 < units) {
                    const std::uint32_t next = unitAt(u + 1);
                    if (next >= 0xDC00 && next <= 0xDFFF) {
                        out[produced++] = static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                        u += 2;
                        continue;
                    }
                } else if (!final) {
                    used = u * 2; // the pair may finish in the next block
                    break;
                }
            }
            out[produced++] = static_cast<wchar_t>(unit);
            ++u;
        }
        if (final && count % 2 != 0) {
            out[produced++] = static_cast<wchar_t>(kOddByteBase + bytes[count - 1]);
            used = count;
        }
        break;
    }
    default: // binary, raw, empty: one character per byte
        for (std::size_t i = 0; i < count; ++i)
            out[produced++] = bytes[i];
        break;
    }

    m_carried = count - used;
    if (m_carried != 0)
        std::copy(bytes + used, bytes + count, m_raw.get());
    return produced;
}

std::size_t CTextFile::ReadAndDecode(wchar_t* out, UINT byteCount, bool& failed)
{
    failed = false;
    std::size_t produced = 0;
    while (produced == 0) {
        ReserveRaw(m_carried + byteCount);
        const std::size_t got = std::fread(m_raw.get() + m_carried, 1, byteCount, m_stream);
        if (std::ferror(m_stream)) {
            failed = true;
            return 0;
        }
        const std::size_t total = m_carried + got;
        const bool final = got < byteCount;
        if (total == 0)
            return 0;
        if (out) {
            produced = DecodeInto(m_raw.get(), total, final, out);
        } else {
            DecodeBlock(m_raw.get(), total, final);
            produced = m_blockSize;
        }
        if (final)
            break;
    }
    return produced;
}

int CTextFile::ReadBlock(const wchar_t** block, UINT byteCount)
{
    m_blockSize = 0;
    if (block)
        *block = nullptr;
    if (!m_stream || m_mode == kTextFileAppend || byteCount == 0 || IsEof())
        return 0;
    bool failed = false;
    if (ReadAndDecode(nullptr, byteCount, failed) == 0 || failed) {
        m_blockSize = 0;
        return 0;
    }
    if (block)
        *block = m_block.data();
    return static_cast<int>(m_blockSize);
}

int CTextFile::ReadBlockTo(wchar_t* out, UINT byteCount)
{
    m_blockSize = 0;
    if (!out || !m_stream || m_mode == kTextFileAppend || byteCount == 0 || IsEof())
        return 0;
    bool failed = false;
    const std::size_t produced = ReadAndDecode(out, byteCount, failed);
    return failed ? 0 : static_cast<int>(produced);
}

bool CTextFile::ReadLine(wchar_t* buffer, int size, wchar_t delimiter)
{
    if (!buffer || size < 2)
        return false;
    int copied = 0;
    for (;;) {
        if (m_readPosition >= m_blockBase + m_blockSize) {
            m_blockBase += m_blockSize;
            m_readPosition = m_blockBase;
            if (ReadBlock(nullptr, kTextFileLineBlockBytes) == 0) {
                buffer[copied] = 0;
                return copied > 0;
            }
        }
        const wchar_t* text = m_block.data();
        std::size_t at = static_cast<std::size_t>(m_readPosition - m_blockBase);
        while (at < m_blockSize) {
            if (copied == size - 1) {
                buffer[copied] = 0;
                m_readPosition = m_blockBase + at;
                return true;
            }
            const wchar_t ch = text[at++];
            if (ch == delimiter || ch == 0) {
                buffer[copied] = 0;
                m_readPosition = m_blockBase + at;
                return true;
            }
            buffer[copied++] = ch;
        }
        m_readPosition = m_blockBase + at;
    }
}

bool CTextFile::WriteBom(TEncodingType encoding)
{
    if (!m_writer)
        return false;
    m_outputEncoding = encoding;
    switch (encoding) {
    case kEncodingUtf8:
        m_output += "\xEF\xBB\xBF";
        break;
    case kEncodingUtf16LE:
        m_output += "\xFF\xFE";
        break;
    case kEncodingUtf16BE:
        m_output += "\xFE\xFF";
        break;
    default:
        break;
    }
    return true;
}

void CTextFile::SetEncoding(TEncodingType encoding)
{
    if (m_writer)
        m_encoding = encoding;
}

bool CTextFile::Write(const wchar_t* text, int count)
{
    const bool writing = m_writer || (m_stream && m_mode == kTextFileAppend);
    if (!writing || !text || count <= 0)
        return false;
    switch (m_outputEncoding) {
    case kEncodingAnsi:
        AppendAnsi(m_output, text, count);
        break;
    case kEncodingUtf8:
    case kEncodingUtf8NoBom:
        AppendUtf8(m_output, text, count);
        break;
    default: {
        const bool big = m_outputEncoding == kEncodingUtf16BE;
        // An odd byte read at the end of a file goes back as that byte only if nothing
        // follows it; anywhere else a lone byte would shift every character after it.
        if (m_pendingOddByte >= 0) {
            AppendUnit(m_output, 0xFFFD, big);
            m_pendingOddByte = -1;
        }
        if (IsOddByte(text[count - 1])) {
            AppendUtf16(m_output, text, count - 1, big);
            m_pendingOddByte = static_cast<int>(text[count - 1] - kOddByteBase);
        } else {
            AppendUtf16(m_output, text, count, big);
        }
        break;
    }
    }
    if (m_output.size() >= kOutputFlushBytes)
        FlushOutput();
    return !m_writeError;
}

bool CTextFile::WriteString(LPCWSTR text)
{
    return text && Write(text, static_cast<int>(std::wcslen(text)));
}

bool CTextFile::FlushOutput()
{
    if (m_output.empty())
        return !m_writeError;
    if (m_writer) {
        if (!m_writer->Write(m_output.data(), m_output.size()) && !m_writeError) {
            m_writeError = true;
            m_error = GetLastError();
        }
    } else if (m_stream) {
        if ((std::fwrite(m_output.data(), 1, m_output.size(), m_stream) != m_output.size() ||
             std::fflush(m_stream) != 0) &&
            !m_writeError) {
            m_writeError = true;
            m_error = ErrorFromErrno(errno);
        }
    }
    m_written += m_output.size();
    m_output.clear();
    return !m_writeError;
}

std::uint64_t CTextFile::GetPosition() const
{
    if (m_writer)
        return m_written + m_output.size();
    if (!m_stream)
        return 0;
    const __int64 at = _ftelli64(m_stream);
    return (at < 0 ? 0 : static_cast<std::uint64_t>(at)) + m_output.size();
}

std::uint64_t CTextFile::Seek(std::int64_t offset, int origin)
{
    if (!m_stream || m_mode == kTextFileAppend)
        return GetPosition();
    _fseeki64(m_stream, offset, origin);
    ResetReadState();
    return GetPosition();
}

void CTextFile::SeekToBegin()
{
    Seek(0, SEEK_SET);
}

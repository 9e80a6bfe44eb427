// Loading a compared file into a buffer and saving it back.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/FileApi.h"
#include "platform/base/TempFiles.h"
#include "platform/base/WinError.h"
#include "settings/AppServices.h"
#include "settings/FileHelpers.h"
#include "text/BaseTextBuffer.h"
#include "text/TextBufferServices.h"
#include "text/TextFile.h"

namespace {

// A block's characters are counted straight after it is decoded: at four bytes a
// character, the block's text then still lies in the processor's own cache.
constexpr UINT kLoadBlockBytes = 0x40000;
const wchar_t kBinaryPlaceholder[] =
    L"Error: Currently, Dyvex doesn't support the file type, you can filter it in Folder View.";

// The message of a save that the system refused. The usual texts stay where they say
// what happened (the folder refused us, or another program holds the file); for every
// other error the user is told what the system said, such as a full disk or a missing
// folder.
CString SaveFailureMessage(DWORD error, bool opening)
{
    if (opening && error == ERROR_ACCESS_DENIED)
        return L"Cannot save file to the target folder, please check user permission.";
    const CString reason = dyvex::DescribeSaveError(error);
    if (reason.IsEmpty()) {
        return opening ? CString(L"Cannot save file to the target folder, please check user permission.")
                       : CString(L"Cannot save the file 3, please check if the file is used by other application or not.");
    }
    return (opening ? CString(L"Cannot save file to the target folder: ") : CString(L"Cannot save the file: ")) +
           reason + L".";
}

// The first CR or LF of text[from, limit), or limit; four characters at a time where
// the processor compares them together, after the first few one by one: many lines
// (blank ones, lone braces) end before a group of four would be loaded.
std::size_t FindLineEndChar(const wchar_t* text, std::size_t from, std::size_t limit)
{
    std::size_t at = from;
    constexpr std::size_t kCharsOneByOne = 4;
    for (const std::size_t stop = std::min(limit, from + kCharsOneByOne); at < stop; ++at)
        if (text[at] == L'\r' || text[at] == L'\n')
            return at;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const __m128i cr = _mm_set1_epi32(L'\r');
    const __m128i lf = _mm_set1_epi32(L'\n');
    for (; at + 4 <= limit; at += 4) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(chars, cr), _mm_cmpeq_epi32(chars, lf)));
        if (mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 4;
    }
#endif
    while (at < limit && text[at] != L'\r' && text[at] != L'\n')
        ++at;
    return at;
}

#if defined(__SSE2__)
// The CR (in cr) and LF (in lf) among the 16 characters at text, one bit a character.
void LineEndMasks(const wchar_t* text, unsigned& cr, unsigned& lf)
{
    const __m128i crs = _mm_set1_epi32(L'\r');
    const __m128i lfs = _mm_set1_epi32(L'\n');
    __m128i chars[4];
    for (int k = 0; k < 4; ++k)
        chars[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 4 * k));
    auto mask = [&](__m128i wanted) {
        const __m128i low = _mm_packs_epi32(_mm_cmpeq_epi32(chars[0], wanted), _mm_cmpeq_epi32(chars[1], wanted));
        const __m128i high = _mm_packs_epi32(_mm_cmpeq_epi32(chars[2], wanted), _mm_cmpeq_epi32(chars[3], wanted));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    };
    cr = mask(crs);
    lf = mask(lfs);
}
#endif

bool IsCrLfAt(const wchar_t* text, std::size_t at, std::size_t count)
{
    return text[at] == L'\r' && at + 1 < count && text[at + 1] == L'\n';
}

// The lines a text will make: one a line end of its most frequent kind, and the last.
// Counted over the whole text, not guessed from a sample, so that the records are
// allocated once at their size: a file whose lines the loader cuts, or whose line ends
// are mixed, grows the store past it (see SplitLoadedText). Each block is counted as it
// is decoded, while its characters are still in the cache.
struct TLineEndCount {
    std::size_t lf = 0;
    std::size_t cr = 0;

    void Add(const wchar_t* text, std::size_t count)
    {
        std::size_t i = 0, l = 0, c = 0;
#if defined(__SSE2__)
        static_assert(sizeof(wchar_t) == 4);
        // Sixteen characters a step, each lane of the sums counting down by one for a
        // match; a lane counts at most a quarter of a run, which never reaches 2^31.
        const __m128i lfs = _mm_set1_epi32(L'\n');
        const __m128i crs = _mm_set1_epi32(L'\r');
        constexpr std::size_t kRun = std::size_t{1} << 28;
        while (i + 16 <= count) {
            __m128i lfSum = _mm_setzero_si128(), crSum = _mm_setzero_si128();
            for (const std::size_t stop = i + std::min(kRun, (count - i) & ~std::size_t{15}); i < stop; i += 16) {
                const __m128i* from = reinterpret_cast<const __m128i*>(text + i);
                for (int k = 0; k < 4; ++k) {
                    const __m128i chars = _mm_loadu_si128(from + k);
                    lfSum = _mm_add_epi32(lfSum, _mm_cmpeq_epi32(chars, lfs));
                    crSum = _mm_add_epi32(crSum, _mm_cmpeq_epi32(chars, crs));
                }
            }
            alignas(16) std::int32_t lanes[2][4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), lfSum);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), crSum);
            for (int k = 0; k < 4; ++k) {
                l += static_cast<std::size_t>(-static_cast<std::int64_t>(lanes[0][k]));
                c += static_cast<std::size_t>(-static_cast<std::int64_t>(lanes[1][k]));
            }
        }
#endif
        for (; i < count; ++i) {
            l += text[i] == L'\n';
            c += text[i] == L'\r';
        }
        lf += l;
        cr += c;
    }
    std::size_t Lines() const { return std::max(lf, cr) + 1; }
};

// Makes the lines of a decoded text (count characters, a writable place after them),
// which the lines then show. A line cut at the length limit is left without
// terminator (see RepackLoadedLines).
void SplitLoadedText(TLoadedFile& file, wchar_t* text, std::size_t count, TLineEndStyle style, int maxLineLength,
                     TLineEndStyle defaultStyle)
{
    std::vector<CLineInfo>& lines = file.lines;
    // The style comes from the first line end of the file, wherever it lies: a sample
    // of the first block would miss it when the first line is longer than the block,
    // and saving an unedited file must give back the bytes it was read from. Until it
    // is found nothing but ordinary characters have been read, so deciding late
    // changes no line already made.
    bool decided = style != kLineEndAuto;
    bool pendingCr = false; // an undecided CR whose successor is not read yet
    if (decided)
        file.lineEndStyle = DetectLineEndStyle(nullptr, nullptr, style, defaultStyle);
    std::wstring_view lineEnd = CBaseTextBuffer::LineEndOfStyle(file.lineEndStyle);

    // The line being read is the run [lineStart, lineStart + lineLength) of the text,
    // the characters of a line end matched so far included.
    std::size_t lineStart = 0;
    int lineLength = 0;
    std::size_t matched = 0; // characters of the line-end string matched so far
    // Ends the line with its first keep characters. Where the character after them is
    // one of its line end, now read, it becomes the terminator and the line shows the
    // text; a line cut at the length limit is followed by its own continuation and has
    // no terminator until the lines move to a store of their own (ReadTextFile).
    auto endLine = [&](int keep, bool noLineEnd, std::size_t next, std::uint16_t ownEnd = 0) {
        // Past the room counted beforehand, by eighths: growing moves every record.
        if (lines.size() == lines.capacity())
            lines.reserve(lines.size() + lines.size() / 8 + 16);
        CLineInfo& line = lines.emplace_back();
        line.m_dwFlags = ownEnd;
        wchar_t* chars = text + lineStart;
        if (noLineEnd)
            line.m_dwFlags |= kLineNoLineEnd;
        else
            chars[keep] = 0;
        line.SetView(chars, keep);
        lineStart = next;
        lineLength = 0;
        matched = 0;
    };
    // The line ending now is the first whose end differs: it is the line the question
    // names, not the one after it.
    auto markInconsistent = [&]() {
        if (file.lineEndsConsistent) {
            file.firstInconsistentLine = static_cast<int>(lines.size());
            file.lineEndsConsistent = false;
        }
    };
    auto take = [&](wchar_t c, std::size_t at) {
        if (c == lineEnd[matched]) {
            ++lineLength;
            if (++matched == lineEnd.size())
                endLine(lineLength - static_cast<int>(matched), false, at + 1);
        } else if (matched > 0) {
            // The CR of a CR LF file without its LF: a line end of its own. The
            // character after it is read afresh: it may begin the next line end.
            markInconsistent();
            endLine(lineLength - static_cast<int>(matched), false, at, kLineOwnEndCr);
            lineLength = 1;
            matched = c == lineEnd[0] ? 1 : 0;
        } else if (c == L'\r' || c == L'\n') {
            // A lone CR or LF of another style (a CR LF is taken whole before it gets
            // here): the line keeps the line end it has in the file.
            markInconsistent();
            endLine(lineLength, false, at + 1, c == L'\r' ? kLineOwnEndCr : kLineOwnEndLf);
        } else {
            ++lineLength;
        }
        // Cut a long line, but never between the characters of a line end: a CR
        // cut off from its LF would come back as CR CR LF.
        if (matched == 0 && lineLength >= maxLineLength) {
            endLine(lineLength, true, at + 1);
            file.hasCutLines = true;
        }
    };
    auto decide = [&](TLineEndStyle found) {
        file.lineEndStyle = DetectLineEndStyle(nullptr, nullptr, found, defaultStyle);
        lineEnd = CBaseTextBuffer::LineEndOfStyle(file.lineEndStyle);
        decided = true;
    };
    for (std::size_t n = 0; n < count; ++n) {
#if defined(__SSE2__)
        // A file of LF or of CR LF line ends, 16 characters at a time: each line end
        // among them ends its line. A group with another line end in it (a lone CR or
        // LF, a CR whose LF lies in the next group), or one in which a line could reach
        // the length where it is cut, is left to the paths below.
        const bool unixEnds = lineEnd == L"\n";
        if (decided && matched == 0 && (unixEnds || lineEnd == L"\r\n")) {
            const std::size_t endChars = unixEnds ? 1 : 2;
            while (n + 16 <= count && lineLength + 16 < maxLineLength - 1) {
                unsigned cr = 0, lf = 0;
                LineEndMasks(text + n, cr, lf);
                if (unixEnds ? cr != 0 : (cr << 1) != lf)
                    break;
                const std::size_t group = n;
                for (; lf != 0; lf &= lf - 1) {
                    const std::size_t at = group + static_cast<std::size_t>(__builtin_ctz(lf));
                    endLine(lineLength + static_cast<int>(at + 1 - endChars - n), false, at + 1);
                    n = at + 1;
                }
                lineLength += static_cast<int>(group + 16 - n);
                n = group + 16;
            }
            if (n == count)
                break;
        }
#endif
        // Between line ends every character but CR and LF is simply part of the line:
        // a run of them is passed at once, stopping short of the length where a long
        // line is cut, which the character-wise path below then handles. 0 characters
        // of the file are text like any other.
        if (decided && matched == 0) {
            const int room = maxLineLength - 1 - lineLength;
            const std::size_t limit = room > 0 ? std::min(count, n + static_cast<std::size_t>(room)) : n;
            const std::size_t stop = FindLineEndChar(text, n, limit);
            lineLength += static_cast<int>(stop - n);
            n = stop;
            if (n == count)
                break;
            // The file's own line end, whole: the line ends here, as the character-wise
            // path would end it.
            if (stop < limit && text[n] == lineEnd[0] && !(lineEnd == L"\r" && IsCrLfAt(text, n, count)) &&
                (lineEnd.size() == 1 || (n + 1 < count && text[n + 1] == lineEnd[1]))) {
                n += lineEnd.size() - 1;
                endLine(lineLength, false, n + 1);
                continue;
            }
        }
        const wchar_t c = text[n];
        // A CR LF in a file of LF or of CR line ends is one line end, the line's own: read
        // as two, it would add an empty line the file does not hold.
        if (decided && matched == 0 && lineEnd != L"\r\n" && IsCrLfAt(text, n, count)) {
            markInconsistent();
            endLine(lineLength, false, n + 2, kLineOwnEndCrLf);
            ++n;
            continue;
        }
        if (!decided) {
            if (pendingCr) {
                decide(c == L'\n' ? kLineEndDos : kLineEndMac);
                take(L'\r', n - 1);
            } else if (c == L'\r') {
                pendingCr = true;
                continue;
            } else if (c == L'\n') {
                decide(kLineEndUnix);
            }
        }
        take(c, n);
    }
    if (!decided) {
        // A CR as the very last character is a line end of its own; a file without
        // any line end takes the default style.
        decide(pendingCr ? kLineEndMac : kLineEndAuto);
        if (pendingCr)
            take(L'\r', count - 1);
    }
    // The last line, with any part of a line end it closes on; the store holds a place
    // for its terminator.
    endLine(lineLength, false, count);
}

// Copies the characters of every line, each terminated, into a new store the lines
// then show, and returns it; the store they showed before may go.
std::unique_ptr<wchar_t[]> RepackLoadedLines(std::vector<CLineInfo>& lines)
{
    std::size_t total = 0;
    for (const CLineInfo& line : lines)
        total += static_cast<std::size_t>(line.GetLength()) + 1;
    std::unique_ptr<wchar_t[]> store = std::make_unique_for_overwrite<wchar_t[]>(total);
    wchar_t* at = store.get();
    for (CLineInfo& line : lines) {
        const int length = line.GetLength();
        std::copy(line.GetText(), line.GetText() + length, at);
        at[length] = 0;
        line.SetView(at, length);
        at += length + 1;
    }
    return store;
}

} // namespace

TLoadedFile ReadTextFile(LPCWSTR path, TLineEndStyle style, const TTextBufferOptions& options)
{
    TLoadedFile loaded;
    loaded.lineEndStyle = options.defaultLineEndStyle;
    const DWORD attributes = path && *path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return loaded;
    loaded.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    CTextFile file;
    if (!file.Open(path, kTextFileRead))
        return loaded;
    loaded.encoding = file.GetEncoding();
    if (file.GetFileSize() == 0) {
        loaded.outcome = TLoadedFile::kEmptyFile;
        return loaded;
    }
    if (file.GetEncoding() == kEncodingBinary) {
        loaded.outcome = TLoadedFile::kBinaryFile;
        return loaded;
    }

    // The whole text is decoded into one store, which the lines then show: a line end
    // found becomes the terminator of the line before it, so most lines need no
    // characters of their own. No byte gives more than one character, so the file's
    // size bounds the store; each read asks for no more than the room left, and a file
    // that grew since it was measured grows the store, which no line shows yet.
    const UINT blockBytes = static_cast<UINT>(std::min<std::uint64_t>(file.GetFileSize(), kLoadBlockBytes));
    const bool wide = file.GetEncoding() == kEncodingUtf16LE || file.GetEncoding() == kEncodingUtf16BE;
    constexpr std::size_t kSpare = 128; // above the bound: the read that finds the end
    constexpr std::size_t kReadSlack = 16; // a read of n bytes gives at most n + 4 characters
    std::size_t storeSize =
        static_cast<std::size_t>(wide ? file.GetFileSize() / 2 + 1 : file.GetFileSize()) + kSpare;
    std::unique_ptr<wchar_t[]> store = std::make_unique_for_overwrite<wchar_t[]>(storeSize);
    std::size_t textChars = 0;
    TLineEndCount lineEnds;
    for (;;) {
        if (storeSize - textChars < kSpare / 2) {
            const std::size_t grown = storeSize + std::max<std::size_t>(storeSize, blockBytes);
            std::unique_ptr<wchar_t[]> larger = std::make_unique_for_overwrite<wchar_t[]>(grown);
            std::copy(store.get(), store.get() + textChars, larger.get());
            store = std::move(larger);
            storeSize = grown;
        }
        const std::size_t request = std::min<std::size_t>(blockBytes, storeSize - textChars - kReadSlack);
        const int blockChars = file.ReadBlockTo(store.get() + textChars, static_cast<UINT>(request));
        if (file.NeedsReadAgain()) {
            // Read as UTF-8 up to a byte that showed the file is not: once more as ANSI.
            file.ReadAgain();
            textChars = 0;
            lineEnds = TLineEndCount();
            continue;
        }
        if (blockChars == 0)
            break;
        lineEnds.Add(store.get() + textChars, static_cast<std::size_t>(blockChars));
        textChars += static_cast<std::size_t>(blockChars);
    }
    // The bytes read are not needed any more: their room goes back before the line
    // records are made.
    file.Close();
    // Settled only by the text read.
    loaded.encoding = file.GetEncoding();
    if (textChars == 0) {
        // Nothing but a byte-order mark is an empty text, which saves back as its mark.
        const bool markOnly = GetBomLength(file.GetEncoding()) > 0 &&
                              file.GetFileSize() == static_cast<std::uint64_t>(GetBomLength(file.GetEncoding()));
        loaded.outcome = markOnly ? TLoadedFile::kMarkOnly : TLoadedFile::kUnreadable;
        return loaded;
    }
    store[textChars] = 0;

    const int maxLineLength = std::max(options.maxLineLength, 1);
    loaded.lines.reserve(lineEnds.Lines());
    SplitLoadedText(loaded, store.get(), textChars, style, maxLineLength, options.defaultLineEndStyle);
    // A line cut at the length limit has no place for its terminator in the decoded
    // text: the lines then move to a store of their characters, each terminated.
    loaded.store = loaded.hasCutLines ? RepackLoadedLines(loaded.lines) : std::move(store);
    loaded.outcome = TLoadedFile::kText;
    return loaded;
}

bool CBaseTextBuffer::LoadFromFile(LPCWSTR path, TLineEndStyle style)
{
    return LoadInBlocks(path, style);
}

bool CBaseTextBuffer::LoadInBlocks(LPCWSTR path, TLineEndStyle style)
{
    // What the buffer showed goes before the new text is read, so that the two are
    // never held at once.
    ClearLines();
    m_screenLines.clear();
    const TTextBufferOptions options = GetTextBufferOptions();
    return AdoptLoadedFile(path, ReadTextFile(path, style, options), options);
}

bool CBaseTextBuffer::AdoptLoadedFile(LPCWSTR path, TLoadedFile&& file, const TTextBufferOptions& options)
{
    // Whatever the outcome, nothing of an earlier file stays behind.
    ClearLines();
    m_screenLines.clear();
    m_bLineEndsConsistent = true;
    m_nFirstInconsistentLine = -1;
    m_bHasCutLines = false;
    m_bBinary = false;

    switch (file.outcome) {
    case TLoadedFile::kNoFile:
        return false;
    case TLoadedFile::kEmptyFile:
        UpdateViews(nullptr, nullptr, kUpdateAll, CPoint(0, 0), -1);
        m_bReadOnly = file.readOnly;
        m_bModified = false;
        return true;
    case TLoadedFile::kBinaryFile:
        InsertLine(kBinaryPlaceholder, -1, -1, false);
        m_bBinary = true;
        m_bReadOnly = true;
        m_bModified = false;
        return true;
    case TLoadedFile::kMarkOnly:
        m_nEncoding = file.encoding;
        UpdateViews(nullptr, nullptr, kUpdateAll, CPoint(0, 0), -1);
        m_bReadOnly = file.readOnly;
        m_bModified = false;
        return true;
    case TLoadedFile::kUnreadable: {
        CString message;
        message.Format(L"Cannot read file %s.", path);
        dyvex::AppMessageBox(message, MB_OK);
        return false;
    }
    case TLoadedFile::kText:
        break;
    }

    m_lines = std::move(file.lines);
    ForgetLineOwners();
    m_loadedText = std::move(file.store);
    m_nLineEndStyle = file.lineEndStyle;
    m_bLineEndsConsistent = file.lineEndsConsistent;
    m_nFirstInconsistentLine = file.firstInconsistentLine;
    m_bHasCutLines = file.hasCutLines;

    if (options.showLineEndWarning && !m_bLineEndsConsistent && m_nFirstInconsistentLine >= 0) {
        if (ILineEndWarning* warning = GetLineEndWarning()) {
            TLineEndStyle chosen = m_nLineEndStyle;
            // The user counts the lines of the file, where a cut line is still one.
            const int fileLine = TextLineToFileLine(m_nFirstInconsistentLine) + 1;
            if (warning->AskToNormalize(path, fileLine, m_nLineEndStyle, chosen) == 1) {
                m_nLineEndStyle = chosen;
                SetModified(true);
            }
        }
    }

    m_nEncoding = file.encoding;
    UpdateViews(nullptr, nullptr, kUpdateAll, CPoint(0, 0), -1);
    m_bReadOnly = file.readOnly;
    m_bModified = false;
    m_screenLines.clear();
    return true;
}

bool IsWorthAWorker(LPCWSTR path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!path || !*path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return false;
    const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return size >= kLeastBytesForALoadWorker;
}

CBackgroundFileLoad::CBackgroundFileLoad(CBaseTextBuffer& buffer, LPCWSTR path, TLineEndStyle style)
    : m_buffer(buffer), m_path(path), m_style(style), m_options(GetTextBufferOptions())
{
    // A small file is read before the thread that would read it could have started.
    if (!IsWorthAWorker(path)) {
        m_file = ReadTextFile(m_path, m_style, m_options);
        return;
    }
    try {
        m_worker = std::thread([this] {
            try {
                m_file = ReadTextFile(m_path, m_style, m_options);
            } catch (...) {
                m_failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the file is read here, before the caller goes on.
        m_file = ReadTextFile(m_path, m_style, m_options);
    }
}

CBackgroundFileLoad::~CBackgroundFileLoad()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool CBackgroundFileLoad::Finish()
{
    if (m_worker.joinable())
        m_worker.join();
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    return m_buffer.AdoptLoadedFile(m_path, std::move(m_file), m_options);
}

bool CBaseTextBuffer::SaveToFile(LPCWSTR path, TLineEndStyle style, bool markSaved)
{
    if (!path || !*path) {
        dyvex::AppMessageBox(L"The file name is invalid, please reset it.", MB_OK);
        return false;
    }
    // The placeholder line of a file that is no text must never replace that file.
    if (m_bBinary)
        return false;

    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        if (!m_bReadOnly) {
            dyvex::AppMessageBox(L"Cannot save the file 2, please check if the file is used by other application or not.",
                          MB_OK);
            return false;
        }
        if (dyvex::AppMessageBox(L"The file is read-only, do you want to overwrite it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }

    // The new text goes to a file beside the target and replaces it only once it is
    // complete on disk, keeping the target's permissions (read-only stays read-only).
    CTextFile file;
    if (!file.Open(path, kTextFileWrite)) {
        dyvex::AppMessageBox(SaveFailureMessage(file.GetError(), true), MB_OK);
        return false;
    }
    file.WriteBom(m_nEncoding);
    file.SetEncoding(kEncodingUtf16LE);
    const std::wstring_view lineEnd(GetLineEndString(style));
    const int count = GetTextLineCount();
    // The lines of a merged or edited text lie anywhere in memory: the text of a line a
    // few ahead is asked for while this one is converted.
    constexpr int kLinesAhead = 24;
    for (int i = 0; i < count; ++i) {
        const CLineInfo& line = m_lines[static_cast<std::size_t>(i)];
        if (i + kLinesAhead < count)
            __builtin_prefetch(m_lines[static_cast<std::size_t>(i + kLinesAhead)].GetText());
        if (line.GetLength() > 0)
            file.Write(line.GetText(), line.GetLength());
        if (!(line.m_dwFlags & kLineNoLineEnd) && i + 1 < count)
            file.Write(lineEnd.data(), static_cast<int>(lineEnd.size()));
    }
    if (!file.Close()) {
        dyvex::AppMessageBox(SaveFailureMessage(file.GetError(), false), MB_OK);
        return false;
    }

    if (markSaved) {
        SetModified(false);
        for (CLineInfo& line : m_lines) {
            if (line.m_dwFlags & kLineChanged)
                line.MarkSaved();
        }
        m_nSavedUndoPosition = m_nUndoPosition;
    }
    return true;
}

#include "folder/FolderContent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/base/Utf16.h"
#include "settings/AppSettings.h"

namespace {

// Closes on every path out. Follows a link, as the scan does for a link to a file; only
// regular files are read, and opening something else never waits.
class CFd {
public:
    explicit CFd(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~CFd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }
    bool IsRegular(struct stat& st) const { return m_fd >= 0 && fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode); }

private:
    int m_fd;
};

// Reads up to count bytes, retrying short reads; -1 on failure.
ssize_t ReadFull(int fd, char* buffer, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = read(fd, buffer + done, count - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    CFd fd(path);
    struct stat st {};
    if (!fd.IsRegular(st))
        return false;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    const ssize_t got = ReadFull(fd.Get(), bytes.data(), bytes.size());
    if (got < 0)
        return false;
    bytes.resize(static_cast<std::size_t>(got));
    // A file that grew since the stat is read to its end.
    char more[65536];
    for (;;) {
        const ssize_t extra = ReadFull(fd.Get(), more, sizeof more);
        if (extra < 0)
            return false;
        if (extra == 0)
            break;
        bytes.append(more, static_cast<std::size_t>(extra));
    }
    return true;
}

bool DecodeText(const std::string& bytes, std::wstring& text)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text = dyvex::FromUtf16LE(bytes.data(), bytes.size());
        return true;
    }
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
        text = dyvex::FromUtf16BE(bytes.data(), bytes.size());
        return true;
    }
    std::size_t start = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    // Without a mark, a zero byte in the first block says the file is not text.
    const std::size_t probe = std::min<std::size_t>(bytes.size(), 32768);
    if (std::memchr(bytes.data() + start, 0, probe > start ? probe - start : 0) != nullptr)
        return false;
    text = dyvex::FromUtf8(bytes.substr(start));
    return true;
}

bool IsLineBreak(wchar_t ch) { return ch == L'\n' || ch == L'\r'; }
bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\f' || ch == L'\v'; }

// The text as the ignore flags see it: with white space ignored every run of blanks
// is one separator and line ends are one "\n" (blank lines are kept apart from
// non-blank ones); with formatting ignored line breaks are blanks too.
std::wstring Normalise(const std::wstring& text, TIgnoreFlags ignore)
{
    const bool blanks = (ignore & (IGNORE_WHITE_SPACE | IGNORE_FORMATTING)) != 0;
    const bool breaks = (ignore & IGNORE_FORMATTING) != 0;
    const bool fold = (ignore & IGNORE_CASE) != 0;
    if (!blanks && !fold)
        return text;
    std::wstring out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t ch = text[i];
        if (blanks && (IsBlank(ch) || (breaks && IsLineBreak(ch)))) {
            pendingBlank = true;
            continue;
        }
        if (blanks && IsLineBreak(ch)) {
            if (ch == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            // Blanks at a line's end are not a difference.
            pendingBlank = false;
            out += L'\n';
            continue;
        }
        if (pendingBlank && !out.empty() && out.back() != L'\n')
            out += L' ';
        pendingBlank = false;
        out += fold ? static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch))) : ch;
    }
    if (blanks) {
        // The end of the last line and blank lines at the end do not count.
        while (!out.empty() && out.back() == L'\n')
            out.pop_back();
    }
    return out;
}

bool ReadLinkText(const CString& path, std::string& target)
{
    const std::string native = dyvex::PathToNative(path);
    std::vector<char> buffer(4096);
    const ssize_t got = readlink(native.c_str(), buffer.data(), buffer.size());
    if (got < 0)
        return false;
    target.assign(buffer.data(), static_cast<std::size_t>(got));
    return true;
}

} // namespace

TFolderCompareOptions TFolderCompareOptions::FromSettings(const CAppSettings* settings)
{
    TFolderCompareOptions options;
    if (settings == nullptr)
        return options;
    options.flags = FOLDER_COMPARE_NAME;
    if (settings->GICFZ)
        options.flags |= FOLDER_COMPARE_SIZE;
    if (settings->GICFT)
        options.flags |= FOLDER_COMPARE_TIME;
    if (settings->GICFB)
        options.flags |= FOLDER_COMPARE_BYTES;
    options.textUnderIgnoreOptions = settings->EnableIgnoreForFolder != 0;
    options.ignore = static_cast<TIgnoreFlags>(settings->GIO);
    return options;
}

TEntityState IsBinaryEqualFile(LPCWSTR left, LPCWSTR right)
{
    if (left == nullptr || right == nullptr || !*left || !*right)
        return kEntityStateDifferent;
    CFd a(dyvex::PathToNative(left));
    CFd b(dyvex::PathToNative(right));
    struct stat sa {}, sb {};
    if (!a.IsRegular(sa) || !b.IsRegular(sb) || sa.st_size != sb.st_size)
        return kEntityStateDifferent;
    constexpr std::size_t kBlock = 1 << 16;
    // One buffer per thread for every test: the pass tests tens of thousands of small
    // pairs, and a fresh zeroed buffer each time costs more than reading them.
    static thread_local std::unique_ptr<char[]> buffer(new char[2 * kBlock]);
    for (;;) {
        const ssize_t ga = ReadFull(a.Get(), buffer.get(), kBlock);
        const ssize_t gb = ReadFull(b.Get(), buffer.get() + kBlock, kBlock);
        if (ga < 0 || gb < 0 || ga != gb)
            return kEntityStateDifferent;
        if (std::memcmp(buffer.get(), buffer.get() + kBlock, static_cast<std::size_t>(ga)) != 0)
            return kEntityStateDifferent;
        if (ga == 0)
            return kEntityStateSame;
    }
}

bool IsTextEqualFile(LPCWSTR left, LPCWSTR right, TIgnoreFlags ignore)
{
    if (left == nullptr || right == nullptr || !*left || !*right)
        return false;
    std::string leftBytes, rightBytes;
    if (!ReadWholeFile(dyvex::PathToNative(left), leftBytes) || !ReadWholeFile(dyvex::PathToNative(right), rightBytes))
        return false;
    std::wstring leftText, rightText;
    if (!DecodeText(leftBytes, leftText) || !DecodeText(rightBytes, rightText))
        return false;
    return Normalise(leftText, ignore) == Normalise(rightText, ignore);
}

TEntityState CompareFolderPair(const TFileItemInfo* left, const TFileItemInfo* right, const CString& leftPath,
                               const CString& rightPath, const TFolderCompareOptions& options)
{
    if (left == nullptr || right == nullptr)
        return kEntityStateIsolated;
    if (left->isDirectory && right->isDirectory)
        return kEntityStateSame;
    if (left->isDirectory != right->isDirectory)
        return kEntityStateDifferent;
    if (left->isSymbolicLink || right->isSymbolicLink) {
        if (left->isSymbolicLink != right->isSymbolicLink)
            return kEntityStateDifferent;
        std::string a, b;
        if (!ReadLinkText(leftPath, a) || !ReadLinkText(rightPath, b))
            return kEntityStateDifferent;
        return a == b ? kEntityStateSame : kEntityStateDifferent;
    }
    TEntityState result = kEntityStateSame;
    const TFolderCompareFlags flags = options.flags;
    if ((flags & FOLDER_COMPARE_NAME) && left->name.CompareNoCase(right->name) != 0)
        result = kEntityStateDifferent;
    if (result == kEntityStateSame && (flags & FOLDER_COMPARE_SIZE) && left->size != right->size)
        result = kEntityStateDifferent;
    bool decided = false;
    if (result == kEntityStateSame && (flags & FOLDER_COMPARE_TIME)) {
        // Equal times are taken as the same file without reading it; unequal ones make
        // the pair different, which the text test below may still overrule.
        if (left->modifiedTime != right->modifiedTime)
            result = kEntityStateDifferent;
        decided = true;
    }
    if (!decided && result == kEntityStateSame && (flags & FOLDER_COMPARE_BYTES))
        result = IsBinaryEqualFile(leftPath, rightPath);
    if (result != kEntityStateSame && options.textUnderIgnoreOptions && options.ignore != 0 &&
        IsTextEqualFile(leftPath, rightPath, options.ignore))
        result = kEntityStateSame;
    return result;
}

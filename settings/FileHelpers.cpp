/*
 * Answers questions about paths by asking the file system or by cutting text, and creates and
 * appends to files. GetPathType underlies both pair checks: GetPairCompareKind only derives a
 * compare kind, while ValidateComparePaths also asks the user and may rewrite the paths.
 * MakeTempFileName creates its file at once and, on request, enters it through AddTempFile in one
 * process-wide list, whose destructor deletes the files at exit. The template functions feed the
 * time-stamped paths; the size and wildcard functions stand alone.
 */
#include "settings/FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>

#include "platform/base/CrtFile.h"
#include "platform/base/FileApi.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"
#include "settings/AppServices.h"
#include "settings/TextEncoding.h"

int GetPathType(LPCWSTR path)
{
    if (!path || !*path)
        return 0;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 2;
}

HANDLE OpenFileForRead(LPCWSTR path, DWORD* attributes)
{
    const DWORD found = path && *path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    // Written before either failure return, so a caller can tell a missing path from one that
    // exists but could not be opened.
    if (attributes)
        *attributes = found;
    if (found == INVALID_FILE_ATTRIBUTES)
        return INVALID_HANDLE_VALUE;
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
}

TCompareKind GetPairCompareKind(LPCWSTR left, LPCWSTR right)
{
    const bool leftEmpty = !left || !*left;
    const bool rightEmpty = !right || !*right;
    if (leftEmpty && rightEmpty)
        return kCompareNone;
    const int leftType = GetPathType(left);
    const int rightType = GetPathType(right);
    if (leftType == 0 && rightType == 0)
        return kCompareNone;
    // No side is a file, but at least one is a folder. A folder beside a file passes on and is
    // judged by the file.
    if (leftType != 2 && rightType != 2)
        return kCompareFolders;
    // The type is tested first, so only a side that is a file gets its content sampled. One binary
    // side decides for the pair.
    if (leftType == 2 && GetFileEncodingType(left) == kEncodingBinary)
        return kCompareBinaryFiles;
    if (rightType == 2 && GetFileEncodingType(right) == kEncodingBinary)
        return kCompareBinaryFiles;
    return kCompareTextFiles;
}

namespace {

int LastSeparator(const CString& path)
{
    return path.ReverseFind(L'/');
}

// The text before the separator at index cut. A name right under the root keeps the
// root: the folder of "/a" is "/", not the empty (relative) path.
CString FolderBefore(const CString& path, int cut)
{
    return cut == 0 ? path.Left(1) : path.Left(cut);
}

// Stops at one character, so "/" and "//" both end as "/" and the root is not lost. " /a/b// "
// gives "/a/b".
CString TrimmedOfTrailingSeparators(const CString& path)
{
    CString trimmed = path;
    trimmed.Trim();
    int end = trimmed.GetLength();
    while (end > 1 && dyvex::IsPathSeparator(trimmed[end - 1]))
        --end;
    return trimmed.Left(end);
}

bool AskYes(LPCWSTR question)
{
    return dyvex::AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ReplaceByFolder(CString& path)
{
    path = SplitFolderAndFileName(path, nullptr);
}

} // namespace

// The path types are read once at the top, and every later decision uses them, even after a path
// was replaced. When the result is false, both paths and kind are as they came in, since each
// question is asked before anything is changed.
bool ValidateComparePaths(CString& left, CString& right, TCompareKind& kind, int* leftKind, int* rightKind)
{
    const int leftType = GetPathType(left);
    const int rightType = GetPathType(right);
    if (leftKind)
        *leftKind = leftType;
    if (rightKind)
        *rightKind = rightType;

    if (leftType == 1 || rightType == 1) {
        // One side is a folder and passes the loop untouched, so at most one message or question
        // appears for the other side.
        if (leftType != rightType) {
            struct Side {
                // A reference, so the replacement below reaches the caller's string.
                CString& path;
                int type;
                LPCWSTR missing;
                LPCWSTR isFile;
            } sides[] = {
                {left, leftType, L"The left folder doesn't exist, please check the folder name.",
                 L"The left is a file name, do you want to compare the containing folder?"},
                {right, rightType, L"The right folder doesn't exist, please check the folder name.",
                 L"The right is a file name, do you want to compare the containing folder?"},
            };
            for (Side& side : sides) {
                // A folder against an empty side is a valid pair.
                if (side.path.IsEmpty())
                    continue;
                if (side.type == 0) {
                    dyvex::AppMessageBox(side.missing, MB_OK);
                    return false;
                }
                if (side.type == 2) {
                    if (!AskYes(side.isFile))
                        return false;
                    ReplaceByFolder(side.path);
                }
            }
        }
        // A folder on either side forces a folder compare, whatever kind the caller asked for.
        kind = kCompareFolders;
    }

    if (leftType != 0 || rightType != 0) {
        // This serves a folder compare asked for with no folder given. If the block above has run,
        // one type is still 1, so none of these branches matches and the user is not asked twice.
        if (kind == kCompareFolders) {
            // One question covers both sides, and both are replaced together.
            if (leftType == 2 && rightType == 2) {
                if (!AskYes(L"The both are file name, do you want to compare the containing folder?"))
                    return false;
                if (!left.IsEmpty())
                    ReplaceByFolder(left);
                if (!right.IsEmpty())
                    ReplaceByFolder(right);
            } else if (leftType == 2 && rightType == 0) {
                if (!AskYes(L"The left is a file name, do you want to compare the containing folder?"))
                    return false;
                ReplaceByFolder(left);
            } else if (leftType == 0 && rightType == 2) {
                if (!AskYes(L"The right is a file name, do you want to compare the containing folder?"))
                    return false;
                ReplaceByFolder(right);
            }
        }
        // One existing side is enough: a file beside a missing or empty path passes without a
        // message.
        return true;
    }

    if (!left.IsEmpty() && !right.IsEmpty())
        dyvex::AppMessageBox(L"The left and right files don't exist, please check the file name.", MB_OK);
    else if (left.IsEmpty())
        dyvex::AppMessageBox(L"The right file doesn't exist, please check the file name.", MB_OK);
    else
        dyvex::AppMessageBox(L"The left file doesn't exist, please check the file name.", MB_OK);
    return false;
}

// The result points into path, so it lives only as long as that text. "/a/b" gives "b", and "/a/"
// gives an empty string, not null.
LPCWSTR GetFileNamePart(LPCWSTR path)
{
    if (!path || !*path)
        return nullptr;
    LPCWSTR name = path;
    for (LPCWSTR p = path; *p; ++p) {
        if (dyvex::IsPathSeparator(*p))
            name = p + 1;
    }
    return name;
}

CString SplitFolderAndFileName(LPCWSTR path, CString* fileName)
{
    // Works on a copy, so fileName may be the very string that path points into. "/a/b.txt" splits
    // into "/a" and "b.txt".
    const CString text(path);
    const int cut = LastSeparator(text);
    if (cut < 0)
        return CString();
    if (fileName)
        *fileName = text.Mid(cut + 1);
    return FolderBefore(text, cut);
}

CString GetParentFolderPath(const CString& path)
{
    const CString trimmed = TrimmedOfTrailingSeparators(path);
    const int cut = LastSeparator(trimmed);
    // A path without a separator, or of one character, comes back trimmed but uncut. "/a/b/" gives
    // "/a", "/a" gives "/", and "/" stays "/".
    if (cut < 0 || trimmed.GetLength() == 1)
        return trimmed;
    return FolderBefore(trimmed, cut);
}

CString GetFileNameFromPath(const CString& path)
{
    const CString trimmed = TrimmedOfTrailingSeparators(path);
    const int cut = LastSeparator(trimmed);
    // The root has no name: "/" gives an empty string.
    return cut < 0 ? trimmed : trimmed.Mid(cut + 1);
}

void GetFileExtension(LPCWSTR path, CString& extension)
{
    if (!path)
        return;
    const CString text(path);
    const int dot = text.ReverseFind(L'.');
    // A dot at index 0 does not start an extension, so ".profile" leaves the caller's value alone.
    // "a.tar.gz" gives "gz", and "a." gives an empty extension.
    if (dot <= 0)
        return;
    extension = text.Mid(dot + 1);
}

// Separators are replaced too, so this is for a bare name and not a whole path: with "_", "a/b:c"
// becomes "a_b_c".
void ReplaceInvalidFileNameChars(CString& text, wchar_t replacement)
{
    for (wchar_t invalid : std::wstring_view(L"\\/:*?\"<>|"))
        text.Replace(invalid, replacement);
}

int GoUpOneFolder(CString& path)
{
    if (path.IsEmpty())
        return 0;
    path.Trim();
    // A text of blanks only was emptied by the trim, which counts as a change.
    if (path.IsEmpty())
        return 1;
    // Taken after the trim, so removing outer blanks alone does not make the result 1.
    const CString before = path;
    // The root of the file system has no parent.
    if (path.GetLength() == 1 && dyvex::IsPathSeparator(path[0]))
        return 0;
    // Without this, the cut would only remove the trailing separator: "/a/b/" must become "/a",
    // not "/a/b".
    if (dyvex::IsPathSeparator(path[path.GetLength() - 1]))
        path.Truncate(path.GetLength() - 1);
    const int cut = path.ReverseFind(L'/');
    if (cut >= 0)
        path = FolderBefore(path, cut);
    return path != before ? 1 : 0;
}

namespace {

// Holds the names to delete and does so in its destructor. The lock keeps appends through
// AddTempFile from colliding.
struct TempFileList {
    std::mutex lock;
    CStringArray paths;

    ~TempFileList()
    {
        for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
            const std::string native = dyvex::PathToNative(paths[i]);
            struct stat status;
            // Deleted as a file: a folder stays, and a link goes without its target.
            if (::lstat(native.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
                ::unlink(native.c_str());
        }
    }
};

TempFileList& TheTempFileList()
{
    // Built on first use and destroyed at normal process exit, which is when the files go. A
    // process that aborts runs no such destructor and leaves them behind.
    static TempFileList list;
    return list;
}

unsigned NextTempNumber()
{
    // Each thread seeds its own generator once, so draws need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<unsigned>(0, 999)(generator);
}

} // namespace

CStringArray& GetTempFileList()
{
    return TheTempFileList().paths;
}

// Only records the name. A path entered twice does no harm, because the second pass finds no file
// and skips it.
void AddTempFile(const CString& path)
{
    TempFileList& list = TheTempFileList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.paths.Add(path);
}

// Creates the file as well as the name, and leaves it empty and closed. An empty result means no
// folder, a failed creation or no free name after the last attempt.
CString MakeTempFileName(LPCWSTR prefix, LPCWSTR extension, bool registerForDelete, int count)
{
    // A name that is not deleted at exit must outlive the process: the private folder
    // goes with it, so such a name is made in the user's lasting folder instead.
    const CString folder = registerForDelete ? dyvex::GetPrivateTempFolder() : dyvex::GetLastingTempFolder();
    if (folder.IsEmpty())
        return CString();
    // A given extension is appended as it stands, so it must bring its own dot.
    const CString ext = extension && *extension ? CString(extension) : CString(L".tmp");
    // The numbers are kept for the name's shape; exclusive creation is what makes the
    // name ours. A name taken already just means another draw, and after many draws
    // one number more.
    constexpr int kDrawsPerLength = 64;
    for (int attempt = 0; attempt < 16 * kDrawsPerLength; ++attempt) {
        CString name = folder;
        if (prefix)
            name += prefix;
        // Attempts 0 to 63 use count numbers, 64 to 127 one more, and so on up to 15 more. A
        // negative count is taken as 0. The numbers are not padded: 7 and 12 give "712".
        const int numbers = std::max(count, 0) + attempt / kDrawsPerLength;
        for (int i = 0; i < numbers; ++i)
            name.AppendFormat(L"%u", NextTempNumber());
        name += ext;
        const std::string native = dyvex::PathToNative(name);
        // O_EXCL joins the test for an existing name and the creation in one step, so two
        // processes cannot both obtain the same file.
        const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another draw. Other errors, such as a folder without
            // write permission, would come back each time, so they end the search at once.
            if (errno == EEXIST)
                continue;
            return CString();
        }
        ::close(fd);
        // Entered only after the creation succeeded, so a file that already stood under a drawn
        // name is not put up for deletion.
        if (registerForDelete)
            AddTempFile(name);
        return name;
    }
    return CString();
}

CString ExpandFileNameTemplate(LPCWSTR fileNameTemplate, const CTime& time)
{
    CString result;
    if (!fileNameTemplate)
        return result;
    for (LPCWSTR p = fileNameTemplate; *p; ++p) {
        if (*p != L'%') {
            result += *p;
            continue;
        }
        // Steps to the letter after the percent sign. An unknown letter falls to the default and
        // is copied, so "%%" gives "%".
        ++p;
        switch (*p) {
        // p stands on the terminator here. Returning at once matters, because the loop's own step
        // would move past the end of the text.
        case 0:
            return result;
        case L'Y':
            // The numbers are not padded, so neighbouring fields can run together: "%D%M" gives
            // "111" for both 1 November and 11 January. A separator in the template keeps them
            // apart.
            result.AppendFormat(L"%d", time.GetYear());
            break;
        case L'M':
            result.AppendFormat(L"%d", time.GetMonth());
            break;
        case L'D':
            result.AppendFormat(L"%d", time.GetDay());
            break;
        case L'h':
            result.AppendFormat(L"%d", time.GetHour());
            break;
        case L'm':
            result.AppendFormat(L"%d", time.GetMinute());
            break;
        case L's':
            result.AppendFormat(L"%d", time.GetSecond());
            break;
        default:
            result += *p;
            break;
        }
    }
    return result;
}

CString ExpandFileNameTemplate(LPCWSTR fileNameTemplate)
{
    return ExpandFileNameTemplate(fileNameTemplate, CTime::GetCurrentTime());
}

CString BuildTimeStampedFilePath(LPCWSTR folder, LPCWSTR fileNameTemplate, LPCWSTR extension, const CTime& time)
{
    CString path(folder);
    path.Trim();
    // An empty folder gets no "/", which would turn a relative name into one under the root.
    if (!path.IsEmpty() && !dyvex::IsPathSeparator(path[path.GetLength() - 1]))
        path += L'/';
    path += ExpandFileNameTemplate(fileNameTemplate, time);
    if (extension)
        path += extension;
    return path;
}

CString BuildTimeStampedFilePath(LPCWSTR folder, LPCWSTR fileNameTemplate, LPCWSTR extension)
{
    return BuildTimeStampedFilePath(folder, fileNameTemplate, extension, CTime::GetCurrentTime());
}

CString GetDesktopFolder()
{
    // Not limited to MAX_PATH: the user's folders may lie deep.
    return dyvex::GetKnownFolderPath(CSIDL_DESKTOPDIRECTORY);
}

int AppendTextToFile(LPCWSTR text, LPCWSTR path)
{
    if (!text || !*text || !path || !*path)
        return 0;
    // Asked before opening, since opening creates the file. The answer decides both the open mode
    // and whether the byte order mark is written.
    const bool exists = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    FILE* stream = _wfopen(path, exists ? L"ab" : L"wb");
    if (!stream)
        return 0;
    const std::string bytes = dyvex::ToUtf16LE(text, !exists);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a write error can first show here. The
    // stream is closed even after a short write.
    const bool closed = std::fclose(stream) == 0;
    return written && closed ? 1 : 0;
}

void FormatByteSize(std::uint64_t count, CString& out)
{
    constexpr double K = 1024.0;
    const double value = static_cast<double>(count);
    constexpr std::uint64_t k = 1024, m = k * k, g = m * k, t = g * k;
    // The unit is chosen on the exact integer; the double serves only for display. The comparison
    // is strict: 1024 stays "1024", 1025 gives "1.00 K" and 1536 gives "1.50 K".
    if (count > t)
        out.Format(L"%.2f T", value / (K * K * K * K));
    else if (count > g)
        out.Format(L"%.2f G", value / (K * K * K));
    else if (count > m)
        out.Format(L"%.2f M", value / (K * K));
    else if (count > k)
        out.Format(L"%.2f K", value / K);
    else
        out.Format(L"%I64u", count);
}

// Null counts as empty for both arguments, and letters compare with regard to case.
bool MatchWildcard(LPCWSTR name, LPCWSTR pattern)
{
    // Iterative: on a mismatch only the last star moves on, so no pattern can make the
    // match take more than name length × pattern length steps.
    const std::wstring_view n(name ? name : L"");
    const std::wstring_view p(pattern ? pattern : L"");
    std::size_t i = 0, j = 0;
    std::size_t starAt = std::wstring_view::npos, resumeName = 0;
    while (i < n.size()) {
        if (j < p.size() && p[j] == L'*') {
            // The star first takes no characters. Its place and the current name index are kept
            // for a later retry; a new star replaces the earlier one.
            starAt = j++;
            resumeName = i;
        } else if (j < p.size() && (p[j] == L'?' || p[j] == n[i])) {
            ++i;
            ++j;
        } else if (starAt != std::wstring_view::npos) {
            // Lets the last star take one more character and tries the rest of the pattern again.
            // For "abac" and "*ac", "ab" fails at index 1, the star grows to "ab", and "ac" then
            // matches.
            j = starAt + 1;
            i = ++resumeName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars may remain, as they can match nothing. An empty name thus
    // matches "*" but not "?".
    while (j < p.size() && p[j] == L'*')
        ++j;
    return j == p.size();
}

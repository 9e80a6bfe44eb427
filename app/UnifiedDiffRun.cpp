/*
 * Keeps the state of a unified-diff run and does the file work around its report: checking the
 * path, creating the file, opening the log beside it and removing what a failed run leaves. A run
 * goes through BeginRequest, StartTwoWay and End, and each of them publishes the mode and log
 * path. A report that cannot be opened is told through AppMessageBox, so the run has to be started
 * before the report for that message to reach the log. The report functions share one installed
 * frame and fall back to plain POSIX calls without it.
 */
#include "app/UnifiedDiffRun.h"

#include "platform/base/FileApi.h"
#include "platform/base/Utf16.h"
#include "settings/AppServices.h"
#include "settings/FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/base/Paths.h"

CString UnifiedDiffLogPathFor(const CString& reportPath)
{
    CString name;
    CString folder = SplitFolderAndFileName(reportPath, &name);
    if (folder.IsEmpty())
        return UNIFIED_DIFF_LOG_NAME;
    // The root already ends in the separator, so the general join below would give "//" before the
    // name.
    if (folder == L"/")
        return CString(L"/") + UNIFIED_DIFF_LOG_NAME;
    return folder + L"/" + UNIFIED_DIFF_LOG_NAME;
}

bool CreateUnifiedDiffLog(const CString& logPath, const CString& reportPath)
{
    CString first;
    first.Format(L"Log for generating unified diff in file %s:\r\n", reportPath.GetString());
    std::string bytes = dyvex::ToUtf16LE(std::wstring(first.GetString(), first.GetLength()), false);
    std::string native = dyvex::PathToNative(logPath);
    // Never follow a link someone planted where the log goes. The log of an earlier run
    // is written over and then cut to the new length rather than emptied first: each run
    // writes the same few bytes, and emptying a file gives its blocks back to the file
    // system only for the write to take them again.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    // A write may take fewer bytes than it was offered, so the loop goes on from where the last
    // one stopped; a result of zero or less ends it as a failure.
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // Cuts only after a full write: if the old log had 500 bytes and the new line takes 200, the
    // last 300 go here.
    ok = ok && ::ftruncate(fd, static_cast<off_t>(done)) == 0;
    // Close stands first in the condition so that the descriptor is released even when an earlier
    // step failed.
    return ::close(fd) == 0 && ok;
}

namespace {

// Borrowed: it is not deleted here, so the installer must keep it alive while reports are begun
// and ended.
IReportFileFrame* g_reportFileFrame = nullptr;

// The result is false in every case, which lets callers report and fail in one return expression.
bool CannotOpen(const CString& path)
{
    CString text;
    text.Format(L"Cannot open temp file %s.", path.GetString());
    dyvex::AppMessageBox(text, MB_OK);
    return false;
}

bool WriteBytes(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void SetReportFileFrame(IReportFileFrame* frame)
{
    g_reportFileFrame = frame;
}

bool BeginReportFile(const CString& path, int format, bool useColor)
{
    if (g_reportFileFrame)
        return g_reportFileFrame->Begin(path, format, useColor) ? true : CannotOpen(path);
    std::string native = dyvex::PathToNative(path);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; links
    // among the folders above it are still followed.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return CannotOpen(path);
    // Empty text with the mark asked for leaves just the byte-order mark, after which the writers
    // append.
    bool ok = WriteBytes(fd, dyvex::ToUtf16LE(std::wstring(), true));
    ok = ::close(fd) == 0 && ok;
    return ok ? true : CannotOpen(path);
}

bool BeginPlainReportFile(const CString& path)
{
    std::string native = dyvex::PathToNative(path);
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return CannotOpen(path);
    return ::close(fd) == 0 ? true : CannotOpen(path);
}

bool BeginReplacedReportFile(const CString& path)
{
    std::string native = dyvex::PathToNative(path);
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return CannotOpen(path);
    return ::close(fd) == 0 ? true : CannotOpen(path);
}

bool EndReportFile(const CString& path, int format)
{
    if (g_reportFileFrame)
        return g_reportFileFrame->End(path, format) ? true : CannotOpen(path);
    // Without a frame there is nothing to close, but the report must still be there.
    std::string native = dyvex::PathToNative(path);
    // Without O_CREAT, a report that has vanished since it was begun makes this fail instead of
    // coming back as an empty file.
    int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return CannotOpen(path);
    return ::close(fd) == 0 ? true : CannotOpen(path);
}

namespace {

// Device and inode together identify a file whatever its path, so hard links match, and so do
// symbolic links, because the callers use stat, which follows them.
bool SameEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The report's folder, or one of the folders above it, is the input folder.
bool LiesInside(const std::string& report, const struct stat& folder)
{
    std::filesystem::path at = std::filesystem::path(report).parent_path();
    // A bare file name has no parent part; its folder is the current one.
    if (at.empty())
        at = ".";
    std::error_code error;
    // Resolves links in the part of the path that exists and keeps the rest as text, so the climb
    // below goes through real folders even when the last ones are not there yet.
    at = std::filesystem::weakly_canonical(std::filesystem::absolute(at, error), error);
    if (error)
        return false;
    // Climbs to the root: for the folder /a/b it tests /a/b, /a and /, then stops, since / has no
    // relative part. A folder that cannot be looked up is passed over.
    for (;;) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0 && SameEntry(info, folder))
            return true;
        if (!at.has_relative_path())
            return false;
        at = at.parent_path();
    }
}

} // namespace

bool ReportPathIsAnInput(const CString& report, const CString& left, const CString& right)
{
    if (report.IsEmpty())
        return false;
    const std::string native = dyvex::PathToNative(report);
    struct stat own {};
    // A report that does not exist yet cannot be an input itself, but it can still lie inside an
    // input folder, so the check goes on.
    const bool exists = ::stat(native.c_str(), &own) == 0;
    for (const CString* input : {&left, &right}) {
        struct stat info {};
        // An input that is empty or cannot be looked up is passed over without a message.
        if (input->IsEmpty() || ::stat(dyvex::PathToNative(*input).c_str(), &info) != 0)
            continue;
        if (exists && SameEntry(own, info))
            return true;
        if (S_ISDIR(info.st_mode) && LiesInside(native, info))
            return true;
    }
    return false;
}

bool InputsCanBeReadThrough(const CString& left, const CString& right)
{
    struct stat empty {};
    const bool haveEmpty = ::stat("/dev/null", &empty) == 0;
    for (const CString* input : {&left, &right}) {
        struct stat info {};
        if (input->IsEmpty() || ::stat(dyvex::PathToNative(*input).c_str(), &info) != 0)
            continue;
        if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
            continue;
        // Compares the device number rather than the path, so another node for the same device
        // passes too. If /dev/null could not be looked up, character devices are refused like the
        // other special files.
        if (haveEmpty && S_ISCHR(info.st_mode) && info.st_rdev == empty.st_rdev)
            continue;
        CString text;
        text.Format(L"Cannot compare %s: it is not a regular file.", input->GetString());
        dyvex::AppMessageBox(text, MB_OK);
        return false;
    }
    return true;
}

void RemoveFailedReport(const CString& report)
{
    if (!report.IsEmpty())
        ::unlink(dyvex::PathToNative(report).c_str());
}

CString MakeDefaultReportName(int format)
{
    return MakeTempFileName(L"unified_diff", format == 0 ? L".html" : L".txt", false, 2);
}

// The file name and log path keep their old values, but with the mode at 0 Publish hands on an
// empty path, so messages no longer go to the previous run's log.
void CUnifiedDiffRun::BeginRequest()
{
    UnifiedDiffOutputMode = 0;
    CloseWhenDone = 0;
    Publish();
}

void CUnifiedDiffRun::StartTwoWay(const TCommandLineRecord& record, int defaultFormat)
{
    // Has to be set before the log is opened: Publish passes the log path on only while the mode
    // is non-zero.
    UnifiedDiffOutputMode = record.OutputUnifiedDiff;
    CloseWhenDone = record.Automation;
    UnifiedDiffNameGiven = 0;
    if (UnifiedDiffOutputMode) {
        if (!record.UnifiedDiffPath.IsEmpty()) {
            UnifiedDiffFileName = record.UnifiedDiffPath;
            UnifiedDiffNameGiven = 1;
        } else {
            UnifiedDiffFileName = MakeDefaultReportName(defaultFormat);
        }
        if (!UnifiedDiffFileName.IsEmpty())
            OpenUnifiedDiffLog(UnifiedDiffFileName);
    }
    Publish();
}

void CUnifiedDiffRun::OpenUnifiedDiffLog(const CString& reportPath)
{
    UnifiedDiffLogPath = UnifiedDiffLogPathFor(reportPath);
    CreateUnifiedDiffLog(UnifiedDiffLogPath, reportPath);
    Publish();
}

// Forgets the report's name, so a caller that still needs it, for instance to remove a failed
// report, must do that first.
void CUnifiedDiffRun::End()
{
    UnifiedDiffOutputMode = 0;
    CloseWhenDone = 0;
    UnifiedDiffNameGiven = 0;
    UnifiedDiffFileName.Empty();
    UnifiedDiffLogPath.Empty();
    Publish();
}

void CUnifiedDiffRun::Publish() const
{
    dyvex::SetUnifiedDiffLog(UnifiedDiffOutputMode ? UnifiedDiffLogPath : CString());
    dyvex::SetUnifiedDiffOutputMode(UnifiedDiffOutputMode != 0);
}

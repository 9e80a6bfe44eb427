/*
 * Keeps the process-wide pointers to the shell's services and decides whether a message to the
 * user goes to a message box, a log file or standard error. AppMessageBox takes a copy of the log
 * path through GetUnifiedDiffLog, then appends under the same mutex, so messages from several
 * threads do not mix in the file. The setters for the services only store a pointer, so whoever
 * installs an object must keep it alive until it is replaced.
 */
#include "settings/AppServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/base/Paths.h"
#include "platform/base/UiHooks.h"
#include "platform/base/Utf16.h"

namespace dyvex {
namespace {

std::atomic<IMainFrameServices*> g_mainFrame{nullptr};
std::atomic<IAppServices*> g_appServices{nullptr};
std::atomic<bool> g_outputMode{false};

std::mutex g_logMutex;
CString g_unifiedDiffLog;

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered: when 60 of 100 are taken, the next turn offers
        // the remaining 40.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool AppendToLog(const CString& logPath, LPCWSTR text)
{
    std::string native = PathToNative(logPath);
    bool created = true;
    // O_EXCL lets this open succeed only when it creates the file, which is how created comes to
    // decide on the byte-order mark. An existing log is left to the append open below.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        created = false;
        fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    std::wstring line = text ? text : L"";
    line += L"\r\n";
    bool ok = WriteAll(fd, ToUtf16LE(line, created));
    return ::close(fd) == 0 && ok;
}

} // namespace

IMainFrameServices* GetMainFrame() { return g_mainFrame.load(); }
void SetMainFrame(IMainFrameServices* frame) { g_mainFrame.store(frame); }

IAppServices* GetAppServices() { return g_appServices.load(); }
void SetAppServices(IAppServices* services) { g_appServices.store(services); }

void SetUnifiedDiffLog(const CString& logPath)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_unifiedDiffLog = logPath;
}

CString GetUnifiedDiffLog()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_unifiedDiffLog;
}

int AppMessageBox(LPCWSTR text, UINT type, UINT helpId)
{
    CString log = GetUnifiedDiffLog();
    if (log.IsEmpty() && !g_outputMode.load())
        return AfxMessageBox(text ? text : L"", type, helpId);
    if (!log.IsEmpty()) {
        // std::mutex is not recursive, so the path has to be fetched before this lock is taken:
        // GetUnifiedDiffLog locks the same mutex.
        std::lock_guard<std::mutex> lock(g_logMutex);
        // A log that cannot be written (its folder missing or closed to us) would leave
        // a script with a failed run and no word of why: the text goes to standard error.
        if (!AppendToLog(log, text)) {
            const std::string narrow = ToUtf8(std::wstring(text ? text : L""));
            std::fprintf(stderr, "Dyvex: %s\n", narrow.c_str());
        }
    }
    // This tests one bit, so MB_YESNOCANCEL (3) also answers IDCANCEL, while MB_OK (0) and
    // MB_YESNO (4) answer IDNO.
    return (type & MB_OKCANCEL) ? IDCANCEL : IDNO;
}

void SetUnifiedDiffOutputMode(bool on) { g_outputMode.store(on); }
bool IsUnifiedDiffOutputModeOn() { return g_outputMode.load(); }

} // namespace dyvex

// The update check without a window: when a check is due, reading the downloaded
// product-description file, comparing its version with ours, the text the start page
// shows, which addresses may be opened, and the download on a worker thread.
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/base/String.h"

class CXML;
struct IBinding;

namespace dyvex::update {

// The version this program compares the published one with.
extern const wchar_t* const kProgramVersion;
// The name of the cached product-description file in the per-user folder.
extern const wchar_t* const kPadFileName;

// 1 when first is newer, -1 when older, 0 when equal or not comparable: the texts are
// compared part by part at "."; when either runs out of parts, or a part is empty, the
// answer is 0. Parts are read as leading decimal digits (none: 0).
int CompareVersions(const CString& first, const CString& second);

// The time of the last check in the options file: "year,month,day,hour,minute" (a
// second may follow), local time. A text that cannot be read gives 0, which makes a
// check due.
std::time_t ParseCheckTime(const CString& text);
CString FormatCheckTime(std::time_t time);
// At most once in 24 hours: due when enabled and at least 24 whole hours have passed;
// a stored time in the future is not due.
bool IsCheckDue(bool enabled, std::time_t lastCheck, std::time_t now);

// The fields read from the file; a missing one is empty.
struct TPadFields {
    CString version, releaseYear, releaseMonth, releaseDay, downloadUrl, sizeMB, changeInfo;
};
TPadFields ReadPadFields(const CXML& root);
// "Dyvex <version>", the release date, the address, the size and the release notes.
CString BuildUpdateText(const TPadFields& fields);
// The change notes split at ";", trimmed, empty parts skipped, a final "." dropped,
// joined with ";\n", and "..." after the last; empty when there is none.
CString BuildReleaseNotes(const CString& changeInfo);

// Only an absolute http or https address with a host is ever handed to the desktop's
// opener: the address comes from a downloaded file.
bool IsOpenableUpdateUrl(const CString& url);
// Starts the desktop's opener on the address, as an argument vector, never through a
// shell. False when the address is refused or nothing could be started.
bool OpenUpdateUrl(const CString& url);

// What reading a cached file gave.
struct TUpdateInfo {
    bool available = false;
    CString url, text;
};
// Reads the file when its modification time differs from lastShown (which it then
// takes); false when the file is missing, unchanged, unreadable, or not newer.
bool ReadUpdateInfo(LPCWSTR padFile, std::time_t& lastShown, TUpdateInfo& info);

// One download of the product-description file on a worker thread. Done runs on the
// worker when the download ends, with the file written (true) or not (false); the
// target is replaced only by a complete download. Cancel stops a running download
// within about a second; the destructor cancels and joins.
class CPadDownload {
public:
    using Done = std::function<void(bool written)>;
    CPadDownload() = default;
    ~CPadDownload();
    CPadDownload(const CPadDownload&) = delete;
    CPadDownload& operator=(const CPadDownload&) = delete;

    // False when the address is not http or https, or a download is running already.
    bool Start(const CString& url, const CString& target, Done done);
    void Cancel();
    // Waits for the worker to end (after Cancel, or for the download to finish).
    void Join();
    bool IsRunning() const { return m_Running.load(); }

private:
    class CCallback;
    void Run(CString url, CString target, Done done);
    std::thread m_Thread;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Cancelled{false};
    std::mutex m_Lock;
    IBinding* m_pBinding = nullptr; // the running download, while it runs
};

} // namespace dyvex::update

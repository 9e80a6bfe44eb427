// One watched side of a folder compare: a thread that waits for changes anywhere below
// a folder and reports each batch. The compare only marks the side as changed; the
// user refreshes when ready.
#pragma once

#include <functional>
#include <mutex>
#include <thread>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CFolderWatcher {
public:
    // Called on the watcher's thread with the action of the batch's first record
    // (FILE_ACTION_MODIFIED when more changed than could be recorded).
    using TOnChange = std::function<void(DWORD action)>;

    CFolderWatcher() = default;
    ~CFolderWatcher() { Stop(); }
    CFolderWatcher(const CFolderWatcher&) = delete;
    CFolderWatcher& operator=(const CFolderWatcher&) = delete;

    // (Re)starts on the folder. Returns once the thread has opened the folder, or
    // found it cannot: false then, and nothing is ever reported (an empty path, a
    // missing folder). The thread never retries a failed wait; it ends.
    bool Start(const CString& folder, TOnChange onChange);
    // Ends the wait and the thread; the folder's handle is closed by then. No-op when
    // not running.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Watch(HANDLE folder);

    std::thread m_thread;
    std::mutex m_handleGuard;  // the handle is never cancelled after its close
    HANDLE m_handle = nullptr;
    TOnChange m_onChange;
};

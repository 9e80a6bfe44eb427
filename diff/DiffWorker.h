// Work of the compare run on a thread of its own beside the calling thread, where parts
// of a compare need nothing of each other (the refinement of a text's changed blocks).
// The work reads only what no one changes while it runs and writes only what it owns;
// the caller reads what it made after Wait. Whatever the work throws (out of memory) is
// thrown again by Wait, on the calling thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "platform/base/WinTypes.h"

class CWinThread;

class CDiffWorker {
public:
    CDiffWorker();
    // Waits for work still running; what it threw is dropped.
    ~CDiffWorker();
    CDiffWorker(const CDiffWorker&) = delete;
    CDiffWorker& operator=(const CDiffWorker&) = delete;

    // Starts the work on a worker thread; where none can be made, runs it here and now.
    // One work at a time: the one before is waited for first.
    void Start(std::function<void()> work);
    // Waits until the work started has ended, then throws what it threw.
    void Wait();
    bool IsStarted() const { return m_bStarted; }

private:
    static UINT ThreadProc(LPVOID self);
    void Run();
    void Join();

    std::function<void()> m_Work;
    std::unique_ptr<CWinThread> m_pThread;
    std::exception_ptr m_Failure;
    bool m_bStarted = false;
};

// Runs the work on the given number of workers and on the calling thread at once, and
// returns when all have ended. The work takes its parts from a shared counter; when the
// calling thread's share throws, stop is called so that the workers take no more parts.
// The first failure, the calling thread's or a worker's, is thrown again here.
void RunOnWorkersAndHere(int workers, const std::function<void()>& work, const std::function<void()>& stop);

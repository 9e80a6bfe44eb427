/*
 * Runs a piece of work on its own thread and hands its exception back to the caller. Run catches
 * what the work throws into a member, and Wait joins the thread before it reads that member, so
 * the two threads never touch it at once. The function at the end shares one work between several
 * such workers and the calling thread.
 */
#include "diff/DiffWorker.h"

#include <utility>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

CDiffWorker::CDiffWorker() = default;

CDiffWorker::~CDiffWorker()
{
    Join();
}

UINT CDiffWorker::ThreadProc(LPVOID self)
{
    static_cast<CDiffWorker*>(self)->Run();
    return 0;
}

void CDiffWorker::Run()
{
    try {
        m_Work();
    } catch (...) {
        m_Failure = std::current_exception();
    }
}

void CDiffWorker::Start(std::function<void()> work)
{
    // Throws the earlier work's uncollected failure, in which case the new work is not started.
    Wait();
    m_Work = std::move(work);
    m_Failure = nullptr;
    m_bStarted = true;
    // Kept after it ends, so that it is waited for and deleted here.
    CWinThread* thread = AfxBeginThread(ThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread) {
        Run();
        return;
    }
    // The thread is still suspended, so it cannot end and delete itself before this is set.
    thread->m_bAutoDelete = FALSE;
    m_pThread.reset(thread);
    m_pThread->ResumeThread();
}

void CDiffWorker::Join()
{
    if (m_pThread) {
        WaitForSingleObject(m_pThread->m_hThread, INFINITE);
        m_pThread.reset();
    }
    m_bStarted = false;
}

void CDiffWorker::Wait()
{
    Join();
    m_Work = nullptr;
    if (std::exception_ptr failure = std::exchange(m_Failure, nullptr))
        std::rethrow_exception(failure);
}

void RunOnWorkersAndHere(int workers, const std::function<void()>& work, const std::function<void()>& stop)
{
    std::vector<std::unique_ptr<CDiffWorker>> threads;
    for (int w = 0; w < workers; ++w) {
        threads.push_back(std::make_unique<CDiffWorker>());
        threads.back()->Start(work);
    }
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
        stop();
    }
    // A failure does not cut the waiting short; among workers, the earliest started one's failure
    // is kept.
    for (auto& thread : threads) {
        try {
            thread->Wait();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

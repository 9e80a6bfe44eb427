/*
 * Checks the Windows-style thread calls and the CWinThread class built on top of them, first
 * through raw handles and then through thread objects. Threads whose early state matters are
 * created suspended, so a test can inspect or configure them before any of their code runs, then
 * resume them and wait on a handle. Results come back as exit codes or through variables that are
 * read after that wait. A test that lets a thread delete its own object must take what it needs
 * from the object before resuming it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

#include "ThreadTestUtil.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::test::Join;
using dyvex::test::kDeadlockGuardMs;
using dyvex::test::StartThread;

TEST(ThreadTest, HandleIsSignalledAtTheEndWithTheExitCode)
{
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    // The worker blocks on the event, so it is sure to be alive during the checks below. It
    // returns 42 if the event came and 1 if the wait timed out, so the exit code also tells which
    // happened.
    HANDLE t = StartThread([&] { return WaitForSingleObject(go, kDeadlockGuardMs) == WAIT_OBJECT_0 ? 42u : 1u; },
                           CREATE_SUSPENDED, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(t), id);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);

    // Suspending a thread that has not started only adds to its count.
    EXPECT_EQ(SuspendThread(t), 1u);
    // Each call returns the suspend count from before it: creation made it 1 and the extra suspend
    // 2, so the results run 2, 1, 0.
    EXPECT_EQ(ResumeThread(t), 2u);
    EXPECT_EQ(ResumeThread(t), 1u); // starts it
    EXPECT_EQ(ResumeThread(t), 0u);
    // Once the thread has started, suspending it is refused with an error instead of raising the
    // count.
    EXPECT_EQ(SuspendThread(t), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(t, kDeadlockGuardMs), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0); // stays signalled
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(t);
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(go);
}

TEST(ThreadTest, WaitForAllWorkersLikeTheParseJoin)
{
    constexpr int kWorkers = 3;
    std::vector<HANDLE> threads;
    for (int i = 0; i < kWorkers; ++i)
        threads.push_back(StartThread([i] { return static_cast<DWORD>(100 + i); }, CREATE_SUSPENDED));
    for (HANDLE t : threads)
        ResumeThread(t);
    // TRUE asks for all handles at once, so the exit codes below are final when this returns.
    ASSERT_EQ(WaitForMultipleObjects(kWorkers, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    for (int i = 0; i < kWorkers; ++i) {
        DWORD code = 0;
        GetExitCodeThread(threads[i], &code);
        EXPECT_EQ(code, static_cast<DWORD>(100 + i));
        CloseHandle(threads[i]);
    }
}

TEST(ThreadTest, IdsAreStableAndNeverReused)
{
    const DWORD mine = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    EXPECT_EQ(GetThreadId(GetCurrentThread()), mine);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // Starting with the caller's own id makes a worker that was given that id fail too.
    std::set<DWORD> seen{mine};
    for (int i = 0; i < 20; ++i) {
        DWORD reported = 0;
        HANDLE t = StartThread([] { return GetCurrentThreadId(); }, 0, &reported);
        // Join ends each thread and closes its handle before the next one starts, which is when an
        // id could be handed out again.
        EXPECT_EQ(Join(t), reported); // the id CreateThread gave is the thread's own
        EXPECT_TRUE(seen.insert(reported).second) << "reused id " << reported;
    }
}

UINT RecordingProc(LPVOID param)
{
    *static_cast<CWinThread**>(param) = AfxGetThread();
    return 7;
}

TEST(WinThreadTest, BeginThreadSuspendedWithoutAutoDelete)
{
    CWinThread* seen = nullptr;
    // Starting suspended leaves time to clear m_bAutoDelete. Otherwise the thread could finish and
    // delete the object while the test still reads it.
    CWinThread* t = AfxBeginThread(RecordingProc, &seen, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    EXPECT_NE(t->m_hThread, nullptr);
    EXPECT_NE(t->m_nThreadID, 0u);
    DWORD code = 0;
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(t->ResumeThread(), 1u);
    ASSERT_EQ(WaitForSingleObject(*t, kDeadlockGuardMs), WAIT_OBJECT_0);
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(seen, t);
    delete t;
}

// Tells when it is gone, after the base class has closed the handle.
class ProbeThread : public CWinThread {
public:
    ProbeThread(AFX_THREADPROC proc, HANDLE deleted) : CWinThread(proc, nullptr), m_deleted(deleted) {}
    void Delete() override
    {
        // The base Delete destroys this object, so the event handle has to be copied out of the
        // member first.
        HANDLE deleted = m_deleted;
        CWinThread::Delete();
        SetEvent(deleted);
    }

private:
    HANDLE m_deleted;
};

TEST(WinThreadTest, AutoDeleteThreadClosesItsHandle)
{
    HANDLE deleted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* t = new ProbeThread([](LPVOID) -> UINT { return 0; }, deleted);
    ASSERT_TRUE(t->CreateThread(CREATE_SUSPENDED));
    // Copied before the resume, because from then on t may be deleted at any moment.
    const HANDLE old = t->m_hThread;
    t->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(deleted, kDeadlockGuardMs), WAIT_OBJECT_0);
    // A wait after the end of an auto-delete thread finds no handle.
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(old, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(deleted);
}

// A thread without a procedure runs its own message loop.
class LoopThread : public CWinThread {
public:
    BOOL InitInstance() override { return TRUE; }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Returning TRUE marks the message as handled, so it is recorded here and not dispatched.
        seen.push_back(msg->message);
        return TRUE;
    }
    int ExitInstance() override { return CWinThread::ExitInstance() + 1000; }
    std::vector<UINT> seen;
};

TEST(WinThreadTest, MessageLoopRunsUntilQuit)
{
    LoopThread t;
    // The object lives on the stack, so the thread must not delete it.
    t.m_bAutoDelete = FALSE;
    ASSERT_TRUE(t.CreateThread(CREATE_SUSPENDED));
    // The queue exists before the thread runs.
    EXPECT_TRUE(t.PostThreadMessage(WM_USER + 1, 0, 0));
    EXPECT_TRUE(t.PostThreadMessage(WM_APP + 2, 0, 0));
    EXPECT_TRUE(t.PostThreadMessage(WM_QUIT, 3, 0));
    t.ResumeThread();
    ASSERT_EQ(WaitForSingleObject(t.m_hThread, kDeadlockGuardMs), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t.m_hThread, &code);
    // WM_QUIT carried 3 and the override adds 1000. WM_QUIT ends the loop, so it does not appear
    // in the recorded messages.
    EXPECT_EQ(code, 1003u); // the quit code through ExitInstance
    EXPECT_EQ(t.seen, (std::vector<UINT>{WM_USER + 1, WM_APP + 2}));
    // Its queue ended with it.
    SetLastError(0);
    EXPECT_FALSE(t.PostThreadMessage(WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

} // namespace

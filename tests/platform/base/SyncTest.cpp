/*
 * Exercises events, mutexes, critical sections, their lock wrappers and the interlocked functions,
 * on one thread and across several. A worker started with StartThread reports through its exit
 * code, which Join returns to the test. Where the order between threads matters, an extra event or
 * a counter makes one side wait for the other. Waits that should be satisfied by another thread
 * are bounded by kDeadlockGuardMs, so a lost wake-up fails the test and does not hang it.
 */
#include <gtest/gtest.h>

#include <atomic>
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

struct EventSetup {
    bool manualReset;
    bool signalled;
};

// One row of the table: the events to create, how to wait for them, and what the wait must return
// and leave behind. Rows whose wait fails leave signalledAfter empty, so no event is probed for
// them.
struct WaitCase {
    const char* name;
    std::vector<EventSetup> events;
    int closeIndex; // a handle closed before the wait, or -1
    bool waitAll;
    DWORD ms;
    DWORD expected;
    DWORD expectedError;               // checked when the wait fails
    std::vector<bool> signalledAfter; // each event's state after the wait
};

TEST(WaitTest, TableOfWaits)
{
    // A wait for any event takes only the one it reports: with events 1 and 2 both signalled it
    // returns index 1, and the auto-reset event 2 stays set. A wait for all takes either
    // everything or nothing, so after its time-out the auto-reset event is still signalled. A
    // closed handle fails the call even when another handle in the list is already signalled.
    const WaitCase cases[] = {
        {"manual stays signalled", {{true, true}}, -1, false, 0, WAIT_OBJECT_0, 0, {true}},
        {"auto resets on release", {{false, true}}, -1, false, 0, WAIT_OBJECT_0, 0, {false}},
        {"unsignalled, zero time-out", {{false, false}}, -1, false, 0, WAIT_TIMEOUT, 0, {false}},
        {"unsignalled, short time-out", {{true, false}}, -1, false, 20, WAIT_TIMEOUT, 0, {false}},
        {"any gives the signalled index", {{false, false}, {false, true}}, -1, false, 0, WAIT_OBJECT_0 + 1, 0,
         {false, false}},
        {"any gives the lowest index", {{true, false}, {true, true}, {false, true}}, -1, false, 0, WAIT_OBJECT_0 + 1,
         0, {false, true, true}},
        {"all takes nothing when one is missing", {{false, false}, {false, true}}, -1, true, 20, WAIT_TIMEOUT, 0,
         {false, true}},
        {"all takes every one", {{true, true}, {false, true}}, -1, true, 0, WAIT_OBJECT_0, 0, {true, false}},
        {"closed handle", {{true, true}}, 0, false, 0, WAIT_FAILED, ERROR_INVALID_HANDLE, {}},
        {"closed handle among others", {{true, true}, {true, true}}, 1, false, INFINITE, WAIT_FAILED,
         ERROR_INVALID_HANDLE, {}},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HANDLE> handles;
        for (const EventSetup& e : c.events)
            handles.push_back(CreateEventW(nullptr, e.manualReset, e.signalled, nullptr));
        if (c.closeIndex >= 0)
            CloseHandle(handles[c.closeIndex]);
        // Cleared so that the error checked below comes from the wait and not from the setup.
        SetLastError(0);
        const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                                    c.waitAll, c.ms);
        EXPECT_EQ(result, c.expected);
        if (result == WAIT_FAILED) {
            EXPECT_EQ(GetLastError(), c.expectedError);
        }
        // The probe is itself a wait and resets an auto-reset event, so each state can be read
        // only once.
        for (std::size_t i = 0; i < c.signalledAfter.size(); ++i)
            EXPECT_EQ(WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0, c.signalledAfter[i]) << "event " << i;
        // The handle closed before the wait must not be closed a second time.
        for (std::size_t i = 0; i < handles.size(); ++i)
            if (static_cast<int>(i) != c.closeIndex)
                CloseHandle(handles[i]);
    }
}

TEST(WaitTest, BadArguments)
{
    HANDLE e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE twice[] = {e, e};
    SetLastError(0);
    // The event is signalled, so only the duplicate in the list can make this wait fail.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0); // "any" may name one twice
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    // One handle above the limit. All of them are signalled, so a wait that accepted the list
    // would succeed.
    std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, e);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
    CloseHandle(e);
    EXPECT_FALSE(SetEvent(e));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(WaitTest, AutoResetReleasesExactlyOneWaiterPerSet)
{
    constexpr int kWaiters = 4;
    HANDLE gate = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE woke = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> ready{0};
    std::atomic<int> released{0};
    std::vector<HANDLE> threads;
    for (int i = 0; i < kWaiters; ++i)
        threads.push_back(StartThread([&] {
            // Counted before the wait, so a full count means that the waiters are about to wait,
            // not that they are blocked. That is enough: a set event stays signalled until one of
            // them takes it.
            ++ready;
            if (WaitForSingleObject(gate, kDeadlockGuardMs) != WAIT_OBJECT_0)
                return 1u;
            ++released;
            // Signalled after the count is raised, so the test thread sees the new count once it
            // wakes.
            SetEvent(woke);
            return 0u;
        }));
    while (ready.load() < kWaiters)
        Sleep(1);
    for (int k = 1; k <= kWaiters; ++k) {
        ASSERT_TRUE(SetEvent(gate));
        // An event holds a state and not a count, so two sets in a row could merge into one.
        // Waiting here for a released thread makes sure that the gate was taken before it is set
        // again.
        ASSERT_EQ(WaitForSingleObject(woke, kDeadlockGuardMs), WAIT_OBJECT_0);
        // One set, one waiter: had it released two, a later set would find nobody and
        // stay signalled.
        EXPECT_LE(released.load(), k);
    }
    for (HANDLE t : threads)
        EXPECT_EQ(Join(t), 0u);
    EXPECT_EQ(released.load(), kWaiters);
    // Four sets were used up by four waiters, so nothing is left over.
    EXPECT_EQ(WaitForSingleObject(gate, 0), WAIT_TIMEOUT);
    CloseHandle(gate);
    CloseHandle(woke);
}

TEST(WaitTest, ManualResetReleasesEveryWaiter)
{
    constexpr int kWaiters = 4;
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    for (int i = 0; i < kWaiters; ++i)
        threads.push_back(StartThread([&] { return WaitForSingleObject(gate, kDeadlockGuardMs); }));
    // No ready count is needed: the event stays signalled, so a thread that starts waiting later
    // gets through as well.
    SetEvent(gate);
    // A thread handle is signalled once its thread has ended and stays so, which lets Join still
    // read the exit codes afterwards.
    ASSERT_EQ(WaitForMultipleObjects(kWaiters, threads.data(), TRUE, kDeadlockGuardMs), WAIT_OBJECT_0);
    for (HANDLE t : threads)
        EXPECT_EQ(Join(t), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(gate));
    EXPECT_EQ(WaitForSingleObject(gate, 0), WAIT_TIMEOUT);
    CloseHandle(gate);
}

TEST(WaitTest, ObjectOutlivesItsHandleWhileWaitedFor)
{
    // Two handles of one named event. The waiter is the UI thread, so a worker's send
    // runs inside its wait: there the waited handle is closed and the event set through
    // the other one.
    ASSERT_TRUE(dyvex::IsUiThread());
    // Creating a named event succeeds whether or not the name exists; only the last error tells
    // the two apart, so it is read straight after each call.
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, L"dyvex-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, L"dyvex-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    const DWORD ui = GetCurrentThreadId();
    HANDLE worker = StartThread([&] {
        return dyvex::MessageQueue::SendToThread(ui, [&]() -> LRESULT {
            // The handle goes before the event is set, so the wait can finish only if it holds the
            // object itself and not just the handle.
            CloseHandle(first);
            SetEvent(second);
            return 0;
        }) ? 0u : 1u;
    });
    EXPECT_EQ(WaitForSingleObject(first, kDeadlockGuardMs), WAIT_OBJECT_0);
    EXPECT_EQ(Join(worker), 0u);
    // The object outlived the handle, but the handle's value is no longer valid for a new wait.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
    CloseHandle(second);
    // The name lives as long as a handle does.
    HANDLE third = CreateEventW(nullptr, TRUE, FALSE, L"dyvex-test-event");
    // Success and not "already exists" shows that this is a new event. The old one was left
    // signalled, while this one times out.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(third, 0), WAIT_TIMEOUT);
    CloseHandle(third);
}

TEST(MutexTest, OwnershipIsRecursiveAndPerThread)
{
    // Created as owned, so the count starts at 1 and the wait below raises it to 2.
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // owner again: count 2
    HANDLE checked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = StartThread([&] {
        // Each check sets its own bit, so the exit code tells which of them failed.
        DWORD failed = 0;
        if (ReleaseMutex(m) || GetLastError() != ERROR_NOT_OWNER)
            failed |= 1;
        if (WaitForSingleObject(m, 0) != WAIT_TIMEOUT)
            failed |= 2;
        // Sent only after both checks, because the main thread must still own the mutex while they
        // run.
        SetEvent(checked);
        if (WaitForSingleObject(m, kDeadlockGuardMs) != WAIT_OBJECT_0)
            failed |= 4;
        ReleaseMutex(m);
        return failed;
    });
    ASSERT_EQ(WaitForSingleObject(checked, kDeadlockGuardMs), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    SetLastError(0);
    // The count was 2, so a third release fails. It does so whether or not the worker has taken
    // the mutex by now, since this thread no longer owns it.
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(Join(t), 0u);
    CloseHandle(checked);
    CloseHandle(m);
}

TEST(MutexTest, OwnerThatEndsAbandonsIt)
{
    HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
    // The thread takes the mutex and ends without releasing it.
    EXPECT_EQ(Join(StartThread([&] { return WaitForSingleObject(m, 0); })), WAIT_OBJECT_0);
    // The abandoned result still grants ownership and is reported once. With the next wait the
    // count is 2, hence the two releases.
    EXPECT_EQ(WaitForSingleObject(m, kDeadlockGuardMs), WAIT_ABANDONED_0);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // now ours, recursively
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

TEST(MutexTest, NamedMutexesNeedTheirModule)
{
    // The named-mutex module installs itself; without it a name is refused, not
    // silently made local.
    dyvex::SetNamedMutexFactory(nullptr, nullptr);
    SetLastError(0);
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, L"dyvex-test-mutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(CriticalSectionTest, RecursiveAndExclusive)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    // The try has to run on another thread, since the owner's own try would succeed by recursion.
    auto otherTries = [&] { return Join(StartThread([&] { return static_cast<DWORD>(TryEnterCriticalSection(&cs)); })); };
    EXPECT_EQ(otherTries(), 0u);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    // Three entries less two leaves one, so the section is still held; the third leave frees it.
    EXPECT_EQ(otherTries(), 0u);
    LeaveCriticalSection(&cs);
    HANDLE t = StartThread([&] {
        BOOL entered = TryEnterCriticalSection(&cs);
        // The thread must give back what it took, as the section is deleted right after the join.
        if (entered)
            LeaveCriticalSection(&cs);
        return static_cast<DWORD>(entered);
    });
    EXPECT_EQ(Join(t), 1u);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSectionTest, CountsStayExactUnderContention)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    long counter = 0; // deliberately plain: only the section protects it
    std::vector<HANDLE> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.push_back(StartThread([&] {
            for (int r = 0; r < kRounds; ++r) {
                EnterCriticalSection(&cs);
                // Entering twice checks under contention that the inner leave does not let another
                // thread in. Four threads of 20000 rounds must give exactly 80000.
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
            return 0u;
        }));
    for (HANDLE t : threads)
        EXPECT_EQ(Join(t), 0u);
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
    DeleteCriticalSection(&cs);
}

TEST(SingleLockTest, LocksAndUnlocksEachKind)
{
    CCriticalSection section;
    CEvent event(FALSE, FALSE); // auto-reset, not signalled
    CMutex mutex;

    {
        CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_TRUE(lock.Lock()); // already locked: no second level
        EXPECT_EQ(Join(StartThread([&] { return static_cast<DWORD>(TryEnterCriticalSection(&section.m_sect)); })),
                  0u);
    }
    EXPECT_TRUE(TryEnterCriticalSection(section)); // the lock's end left it free
    LeaveCriticalSection(section);

    CSingleLock eventLock(&event);
    // A time-out of 0 only tries: the event is not signalled, so the lock is refused at once.
    EXPECT_FALSE(eventLock.Lock(0));
    EXPECT_FALSE(eventLock.IsLocked());
    EXPECT_TRUE(event.SetEvent());
    EXPECT_TRUE(eventLock.Lock(0));
    // Unlocking does not signal the event again, so the next attempt finds it still reset.
    EXPECT_TRUE(eventLock.Unlock());
    EXPECT_FALSE(eventLock.Lock(0)); // auto-reset: taken by the first lock

    {
        CSingleLock mutexLock(&mutex, TRUE);
        EXPECT_TRUE(mutexLock.IsLocked());
        EXPECT_EQ(Join(StartThread([&] { return WaitForSingleObject(mutex, 0); })), WAIT_TIMEOUT);
    }
    EXPECT_EQ(Join(StartThread([&] {
                  // The result is kept before the release, because a thread that ended as owner
                  // would leave the mutex abandoned.
                  DWORD r = WaitForSingleObject(mutex, 0);
                  ReleaseMutex(mutex);
                  return r;
              })),
              WAIT_OBJECT_0);
}

TEST(InterlockedTest, ReturnValues)
{
    // Increment and decrement return the new value, the exchange functions the old one. The value
    // runs 5, 6, 5, 9, 12. Compare-exchange takes the new value before the expected one: expecting
    // 7 leaves 12 alone, expecting 12 stores 1.
    LONG volatile v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12); // no match: unchanged
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
}

} // namespace

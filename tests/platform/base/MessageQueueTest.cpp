/*
 * Exercises the per-thread message queue: posted messages, sends that block the sender until the
 * receiving thread answers, and the signal that shows waiting input. The test thread acts as the
 * UI thread, and helper threads post or send to it. A UI thread that blocks in a wait still
 * answers sends, so most threaded tests simply join their worker while its sends run inside that
 * join. Waits use a guard timeout, so a deadlock shows up as a failed check in nearly all cases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "ThreadTestUtil.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::MessageQueue;
using dyvex::test::DrainQueue;
using dyvex::test::Join;
using dyvex::test::kDeadlockGuardMs;
using dyvex::test::StartThread;

// The tests run on the thread that loaded the library, which is the UI thread.
class MessageQueueTest : public ::testing::Test {
protected:
    // The queue belongs to the thread, not to the test, so leftovers from an earlier test would
    // upset the order and timeout checks. Draining both before and after keeps the tests
    // independent.
    void SetUp() override
    {
        ASSERT_TRUE(dyvex::IsUiThread());
        DrainQueue();
    }
    void TearDown() override { DrainQueue(); }
};

TEST_F(MessageQueueTest, PostedMessagesComeInOrderThenQuit)
{
    const DWORD me = GetCurrentThreadId();
    ASSERT_TRUE(PostThreadMessageW(me, WM_USER + 1, 10, 20));
    ASSERT_TRUE(PostThreadMessageW(me, WM_APP, 0, 0));
    ASSERT_TRUE(PostThreadMessageW(me, WM_USER + 2, 0, 0));
    // The quit is requested after the posts and delivered only when they have been taken:
    // GetMessageW then returns FALSE with the exit code 5 in wParam.
    PostQuitMessage(5);

    MSG msg{};
    // PM_NOREMOVE leaves the message in place, so GetMessageW returns WM_USER + 1 again further
    // down.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(msg.wParam, 10u);
    EXPECT_EQ(msg.lParam, 20);
    EXPECT_EQ(msg.hwnd, nullptr);
    // A filter takes a later message first.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
    // The quit is handed out once; after that the queue is empty.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, WindowFilterSeparatesThreadMessages)
{
    const DWORD me = GetCurrentThreadId();
    // Serves only as a filter value; no such window exists.
    HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x5000));
    MSG posted{};
    posted.hwnd = window;
    posted.message = WM_USER + 3;
    // PostThreadMessageW has no window parameter, so a message addressed to a window is queued as
    // a whole MSG.
    ASSERT_TRUE(MessageQueue::PostToThread(me, posted));
    ASSERT_TRUE(PostThreadMessageW(me, WM_USER + 4, 0, 0));
    MSG msg{};
    // A window filter of -1 takes only messages without a window. It therefore skips the earlier
    // WM_USER + 3 and returns WM_USER + 4.
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 4));
    ASSERT_TRUE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
    EXPECT_EQ(msg.hwnd, window);
}

TEST_F(MessageQueueTest, QueueSignalAndMessageWaitSeeWaitingInput)
{
    const DWORD me = GetCurrentThreadId();
    // The handle belongs to the queue and repeated calls return the same one, so the test must not
    // close it.
    HANDLE signal = MessageQueue::GetQueueSignal(me);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(MessageQueue::GetQueueSignal(me), signal);
    EXPECT_EQ(WaitForSingleObject(signal, 0), WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);

    PostThreadMessageW(me, WM_USER, 0, 0);
    EXPECT_EQ(WaitForSingleObject(signal, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(signal, 0), WAIT_OBJECT_0); // waiting takes nothing
    // The mask counts: a posted message does not satisfy a wait for sent ones.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_SENDMESSAGE), WAIT_TIMEOUT);
    // An INFINITE wait returns at once because the message was there before the wait began; input
    // need not be new.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Waiting input is reported as the index just past the handles. With one handle that is
    // WAIT_OBJECT_0 + 1, and with none, as above, WAIT_OBJECT_0 itself.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    SetEvent(event);
    // The message is still queued, but a signalled handle is reported ahead of it.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    CloseHandle(event);
    DrainQueue();
    EXPECT_EQ(WaitForSingleObject(signal, 0), WAIT_TIMEOUT);
}

TEST_F(MessageQueueTest, WakerAndPostedCallsFromAWorker)
{
    // Atomic because the waker is triggered by the worker's calls while the counter belongs to the
    // UI thread's test.
    std::atomic<int> wakes{0};
    MessageQueue::SetWakerForCurrentThread([&] { ++wakes; });
    // Needs no atomic: the posted call sets it on the UI thread, inside the second PeekMessageW.
    bool ran = false;
    const DWORD ui = GetCurrentThreadId();
    HANDLE t = StartThread([&] {
        PostThreadMessageW(ui, WM_USER + 5, 0, 0);
        // The false argument means not to wait for the call to finish. The worker can end while
        // the call is still queued, which is why ran is still false after the join.
        return dyvex::RunOnUiThread([&] { ran = true; }, false) ? 0u : 1u;
    });
    EXPECT_EQ(Join(t), 0u);
    // One wake for the posted message and one for the posted call.
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_FALSE(ran); // posted: it waits for the loop
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)); // runs the call, no message
    EXPECT_TRUE(ran);
    // The waker captures a local by reference, so it has to be removed before the test returns.
    MessageQueue::SetWakerForCurrentThread(nullptr);
}

// Has a worker make 10000 blocking sends while the UI thread does nothing but wait for that worker
// to end. If the wait did not answer sends, both threads would block until the guard timeout.
TEST_F(MessageQueueTest, TenThousandSendsIntoAUiThreadThatJoinsTheSender)
{
    constexpr int kSends = 10000;
    const DWORD ui = GetCurrentThreadId();
    int handled = 0; // only the UI thread touches it
    bool onUiThread = true;
    HANDLE worker = StartThread([&] {
        DWORD wrong = 0;
        for (int i = 0; i < kSends; ++i) {
            LRESULT result = -1;
            // Capturing by reference works because the sender stays blocked until the handler has
            // returned. The result i * 2 differs for each send, so an answer given to the wrong
            // one is counted.
            bool sent = MessageQueue::SendToThread(ui, [&, i]() -> LRESULT {
                ++handled;
                onUiThread = onUiThread && GetCurrentThreadId() == ui && InSendMessage();
                return i * 2;
            }, &result);
            if (!sent || result != i * 2)
                ++wrong;
        }
        return wrong;
    });
    // A plain join: the sends are answered inside the wait.
    ASSERT_EQ(WaitForSingleObject(worker, kDeadlockGuardMs), WAIT_OBJECT_0);
    // Starts at 1 so that a failed GetExitCodeThread cannot pass as zero wrong answers.
    DWORD wrong = 1;
    GetExitCodeThread(worker, &wrong);
    CloseHandle(worker);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(handled, kSends);
    EXPECT_TRUE(onUiThread);
    EXPECT_FALSE(InSendMessage());
}

// Each blocking call of the UI thread must answer a worker's send before the worker
// lets it go: the worker sends first and releases what the UI thread waits for after.
struct BlockingCase {
    const char* name;
    std::function<void(HANDLE released)> workerHolds; // takes what the UI will block on
    // Runs on the same worker thread as workerHolds, as it must: a critical section or mutex can
    // only be released by the thread that owns it.
    std::function<void(HANDLE released)> workerReleases;
    std::function<bool(HANDLE released)> uiBlocks;     // true when it got through
};

TEST_F(MessageQueueTest, EveryBlockingCallOnTheUiThreadAnswersSends)
{
    CCriticalSection section;
    CMutex mutex;
    // Manual reset and initially not set. It stays signalled after a wait, so each case that uses
    // it resets it before the next one starts.
    CEvent event(FALSE, TRUE);
    bool flag = false;
    const BlockingCase cases[] = {
        {"WaitForSingleObject", [](HANDLE) {}, [](HANDLE e) { SetEvent(e); },
         [](HANDLE e) { return WaitForSingleObject(e, kDeadlockGuardMs) == WAIT_OBJECT_0; }},
        {"WaitForMultipleObjects all", [](HANDLE) {}, [&](HANDLE e) { SetEvent(e); event.SetEvent(); },
         [&](HANDLE e) {
             // With TRUE for the third argument, both events are needed; the worker sets the two
             // after its send was answered.
             HANDLE both[] = {e, event};
             bool ok = WaitForMultipleObjects(2, both, TRUE, kDeadlockGuardMs) == WAIT_OBJECT_0;
             event.ResetEvent();
             return ok;
         }},
        {"CSingleLock on an event", [](HANDLE) {}, [&](HANDLE) { event.SetEvent(); },
         [&](HANDLE) {
             // The lock is released by its destructor, so the cases that take a section or mutex
             // this way leave it free for the next case.
             CSingleLock lock(&event);
             bool ok = lock.Lock(kDeadlockGuardMs);
             event.ResetEvent();
             return ok;
         }},
        {"CSingleLock on a critical section", [&](HANDLE) { section.Lock(); }, [&](HANDLE) { section.Unlock(); },
         [&](HANDLE) {
             CSingleLock lock(&section);
             return lock.Lock(kDeadlockGuardMs) != FALSE;
         }},
        {"EnterCriticalSection", [&](HANDLE) { section.Lock(); }, [&](HANDLE) { section.Unlock(); },
         [&](HANDLE) {
             // This call has no timeout. If sends were not answered here, the case would hang
             // instead of failing.
             EnterCriticalSection(section);
             LeaveCriticalSection(section);
             return true;
         }},
        {"CSingleLock on a mutex", [&](HANDLE) { mutex.Lock(); }, [&](HANDLE) { mutex.Unlock(); },
         [&](HANDLE) {
             CSingleLock lock(&mutex);
             return lock.Lock(kDeadlockGuardMs) != FALSE;
         }},
        {"Sleep", [](HANDLE) {}, [](HANDLE) {},
         [&](HANDLE) {
             // Nothing is released in this case; the loop ends once the handler has run during a
             // Sleep. The flag can be a plain bool because the handler runs on this same thread,
             // and the count bounds the loop.
             for (int i = 0; i < 60000 && !flag; ++i)
                 Sleep(1);
             return flag;
         }},
    };
    const DWORD ui = GetCurrentThreadId();
    for (const BlockingCase& c : cases) {
        SCOPED_TRACE(c.name);
        flag = false;
        HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Tells the UI thread that the worker already owns the lock. Without it the UI thread
        // could take the lock first and never block.
        HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE worker = StartThread([&] {
            c.workerHolds(released);
            SetEvent(holding);
            // The worker cannot reach workerReleases until this send is answered, so an unanswered
            // send would keep the UI thread's resource held.
            bool sent = MessageQueue::SendToThread(ui, [&]() -> LRESULT {
                flag = true;
                return 1;
            });
            c.workerReleases(released);
            return sent ? 0u : 1u;
        });
        ASSERT_EQ(WaitForSingleObject(holding, kDeadlockGuardMs), WAIT_OBJECT_0);
        EXPECT_TRUE(c.uiBlocks(released));
        EXPECT_TRUE(flag);
        EXPECT_EQ(Join(worker), 0u);
        CloseHandle(released);
        CloseHandle(holding);
    }
}

// Shows that ReplyMessage releases the sender at once with the given result. The handler runs on
// the UI thread inside Join, and itself waits for an event that the sender sets only after its
// send has returned.
TEST_F(MessageQueueTest, EarlyReplyLetsTheSenderGoOn)
{
    const DWORD ui = GetCurrentThreadId();
    HANDLE senderReturned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<LRESULT> seenBySender{-1};
    bool sawReturnInsideHandler = false;
    BOOL secondReply = TRUE;
    HANDLE worker = StartThread([&] {
        LRESULT result = 0;
        bool sent = MessageQueue::SendToThread(ui, [&]() -> LRESULT {
            EXPECT_TRUE(InSendMessage());
            EXPECT_TRUE(ReplyMessage(7));
            // A send can be answered once: the second reply returns FALSE and the sender keeps the
            // 7.
            secondReply = ReplyMessage(8);
            // The sender is already on its way while this handler still runs.
            sawReturnInsideHandler = WaitForSingleObject(senderReturned, kDeadlockGuardMs) == WAIT_OBJECT_0;
            return 99; // dropped: the reply was given
        }, &result);
        seenBySender = result;
        SetEvent(senderReturned);
        return sent ? 0u : 1u;
    });
    EXPECT_EQ(Join(worker), 0u);
    EXPECT_TRUE(sawReturnInsideHandler);
    EXPECT_FALSE(secondReply);
    EXPECT_EQ(seenBySender.load(), 7);
    EXPECT_FALSE(ReplyMessage(1)); // not inside a send
    CloseHandle(senderReturned);
}

TEST_F(MessageQueueTest, SameThreadSendIsADirectCall)
{
    // Starts true so that the false checked below must come from the handler.
    bool inSend = true;
    LRESULT result = 0;
    // A send to the own thread calls the function directly, with no sender waiting. InSendMessage
    // is therefore false and ReplyMessage has nothing to answer, so the handler takes the branch
    // that returns 5.
    EXPECT_TRUE(MessageQueue::SendToThread(GetCurrentThreadId(), [&]() -> LRESULT {
        inSend = InSendMessage();
        return ReplyMessage(3) ? 1 : 5;
    }, &result));
    EXPECT_FALSE(inSend);
    EXPECT_EQ(result, 5);
}

// Each thread sends 2000 times to the other while being sent to itself. A sender that waited
// without answering incoming sends would lock up as soon as both were sending.
TEST_F(MessageQueueTest, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    constexpr int kRounds = 2000;
    // The state of one thread. The handler that counts for a side is run by that side's thread, so
    // handled and rightThread need no lock; the main thread reads them after both joins.
    struct Side {
        DWORD id = 0;
        HANDLE done = nullptr;
        int handled = 0; // touched only by this side's thread
        bool rightThread = true;
    };
    Side sides[2];
    for (Side& s : sides)
        s.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Thread body for side 0 or 1, with 1 - me as the other side. It returns the number of failed
    // sends as the exit code.
    auto body = [&](int me) {
        Side& self = sides[me];
        Side& other = sides[1 - me];
        DWORD failures = 0;
        for (int i = 0; i < kRounds; ++i) {
            LRESULT r = 0;
            if (!MessageQueue::SendToThread(other.id, [&other, i]() -> LRESULT {
                    ++other.handled;
                    other.rightThread = other.rightThread && GetCurrentThreadId() == other.id;
                    return i;
                }, &r) || r != i)
                ++failures;
        }
        // Manual reset, so the other side sees it however late it looks. Ending right here instead
        // would make the other side's remaining sends fail.
        SetEvent(self.done);
        // Keep answering until the other side is done too.
        for (;;) {
            // WAIT_OBJECT_0 means the other side is done; WAIT_OBJECT_0 + 1 means a send is
            // waiting to be answered.
            DWORD w = MsgWaitForMultipleObjects(1, &other.done, FALSE, kDeadlockGuardMs, QS_SENDMESSAGE);
            if (w == WAIT_OBJECT_0)
                break;
            // A timeout or failed wait adds 1000000, well above the 2000 possible send failures,
            // so the exit code tells the two apart.
            if (w != WAIT_OBJECT_0 + 1)
                return failures + 1000000;
            MSG msg;
            // Called for its side effect: peeking runs the waiting sends. The MSG is ignored.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
        return failures;
    };
    // The threads are created suspended so that both ids are stored before either body runs. A
    // thread started at once could send to an id that is still 0.
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = StartThread([&body, i] { return static_cast<DWORD>(body(i)); }, CREATE_SUSPENDED, &sides[i].id);
    for (HANDLE t : threads)
        ResumeThread(t);
    for (HANDLE t : threads)
        EXPECT_EQ(Join(t), 0u);
    for (Side& s : sides) {
        EXPECT_EQ(s.handled, kRounds);
        EXPECT_TRUE(s.rightThread);
        CloseHandle(s.done);
    }
}

TEST_F(MessageQueueTest, SendsToAnEndedThreadFail)
{
    DWORD id = 0;
    // The join ensures that the thread has ended before its id is used.
    EXPECT_EQ(Join(StartThread([] { return 0u; }, 0, &id)), 0u);
    // Cleared so that the error code checked below can only come from the failed send.
    SetLastError(0);
    EXPECT_FALSE(MessageQueue::SendToThread(id, [] { return LRESULT(1); }));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 0, 0));
    EXPECT_EQ(MessageQueue::GetQueueSignal(id), nullptr);
}

TEST_F(MessageQueueTest, SendPendingWhenTheReceiverEndsFails)
{
    // The receiver never takes messages (its wait does not run sends: it is not the UI
    // thread); its end fails the send instead of leaving the sender blocked.
    HANDLE receiverMayEnd = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD receiverId = 0;
    HANDLE receiver = StartThread([&] { return WaitForSingleObject(receiverMayEnd, kDeadlockGuardMs); }, 0,
                                  &receiverId);
    // The receiver never touches its own queue, yet the signal is available. Fetching it before
    // the send gives the test a way to see the send arrive.
    HANDLE queued = MessageQueue::GetQueueSignal(receiverId); // the queue's own: not closed here
    ASSERT_NE(queued, nullptr);
    HANDLE sender = StartThread([&] { return MessageQueue::SendToThread(receiverId, [] { return LRESULT(1); }) ? 1u : 0u; });
    // Waits until the send is really in the queue. Letting the receiver go earlier would test a
    // send to an ended thread instead, as the test above does.
    ASSERT_EQ(WaitForSingleObject(queued, kDeadlockGuardMs), WAIT_OBJECT_0);
    SetEvent(receiverMayEnd);
    // The receiver returns its wait result, so this also shows that it ended because it was
    // released and not by timeout.
    EXPECT_EQ(Join(receiver), WAIT_OBJECT_0);
    // Exit code 0 stands for a send that returned false, and a finished join shows that the sender
    // did not stay blocked.
    EXPECT_EQ(Join(sender), 0u);
    EXPECT_EQ(WaitForSingleObject(queued, 0), WAIT_FAILED); // closed with the queue
    CloseHandle(receiverMayEnd);
}

} // namespace

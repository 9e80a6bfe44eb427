/*
 * Moves work between threads by putting entries in the target thread's queue under the one lock
 * from WaitLock(), then waking waiters and calling that thread's waker after the lock is released.
 * Posted entries wait in a FIFO until TakeMessage, the shared core of GetMessageW and
 * PeekMessageW, takes them. Sends travel as shared records: the receiver runs the call, and Answer
 * or ReplyMessage fills in the result that the blocked sender is watching for. Callbacks, wakers
 * and handlers run with the lock released, because they may re-enter this code. Once
 * RetireThreadQueue has marked a queue retired, it accepts no further entries and its unanswered
 * sends fail.
 */
#include "platform/base/MessageQueue.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <vector>

#include "platform/base/Handle.h"
#include "platform/base/ThreadRegistry.h"
#include "platform/base/WinError.h"

namespace dyvex::detail {

// Shared by sender and receiver, since either may finish first: after an early ReplyMessage the
// sender can return while the call is still running. The result, done and failed fields are read
// and written under WaitLock(), and the first writer to set done wins.
struct SendRecord {
    std::function<LRESULT()> call;
    LRESULT result = 0;
    bool done = false;   // answered, by ReplyMessage or by the handler's return
    bool failed = false; // the receiving thread ended first
};

struct PostedEntry {
    MSG msg{};
    // A non-empty call is what marks the entry as a call; msg is then ignored.
    std::function<void()> call; // a posted call instead of a message
};

// Everything below is guarded by WaitLock().
struct ThreadQueue {
    explicit ThreadQueue(DWORD id) : threadId(id) {}
    const DWORD threadId;
    bool retired = false;
    std::deque<PostedEntry> posted;
    std::deque<std::shared_ptr<SendRecord>> sends;
    bool quit = false;
    int quitCode = 0;
    std::function<void()> waker;
    HANDLE signal = nullptr;
};

std::shared_ptr<ThreadQueue> NewThreadQueue(DWORD threadId)
{
    return std::make_shared<ThreadQueue>(threadId);
}

// Ends the queue's life. Setting retired and failing the queued sends happen under one lock, so a
// concurrent sender either gets its record in early enough to be failed here or sees retired and
// gives up. No sender is left waiting on a record that nobody will run.
void RetireThreadQueue(ThreadQueue& queue)
{
    // Queued calls and wakers are destroyed outside the lock: what they captured may
    // take it again.
    std::deque<PostedEntry> posted;
    std::function<void()> waker;
    HANDLE signal = nullptr;
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        queue.retired = true;
        for (auto& send : queue.sends) {
            send->failed = true;
            send->done = true;
        }
        queue.sends.clear();
        posted.swap(queue.posted);
        waker.swap(queue.waker);
        std::swap(signal, queue.signal);
    }
    NotifyWaiters();
    if (signal)
        CloseHandle(signal);
}

} // namespace dyvex::detail

using dyvex::detail::PostedEntry;
using dyvex::detail::SendRecord;
using dyvex::detail::ThreadQueue;

namespace {

std::atomic<DWORD> g_uiThread{0};
// The thread that loads the library is the UI thread until told otherwise.
[[maybe_unused]] const bool g_uiThreadSet = (g_uiThread.store(dyvex::detail::CurrentThreadIdentity()), true);

std::atomic<dyvex::MessageDispatcher> g_dispatcher{nullptr};

// The sends being handled on this thread, innermost last; null for a same-thread send,
// which InSendMessage and ReplyMessage do not see as sent.
thread_local std::vector<SendRecord*> t_handling;

// Milliseconds of a monotonic clock cut to 32 bits, so the value wraps to 0 about every 49.7 days.
// Compare two times by unsigned subtraction, not by order.
DWORD MessageTime()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Answer(SendRecord& record, LRESULT result, bool failed)
{
    {
        std::lock_guard<std::mutex> guard(dyvex::WaitLock());
        // ReplyMessage may already have answered, and the sender may have gone on with that
        // result, so a later return value or exception must not overwrite it.
        if (record.done)
            return;
        record.result = result;
        record.failed = failed;
        record.done = true;
    }
    dyvex::NotifyWaiters();
}

// Runs the call without the lock, with the record on top of t_handling so that ReplyMessage can
// find it. The raw pointer stays valid because the caller holds the shared_ptr. The entry is
// popped on both paths, or InSendMessage would go on reporting a finished send.
void RunSend(const std::shared_ptr<SendRecord>& record)
{
    t_handling.push_back(record.get());
    LRESULT result = 0;
    try {
        result = record->call();
    } catch (...) {
        t_handling.pop_back();
        // The exception continues on the receiving thread; the sender only sees a failed send,
        // unless it was answered before the throw.
        Answer(*record, 0, true);
        throw;
    }
    t_handling.pop_back();
    Answer(*record, result, false);
}

// Enter with the lock held; on a normal return it is held again. The queue can change while the
// call runs, so callers must recheck their conditions afterwards. If the call throws, the lock
// stays released.
void ServiceOneSendOf(ThreadQueue& queue, std::unique_lock<std::mutex>& lock)
{
    if (queue.sends.empty())
        return;
    auto record = std::move(queue.sends.front());
    // Removed before it runs, so a handler that itself waits or pumps messages does not start the
    // same send again.
    queue.sends.pop_front();
    lock.unlock();
    RunSend(record);
    // May drop the last reference and destroy what the call captured, so it comes before the lock
    // is taken back.
    record.reset();
    lock.lock();
}

// Queues an entry and wakes the thread; false when the thread is gone.
bool Enqueue(DWORD threadId, PostedEntry entry)
{
    auto queue = dyvex::detail::FindQueue(threadId);
    std::function<void()> waker;
    if (queue) {
        std::lock_guard<std::mutex> guard(dyvex::WaitLock());
        if (!queue->retired) {
            queue->posted.push_back(std::move(entry));
            // Copied under the lock and called after it, because the owning thread may replace its
            // waker at any moment.
            waker = queue->waker;
        } else {
            queue.reset();
        }
    }
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    dyvex::NotifyWaiters();
    if (waker)
        waker();
    return true;
}

// The window test comes first, then the inclusive id range. With 0x100..0x108, message 0x104
// passes and 0x200 does not; a range such as 5..0 matches nothing.
bool Matches(const MSG& msg, HWND hWnd, UINT filterMin, UINT filterMax)
{
    if (hWnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        if (msg.hwnd != nullptr)
            return false;
    } else if (hWnd != nullptr && msg.hwnd != hWnd) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// Each pass looks at sends first, then posted entries, then the quit flag, and starts over after
// running anything. Sends and posted calls are run even for a peek without PM_REMOVE; that flag
// only decides whether a message or the quit flag stays in the queue.
BOOL TakeMessage(LPMSG lpMsg, HWND hWnd, UINT filterMin, UINT filterMax, UINT flags, bool block)
{
    auto queue = dyvex::detail::CurrentQueue();
    // The high word holds QS_ bits, and zero means no restriction. PM_REMOVE | PM_QS_SENDMESSAGE
    // is 0x00400001, which gives kinds 0x40: sends run and posted entries are left alone.
    // PM_QS_INPUT gives 0x407, which selects neither.
    const UINT kinds = flags >> 16;
    const bool takeSends = kinds == 0 || (kinds & QS_SENDMESSAGE);
    const bool takePosted = kinds == 0 || (kinds & QS_POSTMESSAGE);
    const bool remove = (flags & PM_REMOVE) != 0;
    const bool unfiltered = (hWnd == nullptr || hWnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) &&
                            filterMin == 0 && filterMax == 0;
    std::unique_lock<std::mutex> lock(dyvex::WaitLock());
    for (;;) {
        if (takeSends && !queue->sends.empty()) {
            ServiceOneSendOf(*queue, lock);
            continue;
        }
        if (takePosted) {
            bool ranCall = false;
            for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
                if (it->call) {
                    // A filtered take steps over calls and leaves them in place. With [message for
                    // A, call, message for B] and a filter on B, B's message is returned and the
                    // call still waits behind A's.
                    if (!unfiltered)
                        continue;
                    std::function<void()> call = std::move(it->call);
                    queue->posted.erase(it);
                    lock.unlock();
                    call();
                    call = nullptr;
                    lock.lock();
                    ranCall = true;
                    // The call ran unlocked and may have changed the deque, so the iterator is
                    // dead. Leave the loop and scan again from the front, after any sends that
                    // arrived meanwhile.
                    break;
                }
                if (!Matches(it->msg, hWnd, filterMin, filterMax))
                    continue;
                if (lpMsg)
                    *lpMsg = it->msg;
                if (remove)
                    queue->posted.erase(it);
                return TRUE;
            }
            if (ranCall)
                continue;
            // Reached only when no posted entry matched. The window and id filters do not apply to
            // quit, so a filtered take can return WM_QUIT while other messages are still queued.
            if (queue->quit) {
                if (lpMsg) {
                    *lpMsg = MSG{};
                    lpMsg->message = WM_QUIT;
                    lpMsg->wParam = static_cast<WPARAM>(queue->quitCode);
                    lpMsg->time = MessageTime();
                }
                if (remove)
                    queue->quit = false;
                return TRUE;
            }
        }
        if (!block)
            return FALSE;
        // Every change to any queue wakes this wait, so a wakeup proves nothing by itself; the
        // loop checks the queue again.
        dyvex::WaitCondition().wait(lock);
    }
}

// The queue-signal handle: signalled while the queue holds anything to take.
class CQueueSignal : public CKernelObject {
public:
    // Holds the queue weakly because the queue owns the handle to this object; a strong reference
    // would make them keep each other alive.
    explicit CQueueSignal(std::weak_ptr<ThreadQueue> queue) : m_queue(std::move(queue)) {}
    bool IsWaitable() const override { return true; }
    // Reads queue fields without locking, so the caller must hold WaitLock(). It changes nothing,
    // and the handle stays signalled until the queue is emptied.
    bool TryAcquireLocked() override
    {
        auto queue = m_queue.lock();
        return queue && !queue->retired && (!queue->sends.empty() || !queue->posted.empty() || queue->quit);
    }

private:
    std::weak_ptr<ThreadQueue> m_queue;
};

} // namespace

namespace dyvex::detail {

bool HasPendingSendLocked()
{
    return !CurrentQueue()->sends.empty();
}

void ServiceOneSend(std::unique_lock<std::mutex>& lock)
{
    auto queue = CurrentQueue();
    ServiceOneSendOf(*queue, lock);
}

DWORD QueueStatusLocked()
{
    auto queue = CurrentQueue();
    DWORD status = 0;
    if (!queue->sends.empty())
        status |= QS_SENDMESSAGE;
    // The quit flag counts as a posted message. A queue with one send and a pending quit reports
    // 0x40 | 0x08 | 0x100 = 0x148.
    if (!queue->posted.empty() || queue->quit)
        status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    return status;
}

} // namespace dyvex::detail

namespace dyvex {

bool MessageQueue::SendToThread(DWORD threadId, std::function<LRESULT()> call, LRESULT* result)
{
    if (result)
        *result = 0;
    if (threadId == detail::CurrentThreadIdentity()) {
        // The null hides any outer cross-thread send. If a handler for another thread's send sends
        // to its own thread, InSendMessage is FALSE inside the inner call and TRUE again after the
        // pop.
        t_handling.push_back(nullptr);
        LRESULT r = 0;
        try {
            r = call();
        } catch (...) {
            t_handling.pop_back();
            throw;
        }
        t_handling.pop_back();
        if (result)
            *result = r;
        return true;
    }
    auto target = detail::FindQueue(threadId);
    auto self = detail::CurrentQueue();
    auto record = std::make_shared<SendRecord>();
    record->call = std::move(call);
    std::function<void()> waker;
    if (target) {
        std::lock_guard<std::mutex> guard(WaitLock());
        if (!target->retired) {
            target->sends.push_back(record);
            waker = target->waker;
        } else {
            // Treats a retired queue like one that was not found, so both take the error path
            // below.
            target.reset();
        }
    }
    if (!target) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    NotifyWaiters();
    if (waker)
        waker();
    std::unique_lock<std::mutex> lock(WaitLock());
    while (!record->done) {
        // Runs what others send to us meanwhile, or the receiver might be waiting for
        // us to answer its own send.
        if (!self->sends.empty()) {
            ServiceOneSendOf(*self, lock);
            continue;
        }
        WaitCondition().wait(lock);
    }
    // Both values are copied while the lock is held; once done is set, no later answer changes
    // them.
    const bool failed = record->failed;
    const LRESULT r = record->result;
    lock.unlock();
    if (failed) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    if (result)
        *result = r;
    return true;
}

bool MessageQueue::PostToThread(DWORD threadId, const MSG& msg)
{
    PostedEntry entry;
    entry.msg = msg;
    entry.msg.time = MessageTime();
    return Enqueue(threadId, std::move(entry));
}

bool MessageQueue::PostCallToThread(DWORD threadId, std::function<void()> call)
{
    // An entry with an empty call would be taken for a message, so it is refused here. The last
    // error is not set in this case.
    if (!call)
        return false;
    PostedEntry entry;
    entry.call = std::move(call);
    return Enqueue(threadId, std::move(entry));
}

// Takes effect for entries queued from now on; it is not called for those already waiting.
void MessageQueue::SetWakerForCurrentThread(std::function<void()> waker)
{
    auto queue = detail::CurrentQueue();
    std::unique_lock<std::mutex> lock(WaitLock());
    queue->waker.swap(waker);
    lock.unlock(); // the old waker is destroyed outside the lock
}

HANDLE MessageQueue::GetQueueSignal(DWORD threadId)
{
    auto queue = detail::FindQueue(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        if (queue->signal || queue->retired)
            return queue->signal;
    }
    // Registered outside the lock, so two threads can both get here. The second check lets the
    // first one store its handle; the other closes its own and returns the stored one. If the
    // thread retired in between, the new handle is closed and null is returned.
    HANDLE made = RegisterKernelObject(std::make_shared<CQueueSignal>(queue));
    HANDLE spare = nullptr;
    HANDLE signal = nullptr;
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        if (!queue->signal && !queue->retired)
            queue->signal = made;
        else
            spare = made;
        signal = queue->signal;
    }
    if (spare)
        CloseHandle(spare);
    return signal;
}

void SetUiThread(DWORD threadId)
{
    g_uiThread.store(threadId);
}

DWORD GetUiThreadId()
{
    return g_uiThread.load();
}

bool IsUiThread()
{
    return g_uiThread.load() == detail::CurrentThreadIdentity();
}

bool RunOnUiThread(std::function<void()> fn, bool wait)
{
    const DWORD ui = GetUiThreadId();
    // On the UI thread fn runs at once whatever wait says, ahead of calls already posted. It
    // bypasses SendToThread, so InSendMessage keeps its current answer inside fn.
    if (ui == detail::CurrentThreadIdentity()) {
        fn();
        return true;
    }
    if (wait)
        return MessageQueue::SendToThread(ui, [fn = std::move(fn)]() -> LRESULT {
            fn();
            return 0;
        });
    return MessageQueue::PostCallToThread(ui, std::move(fn));
}

void SetMessageDispatcher(MessageDispatcher dispatcher)
{
    g_dispatcher.store(dispatcher);
}

LRESULT DispatchQueuedMessage(const MSG* msg)
{
    MessageDispatcher dispatcher = g_dispatcher.load();
    return dispatcher && msg ? dispatcher(msg) : 0;
}

} // namespace dyvex

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE, true);
    // Judged by the message id, so a WM_QUIT posted as an ordinary message also gives FALSE.
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    return TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg, false);
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.message = Msg;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return dyvex::MessageQueue::PostToThread(idThread, msg) ? TRUE : FALSE;
}

void PostQuitMessage(int nExitCode)
{
    auto queue = dyvex::detail::CurrentQueue();
    std::function<void()> waker;
    {
        std::lock_guard<std::mutex> guard(dyvex::WaitLock());
        // Quit is a flag, not a queue entry: calling this twice before it is taken yields one
        // WM_QUIT, with the later exit code.
        queue->quit = true;
        queue->quitCode = nExitCode;
        waker = queue->waker;
    }
    dyvex::NotifyWaiters();
    if (waker)
        waker();
}

BOOL InSendMessage()
{
    return !t_handling.empty() && t_handling.back() != nullptr;
}

BOOL ReplyMessage(LRESULT lResult)
{
    if (t_handling.empty() || t_handling.back() == nullptr)
        return FALSE;
    // The innermost send is the one answered. Its outer sends stay blocked until their own
    // handlers return or reply.
    SendRecord& record = *t_handling.back();
    {
        std::lock_guard<std::mutex> guard(dyvex::WaitLock());
        if (record.done)
            return FALSE;
        record.result = lResult;
        record.done = true;
    }
    dyvex::NotifyWaiters();
    return TRUE;
}

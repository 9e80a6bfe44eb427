/*
 * Builds waits on handles, events, process-local mutexes, critical sections and the MFC lock
 * classes on one shared lock and condition, WaitLock() and WaitCondition(). A wait first turns its
 * handles into shared references, then loops under the lock: try the objects, look for queue
 * input, then run a pending send or sleep. Code that sets an event or frees a mutex changes the
 * state under that lock and then calls NotifyWaiters, which sends sleepers back to try again.
 * Critical sections first try an atomic exchange of the owner and come to the shared lock only
 * when contended. The MFC classes pass their work on to these functions.
 */
#include "platform/base/Sync.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/MessageQueue.h"
#include "platform/base/Thread.h"
#include "platform/base/ThreadRegistry.h"
#include "platform/base/WinError.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often objects that change outside this process are looked at again.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

std::optional<Clock::time_point> DeadlineAfter(DWORD ms)
{
    // No value means no deadline, so INFINITE is never added to the clock as a number of
    // milliseconds.
    if (ms == INFINITE)
        return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(ms);
}

// One step of a blocking wait, with the wait lock held: on the UI thread a send that is
// waiting runs first; otherwise the thread sleeps until woken, the deadline or the next
// poll. Returns false when the deadline has passed (nothing was run or slept).
bool WaitStepLocked(std::unique_lock<std::mutex>& lock, bool serviceSends, bool poll,
                    const std::optional<Clock::time_point>& deadline)
{
    // Sends come before the deadline test, so a send that is already pending runs even when the
    // time is up.
    if (serviceSends && dyvex::detail::HasPendingSendLocked()) {
        dyvex::detail::ServiceOneSend(lock);
        return true;
    }
    auto now = Clock::now();
    if (deadline && now >= *deadline)
        return false;
    // The sleep ends at the nearer of poll and deadline: with 4 ms left it lasts 4 ms, not 10.
    if (poll) {
        auto until = now + kPollInterval;
        if (deadline && *deadline < until)
            until = *deadline;
        dyvex::WaitCondition().wait_until(lock, until);
    } else if (deadline) {
        dyvex::WaitCondition().wait_until(lock, *deadline);
    } else {
        dyvex::WaitCondition().wait(lock);
    }
    // True only means that something may have changed. A wake-up can be spurious or meant for
    // another waiter, so the caller must test its condition again.
    return true;
}

using ObjectList = std::vector<std::shared_ptr<CKernelObject>>;

// Tries to satisfy the wait once; returns the WAIT_ result or WAIT_TIMEOUT when not yet.
DWORD TryWaitLocked(const ObjectList& objects, bool waitAll)
{
    // Without this test, a wait for all of no objects would reach taken == size() with 0 == 0 and
    // succeed at once.
    if (objects.empty())
        return WAIT_TIMEOUT;
    // The lowest ready index wins and later objects are left untouched. An abandoned mutex at
    // index 2 gives 0x80 + 2 = 0x82.
    if (!waitAll) {
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->TryAcquireLocked())
                return (objects[i]->ConsumeAbandonedLocked() ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) +
                       static_cast<DWORD>(i);
        return WAIT_TIMEOUT;
    }
    // Takes the objects in order and stops at the first refusal. If the third of three refuses,
    // taken is 2 and the loop at the end gives back index 1, then 0. The lock is held throughout,
    // so no other waiter sees the partial state.
    std::size_t taken = 0;
    for (; taken < objects.size(); ++taken)
        if (!objects[taken]->TryAcquireLocked())
            break;
    if (taken == objects.size()) {
        DWORD result = WAIT_OBJECT_0;
        // Counts down so that the lowest abandoned index is the one reported, and goes through all
        // objects so that each flag is cleared.
        for (std::size_t i = objects.size(); i-- > 0;)
            if (objects[i]->ConsumeAbandonedLocked())
                result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        return result;
    }
    while (taken > 0)
        objects[--taken]->UndoAcquireLocked();
    return WAIT_TIMEOUT;
}

// Looks the handles up before any lock is taken. False (WAIT_FAILED) for a bad handle.
bool ResolveHandles(DWORD nCount, const HANDLE* handles, bool waitAll, ObjectList& objects, bool& poll)
{
    poll = false;
    for (DWORD i = 0; i < nCount; ++i) {
        auto object = dyvex::LookupKernelObject(handles[i]);
        if (!object || !object->IsWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        // Only a wait for all refuses duplicates; a wait for any stops at the first object it can
        // take, so a repeat does no harm there.
        if (waitAll)
            for (const auto& earlier : objects)
                if (earlier == object) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return false;
                }
        // One object that needs polling makes the whole wait poll.
        poll = poll || object->NeedsPolling();
        objects.push_back(std::move(object));
    }
    return true;
}

// The one wait loop. wakeMask != 0 makes it a message wait: queue input of the mask
// ends it with WAIT_OBJECT_0 + the object count.
DWORD WaitCore(const ObjectList& objects, bool waitAll, bool poll, DWORD ms, DWORD wakeMask)
{
    const bool serviceSends = dyvex::IsUiThread();
    const auto deadline = DeadlineAfter(ms);
    // Input is reported as the index after the last object: 2 with two objects, 0 with none.
    const DWORD inputResult = WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
    std::unique_lock<std::mutex> lock(dyvex::WaitLock());
    for (;;) {
        DWORD result = TryWaitLocked(objects, waitAll);
        // WAIT_TIMEOUT can stand for "not yet" because no success looks like it: with at most 64
        // objects the highest is 0x80 + 63 = 0xBF, below 0x102. Objects are tried before input, so
        // a ready object wins over a waiting message.
        if (result != WAIT_TIMEOUT)
            return result;
        if (wakeMask && (dyvex::detail::QueueStatusLocked() & wakeMask))
            return inputResult;
        if (ms == 0) {
            // A zero wait still answers the sends already waiting for the UI thread.
            if (serviceSends && dyvex::detail::HasPendingSendLocked()) {
                // The send may have signalled one of the objects, so they are tried again before
                // the zero wait gives up.
                dyvex::detail::ServiceOneSend(lock);
                continue;
            }
            return WAIT_TIMEOUT;
        }
        if (!WaitStepLocked(lock, serviceSends, poll, deadline))
            return WAIT_TIMEOUT;
    }
}

// Events ----------------------------------------------------------------------------

class CEventObject : public CKernelObject {
public:
    CEventObject(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled) {}
    bool IsWaitable() const override { return true; }
    bool TryAcquireLocked() override
    {
        if (!m_signalled)
            return false;
        // Taking an auto-reset event uses up its signal, so the next waiter finds it unset. A
        // manual-reset event stays signalled.
        if (!m_manualReset)
            m_signalled = false;
        return true;
    }
    void UndoAcquireLocked() override
    {
        // The signal was set when this event was taken and the lock has been held since, so
        // setting it again restores the exact earlier state.
        if (!m_manualReset)
            m_signalled = true;
    }
    void Set()
    {
        {
            // Under the lock the change cannot fall between a waiter's failed try and its sleep,
            // where the notification would be missed. The signal is a flag, not a count: setting
            // it twice before anyone waits still releases one auto-reset waiter.
            std::lock_guard<std::mutex> guard(dyvex::WaitLock());
            m_signalled = true;
        }
        dyvex::NotifyWaiters();
    }
    void Reset()
    {
        std::lock_guard<std::mutex> guard(dyvex::WaitLock());
        m_signalled = false;
    }

private:
    const bool m_manualReset;
    bool m_signalled; // guarded by WaitLock()
};

struct NamedEvents {
    std::mutex lock;
    // Weak references, so a name does not keep its event alive. Once the last reference is gone,
    // the same name creates a new event.
    std::unordered_map<std::wstring, std::weak_ptr<CEventObject>> byName;
};

NamedEvents& TheNamedEvents()
{
    // Never deleted, so threads still running while the process exits can go on using the map.
    static NamedEvents* events = new NamedEvents;
    return *events;
}

// Mutexes ---------------------------------------------------------------------------

class CLocalMutex : public CKernelObject {
public:
    explicit CLocalMutex(bool initialOwner)
    {
        if (initialOwner) {
            // No lock is needed here, since no other thread can reach the object during
            // construction.
            m_owner = GetCurrentThreadId();
            m_count = 1;
        }
    }
    bool IsWaitable() const override { return true; }
    bool TryAcquireLocked() override
    {
        const DWORD me = GetCurrentThreadId();
        // The owner may take the mutex again without waiting; each take needs its own Release.
        if (m_owner == me) {
            ++m_count;
            return true;
        }
        if (m_owner != 0) {
            // Abandonment is found only here, when another thread tries to take a mutex whose
            // recorded owner is no longer alive.
            if (dyvex::detail::IsThreadAlive(m_owner))
                return false;
            m_abandoned = true; // its owner ended holding it
        }
        m_owner = me;
        m_count = 1;
        return true;
    }
    void UndoAcquireLocked() override
    {
        // Undoes one take only: an owner that already held the mutex goes from 2 back to 1 and
        // keeps it. m_abandoned stays set, so the next successful wait still reports it.
        if (--m_count == 0)
            m_owner = 0;
    }
    bool ConsumeAbandonedLocked() override
    {
        bool abandoned = m_abandoned;
        m_abandoned = false;
        return abandoned;
    }
    BOOL Release()
    {
        {
            std::lock_guard<std::mutex> guard(dyvex::WaitLock());
            if (m_owner != GetCurrentThreadId() || m_count == 0) {
                SetLastError(ERROR_NOT_OWNER);
                return FALSE;
            }
            // Inner releases keep the ownership, so there is nobody to wake until the count
            // reaches 0.
            if (--m_count > 0)
                return TRUE;
            m_owner = 0;
        }
        dyvex::NotifyWaiters();
        return TRUE;
    }

private:
    // Guarded by WaitLock().
    DWORD m_owner = 0;
    // Takes by the current owner that are not yet released; m_owner is 0 when the mutex is free.
    LONG m_count = 0;
    bool m_abandoned = false;
};

std::atomic<dyvex::NamedMutexCreate> g_namedMutexCreate{nullptr};
std::atomic<dyvex::NamedMutexRelease> g_namedMutexRelease{nullptr};

// Critical sections -------------------------------------------------------------------

bool TryTake(LPCRITICAL_SECTION cs, DWORD me)
{
    // The exchange succeeds only from 0, the free state, so one of several competing threads wins.
    DWORD expected = 0;
    if (!cs->OwningThread.compare_exchange_strong(expected, me))
        return false;
    // A plain field is enough, because only the thread that owns the section changes the count.
    cs->RecursionCount = 1;
    return true;
}

// The slow path: waits on the wait condition, where a leaving owner wakes it, so the
// UI thread can run incoming sends meanwhile.
BOOL EnterSlow(LPCRITICAL_SECTION cs, DWORD me, DWORD ms)
{
    const bool serviceSends = dyvex::IsUiThread();
    const auto deadline = DeadlineAfter(ms);
    std::unique_lock<std::mutex> lock(dyvex::WaitLock());
    // Must come before the first try. A leaving owner that reads 0 here sends no notification, and
    // this thread could then sleep on a free section.
    ++cs->Waiters;
    BOOL entered = FALSE;
    for (;;) {
        if (TryTake(cs, me)) {
            entered = TRUE;
            break;
        }
        // After a sleep that reaches the deadline the loop tries once more, so a section freed at
        // the last moment is still taken.
        if (ms == 0 || !WaitStepLocked(lock, serviceSends, false, deadline))
            break;
    }
    --cs->Waiters;
    return entered;
}

} // namespace

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    ObjectList objects; // outlives the lock: the last reference may be dropped here
    bool poll = false;
    if (!ResolveHandles(nCount, lpHandles, bWaitAll != FALSE, objects, poll))
        return WAIT_FAILED;
    return WaitCore(objects, bWaitAll != FALSE, poll, dwMilliseconds, 0);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    // With one object the index is 0, so the result needs no conversion.
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask)
{
    // One object fewer than in a plain wait, because the index after the last object is needed for
    // input. No objects at all is allowed and makes it a wait for messages alone.
    if (nCount > MAXIMUM_WAIT_OBJECTS - 1 || (nCount > 0 && !pHandles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    ObjectList objects;
    bool poll = false;
    if (!ResolveHandles(nCount, pHandles, bWaitAll != FALSE, objects, poll))
        return WAIT_FAILED;
    // An empty mask would never see input; still wait for the objects.
    return WaitCore(objects, bWaitAll != FALSE, poll, dwMilliseconds, dwWakeMask & QS_ALLINPUT);
}

void Sleep(DWORD dwMilliseconds)
{
    if (dyvex::IsUiThread()) {
        // With no objects and no wake mask only the deadline ends this wait, while sends are still
        // run. Sleep(0) answers the pending sends and returns.
        WaitCore({}, false, false, dwMilliseconds, 0);
        return;
    }
    if (dwMilliseconds == INFINITE) {
        // Nothing can wake a plain infinite sleep; wait on the condition for ever.
        std::unique_lock<std::mutex> lock(dyvex::WaitLock());
        for (;;)
            dyvex::WaitCondition().wait(lock);
    }
    if (dwMilliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD SleepEx(DWORD dwMilliseconds, BOOL)
{
    Sleep(dwMilliseconds);
    return 0;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    if (!lpName || !*lpName) {
        // Cleared so that an ERROR_ALREADY_EXISTS left by an earlier call is not taken for this
        // one's answer.
        SetLastError(ERROR_SUCCESS);
        return dyvex::RegisterKernelObject(std::make_shared<CEventObject>(bManualReset != FALSE, bInitialState != FALSE));
    }
    NamedEvents& named = TheNamedEvents();
    std::shared_ptr<CEventObject> event;
    bool existed = false;
    {
        // Lookup and creation share one lock, so two threads that ask for the same new name get
        // the same event.
        std::lock_guard<std::mutex> guard(named.lock);
        // A new name gets an empty slot, which locks to null just like an expired one, so both
        // cases go on to create the event.
        auto& slot = named.byName[lpName];
        event = slot.lock();
        existed = event != nullptr;
        if (!event) {
            event = std::make_shared<CEventObject>(bManualReset != FALSE, bInitialState != FALSE);
            slot = event;
        }
    }
    HANDLE handle = dyvex::RegisterKernelObject(event);
    // Set after the registration, so that this is the code the caller reads.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL SetEvent(HANDLE hEvent)
{
    auto event = dyvex::LookupKernelObjectAs<CEventObject>(hEvent);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
    auto event = dyvex::LookupKernelObjectAs<CEventObject>(hEvent);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    event->Reset();
    return TRUE;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    // A null or empty name means an unnamed mutex, which is handled here; named ones go to the
    // installed module.
    if (lpName && *lpName) {
        dyvex::NamedMutexCreate create = g_namedMutexCreate.load();
        if (!create) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
        return create(lpName, bInitialOwner);
    }
    SetLastError(ERROR_SUCCESS);
    return dyvex::RegisterKernelObject(std::make_shared<CLocalMutex>(bInitialOwner != FALSE));
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    auto object = dyvex::LookupKernelObject(hMutex);
    if (!object)
        return FALSE;
    // The object's type decides who releases it: local mutexes here, everything else through the
    // module's function.
    if (auto local = std::dynamic_pointer_cast<CLocalMutex>(object))
        return local->Release();
    dyvex::NamedMutexRelease release = g_namedMutexRelease.load();
    if (!release) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Gives up this call's reference, so that it does not keep the object alive while the module
    // works on the handle.
    object.reset();
    return release(hMutex);
}

namespace dyvex {

void SetNamedMutexFactory(NamedMutexCreate create, NamedMutexRelease release)
{
    g_namedMutexCreate.store(create);
    g_namedMutexRelease.store(release);
}

BOOL EnterCriticalSectionTimed(LPCRITICAL_SECTION lpCriticalSection, DWORD dwMilliseconds)
{
    const DWORD me = GetCurrentThreadId();
    // This needs no lock: only the calling thread stores its own id, so a match cannot change
    // under it.
    if (lpCriticalSection->OwningThread.load() == me) {
        ++lpCriticalSection->RecursionCount;
        return TRUE;
    }
    if (TryTake(lpCriticalSection, me))
        return TRUE;
    // A zero time-out ends after the single try and never touches the wait lock.
    if (dwMilliseconds == 0)
        return FALSE;
    return EnterSlow(lpCriticalSection, me, dwMilliseconds);
}

} // namespace dyvex

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    lpCriticalSection->OwningThread.store(0);
    lpCriticalSection->RecursionCount = 0;
    lpCriticalSection->Waiters.store(0);
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    // Nothing has to be freed; the section must simply be unowned by now.
    ASSERT(lpCriticalSection->OwningThread.load() == 0);
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    dyvex::EnterCriticalSectionTimed(lpCriticalSection, INFINITE);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    return dyvex::EnterCriticalSectionTimed(lpCriticalSection, 0);
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    ASSERT(lpCriticalSection->OwningThread.load() == GetCurrentThreadId());
    // Entered twice, the first leave goes from 2 to 1 and keeps the section. The count must be
    // finished before the owner is cleared, since the next owner writes it straight away.
    if (--lpCriticalSection->RecursionCount > 0)
        return;
    lpCriticalSection->OwningThread.store(0);
    // A waiter counts itself before it tries to take the section, both in sequentially
    // consistent order, so either it sees the section free or we see it waiting.
    if (lpCriticalSection->Waiters.load() > 0) {
        { std::lock_guard<std::mutex> guard(dyvex::WaitLock()); }
        // Taking and dropping the wait lock just before lets a waiter that has failed its try get
        // to sleep first. Without that, this notification could arrive too early and be lost.
        dyvex::NotifyWaiters();
    }
}

// MFC classes -------------------------------------------------------------------------

CSyncObject::~CSyncObject()
{
    // Null for CCriticalSection, which keeps its state in m_sect and has no handle.
    if (m_hObject)
        CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD dwTimeout)
{
    const DWORD result = WaitForSingleObject(m_hObject, dwTimeout);
    // A time-out and a failed wait both give FALSE; GetLastError is meaningful only for the
    // failure.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0 ? TRUE : FALSE;
}

CCriticalSection::CCriticalSection()
{
    InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock()
{
    EnterCriticalSection(&m_sect);
    return TRUE;
}

// CSingleLock arrives here through the virtual Lock of CSyncObject; the overload without a
// time-out is not virtual.
BOOL CCriticalSection::Lock(DWORD dwTimeout)
{
    return dyvex::EnterCriticalSectionTimed(&m_sect, dwTimeout);
}

BOOL CCriticalSection::Unlock()
{
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName)
{
    // The two flags change places: CreateEventW takes the reset mode before the initial state.
    m_hObject = CreateEventW(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
}

BOOL CEvent::SetEvent()
{
    // The member hides the global function of the same name, so the :: is required.
    return ::SetEvent(m_hObject);
}

BOOL CEvent::ResetEvent()
{
    return ::ResetEvent(m_hObject);
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute) : CSyncObject(lpszName)
{
    // With bInitiallyOwn the constructing thread already holds the mutex and must unlock it before
    // others can take it.
    m_hObject = CreateMutexW(lpsaAttribute, bInitiallyOwn, lpszName);
}

BOOL CMutex::Unlock()
{
    return ReleaseMutex(m_hObject);
}

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : m_pObject(pObject)
{
    // Waits without limit. The constructor cannot return the result, so callers ask IsLocked.
    if (bInitialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    // Calls into the object if it is still locked, so the object must outlive this lock.
    Unlock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut)
{
    // One CSingleLock takes its object at most once, so a single Unlock is enough however often
    // Lock was called.
    if (m_bAcquired)
        return TRUE;
    if (!m_pObject)
        return FALSE;
    m_bAcquired = m_pObject->Lock(dwTimeOut);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    // The flag is cleared only if the object reports success, so after a failed release IsLocked
    // stays TRUE. When nothing is held, the call returns TRUE without touching the object.
    if (m_bAcquired && m_pObject)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}

// Waiting, events, mutexes, critical sections and the MFC lock classes.
//
// Every blocking wait on the UI thread (MessageQueue.h) runs the cross-thread sends
// addressed to it while it waits, and nothing else: WaitForSingleObject,
// WaitForMultipleObjects, Sleep, EnterCriticalSection and CSingleLock. A worker that
// sends to the UI thread (a message box, a progress report) therefore never deadlocks a
// UI thread that is joining it.
#pragma once

#include <atomic>

#include "platform/base/Handle.h"
#include "platform/base/Object.h"
#include "platform/base/WinTypes.h"

// Security attributes are accepted and ignored; the structure is defined with the file
// functions, and a repeated identical typedef is harmless.
struct _SECURITY_ATTRIBUTES;
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

// A closed or unknown handle gives WAIT_FAILED with ERROR_INVALID_HANDLE. An object
// whose handle another thread closes during the wait stays alive until the wait ends.
// Waiting for all objects takes them together or not at all; the same object twice in
// such a wait is ERROR_INVALID_PARAMETER.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
void Sleep(DWORD dwMilliseconds);
// There are no asynchronous procedure calls: alertable sleeps are plain sleeps, 0.
DWORD SleepEx(DWORD dwMilliseconds, BOOL bAlertable);

// Events. A name is shared within this process only: creating a name that exists
// opens the same event (ERROR_ALREADY_EXISTS; the other arguments are then ignored).
// An auto-reset event releases exactly one waiter per SetEvent; a manual-reset event
// releases all of them until ResetEvent.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// Mutexes. An unnamed mutex is owned recursively by one thread; a mutex whose owner
// ends without releasing it goes to the next waiter with WAIT_ABANDONED_0 + index.
// A named one is created by the named-mutex module (NamedMutex.h), which installs
// itself with SetNamedMutexFactory.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE hMutex);

namespace dyvex {
// The seam to the named-mutex module: create (or open) a named mutex, and release one
// of its handles. Until it is installed, named mutexes fail with ERROR_NOT_SUPPORTED.
using NamedMutexCreate = HANDLE (*)(LPCWSTR name, BOOL initialOwner);
using NamedMutexRelease = BOOL (*)(HANDLE mutex);
void SetNamedMutexFactory(NamedMutexCreate create, NamedMutexRelease release);
} // namespace dyvex

// Critical sections: recursive, owned by one thread. Not copyable or movable, like the
// object it stands for.
typedef struct _RTL_CRITICAL_SECTION {
    std::atomic<DWORD> OwningThread{0};
    LONG RecursionCount = 0;
    std::atomic<LONG> Waiters{0};
} CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

namespace dyvex {
// EnterCriticalSection with a time-out (CCriticalSection::Lock(timeout)).
BOOL EnterCriticalSectionTimed(LPCRITICAL_SECTION lpCriticalSection, DWORD dwMilliseconds);
} // namespace dyvex

// Interlocked operations; each returns what Windows' does (the new value for
// Increment/Decrement, the old one for the others).
inline LONG InterlockedIncrement(LONG volatile* Addend)
{
    return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* Addend)
{
    return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* Target, LONG Value)
{
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value)
{
    return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand)
{
    __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comparand;
}

// MFC synchronisation objects.
class CSyncObject : public CObject {
public:
    explicit CSyncObject(LPCTSTR pstrName = nullptr) {}
    virtual ~CSyncObject(); // closes m_hObject
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;

    operator HANDLE() const { return m_hObject; }
    // TRUE when the object was taken (an abandoned mutex counts as taken).
    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    virtual BOOL Unlock() = 0;
    virtual BOOL Unlock(LONG lCount, LPLONG lpPrevCount = nullptr) { return Unlock(); }

    HANDLE m_hObject = nullptr;
};

class CCriticalSection : public CSyncObject {
public:
    CCriticalSection();
    ~CCriticalSection() override;
    operator CRITICAL_SECTION*() { return &m_sect; }
    BOOL Lock();
    BOOL Lock(DWORD dwTimeout) override;
    BOOL Unlock() override;
    using CSyncObject::Unlock;

    CRITICAL_SECTION m_sect;
};

class CEvent : public CSyncObject {
public:
    // bInitiallyOwn is the initial signalled state.
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCTSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    BOOL SetEvent();
    BOOL ResetEvent();
    BOOL Unlock() override { return TRUE; }
    using CSyncObject::Unlock;
};

class CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCTSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    BOOL Unlock() override;
    using CSyncObject::Unlock;
};

class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    ~CSingleLock(); // unlocks when still locked
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // Locking an already locked CSingleLock does nothing more and returns TRUE.
    BOOL Lock(DWORD dwTimeOut = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }

private:
    CSyncObject* m_pObject;
    BOOL m_bAcquired = FALSE;
};

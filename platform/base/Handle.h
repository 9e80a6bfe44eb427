// Kernel-object handles: files, events, threads, mutexes and processes all live in one
// table keyed by a 64-bit serial that is never reused, so a stale handle is detected
// (ERROR_INVALID_HANDLE) and never mistaken for a newer object.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/base/WinTypes.h"

class CKernelObject {
public:
    virtual ~CKernelObject() = default;

    // Waitable objects. These are called with dyvex::WaitLock() held.
    virtual bool IsWaitable() const { return false; }
    // Takes the object for the calling thread when it is signalled (an auto-reset event
    // resets, a mutex becomes owned) and says whether it did.
    virtual bool TryAcquireLocked() { return false; }
    // Gives back what TryAcquireLocked took, when a wait for all objects cannot finish.
    virtual void UndoAcquireLocked() {}
    // Objects whose state can change outside this process (named mutexes) are polled
    // while waited for, since nothing here is told when they change.
    virtual bool NeedsPolling() const { return false; }
    // Asked right after TryAcquireLocked succeeded: true (once) when the object was a
    // mutex whose previous owner ended without releasing it, so the wait reports
    // WAIT_ABANDONED_0 + index.
    virtual bool ConsumeAbandonedLocked() { return false; }
};

namespace dyvex {

HANDLE RegisterKernelObject(std::shared_ptr<CKernelObject> object);
// The object behind a handle, or null (with ERROR_INVALID_HANDLE) for a closed,
// unknown or invalid handle.
std::shared_ptr<CKernelObject> LookupKernelObject(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupKernelObjectAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupKernelObject(handle));
}

// The one lock and condition behind every wait: a waitable object changes its state
// under WaitLock() and then calls NotifyWaiters().
std::mutex& WaitLock();
std::condition_variable& WaitCondition();
inline void NotifyWaiters() { WaitCondition().notify_all(); }

} // namespace dyvex

BOOL CloseHandle(HANDLE hObject);

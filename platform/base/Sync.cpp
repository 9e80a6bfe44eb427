#include "platform/base/Sync.h"

#include <chrono>
#include <vector>

#include "platform/base/WinError.h"

namespace {

// How often objects that change outside this process are looked at again.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Tries to satisfy the wait once; returns the WAIT_ result or WAIT_TIMEOUT when not yet.
DWORD TryWaitLocked(const std::vector<std::shared_ptr<CKernelObject>>& objects, bool waitAll)
{
    if (!waitAll) {
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->TryAcquireLocked())
                return WAIT_OBJECT_0 + static_cast<DWORD>(i);
        return WAIT_TIMEOUT;
    }
    std::size_t taken = 0;
    for (; taken < objects.size(); ++taken)
        if (!objects[taken]->TryAcquireLocked())
            break;
    if (taken == objects.size())
        return WAIT_OBJECT_0;
    while (taken > 0)
        objects[--taken]->UndoAcquireLocked();
    return WAIT_TIMEOUT;
}

} // namespace

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<CKernelObject>> objects;
    bool poll = false;
    for (DWORD i = 0; i < nCount; ++i) {
        auto object = dyvex::LookupKernelObject(lpHandles[i]);
        if (!object || !object->IsWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        poll = poll || object->NeedsPolling();
        objects.push_back(std::move(object));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    std::unique_lock<std::mutex> lock(dyvex::WaitLock());
    for (;;) {
        DWORD result = TryWaitLocked(objects, bWaitAll != FALSE);
        if (result != WAIT_TIMEOUT)
            return result;
        if (dwMilliseconds == 0)
            return WAIT_TIMEOUT;
        if (dwMilliseconds == INFINITE) {
            if (poll)
                dyvex::WaitCondition().wait_for(lock, kPollInterval);
            else
                dyvex::WaitCondition().wait(lock);
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return TryWaitLocked(objects, bWaitAll != FALSE);
        auto until = poll ? std::min(deadline, now + kPollInterval) : deadline;
        dyvex::WaitCondition().wait_until(lock, until);
    }
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

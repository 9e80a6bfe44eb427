// Helpers for tests that start threads. Time-outs here only keep a broken build from
// hanging: nothing asserts how long anything takes.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/MessageQueue.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

namespace dyvex::test {

constexpr DWORD kDeadlockGuardMs = 60000;

// Starts fn on a new thread; its result is the thread's exit code.
inline HANDLE StartThread(std::function<DWORD()> fn, DWORD flags = 0, DWORD* id = nullptr)
{
    auto* heap = new std::function<DWORD()>(std::move(fn));
    HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            std::unique_ptr<std::function<DWORD()>> f(static_cast<std::function<DWORD()>*>(p));
            return (*f)();
        },
        heap, flags, id);
    if (!h)
        delete heap;
    return h;
}

// Waits for the thread, closes its handle and gives its exit code (or WAIT_TIMEOUT).
inline DWORD Join(HANDLE thread)
{
    DWORD code = WAIT_TIMEOUT;
    if (WaitForSingleObject(thread, kDeadlockGuardMs) == WAIT_OBJECT_0)
        GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
}

// Takes every posted message and posted call of the calling thread's queue.
inline void DrainQueue()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

} // namespace dyvex::test

// Which threads exist: every thread that touches the layer gets a small id of its own,
// never reused during the process, and a message queue that lives exactly as long as
// the thread does. Internal to platform/base (Thread.cpp, Sync.cpp, MessageQueue.cpp).
#pragma once

#include <memory>

#include "platform/base/WinTypes.h"

namespace dyvex::detail {

struct ThreadQueue; // MessageQueue.cpp

// The calling thread's id, registering the thread (and its queue) on first use.
DWORD CurrentThreadIdentity();
// The calling thread's queue; never null.
std::shared_ptr<ThreadQueue> CurrentQueue();
// The queue of a live thread, or null when the id is unknown or the thread has ended.
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId);
// Ids of ended threads read as not alive; so does an id that was never given out.
// May be called with the wait lock held.
bool IsThreadAlive(DWORD threadId);

// A thread made by CreateThread has its id and queue before it runs, so that messages
// can be posted to it at once. The new thread adopts them as its first act; a thread
// that never starts gives them back.
DWORD ReserveThread();
void AdoptReservedThread(DWORD threadId);
void DropReservedThread(DWORD threadId);
// Unregisters the calling thread and retires its queue (pending sends fail). Called
// at the end of a thread this layer started, and again, harmlessly, when the thread's
// locals go away.
void EndCurrentThread();

} // namespace dyvex::detail

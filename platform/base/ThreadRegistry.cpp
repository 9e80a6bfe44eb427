/*
 * Hands out thread ids and keeps a mutex-guarded table from each registered id to its message
 * queue. A thread gets its entry on first use, through Record, or ahead of time through
 * ReserveThread, in which case it has to adopt that id before anything else here registers it. A
 * thread-local record caches the id and queue, and its End takes the entry out of the table and
 * retires the queue.
 */
#include "platform/base/ThreadRegistry.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/base/MessageQueue.h"

namespace dyvex::detail {

std::shared_ptr<ThreadQueue> NewThreadQueue(DWORD threadId);
void RetireThreadQueue(ThreadQueue& queue);

namespace {

// Lock order: the wait lock may be held while this one is taken, never the reverse.
struct Registry {
    std::mutex lock;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> live;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // never destroyed: threads end during exit
    return *registry;
}

// Starts at 1 because an id of 0 marks a thread record that is not registered yet.
std::atomic<DWORD> g_nextThreadId{1};

DWORD NewEntry()
{
    const DWORD id = g_nextThreadId.fetch_add(1);
    auto queue = NewThreadQueue(id);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.live.emplace(id, std::move(queue));
    return id;
}

std::shared_ptr<ThreadQueue> Unregister(DWORD id)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.live.find(id);
    if (it == r.live.end())
        return nullptr;
    auto queue = std::move(it->second);
    r.live.erase(it);
    return queue;
}

struct ThreadLocalRecord {
    DWORD id = 0;
    std::shared_ptr<ThreadQueue> queue;
    bool ended = false;

    ~ThreadLocalRecord() { End(); }
    void End()
    {
        // The ended flag makes a second call do nothing, while id stays set so that Record does
        // not register the finished thread again.
        if (id == 0 || ended)
            return;
        ended = true;
        // The entry goes first, so lookups stop finding the queue, and the retire then runs
        // without the registry lock.
        Unregister(id);
        if (queue)
            RetireThreadQueue(*queue);
        queue.reset();
    }
};

thread_local ThreadLocalRecord t_record;

ThreadLocalRecord& Record()
{
    ThreadLocalRecord& record = t_record;
    if (record.id == 0) {
        record.id = NewEntry();
        record.queue = FindQueue(record.id);
    }
    return record;
}

} // namespace

DWORD CurrentThreadIdentity()
{
    return Record().id;
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    ThreadLocalRecord& record = Record();
    if (!record.queue) // the thread's locals are going away; give it a detached queue
        record.queue = NewThreadQueue(record.id);
    return record.queue;
}

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.live.find(threadId);
    return it == r.live.end() ? nullptr : it->second;
}

bool IsThreadAlive(DWORD threadId)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.live.count(threadId) != 0;
}

DWORD ReserveThread()
{
    return NewEntry();
}

void AdoptReservedThread(DWORD threadId)
{
    // Uses t_record directly, since Record would register a second id for this thread.
    ThreadLocalRecord& record = t_record;
    record.id = threadId;
    record.queue = FindQueue(threadId);
}

void DropReservedThread(DWORD threadId)
{
    if (auto queue = Unregister(threadId))
        RetireThreadQueue(*queue);
}

void EndCurrentThread()
{
    t_record.End();
}

} // namespace dyvex::detail

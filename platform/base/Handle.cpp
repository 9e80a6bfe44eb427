/*
 * Maps handles to shared kernel objects through one process-wide table with its own mutex.
 * Registering stores a reference under a fresh serial, which becomes the handle value; a lookup
 * hands out another reference, and closing removes the table's. The lock and condition used for
 * waiting are separate from the table lock.
 */
#include "platform/base/Handle.h"

#include <unordered_map>

#include "platform/base/WinError.h"

namespace {

struct HandleTable {
    std::mutex lock;
    std::uint64_t nextSerial = 0x1000;
    std::unordered_map<std::uint64_t, std::shared_ptr<CKernelObject>> objects;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable; // never destroyed: handles may close during exit
    return *table;
}

std::uint64_t SerialOf(HANDLE h)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
}

} // namespace

namespace dyvex {

HANDLE RegisterKernelObject(std::shared_ptr<CKernelObject> object)
{
    if (!object)
        return nullptr;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Steps of 4 keep serials clear of null and of INVALID_HANDLE_VALUE.
    std::uint64_t serial = t.nextSerial;
    t.nextSerial += 4;
    t.objects.emplace(serial, std::move(object));
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(serial));
}

// The reference is copied while the table is locked, so another thread closing the handle cannot
// destroy the object under the caller.
std::shared_ptr<CKernelObject> LookupKernelObject(HANDLE handle)
{
    if (handle && handle != INVALID_HANDLE_VALUE) {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.objects.find(SerialOf(handle));
        if (it != t.objects.end())
            return it->second;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

std::mutex& WaitLock()
{
    // Never deleted, so a thread still waiting during exit does not touch a destroyed mutex.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::condition_variable& WaitCondition()
{
    static std::condition_variable* cv = new std::condition_variable;
    return *cv;
}

} // namespace dyvex

BOOL CloseHandle(HANDLE hObject)
{
    std::shared_ptr<CKernelObject> released;
    {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.objects.find(SerialOf(hObject));
        if (hObject == nullptr || hObject == INVALID_HANDLE_VALUE || it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Only the table's reference goes; an object still held through an earlier lookup lives
        // until that holder lets go.
        released = std::move(it->second);
        t.objects.erase(it);
    }
    // The object is destroyed outside the table lock: its destructor may close files
    // or wake waiters.
    released.reset();
    return TRUE;
}

/*
 * Keeps accelerator tables in one process-wide map and finds the command that a key message gives.
 * Loading and creating both end in Register, which stores an unchanging copy of the entries and
 * returns a serial number in the form of an HACCEL. Copying, listing and matching go through
 * Lookup, which holds the lock just long enough to fetch a shared pointer. The modifier query sits
 * apart in an atomic, so installing one does not touch the table lock.
 */
#include "platform/base/Accel.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/base/Messages.h"
#include "platform/base/Resources.h"
#include "platform/base/VirtualKeys.h"
#include "platform/base/WinError.h"

namespace {

constexpr BYTE kModifiers = FSHIFT | FCONTROL | FALT;

struct AccelTable {
    std::mutex lock;
    std::uint64_t nextSerial = 0x100;
    std::unordered_map<std::uint64_t, std::shared_ptr<const std::vector<ACCEL>>> tables;
};

AccelTable& Tables()
{
    static AccelTable* tables = new AccelTable; // never destroyed: tables may go during exit
    return *tables;
}

// A handle is a map key, not an address, so it must not be dereferenced.
std::uint64_t SerialOf(HACCEL h)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
}

// The returned pointer shares ownership: a table destroyed by another thread meanwhile stays
// readable until the caller lets go.
std::shared_ptr<const std::vector<ACCEL>> Lookup(HACCEL h)
{
    AccelTable& t = Tables();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.tables.find(SerialOf(h));
    if (!h || it == t.tables.end()) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return nullptr;
    }
    return it->second;
}

HACCEL Register(std::vector<ACCEL> entries)
{
    AccelTable& t = Tables();
    std::lock_guard<std::mutex> guard(t.lock);
    std::uint64_t serial = t.nextSerial;
    // Serials run 0x100, 0x104, 0x108 and are not handed out again after a destroy, so a stale
    // handle cannot come to name a newer table.
    t.nextSerial += 4;
    t.tables.emplace(serial, std::make_shared<const std::vector<ACCEL>>(std::move(entries)));
    return reinterpret_cast<HACCEL>(static_cast<std::uintptr_t>(serial));
}

std::atomic<dyvex::KeyDownQuery> g_keyState{nullptr};

} // namespace

HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName)
{
    const std::vector<ACCEL>* entries = dyvex::FindAcceleratorResource(hInstance, lpTableName);
    if (!entries) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return Register(*entries);
}

HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel)
{
    if (!paccel || cAccel <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Register(std::vector<ACCEL>(paccel, paccel + cAccel));
}

int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries)
{
    auto entries = Lookup(hAccelSrc);
    if (!entries)
        return 0;
    int count = static_cast<int>(entries->size());
    if (!lpAccelDst)
        return count;
    // Clamps to 0..count: for a table of 5, asking for 3 copies 3, 9 copies 5 and -1 copies none.
    int copied = cAccelEntries < count ? (cAccelEntries > 0 ? cAccelEntries : 0) : count;
    for (int i = 0; i < copied; ++i)
        lpAccelDst[i] = (*entries)[static_cast<std::size_t>(i)];
    return copied;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    AccelTable& t = Tables();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!hAccel || t.tables.erase(SerialOf(hAccel)) == 0) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace dyvex {

void SetKeyStateProvider(KeyDownQuery query)
{
    g_keyState.store(query);
}

std::vector<ACCEL> AcceleratorEntries(HACCEL table)
{
    auto entries = Lookup(table);
    return entries ? *entries : std::vector<ACCEL>();
}

bool MatchAccelerator(HACCEL table, const MSG& msg, WORD* cmd, KeyDownQuery query)
{
    bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool character = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    if (!keyDown && !character)
        return false;
    auto entries = Lookup(table);
    if (!entries)
        return false;
    if (!query)
        query = g_keyState.load();

    // Stays 0 for character messages, whose entries are compared by code and FALT alone.
    BYTE held = 0;
    if (keyDown) {
        if (query && query(VK_SHIFT))
            held |= FSHIFT;
        if (query && query(VK_CONTROL))
            held |= FCONTROL;
        if ((query && query(VK_MENU)) || (msg.lParam & (LPARAM(1) << 29)))
            held |= FALT;
    }
    bool altChar = msg.message == WM_SYSCHAR;
    for (const ACCEL& entry : *entries) {
        bool match;
        // The mask drops FVIRTKEY and FNOINVERT before comparing. An fVirt of 0x0D leaves 0x0C, so
        // Shift and Ctrl must be held and Alt must not.
        if (entry.fVirt & FVIRTKEY)
            match = keyDown && entry.key == static_cast<WORD>(msg.wParam) && (entry.fVirt & kModifiers) == held;
        else
            match = character && entry.key == static_cast<WORD>(msg.wParam) && ((entry.fVirt & FALT) != 0) == altChar;
        if (match) {
            if (cmd)
                *cmd = entry.cmd;
            return true;
        }
    }
    return false;
}

} // namespace dyvex

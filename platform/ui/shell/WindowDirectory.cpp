/*
 * Lets the processes of one user reach each other's top-level windows, with one local socket per
 * process. The asking side turns a remote handle into a process id and a window value through
 * g_remote, packs a request and sends it to that process's socket. There Serve unpacks the
 * request, does the work on the thread that owns the window and packs a reply. NotePropertySet
 * fills g_published and starts the server. RefreshRemoteWindows has to run before
 * FirstRemoteWindow and NextRemoteWindow, which walk the listing it stored. g_lock guards the
 * handle table and that listing.
 */
#include "platform/ui/shell/WindowDirectory.h"

#include <QWidget>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Messages.h"
#include "platform/base/Paths.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {
namespace {

// The first byte of a request. Both processes must agree on these numbers, so a value that is
// changed or reused breaks talk with an instance that still has the old meaning.
enum Op : BYTE {
    kList = 1,
    kState = 2,
    kGetProp = 3,
    kShow = 4,
    kForeground = 5,
    kCopyData = 6,
};

// Queries are answered at once by a live owner; only WM_COPYDATA may take long.
constexpr DWORD kQueryTimeoutMs = 5000;
// Atomic because the setter and a sender may be on different threads. RemoteSendMessage reads it
// once per send, so a change applies to later sends and not to one already waiting.
std::atomic<DWORD> g_sendTimeoutMs{30000};

// A remote handle: this bit and an index into the table of (process, window) pairs,
// so the same window of the same process always has the same handle here. Local
// handles are small serials and never reach it.
constexpr std::uintptr_t kRemoteBit = std::uintptr_t(1) << 62;

// value is the HWND as the process pid knows it, kept as a number. It means nothing as a handle in
// this process.
struct RemoteWindow {
    DWORD pid;
    std::uint64_t value;
};

// Guards g_remote, g_remoteIndex and g_listing. It is not recursive, so code that holds it must
// not call RemoteHandle or Lookup.
std::mutex g_lock;
// These containers are allocated once and never freed, so no destructor takes them away at exit
// while another thread still uses them. g_remote only grows, which keeps the index inside each
// handle valid.
auto& g_remote = *new std::vector<RemoteWindow>;
auto& g_remoteIndex = *new std::map<std::pair<DWORD, std::uint64_t>, std::size_t>;
auto& g_listing = *new std::vector<HWND>;  // the last listing, in order
auto& g_published = *new std::set<HWND>;   // UI thread
LocalServer* g_server = nullptr;
std::string g_socketPath;

// Finds or adds the pair and packs its index into a handle. The first pair gets index 0 and the
// handle 0x4000000000000000, the next new pair 0x4000000000000001; asking for the first pair again
// finds index 0 in the map and gives the same handle.
HWND RemoteHandle(DWORD pid, std::uint64_t value)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto key = std::make_pair(pid, value);
    auto it = g_remoteIndex.find(key);
    std::size_t index = 0;
    if (it != g_remoteIndex.end()) {
        index = it->second;
    } else {
        index = g_remote.size();
        g_remote.push_back({pid, value});
        g_remoteIndex.emplace(key, index);
    }
    return reinterpret_cast<HWND>(kRemoteBit | index);
}

// Undoes RemoteHandle. On false, which includes a null handle, out is left as it was.
bool Lookup(HWND h, RemoteWindow* out)
{
    auto v = reinterpret_cast<std::uintptr_t>(h);
    if ((v & kRemoteBit) == 0)
        return false;
    std::lock_guard<std::mutex> lock(g_lock);
    // Only the marker bit is removed, so any other stray high bit gives a huge index that the
    // range check refuses. 0x4000000000000005 is index 5 and needs at least six recorded pairs.
    std::size_t index = v & ~kRemoteBit;
    if (index >= g_remote.size())
        return false;
    *out = g_remote[index];
    return true;
}

// ---- Wire format: little-endian fields --------------------------------------------------

void Put(LocalBytes& b, std::uint64_t v, int bytes)
{
    // The lowest byte goes first: Put(b, 0x0102, 4) appends 02 01 00 00. bytes may be at most 8,
    // the width of v.
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Reads fields in the order Put wrote them. Once a read runs short, ok stays false, so a caller
// can read several fields and test ok once at the end. The buffer is held by reference and must
// outlive the reader.
struct Reader {
    const LocalBytes& b;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t Get(int bytes)
    {
        // A short read returns 0 and does not move at. The subtraction is unsigned and would wrap
        // if at were past the end, which the second test catches.
        if (b.size() - at < static_cast<std::size_t>(bytes) || at > b.size()) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
        at += bytes;
        return v;
    }
};

// PeerProcesses takes the process id back out of this name, so the two must change together.
// Process 4321 gets wnd-4321.sock.
std::string SocketPathOf(const CString& folder, DWORD pid)
{
    return PathToNative(folder) + "/wnd-" + std::to_string(pid) + ".sock";
}

// One request to another process. On the UI thread the request runs on a helper
// thread while this one waits serving the sends that reach it, as a blocked
// SendMessage does: two instances that send to each other at once, or a receiver that
// calls back into the sender, then do not wait for each other until the time-out.
std::optional<LocalBytes> Exchange(const std::string& socketPath, const LocalBytes& request, DWORD timeoutMs)
{
    const CString path = PathFromNative(socketPath);
    if (!IsUiThread())
        return LocalClient::Request(path, request, timeoutMs);
    struct Outcome {
        std::optional<LocalBytes> reply;
        DWORD error = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    // Manual-reset and not yet signalled. Without an event the request is made directly, and this
    // thread then serves no sends while it waits.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (done == nullptr)
        return LocalClient::Request(path, request, timeoutMs);
    std::thread helper([outcome, path, request, timeoutMs, done] {
        outcome->reply = LocalClient::Request(path, request, timeoutMs);
        // The last error belongs to the thread that set it, so the helper's value has to be
        // carried over.
        outcome->error = GetLastError();
        SetEvent(done);
    });
    // This wait has no limit of its own: the helper sets the event whether the request succeeded
    // or failed, and timeoutMs is given to the request itself.
    WaitForSingleObject(done, INFINITE);
    helper.join();
    CloseHandle(done);
    // Set after CloseHandle, so that the clean-up cannot replace it. RefreshRemoteWindows decides
    // by this value whether a socket is stale.
    SetLastError(outcome->error);
    return outcome->reply;
}

// The socket path is worked out anew from the process id for each request; no connection is kept
// here. No value means that no answer came, and the callers turn that into FALSE, null or 0.
std::optional<LocalBytes> Ask(const RemoteWindow& w, LocalBytes request, DWORD timeoutMs)
{
    CString folder = GetRuntimeFolder();
    if (folder.IsEmpty())
        return std::nullopt;
    return Exchange(SocketPathOf(folder, w.pid), request, timeoutMs);
}

// The 9-byte head of every request except kList, which is a single byte. Request(kShow, 0x10)
// gives 04, 10 and seven zero bytes; the caller appends the fields of the operation.
LocalBytes Request(BYTE op, std::uint64_t window)
{
    LocalBytes b;
    b.push_back(op);
    Put(b, window, 8);
    return b;
}

// ---- Serving ------------------------------------------------------------------------------

// Runs fn on the window's thread; false when the window or its thread is gone.
bool OnWindowThread(HWND h, std::function<LRESULT()> fn, LRESULT* result)
{
    DWORD tid = GetWindowThreadProcessId(h, nullptr);
    if (tid == 0)
        return false;
    return MessageQueue::SendToThread(tid, std::move(fn), result);
}

// Only windows we published are reachable from outside.
bool IsPublished(HWND h)
{
    // An entry can outlive its window until the next NotePropertySet prunes the set, so being in
    // the set is not enough.
    return std::find(g_published.begin(), g_published.end(), h) != g_published.end() && IsWindow(h);
}

// Answers one request. A request that is cut short or has an unknown operation gets no value; a
// window that is gone or not published gets a normal reply whose first byte is 0.
std::optional<LocalBytes> Serve(const LocalBytes& request, std::uint32_t* peerPid)
{
    Reader in{request};
    BYTE op = static_cast<BYTE>(in.Get(1));
    LocalBytes out;
    if (!in.ok)
        return std::nullopt;
    if (op == kList) {
        LRESULT ignored = 0;
        std::vector<HWND> windows;
        // g_published belongs to the UI thread, so the list is gathered there. The closure fills
        // windows by reference, so it has to be finished before the count is written below.
        RunOnUiThread(
            [&] {
                for (HWND h : TopLevelWindows()) {
                    if (IsPublished(h))
                        windows.push_back(h);
                }
            },
            true);
        (void)ignored;
        // A 4-byte count and 8 bytes per handle: two windows make a reply of 20 bytes.
        Put(out, windows.size(), 4);
        for (HWND h : windows)
            Put(out, reinterpret_cast<std::uintptr_t>(h), 8);
        return out;
    }
    // This number comes from another process and may name anything, so each closure below checks
    // IsPublished before it touches the window.
    HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(in.Get(8)));
    if (!in.ok)
        return std::nullopt;
    LRESULT result = 0;
    switch (op) {
    case kState: {
        // The reply bytes are published, visible and minimised, in that order. The readers of the
        // last two also test the first.
        BYTE state[3] = {0, 0, 0};
        bool ran = OnWindowThread(
            h,
            [h, &state]() -> LRESULT {
                if (!IsPublished(h))
                    return 0;
                state[0] = 1;
                state[1] = IsWindowVisible(h) ? 1 : 0;
                state[2] = IsIconic(h) ? 1 : 0;
                return 0;
            },
            &result);
        out.assign(state, state + 3);
        if (!ran)
            out.assign(3, 0);
        return out;
    }
    case kGetProp: {
        // The name is whatever follows the 9-byte head, as UTF-8 with neither a length nor a
        // terminator.
        std::string name(request.begin() + static_cast<std::ptrdiff_t>(in.at), request.end());
        std::wstring wide = Utf8ToWide(name);
        std::uint64_t value = 0;
        bool found = false;
        OnWindowThread(
            h,
            [h, &wide, &value, &found]() -> LRESULT {
                if (!IsPublished(h))
                    return 0;
                value = reinterpret_cast<std::uintptr_t>(GetPropW(h, wide.c_str()));
                // Says that the window was published, not that the property exists: a property
                // that is not there is sent as found with the value 0. RemoteGetProp returns null
                // in both cases.
                found = true;
                return 0;
            },
            &result);
        out.push_back(found ? 1 : 0);
        Put(out, value, 8);
        return out;
    }
    case kShow:
    case kForeground: {
        // kForeground carries no command, so this read runs short and gives 0; that counts as
        // malformed for kShow alone. The step through int32 keeps the sign of a negative command.
        int cmd = static_cast<int>(static_cast<std::int32_t>(in.Get(4)));
        if (op == kShow && !in.ok)
            return std::nullopt;
        bool ran = OnWindowThread(
            h,
            [h, op, cmd]() -> LRESULT {
                if (!IsPublished(h))
                    return 0;
                return (op == kShow ? ShowWindow(h, cmd) : SetForegroundWindow(h)) ? 1 : 0;
            },
            &result);
        out.push_back(ran && result ? 1 : 0);
        return out;
    }
    case kCopyData: {
        std::uint32_t senderPid = static_cast<std::uint32_t>(in.Get(4));
        std::uint64_t senderWindow = in.Get(8);
        std::uint64_t dwData = in.Get(8);
        if (!in.ok)
            return std::nullopt;
        (void)peerPid;
        // Shared with the closure, because a handler that replies early may still be reading the
        // block after this function has returned.
        auto data = std::make_shared<std::vector<BYTE>>(request.begin() + static_cast<std::ptrdiff_t>(in.at),
                                                        request.end());
        // The sender's own handle value could be a different window here, so it is turned into a
        // remote handle of this process. 0 stays null.
        HWND sender = senderWindow ? RemoteHandle(senderPid, senderWindow) : nullptr;
        bool delivered = false;
        bool ran = OnWindowThread(
            h,
            [h, data, sender, dwData, &delivered]() -> LRESULT {
                WindowRecord* r = IsPublished(h) ? Record(h) : nullptr;
                if (r == nullptr)
                    return 0;
                delivered = true;
                COPYDATASTRUCT cds;
                cds.dwData = static_cast<ULONG_PTR>(dwData);
                cds.cbData = static_cast<DWORD>(data->size());
                cds.lpData = data->empty() ? nullptr : data->data();
                return CallWindow(r, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&cds));
            },
            &result);
        // An early reply leaves while the handler runs on: the flag was set before it.
        out.push_back(ran && delivered ? 1 : 0);
        // The flag before this result lets the sender tell a handler that answered 0 from a window
        // that was not there.
        Put(out, static_cast<std::uint64_t>(result), 8);
        return out;
    }
    default:
        return std::nullopt;
    }
}

// Runs on a normal exit. A process that is killed leaves its socket behind, and a later
// RefreshRemoteWindows in another process removes it.
void RemoveSocketAtExit()
{
    if (!g_socketPath.empty())
        unlink(g_socketPath.c_str());
}

// The other processes that serve windows, by process id.
std::vector<DWORD> PeerProcesses(const CString& folder)
{
    // Stays empty when the folder cannot be opened, which reads as having no peers.
    std::vector<DWORD> pids;
    std::string native = PathToNative(folder);
    DIR* dir = opendir(native.c_str());
    if (dir == nullptr)
        return pids;
    const DWORD self = static_cast<DWORD>(getpid());
    while (dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (std::strncmp(name, "wnd-", 4) != 0)
            continue;
        char* end = nullptr;
        unsigned long pid = std::strtoul(name + 4, &end, 10);
        // Refuses a name without digits, one like wnd-12x.sock where the number stops early, and
        // this process itself. The range matters because the id later goes to kill, where 0 and
        // negative numbers mean process groups.
        if (end == name + 4 || std::strcmp(end, ".sock") != 0 || pid == 0 || pid > 0x7fffffff || pid == self)
            continue;
        pids.push_back(static_cast<DWORD>(pid));
    }
    closedir(dir);
    // readdir promises no order; sorting keeps the windows of the listing in the same process
    // order from one refresh to the next.
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

// Looks in the table and asks nobody, so it stays true after the window has closed. RemoteIsWindow
// is the one that asks the owner.
bool IsRemoteWindow(HWND hWnd)
{
    RemoteWindow w;
    return Lookup(hWnd, &w);
}

void SetRemoteSendTimeout(DWORD milliseconds)
{
    g_sendTimeoutMs = milliseconds;
}

bool PublishWindows()
{
    if (g_server)
        return true;
    CString folder = GetRuntimeFolder();
    if (folder.IsEmpty())
        return false;
    std::string path = SocketPathOf(folder, static_cast<DWORD>(getpid()));
    // Never destroyed: its thread may be inside a send to a window when the process ends.
    auto* server = new LocalServer(PathFromNative(path));
    if (!server->Start([](const LocalBytes& request) { return Serve(request, nullptr); })) {
        // Kept across the delete, which could change the last error.
        DWORD error = GetLastError();
        delete server;
        SetLastError(error);
        return false;
    }
    // Set only after a successful start, so a failed one is tried again by the next call, and the
    // exit handler is registered once.
    g_server = server;
    g_socketPath = path;
    std::atexit(RemoveSocketAtExit);
    return true;
}

// Runs on the UI thread, which owns g_published. A failure to start the server is not reported
// here; the next property set on a top-level window tries again.
void NotePropertySet(HWND hWnd)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || r->IsChild())
        return;
    g_published.insert(hWnd);
    // Forget windows that are gone; handles are never reused.
    for (auto it = g_published.begin(); it != g_published.end();)
        it = IsWindow(*it) ? std::next(it) : g_published.erase(it);
    PublishWindows();
}

// Asks the peers one after another, so each one that does not answer can cost up to
// kQueryTimeoutMs. The listing is built without g_lock, which RemoteHandle takes itself, and
// replaces the old one at the end.
HWND RefreshRemoteWindows()
{
    std::vector<HWND> listing;
    CString folder = GetRuntimeFolder();
    if (!folder.IsEmpty()) {
        for (DWORD pid : PeerProcesses(folder)) {
            std::optional<LocalBytes> reply = Exchange(SocketPathOf(folder, pid), LocalBytes{kList}, kQueryTimeoutMs);
            // A peer without an answer is left out. Its socket is removed only if nothing was
            // found at the path and kill with signal 0 reports ESRCH; any other error, such as
            // EPERM, means the process still exists.
            if (!reply) {
                // A socket left by a process that has ended.
                if (GetLastError() == ERROR_FILE_NOT_FOUND && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                    unlink(SocketPathOf(folder, pid).c_str());
                continue;
            }
            Reader in{*reply};
            std::uint64_t count = in.Get(4);
            // The count is the peer's word, so the loop also ends when the bytes run out. A reply
            // that is cut short still gives the handles read before that point.
            for (std::uint64_t i = 0; i < count && in.ok; ++i) {
                std::uint64_t value = in.Get(8);
                if (in.ok && value != 0)
                    listing.push_back(RemoteHandle(pid, value));
            }
        }
    }
    std::lock_guard<std::mutex> lock(g_lock);
    g_listing = listing;
    return g_listing.empty() ? nullptr : g_listing.front();
}

HWND FirstRemoteWindow()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_listing.empty() ? nullptr : g_listing.front();
}

// Null means either the end of the listing or a handle that is not in it, so a refresh during a
// walk can end the walk early.
HWND NextRemoteWindow(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = std::find(g_listing.begin(), g_listing.end(), hWnd);
    if (it == g_listing.end() || it + 1 == g_listing.end())
        return nullptr;
    return *(it + 1);
}

BOOL RemoteIsWindow(HWND hWnd)
{
    RemoteWindow w;
    if (!Lookup(hWnd, &w))
        return FALSE;
    std::optional<LocalBytes> reply = Ask(w, Request(kState, w.value), kQueryTimeoutMs);
    return reply && reply->size() >= 3 && (*reply)[0] ? TRUE : FALSE;
}

BOOL RemoteIsWindowVisible(HWND hWnd)
{
    RemoteWindow w;
    if (!Lookup(hWnd, &w))
        return FALSE;
    std::optional<LocalBytes> reply = Ask(w, Request(kState, w.value), kQueryTimeoutMs);
    return reply && reply->size() >= 3 && (*reply)[0] && (*reply)[1] ? TRUE : FALSE;
}

// FALSE may be the owner's ShowWindow result or may mean that no answer came; the caller cannot
// tell them apart.
BOOL RemoteShowWindow(HWND hWnd, int nCmdShow)
{
    RemoteWindow w;
    if (!Lookup(hWnd, &w))
        return FALSE;
    LocalBytes request = Request(kShow, w.value);
    Put(request, static_cast<std::uint32_t>(nCmdShow), 4);
    std::optional<LocalBytes> reply = Ask(w, request, kQueryTimeoutMs);
    return reply && !reply->empty() && (*reply)[0] ? TRUE : FALSE;
}

// The value is a number from the owner's process. If it is a pointer there, it must not be
// followed here.
HANDLE RemoteGetProp(HWND hWnd, LPCWSTR name)
{
    RemoteWindow w;
    if (!Lookup(hWnd, &w) || name == nullptr)
        return nullptr;
    LocalBytes request = Request(kGetProp, w.value);
    std::string utf8 = WideToUtf8(std::wstring(name));
    request.insert(request.end(), utf8.begin(), utf8.end());
    std::optional<LocalBytes> reply = Ask(w, request, kQueryTimeoutMs);
    if (!reply)
        return nullptr;
    Reader in{*reply};
    bool found = in.Get(1) != 0;
    std::uint64_t value = in.Get(8);
    return in.ok && found ? reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value)) : nullptr;
}

// All checks come before anything is sent. A result of 0 can be the handler's own answer as well
// as a failure.
LRESULT RemoteSendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    RemoteWindow w;
    if (!Lookup(hWnd, &w)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (message != WM_COPYDATA) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (cds == nullptr || cds->cbData > kMaxRemoteCopyData || (cds->cbData != 0 && cds->lpData == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The head is 1 + 8 + 4 + 8 + 8 = 29 bytes, which is kRemoteRequestHeader, so the largest
    // allowed block just fills a payload. Serve reads the fields in this order, and all three
    // places must change together.
    LocalBytes request = Request(kCopyData, w.value);
    Put(request, static_cast<std::uint32_t>(getpid()), 4);
    HWND sender = reinterpret_cast<HWND>(wParam);
    // A remote sender belongs to a process other than the one whose id was just written, so the
    // pair would name the wrong window; 0 is sent instead.
    Put(request, sender && !IsRemoteWindow(sender) ? reinterpret_cast<std::uintptr_t>(sender) : 0, 8);
    Put(request, static_cast<std::uint64_t>(cds->dwData), 8);
    const BYTE* data = static_cast<const BYTE*>(cds->lpData);
    if (cds->cbData)
        request.insert(request.end(), data, data + cds->cbData);
    std::optional<LocalBytes> reply = Ask(w, request, g_sendTimeoutMs.load());
    if (!reply)
        return 0;
    Reader in{*reply};
    bool delivered = in.Get(1) != 0;
    std::uint64_t result = in.Get(8);
    if (!in.ok || !delivered) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<LRESULT>(result);
}

DWORD RemoteProcessId(HWND hWnd)
{
    RemoteWindow w;
    return Lookup(hWnd, &w) ? w.pid : 0;
}

} // namespace dyvex::ui

using namespace dyvex::ui;
using dyvex::LocalBytes;

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (lpEnumFunc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The handles are copied before the first callback, so callbacks may create or destroy windows
    // without upsetting the loop.
    std::vector<HWND> all = TopLevelWindows();
    RefreshRemoteWindows();
    for (HWND h = FirstRemoteWindow(); h; h = NextRemoteWindow(h))
        all.push_back(h);
    for (HWND h : all) {
        // A callback may have destroyed a later local window. Remote ones are not asked again, as
        // that would cost a round trip each.
        if (!IsRemoteWindow(h) && !IsWindow(h))
            continue;
        if (!lpEnumFunc(h, lParam))
            return FALSE;
    }
    return TRUE;
}

BOOL IsIconic(HWND hWnd)
{
    if (IsRemoteWindow(hWnd)) {
        RemoteWindow w;
        Lookup(hWnd, &w);
        std::optional<LocalBytes> reply = Ask(w, Request(kState, w.value), kQueryTimeoutMs);
        return reply && reply->size() >= 3 && (*reply)[0] && (*reply)[2] ? TRUE : FALSE;
    }
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || r->IsChild())
        return FALSE;
    // Either sign is enough: the style bit or the state of the Qt widget.
    return (r->style & WS_MINIMIZE) || (r->widget && r->widget->isMinimized()) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hWnd)
{
    if (IsRemoteWindow(hWnd)) {
        RemoteWindow w;
        Lookup(hWnd, &w);
        std::optional<LocalBytes> reply = Ask(w, Request(kForeground, w.value), kQueryTimeoutMs);
        return reply && !reply->empty() && (*reply)[0] ? TRUE : FALSE;
    }
    HWND top = GetAncestorTopLevel(hWnd);
    WindowRecord* r = Record(top);
    if (r == nullptr)
        return FALSE;
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Looked up again because moving the window may run handlers that destroy it, which would
    // leave r dangling.
    r = Record(top);
    if (r && r->widget) {
        r->widget->raise();
        r->widget->activateWindow();
    }
    // The windows it owns stay above it, in their order: a dialog it runs (a question
    // waiting for an answer, say) must not end up hidden behind it. While it is disabled
    // by such a dialog, the dialog is the one activated.
    std::vector<HWND> owned;  // top first
    for (HWND h : TopLevelWindows()) {
        WindowRecord* w = Record(h);
        if (h == top || w == nullptr || !(w->style & WS_VISIBLE))
            continue;
        HWND owner = w->owner;
        // Climbs the owner chain, at most 16 steps so that a cycle cannot hang it. If top owns B
        // and B owns C, C starts at B, reaches top after one step and is collected too.
        for (int depth = 0; owner != nullptr && owner != top && depth < 16; ++depth) {
            WindowRecord* o = Record(owner);
            owner = o ? o->owner : nullptr;
        }
        if (owner == top)
            owned.push_back(h);
    }
    // Goes from the lowest to the topmost, since each call puts its window above the others: with
    // C above B, B is raised first and C ends on top again.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!owned.empty() && !IsWindowEnabled(top)) {
        if (WindowRecord* front = Record(owned.front()); front && front->widget)
            front->widget->activateWindow();
    }
    return TRUE;
}

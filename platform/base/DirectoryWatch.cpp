/*
 * Reports changes in a folder, and if asked in the folders below it, through Linux inotify behind
 * the calls ReadDirectoryChangesW and CancelIoEx. The first read on a handle creates its inotify
 * descriptor and watches. Each read then drains the kernel's events, has Translator turn them into
 * named changes in a queue, and packs that queue into the caller's buffer, waiting in poll while
 * it is empty. Per-handle state lives in a global map and is guarded by its own lock, which is
 * released during the wait so that a cancel can get in. Lost events show up as success with zero
 * bytes, after which the caller has to list the folder itself.
 */
#include "platform/base/DirectoryWatch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/base/WinError.h"

namespace {

constexpr std::size_t kDefaultMaxEvents = 65536;
// Limits the changes waiting in one handle's queue. Atomic because the queues are guarded by
// different locks.
std::atomic<std::size_t> g_maxEvents{kDefaultMaxEvents};
// A cap on watches over all handles, on top of the kernel's own limit; 0 means none.
std::atomic<std::size_t> g_maxWatches{0};
// Sums the folders entries of all states, so code that adds or removes an entry there has to
// adjust this too.
std::atomic<std::size_t> g_watchCount{0};

// IN_ONLYDIR and IN_DONT_FOLLOW make the kernel refuse anything but a real folder, even if a link
// has taken its place since it was listed. IN_EXCL_UNLINK stops events for files that are already
// unlinked but still open.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

struct Change {
    DWORD action;
    std::string name; // relative, "/" between parts
};

// The first half of a rename. The kernel gives both halves the same cookie, which is how they are
// matched.
struct PendingMove {
    uint32_t cookie;
    std::string name;
    bool isDir;
};

// What is kept for one folder handle between reads. It owns both descriptors, and the object is
// held weakly so that the state doesn't keep a closed handle's file object alive.
struct WatchState {
    std::weak_ptr<dyvex::FileObject> object;
    std::mutex lock;
    bool initialized = false;
    int inotifyFd = -1;
    int cancelFd = -1;
    std::string root;
    bool subtree = false;
    DWORD filter = 0;
    int rootWd = -1;
    // The root is the empty string. The text has to follow renames, since events name only the
    // watch and the entry within it.
    std::unordered_map<int, std::string> folders; // watch → folder relative to the root
    std::deque<Change> pending;
    bool overflow = false;
    // True from the start of a read's loop until it returns; CancelIoEx uses it to tell whether
    // there was something to cancel.
    bool reading = false;
    bool cancelRequested = false;

    // Closing the inotify descriptor drops its watches in the kernel, so only the shared count
    // needs correcting.
    ~WatchState()
    {
        if (inotifyFd >= 0) {
            g_watchCount -= folders.size();
            close(inotifyFd);
        }
        if (cancelFd >= 0)
            close(cancelFd);
    }
};

std::mutex g_statesLock;
std::map<HANDLE, std::shared_ptr<WatchState>> g_states;

// The state of a folder handle, made on first use. States of handles that were closed
// are dropped on the way, which closes their inotify descriptors.
std::shared_ptr<WatchState> StateFor(HANDLE handle, std::shared_ptr<dyvex::FileObject>& object)
{
    object = dyvex::LookupKernelObjectAs<dyvex::FileObject>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_statesLock);
    for (auto it = g_states.begin(); it != g_states.end();) {
        if (it->second->object.expired())
            it = g_states.erase(it);
        else
            ++it;
    }
    // A handle value can be used again for another object, so a state found under it is kept only
    // if it belongs to the object just looked up.
    auto& slot = g_states[handle];
    auto current = slot ? slot->object.lock() : nullptr;
    if (!slot || current != object) {
        slot = std::make_shared<WatchState>();
        slot->object = object;
        // Non-blocking, so that ConsumeCancel can read until nothing is left. A failure here stays
        // as a negative descriptor, which ReadDirectoryChangesW turns into an error.
        slot->cancelFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    return slot;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    return folder + "/" + name;
}

// The separator test keeps siblings apart: "a/bc" isn't inside "a/b", but "a/b/c" is.
bool HasPrefix(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// Turns inotify events into queued changes and keeps the watch table in step with the tree. It
// remembers half a move between events, so one object has to see a whole drain. The caller holds
// the state's lock.
class Translator {
public:
    explicit Translator(WatchState& s) : m_s(s) {}

    void Push(DWORD action, const std::string& name, DWORD needs)
    {
        // One shared bit is enough: a modification passes if the caller asked for size or for
        // last-write changes.
        if (!(m_s.filter & needs))
            return;
        // Past the cap the change is dropped and the flag set, so the whole batch is later
        // reported as lost.
        if (m_s.pending.size() >= g_maxEvents.load()) {
            m_s.overflow = true;
            return;
        }
        m_s.pending.push_back({action, name});
    }

    static DWORD NameFilter(bool isDir) { return isDir ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME; }

    // Watches the folder rel and every folder below it, without recursion. With
    // reportContents, what is found is reported as added (it appeared with the folder,
    // before the folder's watch existed). False when the watch limit stopped it.
    bool AddTree(const std::string& start, bool reportContents, int* error = nullptr)
    {
        std::vector<std::string> stack{start};
        while (!stack.empty()) {
            std::string rel = stack.back();
            stack.pop_back();
            // The watch is set before the folder is listed. An entry made in between may then be
            // seen twice, but not missed.
            int err = AddWatch(rel);
            if (err == ENOSPC) {
                if (error)
                    *error = err;
                return false;
            }
            if (err != 0) {
                if (error && rel == start)
                    *error = err;
                continue; // gone already, or not ours to read: nothing to watch
            }
            if (!m_s.subtree && !rel.empty())
                continue;
            std::string full = rel.empty() ? m_s.root : m_s.root + "/" + rel;
            DIR* dir = opendir(full.c_str());
            if (!dir)
                continue;
            while (dirent* e = readdir(dir)) {
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                    continue;
                std::string child = Join(rel, e->d_name);
                bool isDir = e->d_type == DT_DIR;
                // Some file systems give no type in the listing. lstat decides then, and a link to
                // a folder doesn't count as one.
                if (e->d_type == DT_UNKNOWN) {
                    struct stat st;
                    isDir = lstat((m_s.root + "/" + child).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                }
                if (reportContents)
                    Push(FILE_ACTION_ADDED, child, NameFilter(isDir));
                if (isDir && m_s.subtree)
                    stack.push_back(child);
            }
            closedir(dir);
        }
        return true;
    }

    void Translate(const inotify_event& ev)
    {
        // Has to come before the lookup, because an overflow event belongs to no watch.
        if (ev.mask & IN_Q_OVERFLOW) {
            m_s.overflow = true;
            return;
        }
        // Events queued before ForgetFolders dropped a watch can still arrive and are skipped
        // here.
        auto it = m_s.folders.find(ev.wd);
        if (it == m_s.folders.end())
            return;
        // The kernel's last word on a watch. One that ForgetFolders removed is no longer in the
        // table and has returned above, so the count isn't lowered twice.
        if (ev.mask & IN_IGNORED) {
            m_s.folders.erase(it);
            --g_watchCount;
            return;
        }
        std::string folder = it->second;
        if (ev.mask & IN_DELETE_SELF)
            return; // the parent reports the removal; the root has no parent here
        // An event about the watched folder itself has no name, and Join then gives the folder's
        // own path.
        std::string name = Join(folder, ev.len ? std::string(ev.name) : std::string());
        bool isDir = (ev.mask & IN_ISDIR) != 0;

        // Any other event means the second half isn't coming next, so the move is reported as a
        // removal first, which keeps the order of changes.
        if (m_moving && !(ev.mask & IN_MOVED_TO))
            FlushMove();
        if (ev.mask & IN_CREATE) {
            Push(FILE_ACTION_ADDED, name, NameFilter(isDir));
            // Files may have been put into the new folder before its watch existed, so its
            // contents are reported as well. If the watch limit stops this, changes could go
            // unseen, hence the overflow.
            if (isDir && m_s.subtree && !AddTree(name, true))
                m_s.overflow = true;
        } else if (ev.mask & IN_DELETE) {
            Push(FILE_ACTION_REMOVED, name, NameFilter(isDir));
        } else if (ev.mask & IN_MODIFY) {
            Push(FILE_ACTION_MODIFIED, name, FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
        } else if (ev.mask & IN_ATTRIB) {
            Push(FILE_ACTION_MODIFIED, name,
                 FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SECURITY);
        } else if (ev.mask & IN_MOVED_FROM) {
            m_move = PendingMove{ev.cookie, name, isDir};
            m_moving = true;
        } else if (ev.mask & IN_MOVED_TO) {
            if (m_moving && m_move.cookie == ev.cookie) {
                Push(FILE_ACTION_RENAMED_OLD_NAME, m_move.name, NameFilter(isDir));
                Push(FILE_ACTION_RENAMED_NEW_NAME, name, NameFilter(isDir));
                // Watches follow the folder itself, not its path, so a rename needs only new text
                // in the table.
                if (isDir)
                    RenameFolders(m_move.name, name);
                m_moving = false;
            } else {
                if (m_moving)
                    FlushMove();
                // With no matching first half, the entry came from outside the watched folders and
                // counts as new.
                Push(FILE_ACTION_ADDED, name, NameFilter(isDir));
                if (isDir && m_s.subtree && !AddTree(name, true))
                    m_s.overflow = true;
            }
        }
    }

    bool IsMoving() const { return m_moving; }

    // A move out of the tree is a removal.
    void FlushMove()
    {
        if (!m_moving)
            return;
        Push(FILE_ACTION_REMOVED, m_move.name, NameFilter(m_move.isDir));
        // The watches would go along with the folder and report changes made outside the tree.
        if (m_move.isDir)
            ForgetFolders(m_move.name);
        m_moving = false;
    }

private:
    int AddWatch(const std::string& rel)
    {
        std::size_t cap = g_maxWatches.load();
        // Returns the code the kernel uses for its own limit, so callers treat both limits alike.
        if (cap && g_watchCount.load() >= cap)
            return ENOSPC;
        std::string full = rel.empty() ? m_s.root : m_s.root + "/" + rel;
        int wd = inotify_add_watch(m_s.inotifyFd, full.c_str(), kWatchMask);
        if (wd < 0)
            return errno;
        // The kernel returns the existing number for a folder already watched. Only a new entry is
        // counted, which lets AddTree run again over a watched tree.
        if (m_s.folders.emplace(wd, rel).second)
            ++g_watchCount;
        else
            m_s.folders[wd] = rel;
        if (rel.empty())
            m_s.rootWd = wd;
        return 0;
    }

    void RenameFolders(const std::string& from, const std::string& to)
    {
        // Moving "a" to "b/c" turns "a/x" into "b/c" + "/x" and "a" itself into "b/c".
        for (auto& [wd, rel] : m_s.folders)
            if (HasPrefix(rel, from))
                rel = to + rel.substr(from.size());
    }

    void ForgetFolders(const std::string& folder)
    {
        for (auto it = m_s.folders.begin(); it != m_s.folders.end();) {
            if (HasPrefix(it->second, folder)) {
                inotify_rm_watch(m_s.inotifyFd, it->first);
                it = m_s.folders.erase(it);
                --g_watchCount;
            } else {
                ++it;
            }
        }
    }

    WatchState& m_s;
    // A move out of a watched folder waits here for its other half.
    PendingMove m_move{0, {}, false};
    bool m_moving = false;
};

// How long a move's first half waits for its second when the queue runs dry.
constexpr int kMoveHalfWaitMs = 20;

// Reads what the kernel has queued, without waiting (but for a move's second half).
void Drain(WatchState& s)
{
    alignas(inotify_event) char buffer[16 * 1024];
    Translator t(s);
    bool waitedForMove = false;
    for (;;) {
        // The descriptor doesn't block, so an empty queue ends the loop through a negative result.
        ssize_t n = read(s.inotifyFd, buffer, sizeof(buffer));
        if (n <= 0) {
            // The kernel queues a move's two halves one after the other, so a read can
            // fall between them: a move left waiting gets a moment for its other half
            // before it counts as a removal.
            if (t.IsMoving() && !waitedForMove) {
                // Waits once per drain, so an unmatched move delays it by 20 ms at most.
                waitedForMove = true;
                pollfd more{s.inotifyFd, POLLIN, 0};
                if (poll(&more, 1, kMoveHalfWaitMs) > 0)
                    continue;
            }
            break;
        }
        for (ssize_t offset = 0; offset < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + offset);
            t.Translate(*ev);
            // Records vary in length: ev->len counts the name with its padding.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
    }
    t.FlushMove();
}

// Moves waiting changes into the caller's buffer. A buffer too small for the first
// record is an overflow, as for the system this comes from.
DWORD Fill(WatchState& s, LPVOID buffer, DWORD length)
{
    char* out = static_cast<char*>(buffer);
    DWORD used = 0;
    FILE_NOTIFY_INFORMATION* last = nullptr;
    while (!s.pending.empty()) {
        std::wstring name(dyvex::PathFromNative(s.pending.front().name).GetString());
        std::size_t nameBytes = name.size() * sizeof(WCHAR);
        std::size_t record = offsetof(FILE_NOTIFY_INFORMATION, FileName) + nameBytes;
        // Rounds up to a multiple of 4 to keep the next record aligned: 21 becomes 24, and 24
        // stays.
        record = (record + 3) & ~static_cast<std::size_t>(3);
        // Changes that don't fit stay queued for the next read.
        if (used + record > length)
            break;
        auto* info = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(out + used);
        info->NextEntryOffset = 0;
        info->Action = s.pending.front().action;
        info->FileNameLength = static_cast<DWORD>(nameBytes);
        std::memcpy(info->FileName, name.data(), nameBytes);
        // Links the previous record to this one by distance; the last record keeps 0, which ends
        // the chain.
        if (last)
            last->NextEntryOffset = static_cast<DWORD>(reinterpret_cast<char*>(info) - reinterpret_cast<char*>(last));
        last = info;
        used += static_cast<DWORD>(record);
        s.pending.pop_front();
    }
    // Not even the first record fitted. The queue is dropped and the caller sees zero bytes, the
    // same sign as for lost events.
    if (used == 0)
        s.pending.clear();
    return used;
}

bool ConsumeCancel(WatchState& s)
{
    uint64_t value;
    // One read resets the counter however many cancels were written, and the next fails at once.
    // The flag, not the counter, decides the result.
    while (read(s.cancelFd, &value, sizeof(value)) > 0) {
    }
    if (!s.cancelRequested)
        return false;
    s.cancelRequested = false;
    return true;
}

} // namespace

BOOL ReadDirectoryChangesW(HANDLE hDirectory, LPVOID lpBuffer, DWORD nBufferLength, BOOL bWatchSubtree,
                           DWORD dwNotifyFilter, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped,
                           LPOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine)
{
    // Only the synchronous form is supported, so the caller needs a thread that may block here.
    if (lpOverlapped || lpCompletionRoutine || !lpBytesReturned || (!lpBuffer && nBufferLength) ||
        dwNotifyFilter == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpBytesReturned = 0;
    std::shared_ptr<dyvex::FileObject> object;
    std::shared_ptr<WatchState> state = StateFor(hDirectory, object);
    if (!state)
        return FALSE;
    if (!object->IsDirectory()) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    WatchState& s = *state;
    std::unique_lock<std::mutex> guard(s.lock);
    if (s.cancelFd < 0) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return FALSE;
    }
    // A cancel that came before this read ends it at once.
    if (ConsumeCancel(s)) {
        SetLastError(ERROR_OPERATION_ABORTED);
        return FALSE;
    }
    // Subtree and filter are taken from the first successful read on the handle; later reads keep
    // them whatever they pass.
    if (!s.initialized) {
        s.inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (s.inotifyFd < 0) {
            SetLastError(errno == EMFILE ? ERROR_NOT_ENOUGH_QUOTA : ErrorFromErrno(errno));
            return FALSE;
        }
        s.root = object->NativePath();
        s.subtree = bWatchSubtree != 0;
        s.filter = dwNotifyFilter;
        int err = 0;
        Translator t(s);
        if (!t.AddTree(std::string(), false, &err) || s.rootWd < 0) {
            // Taken off the count before the table is cleared, since the destructor would
            // otherwise have nothing to go by. As initialized stays false, a later read tries the
            // setup again.
            g_watchCount -= s.folders.size();
            s.folders.clear();
            close(s.inotifyFd);
            s.inotifyFd = -1;
            SetLastError(err == ENOSPC ? ERROR_NOT_ENOUGH_QUOTA : ErrorFromErrno(err ? err : ENOENT, true));
            return FALSE;
        }
        s.initialized = true;
    }

    s.reading = true;
    for (;;) {
        Drain(s);
        if (s.overflow) {
            s.overflow = false;
            s.pending.clear();
            // Folders made while events were lost still need their watches.
            Translator(s).AddTree(std::string(), false);
            s.reading = false;
            return TRUE;
        }
        if (!s.pending.empty()) {
            *lpBytesReturned = Fill(s, lpBuffer, nBufferLength);
            s.reading = false;
            return TRUE;
        }
        // Waits for either new events or a cancel. The local shared pointer keeps the state, and
        // so both descriptors, alive while the lock is released.
        pollfd fds[2] = {{s.inotifyFd, POLLIN, 0}, {s.cancelFd, POLLIN, 0}};
        guard.unlock();
        int n = poll(fds, 2, -1);
        guard.lock();
        if (n < 0 && errno != EINTR)
            break;
        // Checked before the next drain, so a cancel wins over changes that arrived with it, which
        // stay for a later read.
        if (ConsumeCancel(s)) {
            s.reading = false;
            SetLastError(ERROR_OPERATION_ABORTED);
            return FALSE;
        }
    }
    s.reading = false;
    SetLastErrorFromErrno();
    return FALSE;
}

BOOL CancelIoEx(HANDLE hFile, LPOVERLAPPED)
{
    std::shared_ptr<dyvex::FileObject> object;
    std::shared_ptr<WatchState> state = StateFor(hFile, object);
    if (!state)
        return FALSE;
    std::lock_guard<std::mutex> guard(state->lock);
    // The flag records the cancel and the write wakes the poll. With the lock held, a read in
    // progress can only be in its wait or coming out of it.
    state->cancelRequested = true;
    if (state->cancelFd >= 0) {
        uint64_t one = 1;
        ssize_t ignored = write(state->cancelFd, &one, sizeof(one));
        (void)ignored;
    }
    if (state->reading)
        return TRUE;
    // No read was waiting, but the flag stays set and the next read will consume it.
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
}

namespace dyvex {

CString DirectoryWatchLimitMessage()
{
    return CString(L"The system's limit on watched folders has been reached, so changes in this folder are not "
                   L"shown. The limit can be raised with the setting fs.inotify.max_user_watches.");
}

void SetDirectoryWatchLimitsForTesting(std::size_t maxEvents, std::size_t maxWatches)
{
    // Zero restores the normal behaviour: 65536 queued changes and no cap on watches beyond the
    // kernel's.
    g_maxEvents = maxEvents ? maxEvents : kDefaultMaxEvents;
    g_maxWatches = maxWatches;
}

} // namespace dyvex

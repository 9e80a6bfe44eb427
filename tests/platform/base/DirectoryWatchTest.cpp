/*
 * Checks the reading of folder changes on a real temporary tree: a read blocks on one thread while
 * the test changes files on another. Collector runs such reads in a loop and gathers their records
 * under a lock, and the tests wait on its condition variable until the records they want have
 * arrived. A watch has to be known to be running before the changes that matter, so tests first
 * create throwaway files until one is reported. Lost batches, cancelling and limits are tested
 * with direct reads on a handle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "FileTestSupport.h"
#include "platform/base/DirectoryWatch.h"
#include "platform/base/FileApi.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::test::TempTree;

constexpr DWORD kFolderFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                FILE_NOTIFY_CHANGE_CREATION;

struct Record {
    DWORD action;
    std::wstring name;
    // Lets std::find look for a record by action and name together.
    bool operator==(const Record& o) const { return action == o.action && name == o.name; }
};

// Backup semantics are what allows a folder to be opened as a handle. No overlapped flag is given,
// so reads on the handle block.
HANDLE OpenFolder(const CString& path)
{
    return CreateFileW(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Walks the chain of records in the buffer. Each offset counts from the start of its own record,
// and 0 marks the last one. With no bytes there is no record to look at, so the result is empty.
std::vector<Record> Parse(const BYTE* buffer, DWORD bytes)
{
    std::vector<Record> out;
    DWORD offset = 0;
    while (bytes) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
        // The length is in bytes and the name has no terminator, so it is divided by the character
        // size to get the count.
        out.push_back({info->Action, std::wstring(info->FileName, info->FileNameLength / sizeof(WCHAR))});
        if (!info->NextEntryOffset)
            break;
        offset += info->NextEntryOffset;
    }
    return out;
}

// Reads changes on a thread of its own until it is cancelled.
class Collector {
public:
    Collector(const CString& folder, BOOL subtree, DWORD filter = kFolderFilter) : m_handle(OpenFolder(folder))
    {
        EXPECT_NE(m_handle, INVALID_HANDLE_VALUE);
        // Started in the constructor body, when the lock and the condition variable, declared
        // after the thread member, already exist.
        m_thread = std::thread([this, subtree, filter] {
            // The records begin with DWORD fields and are read in place, so the buffer needs their
            // alignment.
            alignas(DWORD) BYTE buffer[16384];
            for (;;) {
                DWORD bytes = 0;
                // Called without the lock, because it can block for as long as nothing changes and
                // the test must be able to look at the records meanwhile.
                BOOL ok = ReadDirectoryChangesW(m_handle, buffer, sizeof(buffer), subtree, filter, &bytes, nullptr,
                                                nullptr);
                std::lock_guard<std::mutex> guard(m_lock);
                if (!ok) {
                    m_error = GetLastError();
                    // Wakes waiting tests even though no record came, so a failed or cancelled
                    // read does not leave them waiting for the full timeout.
                    m_done = true;
                    m_changed.notify_all();
                    return;
                }
                if (bytes == 0)
                    ++m_overflows;
                for (const Record& r : Parse(buffer, bytes))
                    m_records.push_back(r);
                m_changed.notify_all();
            }
        });
    }
    ~Collector() { Stop(); }

    // Keeps making files until the watcher reports one, so the watch is known to be
    // in place before the test's own changes.
    void Prime(TempTree& tree)
    {
        // At most 200 files with 50 ms each, so about 10 seconds before it gives up.
        for (int i = 0; i < 200; ++i) {
            std::string name = "prime" + std::to_string(i);
            tree.File(name);
            if (WaitUntil([&](const std::vector<Record>& r) { return !r.empty(); }, 50))
                break;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        // Records of the last throwaway files may still arrive after this, so tests look for
        // particular names and do not compare the whole list.
        m_records.clear();
    }

    // Waits (generously) until pred holds on the records so far.
    bool WaitUntil(const std::function<bool(const std::vector<Record>&)>& pred, int ms = 20000)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // The wait also ends when the reader has stopped; the second call to pred, still under the
        // lock, then decides whether the records were really there.
        return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return pred(m_records) || m_done; }) &&
               pred(m_records);
    }
    // Order and extra records do not matter. Records pile up from Prime onwards, so a match may
    // also come from an earlier step of the test.
    bool Contains(const std::vector<Record>& wanted)
    {
        return WaitUntil([&](const std::vector<Record>& r) {
            return std::all_of(wanted.begin(), wanted.end(),
                               [&](const Record& w) { return std::find(r.begin(), r.end(), w) != r.end(); });
        });
    }
    std::vector<Record> Records()
    {
        // Copies under the lock, as the reader may be appending at the same moment.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_records;
    }
    DWORD Stop()
    {
        // Makes a second call harmless, which is needed because the destructor calls this again
        // after a test has done so.
        if (m_thread.joinable()) {
            // Cancel, join, close, in this order: the join would hang without the cancel, and
            // closing earlier would take the handle away from a read still using it. After the
            // join the error can be read without the lock.
            CancelIoEx(m_handle, nullptr);
            m_thread.join();
            CloseHandle(m_handle);
        }
        return m_error;
    }

private:
    HANDLE m_handle;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Record> m_records;
    int m_overflows = 0;
    DWORD m_error = 0;
    bool m_done = false;
};

TEST(DirectoryWatchTest, NestedChanges)
{
    TempTree tree;
    // Both folders exist before the watch starts, so this covers subfolders found at the start;
    // "n" below covers one created later.
    tree.Folder("a");
    tree.Folder("a/deep");
    Collector watch(tree.WPath(""), TRUE);
    watch.Prime(tree);

    tree.File("a/deep/f.txt", "one");
    // Waiting after each step makes sure the change was reported before the next one alters the
    // same file.
    ASSERT_TRUE(watch.Contains({{FILE_ACTION_ADDED, L"a/deep/f.txt"}}));
    tree.File("a/deep/f.txt", "one two");
    ASSERT_TRUE(watch.Contains({{FILE_ACTION_MODIFIED, L"a/deep/f.txt"}}));
    ASSERT_EQ(rename(tree.Path("a/deep/f.txt").c_str(), tree.Path("a/g.txt").c_str()), 0);
    ASSERT_TRUE(watch.Contains({{FILE_ACTION_RENAMED_NEW_NAME, L"a/g.txt"}}));
    {
        // Having the new name does not prove the pairing: the old name must come directly before
        // it, since readers match the two by position.
        auto r = watch.Records();
        auto it = std::find(r.begin(), r.end(), Record{FILE_ACTION_RENAMED_OLD_NAME, L"a/deep/f.txt"});
        ASSERT_NE(it, r.end());
        ASSERT_NE(it + 1, r.end());
        EXPECT_EQ(*(it + 1), (Record{FILE_ACTION_RENAMED_NEW_NAME, L"a/g.txt"}));
    }
    // A new folder is watched at once, and what lands in it right away is seen.
    tree.Folder("n");
    // Written with no wait after creating the folder, to catch a gap between the folder appearing
    // and its own watch being set.
    tree.File("n/inner.txt", "x");
    ASSERT_TRUE(watch.Contains({{FILE_ACTION_ADDED, L"n"}, {FILE_ACTION_ADDED, L"n/inner.txt"}}));
    tree.File("n/later.txt", "y");
    ASSERT_TRUE(watch.Contains({{FILE_ACTION_ADDED, L"n/later.txt"}}));
    // A renamed folder keeps being watched under its new name.
    ASSERT_EQ(rename(tree.Path("n").c_str(), tree.Path("m").c_str()), 0);
    tree.File("m/after.txt");
    ASSERT_TRUE(watch.Contains({{FILE_ACTION_RENAMED_OLD_NAME, L"n"},
                                {FILE_ACTION_RENAMED_NEW_NAME, L"m"},
                                {FILE_ACTION_ADDED, L"m/after.txt"}}));
    ASSERT_EQ(unlink(tree.Path("a/g.txt").c_str()), 0);
    ASSERT_TRUE(watch.Contains({{FILE_ACTION_REMOVED, L"a/g.txt"}}));
    EXPECT_EQ(watch.Stop(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
}

TEST(DirectoryWatchTest, WithoutSubtreeOnlyTheFolderItself)
{
    TempTree tree;
    tree.Folder("sub");
    Collector watch(tree.WPath(""), FALSE);
    watch.Prime(tree);
    // Made before "top.txt", so that once "top.txt" is reported, a record for this file would have
    // had its chance to arrive.
    tree.File("sub/hidden.txt");
    tree.File("top.txt");
    ASSERT_TRUE(watch.Contains({{FILE_ACTION_ADDED, L"top.txt"}}));
    for (const Record& r : watch.Records())
        EXPECT_NE(r.name, L"sub/hidden.txt");
}

TEST(DirectoryWatchTest, OverflowAndSmallBufferReturnNothing)
{
    TempTree tree;
    HANDLE h = OpenFolder(tree.WPath(""));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::mutex lock;
    std::condition_variable cv;
    // Hands control back and forth: 0 while the first read runs, 1 once it has returned, 2 when
    // the reader may read again. Changed and tested only under the lock.
    int stage = 0;
    BOOL second = FALSE;
    // Starts at a value the call must overwrite, so the 0 checked later was really written.
    DWORD secondBytes = 99;
    std::thread reader([&] {
        alignas(DWORD) BYTE buffer[16384];
        DWORD bytes = 0;
        ReadDirectoryChangesW(h, buffer, sizeof(buffer), TRUE, kFolderFilter, &bytes, nullptr, nullptr);
        std::unique_lock<std::mutex> guard(lock);
        stage = 1;
        cv.notify_all();
        // Holds the reader between its two reads, so that the changes made meanwhile pile up
        // unread.
        cv.wait(guard, [&] { return stage == 2; });
        guard.unlock();
        second = ReadDirectoryChangesW(h, buffer, sizeof(buffer), TRUE, kFolderFilter, &secondBytes, nullptr, nullptr);
    });
    for (int i = 0; i < 200; ++i) {
        tree.File("prime" + std::to_string(i));
        std::unique_lock<std::mutex> guard(lock);
        if (cv.wait_for(guard, std::chrono::milliseconds(50), [&] { return stage == 1; }))
            break;
    }
    // The first limit of 4 is far below the 20 files created next, so the pending changes
    // overflow.
    dyvex::SetDirectoryWatchLimitsForTesting(4, 0);
    for (int i = 0; i < 20; ++i)
        tree.File("many" + std::to_string(i));
    {
        std::lock_guard<std::mutex> guard(lock);
        stage = 2;
        cv.notify_all();
    }
    // After the join the results of the second read can be checked without the lock.
    reader.join();
    // Zeros put the normal limits back, so the small one does not affect later reads.
    dyvex::SetDirectoryWatchLimitsForTesting(0, 0);
    EXPECT_TRUE(second);
    EXPECT_EQ(secondBytes, 0u);

    // A buffer that cannot hold the first record loses the batch the same way.
    tree.File("one-more-with-a-long-name.txt");
    // Smaller than the three DWORD fields that come before the name, so no record can fit.
    BYTE tiny[8];
    DWORD bytes = 99;
    // A lost batch counts as success with 0 bytes; the caller learns from this that it has to look
    // through the folder again.
    EXPECT_TRUE(ReadDirectoryChangesW(h, tiny, sizeof(tiny), TRUE, kFolderFilter, &bytes, nullptr, nullptr));
    EXPECT_EQ(bytes, 0u);
    CloseHandle(h);
}

TEST(DirectoryWatchTest, CancelEndsTheReadEvenBeforeItStarts)
{
    TempTree tree;
    HANDLE h = OpenFolder(tree.WPath(""));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Nothing pending yet: the cancel is kept for the read that comes.
    EXPECT_FALSE(CancelIoEx(h, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
    BYTE buffer[1024];
    DWORD bytes = 0;
    // Returns at once although nothing changed, using up the cancel made before it.
    EXPECT_FALSE(ReadDirectoryChangesW(h, buffer, sizeof(buffer), TRUE, kFolderFilter, &bytes, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));

    // From another thread, while the read waits.
    DWORD error = 0;
    std::thread reader([&] {
        DWORD n = 0;
        if (!ReadDirectoryChangesW(h, buffer, sizeof(buffer), TRUE, kFolderFilter, &n, nullptr, nullptr))
            error = GetLastError();
    });
    // May run before or after the reader has entered its call. Both orders end the same way, since
    // an early cancel is kept, so the test needs no delay.
    CancelIoEx(h, nullptr);
    reader.join();
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));

    // Only blocking reads are supported; passing an overlapped structure is refused.
    OVERLAPPED overlapped{};
    EXPECT_FALSE(ReadDirectoryChangesW(h, buffer, sizeof(buffer), TRUE, kFolderFilter, &bytes, &overlapped, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(h);
}

TEST(DirectoryWatchTest, WatchLimitIsAClearError)
{
    TempTree tree;
    tree.Folder("a");
    tree.Folder("b");
    // Allows two watches, while the root with "a" and "b" needs three, so the read fails outright
    // and does not watch just part of the tree.
    dyvex::SetDirectoryWatchLimitsForTesting(0, 2);
    HANDLE h = OpenFolder(tree.WPath(""));
    BYTE buffer[1024];
    DWORD bytes = 0;
    EXPECT_FALSE(ReadDirectoryChangesW(h, buffer, sizeof(buffer), TRUE, kFolderFilter, &bytes, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    EXPECT_NE(dyvex::DirectoryWatchLimitMessage().Find(L"limit"), -1);
    dyvex::SetDirectoryWatchLimitsForTesting(0, 0);
    CloseHandle(h);
}

} // namespace

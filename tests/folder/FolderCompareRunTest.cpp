// A whole folder compare without windows: the background reader and its hand-over,
// stopping it on close and refresh, the status pass after it, and the watchers.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>

#include "folder/FolderCompare.h"
#include "folder/FolderTreeFixture.h"
#include "platform/base/DirectoryWatch.h"

using namespace folder_test;

namespace {

// What another thread reports, waited for by the test as the frame's message loop
// would. Waits are bounded so a lost notice fails the test instead of hanging it.
class CNotices {
public:
    void Post(int value)
    {
        std::lock_guard<std::mutex> lock(m_guard);
        m_values.push_back(value);
        m_ready.notify_all();
    }
    bool Wait(int& value, int seconds = 10)
    {
        std::unique_lock<std::mutex> lock(m_guard);
        if (!m_ready.wait_for(lock, std::chrono::seconds(seconds), [&] { return !m_values.empty(); }))
            return false;
        value = m_values.front();
        m_values.pop_front();
        return true;
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_guard);
        return m_values.size();
    }

private:
    std::mutex m_guard;
    std::condition_variable m_ready;
    std::deque<int> m_values;
};

// The platform arms a folder's watches when the watcher first waits, a moment after
// the watcher has started; changes made before then are not seen. The test waits until
// the process holds the expected number of watched folders.
std::string ReadFdInfo(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

bool WaitForWatchedFolders(std::size_t count)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        std::size_t watched = 0;
        DIR* dir = opendir("/proc/self/fdinfo");
        if (dir == nullptr)
            return false;
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            // Another thread may close the descriptor between the listing and the read:
            // its entry then reads as an error, which only means it holds no watch.
            const std::string info = ReadFdInfo(std::string("/proc/self/fdinfo/") + entry->d_name);
            for (std::size_t at = info.find("inotify wd:"); at != std::string::npos; at = info.find("inotify wd:", at + 1))
                ++watched;
        }
        closedir(dir);
        if (watched >= count)
            return true;
        usleep(10000);
    }
    return false;
}

TFolderCompareOptions ContentOnly()
{
    TFolderCompareOptions options;
    options.textUnderIgnoreOptions = false;
    return options;
}

class FolderCompareRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = MakeTempFolder();
        a = base + "/a";
        b = base + "/b";
        MakeDirs(a);
        MakeDirs(b);
        compare.onReaderNotice = [this] { readerNotices.Post(0); };
    }

    void MakeWideTrees(int folders, int filesEach)
    {
        for (int f = 0; f < folders; ++f) {
            for (int i = 0; i < filesEach; ++i) {
                // Appended, not prefixed with literals: the release compiler warns of an
                // overlapping copy in a literal put before a temporary string.
                std::string rel = "d";
                rel.append(std::to_string(f)).append("/s/f").append(std::to_string(i)).append(".txt");
                std::string left = "x", right = i % 7 == 3 ? "y" : "x";
                left.append(std::to_string(i));
                right.append(std::to_string(i));
                WriteFile(a + "/" + rel, left);
                WriteFile(b + "/" + rel, right);
            }
        }
    }

    // Serves the reader's notices until the status pass has begun.
    bool DriveReaderToPass()
    {
        while (compare.IsReading()) {
            int value = 0;
            if (!readerNotices.Wait(value))
                return false;
            compare.OnReaderNotice();
        }
        return true;
    }

    CString A() const { return dyvex::PathFromNative(a); }
    CString B() const { return dyvex::PathFromNative(b); }

    std::string base, a, b;
    CNotices readerNotices;
    CFolderCompare compare;
};

TEST_F(FolderCompareRunTest, RecursiveCompareReadsInTheBackgroundThenDecidesEveryPair)
{
    MakeWideTrees(6, 10);
    WriteFile(a + "/only_left/deep/x", "1");
    WriteFile(b + "/top.txt", "t");
    bool passEnded = false;
    compare.onPassEnded = [&] { passEnded = true; };
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), true, false);
    EXPECT_TRUE(compare.IsBusy());
    ASSERT_TRUE(DriveReaderToPass());
    EXPECT_TRUE(compare.IsPassRunning());
    compare.RunStatusPass();
    EXPECT_TRUE(passEnded);
    EXPECT_FALSE(compare.IsBusy());
    EXPECT_EQ(compare.ProgressPos(), compare.ProgressUpper());
    std::set<std::string> model;
    CollectModelDifferences(compare.left.roots, model);
    EXPECT_EQ(model, DiffRqDifferences(a, b));
}

TEST_F(FolderCompareRunTest, StatusPassRunsInSlices)
{
    MakeWideTrees(2, 30);
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), true, false);
    ASSERT_TRUE(DriveReaderToPass());
    int steps = 0;
    while (compare.StepStatusPass())
        ++steps;
    // Every pair is one step: 2 folders, 2 "s" folders, 60 files, less the last step.
    EXPECT_EQ(steps, 2 + 2 + 60 - 1);
}

TEST_F(FolderCompareRunTest, ClosingWhileTheReaderRunsStopsItAndRunsNoPass)
{
    MakeWideTrees(60, 20);
    bool passEnded = false;
    compare.onPassEnded = [&] { passEnded = true; };
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), true, false);
    int value = 0;
    ASSERT_TRUE(readerNotices.Wait(value));
    compare.Close();
    EXPECT_FALSE(compare.IsBusy());
    EXPECT_FALSE(compare.IsReading());
    // Notices still queued from before the stop change nothing.
    EXPECT_EQ(compare.OnReaderNotice(), 0);
    EXPECT_FALSE(compare.StepStatusPass());
    EXPECT_FALSE(passEnded);
}

TEST_F(FolderCompareRunTest, RefreshWhileTheReaderRunsStartsOverCleanly)
{
    MakeWideTrees(60, 20);
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), true, false);
    int value = 0;
    ASSERT_TRUE(readerNotices.Wait(value));
    compare.OnReaderNotice();
    // Refresh: the same call again, with the reader still at work.
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), true, false);
    ASSERT_TRUE(DriveReaderToPass());
    compare.RunStatusPass();
    std::set<std::string> model;
    CollectModelDifferences(compare.left.roots, model);
    EXPECT_EQ(model, DiffRqDifferences(a, b));
    EXPECT_EQ(model.size(), 60u * 3u);  // files 3, 10 and 17 of each folder differ
}

TEST_F(FolderCompareRunTest, DestroyedWhileReading)
{
    MakeWideTrees(40, 10);
    auto running = std::make_unique<CFolderCompare>();
    running->onReaderNotice = [] {};
    running->Open(A(), B(), TFolderScanOptions(), ContentOnly(), true, true);
    running.reset();  // stops the reader and both watchers; the sanitizers see the rest
}

TEST_F(FolderCompareRunTest, WithoutRecursionFoldersAreReadWhenExpanded)
{
    WriteFile(a + "/d/f.txt", "1");
    WriteFile(b + "/d/f.txt", "2");
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), false, false);
    EXPECT_FALSE(compare.IsReading());
    CEntityItem* d = compare.left.roots.GetHead();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->children.IsEmpty());
    // Busy with the pass over the first level: the expansion waits.
    EXPECT_FALSE(compare.ExpandPair(d));
    compare.RunStatusPass();
    ASSERT_TRUE(compare.ExpandPair(d));
    compare.RunStatusPass();
    ASSERT_EQ(d->children.GetCount(), 1);
    EXPECT_EQ(d->children.GetHead()->state, kEntityStateDifferent);
    EXPECT_EQ(d->state, kEntityStateDifferent);
    // A second expansion reads nothing.
    EXPECT_FALSE(compare.ExpandPair(d));
}

TEST_F(FolderCompareRunTest, UnreadFoldersAreReadWholeByTheReaderThenEachSubtreeIsDecided)
{
    WriteFile(a + "/d/e/f.txt", "1");
    WriteFile(b + "/d/e/f.txt", "2");
    WriteFile(a + "/s/t.txt", "same");
    WriteFile(b + "/s/t.txt", "same");
    WriteFile(a + "/top.txt", "x");
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), false, false);
    // Busy with the first level's pass: nothing starts.
    EXPECT_FALSE(compare.ReadUnreadFolders());
    compare.RunStatusPass();
    CEntityItem* d = compare.left.roots.GetHead();
    ASSERT_TRUE(d && d->payload && d->payload->name == L"d");
    // One of the two opened by hand before: it is not read again, its subfolder is.
    ASSERT_TRUE(compare.ExpandPair(d));
    compare.RunStatusPass();
    ASSERT_EQ(d->children.GetCount(), 1);
    CEntityItem* e = d->children.GetHead();
    EXPECT_FALSE(e->childrenLoaded);

    ASSERT_TRUE(compare.ReadUnreadFolders());
    EXPECT_TRUE(compare.IsReading());
    EXPECT_FALSE(compare.ReadUnreadFolders()) << "one reading at a time";
    ASSERT_TRUE(DriveReaderToPass());
    EXPECT_EQ(compare.ProgressPos(), 2) << "two folder pairs read";
    EXPECT_EQ(compare.ProgressUpper(), 4);
    compare.RunStatusPass();
    EXPECT_FALSE(compare.IsBusy());
    EXPECT_EQ(compare.ProgressPos(), 4);
    EXPECT_EQ(d->children.GetHead(), e) << "the rows read before keep their items";
    ASSERT_EQ(e->children.GetCount(), 1);
    EXPECT_EQ(e->children.GetHead()->state, kEntityStateDifferent);
    EXPECT_EQ(e->state, kEntityStateDifferent);
    EXPECT_EQ(d->state, kEntityStateDifferent);
    CEntityItem* s = *std::next(compare.left.roots.begin());
    ASSERT_TRUE(s && s->payload && s->payload->name == L"s");
    ASSERT_EQ(s->children.GetCount(), 1);
    EXPECT_EQ(s->children.GetHead()->state, kEntityStateSame);
    EXPECT_EQ(s->state, kEntityStateSame);
    // Everything is read now.
    EXPECT_FALSE(compare.ReadUnreadFolders());
}

TEST_F(FolderCompareRunTest, ANewCompareDropsWhatTheUnreadFoldersReaderWasReading)
{
    MakeWideTrees(20, 5);
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), false, false);
    compare.RunStatusPass();
    ASSERT_TRUE(compare.ReadUnreadFolders());
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), false, false);
    EXPECT_FALSE(compare.IsReading());
    // The old reader's late notices put nothing into the new model.
    EXPECT_FALSE(compare.HasReaderNews());
    EXPECT_EQ(compare.OnReaderNotice(), 0);
    compare.RunStatusPass();
    for (const CEntityItem* root : compare.left.roots)
        EXPECT_TRUE(root->children.IsEmpty());
}

TEST_F(FolderCompareRunTest, RefreshedPairIsReadAndDecidedAgain)
{
    WriteFile(a + "/d/f.txt", "1");
    WriteFile(b + "/d/f.txt", "1");
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), true, false);
    ASSERT_TRUE(DriveReaderToPass());
    compare.RunStatusPass();
    CEntityItem* d = compare.left.roots.GetHead();
    EXPECT_EQ(d->state, kEntityStateSame);
    WriteFile(b + "/d/f.txt", "2");
    WriteFile(b + "/d/new.txt", "n");
    ASSERT_TRUE(compare.RefreshPair(d, false));
    compare.RunStatusPass();
    EXPECT_EQ(d->children.GetCount(), 2);
    EXPECT_EQ(d->counterpart->state, kEntityStateDifferent);
    // The payloads of the first reading were freed.
    EXPECT_EQ(compare.left.store.Count(), 2u);  // new.txt is on the right only
    EXPECT_EQ(compare.right.store.Count(), 3u);
}

// ---- Watchers ---------------------------------------------------------------------------

TEST_F(FolderCompareRunTest, EachKindOfChangeReachesTheSideThatChanged)
{
    WriteFile(a + "/sub/old.txt", "o");
    WriteFile(a + "/sub/mod.txt", "m");
    WriteFile(b + "/keep.txt", "k");
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"create", [&] { WriteFile(a + "/sub/new.txt", "n"); }},
        {"delete", [&] { unlink((a + "/sub/old.txt").c_str()); }},
        {"rename", [&] { rename((a + "/sub/mod.txt").c_str(), (a + "/sub/moved.txt").c_str()); }},
        {"modify", [&] { WriteFile(a + "/sub/moved.txt", "changed"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNotices changes;
        compare.onFolderChanged = [&](int side, DWORD) { changes.Post(side); };
        compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), false, true);
        compare.RunStatusPass();
        ASSERT_TRUE(compare.IsWatching(0));
        ASSERT_TRUE(compare.IsWatching(1));
        ASSERT_TRUE(WaitForWatchedFolders(3));  // a, a/sub and b
        EXPECT_FALSE(compare.IsChanged(0));
        c.change();
        int side = -1;
        ASSERT_TRUE(changes.Wait(side));
        EXPECT_EQ(side, 0);
        EXPECT_TRUE(compare.NoteChanged(side));
        EXPECT_FALSE(compare.NoteChanged(side));  // one title update per burst
        EXPECT_TRUE(compare.IsChanged(0));
        EXPECT_FALSE(compare.IsChanged(1));
        compare.StopWatchers();
    }
}

TEST_F(FolderCompareRunTest, MissingFolderIsNeverWatchedAndStartingDoesNotHang)
{
    compare.Open(A(), dyvex::PathFromNative(base + "/missing"), TFolderScanOptions(), ContentOnly(), false, true);
    EXPECT_TRUE(compare.IsWatching(0));
    EXPECT_FALSE(compare.IsWatching(1));
    CFolderWatcher watcher;
    EXPECT_FALSE(watcher.Start(L"", [](DWORD) {}));
    EXPECT_FALSE(watcher.IsRunning());
}

TEST_F(FolderCompareRunTest, StoppedWatchersReportNothing)
{
    CNotices changes;
    compare.onFolderChanged = [&](int side, DWORD) { changes.Post(side); };
    compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), false, true);
    compare.StopWatchers();
    WriteFile(a + "/after_stop.txt", "x");
    // The compare's own operations stop the watchers around their writes: a restart
    // afterwards does not see what happened while stopped.
    compare.StartWatchers();
    ASSERT_TRUE(WaitForWatchedFolders(2));
    WriteFile(b + "/seen.txt", "x");
    int side = -1;
    ASSERT_TRUE(changes.Wait(side));
    EXPECT_EQ(side, 1);
    // Writing a file may come as two batches (made, then written): all from the right.
    while (changes.Count() && changes.Wait(side))
        EXPECT_EQ(side, 1);
    compare.Close();  // before the notices it reports to go
}

} // namespace

namespace {

// Enough file pairs that their content tests run ahead of the pass on helper threads:
// the pass's result is still the one `diff -rq` gives, and a new compare started in
// the middle of the pass (the helpers still at work) starts over cleanly.
TEST_F(FolderCompareRunTest, ContentTestsRunAheadOfThePassGiveTheSameResult)
{
    MakeWideTrees(10, 30);
    WriteFile(a + "/sizes/longer.txt", "abc");
    WriteFile(b + "/sizes/longer.txt", "abcd");
    WriteFile(a + "/sizes/same_size.txt", "abcd");
    WriteFile(b + "/sizes/same_size.txt", "abce");
    WriteFile(a + "/sizes/equal.txt", std::string(200000, 'q'));
    WriteFile(b + "/sizes/equal.txt", std::string(200000, 'q'));
    for (int round = 0; round < 2; ++round) {
        compare.Open(A(), B(), TFolderScanOptions(), ContentOnly(), true, false);
        ASSERT_TRUE(DriveReaderToPass());
        for (int step = 0; step < 5; ++step)
            compare.StepStatusPass();
        if (round == 0)
            continue;  // opened again while the helpers run
        compare.RunStatusPass();
    }
    EXPECT_FALSE(compare.IsBusy());
    std::set<std::string> model;
    CollectModelDifferences(compare.left.roots, model);
    EXPECT_EQ(model, DiffRqDifferences(a, b));
    EXPECT_TRUE(model.count("differ sizes/longer.txt"));
    EXPECT_TRUE(model.count("differ sizes/same_size.txt"));
    EXPECT_FALSE(model.count("differ sizes/equal.txt"));
}

} // namespace

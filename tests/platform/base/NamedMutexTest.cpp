/*
 * Checks named mutexes that are shared between processes through lock files in a private runtime
 * folder. A peer process, driven by one-line questions and answers or judged by its exit code,
 * holds or tries the same name while the test does so through its own handles. The tests cover
 * ownership by handle and thread, how long a name exists, how names map to files and which folders
 * are refused. Folder and name come from the environment and from fixed strings, so a test that
 * changes a variable must restore it, and handles must be closed before the next test expects the
 * name to be new.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/Handle.h"
#include "platform/base/NamedMutex.h"
#include "platform/base/Sync.h"
#include "platform/base/TestPeer.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::test::TestPeer;

const wchar_t kName[] = L"MutexDVXP_MainFrame";

// Reads the variable on each call, so the result follows a RuntimeDir that is in scope. The
// variable must be set, because a std::string cannot be built from a null pointer.
std::string RuntimeFolder()
{
    return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/dyvex";
}

// Points XDG_RUNTIME_DIR somewhere else for one test.
class RuntimeDir {
public:
    // The old value is copied in the initializer, before setenv replaces it; keeping the pointer
    // from getenv would not be enough, as setenv may invalidate it.
    explicit RuntimeDir(const std::string& path) : m_old(std::getenv("XDG_RUNTIME_DIR"))
    {
        mkdir(path.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeDir() { setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1); }

private:
    std::string m_old;
};

// A peer holding a mutex shell on kName.
class MutexPeer : public TestPeer {
public:
    // The narrow name must spell the same as kName, or the two processes would use different
    // mutexes.
    MutexPeer() : TestPeer({"mutex", "MutexDVXP_MainFrame"}) {}
};

// Builds the reply expected from the peer: Answer("created", true, ERROR_SUCCESS) gives "created 1
// 0".
std::string Answer(const char* verb, bool handle, DWORD error)
{
    return std::string(verb) + (handle ? " 1 " : " 0 ") + std::to_string(error);
}

TEST(NamedMutexTest, MutexOwnedByThePeerIsGrantedOnceReleased)
{
    MutexPeer peer;
    ASSERT_EQ(peer.Ask("create 1"), Answer("created", true, ERROR_SUCCESS));

    HANDLE mine = dyvex::CreateNamedMutex(kName, TRUE);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // It existed, so asking for ownership at creation did not take it.
    EXPECT_FALSE(dyvex::ReleaseNamedMutex(mine));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);
    // The zero wait above only polls; this one also goes through a timeout that really has to
    // elapse.
    EXPECT_EQ(WaitForSingleObject(mine, 30), WAIT_TIMEOUT);

    // The answer arrives after the peer has released, so the infinite wait below starts on a free
    // mutex.
    EXPECT_EQ(peer.Ask("release"), "released 1 0");
    EXPECT_EQ(WaitForSingleObject(mine, INFINITE), WAIT_OBJECT_0);
    // Now the peer is the one refused.
    EXPECT_EQ(peer.Ask("wait 0"), "waited " + std::to_string(WAIT_TIMEOUT));
    EXPECT_TRUE(dyvex::ReleaseNamedMutex(mine));
    EXPECT_EQ(peer.Ask("wait 0"), "waited " + std::to_string(WAIT_OBJECT_0));
    EXPECT_TRUE(CloseHandle(mine));
}

TEST(NamedMutexTest, MutexOfAKilledPeerIsFreeAtOnce)
{
    MutexPeer peer;
    ASSERT_EQ(peer.Ask("create 1"), Answer("created", true, ERROR_SUCCESS));
    HANDLE mine = dyvex::OpenNamedMutex(kName);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);

    peer.Kill();
    // The peer never released, yet the result is WAIT_OBJECT_0 and not an abandoned state. The
    // limit of ten seconds makes a failure end the test instead of hanging it.
    EXPECT_EQ(WaitForSingleObject(mine, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(dyvex::ReleaseNamedMutex(mine));
    CloseHandle(mine);
}

TEST(NamedMutexTest, ExistenceFollowsLiveHandles)
{
    // Clears the code first, so that the error read below must come from the failed open.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(dyvex::OpenNamedMutex(kName), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kName), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    {
        MutexPeer peer;
        ASSERT_EQ(peer.Ask("create 0"), Answer("created", true, ERROR_SUCCESS));
        HANDLE opened = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kName);
        ASSERT_NE(opened, nullptr);
        HANDLE created = dyvex::CreateNamedMutex(kName, FALSE);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        CloseHandle(created);
        CloseHandle(opened);

        // The peer's handle alone keeps the name alive; its end lets it go.
        EXPECT_EQ(peer.Ask("close"), "closed 1");
        EXPECT_EQ(dyvex::OpenNamedMutex(kName), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

        ASSERT_EQ(peer.Ask("create 0"), Answer("created", true, ERROR_SUCCESS));
        // End of input leaves the peer's command loop with its handle still open; the name must go
        // when the process ends, without a close.
        peer.CloseInput();
        EXPECT_EQ(peer.ExitCode(), 0);
    }
    // The lock file stays behind and means nothing.
    struct stat st;
    EXPECT_EQ(stat((RuntimeFolder() + "/MutexDVXP_MainFrame.lock").c_str(), &st), 0);
    EXPECT_EQ(dyvex::OpenNamedMutex(kName), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE fresh = dyvex::CreateNamedMutex(kName, TRUE);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(dyvex::ReleaseNamedMutex(fresh));
    CloseHandle(fresh);
}

TEST(NamedMutexTest, PeerIsRefusedWhileWeOwnIt)
{
    HANDLE mine = dyvex::CreateNamedMutex(L"MutexDVXP_APP", TRUE);
    ASSERT_NE(mine, nullptr);
    {
        // The exit code adds 1 for ownership and 2 for a mutex that existed, so 2 means it was
        // there but refused. A peer that got it releases and closes before it exits, which leaves
        // our handle as the only one for the next step.
        TestPeer peer({"mutex-try", "MutexDVXP_APP", "0"});
        EXPECT_EQ(peer.ExitCode(), 2); // existed, not granted
    }
    EXPECT_TRUE(dyvex::ReleaseNamedMutex(mine));
    {
        TestPeer peer({"mutex-try", "MutexDVXP_APP", "0"});
        EXPECT_EQ(peer.ExitCode(), 3); // existed, granted
    }
    // This was the last handle, so the name ends with it and the next peer creates the mutex anew:
    // exit code 1, without the bit for existed.
    CloseHandle(mine);
    {
        TestPeer peer({"mutex-try", "MutexDVXP_APP", "0"});
        EXPECT_EQ(peer.ExitCode(), 1); // new, granted
    }
}

TEST(NamedMutexTest, TwoHandlesInOneProcessExcludeEachOther)
{
    HANDLE first = dyvex::CreateNamedMutex(kName, TRUE);
    ASSERT_NE(first, nullptr);
    HANDLE second = dyvex::CreateNamedMutex(kName, FALSE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    DWORD refused = 0;
    // Joined at once, so refused is written before it is read.
    std::thread([&] { refused = WaitForSingleObject(second, 0); }).join();
    EXPECT_EQ(refused, WAIT_TIMEOUT);
    // Ownership belongs to the handle: the owner's other handle is refused as well,
    // while its own handle nests.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    // Ownership now counts 2, one from creation and one from this wait, so the mutex is free only
    // after two releases and a third must fail.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);

    DWORD granted = 0;
    // The wait and its release share one thread, since a release from another thread would be
    // refused.
    std::thread waiter([&] {
        granted = WaitForSingleObject(second, INFINITE);
        dyvex::ReleaseNamedMutex(second);
    });
    EXPECT_TRUE(dyvex::ReleaseNamedMutex(first));
    EXPECT_TRUE(dyvex::ReleaseNamedMutex(first));
    // The waiter may already own the mutex through second at this point. That does not change the
    // outcome, because first no longer owns it either way.
    EXPECT_FALSE(dyvex::ReleaseNamedMutex(first));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    // Must come before granted is read and before second is closed, as the thread uses both.
    waiter.join();
    EXPECT_EQ(granted, WAIT_OBJECT_0);
    CloseHandle(second);
    CloseHandle(first);
}

TEST(NamedMutexTest, ReleaseNeedsTheOwningThread)
{
    HANDLE mutex = dyvex::CreateNamedMutex(kName, TRUE);
    ASSERT_NE(mutex, nullptr);
    BOOL released = TRUE;
    DWORD error = 0;
    // The last error is kept per thread, so it has to be read inside this one. The handle is the
    // owning one; only the thread is wrong.
    std::thread other([&] {
        released = dyvex::ReleaseNamedMutex(mutex);
        error = GetLastError();
    });
    other.join();
    EXPECT_FALSE(released);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(dyvex::ReleaseNamedMutex(mutex));

    // Closing an owning handle gives the ownership up with it.
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    HANDLE other_handle = dyvex::OpenNamedMutex(kName);
    ASSERT_NE(other_handle, nullptr);
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
    EXPECT_FALSE(dyvex::ReleaseNamedMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // A zero wait is enough, because CloseHandle has already given up the ownership by the time it
    // returns.
    std::thread waiter([&] { EXPECT_EQ(WaitForSingleObject(other_handle, 0), WAIT_OBJECT_0); });
    waiter.join();
    CloseHandle(other_handle);
}

TEST(NamedMutexTest, NamesStayInsideTheFolder)
{
    // The file count below relies on this folder holding no lock files from other tests.
    RuntimeDir scope(std::string(std::getenv("TMPDIR")) + "/names-runtime");
    const std::vector<std::wstring> names = {L"../escape", L"a/b", L"Global\\x", L"..", L"caf\u00e9 \U0001F600", L"%"};
    std::vector<HANDLE> handles;
    for (const std::wstring& name : names) {
        HANDLE h = dyvex::CreateNamedMutex(name.c_str(), FALSE);
        ASSERT_NE(h, nullptr) << dyvex::WideToUtf8(name);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << dyvex::WideToUtf8(name);
        handles.push_back(h);
    }
    // Different names never meet in one file.
    for (const std::wstring& name : names) {
        HANDLE h = dyvex::OpenNamedMutex(name.c_str());
        EXPECT_NE(h, nullptr);
        CloseHandle(h);
    }
    DIR* dir = opendir(RuntimeFolder().c_str());
    ASSERT_NE(dir, nullptr);
    int files = 0;
    while (dirent* entry = readdir(dir)) {
        std::string file = entry->d_name;
        if (file == "." || file == "..")
            continue;
        ++files;
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_EQ(file.find(".."), std::string::npos) << file;
    }
    closedir(dir);
    // Six names must give six files. If two names shared one, unrelated mutexes would block each
    // other.
    EXPECT_EQ(files, static_cast<int>(names.size()));
    struct stat st;
    // Used unchanged, "../escape" would put its lock file one level above the dyvex folder, which
    // is the place looked at here.
    EXPECT_NE(stat((std::string(std::getenv("XDG_RUNTIME_DIR")) + "/escape.lock").c_str(), &st), 0);
    for (HANDLE h : handles)
        CloseHandle(h);
    SetLastError(0);
    EXPECT_EQ(dyvex::CreateNamedMutex(L"", FALSE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST(NamedMutexTest, UntrustworthyFolderIsRefused)
{
    const std::string base = std::string(std::getenv("TMPDIR"));
    // Each case builds one bad state at the given path; rootOnly marks those whose set-up only
    // root can carry out.
    struct Case {
        const char* label;
        void (*prepare)(const std::string& folder);
        bool rootOnly;
    };
    const Case cases[] = {
        {"open to others",
         [](const std::string& f) {
             EXPECT_EQ(mkdir(f.c_str(), 0700), 0);
             // The mode given to mkdir is cut by the umask, so chmod sets the exact bits.
             EXPECT_EQ(chmod(f.c_str(), 0755), 0);
         },
         false},
        {"group access",
         [](const std::string& f) {
             EXPECT_EQ(mkdir(f.c_str(), 0700), 0);
             // 0710 gives the group search permission alone, and even that must be enough for a
             // refusal.
             EXPECT_EQ(chmod(f.c_str(), 0710), 0);
         },
         false},
        {"symlink to a private folder",
         [](const std::string& f) {
             // The target is private with mode 0700, so the link itself is the only reason left to
             // refuse it.
             std::string target = f + "-target";
             EXPECT_EQ(mkdir(target.c_str(), 0700), 0);
             EXPECT_EQ(symlink(target.c_str(), f.c_str()), 0);
         },
         false},
        {"a file",
         [](const std::string& f) {
             int fd = open(f.c_str(), O_CREAT | O_WRONLY, 0600);
             EXPECT_GE(fd, 0);
             close(fd);
         },
         false},
        {"someone else's",
         [](const std::string& f) {
             // The mode is right here and only the owner is wrong, which separates the owner check
             // from the mode check.
             EXPECT_EQ(mkdir(f.c_str(), 0700), 0);
             EXPECT_EQ(chown(f.c_str(), 4242, 4242), 0);
         },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.rootOnly && geteuid() != 0)
            continue;
        // A number per case gives each its own parent folder, so nothing left by one case reaches
        // the next.
        std::string runtime = base + "/runtime" + std::to_string(n++);
        // Must come before prepare, because it creates the parent in which prepare makes the dyvex
        // entry.
        RuntimeDir scope(runtime);
        c.prepare(runtime + "/dyvex");
        SetLastError(0);
        EXPECT_EQ(dyvex::CreateNamedMutex(kName, FALSE), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        // Opening must report the refusal too; a "not found" error would read as if no such mutex
        // existed.
        EXPECT_EQ(dyvex::OpenNamedMutex(kName), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
}

TEST(NamedMutexTest, WithoutRuntimeFolderAPrivateTempFolderIsUsed)
{
    // Copied before unsetenv, after which the pointer from getenv may no longer be valid.
    const std::string old = std::getenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_RUNTIME_DIR");
    HANDLE h = dyvex::CreateNamedMutex(kName, FALSE);
    // Saved at once, since starting the peer may change the last error.
    DWORD error = GetLastError();
    {
        // The peer, run without the variable too, meets the same mutex.
        TestPeer peer({"mutex-try", "MutexDVXP_MainFrame", "0"});
        EXPECT_EQ(peer.ExitCode(), 3);
    }
    // Restored before the first ASSERT, which leaves the test on failure and would otherwise keep
    // the variable unset for later tests.
    setenv("XDG_RUNTIME_DIR", old.c_str(), 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    struct stat st;
    std::string folder = std::string(std::getenv("TMPDIR")) + "/dyvex-" + std::to_string(geteuid());
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask 07777 includes the set-id and sticky bits, so those must be clear as well.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    CloseHandle(h);
}

} // namespace

namespace {

// The single-instance check of the program goes through the plain mutex calls.
TEST(NamedMutexTest, CreateMutexWithANameIsSharedAcrossHandles)
{
    HANDLE first = CreateMutexW(nullptr, TRUE, L"MutexDVXP_APP");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexW(nullptr, FALSE, L"MutexDVXP_APP");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The same thread owns the mutex through first and is still refused here. Win32 itself would
    // let the owning thread in through either handle.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(second));
    CloseHandle(second);
    CloseHandle(first);
    HANDLE reopened = OpenMutexW(SYNCHRONIZE, FALSE, L"MutexDVXP_APP");
    EXPECT_EQ(reopened, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace

/*
 * Checks temporary file names, private and lasting temp folders, and atomic file replacement
 * against a real file system. Tests mostly build a TempTree, call the platform function on a path
 * inside it, then look at the contents, permission bits and folder listing that result, and at
 * GetLastError after a failure. Behaviour tied to the end of a process is run through InChild,
 * which forks, lets the child exit normally and hands its text back over a pipe. The umask, the
 * file size limit and a signal handler are process-wide, so the tests that change them put the old
 * values back afterwards.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
#include <set>
#include <thread>

#include "FileTestSupport.h"
#include "platform/base/FileApi.h"
#include "platform/base/TempFiles.h"
#include "platform/base/WinError.h"

namespace {

// prefix, then exactly `digits` characters of `alphabet`, then suffix.
bool IsHexName(const std::string& name, const std::string& prefix, std::size_t digits, const std::string& alphabet,
               const std::string& suffix)
{
    // The length test comes first because compare throws when its start lies past the end of the
    // string. For "DVX", 8 digits and ".tmp" only a 15-character name goes further.
    if (name.size() != prefix.size() + digits + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(prefix.size() + digits, suffix.size(), suffix) != 0)
        return false;
    // The alphabet decides the letter case too: "0123456789ABCDEF" rejects a name with lowercase
    // digits.
    return name.substr(prefix.size(), digits).find_first_not_of(alphabet) == std::string::npos;
}

using dyvex::test::ScopedEnv;
using dyvex::test::TempTree;

// The mask can only be read by setting it, so it is swapped for 0 and put straight back. A file
// another thread creates between the two calls would get an unmasked mode.
mode_t Umask()
{
    mode_t m = umask(0);
    umask(m);
    return m;
}

TEST(TempFilesTest, TempPathComesFromTmpdirWithATrailingSlash)
{
    // An absolute value must end in exactly one slash whether or not it came with one; a null,
    // empty or relative value must give /tmp/.
    struct Case {
        const char* tmpdir;
        const wchar_t* expected;
    } cases[] = {
        {"/var/tmp/x", L"/var/tmp/x/"},
        {"/var/tmp/y/", L"/var/tmp/y/"},
        {nullptr, L"/tmp/"},
        {"", L"/tmp/"},
        {"relative", L"/tmp/"},
    };
    for (const auto& c : cases) {
        ScopedEnv env("TMPDIR", c.tmpdir);
        wchar_t buffer[MAX_PATH];
        DWORD n = GetTempPathW(MAX_PATH, buffer);
        // The returned length leaves out the terminator: 11 for "/var/tmp/x/".
        EXPECT_EQ(std::wstring(buffer, n), c.expected);
        // A buffer of 2 is too small for each of the cases, so the result is the size needed with
        // the terminator, 12 for that same path.
        EXPECT_EQ(GetTempPathW(2, buffer), n + 1);
    }
}

TEST(TempFilesTest, GetTempFileNameCreatesAPrivateFileOnce)
{
    TempTree tree;
    wchar_t first[MAX_PATH], second[MAX_PATH];
    // Number 0 asks for a unique name and a file created under it. Only the first three letters of
    // the prefix are used, so "DVXlong" gives DVX, eight uppercase hex digits and .tmp.
    UINT a = GetTempFileNameW(tree.WPath(""), L"DVXlong", 0, first);
    // Same folder with a slash at the end, which must be accepted as well.
    UINT b = GetTempFileNameW(tree.WPath("") + L"/", L"DVXlong", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_STRNE(first, second);
    std::string name = dyvex::PathToNative(dyvex::FileNamePart(first));
    EXPECT_TRUE(IsHexName(name, "DVX", 8, "0123456789ABCDEF", ".tmp")) << name;
    EXPECT_EQ(tree.Mode(name), 0600u);
    EXPECT_EQ(tree.List().size(), 2u);

    // A given number only makes the name.
    wchar_t named[MAX_PATH];
    // Only the low 16 bits of the number count: 0x1abcd becomes 0xabcd, which is both the return
    // value and the digits in the name.
    EXPECT_EQ(GetTempFileNameW(tree.WPath(""), L"DVX", 0x1abcd, named), 0xabcdu);
    EXPECT_EQ(CString(named), tree.WPath("DVXABCD.tmp"));
    EXPECT_FALSE(tree.Exists("DVXABCD.tmp"));

    EXPECT_EQ(GetTempFileNameW(tree.WPath("missing"), L"DVX", 0, named), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A folder too long for the caller's MAX_PATH buffer fails instead of overrunning it.
    EXPECT_EQ(GetTempFileNameW(CString(L'/', 1) + CString(L'x', 300), L"DVX", 0, named), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST(TempFilesTest, ConcurrentUniqueFilesAreAllDistinct)
{
    TempTree tree;
    constexpr int kThreads = 8;
    constexpr int kEach = 64;
    // Sized before the threads start, and each thread appends only to its own element, so no lock
    // is needed.
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                CString path;
                int fd = dyvex::CreateUniqueFile(tree.WPath(""), L"cmp", L".txt", &path);
                // A failure is not reported from the thread; it shows up below as a list shorter
                // than kEach.
                if (fd < 0)
                    continue;
                close(fd);
                made[t].push_back(dyvex::PathToNative(path));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    std::set<std::string> all;
    for (const auto& list : made) {
        EXPECT_EQ(list.size(), static_cast<std::size_t>(kEach));
        all.insert(list.begin(), list.end());
    }
    // The set merges equal paths, so a total of 512 proves that no two threads got the same name.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(tree.List().size(), all.size());
    for (const auto& path : all) {
        // The extra 1 skips the slash between the root and the file name.
        std::string name = path.substr(tree.Root().size() + 1);
        EXPECT_TRUE(IsHexName(name, "cmp", 16, "0123456789abcdef", ".txt")) << name;
        EXPECT_EQ(tree.Mode(name), 0600u);
    }

    EXPECT_EQ(dyvex::CreateUniqueFile(tree.WPath("missing"), L"x", L"", nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(TempFilesTest, PrivateDirectoryChecks)
{
    TempTree tree;
    tree.Folder("open", 0755);
    tree.Folder("mine", 0700);
    tree.File("file", "");
    tree.Link("mine", "link");
    struct Case {
        const char* path;
        BOOL ok;
        DWORD error;
    } cases[] = {
        {"fresh", TRUE, 0},
        {"mine", TRUE, 0},
        {"mine/", TRUE, 0},
        {"open", FALSE, ERROR_ACCESS_DENIED},
        {"link", FALSE, ERROR_ACCESS_DENIED}, // a planted link to a good folder is still refused
        {"file", FALSE, ERROR_ACCESS_DENIED},
        {"none/sub", FALSE, ERROR_PATH_NOT_FOUND},
    };
    // Under this mask a plain mkdir with 0700 would give 0500. The fixtures above are made first
    // so that they keep their intended modes.
    mode_t oldMask = umask(0277); // a mask that takes the owner's write bit must not matter
    for (const auto& c : cases) {
        // Cleared on each round so that an error left by the previous row cannot satisfy this one,
        // and so that success can be checked as 0.
        SetLastError(0);
        EXPECT_EQ(dyvex::EnsurePrivateDirectory(tree.WPath(c.path)), c.ok) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    umask(oldMask);
    EXPECT_EQ(tree.Mode("fresh"), 0700u);
    EXPECT_EQ(tree.Mode("open"), 0755u); // refused, not repaired
}

TEST(TempFilesTest, PrivateDirectoryOwnedBySomeoneElseIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    TempTree tree;
    tree.Folder("theirs", 0700);
    // The mode stays at 0700, so the owner is the only reason left for a refusal.
    ASSERT_EQ(chown(tree.Path("theirs").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(dyvex::EnsurePrivateDirectory(tree.WPath("theirs")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Runs body in a child process that exits normally, and returns what it wrote.
std::string InChild(const std::function<std::string()>& body)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out = body();
        ssize_t ignored = write(fds[1], out.data(), out.size());
        (void)ignored;
        close(fds[1]);
        std::exit(0); // runs the static destructors, as a normal program end does
    }
    // The parent must drop its own write end, or read would never report end of file and the loop
    // below would hang.
    close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // End of file arrives when the child closes the pipe, before its static destructors run.
    // Waiting here lets callers rely on the exit cleanup being finished.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return out;
}

// The child must be the first to ask for the folder, so this comes before every other
// test that does when the whole suite runs in one process.
TEST(TempFilesTest, PrivateTempFolderIsRemovedAtExitWithoutFollowingLinks)
{
    TempTree outside;
    outside.File("precious", "keep");
    std::string folder = InChild([&] {
        std::string f = dyvex::PathToNative(dyvex::GetPrivateTempFolder());
        mkdir((f + "a").c_str(), 0700);
        mkdir((f + "a/b").c_str(), 0700);
        int fd = open((f + "a/b/file").c_str(), O_CREAT | O_WRONLY, 0600);
        close(fd);
        // Both links lead out of the folder, one to a directory and one to a file. A removal that
        // followed either could delete "precious".
        symlink(outside.Root().c_str(), (f + "a/linked-folder").c_str());
        symlink(outside.Path("precious").c_str(), (f + "linked-file").c_str());
        return f;
    });
    ASSERT_FALSE(folder.empty());
    struct stat st;
    EXPECT_NE(lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(outside.Read("precious"), "keep");
}

TEST(TempFilesTest, PrivateTempFolderIsOursAndStable)
{
    CString folder = dyvex::GetPrivateTempFolder();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder[folder.GetLength() - 1], L'/');
    std::string native = dyvex::PathToNative(folder);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(native.rfind(std::string(std::getenv("TMPDIR")) + "/dyvex-", 0), 0u) << native;
    struct stat st;
    ASSERT_EQ(lstat(native.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so those must be
    // clear too.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(dyvex::GetPrivateTempFolder(), folder);
}

TEST(TempFilesTest, ForkedChildLeavesItsParentsFolder)
{
    // Asked for before the fork, so the child inherits a folder that its parent already holds.
    std::string folder = dyvex::PathToNative(dyvex::GetPrivateTempFolder());
    ASSERT_FALSE(folder.empty());
    // The text returned is not needed; what matters is that the child uses the folder and then
    // exits normally.
    InChild([] { return dyvex::PathToNative(dyvex::GetPrivateTempFolder()); });
    struct stat st;
    EXPECT_EQ(lstat(folder.c_str(), &st), 0);
}

// The lasting folder stays when the process ends; one planted under its name (a link,
// or a folder others may write into) is refused, never used.
TEST(TempFilesTest, LastingTempFolderOutlivesTheProcessAndMustBeOurs)
{
    TempTree tree;
    ScopedEnv tmp("TMPDIR", tree.Root().c_str());
    // For user id 1000 the name ends in /dyvex-1000-kept/.
    const std::string expected = tree.Root() + "/dyvex-" + std::to_string(getuid()) + "-kept/";
    std::string inChild = InChild([] {
        std::string f = dyvex::PathToNative(dyvex::GetLastingTempFolder());
        close(open((f + "report").c_str(), O_CREAT | O_WRONLY, 0600));
        return f;
    });
    EXPECT_EQ(inChild, expected);
    struct stat st;
    ASSERT_EQ(lstat((expected + "report").c_str(), &st), 0);
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // This process now meets a folder that the child made, and must accept it rather than refuse
    // it or choose another name.
    EXPECT_EQ(dyvex::PathToNative(dyvex::GetLastingTempFolder()), expected);

    // Without the trailing slash the path names the entry itself, which symlink needs in order to
    // create it.
    const std::string folder = expected.substr(0, expected.size() - 1);
    ASSERT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    // mkdir's mode is cut by the umask, 0777 becoming 0755 under 022, so the open bits are set
    // explicitly.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    EXPECT_TRUE(dyvex::GetLastingTempFolder().IsEmpty());
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    TempTree elsewhere;
    ASSERT_EQ(symlink(elsewhere.Root().c_str(), folder.c_str()), 0);
    EXPECT_TRUE(dyvex::GetLastingTempFolder().IsEmpty());
}

TEST(AtomicFileWriterTest, ReplacesContentsAndKeepsPermissionBits)
{
    TempTree tree;
    tree.File("target", "old", 0640);
    dyvex::AtomicFileWriter out;
    ASSERT_TRUE(out.Open(tree.WPath("target")));
    ASSERT_TRUE(out.Write("new ", 4));
    ASSERT_TRUE(out.Write("contents", 8));
    EXPECT_EQ(tree.Read("target"), "old"); // nothing changes before Commit
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(tree.Read("target"), "new contents");
    EXPECT_EQ(tree.Mode("target"), 0640u);
    // The temporary file must be gone once the commit has succeeded.
    EXPECT_EQ(tree.List(), std::vector<std::string>{"target"});
    // A commit ends the writer's work, so a second one without a new Open fails.
    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    ASSERT_TRUE(dyvex::ReplaceFileAtomically(tree.WPath("fresh"), "x", 1));
    // There is no earlier file to take bits from, so the usual default applies: 0644 under a umask
    // of 022.
    EXPECT_EQ(tree.Mode("fresh"), 0666u & ~Umask());
}

TEST(AtomicFileWriterTest, UncommittedWriterLeavesNothingBehind)
{
    TempTree tree;
    tree.File("target", "original");
    {
        dyvex::AtomicFileWriter out;
        ASSERT_TRUE(out.Open(tree.WPath("target")));
        ASSERT_TRUE(out.Write("partial", 7));
        // While the writer is open its temporary file sits beside the target, hence two entries.
        EXPECT_EQ(tree.List().size(), 2u);
    }
    EXPECT_EQ(tree.Read("target"), "original");
    EXPECT_EQ(tree.List(), std::vector<std::string>{"target"});

    dyvex::AtomicFileWriter aborted;
    ASSERT_TRUE(aborted.Open(tree.WPath("new")));
    aborted.Abort();
    EXPECT_EQ(tree.List(), std::vector<std::string>{"target"});
}

TEST(AtomicFileWriterTest, AFailedWriteLeavesTheOriginal)
{
    TempTree tree;
    tree.File("target", "original");
    // A file size limit makes writes fail for root too.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore {}, previous;
    // By default SIGXFSZ ends the process; once it is ignored, the write over the limit fails with
    // an error instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit small = old;
    // Only the soft limit drops, so an ordinary user may raise it again afterwards.
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    dyvex::AtomicFileWriter out;
    ASSERT_TRUE(out.Open(tree.WPath("target")));
    BOOL wrote = out.Write("much too long", 13);
    // Called even though the write failed: Commit must refuse to put a partly written file in
    // place.
    BOOL committed = out.Commit();
    DWORD error = GetLastError();

    // The limit covers the whole process, including test output sent to a file, so it is lifted
    // before any of the checks below can print.
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(committed);
    EXPECT_NE(error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(tree.Read("target"), "original");
    EXPECT_EQ(tree.List(), std::vector<std::string>{"target"});
}

TEST(AtomicFileWriterTest, FailuresToPlaceTheFileAreReported)
{
    TempTree tree;
    dyvex::AtomicFileWriter out;
    EXPECT_FALSE(out.Open(tree.WPath("missing/target")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // The rename fails when the target is a folder that is not empty; the folder stays.
    tree.Folder("target");
    tree.File("target/inside", "x");
    // Open succeeds even though the target is a folder; the problem appears only at Commit, which
    // must also remove the temporary file.
    ASSERT_TRUE(out.Open(tree.WPath("target")));
    ASSERT_TRUE(out.Write("x", 1));
    EXPECT_FALSE(out.Commit());
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(tree.List(), std::vector<std::string>{"target"});
    EXPECT_EQ(tree.Read("target/inside"), "x");
}

TEST(AtomicFileWriterTest, ReadOnlyFolderRefusesTheTemporaryFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TempTree tree;
    tree.Folder("locked");
    tree.File("locked/target", "original");
    // Without the write bit no new entry can be made in the folder, although the existing file's
    // own mode is untouched.
    ASSERT_EQ(chmod(tree.Path("locked").c_str(), 0555), 0);
    EXPECT_FALSE(dyvex::ReplaceFileAtomically(tree.WPath("locked/target"), "new", 3));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(tree.Read("locked/target"), "original");
}

TEST(AtomicFileWriterTest, ALinkStaysALink)
{
    TempTree tree;
    tree.Folder("real");
    tree.File("real/file", "old", 0600);
    tree.Link("real/file", "link");
    // The replacement has to land on the file behind the link; renaming over "link" itself would
    // turn it into a regular file and leave real/file old.
    ASSERT_TRUE(dyvex::ReplaceFileAtomically(tree.WPath("link"), "new", 3));
    struct stat st;
    ASSERT_EQ(lstat(tree.Path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(tree.Read("real/file"), "new");
    EXPECT_EQ(tree.Mode("real/file"), 0600u);
    EXPECT_EQ(tree.List("real"), std::vector<std::string>{"file"});
}

} // namespace

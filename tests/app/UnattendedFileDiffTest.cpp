// Which requests the start-up carries out without any window, and that run itself: the
// log, the report and the exit status a script sees.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/UnattendedFileDiff.h"
#include "settings/AppPaths.h"
#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"

namespace {

// Passes the length along with the pointer, so the conversion does not stop at a null character
// inside the string.
std::string N(const CString& s)
{
    return dyvex::ToUtf8(std::wstring(s.GetString(), s.GetLength()));
}

// Reads the bytes unchanged, line ends included. A file that cannot be opened gives an empty
// string, so a test that depends on the file being there has to check that separately.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class UnattendedFileDiff : public ::testing::Test {
protected:
    // Each test works in a folder named after itself, so reports and logs of different tests do
    // not mix. The two inputs have three lines each and differ only in the second.
    void SetUp() override
    {
        folder = N(dyvex::GetPrivateTempFolder()) + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder + "/sub");
        left = Write("left.txt", "one\ntwo\nthree\n");
        right = Write("right.txt", "one\n2\nthree\n");
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The program's name comes first, as on a real command line, and the listed arguments follow
    // it.
    static std::vector<CString> Args(const std::vector<std::string>& list)
    {
        std::vector<CString> args{L"Dyvex"};
        for (const std::string& a : list)
            args.emplace_back(dyvex::FromUtf8(a).c_str());
        return args;
    }

    // The log lies in the same folder as the report and is stored as UTF-16LE. It is converted so
    // that it can be compared with plain strings, carriage returns included.
    std::string Log() const
    {
        const std::string bytes = ReadAll(folder + "/dvxp_unified_diff_log.txt");
        return dyvex::ToUtf8(dyvex::FromUtf16LE(bytes.data(), bytes.size()));
    }

    std::string folder, left, right;
};

TEST_F(UnattendedFileDiff, OnlyAnAutomationRunOfTwoFilesGoesWithoutWindows)
{
    const std::string sub = folder + "/sub";
    const std::string gone = folder + "/gone.txt";
    // A run without windows needs both switches and two paths that are not folders. Asking for
    // help, giving a single path or naming a merge output brings the windows back, even with both
    // switches present.
    struct Case {
        std::vector<std::string> args;
        bool windowless;
    } cases[] = {
        {{"-automation", "-output_unified_diff", left, right}, true},
        {{"-automation", "-output_unified_diff", "-unified_diff_file", folder + "/d.diff", left, right}, true},
        // A missing file is the compare's to report, as the windowed run does.
        {{"-automation", "-output_unified_diff", left, gone}, true},
        {{"-output_unified_diff", left, right}, false},
        {{left, right}, false},
        {{"-automation", "-output_unified_diff", sub, sub}, false},
        {{"-automation", "-output_unified_diff", left, sub}, false},
        {{"-automation", "-output_unified_diff", "-h", left, right}, false},
        {{"-automation", "-output_unified_diff", left}, false},
        {{"-automation", left, right}, false},
        {{"-automation", "-output_unified_diff", left, right, "-m", folder + "/merged.txt"}, false},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const std::string& a : c.args)
            text += a + " ";
        EXPECT_EQ(IsUnattendedFileDiff(Args(c.args)), c.windowless) << text;
    }
}

TEST_F(UnattendedFileDiff, WritesTheDiffAndItsLog)
{
    const std::string diff = folder + "/x.diff";
    // Text already in the report shows whether the run replaces it or only adds to it.
    Write("x.diff", "stale text of an earlier run\n");
    EXPECT_EQ(RunUnattendedFileDiff(Args({"-automation", "-output_unified_diff", "-unified_diff_file", diff, left,
                                          right})),
              0);
    const std::string text = ReadAll(diff);
    EXPECT_EQ(text.find("stale"), std::string::npos) << text;
    EXPECT_NE(text.find("--- " + left), std::string::npos) << text;
    // Both files have three lines, so the hunk covers 1,3 on each side: the second line is removed
    // and added, and the lines around it are context.
    EXPECT_NE(text.find("@@ -1,3 +1,3 @@\n one\n-two\n+2\n three\n"), std::string::npos) << text;
    EXPECT_EQ(Log(), "Log for generating unified diff in file " + diff + ":\r\n");
}

// The old report is not emptied before the run: the new one is renamed over it whole, so
// an old report much longer than the new one leaves no byte behind, and a failed run
// leaves no report at all.
TEST_F(UnattendedFileDiff, AnOldReportIsReplacedWholeOrRemoved)
{
    const std::string fresh = folder + "/fresh.diff", old = folder + "/old.diff";
    ASSERT_EQ(RunUnattendedFileDiff(
                  Args({"-automation", "-output_unified_diff", "-unified_diff_file", fresh, left, right})),
              0);
    const std::string expected = ReadAll(fresh);
    ASSERT_FALSE(expected.empty());
    // 65537 bytes, far more than the new report needs. Writing over it without cutting it off
    // would leave a tail that the comparison finds.
    Write("old.diff", std::string(64 * 1024, 'o') + "\n");
    struct stat before {};
    ASSERT_EQ(::stat(old.c_str(), &before), 0);
    ASSERT_EQ(RunUnattendedFileDiff(
                  Args({"-automation", "-output_unified_diff", "-unified_diff_file", old, left, right})),
              0);
    EXPECT_EQ(ReadAll(old), expected);
    // A new file took its place, as an atomic save gives: the old one was not written into.
    struct stat after {};
    ASSERT_EQ(::stat(old.c_str(), &after), 0);
    // While the new file is written the old one still exists and holds its inode, so a replacement
    // must have a different number. Writing into the old file would keep the number.
    EXPECT_NE(after.st_ino, before.st_ino);

    Write("old.diff", "an old report\n");
    EXPECT_EQ(RunUnattendedFileDiff(Args({"-automation", "-output_unified_diff", "-unified_diff_file", old, left,
                                          folder + "/gone.txt"})),
              1);
    EXPECT_FALSE(std::filesystem::exists(old));
}

TEST_F(UnattendedFileDiff, AnInputThatCannotBeComparedFailsAndSaysWhy)
{
    const std::string diff = folder + "/x.diff";
    const std::string first = "Log for generating unified diff in file " + diff + ":\r\n";
    const std::string failed = "Failed to write the unified diff: the inputs could not be compared.\r\n";
    const std::string empty = Write("empty.txt", "");
    struct Case {
        // The reason stands between the opening line and the closing failure line, and the whole
        // log is compared. A line left from the round before would therefore show up too.
        std::string left, right, why;
    } cases[] = {
        {folder + "/gone1.txt", folder + "/gone2.txt",
         "The left and right files don't exist, please check the file name.\r\n"},
        {left, folder + "/gone.txt", "Cannot read the right file, do you want to continue?\r\n"},
        {empty, empty, "Cannot load empty file!\r\n"},
    };
    for (const Case& c : cases) {
        // The report is put back in each round, so its absence afterwards means that this run
        // removed it.
        Write("x.diff", "a diff of an earlier run\n");
        EXPECT_EQ(RunUnattendedFileDiff(
                      Args({"-automation", "-output_unified_diff", "-unified_diff_file", diff, c.left, c.right})),
                  1)
            << c.why;
        EXPECT_EQ(Log(), first + c.why + failed);
        // No report is left that a script could take for the diff.
        EXPECT_FALSE(std::filesystem::exists(diff)) << c.why;
    }
}

TEST_F(UnattendedFileDiff, AReportOverAnInputIsRefusedAndTheInputKept)
{
    // The symbolic link leads to the left file and the hard link shares the right file's inode.
    // Comparing path names would miss both, so the refusal has to go by the file itself.
    const std::string alias = folder + "/alias.txt";
    std::filesystem::create_symlink(left, alias);
    const std::string linked = folder + "/linked.txt";
    std::filesystem::create_hard_link(right, linked);
    for (const std::string& report : {left, right, alias, linked}) {
        EXPECT_EQ(RunUnattendedFileDiff(
                      Args({"-automation", "-output_unified_diff", "-unified_diff_file", report, left, right})),
                  1)
            << report;
        // Both inputs are read after each round, because writing through one of the links would
        // damage the file behind it.
        EXPECT_EQ(ReadAll(left), "one\ntwo\nthree\n") << report;
        EXPECT_EQ(ReadAll(right), "one\n2\nthree\n") << report;
        EXPECT_EQ(Log(), "Log for generating unified diff in file " + report +
                             ":\r\nThe unified diff file is one of the files to compare.\r\n"
                             "Failed to write the unified diff.\r\n");
    }
}

TEST_F(UnattendedFileDiff, TheOptionsFileIsLeftAsItIs)
{
    // A custom key and a context size: the run reads the options, and rewrites nothing.
    const std::string options = N(CAppPaths().GetSettingsFilePath());
    std::filesystem::create_directories(std::filesystem::path(options).parent_path());
    const std::wstring text = L"[General]\r\nGeneralAmountSameLines = 1\r\n[Short Cut]\r\n57601 = Ctrl+Shift+O\r\n";
    const std::string bytes = dyvex::ToUtf16LE(text, true);
    std::ofstream(options, std::ios::binary) << bytes;
    const std::string diff = folder + "/x.diff";
    EXPECT_EQ(RunUnattendedFileDiff(
                  Args({"-automation", "-output_unified_diff", "-unified_diff_file", diff, left, right})),
              0);
    EXPECT_EQ(ReadAll(options), bytes);
    EXPECT_NE(ReadAll(diff).find("@@ -1,3 +1,3 @@\n one\n-two\n+2\n three\n"), std::string::npos) << ReadAll(diff);
    // The options file lies outside this test's folder, so it is removed to keep its settings away
    // from the tests that follow.
    std::filesystem::remove(options);
}

TEST_F(UnattendedFileDiff, AReportThatCannotBeMadeFails)
{
    // The parent folders do not exist, and the run must fail instead of creating them.
    const std::string diff = folder + "/no/such/folder/x.diff";
    EXPECT_EQ(RunUnattendedFileDiff(
                  Args({"-automation", "-output_unified_diff", "-unified_diff_file", diff, left, right})),
              1);
    EXPECT_FALSE(std::filesystem::exists(diff));
}

// A folder that takes no new file: made read-only, and where that does not stop us (a
// run as root), immutable; undone when the test ends, whatever it found.
class CLockedFolder {
public:
    // Tries the file mode first and probes whether it works. Only if a file can still be made does
    // it add the immutable flag and probe again. Locked is therefore the result of a real attempt,
    // and it stays false where neither way works.
    explicit CLockedFolder(const std::string& path) : m_path(path)
    {
        ::chmod(path.c_str(), 0555);
        m_locked = !TakesNewFiles();
        if (m_locked)
            return;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // The flags are read, changed and written back, so the folder's other flags are kept.
            flags |= FS_IMMUTABLE_FL;
            m_immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        m_locked = m_immutable && !TakesNewFiles();
    }
    ~CLockedFolder()
    {
        // The flag has to go before the mode is restored, since an immutable folder refuses the
        // change of mode as well. If only the mode was changed, this step is skipped.
        if (m_immutable) {
            const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        ::chmod(m_path.c_str(), 0755);
    }
    // A copy would unlock the folder when it is destroyed, while the original still counts on the
    // lock.
    CLockedFolder(const CLockedFolder&) = delete;
    CLockedFolder& operator=(const CLockedFolder&) = delete;

    bool Locked() const { return m_locked; }

private:
    // Makes a new file and deletes it again. O_EXCL ensures that the file is really created and
    // not just opened, and a failure of any kind counts as the folder being closed.
    bool TakesNewFiles() const
    {
        const std::string probe = m_path + "/probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }

    std::string m_path;
    bool m_locked = false;
    bool m_immutable = false;
};

// The report is renamed into place from a new file beside it: where no new file can be
// made, the run fails, says so in the log, and the old report stays as it was.
TEST_F(UnattendedFileDiff, AReportInAFolderThatTakesNoNewFileFailsAndKeepsTheOldOne)
{
    const std::string locked = folder + "/locked";
    std::filesystem::create_directories(locked);
    const std::string diff = locked + "/x.diff";
    std::ofstream(diff, std::ios::binary) << "an old report\n";
    // The log of an earlier run is there: an existing file is written over in place.
    std::ofstream(locked + "/dvxp_unified_diff_log.txt", std::ios::binary) << "an old log";
    {
        // The guard lives only in this block, so the folder is open again before the results are
        // read and also when the test is skipped.
        CLockedFolder guard(locked);
        if (!guard.Locked())
            GTEST_SKIP() << "this system lets the test write into any folder";
        EXPECT_EQ(RunUnattendedFileDiff(
                      Args({"-automation", "-output_unified_diff", "-unified_diff_file", diff, left, right})),
                  1);
    }
    EXPECT_EQ(ReadAll(diff), "an old report\n");
    const std::string bytes = ReadAll(locked + "/dvxp_unified_diff_log.txt");
    const std::string log = dyvex::ToUtf8(dyvex::FromUtf16LE(bytes.data(), bytes.size()));
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // log begins. The text between its first and last line is not compared.
    EXPECT_EQ(log.rfind("Log for generating unified diff in file " + diff + ":\r\n", 0), 0u) << log;
    const std::string last = "Failed to write the unified diff.\r\n";
    // Compares the end of the log. Taking the smaller length keeps the subtraction from wrapping:
    // the closing line has 35 characters, so a log of 10 would be compared whole, from position 0.
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), last.size())), last) << log;
    // Only the two files from before the run may be there, so neither the probe nor a half-made
    // report has been left behind.
    for (const auto& entry : std::filesystem::directory_iterator(locked))
        EXPECT_TRUE(entry.path().filename() == "x.diff" || entry.path().filename() == "dvxp_unified_diff_log.txt")
            << entry.path();
}

TEST_F(UnattendedFileDiff, RefusedArgumentsEndWithTheRefusalStatus)
{
    // Reached only through a caller that did not ask IsUnattendedFileDiff first.
    EXPECT_EQ(RunUnattendedFileDiff(Args({"-automation", left, right})), 2);
}

} // namespace

// The real program in an unattended run: it compares the sample pair without a
// display, writes the unified diff and ends with 0; GNU patch and git apply then give
// the right file byte for byte from the left one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compare/ReportTestSupport.h"
#include "platform/base/Utf16.h"

namespace {

class UnattendedRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The font library's cache lives as long as the process: not a leak of ours.
        setenv("LSAN_OPTIONS", "suppressions=" DYVEX_LSAN_SUPPRESSIONS ":print_suppressions=0", 1);
        // No display at all: the run must not need one.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        folder = MakeTestFolder("unattended");
        std::filesystem::create_directories(folder + "/a");
        std::filesystem::create_directories(folder + "/b");
    }

    int Run(const std::string& left, const std::string& right, const std::string& diff)
    {
        return RunProgram({DYVEX_PROGRAM, "-automation", "-output_unified_diff", "-unified_diff_file", diff, left,
                           right},
                          folder, folder + "/program.log");
    }

    std::string folder;
};

TEST_F(UnattendedRunTest, TheSamplePairsDiffRebuildsTheRightFile)
{
    const std::string first = ReadBytes(NarrowPath(SourceDataPath("data/sample/file1.c")));
    const std::string second = ReadBytes(NarrowPath(SourceDataPath("data/sample/file2.c")));
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, second);
    const std::string left = folder + "/a/sample.c";
    const std::string right = folder + "/b/sample.c";
    ASSERT_TRUE(WriteBytes(left, first));
    ASSERT_TRUE(WriteBytes(right, second));
    const std::string diff = folder + "/sample.diff";
    ASSERT_EQ(Run(left, right, diff), 0) << ReadBytes(folder + "/program.log");
    const std::string text = ReadBytes(diff);
    ASSERT_NE(text.find("@@ -"), std::string::npos) << text;

    const std::string copy = folder + "/patched.c";
    ASSERT_TRUE(WriteBytes(copy, first));
    const std::string log = folder + "/tool.log";
    EXPECT_EQ(RunProgram({"patch", "--batch", "--silent", copy, "-i", diff}, "", log), 0) << ReadBytes(log);
    EXPECT_EQ(ReadBytes(copy), second);

    const std::string work = folder + "/git";
    std::filesystem::create_directories(work);
    ASSERT_TRUE(WriteBytes(work + "/sample.c", first));
    const std::string dir = folder + "/a/";
    const std::string strip = "-p" + std::to_string(std::count(dir.begin(), dir.end(), '/'));
    EXPECT_EQ(RunProgram({"git", "apply", strip, diff}, work, log), 0) << ReadBytes(log);
    EXPECT_EQ(ReadBytes(work + "/sample.c"), second);
}

TEST_F(UnattendedRunTest, AnOldReportIsReplacedNotAppendedTo)
{
    const std::string left = folder + "/a/x.txt";
    const std::string right = folder + "/b/x.txt";
    ASSERT_TRUE(WriteBytes(left, "one\ntwo\n"));
    ASSERT_TRUE(WriteBytes(right, "one\n2\n"));
    const std::string diff = folder + "/x.diff";
    ASSERT_TRUE(WriteBytes(diff, "stale text of an earlier run\n"));
    ASSERT_EQ(Run(left, right, diff), 0) << ReadBytes(folder + "/program.log");
    const std::string text = ReadBytes(diff);
    EXPECT_EQ(text.find("stale"), std::string::npos) << text;
    EXPECT_NE(text.find("-two\n+2\n"), std::string::npos) << text;
}

TEST_F(UnattendedRunTest, AnUnreadableInputFailsAndSaysWhy)
{
    const std::string left = folder + "/a/present.txt";
    ASSERT_TRUE(WriteBytes(left, "text\n"));
    const std::string diff = folder + "/missing.diff";
    EXPECT_NE(Run(left, folder + "/b/absent.txt", diff), 0);
    const std::string log = ReadBytes(folder + "/dvxp_unified_diff_log.txt");
    const std::wstring wide = dyvex::FromUtf16LE(log.data(), log.size());
    EXPECT_NE(wide.find(L"Cannot read the right file"), std::wstring::npos);
    EXPECT_NE(wide.find(L"Failed to write the unified diff"), std::wstring::npos);
}

} // namespace

namespace {

// A merge asked of a run that nobody can see ends at once, unsaved, with a failure
// status and a line that says why: no one is there to resolve it. ("timeout" only
// keeps a fault from blocking the suite.)
TEST_F(UnattendedRunTest, AMergeWithoutADisplayEndsUnsavedInsteadOfWaiting)
{
    const std::string base = folder + "/base.txt", their = folder + "/their.txt", mine = folder + "/mine.txt";
    ASSERT_TRUE(WriteBytes(base, "a\nb\nc\n"));
    ASSERT_TRUE(WriteBytes(their, "a\nB\nc\n"));
    ASSERT_TRUE(WriteBytes(mine, "a\nb\nC\n"));
    const std::string merged = folder + "/merged.txt";
    const std::string log = folder + "/merge.log";
    const int status = RunProgram({"timeout", "120", DYVEX_PROGRAM, "-b", base, "-t", their, "-i", mine, "-m", merged},
                                  folder, log);
    EXPECT_EQ(status, 1) << ReadBytes(log);
    EXPECT_FALSE(std::filesystem::exists(merged));
    EXPECT_EQ(ReadBytes(mine), "a\nb\nC\n");
    EXPECT_NE(ReadBytes(log).find("it ends unsaved"), std::string::npos) << ReadBytes(log);
}

} // namespace

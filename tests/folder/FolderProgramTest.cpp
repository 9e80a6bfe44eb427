// The program itself, unattended, on two folders: the run writes the folder's unified
// diff, says "Succeed!" in its log, ends with status 0, and GNU patch applies the diff
// to a copy of the left folder to give the right one. The pairs are files on one side
// only, same files and several differing pairs, each written by a file compare of its
// own that appends to the one report.
#include <cstdlib>

#include "folder/FolderTreeFixture.h"
#include "platform/base/Utf16.h"

using namespace folder_test;

namespace {

// The program's unattended folder diff of a and b into report; its log's text.
std::wstring RunUnattendedFolderDiff(const std::string& base, const std::string& a, const std::string& b,
                                     const std::string& report)
{
    setenv("LSAN_OPTIONS", "suppressions=" DYVEX_LSAN_SUPPRESSIONS ":print_suppressions=0", 1);
    const TRunResult run = RunProgram({"timeout", "120", DYVEX_PROGRAM, "-automation", "-output_unified_diff",
                                       "-unified_diff_file", report, a, b});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string logBytes = ReadFile(base + "/dvxp_unified_diff_log.txt");
    const std::wstring log = dyvex::FromUtf16LE(logBytes.data(), logBytes.size());
    EXPECT_NE(log.find(L"Succeed!"), std::wstring::npos) << dyvex::ToUtf8(log);
    return log;
}

TEST(FolderProgram, UnattendedFolderUnifiedDiffSucceedsAndApplies)
{
    const std::string base = MakeTempFolder();
    const std::string a = base + "/a", b = base + "/b";
    WriteFile(a + "/same.txt", "same\n");
    WriteFile(b + "/same.txt", "same\n");
    WriteFile(a + "/sub/gone.txt", "old\nlines");
    WriteFile(b + "/added/deeper/new.txt", "new\n");
    WriteFile(a + "/changed.txt", "one\ntwo\nthree\n");
    WriteFile(b + "/changed.txt", "one\n2\nthree\nfour\n");
    WriteFile(a + "/sub/inner/edit.c", "int a;\nint b;\n");
    WriteFile(b + "/sub/inner/edit.c", "int a;\nint c;\n");
    WriteFile(a + "/z-last.txt", "left\n");
    WriteFile(b + "/z-last.txt", "right\n");
    const std::string report = base + "/folder.diff";
    RunUnattendedFolderDiff(base, a, b, report);

    const std::string bytes = ReadFile(report);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_NE(static_cast<unsigned char>(bytes[0]), 0xFFu) << "no byte-order mark";
    EXPECT_EQ(bytes.find('\0'), std::string::npos) << "plain UTF-8, not UTF-16";
    EXPECT_NE(bytes.find("changed.txt"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("edit.c"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("z-last.txt"), std::string::npos) << bytes;

    const std::string copy = base + "/copy";
    const TRunResult patched = PatchCopyOfLeft(a, report, copy);
    ASSERT_NE(patched.status, -1) << patched.output;
    EXPECT_EQ(patched.status, 0) << patched.output << ReadFile(report);
    const TRunResult compared = RunProgram({"diff", "-r", copy, b});
    EXPECT_EQ(compared.status, 0) << compared.output << ReadFile(report);
}

} // namespace

namespace {

// "\" is an ordinary character of a name here: a folder and files named with one are
// compared, written and applied like any other.
TEST(FolderProgram, NamesWithBackslashesAreComparedLikeAnyOther)
{
    const std::string base = MakeTempFolder();
    const std::string a = base + "/a", b = base + "/b";
    WriteFile(a + "/eq\\ual.txt", "same\n");
    WriteFile(b + "/eq\\ual.txt", "same\n");
    WriteFile(a + "/d\\x/in.txt", "left\n");
    WriteFile(b + "/d\\x/in.txt", "right\n");
    const std::string report = base + "/folder.diff";
    const std::wstring log = RunUnattendedFolderDiff(base, a, b, report);
    EXPECT_EQ(log.find(L"exist"), std::wstring::npos) << dyvex::ToUtf8(log);
    const std::string bytes = ReadFile(report);
    EXPECT_NE(bytes.find("d\\x/in.txt"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("eq\\ual.txt"), std::string::npos) << "the same on both sides: " << bytes;
}

} // namespace

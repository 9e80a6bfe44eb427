// The real program as scripts and version-control tools start it: refused arguments,
// unattended runs on a machine with no display, and a second instance handing its
// request to the first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"

extern char** environ;

namespace {

// Only against a hung program; no test waits this long when things work.
constexpr int kGuardSeconds = 60;

std::string Folder()
{
    return dyvex::PathToNative(dyvex::GetPrivateTempFolder());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FromUtf16(const std::string& bytes)
{
    return dyvex::ToUtf8(dyvex::FromUtf16LE(bytes.data(), bytes.size()));
}

struct Process {
    pid_t pid = -1;
    std::string out;
    std::string err;
};

// Starts a program with its output in files; environment entries "NAME=value" are set,
// bare "NAME" entries removed.
Process Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
{
    static int counter = 0;
    Process p;
    p.out = Folder() + "out" + std::to_string(++counter) + ".txt";
    p.err = Folder() + "err" + std::to_string(counter) + ".txt";
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& change : env)
            replaced = replaced || change.substr(0, change.find('=')) == name;
        if (!replaced)
            entries.push_back(entry);
    }
    entries.push_back(std::string("LSAN_OPTIONS=suppressions=") + DYVEX_LSAN_SUPPRESSIONS + ":print_suppressions=0");
    for (const std::string& change : env) {
        if (change.find('=') != std::string::npos)
            entries.push_back(change);
    }
    std::vector<char*> envp;
    for (std::string& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = args;
    std::vector<char*> argv;
    for (std::string& a : argCopy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return p;
}

// The exit status, or -1 when the guard ran out (the program is then killed).
int Wait(Process& p)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGuardSeconds);
    int status = 0;
    while (waitpid(p.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(p.pid, SIGKILL);
            waitpid(p.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits until the program's standard output holds the text; false at the guard.
bool WaitForOutput(const Process& p, const std::string& text, std::size_t from = 0)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGuardSeconds);
    while (ReadFile(p.out).find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void Stop(Process& p)
{
    kill(p.pid, SIGTERM);
    Wait(p);
}

std::string MakeFile(const std::string& name, const std::string& text)
{
    std::string path = Folder() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// No display at all: no X server named, no Wayland, no toolkit platform chosen.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

std::string UnifiedDiffLogOf(const std::string& report)
{
    return std::filesystem::path(report).parent_path().string() + "/dvxp_unified_diff_log.txt";
}

TEST(Program, RefusedArgumentsSayWhyOnStandardErrorAndFail)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-automation", "/x/a", "/x/b"}, "Error: Option -automation must be used with option -output_unified_diff."},
        {{"-unified_diff_file", "/x/d", "/x/a", "/x/b"},
         "Error: Option -unified_diff_file <file_name> must be used with option -output_unified_diff."},
        {{"-automation", "-output_unified_diff", "/x/a"},
         "Error: Option -automation and -output_unified_diff are only used for 2way folder or file comparison."},
        {{"/x/" + std::string(300, 'a'), "/x/b"}, "Error: The path is too long"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{DYVEX_PROGRAM};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Process p = Spawn(args, kNoDisplay);
        ASSERT_GT(p.pid, 0);
        EXPECT_EQ(Wait(p), 2) << c.message;
        EXPECT_NE(ReadFile(p.err).find(c.message), std::string::npos) << ReadFile(p.err);
    }
}

TEST(Program, AnUnattendedRunWithMissingFilesLogsWhyAndFails)
{
    std::string report = Folder() + "report.diff";
    std::string present = MakeFile("present.c", "int a;\n");
    const std::string first = "Log for generating unified diff in file " + report + ":\r\n";
    const std::string failed = "Failed to write the unified diff: the inputs could not be compared.\r\n";
    struct Case {
        std::string left;
        std::string right;
        std::string why;
    } cases[] = {
        {Folder() + "gone1.c", Folder() + "gone2.c", "The left and right files don't exist, please check the file name.\r\n"},
        // One file is there: the check lets the file compare report the other.
        {present, Folder() + "gone.c", "Cannot read the right file, do you want to continue?\r\n"},
        // Binary files are refused, as the windowed start refuses them: compared, two
        // different ones would come out identical.
        {MakeFile("binary1.dat", std::string("head\0one\n", 9)), MakeFile("binary2.dat", std::string("head\0two\n", 9)),
         "The version doesn't support binary comparison, please wait for updated version.\r\n"},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& env :
             {kNoDisplay, std::vector<std::string>{"DISPLAY=:4711", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}}) {
            SCOPED_TRACE(env[0] + " " + c.right);
            Process p = Spawn({DYVEX_PROGRAM, "-automation", "-output_unified_diff", "-unified_diff_file", report,
                               c.left, c.right},
                              env);
            ASSERT_GT(p.pid, 0);
            EXPECT_EQ(Wait(p), 1) << ReadFile(p.err);
            EXPECT_EQ(FromUtf16(ReadFile(Folder() + "dvxp_unified_diff_log.txt")), first + c.why + failed);
            EXPECT_FALSE(std::filesystem::exists(report));
        }
    }
}

// The windowed run (folders, or files with -h) refuses a report that would overwrite
// an input or land inside a compared folder, and leaves no report behind when it fails.
TEST(Program, AWindowedUnattendedRunKeepsItsInputsAndLeavesNoFailedReport)
{
    const std::string top = Folder() + "windowed/";
    const std::string dirA = top + "dirA", dirB = top + "dirB";
    std::filesystem::create_directories(dirA + "/sub");
    std::filesystem::create_directories(dirB);
    std::ofstream(dirA + "/k", std::ios::binary) << "left k\n";
    std::ofstream(dirB + "/k", std::ios::binary) << "right k\n";
    const std::string fileA = MakeFile("wa.c", "int a;\n"), fileB = MakeFile("wb.c", "int b;\n");
    const std::string refused = "The unified diff file is one of the files to compare.\r\n";
    struct Case {
        std::vector<std::string> args;
        std::string report;
    } cases[] = {
        {{dirA, dirB}, dirA + "/k"},
        {{dirA, dirB}, dirB + "/new.diff"},
        {{dirA, dirB}, dirA + "/sub/../new.diff"},
        {{"-h", fileA, fileB}, fileA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        std::vector<std::string> args = {DYVEX_PROGRAM, "-automation", "-output_unified_diff", "-unified_diff_file",
                                         c.report};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Process p = Spawn(args);
        ASSERT_GT(p.pid, 0);
        EXPECT_EQ(Wait(p), 1) << ReadFile(p.err);
        EXPECT_EQ(ReadFile(dirA + "/k"), "left k\n");
        EXPECT_EQ(ReadFile(fileA), "int a;\n");
        EXPECT_FALSE(std::filesystem::exists(dirB + "/new.diff"));
        EXPECT_FALSE(std::filesystem::exists(dirA + "/new.diff"));
        const std::string log = FromUtf16(ReadFile(UnifiedDiffLogOf(c.report)));
        EXPECT_NE(log.find(refused), std::string::npos) << log;
    }
    // A missing input fails without leaving a report that holds only its mark.
    const std::string report = top + "missing.diff";
    Process p = Spawn({DYVEX_PROGRAM, "-automation", "-output_unified_diff", "-unified_diff_file", report, dirA,
                       top + "pq"});
    ASSERT_GT(p.pid, 0);
    EXPECT_EQ(Wait(p), 1) << ReadFile(p.err);
    EXPECT_FALSE(std::filesystem::exists(report));
    // Outside both folders the report is written.
    Process good = Spawn({DYVEX_PROGRAM, "-automation", "-output_unified_diff", "-unified_diff_file", report, dirA,
                          dirB});
    ASSERT_GT(good.pid, 0);
    EXPECT_EQ(Wait(good), 0) << ReadFile(good.err);
    EXPECT_NE(ReadFile(report).find("+right k"), std::string::npos) << ReadFile(report);
}

// The log lies beside the report: where the report's folder cannot be written, neither
// can the log, and the run says on standard error why it failed. A report that was never
// made is not blamed on the inputs.
TEST(Program, AReportThatCannotBeMadeIsSaidOnStandardError)
{
    const std::string top = Folder() + "unwritable/";
    std::filesystem::create_directories(top + "dirA");
    std::filesystem::create_directories(top + "dirB");
    std::ofstream(top + "dirA/k", std::ios::binary) << "left\n";
    std::ofstream(top + "dirB/k", std::ios::binary) << "right\n";
    const std::string a = MakeFile("unwritable1.c", "int a;\n"), b = MakeFile("unwritable2.c", "int b;\n");
    const std::string notAFolder = MakeFile("plain-file", "x\n");
    struct Case {
        std::string report;
        std::string left, right;
    } cases[] = {
        {top + "missing/report.diff", a, b},
        {notAFolder + "/report.diff", a, b},
        {top + "missing/report.diff", top + "dirA", top + "dirB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report + " " + c.left);
        Process p = Spawn({DYVEX_PROGRAM, "-automation", "-output_unified_diff", "-unified_diff_file", c.report,
                           c.left, c.right},
                          kNoDisplay);
        ASSERT_GT(p.pid, 0);
        EXPECT_EQ(Wait(p), 1);
        const std::string err = ReadFile(p.err);
        EXPECT_NE(err.find("Dyvex: Cannot open temp file " + c.report + ".\n"), std::string::npos) << err;
        EXPECT_EQ(err.find("the inputs could not be compared"), std::string::npos) << err;
    }
}

TEST(Program, AnUnattendedRunOfTwoFilesEndsOnceTheDiffIsWritten)
{
    std::string a = MakeFile("a.c", "int a;\n");
    std::string b = MakeFile("b.c", "int b;\n");
    Process p = Spawn({DYVEX_PROGRAM, "-automation", "-output_unified_diff", a, b}, kNoDisplay);
    ASSERT_GT(p.pid, 0);
    // No report name: a new one in the temporary folder, with its log beside it.
    EXPECT_EQ(Wait(p), 0);
    EXPECT_EQ(ReadFile(p.err).find("ERROR"), std::string::npos) << ReadFile(p.err);
}

// What a run leaves behind without being given a place for it, the report of a run
// without a report name and the copy of the left file that "-bk" compares, outlives the
// run: it lies in the user's lasting temporary folder, not in the process's own one,
// which goes with the process.
TEST(Program, AReportWithoutANameAndTheBackupCopyOutliveTheRun)
{
    const std::string tmp = Folder() + "kept-tmp";
    std::filesystem::create_directories(tmp);
    const std::string a = MakeFile("kept1.c", "int a;\n"), b = MakeFile("kept2.c", "int b;\n");
    Process p = Spawn({DYVEX_PROGRAM, "-bk", "-automation", "-output_unified_diff", a, b},
                      {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TMPDIR=" + tmp});
    ASSERT_GT(p.pid, 0);
    EXPECT_EQ(Wait(p), 0) << ReadFile(p.err);
    const std::filesystem::path kept = std::filesystem::path(tmp) / ("dyvex-" + std::to_string(getuid()) + "-kept");
    std::string report, copy;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kept, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("unified_diff", 0) == 0)
            report = entry.path().string();
        else if (name.rfind("kept1", 0) == 0)
            copy = entry.path().string();
    }
    ASSERT_FALSE(report.empty()) << kept;
    EXPECT_NE(ReadFile(report).find("-int a;\n+int b;\n"), std::string::npos) << ReadFile(report);
    EXPECT_EQ(FromUtf16(ReadFile((kept / "dvxp_unified_diff_log.txt").string())),
              "Log for generating unified diff in file " + report + ":\r\n");
    ASSERT_FALSE(copy.empty()) << kept;
    EXPECT_EQ(ReadFile(copy), "int a;\n");
}

TEST(Program, AnUnattendedRunOfALargePairWritesTheWholeDiff)
{
    // Over a megabyte: the run grows its heap once and asks for huge pages for it, all
    // its threads allocating there; a huge-page tunable the caller gave leaves the heap
    // to the C library, and changes nothing the run writes.
    std::string first, second;
    for (int i = 0; i < 40000; ++i) {
        const std::string line = "    value_" + std::to_string(i) + " = compute(" + std::to_string(i * 7) + ");\n";
        first += line;
        second += i % 997 == 0 ? "    changed_" + std::to_string(i) + ";\n" : line;
    }
    ASSERT_GT(first.size() + second.size(), 1u << 20);
    const std::string left = MakeFile("large1.c", first);
    const std::string right = MakeFile("large2.c", second);
    for (const std::vector<std::string>& env :
         {kNoDisplay, std::vector<std::string>{"DISPLAY", "GLIBC_TUNABLES=glibc.malloc.hugetlb=0"}}) {
        SCOPED_TRACE(env.back());
        const std::string report = Folder() + "large.diff";
        Process p = Spawn({DYVEX_PROGRAM, "-automation", "-output_unified_diff", "-unified_diff_file", report, left,
                           right},
                          env);
        ASSERT_GT(p.pid, 0);
        EXPECT_EQ(Wait(p), 0) << ReadFile(p.err);
        const std::string copy = MakeFile("large.patched", first);
        Process patch = Spawn({"/usr/bin/patch", "--batch", "--silent", copy, "-i", report});
        EXPECT_EQ(Wait(patch), 0) << ReadFile(patch.out) << ReadFile(patch.err);
        EXPECT_TRUE(ReadFile(copy) == second);
    }
}

// A 0 byte past the part of a file its encoding is told from leaves the file text, with
// a 0 character inside a line. Lines that differ only after it are different lines: the
// diff holds the change, and applied by patch it gives the right file byte for byte.
TEST(Program, LinesThatDifferOnlyAfterAZeroCharacterDiffer)
{
    std::string head;
    while (head.size() <= 0x80000)
        head += "line " + std::to_string(head.size()) + " of the text before the zero\n";
    using namespace std::string_literals;
    const std::string first = head + "key\0one\nlast\n"s;
    const std::string second = head + "key\0two\nlast\n"s;
    const std::string left = MakeFile("zero1.txt", first);
    const std::string right = MakeFile("zero2.txt", second);
    const std::string report = Folder() + "zero.diff";
    Process p = Spawn({DYVEX_PROGRAM, "-automation", "-output_unified_diff", "-unified_diff_file", report, left, right},
                      kNoDisplay);
    ASSERT_GT(p.pid, 0);
    EXPECT_EQ(Wait(p), 0) << ReadFile(p.err);
    const std::string diff = ReadFile(report);
    EXPECT_NE(diff.find("-key\0one\n"s), std::string::npos);
    EXPECT_NE(diff.find("+key\0two\n"s), std::string::npos);
    const std::string copy = MakeFile("zero.patched", first);
    Process patch = Spawn({"/usr/bin/patch", "--batch", "--silent", copy, "-i", report});
    EXPECT_EQ(Wait(patch), 0) << ReadFile(patch.out) << ReadFile(patch.err);
    EXPECT_TRUE(ReadFile(copy) == second);
}

// The program's start loads no library of ours (it carries the platform layer inside
// itself): the loader, asked only to list what it would load, names none.
TEST(Program, TheProgramLoadsNoLibraryOfOurs)
{
    Process p = Spawn({DYVEX_PROGRAM}, {"LD_TRACE_LOADED_OBJECTS=1"});
    ASSERT_GT(p.pid, 0);
    EXPECT_EQ(Wait(p), 0);
    const std::string listed = ReadFile(p.out);
    EXPECT_NE(listed.find("libc.so"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("libdyvex_"), std::string::npos) << listed;
}

TEST(Program, AStartWithoutTheWindowedProgramBesideItSaysWhyAndFails)
{
    // The program alone in a folder: it loads no library of ours, so the unattended diff
    // of two files still runs; any other start says what is missing.
    const std::filesystem::path program(DYVEX_PROGRAM);
    const std::filesystem::path alone = std::filesystem::path(Folder()) / "alone";
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(program, alone / "Dyvex", std::filesystem::copy_options::overwrite_existing);
    const std::string copy = (alone / "Dyvex").string();

    Process start = Spawn({copy, "/x/a", "/x/b"}, kNoDisplay);
    ASSERT_GT(start.pid, 0);
    EXPECT_EQ(Wait(start), 1);
    EXPECT_NE(ReadFile(start.err).find("Dyvex: cannot start " + (alone / "Dyvex-ui").string()), std::string::npos)
        << ReadFile(start.err);

    const std::string a = MakeFile("alone1.c", "int a;\n");
    const std::string b = MakeFile("alone2.c", "int b;\n");
    const std::string report = Folder() + "alone.diff";
    Process run = Spawn({copy, "-automation", "-output_unified_diff", "-unified_diff_file", report, a, b}, kNoDisplay);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 0) << ReadFile(run.err);
    EXPECT_NE(ReadFile(report).find("-int a;\n+int b;\n"), std::string::npos) << ReadFile(report);
}

bool Running(const Process& p)
{
    int status = 0;
    return waitpid(p.pid, &status, WNOHANG) == 0;
}

// Asks the peer how many later starts wait for their tabs until it says count.
bool WaitForWaiters(const Process& peer, std::size_t count)
{
    const std::string text = "waiting " + std::to_string(count) + "\n";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGuardSeconds);
    while (ReadFile(peer.out).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        kill(peer.pid, SIGUSR2);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(Program, ASecondInstanceHandsItsRequestToTheFirstAndWaitsForItsTab)
{
    std::string folder = Folder() + "Dir";
    mkdir(folder.c_str(), 0700);
    std::string link = Folder() + "DIR";
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    std::string left = folder + "/left.c";
    std::string right = folder + "/right.c";
    std::string third = folder + "/third.c";
    std::ofstream(left) << "a\n";
    std::ofstream(right) << "b\n";
    std::ofstream(third) << "c\n";

    Process first = Spawn({DYVEX_SHELL_PEER});
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(WaitForOutput(first, "ready\n")) << ReadFile(first.err);

    Process second = Spawn({DYVEX_SHELL_PEER, left, right});
    const std::string opened = "open-files " + left + "|" + right + "\n";
    ASSERT_TRUE(WaitForOutput(first, opened)) << ReadFile(first.out);
    ASSERT_TRUE(WaitForWaiters(first, 1)) << ReadFile(second.err);

    // The same pair in other case, through the link: the tab is activated again, and
    // this start waits for that tab too.
    Process again = Spawn({DYVEX_SHELL_PEER, link + "/left.c", link + "/right.c"});
    ASSERT_TRUE(WaitForWaiters(first, 2)) << ReadFile(again.err);
    // A further request shows that the one before it opened nothing.
    Process other = Spawn({DYVEX_SHELL_PEER, left, third});
    const std::string openedOther = "open-files " + left + "|" + third + "\n";
    ASSERT_TRUE(WaitForOutput(first, openedOther));
    ASSERT_TRUE(WaitForWaiters(first, 3));
    std::string log = ReadFile(first.out);
    EXPECT_EQ(log.find(opened), log.rfind(opened)) << log;
    EXPECT_EQ(log.find("open-files " + link), std::string::npos) << log;
    // While the tabs are open the starts are there: a tool that removes the compared
    // files when its tool process ends leaves them alone.
    EXPECT_TRUE(Running(second));
    EXPECT_TRUE(Running(again));
    EXPECT_TRUE(Running(other));
    EXPECT_EQ(ReadFile(second.out), "");

    kill(first.pid, SIGUSR1);
    EXPECT_EQ(Wait(second), 0) << ReadFile(second.err);
    EXPECT_EQ(ReadFile(second.out), "ended\n");
    EXPECT_EQ(Wait(again), 0);
    EXPECT_EQ(Wait(other), 0);
    Stop(first);
}

// The running instance keeps the options file: what it records while a later start
// waits for its tab (the pair that start asked to be remembered, an option the user
// changes) is still there when that start ends, and not overwritten by the options that
// start read before it handed over.
TEST(Program, AStartThatHandedItsRequestOverLeavesTheOptionsFileToTheRunningInstance)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const std::string options = std::string(data) + "/Dyvex/Dyvex_2_0.ini";
    std::string a = MakeFile("kept1.c", "int a;\n");
    std::string b = MakeFile("kept2.c", "int b;\n");
    Process first = Spawn({DYVEX_SHELL_PEER});
    ASSERT_TRUE(WaitForOutput(first, "ready\n")) << ReadFile(first.err);
    Process second = Spawn({DYVEX_SHELL_PEER, "-h", a, b});
    ASSERT_TRUE(WaitForOutput(first, "open-files " + a + "|" + b + "\n")) << ReadFile(first.out);
    ASSERT_TRUE(WaitForWaiters(first, 1)) << ReadFile(second.err);
    ASSERT_NE(FromUtf16(ReadFile(options)).find(a), std::string::npos) << "the pair is written at once";
    kill(first.pid, SIGUSR1);
    EXPECT_EQ(Wait(second), 0) << ReadFile(second.err);
    EXPECT_NE(FromUtf16(ReadFile(options)).find(a), std::string::npos)
        << "the start that waited wrote back the options it had read";
    Stop(first);
}

TEST(Program, AStartWaitingForAnInstanceThatDiesEndsAsFailed)
{
    std::string a = MakeFile("w1.c", "int a;\n");
    std::string b = MakeFile("w2.c", "int b;\n");
    Process first = Spawn({DYVEX_SHELL_PEER});
    ASSERT_TRUE(WaitForOutput(first, "ready\n")) << ReadFile(first.err);
    Process second = Spawn({DYVEX_SHELL_PEER, a, b});
    ASSERT_TRUE(WaitForWaiters(first, 1)) << ReadFile(second.err);
    kill(first.pid, SIGKILL);
    Wait(first);
    EXPECT_EQ(Wait(second), 1) << ReadFile(second.err);
}

TEST(Program, AnAutomationRunNeverHandsOver)
{
    std::string a = MakeFile("x.c", "int a;\n");
    std::string b = MakeFile("y.c", "int b;\n");
    Process first = Spawn({DYVEX_SHELL_PEER});
    ASSERT_TRUE(WaitForOutput(first, "ready\n"));
    Process run = Spawn({DYVEX_SHELL_PEER, "-automation", "-output_unified_diff", a, b});
    // It runs on its own and ends by itself.
    EXPECT_EQ(Wait(run), 0) << ReadFile(run.err);
    EXPECT_NE(ReadFile(run.out).find("open-files " + a + "|" + b + " unified-diff"), std::string::npos);
    EXPECT_EQ(ReadFile(first.out).find("open-files"), std::string::npos);
    Stop(first);
}

TEST(Program, AStartDuringAnAutomationRunRunsOnItsOwn)
{
    std::string a = MakeFile("p.c", "int a;\n");
    std::string b = MakeFile("q.c", "int b;\n");
    Process run = Spawn({DYVEX_SHELL_PEER, "-automation", "-output_unified_diff", a, b},
                        {"DYVEX_PEER_REPORT_PENDING=1"});
    ASSERT_TRUE(WaitForOutput(run, "ready\n")) << ReadFile(run.err);
    // The hidden run is no instance to hand a request to: this start opens it itself.
    Process start = Spawn({DYVEX_SHELL_PEER, a, b});
    ASSERT_TRUE(WaitForOutput(start, "open-files " + a + "|" + b + "\n")) << ReadFile(start.err);
    EXPECT_NE(ReadFile(start.out).find("ready\n"), std::string::npos);
    EXPECT_EQ(ReadFile(run.out).find("open-files " + a + "|" + b + "\n"), std::string::npos);
    Stop(start);
    Stop(run);
}

} // namespace

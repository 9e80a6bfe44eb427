/*
 * Tests the Windows process calls on a POSIX system: splitting a command line, starting a child,
 * waiting for its exit code, and opening files and links through the desktop. Children that start
 * run the program at DYVEX_TEST_PEER, whose first argument picks what it does; for print-argv it
 * writes the arguments it got to a file, which the test reads back and compares. ProcessTest
 * supplies the working folder and the helpers for this. ShellExecuteTest builds on it by putting
 * the peer in the place of xdg-open. TMPDIR, and for the shell tests DYVEX_TEST_BIN, must be set
 * in the environment.
 */
#include "platform/base/Process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/LocalMem.h"
#include "platform/base/Paths.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"

namespace {

// Only a guard against a hung child; nothing waits for it to pass.
constexpr DWORD kGuardMs = 60000;

// Copies the arguments into strings before the array is released. A null result gives an empty
// vector, which cannot be mistaken for a good split, since even an empty line yields one argument.
std::vector<std::wstring> Split(const wchar_t* line)
{
    int count = -1;
    LPWSTR* argv = CommandLineToArgvW(line, &count);
    std::vector<std::wstring> out;
    if (!argv)
        return out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(argv[i]);
    // The array has one slot more than count says, holding a null pointer, so callers may also
    // walk it without the count.
    EXPECT_EQ(argv[count], nullptr);
    LocalFree(argv);
    return out;
}

using Args = std::vector<std::wstring>;

TEST(CommandLineToArgvW, SplitsByTheDocumentedRules)
{
    struct Case {
        const wchar_t* line;
        Args expected;
    };
    // The C++ literals double their backslashes. In a\\\\\\\"b the line itself holds three
    // backslashes and a quote; 3 = 2*1+1, so one backslash and a literal quote come out.
    const Case cases[] = {
        {L"prog a b", {L"prog", L"a", L"b"}},
        {L"prog \t a\t\tb  ", {L"prog", L"a", L"b"}},
        {L"prog \"a b\" c", {L"prog", L"a b", L"c"}},
        {L"prog a\"b c\"d", {L"prog", L"ab cd"}},
        {L"prog \"\" x \"\"", {L"prog", L"", L"x", L""}},
        // Backslashes are literal unless a quote follows them.
        {L"prog a\\b a\\\\b c:\\dir\\", {L"prog", L"a\\b", L"a\\\\b", L"c:\\dir\\"}},
        // 2n+1 backslashes before a quote: n backslashes and a literal quote.
        {L"prog a\\\"b", {L"prog", L"a\"b"}},
        {L"prog a\\\\\\\"b", {L"prog", L"a\\\"b"}},
        // 2n backslashes before a quote: n backslashes, and the quote opens or closes.
        {L"prog a\\\\\"b c\"", {L"prog", L"a\\b c"}},
        {L"prog \"a\\\\\" b", {L"prog", L"a\\", L"b"}},
        // Two quotes inside a quoted part give one literal quote.
        {L"prog \"a\"\"b\"", {L"prog", L"a\"b"}},
        {L"prog \"unterminated arg", {L"prog", L"unterminated arg"}},
        {L"prog $HOME '$x' `y`", {L"prog", L"$HOME", L"'$x'", L"`y`"}},
        // The program name ends at the next quote and keeps its backslashes.
        {L"\"C:\\Program Files\\Dyvex\\\" /x", {L"C:\\Program Files\\Dyvex\\", L"/x"}},
        {L"C:\\a\\\"b c", {L"C:\\a\\\"b", L"c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.line), c.expected) << "line: " << dyvex::WideToUtf8(c.line);
}

// With no text to split, the result is the path of the running program rather than an empty array.
// A null count pointer is an error, reported through GetLastError.
TEST(CommandLineToArgvW, EmptyLineGivesTheProgramPath)
{
    Args args = Split(L"");
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], dyvex::GetExePath().GetString());

    EXPECT_EQ(CommandLineToArgvW(L"x", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Quoting and splitting must be exact opposites, since process creation joins arguments into one
// line. The list holds the hard cases: an empty argument, which would vanish without quotes, and
// backslashes in front of a quote or at the end.
TEST(CommandLineToArgvW, QuotedArgumentsReadBackUnchanged)
{
    const std::vector<std::wstring> args = {
        L"plain", L"", L"two words", L"say \"hi\"", L"trailing\\", L"dir with\\", L"a\\\\\"b", L"tab\there",
        L"$HOME", L"\\\\server\\share", L"\"", L"\\\"",
    };
    // The arguments under test start at the second word, because the program name is split by
    // simpler rules that keep its backslashes.
    std::wstring line = L"prog";
    for (const std::wstring& arg : args)
        line += L" " + std::wstring(dyvex::QuoteCommandLineArgument(arg.c_str()).GetString());
    Args expected = {L"prog"};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(Split(line.c_str()), expected);
}

TEST(CommandLine, OwnArgumentsAreKnown)
{
    ASSERT_GE(__wargc, 1);
    ASSERT_NE(__wargv, nullptr);
    EXPECT_EQ(__wargv[__wargc], nullptr);
    // Splitting the process's own command line again must give what __wargv holds, so the line has
    // to be quoted well enough to survive the trip.
    Args again = Split(GetCommandLineW());
    ASSERT_EQ(again.size(), static_cast<std::size_t>(__wargc));
    for (int i = 0; i < __wargc; ++i)
        EXPECT_EQ(again[i], __wargv[i]);
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        ASSERT_NE(tmp, nullptr);
        m_folder = std::string(tmp) + "/process-test";
        // The result is not checked because the folder may be there from an earlier test. Tests
        // therefore share it, and use different file names inside it.
        mkdir(m_folder.c_str(), 0700);
    }

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    static CString Wide(const std::string& s) { return dyvex::PathFromNative(s); }

    // The NUL-ended entries print-argv wrote.
    static std::vector<std::string> ReadEntries(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> out;
        // Works on NUL ends rather than on lines, so empty arguments and arguments with line
        // breaks survive: the bytes a, NUL, NUL, b, NUL give "a", "" and "b". Bytes after the last
        // NUL are dropped.
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\0', start);
            if (end == std::string::npos)
                break;
            out.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }

    // For children started without a handle: the peer renames its file into place.
    static bool WaitForFile(const std::string& file)
    {
        // Looks every 5 ms, up to 60000 / 5 = 12000 times. Seeing the name is enough to start
        // reading, because a renamed file appears with its full content.
        for (DWORD waited = 0; waited < kGuardMs; waited += 5) {
            if (access(file.c_str(), F_OK) == 0)
                return true;
            usleep(5000);
        }
        return false;
    }

    static DWORD WaitAndExitCode(HANDLE process)
    {
        // The wait must come first: a process that still runs would report STILL_ACTIVE instead of
        // its exit code.
        EXPECT_EQ(WaitForSingleObject(process, kGuardMs), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        return code;
    }

    std::string m_folder;
};

// Arguments that a shell would expand, split or drop, plus quotes, backslashes, control characters
// and UTF-8 text outside ASCII. They must reach the child byte for byte, which fails if a shell
// gets in between.
const std::vector<std::string> kTrickyArguments = {
    "two words", "say \"hi\"", "$HOME", "${x}$(y)`z`", "", "back\\slash\\", "\\\"", "tab\tand\nnewline",
    "caf\xc3\xa9 \xe4\xb8\xad", "-dash", "*?[]", "'single'",
};

TEST_F(ProcessTest, CreateProcessPassesArgumentsExactly)
{
    std::string out = Path("create.txt");
    std::wstring line = dyvex::QuoteCommandLineArgument(Wide(DYVEX_TEST_PEER)).GetString();
    line += L" print-argv " + std::wstring(dyvex::QuoteCommandLineArgument(Wide(out)).GetString());
    for (const std::string& arg : kTrickyArguments)
        line += L" " + std::wstring(dyvex::QuoteCommandLineArgument(Wide(arg)).GetString());

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW takes a writable command line, so it gets a private copy. The range leaves
    // out the string's terminator, which is why one is added.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    ASSERT_TRUE(CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE, nullptr,
                               Wide(m_folder), &si, &pi))
        << GetLastError();
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    EXPECT_EQ(WaitAndExitCode(pi.hProcess), 0u);
    // The second handle names the same process.
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));

    // After the arguments the peer writes its working folder, which shows that the folder passed
    // to CreateProcessW took effect.
    std::vector<std::string> expected = kTrickyArguments;
    expected.push_back("cwd=" + m_folder);
    EXPECT_EQ(ReadEntries(out), expected);
}

// Here the arguments travel as a vector, so nothing is quoted on the way in and the child must
// still see the same bytes.
TEST_F(ProcessTest, SpawnProcessTakesTheVectorAsIs)
{
    std::string out = Path("spawn.txt");
    std::vector<CString> argv = {Wide(DYVEX_TEST_PEER), L"print-argv", Wide(out)};
    for (const std::string& arg : kTrickyArguments)
        argv.push_back(Wide(arg));
    dyvex::SpawnOptions options;
    std::vector<CString> environment = {L"ONLY=1"};
    // The options hold only a pointer, so the vector has to outlive the call to SpawnProcess.
    options.environment = &environment;
    HANDLE process = dyvex::SpawnProcess(argv, options);
    ASSERT_NE(process, nullptr) << GetLastError();
    EXPECT_EQ(WaitAndExitCode(process), 0u);
    CloseHandle(process);
    std::vector<std::string> entries = ReadEntries(out);
    ASSERT_EQ(entries.size(), kTrickyArguments.size() + 1);
    // The last entry is the working folder. This test sets none, so it is cut off before the
    // comparison.
    EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.end() - 1), kTrickyArguments);
}

TEST_F(ProcessTest, ExitCodesAndWaiting)
{
    // POSIX keeps eight bits of an exit status, which makes 255 the largest code that can come
    // back unchanged.
    for (int code : {0, 1, 7, 255}) {
        HANDLE process = dyvex::SpawnProcess({Wide(DYVEX_TEST_PEER), L"exit", CString(std::to_wstring(code).c_str())});
        ASSERT_NE(process, nullptr);
        EXPECT_EQ(WaitAndExitCode(process), static_cast<DWORD>(code));
        CloseHandle(process);
    }

    // A running process reads as STILL_ACTIVE, and its handle is not signalled.
    std::string flag = Path("go");
    // This peer runs until the flag file exists and then exits with 3. The checks up to the write
    // of the flag are about the running state.
    HANDLE process = dyvex::SpawnProcess({Wide(DYVEX_TEST_PEER), L"wait-file", Wide(flag)});
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);
    std::ofstream(flag).put('x');
    EXPECT_EQ(WaitAndExitCode(process), 3u);
    // Waiting again returns at once: a process stays signalled.
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
    CloseHandle(process);
    EXPECT_FALSE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ProcessTest, MissingProgramsFail)
{
    // A missing program must be reported by the call itself, not by a child that starts and then
    // exits with some code. The array is writable because CreateProcessW takes its command line
    // that way.
    wchar_t byPath[] = L"/nonexistent/folder/program a b";
    PROCESS_INFORMATION pi = {};
    EXPECT_FALSE(CreateProcessW(nullptr, byPath, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // No suffix is guessed: "Dyvex.exe" is not "Dyvex".
    wchar_t byName[] = L"dyvex-no-such-program.exe x";
    EXPECT_FALSE(CreateProcessW(nullptr, byName, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(dyvex::SpawnProcess({CString(L"/nonexistent/program")}), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

class ShellExecuteTest : public ProcessTest {
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        const char* bin = std::getenv("DYVEX_TEST_BIN");
        ASSERT_NE(bin, nullptr);
        std::string opener = std::string(bin) + "/xdg-open";
        // symlink fails when the name is taken, so a link left by an earlier test goes first.
        unlink(opener.c_str());
        ASSERT_EQ(symlink(DYVEX_TEST_PEER, opener.c_str()), 0);
        m_log = Path("opened.txt");
        // An old log would satisfy WaitForFile before the new child has written anything.
        unlink(m_log.c_str());
        setenv("DYVEX_FAKE_OPEN_LOG", m_log.c_str(), 1);
    }

    // What the fake opener received (without its working folder).
    std::vector<std::string> Opened()
    {
        // ShellExecuteW hands back no process to wait on, so the log's appearance is the sign that
        // the opener has run.
        EXPECT_TRUE(WaitForFile(m_log));
        std::vector<std::string> entries = ReadEntries(m_log);
        if (!entries.empty())
            entries.pop_back();
        // Removing the log lets the next call wait for the next opener instead of reading this
        // one's entries again.
        unlink(m_log.c_str());
        return entries;
    }

    // ShellExecuteW returns a number dressed as a handle: above 32 means success, anything else is
    // an error code.
    static INT_PTR Result(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h); }

    std::string m_log;
};

TEST_F(ShellExecuteTest, OpensFoldersFilesAndUrlsWithTheDesktop)
{
    std::string folder = Path("a folder $x");
    mkdir(folder.c_str(), 0700);
    EXPECT_GT(Result(ShellExecuteW(nullptr, L"open", Wide(folder), nullptr, nullptr, SW_SHOWNORMAL)), 32);
    EXPECT_EQ(Opened(), std::vector<std::string>{folder});

    std::string file = Path("report \"1\".html");
    std::ofstream(file) << "x";
    // Parameters are meant for programs; for a document they must not reach the opener, so only
    // the path is expected.
    EXPECT_GT(Result(ShellExecuteW(nullptr, nullptr, Wide(file), L"ignored", nullptr, SW_SHOWNORMAL)), 32);
    EXPECT_EQ(Opened(), std::vector<std::string>{file});

    EXPECT_GT(Result(ShellExecuteW(nullptr, L"open", L"https://example.invalid/a b?q=$1", nullptr, nullptr, 1)), 32);
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.invalid/a b?q=$1"});

    // A name that starts with a dash gets "./" in front, or the opener would take it for an
    // option.
    EXPECT_TRUE(dyvex::OpenWithDesktop(L"-rf"));
    EXPECT_EQ(Opened(), std::vector<std::string>{"./-rf"});
}

TEST_F(ShellExecuteTest, RunsProgramsWithSplitParameters)
{
    std::string out = Path("shell.txt");
    // The parameter text is split by the command line rules and not by a shell: $HOME stays as it
    // is, and "q\"q" arrives as q"q.
    std::wstring params = L"print-argv " + std::wstring(dyvex::QuoteCommandLineArgument(Wide(out)).GetString()) +
                          L" \"a b\" $HOME \"q\\\"q\"";
    EXPECT_GT(Result(ShellExecuteW(nullptr, L"open", Wide(DYVEX_TEST_PEER), params.c_str(), Wide(m_folder), 1)), 32);
    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ(ReadEntries(out), (std::vector<std::string>{"a b", "$HOME", "q\"q", "cwd=" + m_folder}));
}

// A missing file and a missing program both give SE_ERR_FNF. A file that exists but has no handler
// for the verb gives SE_ERR_NOASSOC.
TEST_F(ShellExecuteTest, Failures)
{
    EXPECT_EQ(Result(ShellExecuteW(nullptr, L"open", Wide(Path("missing.txt")), nullptr, nullptr, 1)), SE_ERR_FNF);
    EXPECT_EQ(Result(ShellExecuteW(nullptr, L"open", L"Dyvex.exe", nullptr, nullptr, 1)), SE_ERR_FNF);
    std::string file = Path("doc.txt");
    std::ofstream(file) << "x";
    EXPECT_EQ(Result(ShellExecuteW(nullptr, L"print", Wide(file), nullptr, nullptr, 1)), SE_ERR_NOASSOC);
}

} // namespace

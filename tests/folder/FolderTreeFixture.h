// Generated folder trees on disk for the folder compare's tests, and running a program
// (diff, patch) by argument vector with its output captured.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "folder/FolderScan.h"
#include "platform/base/Paths.h"

// Builds small folder trees in a temporary place, runs command-line programs on them, and turns
// two views of their differences into the same set of strings. One view is parsed from diff's
// output, the other read from the paired model, so a test can compare the two sets directly.
// RunProgram carries the work of the patch and diff helpers and hands this process's environment
// to the child, so a variable set with setenv beforehand reaches the program. The file helpers
// mostly pass over errors, which then show up as a failed expectation on contents or status.
extern char** environ;

namespace folder_test {

// mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated buffer
// rather than the string itself. Gives an empty string when the folder cannot be made. The caller
// owns the folder; nothing here removes it.
inline std::string MakeTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/folder-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

inline void MakeDirs(const std::string& path)
{
    std::string at;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        // Stops at each slash and at the end: "/t/a" makes "/t" at i = 2 and "/t/a" at i = 4. The
        // slash at index 0 is skipped because the prefix before it is empty. mkdir's result is
        // ignored, since the upper folders usually exist already.
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            at = path.substr(0, i);
            mkdir(at.c_str(), 0755);
        }
    }
}

// Makes missing parent folders first and replaces an existing file. Binary mode keeps the bytes as
// given, which the line-end tests depend on.
inline void WriteFile(const std::string& path, const std::string& bytes)
{
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        MakeDirs(path.substr(0, slash));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sets the access and the modification time to the same value, in whole seconds.
inline void SetTime(const std::string& path, time_t when)
{
    struct utimbuf times {when, when};
    utime(path.c_str(), &times);
}

// lstat does not follow a symbolic link, so a link whose target is gone still counts as existing.
inline bool PathExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A file that cannot be opened reads as an empty string, just like an empty file; use PathExists
// where the two must be told apart.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TRunResult {
    // Stays -1 when the pipe or the program could not be started, and is -1 too when a signal
    // ended the program; otherwise it is the exit code.
    int status = -1;
    std::string output;
};

// Runs argv[0] (looked up on PATH) with standard input from /dev/null and both
// outputs captured; never through a shell.
inline TRunResult RunProgram(const std::vector<std::string>& args, const std::string& workDir = std::string())
{
    TRunResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Both outputs share one pipe, so error text lands in the output next to the normal text.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // The folder change happens in the child, so the test process keeps its own working directory.
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading: while it stays open, read would never
    // report the end of the output and the loop below would hang.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t got;
    // Drains the pipe before waiting for the child. Waiting first could block for good once the
    // child had filled the pipe.
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Copies the left folder to copy and applies a folder report inside it with GNU patch,
// stripping the left folder's absolute prefix the report's names carry. A failed copy
// is a result with status -1.
inline TRunResult PatchCopyOfLeft(const std::string& left, const std::string& report, const std::string& copy)
{
    // The target must not exist yet: cp would otherwise put the left folder inside it instead of
    // making it the copy.
    if (RunProgram({"cp", "-a", left, copy}).status != 0)
        return {-1, "copy failed"};
    const std::string prefix = left + "/";
    // For "/tmp/folder-x/a" the prefix "/tmp/folder-x/a/" has four slashes, and -p4 turns
    // "/tmp/folder-x/a/sub/f.txt" into "sub/f.txt".
    const int strip = static_cast<int>(std::count(prefix.begin(), prefix.end(), '/'));
    return RunProgram({"patch", "--batch", "--silent", "-p" + std::to_string(strip), "-i", report}, copy);
}

// The differences of two trees as `diff -rq --no-dereference` reports them, in one
// form: "differ p", "only left p", "only right p" (p relative to the roots).
inline std::set<std::string> DiffRqDifferences(const std::string& a, const std::string& b)
{
    const TRunResult run = RunProgram({"diff", "-rq", "--no-dereference", a, b});
    std::set<std::string> out;
    std::size_t start = 0;
    auto relative = [&](const std::string& path, const std::string& root) {
        return path.size() > root.size() ? path.substr(root.size() + 1) : std::string();
    };
    while (start < run.output.size()) {
        std::size_t end = run.output.find('\n', start);
        if (end == std::string::npos)
            end = run.output.size();
        const std::string line = run.output.substr(start, end - start);
        start = end + 1;
        const std::string onlyIn = "Only in ";
        if (line.rfind(onlyIn, 0) == 0) {
            // "Only in /t/a/sub: x.txt" splits into the folder "/t/a/sub" and the name "x.txt",
            // which become "only left sub/x.txt".
            const std::size_t colon = line.find(": ", onlyIn.size());
            const std::string folder = line.substr(onlyIn.size(), colon - onlyIn.size());
            const std::string name = line.substr(colon + 2);
            // The character after the root must be a slash or the end, or a sibling such as
            // "/t/ab" would pass for a folder under "/t/a".
            const bool left = folder.rfind(a, 0) == 0 && (folder.size() == a.size() || folder[a.size()] == '/');
            const std::string root = left ? a : b;
            const std::string rel = folder.size() > root.size() ? relative(folder, root) + "/" + name : name;
            out.insert((left ? "only left " : "only right ") + rel);
            continue;
        }
        const std::size_t and_ = line.find(" and " + b + "/");
        if (line.rfind("Files ", 0) == 0 || line.rfind("Symbolic links ", 0) == 0) {
            const std::size_t from = line.find(a + "/");
            out.insert("differ " + relative(line.substr(from, and_ - from), a));
            continue;
        }
        // The same name has different kinds on the two sides. With a directory involved it counts
        // as two one-sided entries, otherwise as one differing pair.
        if (line.rfind("File ", 0) == 0) {
            const std::size_t from = line.find(a + "/");
            const std::size_t is = line.find(" is a ", from);
            const std::string rel = relative(line.substr(from, is - from), a);
            if (line.find("directory") != std::string::npos) {
                out.insert("only left " + rel);
                out.insert("only right " + rel);
            } else {
                out.insert("differ " + rel);
            }
            continue;
        }
        // A line of unknown form is kept in the set, so the comparison fails visibly instead of
        // losing it.
        if (!line.empty())
            out.insert("unexpected: " + line);
    }
    return out;
}

// The same form read from a paired model whose states are decided.
inline void CollectModelDifferences(const CEntityList& list, std::set<std::string>& out)
{
    for (const CEntityItem* left : list) {
        // The left list stands for both sides: a left item without a payload holds the place of an
        // entry that exists on the right, so its path is taken from the counterpart.
        const CEntityItem* right = left->counterpart;
        const bool l = left->payload != nullptr;
        const bool r = right && right->payload != nullptr;
        const CString rel = l ? GetRelativeItemPath(left) : GetRelativeItemPath(right);
        const std::string name = dyvex::PathToNative(rel);
        if (l && !r) {
            out.insert("only left " + name);
        } else if (r && !l) {
            out.insert("only right " + name);
        } else if (l && r) {
            // A folder on both sides is not reported itself, just its contents; a one-sided folder
            // gives a single line without descending, as diff does.
            if (left->payload->isDirectory)
                CollectModelDifferences(left->children, out);
            else if (left->state != kEntityStateSame)
                out.insert("differ " + name);
        }
    }
}

} // namespace folder_test

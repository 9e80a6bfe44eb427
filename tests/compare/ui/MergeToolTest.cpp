// git's merge tool run end to end: a scratch repository with a conflicting merge, the
// tool configured by the README's own lines, and the real program with a stand-in
// person (MergeToolResponder) that takes one side and saves, or gives up. The merged
// file and git's index show whether git took the resolution.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compare/ReportTestSupport.h"

namespace {

// Only against a hung program; no run waits this long when things work.
constexpr int kGuardSeconds = 120;

// Runs the program with its outputs into the log; the exit status, -1 when it could not
// start or had to be stopped.
int RunGuarded(std::vector<std::string> argv, const std::string& folder, const std::string& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that a hung tool is stopped with the git that started it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kGuardSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The README's "git config --global ..." lines for the merge tool, as (key, value), with
// the program's placeholder path given as the stand-in's.
std::vector<std::pair<std::string, std::string>> ReadmeMergeToolConfig(const std::string& program)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream readme(ReadBytes(NarrowPath(SourceDataPath("README.md"))));
    const std::string lead = "git config --global ";
    for (std::string line; std::getline(readme, line);) {
        const size_t at = line.find(lead);
        if (at == std::string::npos)
            continue;
        std::string rest = line.substr(at + lead.size());
        const size_t gap = rest.find(' ');
        const std::string key = rest.substr(0, gap);
        if (key.rfind("mergetool.", 0) != 0 && key != "merge.tool")
            continue;
        std::string value = gap == std::string::npos ? "" : rest.substr(gap + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        const std::string placeholder = "/path/to/Dyvex";
        if (const size_t p = value.find(placeholder); p != std::string::npos)
            value.replace(p, placeholder.size(), "'" + program + "'");
        entries.emplace_back(key, value);
    }
    return entries;
}

// Base, their and mine: their alone changes the second line (taken by any merge), both
// change the sixth line differently (one conflict).
const char* const kBase = "one\ntwo\nthree\nfour\nfive\nsix\nseven\n";
const char* const kTheir = "one\nTWO\nthree\nfour\nfive\nsix-their\nseven\n";
const char* const kMine = "one\ntwo\nthree\nfour\nfive\nsix-mine\nseven\n";

struct TMergeToolCase {
    const char* name;
    const char* take;   // what the stand-in does
    bool resolved;      // git records the resolution
    const char* merged; // the file afterwards (null: git's conflict text stays)
};

void PrintTo(const TMergeToolCase& c, std::ostream* out) { *out << c.name; }

class MergeToolTest : public ::testing::TestWithParam<TMergeToolCase> {
protected:
    void SetUp() override
    {
        // The font library's cache lives as long as the process: not a leak of ours.
        setenv("LSAN_OPTIONS", "suppressions=" DYVEX_LSAN_SUPPRESSIONS ":print_suppressions=0", 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        folder = MakeTestFolder(std::string("mergetool_") + GetParam().name);
        repo = folder + "/repo";
        log = folder + "/run.log";
        std::filesystem::create_directories(repo);
    }

    int Git(std::vector<std::string> args)
    {
        args.insert(args.begin(), "git");
        return RunGuarded(std::move(args), repo, log);
    }

    // git's answer on standard output alone.
    std::string GitOutput(std::vector<std::string> args)
    {
        const std::string out = folder + "/git.out";
        args.insert(args.begin(), "git");
        RunProgram(args, repo, out);
        return ReadBytes(out);
    }

    void Commit(const std::string& text, const std::string& message)
    {
        ASSERT_TRUE(WriteBytes(repo + "/notes.txt", text));
        ASSERT_EQ(Git({"add", "notes.txt"}), 0) << ReadBytes(log);
        ASSERT_EQ(Git({"commit", "-q", "-m", message}), 0) << ReadBytes(log);
    }

    std::string folder, repo, log;
};

TEST_P(MergeToolTest, TheToolsExitStatusDecidesWhatGitRecords)
{
    const TMergeToolCase& c = GetParam();
    ASSERT_EQ(Git({"init", "-q", "-b", "main"}), 0) << ReadBytes(log);
    ASSERT_EQ(Git({"config", "user.name", "Merge Test"}), 0);
    ASSERT_EQ(Git({"config", "user.email", "merge@test.invalid"}), 0);
    Commit(kBase, "base");
    ASSERT_EQ(Git({"checkout", "-q", "-b", "their"}), 0) << ReadBytes(log);
    Commit(kTheir, "their");
    ASSERT_EQ(Git({"checkout", "-q", "main"}), 0) << ReadBytes(log);
    Commit(kMine, "mine");
    ASSERT_NE(Git({"merge", "-q", "their"}), 0) << "the merge must stop on the conflict";
    const std::string conflicted = ReadBytes(repo + "/notes.txt");
    ASSERT_NE(conflicted.find("<<<<<<<"), std::string::npos) << conflicted;

    const auto config = ReadmeMergeToolConfig(DYVEX_MERGE_RESPONDER);
    ASSERT_GE(config.size(), 3u) << "the README shows the command, the exit-status trust and the tool";
    for (const auto& [key, value] : config)
        ASSERT_EQ(Git({"config", "--global", key, value}), 0) << key << ReadBytes(log);

    setenv("MERGE_RESPONDER_TAKE", c.take, 1);
    const int status = Git({"mergetool", "--no-prompt"});
    unsetenv("MERGE_RESPONDER_TAKE");
    ASSERT_NE(status, -1) << ReadBytes(log);
    EXPECT_EQ(status == 0, c.resolved) << ReadBytes(log);

    const std::string unmerged = GitOutput({"ls-files", "-u"});
    if (c.resolved) {
        EXPECT_EQ(unmerged, "") << "git still holds the conflict";
        EXPECT_EQ(ReadBytes(repo + "/notes.txt"), c.merged);
        EXPECT_EQ(GitOutput({"show", ":notes.txt"}), c.merged) << "git staged another text";
    } else {
        EXPECT_NE(unmerged, "") << "a merge that was not saved must stay unresolved";
        EXPECT_EQ(ReadBytes(repo + "/notes.txt"), conflicted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Responses, MergeToolTest,
    ::testing::Values(TMergeToolCase{"mine", "mine", true, "one\nTWO\nthree\nfour\nfive\nsix-mine\nseven\n"},
                      TMergeToolCase{"their", "their", true, "one\nTWO\nthree\nfour\nfive\nsix-their\nseven\n"},
                      TMergeToolCase{"give_up", "none", false, nullptr}),
    [](const ::testing::TestParamInfo<TMergeToolCase>& info) { return std::string(info.param.name); });

} // namespace

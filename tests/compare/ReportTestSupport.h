// Files and programs for the report tests: fixture files in a folder of the test's own
// temporary folder, and the patch tools run with an argument vector, never a shell.
#pragma once

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CodePage.h"

extern char** environ;

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out.flush());
}

// A new empty folder below the test's temporary folder.
inline std::string MakeTestFolder(const std::string& name)
{
    const std::filesystem::path path = std::filesystem::path(TestTempDir()) / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string();
}

inline CString WidePath(const std::string& path)
{
    return CString(dyvex::Utf8ToWide(path).c_str());
}

inline std::string NarrowPath(const CString& path)
{
    return dyvex::WideToUtf8(path.GetString(), path.GetLength());
}

// Runs the program found on the search path in the folder (empty: this one), its
// standard input empty and both outputs into the file; the exit status, or -1.
inline int RunProgram(std::vector<std::string> argv, const std::string& folder, const std::string& outputPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The C/C++ record of the bundled language settings, read into the lookup; null when
// they do not read.
inline const TLanguageRecord* LoadCppLanguage(CFakeLanguageLookup& lookup)
{
    if (!lookup.Load(SourceDataPath("data/language/setting.txt")))
        return nullptr;
    return lookup.FindFileType(LANG_CPP);
}

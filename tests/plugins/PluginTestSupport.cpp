/*
 * Gives the plug-in tests their files, registry dumps and child processes. A test plants a fake
 * program, lets the extension start it, then collects its arguments with TakeRecordedArguments;
 * the two sides meet in argv.rec, whose appearance marks a complete record. Registry dumps are
 * plain text, so one taken before a change can be compared with one taken after it. RunProgram
 * waits for its child and reads the output back from files with fixed names, so two capturing runs
 * must not overlap.
 */
#include "plugins/PluginTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/base/Module.h"
#include "platform/base/Registry.h"
#include "platform/base/WinError.h"
#include "platform/base/Utf16.h"

extern char** environ;

namespace plugtest {

std::string TestBin()
{
    const char* bin = std::getenv("DYVEX_TEST_BIN");
    return bin ? bin : "/tmp";
}

std::string Utf8(const CString& text)
{
    return dyvex::ToUtf8(std::wstring(text.GetString()));
}

CString Wide(const std::string& text)
{
    return CString(dyvex::FromUtf8(text).c_str());
}

void WriteFile(const std::string& path, const std::string& content, unsigned mode)
{
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the mode is set. chmod applies the mode exactly, whatever the umask.
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return ::lstat(path.c_str(), &st) == 0;
}

// An existing folder is left as it is, so every set-up can repeat the call; the parent must
// already exist.
void MakeFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0755);
}

void PlantFakeProgram(const std::string& folder, const std::string& name)
{
    // The script finds its folder through $0, quoted because the folder name may hold blanks.
    // Renaming within one folder is a single step, so a reader never meets a half-written record.
    WriteFile(folder + "/" + name,
              "#!/bin/sh\n"
              "here=$(dirname \"$0\")\n"
              "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$here/argv.tmp\"\n"
              "mv \"$here/argv.tmp\" \"$here/argv.rec\"\n",
              0755);
}

std::vector<std::string> TakeRecordedArguments(const std::string& folder)
{
    const std::string record = folder + "/argv.rec";
    // A bound on waiting for a process that was started, not a measure of anything.
    for (int i = 0; i < 2000 && !Exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> args;
    if (!Exists(record))
        return args;
    // Taking the record deletes it, so the next call waits for a new start instead of reading this
    // one again.
    std::string bytes = ReadFile(record);
    ::unlink(record.c_str());
    // Each NUL ends one argument: for "/H\0/a\0" the NUL at 2 yields "/H" and moves start to 3,
    // then the NUL at 5 yields "/a". Empty arguments survive as empty strings.
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return args;
}

namespace {

void DumpKey(HKEY root, const std::wstring& path, std::map<std::wstring, std::wstring>& out)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return;
    std::wstring values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        // In and out: the call overwrites it with the length found, so it must be set to the full
        // capacity again for each value.
        DWORD nameLength = 512;
        BYTE data[8192];
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueW(h, i, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        values += L" [" + std::wstring(name) + L"]=" + std::to_wstring(type) + L":";
        if (type == REG_SZ)
            values += reinterpret_cast<const wchar_t*>(data);
        else
            values += std::to_wstring(dataSize);
    }
    // Stored even when the key has no values, so an empty key left behind still shows in the dump.
    out[path] = values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512;
        if (RegEnumKeyExW(h, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        DumpKey(root, path.empty() ? name : path + L"\\" + name, out);
    }
    RegCloseKey(h);
}

} // namespace

std::string DumpRegistry(HKEY root)
{
    std::map<std::wstring, std::wstring> keys;
    DumpKey(root, L"", keys);
    std::wstring text;
    for (const auto& [key, values] : keys)
        text += key + values + L"\n";
    return dyvex::ToUtf8(text);
}

HRESULT CallLibraryExport(const std::string& library, const char* name)
{
    HMODULE module = LoadLibraryW(Wide(library));
    if (!module)
        return E_FAIL;
    // The cast is unchecked: the export must take no arguments and return an HRESULT. A missing
    // export gives E_FAIL, just like a library that does not load.
    auto call = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, name));
    HRESULT hr = call ? call() : E_FAIL;
    FreeLibrary(module);
    return hr;
}

int RunProgram(const std::vector<std::string>& argv, std::string* output, std::string* errors)
{
    std::vector<char*> raw;
    for (const std::string& a : argv)
        raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string outFile = TestBin() + "/program-output.txt";
    if (output)
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string errFile = TestBin() + "/program-errors.txt";
    if (errors)
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a usable path and argv must not be
    // empty.
    int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    if (output)
        *output = ReadFile(outFile);
    if (errors)
        *errors = ReadFile(errFile);
    return WEXITSTATUS(status);
}

} // namespace plugtest

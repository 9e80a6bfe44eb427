// The other process of the cross-process tests. Commands come from argv; the ones
// that last take further instructions as lines on stdin and answer each with one line
// on stdout, so the test and the peer step in lock-step without sleeping.
//
//   registry-write <key under HKCU> <prefix> <count>
//       prints "ready", waits for a "go" line, then writes the REG_DWORD values
//       <prefix>0 ... <prefix><count-1> (value i = i) one call each, and prints "done".
//   mutex <name>
//       instructions, each answered by one line:
//         create <0|1>  -> "created <handle 0|1> <last error>"
//         open          -> "opened <handle 0|1> <last error>"
//         wait <ms>     -> "waited <result>"
//         release       -> "released <0|1> <last error>"
//         close         -> "closed <0|1>"
//       End of input ends the peer (the kernel then drops what it held).
//   mutex-try <name> <ms>
//       creates the mutex without owning it and waits for it; the exit code has bit 0
//       set when it got ownership and bit 1 when the mutex existed. 64+ is a failure.
//   print-argv <file> [args...]
//       writes every argument after <file> to <file>, each ended by a NUL, and the
//       working folder as a last entry "cwd=<folder>"; exits with 0. The file appears
//       whole (it is renamed into place).
//   exit <code>
//       exits with <code>.
//   wait-file <file>
//       exits with 3 once <file> exists.
//   Started under the name "xdg-open" (a link in the test's bin folder), it works as
//   print-argv into the file named by DYVEX_FAKE_OPEN_LOG.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Handle.h"
#include "platform/base/NamedMutex.h"
#include "platform/base/Registry.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"

namespace {

constexpr int kFailure = 64;

void Reply(const std::string& line)
{
    std::cout << line << std::endl; // flushed: the test waits for it
}

int RegistryWrite(const std::wstring& key, const std::wstring& prefix, int count)
{
    HKEY hkey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &hkey, nullptr) != ERROR_SUCCESS)
        return kFailure;
    Reply("ready");
    std::string line;
    if (!std::getline(std::cin, line) || line != "go")
        return kFailure;
    for (int i = 0; i < count; ++i) {
        std::wstring name = prefix + std::to_wstring(i);
        DWORD value = static_cast<DWORD>(i);
        if (RegSetValueExW(hkey, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) !=
            ERROR_SUCCESS)
            return kFailure + 1;
    }
    RegCloseKey(hkey);
    Reply("done");
    return 0;
}

int MutexShell(const std::wstring& name)
{
    HANDLE handle = nullptr;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string command = line.substr(0, line.find(' '));
        std::string argument = line.size() > command.size() ? line.substr(command.size() + 1) : std::string();
        if (command == "create" || command == "open") {
            if (handle)
                CloseHandle(handle);
            handle = command == "create" ? dyvex::CreateNamedMutex(name.c_str(), argument == "1" ? TRUE : FALSE)
                                         : dyvex::OpenNamedMutex(name.c_str());
            DWORD error = GetLastError();
            Reply(std::string(command == "create" ? "created " : "opened ") + (handle ? "1 " : "0 ") +
                  std::to_string(error));
        } else if (command == "wait") {
            DWORD result = WaitForSingleObject(handle, static_cast<DWORD>(std::stoul(argument)));
            Reply("waited " + std::to_string(result));
        } else if (command == "release") {
            BOOL ok = dyvex::ReleaseNamedMutex(handle);
            DWORD error = ok ? 0 : GetLastError();
            Reply(std::string("released ") + (ok ? "1 " : "0 ") + std::to_string(error));
        } else if (command == "close") {
            BOOL ok = handle ? CloseHandle(handle) : FALSE;
            handle = nullptr;
            Reply(std::string("closed ") + (ok ? "1" : "0"));
        } else {
            Reply("unknown");
        }
    }
    return 0;
}

int MutexTry(const std::wstring& name, DWORD milliseconds)
{
    HANDLE handle = dyvex::CreateNamedMutex(name.c_str(), FALSE);
    if (!handle)
        return kFailure;
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    DWORD result = WaitForSingleObject(handle, milliseconds);
    if (result != WAIT_OBJECT_0 && result != WAIT_TIMEOUT)
        return kFailure + 1;
    bool got = result == WAIT_OBJECT_0;
    if (got)
        dyvex::ReleaseNamedMutex(handle);
    CloseHandle(handle);
    return (got ? 1 : 0) | (existed ? 2 : 0);
}

int PrintArgv(const char* file, int count, char** args)
{
    // Written aside and renamed, so a test that only polls for the file never reads
    // half of it.
    std::string part = std::string(file) + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < count; ++i)
            out << args[i] << '\0';
        char cwd[4096];
        out << "cwd=" << (getcwd(cwd, sizeof cwd) ? cwd : "?") << '\0';
        if (!out.good())
            return kFailure;
    }
    return std::rename(part.c_str(), file) == 0 ? 0 : kFailure;
}

int WaitFile(const char* file)
{
    while (access(file, F_OK) != 0)
        usleep(2000);
    return 3;
}

std::wstring Wide(const char* text)
{
    return dyvex::Utf8ToWide(std::string(text));
}

} // namespace

int main(int argc, char** argv)
{
    std::string self = argv[0];
    if (self.substr(self.rfind('/') + 1) == "xdg-open") {
        const char* log = std::getenv("DYVEX_FAKE_OPEN_LOG");
        return log ? PrintArgv(log, argc - 1, argv + 1) : kFailure;
    }
    if (argc < 2)
        return kFailure;
    std::string command = argv[1];
    if (command == "print-argv" && argc >= 3)
        return PrintArgv(argv[2], argc - 3, argv + 3);
    if (command == "exit" && argc == 3)
        return std::atoi(argv[2]);
    if (command == "wait-file" && argc == 3)
        return WaitFile(argv[2]);
    if (command == "registry-write" && argc == 5)
        return RegistryWrite(Wide(argv[2]), Wide(argv[3]), std::atoi(argv[4]));
    if (command == "mutex" && argc == 3)
        return MutexShell(Wide(argv[2]));
    if (command == "mutex-try" && argc == 4)
        return MutexTry(Wide(argv[2]), static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    std::fprintf(stderr, "platform_test_peer: unknown command\n");
    return kFailure;
}

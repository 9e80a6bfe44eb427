/*
 * Starts child processes, reports how they ended, and translates command lines between one string
 * and separate arguments. CreateProcessW, ShellExecuteW and OpenWithDesktop work out a program and
 * its arguments and hand them to SpawnProcess, which starts the child and a detached thread that
 * waits for it. That thread stores the exit code under WaitLock and wakes waiters, so handles can
 * be waited on and GetExitCodeProcess reads the result. This process's own command line is read
 * once from /proc and kept for the rest of its life.
 */
#include "platform/base/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/KnownFolders.h"
#include "platform/base/LocalMem.h"
#include "platform/base/Paths.h"
#include "platform/base/WinError.h"

extern char** environ;

namespace {

// A child process. Its reaper thread waits for it and marks it ended, so every wait on
// the handle works through the ordinary kernel-object protocol.
class CProcessObject : public CKernelObject {
public:
    explicit CProcessObject(pid_t pid) : m_pid(pid) {}

    bool IsWaitable() const override { return true; }
    // A process stays signalled once it has ended.
    bool TryAcquireLocked() override { return m_ended; }

    void MarkEnded(DWORD exitCode)
    {
        {
            // Flag and code change together under the lock, so ExitCode cannot see one without the
            // other.
            std::lock_guard<std::mutex> guard(dyvex::WaitLock());
            m_ended = true;
            m_exitCode = exitCode;
        }
        // Waiters are woken after the flag is set; woken earlier they would find the process still
        // running and sleep on.
        dyvex::NotifyWaiters();
    }

    DWORD ExitCode() const
    {
        std::lock_guard<std::mutex> guard(dyvex::WaitLock());
        return m_ended ? m_exitCode : STILL_ACTIVE;
    }

    pid_t Pid() const { return m_pid; }

private:
    const pid_t m_pid;
    // Guarded by WaitLock; m_pid needs no lock because it never changes.
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

// The thread's copy of the pointer keeps the object alive until the child has ended, so closing
// the last handle neither stops the child nor leaves a zombie.
void StartReaper(const std::shared_ptr<CProcessObject>& process)
{
    std::thread([process] {
        int status = 0;
        pid_t done;
        do {
            done = waitpid(process->Pid(), &status, 0);
        } while (done < 0 && errno == EINTR);
        DWORD code = 1; // someone else reaped it: the status is lost
        if (done > 0) {
            // Exit status 3 gives 3; a child killed by signal 9 gives 128 + 9 = 137.
            if (WIFEXITED(status))
                code = static_cast<DWORD>(WEXITSTATUS(status));
            else if (WIFSIGNALED(status))
                code = 128u + static_cast<DWORD>(WTERMSIG(status));
        }
        // Reached even when waitpid failed, since waiters would otherwise block for good.
        process->MarkEnded(code);
    }).detach();
}

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

// One argument after the program name, from *p on; leaves p after it.
std::wstring ParseArgument(const wchar_t*& p)
{
    std::wstring arg;
    bool quoted = false;
    // A blank ends the argument only outside quotes, so a"b c"d is the single argument ab cd.
    while (*p && (quoted || !IsBlank(*p))) {
        if (*p == L'\\') {
            // Backslashes are special only in front of a quote: two of them and a quote give one
            // backslash and a quote that delimits, three give one backslash and a literal quote.
            // Elsewhere the run is copied as it stands, as in C:\dir.
            std::size_t count = 0;
            while (*p == L'\\') {
                ++count;
                ++p;
            }
            if (*p == L'"') {
                arg.append(count / 2, L'\\');
                // With an even count p stays on the quote, which the next pass handles like any
                // other.
                if (count % 2) {
                    arg += L'"';
                    ++p;
                }
            } else {
                arg.append(count, L'\\');
            }
            continue;
        }
        if (*p == L'"') {
            // A doubled quote inside quotes is one literal quote, and the quoting goes on.
            if (quoted && p[1] == L'"') {
                arg += L'"';
                p += 2;
                continue;
            }
            quoted = !quoted;
            ++p;
            continue;
        }
        arg += *p++;
    }
    return arg;
}

std::vector<std::wstring> SplitArguments(const wchar_t* p)
{
    std::vector<std::wstring> args;
    while (IsBlank(*p))
        ++p;
    // p is on a non-blank here, so each call consumes something and the loop ends; a bare pair of
    // quotes adds an empty argument.
    while (*p) {
        args.push_back(ParseArgument(p));
        while (IsBlank(*p))
            ++p;
    }
    return args;
}

// The program name: up to the next quote when quoted, else up to the first blank;
// backslashes are part of the name.
std::wstring ParseProgramName(const wchar_t*& p)
{
    std::wstring name;
    // Text right after the closing quote is left for the caller, where it begins the next
    // argument.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"')
            name += *p++;
        if (*p == L'"')
            ++p;
    } else {
        while (*p && !IsBlank(*p))
            name += *p++;
    }
    return name;
}

struct CommandLineState {
    std::vector<std::wstring> args;
    std::vector<wchar_t*> argv;
    std::wstring line;
};

CommandLineState* LoadCommandLine()
{
    auto* state = new CommandLineState; // lives as long as the process
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    // Arguments end with a zero byte each, and two in a row mean an empty argument, which is kept:
    // a, 0, 0, b, 0 gives three arguments.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        state->args.push_back(dyvex::PathFromNative(bytes.substr(start, end - start)).GetString());
        start = end + 1;
    }
    for (std::size_t i = 0; i < state->args.size(); ++i) {
        if (i)
            state->line += L' ';
        const std::wstring& arg = state->args[i];
        // The program name takes no escapes: it is only quoted when it has blanks.
        if (i == 0)
            state->line += arg.find_first_of(L" \t") == std::wstring::npos ? arg : L"\"" + arg + L"\"";
        else
            state->line += dyvex::QuoteCommandLineArgument(arg.c_str()).GetString();
    }
    // Waits until args is complete: growing the vector moves its strings, and the pointers would
    // dangle. For the same reason args must not change afterwards.
    for (std::wstring& arg : state->args)
        state->argv.push_back(arg.data());
    state->argv.push_back(nullptr);
    return state;
}

CommandLineState& CommandLine()
{
    // Built at the first call, so a static initialiser that runs before g_commandLineReady can
    // already ask for the command line.
    static CommandLineState* state = LoadCommandLine();
    return *state;
}

// Filled during the platform library's own initialisation, before the program's.
const bool g_commandLineReady = [] {
    CommandLineState& state = CommandLine();
    __wargc = static_cast<int>(state.args.size());
    __wargv = state.argv.data();
    return true;
}();

// An argument goes out as UTF-8 with the bytes of undecodable file names restored, as a
// path does, but unlike a path it keeps its backslashes.
std::string ArgumentToNative(const CString& argument)
{
    std::string out;
    const wchar_t* p = argument.GetString();
    for (;;) {
        const wchar_t* backslash = std::wcschr(p, L'\\');
        if (!backslash)
            break;
        out += dyvex::PathToNative(CString(p, static_cast<int>(backslash - p)));
        out += '\\';
        p = backslash + 1;
    }
    return out + dyvex::PathToNative(p);
}

std::vector<std::string> NativeStrings(const std::vector<CString>& strings)
{
    std::vector<std::string> out;
    out.reserve(strings.size());
    for (const CString& s : strings)
        out.push_back(ArgumentToNative(s));
    return out;
}

// The pointers are into the strings, which must stay alive and unchanged while the array is used.
std::vector<char*> PointerArray(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

std::vector<CString> ParseEnvironmentBlock(LPVOID block, bool wide)
{
    std::vector<CString> entries;
    // Entries follow one another, each ended by a zero, and an empty entry ends the block: A=1, 0,
    // B=2, 0, 0 gives two entries. The caller must make sure the block is not null.
    if (wide) {
        for (const wchar_t* p = static_cast<const wchar_t*>(block); *p; p += std::wcslen(p) + 1)
            entries.emplace_back(p);
    } else {
        for (const char* p = static_cast<const char*>(block); *p; p += std::strlen(p) + 1)
            entries.emplace_back(p);
    }
    return entries;
}

HINSTANCE ShellResult(INT_PTR value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

constexpr INT_PTR kShellSuccess = 42;

// Must run before another call changes the last error left by SpawnProcess.
INT_PTR ShellErrorFromLastError()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
        return SE_ERR_OOM;
    default:
        return SE_ERR_NOASSOC;
    }
}

// "scheme:..." with a scheme of at least two characters, as URLs are written.
bool LooksLikeUrl(const CString& text)
{
    int colon = text.Find(L':');
    // Find gives -1 without a colon, and a drive such as C: has it at index 1, so both are refused
    // here; mailto: has it at 6.
    if (colon < 2 || !std::iswalpha(static_cast<wint_t>(text[0])))
        return false;
    for (int i = 1; i < colon; ++i) {
        wchar_t ch = text[i];
        if (!(ch < 0x80 && (std::iswalnum(static_cast<wint_t>(ch)) || ch == L'+' || ch == L'-' || ch == L'.')))
            return false;
    }
    return true;
}

// The program file of a name without a separator, from PATH; empty when none is found.
CString FindOnPath(const CString& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return CString();
    std::string native = dyvex::PathToNative(name);
    std::string folders = path;
    std::size_t start = 0;
    // The <= lets an empty last entry count: with /bin: the second pass starts at 5, the length,
    // and tries the current folder.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + native;
        struct stat st;
        // Folders often carry the execute permission too, so the file type is tested as well.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return dyvex::PathFromNative(candidate);
        start = end + 1;
    }
    return CString();
}

bool HasSeparator(const CString& path)
{
    return path.FindOneOf(L"/\\") >= 0;
}

} // namespace

// Set by constant initialisation, which comes before g_commandLineReady runs, so these values
// cannot overwrite what it stores.
int __wargc = 0;
wchar_t** __wargv = nullptr;

namespace dyvex {

std::vector<CString> SplitCommandLineArguments(LPCWSTR parameters)
{
    std::vector<CString> out;
    if (!parameters)
        return out;
    for (std::wstring& arg : SplitArguments(parameters))
        out.emplace_back(arg.c_str());
    return out;
}

CString QuoteCommandLineArgument(const CString& argument)
{
    // An empty argument needs quotes or it would vanish from the line. Backslashes alone need
    // none, as ParseArgument copies them unless a quote follows.
    if (!argument.IsEmpty() && argument.FindOneOf(L" \t\n\v\"") < 0)
        return argument;
    std::wstring out = L"\"";
    const wchar_t* p = argument.GetString();
    while (*p) {
        std::size_t backslashes = 0;
        while (*p == L'\\') {
            ++backslashes;
            ++p;
        }
        if (*p == L'\0') {
            out.append(backslashes * 2, L'\\'); // the closing quote must stay a quote
            break;
        }
        // One backslash and a quote go out as 1 * 2 + 1 = 3 backslashes and a quote; ParseArgument
        // reads 3 / 2 = 1 backslash and, the count being odd, a literal quote.
        if (*p == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
            out += L'"';
        } else {
            out.append(backslashes, L'\\');
            out += *p;
        }
        ++p;
    }
    out += L'"';
    return CString(out.c_str());
}

HANDLE SpawnProcess(const std::vector<CString>& argv, const SpawnOptions& options, DWORD* processId)
{
    if (argv.empty() || argv[0].IsEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::string> args = NativeStrings(argv);
    std::vector<char*> argPointers = PointerArray(args);
    std::vector<std::string> env;
    std::vector<char*> envPointers;
    // A null environment hands on this process's own; an empty list gives the child an empty one.
    if (options.environment) {
        env = NativeStrings(*options.environment);
        envPointers = PointerArray(env);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string folder;
    // The folder changes in the child only, before the program is run, so a relative program path
    // would be looked up from the new folder.
    if (!options.workingFolder.IsEmpty()) {
        folder = PathToNative(options.workingFolder);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    // Standard input, output and error, descriptors 0 to 2, stay shared either way.
    if (!options.inheritHandles)
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The child starts with the usual signal handling, whatever this process ignores
    // or blocks (tests ignore SIGPIPE, for one).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    // Without these flags the two signal sets above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    char** envp = options.environment ? envPointers.data() : environ;
    std::string file = PathToNative(options.programFile.IsEmpty() ? argv[0] : options.programFile);
    bool search = file.find('/') == std::string::npos;
    int rc = search ? posix_spawnp(&pid, file.c_str(), &actions, &attributes, argPointers.data(), envp)
                    : posix_spawn(&pid, file.c_str(), &actions, &attributes, argPointers.data(), envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno.
    if (rc != 0) {
        SetLastError(ErrorFromErrno(rc, true));
        if (rc == ENOENT)
            SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto process = std::make_shared<CProcessObject>(pid);
    // A child that has already ended stays a zombie until it is waited for, so its exit code is
    // not missed.
    StartReaper(process);
    if (processId)
        *processId = static_cast<DWORD>(pid);
    SetLastError(ERROR_SUCCESS);
    return RegisterKernelObject(process);
}

bool OpenWithDesktop(const CString& target)
{
    if (target.IsEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A relative name starting with "-" would read as an option of the opener.
    CString argument = target[0] == L'-' ? L"./" + target : target;
    // Success means only that the opener started; whether it could open the target is not checked.
    HANDLE process = SpawnProcess({CString(L"xdg-open"), argument});
    if (!process)
        return false;
    CloseHandle(process); // the reaper collects it
    return true;
}

} // namespace dyvex

LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs)
{
    if (!pNumArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> args;
    if (!lpCmdLine || !*lpCmdLine) {
        args.push_back(dyvex::GetExePath().GetString());
    } else {
        const wchar_t* p = lpCmdLine;
        args.push_back(ParseProgramName(p));
        for (std::wstring& arg : SplitArguments(p))
            args.push_back(std::move(arg));
    }

    // The pointer table and the text share one block, so the caller frees everything with one
    // call. For ab and c with 8-byte pointers and 4-byte characters the table takes (2 + 1) * 8 =
    // 24 bytes and the text (3 + 2) * 4 = 20.
    std::size_t pointerBytes = (args.size() + 1) * sizeof(LPWSTR);
    std::size_t textChars = 0;
    for (const std::wstring& arg : args)
        textChars += arg.size() + 1;
    auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, pointerBytes + textChars * sizeof(wchar_t)));
    if (!block)
        return nullptr;
    auto** pointers = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<wchar_t*>(block + pointerBytes);
    for (std::size_t i = 0; i < args.size(); ++i) {
        pointers[i] = text;
        std::wmemcpy(text, args[i].c_str(), args[i].size() + 1);
        text += args[i].size() + 1;
    }
    pointers[args.size()] = nullptr;
    *pNumArgs = static_cast<int>(args.size());
    return pointers;
}

LPWSTR GetCommandLineW()
{
    // Each call returns the same writable buffer, which the caller must not free.
    return CommandLine().line.data();
}

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW, LPPROCESS_INFORMATION lpProcessInformation)
{
    // posix_spawn starts the child at once, so a suspended start is refused rather than ignored.
    if (dwCreationFlags & CREATE_SUSPENDED) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::vector<CString> argv;
    if (lpCommandLine && *lpCommandLine) {
        const wchar_t* p = lpCommandLine;
        argv.emplace_back(ParseProgramName(p).c_str());
        for (std::wstring& arg : SplitArguments(p))
            argv.emplace_back(arg.c_str());
    }
    CString program;
    if (lpApplicationName && *lpApplicationName)
        program = lpApplicationName;
    else if (!argv.empty())
        program = argv[0];
    if (program.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (argv.empty())
        argv.push_back(program);

    // The child sees the command line's own first argument, whatever file runs.
    CString programFile = program;
    // A bare name is resolved from PATH now; the result contains a slash, so SpawnProcess does not
    // search again.
    if (!HasSeparator(programFile)) {
        programFile = FindOnPath(program);
        if (programFile.IsEmpty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    }

    dyvex::SpawnOptions options;
    std::vector<CString> environment;
    if (lpEnvironment) {
        environment = ParseEnvironmentBlock(lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
        // options only points at the list, so environment has to outlive the SpawnProcess call.
        options.environment = &environment;
    }
    if (lpCurrentDirectory)
        options.workingFolder = lpCurrentDirectory;
    options.inheritHandles = bInheritHandles != FALSE;
    // The child changes folder before it runs the file, so a relative program path is
    // made absolute from this process's folder first.
    if (programFile[0] != L'/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            programFile = dyvex::JoinPath(dyvex::PathFromNative(cwd), programFile);
    }
    options.programFile = programFile;
    DWORD pid = 0;
    HANDLE process = dyvex::SpawnProcess(argv, options, &pid);
    if (!process)
        return FALSE;
    if (lpProcessInformation) {
        lpProcessInformation->hProcess = process;
        // Process and thread handle are two handles to the same object: waiting on either waits
        // for the process, and each has to be closed.
        auto object = dyvex::LookupKernelObject(process);
        lpProcessInformation->hThread = dyvex::RegisterKernelObject(object);
        lpProcessInformation->dwProcessId = pid;
        lpProcessInformation->dwThreadId = pid;
    } else {
        CloseHandle(process);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    auto process = dyvex::LookupKernelObjectAs<CProcessObject>(hProcess);
    if (!process || !lpExitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = process->ExitCode();
    return TRUE;
}

DWORD GetProcessId(HANDLE Process)
{
    auto process = dyvex::LookupKernelObjectAs<CProcessObject>(Process);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(process->Pid());
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

// Tries the target as an existing file first, then as a URL, then as a bare name on PATH. An
// executable file is run when the verb is open; other targets go to the desktop's opener.
HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory, INT)
{
    CString verb = lpOperation ? lpOperation : L"";
    if (verb.IsEmpty())
        verb = L"open";
    if (verb.CompareNoCase(L"open") != 0 && verb.CompareNoCase(L"explore") != 0)
        return ShellResult(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile)
        return ShellResult(SE_ERR_FNF);

    CString file = lpFile;
    CString folder = lpDirectory ? lpDirectory : L"";
    CString path = file;
    if (!folder.IsEmpty() && file[0] != L'/' && !LooksLikeUrl(file))
        path = dyvex::JoinPath(folder, file);

    struct stat st;
    std::string native = dyvex::PathToNative(path);
    // Tested before the URL check, so an existing file named ab:c is opened as a file.
    bool exists = stat(native.c_str(), &st) == 0;
    if (!exists && LooksLikeUrl(file))
        return ShellResult(dyvex::OpenWithDesktop(file) ? kShellSuccess : SE_ERR_NOASSOC);
    if (!exists && !HasSeparator(file)) {
        CString onPath = FindOnPath(file);
        if (onPath.IsEmpty())
            return ShellResult(SE_ERR_FNF);
        path = onPath;
        native = dyvex::PathToNative(path);
        // Refreshes st, which the program test below reads.
        exists = stat(native.c_str(), &st) == 0;
    }
    if (!exists)
        return ShellResult(SE_ERR_FNF);

    // The explore verb never runs a program, and a folder fails S_ISREG despite its execute
    // permission.
    bool program = S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0 && verb.CompareNoCase(L"open") == 0;
    if (!program)
        return ShellResult(dyvex::OpenWithDesktop(path) ? kShellSuccess : SE_ERR_NOASSOC);

    std::vector<CString> argv{path};
    // Null parameters give an empty list, so path is then the only argument.
    for (CString& arg : dyvex::SplitCommandLineArguments(lpParameters))
        argv.push_back(arg);
    dyvex::SpawnOptions options;
    options.workingFolder = folder;
    HANDLE process = dyvex::SpawnProcess(argv, options);
    if (!process)
        return ShellResult(ShellErrorFromLastError());
    CloseHandle(process);
    return ShellResult(kShellSuccess);
}

// Starting programs and the process's own command line.
//
// A program is always started with an argument vector handed straight to it
// (posix_spawn); no shell ever parses a command line, so spaces, quotes and "$" in an
// argument arrive exactly as given. A Windows-style command line is split into that
// vector by the CommandLineToArgvW rules.
//
// A process handle lives in the kernel-object table and is signalled when the process
// ends; the exit code is then read with GetExitCodeProcess. Program files are named as
// they are on disk: nothing appends or guesses a suffix such as ".exe".
#pragma once

#include <vector>

#include "platform/base/Handle.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#define CREATE_SUSPENDED 0x00000004
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_DEFAULT_ERROR_MODE 0x04000000
#define CREATE_NO_WINDOW 0x08000000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

#ifndef SW_HIDE
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#endif

// ShellExecuteW's failures (a result of 32 or less).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

typedef struct _STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;
typedef STARTUPINFOW STARTUPINFO;
typedef LPSTARTUPINFOW LPSTARTUPINFO;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// The program is lpApplicationName when given, else the first argument of the command
// line; a name without a separator is looked up on PATH. The command line is split by
// the CommandLineToArgvW rules into the new program's argv (argv[0] included; with only
// an application name, argv is that name alone).
//
// lpEnvironment, when given, is a block of "name=value" strings each ended by a NUL and
// the whole by another NUL; wide with CREATE_UNICODE_ENVIRONMENT, ANSI otherwise.
// Without bInheritHandles only the standard input, output and error reach the child.
// Security attributes, the window and console flags and STARTUPINFOW are accepted and
// ignored (standard handles are inherited from this process). CREATE_SUSPENDED is not
// supported (ERROR_NOT_SUPPORTED): nothing here can start a suspended program later.
// pi.hThread is a second handle to the process (close both).
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
// STILL_ACTIVE while the process runs; afterwards its exit status, or 128 + the signal
// number for a process that a signal ended.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
DWORD GetProcessId(HANDLE Process);
DWORD GetCurrentProcessId();

// Splits a command line by the documented rules: arguments are separated by blanks and
// tabs; a double quote starts or ends a quoted part, in which blanks belong to the
// argument; 2n backslashes before a quote give n backslashes and the quote keeps its
// meaning, 2n+1 give n backslashes and a literal quote; other backslashes are literal;
// inside a quoted part, two quotes in a row give one literal quote. The first argument
// (the program) ends at the first blank, or, when it starts with a quote, at the next
// quote, and takes backslashes literally. An empty line gives the program's own path.
// The array is one block, freed with LocalFree.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

// This process's arguments as a command line that CommandLineToArgvW splits back into
// the same argv, built once from /proc/self/cmdline (file-name bytes decoded as paths).
LPWSTR GetCommandLineW();
extern int __wargc;
extern wchar_t** __wargv;

// Opens a file, folder or URL with the desktop's handler ("open", "explore" or no verb),
// or runs a program file with lpParameters split by the CommandLineToArgvW rules and
// lpDirectory as its working folder. More than 32 means success; otherwise SE_ERR_FNF
// (a missing file), SE_ERR_ACCESSDENIED, or SE_ERR_NOASSOC (an unknown verb, or no
// desktop handler). The show command is ignored.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);

namespace dyvex {

struct SpawnOptions {
    // The file to run when it is not argv[0] (which the child then still receives).
    CString programFile;
    // Replaces the whole environment when set ("name=value" entries).
    const std::vector<CString>* environment = nullptr;
    // The child's working folder; empty keeps this process's.
    CString workingFolder;
    // Keep descriptors above 2 that are not close-on-exec (CreateProcessW's
    // bInheritHandles); by default the child gets only its standard three.
    bool inheritHandles = false;
};

// Starts argv[0] or options.programFile (looked up on PATH when it has no "/") with exactly these arguments.
// Returns a waitable process handle, or null with the last error set
// (ERROR_FILE_NOT_FOUND for a missing program, ERROR_ACCESS_DENIED, …).
HANDLE SpawnProcess(const std::vector<CString>& argv, const SpawnOptions& options = {}, DWORD* processId = nullptr);

// The arguments of a parameter string (no program name first), by the same rules.
std::vector<CString> SplitCommandLineArguments(LPCWSTR parameters);
// Quotes one argument so that CommandLineToArgvW reads it back unchanged.
CString QuoteCommandLineArgument(const CString& argument);

// Hands a file, folder or URL to the desktop's handler (xdg-open, with the target as
// its one argument). False with the last error set when it cannot be started.
bool OpenWithDesktop(const CString& target);

} // namespace dyvex

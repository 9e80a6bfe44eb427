// The opening request of one start: the command line parsed into the record that every
// instance hands its main frame, and the checks a receiver makes before it trusts a
// record that came from another process.
//
// Window-free: the parse reads the options it needs through TCommandLineSettings and
// asks its questions through the message-box hooks, so it runs in tests and in
// unattended runs alike.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// The record in memory. Across processes it travels as exactly kBytes bytes: five path
// fields of 260 UTF-16LE units each, then the four flag bytes (ToBytes / FromBytes).
struct TCommandLineRecord {
    static constexpr std::size_t kPathUnits = 260;   // a field, its terminating NUL included
    static constexpr std::size_t kPathBytes = kPathUnits * 2;
    static constexpr std::size_t kFieldCount = 5;
    static constexpr std::size_t kBytes = kFieldCount * kPathBytes + 4;

    enum Field { BaseOrLeft = 0, TheirOrRight = 1, Mine = 2, Merged = 3, UnifiedDiff = 4 };

    CString BaseOrLeftPath;
    CString TheirOrRightPath;
    CString MinePath;
    CString MergedPath;
    CString UnifiedDiffPath;
    BYTE AddToHistory = 0;
    BYTE CompareToClipboard = 0;
    BYTE Automation = 0;
    BYTE OutputUnifiedDiff = 0;

    void Clear();
    CString& Path(Field field);
    const CString& Path(Field field) const;

    // Whether the path fits its field: at most kPathUnits - 1 UTF-16 units and no NUL.
    static bool FitsField(const CString& path);
    // The exchange bytes. Every path must fit (FitsField); one that does not is never
    // cut: the result is then empty.
    std::vector<BYTE> ToBytes() const;
    // Reads a record that came from elsewhere. False (and the record cleared) unless the
    // block is exactly kBytes long, every field is terminated inside its 260 units and
    // every flag byte is 0 or 1: a malformed record must open nothing.
    static bool FromBytes(const void* data, std::size_t size, TCommandLineRecord& record);
};
static_assert(TCommandLineRecord::kBytes == 2604, "the hand-over record is 2604 bytes");

// Whether a request that another instance handed over may be carried out. A second
// instance never hands over an automation run (it runs on its own), so a record that
// asks for one did not come from our own command line.
bool IsAcceptableHandOver(const TCommandLineRecord& record);

// The options and services the parse reads.
struct TCommandLineSettings {
    bool backupLeftFile = false;       // "BackupLeftFileCommandLine"
    bool backupLeftFileTfs = false;    // "BackupLeftFileCommandLineTFS"
    // The question about equal or binary-equal inputs (true: go on). Unset: go on.
    std::function<bool(const CString& left, const CString& right)> promptIdenticalInputs;
    // Turns a relative path into an absolute one; unset, paths stay as given.
    std::function<CString(const CString& path)> makeAbsolute;
    // Whether a file or folder of that name exists; unset, the file system is asked.
    std::function<bool(const CString& path)> pathExists;
    // Only reads what the arguments ask for: no backup copy of the left file is made
    // (the start-up's look at where a request goes before the real parse).
    bool lookOnly = false;
};

// The outcome of a parse. Refused carries the message to show (and to write to
// standard error); Declined means the user chose not to go on (nothing more to say).
struct TCommandLineParse {
    enum Result { Accepted, Refused, Declined };
    Result result = Accepted;
    CString message;
    TCommandLineRecord record;
    bool backupRequested = false; // "-bk" given
    CString backupCopy;           // the copy that replaced the left path, when one was made
};

// The three refusals of an invalid combination of options.
extern const wchar_t* const kAutomationNeedsOutput;
extern const wchar_t* const kDiffFileNeedsOutput;
extern const wchar_t* const kAutomationNeedsTwoPaths;
// A report named like the run's log, which is written beside it.
extern const wchar_t* const kDiffFileIsTheLog;

// Parses the arguments (the program's name first, as in argv).
TCommandLineParse ParseCommandLine(const std::vector<CString>& args, const TCommandLineSettings& settings);

// The refusal text for a path longer than its field allows.
CString FormatPathTooLong(const CString& path);

// Whether the arguments ask for an automation run, by the same option names the parse
// reads; the start-up needs to know before anything else is made.
bool ArgumentsAskForAutomation(const std::vector<CString>& args);

// The arguments of a start from argv (UTF-8 on the command line).
std::vector<CString> ArgumentsFromArgv(int argc, char** argv);
// A path made absolute against the current folder (unchanged when it is already).
CString MakeAbsolutePath(const CString& path);

// Whether a request runs in a process of its own, never handed to a running instance:
// an automation run, and a three-way merge into a named output file, whose starter (a
// version-control merge tool) waits for this process's exit status to learn whether the
// result was saved.
bool RunsInItsOwnProcess(const TCommandLineRecord& record);

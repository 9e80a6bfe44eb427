// The state of a unified-diff run (from the command line or a report command): whether
// messages are logged instead of shown, whether the program ends with the run, the
// report file and its log "dvxp_unified_diff_log.txt".
//
// Window-free: the main frame owns one and drives it; AppMessageBox (settings/
// AppServices.h) reads what Publish hands it.
#pragma once

#include "app/CommandLine.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

inline constexpr const wchar_t* UNIFIED_DIFF_LOG_NAME = L"dvxp_unified_diff_log.txt";

// The log's place: the report's folder and the log's name; the bare name when the
// report path has no folder part.
CString UnifiedDiffLogPathFor(const CString& reportPath);
// Creates the log new (an existing one is truncated) with its first line
// "Log for generating unified diff in file %s:", UTF-16LE without byte-order mark.
bool CreateUnifiedDiffLog(const CString& logPath, const CString& reportPath);
// A new report name in the private temporary folder: "unified_diff", two numbers and
// ".html" (format 0) or ".txt". Kept after the run: it is the run's result. Empty when
// no name could be made.
CString MakeDefaultReportName(int format);

// The frame of a report file, as the report writer makes it (its encoding by kind, the
// HTML head and tail); the writer installs it at start. Each answers whether it went
// through.
class IReportFileFrame {
public:
    virtual ~IReportFileFrame() = default;
    virtual bool Begin(const CString& path, int format, bool useColor) = 0;
    virtual bool End(const CString& path, int format) = 0;
};
void SetReportFileFrame(IReportFileFrame* frame);

// The frame of a report file around what the writers append. BeginReportFile creates
// the file new; EndReportFile closes the frame. Without an installed frame the file gets
// the UTF-16LE byte-order mark and nothing more. A file that cannot be made or reopened
// says "Cannot open temp file %s." through AppMessageBox (so a run logs it) and gives
// false.
bool BeginReportFile(const CString& path, int format, bool useColor);
// A report made of unified diffs only (a folder's): created new and empty, plain UTF-8
// without a byte-order mark, which the patch tools read. Says why it failed as above.
bool BeginPlainReportFile(const CString& path);
// The report of a run whose writer replaces the whole file at once (written to a
// temporary file beside it and renamed over it) and that removes the report when it
// fails: only checks that the report can be made, creating it when missing, and leaves
// an old one as it is, since the rename replaces every byte of it. Says why it failed
// as above.
bool BeginReplacedReportFile(const CString& path);
bool EndReportFile(const CString& path, int format);

// The report would be written over what it compares: it names one of the inputs (the
// same path, a link to it or another name of it) or lies inside an input folder, where
// it would overwrite a compared file or become part of the compare itself.
bool ReportPathIsAnInput(const CString& report, const CString& left, const CString& right);
// Whether both inputs can be read through without waiting: a pipe, a socket or a device
// (other than the empty one, /dev/null) is read once, or waits for its writer, and would
// come out of the compare as an empty file. Says which input through AppMessageBox
// ("Cannot compare %s: it is not a regular file.") and gives false.
bool InputsCanBeReadThrough(const CString& left, const CString& right);
// Removes the report of a run that failed: what it holds then (a bare byte-order mark,
// a diff cut short) is no diff, and a script that reads it without looking at the exit
// status would take it for one.
void RemoveFailedReport(const CString& report);

class CUnifiedDiffRun {
public:
    BYTE UnifiedDiffOutputMode = 0;
    BYTE CloseWhenDone = 0;
    BYTE UnifiedDiffNameGiven = 0;
    BYTE UnifiedDiffWriterFlag = 0;
    int UnifiedDiffFormat = 0;
    CString UnifiedDiffFileName;
    CString UnifiedDiffLogPath;

    // A new opening request: the last one's output mode and close end here.
    void BeginRequest();
    // The two-way road of a request: takes its output and automation flags; a report
    // name it gives becomes the file name with a log beside it. A run without a name
    // gets the default name of the format, and its log, so that it still writes
    // somewhere and can be followed.
    void StartTwoWay(const TCommandLineRecord& record, int defaultFormat);
    // Opens a new log next to the report; the path stays set when it cannot be made,
    // and later messages try to append to it.
    void OpenUnifiedDiffLog(const CString& reportPath);
    // Back to idle: everything cleared and the message box shown again.
    void End();

    bool IsOutputMode() const { return UnifiedDiffOutputMode != 0; }
    // Hands the state to AppMessageBox.
    void Publish() const;
};

#include "app/UnattendedFileDiff.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/CompareServices.h"
#include "app/IdenticalInputs.h"
#include "app/LanguageSettings.h"
#include "app/UnattendedResponder.h"
#include "app/UnifiedDiffRun.h"
#include "compare/CodeMergeDoc.h"
#include "compare/CompareFrameServices.h"
#include "compare/FileReport.h"
#include "compare/FileReportDocumentSource.h"
#include "platform/base/Paths.h"
#include "platform/base/Utf16.h"
#include "settings/AppPaths.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "text/TextBufferServices.h"

namespace {

// Nobody is asked about mixed line endings in a unified-diff run: the file is compared
// as it is.
class CKeepLineEnds : public ILineEndWarning {
public:
    int AskToNormalize(const CString&, int, TLineEndStyle detected, TLineEndStyle& chosen) override
    {
        chosen = detected;
        return 2;
    }
};

// The frame of the one compare of the run: no window, no panes, no status bar; the
// language of the inputs from the program's language settings.
class CUnattendedCompareFrame : public ICompareFrameServices {
public:
    explicit CUnattendedCompareFrame(CLanguageSettings& languages) : m_languages(languages) {}

    IMergeView* GetActiveMergeView() override { return nullptr; }
    bool IsEditAllowed() override { return false; }
    int GetStatusValue(UINT) override { return 0; }
    void SetStatusValue(UINT, int) override {}
    void ResetPanes(bool) override {}
    void ActivateDocument(CBaseMergeDoc*) override {}
    void DetachFunctionView(CBaseMergeDoc*) override {}
    void ShowDocInFunctionView(CBaseMergeDoc*) override {}
    bool IsUnifiedDiffOutputMode() override { return true; }
    bool GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& record) override
    {
        return m_languages.GetCommonFileType(left, right, record);
    }
    bool HasSeveralFileCompares() override { return false; }
    IOverviewBar* GetOverviewBar() override { return nullptr; }
    void ClearPairItemMaps() override {}
    void NotifyPair(TPairNotice, CObjectPair*, bool) override {}
    void RefreshDiffmarkPane() override {}
    bool SaveSideCommand(bool) override { return false; }
    bool AskWhichToSave(bool, bool, bool, bool&, bool&) override { return false; }
    bool IsGoingToNextFile() override { return false; }
    bool HasNextDiffFile() override { return false; }
    void GoToNextDiffFile() override {}
    void PostCloseAtEndOfBlocks() override {}

private:
    CLanguageSettings& m_languages;
};

// The compare services, as the windowed start installs them, for the length of the run.
class CUnattendedServices {
public:
    CUnattendedServices(CAppPaths& paths, CAppSettings& settings)
    {
        InstallCompareServices(paths, settings, std::make_unique<CKeepLineEnds>(), m_services);
    }
    ~CUnattendedServices() { RemoveCompareServices(m_services); }
    CUnattendedServices(const CUnattendedServices&) = delete;
    CUnattendedServices& operator=(const CUnattendedServices&) = delete;

    CLanguageSettings& Languages() { return *m_services.languageSettings; }

private:
    TCompareServices m_services;
};

// The compare of a large pair is millions of small blocks (lines, hashes, rows, pairs).
// Once the report is written and closed nothing reads them again, and freeing them one
// by one costs more than writing the report: the process leaves them to the system,
// which takes the whole heap back when the process ends a moment later. The document
// is detached from everything that outlives it first. A sanitizer build frees it, so
// that the leak check still sees every other allocation.
void LeaveToTheSystem(std::unique_ptr<CCodeMergeDoc> doc)
{
    doc->SetFrame(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    doc.reset();
#else
    static_cast<void>(doc.release());
#endif
}

TCommandLineSettings ParseSettings(const CAppSettings* settings, bool lookOnly)
{
    TCommandLineSettings options;
    if (settings) {
        options.backupLeftFile = settings->BackupLeftFileCommandLine != 0;
        options.backupLeftFileTfs = settings->BackupLeftFileCommandLineTFS != 0;
    }
    options.makeAbsolute = &MakeAbsolutePath;
    options.lookOnly = lookOnly;
    return options;
}

// The compare of the two files and its diff, as the file-compare window does it for a
// unified-diff request: false when the inputs could not be compared.
bool CompareAndWrite(const CString& left, const CString& right, CAppSettings& settings, CUnattendedServices& services,
                     CUnifiedDiffRun& run, bool& written)
{
    CString leftPath = left, rightPath = right;
    TCompareKind kind = kCompareNone;
    if (!ValidateComparePaths(leftPath, rightPath, kind, nullptr, nullptr))
        return false;
    CUnattendedCompareFrame frame(services.Languages());
    auto doc = std::make_unique<CCodeMergeDoc>();
    doc->SetFrame(&frame);
    // No window shows it: the report reads the laid-out rows, without screen lines.
    doc->SetLayoutWithoutScreenLines(true);
    const TLanguageRecord* language = nullptr;
    if (settings.AllowUsecodeMode)
        frame.GetCommonFileType(leftPath, rightPath, language);
    if (!doc->OpenDocs(leftPath, rightPath, language, true)) {
        doc->SetFrame(nullptr);
        return false;
    }
    // A binary file is refused as the windowed start refuses it: each side holds the one
    // line that says so, and the diff would call two different files identical.
    if (doc->GetLeftBuffer()->IsBinary() || doc->GetRightBuffer()->IsBinary()) {
        dyvex::AppMessageBox(L"The version doesn't support binary comparison, please wait for updated version.", MB_OK);
        LeaveToTheSystem(std::move(doc));
        return false;
    }
    if (settings.GeneralJumpToFirstDiff && doc->HasDiffPairs())
        doc->SetCurrentBlock(0, 0, true, true);
    {
        CDocumentReportSource source(*doc);
        written = WriteUnifiedDiffFile(&source, run.UnifiedDiffFileName);
    }
    LeaveToTheSystem(std::move(doc));
    return true;
}

} // namespace

bool IsUnattendedFileDiff(const std::vector<CString>& args, long long* inputBytes)
{
    if (inputBytes)
        *inputBytes = 0;
    if (!ArgumentsAskForAutomation(args))
        return false;
    const TCommandLineParse look = ParseCommandLine(args, ParseSettings(nullptr, true));
    const TCommandLineRecord& r = look.record;
    const bool windowless = look.result == TCommandLineParse::Accepted && r.Automation && r.OutputUnifiedDiff &&
                            !r.AddToHistory && !r.CompareToClipboard && r.MinePath.IsEmpty() &&
                            r.MergedPath.IsEmpty() && !r.BaseOrLeftPath.IsEmpty() && !r.TheirOrRightPath.IsEmpty() &&
                            GetPathType(r.BaseOrLeftPath) != 1 && GetPathType(r.TheirOrRightPath) != 1;
    if (windowless && inputBytes) {
        for (const CString* path : {&r.BaseOrLeftPath, &r.TheirOrRightPath}) {
            struct stat info {};
            if (::stat(dyvex::PathToNative(*path).c_str(), &info) == 0 && S_ISREG(info.st_mode))
                *inputBytes += static_cast<long long>(info.st_size);
        }
    }
    return windowless;
}

int RunUnattendedFileDiff(const std::vector<CString>& args)
{
    CAppPaths paths;
    CAppSettings settings(&paths);
    // The run only reads the options. A save would also write them away partly: the
    // keyboard shortcuts are written from the command list, which only the windows
    // build. Without a path the options file stays as it is.
    settings.SetSettingsFilePath(CString());
    CUnattendedServices services(paths, settings);
    CUnattendedResponder responder;
    dyvex::ScopedResponder answers(responder);
    // The temporary names draw from the standard generator.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    const TCommandLineParse parse = ParseCommandLine(args, ParseSettings(&settings, false));
    if (parse.result == TCommandLineParse::Refused) {
        std::string text = dyvex::ToUtf8(std::wstring(parse.message.GetString(), parse.message.GetLength()));
        std::fprintf(stderr, "Dyvex: %s\n", text.c_str());
        return 2;
    }
    if (parse.result != TCommandLineParse::Accepted)
        return 1;
    const TCommandLineRecord& record = parse.record;
    CString left = record.BaseOrLeftPath, right = record.TheirOrRightPath;
    left.Trim();
    right.Trim();

    CUnifiedDiffRun run;
    run.BeginRequest();
    run.StartTwoWay(record, settings.ReportFileFormat);
    run.UnifiedDiffFormat = settings.ReportFileFormat;
    run.UnifiedDiffWriterFlag = 0;
    bool begun = false, opened = false, written = false;
    // The report must be one that can be made before the compare reads its inputs, and
    // never one of them. It is not emptied first: the writer renames the whole new
    // report over it, and a failed run removes it below, so no byte of an earlier
    // report is left either way.
    const bool overInput = ReportPathIsAnInput(run.UnifiedDiffFileName, left, right);
    if (overInput)
        dyvex::AppMessageBox(L"The unified diff file is one of the files to compare.", MB_OK);
    if (!overInput && !run.UnifiedDiffFileName.IsEmpty() && BeginReplacedReportFile(run.UnifiedDiffFileName)) {
        begun = true;
        // The question about equal inputs is never asked of a request from the command line.
        const int prompt = settings.promptIdenticalFile;
        settings.promptIdenticalFile = 0;
        opened = CompareAndWrite(left, right, settings, services, run, written);
        settings.promptIdenticalFile = prompt;
    }
    int status = 0;
    if (!opened) {
        // A report that could not be made, or was refused, has said why: the inputs were
        // never read.
        dyvex::AppMessageBox(begun ? L"Failed to write the unified diff: the inputs could not be compared."
                                   : L"Failed to write the unified diff.",
                             MB_OK);
        status = 1;
    } else {
        // No frame closes the report (EndReportFile): the run writes no HTML head or tail,
        // and the writer's rename has put the whole report in place, so reopening it
        // would only find it there.
        if (!written)
            dyvex::AppMessageBox(L"Failed to write the unified diff.", MB_OK);
        status = written ? 0 : 1;
    }
    // A failed run leaves no report behind; the log beside it says what went wrong.
    if (status != 0 && begun)
        RemoveFailedReport(run.UnifiedDiffFileName);
    run.End();
    return status;
}

// The state of an unattended unified-diff run: where its log goes, what the log holds,
// and that the message box answers for nobody only while the run lasts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/UnifiedDiffRun.h"
#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"
#include "settings/AppServices.h"
#include "settings/FileHelpers.h"

namespace {

// Reads in binary, so UTF-16 bytes and CR LF pairs compare exactly as they lie on disk. A file
// that cannot be opened also gives an empty string, so an empty result alone does not prove that
// the file exists.
std::string ReadAll(const CString& path)
{
    std::ifstream in(dyvex::PathToNative(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The false asks for no byte-order mark, which is how the log is expected; the report further down
// is compared with true, its mark included.
std::string Utf16(const std::wstring& text)
{
    return dyvex::ToUtf16LE(text, false);
}

// Only the part after the last slash is exchanged for the fixed log name. "/out/d/report.txt"
// keeps "/out/d/", "/report.txt" keeps the root slash, and a bare "report.txt" yields a bare log
// name.
TEST(UnifiedDiffRun, TheLogLiesBesideTheReport)
{
    EXPECT_EQ(UnifiedDiffLogPathFor(L"/out/d/report.txt"), CString(L"/out/d/dvxp_unified_diff_log.txt"));
    EXPECT_EQ(UnifiedDiffLogPathFor(L"report.txt"), CString(L"dvxp_unified_diff_log.txt"));
    EXPECT_EQ(UnifiedDiffLogPathFor(L"/report.txt"), CString(L"/dvxp_unified_diff_log.txt"));
}

// The log of an earlier run, whatever its length, gives way to the new first line
// alone; a link planted where the log goes is not followed.
TEST(UnifiedDiffRun, ANewLogReplacesWhatTheLastRunLeft)
{
    const CString folder = dyvex::GetPrivateTempFolder();
    const CString log = folder + L"dvxp_unified_diff_log.txt";
    const CString report = L"/out/report.diff";
    const std::string first = Utf16(L"Log for generating unified diff in file /out/report.diff:\r\n");
    // The lengths matter: a log of 4096 characters would leave a tail of x behind if it were
    // overwritten without being cut, and the row that already holds the first line would hold it
    // twice if the new one were appended.
    const struct {
        const char* name;
        bool exists;
        std::string before;
    } cases[] = {
        {"no log yet", false, ""},
        {"a longer log", true, std::string(4096, 'x')},
        {"a shorter log", true, "old"},
        {"an empty log", true, ""},
        {"the same log", true, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts without the file, because the log made by the round before would
        // otherwise still be there for the "no log yet" kind of case.
        std::remove(dyvex::PathToNative(log).c_str());
        if (c.exists)
            std::ofstream(dyvex::PathToNative(log), std::ios::binary) << c.before;
        ASSERT_TRUE(CreateUnifiedDiffLog(log, report));
        EXPECT_EQ(ReadAll(log), first);
    }
    std::remove(dyvex::PathToNative(log).c_str());
    const CString target = folder + L"planted-target.txt";
    std::ofstream(dyvex::PathToNative(target), std::ios::binary) << "keep me";
    // symlink fails when its path already exists, so the log of the last round has to be removed
    // before this. The link then points at a file whose bytes show whether anything was written
    // through it.
    ASSERT_EQ(::symlink(dyvex::PathToNative(target).c_str(), dyvex::PathToNative(log).c_str()), 0);
    EXPECT_FALSE(CreateUnifiedDiffLog(log, report));
    EXPECT_EQ(ReadAll(target), "keep me");
    // Removing the log path deletes the link itself and not what it points to, so the target needs
    // a removal of its own.
    std::remove(dyvex::PathToNative(log).c_str());
    std::remove(dyvex::PathToNative(target).c_str());
}

TEST(UnifiedDiffRun, ARequestWithANameLogsItsQuestionsAndRefusesThem)
{
    CString report = dyvex::GetPrivateTempFolder() + L"out.diff";
    CString log = dyvex::GetPrivateTempFolder() + L"dvxp_unified_diff_log.txt";
    std::ofstream(dyvex::PathToNative(log), std::ios::binary) << "stale log of an earlier run";
    // Records the boxes that get past the run. It has to stand during the whole test: it must be
    // empty while the run lasts and hold exactly one request after the end.
    dyvex::StrictResponder strict;
    CUnifiedDiffRun run;
    TCommandLineRecord record;
    record.BaseOrLeftPath = L"/l";
    record.TheirOrRightPath = L"/r";
    record.UnifiedDiffPath = report;
    record.OutputUnifiedDiff = 1;
    record.Automation = 1;
    run.StartTwoWay(record, 0);
    EXPECT_TRUE(run.IsOutputMode());
    EXPECT_TRUE(run.CloseWhenDone);
    EXPECT_TRUE(run.UnifiedDiffNameGiven);
    EXPECT_EQ(run.UnifiedDiffFileName, report);
    EXPECT_EQ(run.UnifiedDiffLogPath, log);

    // During a run the answer depends on the buttons: a box with Cancel gets IDCANCEL, the others
    // get IDNO. That includes the plain MB_OK box, which has no such button, so callers must not
    // expect IDOK back.
    EXPECT_EQ(dyvex::AppMessageBox(L"Save changes?", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(dyvex::AppMessageBox(L"Go on?", MB_YESNO), IDNO);
    EXPECT_EQ(dyvex::AppMessageBox(L"Note", MB_OK), IDNO);
    EXPECT_TRUE(strict.Empty());
    // The log is the heading with the report's full path, then the text of each box in the order
    // asked, each ended by CR LF. The stale text put there before the start must be gone.
    std::wstring expected = L"Log for generating unified diff in file " + std::wstring(report.GetString()) +
                            L":\r\nSave changes?\r\nGo on?\r\nNote\r\n";
    EXPECT_EQ(ReadAll(log), Utf16(expected)); // truncated, no byte-order mark

    // The run ends with its request: later questions are shown again.
    run.End();
    EXPECT_FALSE(run.IsOutputMode());
    // The answer is of no interest here; what counts is that the box reaches the responder and
    // that the log below has not grown.
    dyvex::AppMessageBox(L"Shown", MB_OK);
    EXPECT_EQ(strict.Requests().size(), 1u);
    EXPECT_EQ(ReadAll(log), Utf16(expected));
}

// With UnifiedDiffPath left unset the run makes up a file name itself, and UnifiedDiffNameGiven
// stays false so that the two cases can be told apart.
TEST(UnifiedDiffRun, ARequestWithoutANameWritesToANewTemporaryReport)
{
    CUnifiedDiffRun run;
    TCommandLineRecord record;
    record.OutputUnifiedDiff = 1;
    run.StartTwoWay(record, 1);
    ASSERT_FALSE(run.UnifiedDiffFileName.IsEmpty());
    EXPECT_FALSE(run.UnifiedDiffNameGiven);
    // It outlives the run: not in the process's own folder, which goes at exit.
    EXPECT_EQ(run.UnifiedDiffFileName.Find(dyvex::GetLastingTempFolder()), 0);
    EXPECT_EQ(run.UnifiedDiffFileName.Right(4), CString(L".txt"));
    // Three characters of two bytes each make the 6 bytes compared; the rest of the heading holds
    // a made-up path and is left alone.
    EXPECT_EQ(ReadAll(run.UnifiedDiffLogPath).substr(0, 6), Utf16(L"Log"));
    run.End();
}

// BeginRequest alone, without End, has to clear what the previous run left: the mode and close
// flag of the object, and also the output mode and log path that the message box functions share
// outside it.
TEST(UnifiedDiffRun, AnOrdinaryRequestEndsTheLastRun)
{
    CUnifiedDiffRun run;
    TCommandLineRecord output;
    output.OutputUnifiedDiff = 1;
    output.Automation = 1;
    run.StartTwoWay(output, 0);
    run.BeginRequest();
    EXPECT_FALSE(run.IsOutputMode());
    EXPECT_FALSE(run.CloseWhenDone);
    EXPECT_FALSE(dyvex::IsUnifiedDiffOutputModeOn());
    EXPECT_TRUE(dyvex::GetUnifiedDiffLog().IsEmpty());
    TCommandLineRecord plain;
    // A record that does not ask for output leaves the mode off even though the same object ran in
    // output mode before.
    run.StartTwoWay(plain, 0);
    EXPECT_FALSE(run.IsOutputMode());
    run.End();
}

} // namespace

namespace {

// A frame as the report writer installs it: it writes the head and the tail.
struct Frame : IReportFileFrame {
    // Opening without the append flag empties the file, so whatever stood there is replaced by the
    // head. The text and the tail must therefore come after this call.
    bool Begin(const CString& path, int format, bool useColor) override
    {
        std::ofstream(dyvex::PathToNative(path), std::ios::binary) << (useColor ? "<html color>" : "<html>");
        // Any format but 0 counts as a failure, after the head has been written. The test below
        // uses format 1 to provoke it.
        return format == 0;
    }
    bool End(const CString& path, int) override
    {
        std::ofstream(dyvex::PathToNative(path), std::ios::binary | std::ios::app) << "</html>";
        return true;
    }
};

// Depends on no frame being installed. Begin has to drop the old content, and End adds nothing
// here: the file is the mark followed by "diff".
TEST(ReportFile, WithoutAWriterTheReportStartsWithItsMark)
{
    CString path = dyvex::GetPrivateTempFolder() + L"report.txt";
    std::ofstream(dyvex::PathToNative(path), std::ios::binary) << "an old report that must go";
    ASSERT_TRUE(BeginReportFile(path, 1, true));
    AppendTextToFile(L"diff", path);
    ASSERT_TRUE(EndReportFile(path, 1));
    EXPECT_EQ(ReadAll(path), dyvex::ToUtf16LE(L"diff", true));
}

// Unlike BeginReportFile, this call does not empty an existing file: "old" is still there after it
// succeeds. Only a missing file is created, and a path that cannot be opened costs one message
// naming it.
TEST(ReportFile, AReplacedReportIsMadeWhenMissingAndAnOldOneLeftAsItIs)
{
    CString path = dyvex::GetPrivateTempFolder() + L"replaced.txt";
    std::remove(dyvex::PathToNative(path).c_str());
    ASSERT_TRUE(BeginReplacedReportFile(path));
    EXPECT_EQ(ReadAll(path), "");
    std::ofstream(dyvex::PathToNative(path), std::ios::binary) << "old";
    ASSERT_TRUE(BeginReplacedReportFile(path));
    EXPECT_EQ(ReadAll(path), "old");
    dyvex::StrictResponder strict;
    EXPECT_FALSE(BeginReplacedReportFile(L"/no/such/folder/report.txt"));
    ASSERT_EQ(strict.Requests().size(), 1u);
    EXPECT_EQ(strict.Requests()[0].text, CString(L"Cannot open temp file /no/such/folder/report.txt."));
}

TEST(ReportFile, TheWritersFrameGoesAroundTheReport)
{
    Frame frame;
    // The frame is registered by address and lives on this test's stack, so it has to be
    // unregistered before the function returns. The neighbouring report tests also count on there
    // being none.
    SetReportFileFrame(&frame);
    CString path = dyvex::GetPrivateTempFolder() + L"report.html";
    ASSERT_TRUE(BeginReportFile(path, 0, true));
    std::ofstream(dyvex::PathToNative(path), std::ios::binary | std::ios::app) << "<p>diff</p>";
    ASSERT_TRUE(EndReportFile(path, 0));
    EXPECT_EQ(ReadAll(path), "<html color><p>diff</p></html>");
    // A frame that fails is said like a file that cannot be made.
    dyvex::StrictResponder strict;
    EXPECT_FALSE(BeginReportFile(path, 1, false));
    ASSERT_EQ(strict.Requests().size(), 1u);
    SetReportFileFrame(nullptr);
}

// Begin and End each report their own failure, so a caller that goes on to End after a failed
// Begin shows the user two messages.
TEST(ReportFile, AReportThatCannotBeMadeSaysSo)
{
    dyvex::StrictResponder strict;
    CString path = L"/no/such/folder/report.html";
    EXPECT_FALSE(BeginReportFile(path, 0, false));
    EXPECT_FALSE(EndReportFile(path, 0));
    ASSERT_EQ(strict.Requests().size(), 2u);
    EXPECT_EQ(strict.Requests()[0].text, CString(L"Cannot open temp file /no/such/folder/report.html."));
}

} // namespace

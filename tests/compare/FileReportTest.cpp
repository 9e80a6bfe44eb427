// The report files apart from the hunks: creating against appending, failures, the
// summary and the function lists of code-oriented compares, and the two-column text
// report.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "FakeReportSource.h"
#include "ReportTestSupport.h"
#include "compare/FileReport.h"
#include "platform/base/Responder.h"
#include "text/TextFile.h"

namespace {

const char kLeftCode[] = "int One(int a)\n"
                         "{\n"
                         "    return a;\n"
                         "}\n"
                         "\n"
                         "int Two(int b)\n"
                         "{\n"
                         "    return b;\n"
                         "}\n"
                         "\n"
                         "int Three()\n"
                         "{\n"
                         "    return 3;\n"
                         "}\n";

const char kRightCode[] = "int One(int a)\n"
                          "{\n"
                          "    return a + 1;\n"
                          "}\n"
                          "\n"
                          "int Three()\n"
                          "{\n"
                          "    return 3;\n"
                          "}\n"
                          "\n"
                          "int Four()\n"
                          "{\n"
                          "    return 4;\n"
                          "}\n";

std::string Utf16ToUtf8(const std::string& bytes)
{
    std::wstring wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    return dyvex::WideToUtf8(wide);
}

class FileReportTest : public ::testing::Test {
protected:
    void Open(const std::string& folderName, const std::string& left, const std::string& right,
              bool codeOriented = false)
    {
        folder = MakeTestFolder(folderName);
        leftPath = folder + "/left.cpp";
        rightPath = folder + "/right.cpp";
        ASSERT_TRUE(WriteBytes(leftPath, left));
        ASSERT_TRUE(WriteBytes(rightPath, right));
        const TLanguageRecord* language = codeOriented ? LoadCppLanguage(m_lookup) : nullptr;
        ASSERT_EQ(language == nullptr, !codeOriented);
        ASSERT_TRUE(source.Open(WidePath(leftPath), WidePath(rightPath), language));
        reportPath = folder + "/report";
    }

    // A text kind's report as UTF-8.
    std::string Report(bool unified, int context, bool listFunctions = true, const CString& log = CString(),
                       bool newFile = true)
    {
        CFileReport report(source);
        report.SetOptions(options);
        const bool written = unified ? report.WriteUnifiedTextReport(WidePath(reportPath), context, listFunctions,
                                                                     log, newFile)
                                     : report.WriteSideBySideTextReport(WidePath(reportPath), context,
                                                                        listFunctions, log, newFile);
        EXPECT_TRUE(written);
        const std::string bytes = ReadBytes(reportPath);
        return unified ? bytes : Utf16ToUtf8(bytes.substr(bytes.compare(0, 2, "\xFF\xFE") == 0 ? 2 : 0));
    }

    std::string folder, leftPath, rightPath, reportPath;
    TReportOptions options;
    CFakeReportSource source;

private:
    CFakeLanguageLookup m_lookup;
};

TEST_F(FileReportTest, NewFileReplacesAndAppendingAddsWithoutMark)
{
    Open("append", "a\nb\n", "a\nc\n");
    ASSERT_TRUE(WriteBytes(reportPath, "old report that must go\n"));
    const std::string first = Report(true, 1);
    EXPECT_EQ(first.find("old report"), std::string::npos);
    const std::string both = Report(true, 1, true, CString(), false);
    EXPECT_EQ(both, first + first);

    // The other kinds are UTF-16LE: the mark on a new file, none on an appended report.
    CFileReport report(source);
    ASSERT_TRUE(report.WriteSideBySideTextReport(WidePath(reportPath), 1, true, CString(), true));
    const std::string single = ReadBytes(reportPath);
    ASSERT_EQ(single.substr(0, 2), "\xFF\xFE");
    ASSERT_TRUE(report.WriteSideBySideTextReport(WidePath(reportPath), 1, true, CString(), false));
    EXPECT_EQ(ReadBytes(reportPath), single + single.substr(2));
}

TEST_F(FileReportTest, FailuresAreReportedAndLeaveTheTargetAlone)
{
    Open("failures", "a\nb\n", "a\nc\n");
    CFileReport report(source);
    // A folder that does not exist: nothing can be opened, in either mode.
    const CString missing = WidePath(folder + "/no/such/folder/report.diff");
    EXPECT_FALSE(report.WriteUnifiedTextReport(missing, 3, true, CString(), true));
    EXPECT_FALSE(report.WriteHtmlCombinedReport(missing, 3, true, true, CString(), false));

    // A write that fails part way (the file-size limit is reached) is a failure, and the
    // file that was there stays as it was.
    ASSERT_TRUE(WriteBytes(reportPath, "previous\n"));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool newFileWritten = report.WriteUnifiedTextReport(WidePath(reportPath), 3, true, CString(), true);
    const bool appended = report.WriteSideBySideTextReport(WidePath(reportPath), 3, true, CString(), false);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(newFileWritten);
    EXPECT_FALSE(appended);
    EXPECT_EQ(ReadBytes(reportPath).substr(0, 9), "previous\n");

    // No path: the message, and nothing written.
    dyvex::StrictResponder responder;
    EXPECT_FALSE(GenerateFileReport(&source, L"", REPORT_FORMAT_TEXT, REPORT_LAYOUT_COMBINED, 3, true, true,
                                    CString(), true));
    ASSERT_EQ(responder.Requests().size(), 1u) << dyvex::WideToUtf8(responder.Describe().StdString());
    EXPECT_EQ(responder.Requests()[0].text, CString(L"Error: The report file path is invalid."));
    EXPECT_FALSE(GenerateFileReport(nullptr, WidePath(reportPath), REPORT_FORMAT_TEXT, REPORT_LAYOUT_COMBINED, 3,
                                    true, true, CString(), true));
    EXPECT_FALSE(GenerateFileReport(&source, WidePath(reportPath), 2, REPORT_LAYOUT_COMBINED, 3, true, true,
                                    CString(), true));
}

TEST_F(FileReportTest, UnattendedRunAlwaysWritesANewUnifiedDiff)
{
    Open("unattended", "a\nb\n", "a\nc\n");
    ASSERT_TRUE(WriteBytes(reportPath, "<html>older report</html>\n"));
    ASSERT_TRUE(WriteUnifiedDiffFile(&source, WidePath(reportPath)));
    const std::string diff = ReadBytes(reportPath);
    EXPECT_EQ(diff.find("older report"), std::string::npos);
    EXPECT_EQ(diff.find("<html>"), std::string::npos);
    EXPECT_NE(diff.find("@@ -1,2 +1,2 @@\n a\n-b\n+c\n"), std::string::npos) << diff;
}

// The name lines of a unified diff: a two-file report names its two files; inside a
// folder's report the right file is named by its place in the left folder, and only
// that right file and only the unified diff's lines are renamed.
TEST_F(FileReportTest, UnifiedNameLinesOfTwoFilesAndOfAFolderReport)
{
    Open("names", "a\nb\n", "a\nc\n");
    std::string diff = Report(true, 3);
    EXPECT_NE(diff.find("--- " + leftPath + "\t"), std::string::npos) << diff;
    EXPECT_NE(diff.find("+++ " + rightPath + "\t"), std::string::npos) << diff;
    {
        const CUnifiedDiffRightName name(WidePath(rightPath), WidePath(leftPath));
        diff = Report(true, 3);
        EXPECT_NE(diff.find("--- " + leftPath + "\t"), std::string::npos) << diff;
        EXPECT_NE(diff.find("+++ " + leftPath + "\t"), std::string::npos) << diff;
        EXPECT_EQ(diff.find(rightPath), std::string::npos) << diff;
        const std::string sideBySide = Report(false, 3);
        EXPECT_NE(sideBySide.find(rightPath), std::string::npos) << "the other layouts name the file compared";
    }
    {
        const CUnifiedDiffRightName other(WidePath(folder + "/another.cpp"), WidePath(leftPath));
        diff = Report(true, 3);
        EXPECT_NE(diff.find("+++ " + rightPath + "\t"), std::string::npos) << diff;
    }
    diff = Report(true, 3);
    EXPECT_NE(diff.find("+++ " + rightPath + "\t"), std::string::npos) << "the naming ends with its scope: " << diff;
}

TEST_F(FileReportTest, SummaryLogAndDetailOptions)
{
    Open("summary", "a\nb\nc\nd\n", "a\nB\nc\nD\n");
    std::string text = Report(true, 0, true, L"first line\nsecond <b>line</b>");
    EXPECT_NE(text.find("\n" + std::string(128, '=') + "\nLog: first line\nsecond <b>line</b>\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Total Differences: 2\n"), std::string::npos) << text;
    // Text-oriented: no function counts whatever the list options say.
    EXPECT_EQ(text.find("Functions"), std::string::npos) << text;

    options.outDetailedDiff = false;
    text = Report(true, 0);
    EXPECT_EQ(text.find("@@"), std::string::npos) << text;
    EXPECT_EQ(text.find("identical"), std::string::npos) << text;
    options.outDiffSummary = false;
    text = Report(true, 0);
    EXPECT_EQ(text.find("Total Differences"), std::string::npos) << text;
}

TEST_F(FileReportTest, ResolvedBlocksGiveNoHunk)
{
    Open("resolved", "a\nb\nc\nd\ne\nf\ng\n", "a\nB\nc\nd\ne\nF\ng\n");
    ASSERT_EQ(source.GetDiffPairCount(), 1);
    ASSERT_EQ(source.GetDiffPair(0)->GetBlockCount(), 2);
    source.ResolveBlock(0, 0);
    std::string text = Report(true, 1);
    EXPECT_NE(text.find("@@ -5,3 +5,3 @@\n e\n-f\n+F\n g\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("-b\n"), std::string::npos) << text;
    source.ResolveBlock(0, 1);
    text = Report(true, 1);
    EXPECT_EQ(text.find("@@"), std::string::npos) << text;
}

TEST_F(FileReportTest, FunctionCountsAndListsOfCodeOrientedCompares)
{
    Open("functions", kLeftCode, kRightCode, true);
    options.listSameSections = true;
    std::string text = Report(true, 1);
    EXPECT_NE(text.find("Total Differences: "), std::string::npos) << text;
    EXPECT_NE(text.find("Changed Functions: 1\n"
                        "Left Isolated Functions: 1\n"
                        "Right Isolated Functions: 1\n"
                        "Identical Functions: 1\n"),
              std::string::npos)
        << text;
    // The names as the parser qualifies them, parameters included.
    EXPECT_NE(text.find("!= One( int a )  \n\n-- Two( int b )  \n\n++ Four( )  \n\n== Three( )  \n\n" +
                        std::string(128, '=')),
              std::string::npos)
        << text;

    // The function lists follow the options, one by one.
    options.listSameSections = false;
    options.listLoneSections = false;
    text = Report(true, 1);
    EXPECT_EQ(text.find("Isolated"), std::string::npos) << text;
    EXPECT_EQ(text.find("Identical Functions"), std::string::npos) << text;
    EXPECT_NE(text.find("!= One( int a )  \n"), std::string::npos) << text;
    text = Report(true, 1, false);
    EXPECT_EQ(text.find("Functions"), std::string::npos) << text;
}

TEST_F(FileReportTest, SectionBodyGivesTheWholeFunctionAsContext)
{
    Open("sectionbody", kLeftCode, kRightCode, true);
    std::string text = Report(true, 0);
    // The changed function from its first to its last line, whatever the context; the
    // removed function right after it joins its hunk, which then takes as many context
    // lines after its changes as it has before them, so that the patch tools place it.
    EXPECT_NE(text.find("@@ -1,11 +1,6 @@\n int One(int a)\n {\n-    return a;\n+    return a + 1;\n }\n-\n"
                        "-int Two(int b)\n-{\n-    return b;\n-}\n \n int Three()\n@@"),
              std::string::npos)
        << text;
    // The two-column report keeps a hunk per block.
    text = Report(false, 0);
    EXPECT_NE(text.find("@@ -1,4 +1,4 @@\r\n int One(int a)"), std::string::npos) << text;
    options.listSectionBody = false;
    text = Report(true, 0);
    EXPECT_NE(text.find("@@ -3 +3 @@\n-    return a;\n+    return a + 1;\n"), std::string::npos) << text;
}

TEST_F(FileReportTest, SideBySideTextRows)
{
    Open("sidebyside", "a\nbb\nc\n", "a\nx\ny\nc\n");
    const std::string text = Report(false, 1);
    const std::string header = "--- " + leftPath + "\t";
    EXPECT_NE(text.find(header), std::string::npos) << text;
    EXPECT_NE(text.find(" <-> +++ " + rightPath + "\t"), std::string::npos) << text;
    // Columns: marker, the left text in the left width (2), a blank, marker, the right
    // text in the right width (1).
    EXPECT_NE(text.find("@@ -1,3 +1,4 @@\r\n"
                        " a   a\r\n"
                        "-bb +x\r\n"
                        "    +y\r\n"
                        " c   c\r\n"),
              std::string::npos)
        << text;
}

TEST_F(FileReportTest, SideBySideTextExpandsTabs)
{
    Open("tabs", "\tx\nb\n", "\ty\nb\n");
    const std::string text = Report(false, 0);
    // Tabs to the stop of 4, so both columns stay in line.
    EXPECT_NE(text.find("@@ -1 +1 @@\r\n-    x +    y\r\n"), std::string::npos) << text;
}

} // namespace

namespace {

struct THunkExpect {
    int contextStart, first, last, contextEnd, leftFirst, leftLast, rightFirst, rightLast;
};

// Runs the hunk ranges over every unresolved block, in order, as the report does.
std::vector<THunkExpect> HunkRanges(CFakeReportSource& source, int context)
{
    CFileReport report(source);
    std::vector<THunkExpect> out;
    int lastWritten = -1;
    for (int p = 0; p < source.GetDiffPairCount(); ++p) {
        for (int k = 0; k < source.GetDiffPair(p)->GetBlockCount(); ++k) {
            THunkRange r;
            EXPECT_TRUE(report.ComputeHunkRanges(context, p, k, lastWritten, r));
            out.push_back({r.contextStartRow, r.firstRow, r.lastRow, r.contextEndRow, r.leftFirstLine, r.leftLastLine,
                           r.rightFirstLine, r.rightLastLine});
        }
    }
    return out;
}

std::string Describe(const std::vector<THunkExpect>& hunks)
{
    std::string out;
    for (const THunkExpect& h : hunks) {
        for (int v : {h.contextStart, h.first, h.last, h.contextEnd, h.leftFirst, h.leftLast, h.rightFirst,
                      h.rightLast})
            out += std::to_string(v) + " ";
        out += "| ";
    }
    return out;
}

} // namespace

TEST_F(FileReportTest, HunkRangesOfEachBlock)
{
    struct TCase {
        const char* name;
        std::string left, right;
        int context;
        std::vector<THunkExpect> hunks; // context start, rows, context end, left lines, right lines
    };
    const TCase cases[] = {
        {"second line changed", "a\nb\nc\nd\n", "a\nB\nc\nd\n", 1, {{0, 1, 1, 2, 1, 1, 1, 1}}},
        // The rows between two near blocks belong to the first hunk only.
        {"near blocks", "1\n2\n3\n4\n5\n6\n", "1\nX\n3\n4\nY\n6\n", 2,
         {{0, 1, 1, 3, 1, 1, 1, 1}, {4, 4, 4, 6, 4, 4, 4, 4}}},
        // The context stops at the compare's last row (the empty row after the final
        // line end is one).
        {"change at the end", "a\nb\nc\n", "a\nb\nC\n", 5, {{0, 2, 2, 3, 2, 2, 2, 2}}},
        {"insertion", "a\nc\n", "a\nb\nc\n", 1, {{0, 1, 1, 2, -1, -1, 1, 1}}},
        {"deletion without context", "a\nb\nc\n", "a\nc\n", 0, {{1, 1, 1, 1, 1, 1, -1, -1}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open("ranges", c.left, c.right);
        const std::vector<THunkExpect> hunks = HunkRanges(source, c.context);
        EXPECT_EQ(Describe(hunks), Describe(c.hunks));
    }
}

TEST_F(FileReportTest, SideBySideTextKeepsAHunkPerBlock)
{
    Open("sidebyside-blocks", "1\n2\n3\n4\n5\n6\n", "1\nX\n3\n4\nY\n6\n");
    const std::string text = Report(false, 2);
    // The header counts lines of the files; the empty row after the final line end is
    // a row of the compare but no line.
    EXPECT_NE(text.find("@@ -1,4 +1,4 @@\r\n 1  1\r\n-2 +X\r\n 3  3\r\n 4  4\r\n"
                        "@@ -5,2 +5,2 @@\r\n-5 +Y\r\n 6  6\r\n     \r\n"),
              std::string::npos)
        << text;
}

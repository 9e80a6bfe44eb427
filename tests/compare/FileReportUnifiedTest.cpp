// The unified diff of real compares, read back by the patch tools: applied to the left
// file by GNU patch and by git apply, it must give the right file byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeReportSource.h"
#include "ReportTestSupport.h"
#include "compare/FileReport.h"
#include "settings/AppSettings.h"
#include "text/TextFile.h"

namespace {

std::string Utf16Le(const std::string& utf8)
{
    const std::wstring wide = dyvex::Utf8ToWide(utf8);
    std::string out("\xFF\xFE");
    for (wchar_t c : wide) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
    }
    return out;
}

struct TPairCase {
    const char* name;
    std::string left, right;
    bool utf16 = false; // both files UTF-16LE; the diff then holds their text as UTF-8
};

std::vector<TPairCase> PairCases()
{
    std::string many, manyChanged;
    for (int i = 1; i <= 30; ++i) {
        many += "line " + std::to_string(i) + "\n";
        manyChanged += (i == 5 || i == 9 || i == 25 ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    // Rows 1024 apart share a place in the writer's table of rows; an insertion shifts
    // the rows of one side against its lines.
    std::string far, farChanged;
    for (int i = 1; i <= 2100; ++i) {
        far += "line " + std::to_string(i) + "\n";
        if (i == 1030)
            farChanged += "inserted\n";
        farChanged += (i == 6 || i == 1030 || i == 2054 ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    return {
        {"one empty side, left", "", "a\nb\n"},
        {"one empty side, right", "a\nb\n", ""},
        {"no final line end on the left", "a\nb\nc", "a\nb\nc\n"},
        {"no final line end on the right", "a\nb\nc\n", "a\nb\nc"},
        {"no final line end on either side, last line changed", "a\nb\nc", "a\nb\nd"},
        {"no final line end, a line added after", "a\nb", "a\nb\nc"},
        {"first line changed", "x\nb\nc\nd\n", "y\nb\nc\nd\n"},
        {"last line changed", "a\nb\nc\nx\n", "a\nb\nc\ny\n"},
        {"lines inserted at the top", "c\nd\ne\n", "a\nb\nc\nd\ne\n"},
        {"lines deleted at the end", "a\nb\nc\nd\n", "a\nb\n"},
        {"second line changed", "a\nb\nc\n", "a\nB\nc\n"},
        {"blocks close together and far apart", many, manyChanged},
        {"blocks rows of one table slot apart", far, farChanged},
        {"blank lines inserted", "a\nb\nc\n", "a\n\n\nb\nc\n"},
        {"CR LF", "one\r\ntwo\r\nthree\r\nfour\r\n", "one\r\n2\r\nthree\r\nfour\r\nfive\r\n"},
        {"CR LF without a final line end", "one\r\ntwo", "one\r\ntwo\r\nthree"},
        // The compare sees the same text; the bytes differ on every line.
        {"CR LF against LF", "one\r\ntwo\r\nthree\r\n", "one\ntwo\nthree\n"},
        {"LF against CR LF, one line changed", "one\ntwo\nthree\nfour\n", "one\r\n2\r\nthree\r\nfour\r\n"},
        // Files of mixed line ends: each line goes out with the end its file holds.
        {"LF file with CR LF lines", "a\nb\r\nc\nd\n", "a\nb\r\nc\nD\n"},
        {"CR LF file with LF lines", "a\r\nb\nc\r\nd\r\n", "a\r\nb\nc\r\nD\r\n"},
        {"mixed lines, a CR LF line added", "a\nb\nc\nd\n", "a\nb\nx\r\nc\nd\n"},
        // The compare sees the same text; one line's end differs.
        {"one line's end differs, nothing else", "a\nb\nc\nd\n", "a\nb\r\nc\nd\n"},
        {"one line's end differs, another line changed", "a\nb\r\nc\nd\ne\n", "a\nb\nc\nd\nE\n"},
        {"UTF-16", "caf\xC3\xA9\nb\nc\n", "caf\xC3\xA9\nB\nc\n\xE2\x82\xAC\n", true},
        {"UTF-8 text", "\xC3\xA9t\xC3\xA9\nb\n", "\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC\n"},
        // The mark of a UTF-8 file is bytes of its first line to the tools.
        {"UTF-8 with a mark", "\xEF\xBB\xBF" "a\nb\nc\n", "\xEF\xBB\xBF" "a\nB\nc\n"},
        {"mark added", "a\nb\nc\nd\ne\n", "\xEF\xBB\xBF" "a\nb\nc\nd\nE\n"},
        {"mark removed, nothing else changed", "\xEF\xBB\xBF" "a\nb\n", "a\nb\n"},
        {"mark added with lines inserted at the top", "c\nd\n", "\xEF\xBB\xBF" "a\nb\nc\nd\n"},
        // Bytes that are no UTF-8 are a file in the code page: its lines keep their bytes.
        {"code page bytes", "caf\xE9\nb\n\xFC\n", "caf\xE9\nB\n\xFC\n"},
    };
}

// A function of twenty statements, one of them holding the given value; a name makes
// its head differ as well.
std::string LongFunction(const std::string& value, const std::string& name = "Long")
{
    std::string text = "int " + name + "(int a)\n{\n";
    for (int i = 0; i < 20; ++i)
        text += "    a += " + (i == 15 ? value : std::to_string(i)) + ";\n";
    return text + "    return a;\n}\n\n";
}

// Three small functions the code-oriented cases compose their files of.
const std::string one = "int One(int a)\n{\n    return a;\n}\n\n";
const std::string two = "int Two(int b)\n{\n    int c = b;\n    return c;\n}\n\n";
const std::string three = "int Three()\n{\n    return 3;\n}\n";

class FileReportUnifiedTest : public ::testing::Test {
protected:
    // Both files as a/file.txt and b/file.txt of a new folder, compared text-oriented, or
    // code-oriented with a language; the diff written beside them.
    void Compare(const std::string& folderName, const TPairCase& c, int contextRows,
                 const TLanguageRecord* language = nullptr, const std::function<void()>& beforeWrite = {})
    {
        folder = MakeTestFolder(folderName);
        std::filesystem::create_directories(folder + "/a");
        std::filesystem::create_directories(folder + "/b");
        leftPath = folder + "/a/file.txt";
        rightPath = folder + "/b/file.txt";
        ASSERT_TRUE(WriteBytes(leftPath, c.utf16 ? Utf16Le(c.left) : c.left));
        ASSERT_TRUE(WriteBytes(rightPath, c.utf16 ? Utf16Le(c.right) : c.right));
        ASSERT_TRUE(source.Open(WidePath(leftPath), WidePath(rightPath), language));
        diffPath = folder + "/report.diff";
        if (beforeWrite)
            beforeWrite();
        CFileReport report(source);
        ASSERT_TRUE(report.WriteUnifiedTextReport(WidePath(diffPath), contextRows, true, CString(), true));
        diff = ReadBytes(diffPath);
    }

    // GNU patch and git apply, each on a copy of the left file, give the right file.
    void ExpectToolsRebuildRight(const TPairCase& c, int contextRows)
    {
        const std::string expected = c.right;
        const std::string original = c.left;

        // GNU patch on a copy of the left file.
        const std::string copy = folder + "/patched.txt";
        ASSERT_TRUE(WriteBytes(copy, original));
        const std::string log = folder + "/tool.log";
        const int patchStatus =
            RunProgram({"patch", "--batch", "--silent", copy, "-i", diffPath}, "", log);
        EXPECT_EQ(patchStatus, 0) << ReadBytes(log) << "\n" << diff;
        EXPECT_EQ(ReadBytes(copy), expected) << diff;

        // git apply, checked and then applied, in a folder holding the left file.
        const std::string work = folder + "/git";
        std::filesystem::create_directories(work);
        ASSERT_TRUE(WriteBytes(work + "/file.txt", original));
        const std::string strip = "-p" + std::to_string(StripCount());
        // Without context git apply wants to be told that the hunks have none.
        const std::string zero = contextRows == 0 ? "--unidiff-zero" : "--verbose";
        EXPECT_EQ(RunProgram({"git", "apply", "--check", zero, strip, diffPath}, work, log), 0)
            << ReadBytes(log) << "\n" << diff;
        EXPECT_EQ(RunProgram({"git", "apply", zero, strip, diffPath}, work, log), 0) << ReadBytes(log);
        EXPECT_EQ(ReadBytes(work + "/file.txt"), expected) << diff;
    }

    // The number of leading path parts that leave "file.txt".
    int StripCount() const
    {
        const std::string dir = folder + "/a/";
        return static_cast<int>(std::count(dir.begin(), dir.end(), '/'));
    }

    std::string folder, leftPath, rightPath, diffPath, diff;
    CFakeReportSource source;
};

TEST_F(FileReportUnifiedTest, PatchToolsRebuildTheRightFile)
{
    for (const TPairCase& c : PairCases()) {
        for (int contextRows : {0, 1, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", context " + std::to_string(contextRows));
            Compare("pair", c, contextRows);
            ASSERT_FALSE(diff.empty());
            // No byte-order mark: the tools would take it for text of the first line.
            EXPECT_NE(diff.substr(0, 2), "\xFF\xFE");
            EXPECT_NE(diff.substr(0, 3), "\xEF\xBB\xBF");
            ExpectToolsRebuildRight(c, contextRows);
        }
    }
}

TEST_F(FileReportUnifiedTest, HunkHeadersAndBodies)
{
    struct TCase {
        const char* name;
        std::string left, right;
        int context;
        std::string hunks; // everything from the first "@@"
    };
    // Rows 1 and 1025 share a place in the writer's table of rows.
    std::string numbered, numberedChanged;
    for (int i = 1; i <= 1100; ++i) {
        numbered += std::to_string(i) + "\n";
        numberedChanged += (i == 2 ? "X" : i == 1026 ? "Y" : std::to_string(i)) + "\n";
    }
    const TCase cases[] = {
        {"blocks a table's length of rows apart", numbered, numberedChanged, 1,
         "@@ -1,3 +1,3 @@\n 1\n-2\n+X\n 3\n@@ -1025,3 +1025,3 @@\n 1025\n-1026\n+Y\n 1027\n"},
        {"pure insertion without context", "a\nb\n", "a\nx\nb\n", 0, "@@ -1,0 +2 @@\n+x\n"},
        {"pure deletion without context", "a\nx\nb\n", "a\nb\n", 0, "@@ -2 +1,0 @@\n-x\n"},
        {"insertion at the top with context", "b\nc\n", "a\nb\nc\n", 2, "@@ -1,2 +1,3 @@\n+a\n b\n c\n"},
        {"second line changed, context 1", "a\nb\nc\nd\n", "a\nB\nc\nd\n", 1, "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
        {"into an empty file", "", "a\nb\n", 3, "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        {"no line end on the left", "a\nb", "a\nb\n", 0, "@@ -2 +2 @@\n-b\n\\ No newline at end of file\n+b\n"},
        {"no line end on either side", "a\nb", "a\nc", 1,
         "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n\\ No newline at end of file\n"},
        // Blocks whose context rows touch make one hunk; farther apart, two.
        {"two near blocks", "1\n2\n3\n4\n5\n", "1\nX\n3\nY\n5\n", 1,
         "@@ -1,5 +1,5 @@\n 1\n-2\n+X\n 3\n-4\n+Y\n 5\n"},
        {"two blocks 2C + 1 rows apart", "1\n2\n3\n4\n5\n6\n7\n", "X\n2\n3\n4\n5\n6\nY\n", 2,
         "@@ -1,3 +1,3 @@\n-1\n+X\n 2\n 3\n@@ -5,3 +5,3 @@\n 5\n 6\n-7\n+Y\n"},
        {"CR LF lines keep their line ends", "a\r\nb\r\n", "a\r\nc\r\n", 0, "@@ -2 +2 @@\n-b\r\n+c\r\n"},
        {"mixed line ends: each line keeps its own", "a\nb\r\nc\nd\n", "a\nb\r\nc\nD\n", 3,
         "@@ -1,4 +1,4 @@\n a\n b\r\n c\n-d\n+D\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Compare("headers", {c.name, c.left, c.right}, c.context);
        const std::size_t at = diff.find("@@");
        ASSERT_NE(at, std::string::npos) << diff;
        EXPECT_EQ(diff.substr(at), c.hunks);
    }
}

TEST_F(FileReportUnifiedTest, FileLinesComeRightBeforeTheHunks)
{
    Compare("layout", {"changed", "a\nb\n", "a\nc\n"}, 1);
    const std::string left = "--- " + leftPath + "\t";
    const std::string right = "+++ " + rightPath + "\t";
    const std::size_t leftAt = diff.find(left);
    ASSERT_NE(leftAt, std::string::npos) << diff;
    const std::size_t rightAt = diff.find('\n', leftAt) + 1;
    EXPECT_EQ(diff.compare(rightAt, right.size(), right), 0) << diff;
    EXPECT_EQ(diff.compare(diff.find('\n', rightAt) + 1, 4, "@@ -"), 0) << diff;
    // The summary and the separator come first, each line ended with LF alone.
    EXPECT_EQ(diff.substr(0, 130), "\n" + std::string(128, '=') + "\n");
    EXPECT_NE(diff.find("Total Differences: 1\n"), std::string::npos) << diff;
    EXPECT_EQ(diff.find('\r'), std::string::npos);
}

TEST_F(FileReportUnifiedTest, CodeOrientedComparesApplyToo)
{
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    auto body = [](const std::string& name, const std::string& added) {
        return "int " + name + "(int a)\n{\n    int x = a;\n    x += 1;\n    x += 2;\n    x += 3;\n" + added +
               "    x += 4;\n    return x;\n}\n\n";
    };
    const TPairCase cases[] = {
        {"function changed", one + two + three, one + "int Two(int b)\n{\n    return b;\n}\n\n" + three},
        {"function removed", one + two + three, one + three},
        {"function added", one + three, one + two + three},
        // Sections paired out of file order: the hunks must still follow the files.
        {"functions swapped", one + two + three, two + one + three},
        {"no final line end", one + three.substr(0, three.size() - 1), one + two + three},
        // A function moved whole is shown as the same section; the file still changed.
        {"function moved", one + two + three + "\n", one + three + "\n" + two},
        // The hunk of a change deep inside a long function starts at the function's head;
        // its context after the change must be as long, or the tools place it nowhere
        // but at an end of the file.
        {"change deep inside a long function", one + LongFunction("14") + three, one + LongFunction("41") + three},
        {"changes at both ends of a long function", one + LongFunction("14", "first") + three,
         one + LongFunction("41", "last") + three},
        // A hunk holds its whole function, so it has more context before the change than
        // after it; in the middle of a file GNU patch places such a hunk only where both
        // sides have the same number.
        {"long function changed in the middle", one + body("Four", "") + body("Five", "") + three,
         one + body("Four", "") + body("Five", "    x += 33;\n") + three},
    };
    for (const TPairCase& c : cases) {
        for (int contextRows : {0, 2, 3, 8}) {
            SCOPED_TRACE(std::string(c.name) + ", context " + std::to_string(contextRows));
            Compare("code", c, contextRows, cpp);
            ExpectToolsRebuildRight(c, contextRows);
        }
    }
}

// Differences the report leaves out (a resolved block, one the ignore options hide)
// still change the file: inside another hunk's context they are written as the lines
// they are, never as context that is not in the file.
TEST_F(FileReportUnifiedTest, HiddenDifferencesInsideContextStayExact)
{
    const TPairCase resolved{"resolved insertion beside a change", "a\nb\nc\nd\n", "a\nnew\nb\nc\nD\n"};
    Compare("hidden", resolved, 3, nullptr, [&] {
        ASSERT_EQ(source.GetDiffPairCount(), 1);
        ASSERT_EQ(source.GetDiffPair(0)->GetBlockCount(), 2);
        source.ResolveBlock(0, 0);
    });
    // They do not count as context: the hunk takes one more row for that.
    EXPECT_NE(diff.find("@@ -1,4 +1,5 @@\n a\n+new\n b\n c\n-d\n+D\n"), std::string::npos) << diff;
    ExpectToolsRebuildRight(resolved, 3);

    source.options.GIO = IGNORE_WHITE_SPACE;
    const TPairCase ignored{"blanks changed beside a change", "a\nb  c\nd\ne\n", "a\nb c\nd\nE\n"};
    Compare("ignored", ignored, 2);
    EXPECT_NE(diff.find("@@ -1,4 +1,4 @@\n a\n-b  c\n+b c\n d\n-e\n+E\n"), std::string::npos) << diff;
    ExpectToolsRebuildRight(ignored, 2);
}

// Lines longer than the buffer's line length are held cut into pieces; the diff still
// has each as the one line of the file it is.
TEST_F(FileReportUnifiedTest, CutLongLinesStayWhole)
{
    CAppSettings settings(nullptr);
    settings.MaxLineLength = 8;
    SetAppSettings(&settings);
    const TPairCase cases[] = {
        {"long line changed at its end", "short\nabcdefghijklmnopqrstuvwxyz\nend\n",
         "short\nabcdefghijklmnopqrstuvwxyZ\nend\n"},
        {"long line changed at its start", "abcdefghijklmnopqrstuvwxyz\nend\n", "Abcdefghijklmnopqrstuvwxyz\nend\n"},
        {"long lines as context", "0123456789012345678901\nx\n0123456789012345678901\n",
         "0123456789012345678901\ny\n0123456789012345678901\n"},
        {"a line of exactly the length", "12345678\nx\n", "12345678\ny\n"},
        {"long last line without a line end", "a\n0123456789abcdef0123", "a\n0123456789abcdef0124"},
        {"long line added", "a\nb\n", "a\n0123456789abcdefghij\nb\n"},
    };
    for (const TPairCase& c : cases) {
        for (int contextRows : {0, 1, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", context " + std::to_string(contextRows));
            Compare("cut", c, contextRows);
            ASSERT_TRUE(source.left.HasCutLines() || source.right.HasCutLines());
            ExpectToolsRebuildRight(c, contextRows);
        }
    }
    SetAppSettings(nullptr);
}

TEST_F(FileReportUnifiedTest, PathsThatWouldCutTheFileLinesAreQuoted)
{
    struct TCase {
        const wchar_t* path;
        const wchar_t* written;
    };
    const TCase cases[] = {
        {L"/plain/path with blanks.txt", L"/plain/path with blanks.txt"},
        {L"/a\tb", L"\"/a\\tb\""},
        {L"/line\nend\\x\"", L"\"/line\\nend\\\\x\\\"\""},
        {L"\"quoted", L"\"\\\"quoted\""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(QuotePathForPatch(c.path), CString(c.written)) << dyvex::WideToUtf8(c.path);

    // git apply reads the quoted name back.
    const TPairCase pair{"tab in the name", "a\nb\n", "a\nc\n"};
    folder = MakeTestFolder("quoted");
    std::filesystem::create_directories(folder + "/a");
    std::filesystem::create_directories(folder + "/b");
    leftPath = folder + "/a/fi\tle.txt";
    rightPath = folder + "/b/fi\tle.txt";
    ASSERT_TRUE(WriteBytes(leftPath, pair.left));
    ASSERT_TRUE(WriteBytes(rightPath, pair.right));
    ASSERT_TRUE(source.Open(WidePath(leftPath), WidePath(rightPath), nullptr));
    diffPath = folder + "/report.diff";
    ASSERT_TRUE(WriteUnifiedDiffFile(&source, WidePath(diffPath)));
    diff = ReadBytes(diffPath);
    EXPECT_NE(diff.find("--- \"" + folder + "/a/fi\\tle.txt\"\t"), std::string::npos) << diff;
    const std::string work = folder + "/git";
    std::filesystem::create_directories(work);
    ASSERT_TRUE(WriteBytes(work + "/fi\tle.txt", pair.left));
    const std::string log = folder + "/tool.log";
    EXPECT_EQ(RunProgram({"git", "apply", "-p" + std::to_string(StripCount()), diffPath}, work, log), 0)
        << ReadBytes(log) << diff;
    EXPECT_EQ(ReadBytes(work + "/fi\tle.txt"), pair.right);
}

// The reports of several compares joined into one file, as the main window joins the
// reports of all its tabs: the summary of one report between the hunks of two others
// must not keep the tools from applying every one.
TEST_F(FileReportUnifiedTest, JoinedReportsApplyToEveryFile)
{
    folder = MakeTestFolder("joined");
    std::filesystem::create_directories(folder + "/a");
    std::filesystem::create_directories(folder + "/b");
    diffPath = folder + "/all.diff";
    CTextFile file;
    ASSERT_TRUE(BeginReportFile(file, WidePath(diffPath), REPORT_FORMAT_TEXT, REPORT_LAYOUT_COMBINED, false));
    ASSERT_TRUE(file.Close());
    const std::vector<TPairCase> pairs = {
        {"one.txt", "a\nb\nc\n", "a\nB\nc\n"},
        {"two.txt", "x\ny", "x\ny\nz\n"},
        {"three.txt", "same\n", "same\n"},
        {"four.txt", "a\nb\r\nc\nd\n", "a\nb\r\nc\nD\n"}, // mixed line ends
    };
    for (const TPairCase& pair : pairs) {
        leftPath = folder + "/a/" + pair.name;
        rightPath = folder + "/b/" + pair.name;
        ASSERT_TRUE(WriteBytes(leftPath, pair.left));
        ASSERT_TRUE(WriteBytes(rightPath, pair.right));
        CFakeReportSource one;
        ASSERT_TRUE(one.Open(WidePath(leftPath), WidePath(rightPath), nullptr));
        ASSERT_TRUE(CFileReport(one).WriteUnifiedTextReport(WidePath(diffPath), 3, true, L"joined", false));
    }
    diff = ReadBytes(diffPath);
    const std::string work = folder + "/git";
    std::filesystem::create_directories(work);
    for (const TPairCase& pair : pairs)
        ASSERT_TRUE(WriteBytes(work + "/" + pair.name, pair.left));
    const std::string log = folder + "/tool.log";
    EXPECT_EQ(RunProgram({"git", "apply", "-p" + std::to_string(StripCount()), diffPath}, work, log), 0)
        << ReadBytes(log) << diff;
    const std::string patchWork = folder + "/patch";
    std::filesystem::create_directories(patchWork);
    for (const TPairCase& pair : pairs)
        ASSERT_TRUE(WriteBytes(patchWork + "/" + pair.name, pair.left));
    EXPECT_EQ(RunProgram({"patch", "--batch", "--silent", "-p" + std::to_string(StripCount()), "-i", diffPath},
                         patchWork, log),
              0)
        << ReadBytes(log) << diff;
    for (const TPairCase& pair : pairs) {
        EXPECT_EQ(ReadBytes(work + "/" + pair.name), pair.right) << pair.name;
        EXPECT_EQ(ReadBytes(patchWork + "/" + pair.name), pair.right) << pair.name;
    }
}

TEST_F(FileReportUnifiedTest, IdenticalFilesGiveNoHunk)
{
    Compare("identical", {"identical", "a\nb\n", "a\nb\n"}, 3);
    EXPECT_EQ(diff.find("@@"), std::string::npos);
    EXPECT_NE(diff.find("Total Differences: 0\n"), std::string::npos) << diff;
    EXPECT_NE(diff.find("The two files are identical.\n"), std::string::npos) << diff;
    const std::string log = folder + "/tool.log";
    const std::string work = folder + "/git";
    std::filesystem::create_directories(work);
    ASSERT_TRUE(WriteBytes(work + "/file.txt", "a\nb\n"));
    EXPECT_EQ(RunProgram({"git", "apply", "--allow-empty", "-p" + std::to_string(StripCount()), diffPath}, work, log),
              0)
        << ReadBytes(log);
    EXPECT_EQ(ReadBytes(work + "/file.txt"), "a\nb\n");

    Compare("empty", {"two empty files", "", ""}, 3);
    EXPECT_EQ(diff.find("@@"), std::string::npos);
    EXPECT_NE(diff.find("The two files are identical.\n"), std::string::npos) << diff;
}

// A compare laid out without screen lines, as the unattended run lays its document out,
// gives every kind of report byte for byte as the one laid out into screen lines: the
// rows' owners alone tell the writer which lines sit on each row.
TEST_F(FileReportUnifiedTest, RowsLaidOutWithoutScreenLinesGiveTheSameReports)
{
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    struct TCase {
        TPairCase pair;
        const TLanguageRecord* language;
        int lineLimit; // 0: the default
    };
    std::vector<TCase> cases;
    for (const TPairCase& c : PairCases())
        cases.push_back({c, nullptr, 0});
    cases.push_back({{"code, function changed", one + two + three, one + "int Two(int b)\n{\n}\n\n" + three}, cpp, 0});
    cases.push_back({{"code, function removed", one + two + three, one + three}, cpp, 0});
    cases.push_back({{"code, functions swapped", one + two + three, two + one + three}, cpp, 0});
    cases.push_back({{"code, long function", one + LongFunction("14") + three, one + LongFunction("41") + three}, cpp, 0});
    cases.push_back({{"cut long lines", "short\nabcdefghijklmnopqrstuvwxyz\nend\n0123456789012345678901\n",
                      "short\nabcdefghijklmnopqrstuvwxyZ\nend\n0123456789012345678901\n"},
                     nullptr, 8});
    struct TKind {
        const char* name;
        TReportFormat format;
        TReportLayout layout;
    };
    const TKind kinds[] = {
        {"text side by side", REPORT_FORMAT_TEXT, REPORT_LAYOUT_SIDE_BY_SIDE},
        {"HTML combined", REPORT_FORMAT_HTML, REPORT_LAYOUT_COMBINED},
        {"HTML side by side", REPORT_FORMAT_HTML, REPORT_LAYOUT_SIDE_BY_SIDE},
    };
    CAppSettings settings(nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.pair.name);
        if (c.lineLimit > 0) {
            settings.MaxLineLength = c.lineLimit;
            SetAppSettings(&settings);
        }
        // Each kind of report of the compare as it stands.
        auto reports = [&](const std::string& tag) {
            std::vector<std::string> out;
            for (int contextRows : {0, 3}) {
                const std::string path = folder + "/" + tag + std::to_string(contextRows) + ".diff";
                CFileReport report(source);
                EXPECT_TRUE(report.WriteUnifiedTextReport(WidePath(path), contextRows, true, CString(), true));
                out.push_back(ReadBytes(path));
                for (const TKind& kind : kinds) {
                    const std::string other = folder + "/" + tag + kind.name + std::to_string(contextRows);
                    EXPECT_TRUE(GenerateFileReport(&source, WidePath(other), kind.format, kind.layout, contextRows,
                                                   true, true, CString(), true));
                    out.push_back(ReadBytes(other));
                }
            }
            return out;
        };
        Compare("laid out", c.pair, 3, c.language);
        const int rows = source.left.GetScreenLineCount();
        ASSERT_GT(rows, 0);
        const std::vector<std::string> withScreenLines = reports("screen");

        source.layOutWithoutScreenLines = true;
        ASSERT_TRUE(source.Open(WidePath(leftPath), WidePath(rightPath), c.language));
        EXPECT_EQ(source.left.GetScreenLineCount(), 0);
        EXPECT_EQ(source.right.GetScreenLineCount(), 0);
        EXPECT_EQ(source.laidOutRows.GetRowCount(), rows);
        const std::vector<std::string> withoutScreenLines = reports("runs");
        source.layOutWithoutScreenLines = false;
        ASSERT_EQ(withoutScreenLines.size(), withScreenLines.size());
        for (std::size_t i = 0; i < withScreenLines.size(); ++i)
            EXPECT_EQ(withoutScreenLines[i], withScreenLines[i]) << "report " << i;
        SetAppSettings(nullptr);
    }
}

} // namespace

// The "@@" line of each kind of range: one line is its number alone, an empty range
// names the line before it, numbers of every width.
TEST(UnifiedHunkHeader, RangesByTheFormatsRules)
{
    struct Case {
        TUnifiedRange range;
        const wchar_t* header;
    } cases[] = {
        {{0, 1, 0, 1}, L"@@ -1 +1 @@"},
        {{0, 0, 0, 3}, L"@@ -0,0 +1,3 @@"},
        {{9, 2, 9, 0}, L"@@ -10,2 +9,0 @@"},
        {{99, 10, 109, 1}, L"@@ -100,10 +110 @@"},
        {{123455, 17, 1234566, 170}, L"@@ -123456,17 +1234567,170 @@"},
        {{2147483646, 1, 2147483646, 0}, L"@@ -2147483647 +2147483646,0 @@"},
        {{-1, 1, -5, 2}, L"@@ -0 +-4,2 @@"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatUnifiedHunkHeader(c.range), CString(c.header)) << CStringA(c.header).GetString();
}

// The command line as tools and the plug-ins write it, parsed into the hand-over record;
// and the record's exchange bytes as another instance sends them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/base/FileApi.h"
#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"

namespace {

std::string N(const CString& s)
{
    return dyvex::ToUtf8(std::wstring(s.GetString(), s.GetLength()));
}

std::vector<CString> Args(std::initializer_list<const wchar_t*> list)
{
    std::vector<CString> args{L"Dyvex"};
    for (const wchar_t* a : list)
        args.emplace_back(a);
    return args;
}

struct ParseCase {
    const char* name;
    std::vector<const wchar_t*> args;
    // Expected record: left, right, mine, merged, unified-diff file, then flags
    // history, clipboard, automation, output.
    const wchar_t* left;
    const wchar_t* right;
    const wchar_t* mine;
    const wchar_t* merged;
    const wchar_t* diffFile;
    int history, clipboard, automation, output;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLineTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineTable, FillsTheRecord)
{
    const ParseCase& c = GetParam();
    std::vector<CString> args{L"Dyvex"};
    for (const wchar_t* a : c.args)
        args.emplace_back(a);
    TCommandLineParse parse = ParseCommandLine(args, TCommandLineSettings{});
    ASSERT_EQ(parse.result, TCommandLineParse::Accepted) << N(parse.message);
    const TCommandLineRecord& r = parse.record;
    EXPECT_EQ(N(r.BaseOrLeftPath), N(c.left));
    EXPECT_EQ(N(r.TheirOrRightPath), N(c.right));
    EXPECT_EQ(N(r.MinePath), N(c.mine));
    EXPECT_EQ(N(r.MergedPath), N(c.merged));
    EXPECT_EQ(N(r.UnifiedDiffPath), N(c.diffFile));
    EXPECT_EQ(r.AddToHistory, c.history);
    EXPECT_EQ(r.CompareToClipboard, c.clipboard);
    EXPECT_EQ(r.Automation, c.automation);
    EXPECT_EQ(r.OutputUnifiedDiff, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTable,
    ::testing::Values(
        // What the plug-ins send.
        ParseCase{"HistoryWithTwoPaths", {L"/H", L"/a/l.c", L"/a/r.c"}, L"/a/l.c", L"/a/r.c", L"", L"", L"", 1, 0, 0, 0},
        ParseCase{"ClipboardAlone", {L"/C"}, L"", L"", L"", L"", L"", 0, 1, 0, 0},
        // The parse ends at the clipboard option.
        ParseCase{"ClipboardEndsTheParse", {L"-c", L"/a/l.c", L"/a/r.c"}, L"", L"", L"", L"", L"", 0, 1, 0, 0},
        ParseCase{"ClipboardLongForm", {L"-History", L"/COMPARE_TO_CLIPBOARD"}, L"", L"", L"", L"", L"", 1, 1, 0, 0},
        // Short and long forms, either lead character, any case.
        ParseCase{"LongHistory", {L"-history", L"/a/l", L"/a/r"}, L"/a/l", L"/a/r", L"", L"", L"", 1, 0, 0, 0},
        ParseCase{"UpperCaseOption", {L"/HISTORY", L"/a/l", L"/a/r"}, L"/a/l", L"/a/r", L"", L"", L"", 1, 0, 0, 0},
        ParseCase{"PathOptionsShort",
                  {L"-b", L"/x/base", L"-t", L"/x/their", L"-i", L"/x/mine", L"-m", L"/x/merged"},
                  L"/x/base", L"/x/their", L"/x/mine", L"/x/merged", L"", 0, 0, 0, 0},
        ParseCase{"PathOptionsLongAnyOrder",
                  {L"/MERGED", L"/out", L"/Mine", L"/x/i", L"/their", L"/x/t", L"/base", L"/x/b"},
                  L"/x/b", L"/x/t", L"/x/i", L"/out", L"", 0, 0, 0, 0},
        // "/" starts an option only when one has that name: else it is an absolute path.
        ParseCase{"AbsolutePathsAreNoOptions", {L"/home/l.c", L"/zzz"}, L"/home/l.c", L"/zzz", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"SlashOptionIsNotAValue", {L"-b", L"/t", L"/x/their"}, L"", L"/x/their", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"TheRootKeepsItsSlash", {L"/", L"/a/r/"}, L"/", L"/a/r", L"", L"", L"", 0, 0, 0, 0},
        // Plain paths fill the slots in order; a fifth is ignored.
        ParseCase{"PlainPathsInOrder", {L"/1", L"/2", L"/3", L"/4", L"/5"}, L"/1", L"/2", L"/3", L"/4", L"", 0, 0, 0, 0},
        ParseCase{"PlainPathAfterAnOption", {L"-t", L"/r", L"/l"}, L"/l", L"/r", L"", L"", L"", 0, 0, 0, 0},
        // An option's value that is an option is not consumed; at the end there is none.
        ParseCase{"BaseFollowedByTheir", {L"-b", L"-t", L"/x/their"}, L"", L"/x/their", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"BaseAsLastArgument", {L"/a/l", L"-b"}, L"/a/l", L"", L"", L"", L"", 0, 0, 0, 0},
        // An empty value is consumed and gives nothing.
        ParseCase{"EmptyValueConsumed", {L"-b", L"  ", L"/x"}, L"/x", L"", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"UnknownOptionIgnored", {L"-zzz", L"/a/l", L"-unknown", L"/a/r"}, L"/a/l", L"/a/r", L"", L"", L"", 0, 0, 0, 0},
        // Blanks around arguments and one trailing "/" go; quotes are part of what the
        // system handed over (a name may hold them) and stay, and so does a trailing
        // backslash: "dir\\" names another entry than "dir".
        ParseCase{"Trimmed", {L"  /a/l  ", L"/a/r"}, L"/a/l", L"/a/r", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"QuotesStay", {L"\"/a/l.c\"", L"/a/\"r\""}, L"\"/a/l.c\"", L"/a/\"r\"", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"TrailingSlashOfAFolder", {L"/a/dir/", L"/b/dir/"}, L"/a/dir", L"/b/dir", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"OnlyOneTrailingSeparator", {L"/a/dir//"}, L"/a/dir/", L"", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"TrailingBackslashIsPartOfTheName", {L"/a/dir\\", L"/b/dir\\\\"}, L"/a/dir\\", L"/b/dir\\\\", L"", L"",
                  L"", 0, 0, 0, 0},
        ParseCase{"BackslashAfterASlashStays", {L"/a/dir/\\"}, L"/a/dir/\\", L"", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"WindowsDriveRootIsAPlainName", {L"C:\\", L"D:/"}, L"C:\\", L"D:", L"", L"", L"", 0, 0, 0, 0},
        ParseCase{"QuotesOnlyAreAName", {L"\"\"", L"/a/r"}, L"\"\"", L"/a/r", L"", L"", L"", 0, 0, 0, 0},
        // Once the paths have begun, "/" starts no option: "/h" and "/c" there are paths.
        // "-" always starts one.
        ParseCase{"SlashNamesAfterThePathsArePaths", {L"/a/l", L"/h", L"/C"}, L"/a/l", L"/h", L"/C", L"", L"", 0, 0, 0, 0},
        ParseCase{"SlashValueOptionAfterThePathsIsAPath", {L"/a/l", L"/m", L"/out"}, L"/a/l", L"/m", L"/out", L"", L"", 0, 0, 0, 0},
        ParseCase{"DashOptionsAfterThePathsStayOptions", {L"/a/l", L"/a/r", L"-h", L"-m", L"/out"}, L"/a/l", L"/a/r", L"", L"/out", L"", 1, 0, 0, 0},
        ParseCase{"OptionValuesDoNotStartThePaths", {L"-b", L"/x/b", L"/h", L"/x/t"}, L"/x/b", L"/x/t", L"", L"", L"", 1, 0, 0, 0},
        // The unattended run, accepted with two paths.
        ParseCase{"AutomationWithTwoPaths",
                  {L"-automation", L"-output_unified_diff", L"-unified_diff_file", L"/o/d.txt", L"/a/l", L"/a/r"},
                  L"/a/l", L"/a/r", L"", L"", L"/o/d.txt", 0, 0, 1, 1},
        ParseCase{"OutputWithoutAutomation", {L"/OUTPUT_UNIFIED_DIFF", L"/a/l", L"/a/r"}, L"/a/l", L"/a/r", L"", L"", L"", 0, 0, 0, 1}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::vector<const wchar_t*> args;
    const wchar_t* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLineRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CommandLineRefusals, SayWhy)
{
    std::vector<CString> args{L"Dyvex"};
    for (const wchar_t* a : GetParam().args)
        args.emplace_back(a);
    TCommandLineParse parse = ParseCommandLine(args, TCommandLineSettings{});
    EXPECT_EQ(parse.result, TCommandLineParse::Refused);
    EXPECT_EQ(N(parse.message), N(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CommandLineRefusals,
    ::testing::Values(
        RefusalCase{"AutomationWithoutOutput", {L"-automation", L"/a/l", L"/a/r"},
                    L"Error: Option -automation must be used with option -output_unified_diff."},
        RefusalCase{"DiffFileWithoutOutput", {L"-unified_diff_file", L"/o/d", L"/a/l", L"/a/r"},
                    L"Error: Option -unified_diff_file <file_name> must be used with option -output_unified_diff."},
        // The first check wins when both apply.
        RefusalCase{"BothWrongCombinations", {L"-automation", L"-unified_diff_file", L"/o/d"},
                    L"Error: Option -automation must be used with option -output_unified_diff."},
        RefusalCase{"AutomationWithOnePath", {L"-automation", L"-output_unified_diff", L"/a/l"},
                    L"Error: Option -automation and -output_unified_diff are only used for 2way folder or file "
                    L"comparison.\nYou should specify two file or folder paths in command line."},
        RefusalCase{"AutomationWithThreePaths", {L"-automation", L"-output_unified_diff", L"/1", L"/2", L"/3"},
                    L"Error: Option -automation and -output_unified_diff are only used for 2way folder or file "
                    L"comparison.\nYou should specify two file or folder paths in command line."},
        // The log beside the report has this name: the diff would take the run's messages.
        RefusalCase{"DiffFileNamedLikeTheLog",
                    {L"-automation", L"-output_unified_diff", L"-unified_diff_file", L"/o/dvxp_unified_diff_log.txt",
                     L"/a/l", L"/a/r"},
                    L"Error: The unified diff file cannot be named dvxp_unified_diff_log.txt: the run's log is "
                    L"written there."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(CommandLine, MergesIntoAnOutputFileAndAutomationRunsKeepTheirOwnProcess)
{
    struct Case {
        std::vector<const wchar_t*> args;
        bool own;
    } cases[] = {
        {{L"/l", L"/r"}, false},
        {{L"-h", L"/l", L"/r"}, false},
        {{L"-t", L"/t", L"-b", L"/b", L"-i", L"/m"}, false},
        {{L"-t", L"/t", L"-b", L"/b", L"-i", L"/i", L"-m", L"/out"}, true},
        {{L"-automation", L"-output_unified_diff", L"/l", L"/r"}, true},
    };
    for (const Case& c : cases) {
        std::vector<CString> args{L"Dyvex"};
        for (const wchar_t* a : c.args)
            args.emplace_back(a);
        TCommandLineParse parse = ParseCommandLine(args, {});
        ASSERT_EQ(parse.result, TCommandLineParse::Accepted) << N(CString(c.args.back()));
        EXPECT_EQ(RunsInItsOwnProcess(parse.record), c.own) << N(CString(c.args.back()));
    }
}

TEST(CommandLine, APathLongerThanItsFieldIsRefusedNeverCut)
{
    CString fits = L"/" + CString(L'a', 258);   // 259 characters: the most a field holds
    CString tooLong = fits + L"b";
    EXPECT_EQ(ParseCommandLine(Args({fits.GetString(), L"/r"}), {}).result, TCommandLineParse::Accepted);
    TCommandLineParse parse = ParseCommandLine(Args({tooLong.GetString(), L"/r"}), {});
    EXPECT_EQ(parse.result, TCommandLineParse::Refused);
    EXPECT_EQ(N(parse.message), N(FormatPathTooLong(tooLong)));
    // Characters beyond 16 bits take two units of the field.
    CString astral = L"/" + CString(L'a', 257) + CString(L'\U0001F600');
    EXPECT_EQ(ParseCommandLine(Args({astral.GetString()}), {}).result, TCommandLineParse::Refused);
    // The unified-diff file is checked like any other path.
    parse = ParseCommandLine(Args({L"-output_unified_diff", L"-unified_diff_file", tooLong.GetString(), L"/l", L"/r"}), {});
    EXPECT_EQ(parse.result, TCommandLineParse::Refused);
}

TEST(CommandLine, TheIdenticalInputsQuestionIsAskedForTwoWayRequestsOnly)
{
    std::vector<std::pair<CString, CString>> asked;
    bool answer = false;
    TCommandLineSettings settings;
    settings.promptIdenticalInputs = [&](const CString& l, const CString& r) {
        asked.emplace_back(l, r);
        return answer;
    };
    EXPECT_EQ(ParseCommandLine(Args({L"/x", L"/x"}), settings).result, TCommandLineParse::Declined);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(N(asked[0].first), "/x");
    answer = true;
    EXPECT_EQ(ParseCommandLine(Args({L"/x", L"/x"}), settings).result, TCommandLineParse::Accepted);
    // Not for a three-way request, and never in a run that nobody watches.
    asked.clear();
    EXPECT_EQ(ParseCommandLine(Args({L"/x", L"/x", L"/x"}), settings).result, TCommandLineParse::Accepted);
    answer = false;
    EXPECT_EQ(ParseCommandLine(Args({L"-automation", L"-output_unified_diff", L"/x", L"/x"}), settings).result,
              TCommandLineParse::Accepted);
    EXPECT_TRUE(asked.empty());
}

TEST(CommandLine, RelativePathsBecomeAbsoluteForTheHandOver)
{
    TCommandLineSettings settings;
    settings.makeAbsolute = [](const CString& p) { return p[0] == L'/' ? p : CString(L"/cwd/") + p; };
    TCommandLineParse parse = ParseCommandLine(Args({L"l.c", L"/abs/r.c", L"-m", L"out.c"}), settings);
    EXPECT_EQ(N(parse.record.BaseOrLeftPath), "/cwd/l.c");
    EXPECT_EQ(N(parse.record.TheirOrRightPath), "/abs/r.c");
    EXPECT_EQ(N(parse.record.MergedPath), "/cwd/out.c");
}

// Version-control tools hand over "./src/x.c"; the path the windows show and compare
// by is the plain one. ".." is kept: behind a link it is another folder.
TEST(CommandLine, AbsolutePathsLoseTheirCurrentFolderSteps)
{
    const std::string cwd = N(MakeAbsolutePath(L"x"));
    ASSERT_GT(cwd.size(), 2u);
    ASSERT_EQ(cwd.substr(cwd.size() - 2), "/x");
    const std::string here = cwd.substr(0, cwd.size() - 1);
    struct Case {
        const wchar_t* given;
        std::string expected;
    } cases[] = {
        {L"./src/some_LOCAL_1.c", here + "src/some_LOCAL_1.c"},
        {L"src/./a//b.c", here + "src/a/b.c"},
        {L"../up.c", here + "../up.c"},
        {L"/abs/./r.c", "/abs/r.c"},
        {L"//abs//r.c", "/abs/r.c"},
        {L"/", "/"},
        {L"/abs/dir/.", "/abs/dir"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(N(MakeAbsolutePath(c.given)), c.expected) << N(c.given);
}

std::string ReadAll(const CString& path)
{
    std::ifstream in(dyvex::PathToNative(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const CString& path, const std::string& bytes)
{
    std::ofstream(dyvex::PathToNative(path), std::ios::binary) << bytes;
}

TEST(CommandLine, TheBackupOptionComparesACopyOfTheLeftFile)
{
    CString folder = dyvex::GetPrivateTempFolder();
    CString left = folder + L"left.txt";
    WriteFile(left, "original");
    TCommandLineParse parse = ParseCommandLine(Args({L"-bk", left.GetString(), L"/r"}), {});
    ASSERT_EQ(parse.result, TCommandLineParse::Accepted);
    EXPECT_TRUE(parse.backupRequested);
    ASSERT_FALSE(parse.backupCopy.IsEmpty());
    EXPECT_EQ(N(parse.record.BaseOrLeftPath), N(parse.backupCopy));
    EXPECT_NE(N(parse.backupCopy), N(left));
    EXPECT_EQ(ReadAll(parse.backupCopy), "original");
    // The copy keeps the name's stem and extension around two numbers.
    CString name = parse.backupCopy.Mid(parse.backupCopy.ReverseFind(L'/') + 1);
    EXPECT_EQ(name.Left(4), CString(L"left"));
    EXPECT_EQ(name.Right(4), CString(L".txt"));

    // Through the options too; a folder or a missing file is not copied.
    TCommandLineSettings always;
    always.backupLeftFile = true;
    EXPECT_FALSE(ParseCommandLine(Args({left.GetString(), L"/r"}), always).backupCopy.IsEmpty());
    EXPECT_TRUE(ParseCommandLine(Args({folder.GetString(), L"/r"}), always).backupCopy.IsEmpty());
    EXPECT_TRUE(ParseCommandLine(Args({L"/no/such/file", L"/r"}), always).backupCopy.IsEmpty());
    // The version-control option copies only files under its temporary folder.
    TCommandLineSettings tfs;
    tfs.backupLeftFileTfs = true;
    EXPECT_TRUE(ParseCommandLine(Args({left.GetString(), L"/r"}), tfs).backupCopy.IsEmpty());

    // A parse that only looks where the request goes copies nothing, whatever asks for it.
    TCommandLineSettings look = always;
    look.lookOnly = true;
    TCommandLineParse looked = ParseCommandLine(Args({L"-bk", left.GetString(), L"/r"}), look);
    EXPECT_TRUE(looked.backupCopy.IsEmpty());
    EXPECT_EQ(N(looked.record.BaseOrLeftPath), N(left));
}

// The version-control tool's temporary folder, found in either separator form, and
// only as a whole folder name with its case.
TEST(CommandLine, TheVersionControlTemporaryFolderIsFoundWhateverItsSeparators)
{
    const CString folder = dyvex::GetPrivateTempFolder() + L"tfs/";
    CreateDirectoryW(folder, nullptr);
    struct Case {
        const wchar_t* path;  // under folder; "/" separates folders made here
        bool copied;
    } cases[] = {
        {L"u/AppData/Local/Temp/TFSTemp/a.cs", true},
        // As a tool on Windows writes it: one name here, holding backslashes.
        {L"C:\\Users\\u\\AppData\\Local\\Temp\\TFSTemp\\b.cs", true},
        {L"m/Local\\Temp/TFSTemp\\c.cs", true},
        {L"x/local/temp/tfstemp/d.cs", false},
        {L"y/Local/Temp/TFSTempX/e.cs", false},
        {L"z/Temp/TFSTemp/f.cs", false},
    };
    TCommandLineSettings tfs;
    tfs.backupLeftFileTfs = true;
    for (const Case& c : cases) {
        const CString path = folder + c.path;
        for (int slash = path.Find(L'/', folder.GetLength()); slash >= 0; slash = path.Find(L'/', slash + 1))
            CreateDirectoryW(path.Left(slash), nullptr);
        WriteFile(path, "handed over");
        TCommandLineParse parse = ParseCommandLine(Args({path.GetString(), L"/r"}), tfs);
        ASSERT_EQ(parse.result, TCommandLineParse::Accepted) << N(path);
        EXPECT_EQ(!parse.backupCopy.IsEmpty(), c.copied) << N(path);
        EXPECT_EQ(N(parse.record.BaseOrLeftPath), N(c.copied ? parse.backupCopy : path));
        if (c.copied) {
            EXPECT_EQ(ReadAll(parse.backupCopy), "handed over") << N(path);
        }
    }
}

// The exchange bytes as another process sends them.
std::vector<BYTE> RecordBytes()
{
    TCommandLineRecord r;
    r.BaseOrLeftPath = L"/home/u/left file.txt";
    r.TheirOrRightPath = L"/home/u/r\u00e9ght \U0001F600.txt";
    r.MergedPath = L"/m";
    r.AddToHistory = 1;
    r.OutputUnifiedDiff = 1;
    return r.ToBytes();
}

TEST(CommandLineRecord, TheExchangeLayoutIsTheDocumentedOne)
{
    std::vector<BYTE> bytes = RecordBytes();
    ASSERT_EQ(bytes.size(), 2604u);
    // "/h" little-endian at 0, NUL-padded; "/m" in the fourth field at 1560.
    EXPECT_EQ(bytes[0], '/');
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 'h');
    EXPECT_EQ(bytes[1560], '/');
    EXPECT_EQ(bytes[1562], 'm');
    EXPECT_EQ(bytes[1564], 0);
    // é is one unit, the emoji a surrogate pair.
    EXPECT_EQ(bytes[520 + 2 * 9], 0xE9);
    EXPECT_EQ(bytes[520 + 2 * 14 + 1], 0xD8);
    EXPECT_EQ(bytes[2600], 1);
    EXPECT_EQ(bytes[2601], 0);
    EXPECT_EQ(bytes[2602], 0);
    EXPECT_EQ(bytes[2603], 1);

    TCommandLineRecord back;
    ASSERT_TRUE(TCommandLineRecord::FromBytes(bytes.data(), bytes.size(), back));
    EXPECT_EQ(N(back.TheirOrRightPath), N(L"/home/u/r\u00e9ght \U0001F600.txt"));
    EXPECT_EQ(back.AddToHistory, 1);
    EXPECT_EQ(back.OutputUnifiedDiff, 1);
    EXPECT_EQ(back.ToBytes(), bytes);
}

TEST(CommandLineRecord, AMalformedRecordIsRefused)
{
    std::vector<BYTE> good = RecordBytes();
    TCommandLineRecord r;
    r.BaseOrLeftPath = L"stale";
    // Any other size.
    EXPECT_FALSE(TCommandLineRecord::FromBytes(good.data(), 2603, r));
    EXPECT_TRUE(r.BaseOrLeftPath.IsEmpty());
    std::vector<BYTE> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(TCommandLineRecord::FromBytes(longer.data(), longer.size(), r));
    EXPECT_FALSE(TCommandLineRecord::FromBytes(nullptr, 2604, r));
    // A field with no NUL inside its 260 units, in each of the five fields.
    for (int field = 0; field < 5; ++field) {
        std::vector<BYTE> bad = good;
        for (int u = 0; u < 260; ++u)
            bad[field * 520 + 2 * u] = 'x', bad[field * 520 + 2 * u + 1] = 0;
        EXPECT_FALSE(TCommandLineRecord::FromBytes(bad.data(), bad.size(), r)) << field;
    }
    // A flag byte that is neither 0 nor 1.
    for (int flag = 0; flag < 4; ++flag) {
        std::vector<BYTE> bad = good;
        bad[2600 + flag] = 2;
        EXPECT_FALSE(TCommandLineRecord::FromBytes(bad.data(), bad.size(), r)) << flag;
    }
    // A record can never be built with a path that does not fit.
    TCommandLineRecord tooLong;
    tooLong.MinePath = CString(L'a', 260);
    EXPECT_TRUE(tooLong.ToBytes().empty());
}

TEST(CommandLineRecord, AHandOverNeverCarriesAnAutomationRun)
{
    TCommandLineRecord r;
    r.BaseOrLeftPath = L"/l";
    EXPECT_TRUE(IsAcceptableHandOver(r));
    r.Automation = 1;
    EXPECT_FALSE(IsAcceptableHandOver(r));
}

TEST(CommandLine, AnExistingPathNamedLikeAnOptionIsAPath)
{
    TCommandLineSettings settings;
    settings.pathExists = [](const CString& path) { return path == L"/h" || path == L"/t"; };
    struct Case {
        std::vector<const wchar_t*> args;
        const wchar_t* left;
        const wchar_t* right;
        int history;
    } cases[] = {
        {{L"/h", L"/a/r"}, L"/h", L"/a/r", 0},
        {{L"-b", L"/t", L"/a/r"}, L"/t", L"/a/r", 0}, // a value, not the their option
        {{L"/H", L"/a/l", L"/a/r"}, L"/a/l", L"/a/r", 1}, // the plug-ins' "/H" still works
        {{L"-h", L"/h", L"/a/r"}, L"/h", L"/a/r", 1},
    };
    for (const Case& c : cases) {
        std::vector<CString> args{L"Dyvex"};
        for (const wchar_t* a : c.args)
            args.emplace_back(a);
        TCommandLineParse parse = ParseCommandLine(args, settings);
        ASSERT_EQ(parse.result, TCommandLineParse::Accepted) << N(parse.message);
        EXPECT_EQ(N(parse.record.BaseOrLeftPath), N(c.left));
        EXPECT_EQ(N(parse.record.TheirOrRightPath), N(c.right));
        EXPECT_EQ(parse.record.AddToHistory, c.history);
    }
}

TEST(CommandLine, AutomationIsSeenBeforeAnythingIsMade)
{
    struct Case {
        std::vector<const wchar_t*> args;
        bool automation;
    } cases[] = {
        {{L"-automation", L"-output_unified_diff", L"a", L"b"}, true},
        {{L" /AUTOMATION "}, true},
        {{L"a", L"b"}, false},
        {{L"-c", L"-automation"}, false},
        {{L"automation"}, false},
        {{L"/a/l", L"/a/r", L"/automation"}, false}, // a path, once the paths have begun
        {{L"/a/l", L"-automation"}, true},
        {{L"-unified_diff_file", L"/o/d.txt", L"/automation", L"-output_unified_diff", L"a", L"b"}, true},
    };
    for (const Case& c : cases) {
        std::vector<CString> args{L"Dyvex"};
        for (const wchar_t* a : c.args)
            args.emplace_back(a);
        EXPECT_EQ(ArgumentsAskForAutomation(args), c.automation) << dyvex::ToUtf8(c.args[0]);
    }
}

} // namespace

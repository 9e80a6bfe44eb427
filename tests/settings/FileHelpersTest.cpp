/*
 * Checks the path, file and text helpers, using real files wherever the result depends on the
 * disk. PathTest builds a small tree for each test, and ScriptedBoxes stands in for the user, so a
 * call of ValidateComparePaths can be followed from the question it asks to the paths and the kind
 * it leaves behind. The remaining tests work on plain strings or on temp files. The diff log and
 * the list of temp files are shared by the whole process, so tests must reset the one and count
 * from the present size of the other.
 */
#include "settings/FileHelpers.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/base/FileApi.h"
#include "platform/base/FileTestSupport.h"
#include "platform/base/Handle.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"
#include "settings/AppServices.h"

namespace {

using dyvex::test::TempTree;

// Answers message boxes from a script and records what was asked.
class ScriptedBoxes : public dyvex::IModalResponder {
public:
    explicit ScriptedBoxes(std::deque<int> answers = {}) : m_answers(std::move(answers)), m_scope(*this) {}
    // The question is recorded before an answer is chosen, so a box the script did not foresee
    // still appears in the asked list. Once the script has run out, the default answer for the box
    // type is used and the test goes on to its checks.
    int OnMessageBox(const CString& text, const CString&, UINT type) override
    {
        asked.push_back(text);
        types.push_back(type);
        if (m_answers.empty())
            return dyvex::DefaultMessageBoxAnswer(type);
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    std::vector<CString> asked;
    std::vector<UINT> types;

private:
    std::deque<int> m_answers;
    // Declared last on purpose: members are built in order of declaration, so the lists and the
    // answers exist before this object is registered as the responder. On destruction it goes
    // first, and no box can reach lists that are already gone.
    dyvex::ScopedResponder m_scope;
};

class PathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders come before the files that lie in them. No test file is named "none", "x" or
        // "y", since the tests use those names for missing paths.
        tree.Folder("left");
        tree.Folder("right");
        tree.File("left/a.c", "int a;\n");
        tree.File("right/b.c", "int b;\n");
        // The explicit length keeps the zero byte, at which a plain literal would end after "ab".
        // GetPairCompareKind needs it to see a file that is not text.
        tree.File("right/zero.bin", std::string("ab\0c", 4));
    }
    TempTree tree;
};

TEST_F(PathTest, GetPathType)
{
    // The result is 0 for nothing there, 1 for a folder and 2 for a file. An empty or null path
    // counts as nothing there.
    EXPECT_EQ(GetPathType(L""), 0);
    EXPECT_EQ(GetPathType(nullptr), 0);
    EXPECT_EQ(GetPathType(L"/"), 1);
    EXPECT_EQ(GetPathType(tree.WPath("left")), 1);
    EXPECT_EQ(GetPathType(tree.WPath("left/a.c")), 2);
    EXPECT_EQ(GetPathType(tree.WPath("left/none")), 0);
}

TEST_F(PathTest, OpenFileForRead)
{
    // Starts at 0 so that the change to INVALID_FILE_ATTRIBUTES is visible: the attributes are
    // written even when the open fails.
    DWORD attributes = 0;
    EXPECT_EQ(OpenFileForRead(tree.WPath("none"), &attributes), INVALID_HANDLE_VALUE);
    EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES);
    HANDLE file = OpenFileForRead(tree.WPath("left/a.c"), &attributes);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    char buffer[16] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    // ReadFile adds no end mark, so the text is cut to the byte count it reported.
    EXPECT_EQ(std::string(buffer, read), "int a;\n");
    CloseHandle(file);
}

TEST_F(PathTest, GetPairCompareKind)
{
    const CString folder = tree.WPath("left");
    const CString text = tree.WPath("left/a.c");
    // The result is -1 when neither side exists, 0 when the first is a folder, 1 for text and 3
    // when one file holds a zero byte. One existing side is enough, so a folder or a file paired
    // with an empty path still gets a kind.
    EXPECT_EQ(GetPairCompareKind(L"", L""), -1);
    EXPECT_EQ(GetPairCompareKind(nullptr, nullptr), -1);
    EXPECT_EQ(GetPairCompareKind(tree.WPath("x"), tree.WPath("y")), -1);
    EXPECT_EQ(GetPairCompareKind(folder, L""), 0);
    EXPECT_EQ(GetPairCompareKind(folder, tree.WPath("right")), 0);
    EXPECT_EQ(GetPairCompareKind(text, L""), 1);
    // With a file on the left and a folder on the right the answer is the file kind. The mismatch
    // is not reported here but settled by ValidateComparePaths.
    EXPECT_EQ(GetPairCompareKind(text, folder), 1);
    EXPECT_EQ(GetPairCompareKind(text, tree.WPath("right/b.c")), 1);
    EXPECT_EQ(GetPairCompareKind(text, tree.WPath("right/zero.bin")), 3);
}

TEST_F(PathTest, ValidateFolderAndFileAsksForTheFilesFolder)
{
    ScriptedBoxes boxes({IDYES});
    CString left = tree.WPath("left"), right = tree.WPath("right/b.c");
    // Starts as the file kind, so that the switch to 0, the folder kind, after the Yes can be
    // seen.
    TCompareKind kind = 1;
    // No path type is -9, so a value that was never written would stand out.
    int leftKind = -9, rightKind = -9;
    EXPECT_TRUE(ValidateComparePaths(left, right, kind, &leftKind, &rightKind));
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], L"The right is a file name, do you want to compare the containing folder?");
    EXPECT_EQ(boxes.types[0], MB_YESNO | MB_ICONQUESTION);
    // Yes replaces the file by the folder that holds it, in the caller's own string. The left side
    // was a folder already and stays as it was.
    EXPECT_EQ(right, tree.WPath("right"));
    EXPECT_EQ(left, tree.WPath("left"));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(leftKind, 1);
    EXPECT_EQ(rightKind, 2); // kinds from before the replacement
}

TEST_F(PathTest, ValidateTable)
{
    // In a row, asked holds the expected messages in order, and an empty list means that no box
    // may appear. The kind decides whether a file needs a question: two files pass silently with
    // kind 1, but with kind 0 the user must agree to compare their folders.
    struct Case {
        const char* name;
        std::string left, right;
        TCompareKind kind;
        std::deque<int> answers;
        bool result;
        std::vector<CString> asked;
        TCompareKind kindAfter;
    } cases[] = {
        {"two files, kind 1", "left/a.c", "right/b.c", 1, {}, true, {}, 1},
        {"two files, kind 0, yes", "left/a.c", "right/b.c", 0, {IDYES}, true,
         {L"The both are file name, do you want to compare the containing folder?"}, 0},
        {"two files, kind 0, no", "left/a.c", "right/b.c", 0, {IDNO}, false,
         {L"The both are file name, do you want to compare the containing folder?"}, 0},
        {"file and nothing, kind 1", "left/a.c", "right/none", 1, {}, true, {}, 1},
        {"file and nothing, kind 0", "left/a.c", "right/none", 0, {IDNO}, false,
         {L"The left is a file name, do you want to compare the containing folder?"}, 0},
        {"missing folder", "left", "right/none", 1, {}, false,
         {L"The right folder doesn't exist, please check the folder name."}, 1},
        {"both missing", "x", "y", 1, {}, false,
         {L"The left and right files don't exist, please check the file name."}, 1},
        {"left missing, right empty", "x", "", 1, {}, false,
         {L"The left file doesn't exist, please check the file name."}, 1},
    };
    for (Case& c : cases) {
        // Built anew for each row, so questions and unused answers do not carry over, and the
        // previous responder is gone before this one registers.
        ScriptedBoxes boxes(c.answers);
        CString left = tree.WPath(c.left);
        // An empty right side must reach the function as an empty path. Put through WPath it would
        // be taken relative to the tree.
        CString right = c.right.empty() ? CString() : tree.WPath(c.right);
        TCompareKind kind = c.kind;
        EXPECT_EQ(ValidateComparePaths(left, right, kind, nullptr, nullptr), c.result) << c.name;
        EXPECT_EQ(boxes.asked, c.asked) << c.name;
        EXPECT_EQ(kind, c.kindAfter) << c.name;
    }
    // With both paths empty the message names the right side only, unlike two missing names, which
    // are reported together.
    ScriptedBoxes boxes;
    CString empty1, empty2;
    TCompareKind kind = 1;
    EXPECT_FALSE(ValidateComparePaths(empty1, empty2, kind, nullptr, nullptr));
    EXPECT_EQ(boxes.asked, std::vector<CString>{L"The right file doesn't exist, please check the file name."});
}

TEST_F(PathTest, UnattendedQuestionsEndTheCheck)
{
    dyvex::StrictResponder unattended; // answers No, as an automation run does
    CString left = tree.WPath("left/a.c"), right = tree.WPath("right/b.c");
    TCompareKind kind = 0;
    EXPECT_FALSE(ValidateComparePaths(left, right, kind, nullptr, nullptr));
    EXPECT_EQ(unattended.Requests().size(), 1u);
}

TEST_F(PathTest, AnAutomationRunLogsTheMessagesInstead)
{
    dyvex::StrictResponder responder; // would record any box shown
    const CString log = tree.WPath("run.log");
    dyvex::SetUnifiedDiffLog(log);
    CString left = tree.WPath("left/a.c"), right = tree.WPath("right/b.c");
    // Kind 0 makes the first call ask a question. A refusal leaves it at 0, so the second call
    // runs with the folder kind as well, yet its message still speaks of files.
    TCompareKind kind = 0;
    EXPECT_FALSE(ValidateComparePaths(left, right, kind, nullptr, nullptr));
    CString none1 = tree.WPath("none1"), none2 = tree.WPath("none2");
    EXPECT_FALSE(ValidateComparePaths(none1, none2, kind, nullptr, nullptr));
    // The setting outlives this test, and left in place it would go on pointing to a log inside a
    // tree that no longer belongs to a running test.
    dyvex::SetUnifiedDiffLog(CString());
    EXPECT_TRUE(responder.Requests().empty());
    EXPECT_EQ(tree.Read("run.log"),
              dyvex::ToUtf16LE(L"The both are file name, do you want to compare the containing folder?\r\n"
              L"The left and right files don't exist, please check the file name.\r\n", true));
}

// Only "/" separates: "\" is a character of a name, as the file system has it.
TEST(PathCutting, OnlyTheSlashSeparates)
{
    EXPECT_STREQ(GetFileNamePart(L"C:\\a\\b.txt"), L"C:\\a\\b.txt");
    EXPECT_STREQ(GetFileNamePart(L"/a\\b/c.txt"), L"c.txt");
    EXPECT_STREQ(GetFileNamePart(L"name"), L"name");
    // An empty path gives a null pointer and not an empty string, so callers must check before
    // they use the result.
    EXPECT_EQ(GetFileNamePart(L""), nullptr);

    // The name is written only when a slash was found. For "plain" the folder comes back empty and
    // the caller's old text stays, so a caller must not read the name without looking at that
    // case.
    CString name = L"untouched";
    EXPECT_EQ(SplitFolderAndFileName(L"/home/u/a.c", &name), L"/home/u");
    EXPECT_EQ(name, L"a.c");
    EXPECT_EQ(SplitFolderAndFileName(L"C:\\a/b\\c", &name), L"C:\\a");
    EXPECT_EQ(name, L"b\\c");
    name = L"untouched";
    EXPECT_EQ(SplitFolderAndFileName(L"plain", &name), L"");
    EXPECT_EQ(name, L"untouched");
    // The slash is kept when it is the whole folder: cutting it off would give an empty path,
    // which means no folder instead of the root.
    EXPECT_EQ(SplitFolderAndFileName(L"/a.c", &name), L"/");

    EXPECT_EQ(GetParentFolderPath(L"/d\\x/eq\\ual.txt"), L"/d\\x");
    EXPECT_EQ(GetParentFolderPath(L"C:\\a/b"), L"C:\\a");
    // Outer blanks and the closing slash go first, so this is "/home/u" and its parent is "/home".
    // Without that step the parent would be "/home/u" itself.
    EXPECT_EQ(GetParentFolderPath(L"  /home/u/  "), L"/home");
    // Without a slash the whole text is returned, where SplitFolderAndFileName returns an empty
    // folder.
    EXPECT_EQ(GetParentFolderPath(L"name"), L"name");
    EXPECT_EQ(GetParentFolderPath(L"/a"), L"/");
    EXPECT_EQ(GetFileNameFromPath(L"/d/eq\\ual.txt/"), L"eq\\ual.txt");
    EXPECT_EQ(GetFileNameFromPath(L" /x/y.txt "), L"y.txt");
    EXPECT_EQ(GetFileNameFromPath(L"plain"), L"plain");

    // The extension is only written when there is one, and a dot at the very start does not begin
    // one. The caller's text is otherwise kept, so it has to be set before the call.
    CString extension = L"keep";
    GetFileExtension(L"a.tar.gz", extension);
    EXPECT_EQ(extension, L"gz");
    extension = L"keep";
    GetFileExtension(L".profile", extension);
    EXPECT_EQ(extension, L"keep");
    GetFileExtension(L"README", extension);
    EXPECT_EQ(extension, L"keep");

    // The backslash is replaced here although the functions above treat it as part of a name: the
    // aim is a name that other systems accept too.
    CString title = L"a\\b/c:d*e?f\"g<h>i|j";
    ReplaceInvalidFileNameChars(title, L'_');
    EXPECT_EQ(title, L"a_b_c_d_e_f_g_h_i_j");
}

// The result is 1 when the path text was changed, which is not the same as having gone up. Three
// blanks are trimmed to an empty path and give 1, while "/" and a name without a slash stay as
// they are and give 0.
TEST(PathCutting, GoUpOneFolder)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* after;
        int result;
    } cases[] = {
        {L"/d\\x/a\\b", L"/d\\x", 1}, {L"a\\b", L"a\\b", 0}, {L"/x:/y", L"/x:", 1},
        {L"a/b\\c/d", L"a/b\\c", 1},     {L"/home/u/", L"/home", 1}, {L"/home", L"/", 1},
        {L"/", L"/", 0},              {L"", L"", 0},            {L"   ", L"", 1},
        {L"name", L"name", 0},
    };
    for (const Case& c : cases) {
        CString path = c.path;
        EXPECT_EQ(GoUpOneFolder(path), c.result) << c.path;
        EXPECT_EQ(path, c.after) << c.path;
    }
}

TEST(TempFileName, ExclusiveInThePrivateFolderAndRegistered)
{
    const CString folder = dyvex::GetPrivateTempFolder();
    ASSERT_FALSE(folder.IsEmpty());
    // Other tests in the same process may have registered files already, so the new entry is
    // looked for at the old size and not at index 0.
    const INT_PTR before = GetTempFileList().GetSize();
    // A null extension stands for ".tmp", and the last argument is the least number of digits. The
    // name is thus "file0", two to six digits and ".tmp".
    const CString name = MakeTempFileName(L"file0", nullptr, true, 2);
    ASSERT_FALSE(name.IsEmpty());
    EXPECT_EQ(name.Left(folder.GetLength()), folder);
    const CString rest = name.Mid(folder.GetLength());
    EXPECT_EQ(rest.Left(5), L"file0");
    EXPECT_EQ(rest.Right(4), L".tmp");
    // The 9 taken off is the prefix of 5 characters plus the 4 of ".tmp", which leaves just the
    // digits.
    const CString digits = rest.Mid(5, rest.GetLength() - 9);
    EXPECT_GE(digits.GetLength(), 2);
    EXPECT_LE(digits.GetLength(), 6);
    EXPECT_EQ(digits.SpanIncluding(L"0123456789"), digits);
    // lstat looks at the entry itself and does not follow it, so a symbolic link in place of the
    // file would fail the next check. Mode 0600 lets only the owner read and write.
    struct stat status {};
    ASSERT_EQ(lstat(dyvex::PathToNative(name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(GetTempFileList().GetSize(), before + 1);
    EXPECT_EQ(GetTempFileList()[before], name);

    // Each call gets a file of its own, even with no numbers in the name. A name that
    // is not deleted at exit lies in the lasting folder: the private one goes at exit.
    const CString first = MakeTempFileName(L"fixed", L".txt", false, 0);
    // The same arguments find "fixed.txt" taken by the first call, and as no digits were asked
    // for, the function has to alter the name by itself instead of handing out the existing file.
    const CString second = MakeTempFileName(L"fixed", L".txt", false, 0);
    EXPECT_EQ(first, dyvex::GetLastingTempFolder() + L"fixed.txt");
    EXPECT_FALSE(second.IsEmpty());
    EXPECT_NE(first, second);
}

TEST(FileNameTemplate, Expansion)
{
    // Month, day, hour, minute and second all have one digit here, which shows that the template
    // adds no zeros. Case matters: %M is the month and %m the minute.
    const CTime time(2009, 3, 5, 7, 8, 9);
    EXPECT_EQ(ExpandFileNameTemplate(L"Shot_%Y%M%D_%h%m%s", time), L"Shot_200935_789");
    EXPECT_EQ(ExpandFileNameTemplate(L"100%%", time), L"100%");
    // A percent sign at the end has nothing to introduce and is dropped. Before an unknown letter
    // it is dropped too, but the letter stays.
    EXPECT_EQ(ExpandFileNameTemplate(L"end%", time), L"end");
    EXPECT_EQ(ExpandFileNameTemplate(L"%x", time), L"x");
    EXPECT_EQ(ExpandFileNameTemplate(L"", time), L"");
    EXPECT_EQ(ExpandFileNameTemplate(nullptr, time), L"");
    // The folder is trimmed and gets a slash only if it lacks one. An empty folder gets none, or
    // the file would land in the root.
    EXPECT_EQ(BuildTimeStampedFilePath(L" /shots ", L"snapshot_%Y_%M_%D_%h_%m_%s", L".png", time),
              L"/shots/snapshot_2009_3_5_7_8_9.png");
    EXPECT_EQ(BuildTimeStampedFilePath(L"/shots/", L"s%s", L".png", time), L"/shots/s9.png");
    EXPECT_EQ(BuildTimeStampedFilePath(L"", L"s%s", L".png", time), L"s9.png");
}

TEST(AppendTextToFile, MarkOnlyWhenCreated)
{
    TempTree tree;
    const CString path = tree.WPath("log.txt");
    EXPECT_EQ(AppendTextToFile(L"ab", path), 1);
    EXPECT_EQ(AppendTextToFile(L"c\r\n", path), 1);
    // The mark is written once, by the call that created the file: 2 bytes, then 5 characters of 2
    // bytes each, make 12. The literal is split after \xFE because the letter a is a hex digit and
    // would be read as part of the escape.
    EXPECT_EQ(tree.Read("log.txt"), std::string("\xFF\xFE" "a\0b\0c\0\r\0\n\0", 12));
    // An empty text returns 0 just like a path that cannot be written, so 0 does not always mean
    // that the disk refused.
    EXPECT_EQ(AppendTextToFile(L"", path), 0);
    EXPECT_EQ(AppendTextToFile(L"x", L""), 0);
    EXPECT_EQ(AppendTextToFile(L"x", tree.WPath("no/such/folder.txt")), 0);
}

TEST(FormatByteSize, StrictThresholds)
{
    // A unit is used only above its size, not at it: 1024 is still shown in bytes, and 1025 / 1024
    // rounds to 1.00 K. In the same way 1048576 is 1024.00 K, and one byte more is 1.00 M.
    struct Case {
        std::uint64_t count;
        const wchar_t* text;
    } cases[] = {
        {0, L"0"},
        {1024, L"1024"},
        {1025, L"1.00 K"},
        {1536, L"1.50 K"},
        {1048576, L"1024.00 K"},
        {1048577, L"1.00 M"},
        {1073741825ull, L"1.00 G"},
        {1099511627777ull, L"1.00 T"},
    };
    for (const Case& c : cases) {
        CString out;
        FormatByteSize(c.count, out);
        EXPECT_EQ(out, c.text) << c.count;
    }
}

TEST(MatchWildcard, Table)
{
    // The pattern must cover the whole name, case counts, and "?" takes exactly one character
    // while a star may take none. For "abcabd" and "*abd" the first "ab" leads nowhere, so the
    // star has to give it up and take more before the match succeeds.
    struct Case {
        const wchar_t* name;
        const wchar_t* pattern;
        bool match;
    } cases[] = {
        {L"readme.txt", L"*.txt", true}, {L"readme.txt", L"read*", true}, {L"readme.txt", L"r?adme.*", true},
        {L"readme.txt", L"*", true},     {L"a.~b", L"*.~*", true},         {L"xac", L"*a*c", true},
        {L"abc", L"a?", false},          {L"", L"", true},                 {L"", L"**", true},
        {L"", L"?", false},              {L"a", L"", false},               {L"ReadMe", L"readme", false},
        {L"abcabd", L"*abd", true},      {L"abcab", L"*ab*ab", true},      {L"aaa", L"a*a*a*a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    // Many stars against a long name stay fast (the recursive form takes ages).
    const std::wstring many(200, L'a');
    // The closing b is not in the name, so no split of the letters among the stars can succeed.
    // Trying all the splits is what would take so long.
    EXPECT_FALSE(MatchWildcard(many.c_str(), L"*a*a*a*a*a*a*a*b"));
}

TEST(GetDesktopFolder, FromTheUserDirs)
{
    const CString desktop = GetDesktopFolder();
    // The folder depends on the account that runs the test, so only its presence can be checked.
    EXPECT_FALSE(desktop.IsEmpty());
}

} // namespace

/*
 * Checks copying, moving, renaming and deleting through SHFileOperationW, including the questions
 * it puts to the user. Run turns names relative to the tree into the lists the call wants and
 * returns its code. Message boxes go to a ScriptedBoxes object while one is in scope; a request
 * that it does not handle, or that comes without one, is meant for the fixture's strict responder,
 * and TearDown fails the test if that recorded anything. The deletion tests also look into the
 * trash folder below XDG_DATA_HOME.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <regex>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "platform/base/CodePage.h"
#include "platform/base/FileOperation.h"
#include "platform/base/Responder.h"
#include "platform/base/Trash.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::test::ScopedEnv;
using dyvex::test::TempTree;

// Together these suppress progress, confirmation, the question about new folders and error boxes,
// so a call with this set must finish without asking anyone.
constexpr FILEOP_FLAGS kSilentSet = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
// 0x004 + 0x010 + 0x200 + 0x400 = 0x614.
static_assert(kSilentSet == 0x614, "the flags the callers add together");

// Answers message boxes from a script, in order, and keeps their texts.
class ScriptedBoxes : public dyvex::IModalResponder {
public:
    // The scope member is declared last, so it is built after the answers and the text list and
    // destroyed before them. It thus never refers to an object whose members are not there.
    explicit ScriptedBoxes(std::deque<int> answers) : m_answers(std::move(answers)), m_scope(*this) {}
    int OnMessageBox(const CString& text, const CString&, UINT) override
    {
        // Kept before an answer is looked for, so the text of an unexpected box is recorded too.
        texts.push_back(dyvex::WideToUtf8(std::wstring(text.GetString())));
        if (m_answers.empty())
            return kNotHandled; // to the strict responder: the test fails
        int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // True once every answer was used. Checking it catches a question that should have been asked
    // but was not, which the strict responder cannot notice.
    bool Done() const { return m_answers.empty(); }
    std::vector<std::string> texts;

private:
    std::deque<int> m_answers;
    dyvex::ScopedResponder m_scope;
};

class FileOperationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(m_strict.Empty()) << "unexpected requests:\n"
                                      << dyvex::WideToUtf8(std::wstring(m_strict.Describe().GetString()));
    }

    int Run(UINT func, const std::vector<std::string>& from, const std::vector<std::string>& to, FILEOP_FLAGS flags,
            BOOL* aborted = nullptr)
    {
        std::vector<CString> f, t;
        for (const auto& s : from)
            f.push_back(m_tree.WPath(s));
        for (const auto& s : to)
            t.push_back(m_tree.WPath(s));
        // The operation structure only points into these strings, so they are named variables that
        // live until the call has returned. Each list ends in an extra NUL, as the call takes
        // several paths in one string.
        std::wstring fromList = dyvex::MakeDoubleNulList(f);
        std::wstring toList = dyvex::MakeDoubleNulList(t);
        SHFILEOPSTRUCTW op{};
        op.wFunc = func;
        op.pFrom = fromList.c_str();
        // Deletion has no target, and an empty list is passed as null.
        op.pTo = to.empty() ? nullptr : toList.c_str();
        op.fFlags = flags;
        op.fAnyOperationsAborted = 7;
        int r = SHFileOperationW(&op);
        if (aborted)
            *aborted = op.fAnyOperationsAborted;
        return r;
    }

    // Makes a file with an uncommon mode, a nested folder and a relative link, so a copy can be
    // checked for permissions, depth and link text.
    void MakeSource()
    {
        m_tree.Folder("src");
        m_tree.File("src/a.txt", "new a", 0640);
        m_tree.Folder("src/sub");
        m_tree.File("src/sub/b.txt", "new b");
        m_tree.Link("a.txt", "src/link");
    }
    // Looks for leftover working entries, known by their name prefix. Only the folder itself is
    // searched, not those below it. rfind with position 0 is a test for "begins with".
    bool NoStagingLeft(const std::string& folder)
    {
        for (const auto& n : m_tree.List(folder))
            if (n.rfind(".dyvex-", 0) == 0)
                return false;
        return true;
    }

    dyvex::StrictResponder m_strict;
    TempTree m_tree;
};

TEST_F(FileOperationTest, CopyTreeSilentlyKeepsLinksAndModes)
{
    MakeSource();
    m_tree.Folder("dst");
    // With FOF_MULTIDESTFILES the target is the new name itself, so "src" becomes "dst/copy".
    // Without it the target is a folder that receives the items under their own names, as in the
    // second copy below.
    ASSERT_EQ(Run(FO_COPY, {"src"}, {"dst/copy"}, kSilentSet | FOF_MULTIDESTFILES), 0);
    EXPECT_EQ(m_tree.Read("dst/copy/a.txt"), "new a");
    EXPECT_EQ(m_tree.Mode("dst/copy/a.txt"), 0640u);
    EXPECT_EQ(m_tree.Read("dst/copy/sub/b.txt"), "new b");
    char target[64] = {};
    // readlink adds no NUL, so the buffer is zeroed and its last byte held back. The link must be
    // copied as a link with its text unchanged, not as the file it leads to.
    ASSERT_GT(readlink(m_tree.Path("dst/copy/link").c_str(), target, sizeof(target) - 1), 0);
    EXPECT_STREQ(target, "a.txt");
    EXPECT_TRUE(NoStagingLeft("dst"));

    // Into an existing folder, with a missing folder on the way made silently.
    ASSERT_EQ(Run(FO_COPY, {"src/a.txt", "src/sub"}, {"dst/new/place"}, kSilentSet), 0);
    EXPECT_EQ(m_tree.Read("dst/new/place/a.txt"), "new a");
    EXPECT_EQ(m_tree.Read("dst/new/place/sub/b.txt"), "new b");
}

TEST_F(FileOperationTest, OverwritePromptsFollowTheAnswers)
{
    MakeSource();
    m_tree.Folder("dst");
    m_tree.File("dst/a.txt", "old a");
    m_tree.Folder("dst/sub");
    m_tree.File("dst/sub/b.txt", "old b");
    {
        // No for "a.txt", then Yes for "sub". The files checked afterwards show that each answer
        // applied only to its own item.
        ScriptedBoxes boxes({IDNO, IDYES});
        BOOL aborted = FALSE;
        // A skipped item is not an error: the call returns 0, and only the aborted flag tells that
        // something was left out.
        ASSERT_EQ(Run(FO_COPY, {"src/a.txt", "src/sub"}, {"dst"}, 0, &aborted), 0);
        EXPECT_TRUE(boxes.Done());
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_NE(boxes.texts[0].find("a.txt"), std::string::npos);
        EXPECT_TRUE(aborted); // one item was skipped
    }
    EXPECT_EQ(m_tree.Read("dst/a.txt"), "old a");
    EXPECT_EQ(m_tree.Read("dst/sub/b.txt"), "new b");
    {
        m_tree.File("dst/a.txt", "old a");
        ScriptedBoxes boxes({IDCANCEL});
        BOOL aborted = FALSE;
        // Cancel, unlike No, ends the whole operation with a code of its own, and the source of
        // the move has to stay.
        EXPECT_EQ(Run(FO_MOVE, {"src/a.txt"}, {"dst"}, 0, &aborted), ERROR_CANCELLED);
        EXPECT_TRUE(aborted);
    }
    EXPECT_EQ(m_tree.Read("src/a.txt"), "new a");
    EXPECT_EQ(m_tree.Read("dst/a.txt"), "old a");
    // Without confirmation everything is replaced, and nobody is asked.
    ASSERT_EQ(Run(FO_COPY, {"src/a.txt"}, {"dst"}, FOF_NOCONFIRMATION | FOF_SILENT), 0);
    EXPECT_EQ(m_tree.Read("dst/a.txt"), "new a");
    // Renaming on collision keeps both.
    ASSERT_EQ(Run(FO_COPY, {"src/a.txt"}, {"dst"}, kSilentSet | FOF_RENAMEONCOLLISION), 0);
    // The number goes before the extension, so the copy keeps its file type.
    EXPECT_EQ(m_tree.Read("dst/a (2).txt"), "new a");
}

TEST_F(FileOperationTest, MoveAndRename)
{
    MakeSource();
    m_tree.Folder("dst");
    m_tree.Folder("dst/sub");
    m_tree.File("dst/sub/keep.txt", "kept");
    // "dst/sub" exists already, so the folder is merged into it: "b.txt" arrives, "keep.txt" stays
    // and the emptied source folder goes.
    ASSERT_EQ(Run(FO_MOVE, {"src/sub", "src/a.txt"}, {"dst"}, kSilentSet), 0);
    EXPECT_FALSE(m_tree.Exists("src/sub"));
    EXPECT_FALSE(m_tree.Exists("src/a.txt"));
    EXPECT_EQ(m_tree.Read("dst/sub/b.txt"), "new b");
    EXPECT_EQ(m_tree.Read("dst/sub/keep.txt"), "kept");
    EXPECT_EQ(m_tree.Read("dst/a.txt"), "new a");

    ASSERT_EQ(Run(FO_RENAME, {"dst/a.txt"}, {"dst/z.txt"}, kSilentSet), 0);
    EXPECT_EQ(m_tree.Read("dst/z.txt"), "new a");
    // FO_RENAME changes a name within one folder; a target in another folder is refused, though a
    // move could do it.
    EXPECT_EQ(Run(FO_RENAME, {"dst/z.txt"}, {"src/z.txt"}, kSilentSet), DE_DIFFDIR);
}

TEST_F(FileOperationTest, FailuresReportTheirCodeAndLeaveNothingHalfDone)
{
    MakeSource();
    m_tree.Folder("dst");
    m_tree.File("dst/plain", "a file");
    // Results are of two kinds: ordinary Win32 codes and the DE_ codes particular to this call.
    // The loop adds the silent set to each row's flags, as an error box would otherwise reach the
    // strict responder.
    const struct {
        const char* what;
        UINT func;
        std::vector<std::string> from, to;
        FILEOP_FLAGS flags;
        int result;
    } cases[] = {
        {"vanished source", FO_COPY, {"src/gone.txt"}, {"dst/gone.txt"}, FOF_MULTIDESTFILES, ERROR_FILE_NOT_FOUND},
        {"vanished source, move", FO_MOVE, {"src/gone.txt"}, {"dst"}, 0, ERROR_FILE_NOT_FOUND},
        {"folder onto a file", FO_COPY, {"src/sub"}, {"dst/plain"}, FOF_MULTIDESTFILES, DE_FLDDESTISFILE},
        {"file onto a folder", FO_COPY, {"src/a.txt"}, {"dst"}, FOF_MULTIDESTFILES, DE_FILEDESTISFLD},
        {"a file where a folder is needed", FO_COPY, {"src/a.txt"}, {"dst/plain/a.txt"}, FOF_MULTIDESTFILES,
         DE_FLDDESTISFILE},
        {"into itself", FO_COPY, {"src"}, {"src/sub/again"}, FOF_MULTIDESTFILES, DE_DESTSUBTREE},
        {"same file", FO_COPY, {"src/a.txt"}, {"src"}, 0, DE_SAMEFILE},
        {"delete of nothing", FO_DELETE, {"src/gone.txt"}, {}, 0, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.func, c.from, c.to, c.flags | kSilentSet), c.result);
    }
    // Checked once after all rows: none of the failures may have changed "plain" or added an entry
    // next to it.
    EXPECT_EQ(m_tree.Read("dst/plain"), "a file");
    EXPECT_EQ(m_tree.List("dst"), std::vector<std::string>{"plain"});
    EXPECT_FALSE(m_tree.Exists("src/sub/again"));

    // A file that cannot be read stops the copy of its folder: the new folder does not
    // appear at all, and the source is untouched.
    if (geteuid() != 0) {
        // Mode 0000 does not stop root from reading, so this part runs only for other users.
        m_tree.File("src/sub/secret.txt", "x", 0000);
        EXPECT_EQ(Run(FO_COPY, {"src"}, {"dst/copy"}, kSilentSet | FOF_MULTIDESTFILES), ERROR_ACCESS_DENIED);
        EXPECT_FALSE(m_tree.Exists("dst/copy"));
        EXPECT_TRUE(NoStagingLeft("dst"));
        // The move succeeds where the copy failed, because a rename within one file system does
        // not read the file.
        EXPECT_EQ(Run(FO_MOVE, {"src/sub/secret.txt"}, {"dst/secret.txt"}, kSilentSet | FOF_MULTIDESTFILES), 0);
    }
    // Errors are shown when the flags allow it.
    {
        ScriptedBoxes boxes({IDOK});
        // Without the silent set the failure is also shown, in a single box that names the file,
        // and the code is still returned.
        EXPECT_EQ(Run(FO_COPY, {"src/gone.txt"}, {"dst/x"}, FOF_MULTIDESTFILES), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("gone.txt"), std::string::npos);
    }
}

// XDG_DATA_HOME has to be set when this is called, as a std::string cannot be built from the null
// that getenv would return.
std::string DataHome()
{
    return std::getenv("XDG_DATA_HOME");
}

// Takes a native path, for files outside the tree. A missing file gives an empty string, just like
// an empty one.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(FileOperationTest, DeleteGoesToTheTrashWithItsInfo)
{
    // The name holds a space and a two-byte UTF-8 letter, both of which must be escaped in the
    // info file but stay as they are in the name of the trashed file.
    m_tree.File("my file \xC3\xA9.txt", "first");
    ASSERT_EQ(Run(FO_DELETE, {"my file \xC3\xA9.txt"}, {}, kSilentSet | FOF_ALLOWUNDO), 0);
    EXPECT_FALSE(m_tree.Exists("my file \xC3\xA9.txt"));
    std::string trash = DataHome() + "/Trash";
    EXPECT_EQ(ReadFile(trash + "/files/my file \xC3\xA9.txt"), "first");
    std::string info = ReadFile(trash + "/info/my file \xC3\xA9.txt.trashinfo");
    std::string escaped = dyvex::EscapeTrashPath(m_tree.Path("my file \xC3\xA9.txt"));
    // A check against literal text, since the expected path comes from the same library as the
    // result and could share its mistake.
    EXPECT_NE(escaped.find("my%20file%20%C3%A9.txt"), std::string::npos);
    // Dots in the path are escaped so that they match only dots. The date varies from run to run,
    // so only its form is checked.
    std::regex shape("\\[Trash Info\\]\nPath=" + std::regex_replace(escaped, std::regex("[.]"), "\\.") +
                     "\nDeletionDate=\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\n");
    // regex_match has to cover the whole text, so extra lines in the info file would fail too.
    EXPECT_TRUE(std::regex_match(info, shape)) << info;
    struct stat st;
    ASSERT_EQ(stat((trash + "/info").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The same name again gets a name of its own; a folder goes whole.
    m_tree.File("my file \xC3\xA9.txt", "second");
    m_tree.Folder("folder");
    m_tree.File("folder/inside", "in");
    {
        ScriptedBoxes boxes({IDYES}); // "move these to the trash?"
        // One question covers both items.
        ASSERT_EQ(Run(FO_DELETE, {"my file \xC3\xA9.txt", "folder"}, {}, FOF_ALLOWUNDO), 0);
        EXPECT_TRUE(boxes.Done());
    }
    // The number is added at the very end, after the extension, unlike the " (2)" of a renamed
    // copy. The info file uses the same numbered name, which keeps the pair together.
    EXPECT_EQ(ReadFile(trash + "/files/my file \xC3\xA9.txt.2"), "second");
    EXPECT_EQ(ReadFile(trash + "/files/folder/inside"), "in");
    EXPECT_NE(ReadFile(trash + "/info/my file \xC3\xA9.txt.2.trashinfo").find("[Trash Info]\n"), std::string::npos);

    // Without allow-undo the deletion is permanent.
    m_tree.File("gone", "x");
    ASSERT_EQ(Run(FO_DELETE, {"gone"}, {}, kSilentSet), 0);
    EXPECT_FALSE(m_tree.Exists("gone"));
    EXPECT_NE(stat((trash + "/files/gone").c_str(), &st), 0);
}

TEST_F(FileOperationTest, WithoutATrashNothingIsDeletedSilently)
{
    // A data folder that cannot exist: no home trash, and the item is on its file system.
    m_tree.File("blocker", "");
    // "blocker" is a plain file, so no folder can be made below it, not even by root.
    ScopedEnv data("XDG_DATA_HOME", m_tree.Path("blocker/data").c_str());
    m_tree.File("keep.txt", "precious");
    EXPECT_EQ(dyvex::TrashFolderFor(m_tree.WPath("keep.txt")), CString());

    // Nobody may be asked here, so instead of deleting for good the call fails and the file stays.
    EXPECT_EQ(Run(FO_DELETE, {"keep.txt"}, {}, kSilentSet | FOF_ALLOWUNDO), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(m_tree.Read("keep.txt"), "precious");
    {
        ScriptedBoxes boxes({IDYES, IDNO}); // delete? yes; no trash, delete for good? no
        EXPECT_EQ(Run(FO_DELETE, {"keep.txt"}, {}, FOF_ALLOWUNDO), ERROR_CANCELLED);
        EXPECT_TRUE(boxes.Done());
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_NE(boxes.texts[1].find("permanently"), std::string::npos);
    }
    EXPECT_EQ(m_tree.Read("keep.txt"), "precious");
    {
        ScriptedBoxes boxes({IDYES, IDYES});
        // Only a Yes to both questions removes the file for good, and the call then reports plain
        // success.
        EXPECT_EQ(Run(FO_DELETE, {"keep.txt"}, {}, FOF_ALLOWUNDO), 0);
        EXPECT_TRUE(boxes.Done());
    }
    EXPECT_FALSE(m_tree.Exists("keep.txt"));
}

} // namespace

/*
 * Checks folder listing by wildcard, first through FindFirstFileW and FindNextFileW and then
 * through the CFileFind class. The two are driven differently: FindFirstFileW already delivers an
 * entry, while after CFileFind::FindFile the first entry is loaded only by FindNextFile, whose
 * result tells whether another follows. FindAll wraps the first form and keeps the order of the
 * names, so the fixture tests can check order as well as choice.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "FileTestSupport.h"
#include "platform/base/FileApi.h"
#include "platform/base/FileFind.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::test::TempTree;

// Returns the names in the order they were delivered, or none if the search could not start. In
// both cases error, if given, receives the code that ended it: why nothing was found, or
// ERROR_NO_MORE_FILES after a full listing.
std::vector<std::string> FindAll(const CString& pattern, DWORD* error = nullptr)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) {
        if (error)
            *error = GetLastError();
        return names;
    }
    // The first entry is in data already, so it is stored before the next one is asked for; a
    // plain while loop would lose it.
    do
        names.push_back(dyvex::PathToNative(data.cFileName));
    while (FindNextFileW(h, &data));
    // Read before FindClose, which may change the last error.
    if (error)
        *error = GetLastError();
    EXPECT_TRUE(FindClose(h));
    return names;
}

class FileFindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names mix upper and lower case, punctuation and several dots, so that sorting
        // without regard to case or by language rules would give another order.
        for (const char* name : {"b", "a", "B", "_x", "-y", ".z", "a.c", "main.C", "x.tar.gz"})
            tree.File(name, "1");
        tree.Folder("sub");
    }
    TempTree tree;
};

TEST_F(FileFindTest, DotsFirstThenByteOrder)
{
    // By byte value "-" (2D) comes before "." (2E), then "B" (42), "_" (5F) and "a" (61). The two
    // dot entries are put first regardless, or "-y" would precede them.
    std::vector<std::string> all = {".", "..", "-y", ".z", "B", "_x", "a", "a.c", "b", "main.C", "sub", "x.tar.gz"};
    DWORD error = 0;
    EXPECT_EQ(FindAll(tree.WPath("*"), &error), all);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(FindAll(tree.WPath("*.*")), all);
    // "\" is no separator: the pattern names entries that begin with one.
    EXPECT_TRUE(FindAll(tree.WPath("") + L"\\*").empty());
}

TEST_F(FileFindTest, PatternsSelectNames)
{
    // The dot entries go through the pattern like other names: "?" finds "." but not "..", ".*"
    // finds both and "*.c" finds neither.
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.c", {"a.c"}},
        {"*.C", {"main.C"}},
        {"?", {".", "B", "a", "b"}},
        {"a*", {"a", "a.c"}},
        {"*.gz", {"x.tar.gz"}},
        {".*", {".", "..", ".z"}},
        {"s?b", {"sub"}},
        {"a.c", {"a.c"}}, // no wildcard: just that entry
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindAll(tree.WPath(c.pattern)), c.names) << c.pattern;
}

TEST_F(FileFindTest, FailuresTellMissingNameFromMissingFolder)
{
    DWORD error = 0;
    // The folder exists but nothing in it matches, and that is reported like a missing file, not
    // as an empty success.
    EXPECT_TRUE(FindAll(tree.WPath("*.none"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FindAll(tree.WPath("nothing"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FindAll(tree.WPath("missing/*"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(FindAll(tree.WPath("a/*"), &error).empty()); // a file, not a folder
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(CFileFindTest, VisitsEveryEntryOnceWithItsDetails)
{
    TempTree tree;
    tree.File("doc.txt", "12345");
    tree.File(".rc", "");
    tree.File("ro", "", 0444);
    tree.Folder("dir");
    tree.Link("doc.txt", "ln");
    struct utimbuf times = {1500000000, 1500000000};
    ASSERT_EQ(utime(tree.Path("doc.txt").c_str(), &times), 0);

    CFileFind finder;
    BOOL working = finder.FindFile(tree.WPath("*.*"));
    ASSERT_TRUE(working);
    std::vector<std::string> seen;
    // FindNextFile loads an entry and says whether there is one after it. The body therefore has
    // to run once more after FALSE, because the last entry arrives together with it.
    while (working) {
        working = finder.FindNextFile();
        std::string name = dyvex::PathToNative(finder.GetFileName());
        seen.push_back(name);
        EXPECT_EQ(finder.GetRoot(), tree.WPath(""));
        EXPECT_EQ(finder.GetFilePath(), tree.WPath(name));
        // A BOOL may be any non-zero number, so it is turned into a bool before it is compared
        // with one.
        EXPECT_EQ(finder.IsDots() != FALSE, name == "." || name == "..") << name;
        EXPECT_EQ(finder.IsDirectory() != FALSE, name == "." || name == ".." || name == "dir") << name;
        // "." and ".." begin with a dot but do not count as hidden.
        EXPECT_EQ(finder.IsHidden() != FALSE, name == ".rc") << name;
        EXPECT_EQ(finder.IsReadOnly() != FALSE, name == "ro") << name;
        EXPECT_EQ(finder.IsSymbolicLink() != FALSE, name == "ln") << name;
        // The link is flagged as a link, yet its size and time are those of the file it leads to:
        // 5 bytes, not the length of the target's name.
        if (name == "doc.txt" || name == "ln") {
            EXPECT_EQ(finder.GetLength(), 5u);
            __int64 when = 0;
            EXPECT_TRUE(finder.GetLastWriteTime(when));
            EXPECT_EQ(when, 1500000000);
            FILETIME ft;
            EXPECT_TRUE(finder.GetLastWriteTime(&ft));
            EXPECT_EQ(dyvex::UnixFromFileTime(ft), 1500000000);
        }
        if (name == "doc.txt") {
            EXPECT_EQ(finder.GetFileTitle(), L"doc");
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{".", "..", ".rc", "dir", "doc.txt", "ln", "ro"}));
    EXPECT_FALSE(finder.FindNextFile());
}

TEST(CFileFindTest, LastEntryIsStillValidWhenFindNextFileSaysFalse)
{
    TempTree tree;
    tree.File("only", "");
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(tree.WPath("only")));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFileName(), L"only");
    // Close drops the current entry, so the name becomes empty. The same object can then start a
    // new search.
    finder.Close();
    EXPECT_EQ(finder.GetFileName(), L"");
    EXPECT_FALSE(finder.FindFile(tree.WPath("none*")));
}

TEST(CFileFindTest, LengthsPastFourGigabytes)
{
    TempTree tree;
    tree.File("big", "");
    // 5 * 2^30 needs both size words: high 1 and low 0x40000000. If the high word were lost, the
    // length would come out as 1 GiB.
    ASSERT_EQ(truncate(tree.Path("big").c_str(), 5LL << 30), 0); // sparse: no space used
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(tree.WPath("big")));
    // Loads the entry. The result is FALSE as it is the only one, and is of no interest here.
    finder.FindNextFile();
    EXPECT_EQ(finder.GetLength(), 5ULL << 30);
}

TEST(CFileFindTest, NoPatternListsTheCurrentFolder)
{
    TempTree tree;
    tree.File("here", "");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The current folder belongs to the whole process, so it is put back below before the list is
    // compared and before the tree goes away.
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    CFileFind finder;
    BOOL working = finder.FindFile();
    std::vector<std::string> seen;
    while (working) {
        working = finder.FindNextFile();
        // Although no folder was given, the paths are expected to be absolute.
        seen.push_back(dyvex::PathToNative(finder.GetFilePath()));
    }
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{tree.Path("."), tree.Path(".."), tree.Path("here")}));
}

} // namespace

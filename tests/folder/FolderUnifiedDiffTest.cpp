// The unified diff of a whole folder compare, applied by GNU patch to a copy of the left
// folder: the result must equal the right folder. Each pair on both sides is written by
// the report writer over a real compare of the two files, as a file compare does.
#include "compare/FakeReportSource.h"
#include "compare/FileReport.h"
#include "folder/FolderCompare.h"
#include "folder/FolderTreeFixture.h"
#include "folder/FolderUnifiedDiff.h"

using namespace folder_test;

namespace {

class FolderUnifiedDiffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = MakeTempFolder();
        a = base + "/a";
        b = base + "/b";
        MakeDirs(a);
        MakeDirs(b);
        report = base + "/folder.diff";
        WriteFile(report, "");
    }

    std::vector<TFolderDiffPair> Compared()
    {
        TFolderCompareOptions options;
        options.textUnderIgnoreOptions = false;
        compare.Open(dyvex::PathFromNative(a), dyvex::PathFromNative(b), TFolderScanOptions(), options, false, false);
        compare.Stop();
        // The whole tree, then every pair decided.
        compare.left.Load(compare.left.root, TFolderScanOptions(), true);
        compare.right.Load(compare.right.root, TFolderScanOptions(), true);
        PairFolderSides(compare.left, compare.right);
        CFolderStatusPass pass;
        pass.Begin(&compare.left.roots, compare.left.root, compare.right.root, options);
        pass.Run();
        return CollectUnifiedDiffPairs(compare.left.roots, compare.left.root, compare.right.root, false);
    }

    bool WritePair(const TFolderDiffPair& pair)
    {
        CFakeReportSource source;
        if (!source.Open(pair.leftPath, pair.rightPath, nullptr))
            return false;
        CFileReport writer(source);
        ++written;
        return writer.WriteUnifiedTextReport(dyvex::PathFromNative(report), 3, false, CString(), false);
    }

    // Every pair into the report, those on both sides through the file compare's writer.
    bool WriteReport(const std::vector<TFolderDiffPair>& pairs)
    {
        return WriteFolderUnifiedDiff(pairs, dyvex::PathFromNative(report),
                                      [this](const TFolderDiffPair& pair) { return WritePair(pair); });
    }

    // Applies the report to a copy of the left folder; "" when the copy then equals
    // the right folder, else what differs or what patch said.
    std::string ApplyToCopy()
    {
        const std::string copy = base + "/copy";
        const TRunResult patched = PatchCopyOfLeft(a, report, copy);
        if (patched.status != 0)
            return "patch: " + patched.output + "\n" + ReadFile(report);
        const TRunResult compared = RunProgram({"diff", "-r", "--no-dereference", copy, b});
        return compared.status == 0 ? std::string() : compared.output + "\n" + ReadFile(report);
    }

    std::string base, a, b, report;
    CFolderCompare compare;
    int written = 0;
};

TEST_F(FolderUnifiedDiffTest, PatchAppliedToACopyOfTheLeftFolderGivesTheRight)
{
    WriteFile(a + "/same.txt", "s\n");
    WriteFile(b + "/same.txt", "s\n");
    WriteFile(a + "/changed.txt", "one\ntwo\nthree\n");
    WriteFile(b + "/changed.txt", "one\n2\nthree\nfour\n");
    WriteFile(a + "/crlf.txt", "a\r\nb\r\n");
    WriteFile(b + "/crlf.txt", "a\r\nc\r\n");
    WriteFile(a + "/no_end.txt", "x\ny");
    WriteFile(b + "/no_end.txt", "x\nz\n");
    WriteFile(a + "/sub/deep/inner.c", "int a;\n");
    WriteFile(b + "/sub/deep/inner.c", "int b;\n");
    WriteFile(a + "/gone.txt", "bye\nnow");
    WriteFile(b + "/new.txt", "hello\n");
    WriteFile(a + "/old_dir/x/y.txt", "y\n");
    WriteFile(b + "/new_dir/z/w.txt", "w\nv\n");
    WriteFile(a + "/emptied.txt", "content\n");
    WriteFile(b + "/emptied.txt", "");

    const std::vector<TFolderDiffPair> pairs = Compared();
    EXPECT_EQ(pairs.size(), 9u);
    ASSERT_TRUE(WriteReport(pairs));
    EXPECT_EQ(written, 5);  // the five pairs on both sides went to the file compare's writer
    EXPECT_EQ(ApplyToCopy(), "");
}

TEST_F(FolderUnifiedDiffTest, OneStripCountAppliesItWhenTheRightFolderLiesDeeper)
{
    // The right folder two levels deeper than the left: patch strips the left folder's
    // depth from every name, so a new file must be named where it goes in the left one.
    b = base + "/deeper/still/b";
    MakeDirs(b);
    WriteFile(a + "/changed.txt", "one\n");
    WriteFile(b + "/changed.txt", "two\n");
    WriteFile(b + "/new.txt", "hello\n");
    WriteFile(b + "/new_dir/inner.txt", "in\n");
    WriteFile(a + "/gone.txt", "bye\n");
    const std::vector<TFolderDiffPair> pairs = Compared();
    ASSERT_EQ(pairs.size(), 4u);
    ASSERT_TRUE(WriteReport(pairs));
    EXPECT_EQ(ApplyToCopy(), "");
}

TEST_F(FolderUnifiedDiffTest, OneStripCountAppliesItWhenTheLeftFolderLiesDeeper)
{
    // Stripped by the left folder's depth, a right name one level shallower would
    // become "changed.txt" for sub/changed.txt, an existing file patch prefers for its
    // shorter name: every pair is named by its place in the left folder instead.
    a = base + "/deeper/a";
    MakeDirs(a);
    WriteFile(a + "/changed.txt", "top\n");
    WriteFile(b + "/changed.txt", "top changed\n");
    WriteFile(a + "/sub/changed.txt", "inner\n");
    WriteFile(b + "/sub/changed.txt", "inner changed\n");
    WriteFile(b + "/sub/new.txt", "new\n");
    const std::vector<TFolderDiffPair> pairs = Compared();
    ASSERT_EQ(pairs.size(), 3u);
    ASSERT_TRUE(WriteReport(pairs));
    const std::string text = ReadFile(report);
    EXPECT_EQ(text.find("+++ " + b), std::string::npos) << text;
    EXPECT_NE(text.find("+++ " + a + "/sub/changed.txt\t"), std::string::npos) << "with the right file's time: " << text;
    EXPECT_EQ(ApplyToCopy(), "");
}

TEST_F(FolderUnifiedDiffTest, NoDifferencesWritesNothingAndSucceeds)
{
    WriteFile(a + "/f.txt", "same\n");
    WriteFile(b + "/f.txt", "same\n");
    const std::vector<TFolderDiffPair> pairs = Compared();
    EXPECT_TRUE(pairs.empty());
    EXPECT_TRUE(WriteFolderUnifiedDiff(pairs, dyvex::PathFromNative(report), nullptr));
    EXPECT_EQ(ReadFile(report), "");
}

TEST_F(FolderUnifiedDiffTest, OneSidedFiles)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool added;
        std::string hunk;  // after the two name lines
    };
    const Case cases[] = {
        {"added, one line", "a\n", true, "@@ -0,0 +1 @@\n+a\n"},
        {"added, no final line end", "a\nb", true, "@@ -0,0 +1,2 @@\n+a\n+b\n\\ No newline at end of file\n"},
        {"removed, CR LF kept", "a\r\nb\r\n", false, "@@ -1,2 +0,0 @@\n-a\r\n-b\r\n"},
        {"added, empty", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (c.added ? b : a) + "/f.txt";
        WriteFile(path, c.bytes);
        TFolderDiffPair pair;
        pair.leftPath = dyvex::PathFromNative(a + "/f.txt");
        pair.rightPath = dyvex::PathFromNative(b + "/f.txt");
        pair.leftExists = !c.added;
        pair.rightExists = c.added;
        std::string text;
        ASSERT_TRUE(FormatOneSidedFileDiff(pair, text));
        // A new file is named where it goes in the left folder.
        const std::string names = c.added ? "--- /dev/null\n+++ " + a + "/f.txt\n" : "--- " + a + "/f.txt\n+++ /dev/null\n";
        EXPECT_EQ(text, names + c.hunk);
        unlink(path.c_str());
    }
    TFolderDiffPair missing;
    missing.rightPath = dyvex::PathFromNative(b + "/none");
    missing.rightExists = true;
    std::string text;
    EXPECT_FALSE(FormatOneSidedFileDiff(missing, text));
}

TEST_F(FolderUnifiedDiffTest, BinaryFilesAreNamedAsDifferingNotDiffedAsText)
{
    // A zero byte makes a file binary: a text diff of it cannot rebuild it and, read
    // as text, a changed byte may not show at all. Such a pair is named as differing,
    // as diff does, and patch passes over the line while applying the rest.
    const std::string bin(std::string("\x7f" "ELF\0\0\1\2", 8) + std::string(200, 'x'));
    std::string changed = bin;
    changed[100] = '\1';
    WriteFile(a + "/bin.dat", bin);
    WriteFile(b + "/bin.dat", changed);
    WriteFile(b + "/new.bin", bin);
    WriteFile(a + "/gone.bin", bin);
    WriteFile(a + "/text.txt", "one\n");
    WriteFile(b + "/text.txt", "two\n");
    const std::vector<TFolderDiffPair> pairs = Compared();
    ASSERT_EQ(pairs.size(), 4u);
    ASSERT_TRUE(WriteReport(pairs));
    EXPECT_EQ(written, 1) << "only the text pair goes to the file compare";
    const std::string text = ReadFile(report);
    for (const std::string& line : {"Binary files " + a + "/bin.dat and " + b + "/bin.dat differ\n",
                                    "Binary files /dev/null and " + b + "/new.bin differ\n",
                                    "Binary files " + a + "/gone.bin and /dev/null differ\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    EXPECT_EQ(text.find("identical"), std::string::npos) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos) << "no binary bytes in the report";

    const std::string copy = base + "/copy";
    const TRunResult patched = PatchCopyOfLeft(a, report, copy);
    EXPECT_EQ(patched.status, 0) << patched.output;
    EXPECT_EQ(ReadFile(copy + "/text.txt"), "two\n");
    EXPECT_EQ(ReadFile(copy + "/bin.dat"), bin) << "left as it was";
}

} // namespace

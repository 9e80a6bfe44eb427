// Text and file lists through the desktop clipboard, and pasting files by copy or move.
#include "settings/ui/ClipboardHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/FileOperation.h"
#include "platform/base/FileTestSupport.h"
#include "platform/base/Responder.h"
#include "platform/base/Utf16.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/test/UiTestHarness.h"
#include "settings/AppSettings.h"

namespace {

using dyvex::test::TempTree;

// The lists contain NULs between their paths, so they are split before being compared; a
// comparison with a plain literal would see one path at most.
std::vector<CString> SplitList(const CString& list)
{
    return dyvex::SplitDoubleNulList(list.GetString());
}

// The clipboard outlives the fixture and TearDown does not empty it, so each test puts its own
// content there before it checks anything.
class ClipboardHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        dyvex::test::UiTestHarness::Get();
        settings.GeneralConfirmOverwriteFile = 0;
        SetAppSettings(&settings);
        tree.Folder("from");
        tree.Folder("to");
        tree.File("from/a.txt", "a");
        tree.File("from/b.txt", "b");
    }
    // The installed pointer refers to a member of this fixture, so it is cleared before that
    // member is destroyed.
    void TearDown() override { SetAppSettings(nullptr); }

    // The files as the folder compare hands them over: a double-NUL list and its size
    // in bytes, two per character.
    void PutFiles(const std::vector<std::string>& relative, bool copy)
    {
        std::vector<CString> paths;
        for (const std::string& r : relative)
            paths.push_back(tree.WPath(r));
        // The length must come from the wstring itself, because wcslen would stop at the NUL after
        // the first path.
        const std::wstring list = dyvex::MakeDoubleNulList(paths);
        PutFilesOnClipboard(list.c_str(), static_cast<int>(list.size() * 2), copy);
    }

    CAppSettings settings{nullptr};
    TempTree tree;
    dyvex::StrictResponder responder; // no question may reach a person
};

TEST_F(ClipboardHelpers, TextRoundTrip)
{
    // The accented and Chinese letters would not both survive a detour through a single-byte code
    // page, and the CR LF pair must come back unchanged.
    const wchar_t* text = L"caf\u00e9 \u4e2d\r\nline two";
    EXPECT_EQ(SetClipboardText(text), 1);
    CString back = L"unchanged";
    EXPECT_EQ(GetClipboardText(back), 1);
    EXPECT_EQ(back, CString(text));
}

TEST_F(ClipboardHelpers, EmptyTextLeavesTheClipboardEmptyAndClosed)
{
    ASSERT_EQ(SetClipboardText(L"before"), 1);
    // Setting empty text counts as success but leaves nothing to read, so the next read returns 0
    // and does not touch its output string.
    EXPECT_EQ(SetClipboardText(L""), 1);
    CString back = L"unchanged";
    EXPECT_EQ(GetClipboardText(back), 0);
    EXPECT_EQ(back, CString(L"unchanged"));
    EXPECT_EQ(SetClipboardText(nullptr), 1);
    ASSERT_TRUE(OpenClipboard(nullptr)); // nobody holds it
    CloseClipboard();
}

TEST_F(ClipboardHelpers, AClipboardHeldOpenGivesNothing)
{
    ASSERT_EQ(SetClipboardText(L"text"), 1);
    // The test holds the clipboard itself, so each helper fails to open it and must report 0 or an
    // empty list.
    ASSERT_TRUE(OpenClipboard(nullptr));
    CString back;
    EXPECT_EQ(SetClipboardText(L"other"), 0);
    EXPECT_EQ(GetClipboardText(back), 0);
    CString folder = tree.WPath("to");
    DWORD effect = 0;
    EXPECT_TRUE(GetClipboardFileList(folder, effect).IsEmpty());
    EXPECT_EQ(PasteClipboardFiles(tree.WPath("to"), nullptr), 0);
    CloseClipboard();
    // The first text is still there, so the refused SetClipboardText did not empty the clipboard
    // on its way out.
    EXPECT_EQ(GetClipboardText(back), 1);
    EXPECT_EQ(back, CString(L"text"));
}

TEST_F(ClipboardHelpers, TextToAFile)
{
    ASSERT_EQ(SetClipboardText(L"x\u00e9"), 1);
    EXPECT_EQ(WriteClipboardTextToFile(tree.WPath("clip.txt")), 1);
    // The file is compared byte by byte as UTF-16 LE, in which é (U+00E9) is stored as E9 00.
    EXPECT_EQ(tree.Read("clip.txt"), dyvex::ToUtf16LE(L"x\u00e9", true));
    SetClipboardText(L"");
    // With no text to write, the call must not leave an empty file behind.
    EXPECT_EQ(WriteClipboardTextToFile(tree.WPath("none.txt")), 0);
    EXPECT_FALSE(tree.Exists("none.txt"));
}

TEST_F(ClipboardHelpers, AFileListIsNoText)
{
    PutFiles({"from/a.txt"}, true);
    CString back;
    EXPECT_EQ(GetClipboardText(back), 0);
}

TEST_F(ClipboardHelpers, CopiedFilesPasteAsCopies)
{
    PutFiles({"from/a.txt", "from/b.txt"}, true);
    EXPECT_EQ(PasteClipboardFiles(tree.WPath("to"), nullptr), 1);
    EXPECT_EQ(tree.Read("to/a.txt"), "a");
    EXPECT_EQ(tree.Read("to/b.txt"), "b");
    EXPECT_TRUE(tree.Exists("from/a.txt"));
    EXPECT_TRUE(tree.Exists("from/b.txt"));
}

TEST_F(ClipboardHelpers, CutFilesPasteAsAMove)
{
    PutFiles({"from/a.txt", "from/b.txt"}, false);
    // The trailing slash checks that a target folder may already end in a separator; the copy test
    // passes none.
    EXPECT_EQ(PasteClipboardFiles(tree.WPath("to/"), nullptr), 1);
    EXPECT_EQ(tree.Read("to/a.txt"), "a");
    EXPECT_FALSE(tree.Exists("from/a.txt"));
    EXPECT_FALSE(tree.Exists("from/b.txt"));
}

TEST_F(ClipboardHelpers, PastingWhereTheFilesLieDoesNothing)
{
    // Source and target would be the same file here. Even for a cut, the paste has to return 0 and
    // leave the file alone, since moving a file onto itself could lose it.
    PutFiles({"from/a.txt", "from/b.txt"}, false);
    EXPECT_EQ(PasteClipboardFiles(tree.WPath("from"), nullptr), 0);
    EXPECT_EQ(tree.Read("from/a.txt"), "a");
    EXPECT_EQ(PasteClipboardFiles(nullptr, nullptr), 0);
}

TEST_F(ClipboardHelpers, FileListsWithoutADropEffectAreCopied)
{
    // Fills the clipboard by hand, because PutFiles passes a choice of copy or move along. Without
    // that choice the effect must come back as copy, so that the sources survive the paste.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the memory, so the test does not free it.
    SetClipboardData(CF_HDROP, GlobalFromHDrop(dyvex::BuildHDrop({tree.WPath("from/a.txt")}, POINT{0, 0})));
    CloseClipboard();
    // This string is both input and output: it goes in as the target folder and comes back as a
    // double-NUL list of full target paths, here to/a.txt for from/a.txt.
    CString targets = tree.WPath("to");
    DWORD effect = 0;
    const CString sources = GetClipboardFileList(targets, effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(SplitList(sources), std::vector<CString>{tree.WPath("from/a.txt")});
    EXPECT_EQ(SplitList(targets), std::vector<CString>{tree.WPath("to/a.txt")});
    EXPECT_EQ(PasteClipboardFiles(tree.WPath("to"), nullptr), 1);
    EXPECT_TRUE(tree.Exists("from/a.txt"));
    EXPECT_TRUE(tree.Exists("to/a.txt"));
}

TEST_F(ClipboardHelpers, NamesThatWouldLeaveTheFolderAreSkipped)
{
    // The two dot names stand for folders rather than files inside "from", and to/b.txt already
    // lies in the target folder, so its target would be itself. Only from/a.txt may remain, and
    // both lists must drop the same entries to stay paired.
    PutFiles({"from/..", "from/.", "from/a.txt", "to/b.txt"}, false);
    CString targets = tree.WPath("to");
    DWORD effect = 0;
    const CString sources = GetClipboardFileList(targets, effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE));
    EXPECT_EQ(SplitList(sources), std::vector<CString>{tree.WPath("from/a.txt")});
    EXPECT_EQ(SplitList(targets), std::vector<CString>{tree.WPath("to/a.txt")});

    CString empty;
    EXPECT_TRUE(GetClipboardFileList(empty, effect).IsEmpty());
}

TEST_F(ClipboardHelpers, LongPathsAreReadWhole)
{
    // Each level adds 26 or 27 characters, about 800 over 30 levels, which is far beyond the 260
    // of MAX_PATH. A fixed buffer of that size would cut the path short.
    std::string deep = "to";
    for (int i = 0; i < 30; ++i) {
        deep += "/folder_with_a_long_name_" + std::to_string(i);
        tree.Folder(deep);
    }
    tree.File(deep + "/file.txt", "deep");
    ASSERT_GT(tree.WPath(deep + "/file.txt").GetLength(), 260);
    PutFiles({deep + "/file.txt"}, true);
    EXPECT_EQ(PasteClipboardFiles(tree.WPath("from"), nullptr), 1);
    EXPECT_EQ(tree.Read("from/file.txt"), "deep");
}

} // namespace

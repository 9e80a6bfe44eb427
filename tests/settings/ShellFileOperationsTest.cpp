// Shell copy, move and delete follow the confirmation options: silent when they are off.
#include "settings/ShellFileOperations.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/FileOperation.h"
#include "platform/base/FileTestSupport.h"
#include "platform/base/Responder.h"
#include "settings/AppSettings.h"

namespace {

using dyvex::test::TempTree;

// Each test works on its own temporary tree, in which to/a.txt already exists with other content
// than from/a.txt, so a copy of that file must meet the overwrite question.
class ShellFileOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the fixture's own object, so a confirmation option that a test changes later
        // is the one the file operations read.
        SetAppSettings(&settings);
        tree.Folder("from");
        tree.Folder("to");
        tree.File("from/a.txt", "new a");
        tree.File("from/b.txt", "new b");
        tree.File("to/a.txt", "old a");
    }
    // The settings member dies right after this, so the registered pointer has to be cleared
    // first.
    void TearDown() override { SetAppSettings(nullptr); }

    // The list holds full paths separated by NULs. Callers pass c_str() of the temporary result,
    // which lives just until the end of that call's full expression.
    std::wstring List(const std::vector<std::string>& relative) const
    {
        std::vector<CString> paths;
        for (const std::string& r : relative)
            paths.push_back(tree.WPath(r));
        return dyvex::MakeDoubleNulList(paths);
    }

    CAppSettings settings{nullptr};
    TempTree tree;
};

TEST_F(ShellFileOperations, DeleteWithoutConfirmationAsksNothing)
{
    dyvex::StrictResponder responder;
    settings.GeneralConfirmDeleteFile = 0;
    EXPECT_EQ(DeleteFiles(List({"from/a.txt", "from/b.txt"}).c_str(), nullptr, 0), 1);
    EXPECT_FALSE(tree.Exists("from/a.txt"));
    EXPECT_FALSE(tree.Exists("from/b.txt"));
    EXPECT_TRUE(responder.Requests().empty());
}

TEST_F(ShellFileOperations, DeleteWithConfirmationAsks)
{
    dyvex::StrictResponder responder; // answers No
    settings.GeneralConfirmDeleteFile = 1;
    DeleteFiles(List({"from/a.txt"}).c_str(), nullptr, 0);
    EXPECT_TRUE(tree.Exists("from/a.txt"));
    EXPECT_EQ(responder.Requests().size(), 1u);
}

TEST_F(ShellFileOperations, DeleteThatMayBeUndoneGoesToTheTrash)
{
    dyvex::StrictResponder responder;
    settings.GeneralConfirmDeleteFile = 0;
    EXPECT_EQ(DeleteFiles(List({"from/a.txt"}).c_str(), nullptr, FOF_ALLOWUNDO), 1);
    EXPECT_FALSE(tree.Exists("from/a.txt"));
    // XDG_DATA_HOME must be set when this runs, because a std::string cannot be built from a null
    // pointer.
    const std::string trashed = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/a.txt";
    EXPECT_EQ(::access(trashed.c_str(), F_OK), 0);
    EXPECT_TRUE(responder.Requests().empty());
}

TEST_F(ShellFileOperations, CopyOverwritesSilentlyWhenNotConfirming)
{
    dyvex::StrictResponder responder;
    settings.GeneralConfirmOverwriteFile = 0;
    EXPECT_EQ(CopyOrMoveFiles(List({"from/a.txt"}).c_str(), List({"to/a.txt"}).c_str(), nullptr, FOF_MULTIDESTFILES,
                              false),
              1);
    EXPECT_EQ(tree.Read("to/a.txt"), "new a");
    EXPECT_TRUE(tree.Exists("from/a.txt"));
    EXPECT_TRUE(responder.Requests().empty());
}

TEST_F(ShellFileOperations, CopyAsksBeforeOverwriting)
{
    dyvex::StrictResponder responder; // declines
    settings.GeneralConfirmOverwriteFile = 1;
    CopyOrMoveFiles(List({"from/a.txt"}).c_str(), List({"to/a.txt"}).c_str(), nullptr, FOF_MULTIDESTFILES, false);
    EXPECT_EQ(tree.Read("to/a.txt"), "old a");
    EXPECT_FALSE(responder.Requests().empty());
}

TEST_F(ShellFileOperations, MoveIntoAFolder)
{
    dyvex::StrictResponder responder;
    settings.GeneralConfirmOverwriteFile = 0;
    // Without FOF_MULTIDESTFILES the single target is the folder, and the file keeps its name in
    // it. No b.txt stands there yet, so nothing is overwritten.
    EXPECT_EQ(CopyOrMoveFiles(List({"from/b.txt"}).c_str(), List({"to"}).c_str(), nullptr, 0, true), 1);
    EXPECT_FALSE(tree.Exists("from/b.txt"));
    EXPECT_EQ(tree.Read("to/b.txt"), "new b");
}

TEST_F(ShellFileOperations, WithoutSettingsTheDefaultsConfirm)
{
    // Takes back what SetUp registered: with no settings at all, a deletion must still ask.
    SetAppSettings(nullptr);
    dyvex::StrictResponder responder;
    DeleteFiles(List({"from/a.txt"}).c_str(), nullptr, 0);
    EXPECT_TRUE(tree.Exists("from/a.txt"));
    EXPECT_EQ(responder.Requests().size(), 1u);
    EXPECT_EQ(DeleteFiles(nullptr, nullptr, 0), 0);
}

} // namespace

// Showing a file in the file manager opens its folder through the desktop's handler,
// the folder handed over as one argument whatever characters it holds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/shell/ShellExecute.h"
#include "tests/platform/ui/FakeOpenerSupport.h"

namespace {

class ShowInFileManagerTest : public ::testing::Test, protected dyvex::test::FakeOpenerSupport {
protected:
    void SetUp() override { InstallFakeOpener(); }
};

TEST_F(ShowInFileManagerTest, OpensTheFolderThatHoldsThePath)
{
    struct Case {
        const wchar_t* path;
        const char* folder;
    };
    const Case cases[] = {
        {L"/home/u/$(rm -rf x); \"q\" b/file.txt", "/home/u/$(rm -rf x); \"q\" b"},
        {L"/home/u/some folder/", "/home/u"},
        {L"/top.txt", "/"},
        {L"/", "/"},
        {L"relative.txt", "."},
        {L"-rf/x.txt", "./-rf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_TRUE(dyvex::ShowInFileManager(c.path));
        EXPECT_EQ(Opened(), std::vector<std::string>{c.folder});
    }
    EXPECT_FALSE(dyvex::ShowInFileManager(L""));
}

} // namespace

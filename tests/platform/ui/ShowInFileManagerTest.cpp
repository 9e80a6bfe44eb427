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

namespace {

class ShowInFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("DYVEX_TEST_BIN");
        ASSERT_NE(bin, nullptr);
        std::string opener = std::string(bin) + "/xdg-open";
        unlink(opener.c_str());
        ASSERT_EQ(symlink(DYVEX_UI_TEST_PEER, opener.c_str()), 0);
        CString folder = dyvex::GetPrivateTempFolder();
        m_log = dyvex::WideToUtf8(folder.GetString(), folder.GetLength()) + "/opened.txt";
        unlink(m_log.c_str());
        setenv("DYVEX_FAKE_OPEN_LOG", m_log.c_str(), 1);
    }

    // The arguments the fake opener got; waits only as a guard against a lost start.
    std::vector<std::string> Opened()
    {
        for (int i = 0; i < 60000 && access(m_log.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::ifstream in(m_log, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        unlink(m_log.c_str());
        std::vector<std::string> args;
        std::size_t start = 0;
        for (std::size_t nul; (nul = all.find('\0', start)) != std::string::npos; start = nul + 1)
            args.push_back(all.substr(start, nul - start));
        return args;
    }

    std::string m_log;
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

// The desktop's opener replaced, for a test, by the test peer, which writes down the
// arguments it was started with.
#pragma once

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

namespace dyvex::test {

class FakeOpenerSupport {
protected:
    // Puts the fake opener where the test processes look for the desktop's opener.
    void InstallFakeOpener()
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

private:
    std::string m_log;
};

}  // namespace dyvex::test

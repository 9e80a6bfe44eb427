// Whether two inputs hold the same bytes, asked before a compare starts: plain files of
// equal and unequal content, a missing file, and named pipes, which are read without
// waiting for a writer (one nobody writes to reads as empty).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/IdenticalInputs.h"
#include "platform/base/Paths.h"
#include "platform/base/String.h"

namespace fs = std::filesystem;

namespace {

class IdenticalInputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("identical-inputs-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // "pipe" makes a named pipe, null leaves the name unused, other text a file.
    CString Make(const std::string& name, const char* content)
    {
        const fs::path path = folder / name;
        if (content && std::string(content) == "pipe")
            EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (content)
            std::ofstream(path, std::ios::binary) << content;
        return dyvex::PathFromNative(path.string());
    }

    fs::path folder;
};

TEST_F(IdenticalInputsTest, ComparesTheBytesOfBothInputs)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"same\nbytes\n", "same\nbytes\n", true},
        {"same\nbytes\n", "same\nbytes", false},
        {"", "", true},
        {"text", nullptr, false},
        {"pipe", "pipe", true},
        {"pipe", "text", false},
        {"pipe", "", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string tag = std::to_string(n++);
        const CString a = Make("a" + tag, c.a);
        const CString b = Make("b" + tag, c.b);
        EXPECT_EQ(AreFilesBinaryEqual(a, b), c.equal) << "case " << tag;
    }
}

} // namespace

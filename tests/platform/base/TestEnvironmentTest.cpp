#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Every test process gets a private home of its own; a test that wrote to the real
// home would change the developer's settings.
TEST(TestEnvironmentTest, HomeAndXdgFoldersArePrivateToTheRun)
{
    const std::string root = Env("TMPDIR").substr(0, Env("TMPDIR").rfind('/'));
    ASSERT_FALSE(root.empty());
    ASSERT_NE(root.find("dyvex-test."), std::string::npos);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        EXPECT_EQ(Env(name).rfind(root, 0), 0u) << name << " = " << Env(name);
    EXPECT_EQ(Env("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_EQ(Env("TZ"), "UTC");
}

} // namespace
